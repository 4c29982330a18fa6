// See UpdateRun.h. Each master workbook gets its own application object (the stand-in for the
// run's hidden spreadsheet instance) for its turn. The user files' outcomes are collected as
// bookings while the turn goes on -- questions, the review pause and the errors table's own
// writes happen meanwhile with no transaction open -- and written in one short transaction
// after the master was saved.
#include "workbooks/UpdateRun.h"

#include "core/AppTitle.h"
#include "core/ErrorMessage.h"
#include "core/ErrorsTable.h"
#include "core/RunGuard.h"
#include "core/WriteFailureText.h"
#include "core/cOptions.h"
#include "core/frmWait.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"
#include "platform/sheet/Application.h"
#include "platform/sheet/QuietHost.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"
#include "platform/sys/FileFacts.h"
#include "platform/sys/FileWriting.h"
#include "platform/sys/Parallel.h"
#include "platform/ui/StatusLine.h"
#include "platform/ui/Ui.h"
#include "workbooks/CheckUserFilesExist.h"
#include "workbooks/MasterFileRow.h"
#include "workbooks/MasterSaves.h"
#include "workbooks/MasterWorkbookPasswords.h"
#include "workbooks/RestoredMaster.h"
#include "workbooks/SharedUserFile.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFilesReadAhead.h"
#include "workbooks/WaitWindowSteps.h"
#include "workbooks/cUpdate.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace workbooks {

namespace {

using platform::db::Recordset;
using platform::sheet::Workbook;

const QString kOpeningText = QStringLiteral("Opening xl Master File");
const QString kComparingText = QStringLiteral("Comparing User file with master workbook.");
const QString kPreviewedText = QStringLiteral("Comparing array data. Closing files");
const QString kUpdatingText = QStringLiteral("Updating Worksheet from User File.");
const QString kErrorText = QStringLiteral("Writing error to the Errors table.");

// What the runs of this process did, added up turn by turn.
UpdateTally& tally() {
    static UpdateTally sum;
    return sum;
}

const QString kMastersOfBudget =
    QStringLiteral("SELECT * FROM MasterFiles WHERE Budget_Name = ? COLLATE NOCASE_U ORDER BY rowid");
const QString kMasterOfBudget =
    QStringLiteral("SELECT * FROM MasterFiles WHERE Budget_Name = ? COLLATE NOCASE_U "
                   "AND Master_File = ? COLLATE NOCASE_U ORDER BY rowid");

// The user files of one master workbook that wait to be merged: picked, built, not locked
// out, flagged, not missing; joined with their register rows of the same file and budget. The
// names are paired as every name is (NOCASE_U): the two rows may spell a name in other cases of
// its letters beyond ASCII until a register sync writes it again.
QString userFilesQuery(bool byFolder) {
    return QStringLiteral("SELECT Worksheet_Name,Worksheets.Select_By_User,Worksheets.Folder_Name, "
                          "Worksheets.UF_Create_Date,Worksheets.UF_Modified_Date,Worksheets.File_Missing, "
                          "Worksheets.User_Filename,Worksheets.UFNPath,Worksheets.Master_File, "
                          "Worksheets.Budget_Name,UserFileTablesData.Lockout_User_Updates,UserFileTablesData."
                          "UserFile_Update, "
                          "WS_Password,ID_UFTD,ID_Worksheets,Corrupt_Error,UF_Copy_Values "
                          "FROM Worksheets INNER JOIN UserFileTablesData "
                          "ON (Worksheets.User_Filename = UserFileTablesData.User_Filename COLLATE NOCASE_U "
                          "AND Worksheets.Budget_Name = UserFileTablesData.Budget_Name COLLATE NOCASE_U) "
                          "WHERE Worksheets.Select_By_User = 1 AND UF_Create_Date IS NOT NULL "
                          "AND UserFileTablesData.Lockout_User_Updates = 0 ") +
           (byFolder ? QStringLiteral("AND Worksheets.Folder_Name = ? COLLATE NOCASE_U ") : QString()) +
           QStringLiteral("AND Worksheets.Budget_Name = ? COLLATE NOCASE_U AND MasterFiles_ID = ? "
                          "AND UserFile_Update = 1 AND File_Missing = 0 ORDER BY Worksheets.rowid");
}

bool hasContext(const QString& budget) {
    return !budget.isEmpty() && budget.compare(QStringLiteral("Nothing"), Qt::CaseInsensitive) != 0;
}

// What a user file's turn leaves to be written once its master is saved.
struct Booking {
    qint64 worksheetId = 0;
    qint64 registerId = 0;
    std::optional<bool> userFileUpdate;
    std::optional<bool> corruptError;
    std::optional<QDateTime> modified;
    bool inMaster = false;   // the file's values are in the master: booked once it holds them on disk
    bool baseWritten = true; // false when its base could not be written: the file then waits
    // The file's bases with what the user sent, written once the master holds the merge on disk.
    QString path;
    std::optional<UserFileBases> sent;
    // What the merge left in the master sheet, noted with the bookings once the master holds it.
    std::optional<SheetWrites> written;
};

struct MasterFile {
    qint64 id = 0;
    QString file;
    QString fullPath;
    StoredPasswords passwords;
};

enum class Turn { Done, Cancelled };

// Whether a failure to write a file came of a disk without room.
bool diskFullError(const std::exception& error) {
    if (const auto* fileError = dynamic_cast<const platform::sys::FileError*>(&error))
        return fileError->diskFull();
    const auto* sheetError = dynamic_cast<const platform::sheet::SheetError*>(&error);
    return sheetError && sheetError->code() == platform::sheet::SheetError::Code::DiskFull;
}

// What the run could not write, said once when the run ends, with the masters it saved.
struct UnwrittenBases {
    QStringList userFiles;
    QString firstReason;
    bool diskFull = false;
    QStringList mastersSaved;
    // A master whose own save failed, which ends the run, and the masters the run then left.
    QString masterNotSaved;
    QStringList mastersNotReached;

