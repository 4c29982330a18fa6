// The lookups the program makes for every user file, as it really makes them: a cycle of 20 user
// files (two master workbooks of ten sheets, made by openpyxl) cut, mailed, returned and merged,
// with every statement the program runs noted. Each statement it ran at least once for every
// user file must find its rows of the master database's tables through an index, never by
// reading a table whole: a lookup that reads the table makes the cycle grow with the square of
// the number of users.
#include "CycleFixture.h"
#include "platform/db/Engine.h"
#include "support/ChildProcess.h"

#include <QHash>
#include <QRegularExpression>
#include <cstdio>
#include <gtest/gtest.h>

namespace cycletest {
namespace {

constexpr int kMasters = 2;
constexpr int kSheets = 10;
constexpr int kFiles = kMasters * kSheets;

class PerFileQueries : public CycleFixture {
protected:
    // Notes every statement the program runs while work runs, by its text.
    void observing(const std::function<void()>& work) {
        platform::db::Connection::observeStatements([this](const QString& sql) { ++runs_[sql]; });
        work();
        platform::db::Connection::observeStatements({});
    }

    // The engine's plan of a statement, its lines joined.
    QString plan(const QString& sql) const {
        namespace engine = platform::db::engine;
        sqlite3* db = engine::openHandle(masterPath(), {}, engine::OpenMode::ExistingReadOnly);
        QStringList lines;
        {
            engine::Statement explain(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql,
                                      engine::Statement::Reuse::Fresh);
            while (explain.step())
                lines << explain.value(explain.columnCount() - 1).toString();
        }
        engine::closeHandle(db);
        return lines.join(QStringLiteral(" | "));
    }

    // Each user opens the file mailed to her, changes a cell, saves it and mails it back.
    void playUsers() {
        for (const QByteArray& raw : smtp_->messages()) {
            const auto message = platform::mail::parseMessage(raw);
            ASSERT_TRUE(message && message->attachments.size() == 1);
            const QString path =
                testsupport::freshDir(QStringLiteral("user")) + u'/' + message->attachments.first().name;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(message->attachments.first().data);
            file.close();
            std::unique_ptr<Workbook> book = Workbook::open(path);
            book->activeSheet().setEntry({2, 2}, QStringLiteral("4711"));
            book->save();
            book->close();
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            ASSERT_TRUE(pop3_->deliver(
                platform::mail::buildMessage({testsupport::SmtpServer::recipientOf(raw), kRobotAddress,
                                              QStringLiteral("RE: Budget"), QStringLiteral("Done."),
                                              message->attachments.first().name, file.readAll()})
                    .value()));
        }
    }

    QHash<QString, int> runs_;
};

TEST_F(PerFileQueries, EveryLookupMadeForEachUserFileSearchesThroughAnIndex) {
    startMailServers();
    QList<CycleUser> users;
    for (int u = 0; u < kFiles; ++u)
        users << CycleUser{QStringLiteral("User%1").arg(u), QStringLiteral("user%1@example.org").arg(u)};
    configure(users, {QStringLiteral("U0"), QStringLiteral("U1")});
    const testsupport::ProgramResult made = testsupport::runPython(
        {qEnvironmentVariable("LUMIVANE_SOURCE_DIR") + QStringLiteral("/bench/make_update_masters.py"),
         masters_, QString::number(kMasters)});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    for (int m = 0; m < kMasters; ++m) {
        const QString master = QStringLiteral("M%1.xlsx").arg(m);
        addMaster(100 + m, master, masters_, kBudget);
        for (int s = 0; s < kSheets; ++s)
            addWorksheet(QStringLiteral("M%1S%2").arg(m).arg(s), 100 + m, master, kBudget,
                         QStringLiteral("U%1").arg(m));
    }
    ui().acceptUnscriptedMessages();

    observing([&] {
        for (int m = 0; m < kMasters; ++m)
            cut(QStringLiteral("M%1.xlsx").arg(m));
    });
    for (int m = 0; m < kMasters; ++m)
        for (int s = 0; s < kSheets; ++s)
            execute("UPDATE UserFileTablesData SET Users = ?, Attachment = 1 WHERE User_Filename = ?",
                    {users[m * kSheets + s].name, QStringLiteral("M%1S%2.xlsx").arg(m).arg(s)});
    observing([&] { sendMail(QDate::currentDate().addDays(14)); });
    ASSERT_EQ(smtp_->messages().size(), kFiles) << ui().messageTexts().join(u'|').toStdString();
    playUsers();
    // The returned files are newer than their cut by the clock's second.
    nextSecond();
    ui().answerMessages({platform::ui::Answer::Yes}); // Download now?
    observing([&] {
        collect();
        update(workbooks::kAcceptChanges, {});
    });
    ASSERT_TRUE(pop3_->mailbox().isEmpty()) << ui().messageTexts().join(u'|').toStdString();
    ASSERT_EQ(
        scalar("SELECT COUNT(*) FROM UserFileTablesData WHERE Budget_Name = ? AND Email_Sent IS NOT NULL "
               "AND UserFile_Update = 0",
               {kBudget})
            .toInt(),
        kFiles)
        << "the cycle mailed, collected and merged every user file";

    // The tables that grow with the users; the few rows of configuration may be read whole.
    static const QRegularExpression readWhole(
        QStringLiteral(R"(SCAN TABLE (Worksheets|UserFileTablesData|MasterFiles|UsersData|Errors|)"
                       R"(CollectedMessages|ReportedMessages|UserFileCuts)\b)"));
    int perFile = 0;
    for (auto it = runs_.cbegin(); it != runs_.cend(); ++it) {
        const QString& sql = it.key();
        if (it.value() < kFiles || sql.startsWith(QLatin1String("PRAGMA")) ||
            sql.startsWith(QLatin1String("SAVEPOINT")) || sql.startsWith(QLatin1String("RELEASE")) ||
            sql.startsWith(QLatin1String("BEGIN")) || sql.startsWith(QLatin1String("COMMIT")) ||
            sql.startsWith(QLatin1String("ROLLBACK")))
            continue;
        ++perFile;
        const QString how = plan(sql);
        std::printf("%d runs: %s\n  %s\n", it.value(), qPrintable(sql), qPrintable(how));
        EXPECT_FALSE(how.contains(readWhole))
            << it.value() << " runs of: " << sql.toStdString() << "\n  " << how.toStdString();
    }
    // The cut's stamp, the mail's register row, the collection's worksheet and sender, the
    // update run's files at the least.
    EXPECT_GE(perFile, 5);
}

} // namespace
} // namespace cycletest
