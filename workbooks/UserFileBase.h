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
// never brings an older base back. The cuts kept there are the file's lineage: the cut keeps its
// base before it writes the file, so a file of any cut made at that path is known there, even when
// the database never recorded the cut (a stop in between) or forgot it (a restore). A base file
// that cannot be read counts as none: the file is then compared with the master as files cut
// before bases were kept.
//
// Beside the cells each cut keeps the versions of the file taken so far -- the one the cut wrote,
// each one Get Mail saved over the user file, each one the update run merged --, known by the
// digest of their bytes, with the time their writer saved them and the date of the mail that
// brought them: which of two answers is newer is decided from them.
#pragma once

#include "workbooks/CellTexts.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace workbooks {

// A version of a user file that was taken, known by the digest of its bytes.
struct TakenVersion {
    QByteArray digest;  // SHA-256 of the file's bytes
    QDateTime savedAt;  // when its writer saved it (UTC); invalid when it carries no such time
    QDateTime mailedAt; // the Date of the mail that brought it; invalid when it came otherwise
    bool asCut = false; // the file the cut wrote
};

// The digest of a file's bytes, as TakenVersion keeps it; empty when the file cannot be read.
QByteArray FileDigest(const QString& path);
QByteArray BytesDigest(const QByteArray& bytes);

// The cells of one cut of a user file as the comparison reads them (values for a user file of
// values only, else formulas, a constant as itself), and the versions of it taken so far.
struct UserFileBase {
    // How many versions of one cut are remembered.
    static constexpr std::size_t kVersionsKept = 64;

    QString cutId; // the cut the cells belong to; empty for a file cut without one
    bool values = false;
    CellTexts cells;
    bool cellsKept = true;                // false for a cut whose cells were never kept
    std::vector<TakenVersion> versions{}; // oldest first: the cut's, then each taken since

    // The version of that digest; null when none was taken.
    const TakenVersion* version(const QByteArray& digest) const;
    // The version taken last (the one the user file held then); null when none was.
    const TakenVersion* lastVersion() const { return versions.empty() ? nullptr : &versions.back(); }
    // Notes a version as taken last; one of the same digest moves last, keeping the times it
    // was known with where the new note has none.
    void noteVersion(TakenVersion taken);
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
    // How many cuts kept here were made after the cut (0: the newest); none when it is not kept.
    std::optional<int> newerCuts(const QString& cutId) const;
    UserFileBase* find(const QString& cutId);
    // The base of the cut, made the newest (without cells) when none is kept.
    UserFileBase& entry(const QString& cutId, bool values);
    // What the user sent becomes her cut's base, and its version the one taken last.
    void keepSent(const QString& cutId, bool values, CellTexts cells, TakenVersion version);
    // Makes base the newest, replacing the one of its cut; the oldest beyond kCutsKept go.
    void put(UserFileBase base);
    bool empty() const { return bases_.empty(); }
    // Whether a cut of the file is known here (a base kept for a file of no cut is none).
    bool knowsAnyCut() const;
    // Whether a file of these bytes (their digest) is one a cut kept here wrote: it holds no answer.
    bool wroteAsCut(const QByteArray& digest) const;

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

// Reads the bases of the user file, lets change alter them and writes them back. Throws
// platform::sys::FileError.
void UpdateUserFileBases(const QString& userFilePath, const std::function<void(UserFileBases&)>& change);

} // namespace workbooks
