// The change mode of the update run (Accept, Preview or Edit changes) that the administrator chose
// last in this program. The windows that offer it (the Budgets Explorer, the add-in's Run Budget)
// show it again each time they open, for as long as the program runs, instead of falling back to
// Accept changes: a reviewing administrator does not merge unreviewed answers by reopening a window.
#pragma once

#include <QString>

namespace workbooks {

// Accept changes until a mode is chosen.
QString ChosenChangeMode();
// A text that is none of the three modes is not taken.
void ChooseChangeMode(const QString& mode);

} // namespace workbooks
