// See WindowPlace.h.
#include "platform/ui/WindowPlace.h"

#include "platform/ui/MenuHost.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace platform::ui {

namespace {

QScreen* screenOf(const QWidget& window) {
    if (QScreen* screen = QGuiApplication::screenAt(window.frameGeometry().center()))
        return screen;
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

// True once a window manager has framed the shown window: its frame then surrounds it. Until
// then the frame reads as the window itself, or for a moment as a single pixel at its corner.
bool framed(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    return window.isVisible() && frame != window.geometry() && frame.contains(window.geometry());
}

// Places the window again once it is shown, at the first turn of the event loop after the show,
// and once more after the first event that finds the window framed (the window manager frames a
// window after mapping it): the window moved or resized into its frame, painted, or activated.
// A window no window manager frames keeps the place of its show.
class PlaceAgainOnShow : public QObject {
public:
    PlaceAgainOnShow(QWidget& window, std::function<void(QWidget&)> place)
        : QObject(&window)
        , window_(window)
        , place_(std::move(place)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            shown_ = true;
            placeSoon();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            if (shown_ && framed(window_))
                placeSoon();
            break;
        case QEvent::Hide:
            finish();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // At the next turn of the event loop, never inside the event (a paint, a resize) itself.
    void placeSoon() {
        if (pending_ || finished_)
            return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            if (finished_)
                return;
            if (framed(window_))
                finish(); // the last place: before the move below raises the next event
            place_(window_);
        });
    }

    void finish() {
        if (finished_)
            return;
        finished_ = true;
        window_.removeEventFilter(this);
        deleteLater();
    }

    QWidget& window_;
    std::function<void(QWidget&)> place_;
    bool shown_ = false;
    bool pending_ = false;
    bool finished_ = false;
};

void placeAgainOnShow(QWidget& window, std::function<void(QWidget&)> place) {
    if (!window.isVisible())
        new PlaceAgainOnShow(window, std::move(place));
}

// The frame of a window shown, else its place and size. While a window manager frames a window
// just shown, the frame reads for a moment as a single pixel at the window's corner: the window's
// own place and size stand for it then, or the window would be centred by its corner.
QRect frameOf(const QWidget& window) {
    const QRect frame = window.isVisible() ? window.frameGeometry() : QRect();
    if (frame.width() >= window.width() && frame.height() >= window.height())
        return frame;
    return QRect(window.pos(), window.size());
}

// Makes a window larger than the available area as small as the area, frame included, as far
// as its minimum size allows.
void shrinkToArea(QWidget& window, const QRect& available) {
    const QRect frame = frameOf(window);
    const QSize frameExtra = frame.size() - window.size();
    const QSize most = available.size() - frameExtra;
    const QSize size(std::max(window.minimumWidth(), std::min(window.width(), most.width())),
                     std::max(window.minimumHeight(), std::min(window.height(), most.height())));
    if (size != window.size())
        window.resize(size);
}

} // namespace

Qt::WindowFlags ownedWindowFlags(const QWidget* owner) {
    if (!owner)
        return {};
    // A dialog-type window is a transient of its parent for the window manager; the hints keep
    // the buttons of a window of its own.
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
           Qt::WindowCloseButtonHint;
}

QWidget* dialogOwner() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return menuHost();
}

void placeOnOwner(QWidget& window, const QRect& twips, QWidget* owner) {
    if (!owner && window.parentWidget())
        owner = window.parentWidget()->window();
    const QRect place = Twips::rect(twips.x(), twips.y(), twips.width(), twips.height());
    window.resize(place.size());
    // A window put at the very corner would lie over its owner's menus, or in the screen's
    // corner away from it: it opens centred over its owner instead. Any other place is counted
    // from the owner's corner, as stated.
    if (owner && place.topLeft().isNull()) {
        centreOnOwner(window, owner);
        return;
    }
    QPoint origin;
    if (owner)
        origin = owner->window()->geometry().topLeft();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        origin = screen->availableGeometry().topLeft();
    window.move(origin + place.topLeft());
    keepInsideScreen(window);
}

void centreOnOwner(QWidget& window, QWidget* owner) {
    if (!owner && window.parentWidget())
        owner = window.parentWidget()->window();
    const QPointer<QWidget> shownOver(owner ? owner->window() : nullptr);
    const auto place = [shownOver](QWidget& placed) {
        QPoint centre;
        if (shownOver && shownOver->isVisible())
            centre = shownOver->frameGeometry().center();
        else if (const QScreen* screen = QGuiApplication::primaryScreen())
            centre = screen->availableGeometry().center();
        else
            return;
        placed.move(placed.pos() + (centre - frameOf(placed).center()));
        keepInsideScreen(placed, shownOver);
    };
    place(window);
    placeAgainOnShow(window, place);
}

void keepInsideScreen(QWidget& window, QWidget* owner) {
    const QScreen* screen = owner && owner->isVisible() ? screenOf(*owner->window()) : screenOf(window);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    shrinkToArea(window, available);
    const QRect frame = frameOf(window);
    // The top-left corner wins where the window is larger than the area.
    const int x =
        std::max(available.left(), std::min(frame.x(), available.x() + available.width() - frame.width()));
    const int y =
        std::max(available.top(), std::min(frame.y(), available.y() + available.height() - frame.height()));
    if (QPoint(x, y) != frame.topLeft())
        window.move(x, y);
    const QPointer<QWidget> screenOwner(owner);
    placeAgainOnShow(window, [screenOwner](QWidget& shown) { keepInsideScreen(shown, screenOwner); });
}

} // namespace platform::ui
