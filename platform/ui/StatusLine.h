// The line that says what a big action did ("4 user files cut", "4 mails sent"), shown where
// the user looks after it without a message box to close: in the status label ("lblStatus") of
// the window that ran the action when that window has one (the add-in's dialogs), else in a label
// of the status bar of the menu host (the desktop's main window). The line stays until the next
// one replaces it (a menu's tip shown meanwhile does not take it away); with neither place (a
// test without windows) it goes nowhere. A long line is never cut: a dialog's label wraps it, and
// the status bar wraps it too, growing by its lines; both show it whole in their tool tip and, at
// a click, in a box.
#pragma once

#include <QString>

class QWidget;

namespace platform::ui {

// The object name of a window's own status label.
inline const QString kStatusLabelName = QStringLiteral("lblStatus");

// The object name of the line's label in the status bar of the menu host.
inline const QString kStatusLineName = QStringLiteral("statusLine");

void showStatusLine(QWidget* from, const QString& text);

// The line a window shows: its own status label's, or the one in a main window's status bar.
QString shownStatusLine(QWidget* window);

// The line shown last, wherever it went; empty before the first.
QString lastStatusLine();

// A count with its noun: "1 mail", "4 mails", "no mails".
QString countOf(int count, const QString& one, const QString& many);

} // namespace platform::ui
