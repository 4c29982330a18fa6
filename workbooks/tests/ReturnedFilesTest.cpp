// The update run on user files that came back other than as cut, over the master workbook
// LibreOffice saved: a sheet the user added (and left active), the stamp of what a file was cut
// from (this row's, another budget's, sheet's or cut's, none), a file without the master's
// sheet, a damaged file, error values (and why), a circular formula, a note beside a values-only
// table, texts that look like numbers or dates; the guard rows of refused cells only when the
// file is merged; masters whose passwords are not stored; the master's date after a run stopped
// before its bookings; and a user file that worksheets of two budgets record.
#include "core/cOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/FileClock.h"
#include "support/TestEnvironment.h"
#include "workbooks/AnswerOrder.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/CreateUserFiles.h"
#include "workbooks/MasterWorkbookPasswords.h"
#include "workbooks/PutBackVersion.h"
#include "workbooks/UpdateRun.h"
#include "workbooks/UpdateRunReport.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileIdentity.h"
#include "workbooks/UserFileStamp.h"
#include "workbooks/cUpdate.h"
#include "workbooks/tests/LibreOfficeSheet.h"
#include "workbooks/tests/PlanBudgetFixture.h"

#include <QDir>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace workbookstest;
using platform::sheet::CellValue;
using platform::sheet::OpenOptions;
using platform::ui::Answer;

class ReturnedFilesTest : public PlanBudgetFixture {
protected:
    // The user edits the file with openpyxl: body runs with `wb` loaded and `ws` its sheet of the
    // master sheet's name (or its active sheet); the file is then dated as returned.
    static void edit(const QString& path, const char* body) {
        sheettest::runPython(
            QStringLiteral("import sys, openpyxl\n"
                           "wb = openpyxl.load_workbook(sys.argv[1])\n"
                           "ws = wb[sys.argv[2]] if sys.argv[2] in wb.sheetnames else wb.active\n") +
                QString::fromUtf8(body) + QStringLiteral("\nwb.save(sys.argv[1])\n"),
            {path, QFileInfo(path).completeBaseName()});
        markReturned(path);
    }

