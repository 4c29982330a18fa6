// The due dates and the mail status of the budget context's user files. SetDueDateForAll
// writes the date picked in the calendar into every user file of the budget ("All" ticked in
// the send-mail window) or into the rows highlighted in its grid, and shows it there;
// ResetMailStatus clears the due date, the sent stamp and both update flags of the budget's
// user files (of the master workbook gOptions->MasterFilename names, when it names one) so that
// sending and collecting can start afresh, and refills every loaded send-mail panel. It asks
// first, naming the user files locked out of updates: lifting a lockout lets the next update
// merge that user's numbers. Its buttons say what each does, and Enter keeps everything as it
// is. Both then run the user-file activity check and refresh what shows the status; the reset
// says in the status line what it cleared.
#pragma once

#include <QString>
#include <QStringList>

namespace mail {

class SendMailPanel;

// The date is the one the calendar left in gOptions->DueDate.
void SetDueDateForAll(SendMailPanel& window);
void ResetMailStatus();

// The question ResetMailStatus asks: the user files it clears, then those locked out.
inline const QString kClearStatusQuestion =
    QStringLiteral("Clear the mail status of %1? Their sent and due dates are cleared, and so are their "
                   "flags for the next update (the activity check flags again the files changed since their "
                   "last merge).");
inline const QString kLockedOutText = QStringLiteral(
    "\nThese user files are locked out of updates: %1.\n\"Clear all, lift lockouts\" also lifts "
    "their lockout, so that the next update merges their numbers; \"Clear, keep lockouts\" keeps "
    "them locked out and clears the rest; \"Keep everything\" clears nothing.");
// The buttons of the question: without files locked out (Yes, No), and with them (Yes, No, Cancel).
inline const QStringList kClearStatusButtons{QStringLiteral("Clear status"),
                                             QStringLiteral("Keep everything")};
inline const QStringList kClearLockedOutButtons{QStringLiteral("Clear all, lift lockouts"),
                                                QStringLiteral("Clear, keep lockouts"),
                                                QStringLiteral("Keep everything")};

} // namespace mail
