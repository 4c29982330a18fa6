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
// Bounded: at most kMaxVersions versions and kMaxBytes bytes per user file. A version past the
// bound is not kept, and the caller keeps its message on the mail server. The versions of a cut
// live as long as the cut: a version of a later cut of the path ends those of earlier cuts.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace workbooks {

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
};

// The program a workbook's properties name as its writer (docProps/app.xml); empty when they
// name none or the bytes are no workbook package.
QString WorkbookWriter(const QByteArray& bytes);

// Where the versions of the user file at userFilePath are kept.
QString AnswerVersionsFolder(const QString& userFilePath);

class AnswerVersions {
public:
    static constexpr std::size_t kMaxVersions = 32;
    static constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;

    // The versions kept for the user file; none when none are kept or the index cannot be read.
    static AnswerVersions read(const QString& userFilePath);

    const std::vector<VersionFacts>& versions() const { return versions_; }
    // The version of that digest; null when none is kept.
    const VersionFacts* find(const QByteArray& digest) const;

    enum class Kept {
        New,   // kept now
        Known, // the same bytes were kept already
        Full,  // past the bound: not kept
    };
    // Keeps bytes as a version with its facts (digest and size are set from the bytes), unless
    // the same bytes are kept already: put, then saveIndex. Throws platform::sys::FileError when
    // it cannot be written.
    Kept keep(const QString& userFilePath, const QByteArray& bytes, VersionFacts facts);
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
    // version is not kept.
    Kept put(const QString& userFilePath, const QByteArray& bytes, VersionFacts facts,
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

    std::vector<VersionFacts> versions_; // oldest first
    bool changed_ = false;               // the index on disk no longer says what versions_ does
};

} // namespace workbooks
