// The answers one collection of Get Mail could not place -- versions of a user file whose order
// against the file held no evidence decides -- gathered while the messages are read, so that they
// are offered together, in one window, once every message was read and no transaction is open.
// Nothing is decided by default: what stays open is offered again at the next collection, since its
// messages stay on the mail server.
#pragma once

#include "workbooks/AnswerVersions.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace mail {

// One version of a user file's answer left open, with the messages of the collection that carry it.
struct OpenVersion {
    struct Carrier {
        int number = 0;     // the message's number in the session
        QString id;         // its lasting identifier on the server
        QString who;        // its sender, as reports name it
        QString attachment; // the attached file's name
    };
    workbooks::VersionFacts facts; // as kept beside the user file
    QString why;                   // why it was not placed, as the report says it
    QString cutId;                 // the cut it answers
    bool laterCut = false;         // a later cut than the one recorded for the path
    std::vector<Carrier> carriers;
    QStringList differingCells; // where it differs from the file held ("Summary!B2")
    // Its bytes, when the versions kept beside the user file could not hold them yet (their bound
    // reached): held for this collection alone, kept once the administrator decides.
    QByteArray unkept{};
};

// The open versions of one user file, against the file its path holds.
struct OpenAnswer {
    QString userFile;
    QString path;
    QString masterFile;
    workbooks::VersionFacts held;
    QDateTime notBefore; // the cut's time: a save time before it is flagged
    std::vector<OpenVersion> versions;
};

// What the administrator chose for one user file.
struct OpenChoice {
    enum class Kind {
        Undecided, // everything kept as it is, offered again at the next collection
        KeepHeld,  // the file held stays; every open version is set aside, its messages deleted
        Take,      // `version` replaces the file held; the others are set aside
    };
    Kind kind = Kind::Undecided;
    std::size_t version = 0;
};

// For each of `others`, the cells (as "Sheet!B2") where it differs from `held` in what was typed
// (workbooks::DifferingCells), at most `limit` of them and then "..."; none when either cannot be read.
std::vector<QStringList> DifferingCells(const QByteArray& held, const std::vector<QByteArray>& others,
                                        int limit = 8);

// A time of a version as the list shows it, flagged when it lies after the version reached the
// program ("in the future") or before the cut.
QString FlaggedTime(const QDateTime& time, const QDateTime& arrivedAt, const QDateTime& notBefore);

} // namespace mail
