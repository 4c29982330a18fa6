// See PrintSelectedTable.h.
#include "lumidesk/PrintSelectedTable.h"

#include "admin/AdminServices.h"
#include "core/AppTitle.h"
#include "core/ErrorMessage.h"
#include "core/FormUnload.h"
#include "core/cConnection.h"
#include "core/frmErrorsTable.h"
#include "lumidesk/ShellLinks.h"
#include "lumidesk/frmDataTable.h"
#include "lumidesk/frmMain.h"
#include "lumidesk/frmPrint.h"
#include "platform/sys/FileFacts.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/LoadedWindows.h"
#include "platform/ui/StatusLine.h"
#include "platform/ui/Ui.h"
#include "wizard/WizardServices.h"
#include "wizard/frmWizard.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <optional>

namespace lumidesk {

namespace {

using platform::ui::DataGrid;

// One printable grid: the document name chosen in the print window, the window and grid object
// names it is found by, whether that window is unloaded after the print, and how to load it.
struct PrintableGrid {
    QString document;
    QString form;
    QString grid;
    // False only for the Users status grid, whose window is loaded by showing the Budgets Explorer
    // and stays loaded.
    bool unloadAfter;
    // Loads the window when it is not loaded.
    std::function<void()> load;
};

// Each loader gives the main window as parent, so gMainForm must exist before a print.
void loadConfigure() {
    admin::LoadConfigure(gMainForm.data());
}

void loadErrorsBrowser() {
    new core::frmErrorsTable(gMainForm.data());
}

// The wizard is loaded hidden, on its current context.
void loadWizard() {
    new wizard::frmWizard(gMainForm.data());
}

// Loading the Budgets Explorer shows it, since it is a child window of the main window.
void loadBudgetsExplorer() {
    links::ShowBudgetsExplorer();
}

// Built once, on the first call. Several entries share a window; printableGrid matches on the
// document name, and the first match wins.
const QList<PrintableGrid>& printableGrids() {
    static const QList<PrintableGrid> grids = {
        {QStringLiteral("FolderNames table"), admin::kConfigureFormName, QStringLiteral("dtFolderNames"),
         true, loadConfigure},
        {QStringLiteral("Errors table"), QStringLiteral("frmErrorsTable"), QStringLiteral("dtErrors"), true,
         loadErrorsBrowser},
        {QStringLiteral("Master files table"), wizard::kWizardFormName, QStringLiteral("dtMasterFiles"), true,
         loadWizard},
        {QStringLiteral("User file assign table"), wizard::kWizardFormName, QStringLiteral("dtUFAssign"),
         true, loadWizard},
        {QStringLiteral("Users status table"), frmDataTable::kFormName, QStringLiteral("dtUFStatus"), false,
         loadBudgetsExplorer},
        {QStringLiteral("UsersData table"), admin::kConfigureFormName, QStringLiteral("dtUsersData"), true,
         loadConfigure},
        {QStringLiteral("Worksheets table"), wizard::kWizardFormName, QStringLiteral("dtWorksheets"), true,
         loadWizard},
    };
    return grids;
}

const PrintableGrid* printableGrid(const QString& document) {
    for (const PrintableGrid& grid : printableGrids())
        if (grid.document == document)
            return &grid;
    return nullptr;
}

// Returns null when the window is not loaded or holds no DataGrid with that object name. findChild
// searches every descendant.
DataGrid* loadedGrid(const PrintableGrid& target) {
    QWidget* window = platform::ui::LoadedWindows::find(target.form);
    return window ? window->findChild<DataGrid*>(target.grid) : nullptr;
}

// The save dialog opens in the data folder, where the program writes what is the administrator's
// (never in the folder the process was started from).
std::optional<QString> askPdfPath(const QString& document) {
    // gCnn is checked. Without it the folder is empty and filePath gives just the file name, e.g.
    // "Errors table.pdf".
    const QString folder = core::gCnn ? core::gCnn->DataFolder() : QString();
    platform::ui::FileRequest request;
    request.title = QStringLiteral("Print to PDF");
    request.filter = QStringLiteral("PDF files (*.pdf)");
    request.initialPath = QDir(folder).filePath(document + QStringLiteral(".pdf"));
    std::optional<QString> path = platform::ui::ui().saveFile(request);
    // Only a missing suffix is added: "report" becomes "report.pdf", while "report.txt" is kept as
    // chosen.
    if (path && QFileInfo(*path).suffix().isEmpty())
        *path += QStringLiteral(".pdf");
    return path;
}

// The print window closes itself (it is deleted once its Continue handler has returned), and
// the Budgets Explorer is shown.
void finish() {
    if (frmPrint* window = frmPrint::loaded())
        window->close();
    links::ShowBudgetsExplorer();
}

} // namespace

QString PrintFailedText(const QString& path) {
    return QStringLiteral("The table could not be printed to ") + QDir::toNativeSeparators(path) +
           QStringLiteral(".");
}

QString PrintedText(const QString& path) {
    return QStringLiteral("The table was printed to ") + QDir::toNativeSeparators(path);
}

// Reads the print window's choices, finds the grid entry and asks for a path before anything is
// closed. An unknown document still calls finish, while a cancelled dialog returns with every
// window as it was.
bool PrintSelectedTable() {
    try {
        const frmPrint* window = frmPrint::loaded();
        if (!window)
            return false;
        platform::ui::GridPrintOptions options;
        options.fitOnPage = window->chkFitonpage()->isChecked();
        options.skipHidden = window->chkSkipHidden()->isChecked();
        options.documentName = window->chosenDocument();
        options.title = window->chosenTitle();

        const PrintableGrid* target = printableGrid(options.documentName);
        if (!target) {
            finish();
            return false;
        }
        const std::optional<QString> path = askPdfPath(options.documentName);
        if (!path)
            return false;

        links::CloseBudgetsExplorer();
        // The grid is looked up first, and its window is loaded only when the grid is missing. A
        // window that was already loaded is still unloaded afterwards when unloadAfter is set.
        DataGrid* grid = loadedGrid(*target);
        if (!grid && target->load) {
            target->load();
            grid = loadedGrid(*target);
        }
        bool printed = false;
        QString why; // why the file could not be written
        try {
            // A grid still null after loading counts as a failed print with no reason given. Only
            // a FileError adds its text, two spaces after the sentence. Other exceptions reach the
            // outer handler, which skips the unload and finish.
            printed = grid && grid->printToPdf(*path, options);
        } catch (const platform::sys::FileError& error) {
            why = QStringLiteral("  ") + QString::fromLocal8Bit(error.what());
        }
        // Runs whether or not the print succeeded, before the failure message is shown.
        if (target->unloadAfter)
            core::UnloadForm(target->form);
        if (!printed)
            platform::ui::msgBox(PrintFailedText(*path) + why, platform::ui::Buttons::Ok, core::appTitle(),
                                 platform::ui::Icon::Exclamation);
        finish();
        // The status line is written after finish has shown the Budgets Explorer again.
        if (printed)
            platform::ui::showStatusLine(nullptr, PrintedText(*path));
        return printed;
    } catch (const std::exception& error) {
        core::ShowErrorMessage(error, core::appTitle());
        return false;
    }
}

} // namespace lumidesk
