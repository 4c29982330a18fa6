// See CreateUserFiles.h. The cut makes its new workbooks in an application object of its own
// (the stand-in for the hidden spreadsheet instance); the desktop program holds the master
// workbook read-only in memory for the whole cut. The worksheet rows are read through a query
// object of the cut's own and stamped through gDB2: each saved file in a commit of its own, made
// before the next file is written, so a cut killed at any moment leaves at most one user file
// unrecorded, and no transaction is held while a file is written or a question waits.
#include "workbooks/CreateUserFiles.h"

#include "core/AppTitle.h"
#include "core/ErrorMessage.h"
#include "core/ErrorsTable.h"
#include "core/QueryObject.h"
#include "core/WriteFailureText.h"
#include "core/cDB2.h"
#include "core/cOptions.h"
#include "platform/db/DbError.h"
#include "platform/db/Names.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/sheet/Application.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/sys/FileFacts.h"
#include "platform/sys/FileWriting.h"
#include "platform/ui/StatusLine.h"
#include "platform/ui/Ui.h"
#include "workbooks/MasterFileRow.h"
#include "workbooks/MasterWorkbookPasswords.h"
#include "workbooks/SharedUserFile.h"
#include "workbooks/SheetTexts.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileStamp.h"
#include "workbooks/WaitWindowSteps.h"
#include "workbooks/WaitingAnswers.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace workbooks {

namespace {

// The user files saved by the cuts of this process.
qint64& userFilesCut() {
    static qint64 count = 0;
    return count;
}

// The copies the cuts kept of answers they replaced, each with the count of user files cut when
// it was made, so that a command names the copies of its own cuts.
struct KeptCopy {
    qint64 cutBefore;
    QString name;
};
std::vector<KeptCopy>& keptCopies() {
    static std::vector<KeptCopy> copies;
    return copies;
}

using platform::db::Recordset;
using platform::sheet::Application;
using platform::sheet::CellRange;
using platform::sheet::PasteType;
using platform::sheet::Range;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;
using platform::ui::Answer;

const QString kCreatingText = QStringLiteral("Creating User File from Master File Worksheet");
const QString kPickedSheets =
    QStringLiteral("SELECT * FROM Worksheets WHERE Select_By_User = 1 AND MasterFiles_ID = ? "
                   "AND Budget_Name = ? COLLATE NOCASE_U ORDER BY rowid");

QString context() {
    return core::gOptions ? core::gOptions->BudgetNameContext : QString();
}

void tell(const QString& text) {
    platform::ui::msgBox(text, platform::ui::Buttons::Ok, core::appTitle());
}

// gDB2, through which the stamps are written, opened.
platform::db::Connection& stampConnection() {
    if (!core::gDB2)
        core::gDB2 = std::make_unique<core::cDB2>();
    core::gDB2->SetConnection();
    return core::gDB2->Cnn();
}

// The stamp of a saved user file on its worksheet row, with the record of its cut, committed
// together; failures are thrown, with neither written.
void recordCreated(const QString& worksheetName, const QString& userFilename, const QString& userFilePath,
                   bool copyValues, const QString& cutId) {
    platform::db::Connection& cnn = stampConnection();
    platform::db::WriteStep record(cnn, QStringLiteral("user_file_cut"));
    if (!cutId.isEmpty())
        RecordUserFileCut(cnn, userFilePath, cutId);
    const platform::db::SqlCondition sheet =
        platform::db::sameNames({{"Worksheet_Name", worksheetName}, {"Budget_Name", context()}});
    Recordset row = Recordset::open(cnn,
                                    QStringLiteral("SELECT * FROM Worksheets WHERE ") + sheet.sql +
                                        QStringLiteral(" ORDER BY rowid"),
                                    sheet.values);
    if (row.eof()) {
        record.commit();
        return;
    }
    row.setValue(QStringLiteral("UF_Create_Date"), platform::sys::GetFileCreatedTime(userFilePath));
    row.setValue(QStringLiteral("UF_Modified_Date"), platform::sys::GetFileModifiedText(userFilePath));
    row.setValue(QStringLiteral("UFNPath"), userFilePath);
    row.setValue(QStringLiteral("User_Filename"), userFilename);
    row.setValue(QStringLiteral("File_Missing"), 0);
    row.setValue(QStringLiteral("Corrupt_Error"), 0);
    row.setValue(QStringLiteral("UF_Copy_Values"), copyValues ? 1 : 0);
    row.update();
    row.close();
    record.commit();
}

// The user workbook of one sheet: a copy of the whole sheet (unprotected with the stored
// password when the sheet is protected), or its values and formats from A1 to its last used
// cell pasted into a new workbook of the cut's own application. Either way its one sheet bears
// the master sheet's name, by which the update run finds it again, it carries the stamp of what
// it was cut from, and the master is only read. Its base -- its cells as cut, which the update
// run compares a returned file with -- is kept before the file is saved: a stop between the two
// leaves a base whose file is not there, never a cut file without its base.
void saveUserFile(Application& app, const Workbook& master, const Worksheet& sheet, const QString& path,
                  bool copyValues, const QString& sheetPassword, const UserFileStamp& stamp) {
    const BaseKeys keys = BaseKeysOf(stampConnection());
    const auto save = [&](Workbook& book) {
        WriteUserFileStamp(book, stamp);
        const QByteArray bytes = book.toBytes();
        // The file as cut is the first version of the cut (an answer is told from it): its digest
        // goes into the base with its cells, and the base is written once.
        KeepUserFileBase(path, keys,
                         UserFileBase{stamp.cutId,
                                      copyValues,
                                      SheetTexts(book.sheet(0), copyValues),
                                      true,
                                      {TakenVersion{BytesDigest(bytes), {}, {}, true}}});
        if (platform::sys::IsFileInUse(path))
            throw platform::sheet::SheetError(platform::sheet::SheetError::Code::FileInUse,
                                              QStringLiteral("The file '%1' is in use by another program.")
                                                  .arg(QFileInfo(path).absoluteFilePath()));
        platform::sys::WriteFileChecked(path, bytes);
    };
    if (!copyValues) {
        std::unique_ptr<Workbook> book = master.copySheetToNewWorkbook(sheet, QFileInfo(path).fileName());
        if (!sheetPassword.isEmpty())
            book->sheet(0).unprotect(sheetPassword);
        save(*book);
        book->close();
        return;
    }
    const CellRange block({1, 1}, sheet.lastCell());
    Workbook& book = app.add();
    book.renameSheet(book.activeSheet(), sheet.name());
    app.copy(Range(const_cast<Worksheet&>(sheet), block));
    const Range target(book.activeSheet(), block);
    target.pasteSpecial(PasteType::Formats);
    target.pasteSpecial(PasteType::Values);
    app.clearCopy();
    save(book);
    app.close(book);
}

class Cut {
public:
    Cut(core::QueryObject& query, const MasterToCut& master, const CutChoice& choice)
        : query_(query)
        , master_(master)
        , choice_(choice) {}

