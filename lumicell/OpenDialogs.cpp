// See OpenDialogs.h.
#include "lumicell/OpenDialogs.h"

#include <QObject>
#include <QPointer>
#include <array>

namespace lumicell {

namespace {

struct Registration {
    // A guarded pointer: once the window is destroyed it reads null, and the registration counts
    // as ended even though target is never cleared.
    QPointer<QObject> window;
    SinkTarget* target = nullptr;
};

std::array<Registration, 2>& registrations() {
    static std::array<Registration, 2> open;
    return open;
}

Registration& slot(MainDialog which) {
    // Build uses slot 0 and Run slot 1.
    return registrations()[which == MainDialog::Build ? 0 : 1];
}

} // namespace

void RegisterMainDialog(MainDialog which, QObject* window, SinkTarget* target) {
    Registration& registration = slot(which);
    registration.window = window;
    // A null window stores a null target too, which unregisters the dialog.
    registration.target = window ? target : nullptr;
}

SinkTarget* RegisteredMainDialog(MainDialog which) {
    const Registration& registration = slot(which);
    return registration.window ? registration.target : nullptr;
}

void WorksheetRecordsChanged() {
    if (SinkTarget* run = RegisteredMainDialog(MainDialog::Run))
        run->retarget();
}

} // namespace lumicell
