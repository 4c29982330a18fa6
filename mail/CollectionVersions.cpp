// Keeping the versions of an answer beside its user file in a Get Mail session, and putting an
// answer in place of the file held: written beside the user file and renamed over it, its version
// and the file it replaces kept first. See Collection.h.
#include "core/AppTitle.h"
#include "core/ErrorsTable.h"
#include "core/WriteFailureText.h"
#include "mail/Collection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/sys/FileFacts.h"
#include "platform/sys/FileWriting.h"
#include "platform/ui/Ui.h"
#include "workbooks/AnswerOrder.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/TakenVersions.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileIdentity.h"
#include "workbooks/UserFileStamp.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace mail::collecting {

std::optional<workbooks::AnswerVersions::Kept>
Collection::keepVersion(workbooks::AnswerVersions& versions, const Target& target, const QByteArray& bytes,
                        const workbooks::VersionFacts& facts, const Answer& answer, const QString& name,
                        const workbooks::AnswerVersions::Room& room) {
    std::optional<workbooks::AnswerVersions::Kept> kept;
    // Full is no failure here: the caller offers the answer in the list.
    writeVersions(target, answer, name, [&] {
        kept = versions.keep(target.path, bytes, facts, room);
        return workbooks::AnswerVersions::Kept::Known;
    });
    return kept;
}

QString Collection::notKeptYet(const QString& why, const Target& target) {
    return why + kVersionsFullText.arg(target.userFile)
                     .arg(workbooks::AnswerVersions::kMaxVersions)
                     .arg(workbooks::AnswerVersions::kMaxBytes / (1024 * 1024));
}

workbooks::AnswerVersions Collection::readVersions(const Target& target) {
    return workbooks::AnswerVersions::read(target.path, baseKeys());
}

void Collection::mend(const Target& target, workbooks::AnswerVersions& versions) {
    if (versions.mended().isEmpty())
        return;
    // Written down now; a failure leaves it mended in memory, and the next reader mends it again.
    try {
        versions.saveIndex(target.path);
    } catch (const platform::sys::FileError& error) {
        core::LogUserFileError(target.userFile, target.masterFile, QString::fromLocal8Bit(error.what()),
                               context_, QDateTime::currentDateTime());
    }
    if (!mendedSet_.contains(target.path)) {
        mendedSet_.insert(target.path);
        mended_ << versions.mended();
    }
}

bool Collection::writeVersions(const Target& target, const Answer& answer, const QString& name,
                               const std::function<workbooks::AnswerVersions::Kept()>& write) {
    try {
        if (write() != workbooks::AnswerVersions::Kept::Full)
            return true;
        leave(answer.number, answer.who, answer.id, notKeptYet(name, target));
    } catch (const platform::sys::FileError& error) {
        // A full disk stops the collection as the attachment's own save does: nothing after it
        // could be kept either, and the message stays on the server.
        if (error.diskFull()) {
            failOnFullDisk(answer.number,
                           name + QStringLiteral(" in ") + QFileInfo(target.path).absolutePath());
            stopped_ = true;
            return false;
        }
        leave(answer.number, answer.who, answer.id,
              kVersionNotKeptText.arg(name, QString::fromLocal8Bit(error.what())));
    }
    return false;
}

void Collection::noteSetAside(workbooks::AnswerVersions& versions, const Target& target,
                              const QByteArray& digest, const QString& reason, const QDateTime& date) {
    try {
        versions.noteSetAside(target.path, digest, reason);
    } catch (const platform::sys::FileError& error) {
        // The version is kept; only why it was set aside is missing.
        core::LogUserFileError(target.userFile, target.masterFile, QString::fromLocal8Bit(error.what()),
                               context_, date);
    }
}

