// The cost of collecting returned user files from the robot's POP3 mailbox (dovecot on
// 127.0.0.1): the messages are fetched, processed and marked one at a time, so the peak stays near
// what one message needs and the time grows with the messages, whatever their number.
//   collect_bench FOLDER big        10 replies of about 30 MB of mail each (FOLDER holds big.xlsx,
//                                   made by make_big_reply.py)
//   collect_bench FOLDER small N    N small replies to N/2 user files cut as the program cuts them:
//                                   each answer, then the same answer delivered again (which is
//                                   not newer than the file it replaced, so its mail is deleted)
// prints "messages=<n> message_mb=<size of one mail> peak_mb=<peak resident memory above the start
// of the collection> seconds=<t> kept_mb=<versions kept beside the user files> syncs=<file and
// folder syncs of the collection, every write of it>" -- what keeping every version costs the disk;
// LUMIVANE_SOURCE_DIR must lead to the sources.
#include "bench/BenchBudget.h"
#include "mail/CollectMail.h"
#include "platform/mail/MimeMessage.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/sys/FileWriting.h"
#include "platform/sys/LocalTimeZone.h"
#include "support/MailServers.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileStamp.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>

namespace {

using namespace bench;

constexpr int kBigMessages = 10;

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

QString userFileName(int i) {
    return QStringLiteral("File%1.xlsx").arg(i);
}

QString senderOf(int i) {
    return QStringLiteral("user%1@example.org").arg(i);
}

// The robot's mailbox and `files` user files of their own users, each held at
// FOLDER/files/<name> as `write` leaves it.
void configure(const testsupport::Pop3Server& pop3, const QString& folder, int files,
               const std::function<void(platform::db::Connection&, const QString& path)>& write) {
    platform::db::Connection cnn;
    cnn.open(core::gCnn->LumiCnn());
    for (const char* table : {"Admin", "UsersData", "Worksheets", "UserFileTablesData"})
        cnn.execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    cnn.execute(
        QStringLiteral("INSERT INTO Admin (Admin_Name, Admin_Email_Address, Pop3_Server, Pop3_Account, "
                       "RecType, Default_Robot) VALUES ('Robot', 'robot@example.org', ?, ?, 'Robot', 1)"),
        {pop3.address(), testsupport::Pop3Server::kUser});
    QDir().mkpath(folder + QStringLiteral("/files"));
    for (int i = 0; i < files; ++i) {
        const QString file = userFileName(i);
        const QString user = QStringLiteral("User%1").arg(i);
        const QString path = folder + QStringLiteral("/files/") + file;
        cnn.execute(QStringLiteral("INSERT INTO UsersData (Users, Email_Address) VALUES (?, ?)"),
                    {user, senderOf(i)});
        cnn.execute(
            QStringLiteral("INSERT INTO Worksheets (Worksheet_Name, Select_By_User, User_Filename, UFNPath, "
                           "Master_File, Budget_Name) VALUES (?, 1, ?, ?, 'M.xlsx', 'Bench')"),
            {file, file, path});
        cnn.execute(QStringLiteral("INSERT INTO UserFileTablesData (User_Filename, Users, Select_By_User, "
                                   "Master_File, Budget_Name) VALUES (?, ?, 1, 'M.xlsx', 'Bench')"),
                    {file, user});
        write(cnn, path);
    }
}

QByteArray reply(int i, const QByteArray& content) {
    return platform::mail::buildMessage({senderOf(i), QStringLiteral("robot@example.org"),
                                         QStringLiteral("RE: Budget"), QStringLiteral("Done."),
                                         userFileName(i), content})
        .value_or(QByteArray());
}

// Ten user files, each answered by the big workbook.
bool deliverBig(testsupport::Pop3Server& pop3, const QString& folder, qsizetype& messageSize) {
    configure(pop3, folder, kBigMessages, [](platform::db::Connection&, const QString& path) {
        QFile original(path);
        original.open(QIODevice::WriteOnly);
        original.write("original");
    });
    QFile big(folder + QStringLiteral("/big.xlsx"));
    if (!big.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "big.xlsx is missing\n");
        return false;
    }
    const QByteArray content = big.readAll();
    for (int i = 0; i < kBigMessages; ++i) {
        const QByteArray message = reply(i, content);
        messageSize = message.size();
        if (!pop3.deliver(message))
            return false;
    }
    return true;
}