    // Cuts the picked worksheets in the rows from the open master; kCutFinished, kCutCancelled or
    // kCutNotRecorded.
    qint32 run(Workbook& book, Recordset& sheets) {
        Application app; // the cut's own: its workbooks are never the user's
        ExcelDisplayOff(app);
        rowCount_ = sheets.recordCount();
        pathSize_ = sheets.field(sheets.fieldIndex(QStringLiteral("UFNPath"))).size;
        if (!askAboutWaitingAnswers(sheets))
            return kCutCancelled;
        qint32 result = kCutFinished;
        for (int row = 1; !sheets.eof(); sheets.moveNext(), ++row) {
            Outcome outcome = Outcome::Failed;
            try {
                outcome = cutRow(app, book, sheets, row);
            } catch (const platform::sys::FileError& error) {
                // A file the cut keeps (a folder, a base, a user file, a kept copy) could not be
                // written, a full disk above all: every further file would fail the same way.
                // Told once; the files cut before are on record.
                tell(CutNotWrittenText(error, CutRunScope::recordedInRun()));
            }
            if (outcome == Outcome::Failed) {
                result = kCutFailed;
                break;
            }
            if (outcome == Outcome::Cancelled || outcome == Outcome::NotRecorded) {
                result = outcome == Outcome::Cancelled ? kCutCancelled : kCutNotRecorded;
                break;
            }
        }
        app.closeAll();
        if (!withoutFolder_.isEmpty() && result != kCutNotRecorded)
            tell(kNoFolderText.arg(u'\'' + withoutFolder_.join(QStringLiteral("', '")) + u'\''));
        return result;
    }

private:
    enum class Outcome { Cut, Skipped, Cancelled, NotRecorded, Failed };

