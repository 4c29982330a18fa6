// See StatusLine.h.
#include "platform/ui/StatusLine.h"

#include "platform/ui/MenuHost.h"
#include "platform/ui/Ui.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>

namespace platform::ui {

namespace {

QString& lastLine() {
    static QString line;
    return line;
}

QLabel* ownStatusLabel(QWidget* from) {
    return from ? from->window()->findChild<QLabel*>(kStatusLabelName) : nullptr;
}

// A click on the place of the line shows the whole line in a box: a status bar cuts a long one
// at the window's edge.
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

// The label of the line in the host's status bar, made at the first line: a widget of the bar,
// not a message of it, so that a menu's tip shown meanwhile does not take it away. It never
// widens the window: a long line is cut at the window's edge and read whole at a click.
QLabel* hostLine(QMainWindow& host) {
    QStatusBar* bar = host.statusBar();
    if (auto* line = bar->findChild<QLabel*>(kStatusLineName))
        return line;
    auto* line = new QLabel(bar);
    line->setObjectName(kStatusLineName);
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
    return line ? line->text() : QString();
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
        line->setText(text);
        line->setToolTip(text);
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
