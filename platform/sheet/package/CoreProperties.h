// The core document properties part (docProps/core.xml), as far as the program uses it: the
// document's identifier (dc:identifier), which the program stamps into each workbook it hands
// out and which spreadsheet programs carry through their own saves, and the time its writer last
// saved it (dcterms:modified). The layer changes nothing but the identifier and, when its caller
// saves as a spreadsheet program does, the save time: every other element of the part, the
// identifier's own start tag and whatever stands around them stay byte for byte. A workbook the
// layer makes carries no save time until a spreadsheet program saves it.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace platform::sheet {

class XmlChunks;

class CoreProperties {
public:
    static constexpr std::string_view kPartName = "docProps/core.xml";
    static constexpr std::string_view kContentType =
        "application/vnd.openxmlformats-package.core-properties+xml";
    // The packaging rules name this link, and they are the same for both conformance classes:
    // spreadsheet programs write it in Strict workbooks too.
    static constexpr std::string_view kRelationship =
        "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

    // True for the package relationship that links the part, in any spelling writers use.
    static bool isRelationshipType(std::string_view type);

    // A part with no properties.
    CoreProperties();
    // Throws SheetError (DamagedXml) naming the part.
    static CoreProperties parse(std::string_view xml, std::string_view partName);

    // The identifier; none when the part has none or an empty one.
    std::optional<QString> identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier);
    // When its writer last saved the document, in UTC; none when the part does not say, or
    // not as a point in time with its zone (a date alone, a time without zone, a wrong date).
    std::optional<QDateTime> modified() const { return modified_; }
    // Writes the save time (in UTC, to the second) in place of the one the part holds.
    void setModified(const QDateTime& time);

    bool changed() const { return changed_; }
    void markSaved() { changed_ = false; }
    std::string serialize() const { return head_ + modifiedXml_ + identifierXml_ + tail_; }

    // Where an element's text begins and ends in the part.
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

private:
    struct Unread {};
    explicit CoreProperties(Unread) {}
    void cutAroundIdentifier(std::string_view xml, Span span, const pugi::xml_node& element);
    void cutForNewIdentifier(std::string_view xml, const XmlChunks& chunks, std::size_t at,
                             const pugi::xml_node& root);

    // The part's text cut around the identifier element (around the place a new one goes,
    // after the last property, when it has none).
    std::string head_;
    std::string modifiedXml_; // a save time written by setModified, which takes the place of the part's own
    std::string identifierXml_;
    std::string tail_;
    // The tags a new value is written between: the element's own, or new ones.
    std::string startTag_;
    std::string endTag_;
    std::optional<QString> identifier_;
    std::optional<QDateTime> modified_;
    // Where the part's own save time element stands in the text as read; none once it was replaced.
    std::optional<Span> modifiedSpan_;
    std::size_t identifierEnd_ = 0; // where the text after the identifier (tail_) began
    bool changed_ = false;
};

} // namespace platform::sheet
