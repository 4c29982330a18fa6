// See RestoredMaster.h.
#include "workbooks/RestoredMaster.h"

#include "core/AppTitle.h"
#include "core/ErrorsTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/Ui.h"
#include "workbooks/CellComparison.h"
#include "workbooks/MasterSaves.h"
#include "workbooks/SheetTexts.h"
#include "workbooks/UserFileBase.h"

#include <QStringList>
#include <vector>

namespace workbooks {

namespace {

using platform::db::Recordset;

// A cell of a user file whose value the master lost.
struct LostAnswer {
    QString userFile;
    platform::sheet::Worksheet* sheet = nullptr;
    int row = 0;
    int column = 0;
    QString master;
    QString sent;
    bool sentIsText = false;
};

QString shown(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("(empty)");
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

// The cells of one user file where the master differs from what its user last sent, the cells
// the administrator decided at that merge left out. Only a file merged since its cut counts: its
// base holds what she sent.
void lostAnswersOf(const UserFileBase& base, platform::sheet::Worksheet& sheet, const QString& userFile,
                   std::vector<LostAnswer>& lost) {
    const CellTexts master = SheetTexts(sheet, base.values);
    const int rows = std::min(base.cells.rows(), master.rows());
    const int columns = std::min(base.cells.columns(), master.columns());
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const QString& sent = base.cells.at(row, column);
            const QString& now = master.at(row, column);
            if (now.compare(sent, Qt::CaseInsensitive) == 0 || base.isDecided(row, column))
                continue;
            lost.push_back({userFile, &sheet, row, column, now, sent,
                            base.cells.kindAt(row, column) == CellTexts::Kind::Text});
        }
    }
}

std::vector<LostAnswer> lostAnswers(platform::db::Connection& cnn, const BaseKeys& keys,
                                    platform::sheet::Workbook& book, qint64 masterId) {
    std::vector<LostAnswer> lost;
    for (Recordset rows = Recordset::open(
             cnn,
             QStringLiteral("SELECT w.Worksheet_Name, w.UFNPath, w.User_Filename, c.Cut_ID FROM Worksheets w "
                            "JOIN UserFileCuts c ON c.UFNPath = w.UFNPath WHERE w.MasterFiles_ID = ? "
                            "AND w.UF_Create_Date IS NOT NULL ORDER BY w.rowid"),
             {masterId});
         !rows.eof(); rows.moveNext()) {
        platform::sheet::Worksheet* sheet = book.findSheet(rows.value(0).toString());
        if (!sheet)
            continue;
        const UserFileBases lineage = UserFileBases::read(rows.value(1).toString(), keys);
        const UserFileBase* base = lineage.find(rows.value(3).toString());
        if (!base || !base->cellsKept || !base->given)
            continue;
        lostAnswersOf(*base, *sheet, rows.value(2).toString(), lost);
    }
    return lost;
}

QString question(const QString& masterFile, const MasterSave& saved, const std::vector<LostAnswer>& lost) {
    QStringList lines;
    for (const LostAnswer& answer : lost) {
        if (lines.size() == kRestoredCellsListed) {
            lines << QStringLiteral("... (%1 cells in all)").arg(lost.size());
            break;
        }
        lines << kRestoredCellLine.arg(answer.userFile, answer.sheet->name(),
                                       CellLabel(answer.row, answer.column), shown(answer.master),
                                       shown(answer.sent));
    }
    return kRestoredMasterQuestion.arg(masterFile, saved.savedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                       lines.join(u'\n'));
}

core::CellError errorRow(const LostAnswer& answer, const QString& masterFile) {
    core::CellError error;
    error.row = answer.row;
    error.column = answer.column;
    error.cellAddress = CellLabel(answer.row, answer.column);
    error.userFileName = answer.userFile;
    error.userFileSheet = QStringLiteral("1");
    error.masterSheet = QStringLiteral("0");
    error.masterFileName = masterFile;
    error.masterValue = answer.master;
    error.changedValue = answer.sent;
    error.syncError = true;
    return error;
}

} // namespace

RestoredMasterCheck CheckRestoredMaster(platform::db::Connection& cnn, const BaseKeys& keys,
                                        platform::sheet::Workbook& book, const QString& masterPath,
                                        qint64 masterId) {
    const QByteArray digest = FileDigest(masterPath);
    if (digest.isEmpty())
        return {};
    const std::optional<MasterSave> saved = RecordedMasterSave(cnn, masterPath);
    if (saved && saved->digest == digest)
        return {};
    const std::vector<LostAnswer> lost =
        saved ? lostAnswers(cnn, keys, book, masterId) : std::vector<LostAnswer>();
    const QString masterFile = book.name();
    const bool writeBack =
        !lost.empty() &&
        platform::ui::askKeepingPlain(question(masterFile, *saved, lost), platform::ui::Buttons::YesNo,
                                      platform::ui::Answer::No, core::appTitle(),
                                      platform::ui::Icon::Question) == platform::ui::Answer::Yes;
    int written = 0;
    std::vector<core::CellError> kept;
    for (const LostAnswer& answer : lost) {
        const platform::sheet::CellRef cell{answer.row, answer.column};
        if (!writeBack || !answer.sheet->canWrite(cell)) {
            kept.push_back(errorRow(answer, masterFile));
            kept.back().protectedError = writeBack;
            continue;
        }
        answer.sheet->setEntry(cell, answer.sentIsText && !answer.sent.isEmpty() ? u'\'' + answer.sent
                                                                                 : answer.sent);
        ++written;
    }
    core::LogCellErrors(kept);
    // The file of now is the one the users' values were measured against: asked once. Written
    // back, the turn's save records the master it writes.
    return {written, written == 0 ? digest : QByteArray()};
}

} // namespace workbooks
