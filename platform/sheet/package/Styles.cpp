// Reading and writing the styles part: elements numFmts/numFmt, fonts/font, fills/fill,
// borders/border, cellXfs/xf and the xf's protection.
#include "platform/sheet/package/Styles.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/package/XmlCursor.h"
#include "platform/sheet/package/XmlText.h"

#include <QLocale>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>

namespace platform::sheet {

namespace {

// Children of styleSheet in the order the schema gives.
const std::vector<std::string_view> kOrder = {"numFmts",      "fonts",   "fills",      "borders",
                                              "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                              "tableStyles",  "colors",  "extLst"};

enum ListIndex { kNumFmts, kFonts, kFills, kBorders, kCellXfs };

std::string raw(const pugi::xml_node& node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

bool named(const pugi::xml_node& node, std::string_view name) {
    return std::string_view(XmlText::localName(node.name())) == name;
}

const char* kDefaultStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/>"
    "<scheme val=\"minor\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
    "patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";

// The lists of the part that a spreadsheet program bounds, and what the refusal calls their
// entries.
struct List {
    std::string_view name;
    const char* entries;
};
const List kLists[] = {{"numFmts", "number formats"},
                       {"fonts", "fonts"},
                       {"fills", "fills"},
                       {"borders", "borders"},
                       {"cellStyleXfs", "cell style formats"},
                       {"cellXfs", "cell formats"},
                       {"cellStyles", "cell styles"},
                       {"dxfs", "conditional formats"}};

[[noreturn]] void tooMany(const List& list, std::string_view partName) {
    throw SheetError(
        SheetError::Code::TooLarge,
        QStringLiteral("The workbook holds more than %1 %2 (the part %3), more than a spreadsheet "
                       "program allows; it is not read.")
            .arg(QLocale(QLocale::English).toString(qulonglong(Styles::kMaxEntries)),
                 QString::fromLatin1(list.entries),
                 QString::fromUtf8(partName.data(), qsizetype(partName.size()))));
}

// The attributes of a tag, their values decoded, but those named in `skip`.
std::vector<std::pair<std::string, std::string>> attributesOf(const XmlCursor::Tag& tag,
                                                              std::string_view skip = {}) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string scratch;
    for (const XmlCursor::Attribute& a : tag.attributes)
        if (a.name != skip)
            out.emplace_back(std::string(a.name), std::string(XmlCursor::value(a.raw, scratch)));
    return out;
}

} // namespace

Styles Styles::defaults() {
    return parse(kDefaultStyles);
}

Styles Styles::parse(std::string xml, std::string_view partName) {
    Styles styles;
    const auto text = std::make_shared<const std::string>(std::move(xml));
    styles.texts_.push_back(text);
    const std::string_view source = *text;
    // The lists are written again from the entries when the styles change, and from the text
    // when they do not: no copy of them is kept beside it.
    styles.chunks_ = XmlChunks::split(source, partName,
                                      {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs",
                                       "cellStyles", "dxfs", "tableStyles", "colors", "extLst"});
    XmlCursor cursor(source, partName);
    XmlCursor::Tag root;
    cursor.next(root, nullptr);
    if (root.closing)
        cursor.fail("it holds no root element");
    cursor.forEachChild(root, [&](const XmlCursor::Tag& list) {
        const auto known = std::find_if(std::begin(kLists), std::end(kLists),
                                        [&](const List& l) { return l.name == list.local; });
        if (known == std::end(kLists)) {
            cursor.skipRest(list);
            return;
        }
        const int index = list.local == "numFmts"   ? kNumFmts
                          : list.local == "fonts"   ? kFonts
                          : list.local == "fills"   ? kFills
                          : list.local == "borders" ? kBorders
                          : list.local == "cellXfs" ? kCellXfs
                                                    : -1;
        if (index >= 0)
            styles.listAttrs_[index] = attributesOf(list, "count");
        std::size_t count = 0;
        cursor.forEachChild(list, [&](const XmlCursor::Tag& entry) {
            if (++count > kMaxEntries)
                tooMany(*known, partName);
            const std::size_t afterStart = cursor.position();
            const bool selfClosing = entry.selfClosing;
            if (index == kCellXfs && entry.local == "xf") {
                Xf xf{attributesOf(entry), {}};
                cursor.skipRest(entry);
                if (!selfClosing)
                    xf.children =
                        source.substr(afterStart, source.rfind('<', cursor.position() - 1) - afterStart);
                styles.xfs_.push_back(std::move(xf));
                return;
            }
            if (index == kNumFmts && entry.local == "numFmt") {
                NumFmt format;
                std::string scratch;
                for (const XmlCursor::Attribute& a : entry.attributes) {
                    if (a.name == "numFmtId")
                        format.id = std::atoi(std::string(XmlCursor::value(a.raw, scratch)).c_str());
                    else if (a.name == "formatCode")
                        format.code = std::string(XmlCursor::value(a.raw, scratch));
                }
                cursor.skipRest(entry);
                format.raw = cursor.element(afterStart);
                styles.numFmts_.push_back(std::move(format));
                return;
            }
            cursor.skipRest(entry);
            if ((index == kFonts && entry.local == "font") || (index == kFills && entry.local == "fill") ||
                (index == kBorders && entry.local == "border"))
                (index == kFonts   ? styles.fonts_
                 : index == kFills ? styles.fills_
                                   : styles.borders_)
                    .push_back(cursor.element(afterStart));
        });
    });
    cursor.finish();
    if (styles.xfs_.empty())
        styles.xfs_.push_back(
            Xf{{{"numFmtId", "0"}, {"fontId", "0"}, {"fillId", "0"}, {"borderId", "0"}, {"xfId", "0"}}, {}});
    return styles;
}

std::string_view Styles::keep(std::string text) {
    texts_.push_back(std::make_shared<const std::string>(std::move(text)));
    return *texts_.back();
}

std::string Styles::attr(const Xf& xf, std::string_view name) {
    for (const auto& [n, v] : xf.attributes)
        if (n == name)
            return v;
    return {};
}

bool Styles::isLocked(std::uint32_t xf) const {
    if (xf >= xfs_.size())
        return true;
    const std::string_view children = xfs_[xf].children;
    const std::size_t at = children.find("protection");
    if (at == std::string::npos)
        return true;
    pugi::xml_document doc;
    std::string wrapped = "<x>";
    wrapped += children;
    wrapped += "</x>";
    if (!doc.load_buffer(wrapped.data(), wrapped.size()))
        return true;
    for (const pugi::xml_node& c : doc.document_element().children())
        if (named(c, "protection"))
            return !c.attribute("locked") || XmlText::isTrue(c.attribute("locked").value());
    return true;
}

Styles::Look Styles::look(std::uint32_t index) const {
    Look look;
    if (index >= xfs_.size())
        index = 0;
    const Xf& xf = xfs_[index];
    for (const auto& [n, v] : xf.attributes)
        if (n != "numFmtId" && n != "fontId" && n != "fillId" && n != "borderId" && n != "xfId")
            look.attributes.emplace_back(n, v);
    look.children = std::string(xf.children);
    const auto pick = [](const std::vector<std::string_view>& list, const std::string& id) {
        const std::size_t i = std::size_t(std::atoi(id.c_str()));
        return i < list.size() ? std::string(list[i]) : std::string();
    };
    look.font = pick(fonts_, attr(xf, "fontId"));
    look.fill = pick(fills_, attr(xf, "fillId"));
    look.border = pick(borders_, attr(xf, "borderId"));
    look.numFmtId = numFmtIdOf(xf);
    look.numFmtCode = customNumberFormat(look.numFmtId);
    return look;
}

int Styles::numFmtIdOf(const Xf& xf) {
    return std::atoi(attr(xf, "numFmtId").c_str());
}

std::string Styles::customNumberFormat(int id) const {
    for (const NumFmt& f : numFmts_)
        if (f.id == id && !f.code.empty())
            return f.code;
    return {};
}

std::uint32_t Styles::addRaw(std::vector<std::string_view>& list, const std::string& raw) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == raw)
            return std::uint32_t(i);
    list.push_back(keep(raw));
    changed_ = true;
    return std::uint32_t(list.size() - 1);
}

