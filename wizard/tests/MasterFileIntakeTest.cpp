// Registering master workbooks and listing their sheets, on real database files and on
// workbooks made by openpyxl and LibreOffice: the file dialog and its question, the refusals
// (duplicate, tracked elsewhere), the new row found by its key, chart sheets left out,
// protected sheets and workbooks with their passwords stored scrambled, and the paths that
// delete the new row again (password dialog cancelled, workbook unreadable).
#include "wizard/MasterFileIntake.h"

#include "core/RunGuard.h"
#include "core/frmWait.h"
#include "platform/ui/LoadedWindows.h"
#include "support/WindowScript.h"
#include "wizard/MasterSheetListing.h"
#include "wizard/tests/MasterIntakeFixture.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::Answer;
using platform::ui::Buttons;
using testsupport::ScopedScriptedUi;
using testsupport::WindowScript;
using wizardtest::kCostsPassword;
using wizardtest::kOpenPassword;
using wizardtest::kWritePassword;

// Adds helpers on top of MasterIntakeFixture that build expected rows in the shape sheetRows()
// returns, find a master row's key by file name, and read back a stored sheet password through
// core::DecodeString.
class MasterFileIntake : public wizardtest::MasterIntakeFixture {
protected:
    // Runs after every test, whether it succeeded, was refused or was cancelled, and checks that
    // the password dialog and the wait window were unloaded and the run guard released. A path
    // that leaves any of these behind fails here, after its own checks have passed.
    void TearDown() override {
        EXPECT_EQ(platform::ui::LoadedWindows::find(QStringLiteral("frmEnterWBPwd")), nullptr)
            << "the password dialog is unloaded";
        EXPECT_EQ(core::frmWait::loaded(), nullptr) << "the wait window is unloaded";
        EXPECT_FALSE(core::RunGuard::isRunning());
        MasterIntakeFixture::TearDown();
    }

    // Builds one expected Worksheets row as "sheet|master|budget|key|picked|folder", with the
    // budget always "Plan". The defaults describe an unpicked sheet with no folder, so
    // listed("Sales", 7) gives "Sales|Budget.xlsx|Plan|7|0|-".
    static QString listed(const QString& sheet, qint64 id, const QString& master = "Budget.xlsx",
                          const QString& picked = "0", const QString& folder = "-") {
        return QStringList{sheet, master, "Plan", QString::number(id), picked, folder}.join(u'|');
    }
    // Looks up the key by file name alone. It is only used where a single row has that name.
    static qint64 idOf(const QString& file) {
        return scalar("SELECT ID_MasterFiles FROM MasterFiles WHERE Master_File = ?", {file}).toLongLong();
    }
    // Decoding the stored value and comparing it with the plain password proves the round trip.
    // Tests that read the raw column separately show that it is not stored plain.
    static QString sheetPassword(const QString& sheet) {
        return core::DecodeString(
            scalar("SELECT WS_Password FROM Worksheets WHERE Worksheet_Name = ?", {sheet}).toString());
    }
};