    bool any() const { return !userFiles.isEmpty() || !masterNotSaved.isEmpty(); }

    void note(const std::exception& error) {
        if (!any())
            firstReason = core::ErrorInfoOf(error).description;
        diskFull = diskFull || diskFullError(error);
    }

    QString text(const QString& stop) const {
        core::WriteFailure failure;
        failure.step = QStringLiteral("The update run");
        failure.diskFull = diskFull;
        failure.reason = firstReason;
        if (!mastersSaved.isEmpty())
            failure.saved = QStringLiteral("the master workbooks ") + core::NamesText(mastersSaved) +
                            QStringLiteral(", with the values of every user file merged");
        QStringList waiting;
        if (!masterNotSaved.isEmpty())
            waiting << QStringLiteral("the master workbook ") + masterNotSaved +
                           QStringLiteral(", which could not be saved: none of its user files was merged");
        if (!mastersNotReached.isEmpty())
            waiting << QStringLiteral("the master workbooks ") + core::NamesText(mastersNotReached) +
                           QStringLiteral(", which the run did not reach");
        if (!userFiles.isEmpty())
            waiting << QStringLiteral("the user files ") + core::NamesText(userFiles) +
                           QStringLiteral(": their bases (what each user sent) could not be written");
        failure.waiting = waiting.join(QStringLiteral("; "));
        failure.next =
            QStringLiteral("the next update run merges them again, without taking any value twice.");
        QString said = core::WriteFailureText(failure);
        if (!stop.isEmpty())
            said += QStringLiteral("\n\nThe run then stopped: ") + stop;
        return said;
    }
};

// The outcome of a user file that no test is made of: another budget's row records it too.
constexpr qint32 kSharedFile = -1;

class MasterTurn {
public:
    MasterTurn(const UpdateRequest& request, const MasterFile& master, UnwrittenBases& unwritten)
        : request_(request)
        , master_(master)
        , unwritten_(unwritten) {}

