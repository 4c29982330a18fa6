// The versions of a user file's answer that reached the program, kept beside the user file so that
// none is lost: Get Mail keeps every workbook a message carries before the message may leave the
// mail server, whether it takes the workbook or sets it aside, and the file a version replaces
// when that file was kept nowhere else. They live in the hidden folder ".lumivane" of the user
// file's folder, under "versions/<user file name>/": each version one owner-only file named by the
// digest of its bytes, and a small index that says for each where it came from (its mail's date,
// sender and subject, when it first reached the program), who wrote it and when (the writer and
// save time its workbook names), the cut it answers, why it was set aside, and whether Get Mail put
// it in place of the user file. A version read back is checked against its digest; one whose bytes
// changed counts as none.
//
// The index is evidence for the order of answers, so it is the program's own only when its digest,
// keyed with a key of the master database and bound to the user file's name (BaseKeys.h), holds,
// and when it is within its bounds and every time and size in it lies within range. One that is
// not -- damaged, written by anyone else, another file's -- is rebuilt from the version files, and
// so is a version file the index does not list (the program stopped between writing the user file
// and the index): the version in place of the user file is then noted taken, the others not
// decided. What was mended is said (mended()).
//
// Bounded: at most kMaxVersions versions and kMaxBytes bytes per user file, the version in place of
// the user file not counted (the user file holds its bytes). What makes room is a version whose
// bytes are held elsewhere: one the user file's bases note (the file as cut, one merged), never the
// only copy of an answer not decided. The newest answer going in place, the file it replaces, and a
// version kept at the administrator's word are kept past the bound when nothing makes room; any
// other version past it is not kept, and the caller keeps its message on the mail server. The
// versions of a cut live as long as the cut: a version of a later cut of the path ends those of
// earlier cuts, and deleting the budget ends them all.
#pragma once

#include "workbooks/BaseKeys.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace workbooks {

class UserFileBases;

// Get Mail's note that it put a version in place of the user file, kept with the version rather
// than in the cut's base, so that taking an answer writes the store beside the user file once.
struct TakenNote {
    QString cutId; // the cut it was taken as the answer of
    QDateTime at;  // when it was put in place (UTC)
    // The version the cut's base named as taken last at that moment (its digest; empty when none):
    // a base that names another since was written after the take (TakenVersions.h).
    QByteArray after;
};

// What is known of one version of a user file, for ordering it and for showing it.
struct VersionFacts {
    QByteArray digest;   // SHA-256 of its bytes
    QString cutId;       // the cut it answers; empty when it names none
    QDateTime mailedAt;  // the Date of the mail that brought it (UTC); invalid when none
    QDateTime arrivedAt; // when it first reached the program: listed by Get Mail, or put on the path
    QString sender;
    QString subject;
    QDateTime savedAt; // when its writer saved it (UTC), as the workbook says; invalid when it does not
    QString writer;    // the program that saved it, as the workbook names it; empty when it does not
    QString setAside;  // why it is not the file in place; empty when it was taken or not yet decided
    qint64 size = 0;
    // When the administrator last put it back in place of the user file: the last-write time of
    // the file so written (UTC); invalid when it never was.
    QDateTime putBackAt{};
    // Set when Get Mail put it in place of the user file.
    std::optional<TakenNote> taken{};
    // Its record was rebuilt from its file (the index was lost, or never listed it): what its mail
    // said is not known until a message brings the same bytes again.
    bool rebuilt = false;
};

// The program a workbook's properties name as its writer (docProps/app.xml); empty when they
// name none or the bytes are no workbook package.
QString WorkbookWriter(const QByteArray& bytes);

// What a workbook's own bytes tell of it, as a version: its digest and size, its writer, its save
// time and the cut its stamp names; arrivedAt is left to the caller.
VersionFacts FactsOfWorkbook(const QByteArray& bytes);

// Where the versions of the user file at userFilePath are kept.
QString AnswerVersionsFolder(const QString& userFilePath);

// Ends every version kept beside the user file at userFilePath, for its budget deleted. Throws
// platform::sys::FileError.
void RemoveAnswerVersions(const QString& userFilePath);

class AnswerVersions {
public:
    static constexpr std::size_t kMaxVersions = 32;
    static constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;
    // Bounds of an index when it is read: one past them is no index of the program's. The bound
    // of what is kept may be passed (the newest answers go in place whatever the count), never this.
    static constexpr std::size_t kMaxListed = 4096;
    static constexpr qint64 kMaxIndexBytes = 16LL * 1024 * 1024;

