// See LineAlignment.h. One direction is aligned at a time (the rows, say), each reply row against
// each base row read through the other direction's alignment (the base row's cells taken in the
// order of the reply's columns): the cost of reading reply row i as base row r is the cells that
// differ so, plus the base row's cells in columns the reply no longer has. A row deleted costs its
// cells and one, a row inserted likewise.
#include "workbooks/LineAlignment.h"

#include "workbooks/CellDigest.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>

namespace workbooks {

namespace {

// The most cells each grid holds (two grids of 4 bytes a cell: 32 MB).
constexpr qint64 kGridCells = qint64(1) << 22;
// The most cell comparisons of one programme over whole lines, of one banded programme, and of the
// matching of the lines a programme left over.
constexpr qint64 kWholeWork = qint64(1) << 23;
// Beyond this much work a programme over whole lines is anchored by the lines found whole first.
constexpr qint64 kUnanchoredWork = qint64(1) << 20;
constexpr qint64 kBandWork = qint64(1) << 26;
constexpr qint64 kMatchingWork = qint64(1) << 23;
// The pair costs of a programme kept once worked out: for this many pairs at most, of lines this long
// at least.
constexpr qint64 kKnownPairs = qint64(1) << 20;
constexpr int kPlacesWorthKeeping = 256;
// The narrowest band about a stretch's diagonal.
constexpr int kNarrowestBand = 8;

constexpr qint64 kNever = std::numeric_limits<qint64>::max() / 4;

// Aligned lines: (line of the reply, line of the base).
using Pairs = std::vector<std::pair<int, int>>;

// One direction of the grid: its lines, and the places along them.
struct Side {
    const LineGrid* grid = nullptr;
    bool columns = false;

