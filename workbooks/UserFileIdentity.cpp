// See UserFileIdentity.h.
#include "workbooks/UserFileIdentity.h"

#include "workbooks/UserFileBase.h"

namespace workbooks {

namespace {

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool namesMatch(const UserFileStamp& found, const UserFileStamp& row) {
    return same(found.budget, row.budget) && same(found.masterFile, row.masterFile) &&
           same(found.worksheet, row.worksheet);
}

} // namespace

QDateTime CutTime(const QString& cutId) {
    QDateTime time = QDateTime::fromString(cutId.left(16), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    time.setTimeSpec(Qt::UTC);
    return time;
}

QString CutTimeText(const QString& cutId) {
    const QDateTime time = CutTime(cutId);
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : cutId;
}

ReturnedIdentity IdentifyReturnedFile(const std::optional<UserFileStamp>& found, const UserFileStamp& row,
                                      const UserFileBases& lineage, const QString& fileName) {
    using Kind = ReturnedIdentity::Kind;
    const bool recorded = !row.cutId.isEmpty();
    if (!found || found->cutId.isEmpty()) {
        // A stamp of names alone was written before cuts were: its names decide, as they did.
        if (found && !namesMatch(*found, row))
            return {Kind::Foreign, {}, StampMismatch(fileName, *found, row)};
        if (!recorded && !lineage.knowsAnyCut())
            return {Kind::Unrecorded, row.cutId, {}};
        return {found ? Kind::ThisCut : Kind::Unstamped, row.cutId, {}};
    }
    const QString& cut = found->cutId;
    if (cut == row.cutId)
        return {Kind::ThisCut, cut, {}};
    const bool ofThisPath = lineage.find(cut) != nullptr;
    if (!recorded) {
        // The database keeps no cut for the path: the lineage, or the names, tell.
        if (ofThisPath || namesMatch(*found, row))
            return {Kind::LaterCut, cut, {}};
        return {Kind::Foreign, {}, StampMismatch(fileName, *found, row)};
    }
    if (!ofThisPath) {
        // Of this user file's names and older than every cut kept: a cut the lineage let go.
        const QStringList kept = lineage.cutIds();
        const QDateTime time = CutTime(cut);
        if (namesMatch(*found, row) && kept.size() == UserFileBases::kCutsKept && time.isValid() &&
            time < CutTime(kept.back()))
            return {Kind::Foreign, {}, kCutNoLongerKeptText.arg(fileName, CutTimeText(cut)), true};
        return {Kind::Foreign, {}, StampMismatch(fileName, *found, row)};
    }
    // The lineage keeps the cuts of the path in the order they were made. Where it lacks the
    // recorded one, their identifiers tell: they begin with their time (to the second, so two
    // cuts of one second are told apart by the lineage only).
    const std::optional<int> recordedAge = lineage.newerCuts(row.cutId);
    const bool later = recordedAge ? *lineage.newerCuts(cut) < *recordedAge : cut > row.cutId;
    return {later ? Kind::LaterCut : Kind::EarlierCut, cut, {}};
}

} // namespace workbooks