// The scripted text answers are used in order: the path goes to the file dialog, "wrong" to the
// first sheet-password prompt and kCostsPassword to the second. The single Yes answers the add
// question.
TEST_F(MasterFileIntake, AddRegistersTheChosenWorkbookAndListsItsSheets) {
    const QString path = copyBudgetFixture("Budget.xlsx", folder_, "Budget.xlsx");
    ScopedScriptedUi ui;
    ui->answerTexts({path, QStringLiteral("wrong"), kCostsPassword});
    ui->answerMessages({Answer::Yes});
    wizard::AddMasterBudgetFiles();

    // Exactly four asks: the file dialog, the question and two password prompts. A wrong sheet
    // password brings no message of its own, only the prompt again.
    ASSERT_EQ(ui->asked().size(), 4u);
    EXPECT_EQ(ui->asked()[0].kind, "openFile");
    EXPECT_EQ(ui->asked()[0].title, "Find Master Budget Files");
    EXPECT_EQ(ui->asked()[0].filter, "Excel Files (*.xlsx *.xlsm);;All Files (*)");
    EXPECT_EQ(ui->asked()[1].text, "Add - " + path + " to list?");
    EXPECT_EQ(ui->asked()[1].title, "Add Master Budget Files to List");
    EXPECT_EQ(ui->asked()[1].buttons, Buttons::YesNo);
    for (int i : {2, 3}) {
        EXPECT_EQ(ui->asked()[i].kind, "input") << "a wrong sheet password asks again";
        EXPECT_EQ(ui->asked()[i].text, "Costs is protected.  To add it to Lumivane, enter the Password or "
                                       "unprotect it.");
        EXPECT_EQ(ui->asked()[i].title, "Provide worksheet password");
    }

    // The new master row has no templates, Folder_Name "Master", Drive "/", the chosen folder as
    // Path, budget Plan, MFPwdsSet 0 because the workbook is not encrypted, and a Process_Date.
    // The placeholder row is excluded from this query.
    EXPECT_EQ(rows("SELECT Master_File, Templates, Folder_Name, Drive, Path, Budget_Name, MFPwdsSet, "
                   "Process_Date IS NOT NULL FROM MasterFiles WHERE Master_File <> '<Dummy record>'"),
              QStringList{"Budget.xlsx|0|Master|/|" + folder_ + "|Plan|0|1"});
    const qint64 id = idOf("Budget.xlsx");
    EXPECT_EQ(sheetRows(), (QStringList{listed("Sales", id), listed("Costs", id), listed("Rates", id),
                                        listed("Summary", id)}));
    EXPECT_EQ(sheetPassword("Costs"), kCostsPassword);
    EXPECT_NE(scalar("SELECT WS_Password FROM Worksheets WHERE Worksheet_Name = 'Costs'").toString(),
              kCostsPassword)
        << "stored scrambled";
    // An unprotected sheet leaves WS_Password NULL, not an empty string.
    EXPECT_TRUE(scalar("SELECT WS_Password FROM Worksheets WHERE Worksheet_Name = 'Sales'").isNull());
}

// Answering No to the add question reopens the file dialog. That second dialog is then either
// cancelled or given a path that does not exist, and in both cases nothing is stored and no
// message follows the three asks.
TEST_F(MasterFileIntake, NoAsksAgainAndCancelOrAMissingFileEndsWithoutAWord) {
    const QString path = makeWorkbook(folder_ + "/Budget.xlsx", plainSheets({"Sales"}));
    struct Case {
        const char* name;
        std::optional<QString> secondChoice;
    };
    // A secondChoice of std::nullopt stands for cancelling the file dialog.
    for (const Case& c : {Case{"cancelled", std::nullopt}, Case{"no such file", folder_ + "/Typed.xlsx"}}) {
        SCOPED_TRACE(c.name);
        ScopedScriptedUi ui;
        ui->answerTexts({path, c.secondChoice});
        ui->answerMessages({Answer::No});
        wizard::AddMasterBudgetFiles();
        ASSERT_EQ(ui->asked().size(), 3u);
        EXPECT_EQ(ui->asked()[2].kind, "openFile") << "No opens the dialog again";
        EXPECT_TRUE(masterRows().isEmpty());
        EXPECT_TRUE(sheetRows().isEmpty());
    }
}

