// The reading of a base file (UserFileBase.h), for fuzzing and for replaying what fuzzing found:
// the input is a base file's bytes without their digest, read in the keyed format and in the one
// before. Whatever the bytes claim, reading them may take at most kMaxBaseMegabytes of memory, and
// bases that were read must be written and read back as the same bases.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace workbooks::fuzz {

constexpr double kMaxBaseMegabytes = 256;

// False when reading the input broke a rule (why says which).
bool baseReadHolds(const std::uint8_t* data, std::size_t size, QString* why = nullptr);

} // namespace workbooks::fuzz
