// See OnScreen.h. The window manager's state is read from the display itself over X (its own
// connection in the session, the program's own in the child), not through helper programs.
#include "support/OnScreen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace testsupport {

namespace {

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
    if (!process->waitForStarted(kHangGuardMs))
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
            process->waitForFinished(kHangGuardMs);
        }
    }
    process.reset();
}

// Waits until done() holds; false only when it never did (a hang).
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kHangGuardMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The display number the server chose and wrote on its standard output, or -1. The server picks
// it by taking the display's lock, so two tests starting servers side by side never share one,
// and writes it once it accepts connections.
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

// ---------------------------------------------------------------------------------------------
// X requests

template <class Reply> using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atomNamed(xcb_connection_t* x, const char* name) {
    const XReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* x) {
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

// A property of 32-bit values (windows, cardinals) of the window; empty when it has none.
QList<quint32> property32(xcb_connection_t* x, xcb_window_t window, const char* name, xcb_atom_t type) {
    const XReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, atomNamed(x, name), type, 0, 65536),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    return QList<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// The program's own connection to the display (the child runs on the xcb platform).
xcb_connection_t* programsConnection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// A property of 32-bit values of a window of the program's display (of the root window for id 0);
// empty when it is not set.
QList<quint64> propertyValues(quint64 id, const char* property) {
    xcb_connection_t* x = programsConnection();
    if (!x)
        return {};
    QList<quint64> values;
    for (const quint32 value : property32(x, id ? xcb_window_t(id) : rootOf(x), property, XCB_ATOM_ANY))
        values << value;
    return values;
}

// The window that the window is a transient of (0: none).
quint64 transientFor(quint64 id) {
    const QList<quint64> owner = propertyValues(id, "WM_TRANSIENT_FOR");
    return owner.isEmpty() ? 0 : owner.front();
}

// Whether the window manager has raised the window: nothing lies above it but windows it owns
// (its transients, and theirs).
::testing::AssertionResult raisedAboveAllButItsOwn(const QWidget& window) {
    const quint64 raised = quint64(window.winId());
    const QList<quint64> order = stackingOrder();
    for (qsizetype above = order.indexOf(raised) + 1; above > 0 && above < order.size(); ++above) {
        quint64 owner = order.at(above);
        for (int depth = 0; owner && owner != raised && depth < 8; ++depth)
            owner = transientFor(owner);
        if (owner != raised)
            return ::testing::AssertionFailure()
                   << "the window " << order.at(above) << " lies above the raised window";
    }
    return order.contains(raised) ? ::testing::AssertionSuccess()
                                  : ::testing::AssertionFailure() << "the window is not stacked";
}

QString describe(const QRect& frame) {
    return QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

QString nameOf(const QWidget& window) {
    return window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                         : window.objectName();
}

} // namespace

OnScreenSession::OnScreenSession(QSize screen) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    server_ = startInGroup(QStringLiteral("Xvfb"),
                           {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"),
                            QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")},
                           environment, Read::Output);
    const int number = server_ ? chosenDisplay(*server_) : -1;
    if (number < 0) {
        problem_ = server_ ? QStringLiteral("Xvfb ended without naming a display")
                           : QStringLiteral("Xvfb could not be started (package xvfb)");
        return;
    }
    display_ = QStringLiteral(":%1").arg(number);
    environment.insert(QStringLiteral("DISPLAY"), display_);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(
        xcb_connect(display_.toLocal8Bit().constData(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(x.get())) {
        problem_ = QStringLiteral("Xvfb on %1 took no connection").arg(display_);
        return;
    }
    if (startWindowManager(environment, x.get()))
        return;
    QString said;
    if (windowManager_) {
        windowManager_->waitForFinished(kHangGuardMs);
        said = QString::fromLocal8Bit(windowManager_->readAllStandardError()).trimmed();
    }
    stop(windowManager_);
    problem_ = QStringLiteral("openbox did not start on %1: %2").arg(display_, said);
}

bool OnScreenSession::startWindowManager(const QProcessEnvironment& environment, xcb_connection_t* x) {
    windowManager_ = startInGroup(QStringLiteral("openbox"), {}, environment, Read::Errors);
    // The window manager is up once it has named itself on the root window; one that gave up is
    // waited for no longer.
    return windowManager_ && waitFor([&] {
               return windowManager_->state() == QProcess::NotRunning ||
                      !property32(x, rootOf(x), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty();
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

void expectCasesPassOnScreen(const QString& filter, int count, QSize screen) {
    OnScreenSession session(screen);
    ASSERT_TRUE(session.ready()) << session.problem().toStdString();
    const ProgramResult child = session.runCases(filter);
    EXPECT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.out.toStdString() << child.err.toStdString();
    EXPECT_FALSE(child.out.contains(QStringLiteral("[  SKIPPED ]"))) << child.out.toStdString();
    const QString passed = count == 1 ? QStringLiteral("[  PASSED  ] 1 test.")
                                      : QStringLiteral("[  PASSED  ] %1 tests.").arg(count);
    EXPECT_TRUE(child.out.contains(passed)) << child.out.toStdString();
}

::testing::AssertionResult eventually(const std::function<::testing::AssertionResult()>& check) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        ::testing::AssertionResult result = check();
        if (result || clock.elapsed() > kWindowManagerWaitMs)
            return result;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

QRect frameOnScreen(const QWidget& window) {
    // The extents (left, right, top, bottom) are set when the window manager frames the window.
    const QList<quint64> extents = propertyValues(quint64(window.winId()), "_NET_FRAME_EXTENTS");
    if (extents.size() != 4)
        return window.geometry();
    return window.geometry().adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

QList<quint64> stackingOrder() {
    return propertyValues(0, "_NET_CLIENT_LIST_STACKING");
}

quint64 activeWindowId() {
    const QList<quint64> active = propertyValues(0, "_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.front();
}

::testing::AssertionResult isActive(const QWidget& window) {
    const quint64 active = activeWindowId();
    if (active == quint64(window.winId()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << nameOf(window).toStdString() << " is not the active window (" << active << " is)";
}

::testing::AssertionResult activateAsAClick(QWidget& window) {
    // A window shown asks to be activated once it is mapped: that request goes first, or it
    // would take the focus back after the click.
    const ::testing::AssertionResult mapped = eventually([] {
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (shown->isVisible() && shown->windowHandle() && !shown->windowHandle()->isExposed())
                return ::testing::AssertionFailure() << nameOf(*shown).toStdString() << " is not mapped";
        return ::testing::AssertionSuccess();
    });
    if (!mapped)
        return mapped;
    // A click the window manager let go by (its focus moved on meanwhile) is made again, as a
    // person would, every few looks.
    int looks = 0;
    return eventually([&window, &looks] {
        if (looks++ % 10 == 0) {
            window.activateWindow();
            window.raise();
        }
        if (::testing::AssertionResult active = isActive(window); !active)
            return active;
        return raisedAboveAllButItsOwn(window);
    });
}

::testing::AssertionResult liesOnScreen(const QWidget& window) {
    const QRect frame = frameOnScreen(window);
    const QRect available = window.screen()->availableGeometry();
    if (frame == window.geometry())
        return ::testing::AssertionFailure() << nameOf(window).toStdString() << " is not framed yet";
    if (!available.contains(frame))
        return ::testing::AssertionFailure()
               << nameOf(window).toStdString() << "'s frame " << describe(frame).toStdString()
               << " leaves the screen's area " << describe(available).toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult centredOn(const QWidget& window, const QWidget& owner) {
    const QRect frame = frameOnScreen(window);
    const QRect ownerFrame = frameOnScreen(owner);
    const QPoint off = frame.center() - ownerFrame.center();
    if (std::abs(off.x()) > ownerFrame.width() / 10 || std::abs(off.y()) > ownerFrame.height() / 10)
        return ::testing::AssertionFailure()
               << nameOf(window).toStdString() << "'s frame " << describe(frame).toStdString()
               << " is not centred on " << nameOf(owner).toStdString() << "'s "
               << describe(ownerFrame).toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult stackedAbove(const QWidget& upper, const QWidget& lower) {
    const QList<quint64> order = stackingOrder();
    const qsizetype up = order.indexOf(quint64(upper.winId()));
    const qsizetype down = order.indexOf(quint64(lower.winId()));
    if (up < 0 || down < 0)
        return ::testing::AssertionFailure() << (up < 0 ? nameOf(upper) : nameOf(lower)).toStdString()
                                             << " is not a window the window manager stacks";
    if (up < down)
        return ::testing::AssertionFailure()
               << nameOf(upper).toStdString() << " lies behind " << nameOf(lower).toStdString();
    return ::testing::AssertionSuccess();
}

void saveScreen(const QWidget& on, const QString& name) {
    const QString folder = qEnvironmentVariable("LUMIDESK_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Painted now, before the screen is read: a window just shown may not have been yet.
    for (QWidget* shown : QApplication::topLevelWidgets())
        if (shown->isVisible())
            shown->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(on.screen()->grabWindow(0).save(folder + u'/' + name));
}

} // namespace testsupport
