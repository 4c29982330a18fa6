// The local time zone, read once per process. Without TZ in its environment the C library looks
// the system's zone file up again at every conversion of a time to local time (a file status
// each time: thousands of them in a run that reads the times of many files and of the entries
// of their zip containers). Naming that file in TZ, when TZ is not set, lets the library read it
// once; every local time is the same as before. A change of the system's zone is seen by the
// next start of the program.
#pragma once

namespace platform::sys {

// Call at the very start of main, before any thread runs: it may change the environment.
void KeepLocalTimeZone();

} // namespace platform::sys
