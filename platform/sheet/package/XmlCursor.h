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
    static bool isNameStart(char c) {
        const auto u = static_cast<unsigned char>(c);
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || u >= 0x80;
    }
    static bool isNameChar(char c) {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }
    // The character an entity or character reference at text[0] ('&') stands for, appended to
    // out; answers how many characters it took. An unknown or malformed one stays as it is.
    static std::size_t appendEntity(std::string& out, std::string_view text);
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

// The cursor's steps are defined here, so that the readers built on it inline them: they run for
// every tag of a large part.

inline void XmlCursor::next(Tag& tag, std::string* text) {
    for (;;) {
        const std::size_t lt = text_.find('<', pos_);
        if (lt == std::string_view::npos)
            fail("an element is not closed");
        if (text)
            appendText(*text, text_.substr(pos_, lt - pos_));
        pos_ = lt;
        const std::string_view rest = text_.substr(pos_);
        if (rest.starts_with("<!--")) {
            skipPast("-->", "a comment is not closed");
        } else if (rest.starts_with("<![CDATA[")) {
            const std::size_t end = text_.find("]]>", pos_ + 9);
            if (end == std::string_view::npos)
                fail("a CDATA section is not closed");
            if (text)
                appendRaw(*text, text_.substr(pos_ + 9, end - pos_ - 9));
            pos_ = end + 3;
        } else if (rest.starts_with("<?")) {
            skipPast("?>", "a processing instruction is not closed");
        } else if (rest.starts_with("<!")) {
            fail("it holds a declaration inside an element");
        } else {
            readTag(tag);
            return;
        }
    }
}

inline void XmlCursor::skipRest(const Tag& start) {
    if (start.selfClosing)
        return;
    std::vector<std::string> open{std::string(start.name)};
    Tag tag;
    while (!open.empty()) {
        next(tag, nullptr);
        if (tag.closing) {
            if (tag.name != open.back())
                fail("an end tag does not match its start tag");
            open.pop_back();
        } else if (!tag.selfClosing) {
            open.emplace_back(tag.name);
        }
    }
}

inline void XmlCursor::readText(const Tag& start, std::string& out) {
    if (start.selfClosing)
        return;
    Tag tag;
    for (;;) {
        next(tag, &out);
        if (tag.closing) {
            if (tag.name != start.name)
                fail("an end tag does not match its start tag");
            return;
        }
        skipRest(tag);
    }
}

inline void XmlCursor::skipPast(std::string_view terminator, const char* problem) {
    const std::size_t at = text_.find(terminator, pos_);
    if (at == std::string_view::npos)
        fail(problem);
    pos_ = at + terminator.size();
}

inline void XmlCursor::skipBlanks() {
    while (pos_ < text_.size() && isBlank(text_[pos_]))
        ++pos_;
}

inline std::string_view XmlCursor::readName(const char* problem) {
    const std::size_t start = pos_;
    if (pos_ >= text_.size() || !isNameStart(text_[pos_]))
        fail(problem);
    while (pos_ < text_.size() && isNameChar(text_[pos_]))
        ++pos_;
    return text_.substr(start, pos_ - start);
}

inline void XmlCursor::readTag(Tag& tag) {
    ++pos_; // '<'
    tag.closing = pos_ < text_.size() && text_[pos_] == '/';
    if (tag.closing)
        ++pos_;
    tag.selfClosing = false;
    tag.attributes.clear();
    tag.name = readName("an element has no proper name");
    const std::size_t colon = tag.name.find(':');
    tag.local = colon == std::string_view::npos ? tag.name : tag.name.substr(colon + 1);
    for (;;) {
        const std::size_t before = pos_;
        skipBlanks();
        if (pos_ >= text_.size())
            fail("the text ends inside a tag");
        const char c = text_[pos_];
        if (c == '>') {
            ++pos_;
            return;
        }
        if (c == '/' && !tag.closing && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') {
            tag.selfClosing = true;
            pos_ += 2;
            return;
        }
        if (tag.closing || before == pos_)
            fail("a tag is not written properly");
        readAttribute(tag);
    }
}

inline void XmlCursor::readAttribute(Tag& tag) {
    Attribute a;
    a.name = readName("an attribute has no proper name");
    skipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != '=')
        fail("an attribute has no value");
    ++pos_;
    skipBlanks();
    if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\''))
        fail("an attribute value is not quoted");
    const char quote = text_[pos_++];
    const std::size_t end = text_.find(quote, pos_);
    if (end == std::string_view::npos)
        fail("an attribute value is not closed");
    a.raw = text_.substr(pos_, end - pos_);
    if (a.raw.find('<') != std::string_view::npos)
        fail("an attribute value holds a '<'");
    pos_ = end + 1;
    tag.attributes.push_back(a);
}

inline void XmlCursor::appendRaw(std::string& out, std::string_view raw) {
    if (out.size() + raw.size() > cap_) {
        cut_ = true;
        raw = raw.substr(0, out.size() < cap_ ? cap_ - out.size() : 0);
    }
    out.append(raw);
}

inline void XmlCursor::appendText(std::string& out, std::string_view raw) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c != '&' && c != '\r') {
            ++i;
            continue;
        }
        appendRaw(out, raw.substr(plain, i - plain));
        if (out.size() >= cap_) {
            cut_ = true; // nothing more of this text is gathered
            return;
        }
        if (c == '&') {
            i += appendEntity(out, raw.substr(i));
        } else {
            out += '\n';
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        }
        plain = i;
    }
    appendRaw(out, raw.substr(plain));
}

} // namespace platform::sheet