    // Dates the file later again: a new version of it.
    static void touchLater(const QString& path, int seconds) {
        const qint64 at = QFileInfo(path).lastModified().toSecsSinceEpoch() + seconds;
        const timespec times[2] = {{at, 0}, {at, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    // The user types B2 = 150 into the file with the workbook layer, which keeps its stamp, as
    // the user's spreadsheet program does; the stamp first changed as `change` says, the one
    // sheet renamed when a name is given.
    static void restamp(const QString& path, const std::function<void(workbooks::UserFileStamp&)>& change,
                        const QString& renameTo = {}) {
        std::unique_ptr<platform::sheet::Workbook> book = platform::sheet::Workbook::open(path);
        std::optional<workbooks::UserFileStamp> stamp = workbooks::ReadUserFileStamp(*book);
        ASSERT_TRUE(stamp.has_value()) << "the cut stamps every user file";
        change(*stamp);
        workbooks::WriteUserFileStamp(*book, *stamp);
        if (!renameTo.isEmpty())
            book->renameSheet(book->sheet(0), renameTo);
        book->sheet(0).setEntry({2, 2}, QStringLiteral("150"));
        book->save();
        book->close();
    }

    // The file with no stamp at all, as a sheet pasted into a new workbook: without its custom
    // properties and its document identifier.
    static void unstamp(const QString& path) {
        sheettest::runPython(
            QStringLiteral(
                "import sys, zipfile, shutil, re\n"
                "shutil.move(sys.argv[1], sys.argv[1] + '.stamped')\n"
                "with zipfile.ZipFile(sys.argv[1] + '.stamped') as z, "
                "zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as out:\n"
                "    for item in z.infolist():\n"
                "        data = z.read(item.filename)\n"
                "        if item.filename == 'docProps/custom.xml':\n"
                "            continue\n"
                "        if item.filename == 'docProps/core.xml':\n"
                "            data = re.sub(rb'<dc:identifier[^>]*>[^<]*</dc:identifier>', b'', data)\n"
                "        out.writestr(item, data)\n"),
            {path});
        std::unique_ptr<platform::sheet::Workbook> book =
            platform::sheet::Workbook::open(path, OpenOptions::readOnlyAccess());
        ASSERT_FALSE(workbooks::ReadUserFileStamp(*book).has_value());
    }

    static void editWithLibreOffice(const QString& path, const char* cells) {
        sheettest::runPythonFile(testsupport::fixturePath(QStringLiteral("lo_cells.py")),
                                 {QStringLiteral("edit"), path, QString::fromUtf8(cells)});
    }

    static QByteArray readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeAll(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static CellValue valueOf(const QString& path, const char* sheet, const char* address) {
        std::unique_ptr<platform::sheet::Workbook> book =
            platform::sheet::Workbook::open(path, OpenOptions::readOnlyAccess());
        const CellValue value =
            book->sheet(QString::fromLatin1(sheet))
                .value(*platform::sheet::CellAddress::parseA1(QString::fromLatin1(address)));
        book->close();
        return value;
    }
};

// Whole sheet or values only, a sheet the user added and saved active is passed over: the
// master sheet's own sheet of the file is merged.
TEST_F(ReturnedFilesTest, AnAddedSheetIsNeverComparedWithTheMaster) {
    for (const bool valuesOnly : {false, true}) {
        SCOPED_TRACE(valuesOnly ? "values only" : "whole sheet");
        freshMaster();
        cut("Budget.xlsx", valuesOnly);
        edit(userFile("North", "Sales"), "ws['B2'] = 150\n"
                                         "notes = wb.create_sheet('Notes')\n"
                                         "notes['A1'] = 'my notes'\n"
                                         "wb.active = wb.sheetnames.index('Notes')");
        testsupport::ScopedScriptedUi ui;
        run(workbooks::kAcceptChanges);
        EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
        EXPECT_EQ(cell(master_, "Sales", "B2"), "150");
        EXPECT_EQ(cell(master_, "Sales", "A1"), "Item");
        EXPECT_EQ(state("Sales"), "0|0|0|merged");
    }
}

// The cut a returned file was stamped with decides whose file it is, whatever names it carries:
// one of this user file's cut is merged (saved by LibreOffice, which keeps every stamp; by
// openpyxl, which keeps only the document identifier; with its one sheet renamed; after the budget
// was renamed), one of a cut this path never had -- another budget's, another sheet's, saved by
// LibreOffice or by openpyxl -- is refused with a message that names both and says what to do.
TEST_F(ReturnedFilesTest, TheCutDecidesWhoseFileItIs) {
    const QString path = userFile("North", "Sales");
    const struct {
        const char* name;
        bool valuesOnly;
        std::function<void(const QString&)> spoil; // after the cut; types B2 = 150 its own way
        const char* refusal;                       // a part of the message; "" when merged
    } cases[] = {
        {"this cut, saved by LibreOffice", false,
         [](const QString& file) { editWithLibreOffice(file, R"([[1, "B2", "150"]])"); }, ""},
        {"this cut, saved by openpyxl", false, [](const QString& file) { edit(file, "ws['B2'] = 150"); }, ""},
        {"this cut, values only, its sheet renamed", true,
         [](const QString& file) {
             restamp(
                 file, [](workbooks::UserFileStamp&) {}, "Sheet1");
         },
         ""},
        {"another budget's cut", false,
         [](const QString& file) {
             restamp(file, [](workbooks::UserFileStamp& stamp) {
                 stamp.budget = "Other";
                 stamp.cutId = "20250101T080000Z-0000abcd";
             });
         },
         "Sales.xlsx was cut from the sheet 'Sales' of Budget.xlsx in the budget 'Other' (cut "
         "20250101T080000Z-0000abcd), not from the sheet 'Sales' of Budget.xlsx in the budget 'Plan' (cut "},
        {"another sheet's file put in its place", false,
         [this](const QString& file) {
             QFile::remove(file);
             QFile::copy(userFile("South", "Costs"), file);
             restamp(
                 file, [](workbooks::UserFileStamp&) {}, "Sales");
         },
         "Sales.xlsx was cut from the sheet 'Costs' of Budget.xlsx in the budget 'Plan'"},
        {"another budget's file saved by openpyxl", false,
         [](const QString& file) {
             restamp(file,
                     [](workbooks::UserFileStamp& stamp) { stamp.cutId = "20250101T080000Z-0000abcd"; });
             edit(file, "ws['B3'] = 250");
         },
         "Sales.xlsx was made by a cut this user file never had (cut 20250101T080000Z-0000abcd)"},
        // Last: the budget keeps its new name.
        {"this cut, the budget renamed since", false,
         [](const QString& file) {
             execute("UPDATE Budgets SET Budget_Name = 'Plan 2026' WHERE Budget_Name = 'Plan'");
             for (const char* table : {"MasterFiles", "Worksheets", "UserFileTablesData"})
                 execute(QStringLiteral("UPDATE %1 SET Budget_Name = 'Plan 2026' WHERE Budget_Name = 'Plan'")
                             .arg(QString::fromLatin1(table)));
             core::gOptions->BudgetNameContext = QStringLiteral("Plan 2026");
             restamp(file, [](workbooks::UserFileStamp&) {});
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        execute("DELETE FROM Errors");
        freshMaster();
        cut("Budget.xlsx", c.valuesOnly);
        c.spoil(path);
        markReturned(path);
        testsupport::ScopedScriptedUi ui;
        run(workbooks::kAcceptChanges, {}, core::gOptions->BudgetNameContext);
        if (!*c.refusal) {
            EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
            EXPECT_EQ(cell(master_, "Sales", "B2"), "150");
            EXPECT_EQ(state("Sales", core::gOptions->BudgetNameContext), "0|0|0|merged");
            core::gOptions->BudgetNameContext = QStringLiteral("Plan");
            continue;
        }
        EXPECT_EQ(ui->messageTexts().size(), 1);
        const QString message = ui->messageTexts().join(u'|');
        EXPECT_TRUE(message.contains(QStringLiteral("The user file '%1' is not merged: ").arg(path)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.refusal))) << message.toStdString();
        EXPECT_TRUE(message.contains(workbooks::kForeignFileAdvice)) << message.toStdString();
        EXPECT_EQ(cell(master_, "Sales", "B2"), "100");
        EXPECT_EQ(state("Sales"), "1|1|0|as cut");
        EXPECT_EQ(rows("SELECT UF_name, UFPassArrayFailed FROM Errors"), QStringList{"Sales.xlsx|1"});
    }
}

// A file that carries no stamp at all on a path whose cut is recorded is asked about, No by
// default: a Yes merges it (its sheet found by the master sheet's name); on a path of no recorded
// cut (cut before cuts were recorded) it is taken by its name, as it always was.
TEST_F(ReturnedFilesTest, AFileWithoutAStampIsAskedAboutWhereItsCutIsRecorded) {
    const QString path = userFile("North", "Sales");
    for (const std::optional<Answer> answer :
         {std::optional(Answer::No), std::optional(Answer::Yes), std::optional<Answer>()}) {
        SCOPED_TRACE(!answer ? "no cut recorded" : answer == Answer::Yes ? "Yes" : "No");
        execute("DELETE FROM Errors");
        freshMaster();
        cut();
        edit(path, "ws['B2'] = 150");
        unstamp(path);
        markReturned(path);
        if (!answer) {
            execute("DELETE FROM UserFileCuts");
            QFile::remove(workbooks::UserFileBasePath(path));
        }
        testsupport::ScopedScriptedUi ui;
        if (answer)
            ui->answerMessages({*answer});
        run(workbooks::kAcceptChanges);
        if (answer) {
            ASSERT_EQ(ui->asked().size(), 1u);
            EXPECT_EQ(
                ui->asked().front().text,
                workbooks::kUnstampedQuestion.arg(
                    "Sales.xlsx",
                    workbooks::kUnstampedLabelsMatchText.arg(workbooks::CutTimeText(
                        scalar("SELECT Cut_ID FROM UserFileCuts WHERE UFNPath = ?", {path}).toString())),
                    "Sales"));
            EXPECT_EQ(ui->asked().front().buttons, platform::ui::Buttons::YesNo);
        } else {
            EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
        }
        const bool merged = answer != Answer::No;
        EXPECT_EQ(cell(master_, "Sales", "B2"), merged ? "150" : "100");
        EXPECT_EQ(state("Sales"), merged ? "0|0|0|merged" : "1|1|0|as cut");
        EXPECT_EQ(errorCount(), merged ? 0 : 1);
    }
}

// A file of an earlier cut of the same user file: asked about, naming that cut; Yes merges it
// against what that cut gave the user (a value the administrator typed since stays), No keeps it
// out; when the master sheet's rows moved since that cut, it is refused saying why.
TEST_F(ReturnedFilesTest, AnAnswerToAnEarlierCutIsAskedAbout) {
    const QString path = userFile("North", "Sales");
    for (const char* round : {"Yes", "No", "layout changed"}) {
        SCOPED_TRACE(round);
        execute("DELETE FROM Errors");
        freshMaster();
        cut();
        const QString earlierCut =
            scalar("SELECT Cut_ID FROM UserFileCuts WHERE UFNPath = ?", {path}).toString();
        const QByteArray earlier = readAll(path);
        QThread::sleep(1); // the next cut's identifier, which begins with its time, sorts later
        cut();
        writeAll(path, earlier);
        edit(path, "ws['B2'] = 150");
        if (QLatin1String(round) == QLatin1String("layout changed"))
            editWithLibreOffice(master_, R"([["insert-rows", 1, 3, 1], [1, "A3", "West"]])");
        testsupport::ScopedScriptedUi ui;
        const bool asked = QLatin1String(round) != QLatin1String("layout changed");
        if (asked)
            ui->answerMessages({QLatin1String(round) == QLatin1String("Yes") ? Answer::Yes : Answer::No});
        run(workbooks::kAcceptChanges);
        ASSERT_EQ(ui->messageTexts().size(), 1);
        const QString shown = ui->messageTexts().front();
        if (asked)
            EXPECT_EQ(shown, workbooks::kEarlierCutQuestion.arg("Sales.xlsx",
                                                                workbooks::CutTimeText(earlierCut), "Sales"));
        else
            EXPECT_EQ(shown, workbooks::kNotMergedText.arg(path) +
                                 workbooks::kEarlierCutLayoutText.arg(workbooks::CutTimeText(earlierCut)));
        const bool merged = QLatin1String(round) == QLatin1String("Yes");
        EXPECT_EQ(cell(master_, "Sales", "B2"), merged ? "150" : "100");
        // Answered for this version of the file, either way: the question does not come again
        // while it lies there. A file refused for its layout waits for the user's new answer.
        EXPECT_EQ(state("Sales"), asked ? "0|0|0|merged" : "1|1|0|as cut");
        if (QLatin1String(round) == QLatin1String("No")) {
            testsupport::ScopedScriptedUi again;
            run(workbooks::kAcceptChanges);
            EXPECT_TRUE(again->asked().empty()) << again->messageTexts().join('|').toStdString();
            // Touched, its bytes the same: the version declined, not asked about nor booked again.
            touchLater(path, 120);
            run(workbooks::kAcceptChanges);
            EXPECT_TRUE(again->asked().empty()) << again->messageTexts().join('|').toStdString();
            EXPECT_EQ(errorCount(), 1);
            EXPECT_EQ(state("Sales"), "0|0|0|merged") << "seen at its new time";
            // Changed: a new version, asked about.
            edit(path, "ws['C3'] = 250");
            again->answerMessages({Answer::No});
            run(workbooks::kAcceptChanges);
            EXPECT_EQ(again->messageTexts(), QStringList{workbooks::kEarlierCutQuestion.arg(
                                                 "Sales.xlsx", workbooks::CutTimeText(earlierCut), "Sales")});
            // Cut anew, the path forgets what was declined against the cut before.
            EXPECT_EQ(scalar("SELECT count(*) FROM DeclinedAnswers WHERE UFNPath = ?", {path}).toInt(), 2);
            cut();
            EXPECT_EQ(scalar("SELECT count(*) FROM DeclinedAnswers WHERE UFNPath = ?", {path}).toInt(), 0);
        }
    }
}

// Ann answered the first cut (B2 150, merged); the sheet was cut again; later she answers the first
// cut's mail as she received it, typing only C3. Yes merges C3 alone: the cells she did not change
// against that cut -- B2 100 as it gave it -- do not undo her own later answer.
TEST_F(ReturnedFilesTest, AnAnswerToAnEarlierCutMergesOnlyWhatItChangedAgainstThatCut) {
    const QString path = userFile("North", "Sales");
    cut();
    const QByteArray asCut = readAll(path);
    edit(path, "ws['B2'] = 150");
    {
        testsupport::ScopedScriptedUi ui;
        run(workbooks::kAcceptChanges);
        ASSERT_EQ(cell(master_, "Sales", "B2"), "150");
    }
    QThread::sleep(1); // the next cut's identifier, which begins with its time, sorts later
    cut();
    writeAll(path, asCut);
    edit(path, "ws['C3'] = 250");
    testsupport::ScopedScriptedUi ui;
    ui->answerMessages({Answer::Yes});
    run(workbooks::kAcceptChanges);
    ASSERT_EQ(ui->asked().size(), 1u) << ui->messageTexts().join('|').toStdString();
    EXPECT_EQ(cell(master_, "Sales", "C3"), "250");
    EXPECT_EQ(cell(master_, "Sales", "B2"), "150") << "what the cut gave is no change of hers";
}

// The database restored from a backup older than the last cut forgets that cut; the file of it,
// known beside it, is still taken, and its cut recorded again.
TEST_F(ReturnedFilesTest, AFileOfALaterCutThanTheRecordedOneIsTakenAndRecorded) {
    const QString path = userFile("North", "Sales");
    cut();
    const QString first = scalar("SELECT Cut_ID FROM UserFileCuts WHERE UFNPath = ?", {path}).toString();
    QThread::sleep(1);
    cut();
    const QString second = scalar("SELECT Cut_ID FROM UserFileCuts WHERE UFNPath = ?", {path}).toString();
    ASSERT_GT(second, first);
    execute("UPDATE UserFileCuts SET Cut_ID = ? WHERE UFNPath = ?", {first, path}); // as a restore leaves it
    edit(path, "ws['B2'] = 150");
    testsupport::ScopedScriptedUi ui;
    run(workbooks::kAcceptChanges);
    EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
    EXPECT_EQ(cell(master_, "Sales", "B2"), "150");
    EXPECT_EQ(scalar("SELECT Cut_ID FROM UserFileCuts WHERE UFNPath = ?", {path}).toString(), second);
}

// A version of Ann's answer older than the one merged, put back on the path (or saved earlier
// by her program), is not merged over the newer one: said, with an errors row, and not offered
// again while it lies there. Her program kept the save time of the file it opened, so both
// versions carry one: the message says it once.
TEST_F(ReturnedFilesTest, AnOlderVersionPutBackIsNotMerged) {
    const QString path = userFile("North", "Sales");
    const auto savedAt = [&path] {
        std::unique_ptr<platform::sheet::Workbook> book =
            platform::sheet::Workbook::open(path, OpenOptions::readOnlyAccess());
        const QDateTime at = book->lastSavedTime().value_or(QDateTime());
        book->close();
        return at;
    };
    cut();
    edit(path, "ws['B2'] = 150");
    const QByteArray first = readAll(path);
    const QDateTime firstSaved = savedAt();
    testsupport::ScopedScriptedUi ui;
    run(workbooks::kAcceptChanges);
    edit(path, "ws['B2'] = 175");
    touchLater(path, 120);
    run(workbooks::kAcceptChanges);
    ASSERT_EQ(cell(master_, "Sales", "B2"), "175");
    ASSERT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
    ASSERT_TRUE(firstSaved.isValid());
    ASSERT_EQ(savedAt(), firstSaved) << "openpyxl keeps the save time of the file it opened";

    writeAll(path, first);
    touchLater(path, 600); // past the time the run before recorded
    run(workbooks::kAcceptChanges);
    EXPECT_EQ(ui->messageTexts(),
              QStringList{workbooks::kNotMergedText.arg(path) +
                          workbooks::kOlderVersionText.arg("the same as a version taken before (saved at " +
                                                               workbooks::AnswerTimeText(firstSaved) + ")",
                                                           "")});
    EXPECT_EQ(cell(master_, "Sales", "B2"), "175");
    EXPECT_EQ(errorCount(), 1);
    EXPECT_EQ(state("Sales"), "0|0|0|merged") << "seen: nothing waits in it";
    ui->clear();
    run(workbooks::kAcceptChanges);
    EXPECT_TRUE(ui->asked().empty()) << "not offered again";
}

// An older version of Ann's answer that Get Mail set aside as not newer, put back in place of the
// user file, is merged by the next run: the administrator chose it, and the run does not refuse it
// as older. The file it replaced is kept as a version first.
TEST_F(ReturnedFilesTest, AVersionPutBackInPlaceIsMergedByTheNextRun) {
    const QString path = userFile("North", "Sales");
    cut();
    edit(path, "ws['B2'] = 150");
    const QByteArray first = readAll(path);
    testsupport::ScopedScriptedUi ui;
    run(workbooks::kAcceptChanges);
    edit(path, "ws['B2'] = 175");
    // The correction is dated this very second, which the run records: the version put back just
    // after is written within that second, which must not read as the file merged.
    testsupport::nextFileSecond();
    touchLater(path, int(testsupport::fileClockSecond() - QFileInfo(path).lastModified().toSecsSinceEpoch()));
    run(workbooks::kAcceptChanges);
    ASSERT_EQ(cell(master_, "Sales", "B2"), "175");
    const QByteArray correction = readAll(path);
    platform::db::Connection cnn = openMaster();
    const workbooks::BaseKeys keys = workbooks::BaseKeysOf(cnn);
    workbooks::AnswerVersions versions = workbooks::AnswerVersions::read(path, keys);
    workbooks::VersionFacts setAside;
    setAside.cutId = scalar("SELECT Cut_ID FROM UserFileCuts WHERE UFNPath = ?", {path}).toString();
    setAside.setAside = QStringLiteral("not newer than the file held: mailed at ...");
    ASSERT_EQ(versions.keep(path, first, setAside, {}), workbooks::AnswerVersions::Kept::New);

    const workbooks::PutBackOutcome outcome =
        workbooks::PutBackVersion(path, workbooks::BytesDigest(first), keys);
    ASSERT_TRUE(outcome.done) << outcome.text.toStdString();
    EXPECT_EQ(readAll(path), first);
    const workbooks::AnswerVersions kept = workbooks::AnswerVersions::read(path, keys);
    EXPECT_EQ(kept.bytes(path, workbooks::BytesDigest(correction)), correction)
        << "the file replaced is kept";
    EXPECT_TRUE(kept.find(workbooks::BytesDigest(first))->setAside.isEmpty());

    run(workbooks::kAcceptChanges);
    EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
    EXPECT_EQ(cell(master_, "Sales", "B2"), "150");
    EXPECT_EQ(errorCount(), 0);
}

// Ann's newer answer put on the path by hand after the run merged the one openpyxl saved: edited
// in place with LibreOffice in New York (its local time marked as UTC, five hours before the true
// one), or saved by it in Tokyo on a clock ten hours behind and copied in. Two writers' save times
// order nothing: the file is merged, never refused as an older version.
TEST_F(ReturnedFilesTest, ANewerFileOfAnotherWriterOrTimeZoneIsMerged) {
    const struct {
        const char* name;
        const char* tz;
        const char* shift; // libfaketime's offset of LibreOffice's clock; "" for none
    } cases[] = {
        {"edited in place in New York", "America/New_York", ""},
        {"copied in from Tokyo, its clock 10 h behind", "Asia/Tokyo", "-10h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshMaster();
        cut();
        const QString path = userFile("North", "Sales");
        edit(path, "ws['B2'] = 150");
        testsupport::ScopedScriptedUi ui;
        run(workbooks::kAcceptChanges);
        ASSERT_EQ(cell(master_, "Sales", "B2"), "150");

        const QString copy =
            testsupport::freshDir(QStringLiteral("elsewhere")) + QStringLiteral("/Sales.xlsx");
        ASSERT_TRUE(QFile::copy(path, copy));
        saveWithLibreOffice(copy, copy, 175, QString::fromLatin1(c.tz), QString::fromLatin1(c.shift));
        writeAll(path, readAll(copy));
        touchLater(path, 600); // past the time the run before recorded
        run(workbooks::kAcceptChanges);
        EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
        EXPECT_EQ(cell(master_, "Sales", "B2"), "175");
        EXPECT_EQ(errorCount(), 0);
    }
}

// On the path of a user file cut before cuts were recorded, Ann's answer is taken by Get Mail and
// merged: saved by LibreOffice in Tokyo on a clock ten hours behind. Her correction, saved by
// LibreOffice in New York, is put on the path by hand. LibreOffice writes its local time marked as
// UTC, so the correction's save time reads hours before the answer's. A save time alone is no
// evidence: the update run of either program merges the correction, with the master's cells on disk.
TEST_F(ReturnedFilesTest, OneWritersSaveTimesInTwoTimeZonesRefuseNoFilePutByHand) {
    for (const Program program : {Program::Lumidesk, Program::AddIn}) {
        SCOPED_TRACE(nameOf(program));
        execute("DELETE FROM Errors");
        freshMaster();
        cut();
        const QString path = userFile("North", "Sales");
        execute("DELETE FROM UserFileCuts");
        ASSERT_TRUE(QDir(QFileInfo(path).path() + QStringLiteral("/.lumivane")).removeRecursively());
        unstamp(path);
        const QString elsewhere =
            testsupport::freshDir(QStringLiteral("ann")) + QStringLiteral("/Sales.xlsx");
        saveWithLibreOffice(path, elsewhere, 150, QStringLiteral("Asia/Tokyo"), QStringLiteral("-10h"));
        const QByteArray first = readAll(elsewhere);
        writeAll(path, first);
        markReturned(path);
        // As Get Mail keeps and notes an answer it puts in place.
        {
            platform::db::Connection cnn = openMaster();
            workbooks::AnswerVersions versions =
                workbooks::AnswerVersions::read(path, workbooks::BaseKeysOf(cnn));
            workbooks::VersionFacts facts = workbooks::FactsOfWorkbook(first);
            facts.arrivedAt = QDateTime::currentDateTimeUtc();
            facts.sender = QStringLiteral("ann@example.org");
            facts.taken = workbooks::TakenNote{{}, facts.arrivedAt, {}};
            ASSERT_EQ(versions.keep(path, first, facts, {}), workbooks::AnswerVersions::Kept::New);
        }
        testsupport::ScopedScriptedUi ui;
        runIn(program, workbooks::kAcceptChanges);
        ASSERT_EQ(cell(master_, "Sales", "B2"), "150") << ui->messageTexts().join('|').toStdString();

        saveWithLibreOffice(elsewhere, elsewhere, 175, QStringLiteral("America/New_York"));
        writeAll(path, readAll(elsewhere));
        touchLater(path, 600); // past the time the run before recorded
        ui->clear();
        runIn(program, workbooks::kAcceptChanges);
        EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
        EXPECT_EQ(cell(master_, "Sales", "B2"), "175");
        EXPECT_EQ(errorCount(), 0);
    }
}

// A file that cannot be used as a whole is named in its message, not merged, and logged once
// for each version of it.
TEST_F(ReturnedFilesTest, AnUnusableFileIsNamedLoggedOncePerVersionAndNotMerged) {
    const struct {
        const char* name;
        std::function<void(const QString&)> spoil;
        const char* reason; // a part of the errors row's reason
    } cases[] = {
        {"no sheet of the master's name",
         [](const QString& path) {
             edit(path, "ws.title = 'Data'\nws['B2'] = 150\nwb.create_sheet('Notes')");
         },
         "no worksheet named 'Sales'"},
        {"garbage",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(3000, 'x'));
             file.close();
             markReturned(path);
         },
         ""},
        {"cut short",
         [](const QString& path) {
             edit(path, "ws['B2'] = 150");
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.resize(file.size() * 2 / 3));
             file.close();
             markReturned(path);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        execute("DELETE FROM Errors");
        freshMaster();
        cut();
        const QByteArray before = digest(master_);
        const QString path = userFile("North", "Sales");
        c.spoil(path);
        returnFile(userFile("South", "Costs"), {{"B2", "60"}});

        testsupport::ScopedScriptedUi ui;
        run(workbooks::kAcceptChanges);
        ASSERT_EQ(ui->messageTexts().size(), 1);
        EXPECT_TRUE(ui->messageTexts().front().contains(
            QStringLiteral("The user file '%1' is not merged: ").arg(path)))
            << ui->messageTexts().front().toStdString();
        EXPECT_EQ(cell(master_, "Sales", "B2"), "100");
        EXPECT_EQ(cell(master_, "Costs", "B2"), "60") << "the run goes on with the next file";
        EXPECT_NE(digest(master_), before);
        EXPECT_EQ(state("Sales"), "1|1|0|as cut") << "left waiting, marked corrupt";
        EXPECT_EQ(rows("SELECT UF_name, MF_Name, UFPassArrayFailed FROM Errors"),
                  QStringList{"Sales.xlsx|Budget.xlsx|1"});
        EXPECT_TRUE(
            scalar("SELECT Change_Value FROM Errors").toString().contains(QString::fromUtf8(c.reason)));

        run(workbooks::kAcceptChanges);
        EXPECT_EQ(errorCount(), 1) << "the same version is logged once";
        touchLater(path, 120);
        run(workbooks::kAcceptChanges);
        EXPECT_EQ(errorCount(), 2) << "a new version is logged again";
    }
}

// A changed cell whose value is an error would carry it into the master's totals: the file is
// refused as for a corrupted formula, with a question that says what the cell holds.
TEST_F(ReturnedFilesTest, ErrorValuesAreRefusedSayingWhatTheCellHolds) {
    const struct {
        bool valuesOnly;
        const char* typed;
        const char* cell;
        QString question;
    } cases[] = {
        {true, "ws['B3'] = '=1/0'", "B3", workbooks::kErrorValueText.arg("Sales.xlsx", "B3", "#DIV/0!")},
        {false, "ws['B3'] = '=Rates!B1*1000'", "B3",
         workbooks::kForeignSheetText.arg("Sales.xlsx", "B3", "Rates")},
        {true, "ws['B3'] = '=Rates!B1*1000'", "B3",
         workbooks::kForeignSheetText.arg("Sales.xlsx", "B3", "Rates")},
        {false, "ws['C4'] = '=B4/0'", "C4", workbooks::kErrorValueText.arg("Sales.xlsx", "C4", "#DIV/0!")},
        {false, "ws['B3'] = '=#REF!*2'", "B3", workbooks::kDeletedReferenceText.arg("Sales.xlsx", "B3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        execute("DELETE FROM Errors");
        freshMaster();
        cut("Budget.xlsx", c.valuesOnly);
        const QByteArray before = digest(master_);
        edit(userFile("North", "Sales"), (std::string("ws['B2'] = 150\n") + c.typed).c_str());
        testsupport::ScopedScriptedUi ui;
        ui->answerMessages({Answer::Yes});
        run(workbooks::kAcceptChanges);
        EXPECT_EQ(ui->messageTexts(), QStringList{c.question});
        EXPECT_EQ(cell(master_, "Sales", "B2"), "100") << "nothing of the file is written";
        EXPECT_EQ(digest(master_), before) << "the master and its totals stay as they were";
        EXPECT_EQ(rows("SELECT A1Style, Corrupt_Error FROM Errors"),
                  QStringList{QString::fromLatin1(c.cell) + "|1"});
        EXPECT_EQ(state("Sales"), "1|1|0|as cut");
    }
}

// A note the user typed beside the table of a values-only file is no part of the merge: the
// question names it; its first button (Enter) keeps the whole file waiting, marked, the status line
// says so, and the next run asks again; its second merges the rest.
TEST_F(ReturnedFilesTest, AValueBesideAValuesOnlyTableIsLeftOutAtTheUsersWord) {
    const QString question = workbooks::kValueOutsideBlockText.arg("Sales.xlsx", "G3", "ask Bob about rent");
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "kept waiting" : "merged without it");
        execute("DELETE FROM Errors");
        freshMaster();
        cut("Budget.xlsx", true);
        const QByteArray before = digest(master_);
        edit(userFile("North", "Sales"), "ws['B2'] = 150\nws['G3'] = 'ask Bob about rent'");
        testsupport::ScopedScriptedUi ui;
        if (answer == Answer::Yes)
            ui->pressEnter();
        else
            ui->answerMessages({answer});
        const workbooks::UpdateRunReport report;
        run(workbooks::kAcceptChanges);
        EXPECT_EQ(ui->messageTexts(), QStringList{question});
        EXPECT_EQ(rows("SELECT A1Style, Change_Value, RecordLength_Error, Corrupt_Error FROM Errors"),
                  QStringList{"G3|ask Bob about rent|1|0"});
        if (answer == Answer::No) {
            EXPECT_EQ(cell(master_, "Sales", "B2"), "150");
            EXPECT_EQ(cell(master_, "Sales", "G3"), "") << "the note stays out of the master";
            EXPECT_EQ(state("Sales"), "0|0|0|merged");
            EXPECT_TRUE(report.text().endsWith(
                "; Sales.xlsx: the value at G3, outside the cut block, was not merged"))
                << report.text().toStdString();
        } else {
            EXPECT_EQ(digest(master_), before);
            EXPECT_EQ(state("Sales"), "1|1|0|as cut");
            EXPECT_TRUE(report.text().endsWith("; Sales.xlsx not merged: its value at G3 lies outside the "
                                               "cut block, so the whole file waits; "
                                               "the next update run asks about it again"))
                << report.text().toStdString();
            ui->clear();
            ui->pressEnter();
            run(workbooks::kAcceptChanges);
            EXPECT_EQ(ui->messageTexts(), QStringList{question}) << "asked again";
        }
    }
    // Several: counted, the first named; merging takes the rest.
    execute("DELETE FROM Errors");
    freshMaster();
    cut("Budget.xlsx", true);
    edit(userFile("North", "Sales"), "ws['B2'] = 175\nws['G3'] = 'note'\nws['A9'] = 'more'");
    testsupport::ScopedScriptedUi ui;
    ui->answerMessages({Answer::No});
    run(workbooks::kAcceptChanges);
    EXPECT_EQ(ui->messageTexts(),
              QStringList{workbooks::kValuesOutsideBlockText.arg("Sales.xlsx", "A9", "more", "2")});
    EXPECT_EQ(cell(master_, "Sales", "B2"), "175");
}

TEST_F(ReturnedFilesTest, ACircularFormulaIsRefusedBeforeTheFirstWrite) {
    cut();
    const QByteArray before = digest(master_);
    // C2 feeds D2 = B2+C2; the user makes C2 read D2. B2's formula is sound.
    edit(userFile("North", "Sales"), "ws['B2'] = '=40+60'\nws['C2'] = '=D2'");
    testsupport::ScopedScriptedUi ui;
    ui->answerMessages({Answer::Yes});
    run(workbooks::kAcceptChanges);
    EXPECT_EQ(ui->messageTexts(), QStringList{workbooks::kCircularFormulaText.arg("Sales.xlsx", "C2")});
    EXPECT_EQ(digest(master_), before) << "no write, no save";
    EXPECT_EQ(rows("SELECT A1Style, MF_Value, Change_Value, Corrupt_Error FROM Errors"),
              QStringList{"C2|110|=D2|1"});

    // The same file without the circle goes in, its formula with it.
    edit(userFile("North", "Sales"), "ws['C2'] = 115");
    ui->clear();
    run(workbooks::kAcceptChanges);
    EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
    EXPECT_EQ(cell(master_, "Sales", "B2", true), "=40+60");
    EXPECT_EQ(LibreOfficeSheet(master_, 1)[1], "North,100,115,215,10.75");
}

// A text of the user file is written as the text it is, however it looks. (The texts are typed
// over the labels, which is asked about; merging writes them.)
TEST_F(ReturnedFilesTest, TextCellsAreWrittenAsText) {
    for (const bool valuesOnly : {false, true}) {
        SCOPED_TRACE(valuesOnly ? "values only" : "whole sheet");
        freshMaster();
        cut("Budget.xlsx", valuesOnly);
        edit(userFile("North", "Sales"), "ws['A2'] = '007'\nws['A3'] = '3-4'\nws['A4'] = '1/2'\n"
                                         "ws['A1'] = 'TRUE'\nws['B2'] = 150");
        testsupport::ScopedScriptedUi ui;
        ui->answerMessages({Answer::No}); // merge it
        run(workbooks::kAcceptChanges);
        ASSERT_EQ(ui->messageTexts().size(), 1);
        EXPECT_TRUE(ui->messageTexts().front().contains(
            "In the user file, the labels of rows 2, 3, 4 changed; the headers of column A changed."))
            << ui->messageTexts().front().toStdString();
        for (const auto& [address, text] :
             {std::pair{"A2", "007"}, {"A3", "3-4"}, {"A4", "1/2"}, {"A1", "TRUE"}}) {
            const CellValue value = valueOf(master_, "Sales", address);
            EXPECT_EQ(value.type, CellValue::Type::Text) << address;
            EXPECT_EQ(value.text, QString::fromLatin1(text)) << address;
        }
        EXPECT_EQ(valueOf(master_, "Sales", "B2"), CellValue::fromNumber(150)) << "a number stays a number";
    }
}

// The rows of the cells a values-only file may not change are written when its other cells
// are merged: not at a preview, not at an edit run that is cancelled.
TEST_F(ReturnedFilesTest, GuardRowsAreWrittenOnlyWhenTheFileIsMerged) {
    cut("Budget.xlsx", true);
    returnFile(userFile("North", "Sales"), {{"B2", "150"}, {"D5", "9999"}});
    testsupport::ScopedScriptedUi ui;

    whenReviewing([](core::frmWait& wait) { wait.cmdContinue()->click(); });
    run(workbooks::kPreviewChanges);
    EXPECT_EQ(errorCount(), 0) << "preview";

    whenReviewing([](core::frmWait& wait) { wait.cmdCancelOps()->click(); });
    run(workbooks::kEditChanges);
    EXPECT_EQ(errorCount(), 0) << "edit cancelled";

    whenReviewing([](core::frmWait& wait) { wait.cmdContinue()->click(); });
    run(workbooks::kEditChanges);
    EXPECT_EQ(rows("SELECT A1Style, Formula_Error FROM Errors"), QStringList{"D5|1"});
    EXPECT_EQ(cell(master_, "Sales", "B2"), "150");
}

// A master whose file asks for a password the budget does not keep is skipped as a password
// problem, with one message, and the run goes on with the next master.
TEST_F(ReturnedFilesTest, AMasterWhosePasswordIsNotStoredIsAPasswordProblem) {
    const QString folder = testsupport::freshDir("more");
    const QString reserved = copyMaster("Reserved.xlsx", folder);
    const QString locked = copyMaster("Encrypted.xlsx", folder, "Locked.xlsx");
    addMaster(13, "Reserved.xlsx", folder, "Plan", {}, kWritePassword);
    addMaster(12, "Locked.xlsx", folder, "Plan", kOpenPassword, kWritePassword);
    addWorksheet("Rates", 13, "Reserved.xlsx", "Plan", "East");
    addWorksheet("Summary", 12, "Locked.xlsx", "Plan", "West");
    cut();
    cut("Reserved.xlsx");
    cut("Locked.xlsx");
    returnFile(userFile("North", "Sales"), {{"B2", "150"}});
    returnFile(userFile("East", "Rates", folder), {{"B1", "0.07"}});
    returnFile(userFile("West", "Summary", folder), {{"A1", "Income"}});
    execute("UPDATE MasterFiles SET WBWrite_Password = NULL WHERE ID_MasterFiles = 13");
    execute(
        "UPDATE MasterFiles SET WBOpen_Password = NULL, WBWrite_Password = NULL WHERE ID_MasterFiles = 12");
    const QByteArray reservedBefore = digest(reserved);
    const QByteArray lockedBefore = digest(locked);

    testsupport::ScopedScriptedUi ui;
    run(workbooks::kAcceptChanges);
    EXPECT_EQ(ui->messageTexts(), (QStringList{workbooks::kMasterPasswordMissingText.arg("Locked.xlsx"),
                                               workbooks::kMasterPasswordMissingText.arg("Reserved.xlsx")}));
    EXPECT_EQ(rows("SELECT MF_Name, File_In_Use, Protected_Error FROM Errors ORDER BY MF_Name"),
              (QStringList{"Locked.xlsx|0|1", "Reserved.xlsx|0|1"}));
    EXPECT_EQ(digest(reserved), reservedBefore);
    EXPECT_EQ(digest(locked), lockedBefore);
    EXPECT_EQ(state("Rates"), "1|0|0|as cut");
    EXPECT_EQ(state("Summary"), "1|0|0|as cut");
    EXPECT_EQ(cell(master_, "Sales", "B2"), "150") << "the other master is merged";
}

// A run stopped between a master's save and its bookings: the next run finds the values in the
// master, books the user file and the date of the master file it finds.
TEST_F(ReturnedFilesTest, AfterAStopBeforeTheBookingsTheNextRunBooksTheMastersDate) {
    cut();
    const QString cutTime =
        scalar("SELECT UF_Modified_Date FROM Worksheets WHERE Worksheet_Name = 'Sales'").toString();
    returnFile(userFile("North", "Sales"), {{"B2", "150"}});
    testsupport::ScopedScriptedUi ui;
    run(workbooks::kAcceptChanges);
    ASSERT_EQ(cell(master_, "Sales", "B2"), "150");
    // The bookings as a kill before them left them.
    execute("UPDATE UserFileTablesData SET UserFile_Update = 1 WHERE User_Filename = 'Sales.xlsx'");
    execute("UPDATE Worksheets SET UF_Modified_Date = ? WHERE Worksheet_Name = 'Sales'", {cutTime});
    execute("UPDATE MasterFiles SET MF_Modified_Date = NULL WHERE ID_MasterFiles = 11");
    const QByteArray saved = digest(master_);

    run(workbooks::kAcceptChanges);
    EXPECT_EQ(digest(master_), saved) << "nothing new to write";
    EXPECT_EQ(state("Sales"), "0|0|0|merged");
    EXPECT_EQ(platform::db::parseDateTime(
                  scalar("SELECT MF_Modified_Date FROM MasterFiles WHERE ID_MasterFiles = 11").toString()),
              platform::sys::GetFileModifiedText(master_));
}

// A cut that replaces a file no row records any more -- here the file of the budget Plan, whose
// sheet is now cut into another folder -- ends the cuts kept beside it: the new file's lineage
// holds its own cut alone, and Ann's answer to Plan's old mail is refused as Plan's file, never
// offered to the budget Other as an earlier cut of its own.
TEST_F(ReturnedFilesTest, ACutInPlaceOfAnotherBudgetsFileEndsItsCuts) {
    const QString path = userFile("North", "Sales");
    cut();
    const QString planCut = scalar("SELECT Cut_ID FROM UserFileCuts WHERE UFNPath = ?", {path}).toString();
    const QByteArray annsCopy = readAll(path);
    execute(
        "UPDATE Worksheets SET Folder_Name = 'West' WHERE Budget_Name = 'Plan' AND Worksheet_Name = 'Sales'");
    cut();
    ASSERT_TRUE(QFileInfo::exists(userFile("West", "Sales")));

    const QString other = copyMaster("Budget.xlsx", masters_, "Other.xlsx");
    addMaster(21, "Other.xlsx", masters_, "Other");
    addWorksheet("Sales", 21, "Other.xlsx", "Other", "North");
    core::gOptions->BudgetNameContext = "Other";
    {
        testsupport::ScopedScriptedUi ui;
        ui->answerMessages({Answer::Yes}); // the file on the path may hold an answer: replace it
        ASSERT_EQ(workbooks::CreateUserFiles("Other.xlsx", true, false, false), workbooks::kCutFinished)
            << ui->messageTexts().join('|').toStdString();
        registerUserFiles();
    }
    const QString otherCut = scalar("SELECT Cut_ID FROM UserFileCuts WHERE UFNPath = ?", {path}).toString();
    {
        platform::db::Connection cnn = openMaster();
        EXPECT_EQ(workbooks::UserFileBases::read(path, workbooks::BaseKeysOf(cnn)).cutIds(),
                  QStringList{otherCut});
    }

    writeAll(path, annsCopy);
    edit(path, "ws['B2'] = 150");
    const QByteArray otherBefore = digest(other);
    testsupport::ScopedScriptedUi ui;
    run(workbooks::kAcceptChanges, {}, "Other");
    ASSERT_EQ(ui->messageTexts().size(), 1);
    EXPECT_TRUE(ui->messageTexts().front().startsWith(
        workbooks::kNotMergedText.arg(path) + "Sales.xlsx was made by a cut this user file never had (cut " +
        planCut + ")"))
        << ui->messageTexts().front().toStdString();
    EXPECT_EQ(digest(other), otherBefore);
}

// Two budgets whose masters share a folder, a folder name and a sheet name would share the
// user file: the second cut refuses it, and a file that two rows record is merged into neither.
TEST_F(ReturnedFilesTest, AUserFileOfTwoBudgetsIsNeitherCutTwiceNorMerged) {
    const QString other = copyMaster("Budget.xlsx", masters_, "Other.xlsx");
    addMaster(21, "Other.xlsx", masters_, "Other");
    addWorksheet("Sales", 21, "Other.xlsx", "Other", "North");
    cut();
    const QByteArray planFile = digest(userFile("North", "Sales"));
    core::gOptions->BudgetNameContext = "Other";
    {
        testsupport::ScopedScriptedUi ui;
        EXPECT_EQ(workbooks::CreateUserFiles("Other.xlsx", true, false, false), workbooks::kCutFinished);
        EXPECT_EQ(ui->messageTexts(), QStringList{workbooks::kUserFileOfAnotherBudgetText.arg(
                                          userFile("North", "Sales"), "Other", "Sales", "Plan")});
    }
    EXPECT_EQ(digest(userFile("North", "Sales")), planFile);
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM Worksheets WHERE Budget_Name = 'Other' AND UFNPath IS NOT NULL").toInt(),
        0);

    // Rows that a cut before this check left: both record the one file.
    execute(
        "UPDATE Worksheets SET UFNPath = ?, User_Filename = 'Sales.xlsx', UF_Create_Date = "
        "(SELECT UF_Create_Date FROM Worksheets WHERE Budget_Name = 'Plan' AND Worksheet_Name = 'Sales'), "
        "UF_Modified_Date = (SELECT UF_Modified_Date FROM Worksheets WHERE Budget_Name = 'Plan' AND "
        "Worksheet_Name = 'Sales') WHERE Budget_Name = 'Other'",
        {userFile("North", "Sales")});
    registerUserFiles();
    execute("UPDATE UserFileTablesData SET UserFile_Update = 1");
    returnFile(userFile("North", "Sales"), {{"B2", "150"}});
    const QByteArray otherBefore = digest(other);
    for (const char* budget : {"Plan", "Other"}) {
        testsupport::ScopedScriptedUi ui;
        execute("DELETE FROM Errors");
        run(workbooks::kAcceptChanges, {}, QString::fromLatin1(budget));
        ASSERT_EQ(ui->messageTexts().size(), 1) << budget;
        EXPECT_TRUE(ui->messageTexts().front().contains(workbooks::kSharedUserFileText));
        EXPECT_EQ(rows("SELECT UF_name, UFPassArrayFailed, Budget_Name FROM Errors"),
                  QStringList{QStringLiteral("Sales.xlsx|1|") + budget});
    }
    EXPECT_EQ(cell(master_, "Sales", "B2"), "100");
    EXPECT_EQ(digest(other), otherBefore);
    EXPECT_EQ(state("Sales", "Plan"), "1|0|0|as cut");
}

} // namespace
