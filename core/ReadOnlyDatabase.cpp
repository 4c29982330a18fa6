// See ReadOnlyDatabase.h.
#include "core/ReadOnlyDatabase.h"

#include "core/cConnection.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"

#include <QDir>

namespace core {

namespace {

QString masterPath() {
    return gCnn ? gCnn->LumiCnnPath() : QString();
}

} // namespace

bool MasterDatabaseReadOnly() {
    const QString path = masterPath();
    return !path.isEmpty() && platform::db::Connection::fileIsReadOnly(path);
}

void SayWhenMasterDatabaseReadOnly() {
    if (MasterDatabaseReadOnly())
        platform::ui::msgBox(kReadOnlyDatabaseText.arg(QDir::toNativeSeparators(masterPath())),
                             platform::ui::Buttons::Ok, appTitle(), platform::ui::Icon::Information);
}

bool RefuseWhenMasterDatabaseReadOnly(const QString& title) {
    if (!MasterDatabaseReadOnly())
        return false;
    platform::ui::msgBox(kReadOnlyRefusalText.arg(QDir::toNativeSeparators(masterPath())),
                         platform::ui::Buttons::Ok, title, platform::ui::Icon::Exclamation);
    return true;
}

} // namespace core
