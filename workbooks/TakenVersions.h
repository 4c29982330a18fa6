// The versions of one cut of a user file known to have been taken: those the cut's base notes (the
// file as cut, each one the update run merged, each one Get Mail noted there before it noted them
// with the versions kept instead) and those the versions kept beside the user file note as put in
// place by Get Mail. Every question "was this version taken" asks here, so that a version noted in
// either place counts the same.
#pragma once

#include "workbooks/AnswerVersions.h"
#include "workbooks/UserFileBase.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace workbooks {

class TakenVersions {
public:
    TakenVersions() = default;
    // base: the cut's base (null: none kept); versions: those kept beside the user file, of which
    // the ones Get Mail took as the answer of cutId count.
    TakenVersions(const UserFileBase* base, const AnswerVersions& versions, const QString& cutId);

    // The taken version of that digest; null when none was taken.
    const TakenVersion* find(const QByteArray& digest) const;
    // The version taken last, the one the user file held then; null when none was. The one Get
    // Mail took last, unless the base was written since with another version last (a file put on
    // the path by hand and merged afterwards): the base's then.
    const TakenVersion* last() const;
    // Get Mail's note for a version of the cut it puts in place at `at`: noted after every take
    // before it, even when the clock was set back since.
    TakenNote noteAt(const QDateTime& at) const;

private:
    QString cutId_;
    QByteArray baseLast_;             // the version the base names last; empty when none
    QDateTime tookLastAt_;            // when Get Mail took its last; invalid when it took none
    std::vector<TakenVersion> taken_; // the base's, oldest first, then those Get Mail noted
    std::optional<std::size_t> last_;
};

} // namespace workbooks
