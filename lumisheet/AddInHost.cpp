// See AddInHost.h.
#include "lumisheet/AddInHost.h"

#include "lumisheet/HostMessages.h"
#include "platform/sys/SpecialFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace lumisheet {

namespace {
const QString kLibraryName = QStringLiteral("liblumicell.so");
}

AddInHost::AddInHost() = default;

AddInHost::~AddInHost() {
    // The entry object's code lives in the library: it goes first. The library itself stays
    // mapped (its windows' classes may be in use until the program ends).
    bridge_.reset();
}

// The file beside the program wins when it exists. Otherwise the build-tree path is returned
// without being checked, and load() reports it if it is missing. cleanPath folds the "..", so for
// a program folder /opt/ls/bin the result is /opt/ls/lumicell/liblumicell.so.
QString AddInHost::defaultLibraryPath() {
    const QDir program(platform::sys::programFolder());
    const QString beside = program.filePath(kLibraryName);
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(program.filePath(QStringLiteral("../lumicell/") + kLibraryName));
}

bool AddInHost::load(const QString& libraryPath) {
    // QLibrary loads the file on demand, so resolve() both loads it and looks up the entry point.
    // Either failure shows up as a null function, and errorString() then holds the reason.
    library_ = std::make_unique<QLibrary>(libraryPath);
    auto create =
        reinterpret_cast<lumicell::CreateBridgeFunction>(library_->resolve(lumicell::kEntryPointName));
    if (!create) {
        ShowHostMessage(
            kAddInNotLoadedText.arg(QDir::toNativeSeparators(libraryPath), library_->errorString()),
            platform::ui::Buttons::Ok, platform::ui::Icon::Exclamation);
        // The library object is dropped on failure. bridge_ stays null, so isLoaded() is false and
        // every command below answers false.
        library_.reset();
        return false;
    }
    bridge_.reset(create());
    // A null object from the entry point also makes the load fail, but no message is shown for
    // that case.
    return bridge_ != nullptr;
}

bool AddInHost::report(const lumicell::AutomationResult& result) const {
    // Success shows nothing. A failure puts both fields into the text, so number 13 with
    // description "x" shows "Error 13: x".
    if (!result.failed())
        return true;
    ShowHostMessage(kAutomationErrorText.arg(result.number).arg(result.description),
                    platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
    return false;
}

bool AddInHost::start(platform::sheet::Application& app) {
    if (!bridge_)
        return false;
    // started_ is set before the add-in runs, so a start that fails still counts as started, and
    // shutDown() will still send AppShutdown.
    started_ = true;
    return report(bridge_->OnOpenWorkBook(app));
}

bool AddInHost::workbookSaved(const platform::sheet::Workbook& workbook) {
    // Before start() has run, a save is not passed on and the answer is false, without a message.
    return bridge_ && started_ && report(bridge_->WorkbookSaved(workbook));
}

bool AddInHost::about() {
    return bridge_ && report(bridge_->AboutBudget());
}

bool AddInHost::buildBudget() {
    return bridge_ && report(bridge_->BuildBudget());
}

bool AddInHost::configure() {
    return bridge_ && report(bridge_->Configure());
}

bool AddInHost::runBudget() {
    return bridge_ && report(bridge_->RunBudget());
}

bool AddInHost::shutDown() {
    if (!bridge_ || !started_)
        return true;
    started_ = false;
    // started_ is cleared before the call, so a second shutDown() does nothing even when the first
    // one failed.
    return report(bridge_->AppShutdown());
}

} // namespace lumisheet
