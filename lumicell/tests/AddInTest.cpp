// The add-in's start and shut-down in-process, on a real master database and real settings: the
// migration offer with its answers and their settings, files and compaction, the master-database
// check, the splash, the options object and its three operations, the event sink, the windows
// closed at the shut-down, the titles of the add-in's messages.
#include "lumicell/AddIn.h"

#include "AddInFixture.h"
#include "core/ReadOnlyDatabase.h"
#include "core/SharedDatabase.h"
#include "core/cConnection.h"
#include "core/startup/ReplacementOffer.h"
#include "core/startup/frmAbout.h"
#include "lumicell/ParentToExcel.h"
#include "lumicell/cOptions.h"
#include "platform/db/Connection.h"
#include "platform/db/Presence.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Application.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/LoadedWindows.h"
#include "platform/ui/StatusLine.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScriptedUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using lumicelltest::AddInFolders;
using lumicelltest::setting;
using lumicelltest::writeSetting;
using platform::sys::kAddInApplication;
using platform::sys::kDesktopApplication;
using platform::ui::Answer;

// Opens the database file at path and collects every Budget_Name in the Budgets table, in the
// order the recordset returns them; a table with no rows gives an empty list. The tests use it to
// see whether a budget was carried over by a migration or installed as a sample.
QStringList budgetsIn(const QString& path) {
    platform::db::Connection db = testsupport::openDatabaseFile(path);
    QStringList names;
    auto rows = platform::db::Recordset::open(db, QStringLiteral("SELECT Budget_Name FROM Budgets"));
    // Each pass reads the row's first and only selected column as text, then moveNext until eof.
    for (; !rows.eof(); rows.moveNext())
        names << rows.value(0).toString();
    return names;
}

// The operations the wait window showed, each time its operation row was painted.
class WaitOperations : public QObject {
public:
    // The distinct non-empty texts in the order they were first painted; a text shown twice is
    // kept once.
    QStringList seen;

protected:
    // Installed on the whole application, so it sees every object's events, but it keeps only
    // paint events of objects named lblSysOperation. Only the text present at paint time is
    // caught, so a text that was set and replaced before a repaint is not recorded. Returning
    // false lets the label paint as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("lblSysOperation")) {
            const QString text = static_cast<QLabel*>(watched)->text();
            if (!text.isEmpty() && !seen.contains(text))
                seen << text;
        }
        return false;
    }
};

// The fixture supplies folders_, ui_, app_ and host_, which every test below uses to reach the
// database files, the scripted answers, the spreadsheet program and its main window.
class AddInTest : public lumicelltest::AddInFixture {
protected:
    // Pending deferred deletes are run first, so a window closed with deleteLater no longer counts
    // as loaded; without this a closed About box would still be found.
    static bool loaded(const QString& form) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return platform::ui::LoadedWindows::isLoaded(form);
    }
    // Frees pages in the master database, so a compaction shows (no free page is left after it).
    void leaveFreePages() {
        // 200 rows of 2000 characters fill many pages; dropping the table returns them to the free
        // list, so a later freePages() of 0 can only come from a compaction.
        platform::db::Connection db = folders_.openMaster();
        db.execute(QStringLiteral("CREATE TABLE Scratch (Filler TEXT)"));
        for (int i = 0; i < 200; ++i)
            db.execute(QStringLiteral("INSERT INTO Scratch VALUES (?)"), {QString(2000, u'x')});
        db.execute(QStringLiteral("DROP TABLE Scratch"));
        // Guards the setup: if no page were free, a later check for zero free pages would prove
        // nothing.
        ASSERT_GT(freePages(), 0);
    }
    qint64 freePages() const {
        return folders_.openMaster().scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
    }
    // A previous database with a budget of its own.
    void makePreviousDatabase() {
        // The copy gets one extra budget, 'Carried over', so its presence in the master afterwards
        // shows the data was migrated.
        AddInFolders::copyBuiltMaster(folders_.previousPath());
        testsupport::openDatabaseFile(folders_.previousPath())
            .execute(QStringLiteral("INSERT INTO Budgets (Budget_Name, Active) VALUES ('Carried over', 1)"));
    }
};

// --- the migration offer ------------------------------------------------------------------------

