// Where the window layer puts a window and what keeps it over its owner, without a window manager
// (the offscreen screen): an owned window is a transient of its owner, with its buttons; a window
// the design puts at the corner is centred over its owner, any other place counts from the owner's
// corner; a window larger than the screen is made as small as the screen, as far as its minimum
// size allows. The tests on a real display (lumidesk's, lumicell's) see the window manager keep
// such windows above their owners.
#include "platform/ui/WindowPlace.h"

#include "platform/ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using platform::ui::Twips;

QRect screenArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(WindowPlace, AnOwnedWindowIsATransientOfItsOwnerWithItsButtons) {
    QWidget owner;
    owner.show();
    QWidget owned(&owner, platform::ui::ownedWindowFlags(&owner));
    owned.show();
    EXPECT_TRUE(owned.isWindow());
    EXPECT_EQ(owned.windowType(), Qt::Dialog) << "the type window managers keep above its owner";
    ASSERT_NE(owned.windowHandle(), nullptr);
    EXPECT_EQ(owned.windowHandle()->transientParent(), owner.windowHandle());
    for (const Qt::WindowType hint : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                      Qt::WindowCloseButtonHint, Qt::WindowTitleHint})
        EXPECT_TRUE(owned.windowFlags().testFlag(hint)) << hint;
    EXPECT_EQ(platform::ui::ownedWindowFlags(nullptr), Qt::WindowFlags()) << "no owner: a window of its own";
}

// The design's places: (0, 0) is the corner of the screen, where the window would lie away from
// its owner or over its menus; it opens centred over the owner. Another place counts from the
// owner's corner.
TEST(WindowPlace, AWindowAtTheCornerIsCentredOverItsOwnerAndAnyOtherPlaceCountsFromTheOwner) {
    const QRect area = screenArea();
    QWidget owner;
    owner.setGeometry(area.left() + 120, area.top() + 80, 500, 400);
    owner.show();
    const struct {
        QRect twips;
        QPoint topLeft;
    } cases[] = {
        {QRect(0, 0, 3000, 1500), owner.geometry().center() - QRect(0, 0, 200, 100).center()},
        {QRect(1500, 750, 3000, 1500), owner.geometry().topLeft() + QPoint(100, 50)},
    };
    for (const auto& c : cases) {
        QWidget window(&owner, platform::ui::ownedWindowFlags(&owner));
        platform::ui::placeOnOwner(window, c.twips);
        EXPECT_EQ(window.size(), Twips::size(c.twips.width(), c.twips.height()));
        EXPECT_EQ(window.pos(), c.topLeft) << c.twips.x();
    }
}

// A window larger than the screen's area is made as small as the area and put inside it; one whose
// minimum size is larger keeps that size with its top-left corner inside.
TEST(WindowPlace, AWindowLargerThanTheScreenIsMadeAsSmallAsTheScreen) {
    const QRect area = screenArea();
    QWidget wide;
    wide.resize(area.width() + 300, area.height() / 2);
    wide.move(area.left() + 40, area.top() + 40);
    platform::ui::keepInsideScreen(wide);
    EXPECT_EQ(wide.size(), QSize(area.width(), area.height() / 2));
    EXPECT_EQ(wide.pos(), QPoint(area.left(), area.top() + 40));

    QWidget fixed;
    fixed.setMinimumSize(area.width() + 100, 100);
    fixed.resize(area.width() + 100, 100);
    fixed.move(area.left() + 40, area.bottom() + 300);
    platform::ui::keepInsideScreen(fixed);
    EXPECT_EQ(fixed.width(), area.width() + 100) << "no smaller than its minimum";
    EXPECT_EQ(fixed.pos(), QPoint(area.left(), area.bottom() + 1 - 100));
}

} // namespace
