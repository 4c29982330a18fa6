// The update run measures a returned file against what its user was last given or last gave:
// an administrator's correction or refusal in the edit review, or a value typed into the master,
// stays when the user's next answer -- from her own copy, which still holds her old numbers --
// changes other cells; a cell both changed is asked about, the master's value kept by default;
// a sheet whose rows or columns moved is refused whole, saying what was seen, and a value put
// under the table is asked about; a restore of an older database undoes no decision; a stop
// between the master's save and the base's keeps every change once; a file without a base
// merges as files always did. The users save with openpyxl and with LibreOffice.
#include "core/DatabaseUpkeep.h"
#include "support/FullFolderDisk.h"
#include "workbooks/BaseKeys.h"
#include "workbooks/MasterSaves.h"
#include "workbooks/UpdateRunReport.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/cUpdate.h"
#include "workbooks/tests/PlanBudgetFixture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using namespace workbookstest;
using platform::ui::Answer;

using Typed = QList<std::pair<const char*, const char*>>;

class BaseMergeTest : public PlanBudgetFixture {
protected:
    // Ann's own copy of her user file as it reached her, kept outside the data folder.
    QString ownCopy(const QString& path) {
        const QString own = testsupport::freshDir(QStringLiteral("ann")) + u'/' + QFileInfo(path).fileName();
        EXPECT_TRUE(QFile::copy(path, own));
        return own;
    }

    // She types into her copy with openpyxl or LibreOffice and sends it: it lands on the path (as
    // Get Mail puts it there), dated later than the version the run knows.
    static void reply(const QString& own, const QString& path, const Typed& typed, bool libreOffice) {
        if (libreOffice) {
            QJsonArray cells;
            for (const auto& [cell, text] : typed)
                cells.append(QJsonArray{1, QString::fromUtf8(cell), QString::fromUtf8(text)});
            sheettest::runPythonFile(
                testsupport::fixturePath(QStringLiteral("lo_cells.py")),
                {QStringLiteral("edit"), own,
                 QString::fromUtf8(QJsonDocument(cells).toJson(QJsonDocument::Compact))});
        } else {
            QJsonArray cells;
            for (const auto& [cell, text] : typed)
                cells.append(QJsonArray{QString::fromUtf8(cell), QString::fromUtf8(text)});
            typeWithOpenpyxl(own, cells);
        }
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(own, path));
        markReturned(path);
    }

    // A sheet "Heads" of values and labels alone, in its own master workbook made with openpyxl.
    QString headsMaster() {
        const QString path = masters_ + QStringLiteral("/Heads.xlsx");
        sheettest::runPython(QStringLiteral("import sys, openpyxl\n"
                                            "wb = openpyxl.Workbook()\n"
                                            "ws = wb.active\n"
                                            "ws.title = 'Heads'\n"
                                            "for row in [('Team', 'Heads'), ('Sales', 12), ('Support', 8), "
                                            "('Ops', 5), ('Finance', 3)]:\n"
                                            "    ws.append(row)\n"
                                            "wb.save(sys.argv[1])\n"),
                             {path});
        addMaster(12, QStringLiteral("Heads.xlsx"), masters_, QStringLiteral("Plan"));
        addWorksheet(QStringLiteral("Heads"), 12, QStringLiteral("Heads.xlsx"), QStringLiteral("Plan"),
                     QStringLiteral("West"));
        return path;
    }

    // The workbook edited with LibreOffice (lo_cells.py's operations); a user file then dated as
    // returned.
    static void editWithLibreOffice(const QString& path, const char* json, bool userFile = true) {
        sheettest::runPythonFile(testsupport::fixturePath(QStringLiteral("lo_cells.py")),
                                 {QStringLiteral("edit"), path, QString::fromUtf8(json)});
        if (userFile)
            markReturned(path);
    }
};

