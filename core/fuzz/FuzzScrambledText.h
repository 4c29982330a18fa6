// The reading back of stored scrambled values (passwords and identifiers in the master database
// and the settings), for fuzzing and for replaying what fuzzing found. Such a value may have been
// written by anyone: the input, as UTF-8, is read back as a scrambled value and compared with the
// text it gives. The input as Latin-1 is also scrambled, with factors drawn from its own bytes,
// and must read back as itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core::fuzz {

// False when a scrambled text did not read back as the text it was made from, or a value read
// back does not compare equal with what it gave.
bool scrambledTextHolds(const std::uint8_t* data, std::size_t size);

} // namespace core::fuzz
