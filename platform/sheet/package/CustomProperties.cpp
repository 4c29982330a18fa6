// Reading and writing the custom document properties part.
#include "platform/sheet/package/CustomProperties.h"

#include "platform/sheet/package/PartTree.h"
#include "platform/sheet/package/XmlText.h"

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

namespace platform::sheet {

namespace {

// The constructor declares this as the part's default namespace, or kStrictNamespace for a strict
// part; a part that was read keeps its own declarations instead.
constexpr std::string_view kNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
constexpr std::string_view kStrictNamespace = "http://purl.oclc.org/ooxml/officeDocument/customProperties";
// valuePrefix accepts a prefix bound to either value-type namespace, so a strict part keeps its
// own binding.
constexpr std::string_view kValueTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
constexpr std::string_view kStrictValueTypes = "http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes";
// The property set that user-defined properties belong to.
constexpr std::string_view kUserDefinedSet = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";
// Numbers below 2 are reserved.
constexpr int kFirstNumber = 2;

// Prints the element with format_raw, without indentation or added line breaks; serialize writes
// this markup as the property's value.
std::string raw(const pugi::xml_node& node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

// Only the local name is compared, so a property with any prefix counts and its namespace is not
// checked.
bool named(const pugi::xml_node& node, std::string_view local) {
    return std::string_view(XmlText::localName(node.name())) == local;
}

// The value as element content; XML cannot hold control characters other than tab and line
// ends: they are left out.
std::string valueText(const QString& value) {
    return XmlText::escaped(XmlText::toUtf8(XmlText::withoutControlCharacters(value)));
}

} // namespace

bool CustomProperties::isRelationshipType(std::string_view type) {
    return type == kRelationship || type == kStrictRelationship;
}

CustomProperties::CustomProperties(bool strict)
    : rootAttributes_{{"xmlns", std::string(strict ? kStrictNamespace : kNamespace)},
                      {"xmlns:vt", std::string(strict ? kStrictValueTypes : kValueTypes)}} {}

// The root keeps its qualified name and every attribute in order, and each property keeps its
// element name, attributes and value markup, so serialize can rebuild them.
CustomProperties CustomProperties::parse(std::string_view xml, std::string_view partName) {
    pugi::xml_document doc;
    const pugi::xml_node root = readPartTree(doc, xml, partName, "Properties");
    CustomProperties part;
    part.rootElement_ = root.name();
    // The constructor put default declarations here; left in, they would be written beside the
    // part's own.
    part.rootAttributes_.clear();
    for (const pugi::xml_attribute& a : root.attributes())
        part.rootAttributes_.emplace_back(a.name(), a.value());
    for (const pugi::xml_node& child : root.children()) {
        // Comments and other elements are skipped, and since serialize writes only properties_,
        // they are not in the rewritten part.
        if (child.type() != pugi::node_element || !named(child, "property"))
            continue;
        Property property;
        property.element = child.name();
        for (const pugi::xml_attribute& a : child.attributes())
            property.attributes.emplace_back(a.name(), a.value());
        property.name = QString::fromUtf8(child.attribute("name").value());
        if (const pugi::xml_node value =
                child.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; })) {
            // child_value gives only the first text child, so a value holding further elements has
            // empty text while valueXml keeps its markup; a property with no element child keeps
            // both empty.
            property.text = QString::fromUtf8(value.child_value());
            property.valueXml = raw(value);
        }
        part.properties_.push_back(std::move(property));
    }
    return part;
}

// Names match regardless of letter case and the first match wins, so of "Owner" and "OWNER" only
// the earlier is reachable.
std::size_t CustomProperties::indexOf(const QString& name) const {
    const auto found = std::find_if(properties_.begin(), properties_.end(), [&](const Property& p) {
        return p.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == properties_.end() ? kNone : std::size_t(found - properties_.begin());
}

std::optional<QString> CustomProperties::value(const QString& name) const {
    const std::size_t at = indexOf(name);
    return at == kNone ? std::nullopt : std::optional<QString>(properties_[at].text);
}

// The prefix the part binds to the value types (declared at its root when it is not).
std::string CustomProperties::valuePrefix() {
    // The first matching declaration in attribute order wins; substr(6) drops "xmlns:", giving
    // "vt" for xmlns:vt.
    for (const auto& [attribute, uri] : rootAttributes_)
        if (attribute.starts_with("xmlns:") && (uri == kValueTypes || uri == kStrictValueTypes))
            return attribute.substr(6);
    // No binding was found, so one is added to the root; this is why the member is not const.
    rootAttributes_.emplace_back("xmlns:vt", std::string(kValueTypes));
    return "vt";
}

void CustomProperties::set(const QString& name, const QString& value) {
    const std::string prefix = valuePrefix();
    // Every value is written as a string: prefix "vt" and value Q1 give <vt:lpwstr>Q1</vt:lpwstr>.
    const std::string valueXml = "<" + prefix + ":lpwstr>" + valueText(value) + "</" + prefix + ":lpwstr>";
    if (const std::size_t at = indexOf(name); at != kNone) {
        Property* property = &properties_[at];
        // Both are compared, so a property holding the same text as another type is still
        // rewritten as a string and the part marked changed.
        if (property->text == value && property->valueXml == valueXml)
            return;
        property->text = value;
        property->valueXml = valueXml;
        changed_ = true;
        return;
    }
    // A new property takes one more than the highest pid, and at least 2: pids 2 and 5 give 6,
    // none gives 2; a pid atoi cannot read counts as 0.
    int number = kFirstNumber;
    for (const Property& property : properties_)
        for (const auto& [attribute, text] : property.attributes)
            if (attribute == "pid")
                number = std::max(number, std::atoi(text.c_str()) + 1);
    // The element takes the root's prefix, if it has one.
    const std::size_t colon = rootElement_.find(':');
    Property property;
    // A root named op:Properties gives op:property; an unprefixed root gives property.
    property.element =
        colon == std::string::npos ? "property" : rootElement_.substr(0, colon + 1) + "property";
    property.attributes = {{"fmtid", std::string(kUserDefinedSet)},
                           {"pid", std::to_string(number)},
                           {"name", XmlText::toUtf8(name)}};
    property.name = name;
    property.text = value;
    property.valueXml = valueXml;
    properties_.push_back(std::move(property));
    changed_ = true;
}

// The part is rebuilt from the stored pieces rather than copied, so attribute values are escaped
// again.
std::string CustomProperties::serialize() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + rootElement_;
    const auto appendAttributes = [&out](const Attributes& attributes) {
        for (const auto& [name, value] : attributes) {
            out += ' ' + name + "=\"";
            XmlText::appendEscaped(out, value, true);
            out += '"';
        }
    };
    appendAttributes(rootAttributes_);
    out += '>';
    for (const Property& property : properties_) {
        out += '<' + property.element;
        appendAttributes(property.attributes);
        out += '>' + property.valueXml + "</" + property.element + '>';
    }
    return out + "</" + rootElement_ + '>';
}

} // namespace platform::sheet
