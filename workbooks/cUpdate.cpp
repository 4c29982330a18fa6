// See cUpdate.h.
#include "workbooks/cUpdate.h"

#include "core/AppTitle.h"
#include "core/ErrorMessage.h"
#include "core/ErrorsTable.h"
#include "core/cOptions.h"
#include "core/frmWait.h"
#include "platform/sheet/CellAddress.h"
#include "platform/sheet/FormulaText.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/sys/FileFacts.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventPump.h"
#include "platform/ui/Ui.h"
#include "workbooks/AnswerOrder.h"
#include "workbooks/DeclinedAnswers.h"
#include "workbooks/LineCertainty.h"
#include "workbooks/PutBackVersion.h"
#include "workbooks/SheetTexts.h"
#include "workbooks/TakenVersions.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileIdentity.h"
#include "workbooks/UserFileStamp.h"
#include "workbooks/WaitWindowSteps.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <unordered_map>

namespace workbooks {

std::unique_ptr<cUpdate> gUpdate;

namespace {

using platform::sheet::CellRange;
using platform::sheet::CellRef;
using platform::sheet::CellValue;
using platform::sheet::FormulaText;
using platform::sheet::SheetError;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

constexpr int kChangedValueColumn = 3;
constexpr double kReviewPollSeconds = 2.0;

QString context() {
    return core::gOptions ? core::gOptions->BudgetNameContext : QString();
}

// How far a user file's used range may reach beyond its master sheet's: as far again as the
// master's own, and kNearRows rows and kNearColumns columns more, room for the notes a user types
// beside the cut. A file used farther is no copy of its master sheet: it is refused unread.
constexpr int kNearRows = 1000;
constexpr int kNearColumns = 100;

// A cell of the user file that holds an error value: its formula and the value, which tell why.
struct ErrorCell {
    QString formula;
    QString value;
};

// A returned user file as the comparison reads it: one table of its sheet's cells, their texts
// with the kind of value behind each (a text constant is written back as a text, an error value
// is never merged); its sheets' names and its error cells, which tell why a value is an error;
// and the cut it belongs to (its stamp's, else the one recorded for its path), whose base it is
// compared with.
struct UserTable {
    CellTexts texts;
    QStringList sheets;
    std::map<std::pair<int, int>, ErrorCell> errors;
    ReturnedIdentity identity;
    TakenVersion version; // its digest and the time its writer saved it

