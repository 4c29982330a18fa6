// Keeps commands out of a long run. A run shows the wait window and lets window events
// through at every step, so menu commands can fire in the middle of it. Commands that
// release or replace the shared objects or change the files and records under a run
// (compaction, restore, the clear commands, the errors reset, logon and log-off, the cuts,
// the record syncs and deletions, another run) ask the guard first and are refused with a
// short message while any run holds a token.
//
// The guard spans the programs on one master database: while a token is held, the program
// marks a run through its presence on the database (platform/db/Presence.h), and the same
// commands of the other program (the desktop program beside the add-in, or an administrator
// on the network database) are refused as long as the mark stays.
//
// The refusal says which program runs what ("Lumisheet is running the update run of the budget
// 'Plan'. Wait until ..."), also in the other program, where nothing shows the run: the program
// that marks a run writes its name and the run's in the note beside the database (RunNote.h)
// before it marks the run, and takes them out after it unmarks it; the other one reads them there.
// The mark, not the note, says whether a run is under way.
#pragma once

#include "core/AppTitle.h"

#include <QString>
#include <functional>
#include <memory>

namespace platform::db {
class PresenceHold;
}

namespace core {

class RunGuard {
public:
    // Held by a run (and by the wait window while it is loaded) for as long as it lasts. what is
    // the run as the refusal names it ("the update run of the budget 'Plan'", "Send Mail"); the
    // outermost token that names one names the run.
    class Token {
    public:
        explicit Token(const QString& what = {});
        ~Token();
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;

    private:
        qint64 id_; // its entry among the runs held
    };

    // The end of the text shown to a refused command; refusedText() says who runs what before it.
    static inline const QString kRefusedText =
        QStringLiteral("Wait until the running operation has finished or has been cancelled.");
    // "Lumidesk is running Send Mail. " + kRefusedText: the run of this program, else the one
    // another program on the database marks (kRefusedText alone when no run is under way).
    static QString refusedText();
    // The refusal for a run of a program; a token that names no run is kUnnamedRun.
    static QString refusalOf(const QString& program, const QString& run);
    static inline const QString kUnnamedRun = QStringLiteral("an operation");
    // The name of this program as the refusal gives it: "Lumidesk", or "Lumisheet" for the add-in.
    static QString programName();

    // How the guard finds the program's presence on its master database (the connection
    // descriptor installs it); without it, runs are counted in this program alone.
    static void setPresenceLookup(std::function<std::shared_ptr<platform::db::PresenceHold>()> lookup);

    // True while at least one token is held in this program, or another program on the same
    // master database marks a run.
    static bool isRunning();

    // Whether a guarded command changes the master database in use (most do), or leaves it as it
    // is (closing a run's window; logon, log-off and making the network database, which go over to
    // another database).
    enum class Command { ChangesMasterDatabase, LeavesMasterDatabase };

    // For a command that must not run inside a run (of this program or of another one on the
    // same database): shows the refusal message (title as given) and answers true when a run is
    // under way, or when the command changes a master database that cannot be written
    // (ReadOnlyDatabase.h); answers false without a word otherwise.
    static bool refuseDuringRun(const QString& title = appTitle(),
                                Command command = Command::ChangesMasterDatabase);
};

} // namespace core