// The user file as the cut writes it -- stamped, its base and its version as cut kept beside it,
// its cut recorded -- and its user's answer (the cut file with B2 typed).
QByteArray cutAndAnswer(platform::db::Connection& cnn, const QString& path, int answer) {
    std::unique_ptr<platform::sheet::Workbook> book =
        platform::sheet::Workbook::create(QStringLiteral("Sheet"));
    book->sheet(0).setEntry({1, 1}, QStringLiteral("Item"));
    book->sheet(0).setEntry({2, 1}, QStringLiteral("North"));
    book->sheet(0).setEntry({2, 2}, QStringLiteral("100"));
    const QString file = QFileInfo(path).fileName();
    const QString cutId = workbooks::NewCutId();
    workbooks::WriteUserFileStamp(*book, {QStringLiteral("Bench"), QStringLiteral("M.xlsx"), file, cutId});
    const workbooks::BaseKeys keys = workbooks::BaseKeysOf(cnn);
    workbooks::KeepUserFileBase(path, keys, {cutId, false, workbooks::CellTexts(2, 2)});
    book->saveCopyAs(path);
    workbooks::UpdateUserFileBases(path, keys, [&](workbooks::UserFileBases& kept) {
        kept.find(cutId)->noteVersion({workbooks::FileDigest(path), {}, {}, true});
    });
    workbooks::RecordUserFileCut(cnn, path, cutId);
    book->sheet(0).setEntry({2, 2}, QString::number(answer));
    const QString answered = path + QStringLiteral(".answer");
    book->saveCopyAs(answered);
    QFile written(answered);
    written.open(QIODevice::ReadOnly);
    const QByteArray content = written.readAll();
    written.remove();
    return content;
}

// Each of messages/2 user files answered, then the same answer delivered again.
bool deliverSmall(testsupport::Pop3Server& pop3, const QString& folder, int messages,
                  qsizetype& messageSize) {
    QList<QByteArray> answers;
    configure(pop3, folder, messages / 2, [&](platform::db::Connection& cnn, const QString& path) {
        answers << reply(int(answers.size()), cutAndAnswer(cnn, path, 200 + int(answers.size())));
    });
    for (int round = 0; round < 2; ++round)
        for (const QByteArray& message : answers) {
            messageSize = message.size();
            if (!pop3.deliver(message))
                return false;
        }
    return true;
}

// The bytes of the versions kept beside the user files in FOLDER/files, index files included.
qint64 keptBytes(const QString& folder) {
    qint64 total = 0;
    // The folder that holds the stores of every user file of FOLDER/files.
    const QString stores =
        QFileInfo(workbooks::AnswerVersionsFolder(folder + QStringLiteral("/files/any"))).path();
    QDirIterator files(stores, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        total += files.nextFileInfo().size();
    return total;
}

} // namespace

int main(int argc, char** argv) {
    platform::sys::KeepLocalTimeZone(); // as the programs do
    const bool small = argc == 4 && std::string(argv[2]) == "small";
    if (!(argc == 3 && std::string(argv[2]) == "big") && !(small && std::atoi(argv[3]) >= 2)) {
        std::fprintf(stderr, "usage: collect_bench FOLDER big | collect_bench FOLDER small MESSAGES\n");
        return 2;
    }
    const int messages = small ? std::atoi(argv[3]) / 2 * 2 : kBigMessages;
    const QString folder = prepareRun(argv[1]);
    qputenv("XDG_CONFIG_HOME", (folder + QStringLiteral("/config")).toLocal8Bit());
    QApplication app(argc, argv);
    testsupport::Pop3Server pop3;
    if (!pop3.started()) {
        std::fprintf(stderr, "the POP3 server did not start\n");
        return 1;
    }
    // A failure ends the run through here, so that the server stops with its object.
    qsizetype messageSize = 0;
    try {
        makeBudget(folder);
        platform::ui::installUi(std::make_unique<ScriptUi>());
        if (!(small ? deliverSmall(pop3, folder, messages, messageSize)
                    : deliverBig(pop3, folder, messageSize)))
            return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the run could not be set up: %s\n", error.what());
        return 1;
    }
    // What the delivery used is given back before the collection is measured.
    malloc_trim(0);

    QLineEdit password;
    QCheckBox savePassword;
    password.setText(testsupport::Pop3Server::kPassword);
    const double start = statusMegabytes("VmRSS");
    resetPeak();
    const quint64 syncsBefore = platform::sys::FileSyncCount();
    const auto began = std::chrono::steady_clock::now();
    mail::GetMailPasswordAndReceive({&password, &savePassword});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double peak = statusMegabytes("VmHWM");
    if (!pop3.mailbox().isEmpty()) {
        std::fprintf(stderr, "%lld messages were left on the server\n", qint64(pop3.mailbox().size()));
        return 1;
    }
    const quint64 syncs = platform::sys::FileSyncCount() - syncsBefore;
    std::printf("messages=%d message_mb=%.3f peak_mb=%.1f seconds=%.2f kept_mb=%.1f syncs=%llu\n", messages,
                double(messageSize) / (1024 * 1024), peak - start, seconds,
                double(keptBytes(folder)) / (1024 * 1024), static_cast<unsigned long long>(syncs));
    return 0;
}