    // A question that would replace user files names the answer that keeps them, which Enter gives.
    Answer ask(const QString& text, platform::ui::Buttons buttons,
               platform::ui::Icon icon = platform::ui::Icon::None, Answer keeping = Answer::Ok) {
        return platform::ui::askKeeping(text, buttons, keeping, core::appTitle(), icon);
    }
    void tell(const QString& text) { ask(text, platform::ui::Buttons::Ok); }

    // Records the saved user file before anything else is done. A file that cannot be recorded
    // (the disk under the database full, above all) stops the cut: every further file would be
    // saved without its record. Told once, with what the run did.
    bool recordStamp(const QString& worksheet, const QString& path, const QString& cutId) {
        try {
            recordCreated(worksheet, UserFileName(worksheet), path, choice_.copyValues, cutId);
            CutRunScope::noteRecorded();
            return true;
        } catch (const std::exception& error) {
            tell(CutNotRecordedText(path, error, CutRunScope::recordedInRun()));
            return false;
        }
    }

    // A user file that a worksheet of another budget records already (SharedUserFile.h) is
    // never cut over: the run would merge one budget's numbers into the other's master. Told,
    // with both names.
    bool recordedByAnotherBudget(const QString& path) {
        const std::optional<OtherBudgetsSheet> other =
            OtherBudgetRecordingUserFile(query_.Cnn(), path, context());
        if (!other)
            return false;
        tell(kUserFileOfAnotherBudgetText.arg(path, context(), other->worksheet, other->budget));
        return true;
    }

    bool chosen(const QString& worksheet) const {
        return !choice_.fromSelection || choice_.selection.contains(worksheet, Qt::CaseInsensitive);
    }

    // Where the user file of a row goes: its folder (as the disk spells it, when it is there)
    // and its file (the same).
    struct Target {
        QString worksheet;
        QString folderPath;
        bool folderExists = false;
        QString path;
        bool exists = false;
    };

    // The target of a row that names a user file to cut now; none for a row skipped (a row
    // without a folder, chosen and named, is noted for the message at the end).
    std::optional<Target> targetOf(const Recordset& row) {
        const QString folder = TextOf(row, QStringLiteral("Folder_Name"));
        Target target;
        target.worksheet = TextOf(row, QStringLiteral("Worksheet_Name"));
        if (target.worksheet.isEmpty() || !chosen(target.worksheet))
            return std::nullopt;
        if (folder.isEmpty()) {
            if (!withoutFolder_.contains(target.worksheet))
                withoutFolder_ << target.worksheet;
            return std::nullopt;
        }
        const platform::sys::FindData folderFound =
            CutRunScope::folderEntries().find(JoinPath(master_.folder, folder));
        target.folderExists = folderFound.isFolder;
        target.folderPath = folderFound.isFolder ? folderFound.path : JoinPath(master_.folder, folder);
        const platform::sys::FindData existing =
            CutRunScope::folderEntries().find(JoinPath(target.folderPath, UserFileName(target.worksheet)));
        target.exists = existing.found;
        target.path =
            existing.found ? existing.path : JoinPath(target.folderPath, UserFileName(target.worksheet));
        return target;
    }

    // A user file the cut would replace that may hold answers, judged as every question about
    // waiting answers judges it (WaitingAnswers.h): its line for the question when it does. A
    // later cut's first answer ends the versions kept of earlier cuts. A file of another budget's
    // row is never cut over, and so not asked about.
    std::optional<QString> waitingAnswer(const Target& target, const BaseKeys& keys) {
        if (OtherBudgetRecordingUserFile(query_.Cnn(), target.path, context()))
            return std::nullopt;
        return WaitingAnswerOf(query_.Cnn(), target.path, context(), keys);
    }

