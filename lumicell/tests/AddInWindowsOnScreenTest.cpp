// The add-in's Run Budget and Build Budget dialogs on a real screen under a window manager (Xvfb
// with openbox, started by the test): they open over the spreadsheet program's window, wholly on
// its screen, and stay above it when the program's window is clicked (as a person clicks a
// workbook's tab to re-target Run Budget). The stacking is the window manager's, read from the
// root window, and every check waits for the window manager's event. With LUMIDESK_SCREENSHOT_DIR
// set, each case saves the whole screen there.
#include "AddInFixture.h"
#include "lumicell/AddIn.h"
#include "platform/ui/LoadedWindows.h"
#include "support/OnScreen.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(AddInWindowPlacement, UnderAWindowManager) {
    if (testsupport::onScreen())
        GTEST_SKIP() << "the child runs the cases themselves";
    testsupport::expectCasesPassOnScreen(QStringLiteral("AddInWindowsOnScreen.*"), 1);
}

class AddInWindowsOnScreen : public lumicelltest::AddInFixture {
protected:
    void SetUp() override {
        AddInFixture::SetUp();
        if (!testsupport::onScreen())
            GTEST_SKIP() << "run on a real display by AddInWindowPlacement.UnderAWindowManager";
    }

    // The window's frame lies on the owner's screen, its centre over the owner's frame.
    static ::testing::AssertionResult overOwner(const QWidget& window, const QWidget& owner) {
        if (::testing::AssertionResult onScreen = testsupport::liesOnScreen(window); !onScreen)
            return onScreen;
        if (!testsupport::frameOnScreen(owner).contains(testsupport::frameOnScreen(window).center()))
            return ::testing::AssertionFailure()
                   << window.objectName().toStdString() << " lies outside the spreadsheet program's window";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(AddInWindowsOnScreen, RunBudgetAndBuildBudgetStayAboveTheProgramsWindow) {
    using testsupport::eventually;
    host_.setObjectName(QStringLiteral("spreadsheet program"));
    host_.setGeometry(40, 40, 940, 680);
    host_.show();
    ASSERT_TRUE(eventually([this] { return testsupport::liesOnScreen(host_); }));
    startAddIn();
    ui_->acceptUnscriptedMessages();
    for (const bool run : {true, false}) {
        SCOPED_TRACE(run ? "Run Budget" : "Build Budget");
        if (run)
            lumicell::RunBudget();
        else
            lumicell::BuildBudget();
        QWidget* dialog =
            platform::ui::LoadedWindows::find(run ? lumicell::kRunBudgetForm : lumicell::kBuildBudgetForm);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(eventually([&] { return overOwner(*dialog, host_); }));
        EXPECT_TRUE(eventually([&] { return testsupport::stackedAbove(*dialog, host_); }));
        // A click on the program's window, as on a workbook's tab.
        QTest::mouseClick(&host_, Qt::LeftButton, {}, QPoint(20, host_.height() - 20));
        ASSERT_TRUE(testsupport::activateAsAClick(host_));
        EXPECT_TRUE(eventually([&] { return testsupport::stackedAbove(*dialog, host_); }));
        testsupport::saveScreen(host_, run ? QStringLiteral("placement-run-budget.png")
                                           : QStringLiteral("placement-build-budget.png"));
        dialog->close();
    }
}

} // namespace
