// See WaitWindowSteps.h.
#include "workbooks/WaitWindowSteps.h"

#include "core/frmWait.h"
#include "platform/ui/ProgressBar.h"

#include <QLabel>

namespace workbooks {

// Returns true only when this call loaded the window. A window already loaded keeps its labels and
// progress bar as they are.
bool LoadWaitWindowForWorkbooks() {
    if (core::frmWait::loaded())
        return false;
    core::frmWait& wait = core::frmWait::load();
    for (QLabel* label :
         {wait.lbldbTableLabel(), wait.lblTableStatus(), wait.lbldbTable2Label(), wait.lblTableStatus2()})
        label->hide();
    for (QLabel* label : {wait.lblMasterFileLabel(), wait.lblFileStatus2(), wait.lblFileStatus(),
                          wait.lblWorksheetLabel(), wait.lblWorksheet()})
        label->show();
    // A maximum of 0 leaves the bar empty until the first ShowWaitStep sets its range.
    wait.CorvProgressBar1()->setMax(0);
    wait.CorvProgressBar1()->setValue(0);
    wait.CorvProgressBar1()->setDisplay(true);
    wait.setCursor(Qt::WaitCursor);
    wait.show();
    return true;
}

// Does nothing when no wait window is loaded, so steps can be reported with or without one. The
// label and bar updates are bracketed by beginStep and endStep.
void ShowWaitStep(const QString& masterFile, const QString& userFile, const QString& worksheet,
                  const QString& operation, int value, int maximum) {
    core::frmWait* wait = core::frmWait::loaded();
    if (!wait)
        return;
    wait->beginStep();
    wait->lblFileStatus2()->setText(masterFile);
    wait->lblFileStatus()->setText(userFile);
    wait->lblWorksheet()->setText(worksheet);
    wait->lblSysOperation()->setText(operation);
    wait->CorvProgressBar1()->setMax(maximum);
    wait->CorvProgressBar1()->setValue(value);
    wait->CorvProgressBar1()->setDisplay(true);
    wait->endStep();
}

void PaintWaitWindowNow() {
    if (core::frmWait* wait = core::frmWait::loaded())
        wait->paintNow();
}

// Unloads the window only when this scope loaded it, so an inner scope leaves the window of an
// outer one open.
WaitWindowScope::WaitWindowScope()
    : loadedHere_(LoadWaitWindowForWorkbooks()) {}

WaitWindowScope::~WaitWindowScope() {
    if (loadedHere_)
        core::frmWait::unload();
}

} // namespace workbooks
