// The collection of one Get Mail session (CollectMail.h), shared by the files that each do one of
// its jobs: reading the messages and finding the user files their attachments answer
// (CollectionMessages.cpp), ordering an answer against the file held (CollectionOrder.cpp), keeping
// the versions beside the user file and putting an answer in place (CollectionVersions.cpp), and
// the list of answers to decide (CollectionChoices.cpp). The session itself, its commands and the
// texts of the mail server's statuses are in CollectMail.cpp. Used by mail/ alone.
#pragma once

#include "core/AppTitle.h"
#include "mail/CollectedMessages.h"
#include "mail/OpenAnswers.h"
#include "mail/ReturnedFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/mail/MimeMessage.h"
#include "platform/mail/Pop3Mailbox.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/BaseKeys.h"
#include "workbooks/TakenVersions.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileIdentity.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace mail::collecting {

using platform::db::Connection;
using platform::db::Recordset;
using platform::mail::ReceivedAttachment;
using platform::mail::ReceivedMessage;

// Texts from the mail shown to the user: on one line, and no longer than the box can hold.
QString shown(const QString& text, qsizetype length = 200);

// A box whose text holds what the mail brought: shown as plain text.
void showPlain(const QString& text, const QString& title = core::appTitle());

// Where an attachment may go: the one user file of the budget context of that name, with the
// worksheet row it belongs to.
struct Target {
    QString userFile;
    QString path;
    QString masterFile;
    QString worksheet;
};

// An answer whose order against the file held cannot be established: offered in the list of
// answers to decide, and kept on the server until decided.
const QString kUnorderedKeptText =
    QStringLiteral("%1 and the user file held cannot be put in order (%2 against %3); both were kept");
// A file that carries no stamp on a path whose cut is recorded, one of an earlier cut, and any answer
// on a path with no recorded cut: kept on the server until chosen or set aside in the list of
// answers to decide.
const QString kUnstampedAnswerKeptText = QStringLiteral(
    "%1 carries no mark of the cut it answers: it is taken only when chosen in the list of answers to "
    "decide; else ask the user to answer in the file she received");
const QString kUnrecordedAnswerKeptText = QStringLiteral(
    "%1 answers a user file whose cut is not recorded (cut before cuts were recorded, or its record "
    "lost): it is taken only when chosen in the list of answers to decide");
const QString kEarlierCutAnswerKeptText = QStringLiteral(
    "%1 answers an earlier cut of %2: it is taken only when chosen in the list of answers to decide (the "
    "update run then merges it against what that cut gave the user); else ask the user to answer in the "
    "file of the latest cut");
// An answer of an earlier cut whose block or lines the latest cut no longer has: %1 the attachment,
// %2 when it was cut.
const QString kEarlierCutMovedText = QStringLiteral(
    "%1 answers an earlier cut of %2, whose rows and columns are not those of the latest cut: ask the user "
    "to answer in the file of the latest cut");
// An unstamped attachment under a name no user file has.
const QString kNoUserFileText = QStringLiteral(
    "%1 is no user file of the budget %2: if it answers one, ask the user to send it under that user "
    "file's own name");
// An answer cut for a user file of another budget than the one in context: %1 the attachment, %2
// its budget, %3 the budget in context.
const QString kOtherBudgetText = QStringLiteral(
    "%1 answers a user file of the budget %2, not of the budget %3 in context: collect the mail with %2 "
    "as the budget context");
// The same, and an answer to no user file known, while no budget is in context: %1 the attachment,
// %2 its budget.
const QString kOtherBudgetNoContextText = QStringLiteral(
    "%1 answers a user file of the budget %2, and no budget is in context: collect the mail with %2 as the "
    "budget context");
const QString kNoContextText = QStringLiteral(
    "%1 is no user file known while no budget is in context: set the budget context and collect again");
// The answer of a user file whose worksheet is not picked: %1 the worksheet.
const QString kNotPickedText =
    QStringLiteral("%1 is not picked for a user file: tick it in Build Budget and collect again");
// A message deleted because its answer was not newer than the file held: %1 the attachment, %2 why.
const QString kNotNewerText = QStringLiteral("%1 is not newer than the user file held: it is %2");
// An attachment of a user file sent from another address than its user's: %1 the attachment, %2
// the users it is assigned to.
const QString kNotFromUserText =
    QStringLiteral("%1 was not sent from the address of the user it is assigned to");
