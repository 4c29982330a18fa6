// See frmSync.h. The handlers show the add-in's generic error message for a failure and switch
// the spreadsheet program's screen updating on at their end. The three that change records are
// refused while a run works on them.
#include "lumicell/buildbudget/frmSync.h"

#include "core/RunGuard.h"
#include "lumicell/AddIn.h"
#include "lumicell/DialogHandler.h"
#include "lumicell/ParentToExcel.h"
#include "lumicell/buildbudget/CreateUserFilesGrid.h"
#include "lumicell/buildbudget/WorksheetRecordSync.h"
#include "lumicell/buildbudget/frmBuild.h"
#include "lumicell/cOptions.h"
#include "platform/sheet/Application.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/HelpViewer.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/LoadedWindows.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/WindowPlace.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace lumicell {

namespace {

using platform::ui::namedControl;

// Fills and edits the stored worksheet records that sit beside a workbook's sheets. The left list
// shows the active workbook's worksheet names and the right list shows the names
// WorksheetRecordNames returns. open() reuses the dialog that loaded() finds by its form name, or
// builds one and runs Form_Load to fill both lists. The add, delete and clear handlers check the
// run guard first, then change records inside RunDialogHandler and reload the record list from
// storage. OK calls BuildBudget only when the options say the dialog was requested that way, then
// closes and refreshes a loaded frmBuild's grid.
platform::sheet::Workbook* activeWorkbook() {
    platform::sheet::Application* app = gXLApp();
    return app ? app->activeWorkbook() : nullptr;
}

// Gives an empty string when no entry is selected (selectedEntry below zero), so callers never
// index the list with a negative entry.
QString selectedText(const platform::ui::ListBox& list) {
    const int entry = list.selectedEntry();
    return entry < 0 ? QString() : list.subItem(entry);
}

} // namespace

