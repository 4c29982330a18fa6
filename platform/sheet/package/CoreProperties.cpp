// Reading the core document properties part, and writing its identifier into it.
#include "platform/sheet/package/CoreProperties.h"

#include "platform/sheet/package/PartTree.h"
#include "platform/sheet/package/XmlChunks.h"
#include "platform/sheet/package/XmlText.h"

#include <QRegularExpression>
#include <pugixml.hpp>
#include <vector>

namespace platform::sheet {

namespace {

constexpr std::string_view kElements = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kTerms = "http://purl.org/dc/terms/";

// The part as the layer makes it: the namespaces spreadsheet programs declare, no property.
constexpr std::string_view kBlank =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<cp:coreProperties "
    "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"></cp:coreProperties>";

// The namespace an element's prefix stands for, declared on it or on an element around it.
std::string_view namespaceOf(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    const std::string declaration =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    for (pugi::xml_node n = node; n; n = n.parent())
        if (const pugi::xml_attribute a = n.attribute(declaration.c_str()))
            return a.value();
    return {};
}

bool is(const pugi::xml_node& node, std::string_view namespaceUri, std::string_view local) {
    return XmlText::localName(node.name()) == local && namespaceOf(node) == namespaceUri;
}

// The prefix the root binds to the namespace, or "" when it binds none.
std::string prefixAtRoot(const pugi::xml_node& root, std::string_view namespaceUri) {
    for (const pugi::xml_attribute& a : root.attributes()) {
        const std::string_view name = a.name();
        // The declaration that counts is the first of its name, as where the prefix is read.
        if (name.starts_with("xmlns:") && name.size() > 6 && name.find(':', 6) == std::string_view::npos &&
            a.value() == namespaceUri && root.attribute(a.name()) == a)
            return std::string(name.substr(6));
    }
    return {};
}

// Where each child element of the root begins and ends in the text that was split (the blanks
// before an element are its chunk's, comments and processing instructions chunks of their own).
std::vector<CoreProperties::Span> elementSpans(const XmlChunks& chunks) {
    std::vector<CoreProperties::Span> spans;
    std::size_t at = chunks.bodyOffset();
    for (const XmlChunks::Chunk& chunk : chunks.chunks()) {
        if (!chunk.name.empty())
            spans.push_back({at + chunk.raw.find('<'), at + chunk.raw.size()});
        at += chunk.raw.size();
    }
    return spans;
}

// A point in time in the form spreadsheet programs write ("2026-12-12T10:33:09Z", with
// fractions of a second or an offset from UTC), in UTC. A form without a time of day or without
// its zone is not a point in time; a date or time that does not exist is not read.
std::optional<QDateTime> pointInTime(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?(?:Z|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const auto number = [&m](int group) { return m.captured(group).toInt(); };
    const int milliseconds = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6), milliseconds);
    const int offsetHours = number(9);
    const int offsetMinutes = number(10);
    if (!date.isValid() || !time.isValid() || offsetHours > 23 || offsetMinutes > 59)
        return std::nullopt;
    const int sign = m.captured(8) == u'-' ? -1 : 1;
    return QDateTime(date, time, Qt::UTC).addSecs(-sign * (offsetHours * 3600 + offsetMinutes * 60));
}

} // namespace

bool CoreProperties::isRelationshipType(std::string_view type) {
    // The packaging rules' spelling, which writers use, and the office document one that the
    // format's own text gives (in either conformance class and letter case).
    return type.ends_with("/metadata/core-properties");
}

CoreProperties::CoreProperties() {
    *this = parse(kBlank, kPartName);
}

CoreProperties CoreProperties::parse(std::string_view xml, std::string_view partName) {
    pugi::xml_document doc;
    const pugi::xml_node root = readPartTree(doc, xml, partName, "coreProperties");
    // The same children as raw text, so that the text around the identifier is kept as written.
    const XmlChunks chunks = XmlChunks::split(xml, partName);
    const std::vector<Span> spans = elementSpans(chunks);

    CoreProperties part(Unread{});
    std::size_t index = 0;
    bool found = false;
    for (const pugi::xml_node& child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (index >= spans.size())
            throw damagedPart(partName, "its elements cannot be told apart");
        const Span span = spans[index++];
        if (!part.modifiedSpan_ && is(child, kTerms, "modified")) {
            part.modified_ = pointInTime(QString::fromUtf8(child.child_value()));
            part.modifiedSpan_ = span;
        }
        if (!found && is(child, kElements, "identifier")) {
            part.cutAroundIdentifier(xml, span, child);
            found = true;
        }
    }
    if (!found)
        part.cutForNewIdentifier(xml, chunks, spans.empty() ? chunks.bodyOffset() : spans.back().end, root);
    return part;
}

void CoreProperties::cutAroundIdentifier(std::string_view xml, Span span, const pugi::xml_node& element) {
    const std::string_view text = xml.substr(span.begin, span.end - span.begin);
    head_ = std::string(xml.substr(0, span.begin));
    identifierXml_ = std::string(text);
    tail_ = std::string(xml.substr(span.end));
    identifierEnd_ = span.end;
    // Its own start tag as written (an empty element's made into a start tag).
    startTag_ = XmlChunks::split(text, kPartName).rootStart();
    endTag_ = "</" + std::string(element.name()) + ">";
    const QString value = QString::fromUtf8(element.child_value());
    if (!value.trimmed().isEmpty())
        identifier_ = value;
}

// A new identifier goes after the last property, in the prefix the part binds to its namespace,
// or declaring the namespace where the part binds none.
void CoreProperties::cutForNewIdentifier(std::string_view xml, const XmlChunks& chunks, std::size_t at,
                                         const pugi::xml_node& root) {
    if (chunks.emptyRoot()) {
        head_ = chunks.prolog() + chunks.rootStart();
        tail_ = "</" + std::string(root.name()) + ">" + std::string(xml.substr(chunks.bodyOffset()));
    } else {
        head_ = std::string(xml.substr(0, at));
        tail_ = std::string(xml.substr(at));
    }
    identifierEnd_ = head_.size();
    const std::string prefix = prefixAtRoot(root, kElements);
    startTag_ = prefix.empty() ? "<dc:identifier xmlns:dc=\"" + std::string(kElements) + "\">"
                               : "<" + prefix + ":identifier>";
    endTag_ = "</" + (prefix.empty() ? std::string("dc") : prefix) + ":identifier>";
}

void CoreProperties::setModified(const QDateTime& time) {
    // The part's own element goes; the new one, declaring what it uses, stands before the identifier.
    if (modifiedSpan_) {
        const Span span = *modifiedSpan_;
        if (span.end <= head_.size())
            head_.erase(span.begin, span.end - span.begin);
        else
            tail_.erase(span.begin - identifierEnd_, span.end - span.begin);
        modifiedSpan_.reset();
    }
    const QDateTime utc = time.toUTC();
    const QString text = utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    modifiedXml_ = "<dcterms:modified xmlns:dcterms=\"" + std::string(kTerms) +
                   "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"dcterms:W3CDTF\">" +
                   text.toStdString() + "</dcterms:modified>";
    modified_ = pointInTime(text);
    changed_ = true;
}

void CoreProperties::setIdentifier(const QString& identifier) {
    const QString kept = XmlText::withoutControlCharacters(identifier);
    if (identifier_ == kept)
        return;
    identifierXml_ = startTag_ + XmlText::escaped(XmlText::toUtf8(kept)) + endTag_;
    identifier_ = kept.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(kept);
    changed_ = true;
}

} // namespace platform::sheet
