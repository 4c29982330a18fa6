// The base of a user file: what its user was last given or last gave. The cut keeps the cells of
// the file as cut; every merge replaces them with the cells of the file the user sent (what she
// sent, not what the master became). The update run compares a returned file with its base, so
// that only what the user changed since is merged: a cell the administrator decided afterwards (a
// correction in the edit review, a refusal, a value typed into the master) stays as decided until
// the user changes that cell again.
//
// The bases live beside the user file they belong to, in the hidden folder ".lumivane" of its
// folder, one small owner-only file per user file holding the cells of its latest cuts, each
// under its cut's identifier: a restore of the master database, which rolls back no workbook,
// never brings an older base back. A base file that cannot be read counts as none: the file is
// then compared with the master as files cut before bases were kept.
#pragma once

#include "workbooks/CellTexts.h"

#include <QString>
#include <optional>
#include <vector>

namespace workbooks {

// The cells of one cut of a user file as the comparison reads them: values for a user file of
// values only, else formulas (a constant as itself).
struct UserFileBase {
    QString cutId; // the cut the cells belong to; empty for a file cut without one
    bool values = false;
    CellTexts cells;
};

// The bases kept for one user file, the newest first.
class UserFileBases {
public:
    // How many cuts of one user file keep their base.
    static constexpr int kCutsKept = 4;

    // The bases kept for the user file at userFilePath; none when there are none or they cannot
    // be read.
    static UserFileBases read(const QString& userFilePath);

    // The base of the cut; null when none is kept.
    const UserFileBase* find(const QString& cutId) const;
    // Makes base the newest, replacing the one of its cut; the oldest beyond kCutsKept go.
    void put(UserFileBase base);
    bool empty() const { return bases_.empty(); }

    // Writes the bases beside the user file, atomically and readable by the owner only. Throws
    // platform::sys::FileError.
    void write(const QString& userFilePath) const;

private:
    std::vector<UserFileBase> bases_;
};

// Where the bases of the user file at userFilePath are kept.
QString UserFileBasePath(const QString& userFilePath);

// Keeps base as the newest base of the user file at userFilePath, the bases of its other cuts
// kept with it. Throws platform::sys::FileError.
void KeepUserFileBase(const QString& userFilePath, UserFileBase base);

} // namespace workbooks