// The object name is what loaded() searches for, and WA_DeleteOnClose frees the dialog once it is
// closed. In the grid, the title spans all three columns, the worksheet list and record list each
// span rows 1 to 4 on either side of the four stacked record buttons, and OK, Cancel and Help sit
// right-aligned in row 5.
frmSync::frmSync(QWidget* parent)
    : QWidget(parent, platform::ui::ownedWindowFlags(parent)) {
    setObjectName(kFormName);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    lblTitle_ = namedControl<QLabel>(this, QStringLiteral("lblTitle"), QString());
    lbxWB_ = new platform::ui::ListBox(this);
    lbxWB_->setObjectName(QStringLiteral("lbxWB"));
    lbxWB_->setColumnHeadings({QStringLiteral("Excel Worksheets")});
    lbxDB_ = new platform::ui::ListBox(this);
    lbxDB_->setObjectName(QStringLiteral("lbxDB"));
    lbxDB_->setColumnHeadings({QStringLiteral("DB Record Names")});
    cmdAddRec_ = namedControl<QPushButton>(this, QStringLiteral("cmdAddRec"), QStringLiteral(">"));
    cmdDelRec_ =
        namedControl<QPushButton>(this, QStringLiteral("cmdDelRec"), QStringLiteral("Delete Record"));
    cmdClearRec_ =
        namedControl<QPushButton>(this, QStringLiteral("cmdClearRec"), QStringLiteral("Clear Records"));
    cmdAutoSync_ =
        namedControl<QPushButton>(this, QStringLiteral("cmdAutoSync"), QStringLiteral("Auto Sync"));
    cmdOK_ = namedControl<QPushButton>(this, QStringLiteral("cmdOK"), QStringLiteral("OK"),
                                       QStringLiteral("Click to run the operation."));
    cmdCancel_ = namedControl<QPushButton>(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"),
                                           QStringLiteral("Click to cancel the operation."));
    cmdHelp_ = namedControl<QPushButton>(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(lblTitle_, 0, 0, 1, 3);
    layout->addWidget(lbxWB_, 1, 0, 4, 1);
    layout->addWidget(cmdAddRec_, 1, 1);
    layout->addWidget(cmdDelRec_, 2, 1);
    layout->addWidget(cmdClearRec_, 3, 1);
    layout->addWidget(cmdAutoSync_, 4, 1);
    layout->addWidget(lbxDB_, 1, 2, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {cmdOK_, cmdCancel_, cmdHelp_})
        buttons->addWidget(button);
    layout->addLayout(buttons, 5, 0, 1, 3);

    connect(cmdAddRec_, &QPushButton::clicked, this, &frmSync::cmdAddRec_Click);
    connect(cmdDelRec_, &QPushButton::clicked, this, &frmSync::cmdDelRec_Click);
    connect(cmdClearRec_, &QPushButton::clicked, this, &frmSync::cmdClearRec_Click);
    connect(cmdOK_, &QPushButton::clicked, this, &frmSync::cmdOK_Click);
    // Cancel only closes; closeEvent then clears the object name.
    connect(cmdCancel_, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdHelp_, &QPushButton::clicked, this, [] { platform::ui::showHelpPage(kFormName); });
}

// Null when no loaded window has the form name or the one found is not a frmSync; a closed dialog
// waiting to be deleted has lost its name and is not found.
frmSync* frmSync::loaded() {
    return qobject_cast<frmSync*>(platform::ui::LoadedWindows::find(kFormName));
}

// Form_Load runs only for a newly built dialog, so reopening a loaded one keeps its lists as they
// were and just brings it to the front.
frmSync& frmSync::open() {
    frmSync* dialog = loaded();
    if (!dialog) {
        dialog = new frmSync(ExcelWindow());
        dialog->Form_Load();
    }
    dialog->show();
    dialog->raise();
    return *dialog;
}

// Both lists are cleared before refilling, so worksheet names appear once each, in the workbook's
// order; with no application or no active workbook the worksheet list stays empty.
void frmSync::Form_Load() {
    RunDialogHandler([this] {
        gOptions()->ActiveForm = this;
        lblTitle_->setText(VersionText());
        lbxWB_->clearItems();
        lbxDB_->clearItems();
        if (platform::sheet::Workbook* book = activeWorkbook())
            for (const platform::sheet::Worksheet* sheet : book->worksheets())
                lbxWB_->addEntry(sheet->name());
        LoadSyncDatabaseList();
        ParentToExcel(*this);
    });
}

void frmSync::LoadSyncDatabaseList() {
    const QStringList names = WorksheetRecordNames();
    if (names.isEmpty())
        return; // the list keeps what it showed
    lbxDB_->clearItems();
    for (const QString& name : names)
        lbxDB_->addEntry(name);
    // After a refill the last entry is selected, e.g. entry 2 of three names.
    lbxDB_->selectEntry(lbxDB_->listCount() - 1);
}

// A refused click returns before any work. A name already in the record list ends the handler
// without a call; the duplicate test skips an empty name, so with no worksheet selected the empty
// name still goes to AddWorksheetRecord, whose result decides whether the list reloads.
void frmSync::cmdAddRec_Click() {
    if (core::RunGuard::refuseDuringRun())
        return;
    RunDialogHandler([this] {
        const QString name = selectedText(*lbxWB_);
        for (int entry = 0; entry < lbxDB_->listCount(); ++entry)
            if (lbxDB_->subItem(entry) == name && !name.isEmpty())
                return;
        if (AddWorksheetRecord(name))
            LoadSyncDatabaseList();
    });
}

// With no record selected the empty name is passed on; the list reloads only when the delete
// reports success.
void frmSync::cmdDelRec_Click() {
    if (core::RunGuard::refuseDuringRun())
        return;
    RunDialogHandler([this] {
        if (DeleteWorksheetRecord(selectedText(*lbxDB_)))
            LoadSyncDatabaseList();
    });
}

// Records are rebuilt only when a workbook is active, but the record list reloads in either case.
void frmSync::cmdClearRec_Click() {
    if (core::RunGuard::refuseDuringRun())
        return;
    RunDialogHandler([this] {
        if (platform::sheet::Workbook* book = activeWorkbook())
            ResyncWorksheetRecords(*book);
        LoadSyncDatabaseList();
    });
}

// Unlike the record buttons, OK is not refused during a run. RequestedByCUF is cleared only after
// BuildBudget returns. close() runs before frmBuild is shown; with WA_DeleteOnClose the dialog is
// deleted later, so the rest of this handler still runs.
void frmSync::cmdOK_Click() {
    cOptions& options = *gOptions();
    if (options.RequestedByCUF) {
        BuildBudget();
        options.RequestedByCUF = false;
    }
    close();
    if (frmBuild* build = frmBuild::loaded()) {
        build->show();
        LoadCreateUserFilesGrid(*build);
    }
}

void frmSync::closeEvent(QCloseEvent* event) {
    setObjectName(QString()); // no longer found as the loaded dialog while it waits to be deleted
    QWidget::closeEvent(event);
}

// Each activation makes this dialog the active form; losing activation does not clear it.
void frmSync::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        gOptions()->ActiveForm = this;
}

} // namespace lumicell