const QString kForwardText = QStringLiteral(
    "%1 was not sent from the address of the user it is assigned to, %2: ask %2 to send it herself");
// A forward that carries the user's mail whole, not her file: what to do.
const QString kForwardedPart = QStringLiteral("a forwarded message");
const QString kForwardedStep = QStringLiteral(
    ": ask the user whose file it forwards to send the file herself, attached to her own mail");
// Why a copy of a kept version, from whatever address, leaves the server.
const QString kKeptCopyText = QStringLiteral("the same as a version kept already");
// Why a version the administrator did not choose in the list of answers to decide was set aside,
// as the versions kept note it; the program noted kNotChosenBeforeText before.
const QString kNotChosenText =
    QStringLiteral("the administrator chose another version in the list of answers to decide");
const QString kNotChosenBeforeText = QStringLiteral("not taken at the administrator's word");
inline bool setAsideByChoice(const QString& setAside) {
    return setAside == kNotChosenText || setAside == kNotChosenBeforeText;
}
// The report's part on the answers set aside in the list (one a line, "ann@example.org: Sales.xlsx").
const QString kChosenAgainstText =
    QStringLiteral("These messages were deleted from the mail server, their answers set aside as chosen in "
                   "the list of answers to decide:\n%1\nThey are kept beside their user files, in the folder "
                   ".lumivane/versions.");
// The status line while the list of answers to decide is up: %1 the user files replaced so far
// ("3 user files"), %2 the answers in the list ("2 answers").
const QString kDecidingText = QStringLiteral("%1 replaced so far; the list of answers to decide holds %2");
// After the list was left with answers not decided: what comes next, for the status line (%1 "2
// answers") and for the report.
const QString kUndecidedSummaryText =
    QStringLiteral("; the list of answers to decide comes again at the next Get Mail (%1)");
const QString kUndecidedReportText =
    QStringLiteral("The answers not decided stay on the mail server: the list of answers to decide comes "
                   "again at the next Get Mail.");

// An answer not taken in place that the versions kept cannot hold: they have reached their bound
// and none of them is held elsewhere. Offered in the list of answers to decide after why it was not
// taken: %1 the user file, %2 the bound in versions, %3 in megabytes.
const QString kVersionsFullText = QStringLiteral(
    "; it is not kept beside %1 yet: the versions kept of it have reached their bound (%2 versions or %3 "
    "MB), and none of them is held elsewhere (merged, or the file as cut); it stays on the mail server "
    "until chosen or set aside here");
const QString kVersionNotKeptText =
    QStringLiteral("%1 could not be kept beside its user file (%2); it stays on the mail server");

// The file on the user file's path now, with what is known of it: its bytes, and its facts -- the
// mail that brought it and when, from the versions kept or those taken; else when it was put on
// the path; its writer and save time from the file itself unless kept already. The file as cut,
// which any answer replaces, is read for its writer and save time only when they are `shown`
// (in the list of answers to decide): the cut wrote it, so it opens.
struct Held {
    QByteArray bytes;
    workbooks::VersionFacts facts;
    bool workbook = true; // false for a file that is no workbook that opens: no answer to order against
};
std::optional<Held> heldFile(const QString& path, const workbooks::TakenVersions& taken,
                             const workbooks::AnswerVersions& versions, bool shown = true);

// Whether what the earlier cut gave its user has the block and lines of what the latest cut gave:
// only then may its answer be merged against it.
bool sameLayoutAsLatest(const workbooks::UserFileBases& lineage, const QString& cutId);

class Collection {
public:
    Collection(Connection& cnn, platform::mail::Pop3Mailbox& mailbox, CollectedMessages& memory,
               QString context)
        : cnn_(cnn)
        , mailbox_(mailbox)
        , memory_(memory)
        , context_(std::move(context)) {}

    // Takes one message: its files saved over the user files they answer and recorded, each
    // in a commit of its own, and the message marked for deletion when nothing of it stays. Sets
    // stopped() when the run must end after it; notRecorded() too when the database could not
    // record what it took (the failure is told).
    void take(const ReceivedMessage& message, int number, const QString& id);
    // A message that could not be taken at all.
    void leave(int number, const QString& who, const QString& id, const QString& reason) {
        Kept& kept = kept_[number];
        kept.who = who;
        kept.id = id;
        kept.reasons << reason;
    }
    // Once every message was read: the answers left open, in one list; what the administrator
    // chose is done and remembered, and the messages nothing keeps any longer are marked for
    // deletion. Shown only outside any transaction; meanwhile the status line (of statusFrom's
    // window, else the main window's) says what was replaced so far and what the list holds.
    void offerOpenAnswers(QWidget* statusFrom);
    bool stopped() const { return stopped_; }
    bool notRecorded() const { return notRecorded_; }
    bool diskFull() const { return diskFull_; }

