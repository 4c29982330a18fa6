// A small part read whole into a tree, for the parts the layer reads that way (the document
// properties): the document, with its root element checked by its name, or the error that
// names the part as damaged.
#pragma once

#include "platform/sheet/SheetError.h"

#include <pugixml.hpp>
#include <string_view>

namespace platform::sheet {

// The error for a part that cannot be read, naming the part and what is wrong with it.
SheetError damagedPart(std::string_view partName, const char* problem);

// Reads the part into the document and returns its root element. Throws SheetError
// (DamagedXml) naming the part when its XML cannot be read or the root's local name is not
// `rootName`.
pugi::xml_node readPartTree(pugi::xml_document& doc, std::string_view xml, std::string_view partName,
                            std::string_view rootName);

} // namespace platform::sheet