    // The room a kept version takes within the bound, and what may make it.
    struct Room {
        // The digest of the file in place of the user file once the version is kept: its version
        // counts not against the bound, the user file holding its bytes.
        QByteArray inPlace;
        // Whether a version's bytes are held elsewhere, so that it may make room; none: no version.
        std::function<bool(const VersionFacts&)> heldElsewhere;
        // Kept even when nothing makes room: the newest answer going in place, the file it replaces,
        // a version kept at the administrator's word.
        bool pastTheBound = false;
    };
    // The room beside a user file whose bases are `bases` (which must outlive it): the versions they
    // note (the file as cut, one merged) make it, unless in place.
    static Room RoomBeside(const UserFileBases& bases, const QByteArray& inPlace, bool pastTheBound);

    // The versions kept for the user file, checked with the database's keys; mended (in memory)
    // where the index is missing a version file or is not the program's. None when none are kept.
    static AnswerVersions read(const QString& userFilePath, const BaseKeys& keys);
    // The same, the mended index written at once (and what was mended still said). Throws
    // platform::sys::FileError when it cannot be written.
    static AnswerVersions readMending(const QString& userFilePath, const BaseKeys& keys);

    // What reading mended, in words ("the index of the versions kept of Sales.xlsx ..."); empty
    // when the index was whole and listed every version file.
    const QString& mended() const { return mended_; }

    const std::vector<VersionFacts>& versions() const { return versions_; }
    // The version of that digest; null when none is kept.
    const VersionFacts* find(const QByteArray& digest) const;

    enum class Kept {
        New,   // kept now
        Known, // the same bytes were kept already
        Full,  // past the bound, with nothing to make room: not kept
    };
    // Keeps bytes as a version with its facts (digest and size are set from the bytes), unless
    // the same bytes are kept already (a record rebuilt from its file then takes the facts of its
    // mail): put, then saveIndex. Throws platform::sys::FileError when it cannot be written.
    Kept keep(const QString& userFilePath, const QByteArray& bytes, VersionFacts facts, const Room& room);
    // Whether the bytes of a version have another copy that lasts: the file put in place of the user
    // file with them, through the checked write, after the version.
    enum class Copies {
        OnlyThisOne,
        AlsoInPlace, // neither its bytes nor its folders, when made now, are synced (its rename
                     // is, with the index) until the file in place is replaced (makeLasting)
    };
    // The first half of keep: the version's file is written (and synced, unless also in place), but
    // not yet the index nor the folder, so that a writer that has more to note (the version taken)
    // writes the index once and one folder sync makes both renames last. Until saveIndex the
    // version is not kept. Room is made first, when it must be, from the versions held elsewhere.
    Kept put(const QString& userFilePath, const QByteArray& bytes, VersionFacts facts, const Room& room,
             Copies copies = Copies::OnlyThisOne);
    // Before the program replaces the user file, whose bytes (inPlace) may then be left only in a
    // version kept with Copies::AlsoInPlace: makes that version last on its own. Its file is synced,
    // or written again from the bytes in place when a crash left it short; then the folders of the
    // versions are synced into their parents. Throws platform::sys::FileError.
    void makeLasting(const QString& userFilePath, const QByteArray& inPlace) const;
    // Notes in memory that the version of that digest was put in place (no longer set aside);
    // saveIndex writes it down.
    void noteTaken(const QByteArray& digest, TakenNote note);
    // Writes the index when what it says changed since it was read or written, then syncs the
    // folder (for the versions put since too). Throws platform::sys::FileError.
    void saveIndex(const QString& userFilePath);
    // Notes why the version of that digest was set aside. Throws platform::sys::FileError.
    void noteSetAside(const QString& userFilePath, const QByteArray& digest, const QString& reason);
    // Notes that the version of that digest was put back in place of the user file, the file so
    // written last written at `written`. Throws platform::sys::FileError.
    void notePutBack(const QString& userFilePath, const QByteArray& digest, const QDateTime& written);
    // The bytes of the version, checked against its digest; none when they are missing or changed.
    std::optional<QByteArray> bytes(const QString& userFilePath, const QByteArray& digest) const;

private:
    void writeIndex(const QString& userFilePath);
    VersionFacts* findToChange(const QByteArray& digest);
    // Makes room for a version of `size` bytes (none when it goes in place); false when the bound
    // would be passed and room.pastTheBound does not allow it. What made room is gone then.
    bool makeRoom(const QString& folder, const QByteArray& digest, qint64 size, const Room& room);
    // Lists the version files the index does not (all of them for an index that is not the
    // program's), against the file in place now; what it mended goes into mended_.
    void listUnlisted(const QString& userFilePath, bool indexLost);

    std::vector<VersionFacts> versions_; // oldest first
    BaseKeys keys_;                      // those the index is checked and written with
    bool changed_ = false;               // the index on disk no longer says what versions_ does
    std::vector<QString> toRemove_;      // files of versions no longer listed: removed after the index
    QString mended_;
};

} // namespace workbooks