    Turn run() {
        if (request_.openMaster) {
            LoadWaitWindowForWorkbooks();
            ShowWaitStep(master_.file, QString(), QString(), kOpeningText, 0, gUpdate->WSRecords);
            // The host program's screen updating and alerts, off for an open master's turn.
            const platform::sheet::QuietHost quiet(request_.openMaster->app,
                                                   platform::sheet::Quiet::ScreenAndAlerts);
            return merge(*request_.openMaster->workbook);
        }
        if (!master_.passwords.open.isEmpty() && master_.passwords.write.isEmpty()) {
            platform::ui::msgBox(kOpenWithoutWriteText, platform::ui::Buttons::Ok, core::appTitle());
            core::LogMasterPasswordError(master_.file, request_.budget);
            return Turn::Done;
        }
        if (platform::sys::IsFileInUse(master_.fullPath)) {
            core::LogFileInUseError(master_.file, QString(), true, request_.budget);
            return Turn::Done;
        }
        LoadWaitWindowForWorkbooks();
        ShowWaitStep(master_.file, QString(), QString(), kOpeningText, 0, gUpdate->WSRecords);

        platform::sheet::Application app;
        app.setDisplayAlerts(false);
        Workbook* opened = open(app);
        if (!opened)
            return Turn::Done;
        return merge(*opened);
    }

private:
    Turn merge(Workbook& book) {
        gUpdate->MFOpen = true;
        // A master put back from a copy since the last save is noticed before any file is merged
        // into it; values written back count as written, so the master is saved.
        if (!previewing()) {
            check_ = CheckRestoredMaster(gUpdate->Cnn(), book, master_.fullPath);
            written_ += check_.written;
        }
        Recordset files = selectUserFiles();
        if (files.eof() && written_ == 0) {
            recordCheckedMaster();
            return Turn::Done;
        }
        gUpdate->WSRecords = files.recordCount();
        gUpdate->WSProcessed = 0;
        UserFilesReadAhead ahead(pathsToRead(files), gUpdate->baseKeys());
        for (std::size_t place = 0; !files.eof(); files.moveNext(), ++place) {
            // The steps are short: the events pending now go through, without waiting.
            if (core::PollCancel(0) || core::gOptions->CancelOp)
                return cancelled(book);
            mergeUserFile(book, files, ahead.take(place));
            if (core::gOptions->CancelOp)
                return cancelled(book);
        }
        // The window shows a step of this turn at most 40 ms old while the save (which lets no
        // paint through) runs; the last step is painted when events next go through.
        finish(book);
        return Turn::Done;
    }

    // A No to the corrupted-formula question, or Cancel (in the wait window or in the review),
    // ends the run before the next file: this master is neither saved nor booked as merged,
    // while what its files showed apart from it (a corrupt file, one unchanged) is booked.
    Turn cancelled(const Workbook& book) {
        ++tally().runsCancelled;
        if (request_.openMaster && !book.saved())
            ++tally().masterFilesLeftReviewed;
        bookApartFromMaster();
        return Turn::Cancelled;
    }

    // The master workbook opened for writing with its stored passwords; nothing (after its
    // message and errors row) when a password the file asks for is not stored, or is wrong.
    Workbook* open(platform::sheet::Application& app) {
        platform::sheet::OpenOptions options;
        options.password = master_.passwords.open;
        options.writeResPassword = master_.passwords.write;
        Workbook* book = nullptr;
        try {
            book = &app.open(master_.fullPath, options);
        } catch (const platform::sheet::SheetError& error) {
            if (error.code() != platform::sheet::SheetError::Code::WrongPassword &&
                error.code() != platform::sheet::SheetError::Code::PasswordRequired)
                throw;
            passwordProblem();
            return nullptr;
        }
        if (!book->readOnly())
            return book;
        if (book->writeReserved()) // opened read-only for want of its write password
            passwordProblem();
        else // taken by another program meanwhile
            core::LogFileInUseError(master_.file, QString(), true, request_.budget);
        return nullptr;
    }

    void passwordProblem() {
        platform::ui::msgBox(kMasterPasswordMissingText.arg(master_.file), platform::ui::Buttons::Ok,
                             core::appTitle());
        core::LogMasterPasswordError(master_.file, request_.budget);
    }

