// Counts the runs under way and marks them on the master database; see RunGuard.h.
#include "core/RunGuard.h"

#include "core/ReadOnlyDatabase.h"
#include "core/RunNote.h"
#include "platform/db/Presence.h"
#include "platform/sys/Edition.h"
#include "platform/ui/Ui.h"

#include <memory>
#include <optional>
#include <vector>

namespace core {

namespace {

int& runCount() {
    static int count = 0;
    return count;
}

// What each token held names, by the token's id, outermost first (a wait window may be let go
// after the run that loaded it).
struct RunName {
    qint64 id;
    QString what;
};
std::vector<RunName>& runNames() {
    static std::vector<RunName> names;
    return names;
}

// The run of this program as the refusal names it.
QString ownRun() {
    for (const RunName& name : runNames())
        if (!name.what.isEmpty())
            return name.what;
    return RunGuard::kUnnamedRun;
}

// This program's line in the note beside the database: written before the run is marked, so
// that no other program sees the mark without the name. Lines of other programs stay, unless no
// other program marks a run (then they are left over from a program that ended without its own).
void writeNote(const platform::db::PresenceHold& hold) {
    RunNote(hold.databasePath())
        .write(RunNote::ownOwner(), {RunGuard::programName(), ownRun()}, !hold.otherProgramRuns());
}

// The presence through which the first token marked the run; unmarked by the last one, on the
// same hold even when the program has changed databases meanwhile.
std::shared_ptr<platform::db::PresenceHold>& markedHold() {
    static std::shared_ptr<platform::db::PresenceHold> hold;
    return hold;
}

std::function<std::shared_ptr<platform::db::PresenceHold>()>& presenceLookup() {
    static std::function<std::shared_ptr<platform::db::PresenceHold>()> lookup;
    return lookup;
}

std::shared_ptr<platform::db::PresenceHold> programPresence() {
    return presenceLookup() ? presenceLookup()() : nullptr;
}

} // namespace

RunGuard::Token::Token(const QString& what) {
    static qint64 lastId = 0;
    id_ = ++lastId;
    runNames().push_back({id_, what});
    if (runCount()++ > 0) {
        if (markedHold() && ownRun() == what)
            writeNote(*markedHold()); // the first name given
        return;
    }
    markedHold() = programPresence();
    if (markedHold()) {
        writeNote(*markedHold());
        markedHold()->markRun(true);
    }
}

RunGuard::Token::~Token() {
    const QString before = ownRun();
    std::erase_if(runNames(), [this](const RunName& name) { return name.id == id_; });
    if (--runCount() > 0) {
        if (markedHold() && ownRun() != before)
            writeNote(*markedHold()); // the run that goes on, named as it is now
        return;
    }
    if (markedHold()) {
        markedHold()->markRun(false);
        RunNote(markedHold()->databasePath()).remove(RunNote::ownOwner());
    }
    markedHold().reset();
}

void RunGuard::setPresenceLookup(std::function<std::shared_ptr<platform::db::PresenceHold>()> lookup) {
    presenceLookup() = std::move(lookup);
}

bool RunGuard::isRunning() {
    if (runCount() > 0)
        return true;
    const std::shared_ptr<platform::db::PresenceHold> presence = programPresence();
    return presence && presence->otherProgramRuns();
}

QString RunGuard::refusalOf(const QString& program, const QString& run) {
    return program + QStringLiteral(" is running ") + run + QStringLiteral(". ") + kRefusedText;
}

QString RunGuard::programName() {
    return platform::sys::edition() == platform::sys::Edition::addIn() ? QStringLiteral("Lumisheet")
                                                                       : QStringLiteral("Lumidesk");
}

QString RunGuard::refusedText() {
    if (runCount() > 0)
        return refusalOf(programName(), ownRun());
    const std::shared_ptr<platform::db::PresenceHold> presence = programPresence();
    if (!presence || !presence->otherProgramRuns())
        return kRefusedText;
    // The same program on another machine (or a second one here) is called another.
    if (const std::optional<RunNote::Run> other =
            RunNote(presence->databasePath()).otherThan(RunNote::ownOwner()))
        return refusalOf(other->program == programName() ? QStringLiteral("Another ") + other->program +
                                                               QStringLiteral(" on this database")
                                                         : other->program,
                         other->run);
    return refusalOf(QStringLiteral("Another program on this database"), kUnnamedRun);
}

bool RunGuard::refuseDuringRun(const QString& title, Command command) {
    if (command == Command::ChangesMasterDatabase && RefuseWhenMasterDatabaseReadOnly(title))
        return true;
    if (!isRunning())
        return false;
    platform::ui::msgBox(refusedText(), platform::ui::Buttons::Ok, title, platform::ui::Icon::Exclamation);
    return true;
}

} // namespace core
