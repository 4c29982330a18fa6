// A real X display for the tests that look at windows as a person sees them: an Xvfb server on a
// display of its own with the openbox window manager on it, both stopped (with their process
// groups) when the session ends. The checks run in a child: this test program itself, started on
// that display with QT_QPA_PLATFORM=xcb and LUMIVANE_ON_SCREEN=1, so that the child's windows are
// real X windows framed and stacked by the window manager. Cases meant for the child skip
// themselves elsewhere (onScreen() is false there).
#pragma once

#include "support/ChildProcess.h"

#include <QSize>
#include <QString>
#include <memory>

class QProcess;
class QProcessEnvironment;
class QWidget;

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
    ProgramResult runCases(const QString& filter, int timeoutMs = 300000) const;

private:
    bool startWindowManager(const QProcessEnvironment& environment);

    QString display_;
    QString problem_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> windowManager_;
};

// True in the child that OnScreenSession::runCases started.
bool onScreen();

// Runs this test program's cases that match the filter in a child on a display of its own and
// expects exactly `count` of them to run and pass there (none skipped).
void expectCasesPassOnScreen(const QString& filter, int count);

// Saves the whole screen the widget is on as <LUMIDESK_SCREENSHOT_DIR>/<name>, to look at; nothing
// when that variable is not set.
void saveScreen(const QWidget& on, const QString& name);

} // namespace testsupport
