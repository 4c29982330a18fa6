// The configuration window as a whole on a real master database: what it shows when it opens,
// the settings it writes however it closes, the tab it reopens on, the option boxes that
// exclude each other, the tools of a network administrator, the network choice, the database
// tools with their questions and refusals, and the buttons that reach other windows.
#include "ConfigureFixture.h"
#include "admin/AdminServices.h"
#include "admin/ConfigGrids.h"
#include "core/RunGuard.h"
#include "core/SharedDatabase.h"
#include "platform/db/Presence.h"
#include "platform/ui/HelpViewer.h"
#include "platform/ui/LoadedWindows.h"
#include "platform/ui/MenuHost.h"
#include "platform/ui/WindowOpeners.h"
#include "support/ScriptedUi.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using admin::frmConfigure;
using admintest::ConfigureFixture;
using platform::ui::Answer;

// The text of the placeholder row. A table that holds only this row counts as empty in the sweep
// and clear-db checks below.
const QString kPlaceholder = QStringLiteral("<Dummy record>");

// The settings the window writes when it closes.
const QList<std::pair<const char*, const char*>> kClosingSettings = {
    {"Runtime", "SetConfigTab"}, {"Options", "EmailReplys"},    {"Runtime", "EmailCompose"},
    {"Runtime", "Xvalue"},       {"Options", "ColorCells"},     {"Network", "OpenLocal"},
    {"Network", "OpenNet"},      {"Options", "Resize"},         {"Options", "ScrollBars"},
    {"Options", "UseSound"},     {"Options", "ToolbarPictures"}};

// Builds on ConfigureFixture, which supplies window_, open, setting, rows, shown and execute. It
// adds lookups by object name and resets every hook the tests below install.
class ConfigureWindow : public ConfigureFixture {
protected:
    // Each hook is emptied before the base teardown. The closures installed in the tests capture
    // locals by reference, and they must not be reached after those locals are gone.
    void TearDown() override {
        platform::ui::installHelpViewer({});
        for (const char* form : {"frmAddAddress", "frmDataTable"})
            platform::ui::setWindowOpener(QString::fromLatin1(form), {});
        admin::setSampleInstaller({});
        // The menu host in EveryWayOfClosingWritesTheSameSettings is a stack widget, so the
        // pointer is cleared here.
        platform::ui::setMenuHost(nullptr);
        ConfigureFixture::TearDown();
    }

    // findChild searches all descendants by object name and gives nullptr on a missing name or
    // wrong type. The callers dereference the result at once, so every name used below must match
    // the window's controls.
    template <class Control> Control* control(const char* name) {
        return window_->findChild<Control*>(QLatin1String(name));
    }
    QCheckBox* box(const char* name) { return control<QCheckBox>(name); }
    void click(const char* name) { control<QPushButton>(name)->click(); }

    // Renders each pair of kClosingSettings as "Section\Key=value", in the table's order, so two
    // closings can be compared as whole lists. For example, Options/Resize stored as "0" gives
    // "Options\Resize=0".
    QStringList closingSettings() {
        QStringList values;
        for (const auto& [section, key] : kClosingSettings)
            values << QStringLiteral("%1\\%2=%3")
                          .arg(QLatin1String(section), QLatin1String(key), setting(section, key));
        return values;
    }

    // Reads every row in rowid order and cuts each at its first '|' to keep only the first column.
    // For example, "Ann|Author" becomes "Ann", which relies on rows() joining columns with '|'.
    QStringList firstColumn(const char* table) {
        return rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)))
            .replaceInStrings(QRegularExpression(QStringLiteral("\\|.*$")), QString());
    }
};

