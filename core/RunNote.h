// The note beside a master database ("<database>.run") that says which program runs what, so
// that the other programs on the database name it when they refuse a command meanwhile. Every
// program that marks a run keeps a line of its own in it ("<owner>\t<program>\t<run>"), written
// before it marks the run and taken out after it unmarks it: one program's run that starts and
// ends while another's goes on never writes over, nor removes, the other's line. The file goes
// when its last line does. The mark on the database, not the note, says whether a run is under
// way; a line left by a program that ended without taking it out is dropped by the next program
// that marks a run while no other one marks any.
#pragma once

#include <QString>
#include <optional>

namespace core {

class RunNote {
public:
    explicit RunNote(QString databasePath);

    // The note's file.
    QString path() const { return path_; }

    // This process on this machine, as its lines name it.
    static QString ownOwner();

    struct Run {
        QString program; // "Lumidesk", "Lumisheet"
        QString run;     // "Get Mail", "the update run of the budget 'Plan'"
    };

    // Puts the owner's line in (replacing its earlier one); with dropOthers, the other lines go
    // (no other program marks a run: they are left over). The file gets the database's permissions.
    void write(const QString& owner, const Run& run, bool dropOthers = false) const;
    // Takes the owner's line out; the file goes with its last line.
    void remove(const QString& owner) const;
    // The run of the first line of another owner than the one given; none when there is none.
    std::optional<Run> otherThan(const QString& owner) const;

private:
    QString databasePath_;
    QString path_;
};

} // namespace core
