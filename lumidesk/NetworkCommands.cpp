// See NetworkCommands.h.
#include "lumidesk/NetworkCommands.h"

#include "admin/AdminServices.h"
#include "admin/NetworkSettings.h"
#include "admin/WindowParts.h"
#include "core/AppTitle.h"
#include "core/ErrorMessage.h"
#include "core/FormUnload.h"
#include "core/ReadOnlyDatabase.h"
#include "core/RunGuard.h"
#include "core/SharedDatabase.h"
#include "core/SystemOps.h"
#include "core/cConnection.h"
#include "core/cOptions.h"
#include "lumidesk/DataEnvironment.h"
#include "lumidesk/frmMain.h"
#include "platform/db/Connection.h"
#include "platform/db/Presence.h"
#include "platform/ui/EventPump.h"
#include "platform/ui/Ui.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace lumidesk {

namespace {

using platform::ui::Answer;
using platform::ui::Buttons;

// The logon loop wakes at least this often to check again whether the logon window has answered or
// gone away.
constexpr double kLogonPollSeconds = 1.0;
const QString kLocal = QStringLiteral("Local");
const QString kNetwork = QStringLiteral("Network");
// BudgetNameContext gets this value each time the program moves to another database: on logon, on
// logoff and after a network database is made.
const QString kNothing = QStringLiteral("Nothing");

// Precondition: core::gOptions is already set, because the pointer is dereferenced without a
// check.
core::cOptions& options() {
    return *core::gOptions;
}

void say(const QString& text) {
    platform::ui::msgBox(text, Buttons::Ok, core::appTitle());
}

void closeWindows(const QStringList& names) {
    for (const QString& name : names)
        core::UnloadForm(name);
}

// Nothing of the program goes on reading the database it leaves.
void releaseConnections() {
    core::ReleaseSharedConnections();
    ReleaseDataEnvironments();
}

// The static_cast checks nothing, so the widget passed in must really be the frmMain.
frmMain& mainOf(QWidget* window) {
    return *static_cast<frmMain*>(window);
}

// A menu name the main window does not know returns no action and is skipped silently, as in
// enableItem.
void setItem(frmMain& main, const QString& name, const QString& caption) {
    if (QAction* item = main.menuItem(name))
        item->setText(caption);
}

void enableItem(frmMain& main, const QString& name, bool enabled) {
    if (QAction* item = main.menuItem(name))
        item->setEnabled(enabled);
}

// Closes the windows that read tables and releases the connections before the logon window may
// switch the connection strings, then waits for that window. SetPwd means OK was pressed and
// LoggedOn tells whether the logon succeeded. Cancel, a logon window that could not be shown, or
// one closed without an answer all end on the local connection strings.
void logOn(frmMain& main) {
    core::cOptions& opts = options();
    opts.LoggingOn = true;
    closeWindows({QStringLiteral("frmDataTable"), QStringLiteral("frmWizard"), QStringLiteral("frmMail"),
                  QStringLiteral("frmErrorsTable")});
    releaseConnections();
    opts.BudgetNameContext = kNothing;
    // Both flags are cleared, so an answer left from an earlier logon cannot end the wait at once.
    opts.SetPwd = opts.CancelPwd = false;
    if (!admin::ShowLogon())
        opts.CancelPwd = true;
    // The result of pollFor is ignored here. Each pass checks the flags again, so a timeout just
    // loops.
    for (;;) {
        platform::ui::EventPump::pollFor(
            [&opts] { return opts.SetPwd || opts.CancelPwd || !core::IsFormLoaded(admin::kLogonFormName); },
            kLogonPollSeconds);
        // OK with LoggedOn set moves to network mode and the administrator's menus. OK without
        // LoggedOn only clears SetPwd and leaves the mode as it was.
        if (opts.SetPwd) {
            if (opts.LoggedOn) {
                opts.DatabaseMode = kNetwork;
                opts.OpenNetwork = true;
                opts.OpenLocal = false;
                say(opts.SAAuth ? QStringLiteral("Welcome, Super-Admin_User!")
                                : QStringLiteral("Welcome, AdminUser!"));
                SetNetworkMenuState(main, opts.SAAuth ? NetworkMenuState::SuperAdministrator
                                                      : NetworkMenuState::Administrator);
                // Another database now: one that cannot be written is said once, as at start-up.
                core::SayWhenMasterDatabaseReadOnly();
            }
            opts.SetPwd = false;
            return;
        }
        if (opts.CancelPwd || !core::IsFormLoaded(admin::kLogonFormName)) {
            opts.CancelPwd = false;
            // The logon window's database test may have switched to the network strings.
            core::gCnn->LocalCnn();
            return;
        }
    }
}

// Needs a Yes to the question. It then closes every window that may hold the network database,
// including the super-administrator and migrate windows, switches to the local strings and resets
// each option a logon sets.
void logOff(frmMain& main) {
    core::cOptions& opts = options();
    if (!opts.LoggedOn) {
        say(QStringLiteral("You are not logged into the network database!"));
        return;
    }
    if (platform::ui::msgBox(QStringLiteral("Do you want to logoff the network database?"), Buttons::YesNo,
                             core::appTitle(), platform::ui::Icon::Question) != Answer::Yes)
        return;
    closeWindows({QStringLiteral("frmDataTable"), QStringLiteral("frmWizard"), QStringLiteral("frmMail"),
                  admin::kSuperAdminFormName, admin::kMigrateFormName, QStringLiteral("frmErrorsTable")});
    releaseConnections();
    core::gCnn->LocalCnn();
    opts.BudgetNameContext = kNothing;
    opts.OpenNetwork = false;
    opts.OpenLocal = true;
    opts.DatabaseMode = kLocal;
    opts.LumiAdminUserName.clear();
    opts.NetMenus = opts.SAAuth = opts.AUAuth = false;
    // Nothing of the administrator who left stays behind for the next logon.
    opts.ViewMode.clear();
    opts.CopyPermissions = false;
    opts.LumiAUID.clear();
    opts.LumiSAID.clear();
    SetNetworkMenuState(main, NetworkMenuState::Local);
    // LoggedOff ends true, and LoggedOn, LoggingOn and LoggingOff all end false.
    opts.LoggedOff = true;
    opts.LoggedOn = opts.LoggingOn = opts.LoggingOff = false;
    core::SayWhenMasterDatabaseReadOnly(); // back on the local database, said as at start-up
}

// The permissions a new file in the shared folder gets, so that the other administrators can
// open the network database as the folder allows; given only once it is keyed (its contents
// are then encrypted).
void shareLikeANewFile(const QString& path) {
    // umask can only be read by setting it, so it is set to 0 and put straight back. With the
    // common mask 022 the file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
}

// The settings the creation writes, kept to be put back when it fails.
struct NetworkSettings {
    QString path, password, connection;
    // Read before the creation writes anything, so undoCreation can write the same three values
    // back.
    static NetworkSettings current() {
        namespace net = admin::net;
        return {net::read(net::kLumiNetPath), net::read(net::kLumiNetPwd), net::read(net::kLumiNetConn)};
    }
    void restore() const {
        namespace net = admin::net;
        net::write(net::kLumiNetPath, path);
        net::write(net::kLumiNetPwd, password);
        net::write(net::kLumiNetConn, connection);
    }
};

// A creation that failed: every connection released and the local database in use before
// the copy (and its presence file) is deleted, and the settings as they were.
void undoCreation(const QString& copy, const NetworkSettings& before) {
    releaseConnections();
    core::gCnn->LocalCnn();
    platform::db::Connection::releaseIdleHandles(copy);
    QFile::remove(copy);
    QFile::remove(platform::db::PresenceHold::presencePath(copy));
    before.restore();
    core::cOptions& opts = options();
    // Whatever the failed creation set among these flags is cleared, and the mode returns to
    // Local.
    opts.SAAuth = opts.AUAuth = opts.NetMenus = opts.LoggedOn = false;
    opts.DatabaseMode = kLocal;
}

} // namespace

