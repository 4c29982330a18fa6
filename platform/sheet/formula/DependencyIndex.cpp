// The reverse index of formula references.
#include "platform/sheet/formula/DependencyIndex.h"

#include "platform/sheet/model/Parallel.h"

#include <algorithm>

namespace platform::sheet {

namespace {

constexpr int kRowBlockShift = 8; // buckets of 256 rows
constexpr long long kMaxBucketsPerBlock = 64;

std::uint64_t cellKey(CellRef cell) {
    return (std::uint64_t(cell.row - 1) << 14) | std::uint64_t(cell.col - 1);
}

std::uint64_t bucketKey(int col, int rowBlock) {
    return (std::uint64_t(col - 1) << 13) | std::uint64_t(rowBlock);
}

template <class T> void sortAndMerge(std::vector<T>& items, std::size_t& sorted) {
    if (sorted == items.size())
        return;
    const auto middle = items.begin() + std::ptrdiff_t(sorted);
    std::sort(middle, items.end());
    std::inplace_merge(items.begin(), middle, items.end());
    sorted = items.size();
}

} // namespace

DependencyIndex::DependencyIndex(int sheetCount)
    : sheets_(std::size_t(std::max(sheetCount, 0))) {}

std::size_t DependencyIndex::RangeHash::operator()(const CellRange& range) const {
    return std::hash<std::uint64_t>()((cellKey(range.first) << 30) ^ cellKey(range.last));
}

void DependencyIndex::add(int sheet, const CellRange& range, CellKey dependent) {
    if (sheet < 0 || sheet >= int(sheets_.size()))
        return;
    Entries& e = sheets_[std::size_t(sheet)];
    if (range.isSingleCell()) {
        e.singles.emplace_back(cellKey(range.first), dependent);
        return;
    }
    const auto [known, added] = e.blockOf.try_emplace(range, std::uint32_t(e.blocks.size()));
    const std::uint32_t index = known->second;
    e.readers.emplace_back(index, dependent);
    if (!added)
        return;
    e.blocks.push_back(range);
    const int firstBlock = (range.first.row - 1) >> kRowBlockShift;
    const int lastBlock = (range.last.row - 1) >> kRowBlockShift;
    const long long buckets = (long long)(lastBlock - firstBlock + 1) * range.columns();
    if (buckets > kMaxBucketsPerBlock) {
        if (range.columns() > kMaxBucketsPerBlock) {
            e.wide.push_back(index);
            return;
        }
        for (int col = range.first.col; col <= range.last.col; ++col)
            e.tall.emplace_back(std::uint32_t(col), index);
        return;
    }
    for (int col = range.first.col; col <= range.last.col; ++col)
        for (int block = firstBlock; block <= lastBlock; ++block)
            e.buckets.emplace_back(bucketKey(col, block), index);
}

void DependencyIndex::add(const FormulaRef& ref, CellKey dependent) {
    for (int sheet = ref.firstSheet; sheet <= ref.lastSheet; ++sheet)
        add(sheet, ref.range, dependent);
}

void DependencyIndex::sortTail(Entries& entries) {
    sortAndMerge(entries.singles, entries.sortedSingles);
    sortAndMerge(entries.buckets, entries.sortedBuckets);
    sortAndMerge(entries.readers, entries.sortedReaders);
    sortAndMerge(entries.tall, entries.sortedTall);
}

template <class Out> void DependencyIndex::readersOf(const Entries& entries, std::uint32_t block, Out&& out) {
    auto it =
        std::lower_bound(entries.readers.begin(), entries.readers.end(), std::make_pair(block, CellKey(0)));
    for (; it != entries.readers.end() && it->first == block; ++it)
        out(it->second);
}

void DependencyIndex::prepare() {
    std::size_t entries = 0;
    for (const Entries& e : sheets_)
        entries += (e.singles.size() - e.sortedSingles) + (e.buckets.size() - e.sortedBuckets) +
                   (e.readers.size() - e.sortedReaders) + (e.tall.size() - e.sortedTall);
    runParallelOverCells(sheets_.size(), entries, [this](std::size_t i) { sortTail(sheets_[i]); });
}

template <class Single, class Block>
void DependencyIndex::visit(int sheet, CellRef cell, Single&& single, Block&& block) const {
    if (sheet < 0 || sheet >= int(sheets_.size()))
        return;
    const Entries& e = sheets_[std::size_t(sheet)];
    const std::uint64_t key = cellKey(cell);
    auto it = std::lower_bound(e.singles.begin(), e.singles.end(), std::make_pair(key, CellKey(0)));
    for (; it != e.singles.end() && it->first == key; ++it)
        single(it->second);
    const std::uint64_t bucket = bucketKey(cell.col, (cell.row - 1) >> kRowBlockShift);
    auto b = std::lower_bound(e.buckets.begin(), e.buckets.end(), std::make_pair(bucket, std::uint32_t(0)));
    for (; b != e.buckets.end() && b->first == bucket; ++b)
        if (e.blocks[b->second].contains(cell))
            block(b->second);
    auto t = std::lower_bound(e.tall.begin(), e.tall.end(),
                              std::make_pair(std::uint32_t(cell.col), std::uint32_t(0)));
    for (; t != e.tall.end() && t->first == std::uint32_t(cell.col); ++t)
        if (e.blocks[t->second].contains(cell))
            block(t->second);
    for (std::uint32_t index : e.wide)
        if (e.blocks[index].contains(cell))
            block(index);
}

void DependencyIndex::dependents(int sheet, CellRef cell, std::vector<CellKey>& out) const {
    const auto add = [&](CellKey dependent) { out.push_back(dependent); };
    visit(sheet, cell, add, [&](std::uint32_t index) { readersOf(sheets_[std::size_t(sheet)], index, add); });
}

void DependencyIndex::Walk::dependents(int sheet, CellRef cell, bool fromWrite, std::vector<CellKey>& out) {
    if (sheet < 0 || sheet >= int(index_.sheets_.size()))
        return;
    const Entries& e = index_.sheets_[std::size_t(sheet)];
    if (reported_.size() < index_.sheets_.size())
        reported_.resize(index_.sheets_.size());
    std::vector<std::uint8_t>& reported = reported_[std::size_t(sheet)];
    if (reported.size() < e.blocks.size())
        reported.resize(e.blocks.size(), 0);
    const std::uint8_t mark = fromWrite ? 2 : 1;
    const auto add = [&](CellKey dependent) { out.push_back(dependent); };
    index_.visit(sheet, cell, add, [&](std::uint32_t index) {
        if (reported[index] & mark)
            return;
        reported[index] |= fromWrite ? 3 : 1;
        readersOf(e, index, add);
    });
}

} // namespace platform::sheet