// Writes beside the user file, then renames over it. A user file marked read-only is kept; a
// disk that is full is said as such.
bool Collection::save(const ReceivedAttachment& attachment, const Target& target, int number) {
    const QFileInfo existing(target.path);
    int status = 0;
    bool full = false;
    if (existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner)) {
        status = QFileDevice::PermissionsError;
    } else {
        // The checked write keeps the replaced file's permissions; a write that the disk
        // refused is seen here, never taken for a saved file.
        try {
            platform::sys::WriteFileChecked(target.path, attachment.data);
        } catch (const platform::sys::FileError& error) {
            status = QFileDevice::WriteError;
            full = error.diskFull();
        }
    }
    if (status != 0) {
        const QString folder = QFileInfo(target.path).absolutePath();
        const QStorageInfo disk(folder);
        if (full || (disk.isValid() && disk.bytesAvailable() < attachment.data.size()))
            failOnFullDisk(number, shown(attachment.name) + QStringLiteral(" in ") + folder);
        else
            fail(QStringLiteral("Error saving attachment ") + shown(attachment.name) +
                 QStringLiteral(" Error: ") + QString::number(status));
        return false;
    }
    return true;
}

bool Collection::replaceHeld(const Target& target, workbooks::AnswerVersions& versions,
                             const std::optional<Held>& held, const workbooks::TakenVersions& taken,
                             const workbooks::UserFileBases& lineage, const ReceivedAttachment& attachment,
                             const workbooks::VersionFacts& facts, const QString& cutId, bool laterCut,
                             const Answer& answer) {
    const QString name = shown(attachment.name);
    // The answer goes in place whatever the number of versions kept: room is made from the versions
    // held elsewhere, else the bound is passed.
    const workbooks::AnswerVersions::Room room =
        workbooks::AnswerVersions::RoomBeside(lineage, facts.digest, true);
    // The file replaced is kept too when neither the versions nor its cut know it (edited in place,
    // copied in by hand): written down whole before the user file is replaced.
    if (held && !versions.find(held->facts.digest) && !taken.find(held->facts.digest)) {
        workbooks::VersionFacts replaced = held->facts;
        replaced.cutId = cutId;
        replaced.setAside = QStringLiteral("replaced by the answer from %1").arg(answer.who);
        if (!keepVersion(versions, target, held->bytes, replaced, answer, name, room))
            return false;
    }
    // The answer is kept with the note that it was taken (no longer set aside, whatever set it
    // aside before): its file first, the index once it is in place, one folder sync for both.
    const workbooks::TakenNote note = taken.noteAt(QDateTime::currentDateTimeUtc());
    if (!writeVersions(target, answer, name, [&] {
            if (versions.find(facts.digest)) {
                versions.noteTaken(facts.digest, note);
                return workbooks::AnswerVersions::Kept::Known;
            }
            workbooks::VersionFacts kept = facts;
            kept.setAside.clear();
            kept.taken = note;
            return versions.put(target.path, attachment.data, std::move(kept), room,
                                workbooks::AnswerVersions::Copies::AlsoInPlace);
        }))
        return false;
    // The file replaced may be left only among the versions: it lasts there first.
    if (held && versions.find(held->facts.digest) && !writeVersions(target, answer, name, [&] {
            versions.makeLasting(target.path, held->bytes);
            return workbooks::AnswerVersions::Kept::Known;
        }))
        return false;
    if (!save(attachment, target, answer.number)) {
        stopped_ = true;
        return false;
    }
    // Replaced from here on, whether the records below are written or not.
    if (!replacedSet_.contains(target.userFile)) {
        replacedSet_.insert(target.userFile);
        replaced_ << target.userFile;
    }
    // Without the index the version is not noted: its message stays, and the next reading of the
    // versions lists its file, the one in place, as taken (AnswerVersions.h).
    if (!writeVersions(target, answer, name, [&] {
            versions.saveIndex(target.path);
            return workbooks::AnswerVersions::Kept::Known;
        }))
        return false;
    // The answers left open of that file are offered against the file held now.
    if (openAt_.contains(target.path))
        if (const workbooks::VersionFacts* kept = versions.find(facts.digest))
            open_[openAt_.value(target.path)].held = *kept;
    // A file of a later cut of the path than the one recorded (the record was lost) is that cut's.
    if (laterCut)
        workbooks::RecordUserFileCut(cnn_, target.path, cutId);
    return true;
}

} // namespace mail::collecting
