// The shared strings part (xl/sharedStrings.xml): the texts that cells refer to by number.
// Each entry's plain text (its runs joined, phonetic runs left out) is what cells show; the
// entries themselves, formatted runs and all, are written back unchanged. New texts are added
// at the end, reusing an equal plain entry when there is one. The part is read in one pass
// without a document tree, and the texts are kept end to end in one pool, so that a master of
// two million shared texts costs little more than its texts; a text longer than a cell holds
// is refused (CellBudget::checkText).
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace platform::sheet {

class SharedStrings {
public:
    static constexpr std::string_view kContentType =
        "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

    SharedStrings();
    // The index of plain entries refers to the object: it is neither copied nor moved.
    SharedStrings(const SharedStrings&) = delete;
    SharedStrings& operator=(const SharedStrings&) = delete;

    // Throws SheetError (DamagedXml; TooLarge for an entry longer than a cell holds). The part's
    // name goes into the messages.
    void parse(std::string xml, std::string_view partName = "xl/sharedStrings.xml");

    std::uint32_t count() const { return std::uint32_t(starts_.size()); }
    std::string_view text(std::uint32_t index) const;
    // The text as a QString, converted once and then shared.
    const QString& qtext(std::uint32_t index) const;

    // The index of a plain entry holding the text; a new entry when there is none.
    std::uint32_t add(std::string_view text);

    bool changed() const { return added_ > 0; }
    std::string serialize() const;

private:
    // The index of plain entries, found by their text.
    struct TextHash {
        using is_transparent = void;
        const SharedStrings* owner;
        std::size_t operator()(std::uint32_t index) const { return (*this)(owner->text(index)); }
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    struct TextEqual {
        using is_transparent = void;
        const SharedStrings* owner;
        std::string_view of(std::uint32_t index) const { return owner->text(index); }
        std::string_view of(std::string_view text) const { return text; }
        template <class A, class B> bool operator()(const A& a, const B& b) const { return of(a) == of(b); }
    };

    void append(std::string_view text, bool rich);
    void buildIndex();

    std::string original_;      // the part as read; entries up to its end tag stay as they are
    std::size_t prologEnd_ = 0; // where the root start tag begins
    std::size_t bodyStart_ = 0; // just after the root start tag
    std::size_t bodyEnd_ = 0;   // at the root end tag
    std::string rootStart_;
    std::string prefix_;                // namespace prefix of the root, "x:" or ""
    std::string pool_;                  // the plain texts, end to end
    std::vector<std::uint32_t> starts_; // where each entry's text begins in the pool
    std::vector<bool> rich_;            // entries with formatted runs are never reused for plain texts
    std::size_t added_ = 0;
    std::unordered_set<std::uint32_t, TextHash, TextEqual> index_;
    bool indexed_ = false;
    mutable std::vector<std::unique_ptr<QString>> qtexts_;
};

} // namespace platform::sheet
