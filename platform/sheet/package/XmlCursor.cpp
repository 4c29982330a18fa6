// See XmlCursor.h.
#include "platform/sheet/package/XmlCursor.h"

#include "platform/sheet/SheetError.h"

#include <QString>
#include <charconv>
#include <cstdint>

namespace platform::sheet {

namespace {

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
} // namespace

std::size_t XmlCursor::appendEntity(std::string& out, std::string_view text) {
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

void XmlCursor::fail(const char* problem) const {
    throw SheetError(
        SheetError::Code::DamagedXml,
        QStringLiteral("The part %1 of the workbook is damaged: %2.")
            .arg(QString::fromUtf8(part_.data(), qsizetype(part_.size())), QString::fromLatin1(problem)));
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

} // namespace platform::sheet
