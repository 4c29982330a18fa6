// See ParentToExcel.h.
#include "lumicell/ParentToExcel.h"

#include "lumicell/AddIn.h"
#include "platform/sheet/Application.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowPlace.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace lumicell {

namespace {

const QString kPlacerName = QStringLiteral("placeOverOwnerOnShow");

// Places the window over its owner the first time it is shown, unless it was placed (moved)
// before; then lets go.
class PlaceOverOwnerOnShow : public QObject {
public:
    PlaceOverOwnerOnShow(QWidget& window, QWidget& owner)
        : QObject(&window)
        , owner_(&owner) {
        setObjectName(kPlacerName);
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return QObject::eventFilter(watched, event);
        auto* window = static_cast<QWidget*>(watched);
        if (owner_ && !window->testAttribute(Qt::WA_Moved)) {
            const QPoint offset(platform::ui::Twips::toPixels(kOwnerOffsetTwips.x()),
                                platform::ui::Twips::toPixels(kOwnerOffsetTwips.y()));
            window->move(owner_->geometry().topLeft() + offset);
            platform::ui::keepInsideScreen(*window);
        }
        window->removeEventFilter(this);
        deleteLater();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> owner_;
};

const QString kKeeperName = QStringLiteral("keepAboveOwner");

// Keeps a shown dialog above its owner: each time the owner is activated (a click on a workbook's
// tab, to re-target Run Budget) the dialog is raised over it again, without taking the focus.
class KeepAboveOwner : public QObject {
public:
    KeepAboveOwner(QWidget& window, QWidget& owner)
        : QObject(&window)
        , window_(&window) {
        setObjectName(kKeeperName);
        owner.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && window_ && window_->isVisible())
            QTimer::singleShot(0, window_, [window = window_] {
                if (window && window->isVisible())
                    window->raise();
            });
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

QWidget* ExcelWindow() {
    platform::sheet::Application* app = gXLApp();
    return app ? qobject_cast<QWidget*>(app->mainWindow()) : nullptr;
}

void ParentToExcel(QWidget& window) {
    QWidget* owner = ExcelWindow();
    if (!owner)
        return;
    // A child keeps its window flags only when they are given again with the new parent.
    if (window.parentWidget() != owner)
        window.setParent(owner, window.windowFlags() | Qt::Window);
    if (!window.findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly))
        new KeepAboveOwner(window, *owner);
    if (!window.isVisible() && !window.findChild<QObject*>(kPlacerName, Qt::FindDirectChildrenOnly))
        new PlaceOverOwnerOnShow(window, *owner);
}

} // namespace lumicell
