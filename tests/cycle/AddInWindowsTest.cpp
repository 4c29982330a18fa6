// The add-in's windows where the administrator looks, in Lumisheet with the real add-in: Run
// Budget, Build Budget and the Sync dialog open over Lumisheet's window wherever that window
// stands, and Run Budget's File tab lists the workbooks without the placeholder row. And what
// Build Budget does while a run of the desktop program works on the database: its Assign User
// Files tab shows without bringing the register in step, and an edit of its Create User Files
// grid is refused and shows the value stored.
//
// With LUMIDESK_SCREENSHOT_DIR set, the screen is saved (run under Xvfb with the xcb platform to
// see the windows as they stand): addin-windows-over-lumisheet.png, addin-run-file-tab.png,
// addin-build-during-run-create.png and addin-build-during-run-assign.png.
#include "AddInCycleFixture.h"
#include "core/RunGuard.h"
#include "platform/sys/PlaceholderRow.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

using namespace cycletest;

// The Folder Name column of Build Budget's Create User Files grid.
constexpr int kFolderColumn = 2;

class AddInWindows : public AddInCycleFixture {
protected:
    void SetUp() override {
        AddInCycleFixture::SetUp();
        configureWithoutMail();
        // Lumisheet stands away from the screen's corner.
        window_->move(180, 140);
        QCoreApplication::processEvents();
    }