TEST_F(ConfigureWindow, WithoutSettingsItOpensOnTheOptionsTabWithTheDefaults) {
    testsupport::ScopedScriptedUi ui;
    // Both flags are cleared first, so the true values checked below can only come from
    // constructing the window.
    core::gOptions->Messages = false;
    core::gOptions->AdminControl = false;
    window_ = new frmConfigure;
    // With no stored tab setting, the window opens on the Options tab.
    EXPECT_EQ(window_->SSTab1()->currentIndex(), frmConfigure::kOptionsTab);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Lumivane"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Lumivane Ver \\d+\\.\\d+\\.\\d+$"))
                    .match(control<QLabel>("lblTitle")->text())
                    .hasMatch())
        << control<QLabel>("lblTitle")->text().toStdString();
    // These are the defaults with no settings: five boxes ticked and four clear.
    for (const char* ticked : {"chkMailMsgBox", "chkMailCompose", "chkColor", "chkSound", "chkTlBarPics"})
        EXPECT_TRUE(box(ticked)->isChecked()) << ticked;
    for (const char* clear : {"chkRetrieve", "chkResize", "chkScrollBars", "chkCloseWin"})
        EXPECT_FALSE(box(clear)->isChecked()) << clear;
    EXPECT_TRUE(control<QRadioButton>("optLocal")->isChecked());
    // These boxes exist in the window but are hidden.
    for (const char* hidden : {"chkCloseWin", "chkCOMAI", "chkAutoPrompt"})
        EXPECT_TRUE(box(hidden)->isHidden()) << hidden;
    // Construction alone registers the window as the active form.
    EXPECT_EQ(core::gOptions->ActiveForm.data(), window_.data());
    EXPECT_TRUE(core::gOptions->Messages);
    EXPECT_TRUE(core::gOptions->AdminControl);
    EXPECT_EQ(window_->dtAdmin()->column(admin::kAdminName).heading, QStringLiteral("Author Name"));
    // asked() being empty means no message or question was shown.
    EXPECT_TRUE(ui->asked().empty());
}

TEST_F(ConfigureWindow, EveryWayOfClosingWritesTheSameSettings) {
    execute(
        QStringLiteral("INSERT INTO Admin (Admin_Name, \"Default\", RecType) VALUES ('Ann', 1, 'Author')"));
    // A host widget whose menu holds an action named mnuFind is registered as the menu host. The
    // test can then see each way of closing disable that action.
    QWidget host;
    QMenu edit(&host);
    QAction* find = edit.addAction(QStringLiteral("&Find"));
    find->setObjectName(QStringLiteral("mnuFind"));
    platform::ui::setMenuHost(&host);
    int helpClosed = 0;
    // The second member of the help viewer is called when help closes. It counts one per closing,
    // so the total shows that each closer closes help.
    platform::ui::installHelpViewer({{}, [&] { ++helpClosed; }});

    QList<QStringList> written;
    // There are four closers: OK, Cancel, close() as the close box does, and deleting the window
    // outright.
    const QList<std::function<void(frmConfigure&)>> closers = {
        [](frmConfigure& w) { w.cmdOK_Click(); }, [](frmConfigure& w) { w.cmdCancel_Click(); },
        [](frmConfigure& w) { w.close(); }, // the close box
        [](frmConfigure& w) { delete &w; }, // unloaded along with its owner
    };
    for (const auto& closeWindow : closers) {
        testsupport::ScopedScriptedUi ui;
        // Opened on the Users tab, which is written back as SetConfigTab=3 below.
        open(frmConfigure::kUsersTab);
        // Ticking chkRetrieve clears its partner chkMailMsgBox. That is why the expected list has
        // EmailReplys=0 next to Xvalue=1, while unticking chkColor gives ColorCells=0.
        box("chkRetrieve")->setChecked(true);
        box("chkScrollBars")->setChecked(true);
        box("chkColor")->setChecked(false);
        // The action is enabled again each round, so every closer must disable it itself.
        find->setEnabled(true);
        closeWindow(*window_);
        written << closingSettings();
        EXPECT_FALSE(find->isEnabled()) << "Edit > Find goes with the window";
        EXPECT_TRUE(ui->asked().empty());
        // window_ reads null once the window is gone, as after the fourth closer, and deleting
        // null does nothing. So this line only removes windows the closer left alive.
        delete window_.data();
    }
    // One help closing per closer, deletion included.
    EXPECT_EQ(helpClosed, closers.size());
    for (const QStringList& settings : written)
        EXPECT_EQ(settings, written.front());
    // The network choice is written as True/False text, while the option boxes are written as 1/0.
    EXPECT_EQ(written.front(),
              (QStringList{"Runtime\\SetConfigTab=3", "Options\\EmailReplys=0", "Runtime\\EmailCompose=1",
                           "Runtime\\Xvalue=1", "Options\\ColorCells=0", "Network\\OpenLocal=True",
                           "Network\\OpenNet=False", "Options\\Resize=0", "Options\\ScrollBars=1",
                           "Options\\UseSound=1", "Options\\ToolbarPictures=1"}));
}

