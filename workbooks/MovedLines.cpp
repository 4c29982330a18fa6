// See MovedLines.h. Each line of both tables is read as one digest of all its cells, each cell's
// text at its place across the line (case folded; a formula without its references, which an
// insertion shifts). The lines of the changed table are aligned with those of the reference as a
// diff aligns the lines of two texts: lines equal at the top and at the bottom first, then lines
// unique in both as anchors, and a longest common subsequence (ties going to lines in place) in
// the small stretches between. A stretch of aligned lines at another offset than the one before
// it is an insertion or deletion, when it carries the evidence (two lines, or one of three cells
// or more where the table grew or shrank by the move); changed lines that hold each other's
// contents are a reorder. Failing both, a table grown or shrunk by k lines whose lines from one
// on are found k lines away on all but one or two of their cells (a running balance, which every
// line inserted or deleted above changes) is an insertion or deletion.
#include "workbooks/MovedLines.h"

#include "platform/sheet/CellAddress.h"
#include "platform/sheet/FormulaText.h"

#include <QHash>
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace workbooks {

namespace {

using Direction = MovedLines::Direction;
using Change = MovedLines::Change;
using platform::sheet::FormulaText;

// One line as the alignment compares it: a digest of its cells and how many there are.
struct Line {
    quint64 digest = 0;
    int cells = 0;
    bool operator==(const Line&) const = default;
    bool operator<(const Line& other) const {
        return digest != other.digest ? digest < other.digest : cells < other.cells;
    }
    bool empty() const { return cells == 0; }
};

// The lines of a table numbered from 1 (entry 0 unused).
using Lines = std::vector<Line>;

// Aligned lines: (line of the reference, line of the changed table), both increasing.
using Pairs = std::vector<std::pair<int, int>>;

// A stretch between anchors whose cells a longest common subsequence may take: beyond it, lines
// are aligned only where they stand in place.
constexpr qint64 kLcsCells = qint64(1) << 20;

// The evidence of a move: lines found unchanged at one new offset, two of them, or one that holds
// this many cells in a table that grew or shrank by as many lines.
constexpr int kMovedLines = 2;
constexpr int kCellsOfOneMovedLine = 3;

// A line nearly found at another place: this many of its cells or more the same there, and at most
// this many others (cells that differ, or that only one of the two holds), fewer than the same.
constexpr int kNearSameCells = 2;
constexpr int kNearOtherCells = 2;

quint64 mix(quint64 x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The lines of a table both ways: rows and columns. The digest of a line is a sum of its cells'
// digests, so that the cells may come in any order.
struct TableLines {
    Lines rows;
    Lines columns;
};

// A digest of a text folded to one case, fed in pieces: each character (code point) folded and
// mixed in turn, so that a piece given as UTF-16 or as UTF-8 digests the same.
class FoldedDigest {
public:
    void add(QStringView text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t code = text[i].unicode();
            if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                code = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            }
            addFolded(QChar::toCaseFolded(code));
        }
    }
    void add(std::string_view utf8) {
        if (std::any_of(utf8.begin(), utf8.end(), [](char c) { return quint8(c) >= 0x80; })) {
            add(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
            return;
        }
        for (const char c : utf8)
            addFolded(char32_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    quint64 value() const { return digest_; }

private:
    void addFolded(char32_t code) { digest_ = mix(digest_ ^ code); }
    quint64 digest_ = 0;
};

// A formula's part of cellDigest: its tokens less its references.
quint64 formulaDigest(const QString& text) {
    FoldedDigest digest;
    digest.add(std::string_view("="));
    const QByteArray formula = QStringView(text).sliced(1).toUtf8();
    for (const FormulaText::Token& token :
         FormulaText::tokenize(std::string_view(formula.constData(), std::size_t(formula.size())))) {
        switch (token.kind) {
        case FormulaText::Kind::Cell:
        case FormulaText::Kind::Column:
        case FormulaText::Kind::Row:
        case FormulaText::Kind::Space:
            break;
        case FormulaText::Kind::SheetPrefix:
            digest.add(std::string_view(FormulaText::parsePrefix(token.text).sheet));
            digest.add(std::string_view("!"));
            break;
        default:
            digest.add(std::string_view(token.text));
        }
    }
    return digest.value();
}

// The digest of a cell's text as lines are compared: without regard to case, as the cell
// comparison reads it; a formula without its references, which an inserted or deleted line shifts
// in every formula that reads across it (its functions, operators, constants and sheet names stay;
// a sheet named with its workbook, as a cut may refer to the master's sheets, counts as the sheet
// alone).
quint64 cellDigest(const QString& text) {
    if (text.startsWith(u'=')) {
        // The tables compared for one user file (its base, the file, the master sheet) mostly hold
        // the same formulas: each is taken apart once. Kept per thread, and only so many.
        constexpr qsizetype kFormulasKept = 16384;
        thread_local QHash<QString, quint64> known;
        if (const auto found = known.constFind(text); found != known.cend())
            return *found;
        if (known.size() >= kFormulasKept)
            known.clear();
        return *known.insert(text, formulaDigest(text));
    }
    FoldedDigest digest;
    digest.add(QStringView(text));
    return digest.value();
}

TableLines linesOf(const CellTexts& table) {
    TableLines lines{Lines(std::size_t(table.rows()) + 1), Lines(std::size_t(table.columns()) + 1)};
    table.forEachHeld([&](int row, int column, const QString& text, CellTexts::Kind) {
        const quint64 digest = cellDigest(text);
        Line& across = lines.rows[std::size_t(row)];
        across.digest += mix(digest ^ mix(quint64(column)));
        ++across.cells;
        Line& down = lines.columns[std::size_t(column)];
        down.digest += mix(digest ^ mix(quint64(row) << 32));
        ++down.cells;
    });
    return lines;
}

const Line& lineAt(const Lines& lines, int line) {
    static const Line none;
    return line >= 1 && std::size_t(line) < lines.size() ? lines[std::size_t(line)] : none;
}

int lastLine(const Lines& lines) {
    return int(lines.size()) - 1;
}

// The longest common subsequence of a[a0, a1) and b[b0, b1); of the longest, the one with the
// most lines in place.
void alignByLcs(const Lines& a, int a0, int a1, const Lines& b, int b0, int b1, Pairs& out) {
    const int n = a1 - a0;
    const int m = b1 - b0;
    // score(i, j) of the suffixes a[a0+i..), b[b0+j..): matches in the high half, lines in place
    // in the low half.
    std::vector<quint64> score(std::size_t(n + 1) * std::size_t(m + 1), 0);
    const auto at = [&](int i, int j) -> quint64& { return score[std::size_t(i) * std::size_t(m + 1) + j]; };
    for (int i = n - 1; i >= 0; --i)
        for (int j = m - 1; j >= 0; --j) {
            quint64 best = std::max(at(i + 1, j), at(i, j + 1));
            if (a[std::size_t(a0 + i)] == b[std::size_t(b0 + j)])
                best = std::max(best, at(i + 1, j + 1) + (quint64(1) << 32) + (a0 + i == b0 + j ? 1 : 0));
            at(i, j) = best;
        }
    int i = 0;
    int j = 0;
    while (i < n && j < m) {
        const bool same = a[std::size_t(a0 + i)] == b[std::size_t(b0 + j)];
        if (same && at(i, j) == at(i + 1, j + 1) + (quint64(1) << 32) + (a0 + i == b0 + j ? 1 : 0)) {
            out.emplace_back(a0 + i, b0 + j);
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
}

void align(const Lines& a, int a0, int a1, const Lines& b, int b0, int b1, Pairs& out);

// A stretch too large for the subsequence: the lines unique in both and not empty, in the longest
// run that keeps their order, anchor the alignment of the stretches between them. Without any,
// only lines in place are aligned.
void alignByAnchors(const Lines& a, int a0, int a1, const Lines& b, int b0, int b1, Pairs& out) {
    QHash<quint64, std::pair<int, int>> seen; // digest ^ cells: count in a, last line in a
    QHash<quint64, std::pair<int, int>> seenB;
    const auto key = [](const Line& line) { return line.digest ^ mix(quint64(line.cells)); };
    for (int i = a0; i < a1; ++i)
        if (!a[std::size_t(i)].empty()) {
            auto& entry = seen[key(a[std::size_t(i)])];
            ++entry.first;
            entry.second = i;
        }
    for (int j = b0; j < b1; ++j)
        if (!b[std::size_t(j)].empty()) {
            auto& entry = seenB[key(b[std::size_t(j)])];
            ++entry.first;
            entry.second = j;
        }
    Pairs candidates; // in order of a
    for (int i = a0; i < a1; ++i) {
        if (a[std::size_t(i)].empty())
            continue;
        const quint64 k = key(a[std::size_t(i)]);
        const auto inB = seenB.constFind(k);
        if (seen.value(k).first == 1 && inB != seenB.constEnd() && inB->first == 1)
            candidates.emplace_back(i, inB->second);
    }
    if (candidates.empty()) {
        for (int i = std::max(a0, b0); i < std::min(a1, b1); ++i)
            if (a[std::size_t(i)] == b[std::size_t(i)])
                out.emplace_back(i, i);
        return;
    }
    // The longest increasing run of b's lines (patience sorting).
    std::vector<std::size_t> tails;
    std::vector<std::ptrdiff_t> previous(candidates.size(), -1);
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const auto place = std::lower_bound(tails.begin(), tails.end(), candidates[c].second,
                                            [&](std::size_t t, int j) { return candidates[t].second < j; });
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
    int i = a0;
    int j = b0;
    for (const auto& [ai, bj] : anchors) {
        align(a, i, ai, b, j, bj, out);
        out.emplace_back(ai, bj);
        i = ai + 1;
        j = bj + 1;
    }
    align(a, i, a1, b, j, b1, out);
}

void align(const Lines& a, int a0, int a1, const Lines& b, int b0, int b1, Pairs& out) {
    while (a0 < a1 && b0 < b1 && a[std::size_t(a0)] == b[std::size_t(b0)])
        out.emplace_back(a0++, b0++);
    Pairs tail;
    while (a0 < a1 && b0 < b1 && a[std::size_t(a1 - 1)] == b[std::size_t(b1 - 1)])
        tail.emplace_back(--a1, --b1);
    if (a0 < a1 && b0 < b1) {
        if (qint64(a1 - a0) * qint64(b1 - b0) <= kLcsCells)
            alignByLcs(a, a0, a1, b, b0, b1, out);
        else
            alignByAnchors(a, a0, a1, b, b0, b1, out);
    }
    out.insert(out.end(), tail.rbegin(), tail.rend());
}

// Whether the changed lines hold the reference's lines of the same places in another order.
bool reordered(const Lines& reference, const Lines& changed, const std::vector<int>& places) {
    Lines before;
    Lines after;
    for (const int line : places) {
        before.push_back(lineAt(reference, line));
        after.push_back(lineAt(changed, line));
    }
    const auto held =
        std::count_if(after.begin(), after.end(), [](const Line& line) { return !line.empty(); });
    if (held < 2)
        return false;
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    return before == after;
}

// How many of the changed lines hold a changed line of the reference from another place (each
// line of the reference counted once).
int foundElsewhere(const Lines& reference, const Lines& changed, const std::vector<int>& places) {
    QHash<quint64, int> left; // digest ^ cells: how many
    const auto key = [](const Line& line) { return line.digest ^ mix(quint64(line.cells)); };
    for (const int line : places)
        if (!lineAt(reference, line).empty())
            ++left[key(lineAt(reference, line))];
    int found = 0;
    for (const int line : places) {
        const Line& now = lineAt(changed, line);
        if (now.empty())
            continue;
        auto entry = left.find(key(now));
        if (entry != left.end() && *entry > 0) {
            --*entry;
            ++found;
        }
    }
    return found;
}

// The cells of each line from `from` on (lines before it left empty): (place along the line,
// digest), in order of place.
using LineCells = std::vector<std::vector<std::pair<int, quint64>>>;

LineCells cellsOf(const CellTexts& table, Direction direction, int from) {
    const bool rows = direction == Direction::Rows;
    LineCells cells(std::size_t(rows ? table.rows() : table.columns()) + 1);
    table.forEachHeld([&](int row, int column, const QString& text, CellTexts::Kind) {
        const int line = rows ? row : column;
        if (line >= from)
            cells[std::size_t(line)].emplace_back(rows ? column : row, cellDigest(text));
    });
    for (auto& line : cells)
        std::sort(line.begin(), line.end());
    return cells;
}

// How two lines compare cell by cell: the cells the same in both, and the others.
struct Agreement {
    int same = 0;
    int other = 0;
};

Agreement agreement(const LineCells& a, int lineOfA, const LineCells& b, int lineOfB) {
    static const std::vector<std::pair<int, quint64>> none;
    const auto& x = lineOfA >= 1 && std::size_t(lineOfA) < a.size() ? a[std::size_t(lineOfA)] : none;
    const auto& y = lineOfB >= 1 && std::size_t(lineOfB) < b.size() ? b[std::size_t(lineOfB)] : none;
    Agreement result;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < x.size() || j < y.size()) {
        if (j == y.size() || (i < x.size() && x[i].first < y[j].first)) {
            ++result.other;
            ++i;
        } else if (i == x.size() || y[j].first < x[i].first) {
            ++result.other;
            ++j;
        } else {
            ++(x[i++].second == y[j++].second ? result.same : result.other);
        }
    }
    return result;
}

// A table grown or shrunk by k lines whose lines, from one on, are found k lines away on all but
// one or two of their cells, and on more of them than in place: a running balance, which a line
// inserted or deleted above changes on every line below it, leaves no line found whole. Two such
// lines at least, and most of the lines from the first of them on. A table of the same extent
// (cells edited in place, whatever they now equal) is never read so.
std::optional<MovedLines> findNearMove(const CellTexts& referenceTable, const CellTexts& changedTable,
                                       const Lines& reference, const Lines& changed, Direction direction) {
    const int k = lastLine(changed) - lastLine(reference);
    if (k == 0)
        return std::nullopt;
    int inPlace = 1; // the first line not in place
    while (inPlace <= lastLine(reference) && lineAt(reference, inPlace) == lineAt(changed, inPlace))
        ++inPlace;
    // The reference's lines whose line k away is not one of the lines above left in place.
    const int first = k > 0 ? inPlace : inPlace - k;
    if (lastLine(reference) - first + 1 < kMovedLines)
        return std::nullopt;
    const LineCells before = cellsOf(referenceTable, direction, inPlace);
    const LineCells after = cellsOf(changedTable, direction, inPlace);
    int start = 0; // the reference's first line nearly found k lines away
    int found = 0;
    int held = 0;
    for (int line = first; line <= lastLine(reference); ++line) {
        const Agreement moved = agreement(before, line, after, line + k);
        const bool near = moved.same >= kNearSameCells && moved.other <= kNearOtherCells &&
                          moved.same > moved.other && moved.same > agreement(before, line, after, line).same;
        if (near && start == 0)
            start = line;
        if (start == 0)
            continue;
        held += lineAt(reference, line).empty() ? 0 : 1;
        found += near ? 1 : 0;
    }
    if (found < kMovedLines || 2 * found <= held)
        return std::nullopt;
    return MovedLines{direction, k > 0 ? Change::Inserted : Change::Deleted, k > 0 ? start : start + k,
                      std::abs(k)};
}

std::optional<MovedLines> findMove(const CellTexts& referenceTable, const CellTexts& changedTable,
                                   const Lines& reference, const Lines& changed, Direction direction) {
    std::vector<int> places; // the lines that differ from the reference's at the same place
    for (int line = 1; line <= std::max(lastLine(reference), lastLine(changed)); ++line)
        if (!(lineAt(reference, line) == lineAt(changed, line)))
            places.push_back(line);
    if (places.empty())
        return std::nullopt;
    if (places.size() >= 2 && reordered(reference, changed, places))
        return MovedLines{direction, Change::Reordered, places.front(), 1};

    Pairs pairs;
    align(reference, 1, lastLine(reference) + 1, changed, 1, lastLine(changed) + 1, pairs);
    // Runs of aligned lines at one offset. The first run away from its place that carries the
    // evidence is the move; a weaker one (one short line, or empty lines) may be a coincidence.
    int lastInPlace = 0; // the reference's last line aligned in place before the run
    for (std::size_t first = 0; first < pairs.size();) {
        const int offset = pairs[first].second - pairs[first].first;
        std::size_t end = first;
        int held = 0;
        bool wholeLine = false;
        for (; end < pairs.size() && pairs[end].second - pairs[end].first == offset; ++end) {
            const Line& line = lineAt(reference, pairs[end].first);
            held += line.empty() ? 0 : 1;
            wholeLine = wholeLine || line.cells >= kCellsOfOneMovedLine;
        }
        // One line alone is evidence only when the table grew or shrank by the move: a line that
        // another line's edit now equals leaves the extent as it was.
        const bool grewByIt = lastLine(changed) - lastLine(reference) == offset;
        if (offset == 0)
            lastInPlace = pairs[end - 1].first;
        else if (held >= kMovedLines || (wholeLine && grewByIt))
            return MovedLines{direction, offset > 0 ? Change::Inserted : Change::Deleted, lastInPlace + 1,
                              std::abs(offset)};
        first = end;
    }
    // Lines put in another order and some of them edited too.
    const int found = foundElsewhere(reference, changed, places);
    const auto heldChanged =
        std::count_if(places.begin(), places.end(), [&](int line) { return !lineAt(changed, line).empty(); });
    if (found >= kMovedLines && 2 * found >= heldChanged)
        return MovedLines{direction, Change::Reordered, places.front(), 1};
    return findNearMove(referenceTable, changedTable, reference, changed, direction);
}

} // namespace

std::optional<MovedLines> FindMovedLines(const CellTexts& reference, const CellTexts& changed) {
    const TableLines before = linesOf(reference);
    const TableLines after = linesOf(changed);
    if (std::optional<MovedLines> moved =
            findMove(reference, changed, before.rows, after.rows, Direction::Rows))
        return moved;
    return findMove(reference, changed, before.columns, after.columns, Direction::Columns);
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