    // The whole screen, where the platform can grab it (Xvfb); a window's own picture otherwise.
    static void saveScreen(QWidget& window, const QString& name) {
        const QString folder = qEnvironmentVariable("LUMIDESK_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QCoreApplication::processEvents();
        QScreen* screen = QGuiApplication::primaryScreen();
        if (QGuiApplication::platformName() == QLatin1String("xcb") && screen)
            screen->grabWindow(0).save(folder + u'/' + name + QStringLiteral(".png"));
        else
            testsupport::saveScreenshot(window, name);
    }

    // The window's frame begins on Lumisheet's window, at the offset the add-in's dialogs take
    // (232, 120 pixels), moved only as far as keeping it inside the screen takes.
    void expectOverLumisheet(QWidget& dialog) {
        const QRect lumisheet = window_->frameGeometry();
        const QRect frame = dialog.frameGeometry();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint wanted = window_->geometry().topLeft() + QPoint(232, 120);
        const QPoint inside(std::min(wanted.x(), screen.right() + 1 - frame.width()),
                            std::min(wanted.y(), screen.bottom() + 1 - frame.height()));
        EXPECT_TRUE(lumisheet.contains(frame.topLeft()))
            << dialog.objectName().toStdString() << " at " << frame.x() << "," << frame.y()
            << "; Lumisheet at " << lumisheet.x() << "," << lumisheet.y();
        // (Before it is shown the window is kept inside by its size, its frame not known yet.)
        const int margins = frame.width() - dialog.width();
        EXPECT_LE(std::abs(frame.x() - inside.x()), margins) << dialog.objectName().toStdString();
        EXPECT_EQ(frame.y(), inside.y()) << dialog.objectName().toStdString();
    }
};

TEST_F(AddInWindows, RunBudgetBuildBudgetAndSyncOpenOverLumisheetsWindow) {
    ASSERT_NE(registerAndCut(), nullptr);
    ui().acceptUnscriptedMessages();
    QWidget& build = addInDialog("mnuBuildBudget", "frmBuild");
    expectOverLumisheet(build);
    control<QPushButton>(build, "cmdSyncdb2ws").click();
    QWidget* sync = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        sync = top->objectName() == QLatin1String("frmSync") && top->isVisible() ? top : sync;
    ASSERT_NE(sync, nullptr);
    expectOverLumisheet(*sync);
    saveScreen(*sync, QStringLiteral("addin-sync-over-lumisheet"));
    sync->close();

    QWidget& run = runBudget();
    expectOverLumisheet(run);
    saveScreen(run, QStringLiteral("addin-windows-over-lumisheet"));
    control<QTabWidget>(run, "SSTab1").setCurrentIndex(3);
    auto& views = control<platform::ui::DataGrid>(run, "dtTopDown");
    EXPECT_EQ(column(views, 0), QStringList{"Plan.xlsx"}) << "no placeholder row heads the File tab";
    for (const char* view : {"Projects", "Templates", "User Files"}) {
        control<platform::ui::ComboList>(run, "cbxViews").setText(QString::fromLatin1(view));
        EXPECT_FALSE(column(views, 0).contains(platform::sys::kPlaceholderText)) << view;
    }
    control<platform::ui::ComboList>(run, "cbxViews").setText(QStringLiteral("Workbooks"));
    saveScreen(run, QStringLiteral("addin-run-file-tab"));
}

TEST_F(AddInWindows, BuildBudgetWritesNothingWhileARunOfTheDesktopWorks) {
    ASSERT_NE(registerAndCut(), nullptr);
    ui().acceptUnscriptedMessages();
    QWidget& build = addInDialog("mnuBuildBudget", "frmBuild");
    {
        const core::RunGuard::Token run(QStringLiteral("the update run of the budget 'Plan'"));
        // A user file's register row gone: the register sync would make it again.
        execute("DELETE FROM UserFileTablesData WHERE User_Filename = 'Costs.xlsx'");
        const QStringList register_ = rows("SELECT User_Filename, Users FROM UserFileTablesData");
        const QStringList sheets = rows("SELECT Worksheet_Name, Select_By_User, Folder_Name FROM Worksheets");
        control<QTabWidget>(build, "SSTab1").setCurrentIndex(kCreateUserFilesTab);
        auto& grid = control<platform::ui::EditGrid>(build, "dtCUF");
        const int sales = static_cast<int>(column(grid, 1).indexOf(QStringLiteral("Sales")));
        ASSERT_GE(sales, 0);
        ui().clear();
        grid.editCell(sales, kFolderColumn, QStringLiteral("Sou"));
        grid.editCell(sales, 0, 0);
        // The run's token is held by the test's own copy of the core, in the add-in's process: its
        // program is named as the other one on the database.
        ASSERT_EQ(ui().messageTexts().size(), 2);
        for (const QString& text : ui().messageTexts())
            EXPECT_TRUE(text.endsWith(" is running the update run of the budget 'Plan'. " +
                                      core::RunGuard::kRefusedText))
                << text.toStdString();
        EXPECT_EQ(grid.cellText(sales, kFolderColumn), "North") << "the cell shows the value stored";
        EXPECT_EQ(grid.cellValue(sales, 0).toInt(), 1);
        saveScreen(build, QStringLiteral("addin-build-during-run-create"));

        ui().clear();
        control<QTabWidget>(build, "SSTab1").setCurrentIndex(kAssignUserFilesTab);
        EXPECT_TRUE(ui().asked().empty()) << ui().messageTexts().join(u'|').toStdString();
        saveScreen(build, QStringLiteral("addin-build-during-run-assign"));
        EXPECT_EQ(rows("SELECT User_Filename, Users FROM UserFileTablesData"), register_);
        EXPECT_EQ(rows("SELECT Worksheet_Name, Select_By_User, Folder_Name FROM Worksheets"), sheets);
    }
    // After the run the tab brings the register in step again.
    control<QTabWidget>(build, "SSTab1").setCurrentIndex(kCreateUserFilesTab);
    control<QTabWidget>(build, "SSTab1").setCurrentIndex(kAssignUserFilesTab);
    EXPECT_EQ(rows("SELECT User_Filename FROM UserFileTablesData WHERE Budget_Name = 'Plan' ORDER BY "
                   "User_Filename"),
              (QStringList{"Costs.xlsx", "Sales.xlsx"}));
}

// The change mode chosen in Run Budget (the add-in's) and in the Budgets Explorer (the desktop
// program's, here in the same process with its own copy of the routines) stays when the window
// is closed and opened again, for as long as the program runs.
TEST_F(AddInWindows, TheChangeModeChosenStaysWhileTheProgramRuns) {
    ASSERT_NE(registerAndCut(), nullptr);
    ui().acceptUnscriptedMessages();
    QWidget& run = runBudget();
    control<platform::ui::ComboList>(run, "cbxChgeDataMode").setText(workbooks::kPreviewChanges);
    run.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(control<platform::ui::ComboList>(runBudget(), "cbxChgeDataMode").text(),
              workbooks::kPreviewChanges);

    core::gOptions->BudgetNameContext = kBudget;
    auto explorer = std::make_unique<lumidesk::frmDataTable>();
    EXPECT_EQ(explorer->cbxChgeDataMode()->text(), workbooks::kAcceptChanges) << "the first opening";
    explorer->cbxChgeDataMode()->setText(workbooks::kEditChanges);
    explorer->close();
    explorer = std::make_unique<lumidesk::frmDataTable>();
    EXPECT_EQ(explorer->cbxChgeDataMode()->text(), workbooks::kEditChanges);
    explorer->close();
}

} // namespace