// Each tab's table holds its placeholder plus the row inserted here. A filled grid therefore shows
// two rows.
TEST_F(ConfigureWindow, ItReopensOnTheTabItClosedOnWithThatTabsGridFilled) {
    execute(QStringLiteral("INSERT INTO FolderNames (Folder_Name) VALUES ('Sales')"));
    execute(QStringLiteral("INSERT INTO Subject (Subject) VALUES ('Due Friday')"));
    testsupport::ScopedScriptedUi ui;
    for (int tab : {frmConfigure::kFolderNamesTab, frmConfigure::kMessagesTab}) {
        open(tab);
        // Closing writes the current tab, and the next window reads it back.
        window_->close();
        delete window_.data();
        // The window is constructed directly rather than through open(), so its tab can only come
        // from the stored setting.
        window_ = new frmConfigure;
        EXPECT_EQ(window_->SSTab1()->currentIndex(), tab);
        EXPECT_EQ(shown(window_->gridOfTab(tab), {0}).size(), 2) << tab;
        delete window_.data();
    }
}

// Both boxes of two excluding pairs are stored ticked before the window opens.
TEST_F(ConfigureWindow, OfTwoExcludingBoxesStoredTickedTheLaterWins) {
    for (const auto& [section, key] : {std::pair{"Options", "EmailReplys"},
                                       {"Runtime", "Xvalue"},
                                       {"Options", "Resize"},
                                       {"Options", "ScrollBars"}})
        platform::sys::writeSetting(platform::sys::kDesktopApplication, QLatin1String(section),
                                    QLatin1String(key), QStringLiteral("1"));
    testsupport::ScopedScriptedUi ui;
    open(frmConfigure::kOptionsTab);
    // Of each pair only one box stays ticked: chkRetrieve over chkMailMsgBox, and chkScrollBars
    // over chkResize.
    EXPECT_TRUE(box("chkRetrieve")->isChecked());
    EXPECT_FALSE(box("chkMailMsgBox")->isChecked());
    EXPECT_TRUE(box("chkScrollBars")->isChecked());
    EXPECT_FALSE(box("chkResize")->isChecked());
    // The options object matches the boxes as loaded: Resize false, ScrollBars true.
    EXPECT_FALSE(core::gOptions->Resize);
    EXPECT_TRUE(core::gOptions->ScrollBars);

    // Ticking the other box of a pair clears its partner at once.
    box("chkMailMsgBox")->setChecked(true);
    EXPECT_FALSE(box("chkRetrieve")->isChecked());
    box("chkResize")->setChecked(true);
    EXPECT_FALSE(box("chkScrollBars")->isChecked());
    EXPECT_TRUE(core::gOptions->Resize) << "the options object follows at once";
    EXPECT_FALSE(core::gOptions->ScrollBars);
    // gOptions follows each tick, while the stored Resize keeps the "1" written before opening
    // until the window closes.
    box("chkResize")->setChecked(false);
    EXPECT_FALSE(core::gOptions->Resize);
    EXPECT_EQ(setting("Options", "Resize"), QStringLiteral("1")) << "the settings wait for the close";

    // Unlike the other boxes, the hidden chkCOMAI writes its setting as soon as it is ticked.
    box("chkCOMAI")->setChecked(true);
    EXPECT_EQ(setting("Runtime", "COMAdd-In"), QStringLiteral("1")) << "written at once";
}