// The duplicate check ignores case in both the file name and the budget ("BUDGET.XLSX", "plan")
// even across folders. The same folder with a trailing "/" counts as the folder being tracked by
// the other budget. Only a different budget combined with a different folder is accepted.
TEST_F(MasterFileIntake, RefusesADuplicateNameAndAFileTrackedByAnotherBudget) {
    const QString path = makeWorkbook(folder_ + "/Budget.xlsx", plainSheets({"Sales"}));
    const QString elsewhere = testsupport::freshDir("elsewhere");
    struct Case {
        const char* name;
        QString file, folder, budget;
        QString message; // "" = accepted
    };
    const Case cases[] = {
        {"same name from another folder", "BUDGET.XLSX", elsewhere, "plan",
         "This is a duplicate master file."},
        {"tracked by another budget", "Budget.xlsx", folder_ + "/", "Other",
         "This workbook is being tracked in the budget named Other.  You cannot add it here."},
        {"same name in another budget and folder", "Budget.xlsx", elsewhere, "Other", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty tables, placeholder rows included, so the one row
        // addMasterRow seeds is the only possible conflict.
        execute("DELETE FROM MasterFiles");
        execute("DELETE FROM Worksheets");
        addMasterRow(c.file, c.folder, c.budget);
        ScopedScriptedUi ui;
        ui->answerTexts({path});
        ui->answerMessages({Answer::Yes});
        wizard::AddMasterBudgetFiles();
        if (c.message.isEmpty()) {
            EXPECT_EQ(ui->messageTexts(), QStringList{"Add - " + path + " to list?"});
            // On acceptance both rows remain. The new row is found by its budget because the file
            // name is shared with the seeded row.
            EXPECT_EQ(masterRows(), (QStringList{"Budget.xlsx|" + c.budget, "Budget.xlsx|Plan"}));
            const qint64 id =
                scalar("SELECT ID_MasterFiles FROM MasterFiles WHERE Budget_Name = 'Plan'").toLongLong();
            EXPECT_EQ(sheetRows(), QStringList{listed("Sales", id)});
        } else {
            EXPECT_EQ(ui->messageTexts(), (QStringList{"Add - " + path + " to list?", c.message}));
            // The refusal is the last thing asked, and it carries the application title.
            EXPECT_EQ(ui->asked().back().title, "Lumivane");
            EXPECT_EQ(masterRows(), QStringList{c.file + u'|' + c.budget}) << "nothing added";
            EXPECT_TRUE(sheetRows().isEmpty());
        }
    }
}

// A workbook whose name another master workbook of the budget contains is a workbook of its own.
TEST_F(MasterFileIntake, BudgetBesideNewBudgetEachListsItsOwnSheets) {
    // "NewBudget.xlsx" ends with "Budget.xlsx", so matching by substring would mix the two
    // workbooks. Each must list only its own two sheets.
    const QString newBudget = makeWorkbook(folder_ + "/NewBudget.xlsx", plainSheets({"North", "South"}));
    const QString budget = makeWorkbook(folder_ + "/Budget.xlsx", plainSheets({"East", "West"}));
    for (const QString& path : {newBudget, budget}) {
        ScopedScriptedUi ui;
        ui->answerTexts({path});
        ui->answerMessages({Answer::Yes});
        wizard::AddMasterBudgetFiles();
        EXPECT_EQ(ui->messageTexts().size(), 1) << "only the question";
    }
    const qint64 newId = idOf("NewBudget.xlsx");
    const qint64 id = idOf("Budget.xlsx");
    EXPECT_EQ(sheetRows(),
              (QStringList{listed("North", newId, "NewBudget.xlsx"), listed("South", newId, "NewBudget.xlsx"),
                           listed("East", id), listed("West", id)}));

    // Listing by name again finds its one row and adds nothing new.
    ScopedScriptedUi ui;
    // The lower-case name still finds the single Budget.xlsx row. Its sheets are already listed,
    // so nothing is asked and no row is duplicated.
    wizard::LoadMasterWorkbookSheets(QStringLiteral("budget.xlsx"), false);
    EXPECT_TRUE(ui->asked().empty());
    EXPECT_EQ(sheetRows().size(), 4);
}

TEST_F(MasterFileIntake, ChartSheetsAreNotListedAndSheetsProtectedWithoutPasswordNeedNone) {
    // Covers a sheet protected with an empty password, a chart sheet and a hidden sheet next to a
    // plain one. The chart sheet is left out, the hidden sheet is listed, and the locked sheet is
    // listed without a prompt.
    const QString path =
        makeWorkbook(folder_ + "/Budget.xlsx", QJsonArray{QJsonObject{{"name", "Input"}},
                                                          QJsonObject{{"name", "Locked"}, {"protect", ""}},
                                                          QJsonObject{{"name", "Chart"}, {"chart", true}},
                                                          QJsonObject{{"name", "Hidden"}, {"hidden", true}}});
    const qint64 id = addMasterRow("Budget.xlsx", folder_);
    // Listing works in the context budget Plan only, so every listed row carries the key of the
    // first row.
    addMasterRow("Budget.xlsx", folder_, "Other"); // the same workbook in another budget stays unlisted
    ScopedScriptedUi ui;
    wizard::LoadMasterWorkbookSheets(QStringLiteral("Budget.xlsx"), false);
    EXPECT_TRUE(ui->asked().empty());
    EXPECT_EQ(sheetRows(), (QStringList{listed("Input", id), listed("Locked", id), listed("Hidden", id)}));
    // Protection with an empty password stores no password at all.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Worksheets WHERE WS_Password IS NOT NULL").toInt(), 0);
    EXPECT_EQ(
        scalar("SELECT Process_Date IS NOT NULL FROM MasterFiles WHERE ID_MasterFiles = ?", {id}).toInt(), 1);
}

// A protected sheet whose prompt is cancelled or answered empty is skipped while the open sheet is
// still listed. In automatic mode the given password lists both sheets as picked, with
// LumiWizardFiles only on Open.
TEST_F(MasterFileIntake, ProtectedSheetTakesItsPasswordOrIsSkipped) {
    makeWorkbook(folder_ + "/Budget.xlsx", QJsonArray{QJsonObject{{"name", "Open"}},
                                                      QJsonObject{{"name", "Costs"}, {"protect", "costs"}}});
    struct Case {
        const char* name;
        bool automatic;
        std::optional<QString> answer;
        // Holds "%1" in place of the key, because each case empties the tables and the key is only
        // known after addMasterRow.
        QStringList rows; // with the key in place of %1
    };
    const Case cases[] = {
        {"cancelled", false, std::nullopt, {"Open|Budget.xlsx|Plan|%1|0|-"}},
        {"empty answer", false, QString(), {"Open|Budget.xlsx|Plan|%1|0|-"}},
        {"automatic with the password",
         true,
         kCostsPassword,
         {"Open|Budget.xlsx|Plan|%1|1|LumiWizardFiles", "Costs|Budget.xlsx|Plan|%1|1|-"}},
    };
    // The tables are emptied per case so each case lists the workbook from scratch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execute("DELETE FROM MasterFiles");
        execute("DELETE FROM Worksheets");
        const qint64 id = addMasterRow("Budget.xlsx", folder_);
        ScopedScriptedUi ui;
        ui->answerTexts({c.answer});
        wizard::LoadMasterWorkbookSheets(QStringLiteral("Budget.xlsx"), c.automatic);
        // Each case asks exactly once. An empty or cancelled answer is not asked again, unlike the
        // wrong password in the add test.
        EXPECT_EQ(ui->asked().size(), 1u);
        QStringList expected;
        for (const QString& row : c.rows)
            expected << row.arg(id);
        EXPECT_EQ(sheetRows(), expected);
        // The stored password is checked only when a non-empty one was given.
        if (c.answer && !c.answer->isEmpty()) {
            EXPECT_EQ(sheetPassword("Costs"), kCostsPassword);
        }
    }
}