std::uint32_t Styles::adopt(const Look& look) {
    for (std::uint32_t i = 0; i < xfs_.size(); ++i)
        if (this->look(i) == look)
            return i;
    Xf xf;
    const std::uint32_t font = look.font.empty() ? 0 : addRaw(fonts_, look.font);
    const std::uint32_t fill = look.fill.empty() ? 0 : addRaw(fills_, look.fill);
    const std::uint32_t border = look.border.empty() ? 0 : addRaw(borders_, look.border);
    int numFmt = look.numFmtId;
    if (!look.numFmtCode.empty()) {
        // A custom number format: the same code under an id free in this workbook.
        numFmt = -1;
        int highest = 163;
        for (const NumFmt& f : numFmts_) {
            if (f.code == look.numFmtCode)
                numFmt = f.id;
            highest = std::max(highest, f.id);
        }
        if (numFmt < 0) {
            numFmt = highest + 1;
            std::string element =
                "<" + chunks_.prefix() + "numFmt numFmtId=\"" + std::to_string(numFmt) + "\" formatCode=\"";
            XmlText::appendEscaped(element, look.numFmtCode, true);
            element += "\"/>";
            numFmts_.push_back(NumFmt{numFmt, keep(std::move(element)), look.numFmtCode});
            changed_ = true;
        }
    }
    xf.attributes = {{"numFmtId", std::to_string(numFmt)},
                     {"fontId", std::to_string(font)},
                     {"fillId", std::to_string(fill)},
                     {"borderId", std::to_string(border)},
                     {"xfId", "0"}};
    for (const auto& a : look.attributes)
        xf.attributes.push_back(a);
    xf.children = look.children.empty() ? std::string_view() : keep(look.children);
    xfs_.push_back(std::move(xf));
    changed_ = true;
    return std::uint32_t(xfs_.size() - 1);
}

