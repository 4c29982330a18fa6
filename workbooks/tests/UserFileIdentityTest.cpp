// Whose answer a returned workbook is, from its stamp, the cut recorded for its path and the cuts
// its bases keep: a later and an earlier cut of the path are told apart by the order they were
// made in, also within one second, where their identifiers alone cannot tell.
#include "workbooks/UserFileIdentity.h"

#include "workbooks/UserFileBase.h"

#include <gtest/gtest.h>

namespace {

using Kind = workbooks::ReturnedIdentity::Kind;

const QString kOld = QStringLiteral("20250301T090000Z-ffffffff");
const QString kNew = QStringLiteral("20250301T090000Z-00000001"); // cut after kOld, same second
const QString kBefore = QStringLiteral("20250301T080000Z-12345678");
const QString kOther = QStringLiteral("20250301T100000Z-abcdef01"); // another path's cut

workbooks::UserFileStamp stamp(const QString& cutId) {
    return {QStringLiteral("Plan"), QStringLiteral("Plan.xlsx"), QStringLiteral("Sales"), cutId};
}

// The bases of the cuts, made in this order.
workbooks::UserFileBases lineage(std::initializer_list<QString> cuts) {
    workbooks::UserFileBases kept;
    for (const QString& cut : cuts)
        kept.put({cut, false, workbooks::CellTexts(1, 1)});
    return kept;
}

TEST(UserFileIdentity, TheCutDecidesAndTheOrderOfCuttingTellsLaterFromEarlier) {
    const struct {
        const char* name;
        std::optional<QString> found; // the file's cut; none: no stamp at all
        QString recorded;
        std::initializer_list<QString> cuts;
        Kind kind;
    } cases[] = {
        {"the recorded cut", kNew, kNew, {kOld, kNew}, Kind::ThisCut},
        {"a later cut of the same second", kNew, kOld, {kOld, kNew}, Kind::LaterCut},
        {"an earlier cut of the same second", kOld, kNew, {kOld, kNew}, Kind::EarlierCut},
        {"the recorded cut not kept: the identifiers tell", kNew, kBefore, {kOld, kNew}, Kind::LaterCut},
        {"a cut the path never had", kOther, kNew, {kOld, kNew}, Kind::Foreign},
        {"no stamp on a recorded path", std::nullopt, kNew, {kNew}, Kind::Unstamped},
        {"no stamp, nothing recorded or kept", std::nullopt, QString(), {}, Kind::Unrecorded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<workbooks::UserFileStamp> found =
            c.found ? std::optional(stamp(*c.found)) : std::nullopt;
        const workbooks::ReturnedIdentity identity = workbooks::IdentifyReturnedFile(
            found, stamp(c.recorded), lineage(c.cuts), QStringLiteral("Sales.xlsx"));
        EXPECT_EQ(identity.kind, c.kind);
        EXPECT_EQ(identity.refusal.isEmpty(), c.kind != Kind::Foreign);
    }
}

// A file of this user file's names stamped by a cut older than every cut kept is refused as a cut
// the lineage let go, advising the latest mail -- not as "a cut this user file never had"; one of
// another sheet's names, or while the lineage is not full, is another user file's as before.
TEST(UserFileIdentity, ACutOlderThanThoseKeptIsSaidToBeNoLongerKept) {
    const QString first = QStringLiteral("20250101T090000Z-00000001");
    const std::initializer_list<QString> kept = {
        QStringLiteral("20250201T090000Z-00000002"), QStringLiteral("20250301T090000Z-00000003"),
        QStringLiteral("20250401T090000Z-00000004"), QStringLiteral("20250501T090000Z-00000005")};
    ASSERT_EQ(int(kept.size()), workbooks::UserFileBases::kCutsKept);
    const workbooks::ReturnedIdentity letGo = workbooks::IdentifyReturnedFile(
        stamp(first), stamp(*std::prev(kept.end())), lineage(kept), QStringLiteral("Sales.xlsx"));
    EXPECT_EQ(letGo.kind, Kind::Foreign);
    EXPECT_TRUE(letGo.advised);
    EXPECT_EQ(letGo.refusal,
              workbooks::kCutNoLongerKeptText.arg("Sales.xlsx", workbooks::CutTimeText(first)));

    workbooks::UserFileStamp otherSheet = stamp(first);
    otherSheet.worksheet = QStringLiteral("Costs");
    const workbooks::ReturnedIdentity other = workbooks::IdentifyReturnedFile(
        otherSheet, stamp(*std::prev(kept.end())), lineage(kept), QStringLiteral("Sales.xlsx"));
    EXPECT_EQ(other.kind, Kind::Foreign);
    EXPECT_FALSE(other.advised);
}

} // namespace