// The five file tools are disabled only when network menus are on and the user is not the super
// administrator.
TEST_F(ConfigureWindow, OnANetworkDatabaseOnlyTheSuperAdministratorHasTheFileTools) {
    struct Case {
        bool netMenus;
        bool superAdmin;
        bool fileTools;
    };
    // Each case reads netMenus, superAdmin, then whether the file tools are expected enabled. For
    // example, {true, false, false} is a network user without super rights.
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        core::gOptions->NetMenus = c.netMenus;
        core::gOptions->SAAuth = c.superAdmin;
        open(frmConfigure::kOptionsTab);
        for (const char* tool : {"cmdBackup", "cmdClearDB", "cmdCompact", "cmdRestore", "cmdKillOldDB"})
            EXPECT_EQ(control<QPushButton>(tool)->isEnabled(), c.fileTools)
                << tool << c.netMenus << c.superAdmin;
        // Sweep, Install and OK stay enabled in every case.
        for (const char* tool : {"cmdSweep", "cmdInstall", "cmdOK"})
            EXPECT_TRUE(control<QPushButton>(tool)->isEnabled()) << tool;
        // The window is deleted before the next open so each case builds a fresh window.
        delete window_.data();
    }
}

// Choosing optNetwork and closing asks nothing. It writes OpenNet=True and OpenLocal=False, and
// the next window selects optNetwork again.
TEST_F(ConfigureWindow, TheNetworkDatabaseChosenAsTheDefaultIsKept) {
    testsupport::ScopedScriptedUi ui;
    open(frmConfigure::kOptionsTab);
    control<QRadioButton>("optNetwork")->click();
    window_->close();
    EXPECT_TRUE(ui->asked().empty());
    EXPECT_EQ(setting("Network", "OpenNet"), QStringLiteral("True"));
    EXPECT_EQ(setting("Network", "OpenLocal"), QStringLiteral("False"));
    open(frmConfigure::kOptionsTab);
    EXPECT_TRUE(control<QRadioButton>("optNetwork")->isChecked());
}