// JustMade changes only the status text, the logon caption and, for a super-administrator, two
// more items. Every other state sets all four items from local and superAdmin. Example:
// Administrator gives "&Log off LumiNet" and "&Make network database", with that item and the
// configure, compact and clean items disabled.
void SetNetworkMenuState(frmMain& main, NetworkMenuState state) {
    const bool local = state == NetworkMenuState::Local;
    const bool superAdmin = state == NetworkMenuState::SuperAdministrator;
    // Every non-local state, JustMade included, puts the administrator's name before the logged-on
    // text.
    main.setStatusText(local ? frmMain::kLocalStatus
                             : options().LumiAdminUserName + frmMain::kLoggedOnStatus);
    if (state == NetworkMenuState::JustMade) {
        setItem(main, QStringLiteral("mnuLogon"), QStringLiteral("&Log off"));
        if (options().SAAuth) {
            enableItem(main, QStringLiteral("mnuSAConfig"), true);
            setItem(main, QStringLiteral("mnuMakeNetDB"), QStringLiteral("&Remove network database"));
        }
        return;
    }
    setItem(main, QStringLiteral("mnuLogon"),
            local ? QStringLiteral("&Logon") : QStringLiteral("&Log off LumiNet"));
    setItem(main, QStringLiteral("mnuMakeNetDB"),
            superAdmin ? QStringLiteral("&Remove network database")
                       : QStringLiteral("&Make network database"));
    enableItem(main, QStringLiteral("mnuMakeNetDB"), local || superAdmin);
    enableItem(main, QStringLiteral("mnuSAConfig"), superAdmin);
    enableItem(main, QStringLiteral("mnuCompactDatabase"), local || superAdmin);
    enableItem(main, QStringLiteral("mnuSystemClean"), local || superAdmin);
}