TEST_F(AddInTest, TheOfferIsMadeWhenTheDesktopProgramsSettingIsSetAndCancelStopsTheStart) {
    writeSetting(kDesktopApplication, "Runtime", "ReplaceDB", QStringLiteral("1"));
    makePreviousDatabase();
    // Cancel is the only scripted answer, so a second message would find no answer.
    ui_->answerMessages({Answer::Cancel});
    lumicell::OnOpenWorkBook(app_);
    ASSERT_EQ(ui_->asked().size(), 1u);
    EXPECT_EQ(ui_->asked()[0].text, u"The database has been replaced with a newer version.\nDo you want to "
                                    u"migrate your data?");
    EXPECT_EQ(ui_->asked()[0].title, u"LumivaneXL");
    EXPECT_EQ(ui_->asked()[0].buttons, platform::ui::Buttons::YesNoCancel);
    EXPECT_EQ(setting(kDesktopApplication, "Runtime", "ReplaceDB"), u"1");
    // The add-in's own ReplaceDB reads 1 though only the desktop program's setting was written
    // before the start.
    EXPECT_EQ(setting(kAddInApplication, "Runtime", "ReplaceDB"), u"1");
    // DisplayLumiAlerts is still empty, so the start stopped before the options were read.
    EXPECT_TRUE(lumicell::gOptions()->DisplayLumiAlerts.isEmpty()) << "the options were not read";
    EXPECT_FALSE(loaded(lumicell::kAboutForm)) << "no splash";
    EXPECT_TRUE(QFile::exists(folders_.previousPath()));
}

TEST_F(AddInTest, YesMigratesDeletesThePreviousFileClearsTheSettingsAndCompacts) {
    writeSetting(kDesktopApplication, "Runtime", "ReplaceDB", QStringLiteral("1"));
    writeSetting(kAddInApplication, "Runtime", "InstallSample", QStringLiteral("1"));
    // With Options\Splash at 1 the start shows no about box, as the splash test below proves; most
    // tests set it to keep the box out of the way.
    writeSetting(kAddInApplication, "Options", "Splash", QStringLiteral("1"));
    makePreviousDatabase();
    leaveFreePages();
    ui_->answerMessages({Answer::Yes});
    // The filter is installed only around the start, so only the operations of this start's wait
    // window are recorded.
    WaitOperations wait;
    qApp->installEventFilter(&wait);
    lumicell::OnOpenWorkBook(app_);
    qApp->removeEventFilter(&wait);
    EXPECT_EQ(ui_->asked().size(), 1u);
    EXPECT_TRUE(budgetsIn(folders_.masterPath()).contains(u"Carried over"));
    // The migration and the sweep after it showed their progress in the add-in's wait window.
    EXPECT_EQ(wait.seen, (QStringList{QStringLiteral("Migrating old data to new table."),
                                      QStringLiteral("Checking and cleaning database tables.")}));
    EXPECT_FALSE(QFile::exists(folders_.previousPath()));
    EXPECT_EQ(setting(kDesktopApplication, "Runtime", "ReplaceDB"), u"0");
    EXPECT_EQ(setting(kAddInApplication, "Runtime", "ReplaceDB"), u"0");
    // A migration also clears InstallSample, both in the settings and in the options object.
    EXPECT_EQ(setting(kAddInApplication, "Runtime", "InstallSample"), u"0");
    EXPECT_FALSE(lumicell::gOptions()->InstallSample);
    EXPECT_EQ(freePages(), 0) << "the master database was compacted";
    // The options were read this time, unlike in the cancelled start.
    EXPECT_EQ(lumicell::gOptions()->DisplayLumiAlerts, u"True");
}

TEST_F(AddInTest, YesWithThePreviousFileMissingSaysSoStillCompactsAndAsksAgainNextTime) {
    writeSetting(kDesktopApplication, "Runtime", "ReplaceDB", QStringLiteral("1"));
    writeSetting(kAddInApplication, "Options", "Splash", QStringLiteral("1"));
    leaveFreePages();
    // Yes answers the offer and Ok the message about the missing file.
    ui_->answerMessages({Answer::Yes, Answer::Ok});
    lumicell::OnOpenWorkBook(app_);
    ASSERT_EQ(ui_->asked().size(), 2u);
    EXPECT_EQ(ui_->asked()[1].text,
              u"The database file to migrate 'oldlumimaster.mdb' is missing.  Re-install from its source.");
    EXPECT_EQ(ui_->asked()[1].title, u"LumivaneXL");
    EXPECT_EQ(freePages(), 0);
    // With no file migrated the desktop setting stays 1, so the offer is made again on the next
    // start.
    EXPECT_EQ(setting(kDesktopApplication, "Runtime", "ReplaceDB"), u"1");
}