// ClearDB asks four questions in this order: Budget, FolderNames, Users and SendMail. A Yes to
// Budget empties the four budget tables, a Yes to Users empties UsersData and Admin, and a Yes to
// SendMail empties BodyText and Subject.
TEST_F(ConfigureWindow, ClearDbEmptiesTheTablesOfEachYesAndAlwaysSweeps) {
    struct Case {
        const char* name;
        QList<Answer> answers;
        QStringList emptied;
    };
    // Each answer list maps in order onto the four questions. In the third case, the third and
    // fourth answers are Yes to Users and to SendMail.
    const QList<Case> cases = {
        {"No four times", {Answer::No, Answer::No, Answer::No, Answer::No}, {}},
        {"Yes to the budget tables",
         {Answer::Yes, Answer::No, Answer::No, Answer::No},
         {"UserFileTablesData", "Worksheets", "MasterFiles", "Budgets"}},
        {"Yes to users and mail tables",
         {Answer::No, Answer::No, Answer::Yes, Answer::Yes},
         {"UsersData", "Admin", "BodyText", "Subject"}},
    };
    const QStringList tables = {"Budgets",     "MasterFiles", "Worksheets", "UserFileTablesData",
                                "FolderNames", "UsersData",   "Admin",      "Subject",
                                "BodyText"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from one real row in each table except Subject.
        for (const QString& table : tables)
            execute(QStringLiteral("DELETE FROM %1").arg(table));
        execute(QStringLiteral("INSERT INTO Budgets (Budget_Name) VALUES ('Plan')"));
        execute(QStringLiteral(
            "INSERT INTO MasterFiles (Master_File, Budget_Name) VALUES ('Plan.xlsx', 'Plan')"));
        execute(
            QStringLiteral("INSERT INTO Worksheets (Worksheet_Name, Budget_Name) VALUES ('North', 'Plan')"));
        execute(QStringLiteral("INSERT INTO UserFileTablesData (User_Filename) VALUES ('North.xlsx')"));
        execute(QStringLiteral("INSERT INTO FolderNames (Folder_Name) VALUES ('Sales')"));
        execute(QStringLiteral("INSERT INTO UsersData (Users) VALUES ('Ann')"));
        execute(QStringLiteral("INSERT INTO Admin (Admin_Name, RecType) VALUES ('Ann', 'Author')"));
        execute(QStringLiteral("INSERT INTO BodyText (Body_Text) VALUES ('Please')"));
        // Subject stays empty: the sweep gives it its placeholder row whatever the answers.
        core::gOptions->BudgetNameContext = QStringLiteral("Plan");
        // The setting is removed so that the "0" checked below can only be written by ClearDB.
        platform::sys::deleteSetting(platform::sys::kDesktopApplication, QStringLiteral("Runtime"),
                                     QStringLiteral("ConfiguredData"));

        testsupport::ScopedScriptedUi ui;
        open(frmConfigure::kUsersTab);
        // One answer is queued per call, and they are consumed in question order.
        for (Answer answer : c.answers)
            ui->answerMessages({answer});
        click("cmdClearDB");
        // All four questions are asked whatever the answers.
        EXPECT_EQ(ui->messageTexts(),
                  (QStringList{QStringLiteral("Do you want to clear the Budget tables?"),
                               QStringLiteral("Do you want to clear the FolderNames table?"),
                               QStringLiteral("Do you want to clear the Users table?"),
                               QStringLiteral("Do you want to clear the SendMail tables?")}));
        // Every table ends with exactly one row, which is the placeholder only if the table was
        // emptied. Subject always gets one from the sweep. With Yes to the budget tables, Budgets
        // shows the placeholder while FolderNames still shows "Sales".
        for (const QString& table : tables) {
            const bool emptied = c.emptied.contains(table) || table == QLatin1String("Subject");
            EXPECT_EQ(firstColumn(table.toLatin1().constData()).size(), 1) << table.toStdString();
            EXPECT_EQ(firstColumn(table.toLatin1().constData()).front() == kPlaceholder, emptied)
                << table.toStdString();
        }
        // ClearDB writes "0" whatever the answers.
        EXPECT_EQ(setting("Runtime", "ConfiguredData"), QStringLiteral("0"));
        const bool budgetsCleared = c.emptied.contains(QStringLiteral("Budgets"));
        EXPECT_EQ(core::gOptions->BudgetNameContext,
                  budgetsCleared ? QStringLiteral("Nothing") : QStringLiteral("Plan"));
        // After ClearDB the users grid is filled again from the table.
        EXPECT_EQ(shown(window_->dtUsersData(), {admin::kUsersName}),
                  QStringList{c.emptied.contains(QStringLiteral("UsersData")) ? kPlaceholder
                                                                              : QStringLiteral("Ann")})
            << "the grid shows the table as it is now";
        delete window_.data();
    }
}

