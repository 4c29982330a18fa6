// Window ownership of the add-in's windows: each one, when it loads, becomes a window owned by
// the spreadsheet program's main window (the Application's main window), so it stays with it,
// above it and minimised with it, and opens over it: a window that its load did not place (the
// Sync dialog, a dialog whose load ended before its placement) is placed, when it is first
// shown, at the offset the add-in's dialogs take from the main window (kOwnerOffsetTwips) and
// kept inside the screen. Without a main window (none was given, or it has gone) the window stays
// a window of its own.
#pragma once

#include <QPoint>

class QWidget;

namespace lumicell {

// The spreadsheet program's main window; null without one.
QWidget* ExcelWindow();

// Where the add-in's dialogs stand on the main window: left 3480, top 1800 twips.
inline constexpr QPoint kOwnerOffsetTwips{3480, 1800};

// Makes the window owned by the main window, keeping it a window of its own kind, and placed
// over it when it is first shown, unless it was placed before.
void ParentToExcel(QWidget& window);

} // namespace lumicell
