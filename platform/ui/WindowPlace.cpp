// See WindowPlace.h.
#include "platform/ui/WindowPlace.h"

#include "platform/ui/Twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace platform::ui {

namespace {

// Where a place relative to the owner is counted from: the top-left corner of its client area,
// below a main window's menus and toolbars.
QPoint clientOrigin(const QWidget& owner) {
    if (const auto* main = qobject_cast<const QMainWindow*>(&owner); main && main->centralWidget())
        return main->centralWidget()->mapToGlobal(QPoint(0, 0));
    return owner.geometry().topLeft();
}

QScreen* screenOf(const QWidget& window) {
    if (QScreen* screen = QGuiApplication::screenAt(window.frameGeometry().center()))
        return screen;
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

// Places the window again once it is first shown: only then does a window manager's frame have
// its size. Once at the first turn of the event loop after the show, and once more a moment
// later, when a window manager that frames the window after mapping it has done so.
class PlaceAgainOnShow : public QObject {
public:
    PlaceAgainOnShow(QWidget& window, std::function<void(QWidget&)> place)
        : QObject(&window)
        , place_(std::move(place)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            window->removeEventFilter(this);
            const auto place = place_;
            QTimer::singleShot(0, window, [window, place] { place(*window); });
            QTimer::singleShot(kFramedMs, window, [window, place] { place(*window); });
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kFramedMs = 150;
    std::function<void(QWidget&)> place_;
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

} // namespace

void placeOnOwner(QWidget& window, const QRect& twips, QWidget* owner) {
    if (!owner && window.parentWidget())
        owner = window.parentWidget()->window();
    const QRect place = Twips::rect(twips.x(), twips.y(), twips.width(), twips.height());
    QPoint origin;
    // A window put at its owner's very corner would cover the owner's menus: it starts at the
    // client area instead. Any other place is counted from the owner's corner, as stated.
    if (owner)
        origin =
            place.topLeft().isNull() ? clientOrigin(*owner->window()) : owner->window()->geometry().topLeft();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        origin = screen->availableGeometry().topLeft();
    window.resize(place.size());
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
