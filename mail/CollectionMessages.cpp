// Reading the messages of a Get Mail session: each message and its attachments checked (the
// sender, the receiving server's verdict, the names), the user file an attachment answers found, the
// message marked for deletion once nothing of it stays, and the report of what stays. See
// Collection.h.
#include "core/AppTitle.h"
#include "core/ErrorsTable.h"
#include "core/WriteFailureText.h"
#include "core/cOptions.h"
#include "mail/Collection.h"
#include "platform/db/DbError.h"
#include "platform/db/Names.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/mail/MailAddress.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/StatusLine.h"
#include "platform/ui/Ui.h"
#include "workbooks/AnswerOrder.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/SharedUserFile.h"
#include "workbooks/TakenVersions.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileIdentity.h"

#include <QMap>

namespace mail::collecting {

namespace {

// A message whose files were saved but could not be recorded: the collection stops there. The
// reason follows (a full disk is said as every full disk of the collection is).
const QString kNotRecordedText = QStringLiteral(
    "The master database could not record what this collection took from message %1, so the "
    "collection stopped there; that message and the ones after it stay on the mail server.  %2");

QString senderFormText(platform::mail::SenderForm form) {
    using platform::mail::SenderForm;
    switch (form) {
    case SenderForm::NoFromField:
        return QStringLiteral("the message has no From field");
    case SenderForm::SeveralFromFields:
        return QStringLiteral("the message has more than one From field");
    case SenderForm::NotOneMailbox:
        return QStringLiteral("the From field does not hold exactly one address");
    case SenderForm::ControlCharacters:
        return QStringLiteral("the From field holds control characters");
    case SenderForm::OneMailbox:
        break;
    }
    return {};
}

// Names of returned files (and addresses) are compared as the database compares names: letter
// case aside, but a look-alike ("\u017Fales.xlsx", the Kelvin sign for "k") is not its likeness.
QString nameKey(const QString& name) {
    return platform::db::foldedName(name);
}

} // namespace

// Texts from the mail shown to the user: on one line, and no longer than the box can hold.
QString shown(const QString& text, qsizetype length) {
    const QString visible = platform::mail::visibleText(text);
    return visible.size() > length ? visible.left(length) + QStringLiteral("...") : visible;
}

// A box whose text holds what the mail brought: shown as plain text.
void showPlain(const QString& text, const QString& title) {
    platform::ui::Message message;
    message.text = text;
    message.title = title;
    message.plainText = true;
    platform::ui::ui().message(message);
}

void Collection::fail(const QString& text) const {
    if (replaced_.isEmpty()) {
        showPlain(text);
        return;
    }
    showPlain(text + QStringLiteral("\n\nUser files replaced already by this collection: ") +
              replaced_.join(QStringLiteral(", ")) +
              QStringLiteral(".  Their messages may still be on the mail server."));
}

void Collection::failOnFullDisk(int number, const QString& what) const {
    core::WriteFailure failure;
    failure.step = QStringLiteral("Get Mail");
    failure.diskFull = true;
    if (!replaced_.isEmpty())
        failure.saved = QStringLiteral("the user files ") + core::NamesText(replaced_) +
                        QStringLiteral(", replaced by their answers");
    failure.waiting =
        QStringLiteral("message %1 and the ones after it, which stay on the mail server (%2 could not "
                       "be written)")
            .arg(number)
            .arg(what);
    failure.next = QStringLiteral("the next Get Mail takes them from the mail server.");
    showPlain(core::WriteFailureText(failure));
}

std::optional<Target> Collection::targetByCut(const QString& cutId) {
    const platform::db::SqlCondition budget =
        platform::db::sameName(QStringLiteral("w.Budget_Name"), context_);
    Recordset rows = Recordset::open(
        cnn_,
        QStringLiteral(
            "SELECT w.User_Filename, w.UFNPath, w.Master_File, w.Worksheet_Name FROM UserFileCuts c "
            "JOIN Worksheets w ON w.UFNPath = c.UFNPath WHERE c.Cut_ID = ? AND ") +
            budget.sql,
        QVariantList{cutId} + budget.values);
    if (rows.recordCount() != 1)
        return std::nullopt;
    return Target{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                  rows.value(3).toString()};
}

bool Collection::picked(const Target& target) {
    const QVariant picked = cnn_.scalar(
        QStringLiteral("SELECT Select_By_User FROM Worksheets WHERE UFNPath = ? AND Master_File = ? COLLATE "
                       "NOCASE_U AND Worksheet_Name = ? COLLATE NOCASE_U LIMIT 1"),
        {target.path, target.masterFile, target.worksheet});
    return picked.isNull() || picked.toBool();
}

QString Collection::budgetOfCut(const QString& cutId) {
    if (cutId.isEmpty())
        return {};
    return cnn_
        .scalar(QStringLiteral("SELECT w.Budget_Name FROM UserFileCuts c JOIN Worksheets w ON w.UFNPath = "
                               "c.UFNPath WHERE c.Cut_ID = ? LIMIT 1"),
                {cutId})
        .toString();
}

std::optional<Target> Collection::targetOf(const ReceivedAttachment& attachment,
                                           const ReturnedFileCheck& check, QString& reason) {
    const QString name = shown(attachment.name);
    std::optional<Target> byCut;
    if (check.stamp && !check.stamp->cutId.isEmpty())
        byCut = targetByCut(check.stamp->cutId);
    if (byCut)
        return checkedTarget(*byCut, name, reason);
    const QString master = core::gOptions ? core::gOptions->MasterFilename : QString();
    const platform::db::SqlCondition file =
        platform::db::sameNames({{"User_Filename", attachment.name}, {"Budget_Name", context_}});
    Recordset rows = Recordset::open(
        cnn_,
        QStringLiteral("SELECT User_Filename, UFNPath, Master_File, Worksheet_Name FROM Worksheets WHERE ") +
            file.sql + QStringLiteral(" AND (? = '' OR Master_File = ? COLLATE NOCASE_U)"),
        file.values + QVariantList{master, master});
    QList<Target> matches;
    for (; !rows.eof(); rows.moveNext())
        if (nameKey(rows.value(0).toString()) == nameKey(attachment.name))
            matches << Target{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                              rows.value(3).toString()};
    if (matches.size() != 1) {
        const QString budget = check.stamp ? budgetOfCut(check.stamp->cutId) : QString();
        reason =
            !matches.isEmpty() ? name + QStringLiteral(" names several user files of the budget ") + context_
            : context_.isEmpty()
                ? (budget.isEmpty() ? kNoContextText.arg(name) : kOtherBudgetNoContextText.arg(name, budget))
            : budget.isEmpty() ? kNoUserFileText.arg(name, context_)
                               : kOtherBudgetText.arg(name, budget, context_);
        return std::nullopt;
    }
    return checkedTarget(matches.first(), name, reason);
}

// The user file an attachment answers, once it is sure that it may: a file that worksheets of two
// budgets record belongs to neither.
std::optional<Target> Collection::checkedTarget(const Target& target, const QString& name, QString& reason) {
    // A file that worksheets of two budgets record belongs to neither (SharedUserFile.h).
    if (workbooks::OtherBudgetRecordingUserFile(cnn_, target.path, context_)) {
        reason = name + QStringLiteral(" is the user file of worksheets of more than one budget");
        return std::nullopt;
    }
    return target;
}

// Only the user the file is assigned to may replace it. Addresses are compared as file names
// are: letter case aside, but a look-alike letter ("\u017Fam" for "sam") is not its likeness.
Collection::Assigned Collection::assignedUsers(const Target& target, const QString& sender) {
    const platform::db::SqlCondition file =
        platform::db::sameNames({{"f.User_Filename", target.userFile}, {"f.Budget_Name", context_}});
    Recordset users = Recordset::open(
        cnn_,
        QStringLiteral("SELECT u.Users, u.Email_Address FROM UserFileTablesData f JOIN UsersData u ON "
                       "u.Users = f.Users WHERE ") +
            file.sql + QStringLiteral(" AND f.Master_File = ? COLLATE NOCASE_U"),
        file.values + QVariantList{target.masterFile});
    Assigned assigned;
    for (; !users.eof(); users.moveNext()) {
        assigned.users << users.value(0).toString().trimmed();
        if (!sender.isEmpty() && nameKey(users.value(1).toString().trimmed()) == nameKey(sender))
            assigned.sentByUser = true;
    }
    return assigned;
}

// A name with control characters names no file to trust; two attachments of one name (letter
// case aside) would replace one user file, the last silently: neither is saved.
bool Collection::namesAreSound(const ReceivedMessage& message, const Answer& answer) {
    QMap<QString, int> seen;
    for (const ReceivedAttachment& attachment : message.attachments)
        ++seen[nameKey(attachment.name)];
    bool sound = true;
    QSet<QString> reported;
    for (const ReceivedAttachment& attachment : message.attachments) {
        if (attachment.unsafeName) {
            leave(answer.number, answer.who, answer.id,
                  shown(attachment.name) + QStringLiteral(" holds control characters"));
            sound = false;
        } else if (seen.value(nameKey(attachment.name)) > 1 && !reported.contains(nameKey(attachment.name))) {
            reported.insert(nameKey(attachment.name));
            leave(answer.number, answer.who, answer.id,
                  QStringLiteral("%1 attachments name the user file %2")
                      .arg(seen.value(nameKey(attachment.name)))
                      .arg(shown(attachment.name)));
            sound = false;
        }
    }
    return sound;
}

void Collection::view(const ReceivedMessage& message) const {
    QStringList files;
    for (const ReceivedAttachment& attachment : message.attachments)
        files << shown(attachment.name, 100);
    const QString body = message.textBody.size() > 4000 ? message.textBody.left(4000) + QStringLiteral("...")
                                                        : message.textBody;
    showPlain(QStringLiteral("From: ") + shown(message.fromText) + QStringLiteral("\nSubject: ") +
                  shown(message.subject) + QStringLiteral("\nAttachments: ") +
                  files.join(QStringLiteral(", ")) + QStringLiteral("\n\n") + body,
              QStringLiteral("View message"));
}

// A message is marked only once nothing of it stays, so no mark is ever taken back: the session
// never resets its marks (which would mark every other message again).
void Collection::mark(int number) {
    if (mailbox_.remove(number) == platform::mail::pop3::kConnectionLost) {
        fail(QStringLiteral("Unable to delete email message."));
        stopped_ = true;
    }
}

void Collection::take(const ReceivedMessage& message, int number, const QString& id) {
    using platform::mail::SenderForm;
    const QString who = message.senderForm == SenderForm::OneMailbox ? message.senderAddress
                        : message.fromText.isEmpty() ? QStringLiteral("message %1").arg(number)
                                                     : shown(message.fromText);
    const Answer answer{number, id, who, message.date, {}};
    if (core::gOptions && core::gOptions->EmailReplys)
        view(message);
    if (message.senderForm != SenderForm::OneMailbox) {
        leave(number, who, id, senderFormText(message.senderForm));
        return;
    }
    if (!message.failedVerdicts.isEmpty()) {
        leave(number, who, id,
              QStringLiteral("the receiving mail server recorded ") +
                  message.failedVerdicts.join(QStringLiteral(", ")));
        return;
    }
    for (const QString& part : message.unreadParts)
        leave(number, who, id,
              QStringLiteral("the message carries ") + part + QStringLiteral(", which was not saved") +
                  (part == kForwardedPart ? kForwardedStep : QString()));
    if (!namesAreSound(message, answer))
        return;
    try {
        for (const ReceivedAttachment& attachment : message.attachments) {
            takeAttachment(message, attachment, answer);
            if (stopped_)
                return;
        }
    } catch (const platform::db::DbError& error) {
        // Nothing more is taken that could not be recorded either; the message stays.
        notRecorded_ = stopped_ = true;
        diskFull_ = error.number() == platform::db::DbError::kDiskFull;
        if (diskFull_)
            failOnFullDisk(number, QStringLiteral("the record of what the collection took from it"));
        else
            fail(kNotRecordedText.arg(number).arg(error.description()));
        return;
    }
    if (!kept_.count(number))
        mark(number);
}

QString Collection::summary() const {
    QString text = platform::ui::countOf(int(replaced_.size()), QStringLiteral("user file"),
                                         QStringLiteral("user files")) +
                   QStringLiteral(" replaced");
    const int kept = int(kept_.size());
    if (kept > 0)
        text += QStringLiteral(", ") +
                platform::ui::countOf(kept, QStringLiteral("message"), QStringLiteral("messages")) +
                QStringLiteral(" kept on the mail server");
    if (undecided_ > 0)
        text += kUndecidedSummaryText.arg(
            platform::ui::countOf(undecided_, QStringLiteral("answer"), QStringLiteral("answers")));
    return text;
}

QString Collection::finish() {
    QSet<QString> onServer;
    QStringList listed;
    int earlier = 0;
    for (const auto& [number, kept] : kept_) {
        if (!kept.id.isEmpty())
            onServer.insert(kept.id);
        if (!kept.id.isEmpty() && memory_.reportedBefore(kept.id, kept.reasons)) {
            ++earlier;
            continue;
        }
        for (const QString& reason : kept.reasons)
            listed << kept.who + QStringLiteral(": ") + reason;
        if (!kept.id.isEmpty())
            memory_.noteReported(kept.id, kept.reasons);
    }
    // A run that stopped early has not seen every message the server holds.
    if (!stopped_)
        memory_.keepOnly(onServer);
    if (listed.isEmpty() && earlier == 0 && notNewer_.isEmpty() && chosenAgainst_.isEmpty() &&
        mended_.isEmpty() && undecided_ == 0)
        return {};
    if (earlier > 0)
        listed << (earlier == 1 ? QStringLiteral("1 message kept from earlier collections")
                                : QStringLiteral("%1 messages kept from earlier collections").arg(earlier));
    QStringList parts;
    if (!listed.isEmpty())
        parts << QStringLiteral("These messages were left on the mail server:\n") +
                     listed.join(QLatin1Char('\n'));
    if (!notNewer_.isEmpty())
        parts << QStringLiteral(
                     "These messages were deleted from the mail server, their answers older than or the "
                     "same as the user files held:\n") +
                     notNewer_.join(QLatin1Char('\n')) +
                     QStringLiteral(
                         "\nThose that differ from the files held are kept beside them, in the folder "
                         ".lumivane/versions.");
    if (!chosenAgainst_.isEmpty())
        parts << kChosenAgainstText.arg(chosenAgainst_.join(QLatin1Char('\n')));
    if (undecided_ > 0)
        parts << kUndecidedReportText;
    if (!mended_.isEmpty())
        parts << mended_.join(QLatin1Char('\n'));
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace mail::collecting
