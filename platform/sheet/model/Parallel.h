// The sheet layer's use of the shared pool of worker threads (platform/sys/Parallel.h): the
// worksheets of a workbook are parsed and compressed side by side. Work that is known to be
// small -- the parts of a small workbook -- is done on the caller's thread alone: handing it out
// would cost more than it saves, the more so on a busy machine, where the caller would wait for a
// worker that is not running.
#pragma once

#include <cstddef>
#include <functional>

namespace platform::sheet {

// Runs the pieces, which handle `bytes` bytes in all, on the pool: below kParallelBytes they run
// one after the other on the caller's thread.
constexpr std::size_t kParallelBytes = 256 * 1024;
void runParallel(std::size_t count, std::size_t bytes, const std::function<void(std::size_t)>& work);

// The same for pieces that go through `cells` cells in all (the formulas of a calculation):
// below kParallelCells they run one after the other on the caller's thread.
constexpr std::size_t kParallelCells = 32 * 1024;
void runParallelOverCells(std::size_t count, std::size_t cells, const std::function<void(std::size_t)>& work);

} // namespace platform::sheet
