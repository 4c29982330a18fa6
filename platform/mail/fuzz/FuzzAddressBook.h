// The address books of a contacts folder as the address import finds and reads them, for fuzzing
// and for replaying what fuzzing found. The input's first byte picks the file the rest becomes in
// an empty contacts folder: 0 "Team.vcf", 1 "Team.csv", 2 "Team.txt", 3 "Team/card.vcf" (a folder
// of cards). The folder tree of contact lists is built and the book found and read. A file taken
// for a book must read as one, and only a book is listed, found by its name and read; every
// address read must be one that may go into a mail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::mail::fuzz {

// False when the file was listed, found or read other than as its kind says, or an address that
// may not go into a mail was taken.
bool addressBookHolds(const std::uint8_t* data, std::size_t size);

} // namespace platform::mail::fuzz
