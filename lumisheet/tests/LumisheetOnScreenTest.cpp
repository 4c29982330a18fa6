// Lumisheet's window on a real screen under a window manager (Xvfb with openbox, started by the
// test): wherever the window manager puts it at its first start, on a screen lower than the
// window's first size, its frame lies wholly on the screen. With LUMIDESK_SCREENSHOT_DIR set, the
// screen is saved there to look at.
#include "lumisheet/MainWindow.h"
#include "platform/sheet/Application.h"
#include "support/OnScreen.h"

#include <gtest/gtest.h>

namespace {

TEST(LumisheetPlacement, UnderAWindowManager) {
    if (testsupport::onScreen())
        GTEST_SKIP() << "the child runs the cases themselves";
    testsupport::expectCasesPassOnScreen(QStringLiteral("LumisheetOnScreen.*"), 1, {1024, 700});
}

TEST(LumisheetOnScreen, TheWindowLiesWhollyOnTheScreen) {
    if (!testsupport::onScreen())
        GTEST_SKIP() << "run on a real display by LumisheetPlacement.UnderAWindowManager";
    platform::sheet::Application app;
    lumisheet::MainWindow window(app, nullptr);
    window.show();
    EXPECT_TRUE(testsupport::eventually([&] { return testsupport::liesOnScreen(window); }));
    testsupport::saveScreen(window, QStringLiteral("placement-lumisheet.png"));
}

} // namespace
