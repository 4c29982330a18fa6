// See AddIn.h.
#include "lumicell/AddIn.h"

#include "admin/AdminServices.h"
#include "admin/ConfigureAddIn.h"
#include "admin/frmConfigure.h"
#include "core/AppTitle.h"
#include "core/FormUnload.h"
#include "core/MasterDatabaseTables.h"
#include "core/ReadOnlyDatabase.h"
#include "core/StoreWaitWindow.h"
#include "core/cConnection.h"
#include "core/cDB2.h"
#include "core/startup/DatabaseCheck.h"
#include "core/startup/ReplacementOffer.h"
#include "core/startup/frmAbout.h"
#include "lumicell/AddInFolder.h"
#include "lumicell/AddInHelp.h"
#include "lumicell/CAppClass.h"
#include "lumicell/ParentToExcel.h"
#include "lumicell/buildbudget/frmBuild.h"
#include "lumicell/buildbudget/frmSync.h"
#include "lumicell/cOptions.h"
#include "lumicell/frmRun.h"
#include "platform/sheet/Application.h"
#include "platform/sys/Edition.h"
#include "platform/sys/SettingText.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/WindowOpeners.h"
#include "wizard/WizardServices.h"

#include <QDir>
#include <QPointer>
#include <QWidget>
#include <memory>

#ifndef LUMIVANE_VERSION_MAJOR
// Builds without the version macros report 0.0.0 in VersionText and the About box.
#define LUMIVANE_VERSION_MAJOR 0
#define LUMIVANE_VERSION_MINOR 0
#define LUMIVANE_VERSION_PATCH 0
#endif

