// See SortedSearch.h.
#include "platform/sheet/formula/SortedSearch.h"

#include "platform/sheet/formula/EvaluatorValues.h"

namespace platform::sheet {

using namespace evaluation;

namespace {

bool isKey(const CellValue& v) {
    return v.type != Type::Empty && v.type != Type::Error;
}

// The order of the kinds: numbers, texts, truth values.
int rankOf(const CellValue& v) {
    switch (v.type) {
    case Type::Text:
        return 1;
    case Type::Boolean:
        return 2;
    default:
        return 0;
    }
}

} // namespace

std::vector<SortedSearch::Key> SortedSearch::keysOf(const ValueMatrix& matrix, int line, bool vertical) {
    std::vector<Key> keys;
    if (isKey(matrix.fill)) {
        const int length = vertical ? matrix.rows : matrix.columns;
        keys.reserve(std::size_t(length));
        for (int i = 0; i < length; ++i) {
            const CellValue& v = vertical ? matrix.at(i, line) : matrix.at(line, i);
            if (isKey(v))
                keys.push_back({i, &v});
        }
        return keys;
    }
    matrix.forEachInLine(line, vertical, [&](int i, const CellValue& v) {
        if (isKey(v))
            keys.push_back({i, &v});
        return true;
    });
    return keys;
}

int SortedSearch::find(const CellValue& soughtValue, const std::vector<Key>& keys, bool descending) {
    const CellValue sought = soughtValue.type == Type::Empty ? CellValue::fromNumber(0) : soughtValue;
    const int sign = descending ? -1 : 1;
    const int kind = rankOf(sought);
    auto value = [&](int i) -> const CellValue& { return *keys[std::size_t(i)].value; };
    auto order = [&](const CellValue& v) { return sign * compareValues(v, sought); };
    // Whether a key of another kind comes before the kind sought in the order searched.
    auto before = [&](const CellValue& v) { return descending ? rankOf(v) > kind : rankOf(v) < kind; };
    const int n = int(keys.size());

    // Leading keys of a kind after the one sought, and a first text after the text sought.
    int start = 0;
    while (start < n && rankOf(value(start)) > kind)
        ++start;
    if (start < n && kind == 1 && rankOf(value(start)) == 1 && order(value(start)) > 0)
        ++start;
    if (start >= n)
        return -1;

    // Halving, as long as the keys taken below the one sought rise.
    int low = start;
    int high = n - 1;
    int last = start;
    int equal = -1;
    bool outOfOrder = false;
    const CellValue* lastTaken = rankOf(value(start)) == kind ? &value(start) : nullptr;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const CellValue& v = value(middle);
        int side = 0;
        if (rankOf(v) == kind) {
            side = order(v);
            if (side < 0) {
                if (lastTaken && sign * compareValues(*lastTaken, v) > 0) {
                    outOfOrder = true;
                    break;
                }
                lastTaken = &v;
                last = middle;
            }
        } else {
            side = before(v) ? -1 : 1;
            if (side < 0)
                last = middle;
        }
        if (side < 0) {
            low = middle + 1;
        } else if (side > 0) {
            high = middle - 1;
        } else {
            equal = middle;
            last = middle;
            low = middle + 1;
        }
    }

    // Reading on from there (from the beginning when the keys are out of order).
    int found = -1;
    bool inEqualRun = false;
    for (int i = outOfOrder ? start : equal >= 0 ? equal : last; i < n; ++i) {
        const CellValue& v = value(i);
        if (rankOf(v) != kind) {
            if (inEqualRun)
                break;
            if (descending) {
                if (!before(v))
                    break;
            } else if (before(v)) {
                found = -1;
            }
            continue;
        }
        const int side = order(v);
        if (inEqualRun ? side != 0 : side > 0)
            break;
        found = i;
        inEqualRun = side == 0;
    }
    return found < 0 ? -1 : keys[std::size_t(found)].place;
}

} // namespace platform::sheet