    // Ends the run with a message that also names the user files replaced already.
    void fail(const QString& text) const;
    // Ends the run on a full disk with the step's one message: the user files replaced already,
    // the message it stopped at (number) and those after it, which stay on the mail server, and
    // what the next collection does. what: what could not be written ("Sales.xlsx in /data/North").
    void failOnFullDisk(int number, const QString& what) const;
    // After the session ended with the server's confirmation: forgets what the server no longer
    // holds (when every message was seen) and lists the messages left there (those reported
    // before for the same reasons only counted): the report's text, empty when there is none to
    // give. The caller shows it once the records are committed.
    QString finish();
    // What the collection did, for the status line: "3 user files replaced, 1 message kept on the
    // mail server".
    QString summary() const;

private:
    // The answer a user file took in this collection.
    struct Answer {
        int number = 0;
        QString id;
        QString who;
        QDateTime date;
        QString fileName; // the attached file's name, once it answers a user file
    };
    struct Kept {
        QString who;
        QString id;
        QStringList reasons;
    };

    // Takes one attachment: saved over its user file when it is a newer answer of it, passed over
    // (its message free to go) when it is not, kept on the server after the reason was noted
    // otherwise.
    void takeAttachment(const ReceivedMessage& message, const ReceivedAttachment& attachment,
                        const Answer& answer);
    // The user file an attachment answers: the one whose recorded cut its stamp names, else the
    // one of its name.
    std::optional<Target> targetOf(const ReceivedAttachment& attachment, const ReturnedFileCheck& check,
                                   QString& reason);
    std::optional<Target> targetByCut(const QString& cutId);
    // Whether the user file's worksheet is picked for a user file: the views and the update run
    // pass over a sheet that is not.
    bool picked(const Target& target);
    // The budget whose worksheet the cut was made for; empty when no recorded cut has the identifier.
    QString budgetOfCut(const QString& cutId);
    std::optional<Target> checkedTarget(const Target& target, const QString& name, QString& reason);
    // The users the file is assigned to, and whether the sender is one of them.
    struct Assigned {
        bool sentByUser = false;
        QStringList users;
    };
    Assigned assignedUsers(const Target& target, const QString& sender);
    // Whether the bytes are those of the file held or of a version kept beside it.
    bool keptAlready(const Target& target, const QByteArray& bytes);
    // Whether the attachment may be the answer of that user file's cut (its identity): a file of
    // another user file's cut is refused, with an errors row; one of no cut or of an earlier cut
    // is taken only at the administrator's word, and `needsWord` says why (so is any answer on a
    // path with no recorded cut). Its identity; none
    // after the reason it stays was noted (the attachment's reads ended first, for the errors row).
    std::optional<workbooks::ReturnedIdentity>
    acceptIdentity(const ReceivedMessage& message, const ReturnedFileCheck& check, const Target& target,
                   const Answer& answer, const QString& name, const workbooks::UserFileBases& lineage,
                   QString& needsWord, platform::db::ReadTransaction& reads);
    // Whether the attachment is newer than the file the user file's path holds; an order that
    // cannot be established leaves it open, for the list of answers to decide.
    enum class Place { Replace, NotNewer, Open };
    struct Placing {
        Place place = Place::Replace;
        QString setAside; // why a version not newer, or left open, is not in place
        QString notNewer; // a version not newer, as the report lists it ("... is not newer ...: it is ...")
        bool certain = false; // certain evidence decided: bytes, the cut, the administrator's word
    };
    Placing placeAgainstHeld(const workbooks::VersionFacts& answer, const workbooks::VersionFacts& held,
                             const QString& name, const workbooks::TakenVersions& taken,
                             const QDateTime& notBefore);
    // Puts the attachment (whose facts, when its bytes are no kept version yet, are `facts`) on the
    // user file's path as the answer of cut cutId: the file it replaces kept first when nothing
    // knows it, the version kept with the note that it was taken, the cut recorded for a file of a
    // later cut. It goes in place whatever the number of versions kept: room is made from those held
    // elsewhere (lineage: the user file's bases), else the bound is passed. False when it was not
    // put there or not kept (the reason noted or told).
    bool replaceHeld(const Target& target, workbooks::AnswerVersions& versions,
                     const std::optional<Held>& held, const workbooks::TakenVersions& taken,
                     const workbooks::UserFileBases& lineage, const ReceivedAttachment& attachment,
                     const workbooks::VersionFacts& facts, const QString& cutId, bool laterCut,
                     const Answer& answer);
    // Notes an answer left open for the list, once per message and user file; its message stays.
    // unkept: its bytes when the versions kept could not hold them yet, for this collection alone.
    void holdOpen(const Target& target, const workbooks::VersionFacts& held,
                  const workbooks::VersionFacts& facts, const Answer& answer, const QString& attachmentName,
                  const QString& cutId, bool laterCut, const QDateTime& notBefore, const QString& why,
                  const QByteArray& unkept = {});
    // Does what the administrator chose for one user file of the list.
    void decide(const OpenAnswer& open, const OpenChoice& choice);
    bool takeChosen(const OpenAnswer& open, const OpenVersion& version, const Answer& answer);
    // The message no longer stays for that reason: marked for deletion once no reason is left.
    void release(int number, const QString& reason);
    // Keeps the bytes as a version of the user file unless kept already, within the room given:
    // Kept::Full (nothing noted) when the bound is reached and nothing makes room; none after the
    // reason the message stays on the server was noted (a failed write).
    std::optional<workbooks::AnswerVersions::Kept> keepVersion(workbooks::AnswerVersions& versions,
                                                               const Target& target, const QByteArray& bytes,
                                                               const workbooks::VersionFacts& facts,
                                                               const Answer& answer, const QString& name,
                                                               const workbooks::AnswerVersions::Room& room);
    // Why an answer that the versions kept cannot hold is offered in the list: after `why`.
    static QString notKeptYet(const QString& why, const Target& target);
    // The versions kept beside the user file, read with the database's keys; what their reading
    // mended is written down and said in the report, once per user file (mend, after the reads).
    workbooks::AnswerVersions readVersions(const Target& target);
    void mend(const Target& target, workbooks::AnswerVersions& versions);
    // Runs a write of the versions kept beside the user file, as keepVersion tells its failure.
    bool writeVersions(const Target& target, const Answer& answer, const QString& name,
                       const std::function<workbooks::AnswerVersions::Kept()>& write);

