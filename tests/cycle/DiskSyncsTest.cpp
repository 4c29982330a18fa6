// The disk syncs of the steps that record their work item by item -- the cut, Send Mail and the
// update run -- counted and put in order with SyncLog, which sees every sync of the process (the
// database engine's included): each record is durable before the next outside act (the next
// file's cut, the next mail handed to the SMTP server), each base before the commit that counts
// its file as merged, and nothing else is synced.
#include "CycleFixture.h"
#include "support/SyncLog.h"
#include "workbooks/BaseKeys.h"
#include "workbooks/UserFileBase.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace cycletest {
namespace {

using platform::ui::Answer;

const CycleUser kAnn{QStringLiteral("Ann"), QStringLiteral("ann@example.org")};
const CycleUser kBob{QStringLiteral("Bob"), QStringLiteral("bob@example.org")};
const CycleUser kCy{QStringLiteral("Cy"), QStringLiteral("cy@example.org")};

// The user files of the budget in the order of their worksheet rows: two in one folder.
struct UserFileOf {
    const char* folder;
    const char* sheet;
    const CycleUser& user;
};
const UserFileOf kFiles[] = {{"North", "Sales", kAnn}, {"North", "Costs", kBob}, {"South", "Summary", kCy}};

// One commit of the database: its journal twice, the database once, its folder once.
constexpr int kSyncsPerCommit = 4;

class DiskSyncs : public CycleFixture {
protected:
    void SetUp() override {
        CycleFixture::SetUp();
        startMailServers();
        configure({kAnn, kBob, kCy}, {QStringLiteral("North"), QStringLiteral("South")});
        plan_ = addMasterWorkbook(11, QStringLiteral("Budget.xlsx"), QStringLiteral("Plan.xlsx"));
        for (const UserFileOf& file : kFiles)
            addWorksheet(QString::fromLatin1(file.sheet), 11, QStringLiteral("Plan.xlsx"), kBudget,
                         QString::fromLatin1(file.folder),
                         QLatin1String(file.sheet) == QLatin1String("Costs") ? workbookstest::kCostsPassword
                                                                             : QString());
        core::gOptions->BudgetNameContext = kBudget;
        // The key of the bases, made once for a database, is no part of a cut's cost.
        platform::db::Connection cnn = openMaster();
        workbooks::BaseKeysOf(cnn);
    }

    QString folderOf(const UserFileOf& file) const {
        return QFileInfo(masters_ + u'/' + QLatin1String(file.folder)).canonicalFilePath();
    }
    QString userFile(const UserFileOf& file) const {
        return folderOf(file) + u'/' + QLatin1String(file.sheet) + QStringLiteral(".xlsx");
    }
    static QString database() { return QFileInfo(core::gCnn->LumiCnnPath()).canonicalFilePath(); }

    // The files cut, registered, assigned to their users and to be mailed with their file.
    void cutAndAssign() {
        cut(QStringLiteral("Plan.xlsx"));
        for (const UserFileOf& file : kFiles)
            execute("UPDATE UserFileTablesData SET Users = ?, Attachment = 1 WHERE User_Filename = ?",
                    {file.user.name, QLatin1String(file.sheet) + QStringLiteral(".xlsx")});
    }

