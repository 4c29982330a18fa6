// The index of the versions kept of a user file's answers (AnswerVersions.h), as Get Mail and the
// windows of the versions read and use it, for fuzzing and for replaying what fuzzing found. The
// input is the body of the index file (what follows its keyed mark, which the target signs with a key
// of its own), put in place of the index of a store that holds one version.
// The store and its index are made by the store itself and found by what it writes, so that the
// target holds whatever the index's format and name become. What the store reads must hold:
// at most kMaxListed versions; each one listed is found by its digest, and its bytes, when the
// store gives them, are those of that digest; a version kept then, and a version set aside, are
// written down and read back as the same versions as the store held.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace workbooks::fuzz {

// False when the store broke a rule (why says which).
bool versionsIndexHolds(const std::uint8_t* data, std::size_t size, QString* why = nullptr);

} // namespace workbooks::fuzz