// A migration that fails keeps the previous file and both settings: nothing is lost and the offer
// comes again. The failure ends OnOpenWorkBook, as every failure of the add-in's start does.
TEST_F(AddInTest, AFailedMigrationKeepsThePreviousFileAndTheSetting) {
    writeSetting(kDesktopApplication, "Runtime", "ReplaceDB", QStringLiteral("1"));
    {
        // The previous file holds plain text, not a database, so the migration has to fail.
        QFile previous(folders_.previousPath());
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("this is no database at all, but it is the only copy of the old data");
    }
    ui_->answerMessages({Answer::Yes});
    // The failure leaves OnOpenWorkBook as an exception rather than as a message.
    EXPECT_THROW(lumicell::OnOpenWorkBook(app_), std::exception);
    EXPECT_TRUE(QFile::exists(folders_.previousPath()));
    EXPECT_EQ(setting(kDesktopApplication, "Runtime", "ReplaceDB"), u"1");
    EXPECT_EQ(setting(kAddInApplication, "Runtime", "ReplaceDB"), u"1");
}

TEST_F(AddInTest, NoDeletesAPresentPreviousFileAndClearsTheDesktopSetting) {
    writeSetting(kDesktopApplication, "Runtime", "ReplaceDB", QStringLiteral("1"));
    writeSetting(kAddInApplication, "Options", "Splash", QStringLiteral("1"));
    // One No for each of the two starts below; each start makes the offer, with or without a
    // previous file.
    ui_->answerMessages({Answer::No, Answer::No});
    lumicell::OnOpenWorkBook(app_);
    EXPECT_EQ(setting(kDesktopApplication, "Runtime", "ReplaceDB"), u"1") << "no file: nothing changes";

    makePreviousDatabase();
    lumicell::OnOpenWorkBook(app_);
    EXPECT_FALSE(QFile::exists(folders_.previousPath()));
    EXPECT_EQ(setting(kDesktopApplication, "Runtime", "ReplaceDB"), u"0");
    // No deletes the file without carrying its budget into the master.
    EXPECT_FALSE(budgetsIn(folders_.masterPath()).contains(u"Carried over"));
}

// While the desktop program works on the local database (its presence), the migration is refused
// with the reason; the previous file and the setting stay for the next start.
TEST_F(AddInTest, TheMigrationWaitsForTheOtherProgram) {
    writeSetting(kDesktopApplication, "Runtime", "ReplaceDB", QStringLiteral("1"));
    writeSetting(kAddInApplication, "Options", "Splash", QStringLiteral("1"));
    makePreviousDatabase();
    // The hold marks the master database as in use by the desktop program for the rest of the
    // test.
    auto desktop = platform::db::PresenceHold::take(folders_.masterPath());
    // Yes to the offer, Ok to the refusal, and a spare Ok for any message after it.
    ui_->answerMessages({Answer::Yes, Answer::Ok, Answer::Ok});
    lumicell::OnOpenWorkBook(app_);
    // At least two messages: more may follow the refusal, so only the second one is checked.
    ASSERT_GE(ui_->asked().size(), 2u);
    EXPECT_EQ(ui_->asked()[1].text, QStringLiteral("The data can't be migrated") + core::kOtherProgramText);
    EXPECT_TRUE(QFile::exists(folders_.previousPath()));
    EXPECT_EQ(setting(kDesktopApplication, "Runtime", "ReplaceDB"), u"1");
}

// --- the master-database check and the splash ----------------------------------------------------

