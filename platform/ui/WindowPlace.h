// Where the windows of the program go, and what keeps them there. A place is given relative to
// the window's owner (the window it belongs to: the desktop's main window, the spreadsheet
// program's window for the add-in's dialogs), never in screen coordinates, and the window -- title
// bar and frame included -- is kept inside the available area of the owner's screen, so a window
// manager's title bar is never pushed above the screen nor a window past its edge. A window
// without an owner is placed on the primary screen.
//
// An owned window is one the window manager keeps above its owner (a transient of it): a click on
// the owner, or a box over the owner that raises it when it closes, never hides the window behind
// it. Each window is placed again once the window manager has framed it (only then is its frame's
// size known): at the first event after its show that finds it framed, never after a time.
#pragma once

#include <QRect>
#include <Qt>

class QWidget;

namespace platform::ui {

// The window flags of a window shown over an owner (its parent widget): kept above the owner by the
// window manager, with its title bar, its close box and the buttons that minimise and maximise it.
// No owner: a window of its own (no flags).
Qt::WindowFlags ownedWindowFlags(const QWidget* owner);

// The window a dialog or box opens over: the active window of the program, else its main window
// (the menu host), as when a question comes while no window of the program is active -- between
// two steps of a run.
QWidget* dialogOwner();

// Gives the window the size (in twips, its client area) and puts the top-left corner of its frame
// at the offset (in twips) from the owner's top-left corner (inside its frame), then keeps it
// inside the screen; again once the window is first shown and its frame is known. A window put at
// the offset (0, 0) -- the corner of the screen, where it would lie over the owner's menus or away
// from the owner -- is centred over its owner (centreOnOwner). owner null: the window's parent's
// window, else none (then the offset counts from the primary screen's corner).
void placeOnOwner(QWidget& window, const QRect& twips, QWidget* owner = nullptr);

// Puts the centre of the window's frame on the centre of the owner's frame (of the primary
// screen's available area when there is no owner shown), then keeps it inside the owner's
// screen; again once the window is first shown and its frame is known. owner null: the window's
// parent's window, else none.
void centreOnOwner(QWidget& window, QWidget* owner = nullptr);

// Moves the window so that its frame lies inside the available area of its owner's screen (its
// own screen without an owner). A window larger than the area is made as small as the area
// first, as far as its minimum size allows; one that stays larger keeps its top-left corner
// inside. Again once a window not shown yet is first shown and its frame is known.
void keepInsideScreen(QWidget& window, QWidget* owner = nullptr);

} // namespace platform::ui