// RunGuard may refuse this command as one that leaves the master database, and then nothing
// happens. Any error thrown by logon or logoff is shown, not passed on.
void mnuLogon_Click(QWidget* mainWindow) {
    if (core::RunGuard::refuseDuringRun(core::appTitle(), core::RunGuard::Command::LeavesMasterDatabase))
        return;
    try {
        // Any DatabaseMode other than Local, Network included, leads to the logoff.
        if (options().DatabaseMode == kLocal)
            logOn(mainOf(mainWindow));
        else
            logOff(mainOf(mainWindow));
    } catch (const std::exception& error) {
        core::ShowErrorMessage(error);
    }
}

// Returns the path of the written copy. It returns empty when the dialog is cancelled, when the
// chosen folder already holds a master database, or when any step throws (after the error is
// shown).
QString CopyDatabase(const QString& strDBPath) {
    try {
        const auto chosen = admin::parts::chooseMasterDatabase(QStringLiteral("Make network database"),
                                                               QStringLiteral("Copy database here?"),
                                                               QFileInfo(strDBPath).absolutePath(), true);
        if (!chosen)
            return {};
        // The test is on the chosen file's folder, not the file name, so a second database under
        // another name in that folder is refused too.
        if (admin::parts::FolderHoldsMasterDatabase(QFileInfo(*chosen).absolutePath())) {
            say(QStringLiteral("A Lumivane network database exists at this location."));
            return {};
        }
        // The engine's online copy: a consistent file even while the local database is in use.
        platform::db::Connection local;
        local.open(core::gCnn->LumiCnn());
        // Still the plain local database: nobody else reads it before it is keyed.
        local.backupTo(*chosen, QFile::ReadOwner | QFile::WriteOwner);
        local.close();
        return *chosen;
    } catch (const std::exception& error) {
        core::ShowErrorMessage(error);
        return {};
    }
}

// Works only in Local mode: copies the local database, turns the copy into the network database
// and switches to network mode with the JustMade menus. The settings are read after the copy and
// before the creation, so a failed creation deletes the copy and puts them back.
void mnuMakeNetDB_Click(QWidget* mainWindow) {
    // The data table window is closed even when the command is then refused or cancelled.
    core::UnloadForm(QStringLiteral("frmDataTable"));
    core::cOptions& opts = options();
    if (opts.DatabaseMode != kLocal) {
        say(QStringLiteral("This function to be implemented in v1.70."));
        return;
    }
    if (core::RunGuard::refuseDuringRun(core::appTitle(), core::RunGuard::Command::LeavesMasterDatabase))
        return;
    const QString copy = CopyDatabase(core::gCnn->LumiCnnPath());
    if (copy.isEmpty())
        return;
    const NetworkSettings before = NetworkSettings::current();
    releaseConnections();
    if (!admin::CreateNetworkDatabase(copy)) {
        undoCreation(copy, before);
        return;
    }
    shareLikeANewFile(copy);
    // Connections are released a second time, so none opened during the creation stays in use once
    // the mode is Network.
    releaseConnections();
    opts.DatabaseMode = kNetwork;
    opts.OpenNetwork = true;
    opts.OpenLocal = false;
    opts.BudgetNameContext = kNothing;
    SetNetworkMenuState(mainOf(mainWindow), NetworkMenuState::JustMade);
}

void mnuSAConfig_Click(QWidget* mainWindow) {
    admin::ShowSuperAdmin(mainWindow);
}

void mnuMigrateBudgets_Click(QWidget* mainWindow) {
    // The busy pointer is set on both branches and reset after either one.
    core::SetBusyPointer(11);
    if (options().DatabaseMode == kNetwork)
        admin::ShowMigrate(mainWindow);
    else
        say(QStringLiteral("Logon to the network database before running this function."));
    core::SetBusyPointer(0);
}

} // namespace lumidesk