TEST_F(AddInTest, AMissingMasterDatabaseIsToldUnderTheDesktopTitleAndTheAddInStaysStarted) {
    ASSERT_TRUE(QFile::remove(folders_.masterPath()));
    ui_->answerMessages({Answer::Ok});
    lumicell::OnOpenWorkBook(app_);
    EXPECT_EQ(ui_->messageTexts(), QStringList{"The database file is missing.  Copy it to " +
                                               folders_.masterPath() + " or re-install Lumivane."});
    // The missing-database message carries the desktop program's title, not the add-in's.
    EXPECT_EQ(ui_->asked()[0].title, u"Lumivane");
    EXPECT_FALSE(loaded(lumicell::kAboutForm));
    ASSERT_NE(lumicell::gOptions(), nullptr);
    // The options object exists, yet the empty DisplayLumiAlerts shows the start ended before
    // reading them.
    EXPECT_TRUE(lumicell::gOptions()->DisplayLumiAlerts.isEmpty());
}

// A database made before the program kept its own tables gets them when the add-in starts.
TEST_F(AddInTest, ADatabaseOfAnEarlierVersionGetsTheTablesTheProgramAdds) {
    // The three tables the program adds; each is dropped so the start has to create it again.
    const QStringList added{QStringLiteral("UserFileCuts"), QStringLiteral("CollectedMessages"),
                            QStringLiteral("ReportedMessages")};
    for (const QString& table : added)
        testsupport::openDatabaseFile(folders_.masterPath()).dropTable(table);
    writeSetting(kAddInApplication, "Options", "Splash", QStringLiteral("1"));
    lumicell::OnOpenWorkBook(app_);
    // Recreating the tables asks nothing; on failure the message texts are printed joined by '|'.
    EXPECT_TRUE(ui_->asked().empty()) << ui_->messageTexts().join(u'|').toStdString();
    for (const QString& table : added)
        EXPECT_TRUE(testsupport::openDatabaseFile(folders_.masterPath()).table(table).has_value())
            << table.toStdString();
}

// A master database that cannot be written, current or of an earlier version (made read-only in a
// child process, each way): the add-in starts on it and says so once.
struct ReadOnlyStart {
    const char* name;
    // When set, the test drops five added tables first, so the start meets an earlier-version
    // database.
    bool earlierVersion;
};

// gtest prints the parameter by its name in failure output and test listings.
void PrintTo(const ReadOnlyStart& start, std::ostream* os) {
    *os << start.name;
}

// Each test runs once per pair of a read-only way and a start kind.
class AddInOnAReadOnlyDatabase
    : public AddInTest,
      public ::testing::WithParamInterface<std::tuple<testsupport::ReadOnlyWay, ReadOnlyStart>> {};

