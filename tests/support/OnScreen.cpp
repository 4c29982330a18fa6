// See OnScreen.h.
#include "support/OnScreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr int kStartMs = 20000;

// Which of the process's channels the session reads; the other goes nowhere.
enum class Read { Output, Errors };

std::unique_ptr<QProcess> startInGroup(const QString& program, const QStringList& args,
                                       const QProcessEnvironment& environment, Read read) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    if (read == Read::Output)
        process->setStandardErrorFile(QProcess::nullDevice());
    else
        process->setStandardOutputFile(QProcess::nullDevice());
    process->setChildProcessModifier([] { ::setpgid(0, 0); });
    process->start(program, args);
    if (!process->waitForStarted())
        return nullptr;
    return process;
}

// Stops the process and everything it started: SIGTERM, then SIGKILL after a grace period.
void stop(std::unique_ptr<QProcess>& process) {
    if (!process)
        return;
    const auto group = static_cast<pid_t>(process->processId());
    if (group > 0) {
        ::kill(-group, SIGTERM);
        if (!process->waitForFinished(5000)) {
            ::kill(-group, SIGKILL);
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kStartMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The display number the server chose and wrote on its standard output, or -1. The server picks
// it by taking the display's lock, so two tests starting servers side by side never share one.
int chosenDisplay(QProcess& server) {
    QByteArray said;
    const bool told = waitFor([&] {
        server.waitForReadyRead(50);
        said += server.readAllStandardOutput();
        return said.contains('\n') || server.state() == QProcess::NotRunning;
    });
    bool number = false;
    const int display = said.trimmed().toInt(&number);
    return told && number ? display : -1;
}

} // namespace

OnScreenSession::OnScreenSession(QSize screen) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    server_ = startInGroup(QStringLiteral("Xvfb"),
                           {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"),
                            QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                           environment, Read::Output);
    const int number = server_ ? chosenDisplay(*server_) : -1;
    if (number < 0) {
        problem_ = QStringLiteral("Xvfb did not start");
        return;
    }
    display_ = QStringLiteral(":%1").arg(number);
    environment.insert(QStringLiteral("DISPLAY"), display_);
    // A window manager that gave up at once (seen now and then on a loaded machine) is started
    // again; what it said is kept for the failure's text.
    QString said;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (startWindowManager(environment))
            return;
        if (windowManager_) {
            windowManager_->waitForFinished(100);
            said += QString::fromLocal8Bit(windowManager_->readAllStandardError());
        }
        stop(windowManager_);
    }
    problem_ = QStringLiteral("openbox did not start on %1: %2").arg(display_, said.trimmed());
}

bool OnScreenSession::startWindowManager(const QProcessEnvironment& environment) {
    windowManager_ = startInGroup(QStringLiteral("openbox"), {}, environment, Read::Errors);
    // The window manager is up once it has named itself on the root window.
    return windowManager_ && waitFor([&] {
               if (windowManager_->state() == QProcess::NotRunning)
                   return true; // gave up: no use waiting
               QProcess look;
               look.setProcessEnvironment(environment);
               look.start(QStringLiteral("xprop"),
                          {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
               return look.waitForFinished(5000) && look.exitCode() == 0 &&
                      look.readAllStandardOutput().contains("window id");
           }) &&
           windowManager_->state() != QProcess::NotRunning;
}

OnScreenSession::~OnScreenSession() {
    stop(windowManager_);
    stop(server_);
}

ProgramResult OnScreenSession::runCases(const QString& filter, int timeoutMs) const {
    const QByteArray previousDisplay = qgetenv("DISPLAY");
    const QByteArray previousPlatform = qgetenv("QT_QPA_PLATFORM");
    qputenv("DISPLAY", display_.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("LUMIVANE_ON_SCREEN", "1");
    ProgramResult result = runProgram(QCoreApplication::applicationFilePath(),
                                      {QStringLiteral("--gtest_filter=") + filter}, timeoutMs);
    qunsetenv("LUMIVANE_ON_SCREEN");
    qputenv("QT_QPA_PLATFORM", previousPlatform);
    if (previousDisplay.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", previousDisplay);
    return result;
}

bool onScreen() {
    return qEnvironmentVariable("LUMIVANE_ON_SCREEN") == QLatin1String("1");
}

void expectCasesPassOnScreen(const QString& filter, int count) {
    OnScreenSession session;
    ASSERT_TRUE(session.ready()) << session.problem().toStdString();
    const ProgramResult child = session.runCases(filter);
    EXPECT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.out.toStdString() << child.err.toStdString();
    EXPECT_FALSE(child.out.contains(QStringLiteral("[  SKIPPED ]"))) << child.out.toStdString();
    const QString passed = count == 1 ? QStringLiteral("[  PASSED  ] 1 test.")
                                      : QStringLiteral("[  PASSED  ] %1 tests.").arg(count);
    EXPECT_TRUE(child.out.contains(passed)) << child.out.toStdString();
}

void saveScreen(const QWidget& on, const QString& name) {
    const QString folder = qEnvironmentVariable("LUMIDESK_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(on.screen()->grabWindow(0).save(folder + u'/' + name));
}

} // namespace testsupport