    bool previewing() const {
        return gUpdate->UpChngeMode.compare(kPreviewChanges, Qt::CaseInsensitive) == 0;
    }

    // The paths of the user files the turn will read, by their place among the rows: those
    // written since their recorded time. The rows are left at the first.
    static std::vector<QString> pathsToRead(Recordset& files) {
        std::vector<QString> paths;
        for (files.moveFirst(); !files.eof(); files.moveNext()) {
            const QString path = TextOf(files, QStringLiteral("UFNPath"));
            const QDateTime recorded =
                platform::db::parseDateTime(TextOf(files, QStringLiteral("UF_Modified_Date")));
            const platform::sys::FindData found = platform::sys::GetFindData(path);
            paths.push_back(found.found && !found.isFolder && found.modified != recorded ? path : QString());
        }
        files.moveFirst();
        return paths;
    }

    Recordset selectUserFiles() {
        QVariantList params;
        if (!request_.folderFilter.isEmpty())
            params << request_.folderFilter;
        params << request_.budget << master_.id;
        gUpdate->SetConnection();
        return Recordset::open(gUpdate->Cnn(), userFilesQuery(!request_.folderFilter.isEmpty()), params);
    }

    void mergeUserFile(Workbook& book, const Recordset& row, std::optional<ReadUserFile> read) {
        const QString worksheet = TextOf(row, QStringLiteral("Worksheet_Name"));
        const QString userFile = TextOf(row, QStringLiteral("User_Filename"));
        const QString path = TextOf(row, QStringLiteral("UFNPath"));
        // The file in hand counts as under way: the bar moves with each file, and a review
        // (preview, edit) shows how far the run has come, never an empty bar.
        ShowWaitStep(master_.file, userFile, worksheet, kComparingText, gUpdate->WSProcessed + 1,
                     gUpdate->WSRecords);

        Booking booking;
        booking.worksheetId = row.value(QStringLiteral("ID_Worksheets")).toLongLong();
        booking.registerId = row.value(QStringLiteral("ID_UFTD")).toLongLong();
        const QDateTime recorded =
            platform::db::parseDateTime(TextOf(row, QStringLiteral("UF_Modified_Date")));
        QString operation = previewing() ? kPreviewedText : kUpdatingText;
        const bool shared =
            OtherBudgetRecordingUserFile(gUpdate->Cnn(), path, TextOf(row, QStringLiteral("Budget_Name")))
                .has_value();
        switch (shared ? kSharedFile : gUpdate->TestWS(userFile, path, recorded)) {
        case kSharedFile:
            reportShared(userFile, path);
            operation = kErrorText;
            break;
        case cUpdate::kMissing:
            core::LogFileMissingError(userFile, true, request_.budget);
            break;
        case cUpdate::kInUse:
            core::LogFileInUseError(master_.file, userFile, true, request_.budget);
            break;
        case cUpdate::kNothingNew:
            booking.userFileUpdate = false;
            bookings_.push_back(booking);
            break;
        default: {
            // The file's time as compared: a file replaced meanwhile waits for the next run.
            const QDateTime compared = platform::sys::GetFileModifiedText(path);
            const qint32 result = gUpdate->UpdateWBWS(
                book, worksheet, userFile, DecodedTextOf(row, QStringLiteral("WS_Password")), path,
                row.value(QStringLiteral("UF_Copy_Values")).toBool(), std::move(read));
            core::gOptions->CorruptedFlag = false;
            if (result == cUpdate::kFailed || result == cUpdate::kOlderVersion ||
                result == cUpdate::kDeclined)
                operation = kErrorText;
            booking.path = path;
            booking.sent = std::exchange(gUpdate->SentBases, std::nullopt);
            booking.written = std::exchange(gUpdate->Written, std::nullopt);
            if (bookCompared(booking, result, compared))
                bookings_.push_back(std::move(booking));
            if (result == cUpdate::kWritten || result == cUpdate::kHandEditsKept)
                ++written_;
            if (result == cUpdate::kWritten || result == cUpdate::kNoChange ||
                result == cUpdate::kHandEditsKept)
                ++merged_;
            if (previewing() && result != cUpdate::kFailed)
                ++previewed_;
        }
        }
        ++gUpdate->WSProcessed;
        ShowWaitStep(master_.file, userFile, worksheet, operation, gUpdate->WSProcessed, gUpdate->WSRecords);
    }

