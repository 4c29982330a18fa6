// The help window's reading of the help pages installed beside the program (HTML files anyone
// with access to the folder may have changed), for fuzzing and for replaying what fuzzing found.
// The input is a page, installed as the contents page and as a window's page. The help window
// lists it in its index, searches it and shows it. The pages the window makes itself (index,
// search results) link to the installed pages only: a page's title or headings never add a link
// or anything else of their own markup.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::ui::fuzz {

// False when the index or the search results link anywhere but to an installed page.
bool helpPageHolds(const std::uint8_t* data, std::size_t size);

} // namespace platform::ui::fuzz