TEST_F(BaseMergeTest, TheAdministratorsDecisionsStayAtTheUsersNextReply) {
    for (const bool valuesOnly : {false, true})
        for (const bool libreOffice : {false, true}) {
            SCOPED_TRACE(std::string(valuesOnly ? "values only" : "whole sheet") +
                         (libreOffice ? ", LibreOffice" : ", openpyxl"));
            freshMaster();
            cut("Budget.xlsx", valuesOnly);
            const QString sales = userFile("North", "Sales");
            const QString own = ownCopy(sales);
            reply(own, sales, {{"B2", "150"}, {"C3", "250"}}, libreOffice);
            // A correction of 150 and a refusal of 250 (the master's 210 typed back).
            editRun({{QStringLiteral("B2"), QStringLiteral("140")},
                     {QStringLiteral("C3"), QStringLiteral("210")}});
            ASSERT_EQ(cell(master_, "Sales", "B2"), "140");
            ASSERT_EQ(cell(master_, "Sales", "C3"), "210");

            reply(own, sales, {{"B4", "333"}}, libreOffice);
            testsupport::ScopedScriptedUi ui;
            run(workbooks::kAcceptChanges);
            EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
            EXPECT_EQ(cell(master_, "Sales", "B2"), "140");
            EXPECT_EQ(cell(master_, "Sales", "C3"), "210");
            EXPECT_EQ(cell(master_, "Sales", "B4"), "333");
            EXPECT_EQ(state("Sales"), "0|0|0|merged");
        }
}

// Ann changes again the cell the administrator corrected: the run asks once, listing the cell
// with both values (a preview only shows them), and keeps the master's value unless told
// otherwise, her value then in the errors table.
TEST_F(BaseMergeTest, ACellBothChangedIsAskedAboutAndTheMastersValueKeptByDefault) {
    const struct {
        const char* mode;
        std::optional<Answer> answer; // none: nothing asked
        const char* b2;               // the master's B2 afterwards
        const char* reviewed;         // the review's row of B2; "" when none is shown
    } cases[] = {
        {"Accept changes", Answer::No, "140", ""},
        {"Accept changes", Answer::Yes, "160", ""},
        {"Edit changes", Answer::No, "140", ""},
        {"Edit changes", Answer::Yes, "160", "B2|140|1|160"},
        {"Preview changes", std::nullopt, "140", "B2|140|0|160"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.answer == Answer::Yes ? " Yes" : " No"));
        execute("DELETE FROM Errors");
        freshMaster();
        cut();
        const QString sales = userFile("North", "Sales");
        const QString own = ownCopy(sales);
        reply(own, sales, {{"B2", "150"}}, false);
        editRun({{QStringLiteral("B2"), QStringLiteral("140")}});

        reply(own, sales, {{"B2", "160"}, {"C2", "115"}}, false);
        QStringList reviewed;
        whenReviewing([&](core::frmWait& wait) {
            reviewed = changesShown(wait);
            wait.cmdContinue()->click();
        });
        testsupport::ScopedScriptedUi ui;
        if (c.answer)
            ui->answerMessages({*c.answer});
        run(QString::fromLatin1(c.mode));
        const QString question = workbooks::kDecidedCellsQuestion.arg(
            "Sales.xlsx", "Sales", workbooks::kDecidedCellLine.arg("B2", "140", "160", "150"));
        EXPECT_EQ(ui->messageTexts(), c.answer ? QStringList{question} : QStringList{});
        if (c.answer) {
            EXPECT_EQ(ui->asked().front().buttons, platform::ui::Buttons::YesNo);
            EXPECT_TRUE(ui->asked().front().plainText);
        }
        EXPECT_EQ(cell(master_, "Sales", "B2"), QString::fromLatin1(c.b2));
        if (*c.reviewed)
            EXPECT_TRUE(reviewed.contains(QString::fromLatin1(c.reviewed)))
                << reviewed.join(',').toStdString();
        else
            EXPECT_FALSE(reviewed.join(',').contains("B2|")) << reviewed.join(',').toStdString();
        if (QString::fromLatin1(c.mode) == workbooks::kPreviewChanges) {
            EXPECT_EQ(cell(master_, "Sales", "C2"), "110");
            continue;
        }
        EXPECT_EQ(cell(master_, "Sales", "C2"), "115") << "her other change goes in";
        EXPECT_EQ(rows("SELECT A1Style, MF_Value, Change_Value, Sync_Error FROM Errors"),
                  c.answer == Answer::No ? QStringList{"B2|140|160|1"} : QStringList{});
        EXPECT_EQ(state("Sales"), "0|0|0|merged");
    }
}

