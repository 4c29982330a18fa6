// See WindowPlace.h.
#include "platform/ui/WindowPlace.h"

#include "platform/ui/MenuHost.h"
#include "platform/ui/Twips.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <optional>
#include <xcb/xcb.h>

namespace platform::ui {

namespace {

QScreen* screenOf(const QWidget& window) {
    if (QScreen* screen = QGuiApplication::screenAt(window.frameGeometry().center()))
        return screen;
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

// How far the window manager's frame reaches past the window on each side; none while it reads
// as a single pixel at the window's corner (a window manager framing the window just shown).
std::optional<QMargins> frameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    if (frame.width() < client.width() || frame.height() < client.height())
        return std::nullopt;
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// Places the window again once it is first shown: only then does a window manager's frame have
// its size. Once at the first turn of the event loop after the show, and again whenever the frame
// the window manager gives it differs from the one it was placed with (the window manager frames
// it after mapping it, in steps, however long it takes): it moves or resizes the window then. A
// move by the user keeps the frame, so the window stays where the user put it. Until the window
// is hidden.
class PlaceAgainOnShow : public QObject, public QAbstractNativeEventFilter {
public:
    PlaceAgainOnShow(QWidget& window, std::function<void(QWidget&)> place)
        : QObject(&window)
        , window_(window)
        , place_(std::move(place)) {
        window.installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~PlaceAgainOnShow() override {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }
    PlaceAgainOnShow(const PlaceAgainOnShow&) = delete;
    PlaceAgainOnShow& operator=(const PlaceAgainOnShow&) = delete;

    // On X the window manager sets the frame's extents as a property of the window, and a frame
    // that grows where the window does not move (at its bottom) comes with no move or resize:
    // a change of the window's properties is looked at too, once Qt has taken it in.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !placedWith_)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            static_cast<const xcb_property_notify_event_t*>(message)->window == window_.internalWinId())
            QTimer::singleShot(0, this, [this] { placeAgainIfReframed(); });
        return false;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            QTimer::singleShot(0, this, [this] { placeAgain(); });
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && placedWith_) {
            placeAgainIfReframed();
        } else if (event->type() == QEvent::Hide && shown_) {
            window_.removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    void placeAgainIfReframed() {
        // A window the user maximised has the frame the window manager gives it there.
        if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            return;
        // While the frame is not known, a window that sized itself since (a box fitting its text)
        // is placed again by its own size: no user can have resized a window not framed yet.
        const std::optional<QMargins> margins = frameMargins(window_);
        if (margins ? margins != placedWith_ : window_.size() != placedSize_)
            placeAgain();
    }

    void placeAgain() {
        if (placing_)
            return; // a move of its own comes back as an event while it places
        placing_ = true;
        place_(window_);
        placing_ = false;
        placedWith_ = frameMargins(window_).value_or(QMargins());
        placedSize_ = window_.size();
    }

    QWidget& window_;
    std::function<void(QWidget&)> place_;
    bool shown_ = false;
    bool placing_ = false;
    std::optional<QMargins> placedWith_; // the frame of the last placement, once placed
    QSize placedSize_;                   // and the window's size then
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
