// Ordering an answer of a Get Mail session against the file its user file's path holds: whose
// answer it is and to which cut, whether it is newer, older or of unknown order, and what is done
// with it then (taken, set aside, or left open for the list of answers to decide). See Collection.h.
#include "core/AppTitle.h"
#include "core/ErrorsTable.h"
#include "mail/Collection.h"
#include "platform/db/Names.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Ui.h"
#include "workbooks/AnswerOrder.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/TakenVersions.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileIdentity.h"
#include "workbooks/UserFileStamp.h"
#include "workbooks/cUpdate.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace mail::collecting {

std::optional<Held> heldFile(const QString& path, const workbooks::TakenVersions& taken,
                             const workbooks::AnswerVersions& versions, bool shown) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Held held{file.readAll(), {}};
    const QByteArray digest = workbooks::BytesDigest(held.bytes);
    const workbooks::TakenVersion* known = taken.find(digest);
    const workbooks::VersionFacts* kept = versions.find(digest);
    held.facts = workbooks::FactsOf(known ? *known : workbooks::TakenVersion{digest, {}, {}}, kept);
    if (!kept) {
        held.facts.arrivedAt = QFileInfo(path).lastModified().toUTC();
        if (shown || !(known && known->asCut)) {
            const ReturnedFileCheck check = CheckReturnedFile(held.bytes, QFileInfo(path).fileName());
            held.workbook = check.refusal.isEmpty();
            held.facts.savedAt = check.savedAt;
            held.facts.writer = check.writer;
        }
    }
    return held;
}

bool Collection::keptAlready(const Target& target, const QByteArray& bytes) {
    const QByteArray digest = workbooks::BytesDigest(bytes);
    return readVersions(target).find(digest) || workbooks::FileDigest(target.path) == digest;
}

std::optional<workbooks::ReturnedIdentity>
Collection::acceptIdentity(const ReceivedMessage& message, const ReturnedFileCheck& check,
                           const Target& target, const Answer& answer, const QString& name,
                           const workbooks::UserFileBases& lineage, QString& needsWord,
                           platform::db::ReadTransaction& reads) {
    using Kind = workbooks::ReturnedIdentity::Kind;
    const workbooks::ReturnedIdentity identity = workbooks::IdentifyReturnedFile(
        check.stamp, workbooks::StampOfRow(cnn_, context_, target.masterFile, target.worksheet, target.path),
        lineage, name);
    switch (identity.kind) {
    case Kind::Foreign: {
        const QString refusal =
            identity.refusal + (identity.advised ? QString() : workbooks::kForeignFileAdvice);
        reads.end();
        core::LogUserFileError(target.userFile, target.masterFile, refusal, context_, message.date);
        leave(answer.number, answer.who, answer.id, refusal);
        return std::nullopt;
    }
    // Offered in the list of answers to decide, once the order check found them no older than the
    // file held: never asked before that check, nor once per collection in a box of their own.
    case Kind::Unstamped:
        needsWord = kUnstampedAnswerKeptText.arg(name);
        break;
    case Kind::EarlierCut:
        needsWord = kEarlierCutAnswerKeptText.arg(name, workbooks::CutTimeText(identity.cutId));
        break;
    // A path with no recorded cut gives no evidence of which file its answers answer.
    case Kind::Unrecorded:
        needsWord = kUnrecordedAnswerKeptText.arg(name);
        break;
    default:
        break;
    }
    return identity;
}

Collection::Placing Collection::placeAgainstHeld(const workbooks::VersionFacts& answer,
                                                 const workbooks::VersionFacts& held, const QString& name,
                                                 const workbooks::TakenVersions& taken,
                                                 const QDateTime& notBefore) {
    using Verdict = workbooks::AnswerOrder::Verdict;
    // Decided once: the same bytes the administrator set aside in the list stay set aside.
    if (setAsideByChoice(answer.setAside))
        return {Place::NotNewer, kNotChosenText,
                QStringLiteral("%1 was set aside: %2").arg(name, kNotChosenText), true};
    const workbooks::AnswerOrder order = workbooks::OrderAgainstHeld(answer, held, taken, notBefore);
    if (order.verdict == Verdict::Newer)
        return {Place::Replace, {}, {}, order.certain};
    if (order.verdict == Verdict::NotNewer)
        return {Place::NotNewer, QStringLiteral("not newer than the file held: ") + order.rule,
                kNotNewerText.arg(name, order.rule), order.certain};
    const workbooks::TakenVersion* heldKnown = taken.find(held.digest);
    const QString heldTime = heldKnown && heldKnown->asCut ? workbooks::VersionTimeText(*heldKnown)
                                                           : workbooks::VersionTimeText(held);
    // Not asked here, one box per answer: every answer left open is offered in one list once all
    // messages were read, and again at each collection until it is decided.
    return {
        Place::Open, kUnorderedKeptText.arg(name, workbooks::VersionTimeText(answer), heldTime), {}, false};
}