    bool isText(int row, int column) const { return texts.kindAt(row, column) == CellTexts::Kind::Text; }
    bool isError(int row, int column) const { return texts.kindAt(row, column) == CellTexts::Kind::Error; }
};

// The sheet of the user file that stands for the master sheet: the one of its name, or -- in a
// file of one worksheet whose stamp says it was cut from that sheet (the user renamed it) --
// that one. A sheet the user added, or the one sheet of another sheet's file, is never compared
// with the master sheet.
Worksheet& userSheetOf(const Workbook& book, const QString& worksheet, bool stamped) {
    if (Worksheet* named = book.findSheet(worksheet); named && named->kind() == Worksheet::Kind::Worksheet)
        return *named;
    const std::vector<Worksheet*> sheets = book.worksheets();
    if (stamped && sheets.size() == 1)
        return *sheets.front();
    throw SheetError(SheetError::Code::NoSuchSheet,
                     QStringLiteral("it holds no worksheet named '%1' (its sheets: %2).")
                         .arg(worksheet, book.sheetNames().join(QStringLiteral(", "))));
}

// A user file that this program refuses to merge (no error of the program, nor of the file).
struct Refusal {
    QString reason;
};

// The farthest cell a sheet that stands for the master sheet may use.
CellRef nearLimit(CellRef masterLast) {
    return {2 * masterLast.row + kNearRows, 2 * masterLast.col + kNearColumns};
}

bool nearItsMaster(CellRef last, CellRef masterLast) {
    const CellRef limit = nearLimit(masterLast);
    return last.row <= limit.row && last.col <= limit.col;
}

// A user sheet used far beyond its master sheet is refused before its cells are read.
void requireNearItsMaster(const Worksheet& sheet, CellRef last, CellRef masterLast) {
    if (nearItsMaster(last, masterLast))
        return;
    throw Refusal{QStringLiteral("its sheet '%1' is used up to %2, far beyond the master sheet's %3; a "
                                 "user file holds the cells of its master sheet, and nothing of this "
                                 "one was read.")
                      .arg(sheet.name(), platform::sheet::CellAddress::toA1(last),
                           CellRange({1, 1}, masterLast).address(false, false))};
}

// A user file that is not merged as a whole: named in its message, with its errors row written
// once per version of the file. A file that cannot be read is told with its error's number; the
// program's own refusals (a stamp of another worksheet row, a sheet used far beyond its master's)
// are no errors, and are told as plain messages with the program's title (number none).
void refuseUserFile(const QString& path, std::optional<qint64> number, const QString& reason,
                    const QString& userFile, const QString& masterFile) {
    const QString text = kNotMergedText.arg(path) + reason;
    if (number)
        core::ShowErrorMessage(*number, text);
    else
        platform::ui::msgBox(text, platform::ui::Buttons::Ok, core::appTitle(),
                             platform::ui::Icon::Exclamation);
    core::LogUserFileError(userFile, masterFile, reason, context(), platform::sys::GetFileModifiedText(path));
}

// A question whose Yes merges a file the run cannot tell is this user file's answer: No keeps it
// out, and is the default.
bool askDefaultNo(const QString& text) {
    return platform::ui::askKeepingPlain(text, platform::ui::Buttons::YesNo, platform::ui::Answer::No,
                                         core::appTitle(),
                                         platform::ui::Icon::Question) == platform::ui::Answer::Yes;
}

// Reads the user file into one table: every cell of the sheet that stands for the master sheet,
// those beyond the master sheet's used block too, which the run asks about. (The workbook is read
// whole: the sheet's formulas may read its other sheets, and the workbook layer bounds what a file
// may hold.) A file that cannot be read, whose stamp names another worksheet row, that holds no
// sheet for the master sheet, or whose sheet is used far beyond the master sheet, is refused
// (refuseUserFile): nothing then.
std::optional<UserTable> readUserFile(platform::db::Connection& cnn, ReadUserFile& read, const QString& path,
                                      const QString& worksheet, CellRef masterLast, bool copyValues,
                                      const UserFileBases& lineage, const QString& userFile,
                                      const QString& masterFile) {
    try {
        if (read.failure)
            std::rethrow_exception(read.failure);
        std::unique_ptr<Workbook> book = std::move(read.book);
        const ReturnedIdentity identity =
            IdentifyReturnedFile(ReadUserFileStamp(*book),
                                 StampOfRow(cnn, context(), masterFile, worksheet, path), lineage, userFile);
        if (identity.kind == ReturnedIdentity::Kind::Foreign) {
            refuseUserFile(path, std::nullopt,
                           identity.refusal + (identity.advised ? QString() : kForeignFileAdvice), userFile,
                           masterFile);
            return std::nullopt;
        }
        const bool ofThisPath = identity.kind != ReturnedIdentity::Kind::Unstamped &&
                                identity.kind != ReturnedIdentity::Kind::Unrecorded;
        const Worksheet& sheet = userSheetOf(*book, worksheet, ofThisPath);
        const CellRef last = sheet.lastCell();
        requireNearItsMaster(sheet, last, masterLast);
        UserTable table{CellTexts(last.row, last.col),
                        book->sheetNames(),
                        {},
                        identity,
                        TakenVersion{read.digest, book->lastSavedTime().value_or(QDateTime()), {}}};
        sheet.forEachHeldCell(CellRange({1, 1}, last),
                              [&](CellRef at, const CellValue& value, const QString& formula) {
                                  PutCellText(table.texts, at, value, formula, copyValues);
                                  if (value.type == CellValue::Type::Error)
                                      table.errors[{at.row, at.col}] = ErrorCell{formula, value.toText()};
                              });
        book->close();
        return table;
    } catch (const Refusal& refusal) {
        refuseUserFile(path, std::nullopt, refusal.reason, userFile, masterFile);
        return std::nullopt;
    } catch (const SheetError& error) {
        refuseUserFile(path, error.number(), error.description(), userFile, masterFile);
        return std::nullopt;
    } catch (const std::exception& error) {
        // Not a refusal of the layer: reading or calculating the file ran out of memory or the like.
        refuseUserFile(path, platform::db::DbError::kGeneral,
                       QStringLiteral("it cannot be read: %1.").arg(QString::fromLocal8Bit(error.what())),
                       userFile, masterFile);
        return std::nullopt;
    }
}

// Asks whether a file of no cut, or of an earlier cut, is taken as this user file's answer
// (default No); an earlier cut is offered only when its block and labels are the master sheet's
// still. The cut whose base the file is compared with; none when it is not taken (told, with an
// errors row).
std::optional<QString> acceptIdentity(platform::db::Connection& cnn, const UserTable& user,
                                      const UserFileBases& lineage, const CellTexts& master,
                                      const QString& sheet, const QString& path, const QString& userFile,
                                      const QString& masterFile, bool& declinedEarlierCut) {
    using Kind = ReturnedIdentity::Kind;
    const ReturnedIdentity& identity = user.identity;
    const auto declined = [&](const QString& reason) {
        core::LogUserFileError(userFile, masterFile, reason, context(),
                               platform::sys::GetFileModifiedText(path));
        return std::nullopt;
    };
    switch (identity.kind) {
    case Kind::LaterCut:
        RecordUserFileCut(cnn, path, identity.cutId);
        return identity.cutId;
    case Kind::Unstamped: {
        const UserFileBase* base = lineage.find(identity.cutId);
        QString detail;
        if (base && base->cellsKept)
            detail = (CheckLines(base->cells, user.texts).kind == LinesVerdict::Kind::Certain
                          ? kUnstampedLabelsMatchText
                          : kUnstampedLabelsDifferText)
                         .arg(CutTimeText(identity.cutId));
        if (!askDefaultNo(kUnstampedQuestion.arg(userFile, detail, sheet)))
            return declined(kUnstampedDeclinedText);
        return identity.cutId;
    }
    case Kind::EarlierCut: {
        const UserFileBase* base = lineage.find(identity.cutId);
        if (!base || !base->cellsKept || base->cutCells().rows() != master.rows() ||
            base->cutCells().columns() != master.columns() ||
            CheckLines(base->cutCells(), master).kind != LinesVerdict::Kind::Certain) {
            refuseUserFile(path, std::nullopt, kEarlierCutLayoutText.arg(CutTimeText(identity.cutId)),
                           userFile, masterFile);
            return std::nullopt;
        }
        // Asked once per version of the file: one declined stays so however often the file is
        // touched (its errors row written then), one whose bytes changed is asked about.
        if (AnswerDeclined(cnn, path, user.version.digest)) {
            declinedEarlierCut = true;
            return std::nullopt;
        }
        if (!askDefaultNo(kEarlierCutQuestion.arg(userFile, CutTimeText(identity.cutId), sheet))) {
            declinedEarlierCut = true;
            RecordDeclinedAnswer(cnn, path, user.version.digest);
            return declined(kEarlierCutDeclinedText.arg(CutTimeText(identity.cutId)));
        }
        return identity.cutId;
    }
    default:
        return identity.cutId;
    }
}

// The versions kept beside the user file, their index mended when it must be (a stop between the
// user file and the index, an index that is not the program's): what was mended is said once, in
// the errors table, and written down.
AnswerVersions readVersions(const QString& path, const QString& userFile, const QString& masterFile,
                            const BaseKeys& keys) {
    try {
        AnswerVersions versions = AnswerVersions::readMending(path, keys);
        if (!versions.mended().isEmpty())
            core::LogUserFileError(userFile, masterFile, versions.mended(), context(),
                                   platform::sys::GetFileModifiedText(path));
        return versions;
    } catch (const platform::sys::FileError& error) {
        // Mended in memory only: the next reader mends it again, and says so.
        core::LogUserFileError(userFile, masterFile, QString::fromLocal8Bit(error.what()), context(),
                               platform::sys::GetFileModifiedText(path));
        return AnswerVersions::read(path, keys);
    }
}

// Whether the file is a version of the user's answer older than the one taken last, by the rule Get
// Mail orders answers with (AnswerOrder.h): one taken before it, or one the evidence puts before it.
// A file put on the path by hand is known by what the versions kept beside it say, else by the time
// it was put there. Told, with an errors row; true then. A file whose order is unknown is what the
// path holds now, and is merged, as is a version put back in place (PutBackVersion.h).
bool refuseOlderVersion(const UserTable& user, const UserFileBase* base, const QString& cutId,
                        const QString& path, const QString& userFile, const QString& masterFile,
                        const QDateTime& notBefore, const BaseKeys& keys) {
    if (user.version.digest.isEmpty())
        return false;
    const AnswerVersions versions = readVersions(path, userFile, masterFile, keys);
    const TakenVersions taken(base, versions, cutId);
    const TakenVersion* last = taken.last();
    if (!last || user.version.digest == last->digest)
        return false;
    // A version the administrator put back is merged whatever the order says of it.
    if (IsPutBackInPlace(versions, user.version.digest, path))
        return false;
    const VersionFacts* kept = versions.find(user.version.digest);
    VersionFacts onPath = FactsOf(user.version, kept);
    if (!kept) {
        QFile file(path);
        onPath.writer = file.open(QIODevice::ReadOnly) ? WorkbookWriter(file.readAll()) : QString();
        onPath.arrivedAt = QFileInfo(path).lastModified().toUTC();
    }
    const AnswerOrder order =
        OrderAgainstHeld(onPath, FactsOf(*last, versions.find(last->digest)), taken, notBefore);
    if (order.verdict != AnswerOrder::Verdict::NotNewer)
        return false;
    // The rule names the time of the file held (the one taken last) when times decided, and a
    // version taken before may carry that very time (a writer that keeps the save time of the
    // file it opened): each time is said once.
    const QString lastTime = VersionTimeText(*last);
    const QString lastText =
        order.rule.contains(lastTime) ? QString() : QStringLiteral(" (%1)").arg(lastTime);
    refuseUserFile(path, std::nullopt, kOlderVersionText.arg(order.rule, lastText), userFile, masterFile);
    return true;
}

// Why a cell of the user file holds an error value, as its question says: its formula refers to
// a sheet the file does not hold, or holds a reference that was deleted, or it is the value.
QString errorValueQuestion(const UserTable& user, const ChangeRecord& change, const QString& userFile) {
    const auto error = user.errors.find({change.row, change.column});
    if (error != user.errors.end() && error->second.formula.startsWith(u'=')) {
        const std::vector<FormulaText::Token> tokens =
            FormulaText::tokenize(error->second.formula.mid(1).toStdString());
        for (const FormulaText::Token& token : tokens) {
            if (token.kind != FormulaText::Kind::SheetPrefix)
                continue;
            const FormulaText::Prefix prefix = FormulaText::parsePrefix(token.text);
            const QString sheet = QString::fromStdString(prefix.sheet);
            if (!prefix.hasBook && !user.sheets.contains(sheet, Qt::CaseInsensitive))
                return kForeignSheetText.arg(userFile, change.label, sheet);
        }
        for (const FormulaText::Token& token : tokens)
            if (token.kind == FormulaText::Kind::Error && token.text == "#REF!")
                return kDeletedReferenceText.arg(userFile, change.label);
    }
    return kErrorValueText.arg(userFile, change.label,
                               error != user.errors.end() ? error->second.value : change.changedValue);
}

// A changed cell whose value in the user file is an error (#DIV/0!, #REF!) would carry the
// error into the master's totals: it stops the file as a corrupted formula does, with the
// question that says what the cell holds. False then.
bool refuseErrorValues(const ChangeList& list, const UserTable& user, const QString& userFile,
                       const QString& masterFile) {
    for (const ChangeRecord& change : list) {
        if (!user.isError(change.row, change.column))
            continue;
        ReportRefusedCell(change.row, change.column, change.currentValue, change.changedValue, userFile,
                          masterFile, errorValueQuestion(user, change, userFile));
        return false;
    }
    return true;
}

// The changes that the master sheet cannot take, taken out of the list: a locked cell of a
// protected sheet, and -- from a user file of values only -- a cell that holds a formula.
ChangeList takeUntakeable(ChangeList& list, const Worksheet& sheet, bool copyValues) {
    ChangeList kept;
    ChangeList left;
    for (ChangeRecord& change : list) {
        const CellRef cell{change.row, change.column};
        const bool untakeable = (copyValues && sheet.hasFormula(cell)) || !sheet.canWrite(cell);
        (untakeable ? left : kept).push_back(std::move(change));
    }
    list = std::move(kept);
    return left;
}

// The errors row of a change not written, its reason not set yet.
core::CellError leftChange(const ChangeRecord& change, const QString& userFile, const QString& masterFile) {
    core::CellError error;
    error.row = change.row;
    error.column = change.column;
    error.cellAddress = change.label;
    error.userFileName = userFile;
    error.userFileSheet = QStringLiteral("1");
    error.masterSheet = QStringLiteral("0");
    error.masterFileName = masterFile;
    error.masterValue = change.currentValue;
    error.changedValue = change.changedValue;
    return error;
}

// The errors rows of the changes left, written when the file's other cells are merged.
void logUntakeable(const ChangeList& left, const Worksheet& sheet, bool copyValues, const QString& userFile,
                   const QString& masterFile) {
    std::vector<core::CellError> errors;
    for (const ChangeRecord& change : left) {
        const bool formula = copyValues && sheet.hasFormula({change.row, change.column});
        errors.push_back(leftChange(change, userFile, masterFile));
        errors.back().formulaError = formula;
        errors.back().protectedError = !formula;
    }
    core::LogCellErrors(errors);
}

// Every formula among the changes must be one the workbook takes, before the first write. A
// scratch sheet of the master sheet's name takes each at its own cell, so that the refusal
// names the user's cell and says why.
void requireFormulasTaken(const ChangeList& list, const Worksheet& sheet, const QString& userFile) {
    std::unique_ptr<Workbook> scratch;
    for (const ChangeRecord& change : list) {
        if (change.changedIsText || !change.changedValue.startsWith(u'='))
            continue;
        if (!scratch) {
            scratch = Workbook::create(QStringLiteral("Check"));
            scratch->renameSheet(scratch->sheet(0), sheet.name());
        }
        try {
            scratch->sheet(0).setEntry({change.row, change.column}, change.changedValue);
        } catch (const SheetError& error) {
            throw SheetError(SheetError::Code::BadFormula,
                             error.description() +
                                 QStringLiteral(" Nothing of the user file '%1' was written.").arg(userFile));
        }
    }
}

// A formula among the changes that would read its own result once written (a user's "=F2" in
// a cell that F2 sums) stops the file as a corrupted formula does, before the first write, with
// the question that says it is circular. False then.
bool refuseCircularFormulas(const ChangeList& list, Workbook& master, Worksheet& sheet,
                            const QString& userFile) {
    std::vector<std::pair<CellRef, QString>> entries;
    for (const ChangeRecord& change : list)
        entries.emplace_back(CellRef{change.row, change.column},
                             change.changedIsText ? QString() : change.changedValue);
    const std::optional<CellRef> circular = master.circularReference(sheet, entries);
    if (!circular)
        return true;
    for (const ChangeRecord& change : list)
        if (change.row == circular->row && change.column == circular->col)
            ReportRefusedCell(change.row, change.column, change.currentValue, change.changedValue, userFile,
                              master.name(), kCircularFormulaText.arg(userFile, change.label));
    return false;
}

// Whether the file's base is wanted and cannot be had: on a path whose cut is known, a base that is
// missing, damaged or not the program's. A file cut before the program kept bases (before its
// database had their key) has none, and is compared with the master as such files always were.
bool lostBase(const ReturnedIdentity& identity, const UserFileBases& lineage, const UserFileBase* base,
              const BaseKeys& keys) {
    if (identity.kind == ReturnedIdentity::Kind::Unrecorded || identity.cutId.isEmpty())
        return false;
    if (lineage.found() == UserFileBases::Found::NotOurs)
        return true;
    if (base && base->cellsKept)
        return false; // kept, of the other kind of file: compared with the master as before
    const QDateTime cut = CutTime(identity.cutId);
    return !cut.isValid() || !keys.since.isValid() || cut >= keys.since.addSecs(-1);
}

// The text of a master cell as the comparison reads it: its formula (or constant), or its value.
QString cellTextOf(const Worksheet& sheet, const CellRef& cell, bool values) {
    return values ? sheet.value(cell).toText() : sheet.formula(cell);
}

// A cell's text as a question shows it: a long one cut short, an empty one said so.
QString shownText(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("(empty)");
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

// The changes whose master cell no longer holds the text compared (the administrator typed into
// it during the review), taken out of the list; each keeps the cell's text of now.
ChangeList takeHandEdited(ChangeList& list, const Worksheet& sheet, bool copyValues) {
    ChangeList kept;
    ChangeList edited;
    for (ChangeRecord& change : list) {
        const QString now = cellTextOf(sheet, {change.row, change.column}, copyValues);
        if (now == change.currentValue) {
            kept.push_back(std::move(change));
            continue;
        }
        change.currentValue = now;
        edited.push_back(std::move(change));
    }
    list = std::move(kept);
    return edited;
}

// Says which cells were kept, with an errors row for each.
void reportHandEdited(const ChangeList& edited, const Worksheet& sheet, const QString& userFile,
                      const QString& masterFile) {
    QStringList labels;
    std::vector<core::CellError> errors;
    for (const ChangeRecord& change : edited) {
        labels << change.label;
        errors.push_back(leftChange(change, userFile, masterFile));
        errors.back().syncError = true;
    }
    core::LogCellErrors(errors);
    platform::ui::msgBox(HandEditsKeptText(labels, sheet.name(), userFile), platform::ui::Buttons::Ok,
                         core::appTitle(), platform::ui::Icon::Exclamation);
}

// The paragraph of the question about lines not certain that says what one check saw, with the
// lines it shows.
QString uncertainParagraph(const QString& paragraph, const LinesVerdict& verdict, bool againstBase) {
    QStringList lines{paragraph.arg(verdict.seen.join(QStringLiteral("; ")))};
    for (const ShownLine& line : verdict.lines) {
        const QString name =
            line.direction == MovedLines::Direction::Rows
                ? QStringLiteral("Row %1").arg(line.line)
                : QStringLiteral("Column %1").arg(platform::sheet::CellAddress::columnName(line.line));
        lines << (againstBase ? kUncertainLineText : kUncertainLineAgainstMasterText)
                     .arg(name, line.inBase, line.inReply);
    }
    return lines.join(u'\n');
}

// A cell is merged only where its row and its column are certainly the master's lines at that
// address (LineCertainty.h). A returned sheet whose lines moved -- against its base, or without one
// against the master sheet -- is refused whole, saying what moved, and so is one whose master sheet
// moved its lines since the base. Lines not certain otherwise, and values beside the block, are asked
// about in one question whose default keeps the file out and waiting (with an errors row). True when
// the file may be merged.
bool checkLines(const CellTexts& master, const UserTable& user, const CellTexts* base, const Worksheet& sheet,
                const QString& path, const QString& userFile, const QString& masterFile) {
    const LinesVerdict reply = CheckLines(base ? *base : master, user.texts);
    if (reply.kind == LinesVerdict::Kind::Moved) {
        refuseUserFile(path, std::nullopt, kMovedLinesText.arg(MovesText(reply.moves), userFile), userFile,
                       masterFile);
        return false;
    }
    const LinesVerdict own = base ? CheckLines(*base, master) : LinesVerdict{};
    if (own.kind == LinesVerdict::Kind::Moved) {
        refuseUserFile(path, std::nullopt,
                       kMasterLinesMovedText.arg(sheet.name(), MovesText(own.moves), userFile), userFile,
                       masterFile);
        return false;
    }
    QStringList seen;
    QStringList clauses;
    if (reply.kind == LinesVerdict::Kind::Uncertain) {
        seen << uncertainParagraph(kUncertainInUserFileText, reply, base != nullptr);
        clauses << reply.seen;
    }
    if (own.kind == LinesVerdict::Kind::Uncertain) {
        seen << uncertainParagraph(kUncertainInMasterText, own, true);
        clauses << own.seen;
    }
    if (AskAboutValuesOutsideBlock(master, user.texts, userFile, masterFile, base, sheet.name(),
                                   seen.join(u'\n')))
        return true;
    if (!clauses.isEmpty())
        core::LogUserFileError(userFile, masterFile,
                               kUncertainKeptText.arg(clauses.join(QStringLiteral("; "))), context(),
                               platform::sys::GetFileModifiedText(path));
    return false;
}

// The cells both the user and the administrator changed since the base: asked once for the file,
// listing them with both values; the default keeps the master's. Without the base (baseLost) every
// change is such a cell, and the question says why. The cells kept are taken out of the list and
// answered (their errors rows are written when the file is merged).
ChangeList askAboutDecidedCells(ChangeList& list, const Worksheet& sheet, const QString& userFile,
                                bool baseLost) {
    QStringList lines;
    for (const ChangeRecord& change : list) {
        if (!change.decided)
            continue;
        if (lines.size() == kDecidedCellsListed) {
            lines << QStringLiteral("...");
            break;
        }
        lines << (baseLost
                      ? kBaseLostCellLine.arg(change.label, shownText(change.currentValue),
                                              shownText(change.changedValue))
                      : kDecidedCellLine.arg(change.label, shownText(change.currentValue),
                                             shownText(change.changedValue), shownText(change.baseValue)));
    }
    if (lines.isEmpty())
        return {};
    const QString question = baseLost ? kBaseLostQuestion.arg(userFile, sheet.name(), lines.join(u'\n'))
                                      : kDecidedCellsQuestion.arg(userFile, sheet.name(), lines.join(u'\n'));
    // No, the default, keeps the master's values.
    if (askDefaultNo(question))
        return {};
    ChangeList kept;
    std::erase_if(list, [&](ChangeRecord& change) {
        if (!change.decided)
            return false;
        kept.push_back(std::move(change));
        return true;
    });
    return kept;
}

// The errors rows of the user's values that the master's decided values were kept over.
void logKeptMasterValues(const ChangeList& kept, const QString& userFile, const QString& masterFile) {
    std::vector<core::CellError> errors;
    for (const ChangeRecord& change : kept) {
        errors.push_back(leftChange(change, userFile, masterFile));
        errors.back().syncError = true;
    }
    core::LogCellErrors(errors);
}

// The cells of the master block where the master keeps another text than the user sent once the
// merge is written (a value corrected in the review, a refusal, a kept or untakeable value, a hand
// edit), ascending: a master put back from a copy later is told from these decisions.
std::vector<quint64> keptOverSent(const CellTexts& master, const CellTexts& user, const ChangeList& written,
                                  const ChangeList& edited) {
    std::unordered_map<quint64, const QString*> after;
    for (const ChangeRecord& change : written)
        after.emplace((quint64(change.row) << 32) | quint32(change.column), &change.changedValue);
    for (const ChangeRecord& change : edited)
        after.emplace((quint64(change.row) << 32) | quint32(change.column), &change.currentValue);
    std::vector<quint64> kept;
    for (int row = 1; row <= master.rows(); ++row) {
        for (int column = 1; column <= master.columns(); ++column) {
            const quint64 key = (quint64(row) << 32) | quint32(column);
            const auto changed = after.find(key);
            const QString& text = changed != after.end() ? *changed->second : master.at(row, column);
            if (text.compare(user.at(row, column), Qt::CaseInsensitive) != 0)
                kept.push_back(key);
        }
    }
    return kept;
}

// The cells the merge writes with the user's own value, and those the master decided.
SheetWrites writtenCells(const ChangeList& written, std::vector<quint64> decided, const QString& sheet,
                         const QString& userFile, bool values) {
    SheetWrites writes{sheet, {}, std::move(decided)};
    for (const ChangeRecord& change : written)
        if (!std::binary_search(writes.decided.begin(), writes.decided.end(),
                                (quint64(change.row) << 32) | quint32(change.column)))
            writes.written.push_back({sheet, change.row, change.column, change.changedValue,
                                      change.changedIsText, values, userFile, false});
    return writes;
}

// A text of the user file goes in as a text ("007", "3-4", "TRUE"); anything else as typed.
void write(Worksheet& sheet, const ChangeRecord& change) {
    const CellRef cell{change.row, change.column};
    if (change.changedIsText && !change.changedValue.isEmpty())
        sheet.setEntry(cell, u'\'' + change.changedValue);
    else
        sheet.setEntry(cell, change.changedValue);
}

} // namespace

qint32 cUpdate::TestWS(const QString& userFile, const QString& userFilePath,
                       const QDateTime& recordedModified) const {
    const platform::sys::FindData found = platform::sys::GetFindData(userFilePath);
    if (!found.found || found.isFolder || found.name.compare(userFile, Qt::CaseInsensitive) != 0)
        return kMissing;
    if (found.modified == recordedModified)
        return kNothingNew;
    return platform::sys::IsFileInUse(found.path) ? kInUse : kUpdateIt;
}

qint32 cUpdate::UpdateWBWS(Workbook& master, const QString& worksheet, const QString& userFile,
                           const QString& sheetPassword, const QString& userFilePath, bool copyValues,
                           std::optional<ReadUserFile> read) {
    SentBases.reset();
    Written.reset();
    try {
        SetConnection();
        Worksheet& sheet = master.sheet(worksheet);
        if (!read)
            read = ReadUserFileAt(userFilePath, baseKeys());
        UserFileBases lineage = std::move(read->lineage);
        // A base claiming an extent far beyond its master sheet's is not this sheet's: nothing of
        // it is compared, nor its lines looked for.
        const CellRef near = nearLimit(sheet.lastCell());
        if (!lineage.fitsWithin(near.row, near.col))
            lineage.disown();
        std::optional<UserTable> user = readUserFile(Cnn(), *read, userFilePath, worksheet, sheet.lastCell(),
                                                     copyValues, lineage, userFile, master.name());
        if (!user)
            return kFailed;
        if (sheet.visibility() == Worksheet::Visibility::Visible)
            sheet.activate();
        const CellTexts current = SheetTexts(sheet, copyValues);
        bool declinedEarlierCut = false;
        const std::optional<QString> cutId =
            acceptIdentity(Cnn(), *user, lineage, current, worksheet, userFilePath, userFile, master.name(),
                           declinedEarlierCut);
        if (!cutId)
            return declinedEarlierCut ? kDeclined : kFailed;
        const UserFileBase* base = lineage.find(*cutId);
        if (refuseOlderVersion(
                *user, base, *cutId, userFilePath, userFile, master.name(),
                AnswersNotBefore(*cutId,
                                 [&] { return RegisteredAt(Cnn(), context(), userFile, master.name()); }),
                baseKeys()))
            return kOlderVersion;
        // An answer to an earlier cut is measured against what that cut gave the user: what she
        // sent for it since is no part of the answer she made from the cut's mail.
        const bool earlierCut = user->identity.kind == ReturnedIdentity::Kind::EarlierCut;
        const CellTexts* baseCells = !base || !base->cellsKept || base->values != copyValues ? nullptr
                                     : earlierCut ? &base->cutCells()
                                                  : &base->cells;
        const bool baseLost = !baseCells && lostBase(user->identity, lineage, base, baseKeys());
        // Lines not certain, and what the user put beside the block cut from the master, are no
        // part of the merge unless the administrator says so.
        if (!checkLines(current, *user, baseCells, sheet, userFilePath, userFile, master.name()))
            return kFailed;
        // Without a base a file of values is compared within its own extent, a file of formulas
        // within the master sheet's; with one, every cell of the master sheet's block.
        int rows = current.rows();
        int columns = current.columns();
        if (copyValues && !baseCells) {
            rows = std::min(rows, user->texts.rows());
            columns = std::min(columns, user->texts.columns());
        }
        std::optional<ChangeList> list =
            CompareSheetArrays(current, user->texts, rows, columns, userFile, master.name(), baseCells);
        if (core::gOptions->CorruptedFlag || !list)
            return kFailed;
        if (!refuseErrorValues(*list, *user, userFile, master.name()))
            return kFailed;
        for (ChangeRecord& change : *list) {
            change.changedIsText = user->isText(change.row, change.column);
            // What the user was last given is not known: any cell she sent may undo a decision.
            change.decided = change.decided || baseLost;
        }
        const ChangeList left = takeUntakeable(*list, sheet, copyValues);
        if (isMode(kPreviewChanges)) {
            if (list->empty())
                return kNoChange;
            PreviewChanges(*list);
            return kNotWritten;
        }
        const ChangeList decided = askAboutDecidedCells(*list, sheet, userFile, baseLost);
        if (isMode(kEditChanges) && !list->empty() && !PreviewChanges(*list))
            return kNotWritten;
        const ChangeList edited = takeHandEdited(*list, sheet, copyValues);
        requireFormulasTaken(*list, sheet, userFile);
        if (!refuseCircularFormulas(*list, master, sheet, userFile))
            return kFailed;
        logUntakeable(left, sheet, copyValues, userFile, master.name());
        logKeptMasterValues(decided, userFile, master.name());
        if (!edited.empty())
            reportHandEdited(edited, sheet, userFile, master.name());
        std::vector<quint64> decidedCells = keptOverSent(current, user->texts, *list, edited);
        Written = writtenCells(*list, decidedCells, sheet.name(), userFile, copyValues);
        SentBases = std::move(lineage); // base is not looked at again
        SentBases->keepSent(*cutId, copyValues, std::move(user->texts), user->version);
        SentBases->find(*cutId)->decided = std::move(decidedCells);
        if (list->empty())
            return edited.empty() ? kNoChange : kHandEditsKept;
        for (const ChangeRecord& change : *list)
            write(sheet, change);
        if (!sheetPassword.isEmpty())
            sheet.protect(sheetPassword);
        return edited.empty() ? kWritten : kHandEditsKept;
    } catch (const std::exception& error) {
        // The errors table keeps what failed, once per version of the file.
        core::ShowErrorMessage(error);
        core::LogUserFileError(userFile, master.name(), core::ErrorInfoOf(error).description, context(),
                               platform::sys::GetFileModifiedText(userFilePath));
        return kFailed;
    }
}

const BaseKeys& cUpdate::baseKeys() {
    if (!keys_) {
        SetConnection();
        keys_ = BaseKeysOf(Cnn());
    }
    return *keys_;
}

bool cUpdate::PreviewChanges(ChangeList& list) {
    core::frmWait& wait = core::frmWait::load();
    platform::ui::DataGrid& grid = *wait.dtChangedData();
    grid.resetRows();
    const bool editing = isMode(kEditChanges);
    for (const ChangeRecord& change : list)
        grid.appendRow({change.label, change.currentValue, editing ? 1 : 0, change.changedValue});
    wait.showReviewWaiting(true);
    PaintWaitWindowNow();
    core::gOptions->Pause = true;
    const auto answered = [] { return !core::gOptions->Pause || !core::frmWait::loaded(); };
    while (!answered())
        platform::ui::EventPump::pollFor(answered, kReviewPollSeconds);
    if (!core::frmWait::loaded())
        return false; // the window went away: nothing may be written
    core::frmWait::loaded()->showReviewWaiting(false);
    if (editing) {
        // A value the administrator changed is read as typed; one left alone keeps its kind.
        for (std::size_t i = 0; i < list.size(); ++i) {
            const QString edited = grid.cellText(int(i), kChangedValueColumn);
            if (edited != list[i].changedValue) {
                list[i].changedValue = edited;
                list[i].changedIsText = false;
            }
        }
    }
    return !core::gOptions->CancelOp || (editing && WriteReviewedOnCancel);
}

} // namespace workbooks