// The LibreOffice-made workbook with a file-open and a write password: OK with one box empty
// keeps the dialog, a wrong password of either kind is told and asked again, the right ones are
// stored scrambled. An answer left over from an earlier dialog does not answer this one.
TEST_F(MasterFileIntake, EncryptedWorkbookStoresBothPasswordsScrambled) {
    copyBudgetFixture("Encrypted.xlsx", folder_, "Budget.xlsx");
    const qint64 id = addMasterRow("Budget.xlsx", folder_);
    // Set to true beforehand. Both option flags must be false at the end, so a leftover cancel
    // flag neither ends the dialog nor survives it.
    core::gOptions->CancelPwd = true;
    WindowScript script;
    const QString dialog = QStringLiteral("frmEnterWBPwd");
    // Each step: the file-open and write boxes as typed before OK.
    const std::pair<QString, QString> steps[] = {{kOpenPassword, QString()},
                                                 {QStringLiteral("not it"), kWritePassword},
                                                 {kOpenPassword, QStringLiteral("not it")},
                                                 {kOpenPassword, kWritePassword}};
    // Step one leaves the write box empty and produces no message. Steps two and three each give
    // one wrong password. Step four gives both right ones.
    for (const auto& [open, write] : steps) {
        script.then(dialog, [open, write](QWidget& w) {
            testsupport::type(w, "tbxFOPwd", open);
            testsupport::type(w, "tbxWritePwd", write);
            testsupport::click(w, "cmdOK");
        });
    }
    ScopedScriptedUi ui;
    // This answer goes to the Costs protection prompt once the workbook is open.
    ui->answerTexts({kCostsPassword});
    wizard::LoadMasterWorkbookSheets(QStringLiteral("Budget.xlsx"), false);

    // Shows that all four scripted steps were used.
    EXPECT_TRUE(script.done());
    // Two messages for steps two and three. The empty box in step one keeps the dialog without any
    // message.
    EXPECT_EQ(ui->messageTexts(),
              QStringList(2, "The passwords do not open the workbook 'Budget.xlsx'. Enter them again."))
        << "a wrong file-open password and a wrong write password are each told";
    // Reads one column of this master row as text.
    const auto stored = [id](const char* column) {
        return scalar(QStringLiteral("SELECT %1 FROM MasterFiles WHERE ID_MasterFiles = ?").arg(column), {id})
            .toString();
    };
    EXPECT_NE(stored("WBOpen_Password"), kOpenPassword);
    EXPECT_EQ(core::DecodeString(stored("WBOpen_Password")), kOpenPassword);
    EXPECT_EQ(core::DecodeString(stored("WBWrite_Password")), kWritePassword);
    // The flag is read back as the text "1".
    EXPECT_EQ(stored("MFPwdsSet"), "1");
    EXPECT_EQ(sheetRows(), (QStringList{listed("Sales", id), listed("Costs", id), listed("Rates", id),
                                        listed("Summary", id)}));
    EXPECT_FALSE(core::gOptions->SetPwd);
    EXPECT_FALSE(core::gOptions->CancelPwd);
}