    // Before anything is replaced: when user files to be cut may hold answers not merged yet,
    // asks whether to replace them, naming them. No (Enter) keeps them (the others are cut),
    // Cancel cuts nothing: false then; Yes replaces them, each kept beside it first. The rows are
    // read again from the first afterwards.
    bool askAboutWaitingAnswers(Recordset& sheets) {
        QStringList waiting;
        QStringList lines;
        bool refusedBefore = false; // one of them keeps a second copy
        const BaseKeys keys = BaseKeysOf(query_.Cnn());
        for (; !sheets.eof(); sheets.moveNext()) {
            const std::optional<Target> target = targetOf(sheets);
            if (!target || waiting.contains(target->path))
                continue;
            if (const std::optional<QString> line = waitingAnswer(*target, keys)) {
                const bool refused = keepsRefusedCopy(sheets, *target);
                waiting << target->path;
                lines << (refused ? *line + kRefusedLineMark : *line);
                refusedBefore = refusedBefore || refused;
            }
        }
        withoutFolder_.clear();
        if (sheets.recordCount() > 0)
            sheets.moveFirst();
        if (waiting.isEmpty())
            return true;
        const Answer answer =
            ask(kWaitingAnswersQuestion.arg(lines.join(u'\n'), refusedBefore ? kRefusedCopyText : QString()),
                platform::ui::Buttons::YesNoCancel, platform::ui::Icon::Exclamation, Answer::No);
        keepWaiting_ = answer == Answer::No;
        waiting_ = QSet<QString>(waiting.begin(), waiting.end());
        return answer != Answer::Cancel;
    }

    // A file there that an update run refused (its row marked corrupt) is copied to
    // <name>old.xlsx before the cut replaces it.
    static bool keepsRefusedCopy(const Recordset& row, const Target& target) {
        return target.exists && row.value(QStringLiteral("Corrupt_Error")).toBool();
    }

    // Whether the bases kept at the target speak for this row's user file: the row records its
    // file there, or the file there carries the stamp of the row's budget, master workbook and
    // sheet (a cut stopped before its record, the master registered again). Otherwise the file the
    // cut replaces was another user file's -- another budget's, another sheet's -- and its cuts end
    // with it: an answer to one of them is no earlier cut of the new file.
    bool continuesLineage(const Recordset& row, const Target& target) const {
        if (!row.value(QStringLiteral("UF_Create_Date")).isNull() &&
            TextOf(row, QStringLiteral("UFNPath")) == target.path)
            return true;
        if (!target.exists)
            return false;
        std::optional<UserFileStamp> stamp;
        try {
            std::unique_ptr<Workbook> file =
                Workbook::open(target.path, platform::sheet::OpenOptions::readOnlyAccess());
            stamp = ReadUserFileStamp(*file);
            file->close();
        } catch (const std::exception&) {
            return false; // no workbook the program reads: no cut of this row's
        }
        using platform::db::compareNames;
        return stamp && compareNames(stamp->budget, context()) == 0 &&
               compareNames(stamp->masterFile, master_.file) == 0 &&
               compareNames(stamp->worksheet, target.worksheet) == 0;
    }

    Outcome cutRow(Application& app, Workbook& book, const Recordset& row, int rowNumber) {
        const std::optional<Target> target = targetOf(row);
        if (!target)
            return Outcome::Skipped;
        const QString& worksheet = target->worksheet;
        const QString& path = target->path;
        if (pathSize_ > 0 && path.size() > pathSize_) {
            tell(kPathTooLongText.arg(path).arg(pathSize_));
            return Outcome::Skipped;
        }
        if (recordedByAnotherBudget(path))
            return Outcome::Skipped;
        const bool holdsAnswer = waiting_.contains(path);
        if (keepWaiting_ && holdsAnswer)
            return Outcome::Skipped;
        // A file answered Yes at the question about answers is not asked about again.
        if (target->exists && !choice_.overwriteAll && !holdsAnswer) {
            const Answer answer =
                ask(kOverwriteText.arg(UserFileName(worksheet)), platform::ui::Buttons::YesNoCancel,
                    platform::ui::Icon::None, Answer::No);
            if (answer == Answer::Cancel)
                return Outcome::Cancelled;
            if (answer != Answer::Yes)
                return Outcome::Skipped;
        }
        if (holdsAnswer && target->exists) {
            const QString kept = KeptAnswerCopyPath(path);
            platform::sys::CopyFileReplacing(path, kept);
            keptCopies().push_back({userFilesCut(), QFileInfo(kept).fileName()});
        }
        if (keepsRefusedCopy(row, *target)) {
            const QString refused = CorruptCopyPath(path);
            platform::sys::CopyFileReplacing(path, refused);
            keptCopies().push_back({userFilesCut(), QFileInfo(refused).fileName()});
        }

        ++cut_;
        ShowWaitStep(master_.file, UserFileName(worksheet), worksheet, kCreatingText,
                     choice_.fromSelection ? choice_.offset + cut_ : rowNumber,
                     choice_.fromSelection ? choice_.total : rowCount_);
        const Worksheet& sheet = book.sheet(worksheet);
        if (!target->folderExists) {
            platform::sys::MakeFolder(target->folderPath);
            CutRunScope::folderEntries().noteMade(target->folderPath);
        }
        if (!continuesLineage(row, *target))
            RemoveUserFileBases(path);
        const UserFileStamp stamp{context(), master_.file, worksheet, NewCutId()};
        saveUserFile(app, book, sheet, path, choice_.copyValues,
                     DecodedTextOf(row, QStringLiteral("WS_Password")), stamp);
        CutRunScope::folderEntries().noteMade(path);
        ++userFilesCut();
        return recordStamp(worksheet, path, stamp.cutId) ? Outcome::Cut : Outcome::NotRecorded;
    }

