// See RestoredMaster.h.
#include "workbooks/RestoredMaster.h"

#include "core/AppTitle.h"
#include "core/ErrorsTable.h"
#include "platform/db/Connection.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/Ui.h"
#include "workbooks/CellComparison.h"
#include "workbooks/MasterSaves.h"
#include "workbooks/SheetTexts.h"
#include "workbooks/UserFileBase.h"

#include <QStringList>
#include <map>
#include <optional>
#include <utility>

namespace workbooks {

namespace {

using platform::sheet::Worksheet;

// A cell written from a user file whose value the master does not hold.
struct LostAnswer {
    // This is the recorded write, the master sheet that holds its cell, and the master's text in
    // that cell now.
    WrittenCell written;
    Worksheet* sheet = nullptr;
    QString master;
};

// The master's cells as compared, each sheet read once per kind (formulas, values).
class MasterCells {
public:
    // Only a reference to the book is held, so the workbook must outlive this object.
    explicit MasterCells(const platform::sheet::Workbook& book)
        : book_(book) {}

    Worksheet* sheetOf(const WrittenCell& cell) const { return book_.findSheet(cell.sheet); }

    // The sheets are cached by the pair of sheet and the values flag. Each sheet is read at most
    // once as formulas and once as calculated values, whatever the number of cells asked about.
    const QString& textAt(Worksheet& sheet, const WrittenCell& cell) {
        auto found = read_.find({&sheet, cell.values});
        if (found == read_.end())
            found = read_.emplace(std::pair{&sheet, cell.values}, SheetTexts(sheet, cell.values)).first;
        return found->second.at(cell.row, cell.column);
    }

private:
    const platform::sheet::Workbook& book_;
    std::map<std::pair<const Worksheet*, bool>, CellTexts> read_;
};

bool holds(const QString& now, const WrittenCell& cell) {
    // Case is ignored, so "Yes" in the master holds a written "YES".
    return now.compare(cell.value, Qt::CaseInsensitive) == 0;
}

QString shown(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("(empty)");
    // A long text is cut to 57 characters plus "...", which is 60 in all. A text of exactly 60
    // characters is shown whole.
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

QString cellLines(const std::vector<LostAnswer>& lost) {
    QStringList lines;
    for (const LostAnswer& answer : lost) {
        // At most kRestoredCellsListed cells are named. With 31 lost cells, 30 lines follow and
        // then "... (31 cells in all)".
        if (lines.size() == kRestoredCellsListed) {
            lines << QStringLiteral("... (%1 cells in all)").arg(lost.size());
            break;
        }
        lines << kRestoredCellLine.arg(answer.written.userFile, answer.sheet->name(),
                                       CellLabel(answer.written.row, answer.written.column),
                                       shown(answer.master), shown(answer.written.value));
    }
    return lines.join(u'\n');
}

QString savedText(const std::optional<MasterSave>& saved) {
    // This dereferences `saved` without a check. The callers pass it only after testing that a
    // save is recorded.
    return saved->savedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

core::CellError errorRow(const LostAnswer& answer, const QString& masterFile) {
    core::CellError error;
    error.row = answer.written.row;
    error.column = answer.written.column;
    error.cellAddress = CellLabel(answer.written.row, answer.written.column);
    error.userFileName = answer.written.userFile;
    error.userFileSheet = QStringLiteral("1");
    error.masterSheet = QStringLiteral("0");
    error.masterFileName = masterFile;
    error.masterValue = answer.master;
    error.changedValue = answer.written.value;
    error.syncError = true;
    return error;
}

enum class Choice { WriteBack, Forget, AskAgain };

// The one question for the master: Enter and Escape ask again, losing nothing.
Choice ask(const QString& lead) {
    platform::ui::Message message{lead + kRestoredChoicesText, core::appTitle(),
                                  platform::ui::Buttons::YesNoCancel, platform::ui::Icon::Question};
    // The third button is Ask again in kRestoredButtons. A closed dialog or any answer other than
    // Yes or No also maps to AskAgain below.
    message.defaultButton = 3;
    message.plainText = true;
    message.buttonTexts = kRestoredButtons;
    switch (platform::ui::ui().message(message)) {
    case platform::ui::Answer::Yes:
        return Choice::WriteBack;
    case platform::ui::Answer::No:
        return Choice::Forget;
    default:
        return Choice::AskAgain;
    }
}

bool writeBack(const LostAnswer& answer) {
    const platform::sheet::CellRef cell{answer.written.row, answer.written.column};
    if (!answer.sheet->canWrite(cell))
        return false;
    const QString& value = answer.written.value;
    // A text value is prefixed with an apostrophe so the sheet keeps it as text rather than
    // reading it as a number or formula. Empty text is written without one.
    answer.sheet->setEntry(cell, answer.written.isText && !value.isEmpty() ? u'\'' + value : value);
    return true;
}

} // namespace

bool MasterWantsCheck(platform::db::Connection& cnn, const QString& masterPath) {
    const std::optional<MasterSave> saved = RecordedMasterSave(cnn, masterPath);
    if (!saved)
        return false;
    const QByteArray digest = FileDigest(masterPath);
    // An empty digest, from a file that cannot be read, means no check. Otherwise a changed digest
    // or any cell still on offer asks for one.
    return !digest.isEmpty() && (digest != saved->digest || AnyWriteOnOffer(cnn, masterPath));
}

RestoredMasterCheck CheckRestoredMaster(platform::db::Connection& cnn, platform::sheet::Workbook& book,
                                        const QString& masterPath) {
    RestoredMasterCheck check;
    const QByteArray digest = FileDigest(masterPath);
    const std::optional<MasterSave> saved = RecordedMasterSave(cnn, masterPath);
    // With no readable file or no recorded save, an empty check is returned and nothing will be
    // recorded.
    if (digest.isEmpty() || !saved)
        return check;
    const bool putBack = saved->digest != digest;
    std::vector<LostAnswer> lost;
    MasterCells cells(book);
    // The loop uses a non-const reference so that each write can be moved into one of the lists.
    for (WrittenCell& written : ReadMasterWrites(cnn, masterPath)) {
        Worksheet* sheet = cells.sheetOf(written);
        if (!sheet)
            continue; // a sheet gone from the master: nothing can be written back there
        const QString now = cells.textAt(*sheet, written);
        if (holds(now, written)) {
            if (written.onOffer)
                check.settled.push_back(std::move(written));
        } else if (putBack || written.onOffer) {
            lost.push_back({std::move(written), sheet, now});
        } else {
            // The file the program saved holds another value: the administrator typed it in.
            check.forgotten.push_back(std::move(written));
        }
    }
    if (putBack)
        check.digestToRecord = digest;
    const QString masterFile = book.name();
    if (lost.empty()) {
        // The nothing-lost message comes only for a put-back master. digestToRecord stays set, so
        // the message is not repeated at the next run.
        if (putBack)
            platform::ui::msgBox(kRestoredNothingLostText.arg(masterFile, savedText(saved)),
                                 platform::ui::Buttons::Ok, core::appTitle(),
                                 platform::ui::Icon::Information);
        return check;
    }
    const Choice choice =
        ask(putBack ? kRestoredMasterQuestion.arg(masterFile, savedText(saved), cellLines(lost))
                    : kOfferedAgainQuestion.arg(masterFile, cellLines(lost)));
    std::vector<core::CellError> errors;
    for (LostAnswer& answer : lost) {
        // Only Write back writes. If the cell cannot be written, the answer is handled as not
        // written and stays on offer, with its error row marked protected.
        if (choice == Choice::WriteBack && writeBack(answer)) {
            ++check.written;
            check.settled.push_back(std::move(answer.written));
            continue;
        }
        // The errors table keeps the user's value once, when it is first found lost.
        if (!answer.written.onOffer) {
            errors.push_back(errorRow(answer, masterFile));
            errors.back().protectedError = choice == Choice::WriteBack;
        }
        (choice == Choice::Forget ? check.forgotten : check.offered).push_back(std::move(answer.written));
    }
    core::LogCellErrors(errors);
    // Written back, the turn's save records the master it writes.
    if (check.written > 0)
        check.digestToRecord.clear();
    return check;
}

void RecordMasterChecked(platform::db::Connection& cnn, const QString& masterPath,
                         const RestoredMasterCheck& check, const QByteArray& digest) {
    // Each list goes to its own database call: offered cells are set on offer, settled cells are
    // taken off offer, and forgotten cells are forgotten.
    for (const WrittenCell& cell : check.offered)
        SetWriteOnOffer(cnn, masterPath, cell, true);
    for (const WrittenCell& cell : check.settled)
        SetWriteOnOffer(cnn, masterPath, cell, false);
    for (const WrittenCell& cell : check.forgotten)
        ForgetWrite(cnn, masterPath, cell);
    if (!digest.isEmpty())
        RecordMasterSave(cnn, masterPath, digest);
}

void ForgetOverwrittenCells(platform::db::Connection& cnn, const platform::sheet::Workbook& book,
                            const QString& masterPath) {
    MasterCells cells(book);
    for (const WrittenCell& written : ReadMasterWrites(cnn, masterPath)) {
        Worksheet* sheet = cells.sheetOf(written);
        // Cells on offer, and cells whose sheet has left the master, are kept.
        if (!written.onOffer && sheet && !holds(cells.textAt(*sheet, written), written))
            ForgetWrite(cnn, masterPath, written);
    }
}

} // namespace workbooks
