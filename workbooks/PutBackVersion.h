// Putting a kept version of a user file's answer (AnswerVersions.h) back in place of the user
// file, in one step: the version's bytes are checked against their digest, the file in place is
// kept as a version first (so that nothing is lost), and the version is written over the user file
// through the checked write. The file then waits for the next update run like any answer: the run
// merges the file the administrator put back, whatever the order of answers would say of it, as
// long as the file on the path is the one written here.
#pragma once

#include "workbooks/AnswerVersions.h"
#include "workbooks/BaseKeys.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace workbooks {

class UserFileBases;

// One kept version as the put-back window lists it.
struct KeptVersion {
    enum class State {
        InPlace,   // its bytes are the user file's now
        Taken,     // taken once (its cut's base knows it), not in place now
        SetAside,  // set aside for the reason its facts give
        Undecided, // neither taken nor set aside: kept while the administrator decides
    };
    VersionFacts facts;
    State state = State::Undecided;
    bool intact = true;       // its kept bytes still match their digest
    QStringList differsIn;    // the cells ("Sheet!B3") where it differs from the file in place
    bool differsMore = false; // more cells differ than differsIn names
};

// The state of a kept version against the versions taken of its cut (noted in its base, in
// `bases` as read for the user file, or with the versions kept, `versions`) and the file in place
// (the digest of its bytes; empty when there is none).
KeptVersion::State StateOfVersion(const VersionFacts& facts, const UserFileBases& bases,
                                  const AnswerVersions& versions, const QByteArray& inPlaceDigest);

// The most differing cells a listed version names.
inline constexpr int kMaxDifferingCells = 20;

// The versions kept for the user file, oldest first, each with its state and the cells where it
// differs from the file in place. Reads every kept version.
std::vector<KeptVersion> ListKeptVersions(const QString& userFilePath, const BaseKeys& keys);

// The cells ("Sheet!B3") where the two workbooks differ in what was typed -- a constant, or a
// formula as written, not its result --, at most `most` of them (more: set when there are others);
// a sheet one of them lacks counts as "Sheet!" whole. None when either is no workbook that opens.
QStringList DifferingCells(const QByteArray& one, const QByteArray& other, int most, bool* more = nullptr);

// The version in words, for lists and messages: "mailed at 2025-03-01 09:15:00 by ann@example.com",
// or "kept at ..." for a version that came by no mail.
QString VersionLabel(const VersionFacts& facts);
// The state in words: "in place", "taken", "set aside: <why>", "not decided".
QString KeptVersionStateText(const KeptVersion& version);

// Asked before a version is put back: %1 the user file's name, %2 the version (VersionLabel).
inline const QString kPutBackQuestion = QStringLiteral(
    "Put the version of '%1' %2 in place of the user file?\n"
    "The file in place is kept as a version, and the next update run merges the version put back.");

struct PutBackOutcome {
    bool done = false;
    QString text; // what happened, to tell the administrator
};

// Puts the kept version of that digest in place of the user file. Nothing is changed when it
// cannot be done (the version is damaged or missing, is in place already, answers an earlier cut
// than the file in place, the file is open in a program, or the file in place cannot be kept as a
// version): the outcome says why.
PutBackOutcome PutBackVersion(const QString& userFilePath, const QByteArray& digest, const BaseKeys& keys);

// True when the file at the path is the one a put-back wrote: the kept version of its digest
// notes a put-back at the file's last-write time.
bool IsPutBackInPlace(const AnswerVersions& versions, const QByteArray& digest, const QString& userFilePath);

} // namespace workbooks
