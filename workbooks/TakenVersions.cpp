// See TakenVersions.h.
#include "workbooks/TakenVersions.h"

#include <algorithm>

namespace workbooks {

TakenVersions::TakenVersions(const UserFileBase* base, const AnswerVersions& versions, const QString& cutId)
    : cutId_(cutId) {
    if (base)
        taken_ = base->versions;
    const std::size_t fromBase = taken_.size();
    // Get Mail's, in the order it took them.
    std::vector<const VersionFacts*> noted;
    for (const VersionFacts& facts : versions.versions())
        if (facts.taken && facts.taken->cutId == cutId)
            noted.push_back(&facts);
    std::stable_sort(noted.begin(), noted.end(), [](const VersionFacts* a, const VersionFacts* b) {
        return a->taken->at < b->taken->at;
    });
    for (const VersionFacts* facts : noted)
        if (!find(facts->digest))
            taken_.push_back({facts->digest, facts->savedAt, facts->mailedAt, false});
    const TakenVersion* baseLast = base ? base->lastVersion() : nullptr;
    if (baseLast)
        baseLast_ = baseLast->digest;
    if (noted.empty()) {
        if (baseLast)
            last_ = fromBase - 1;
        return;
    }
    const VersionFacts& tookLast = *noted.back();
    tookLastAt_ = tookLast.taken->at;
    // A base that names another version last than when Get Mail took its last was written after
    // that take: by the update run, merging a file put on the path since.
    if (baseLast && baseLast->digest != tookLast.taken->after && baseLast->digest != tookLast.digest) {
        last_ = fromBase - 1;
        return;
    }
    const auto at = std::find_if(taken_.begin(), taken_.end(), [&](const TakenVersion& version) {
        return version.digest == tookLast.digest;
    });
    last_ = std::size_t(at - taken_.begin());
}

TakenNote TakenVersions::noteAt(const QDateTime& at) const {
    const bool after = !tookLastAt_.isValid() || at > tookLastAt_;
    return {cutId_, after ? at : tookLastAt_.addMSecs(1), baseLast_};
}

const TakenVersion* TakenVersions::find(const QByteArray& digest) const {
    const auto found = std::find_if(taken_.begin(), taken_.end(),
                                    [&](const TakenVersion& version) { return version.digest == digest; });
    return found == taken_.end() ? nullptr : &*found;
}

const TakenVersion* TakenVersions::last() const {
    return last_ ? &taken_[*last_] : nullptr;
}

} // namespace workbooks
