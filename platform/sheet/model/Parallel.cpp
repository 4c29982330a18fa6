// See Parallel.h: the pieces are handed out to the shared pool only when their work is large enough.
#include "platform/sheet/model/Parallel.h"

#include "platform/sys/Parallel.h"

namespace platform::sheet {

namespace {

// Hands the pieces out when the work they share reaches the threshold, else runs them in turn.
void runParallelFrom(std::size_t threshold, std::size_t amount, std::size_t count,
                     const std::function<void(std::size_t)>& work) {
    if (amount >= threshold) {
        platform::sys::RunParallel(count, work);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        work(i);
}

} // namespace

void runParallel(std::size_t count, std::size_t bytes, const std::function<void(std::size_t)>& work) {
    runParallelFrom(kParallelBytes, bytes, count, work);
}

void runParallelOverCells(std::size_t count, std::size_t cells,
                          const std::function<void(std::size_t)>& work) {
    runParallelFrom(kParallelCells, cells, count, work);
}

} // namespace platform::sheet
