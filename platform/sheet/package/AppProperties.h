// The extended document properties part (docProps/app.xml), as far as the layer writes it: the
// name of the program that saved the workbook (Application). Setting it changes nothing else of
// the part: every other element and whatever stands around it stay byte for byte.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform::sheet {

class AppProperties {
public:
    static constexpr std::string_view kPartName = "docProps/app.xml";
    static constexpr std::string_view kContentType =
        "application/vnd.openxmlformats-officedocument.extended-properties+xml";
    static constexpr std::string_view kRelationship =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";

    // True for the package relationship that links the part, in either conformance class.
    static bool isRelationshipType(std::string_view type);

    // A part with no properties.
    AppProperties();
    // Throws SheetError (DamagedXml) naming the part.
    static AppProperties parse(std::string_view xml, std::string_view partName);

    void setApplication(const QString& name);

    bool changed() const { return changed_; }
    void markSaved() { changed_ = false; }
    std::string serialize() const { return head_ + applicationXml_ + tail_; }

private:
    struct Unread {};
    explicit AppProperties(Unread) {}

    // The part's text cut around the Application element (around where a new one goes, after the
    // last property, when it has none).
    std::string head_;
    std::string applicationXml_;
    std::string tail_;
    std::string startTag_;
    std::string endTag_;
    bool changed_ = false;
};

} // namespace platform::sheet