    core::QueryObject& query_;
    const MasterToCut& master_;
    const CutChoice& choice_;
    int rowCount_ = 0;
    int pathSize_ = 0;
    int cut_ = 0;
    bool keepWaiting_ = false;  // No to the question about answers not merged yet
    QSet<QString> waiting_;     // the user files asked about at that question
    QStringList withoutFolder_; // chosen worksheets that name no folder
};

qint32 cutMaster(const QString& masterFile, const CutChoice& choice) {
    core::QueryObject query;
    MasterToCut master;
    if (!FindMasterToCut(query, masterFile, master)) {
        tell(kNoMasterRowText);
        return kCutNoMasterRow;
    }
    if (!LocateMasterToCut(master))
        return kCutMasterMissing;
    Recordset sheets = OpenPickedWorksheets(query, master);
    if (platform::sys::IsFileInUse(master.fullPath)) {
        core::LogFileInUseError(masterFile, QString(), true, context());
        return kCutMasterInUse;
    }
    platform::sheet::OpenOptions open;
    open.password = master.passwords.open;
    open.writeResPassword = master.passwords.write;
    open.readOnly = true;
    const std::unique_ptr<Workbook> book = Workbook::open(master.fullPath, open);
    const qint32 result = CutWorksheets(query, *book, sheets, master, choice);
    book->close();
    return result;
}

} // namespace

QString UserFileName(const QString& worksheet) {
    return worksheet + QString::fromLatin1(Workbook::kDefaultExtension);
}

QString UserFilePath(const QString& masterFolder, const QString& folder, const QString& worksheet) {
    return JoinPath(JoinPath(masterFolder, folder), UserFileName(worksheet));
}

namespace {
// The file beside a user file whose name is the user file's stem followed by tail, with the user
// file's extension (".../Sales.xlsx" and "old" -> ".../Salesold.xlsx").
QString besideWith(const QString& userFilePath, const QString& tail) {
    const QFileInfo file(userFilePath);
    const QString suffix = file.suffix();
    const QString name = file.fileName();
    const QString stem = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    return JoinPath(file.path(), stem + tail + (suffix.isEmpty() ? QString() : u'.' + suffix));
}
} // namespace

QString CorruptCopyPath(const QString& userFilePath) {
    return besideWith(userFilePath, QStringLiteral("old"));
}

