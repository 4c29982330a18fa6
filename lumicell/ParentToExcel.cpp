// See ParentToExcel.h.
#include "lumicell/ParentToExcel.h"

#include "lumicell/AddIn.h"
#include "platform/sheet/Application.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowPlace.h"

#include <QEvent>
#include <QPointer>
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

} // namespace

QWidget* ExcelWindow() {
    platform::sheet::Application* app = gXLApp();
    return app ? qobject_cast<QWidget*>(app->mainWindow()) : nullptr;
}

void ParentToExcel(QWidget& window) {
    QWidget* owner = ExcelWindow();
    if (!owner)
        return;
    // An owned window, which the window manager keeps above the main window (a click on a
    // workbook's tab, to re-target Run Budget, raises the main window).
    if (window.parentWidget() != owner)
        window.setParent(owner, platform::ui::ownedWindowFlags(owner));
    if (!window.isVisible() && !window.findChild<QObject*>(kPlacerName, Qt::FindDirectChildrenOnly))
        new PlaceOverOwnerOnShow(window, *owner);
}

} // namespace lumicell
