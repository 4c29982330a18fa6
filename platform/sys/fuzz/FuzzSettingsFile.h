// The settings store's reading of a settings file that someone else wrote (by hand, another
// version, a damaged disk), for fuzzing and for replaying what fuzzing found. The input is the
// file, then, each after the byte 0xFF, a section, a key and a value (UTF-8). The file is read as
// the program reads its settings (the text, and that text as a flag and as a number); then the
// value is written under the section and key. A plain section and key (not empty, no "/" or "\")
// must be written and read back unchanged, and the file left readable by its owner only; any other
// must be refused.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::sys::fuzz {

// False when a setting was not written and read back as it must be.
bool settingsFileHolds(const std::uint8_t* data, std::size_t size);

} // namespace platform::sys::fuzz
