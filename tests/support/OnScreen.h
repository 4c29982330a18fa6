// A real X display for the tests that look at windows as a person sees them: an Xvfb server on a
// display of its own with the openbox window manager on it, both stopped (with their process
// groups) when the session ends. The checks run in a child: this test program itself, started on
// that display with QT_QPA_PLATFORM=xcb and LUMIVANE_ON_SCREEN=1, so that the child's windows are
// real X windows framed and stacked by the window manager. Cases meant for the child belong to a
// suite whose name ends in "OnScreen": ctest does not list them (they would only skip), and run
// elsewhere they skip themselves (onScreen() is false there).
//
// Nothing here waits for a number of seconds: the session waits for the server to name its display
// and for the window manager to name itself on the root window, and in the child the checks read
// what the window manager did from the X server (a window's frame extents, the stacking order, the
// active window) and wait for it to happen -- the event: a check that holds passes at once, and
// only one that never holds waits the whole kWindowManagerWaitMs, which a loaded machine never
// needs. The server never resets (a server that resets when its last client leaves drops a window
// manager that connects at that moment).
#pragma once

#include "support/ChildProcess.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QProcess;
class QProcessEnvironment;
class QWidget;
struct xcb_connection_t;

namespace testsupport {

class OnScreenSession {
public:
    explicit OnScreenSession(QSize screen = {1024, 768});
    ~OnScreenSession();
    OnScreenSession(const OnScreenSession&) = delete;
    OnScreenSession& operator=(const OnScreenSession&) = delete;

    // The display and its window manager are up; otherwise why not.
    bool ready() const { return problem_.isEmpty(); }
    const QString& problem() const { return problem_; }

    // Runs this test program's cases that match the filter on the display.
    ProgramResult runCases(const QString& filter, int timeoutMs = kHangGuardMs) const;

private:
    bool startWindowManager(const QProcessEnvironment& environment, xcb_connection_t* display);

    QString display_;
    QString problem_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> windowManager_;
};

// True in the child that OnScreenSession::runCases started.
bool onScreen();

// Runs this test program's cases that match the filter in a child on a display of its own (of the
// screen size given) and expects exactly `count` of them to run and pass there (none skipped).
void expectCasesPassOnScreen(const QString& filter, int count, QSize screen = {1024, 768});

// The longest a check waits for the window manager: it bounds a hang only.
inline constexpr int kWindowManagerWaitMs = 30000;

// In the child, from here on. Lets events through until check() succeeds, at most
// kWindowManagerWaitMs; its last result.
::testing::AssertionResult eventually(const std::function<::testing::AssertionResult()>& check);

// The window's frame as the window manager drew it (the window's place and size widened by the
// frame extents it set); the window alone while it is not framed.
QRect frameOnScreen(const QWidget& window);

// The client windows as the window manager stacks them, bottom first; the active one (0: none).
QList<quint64> stackingOrder();
quint64 activeWindowId();

// Activates and raises the window as a click on it would, and waits until the window manager has
// made it the active window and raised it (nothing lies above it but the windows it owns).
::testing::AssertionResult activateAsAClick(QWidget& window);

// The checks, for eventually() and EXPECT_TRUE: the window is the active one; it is framed and its
// frame lies wholly in its screen's available area; its frame's centre lies within a tenth of the
// owner's size from the owner's; upper is stacked above lower.
::testing::AssertionResult isActive(const QWidget& window);
::testing::AssertionResult liesOnScreen(const QWidget& window);
::testing::AssertionResult centredOn(const QWidget& window, const QWidget& owner);
::testing::AssertionResult stackedAbove(const QWidget& upper, const QWidget& lower);

// Saves the whole screen the widget is on as <LUMIDESK_SCREENSHOT_DIR>/<name>, to look at; nothing
// when that variable is not set.
void saveScreen(const QWidget& on, const QString& name);

} // namespace testsupport