    int lines() const { return columns ? grid->columns() : grid->rows(); }
    int across() const { return columns ? grid->rows() : grid->columns(); }
    quint32 base(int line, int at) const { return columns ? grid->base(at, line) : grid->base(line, at); }
    quint32 reply(int line, int at) const { return columns ? grid->reply(at, line) : grid->reply(line, at); }
    int baseHeld(int line) const {
        return columns ? grid->baseHeldInColumn(line) : grid->baseHeldInRow(line);
    }
    int replyHeld(int line) const {
        return columns ? grid->replyHeldInColumn(line) : grid->replyHeldInRow(line);
    }
};

// How many of the n cells of two lines differ. Four at a time with the compiler's vectors (the width
// every x86-64 processor has): the lines of a long sheet's columns are long, and compared many times.
int differing(const quint32* a, const quint32* b, int n) {
    constexpr int kLanes = 4;
    using Lanes = qint32 __attribute__((vector_size(kLanes * sizeof(qint32))));
    Lanes counted{};
    int at = 0;
    for (; at + kLanes <= n; at += kLanes) {
        Lanes x;
        Lanes y;
        std::memcpy(&x, a + at, sizeof x);
        std::memcpy(&y, b + at, sizeof y);
        counted -= x != y; // -1 where they differ
    }
    int count = 0;
    for (int lane = 0; lane < kLanes; ++lane)
        count += counted[lane];
    for (; at < n; ++at)
        count += a[at] != b[at] ? 1 : 0;
    return count;
}

LineMap identityMap(int lines) {
    LineMap map(std::size_t(lines) + 1);
    for (int line = 0; line <= lines; ++line)
        map[std::size_t(line)] = line;
    return map;
}

// What a line inserted or deleted costs: its cells, and one when it holds any.
qint64 lineCost(int held) {
    return held + (held > 0 ? 1 : 0);
}

// The length of the longest increasing run in `sequence` (patience sorting).
std::size_t longestIncreasing(const std::vector<int>& sequence) {
    std::vector<int> tails;
    for (const int value : sequence) {
        const auto place = std::lower_bound(tails.begin(), tails.end(), value);
        if (place == tails.end())
            tails.push_back(value);
        else
            *place = value;
    }
    return tails.size();
}

// Lines inserted and deleted, each holding anything, and lines taken out of their order: the fewest
// that must move for the rest to stand in order.
qint64 lineOperations(const Side& side, const LineMap& map) {
    std::vector<char> found(std::size_t(side.lines()) + 1, 0);
    std::vector<int> order;
    qint64 operations = 0;
    for (int line = 1; line <= side.lines(); ++line) {
        const int of = map[std::size_t(line)];
        if (of == 0) {
            operations += side.replyHeld(line) > 0 ? 1 : 0;
            continue;
        }
        found[std::size_t(of)] = 1;
        if (side.replyHeld(line) > 0 || side.baseHeld(of) > 0)
            order.push_back(of);
    }
    for (int line = 1; line <= side.lines(); ++line)
        operations += !found[std::size_t(line)] && side.baseHeld(line) > 0 ? 1 : 0;
    return operations + qint64(order.size() - longestIncreasing(order));
}

// ---- Lines found whole: the alignment a diff makes of the lines of two texts ----

// A line as a diff compares it: the digest of its cells in their places.
using Keys = std::vector<quint64>; // from 1; entry 0 unused

// The longest common subsequence of reply[i0, i1) and base[r0, r1); of the longest, the one with
// the most lines in place.
void commonByProgramme(const Keys& reply, int i0, int i1, const Keys& base, int r0, int r1, Pairs& out) {
    const int n = i1 - i0;
    const int m = r1 - r0;
    std::vector<quint64> score(std::size_t(n + 1) * std::size_t(m + 1), 0);
    const auto at = [&](int i, int j) -> quint64& { return score[std::size_t(i) * std::size_t(m + 1) + j]; };
    const auto gain = [&](int i, int j) { return (quint64(1) << 32) + (i0 + i == r0 + j ? 1 : 0); };
    for (int i = n - 1; i >= 0; --i)
        for (int j = m - 1; j >= 0; --j) {
            quint64 best = std::max(at(i + 1, j), at(i, j + 1));
            if (reply[std::size_t(i0 + i)] == base[std::size_t(r0 + j)])
                best = std::max(best, at(i + 1, j + 1) + gain(i, j));
            at(i, j) = best;
        }
    for (int i = 0, j = 0; i < n && j < m;) {
        if (reply[std::size_t(i0 + i)] == base[std::size_t(r0 + j)] &&
            at(i, j) == at(i + 1, j + 1) + gain(i, j)) {
            out.emplace_back(i0 + i++, r0 + j++);
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
}

void commonLines(const Keys& reply, int i0, int i1, const Keys& base, int r0, int r1, Pairs& out);

// A stretch too large for the subsequence: the lines unique in both anchor the stretches between
// them, in the longest run that keeps their order; without any, only lines in place are aligned.
void commonByAnchors(const Keys& reply, int i0, int i1, const Keys& base, int r0, int r1, Pairs& out) {
    QHash<quint64, std::pair<int, int>> inReply; // key: how often, last line
    QHash<quint64, std::pair<int, int>> inBase;
    for (int i = i0; i < i1; ++i) {
        auto& seen = inReply[reply[std::size_t(i)]];
        ++seen.first;
        seen.second = i;
    }
    for (int r = r0; r < r1; ++r) {
        auto& seen = inBase[base[std::size_t(r)]];
        ++seen.first;
        seen.second = r;
    }
    Pairs candidates;
    for (int i = i0; i < i1; ++i) {
        const quint64 key = reply[std::size_t(i)];
        const auto other = inBase.constFind(key);
        if (key != 0 && inReply.value(key).first == 1 && other != inBase.cend() && other->first == 1)
            candidates.emplace_back(i, other->second);
    }
    if (candidates.empty()) {
        for (int line = std::max(i0, r0); line < std::min(i1, r1); ++line)
            if (reply[std::size_t(line)] == base[std::size_t(line)])
                out.emplace_back(line, line);
        return;
    }
    std::vector<std::size_t> tails;
    std::vector<std::ptrdiff_t> previous(candidates.size(), -1);
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const auto place = std::lower_bound(tails.begin(), tails.end(), candidates[c].second,
                                            [&](std::size_t t, int r) { return candidates[t].second < r; });
        if (place != tails.begin())
            previous[c] = std::ptrdiff_t(*(place - 1));
        if (place == tails.end())
            tails.push_back(c);
        else
            *place = c;
    }
    Pairs anchors;
    for (std::ptrdiff_t c = std::ptrdiff_t(tails.back()); c >= 0; c = previous[std::size_t(c)])
        anchors.push_back(candidates[std::size_t(c)]);
    std::reverse(anchors.begin(), anchors.end());
    int i = i0;
    int r = r0;
    for (const auto& [ai, ar] : anchors) {
        commonLines(reply, i, ai, base, r, ar, out);
        out.emplace_back(ai, ar);
        i = ai + 1;
        r = ar + 1;
    }
    commonLines(reply, i, i1, base, r, r1, out);
}

// Lines equal at the top, then at the bottom, then the longest common subsequence (or anchors).
void commonLines(const Keys& reply, int i0, int i1, const Keys& base, int r0, int r1, Pairs& out) {
    constexpr qint64 kSubsequenceCells = qint64(1) << 20;
    while (i0 < i1 && r0 < r1 && reply[std::size_t(i0)] == base[std::size_t(r0)])
        out.emplace_back(i0++, r0++);
    Pairs tail;
    while (i0 < i1 && r0 < r1 && reply[std::size_t(i1 - 1)] == base[std::size_t(r1 - 1)])
        tail.emplace_back(--i1, --r1);
    if (i0 < i1 && r0 < r1) {
        if (qint64(i1 - i0) * qint64(r1 - r0) <= kSubsequenceCells)
            commonByProgramme(reply, i0, i1, base, r0, r1, out);
        else
            commonByAnchors(reply, i0, i1, base, r0, r1, out);
    }
    out.insert(out.end(), tail.rbegin(), tail.rend());
}

Pairs commonLines(const Keys& reply, const Keys& base) {
    Pairs pairs;
    commonLines(reply, 1, int(reply.size()), base, 1, int(base.size()), pairs);
    return pairs;
}

LineMap mapOf(const Pairs& pairs, int lines) {
    LineMap map(std::size_t(lines) + 1, 0);
    for (const auto& [reply, base] : pairs)
        map[std::size_t(reply)] = base;
    return map;
}

// ---- One direction aligned against the other's alignment ----

class LineProgramme {
public:
    // `across`: the other direction's alignment, for each place along the reply's lines the base's.
    LineProgramme(const Side& side, const LineMap& across)
        : side_(side)
        , lines_(side.lines())
        , places_(side.across())
        , reply_(std::size_t(lines_ + 1) * std::size_t(places_), 0)
        , base_(std::size_t(lines_ + 1) * std::size_t(places_), 0)
        , lost_(std::size_t(lines_) + 1, 0) {
        if (qint64(lines_ + 1) * qint64(lines_ + 1) <= kKnownPairs && places_ >= kPlacesWorthKeeping)
            known_.assign(std::size_t(lines_ + 1) * std::size_t(lines_ + 1), -1);
        std::vector<char> kept(std::size_t(places_) + 1, 0);
        for (int at = 1; at <= places_; ++at)
            kept[std::size_t(across[std::size_t(at)])] = 1;
        for (int line = 1; line <= lines_; ++line) {
            for (int at = 1; at <= places_; ++at) {
                reply_[cell(line, at)] = side.reply(line, at);
                const int of = across[std::size_t(at)];
                base_[cell(line, at)] = of == 0 ? 0 : side.base(line, of);
                lost_[std::size_t(line)] += !kept[std::size_t(at)] && side.base(line, at) != 0 ? 1 : 0;
            }
        }
    }

    LineMap align() const {
        Pairs pairs;
        if (qint64(lines_) * lines_ * std::max(places_, 1) <= kUnanchoredWork) {
            programme(1, lines_ + 1, 1, lines_ + 1, pairs);
        } else {
            // The lines found whole anchor the programme, run between them.
            const Pairs whole = commonLines(keys(reply_), keys(base_));
            int i = 1;
            int r = 1;
            for (const auto& [ai, ar] : whole) {
                programme(i, ai, r, ar, pairs);
                pairs.emplace_back(ai, ar);
                i = ai + 1;
                r = ar + 1;
            }
            programme(i, lines_ + 1, r, lines_ + 1, pairs);
        }
        matchLeftOver(pairs);
        return mapOf(pairs, lines_);
    }

    // The lines read best first, whatever their order: each reply line with the base line that
    // differs least from it (ties to the nearest), among the lines the programme's reading leaves
    // changed; the others as the programme read them. Lines sorted or exchanged are found so. Empty
    // when those lines are too many to weigh each with each.
    LineMap assign(const LineMap& read) const {
        std::vector<int> replies;
        std::vector<char> baseOpen(std::size_t(lines_) + 1, 1);
        for (int line = 1; line <= lines_; ++line) {
            const int of = read[std::size_t(line)];
            if (of != 0 && pairCost(line, of) == 0) {
                baseOpen[std::size_t(of)] = 0;
                continue;
            }
            if (side_.replyHeld(line) > 0 || of != 0)
                replies.push_back(line);
        }
        std::vector<int> bases;
        for (int line = 1; line <= lines_; ++line)
            if (baseOpen[std::size_t(line)] && side_.baseHeld(line) > 0)
                bases.push_back(line);
        if (replies.empty() || bases.empty() ||
            qint64(replies.size()) * qint64(bases.size()) * std::max(places_, 1) > kMatchingWork)
            return {};
        LineMap map = read;
        std::vector<char> replyOpen(std::size_t(lines_) + 1, 0);
        for (const int i : replies) {
            replyOpen[std::size_t(i)] = 1;
            map[std::size_t(i)] = 0;
        }
        // (cost, distance, reply line, base line), the cheapest first.
        std::vector<std::tuple<qint64, int, int, int>> pairs;
        for (const int i : replies)
            for (const int r : bases) {
                const qint64 cost = pairCost(i, r);
                // Reading one as the other must cost less than inserting the one and deleting the other.
                if (cost < inserted(i) + deleted(r))
                    pairs.emplace_back(cost, std::abs(i - r), i, r);
            }
        std::sort(pairs.begin(), pairs.end());
        for (const auto& [cost, distance, i, r] : pairs) {
            if (!replyOpen[std::size_t(i)] || !baseOpen[std::size_t(r)])
                continue;
            replyOpen[std::size_t(i)] = 0;
            baseOpen[std::size_t(r)] = 0;
            map[std::size_t(i)] = r;
        }
        return map;
    }

private:
    std::size_t cell(int line, int at) const {
        return std::size_t(line) * std::size_t(places_) + std::size_t(at - 1);
    }

    // Reading reply line `reply` as base line `base`: the cells that differ so, and the base line's
    // cells in places the reply no longer has. Kept once worked out where the lines are few (the
    // columns of a long sheet), since the programme, the matching and the leftovers ask again.
    qint64 pairCost(int reply, int base) const {
        const bool kept = !known_.empty();
        const std::size_t at = std::size_t(reply) * std::size_t(lines_ + 1) + std::size_t(base);
        if (kept && known_[at] >= 0)
            return known_[at];
        const qint32 cost =
            lost_[std::size_t(base)] + differing(&reply_[cell(reply, 1)], &base_[cell(base, 1)], places_);
        if (kept)
            known_[at] = cost;
        return cost;
    }
    qint64 inserted(int reply) const { return lineCost(side_.replyHeld(reply)); }
    qint64 deleted(int base) const { return lineCost(side_.baseHeld(base)); }

    Keys keys(const std::vector<quint32>& cells) const {
        Keys keys(std::size_t(lines_) + 1, 0);
        for (int line = 1; line <= lines_; ++line)
            for (int at = 1; at <= places_; ++at)
                if (const quint32 id = cells[cell(line, at)])
                    keys[std::size_t(line)] += MixDigest(quint64(id) ^ MixDigest(quint64(at)));
        return keys;
    }

    // Reply lines [i0, i1) against base lines [r0, r1): the cheapest reading that keeps their
    // order, lines deleted and inserted between; of the cheapest, the one with fewest lines read
    // at another place. In a band about the diagonal when the stretch is large.
    void programme(int i0, int i1, int r0, int r1, Pairs& out) const {
        const int n = i1 - i0;
        const int m = r1 - r0;
        if (n <= 0 || m <= 0)
            return;
        // Offsets r - i (within the stretch) in [low, high].
        int low = -n;
        int high = m;
        const qint64 work = qint64(n) * (n + m + 1) * std::max(places_, 1);
        if (work > kWholeWork) {
            const qint64 room = kBandWork / (qint64(n) * std::max(places_, 1));
            const int spread = std::max<int>(kNarrowestBand, int(std::min<qint64>(room, n + m) / 2));
            low = std::max(-n, std::min(0, m - n) - spread);
            high = std::min(m, std::max(0, m - n) + spread);
        }
        const int width = high - low + 1;
        // Ties of cost go to fewer lines away from their place: cost weighs more than any count.
        const qint64 weight = qint64(n) + m + 2;
        std::vector<qint64> best(std::size_t(n + 1) * std::size_t(width), kNever);
        std::vector<char> step(best.size(), 0); // 0 kept, 1 inserted, 2 deleted
        const auto at = [&](int i, int offset) {
            return std::size_t(i) * std::size_t(width) + std::size_t(offset - low);
        };
        const auto value = [&](int i, int offset) {
            return offset < low || offset > high || i + offset < 0 || i + offset > m ? kNever
                                                                                     : best[at(i, offset)];
        };
        for (int i = 0; i <= n; ++i) {
            for (int offset = std::max(low, -i); offset <= std::min(high, m - i); ++offset) {
                const int j = i + offset;
                if (i == 0 && j == 0) {
                    best[at(i, offset)] = 0;
                    continue;
                }
                qint64 cheapest = kNever;
                char how = 0;
                if (i > 0 && j > 0 && value(i - 1, offset) < kNever) {
                    cheapest = value(i - 1, offset) + pairCost(i0 + i - 1, r0 + j - 1) * weight +
                               (i0 + i == r0 + j ? 0 : 1);
                }
                if (i > 0 && value(i - 1, offset + 1) < kNever) {
                    const qint64 cost = value(i - 1, offset + 1) + inserted(i0 + i - 1) * weight;
                    if (cost < cheapest) {
                        cheapest = cost;
                        how = 1;
                    }
                }
                if (j > 0 && value(i, offset - 1) < kNever) {
                    const qint64 cost = value(i, offset - 1) + deleted(r0 + j - 1) * weight;
                    if (cost < cheapest) {
                        cheapest = cost;
                        how = 2;
                    }
                }
                best[at(i, offset)] = cheapest;
                step[at(i, offset)] = how;
            }
        }
        Pairs kept;
        for (int i = n, j = m; i > 0 || j > 0;) {
            const char how = step[at(i, j - i)];
            if (how == 0) {
                kept.emplace_back(i0 + i - 1, r0 + j - 1);
                --i;
                --j;
            } else if (how == 1) {
                --i;
            } else {
                --j;
            }
        }
        out.insert(out.end(), kept.rbegin(), kept.rend());
    }

    // The lines the programme inserted matched with those it deleted where reading one as the
    // other costs less than both: a line taken elsewhere (its order broken, which costs one).
    void matchLeftOver(Pairs& pairs) const {
        std::vector<char> replyTaken(std::size_t(lines_) + 1, 0);
        std::vector<char> baseTaken(std::size_t(lines_) + 1, 0);
        for (const auto& [i, r] : pairs) {
            replyTaken[std::size_t(i)] = 1;
            baseTaken[std::size_t(r)] = 1;
        }
        std::vector<int> inserts;
        std::vector<int> deletes;
        for (int line = 1; line <= lines_; ++line) {
            if (!replyTaken[std::size_t(line)] && side_.replyHeld(line) > 0)
                inserts.push_back(line);
            if (!baseTaken[std::size_t(line)] && side_.baseHeld(line) > 0)
                deletes.push_back(line);
        }
        if (inserts.empty() || deletes.empty())
            return;
        // (gain, distance, reply line, base line), the best first.
        std::vector<std::tuple<qint64, int, int, int>> offers;
        if (qint64(inserts.size()) * qint64(deletes.size()) * std::max(places_, 1) <= kMatchingWork) {
            for (const int i : inserts)
                for (const int r : deletes) {
                    const qint64 gain = inserted(i) + deleted(r) - pairCost(i, r) - 1;
                    if (gain > 0)
                        offers.emplace_back(gain, -std::abs(i - r), i, r);
                }
        } else {
            // Too many to weigh each with each: only lines found whole elsewhere.
            const Keys replyKeys = keys(reply_);
            const Keys baseKeys = keys(base_);
            QHash<quint64, QList<int>> byKey;
            for (const int r : deletes)
                if (lost_[std::size_t(r)] == 0)
                    byKey[baseKeys[std::size_t(r)]].append(r);
            for (const int i : inserts)
                for (const int r : byKey.value(replyKeys[std::size_t(i)]))
                    offers.emplace_back(inserted(i) + deleted(r) - 1, -std::abs(i - r), i, r);
        }
        std::sort(offers.begin(), offers.end(), std::greater<>());
        for (const auto& [gain, distance, i, r] : offers) {
            if (replyTaken[std::size_t(i)] || baseTaken[std::size_t(r)])
                continue;
            replyTaken[std::size_t(i)] = 1;
            baseTaken[std::size_t(r)] = 1;
            pairs.emplace_back(i, r);
        }
    }

    Side side_;
    int lines_;
    int places_;
    std::vector<quint32> reply_;        // each reply line's cells, in the reply's places
    std::vector<quint32> base_;         // each base line's cells, read in the reply's places
    std::vector<int> lost_;             // each base line's cells in places the reply no longer has
    mutable std::vector<qint32> known_; // pair costs worked out, -1 for not yet; empty: none kept
};

// ---- Readings of one direction to start from ----

// The lines found whole where they are, all places in place.
LineMap byWholeLines(const Side& side) {
    Keys reply(std::size_t(side.lines()) + 1, 0);
    Keys base(std::size_t(side.lines()) + 1, 0);
    for (int line = 1; line <= side.lines(); ++line)
        for (int at = 1; at <= side.across(); ++at) {
            const quint64 place = MixDigest(quint64(at));
            if (const quint32 id = side.reply(line, at))
                reply[std::size_t(line)] += MixDigest(quint64(id) ^ place);
            if (const quint32 id = side.base(line, at))
                base[std::size_t(line)] += MixDigest(quint64(id) ^ place);
        }
    return mapOf(commonLines(reply, base), side.lines());
}

// The lines found by the labels of the first `naming` places along them (the label columns of a
// row, the header rows of a column); lines without labels are found by nothing.
LineMap byNames(const Side& side, int naming) {
    if (naming <= 0)
        return {};
    Keys reply(std::size_t(side.lines()) + 1, 0);
    Keys base(std::size_t(side.lines()) + 1, 0);
    for (int line = 1; line <= side.lines(); ++line) {
        for (int at = 1; at <= std::min(naming, side.across()); ++at) {
            const quint64 place = MixDigest(quint64(at));
            reply[std::size_t(line)] += side.reply(line, at) ? MixDigest(side.reply(line, at) ^ place) : 0;
            base[std::size_t(line)] += side.base(line, at) ? MixDigest(side.base(line, at) ^ place) : 0;
        }
        // A line without labels matches nothing by them.
        if (reply[std::size_t(line)] == 0)
            reply[std::size_t(line)] = MixDigest(quint64(line) << 1);
        if (base[std::size_t(line)] == 0)
            base[std::size_t(line)] = MixDigest((quint64(line) << 1) | 1);
    }
    return mapOf(commonLines(reply, base), side.lines());
}

// The lines read by their cells whatever the places along them (a row whose columns moved too):
// reading one line as another costs the cells that only one of them holds.
LineMap byContent(const Side& side) {
    const int lines = side.lines();
    if (qint64(lines) * lines * std::max(side.across(), 1) > kWholeWork)
        return {};
    std::vector<std::vector<quint32>> reply(std::size_t(lines) + 1);
    std::vector<std::vector<quint32>> base(std::size_t(lines) + 1);
    for (int line = 1; line <= lines; ++line) {
        for (int at = 1; at <= side.across(); ++at) {
            if (const quint32 id = side.reply(line, at))
                reply[std::size_t(line)].push_back(id);
            if (const quint32 id = side.base(line, at))
                base[std::size_t(line)].push_back(id);
        }
        std::sort(reply[std::size_t(line)].begin(), reply[std::size_t(line)].end());
        std::sort(base[std::size_t(line)].begin(), base[std::size_t(line)].end());
    }
    const auto apart = [&](int i, int r) {
        const auto& a = reply[std::size_t(i)];
        const auto& b = base[std::size_t(r)];
        qint64 shared = 0;
        for (std::size_t x = 0, y = 0; x < a.size() && y < b.size();) {
            if (a[x] == b[y]) {
                ++shared;
                ++x;
                ++y;
            } else if (a[x] < b[y]) {
                ++x;
            } else {
                ++y;
            }
        }
        return qint64(a.size() + b.size()) - 2 * shared;
    };
    // The same programme as LineProgramme's, over these costs.
    const qint64 weight = 2 * qint64(lines) + 2;
    std::vector<qint64> best(std::size_t(lines + 1) * std::size_t(lines + 1), kNever);
    std::vector<char> step(best.size(), 0);
    const auto at = [&](int i, int j) { return std::size_t(i) * std::size_t(lines + 1) + std::size_t(j); };
    best[at(0, 0)] = 0;
    for (int i = 0; i <= lines; ++i)
        for (int j = 0; j <= lines; ++j) {
            if (i == 0 && j == 0)
                continue;
            qint64 cheapest = kNever;
            char how = 0;
            if (i > 0 && j > 0)
                cheapest = best[at(i - 1, j - 1)] + apart(i, j) * weight + (i == j ? 0 : 1);
            if (i > 0 && best[at(i - 1, j)] + lineCost(side.replyHeld(i)) * weight < cheapest) {
                cheapest = best[at(i - 1, j)] + lineCost(side.replyHeld(i)) * weight;
                how = 1;
            }
            if (j > 0 && best[at(i, j - 1)] + lineCost(side.baseHeld(j)) * weight < cheapest) {
                cheapest = best[at(i, j - 1)] + lineCost(side.baseHeld(j)) * weight;
                how = 2;
            }
            best[at(i, j)] = cheapest;
            step[at(i, j)] = how;
        }
    LineMap map(std::size_t(lines) + 1, 0);
    for (int i = lines, j = lines; i > 0 || j > 0;) {
        const char how = step[at(i, j)];
        if (how == 0)
            map[std::size_t(i--)] = j--;
        else if (how == 1)
            --i;
        else
            --j;
    }
    return map;
}

} // namespace

LineGrid::LineGrid(int rows, int columns)
    : rows_(rows)
    , columns_(columns)
    , base_(std::size_t(rows) * std::size_t(columns), 0)
    , reply_(base_.size(), 0)
    , baseRows_(std::size_t(rows) + 1, 0)
    , baseColumns_(std::size_t(columns) + 1, 0)
    , replyRows_(std::size_t(rows) + 1, 0)
    , replyColumns_(std::size_t(columns) + 1, 0) {}

std::optional<LineGrid> LineGrid::Of(const CellTexts& base, const CellTexts& reply) {
    int rows = 0;
    int columns = 0;
    const auto extent = [&](int row, int column, const QString&, CellTexts::Kind) {
        rows = std::max(rows, row);
        columns = std::max(columns, column);
    };
    base.forEachHeld(extent);
    reply.forEachHeld(extent);
    if (qint64(rows) * qint64(columns) > kGridCells)
        return std::nullopt;
    LineGrid grid(rows, columns);
    QHash<quint64, quint32> ids;
    const auto put = [&](std::vector<quint32>& cells, std::vector<int>& inRows, std::vector<int>& inColumns) {
        return [&](int row, int column, const QString& text, CellTexts::Kind) {
            const quint64 digest = CellDigest(text);
            auto id = ids.find(digest);
            if (id == ids.end())
                id = ids.insert(digest, quint32(ids.size() + 1));
            cells[grid.index(row, column)] = *id;
            ++inRows[std::size_t(row)];
            ++inColumns[std::size_t(column)];
        };
    };
    base.forEachHeld(put(grid.base_, grid.baseRows_, grid.baseColumns_));
    reply.forEachHeld(put(grid.reply_, grid.replyRows_, grid.replyColumns_));
    return grid;
}

Alignment InPlace(const LineGrid& grid) {
    Alignment inPlace{identityMap(grid.rows()), identityMap(grid.columns()), 0};
    for (int row = 1; row <= grid.rows(); ++row)
        for (int column = 1; column <= grid.columns(); ++column)
            inPlace.cost += grid.reply(row, column) != grid.base(row, column) ? 1 : 0;
    return inPlace;
}

qint64 AlignmentCost(const LineGrid& grid, const LineMap& rows, const LineMap& columns) {
    qint64 cost = 0;
    std::vector<char> rowFound(std::size_t(grid.rows()) + 1, 0);
    std::vector<char> columnFound(std::size_t(grid.columns()) + 1, 0);
    for (int column = 1; column <= grid.columns(); ++column)
        columnFound[std::size_t(columns[std::size_t(column)])] = 1;
    for (int row = 1; row <= grid.rows(); ++row) {
        const int of = rows[std::size_t(row)];
        rowFound[std::size_t(of)] = 1;
        for (int column = 1; column <= grid.columns(); ++column) {
            const int at = columns[std::size_t(column)];
            const quint32 base = of == 0 || at == 0 ? 0 : grid.base(of, at);
            cost += grid.reply(row, column) != base ? 1 : 0;
        }
    }
    // The base's cells that the reply no longer has: of its rows and columns not found.
    for (int row = 1; row <= grid.rows(); ++row) {
        if (!rowFound[std::size_t(row)]) {
            cost += grid.baseHeldInRow(row);
            continue;
        }
        for (int column = 1; column <= grid.columns(); ++column)
            cost += !columnFound[std::size_t(column)] && grid.base(row, column) != 0 ? 1 : 0;
    }
    return cost + lineOperations(Side{&grid, false}, rows) + lineOperations(Side{&grid, true}, columns);
}

Alignment CheapestAlignment(const LineGrid& grid, const NamingLines& naming) {
    Alignment best = InPlace(grid);
    // A move costs one at least: no alignment costs less than a single cell changed in place.
    if (best.cost <= 1)
        return best;
    const Side rows{&grid, false};
    const Side columns{&grid, true};
    const auto consider = [&](const LineMap& rowMap, const LineMap& columnMap) {
        const qint64 cost = AlignmentCost(grid, rowMap, columnMap);
        if (cost < best.cost)
            best = Alignment{rowMap, columnMap, cost};
        return cost;
    };
    // One direction read against the other's reading: the programme's reading and the one of lines
    // matched best first, each considered; the cheaper goes on to the next step.
    const auto readAgainst = [&](const Side& side, const LineMap& across) {
        const LineProgramme programme(side, across);
        LineMap read = programme.align();
        const LineMap assigned = programme.assign(read);
        if (assigned.empty() || assigned == read)
            return read;
        const auto costOf = [&](const LineMap& map) {
            return side.columns ? consider(across, map) : consider(map, across);
        };
        return costOf(assigned) < costOf(read) ? assigned : read;
    };
    // Each reading of one direction against a reading of the other is made once.
    std::vector<std::tuple<bool, LineMap, LineMap>> made; // (columns, across, read)
    const auto alignedAgainst = [&](const Side& side, const LineMap& across) {
        for (const auto& [columns, from, read] : made)
            if (columns == side.columns && from == across)
                return read;
        const LineMap read = readAgainst(side, across);
        made.emplace_back(side.columns, across, read);
        return read;
    };

    // A reading that finds no line at all leads nowhere; one tried already, to the same place.
    std::vector<LineMap> tried;
    const auto fresh = [&](const LineMap& seed) {
        if (seed.empty() || std::all_of(seed.begin() + 1, seed.end(), [](int of) { return of == 0; }) ||
            std::find(tried.begin(), tried.end(), seed) != tried.end())
            return false;
        tried.push_back(seed);
        return true;
    };
    // From a reading of one direction: the other against it, the first against that, the other again.
    const auto climbFrom = [&](const Side& seeded, const Side& other, const LineMap& seed) {
        const auto considerBoth = [&](const LineMap& ofSeeded, const LineMap& ofOther) {
            if (seeded.columns)
                consider(ofOther, ofSeeded);
            else
                consider(ofSeeded, ofOther);
        };
        const LineMap otherMap = alignedAgainst(other, seed);
        considerBoth(seed, otherMap);
        const LineMap seededMap = alignedAgainst(seeded, otherMap);
        considerBoth(seededMap, otherMap);
        considerBoth(seededMap, alignedAgainst(other, seededMap));
    };
    for (const LineMap& seed : {identityMap(grid.columns()), byWholeLines(columns),
                                byNames(columns, naming.headerRows), byContent(columns)})
        if (fresh(seed))
            climbFrom(columns, rows, seed);
    tried.clear();
    for (const LineMap& seed : {byWholeLines(rows), byNames(rows, naming.labelColumns), byContent(rows)})
        if (fresh(seed))
            climbFrom(rows, columns, seed);
    return best;
}

} // namespace workbooks