// Cancel and the close box of the password dialog both take the workbook back out.
TEST_F(MasterFileIntake, CancelledPasswordDialogLeavesNoRows) {
    copyBudgetFixture("Encrypted.xlsx", folder_, "Budget.xlsx");
    // Each pass adds its row again, because the pass before deleted it.
    for (const char* how : {"cmdCancel", "close box"}) {
        SCOPED_TRACE(how);
        const qint64 id = addMasterRow("Budget.xlsx", folder_);
        // If a leftover SetPwd were taken as OK, the row would survive and the checks below would
        // fail.
        core::gOptions->SetPwd = true; // left over: must not count as OK
        WindowScript script;
        script.then(QStringLiteral("frmEnterWBPwd"), [how](QWidget& w) {
            if (QLatin1String(how) == QLatin1String("cmdCancel"))
                testsupport::click(w, "cmdCancel");
            else
                w.close();
        });
        ScopedScriptedUi ui;
        // Loads by key rather than by name.
        wizard::LoadMasterWorkbookSheetsOfRow(id, false);
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(ui->asked().empty());
        EXPECT_TRUE(masterRows().isEmpty());
        EXPECT_TRUE(sheetRows().isEmpty());
    }
}

// Each unreadable file is refused after the add question with a message naming the file and a
// reason, and it leaves no rows behind.
TEST_F(MasterFileIntake, UnreadableWorkbookIsTakenOutAndToldWhy) {
    struct Case {
        const char* fixture;
        QString as;
        QString reason;
    };
    const Case cases[] = {
        {"damaged-zip.xlsx", "Budget.xlsx", "damaged"},
        {"not-a-workbook.xlsx", "Budget.xlsx", "is not a workbook"},
        {"legacy.xls", "Budget.xls", "save it as .xlsx first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString path = sheettest::copyOfFixture(QString::fromLatin1(c.fixture), c.as);
        ScopedScriptedUi ui;
        ui->answerTexts({path});
        ui->answerMessages({Answer::Yes});
        wizard::AddMasterBudgetFiles();
        const QStringList told = ui->messageTexts();
        // Two messages: the add question, then the reason.
        ASSERT_EQ(told.size(), 2);
        EXPECT_TRUE(told[1].startsWith("The workbook '" + c.as +
                                       "' cannot be opened and was not added to the "
                                       "budget. "))
            << told[1].toStdString();
        EXPECT_TRUE(told[1].contains(c.reason)) << told[1].toStdString();
        EXPECT_TRUE(masterRows().isEmpty());
        EXPECT_TRUE(sheetRows().isEmpty());
    }
}

// Second.xlsx's "SALES" clashes, ignoring case, with First.xlsx's "Sales" in the same budget, so
// it is refused with a message. "Rates" is accepted even though budget Other already has a sheet
// of that name, so only the budget's own masters are compared.
TEST_F(MasterFileIntake, SheetNameOfAnotherMasterOfTheBudgetIsRefused) {
    makeWorkbook(folder_ + "/First.xlsx", plainSheets({"Sales", "Costs"}));
    makeWorkbook(folder_ + "/Second.xlsx", plainSheets({"SALES", "Rates"}));
    // Seeds a row with no MasterFiles_ID, which shows as "-" in the key column of the expected
    // rows.
    execute("INSERT INTO Worksheets (Worksheet_Name, Master_File, Budget_Name) VALUES ('Rates', 'X.xlsx', "
            "'Other')");
    const qint64 first = addMasterRow("First.xlsx", folder_);
    const qint64 second = addMasterRow("Second.xlsx", folder_);
    ScopedScriptedUi ui;
    wizard::LoadMasterWorkbookSheets(QStringLiteral("First.xlsx"), false);
    wizard::LoadMasterWorkbookSheets(QStringLiteral("Second.xlsx"), false);
    EXPECT_EQ(ui->messageTexts(), QStringList{"Worksheet 'SALES' from 'Second.xlsx' duplicates a worksheet "
                                              "name from 'First.xlsx' and can't be entered"});
    EXPECT_EQ(ui->asked().front().title, "Lumivane");
    EXPECT_EQ(sheetRows(),
              (QStringList{"Rates|X.xlsx|Other|-|0|-", listed("Sales", first, "First.xlsx"),
                           listed("Costs", first, "First.xlsx"), listed("Rates", second, "Second.xlsx")}));
}

// A Worksheets table without even its placeholder row takes the new rows; a second listing adds
// only what is new.
TEST_F(MasterFileIntake, EmptyTableTakesTheRowsAndListingAgainAddsOnlyNewSheets) {
    // Removes even the placeholder row, so the first listing inserts into a truly empty table.
    execute("DELETE FROM Worksheets");
    const QString path = makeWorkbook(folder_ + "/Budget.xlsx", plainSheets({"Sales", "Costs"}));
    const qint64 id = addMasterRow("Budget.xlsx", folder_);
    ScopedScriptedUi ui;
    wizard::LoadMasterWorkbookSheets(QStringLiteral("Budget.xlsx"), false);
    EXPECT_EQ(sheetRows(), (QStringList{listed("Sales", id), listed("Costs", id)}));

    // Picking Sales by hand and then adding Rates to the workbook shows that the second listing
    // keeps the existing rows as they are. Only Rates is added, picked and given LumiWizardFiles
    // by the automatic run.
    execute("UPDATE Worksheets SET Select_By_User = 1 WHERE Worksheet_Name = 'Sales'");
    makeWorkbook(path, plainSheets({"Sales", "Costs", "Rates"}));
    wizard::LoadMasterWorkbookSheets(QStringLiteral("Budget.xlsx"), true);
    EXPECT_TRUE(ui->asked().empty());
    EXPECT_EQ(sheetRows(), (QStringList{listed("Sales", id, "Budget.xlsx", "1"), listed("Costs", id),
                                        listed("Rates", id, "Budget.xlsx", "1", "LumiWizardFiles")}));
}

// The placeholder name, matched ignoring case, does nothing and asks nothing. Budget.xlsx exists
// only in budget "Plan 2", and "NewBudget.xlsx" merely contains the name, so a row must match the
// context exactly.
TEST_F(MasterFileIntake, ListingByNameNeedsExactlyOneRowOfTheContext) {
    makeWorkbook(folder_ + "/Budget.xlsx", plainSheets({"Sales"}));
    addMasterRow("NewBudget.xlsx", folder_);
    addMasterRow("Budget.xlsx", folder_, "Plan 2");
    ScopedScriptedUi ui;
    wizard::LoadMasterWorkbookSheets(QStringLiteral("<dummy RECORD>"), false);
    EXPECT_TRUE(ui->asked().empty());
    wizard::LoadMasterWorkbookSheets(QStringLiteral("Budget.xlsx"), false);
    EXPECT_EQ(ui->messageTexts(), QStringList{"The query didn't find the master file."});
    EXPECT_TRUE(sheetRows().isEmpty());
}

// Stamping by name ignores case but touches only the context's row of that exact name. The
// NewBudget.xlsx row and the Plan 2 row keep a NULL date.
TEST_F(MasterFileIntake, StampSetsTheDateOfTheContextsRowOfThatNameOnly) {
    const qint64 mine = addMasterRow("Budget.xlsx", folder_);
    addMasterRow("NewBudget.xlsx", folder_);
    addMasterRow("Budget.xlsx", folder_, "Plan 2");
    ScopedScriptedUi ui;
    wizard::StampMasterFileProcessDate(QStringLiteral("BUDGET.xlsx"));
    EXPECT_EQ(rows("SELECT ID_MasterFiles FROM MasterFiles WHERE Process_Date IS NOT NULL"),
              QStringList{QString::number(mine)});
    EXPECT_TRUE(ui->asked().empty());
}

// The token's scope ends before the checks, so the refusal is tested while the run is held, and
// TearDown later finds the guard released.
TEST_F(MasterFileIntake, AddIsRefusedWhileARunIsUnderWay) {
    ScopedScriptedUi ui;
    {
        const core::RunGuard::Token run;
        wizard::AddMasterBudgetFiles();
    }
    EXPECT_EQ(ui->messageTexts(),
              QStringList{core::RunGuard::refusalOf("Lumidesk", core::RunGuard::kUnnamedRun)});
    EXPECT_TRUE(masterRows().isEmpty());
}

} // namespace