bool Styles::isBold(std::uint32_t xf) const {
    const std::string font = look(xf).font;
    pugi::xml_document doc;
    if (font.empty() || !doc.load_buffer(font.data(), font.size()))
        return false;
    for (const pugi::xml_node& c : doc.document_element().children())
        if (named(c, "b"))
            return !c.attribute("val") || XmlText::isTrue(c.attribute("val").value());
    return false;
}

namespace {

// The built-in number formats a workbook refers to by id alone, as the spreadsheet program
// shows them in the English (United States) convention.
struct BuiltinFormat {
    int id;
    const char* code;
};
const BuiltinFormat kBuiltinFormats[] = {
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {5, "\"$\"#,##0_);\\(\"$\"#,##0\\)"},
    {6, "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)"},
    {7, "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)"},
    {8, "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "m/d/yyyy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yyyy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

const char* builtinNumberFormat(int id) {
    for (const BuiltinFormat& f : kBuiltinFormats)
        if (f.id == id)
            return f.code;
    return "General";
}

} // namespace

std::string Styles::numberFormatCode(std::uint32_t xf) const {
    if (xf >= xfs_.size())
        xf = 0;
    if (xfs_.empty())
        return "General";
    const int id = numFmtIdOf(xfs_[xf]);
    const std::string custom = customNumberFormat(id);
    return custom.empty() ? builtinNumberFormat(id) : custom;
}

bool Styles::hasGeneralNumbers(std::uint32_t xf) const {
    const Look l = look(xf);
    return l.numFmtId == 0 && l.numFmtCode.empty();
}

std::uint32_t Styles::withNumberFormat(std::uint32_t xf, int builtinId, const std::string& code) {
    Look changed = look(xf);
    changed.numFmtId = builtinId;
    changed.numFmtCode = code;
    bool hasApply = false;
    for (auto& [n, v] : changed.attributes) {
        if (n == "applyNumberFormat") {
            v.assign(1, '1');
            hasApply = true;
        }
    }
    if (!hasApply)
        changed.attributes.emplace_back("applyNumberFormat", "1");
    return adopt(changed);
}

std::uint32_t Styles::withBold(std::uint32_t xf, bool bold) {
    if (isBold(xf) == bold)
        return xf;
    Look changed = look(xf);
    pugi::xml_document doc;
    const std::string font = changed.font.empty() ? std::string("<font/>") : changed.font;
    doc.load_buffer(font.data(), font.size());
    pugi::xml_node root = doc.document_element();
    for (pugi::xml_node c = root.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (named(c, "b"))
            root.remove_child(c);
        c = next;
    }
    if (bold)
        root.prepend_child((chunks_.prefix() + "b").c_str());
    changed.font = raw(root);
    bool hasApply = false;
    for (auto& [n, v] : changed.attributes) {
        if (n == "applyFont") {
            v.assign(1, '1');
            hasApply = true;
        }
    }
    if (!hasApply)
        changed.attributes.emplace_back("applyFont", "1");
    return adopt(changed);
}

std::string Styles::listElement(std::string_view name, const std::vector<std::string_view>& items) const {
    int which = name == "fonts" ? kFonts : name == "fills" ? kFills : kBorders;
    std::string out =
        "<" + chunks_.prefix() + std::string(name) + " count=\"" + std::to_string(items.size()) + "\"";
    for (const auto& [n, v] : listAttrs_[which]) {
        out += ' ' + n + "=\"";
        XmlText::appendEscaped(out, v, true);
        out += '"';
    }
    out += '>';
    for (const std::string_view item : items)
        out += item;
    out += "</" + chunks_.prefix() + std::string(name) + ">";
    return out;
}

std::string Styles::serialize() const {
    // The lists not written again come from the part's text as it was read.
    const auto asRead = [this](std::string& out, const XmlChunks::Chunk& chunk) {
        out.append(std::string_view(*texts_.front()).substr(chunk.sourceOffset, chunk.sourceSize));
    };
    if (!changed_)
        return chunks_.assemble(asRead);
    XmlChunks out = chunks_;
    const std::string& p = chunks_.prefix();
    if (!numFmts_.empty()) {
        std::string element = "<" + p + "numFmts count=\"" + std::to_string(numFmts_.size()) + "\">";
        for (const NumFmt& f : numFmts_)
            element += f.raw;
        element += "</" + p + "numFmts>";
        out.put("numFmts", element, kOrder);
    }
    out.put("fonts", listElement("fonts", fonts_), kOrder);
    out.put("fills", listElement("fills", fills_), kOrder);
    out.put("borders", listElement("borders", borders_), kOrder);
    std::string xfs = "<" + p + "cellXfs count=\"" + std::to_string(xfs_.size()) + "\"";
    for (const auto& [n, v] : listAttrs_[kCellXfs]) {
        xfs += ' ' + n + "=\"";
        XmlText::appendEscaped(xfs, v, true);
        xfs += '"';
    }
    xfs += '>';
    for (const Xf& xf : xfs_) {
        xfs += "<" + p + "xf";
        for (const auto& [n, v] : xf.attributes) {
            xfs += ' ' + n + "=\"";
            XmlText::appendEscaped(xfs, v, true);
            xfs += '"';
        }
        if (xf.children.empty()) {
            xfs += "/>";
        } else {
            xfs += '>';
            xfs += xf.children;
            xfs += "</" + p + "xf>";
        }
    }
    xfs += "</" + p + "cellXfs>";
    out.put("cellXfs", xfs, kOrder);
    return out.assemble(asRead);
}

} // namespace platform::sheet
