// Runs independent pieces of work on all processor cores: the worksheets of a workbook parsed
// and packed side by side, the bases of a master's user files written side by side. The first
// exception a piece throws is passed on to the caller once every piece has ended. A piece may
// itself call RunParallel.
#pragma once

#include <cstddef>
#include <functional>

namespace platform::sys {

void RunParallel(std::size_t count, const std::function<void(std::size_t)>& work);

} // namespace platform::sys
