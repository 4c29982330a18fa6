// See XmlCursor.h.
#include "platform/sheet/package/XmlCursor.h"

#include "platform/sheet/SheetError.h"

#include <QString>
#include <charconv>
#include <cstdint>

namespace platform::sheet {

namespace {

bool isNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || u >= 0x80;
}

bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The character an entity or character reference at text[0] ('&') stands for, appended to out;
// answers how many characters it took. An unknown or malformed one stays as it is, as the
// layer's other XML reader leaves it.
std::size_t appendEntity(std::string& out, std::string_view text) {
    const std::size_t semicolon = text.substr(0, 16).find(';'); // references are short
    if (semicolon == std::string_view::npos) {
        out += '&';
        return 1;
    }
    const std::string_view name = text.substr(1, semicolon - 1);
    static const std::pair<std::string_view, char> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, c] : named) {
        if (name == entity) {
            out += c;
            return semicolon + 1;
        }
    }
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t code = 0;
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        if (ec == std::errc() && end == digits.data() + digits.size() && code > 0 && code <= 0x10FFFF &&
            !(code >= 0xD800 && code <= 0xDFFF)) {
            appendUtf8(out, code);
            return semicolon + 1;
        }
    }
    out += '&';
    return 1;
}

} // namespace

void XmlCursor::fail(const char* problem) const {
    throw SheetError(
        SheetError::Code::DamagedXml,
        QStringLiteral("The part %1 of the workbook is damaged: %2.")
            .arg(QString::fromUtf8(part_.data(), qsizetype(part_.size())), QString::fromLatin1(problem)));
}

void XmlCursor::next(Tag& tag, std::string* text) {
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

void XmlCursor::finish() {
    for (;;) {
        skipBlanks();
        const std::string_view rest = text_.substr(pos_);
        if (rest.empty())
            return;
        if (rest.starts_with("<!--"))
            skipPast("-->", "a comment is not closed");
        else if (rest.starts_with("<?"))
            skipPast("?>", "a processing instruction is not closed");
        else
            fail("something follows its root element");
    }
}

void XmlCursor::skipRest(const Tag& start) {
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

void XmlCursor::readText(const Tag& start, std::string& out) {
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

XmlCursor::Item XmlCursor::readStringItem(const Tag& item, std::string& out) {
    Item shape;
    forEachChild(item, [&](const Tag& child) {
        if (child.local == "t") {
            readText(child, out);
            return;
        }
        if (child.local == "r") {
            shape.runs = true;
            forEachChild(child, [&](const Tag& run) {
                if (run.local == "t")
                    readText(run, out);
                else
                    skipRest(run);
            });
            return;
        }
        shape.others = true;
        skipRest(child);
    });
    return shape;
}

std::string_view XmlCursor::value(std::string_view raw, std::string& scratch) {
    std::size_t special = 0;
    while (special < raw.size() && raw[special] != '&' && raw[special] != '\t' && raw[special] != '\n' &&
           raw[special] != '\r')
        ++special;
    if (special == raw.size())
        return raw;
    scratch.assign(raw.substr(0, special));
    for (std::size_t i = special; i < raw.size();) {
        const char c = raw[i];
        if (c == '&') {
            i += appendEntity(scratch, raw.substr(i));
        } else if (c == '\r') {
            scratch += ' ';
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        } else {
            scratch += c == '\t' || c == '\n' ? ' ' : c;
            ++i;
        }
    }
    return scratch;
}

void XmlCursor::skipPast(std::string_view terminator, const char* problem) {
    const std::size_t at = text_.find(terminator, pos_);
    if (at == std::string_view::npos)
        fail(problem);
    pos_ = at + terminator.size();
}

void XmlCursor::skipBlanks() {
    while (pos_ < text_.size() && isBlank(text_[pos_]))
        ++pos_;
}

std::string_view XmlCursor::readName(const char* problem) {
    const std::size_t start = pos_;
    if (pos_ >= text_.size() || !isNameStart(text_[pos_]))
        fail(problem);
    while (pos_ < text_.size() && isNameChar(text_[pos_]))
        ++pos_;
    return text_.substr(start, pos_ - start);
}

void XmlCursor::readTag(Tag& tag) {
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

void XmlCursor::readAttribute(Tag& tag) {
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

void XmlCursor::appendRaw(std::string& out, std::string_view raw) {
    if (out.size() + raw.size() > cap_) {
        cut_ = true;
        raw = raw.substr(0, out.size() < cap_ ? cap_ - out.size() : 0);
    }
    out.append(raw);
}

void XmlCursor::appendText(std::string& out, std::string_view raw) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < raw.size() && !(cut_ && out.size() >= cap_);) {
        const char c = raw[i];
        if (c != '&' && c != '\r') {
            ++i;
            continue;
        }
        appendRaw(out, raw.substr(plain, i - plain));
        if (c == '&') {
            i += appendEntity(out, raw.substr(i));
        } else {
            out += '\n';
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        }
        plain = i;
    }
    if (plain < raw.size())
        appendRaw(out, raw.substr(plain));
}

} // namespace platform::sheet
