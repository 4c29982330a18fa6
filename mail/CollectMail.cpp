// See CollectMail.h.
#include "mail/CollectMail.h"

#include "admin/AdminServices.h"
#include "core/AppTitle.h"
#include "core/ErrorMessage.h"
#include "core/RunGuard.h"
#include "core/StringScrambling.h"
#include "core/SystemOps.h"
#include "core/cDB2.h"
#include "core/frmWait.h"
#include "mail/Collection.h"
#include "mail/MailConnection.h"
#include "mail/MailContext.h"
#include "mail/MailHooks.h"
#include "mail/MailWait.h"
#include "mail/MessageSpool.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/mail/Pop3Mailbox.h"
#include "platform/ui/StatusLine.h"
#include "platform/ui/Ui.h"
#include "workbooks/LineCertainty.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/WorkbookServices.h"
#include "workbooks/cUpdate.h"

#include <QHash>
#include <QMap>
#include <optional>

namespace mail {

namespace collecting {

// Whether what the earlier cut gave its user has the block and lines of what the latest cut gave:
// only then may its answer be merged against it.
bool sameLayoutAsLatest(const workbooks::UserFileBases& lineage, const QString& cutId) {
    const workbooks::UserFileBase* earlier = lineage.find(cutId);
    const QStringList cuts = lineage.cutIds();
    const workbooks::UserFileBase* latest = cuts.isEmpty() ? nullptr : lineage.find(cuts.front());
    if (!earlier || !latest || !earlier->cellsKept || !latest->cellsKept)
        return false;
    const workbooks::CellTexts& given = earlier->cutCells();
    const workbooks::CellTexts& now = latest->cutCells();
    return given.rows() == now.rows() && given.columns() == now.columns() &&
           workbooks::CheckLines(given, now).kind == workbooks::LinesVerdict::Kind::Certain;
}

} // namespace collecting

namespace {

using namespace collecting;

const QString kEnterPassword = QStringLiteral("Enter the email account password.");

constexpr int kPop3Port = 110;

QString connectText(int status) {
    static const QMap<int, QString> texts{
        {1, QStringLiteral("Error connecting to host")},
        {2, QStringLiteral("Error: Bad user name")},
        {3, QStringLiteral("Error: A pending operation is in progress")},
        {4, QStringLiteral("Error: Bad user name or password")},
        {6, QStringLiteral("Error: Already connected to a mail server")},
        {7, QStringLiteral("Error: The operation was canceled")},
        {11, QStringLiteral("Error: Could not resolve host")},
        {12, QStringLiteral("Error: Timed out while trying to resolve host")},
        {13, QStringLiteral("Error: Timed out while trying to connect to host")},
        {128, QStringLiteral("Error: Could not create thread")},
        {1024, QStringLiteral("Error: No authorization mode")},
    };
    return texts.value(status, QStringLiteral("An unknown error has occurred"));
}

// The message for a connection that failed: the component's, the collection's own when no network can
// be reached at all, or the one that names the server whose TLS failed.
QString connectFailureText(int status, const QString& server, const QString& reason) {
    using namespace platform::mail::pop3;
    if (status == kNoNetwork)
        return QStringLiteral("Make your Internet connection and try again.");
    if (status == kUntrustedServer)
        return UntrustedServerText(server, reason) + QStringLiteral("  No mail was collected.");
    // A server that cannot be reached is named, with the port tried.
    if (status == kConnectFailed || status == kHostUnknown || status == kConnectTimedOut)
        return connectText(status) + QStringLiteral(" (") + ServerAndPortText(server, kPop3Port) +
               QStringLiteral(")");
    return connectText(status);
}

QString downloadText(int status) {
    static const QMap<int, QString> texts{
        {3, QStringLiteral("Error: In progress")},
        {5, QStringLiteral("Error parsing message")},
        {7, QStringLiteral("Error: Cancelled")},
        {8, QStringLiteral("Error: Connection lost")},
        {9, QStringLiteral("Error: Exception")},
        {16, QStringLiteral("Error: Not connected")},
        {18, QStringLiteral("Error: Invalid Session")},
        {21, QStringLiteral("Error: Message deleted")},
        {128, QStringLiteral("Error: Could not create thread")},
        {512, QStringLiteral("Error: Out of memory")},
    };
    return texts.value(status, QStringLiteral("An unknown error has occurred"));
}

struct RobotAccount {
    QString account;
    QString server;
};

// The default robot account, or no value after the message that says what is missing.
std::optional<RobotAccount> robotAccount(Connection& cnn) {
    Recordset robot =
        Recordset::open(cnn,
                        QStringLiteral("SELECT Pop3_Account, Pop3_Server FROM Admin "
                                       "WHERE RecType = ? COLLATE NOCASE_U AND Default_Robot = 1"),
                        {QStringLiteral("Robot")});
    if (robot.recordCount() != 1) {
        tell(QStringLiteral("Configure the Admin User table in the Configure screen.  Add a Robot account."));
        admin::ShowConfigureModal(nullptr, 1);
        return std::nullopt;
    }
    const RobotAccount found{robot.value(0).toString().trimmed(), robot.value(1).toString().trimmed()};
    if (found.account.isEmpty()) {
        tell(QStringLiteral("The POP mail account data in Admin is missing.  Go to Configure - Admin."));
        return std::nullopt;
    }
    if (found.server.isEmpty()) {
        tell(QStringLiteral(
            "The Incoming Mail (POP server) data in Budget Authors is missing.  Go To Configure - "
            "Budget Authors."));
        return std::nullopt;
    }
    return found;
}

// Fetches the message into a spool (memory while it is small, a private temporary file past that)
// and reads it from there. Its identifier is the one the server keeps for it (listed in ids at the
// start of the session, asked for when the list lacks it), or -- from a server that keeps none -- a
// digest of it.
std::optional<ReceivedMessage> fetch(platform::mail::Pop3Mailbox& mailbox, int number,
                                     const QHash<int, QString>& ids, int& status, QString& id) {
    id = ids.value(number);
    status = id.isEmpty() && !ids.isEmpty() ? mailbox.uniqueId(number, id) : platform::mail::pop3::kOk;
    if (status != platform::mail::pop3::kOk)
        return std::nullopt;
    MessageSpool spool;
    status = mailbox.retrieve(number, spool);
    if (!spool.sound())
        status = platform::mail::pop3::kUnknownError;
    if (status != platform::mail::pop3::kOk)
        return std::nullopt;
    if (id.isEmpty())
        id = QStringLiteral("sha256:") + QString::fromLatin1(spool.digest().toHex());
    return spool.parse();
}

// One message at a time: fetched, taken (what it replaced recorded at once), marked for
// deletion; the server deletes at the end. No transaction is open while the server is asked.
// Answers what it did, for the status line, and whether the database could record it (not on a
// full disk, which was told).
struct SessionEnd {
    QString summary;
    bool recorded = true;
};
SessionEnd runSession(platform::mail::Pop3Mailbox& mailbox, Connection& cnn, const RobotAccount& robot,
                      QWidget* statusFrom) {
    using namespace platform::mail;
    const int count = mailbox.messageCount();
    if (count == 0) {
        tell(QStringLiteral("You have no messages in your Inbox."));
        return {QStringLiteral("No messages in the mailbox")};
    }
    // Yes replaces user files and deletes the messages saved: Enter leaves both as they are.
    if (!askYesNo(QStringLiteral("You have %1 messages in your Inbox.  Download now?").arg(count)))
        return {QStringLiteral("No mail collected")};
    CollectedMessages memory(cnn, robot.server, robot.account);
    Collection collection(cnn, mailbox, memory, budgetContext());
    // The messages keep their identifiers for the whole session: listed once, not asked for one by one.
    QHash<int, QString> ids;
    if (const int status = mailbox.uniqueIds(ids); status != pop3::kOk) {
        collection.fail(downloadText(status));
        return {collection.summary()};
    }
    for (int number = 1; number <= count && !collection.stopped(); ++number) {
        ShowMailWait(QStringLiteral("Downloading email messages and file attachments."), {},
                     Progress::Hidden);
        int status = pop3::kOk;
        QString id;
        const std::optional<ReceivedMessage> message = fetch(mailbox, number, ids, status, id);
        if (status == pop3::kNoSuchMessage) {
            collection.leave(number, QStringLiteral("message %1").arg(number), id, downloadText(status));
            continue;
        }
        if (status != pop3::kOk) {
            // The session is gone and its deletions with it.
            collection.fail(downloadText(status));
            return {collection.summary()};
        }
        if (!message) {
            collection.leave(number, QStringLiteral("message %1").arg(number), id,
                             QStringLiteral("the message could not be read"));
            continue;
        }
        ShowMailWait(QStringLiteral("Saving attachments and deleting messages."), {}, Progress::Hidden);
        collection.take(*message, number, id);
    }
    // Every message read, each step committed: what could not be placed is offered in one list.
    if (mailbox.connected())
        collection.offerOpenAnswers(statusFrom);
    if (!mailbox.connected())
        return {collection.summary()}; // the failure was told; the server keeps every message
    // What was taken from the messages marked for deletion is recorded already.
    if (mailbox.quit() != pop3::kOk) {
        collection.fail(QStringLiteral("Unable to delete email message."));
        return {collection.summary()};
    }
    // A database that could not record a message takes no report of the others either.
    // The report is shown after the commit: while the administrator reads it, the other
    // program's writes get in.
    if (!collection.notRecorded()) {
        QString report;
        {
            platform::db::Transaction reports(cnn);
            report = collection.finish();
            reports.commit();
        }
        if (!report.isEmpty())
            showPlain(report);
    }
    return {collection.summary(), !collection.diskFull()};
}

} // namespace

bool ReceiveReturnedFiles(const QString& password, QWidget* statusFrom) {
    const core::RunGuard::Token running(QStringLiteral("Get Mail"));
    SessionEnd end{QStringLiteral("No mail collected")};
    try {
        core::cDB2 query;
        query.SetConnection();
        const std::optional<RobotAccount> robot = robotAccount(query.Cnn());
        if (!robot)
            return true;
        // The collection is not cancelled from the wait window.
        platform::mail::ConnectionOptions options = MailConnectionOptions();
        options.cancelled = nullptr;
        platform::mail::Pop3Mailbox mailbox(robot->server, robot->account, password, options);
        core::SetBusyPointer(11);
        const int status = mailbox.connect();
        core::SetBusyPointer(0);
        if (status != platform::mail::pop3::kOk) {
            tell(connectFailureText(status, robot->server, mailbox.failureText()));
            return true;
        }
        end = runSession(mailbox, query.Cnn(), *robot, statusFrom);
        if (mailbox.connected())
            mailbox.quit();
    } catch (const platform::db::DbError& error) {
        core::ShowErrorMessage(error);
        end.recorded = error.number() != platform::db::DbError::kDiskFull;
    } catch (const std::exception& error) {
        core::ShowErrorMessage(error);
    }
    core::frmWait::unload();
    platform::ui::showStatusLine(statusFrom, end.summary);
    return end.recorded;
}

int GetMailPasswordAndReceive(const PasswordView& view) {
    if (core::RunGuard::refuseDuringRun())
        return 0;
    const QString typed = view.password ? view.password->text() : QString();
    const bool keep = view.savePassword && view.savePassword->isChecked();
    const QString saved = core::DecodeString(runtimeSetting(QStringLiteral("Zvalue"), QString()));
    QString password;
    if (keep && !saved.isEmpty()) {
        password = typed.isEmpty() || typed == saved ? saved : typed;
    } else if (typed.isEmpty()) {
        tell(kEnterPassword);
        return 1;
    } else {
        password = typed;
        if (!keep)
            view.password->clear();
    }
    if (keep && password != saved)
        writeRuntimeSetting(QStringLiteral("Zvalue"), core::EncodeString(password));

    // The check writes its flags into the database: on a full disk it would only fail again.
    if (!ReceiveReturnedFiles(password, view.password ? view.password->window() : nullptr))
        return 0;
    workbooks::CheckUserFilesExist(true, 0);
    // The explorer shows the collected files' flags at once, as after an update run.
    try {
        RefreshExplorerStatusGrid();
    } catch (const std::exception& error) {
        core::ShowErrorMessage(error);
    }
    return 0;
}

} // namespace mail