    // Fills the booking of a compared user file; false when nothing is to be booked.
    static bool bookCompared(Booking& booking, qint32 result, const QDateTime& compared) {
        switch (result) {
        case cUpdate::kWritten:
        case cUpdate::kNoChange:
        case cUpdate::kHandEditsKept:
            booking.modified = compared;
            booking.userFileUpdate = false;
            booking.corruptError = false;
            booking.inMaster = true;
            return true;
        case cUpdate::kFailed:
            booking.userFileUpdate = true;
            booking.corruptError = true;
            return true;
        case cUpdate::kOlderVersion: // seen: nothing new waits in it
        case cUpdate::kDeclined:     // asked about this version, and not taken
            booking.modified = compared;
            booking.userFileUpdate = false;
            booking.corruptError = false;
            return true;
        default: // shown only, or the review cancelled: the file stays flagged
            return false;
        }
    }

    // A user file that the worksheet rows of two budgets record is neither's: it is not
    // tested, and stays waiting until one of them is cut elsewhere.
    void reportShared(const QString& userFile, const QString& path) {
        const QString what = QStringLiteral("The user file '%1' is not merged: ").arg(path);
        // The program's own refusal, no error: a plain message.
        platform::ui::msgBox(what + kSharedUserFileText, platform::ui::Buttons::Ok, core::appTitle(),
                             platform::ui::Icon::Exclamation);
        core::LogUserFileError(userFile, master_.file, kSharedUserFileText, request_.budget,
                               platform::sys::GetFileModifiedText(path));
    }

    // Saves the master once when anything was written (an open master also when it held
    // unsaved changes, and only when asked to be saved), then books its user files: those whose
    // values are in the master only when the file on disk holds them. The master's date is
    // booked after a save, and after a turn that found its user files merged already (a run
    // stopped between the save and the bookings leaves it so).
    void finish(Workbook& book) {
        bool saved = false;
        bool passwordsBack = false;
        const bool changed = written_ > 0 || (request_.openMaster && !book.saved());
        const bool saveWanted = !request_.openMaster || request_.openMaster->save;
        if (!previewing() && changed && saveWanted) {
            try {
                passwordsBack = save(book);
            } catch (const std::exception& error) {
                // The master keeps none of this turn: its files stay waiting, with an errors row.
                // A full disk, or a failure after bases that could not be written, ends the run
                // with its one message of what was saved and what waits; any other failure is
                // told by its own error text.
                if (diskFullError(error) || unwritten_.any()) {
                    unwritten_.note(error);
                    unwritten_.masterNotSaved = master_.file;
                }
                core::LogMasterSaveError(master_.file, core::ErrorInfoOf(error).description, request_.budget);
                bookApartFromMaster();
                throw;
            }
            saved = true;
            unwritten_.mastersSaved << master_.file;
        }
        const bool onDisk = book.saved();
        if (!request_.openMaster)
            book.close();
        if (onDisk)
            keepBases();
        // The file the run saved, known again at the next run (RestoredMaster.h).
        const QByteArray savedDigest = saved ? FileDigest(master_.fullPath) : QByteArray();

        platform::db::Connection& cnn = gUpdate->Cnn();
        platform::db::Transaction transaction(cnn);
        // The check first: a cell a user file of this turn wrote is noted after it.
        RecordMasterChecked(cnn, master_.fullPath, check_,
                            savedDigest.isEmpty() ? check_.digestToRecord : savedDigest);
        for (const Booking& booking : bookings_)
            if ((onDisk || !booking.inMaster) && booking.baseWritten)
                write(cnn, booking, master_.fullPath);
        UpdateTally& sum = tally();
        if (previewing()) {
            sum.userFilesPreviewed += previewed_;
        } else if (merged_ > 0) {
            sum.userFilesMerged += merged_;
            ++sum.masterFilesMerged;
            sum.masterFilesSaved += saved ? 1 : 0;
            sum.masterFilesUnsaved += written_ > 0 && !saved ? 1 : 0;
        }
        if (saved || (!previewing() && merged_ > 0 && onDisk))
            cnn.execute(
                QStringLiteral("UPDATE MasterFiles SET MF_Modified_Date = ?, MFPwdsSet = MAX(MFPwdsSet, ?) "
                               "WHERE ID_MasterFiles = ?"),
                {platform::sys::GetFileModifiedText(master_.fullPath), passwordsBack ? 1 : 0, master_.id});
        transaction.commit();
    }

