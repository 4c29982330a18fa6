// A forward cursor over the XML text of a part, or of one element of it, and what it holds:
// tags, attributes, character data. The parts that can be large (a worksheet's sheet data, the
// shared strings) are read with it in one pass, without building a document tree: a part of a
// million items would otherwise take many times its own size in tree nodes while it is read. It
// checks what it reads as an XML parser would (tags closed and nested, attributes quoted,
// entities and character references decoded, comments, processing instructions and CDATA
// sections taken as such) and refuses anything else with SheetError (DamagedXml) naming the
// part. The character data it gathers may be capped, so that a text far longer than any cell
// holds is never held whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sheet {

class XmlCursor {
public:
    struct Attribute {
        std::string_view name;
        std::string_view raw; // the value as written, between its quotes
    };
    struct Tag {
        std::string_view name; // qualified
        std::string_view local;
        bool closing = false;
        bool selfClosing = false;
        std::vector<Attribute> attributes;
    };

    XmlCursor(std::string_view text, std::string_view part)
        : text_(text)
        , part_(part) {}

    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // Where the cursor stands, and the element (start tag to end tag) whose start tag ends at
    // `afterStartTag` and that was read to where the cursor stands.
    std::size_t position() const { return pos_; }
    std::string_view element(std::size_t afterStartTag) const {
        const std::size_t from = text_.rfind('<', afterStartTag - 1);
        return text_.substr(from, pos_ - from);
    }

    [[noreturn]] void fail(const char* problem) const;

    // Character data gathered into one text stops growing past `bytes` (cut() then tells that
    // some was left out); the cursor reads on all the same.
    void capText(std::size_t bytes) { cap_ = bytes; }
    bool cut() const { return cut_; }
    void clearCut() { cut_ = false; }

    // Moves to the next start or end tag and reads it. The character data before it (CDATA
    // sections included, references decoded) is appended to `text` when one is given; comments
    // and processing instructions are passed over. Fails at the end of the text, and at a
    // document type declaration.
    void next(Tag& tag, std::string* text);
    // Checks that nothing but blanks, comments and processing instructions follows where the
    // cursor stands (after a part's root element).
    void finish();
    // Passes over the rest of an element whose start tag was just read.
    void skipRest(const Tag& start);
    // The character data of an element whose start tag was just read, up to its end tag;
    // elements inside it are passed over.
    void readText(const Tag& start, std::string& out);

    // The text of a string item whose start tag was just read (a shared string's <si>, an
    // inline string's <is>): its <t>, or the <t> of each run; phonetic runs and their
    // properties are left out. Tells which children other than <t> it held.
    struct Item {
        bool runs = false;   // formatted runs (<r>)
        bool others = false; // phonetic runs, their properties
    };
    Item readStringItem(const Tag& item, std::string& out);

    // Reads the element's children: each start tag goes to `child`, which reads or passes over
    // the rest of that element; ends at the element's end tag.
    template <class Child> void forEachChild(const Tag& start, Child&& child) {
        if (start.selfClosing)
            return;
        Tag tag;
        for (;;) {
            next(tag, nullptr);
            if (tag.closing) {
                if (tag.name != start.name)
                    fail("an end tag does not match its start tag");
                return;
            }
            child(tag);
        }
    }

    // An attribute value with its references decoded and its blanks made spaces, as an XML
    // parser gives it; `scratch` holds it when it had to change.
    static std::string_view value(std::string_view raw, std::string& scratch);

private:
    void skipPast(std::string_view terminator, const char* problem);
    void skipBlanks();
    std::string_view readName(const char* problem);
    void readTag(Tag& tag);
    void readAttribute(Tag& tag);
    // Character data with references decoded and line ends made "\n", up to the cap.
    void appendText(std::string& out, std::string_view raw);
    void appendRaw(std::string& out, std::string_view raw);

    std::string_view text_;
    std::string_view part_;
    std::size_t pos_ = 0;
    std::size_t cap_ = std::string::npos;
    bool cut_ = false;
};

} // namespace platform::sheet