TEST_F(ConfigureWindow, DelOldDbDeletesOnlyThePreviousDatabaseFile) {
    testsupport::ScopedScriptedUi ui;
    open(frmConfigure::kOptionsTab);
    // There is no previous database file yet, so the first click reports "File not found.".
    click("cmdKillOldDB");
    const QString old = core::gCnn->OLumiCnnPath();
    // This file sits in the old path's folder, with a name that differs from the old file's only
    // in letter case.
    QFile upper(QFileInfo(old).absolutePath() + QStringLiteral("/OldLumiMaster.mdb"));
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    upper.close();
    // The differently cased file is neither found nor deleted, so a second "File not found."
    // follows.
    click("cmdKillOldDB");
    EXPECT_TRUE(upper.exists()) << "only the file of exactly that name";
    // Copying the master to the old path gives the third click a file to delete. The master itself
    // stays.
    QFile::copy(masterPath(), old);
    click("cmdKillOldDB");
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(masterPath()));
    EXPECT_EQ(ui->messageTexts(),
              (QStringList{QStringLiteral("File not found."), QStringLiteral("File not found."),
                           QStringLiteral("File 'oldlumimaster.mdb' has been deleted.")}));
}

TEST_F(ConfigureWindow, SweepRecordsLeavesPlaceholdersOnlyInEmptyTablesAndRefillsTheGrids) {
    // FolderNames now holds its placeholder and "Sales", while Subject holds nothing.
    execute(QStringLiteral("INSERT INTO FolderNames (Folder_Name) VALUES ('Sales')"));
    execute(QStringLiteral("DELETE FROM Subject"));
    testsupport::ScopedScriptedUi ui;
    open(frmConfigure::kFolderNamesTab);
    ASSERT_EQ(shown(window_->dtFolderNames(), {0}), (QStringList{kPlaceholder, QStringLiteral("Sales")}));
    // The sweep drops the placeholder from a table that has real rows and adds one to an empty
    // table. It then refills both grids, asking nothing.
    click("cmdSweep");
    EXPECT_EQ(firstColumn("FolderNames"), QStringList{QStringLiteral("Sales")});
    EXPECT_EQ(firstColumn("Subject"), QStringList{kPlaceholder});
    EXPECT_EQ(shown(window_->dtFolderNames(), {0}), QStringList{QStringLiteral("Sales")});
    EXPECT_EQ(shown(window_->dtMsgs(), {0}), QStringList{kPlaceholder});
    EXPECT_TRUE(ui->asked().empty());
}

// A table holding only its placeholder row shows it, but the grid never makes it the current,
// highlighted row: not when the tab shows, nor when the grid takes the focus; a real row is.
TEST_F(ConfigureWindow, APlaceholderRowIsShownButNeverTheCurrentRow) {
    // Both tables are reduced to their placeholder row alone.
    execute(QStringLiteral("DELETE FROM FolderNames"));
    execute(QStringLiteral("INSERT INTO FolderNames (Folder_Name) VALUES ('<Dummy record>')"));
    execute(QStringLiteral("DELETE FROM Subject"));
    execute(QStringLiteral("INSERT INTO Subject (Subject) VALUES ('<Dummy record>')"));
    testsupport::ScopedScriptedUi ui;
    for (const int tab : {frmConfigure::kFolderNamesTab, frmConfigure::kMessagesTab}) {
        open(tab);
        platform::ui::EditGrid* grid =
            tab == frmConfigure::kFolderNamesTab ? window_->dtFolderNames() : window_->dtMsgs();
        ASSERT_EQ(shown(grid, {0}), QStringList{kPlaceholder});
        // Processing events lets the grid's focus-in handling run before its current row is read.
        grid->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->currentRow(), platform::ui::DataGrid::kNoRow) << tab;
        EXPECT_TRUE(grid->selectedRows().isEmpty()) << tab;
    }
    // Once a real row exists, focusing the grid leaves the current row off row 0, where the
    // placeholder sorts.
    execute(QStringLiteral("INSERT INTO FolderNames (Folder_Name) VALUES ('Sales')"));
    open(frmConfigure::kFolderNamesTab);
    ASSERT_EQ(shown(window_->dtFolderNames(), {0}), (QStringList{kPlaceholder, QStringLiteral("Sales")}));
    window_->dtFolderNames()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_NE(window_->dtFolderNames()->currentRow(), 0);
}

