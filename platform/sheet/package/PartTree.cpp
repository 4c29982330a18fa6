// See PartTree.h.
#include "platform/sheet/package/PartTree.h"

#include "platform/sheet/package/XmlText.h"

namespace platform::sheet {

// The problem text is read as Latin-1 and follows the part name in one sentence ending in a full
// stop.
SheetError damagedPart(std::string_view partName, const char* problem) {
    return SheetError(SheetError::Code::DamagedXml,
                      QStringLiteral("The part %1 of the workbook is damaged: %2.")
                          .arg(XmlText::toQString(partName), QString::fromLatin1(problem)));
}

pugi::xml_node readPartTree(pugi::xml_document& doc, std::string_view xml, std::string_view partName,
                            std::string_view rootName) {
    if (!doc.load_buffer(xml.data(), xml.size()))
        throw damagedPart(partName, "its XML cannot be read");
    const pugi::xml_node root = doc.document_element();
    // Only the local name is checked, so any prefix passes; a document without a root element has
    // an empty name and fails here too.
    if (std::string_view(XmlText::localName(root.name())) != rootName)
        throw damagedPart(partName, "it holds no properties");
    return root;
}

} // namespace platform::sheet