// The status line after a run says what the run did to each file, never what did not happen: a
// cell both changed and kept names both values and leaves the file merged; a run that wrote
// nothing says nothing of an unsaved master; a file refused at a preview is named again at the
// accepting run, which leaves it waiting; a cancelled review names the files it left waiting.
TEST_F(BaseMergeTest, TheStatusLineSaysWhatTheRunLeft) {
    const struct {
        const char* name;
        QStringList words;  // the line holds each
        QStringList absent; // and none of these
    } cases[] = {
        {"both changed, No",
         {"1 user file merged into 1 master file",
          "Sales.xlsx: B2 kept the master's 140; the user's 160 is in the errors table"},
         {"waits", "during the review", "not saved"}},
        {"both changed, nothing else",
         {"1 user file merged into 1 master file", "B2 kept the master's 140"},
         {"not saved", "waits"}},
        {"refused at the preview, then accepted",
         {"no user files merged", "Sales.xlsx not merged: ", "a row was inserted at row 3"},
         {"1 user file merged"}},
        {"review cancelled",
         {"Cancelled: no user files merged", "Sales.xlsx waits: the run was cancelled before it was merged"},
         {"Sales.xlsx merged"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        execute("DELETE FROM Errors");
        freshMaster();
        cut();
        const QString sales = userFile("North", "Sales");
        QString line;
        if (name.startsWith(QLatin1String("both changed"))) {
            const QString own = ownCopy(sales);
            reply(own, sales, {{"B2", "150"}}, false);
            editRun({{QStringLiteral("B2"), QStringLiteral("140")}});
            const bool alone = name.endsWith(QLatin1String("nothing else"));
            reply(own, sales, alone ? Typed{{"B2", "160"}} : Typed{{"B2", "160"}, {"C2", "115"}}, false);
            testsupport::ScopedScriptedUi ui;
            ui->answerMessages({Answer::No});
            const workbooks::UpdateRunReport report;
            run(workbooks::kAcceptChanges);
            line = report.text();
        } else if (name.startsWith(QLatin1String("refused"))) {
            editWithLibreOffice(sales, R"([["insert-rows", 1, 3, 1], [1, "A3", "West"], [1, "B3", "50"]])");
            testsupport::ScopedScriptedUi ui;
            ui->acceptUnscriptedMessages();
            run(workbooks::kPreviewChanges);
            const workbooks::UpdateRunReport report;
            run(workbooks::kAcceptChanges);
            line = report.text();
            EXPECT_EQ(state("Sales"), "1|1|0|as cut") << "left waiting";
        } else {
            returnFile(sales, {{"B2", "150"}});
            whenReviewing([](core::frmWait& wait) { wait.cmdCancelOps()->click(); });
            testsupport::ScopedScriptedUi ui;
            ui->acceptUnscriptedMessages();
            const workbooks::UpdateRunReport report;
            run(workbooks::kEditChanges);
            line = report.text();
        }
        for (const QString& word : c.words)
            EXPECT_TRUE(line.contains(word))
                << "no \"" << word.toStdString() << "\" in: " << line.toStdString();
        for (const QString& word : c.absent)
            EXPECT_FALSE(line.contains(word))
                << "\"" << word.toStdString() << "\" in: " << line.toStdString();
    }
}

// Rows or columns inserted or deleted, in a sheet of values and labels and in one of formulas,
// with a base and without: nothing of the file is written, the message says what was seen, the
// file waits with an errors row.
TEST_F(BaseMergeTest, MovedRowsAndColumnsAreRefusedSayingWhatWasSeen) {
    const struct {
        const char* name;
        const char* sheet;
        bool valuesOnly;
        bool withoutBase;
        const char* moves; // lo_cells.py's operations on the user file
        const char* seen;
    } cases[] = {
        {"values, a row inserted", "Heads", true, false,
         R"([["insert-rows", 1, 3, 1], [1, "A3", "Legal"], [1, "B3", "4"]])", "a row was inserted at row 3"},
        {"values, a row deleted", "Heads", true, false, R"([["delete-rows", 1, 3, 1]])",
         "a row was deleted at row 3"},
        {"values without a base, a row inserted", "Heads", true, true,
         R"([["insert-rows", 1, 3, 1], [1, "A3", "Legal"], [1, "B3", "4"]])", "a row was inserted at row 3"},
        {"formulas, a row inserted", "Sales", false, false,
         R"([["insert-rows", 1, 3, 1], [1, "A3", "West"], [1, "B3", "50"]])", "a row was inserted at row 3"},
        {"formulas, a row deleted", "Sales", false, false, R"([["delete-rows", 1, 3, 1]])",
         "a row was deleted at row 3"},
        {"formulas, a column inserted", "Sales", false, false,
         R"([["insert-columns", 1, 2, 1], [1, "B1", "Q0"]])", "a column was inserted at column B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        execute("DELETE FROM Errors");
        execute("DELETE FROM MasterFiles WHERE ID_MasterFiles = 12");
        execute("DELETE FROM Worksheets WHERE Worksheet_Name = 'Heads'");
        freshMaster();
        QDir(masters_ + QStringLiteral("/West")).removeRecursively();
        const bool heads = QString::fromLatin1(c.sheet) == "Heads";
        const QString master = heads ? headsMaster() : master_;
        cut(heads ? QStringLiteral("Heads.xlsx") : QStringLiteral("Budget.xlsx"), c.valuesOnly);
        const QString path = userFile(heads ? "West" : "North", c.sheet);
        if (c.withoutBase) {
            ASSERT_TRUE(QFile::remove(workbooks::UserFileBasePath(path)));
        }
        const QByteArray before = digest(master);
        editWithLibreOffice(path, c.moves);

        testsupport::ScopedScriptedUi ui;
        run(workbooks::kAcceptChanges);
        const QString fileName = QString::fromLatin1(c.sheet) + QStringLiteral(".xlsx");
        ASSERT_EQ(ui->messageTexts().size(), 1);
        EXPECT_TRUE(ui->messageTexts().front().contains(
            QStringLiteral("The user file '%1' is not merged: ").arg(path) +
            workbooks::kMovedLinesText.arg(QString::fromLatin1(c.seen), fileName)))
            << ui->messageTexts().front().toStdString();
        EXPECT_EQ(digest(master), before) << "nothing written, nothing saved";
        EXPECT_EQ(state(QString::fromLatin1(c.sheet)), "1|1|0|as cut") << "left waiting";
        EXPECT_EQ(rows("SELECT UF_name, UFPassArrayFailed FROM Errors"), QStringList{fileName + "|1"});
    }
}

// The administrator inserted a row into the master after the cut: the user's cells no longer
// stand where the master's do, and her file is refused, saying so.
TEST_F(BaseMergeTest, AFileWhoseMasterMovedItsLinesSinceTheBaseIsRefused) {
    cut();
    editWithLibreOffice(master_, R"([["insert-rows", 1, 3, 1], [1, "A3", "West"]])", false);
    const QByteArray before = digest(master_);
    reply(ownCopy(userFile("North", "Sales")), userFile("North", "Sales"), {{"B3", "250"}}, false);
    testsupport::ScopedScriptedUi ui;
    run(workbooks::kAcceptChanges);
    ASSERT_EQ(ui->messageTexts().size(), 1);
    EXPECT_TRUE(ui->messageTexts().front().contains(
        workbooks::kMasterLinesMovedText.arg("Sales", "a row was inserted at row 3", "Sales.xlsx")))
        << ui->messageTexts().front().toStdString();
    EXPECT_EQ(digest(master_), before);
    EXPECT_EQ(state("Sales"), "1|1|0|as cut");
}

// A line the user added under the table, whole sheet or values only, is asked about: Yes merges
// the rest and lists the values left out, No refuses the file. Never dropped without a word.
TEST_F(BaseMergeTest, ALineAppendedUnderTheTableIsAskedAbout) {
    for (const bool valuesOnly : {false, true})
        for (const Answer answer : {Answer::Yes, Answer::No}) {
            SCOPED_TRACE(std::string(valuesOnly ? "values only" : "whole sheet") +
                         (answer == Answer::Yes ? ", Yes" : ", No"));
            execute("DELETE FROM Errors");
            freshMaster();
            cut("Budget.xlsx", valuesOnly);
            const QString sales = userFile("North", "Sales");
            const QByteArray before = digest(master_);
            returnFile(sales, {{"B2", "150"}, {"A7", "West"}, {"B7", "40"}});
            testsupport::ScopedScriptedUi ui;
            ui->answerMessages({answer});
            run(workbooks::kAcceptChanges);
            EXPECT_EQ(ui->messageTexts(),
                      QStringList{workbooks::kValuesOutsideBlockText.arg("Sales.xlsx", "A7", "West", "2")});
            EXPECT_EQ(rows("SELECT A1Style, Change_Value, RecordLength_Error FROM Errors ORDER BY A1Style"),
                      (QStringList{"A7|West|1", "B7|40|1"}));
            if (answer == Answer::Yes) {
                EXPECT_EQ(cell(master_, "Sales", "B2"), "150");
                EXPECT_EQ(cell(master_, "Sales", "A7"), "") << "the appended line stays out of the master";
                EXPECT_EQ(state("Sales"), "0|0|0|merged");
            } else {
                EXPECT_EQ(digest(master_), before);
                EXPECT_EQ(state("Sales"), "1|1|0|as cut");
            }
        }
}

// A backup taken before the first answer is restored between two runs: the database forgets the
// merge, the base beside the file does not, and the administrator's correction stays.
TEST_F(BaseMergeTest, ARestoreOfAnOlderDatabaseUndoesNoDecision) {
    cut();
    const QString backup = testsupport::freshDir(QStringLiteral("backup")) + QStringLiteral("/before.mdb");
    {
        testsupport::ScopedScriptedUi ui;
        ui->answerTexts({backup});
        ui->acceptUnscriptedMessages();
        core::BackupDatabase();
        ASSERT_TRUE(QFileInfo::exists(backup));
    }
    const QString sales = userFile("North", "Sales");
    const QString own = ownCopy(sales);
    reply(own, sales, {{"B2", "150"}}, true);
    editRun({{QStringLiteral("B2"), QStringLiteral("140")}});
    {
        testsupport::ScopedScriptedUi ui;
        ui->answerTexts({backup});
        ui->acceptUnscriptedMessages();
        core::RestoreDatabase();
    }
    ASSERT_EQ(state("Sales"), "0|0|0|as cut") << "the database is the one from before the merge";

    reply(own, sales, {{"B4", "333"}}, true);
    testsupport::ScopedScriptedUi ui;
    run(workbooks::kAcceptChanges);
    EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
    EXPECT_EQ(cell(master_, "Sales", "B2"), "140");
    EXPECT_EQ(cell(master_, "Sales", "B4"), "333");
}

// A stop after the master's save and before its base is kept: the next run compares with the
// earlier base, finds the values in the master already and asks about the corrected cell instead
// of taking it again. A stop after the base and before the bookings: nothing to take, booked.
TEST_F(BaseMergeTest, AStopBetweenTheSaveAndTheBaseTakesNoChangeTwice) {
    cut();
    const QString sales = userFile("North", "Sales");
    const QString cutTime =
        scalar("SELECT UF_Modified_Date FROM Worksheets WHERE Worksheet_Name = 'Sales'").toString();
    const auto unbook = [&] {
        execute("UPDATE UserFileTablesData SET UserFile_Update = 1 WHERE User_Filename = 'Sales.xlsx'");
        execute("UPDATE Worksheets SET UF_Modified_Date = ? WHERE Worksheet_Name = 'Sales'", {cutTime});
    };
    QFile baseFile(workbooks::UserFileBasePath(sales));
    ASSERT_TRUE(baseFile.open(QIODevice::ReadOnly));
    const QByteArray cutBase = baseFile.readAll();
    baseFile.close();
    reply(ownCopy(sales), sales, {{"B2", "150"}, {"C3", "250"}}, false);
    editRun({{QStringLiteral("B2"), QStringLiteral("140")}});
    const QByteArray merged = digest(master_);

    // Killed before the base: the cut's base and the bookings of before the run.
    ASSERT_TRUE(baseFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    baseFile.write(cutBase);
    baseFile.close();
    unbook();
    {
        testsupport::ScopedScriptedUi ui;
        ui->answerMessages({Answer::No});
        run(workbooks::kAcceptChanges);
        EXPECT_EQ(ui->messageTexts(),
                  QStringList{workbooks::kDecidedCellsQuestion.arg(
                      "Sales.xlsx", "Sales", workbooks::kDecidedCellLine.arg("B2", "140", "150", "100"))});
        EXPECT_EQ(digest(master_), merged) << "C3 is in the master already; B2 stays as corrected";
        EXPECT_EQ(state("Sales"), "0|0|0|merged");
    }
    // Killed after the base, before the bookings.
    unbook();
    testsupport::ScopedScriptedUi ui;
    run(workbooks::kAcceptChanges);
    EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
    EXPECT_EQ(digest(master_), merged);
    EXPECT_EQ(state("Sales"), "0|0|0|merged");
}

// A base that cannot be written (its place taken by a folder) leaves the merge in the master, is
// said once, with an errors row for its file; the file is not booked (it waits), and the next
// answer is compared with the base the file had before.
TEST_F(BaseMergeTest, ABaseThatCannotBeWrittenIsSaidOnceAndItsFileWaits) {
    cut();
    const QString sales = userFile("North", "Sales");
    const QString basePath = workbooks::UserFileBasePath(sales);
    QFile baseFile(basePath);
    ASSERT_TRUE(baseFile.open(QIODevice::ReadOnly));
    const QByteArray cutBase = baseFile.readAll();
    baseFile.close();
    ASSERT_TRUE(QFile::remove(basePath));
    ASSERT_TRUE(QDir().mkpath(basePath));
    execute("DELETE FROM Errors");
    const QString own = ownCopy(sales);
    reply(own, sales, {{"B2", "150"}}, false);
    {
        testsupport::ScopedScriptedUi ui;
        // The base in its place cannot be read either: asked about B2, her value taken.
        ui->answerMessages({Answer::Yes});
        ui->acceptUnscriptedMessages();
        run(workbooks::kAcceptChanges);
        EXPECT_EQ(ui->messageTexts().front(),
                  workbooks::kBaseLostQuestion.arg("Sales.xlsx", "Sales",
                                                   workbooks::kBaseLostCellLine.arg("B2", "100", "150")));
        const QStringList told = ui->messageTexts().filter(basePath);
        ASSERT_EQ(told.size(), 1) << ui->messageTexts().join('|').toStdString();
        EXPECT_TRUE(told.front().contains(QStringLiteral("could not be written")))
            << told.front().toStdString();
    }
    EXPECT_EQ(cell(master_, "Sales", "B2"), "150");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Errors WHERE UF_name = 'Sales.xlsx'").toInt(), 1);
    EXPECT_EQ(state("Sales"), "1|0|0|as cut") << "booked without its base";

    // The cut's base back in its place: the next answer is compared with it, B2 found merged.
    ASSERT_TRUE(QDir(basePath).removeRecursively());
    ASSERT_TRUE(baseFile.open(QIODevice::WriteOnly));
    baseFile.write(cutBase);
    baseFile.close();
    reply(own, sales, {{"B4", "333"}}, false);
    testsupport::ScopedScriptedUi ui;
    run(workbooks::kAcceptChanges);
    EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
    EXPECT_EQ(cell(master_, "Sales", "B2"), "150");
    EXPECT_EQ(cell(master_, "Sales", "B4"), "333");
}

// Whatever became of the base of a file whose cut is known -- deleted, cut short, another file's,
// random bytes, a byte flipped, a cut planted into its lineage, an extent no sheet of the master
// holds -- the correction made in the edit review stays by default: every cell where the file
// differs from the master is asked about once, saying why, the user's values go to the errors
// table, and the file has a base again afterwards.
TEST_F(BaseMergeTest, ALostBaseAsksAboutEveryDifferingCellOnce) {
    const auto spoil = [](const QString& path, const std::function<QByteArray(QByteArray)>& change) {
        QFile file(workbooks::UserFileBasePath(path));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray spoilt = change(file.readAll());
        ASSERT_TRUE(file.resize(0));
        file.write(spoilt);
    };
    const struct {
        const char* name;
        std::function<void(const QString& sales, const QString& costs)> lose;
    } cases[] = {
        {"deleted",
         [](const QString& sales, const QString&) { QFile::remove(workbooks::UserFileBasePath(sales)); }},
        {"truncated",
         [&](const QString& sales, const QString&) {
             spoil(sales, [](QByteArray b) { return b.left(b.size() / 2); });
         }},
        {"another user file's",
         [&](const QString& sales, const QString& costs) {
             QFile::remove(workbooks::UserFileBasePath(sales));
             QFile::copy(workbooks::UserFileBasePath(costs), workbooks::UserFileBasePath(sales));
         }},
        {"random bytes",
         [&](const QString& sales, const QString&) {
             spoil(sales, [](QByteArray b) {
                 for (qsizetype i = 0; i < b.size(); ++i)
                     b[i] = char((i * 7919 + 13) & 0xFF);
                 return b;
             });
         }},
        {"a byte flipped",
         [&](const QString& sales, const QString&) {
             spoil(sales, [](QByteArray b) {
                 b[b.size() / 3] = char(b[b.size() / 3] ^ 0x20);
                 return b;
             });
         }},
        {"another file's cut planted",
         [&](const QString& sales, const QString& costs) {
             const QByteArray salesCut =
                 scalar("SELECT Cut_ID FROM UserFileCuts WHERE UFNPath = ?", {sales}).toByteArray();
             const QByteArray costsCut =
                 scalar("SELECT Cut_ID FROM UserFileCuts WHERE UFNPath = ?", {costs}).toByteArray();
             spoil(sales, [&](QByteArray b) { return b.replace(salesCut, costsCut); });
         }},
        {"an extent past its master's",
         [](const QString& sales, const QString&) {
             // Written with the key: what it claims is the last line of defence.
             const QString cutId =
                 scalar("SELECT Cut_ID FROM UserFileCuts WHERE UFNPath = ?", {sales}).toString();
             platform::db::Connection cnn = openMaster();
             workbooks::UpdateUserFileBases(sales, workbooks::BaseKeysOf(cnn),
                                            [&](workbooks::UserFileBases& kept) {
                                                workbooks::UserFileBase* base = kept.find(cutId);
                                                ASSERT_NE(base, nullptr);
                                                base->cells = workbooks::CellTexts(1048576, 16384);
                                                base->given.reset();
                                            });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        execute("DELETE FROM Errors");
        freshMaster();
        cut();
        const QString sales = userFile("North", "Sales");
        const QString own = ownCopy(sales);
        reply(own, sales, {{"B2", "150"}}, false);
        editRun({{QStringLiteral("B2"), QStringLiteral("777")}});
        ASSERT_EQ(cell(master_, "Sales", "B2"), "777");

        c.lose(sales, userFile("South", "Costs"));
        reply(own, sales, {{"C3", "250"}}, false);
        {
            testsupport::ScopedScriptedUi ui;
            ui->acceptUnscriptedMessages();
            run(workbooks::kAcceptChanges);
            EXPECT_EQ(ui->messageTexts(), QStringList{workbooks::kBaseLostQuestion.arg(
                                              "Sales.xlsx", "Sales",
                                              workbooks::kBaseLostCellLine.arg("B2", "777", "150") + u'\n' +
                                                  workbooks::kBaseLostCellLine.arg("C3", "210", "250"))});
        }
        EXPECT_EQ(cell(master_, "Sales", "B2"), "777") << "the correction stays";
        EXPECT_EQ(cell(master_, "Sales", "C3"), "210");
        EXPECT_EQ(rows("SELECT A1Style, MF_Value, Change_Value, Sync_Error FROM Errors ORDER BY A1Style"),
                  (QStringList{"B2|777|150|1", "C3|210|250|1"}));
        EXPECT_EQ(state("Sales"), "0|0|0|merged");

        reply(own, sales, {{"B4", "333"}}, false);
        testsupport::ScopedScriptedUi ui;
        run(workbooks::kAcceptChanges);
        EXPECT_TRUE(ui->asked().empty()) << "asked once: " << ui->messageTexts().join('|').toStdString();
        EXPECT_EQ(cell(master_, "Sales", "B2"), "777");
        EXPECT_EQ(cell(master_, "Sales", "B4"), "333");
    }
}

// The disk that holds the bases is full (a file system of the child process's own over the
// folder of the bases): the run merges into the master and says once, for the whole step, what
// was saved and what waits; the file is not booked. With room again, the next run merges it again
// without a question and without taking anything twice, and at the user's next reply a value the
// administrator typed into the master meanwhile stays.
TEST_F(BaseMergeTest, BasesOnAFullDiskLeaveTheirFilesWaitingWithOneMessage) {
    cut();
    const QString sales = userFile("North", "Sales");
    const QString bases = QFileInfo(workbooks::UserFileBasePath(sales)).absolutePath();
    if (!testsupport::canMountPrivateFileSystem(bases))
        GTEST_SKIP() << "this machine lets no process mount a file system of its own";
    const QString own = ownCopy(sales);
    reply(own, sales, {{"B2", "150"}}, false);
    EXPECT_EXIT(
        {
            if (!testsupport::fillFolderDisk(bases))
                _exit(2);
            testsupport::ScopedScriptedUi ui;
            ui->acceptUnscriptedMessages();
            run(workbooks::kAcceptChanges);
            const QStringList said = ui->messageTexts();
            const bool one =
                said.size() == 1 &&
                said[0].startsWith(QStringLiteral("The update run could not write everything: the disk "
                                                  "is full.\n\nSaved: the master workbooks Budget.xlsx")) &&
                said[0].contains(QStringLiteral("Waiting: the user files Sales.xlsx: "));
            if (!one)
                std::fprintf(stderr, "said: %s\n", qPrintable(said.join(u'|')));
            _exit(one ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(cell(master_, "Sales", "B2"), "150");
    EXPECT_EQ(state("Sales"), "1|0|0|as cut");

    // Room again: the waiting file is merged again, its value found in the master already.
    {
        testsupport::ScopedScriptedUi ui;
        run(workbooks::kAcceptChanges);
        EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
    }
    EXPECT_EQ(state("Sales"), "0|0|0|merged");
    setMasterCell(master_, "C3", "999");
    reply(own, sales, {{"B4", "333"}}, false);
    testsupport::ScopedScriptedUi ui;
    run(workbooks::kAcceptChanges);
    EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
    EXPECT_EQ(cell(master_, "Sales", "B2"), "150");
    EXPECT_EQ(cell(master_, "Sales", "C3"), "999");
    EXPECT_EQ(cell(master_, "Sales", "B4"), "333");
}

// The disk that holds the master workbook (and its user files) is full: the master's own save
// fails, and the run says once what was saved, what waits and what the next run does, instead of
// the generic error; the file is not booked. With room again, the next run merges it.
TEST_F(BaseMergeTest, AMasterThatCannotBeSavedOnAFullDiskIsSaidOnceWithWhatWaits) {
    cut();
    const QString sales = userFile("North", "Sales");
    if (!testsupport::canMountPrivateFileSystem(masters_))
        GTEST_SKIP() << "this machine lets no process mount a file system of its own";
    const QString own = ownCopy(sales);
    reply(own, sales, {{"B2", "150"}}, false);
    const QString before = cell(master_, "Sales", "B2");
    ASSERT_NE(before, "150");
    EXPECT_EXIT(
        {
            if (!testsupport::fillFolderDisk(masters_))
                _exit(2);
            testsupport::ScopedScriptedUi ui;
            ui->acceptUnscriptedMessages();
            run(workbooks::kAcceptChanges);
            const QStringList expected{QStringLiteral(
                "The update run could not write everything: the disk is full.\n\nSaved: nothing.\n"
                "Waiting: the master workbook Budget.xlsx, which could not be saved: none of its "
                "user files was merged.\n\nMake room on the disk; then the next update run merges "
                "them again, without taking any value twice.")};
            if (ui->messageTexts() != expected)
                std::fprintf(stderr, "said: %s\n", qPrintable(ui->messageTexts().join(u'|')));
            _exit(ui->messageTexts() == expected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(cell(master_, "Sales", "B2"), before);
    EXPECT_EQ(state("Sales"), "1|0|0|as cut");

    testsupport::ScopedScriptedUi ui;
    run(workbooks::kAcceptChanges);
    EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
    EXPECT_EQ(cell(master_, "Sales", "B2"), "150");
    EXPECT_EQ(state("Sales"), "0|0|0|merged");
}

// A file cut before bases were kept (before its database had their key) is compared with the
// master, as files always were (its values over whatever the master holds); from its merge on it
// has a base, and a value the administrator types into the master later stays.
TEST_F(BaseMergeTest, AFileWithoutABaseMergesAsBeforeAndHasOneAfterwards) {
    cut();
    const QString sales = userFile("North", "Sales");
    ASSERT_TRUE(QFile::remove(workbooks::UserFileBasePath(sales)));
    execute("UPDATE BaseKeys SET Made_Date = ?",
            {QDateTime::currentDateTimeUtc().addSecs(120).toString(Qt::ISODateWithMs)});
    const QString own = ownCopy(sales);
    setMasterCell(master_, "C3", QStringLiteral("999"));
    reply(own, sales, {{"B2", "150"}}, false);
    {
        testsupport::ScopedScriptedUi ui;
        run(workbooks::kAcceptChanges);
        EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
    }
    EXPECT_EQ(cell(master_, "Sales", "B2"), "150");
    EXPECT_EQ(cell(master_, "Sales", "C3"), "210") << "compared with the master: the file's value goes in";
    EXPECT_TRUE(QFileInfo::exists(workbooks::UserFileBasePath(sales)));

    setMasterCell(master_, "C3", QStringLiteral("888"));
    reply(own, sales, {{"B4", "333"}}, false);
    testsupport::ScopedScriptedUi ui;
    run(workbooks::kAcceptChanges);
    EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
    EXPECT_EQ(cell(master_, "Sales", "C3"), "888");
    EXPECT_EQ(cell(master_, "Sales", "B4"), "333");
}

} // namespace