TEST_F(ConfigureWindow, TheToolsWaitUntilARunHasEnded) {
    // The old path gets a file, so a cmdKillOldDB that ran would visibly delete it.
    QFile::copy(masterPath(), core::gCnn->OLumiCnnPath());
    testsupport::ScopedScriptedUi ui;
    open(frmConfigure::kOptionsTab);
    const QStringList tools = {"cmdKillOldDB", "cmdCompact", "cmdClearDB", "cmdSweep",
                               "cmdBackup",    "cmdRestore", "cmdInstall"};
    {
        // The token marks a run in progress until this block ends. Each of the seven clicks meets
        // it and is refused with the same message.
        core::RunGuard::Token run;
        for (const QString& tool : tools)
            window_->findChild<QPushButton*>(tool)->click();
    }
    EXPECT_EQ(ui->messageTexts(),
              QStringList(tools.size(), core::RunGuard::refusalOf("Lumidesk", core::RunGuard::kUnnamedRun)));
    // The old file and the placeholder-only FolderNames show that no tool acted.
    EXPECT_TRUE(QFileInfo::exists(core::gCnn->OLumiCnnPath()));
    EXPECT_EQ(firstColumn("FolderNames"), QStringList{kPlaceholder});
}

// Another administrator's program on the network database keeps Compact db and Restore db out,
// with the reason, and nothing is compacted (the explorer stays loaded).
TEST_F(ConfigureWindow, OnANetworkDatabaseCompactAndRestoreWaitForTheOtherAdministrators) {
    // The test uses the network database with a password, in Network mode.
    useNetworkDatabase(QStringLiteral("net pw"));
    core::gOptions->DatabaseMode = QStringLiteral("Network");
    // Holding presence on the master path registers another administrator's program for as long as
    // otherProgram lives.
    const auto otherProgram = platform::db::PresenceHold::take(masterPath());
    // The explorer window is registered under frmDataTable and shown. It has no parent, so it is
    // deleted by hand at the end.
    auto* explorer = new QWidget;
    explorer->setObjectName(QStringLiteral("frmDataTable"));
    explorer->show();
    testsupport::ScopedScriptedUi ui;
    open(frmConfigure::kOptionsTab);
    click("cmdCompact");
    click("cmdRestore");
    EXPECT_EQ(ui->messageTexts(),
              (QStringList{QStringLiteral("The database can't be compacted") + core::kOthersConnectedText,
                           QStringLiteral("The database can't be restored") + core::kOthersConnectedText}));
    EXPECT_TRUE(platform::ui::LoadedWindows::isLoaded(QStringLiteral("frmDataTable")))
        << "nothing was compacted";
    delete explorer;
}

TEST_F(ConfigureWindow, BackupAndRestoreBringTheTablesBackAndTheGridsShowThem) {
    execute(QStringLiteral("INSERT INTO FolderNames (Folder_Name) VALUES ('Sales')"));
    // The same file name is answered to the backup's prompt and then to the restore's prompt.
    const QString backup = testsupport::freshDir(QStringLiteral("backups")) + QStringLiteral("/before.mdb");
    testsupport::ScopedScriptedUi ui;
    open(frmConfigure::kFolderNamesTab);
    ui->answerTexts({backup});
    // The backup is taken while FolderNames holds its placeholder and "Sales".
    click("cmdBackup");
    // The table is replaced by a single "Costs" row, so only a restore can bring the earlier rows
    // back.
    execute(QStringLiteral("DELETE FROM FolderNames"));
    execute(QStringLiteral("INSERT INTO FolderNames (Folder_Name) VALUES ('Costs')"));

    ui->answerTexts({backup});
    click("cmdRestore");
    EXPECT_EQ(ui->messageTexts(),
              (QStringList{QStringLiteral("The database backed up successfully."),
                           QStringLiteral("The database has been restored successfully.")}));
    // The table and the grid both show the backed-up rows again, placeholder first.
    EXPECT_EQ(firstColumn("FolderNames"), (QStringList{kPlaceholder, QStringLiteral("Sales")}));
    EXPECT_EQ(shown(window_->dtFolderNames(), {0}), (QStringList{kPlaceholder, QStringLiteral("Sales")}));
}