QString KeptAnswerCopyPath(const QString& userFilePath) {
    const QString tail =
        QStringLiteral("old-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = besideWith(userFilePath, tail);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = besideWith(userFilePath, tail + u'-' + QString::number(n));
    return path;
}

bool FindMasterToCut(core::QueryObject& query, const QString& masterFile, MasterToCut& master) {
    Recordset row;
    if (!OpenMasterFileRow(query, masterFile, context(), row))
        return false;
    master.file = masterFile;
    master.folder = TextOf(row, QStringLiteral("Path"));
    master.fullPath = JoinPath(master.folder, masterFile);
    master.id = row.value(QStringLiteral("ID_MasterFiles")).toLongLong();
    master.passwords = StoredPasswordsOf(row);
    row.close();
    return true;
}

bool LocateMasterToCut(MasterToCut& master) {
    const platform::sys::FindData found = platform::sys::GetFindData(master.fullPath);
    if (!found.found || found.isFolder || found.name.compare(master.file, Qt::CaseInsensitive) != 0)
        return false;
    master.fullPath = found.path;
    return true;
}

Recordset OpenPickedWorksheets(core::QueryObject& query, const MasterToCut& master) {
    query.SetConnection();
    return Recordset::open(query.Cnn(), kPickedSheets, {master.id, context()});
}

namespace {
platform::sys::FolderEntries* gRunEntries = nullptr; // the folder listings of the cut run under way
int gRunRecorded = 0;                                // the user files it recorded
} // namespace

CutRunScope::CutRunScope() {
    if (gRunEntries)
        return;
    entries_ = std::make_unique<platform::sys::FolderEntries>();
    gRunEntries = entries_.get();
    gRunRecorded = 0;
}

CutRunScope::~CutRunScope() {
    if (entries_)
        gRunEntries = nullptr;
}

platform::sys::FolderEntries& CutRunScope::folderEntries() {
    return *gRunEntries;
}

void CutRunScope::noteRecorded() {
    ++gRunRecorded;
}

int CutRunScope::recordedInRun() {
    return gRunRecorded;
}

QString CutNotRecordedText(const QString& path, const std::exception& error, int recordedBefore) {
    const auto* failure = dynamic_cast<const platform::db::DbError*>(&error);
    const bool full = failure && failure->number() == platform::db::DbError::kDiskFull;
    return kCutNotRecordedText.arg(path, core::ErrorInfoOf(error).description,
                                   platform::ui::countOf(recordedBefore, QStringLiteral("user file"),
                                                         QStringLiteral("user files"))) +
           (full ? kMakeRoomText : QString());
}

QString CutNotWrittenText(const platform::sys::FileError& error, int recordedBefore) {
    core::WriteFailure failure;
    failure.step = QStringLiteral("The cut");
    failure.diskFull = error.diskFull();
    failure.reason = QString::fromLocal8Bit(error.what());
    if (recordedBefore > 0)
        failure.saved =
            platform::ui::countOf(recordedBefore, QStringLiteral("user file"), QStringLiteral("user files")) +
            QStringLiteral(", each with its base and its record");
    failure.waiting =
        QStringLiteral("the user files after them: none was made, and no file was left half written");
    failure.next = QStringLiteral("make the user files again.");
    return core::WriteFailureText(failure);
}

qint32 CutWorksheets(core::QueryObject& query, Workbook& book, Recordset& sheets, const MasterToCut& master,
                     const CutChoice& choice) {
    const CutRunScope run; // the caller's, when it has one
    Cut cut(query, master, choice);
    return cut.run(book, sheets);
}

qint32 CreateUserFiles(const QString& masterFile, bool overwriteAll, bool fromSelection, bool copyValues,
                       const QStringList& selection, int total, int offset) {
    const CutRunScope run;
    qint32 result = kCutFailed;
    try {
        result = cutMaster(masterFile, {overwriteAll, fromSelection, copyValues, selection, total, offset});
    } catch (const std::exception& error) {
        core::ShowErrorMessage(error);
        result = kCutFailed;
    }
    return result;
}

qint64 UserFilesCutSoFar() {
    return userFilesCut();
}

QString UserFilesCutText(qint64 before) {
    QString text = platform::ui::countOf(int(userFilesCut() - before), QStringLiteral("user file"),
                                         QStringLiteral("user files")) +
                   QStringLiteral(" cut");
    QStringList kept;
    for (const KeptCopy& copy : keptCopies())
        if (copy.cutBefore >= before)
            kept << copy.name;
    if (!kept.isEmpty())
        text += QStringLiteral("; the answers replaced are kept as ") + kept.join(QStringLiteral(", "));
    return text;
}

void RecordUserFileCreated(const QString& worksheetName, const QString& userFilename,
                           const QString& userFilePath, bool copyValues, const QString& cutId) {
    // Alone, as each saved user file is recorded in the cut.
    try {
        recordCreated(worksheetName, userFilename, userFilePath, copyValues, cutId);
    } catch (const std::exception& error) {
        core::ShowErrorMessage(error);
    }
}

} // namespace workbooks
