// See StatusLine.h.
#include "platform/ui/StatusLine.h"

#include "platform/ui/MenuHost.h"
#include "platform/ui/Ui.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>

namespace platform::ui {

namespace {

// An invisible place where a wrapped line may break.
constexpr QChar kBreak(0x200B);

QString& lastLine() {
    static QString line;
    return line;
}

QLabel* ownStatusLabel(QWidget* from) {
    return from ? from->window()->findChild<QLabel*>(kStatusLabelName) : nullptr;
}

// A click on the place of the line shows the whole line in a box, to read it at leisure.
class WholeLineOnClick final : public QObject {
public:
    using QObject::QObject;

    static void watch(QWidget* place) {
        if (!place->findChild<WholeLineOnClick*>(kWatcherName, Qt::FindDirectChildrenOnly)) {
            auto* watcher = new WholeLineOnClick(place);
            watcher->setObjectName(kWatcherName);
            place->installEventFilter(watcher);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        const QString shown = static_cast<QWidget*>(watched)->toolTip();
        if (shown.isEmpty())
            return false;
        Message message{shown, QStringLiteral("Status"), Buttons::Ok, Icon::Information};
        message.plainText = true;
        ui().message(message);
        return true;
    }

private:
    static inline const QString kWatcherName = QStringLiteral("wholeStatusLine");
};

// Keeps the label of the line as tall as its text wrapped at the label's width: the status bar
// grows by the lines a long text takes, so the line is read whole where it is.
class TallAsItsText final : public QObject {
public:
    using QObject::QObject;

    static void fit(QLabel& line) {
        // A label's height for a width is never below its minimum: the minimum kept for the text
        // before is let go first.
        const int before = line.minimumHeight();
        line.setMinimumHeight(0);
        const int needed = line.heightForWidth(line.width());
        line.setMinimumHeight(needed > 0 ? needed : before);
        // The main window keeps its status bar as high as it last laid it out, however its line
        // shrinks: the bar is given its height once it has laid out the line again.
        if (auto* bar = qobject_cast<QStatusBar*>(line.parentWidget()))
            QTimer::singleShot(0, bar, [bar] {
                const int height = bar->heightForWidth(bar->width());
                if (height > 0 && (bar->minimumHeight() != height || bar->maximumHeight() != height))
                    bar->setFixedHeight(height);
            });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            fit(*static_cast<QLabel*>(watched));
        return false;
    }
};

// The label of the line in the host's status bar, made at the first line: a widget of the bar,
// not a message of it, so that a menu's tip shown meanwhile does not take it away. It never
// widens the window: a long line wraps at the window's edge (and is read whole at a click, too).
QLabel* hostLine(QMainWindow& host) {
    QStatusBar* bar = host.statusBar();
    if (auto* line = bar->findChild<QLabel*>(kStatusLineName))
        return line;
    auto* line = new QLabel(bar);
    line->setObjectName(kStatusLineName);
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->setWordWrap(true);
    line->installEventFilter(new TallAsItsText(line));
    bar->addWidget(line, 1);
    WholeLineOnClick::watch(line);
    return line;
}

} // namespace

QString shownStatusLine(QWidget* window) {
    if (QLabel* label = ownStatusLabel(window))
        return label->text();
    auto* host = qobject_cast<QMainWindow*>(window);
    QLabel* line = host ? host->statusBar()->findChild<QLabel*>(kStatusLineName) : nullptr;
    return line ? QString(line->text()).remove(kBreak) : QString();
}

void showStatusLine(QWidget* from, const QString& text) {
    lastLine() = text;
    if (QLabel* label = ownStatusLabel(from)) {
        // The dialog's own line wraps, so that it is read whole where it is.
        label->setWordWrap(true);
        label->setText(text);
        label->setToolTip(text);
        WholeLineOnClick::watch(label);
        return;
    }
    if (auto* host = qobject_cast<QMainWindow*>(menuHost())) {
        QLabel* line = hostLine(*host);
        // A path longer than the window is wide may wrap after any of its slashes, too.
        line->setText(QString(text).replace(u'/', QStringLiteral("/") + kBreak));
        line->setToolTip(text);
        TallAsItsText::fit(*line);
    }
}

QString lastStatusLine() {
    return lastLine();
}

QString countOf(int count, const QString& one, const QString& many) {
    if (count == 0)
        return QStringLiteral("no ") + many;
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

} // namespace platform::ui