TEST_F(ConfigureWindow, HelpGetEmailListsAndTheSampleBudgetReachTheirWindows) {
    QStringList shownPages;
    // The first member of the help viewer receives the page name to show.
    platform::ui::installHelpViewer({[&](const QString& page) { shownPages << page; }, {}});
    QStringList opened;
    // Each opener records its form and reports success.
    for (const char* form : {"frmAddAddress", "frmDataTable"})
        platform::ui::setWindowOpener(QString::fromLatin1(form), [&opened, form](QWidget*) {
            opened << QString::fromLatin1(form);
            return true;
        });
    bool installs = false;
    int installations = 0;
    // The installer counts its calls and reports success as the installs flag says, which starts
    // false.
    admin::setSampleInstaller([&] {
        ++installations;
        return installs;
    });
    testsupport::ScopedScriptedUi ui;
    open(frmConfigure::kUsersTab);
    // Help shows the page "frmConfigure", and Get lists opens frmAddAddress.
    click("cmdHelp");
    click("cmdGetLists");
    EXPECT_EQ(shownPages, QStringList{QStringLiteral("frmConfigure")});
    EXPECT_EQ(opened, QStringList{QStringLiteral("frmAddAddress")});

    // The Options tab is made current before the install clicks.
    window_->SSTab1()->setCurrentIndex(frmConfigure::kOptionsTab);
    click("cmdInstall");
    EXPECT_TRUE(window_->isVisible()) << "a failed installation changes nothing";
    installs = true;
    click("cmdInstall");
    EXPECT_EQ(installations, 2);
    // window_ is checked before use, because the window may already be deleted once it closes.
    EXPECT_FALSE(window_ && window_->isVisible()) << "the window closes";
    EXPECT_EQ(opened.last(), QStringLiteral("frmDataTable")) << "and the Budgets Explorer opens";
    EXPECT_TRUE(ui->asked().empty());
}

TEST_F(ConfigureWindow, ShowConfigureKeepsOneWindowAndItsModalFormReturnsWhenClosed) {
    testsupport::ScopedScriptedUi ui;
    // The first call loads the window on the Users tab.
    ASSERT_TRUE(admin::ShowConfigure(nullptr, frmConfigure::kUsersTab));
    window_ = frmConfigure::loaded();
    ASSERT_TRUE(window_);
    QWidget other;
    // Another widget is made the active form, so a return to the configure window is visible.
    core::gOptions->ActiveForm = &other;
    // A second call reuses the loaded window, switches its tab and registers it as the active form
    // again.
    ASSERT_TRUE(admin::ShowConfigure(nullptr, frmConfigure::kFolderNamesTab));
    EXPECT_EQ(frmConfigure::loaded(), window_.data());
    EXPECT_EQ(window_->SSTab1()->currentIndex(), frmConfigure::kFolderNamesTab);
    EXPECT_EQ(core::gOptions->ActiveForm.data(), window_.data()) << "a tab change registers the window";

    // The zero-time timer runs inside the modal call's event loop and closes the window there.
    // Using window_ as context drops the call if the window is already gone.
    QTimer::singleShot(0, window_, [this] { window_->close(); });
    admin::ShowConfigureModal(nullptr, frmConfigure::kMessagesTab);
    EXPECT_FALSE(window_) << "returned once the window had closed";
    // The tab the modal call opened, kMessagesTab, is what the window stored when closing, as "4".
    EXPECT_EQ(setting("Runtime", "SetConfigTab"), QStringLiteral("4"));
}

} // namespace