    // Whether every sync of the log is of the database (its file, journal or folder) or of one
    // of the paths given (a file, the file written beside it, or a folder).
    static void expectOnlySyncsOf(const testsupport::SyncLog& log, const QStringList& paths) {
        const QString db = database();
        const QStringList ours{db, db + QStringLiteral("-journal"), QFileInfo(db).absolutePath()};
        QStringList all = ours + paths;
        all.removeDuplicates();
        qsizetype counted = 0;
        for (const QString& path : all)
            counted += log.countOf(path);
        EXPECT_EQ(counted, log.paths().size()) << log.paths().join(u'\n').toStdString();
    }
};

// Each user file: its base, the base's folder, the file and its folder synced, then the commit of
// its record, before anything of the next file is synced; nothing else synced, the note beside
// the database that names the run included (it matters only while the run goes on).
TEST_F(DiskSyncs, TheCutMakesEachFileAndItsBaseDurableBeforeItsRecordAndTheNextFile) {
    testsupport::SyncLog log;
    ASSERT_EQ(workbooks::CreateUserFiles(QStringLiteral("Plan.xlsx"), true, false, false),
              workbooks::kCutFinished)
        << ui().messageTexts().join(u'|').toStdString();
    const QString trace = log.paths().join(u'\n');
    QStringList synced;
    qsizetype from = 0;
    for (const UserFileOf& file : kFiles) {
        SCOPED_TRACE(file.sheet);
        const QString path = userFile(file);
        const QString base = workbooks::UserFileBasePath(path);
        const QString baseFolder = QFileInfo(base).absolutePath();
        synced << path << base << baseFolder << folderOf(file);
        // Each synced once: found from the end of the previous file's record on, it is not before.
        EXPECT_EQ(log.countOf(path), 1) << trace.toStdString();
        EXPECT_EQ(log.countOf(base), 1);
        const qsizetype baseAt = log.nextOf(base, from);
        const qsizetype baseFolderAt = log.nextOf(baseFolder, baseAt);
        const qsizetype fileAt = log.nextOf(path, baseFolderAt);
        const qsizetype folderAt = log.nextOf(folderOf(file), fileAt);
        ASSERT_TRUE(baseAt >= 0 && baseFolderAt > baseAt && fileAt > baseFolderAt && folderAt > fileAt)
            << trace.toStdString();
        const qsizetype recordAt = log.nextOf(database(), folderAt);
        ASSERT_GT(recordAt, folderAt) << "no commit after the file";
        from = recordAt + 1;
    }
    EXPECT_EQ(
        rows("SELECT COUNT(*) FROM Worksheets WHERE UF_Create_Date IS NOT NULL AND Budget_Name = 'Plan'"),
        QStringList{QStringLiteral("3")});
    expectOnlySyncsOf(log, synced);
    // A commit, the base and the file, and the two folders the renames went into.
    EXPECT_LE(log.paths().size(), qsizetype(std::size(kFiles)) * (kSyncsPerCommit + 4))
        << trace.toStdString();
}

// The SMTP server's messages counted at every sync: each mail's record is committed while the
// server holds that mail and not yet the next; the window's settings, unchanged, are not written.
TEST_F(DiskSyncs, SendMailMakesEachMailsRecordDurableBeforeTheNextMailIsHandedOver) {
    cutAndAssign();
    testsupport::SyncLog log([this] { return smtp_->messages().size(); });
    sendMail(QDate(2031, 3, 31));
    ASSERT_EQ(smtp_->messages().size(), qsizetype(std::size(kFiles)));
    const QString trace = log.paths().join(u'\n');
    QList<qsizetype> heldAtRecord;
    const QStringList paths = log.paths();
    const QList<qsizetype> held = log.probed();
    ASSERT_EQ(held.size(), paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (paths[i] == database())
            heldAtRecord << held[i];
    EXPECT_EQ(heldAtRecord, (QList<qsizetype>{1, 2, 3})) << trace.toStdString();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM UserFileTablesData WHERE Email_Sent IS NOT NULL"),
              QStringList{QStringLiteral("3")});
    expectOnlySyncsOf(log, {});
    EXPECT_EQ(paths.size(), qsizetype(std::size(kFiles)) * kSyncsPerCommit) << trace.toStdString();
}

// Two answers in one folder merged into their master: the master saved, then both bases, their
// folder synced once after the last, then the one commit of the master's turn that books both
// files and records the master's save.
TEST_F(DiskSyncs, TheUpdateRunMakesEveryBaseDurableBeforeTheCommitThatBooksItsFile) {
    cutAndAssign();
    sendMail(QDate(2031, 3, 31));
    const std::map<QString, Delivered> mails = delivered();
    nextSecond();
    playUser(kAnn, QStringLiteral("Sales.xlsx"), mails.at(QStringLiteral("Sales.xlsx")).attachment,
             {{QStringLiteral("B2"), QStringLiteral("150")}});
    playUser(kBob, QStringLiteral("Costs.xlsx"), mails.at(QStringLiteral("Costs.xlsx")).attachment,
             {{QStringLiteral("B3"), QStringLiteral("25")}});
    ui().answerMessages({Answer::Yes});
    ASSERT_EQ(collect(), 0);
    ui().clear();

    testsupport::SyncLog log;
    update(workbooks::kAcceptChanges, {});
    EXPECT_TRUE(ui().messageTexts().isEmpty()) << ui().messageTexts().join(u'|').toStdString();
    for (const char* file : {"Sales.xlsx", "Costs.xlsx"})
        EXPECT_EQ(state(QString::fromLatin1(file)), QStringLiteral("0|0|booked")) << file;
    const QString trace = log.paths().join(u'\n');
    const QString master = QFileInfo(plan_).canonicalFilePath();
    const qsizetype masterAt = log.firstOf(master);
    ASSERT_GE(masterAt, 0) << trace.toStdString();
    qsizetype lastBaseAt = -1;
    QStringList synced{master, QFileInfo(master).absolutePath()};
    for (const UserFileOf& file : {kFiles[0], kFiles[1]}) {
        const QString base = workbooks::UserFileBasePath(userFile(file));
        EXPECT_EQ(log.countOf(base), 1) << file.sheet << '\n' << trace.toStdString();
        EXPECT_GT(log.firstOf(base), masterAt) << file.sheet;
        lastBaseAt = std::max(lastBaseAt, log.firstOf(base));
        synced << base;
    }
    const QString baseFolder = QFileInfo(workbooks::UserFileBasePath(userFile(kFiles[0]))).absolutePath();
    synced << baseFolder;
    EXPECT_EQ(log.countOf(baseFolder), 1) << trace.toStdString();
    const qsizetype baseFolderAt = log.nextOf(baseFolder, lastBaseAt);
    ASSERT_GT(baseFolderAt, lastBaseAt) << trace.toStdString();
    EXPECT_GT(log.nextOf(database(), baseFolderAt), baseFolderAt) << "the bookings' commit after the bases";
    EXPECT_EQ(log.countOf(database()), 1) << "one commit for the master's turn\n" << trace.toStdString();
    expectOnlySyncsOf(log, synced);
}

} // namespace
} // namespace cycletest
