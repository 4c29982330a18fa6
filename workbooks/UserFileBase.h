// The base of a user file: what its user was last given or last gave. The cut keeps the cells of
// the file as cut; every merge replaces them with the cells of the file the user sent (what she
// sent, not what the master became), while what the cut gave stays kept beside them: an answer to
// an earlier cut is compared with what that cut gave her. The update run compares a returned file
// with its base, so that only what the user changed since is merged: a cell the administrator
// decided afterwards (a correction in the edit review, a refusal, a value typed into the master)
// stays as decided until the user changes that cell again.
//
// The bases live beside the user file they belong to, in the hidden folder ".lumivane" of its
// folder, one small owner-only file per user file holding the cells of its latest cuts, each
// under its cut's identifier: a restore of the master database, which rolls back no workbook,
// never brings an older base back. The cuts kept there are the file's lineage: the cut keeps its
// base before it writes the file, so a file of any cut made at that path is known there, even when
// the database never recorded the cut (a stop in between) or forgot it (a restore).
//
// A base file is the program's own only when its digest, keyed with a key of the master database
// (BaseKeys.h) and bound to its user file's name, holds, and when every extent and count in it
// lies within a sheet's limits; it is checked whole before anything it claims is made. One that is
// missing, damaged or not the program's is told apart from one that was never written, so that
// the update run never takes its want for a file cut before bases were kept.
//
// Beside the cells each cut keeps the versions of the file taken so far -- the one the cut wrote,
// each one the update run merged --, known by the digest of their bytes, with the time their writer
// saved them and the date of the mail that brought them. Get Mail notes the versions it saves over
// the user file with the versions kept beside it instead (bases written before note them here);
// TakenVersions.h reads both, and which of two answers is newer is decided from them.
#pragma once

#include "workbooks/BaseKeys.h"
#include "workbooks/CellTexts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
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
    CellTexts cells;                      // what the user was last given or last gave
    bool cellsKept = true;                // false for a cut whose cells were never kept
    std::vector<TakenVersion> versions{}; // oldest first: the cut's, then each taken since
    std::optional<CellTexts> given{};     // what the cut gave, once an answer replaced cells
    // The cells where the master kept another value than the user sent at the last merge (a
    // correction, a refusal, a kept value), each row << 32 | column, ascending. The master's own
    // record of them is MasterWrites.h; these stay in the file's format.
    std::vector<quint64> decided{};

    // What the cut gave the user: the cells as cut.
    const CellTexts& cutCells() const { return given ? *given : cells; }

    // The version of that digest; null when none was taken.
    const TakenVersion* version(const QByteArray& digest) const;
    // The version taken last (the one the user file held then); null when none was.
    const TakenVersion* lastVersion() const { return versions.empty() ? nullptr : &versions.back(); }
    // Notes a version as taken last; one of the same digest moves last, keeping the times it
    // was known with where the new note has none. Beyond kVersionsKept the oldest other than the
    // cut's own goes; the one just noted always stays.
    void noteVersion(TakenVersion taken);
};

// The bases kept for one user file, the newest first.
class UserFileBases {
public:
    // How many cuts of one user file keep their base.
    static constexpr int kCutsKept = 4;

    // What was found beside the user file.
    enum class Found {
        Nothing, // no base file: none was ever written, or it was deleted
        Ours,    // the program's own, read
        NotOurs, // damaged, written by anyone else, or another user file's: no base
    };

    // The bases kept for the user file at userFilePath, checked with the database's keys; none
    // when there are none or they are not the program's (found() tells which).
    static UserFileBases read(const QString& userFilePath, const BaseKeys& keys);
    Found found() const { return found_; }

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
    // The cuts kept, the newest first.
    QStringList cutIds() const;
    // Whether a cut of the file is known here (a base kept for a file of no cut is none).
    bool knowsAnyCut() const;
    // Whether a file of these bytes (their digest) is one a cut kept here wrote: it holds no answer.
    bool wroteAsCut(const QByteArray& digest) const;
    // Whether a base kept here notes the version of these bytes: the file as cut, or one merged.
    bool notes(const QByteArray& digest) const;
    // Whether every base's extents lie within rows and columns.
    bool fitsWithin(int rows, int columns) const;
    // Counts what was read as not the program's: it claims what the sheet it answers cannot hold.
    void disown() {
        bases_.clear();
        found_ = Found::NotOurs;
    }

    // How a write leaves the folder of the bases.
    enum class FolderSync {
        Now,   // synced at once: the new bases survive a crash when the write returns
        Later, // left to the caller, which writes more bases there first (platform::sys::SyncFolder)
    };

    // Writes the bases beside the user file with the database's own key, atomically and readable
    // by the owner only. Throws platform::sys::FileError.
    void write(const QString& userFilePath, const BaseKeys& keys, FolderSync folder = FolderSync::Now) const;

    // The bases in bytes without their digest, and back; for the file routines and the fuzz
    // target. parse answers none for bytes that are no bases.
    QByteArray body() const;
    static std::optional<UserFileBases> parse(QByteArrayView body, quint32 format);

private:
    std::vector<UserFileBase> bases_;
    Found found_ = Found::Nothing;
};

// Where the bases of the user file at userFilePath are kept.
QString UserFileBasePath(const QString& userFilePath);

// Keeps base as the newest base of the user file at userFilePath, the bases of its other cuts
// kept with it. Throws platform::sys::FileError.
void KeepUserFileBase(const QString& userFilePath, const BaseKeys& keys, UserFileBase base);

// Reads the bases of the user file, lets change alter them and writes them back. Throws
// platform::sys::FileError.
void UpdateUserFileBases(const QString& userFilePath, const BaseKeys& keys,
                         const std::function<void(UserFileBases&)>& change);

// Ends what the program keeps beside the user file at userFilePath (its bases), when its budget
// is deleted or the file is cut anew in its place. Throws platform::sys::FileError.
void RemoveUserFileBases(const QString& userFilePath);

} // namespace workbooks