    // The keys the bases are checked with, read from the database once per collection.
    const workbooks::BaseKeys& baseKeys() {
        if (!baseKeys_)
            baseKeys_ = workbooks::BaseKeysOf(cnn_);
        return *baseKeys_;
    }

    // number: the message's, for the message of a full disk.
    bool save(const ReceivedAttachment& attachment, const Target& target, int number);
    // Notes why a kept version was set aside; a failure to note it leaves an errors row.
    void noteSetAside(workbooks::AnswerVersions& versions, const Target& target, const QByteArray& digest,
                      const QString& reason, const QDateTime& date);
    // Whether the attachments of the message are fit to be saved, each on its own.
    bool namesAreSound(const ReceivedMessage& message, const Answer& answer);
    void view(const ReceivedMessage& message) const;
    void mark(int number);

    Connection& cnn_;
    platform::mail::Pop3Mailbox& mailbox_;
    CollectedMessages& memory_;
    QString context_;
    std::map<int, Kept> kept_;
    std::vector<OpenAnswer> open_;       // the answers left open, per user file, in turn
    QHash<QString, std::size_t> openAt_; // the same, by the user file's path
    QStringList notNewer_;               // the answers deleted as not newer than the file held, with why
    QStringList chosenAgainst_;          // the answers deleted as set aside in the list
    int undecided_ = 0;                  // the answers the list left open (Decide later)
    QStringList mended_;                 // what was mended of the versions kept, once per user file
    QSet<QString> mendedSet_;            // the user files whose versions were mended
    QStringList replaced_;               // the user files replaced, in turn, for the failure message
    QSet<QString> replacedSet_;          // the same, looked up at every file
    std::optional<workbooks::BaseKeys> baseKeys_;
    bool stopped_ = false;
    bool notRecorded_ = false;
    bool diskFull_ = false;
};

} // namespace mail::collecting