    // The bases of the user files the master now holds on disk: what each user sent. Written
    // after the save, so that a stop between the two makes the next run compare against the
    // earlier base, which finds the values in the master already (or asks where the master's
    // differ), and never loses a change. The bases are written side by side (each its own file,
    // its digest and its sync). Each folder of bases is synced once, after the last base
    // written into it and before the bookings that count its files as merged. A file whose base
    // cannot be written (or whose folder cannot be synced) gets an errors row and is not booked:
    // it waits, and the next run merges it again the same way. The run says it once, at its end.
    void keepBases() {
        std::vector<std::pair<QString, std::vector<Booking*>>> folders; // in the order first written
        std::vector<Booking*> toWrite;
        for (Booking& booking : bookings_)
            if (booking.inMaster && booking.sent)
                toWrite.push_back(&booking);
        const BaseKeys& keys = gUpdate->baseKeys();
        std::vector<std::exception_ptr> failures(toWrite.size());
        platform::sys::RunParallel(toWrite.size(), [&](std::size_t i) {
            try {
                toWrite[i]->sent->write(toWrite[i]->path, keys, UserFileBases::FolderSync::Later);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        });
        for (std::size_t i = 0; i < toWrite.size(); ++i) {
            Booking& booking = *toWrite[i];
            try {
                if (failures[i])
                    std::rethrow_exception(failures[i]);
                const QString folder = QFileInfo(UserFileBasePath(booking.path)).absolutePath();
                auto found = std::find_if(folders.begin(), folders.end(),
                                          [&](const auto& entry) { return entry.first == folder; });
                if (found == folders.end())
                    found = folders.insert(folders.end(), {folder, {}});
                found->second.push_back(&booking);
            } catch (const std::exception& error) {
                baseNotWritten(booking, error);
            }
            booking.sent.reset();
        }
        for (const auto& [folder, written] : folders) {
            try {
                platform::sys::SyncFolder(folder);
            } catch (const std::exception& error) {
                for (Booking* booking : written)
                    baseNotWritten(*booking, error);
            }
        }
    }

    void baseNotWritten(Booking& booking, const std::exception& error) {
        const QString reason = core::ErrorInfoOf(error).description;
        core::LogUserFileError(QFileInfo(booking.path).fileName(), master_.file, reason, request_.budget,
                               platform::sys::GetFileModifiedText(booking.path));
        booking.baseWritten = false;
        --merged_;
        noteUnwritten(booking.path, error);
    }

    void noteUnwritten(const QString& path, const std::exception& error) {
        unwritten_.note(error);
        unwritten_.userFiles << QFileInfo(path).fileName();
    }

    // Saves the master, its passwords put back on a file the run opened with them; true then.
    bool save(Workbook& book) {
        if (!request_.openMaster && !master_.passwords.open.isEmpty()) {
            platform::sheet::SaveOptions both;
            both.password = master_.passwords.open;
            both.writeResPassword = master_.passwords.write;
            book.saveAs(master_.fullPath, both);
            return true;
        }
        book.save();
        return false;
    }

    // Books the outcomes that do not depend on the master's file, with the master as checked at
    // the start of the turn (its file is the one checked: nothing of the turn reached it).
    void bookApartFromMaster() {
        platform::db::Connection& cnn = gUpdate->Cnn();
        platform::db::Transaction transaction(cnn);
        RecordMasterChecked(cnn, master_.fullPath, check_, check_.digestToRecord);
        for (const Booking& booking : bookings_)
            if (!booking.inMaster)
                write(cnn, booking, master_.fullPath);
        transaction.commit();
    }

    // The master as checked, recorded alone: for a turn that has nothing else to book.
    void recordCheckedMaster() {
        platform::db::Connection& cnn = gUpdate->Cnn();
        platform::db::Transaction transaction(cnn);
        RecordMasterChecked(cnn, master_.fullPath, check_, check_.digestToRecord);
        transaction.commit();
    }

    static void write(platform::db::Connection& cnn, const Booking& booking, const QString& masterPath) {
        if (booking.written)
            NoteSheetWrites(cnn, masterPath, *booking.written);
        if (booking.userFileUpdate)
            cnn.execute(QStringLiteral("UPDATE UserFileTablesData SET UserFile_Update = ? WHERE ID_UFTD = ?"),
                        {*booking.userFileUpdate ? 1 : 0, booking.registerId});
        if (booking.corruptError)
            cnn.execute(QStringLiteral("UPDATE Worksheets SET Corrupt_Error = ? WHERE ID_Worksheets = ?"),
                        {*booking.corruptError ? 1 : 0, booking.worksheetId});
        if (booking.modified)
            cnn.execute(QStringLiteral("UPDATE Worksheets SET UF_Modified_Date = ? WHERE ID_Worksheets = ?"),
                        {*booking.modified, booking.worksheetId});
    }

    const UpdateRequest& request_;
    const MasterFile& master_;
    UnwrittenBases& unwritten_;
    std::vector<Booking> bookings_;
    // What the check of the master at the start of the turn found, recorded with the turn's
    // bookings (RestoredMaster.h).
    RestoredMasterCheck check_;
    int written_ = 0;
    int merged_ = 0;    // compared and merged, with or without a change
    int previewed_ = 0; // compared and shown in preview mode
};

MasterFile masterOf(const Recordset& row) {
    MasterFile master;
    master.id = row.value(QStringLiteral("ID_MasterFiles")).toLongLong();
    master.file = TextOf(row, QStringLiteral("Master_File"));
    master.fullPath = JoinPath(TextOf(row, QStringLiteral("Path")), master.file);
    master.passwords = StoredPasswordsOf(row);
    return master;
}

// The budget's master workbooks; for an open master, the row of its own name and folder alone
// (a workbook of the same name in another folder is another master).
std::vector<MasterFile> mastersOf(const UpdateRequest& request) {
    gUpdate->SetConnection();
    std::vector<MasterFile> masters;
    if (!request.openMaster) {
        for (Recordset rows = Recordset::open(gUpdate->Cnn(), kMastersOfBudget, {request.budget});
             !rows.eof(); rows.moveNext())
            masters.push_back(masterOf(rows));
        return masters;
    }
    const Workbook& open = *request.openMaster->workbook;
    const QString openPath = QDir::cleanPath(open.fullName());
    for (Recordset rows = Recordset::open(gUpdate->Cnn(), kMasterOfBudget, {request.budget, open.name()});
         !rows.eof(); rows.moveNext()) {
        MasterFile master = masterOf(rows);
        if (QDir::cleanPath(master.fullPath) == openPath)
            masters.push_back(master);
    }
    return masters;
}

} // namespace

qint16 UpdateMastersFromUserFiles(const UpdateRequest& request) {
    const core::RunGuard::Token running(
        QStringLiteral("the update run of the budget '%1'").arg(request.budget));
    core::gOptions->CancelOp = false;
    qint16 result = kRunDone;
    UnwrittenBases unwritten;
    QString stop; // what ended the run early
    std::vector<MasterFile> masters;
    QHash<qint64, qint32> changed;
    std::size_t turn = 0;
    try {
        gUpdate->UpdateRequester = request.requester;
        std::optional<platform::sheet::Application::WorkbookHold> hold;
        if (request.openMaster)
            hold.emplace(*request.openMaster->app, *request.openMaster->workbook);
        masters = mastersOf(request);
        // The activity check reads the budget's rows once for the whole run, not once a master.
        QList<qint64> ids;
        for (const MasterFile& master : masters)
            ids << master.id;
        changed = CheckUserFilesOfMasters(ids);
        const bool previewing = gUpdate->UpChngeMode.compare(kPreviewChanges, Qt::CaseInsensitive) == 0;
        for (; turn < masters.size(); ++turn) {
            const MasterFile& master = masters[turn];
            gUpdate->ActiveWB = master.file;
            // A master no user file waits for is still checked when it was put back from a copy,
            // or holds users' values kept on offer.
            if (changed.value(master.id) == 0 &&
                (previewing || !MasterWantsCheck(gUpdate->Cnn(), master.fullPath)))
                continue;
            if (MasterTurn(request, master, unwritten).run() == Turn::Cancelled) {
                result = kRunCancelled;
                break;
            }
        }
    } catch (const std::exception& error) {
        core::frmWait::unload();
        // One message for the run: a stop after bases that could not be written is told with them,
        // a master that could not be saved with the masters the run then left.
        if (!unwritten.any())
            core::ShowErrorMessage(error);
        else if (unwritten.masterNotSaved.isEmpty())
            stop = core::ErrorInfoOf(error).description;
        for (std::size_t left = turn + 1; !unwritten.masterNotSaved.isEmpty() && left < masters.size();
             ++left)
            if (changed.value(masters[left].id) != 0)
                unwritten.mastersNotReached << masters[left].file;
    }
    core::frmWait::unload();
    if (unwritten.any())
        platform::ui::msgBox(unwritten.text(stop), platform::ui::Buttons::Ok, core::appTitle(),
                             platform::ui::Icon::Exclamation);
    core::gOptions->CancelOp = false;
    return result;
}

UpdateTally UpdateTallySoFar() {
    return tally();
}

QString UpdateSummaryText(const UpdateTally& before) {
    const UpdateTally now = tally();
    const auto files = [](qint64 count) {
        return platform::ui::countOf(int(count), QStringLiteral("user file"), QStringLiteral("user files"));
    };
    const qint64 merged = now.userFilesMerged - before.userFilesMerged;
    const qint64 masters = now.masterFilesMerged - before.masterFilesMerged;
    const qint64 unsaved = now.masterFilesUnsaved - before.masterFilesUnsaved;
    const qint64 previewed = now.userFilesPreviewed - before.userFilesPreviewed;
    const QString cancelled =
        now.runsCancelled > before.runsCancelled ? QStringLiteral("Cancelled: ") : QString();
    if (previewed > 0 && merged == 0)
        return cancelled + files(previewed) + QStringLiteral(" compared; nothing written (Preview changes)");
    QString text = cancelled + files(merged) + QStringLiteral(" merged");
    if (masters > 0)
        text += QStringLiteral(" into ") + platform::ui::countOf(int(masters), QStringLiteral("master file"),
                                                                 QStringLiteral("master files"));
    if (unsaved > 0)
        text += QStringLiteral(", not saved");
    return text;
}

void UpdateMasterFilesCommand(const UpdateRequest& request) {
    if (core::RunGuard::refuseDuringRun(core::appTitle()))
        return;
    if (!hasContext(request.budget)) {
        platform::ui::msgBox(kSetBudgetContextText, platform::ui::Buttons::Ok, core::appTitle());
        return;
    }
    if (request.openMaster && request.openMaster->workbook->readOnly()) {
        const Workbook& book = *request.openMaster->workbook;
        platform::ui::msgBox(kMasterReadOnlyText.arg(book.name(), book.readOnlyReasonText()),
                             platform::ui::Buttons::Ok, core::appTitle());
        return;
    }
    gUpdate = std::make_unique<cUpdate>();
    gUpdate->WriteReviewedOnCancel = request.writeReviewedOnCancel;
    for (const QString& mode : {kAcceptChanges, kPreviewChanges, kEditChanges}) {
        if (request.changeMode.compare(mode, Qt::CaseInsensitive) == 0) {
            gUpdate->UpChngeMode = mode;
            core::gOptions->FrmWaitBig = mode != kAcceptChanges;
        }
    }
    UpdateMastersFromUserFiles(request);
    gUpdate.reset();
}

} // namespace workbooks
