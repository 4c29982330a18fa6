// Reading the extended document properties part, and writing the saving program's name into it.
#include "platform/sheet/package/AppProperties.h"

#include "platform/sheet/package/PartTree.h"
#include "platform/sheet/package/XmlChunks.h"
#include "platform/sheet/package/XmlText.h"

#include <pugixml.hpp>

namespace platform::sheet {

namespace {

constexpr std::string_view kBlank =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"></Properties>";

} // namespace

bool AppProperties::isRelationshipType(std::string_view type) {
    return type.ends_with("/extended-properties") || type.ends_with("/extendedProperties");
}

AppProperties::AppProperties() {
    *this = parse(kBlank, kPartName);
}

AppProperties AppProperties::parse(std::string_view xml, std::string_view partName) {
    pugi::xml_document doc;
    const pugi::xml_node root = readPartTree(doc, xml, partName, "Properties");
    const XmlChunks chunks = XmlChunks::split(xml, partName);
    AppProperties part(Unread{});
    // The Application element's prefix is the root's, whatever it binds.
    const std::string_view rootName = root.name();
    const std::size_t colon = rootName.find(':');
    const std::string prefix =
        colon == std::string_view::npos ? std::string() : std::string(rootName.substr(0, colon + 1));
    part.startTag_ = "<" + prefix + "Application>";
    part.endTag_ = "</" + prefix + "Application>";
    std::size_t at = chunks.bodyOffset();
    std::size_t afterLast = at;
    for (const XmlChunks::Chunk& chunk : chunks.chunks()) {
        const std::size_t begin = at + chunk.raw.find('<');
        at += chunk.raw.size();
        if (chunk.name.empty())
            continue;
        afterLast = at;
        if (chunk.name == "Application" && part.applicationXml_.empty()) {
            part.head_ = std::string(xml.substr(0, begin));
            part.applicationXml_ = std::string(xml.substr(begin, at - begin));
            part.tail_ = std::string(xml.substr(at));
        }
    }
    if (part.applicationXml_.empty()) {
        if (chunks.emptyRoot()) {
            part.head_ = chunks.prolog() + chunks.rootStart();
            part.tail_ = "</" + std::string(rootName) + ">" + std::string(xml.substr(chunks.bodyOffset()));
        } else {
            part.head_ = std::string(xml.substr(0, afterLast));
            part.tail_ = std::string(xml.substr(afterLast));
        }
    }
    return part;
}

void AppProperties::setApplication(const QString& name) {
    const std::string written =
        startTag_ + XmlText::escaped(XmlText::toUtf8(XmlText::withoutControlCharacters(name))) + endTag_;
    if (written == applicationXml_)
        return;
    applicationXml_ = written;
    changed_ = true;
}

} // namespace platform::sheet
