// See MovedLines.h. Each line's labels are joined into one key; the labelled lines of the
// reference whose key is not on the same line of the changed sheet are the lines that left. Every
// place a left key stands in the changed sheet (on a line that does not hold its own key) votes
// for its offset (the nearest few places, so
// that a label repeated down the sheet costs no more than a few votes); the offset most of them
// agree on is an insertion (positive) or a deletion (negative). Keys found elsewhere with no
// offset most agree on are lines put in another order.
#include "workbooks/MovedLines.h"

#include "platform/sheet/CellAddress.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace workbooks {

namespace {

using Direction = MovedLines::Direction;
using Change = MovedLines::Change;

// The labels of each line, numbered from 1 (entry 0 unused): the texts across the line, in order.
using LineKeys = std::vector<QString>;

// How many places of one key vote, the nearest first.
constexpr std::size_t kNearestPlaces = 8;

LineKeys keysOf(const CellTexts& table, Direction direction) {
    const bool rows = direction == Direction::Rows;
    std::vector<std::tuple<int, int, const QString*>> texts; // line, place across it, text
    table.forEachHeld([&](int row, int column, const QString& text, CellTexts::Kind kind) {
        if (kind == CellTexts::Kind::Text)
            texts.emplace_back(rows ? row : column, rows ? column : row, &text);
    });
    std::sort(texts.begin(), texts.end());
    LineKeys keys(std::size_t(rows ? table.rows() : table.columns()) + 1);
    for (const auto& [line, across, text] : texts)
        keys[std::size_t(line)] += *text + QChar(0x1f);
    return keys;
}

const QString& keyAt(const LineKeys& keys, int line) {
    static const QString none;
    return line >= 1 && std::size_t(line) < keys.size() ? keys[std::size_t(line)] : none;
}

// Adds the votes of one left key: the offsets to its nearest places in the changed sheet.
void vote(const std::vector<int>& places, int line, std::map<int, int>& votes) {
    auto after = std::lower_bound(places.begin(), places.end(), line);
    auto before = after;
    for (std::size_t n = 0; n < kNearestPlaces && (before != places.begin() || after != places.end()); ++n) {
        const bool takeBefore =
            after == places.end() || (before != places.begin() && line - *(before - 1) <= *after - line);
        const int place = takeBefore ? *--before : *after++;
        ++votes[place - line];
    }
}

std::optional<MovedLines> findMove(const LineKeys& reference, const LineKeys& changed, Direction direction) {
    std::vector<int> left;
    for (int line = 1; std::size_t(line) < reference.size(); ++line)
        if (!reference[std::size_t(line)].isEmpty() && keyAt(changed, line) != reference[std::size_t(line)])
            left.push_back(line);
    if (left.empty())
        return std::nullopt;

    // A line still holding its own labels is where it was: a label that repeats there is no
    // sign of a move.
    QHash<QString, std::vector<int>> placesOf;
    for (int line = 1; std::size_t(line) < changed.size(); ++line)
        if (!changed[std::size_t(line)].isEmpty() && changed[std::size_t(line)] != keyAt(reference, line))
            placesOf[changed[std::size_t(line)]].push_back(line);
    std::map<int, int> votes;
    int foundElsewhere = 0;
    for (const int line : left) {
        const auto places = placesOf.constFind(reference[std::size_t(line)]);
        if (places == placesOf.constEnd())
            continue;
        ++foundElsewhere;
        vote(*places, line, votes);
    }
    int offset = 0;
    int agreeing = 0;
    for (const auto& [candidate, count] : votes)
        if (count > agreeing || (count == agreeing && std::abs(candidate) < std::abs(offset))) {
            offset = candidate;
            agreeing = count;
        }
    // The lines a deletion took cannot agree: they are not there any more.
    const int couldAgree = std::max(1, int(left.size()) - std::max(0, -offset));
    if (offset != 0 && agreeing * 5 >= couldAgree * 4)
        return MovedLines{direction, offset > 0 ? Change::Inserted : Change::Deleted, left.front(),
                          std::abs(offset)};
    if (left.size() >= 2 && foundElsewhere * 5 >= int(left.size()) * 4)
        return MovedLines{direction, Change::Reordered, left.front(), 1};
    return std::nullopt;
}

} // namespace

std::optional<MovedLines> FindMovedLines(const CellTexts& reference, const CellTexts& changed) {
    for (const Direction direction : {Direction::Rows, Direction::Columns})
        if (std::optional<MovedLines> moved =
                findMove(keysOf(reference, direction), keysOf(changed, direction), direction))
            return moved;
    return std::nullopt;
}

QString MovedLinesText(const MovedLines& moved) {
    const bool rows = moved.direction == Direction::Rows;
    const QString line = rows ? QStringLiteral("row") : QStringLiteral("column");
    const QString place =
        rows ? QString::number(moved.at) : platform::sheet::CellAddress::columnName(moved.at);
    if (moved.change == Change::Reordered)
        return QStringLiteral("the %1s were put in another order from %1 %2").arg(line, place);
    const QString what =
        moved.change == Change::Inserted ? QStringLiteral("inserted") : QStringLiteral("deleted");
    if (moved.count == 1)
        return QStringLiteral("a %1 was %2 at %1 %3").arg(line, what, place);
    return QStringLiteral("%1 %2s were %3 at %2 %4").arg(QString::number(moved.count), line, what, place);
}

} // namespace workbooks