void Collection::takeAttachment(const ReceivedMessage& message, const ReceivedAttachment& attachment,
                                const Answer& answer) {
    const QString name = shown(attachment.name);
    // The keys of the bases are made when the database has none yet: a write, so before the reads.
    const workbooks::BaseKeys& keys = baseKeys();
    // What the database knows of the attachment is read in one transaction, which locks the file
    // once and sees one state of it; it ends before anything is written or shown.
    platform::db::ReadTransaction reads(cnn_);
    // A file of a message kept on the server is taken once, whichever budget is in context; one
    // set aside in the list of answers to decide stays set aside: its message may go.
    if (memory_.taken(answer.id, attachment.name) != CollectedMessages::Taken::No)
        return;
    const ReturnedFileCheck check = CheckReturnedFile(attachment.data, name);
    // Whose file it is comes first (a file that is no workbook names its user file by its name).
    QString reason;
    const std::optional<Target> target = targetOf(attachment, check, reason);
    if (!target) {
        leave(answer.number, answer.who, answer.id, reason);
        return;
    }
    // Only its user may answer a user file. A copy of what is kept already brings nothing new: its
    // message may go, whoever sent it (a manager's forward of an answer taken from the user).
    if (const Assigned assigned = assignedUsers(*target, message.senderAddress); !assigned.sentByUser) {
        if (keptAlready(*target, attachment.data)) {
            notNewer_ << answer.who + QStringLiteral(": ") + kNotNewerText.arg(name, kKeptCopyText);
            return;
        }
        leave(answer.number, answer.who, answer.id,
              assigned.users.isEmpty() ? kNotFromUserText.arg(name)
                                       : kForwardText.arg(name, assigned.users.join(QStringLiteral(" or "))));
        return;
    }
    // A sheet unticked since its cut is not merged: its answer waits on the server, never replacing
    // the user file unseen.
    if (!picked(*target)) {
        leave(answer.number, answer.who, answer.id, kNotPickedText.arg(target->worksheet));
        return;
    }
    if (!check.refusal.isEmpty()) {
        leave(answer.number, answer.who, answer.id, check.refusal);
        return;
    }
    if (target->path.trimmed().isEmpty()) {
        reads.end();
        fail(QStringLiteral("Path information for [") + target->userFile + QStringLiteral("] is missing."));
        stopped_ = true;
        return;
    }
    const workbooks::UserFileBases lineage = workbooks::UserFileBases::read(target->path, keys);
    QString needsWord;
    const std::optional<workbooks::ReturnedIdentity> identity =
        acceptIdentity(message, check, *target, answer, name, lineage, needsWord, reads);
    if (!identity)
        return;
    const QString& cutId = identity->cutId;
    // What reached the program is decided first, then kept with its final facts, so that the
    // versions' index is written once; its message may go only once it is kept. Bytes kept before
    // keep the facts of their first arrival, so a verdict made once stays.
    workbooks::AnswerVersions versions = readVersions(*target);
    const workbooks::TakenVersions taken(lineage.find(cutId), versions, cutId);
    const QByteArray digest = workbooks::BytesDigest(attachment.data);
    // It arrives now, or when the receiving server took it if that is earlier.
    const QDateTime now = platform::sys::CurrentTimeUtc();
    const QDateTime arrived = message.receivedAt.isValid() ? std::min(now, message.receivedAt) : now;
    workbooks::VersionFacts facts{
        digest,          cutId,         message.date, arrived, message.senderAddress,
        message.subject, check.savedAt, check.writer, {},      0};
    // A record rebuilt from its file (AnswerVersions.h) takes the facts of this mail instead.
    const workbooks::VersionFacts* known = versions.find(digest);
    const bool keptBefore = known && !known->rebuilt;
    if (keptBefore)
        facts = *known;
    // Only an answer that needs the administrator's word is shown against the file held.
    const std::optional<Held> held = heldFile(target->path, taken, versions, !needsWord.isEmpty());
    const QDateTime notBefore = workbooks::AnswersNotBefore(
        cutId, [&] { return workbooks::RegisteredAt(cnn_, context_, target->userFile, target->masterFile); });
    reads.end();
    mend(*target, versions);
    const Placing placing = held && held->workbook
                                ? placeAgainstHeld(facts, held->facts, name, taken, notBefore)
                                : Placing{}; // no workbook held: nothing to be newer than
    Place place = placing.place;
    QString setAside = placing.setAside;
    const bool laterCut = identity->kind == workbooks::ReturnedIdentity::Kind::LaterCut;
    // The versions kept make room for one not in place from those held elsewhere, within the bound.
    const workbooks::AnswerVersions::Room room =
        workbooks::AnswerVersions::RoomBeside(lineage, held ? held->facts.digest : QByteArray(), false);
    // A file of no cut, of an earlier cut or on a path with no recorded cut waits for the
    // administrator's word unless certain evidence finds it not newer; an earlier cut only while its
    // rows and columns are those of the latest cut.
    if (!needsWord.isEmpty() && !(place == Place::NotNewer && placing.certain)) {
        if (identity->kind == workbooks::ReturnedIdentity::Kind::EarlierCut &&
            !sameLayoutAsLatest(lineage, cutId)) {
            // Its message stays whether or not the versions kept could hold it.
            if (keepVersion(versions, *target, attachment.data, facts, answer, name, room))
                leave(answer.number, answer.who, answer.id,
                      kEarlierCutMovedText.arg(name, workbooks::CutTimeText(cutId)));
            return;
        }
        place = Place::Open;
        setAside = needsWord;
    }
    // Open: kept, and offered in the list; one the versions kept cannot hold yet is offered too.
    if (place == Place::Open) {
        const std::optional<workbooks::AnswerVersions::Kept> kept =
            keepVersion(versions, *target, attachment.data, facts, answer, name, room);
        if (!kept)
            return;
        const bool full = *kept == workbooks::AnswerVersions::Kept::Full;
        holdOpen(*target, held ? held->facts : workbooks::VersionFacts{}, facts, answer, attachment.name,
                 cutId, laterCut, notBefore, full ? notKeptYet(setAside, *target) : setAside,
                 full ? attachment.data : QByteArray());
        return;
    }
    if (place == Place::NotNewer) {
        // Kept, and its message may go. A version taken already (the file held, or one taken
        // before) is no version set aside; its bytes are held elsewhere, so it is kept whatever the
        // bound. One set aside on hints that the versions kept cannot hold is offered in the list.
        const bool setsAside = !(held && held->facts.digest == digest) && !taken.find(digest);
        if (!keptBefore && setsAside)
            facts.setAside = setAside;
        workbooks::AnswerVersions::Room notNewerRoom = room;
        notNewerRoom.pastTheBound = !setsAside;
        const std::optional<workbooks::AnswerVersions::Kept> kept =
            keepVersion(versions, *target, attachment.data, facts, answer, name, notNewerRoom);
        if (!kept)
            return;
        if (*kept == workbooks::AnswerVersions::Kept::Full) {
            holdOpen(*target, held->facts, facts, answer, attachment.name, cutId, laterCut, notBefore,
                     notKeptYet(placing.notNewer, *target), attachment.data);
            return;
        }
        if (setAsideByChoice(placing.setAside))
            chosenAgainst_ << answer.who + QStringLiteral(": ") + name;
        else
            notNewer_ << answer.who + QStringLiteral(": ") + placing.notNewer;
        if (keptBefore && setsAside)
            noteSetAside(versions, *target, digest, setAside, message.date);
        return;
    }
    if (replaceHeld(*target, versions, held, taken, lineage, attachment, facts, cutId, laterCut, answer))
        memory_.remember(answer.id, attachment.name, target->path, CollectedMessages::Taken::Applied);
}

} // namespace mail::collecting
