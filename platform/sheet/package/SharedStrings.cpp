// Reading and writing the shared strings part: elements sst, si, t, r, rPh.
#include "platform/sheet/package/SharedStrings.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/package/CellBudget.h"
#include "platform/sheet/package/XmlCursor.h"
#include "platform/sheet/package/XmlText.h"

#include <limits>
#include <pugixml.hpp>

namespace platform::sheet {

namespace {

// qtext returns this by reference for an index out of range, so it has static storage.
const QString kEmpty;

} // namespace

// The index's hash and equality hold this object to look up an entry's text by number; this
// rootStart_ serves a part never read.
SharedStrings::SharedStrings()
    : index_(0, TextHash{this}, TextEqual{this}) {
    rootStart_ = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
}

// The pool, offsets, flags, index and cache are dropped first, so a second read does not mix with
// the first.
void SharedStrings::parse(std::string xml, std::string_view partName) {
    original_ = std::move(xml);
    pool_.clear();
    starts_.clear();
    rich_.clear();
    index_.clear();
    indexed_ = false;
    qtexts_.clear();

    XmlCursor cursor(original_, partName);
    cursor.capText(CellBudget::kMaxTextBytes);
    XmlCursor::Tag root;
    cursor.next(root, nullptr);
    if (root.closing)
        cursor.fail("it holds no root element");
    // Where the entries begin and end, for writing them back unchanged.
    prologEnd_ = original_.rfind('<', cursor.position() - 1);
    rootStart_ = original_.substr(prologEnd_, cursor.position() - prologEnd_);
    const std::size_t colon = root.name.find(':');
    // For a root x:sst this keeps "x:", which new entries and the end tag reuse.
    prefix_ = colon == std::string_view::npos ? std::string() : std::string(root.name.substr(0, colon + 1));
    bodyStart_ = bodyEnd_ = cursor.position();
    // <sst /> loses its slash and then the blanks before it, giving <sst>; the body stays empty
    // since both ends share one offset.
    if (root.selfClosing) {
        // <sst/>: written back as a start tag.
        rootStart_.erase(rootStart_.size() - 2, 1);
        while (rootStart_.size() > 1 && XmlCursor::isBlank(rootStart_[rootStart_.size() - 2]))
            rootStart_.erase(rootStart_.size() - 2, 1);
    } else {
        std::string entry;
        cursor.forEachChild(root, [&](const XmlCursor::Tag& child) {
            // Children other than si are not entries, yet they stay in the body, which is copied
            // back whole.
            if (child.local != "si") {
                cursor.skipRest(child);
                return;
            }
            entry.clear();
            const XmlCursor::Item item = cursor.readStringItem(child, entry);
            if (cursor.cut())
                CellBudget::textTooLong(partName);
            const std::string text = XmlText::decodeCellText(entry);
            CellBudget::checkText(text, partName);
            // An entry read with runs is stored as rich, so add never hands it out for a plain
            // text.
            append(text, item.runs);
        });
        // Past the root end tag, the last '<' begins that tag; new entries are written before it.
        bodyEnd_ = original_.rfind('<', cursor.position() - 1);
    }
    cursor.finish();
}

void SharedStrings::append(std::string_view text, bool rich) {
    // Pool offsets are 32-bit, so all texts together may take at most 4294967295 bytes.
    if (pool_.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
        throw SheetError(SheetError::Code::TooLarge,
                         QStringLiteral("The workbook's shared texts come to more than a workbook holds."));
    starts_.push_back(std::uint32_t(pool_.size()));
    pool_.append(text);
    rich_.push_back(rich);
}

std::string_view SharedStrings::text(std::uint32_t index) const {
    if (index >= starts_.size())
        return {};
    const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : pool_.size();
    return std::string_view(pool_).substr(starts_[index], end - starts_[index]);
}

const QString& SharedStrings::qtext(std::uint32_t index) const {
    if (index >= starts_.size())
        return kEmpty;
    // The vector holds pointers, so a QString handed out stays put when the vector later grows.
    if (qtexts_.size() < starts_.size())
        qtexts_.resize(starts_.size());
    auto& slot = qtexts_[index];
    if (!slot)
        slot = std::make_unique<QString>(XmlText::toQString(text(index)));
    return *slot;
}

void SharedStrings::buildIndex() {
    index_.reserve(starts_.size());
    // Rich entries are left out; of equal plain texts only the first is inserted, so add returns
    // the earliest.
    for (std::uint32_t i = 0; i < starts_.size(); ++i)
        if (!rich_[i])
            index_.insert(i);
    indexed_ = true;
}

std::uint32_t SharedStrings::add(std::string_view text) {
    if (!indexed_)
        buildIndex();
    const auto it = index_.find(text);
    if (it != index_.end())
        return *it;
    // A text taken from this pool is copied first: the pool may move as it grows.
    const std::string own(text);
    append(own, false);
    const auto index = std::uint32_t(starts_.size() - 1);
    index_.insert(index);
    ++added_;
    return index;
}

std::string SharedStrings::serialize() const {
    std::string out;
    out.reserve(original_.size() + added_ * 32 + 256);
    // A part never read gets a fresh declaration; its offsets are all 0, so nothing of original_
    // is copied.
    if (original_.empty())
        out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    else
        out.append(original_, 0, prologEnd_);
    // The start tag again, with the counts brought up to date.
    pugi::xml_document tag;
    // <sst ...> becomes <sst .../> so pugixml can read the tag alone; only uniqueCount, from
    // count(), is written back.
    std::string closed = rootStart_;
    closed.insert(closed.size() - 1, "/");
    tag.load_buffer(closed.data(), closed.size());
    pugi::xml_node root = tag.document_element();
    root.remove_attribute("count");
    root.remove_attribute("uniqueCount");
    out += '<';
    out += root.name();
    for (const pugi::xml_attribute& a : root.attributes()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        XmlText::appendEscaped(out, a.value(), true);
        out += '"';
    }
    out += " uniqueCount=\"" + std::to_string(count()) + "\">";
    out.append(original_, bodyStart_, bodyEnd_ - bodyStart_);
    // The added entries are the last added_; each gets one si with one t, in the root's prefix.
    for (std::uint32_t i = count() - std::uint32_t(added_); i < count(); ++i) {
        out += '<' + prefix_ + "si><" + prefix_ + 't';
        if (XmlText::needsSpacePreserve(text(i)))
            out += " xml:space=\"preserve\"";
        out += '>';
        XmlText::appendCellText(out, text(i));
        out += "</" + prefix_ + "t></" + prefix_ + "si>";
    }
    out += "</" + prefix_ + "sst>";
    return out;
}

} // namespace platform::sheet