namespace lumicell {

namespace {

using platform::sys::kAddInApplication;
using platform::sys::kDesktopApplication;

// The settings section that holds the ReplaceDB and Nope flags.
const QString kRuntime = QStringLiteral("Runtime");

// The add-in's global objects while it is started.
struct Context {
    // A QPointer: once the Application object is destroyed this reads null, and started() throws
    // even though the context still exists.
    QPointer<platform::sheet::Application> gXLApp;
    std::unique_ptr<CAppClass> gAppClass;
    // Points into the object core::gOptions owns. AppShutdown resets the context before
    // core::gOptions, so this pointer never outlives its object during shutdown.
    cOptions* options = nullptr; // owned by core::gOptions
};

std::unique_ptr<Context>& context() {
    // Null before OnOpenWorkBook and after AppShutdown; each OnOpenWorkBook call replaces it.
    static std::unique_ptr<Context> started;
    return started;
}

Context& started() {
    // The guard each command calls first. The entry object reports the NotStartedError it throws
    // as error 91.
    if (!context() || !context()->gXLApp)
        throw NotStartedError();
    return *context();
}

bool flag(const QString& application, const QString& section, const QString& key) {
    // The setting defaults to "0". Text that textToBool cannot read counts as false.
    return platform::sys::textToBool(
               platform::sys::readSetting(application, section, key, QStringLiteral("0")))
        .value_or(false);
}

// OnOpenWorkBook passes true for the start-up splash; the About command passes false. The box is
// owned by the main window and placed at the About offsets.
void showAbout(bool splash) {
    core::AboutBoxSetup setup;
    setup.major = LUMIVANE_VERSION_MAJOR;
    setup.minor = LUMIVANE_VERSION_MINOR;
    setup.revision = LUMIVANE_VERSION_PATCH;
    setup.owner = ExcelWindow();
    setup.placeTwips = QPoint(kAboutLeftTwips, kAboutTopTwips);
    core::frmAbout::Display(splash, setup);
}

// The Run Budget dialog, shown modeless (a loaded one brought forward).
bool showRunBudget() {
    // A Run Budget window already loaded is reused and brought forward instead of a second one
    // being made.
    frmRun* form = frmRun::loaded();
    if (!form)
        form = new frmRun;
    form->show();
    form->raise();
    form->activateWindow();
    return true;
}

// The configuration window is the add-in's while the add-in is started.
void useAddInConfiguration(platform::sheet::Application& app) {
    admin::ConfigureAddIn addIn;
    // Captures the Application by reference; AppShutdown removes this configuration before the
    // context goes.
    addIn.hostMajorVersion = [&app] { return app.majorVersion(); };
    addIn.refreshMasterFile = [] {
        // The options can be null after shutdown. The master file info is refreshed only when
        // AWBSet is not "None", compared case-insensitively.
        cOptions* options = gOptions();
        if (options && options->AWBSet.compare(QStringLiteral("None"), Qt::CaseInsensitive) != 0)
            options->GetMFInfo(gXLApp());
    };
    addIn.windowAfterSample = kRunBudgetForm;
    admin::setConfigureAddIn(addIn);
    // Its "Install Sample Budget" installs the sample from the add-in's own samples folder.
    admin::setSampleInstaller(wizard::InstallSampleBudget);
    // AppShutdown clears this opener again.
    platform::ui::setWindowOpener(kRunBudgetForm, [](QWidget*) { return showRunBudget(); });
}

} // namespace

QString VersionText() {
    // For example, the app title followed by " Ver 0.0.0" when the version macros are not defined.
    return core::appTitle() + QStringLiteral(" Ver %1.%2.%3")
                                  .arg(LUMIVANE_VERSION_MAJOR)
                                  .arg(LUMIVANE_VERSION_MINOR)
                                  .arg(LUMIVANE_VERSION_PATCH);
}

NotStartedError::NotStartedError()
    : std::runtime_error(
          "Object variable not set: the add-in has not been started (OnOpenWorkBook comes first).") {}

cOptions* gOptions() {
    // Unlike started(), these two accessors return null instead of throwing when the add-in is not
    // started.
    return context() ? context()->options : nullptr;
}

platform::sheet::Application* gXLApp() {
    return context() ? context()->gXLApp.data() : nullptr;
}

void OnOpenWorkBook(platform::sheet::Application& oApp) {
    platform::sys::setEdition(platform::sys::Edition::addIn());
    auto fresh = std::make_unique<Context>();
    fresh->gXLApp = &oApp;
    fresh->gAppClass = std::make_unique<CAppClass>();
    fresh->gAppClass->setXLEventApp(&oApp);
    // The new context replaces any context from an earlier call. It must be in place before
    // useAddInConfiguration, whose hooks call gOptions and gXLApp.
    context() = std::move(fresh);
    useAddInConfiguration(oApp);
    InstallAddInHelp();
    // The data store library's clean-ups (the migration below among them) show their progress
    // in the add-in's wait window.
    core::InstallStoreWaitWindow();

    // core::gOptions owns the options object; the context keeps only a pointer to it.
    auto options = std::make_unique<cOptions>();
    context()->options = options.get();
    core::gOptions = std::move(options);
    core::gCnn = std::make_unique<core::cConnection>(
        platform::sys::settingsApplication(),
        QDir(AddInFolder()).filePath(QStringLiteral("samples/sampledb.mdb")));
    // Writes the add-in's own ReplaceDB flag. The check below reads the desktop application's
    // ReplaceDB flag, a different setting.
    platform::sys::writeSetting(kAddInApplication, kRuntime, QStringLiteral("ReplaceDB"),
                                QStringLiteral("1"));
    core::gCnn->LocalCnn();

    if (flag(kDesktopApplication, kRuntime, QStringLiteral("ReplaceDB"))) {
        core::ReplacementSteps steps;
        steps.deletePreviousAfterMigration = true;
        steps.compactAfterYes = true;
        // A cancelled replacement ends the start here. The context, options and connection stay
        // set, but the table checks and ReadValues are skipped.
        if (core::OfferDatabaseReplacement(steps) == core::ReplacementOutcome::Cancelled)
            return;
    }
    if (!core::MasterDatabaseFound()) {
        core::SayDatabaseMissing();
        return;
    }
    {
        // This query object lives only for the missing-table and missing-index checks.
        core::cDB2 query;
        query.SetConnection();
        core::AddMissingTables(query.Cnn());
        core::AddMissingIndexes(query.Cnn());
    }
    core::SayWhenMasterDatabaseReadOnly();
    cOptions& opts = *context()->options;
    opts.ReadValues(&oApp);
    opts.DisplayLumiAlerts = QStringLiteral("True");
    // The splash shows unless the Splash option is set; when it is set, Nope is written as 1
    // instead.
    if (!flag(kAddInApplication, QStringLiteral("Options"), QStringLiteral("Splash")))
        showAbout(true);
    else
        platform::sys::writeSetting(kAddInApplication, kRuntime, QStringLiteral("Nope"), QStringLiteral("1"));
}

void AboutBudget() {
    started();
    showAbout(false);
}

void BuildBudget() {
    started();
    frmBuild* dialog = frmBuild::loaded();
    if (!dialog) {
        // A Build dialog already loaded is reused. Only a new one runs Form_Load before it is
        // shown.
        dialog = new frmBuild(ExcelWindow()); // deleted when it closes
        dialog->Form_Load();
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void Configure() {
    started();
    admin::frmConfigure* form = admin::frmConfigure::loaded();
    if (!form)
        form = new admin::frmConfigure(ExcelWindow());
    form->show();
    form->raise();
}

void RunBudget() {
    started();
    showRunBudget();
}

void AppShutdown() {
    Context& add = started();
    // The alerts flag is set to False before the options are written back.
    add.options->DisplayLumiAlerts = QStringLiteral("False");
    add.options->WriteValues();
    for (const QString& form :
         {kRunBudgetForm, kBuildBudgetForm, frmSync::kFormName, kConfigureForm, kAboutForm})
        core::UnloadForm(form);
    RemoveAddInHelp();
    // The application's events are detached and the configuration hooks cleared before the context
    // is reset. The context goes before core::gOptions because its options pointer refers into
    // that object.
    add.gAppClass->setXLEventApp(nullptr);
    admin::setConfigureAddIn(std::nullopt);
    admin::setSampleInstaller({});
    platform::ui::setWindowOpener(kRunBudgetForm, {});
    context().reset();
    core::gOptions.reset();
    core::gCnn.reset();
}

} // namespace lumicell
