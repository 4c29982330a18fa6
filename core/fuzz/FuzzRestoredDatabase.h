// The restore's reading of the database file the administrator chose, for fuzzing and for
// replaying what fuzzing found. The input is the chosen file. It is restored as the program
// restores a backup: checked to be a master database, copied into the live database, its missing
// indexes added. The live database (a small master database with one budget) must come out a
// master database that opens, and when nothing was restored it must still hold its budget.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core::fuzz {

// False when the live database no longer opens as a master database, or lost its rows although
// nothing was restored.
bool restoredDatabaseHolds(const std::uint8_t* data, std::size_t size);

} // namespace core::fuzz