TEST_P(AddInOnAReadOnlyDatabase, StartsAndSaysSoOnce) {
    const auto& [way, start] = GetParam();
    const QString master = folders_.masterPath();
    // A way that mounts a private file system is skipped on machines that refuse such a mount.
    if (way.mounts && !testsupport::canMountPrivateFileSystem(QFileInfo(master).absolutePath()))
        GTEST_SKIP() << "this machine lets no process mount a file system of its own";
    if (start.earlierVersion)
        for (const char* table :
             {"UserFileCuts", "CollectedMessages", "ReportedMessages", "BaseKeys", "MasterSaves"})
            testsupport::openDatabaseFile(master).dropTable(QString::fromLatin1(table));
    writeSetting(kAddInApplication, "Options", "Splash", QStringLiteral("1"));
    // The block runs in a child process, so making the master read-only, perhaps by a mount,
    // cannot reach the parent or later tests. Idle handles on the master are released before the
    // way is applied; exit 2 means the way could not be applied. Exit 0 only when exactly one
    // message, the read-only text with the master's path, was shown, the options object exists and
    // DisplayLumiAlerts reads "True"; otherwise the messages go to stderr and the exit is 1.
    EXPECT_EXIT(
        {
            platform::db::Connection::releaseIdleHandles(master);
            if (!way.make(master))
                _exit(2);
            lumicell::OnOpenWorkBook(app_);
            const QStringList expected{core::kReadOnlyDatabaseText.arg(master)};
            const bool once = ui_->messageTexts() == expected;
            if (!once)
                std::fprintf(stderr, "said: %s\n", qPrintable(ui_->messageTexts().join(u'|')));
            _exit(once && lumicell::gOptions() && lumicell::gOptions()->DisplayLumiAlerts == u"True" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Every way is combined with both starts; the name joins the way's name and the start's name, as
// in a way's name followed by Current or EarlierVersion.
INSTANTIATE_TEST_SUITE_P(Ways, AddInOnAReadOnlyDatabase,
                         ::testing::Combine(::testing::ValuesIn(testsupport::kReadOnlyWays),
                                            ::testing::Values(ReadOnlyStart{"Current", false},
                                                              ReadOnlyStart{"EarlierVersion", true})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

TEST_F(AddInTest, TheSplashIsTheAddInsAboutBoxOnTheSpreadsheetProgramsWindow) {
    // The main window is shown so the box can be checked against it when the box closes.
    host_.show();
    lumicell::OnOpenWorkBook(app_);
    auto* box = qobject_cast<core::frmAbout*>(platform::ui::LoadedWindows::find(lumicell::kAboutForm));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &host_);
    EXPECT_TRUE(box->isWindow());
    EXPECT_TRUE(box->Timer1()->isActive());
    // The splash closes itself after 5000 ms.
    EXPECT_EQ(box->Timer1()->interval(), 5000);
    EXPECT_EQ(box->lblProductName()->text(), u"LumivaneXL");
    EXPECT_EQ(box->windowTitle(), u"About LumivaneXL");
    // Firing timeout directly closes the box without waiting five seconds.
    QMetaObject::invokeMethod(box->Timer1(), "timeout", Qt::DirectConnection);
    EXPECT_FALSE(loaded(lumicell::kAboutForm));
    EXPECT_TRUE(host_.isVisible()) << "the add-in's box shows no window of its own when it closes";

    // The box's check box stores the add-in's setting; with it set the next start shows no box.
    lumicell::AboutBudget();
    // Opened by the About command the box is no splash: its timer does not run.
    box = qobject_cast<core::frmAbout*>(platform::ui::LoadedWindows::find(lumicell::kAboutForm));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->Timer1()->isActive());
    // The check box writes Splash only to the add-in's settings and leaves the desktop program's
    // untouched.
    box->chkSplash()->click();
    EXPECT_EQ(setting(kAddInApplication, "Options", "Splash"), u"1");
    EXPECT_EQ(setting(kDesktopApplication, "Options", "Splash"), u"<none>");
    box->close();
    lumicell::OnOpenWorkBook(app_);
    // With Splash now 1 this start shows no box.
    EXPECT_FALSE(loaded(lumicell::kAboutForm));
    EXPECT_EQ(setting(kAddInApplication, "Runtime", "Nope"), u"1");
}

// A dialog of the add-in becomes a window owned by the spreadsheet program's main window; without
// one it stays a window of its own.
TEST_F(AddInTest, ParentToExcelMakesTheMainWindowTheOwner) {
    writeSetting(kAddInApplication, "Options", "Splash", QStringLiteral("1"));
    lumicell::OnOpenWorkBook(app_);
    QPointer<QWidget> dialog = new QWidget(nullptr, Qt::Dialog);
    // The dialog gets host_ as parent but stays a window of its own rather than becoming a child
    // widget.
    lumicell::ParentToExcel(*dialog);
    EXPECT_EQ(dialog->parentWidget(), &host_);
    EXPECT_TRUE(dialog->isWindow());
    // Without a main window ParentToExcel has nothing to attach to and leaves the parent null.
    app_.setMainWindow(nullptr);
    QWidget free(nullptr, Qt::Dialog);
    lumicell::ParentToExcel(free);
    EXPECT_EQ(free.parentWidget(), nullptr);
    // The dialog is owned by host_, so it is deleted here rather than left for the host's
    // teardown.
    delete dialog.data();
}

// --- the options object ----------------------------------------------------------------------------

TEST_F(AddInTest, GetMFInfoSplitsTheMasterFileIntoStemAndExtension) {
    writeSetting(kAddInApplication, "Options", "Splash", QStringLiteral("1"));
    lumicell::OnOpenWorkBook(app_);
    lumicell::cOptions& options = *lumicell::gOptions();
    options.MasterName = QStringLiteral("kept");
    // MasterName keeps its old value because no workbook is open.
    options.GetMFInfo(&app_); // no workbook open: nothing throws, nothing of the workbook changes
    EXPECT_EQ(options.MasterName, u"kept");
    // Options\EmailReplys was never written, and an absent value reads as true.
    EXPECT_TRUE(options.EmailReplys) << "Options\\EmailReplys absent reads True";

    const QString folder = testsupport::freshDir(QStringLiteral("books"));
    platform::sheet::Workbook& book = app_.add();
    book.saveAs(folder + QStringLiteral("/Budget.xlsx"));
    options.FormBldWSBig = true;
    writeSetting(kAddInApplication, "Options", "EmailReplys", QStringLiteral("0"));
    // Traced for ".../Budget.xlsx": MasterFilename "Budget.xlsx", MasterName "Budget", TestXLS
    // ".xlsx", MFPath the folder, MFFullPath the full path; FormBldWSBig is reset to false and
    // EmailReplys is read again, now "0", giving false.
    options.GetMFInfo(&app_);
    EXPECT_EQ(options.MasterFilename, u"Budget.xlsx");
    EXPECT_EQ(options.MasterName, u"Budget");
    EXPECT_EQ(options.TestXLS, u".xlsx");
    EXPECT_EQ(options.MFPath, folder);
    EXPECT_EQ(options.MFFullPath, folder + QStringLiteral("/Budget.xlsx"));
    EXPECT_FALSE(options.FormBldWSBig);
    EXPECT_FALSE(options.EmailReplys);

    // An unsaved workbook has a name but no file, so TestXLS stays empty.
    app_.add(); // Book2, never saved: no extension, so no workbook the dialogs take
    options.GetMFInfo(&app_);
    EXPECT_EQ(options.MasterName, u"Book2");
    EXPECT_EQ(options.TestXLS, u"");
}

TEST_F(AddInTest, ReadValuesAndWriteValuesKeepTheCorruptedFileSetting) {
    writeSetting(kAddInApplication, "Options", "Splash", QStringLiteral("1"));
    writeSetting(kAddInApplication, "Errors", "CorruptedFilename", QStringLiteral("Sales.xlsx"));
    lumicell::OnOpenWorkBook(app_);
    lumicell::cOptions& options = *lumicell::gOptions();
    // The start read Errors\CorruptedFilename into the options.
    EXPECT_EQ(options.CorruptedFilename, u"Sales.xlsx");
    options.AWBSet = QStringLiteral("as it was");
    // With no workbook open ReadValues leaves AWBSet as it was but still fills AppPath.
    options.ReadValues(&app_); // no workbook open: AWBSet stays
    EXPECT_EQ(options.AWBSet, u"as it was");
    EXPECT_FALSE(options.AppPath.isEmpty());
    options.CorruptedFilename = QStringLiteral("Other.xlsx");
    // WriteValues writes an empty CorruptedFilename, not "Other.xlsx", and leaves UnloadForm true.
    options.WriteValues();
    EXPECT_EQ(setting(kAddInApplication, "Errors", "CorruptedFilename"), u"");
    EXPECT_TRUE(options.UnloadForm);
}

// --- events, commands, shut-down ------------------------------------------------------------------

TEST_F(AddInTest, TheEventSinkKeepsTheOptionsOnTheActiveWorkbook) {
    writeSetting(kAddInApplication, "Options", "Splash", QStringLiteral("1"));
    lumicell::OnOpenWorkBook(app_);
    lumicell::cOptions* first = lumicell::gOptions();
    app_.add();
    // AWBSet follows the name of the workbook activated last.
    EXPECT_EQ(first->AWBSet, u"Book1");
    app_.add();
    EXPECT_EQ(first->AWBSet, u"Book2");
    app_.close(*app_.activeWorkbook());
    // Closing Book2 activates Book1, and the sink records that.
    EXPECT_EQ(first->AWBSet, u"Book1") << "the workbook activated after the closing one";

    // A second start replaces the globals; the first sink no longer follows the events.
    lumicell::OnOpenWorkBook(app_);
    lumicell::cOptions* second = lumicell::gOptions();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->AWBSet, u"Book1");
    app_.add();
    // Workbook numbering continues in the same program, so the next new workbook is Book3.
    EXPECT_EQ(second->AWBSet, u"Book3");
}

TEST_F(AddInTest, CommandsBeforeTheStartFailAndAfterItOpenTheirWindows) {
    // Before any start, each command throws NotStartedError without showing a message.
    EXPECT_THROW(lumicell::Configure(), lumicell::NotStartedError);
    EXPECT_THROW(lumicell::AboutBudget(), lumicell::NotStartedError);
    EXPECT_THROW(lumicell::AppShutdown(), lumicell::NotStartedError);
    EXPECT_TRUE(ui_->asked().empty());

    writeSetting(kAddInApplication, "Options", "Splash", QStringLiteral("1"));
    lumicell::OnOpenWorkBook(app_);
    // After the start each command opens its window parented to host_ and shows no message.
    lumicell::BuildBudget();
    lumicell::RunBudget();
    lumicell::Configure();
    // Each command opens its window, owned by the program's window, and says nothing.
    EXPECT_TRUE(ui_->asked().empty()) << ui_->messageTexts().join('|').toStdString();
    for (const QString& form :
         {lumicell::kBuildBudgetForm, lumicell::kRunBudgetForm, lumicell::kConfigureForm}) {
        ASSERT_TRUE(loaded(form)) << form.toStdString();
        EXPECT_EQ(platform::ui::LoadedWindows::find(form)->parentWidget(), &host_) << form.toStdString();
    }
}

// The shut-down closes every window of the add-in, whichever reference opened it, and returns the
// add-in to not started.
TEST_F(AddInTest, AppShutdownClosesTheOpenDialogsAndReleasesTheGlobals) {
    writeSetting(kAddInApplication, "Options", "Splash", QStringLiteral("1"));
    lumicell::OnOpenWorkBook(app_);
    lumicell::AboutBudget();
    // The Run Budget and Build Budget dialogs, as they register under their form names.
    auto* run = new QWidget(&host_, Qt::Window);
    run->setObjectName(lumicell::kRunBudgetForm);
    auto* build = new QWidget(&host_, Qt::Window);
    build->setObjectName(lumicell::kBuildBudgetForm);
    QPointer<QWidget> runAlive(run), buildAlive(build);
    run->show();
    build->show();
    lumicell::AppShutdown();
    // The QPointers are null, so the shut-down deleted the windows rather than hiding them.
    EXPECT_FALSE(runAlive);
    EXPECT_FALSE(buildAlive);
    EXPECT_FALSE(loaded(lumicell::kAboutForm));
    EXPECT_EQ(lumicell::gOptions(), nullptr);
    EXPECT_EQ(core::gCnn, nullptr);
    // The shut-down writes an empty CorruptedFilename to the settings.
    EXPECT_EQ(setting(kAddInApplication, "Errors", "CorruptedFilename"), u"");
    // After the shut-down the commands throw again until OnOpenWorkBook runs once more.
    EXPECT_THROW(lumicell::RunBudget(), lumicell::NotStartedError) << "a new OnOpenWorkBook is needed";
}

// The add-in's configuration window installs the sample budget from the add-in's own samples
// folder, then shows the Run Budget dialog on it.
TEST_F(AddInTest, InstallSampleBudgetInstallsAndShowsRunBudget) {
    startAddIn();
    lumicell::Configure();
    QWidget* configure = platform::ui::LoadedWindows::find(lumicell::kConfigureForm);
    ASSERT_NE(configure, nullptr);
    auto* install = configure->findChild<QPushButton*>(QStringLiteral("cmdInstall"));
    ASSERT_NE(install, nullptr);
    // Any message the install shows is accepted, and below no text may begin with "Error ".
    ui_->acceptUnscriptedMessages();
    install->click();
    for (const QString& text : ui_->messageTexts())
        EXPECT_FALSE(text.startsWith("Error ")) << text.toStdString();
    EXPECT_TRUE(budgetsIn(folders_.masterPath()).contains("SampleBudget"));
    // The installed sample becomes the budget in context, and the Run Budget dialog is left
    // visible on it.
    EXPECT_EQ(lumicell::gOptions()->BudgetNameContext, "SampleBudget");
    ASSERT_TRUE(loaded(lumicell::kRunBudgetForm));
    EXPECT_TRUE(platform::ui::LoadedWindows::find(lumicell::kRunBudgetForm)->isVisible());
    // The status line reports the install, beginning with the sample's name.
    EXPECT_TRUE(platform::ui::lastStatusLine().startsWith("SampleBudget installed: "))
        << platform::ui::lastStatusLine().toStdString();
}

} // namespace
