// The Run Budget dialog in the add-in, started on a program's Application with the scripted
// dialog service answering, on a master workbook LibreOffice made and a user file LibreOffice
// edited: the update run into the open master (accept with Save Master File, preview, a file
// saved again unchanged, a corrupted formula, rows and columns moved, the sheets of Lumidesk's
// moved-line tests), the dialog's messages, tabs and send grid, the File tab's views, and the
// add-in's configuration window.
#include "RunBudgetFixture.h"
#include "admin/frmConfigure.h"
#include "core/ReadOnlyDatabase.h"
#include "lumicell/buildbudget/frmBuild.h"
#include "mail/SendMailPanel.h"
#include "mail/frmVersions.h"
#include "platform/ui/ComboList.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditGrid.h"
#include "platform/ui/Twips.h"
#include "support/GridColumns.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestEnvironment.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/CellComparison.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/cUpdate.h"
#include "workbooks/tests/helpers/EditedLayouts.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

namespace {

using lumicelltest::RunBudgetFixture;
using lumicelltest::writeSetting;
using platform::sys::kAddInApplication;
using platform::ui::Answer;

class RunBudgetTest : public RunBudgetFixture {
protected:
    // The Update tab's OK in a change mode, with Save Master File as given.
    void update(lumicell::frmRun& form, const QString& mode, bool save = true) {
        form.SSTab1()->setCurrentIndex(lumicell::frmRun::kUpdateTab);
        form.chkSave()->setChecked(save);
        form.chkSave_Click();
        form.cbxChgeDataMode()->setText(mode);
        ui_->clear();
        form.cmdOK()->click();
    }

    static QStringList rowsOf(const platform::ui::DataGrid& grid) {
        QStringList rows;
        for (int row = 0; row < grid.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < grid.columnCount(); ++column)
                cells << grid.cellText(row, column);
            rows << cells.join(u'|');
        }
        return rows;
    }
};

TEST_F(RunBudgetTest, UpdateWithoutABudgetContextAsksForOne) {
    buildBudget();
    lumicell::frmRun& form = openDialog();
    lumicell::gOptions()->BudgetNameContext.clear();
    update(form, workbooks::kAcceptChanges);
    ASSERT_EQ(ui_->messageTexts(), QStringList{"Set the Budget Context."});
    EXPECT_EQ(ui_->asked()[0].title, u"LumivaneXL");
}

TEST_F(RunBudgetTest, AcceptWithSaveMasterFileWritesTheOpenMasterSavesAndStampsIt) {
    buildBudget();
    returnWithLibreOffice({{"B3", "12"}});
    lumicell::frmRun& form = openDialog();
    ASSERT_EQ(lumicell::gOptions()->BudgetNameContext, u"Plan");
    EXPECT_EQ(rowsOf(*form.dtViewBS()), QStringList{"Sales.xlsx|Ann|1||1||0"})
        << "returned, waiting; never mailed, no due date: those cells empty";
    update(form, workbooks::kAcceptChanges);
    EXPECT_TRUE(ui_->asked().empty()) << ui_->messageTexts().join('|').toStdString();
    EXPECT_EQ(master()->sheet(QStringLiteral("Sales")).value({3, 2}).toText(), "12");
    EXPECT_EQ(cellOnDisk("B3"), "12") << "saved: the master read again has the value";
    EXPECT_EQ(platform::db::parseDateTime(
                  scalar("SELECT MF_Modified_Date FROM MasterFiles WHERE ID_MasterFiles = 11").toString()),
              platform::sys::GetFileModifiedText(master_));
    EXPECT_EQ(state(), "0|0|merged");
    EXPECT_EQ(rowsOf(*form.dtViewBS()), QStringList{"Sales.xlsx|Ann|1||0||0"}) << "the grid shows the merge";
    EXPECT_EQ(form.lblStatus()->text(), u"1 user file merged into 1 master file");
    EXPECT_TRUE(app_.screenUpdating() && app_.displayAlerts());
    EXPECT_FALSE(lumicell::gOptions()->OKUMFClicked);
}

// The dialog follows what changed while it is open: after the master's first merge its caption
// names when the master was updated, and a sheet let go and picked again in Build Budget leaves
// the Update list and comes back to it at once.
TEST_F(RunBudgetTest, TheCaptionAndTheUpdateListFollowWhatChanged) {
    buildBudget();
    returnWithLibreOffice({{"B3", "12"}});
    lumicell::frmRun& form = openDialog();
    EXPECT_TRUE(lumicell::gOptions()->LastUpdate.isEmpty()) << "never merged before";
    update(form, workbooks::kAcceptChanges);
    const QString updated = lumicell::gOptions()->LastUpdate;
    EXPECT_FALSE(updated.isEmpty());
    EXPECT_EQ(form.windowTitle(),
              QStringLiteral("Run Budget - Update Workbook [Context: Plan] [Updated: ") + updated + u']');

    lumicelltest::writeSetting(kAddInApplication, "Runtime", "DataRadioBtn", QStringLiteral("1"));
    ui_->acceptUnscriptedMessages();
    lumicell::BuildBudget();
    lumicell::frmBuild* build = lumicell::frmBuild::loaded();
    ASSERT_NE(build, nullptr);
    platform::ui::EditGrid& sheets = *build->dtCUF();
    int sales = -1;
    for (int row = 0; row < sheets.rowCount(); ++row)
        sales = sheets.cellText(row, lumicell::frmBuild::kCufSheet) == u"Sales" ? row : sales;
    ASSERT_GE(sales, 0);
    const auto updateList = [&form] {
        QStringList sheetNames;
        for (int row = 0; row < form.dtUMW()->rowCount(); ++row)
            sheetNames << form.dtUMW()->cellText(row, 1);
        return sheetNames;
    };
    ASSERT_EQ(updateList(), QStringList{"Sales"});
    sheets.editCell(sales, lumicell::frmBuild::kCufSelect, false);
    EXPECT_EQ(updateList(), QStringList()) << "let go";
    sheets.editCell(sales, lumicell::frmBuild::kCufSelect, true);
    EXPECT_EQ(updateList(), QStringList{"Sales"}) << "picked again";
    build->close();
}

TEST_F(RunBudgetTest, PreviewShowsTheChangeAndLeavesTheFileByteForByte) {
    buildBudget();
    returnWithLibreOffice({{"B3", "12"}});
    const QByteArray before = digest(master_);
    lumicell::frmRun& form = openDialog();
    QStringList shown;
    continueEveryReview([&](core::frmWait& wait) {
        for (int row = 0; row < wait.dtChangedData()->rowCount(); ++row)
            shown << wait.dtChangedData()->cellText(row, 0) + u'|' + wait.dtChangedData()->cellText(row, 1) +
                         u'|' + wait.dtChangedData()->cellText(row, 3);
    });
    update(form, workbooks::kPreviewChanges);
    EXPECT_EQ(shown, QStringList{"B3|10|12"});
    EXPECT_EQ(digest(master_), before);
    EXPECT_EQ(master()->sheet(QStringLiteral("Sales")).value({3, 2}).toText(), "10");
    EXPECT_EQ(state(), "1|0|waiting");
    EXPECT_EQ(form.lblStatus()->text(), u"1 user file compared; nothing written (Preview changes)");
}

TEST_F(RunBudgetTest, AFileSavedAgainUnchangedByLibreOfficeIsNoChange) {
    buildBudget();
    returnWithLibreOffice({});
    const QByteArray before = digest(master_);
    lumicell::frmRun& form = openDialog();
    update(form, workbooks::kAcceptChanges);
    EXPECT_TRUE(ui_->asked().empty()) << ui_->messageTexts().join('|').toStdString();
    EXPECT_EQ(digest(master_), before) << "nothing to write, nothing saved";
    EXPECT_EQ(state(), "0|0|merged");
}

TEST_F(RunBudgetTest, ACorruptedFormulaIsLoggedAndAskedAndNothingIsWritten) {
    buildBudget();
    returnWithLibreOffice({{"B3", "12"}, {"D4", "5"}});
    const QByteArray before = digest(master_);
    lumicell::frmRun& form = openDialog();
    ui_->answerMessages({Answer::Yes});
    update(form, workbooks::kAcceptChanges);
    ASSERT_EQ(
        ui_->messageTexts(),
        QStringList{"The User file [Sales.xlsx] has a corrupted formula at [D4]. \r\n"
                    " Repair or replace this User File.  Do you want to continue updating?\r\n"
                    " The formula =SUM(D1:D3) of the master workbook was replaced by the value 5 in the User "
                    "file."})
        << ui_->messageTexts().join('|').toStdString();
    EXPECT_EQ(ui_->asked()[0].title, u"LumivaneXL");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Errors WHERE Corrupt_Error = 1 AND A1Style = 'D4' AND "
                     "UF_name = 'Sales.xlsx'")
                  .toInt(),
              1);
    const platform::sheet::Worksheet& sheet = master()->sheet(QStringLiteral("Sales"));
    EXPECT_EQ(sheet.value({3, 2}).toText(), "10") << "the change before it is not written either";
    EXPECT_EQ(sheet.formula({4, 4}), "=SUM(D1:D3)");
    EXPECT_EQ(digest(master_), before);
    EXPECT_EQ(state(), "1|1|waiting");
}

// Rows and columns the user moved with LibreOffice, with the base kept beside the file and
// without it: the add-in's run refuses the file whole, saying what was seen, with an errors row;
// a row and a column moved together on this sheet, whose rows no cell names, are refused or asked
// about. Either way the open master is not written nor saved, and the file waits. Every question
// is answered by Enter.
struct MovedCase {
    const char* name;
    const char* edit; // lo_cells.py's operations on the user file
    const char* seen; // nullptr: refused or asked about
    bool withBase;
};

class RunBudgetMovedTest : public RunBudgetTest, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(RunBudgetMovedTest, AFileWhoseLinesMovedIsNotMergedAndWaits) {
    const MovedCase& c = GetParam();
    buildBudget();
    sheettest::runPythonFile(testsupport::fixturePath(QStringLiteral("lo_cells.py")),
                             {QStringLiteral("edit"), userFile_, QString::fromLatin1(c.edit)});
    returnedNow();
    if (!c.withBase) {
        ASSERT_TRUE(QFile::remove(workbooks::UserFileBasePath(userFile_)));
    }
    const QByteArray before = digest(master_);
    lumicell::frmRun& form = openDialog();
    ui_->acceptUnscriptedMessages();
    update(form, workbooks::kAcceptChanges);
    ASSERT_EQ(ui_->messageTexts().size(), 1) << ui_->messageTexts().join('|').toStdString();
    const QString said = ui_->messageTexts().front();
    const bool refused = said.contains(workbooks::kNotMergedText.arg(userFile_));
    if (c.seen)
        EXPECT_TRUE(said.contains(
            workbooks::kNotMergedText.arg(userFile_) +
            workbooks::kMovedLinesText.arg(QString::fromLatin1(c.seen), QStringLiteral("Sales.xlsx"))))
            << said.toStdString();
    else
        EXPECT_TRUE(refused || workbookstest::AsksAboutUncertainLines(ui_->asked().front(),
                                                                      QStringLiteral("Sales.xlsx")))
            << said.toStdString();
    EXPECT_EQ(master()->sheet(QStringLiteral("Sales")).value({3, 2}).toText(), "10");
    EXPECT_EQ(master()->sheet(QStringLiteral("Sales")).formula({4, 4}), "=SUM(D1:D3)");
    EXPECT_EQ(digest(master_), before);
    const QString now = state();
    EXPECT_TRUE(now.startsWith(u"1|") && now.endsWith(u"|waiting"))
        << "the file waits, flagged for the next run: " << now.toStdString();
    if (refused) {
        EXPECT_EQ(now, "1|1|waiting");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM Errors WHERE UFPassArrayFailed = 1 AND UF_name = 'Sales.xlsx'")
                      .toInt(),
                  1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, RunBudgetMovedTest,
    ::testing::Values(
        MovedCase{"RowInsertedWithBase", R"([["insert-rows", 1, 2, 1], [1, "B2", "5"]])",
                  "a row was inserted at row 2", true},
        MovedCase{"RowInsertedWithoutBase", R"([["insert-rows", 1, 2, 1], [1, "B2", "5"]])",
                  "a row was inserted at row 2", false},
        MovedCase{"RowDeletedWithBase", R"([["delete-rows", 1, 2, 1]])", "a row was deleted at row 2", true},
        // The master's column C is empty: a column inserted there, or beside it at D, reads the
        // same, the note typed into one of the two empty columns; the first column out of place is D.
        MovedCase{"ColumnInsertedWithoutBase", R"([["insert-columns", 1, 3, 1], [1, "C1", "Note"]])",
                  "a column was inserted at column D", false},
        MovedCase{"RowAndColumnDeletedWithBase", R"([["delete-rows", 1, 3, 1], ["delete-columns", 1, 3, 1]])",
                  nullptr, true},
        MovedCase{
            "RowAndColumnInsertedWithoutBase",
            R"([["insert-rows", 1, 2, 1], ["insert-columns", 1, 2, 1], [1, "B2", "5"], [1, "C3", "7"]])",
            nullptr, false},
        MovedCase{"RowDeletedColumnInsertedWithBase",
                  R"([["delete-rows", 1, 2, 1], ["insert-columns", 1, 3, 1], [1, "C1", "Q2"]])", nullptr,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// The sheets of Lumidesk's moved-line tests (workbooks/tests/helpers/EditedLayouts.h) in the
// master, each cut into its user file (whole, or values only) and edited by its user with
// LibreOffice, with the base kept beside the file and without it: the add-in's run refuses, asks
// about or merges each file as Lumidesk's does, read from the master on disk afterwards. Every
// question is answered by Enter.
class RunBudgetLayoutsTest : public RunBudgetTest,
                             public ::testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    QString teamFile(const char* sheet) const {
        return masters_ + QStringLiteral("/Team/") + QString::fromLatin1(sheet) + QStringLiteral(".xlsx");
    }
};

TEST_P(RunBudgetLayoutsTest, EachEditedSheetIsRefusedAskedAboutOrMergedExactly) {
    const auto [valuesOnly, withBase] = GetParam();
    const std::vector<workbookstest::EditedLayout>& layouts = workbookstest::EditedLayouts();
    workbookstest::WriteLayoutsMaster(master_);
    QStringList sheets;
    std::map<std::string, QString> before;
    for (const workbookstest::EditedLayout& layout : layouts) {
        sheets << QString::fromLatin1(layout.sheet);
        before[layout.sheet] = workbookstest::SheetTextsOnDisk(master_, sheets.back());
    }
    buildBudget({QStringLiteral("Plan"), 11, masters_, QStringLiteral("Budget.xlsx"), sheets.front(),
                 QStringLiteral("Team"), QStringLiteral("Ann"), sheets.mid(1), valuesOnly});
    workbookstest::EditLayoutsWithLibreOffice([this](const char* sheet) { return teamFile(sheet); });
    for (const workbookstest::EditedLayout& layout : layouts) {
        returnedNow(teamFile(layout.sheet), QString::fromLatin1(layout.sheet));
        if (!withBase) {
            ASSERT_TRUE(QFile::remove(workbooks::UserFileBasePath(teamFile(layout.sheet))));
        }
    }
    // Without their bases, the files count as cut before bases were kept: compared with the master.
    if (!withBase)
        execute("UPDATE BaseKeys SET Made_Date = ?",
                {QDateTime::currentDateTimeUtc().addSecs(120).toString(Qt::ISODateWithMs)});

    lumicell::frmRun& form = openDialog();
    ui_->acceptUnscriptedMessages();
    update(form, workbooks::kAcceptChanges);
    const QStringList messages = ui_->messageTexts();
    qsizetype kept = 0; // refused or asked about
    for (const workbookstest::EditedLayout& layout : layouts) {
        SCOPED_TRACE(layout.sheet);
        const QString sheet = QString::fromLatin1(layout.sheet);
        const QString fileName = sheet + QStringLiteral(".xlsx");
        const std::string state = this->state(sheet, teamFile(layout.sheet)).toStdString();
        if (layout.outcome == workbookstest::EditedLayout::Outcome::Merged) {
            for (const auto& [address, value] : layout.merged)
                EXPECT_EQ(workbookstest::CellOnDisk(master_, sheet, address).toStdString(), value) << address;
            EXPECT_EQ(state, "0|0|merged");
            continue;
        }
        ++kept;
        if (layout.outcome == workbookstest::EditedLayout::Outcome::Refused) {
            const QString said = workbooks::kNotMergedText.arg(teamFile(layout.sheet)) +
                                 workbooks::kMovedLinesText.arg(QString::fromLatin1(layout.seen), fileName);
            EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const QString& text) {
                return text.contains(said);
            })) << messages.filter(fileName).join(u'\n').toStdString();
            EXPECT_EQ(state, "1|1|waiting");
        } else {
            EXPECT_TRUE(std::any_of(ui_->asked().begin(), ui_->asked().end(), [&](const auto& asked) {
                return workbookstest::AsksAboutUncertainLines(asked, fileName);
            })) << messages.filter(fileName).join(u'\n').toStdString();
            EXPECT_TRUE(state.starts_with("1|") && state.ends_with("|waiting")) << state;
        }
        EXPECT_EQ(workbookstest::SheetTextsOnDisk(master_, sheet).toStdString(),
                  before[layout.sheet].toStdString())
            << "nothing of the file is written";
    }
    EXPECT_EQ(messages.size(), kept) << messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cuts, RunBudgetLayoutsTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "ValuesOnly" : "WholeSheet") +
                                    (std::get<1>(info.param) ? "WithBase" : "WithoutBase");
                         });

TEST_F(RunBudgetTest, AutomaticGetMailWithoutAStoredPasswordSaysSoAtEveryOpening) {
    buildBudget();
    writeSetting(kAddInApplication, "Runtime", "Xvalue", QStringLiteral("1"));
    for (int opening = 0; opening < 2; ++opening) {
        ui_->clear();
        lumicell::frmRun& form = openDialog();
        ASSERT_EQ(ui_->messageTexts(), QStringList{lumicell::frmRun::kMailPasswordUnknownText});
        EXPECT_EQ(ui_->asked()[0].title, u"LumivaneXL");
        form.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RunBudgetTest, TheSavedTabAndTheButtonsOfTheDialog) {
    buildBudget();
    writeSetting(kAddInApplication, "Runtime", "SetRunTab", QStringLiteral("2"));
    lumicell::frmRun& form = openDialog();
    EXPECT_EQ(form.SSTab1()->currentIndex(), lumicell::frmRun::kStatusTab);
    EXPECT_EQ(form.cmdOK()->text(), "Get Mail");
    // Every grid shows its names, paths and dates whole.
    for (platform::ui::DataGrid* grid : form.findChildren<platform::ui::DataGrid*>()) {
        for (int column = 0; column < grid->columnCount(); ++column)
            EXPECT_TRUE(grid->isColumnHidden(column) || testsupport::columnShownWhole(*grid, column))
                << grid->objectName().toStdString() << " " << column;
    }
    EXPECT_FALSE(form.tbxPassword()->isHidden());

    form.SSTab1()->setCurrentIndex(lumicell::frmRun::kFileTab);
    EXPECT_TRUE(form.cmdOK()->isHidden());
    EXPECT_TRUE(form.cmdCancel()->isHidden());
    for (QPushButton* button : {form.cmdAddBudget(), form.cmdDelRecord()}) {
        ui_->clear();
        button->click();
        ASSERT_EQ(ui_->messageTexts(), QStringList{"Not implemented yet"});
        EXPECT_EQ(ui_->asked()[0].title, u"LumivaneXL");
    }
    form.close();
    EXPECT_EQ(lumicelltest::setting(kAddInApplication, "Runtime", "SetRunTab"), u"3");
}

// The Status tab's Versions opens the versions window over the active master's user files, with
// the versions kept of the first; the window belongs to the dialog.
TEST_F(RunBudgetTest, TheStatusTabsVersionsOpensTheVersionsOfTheMastersUserFiles) {
    buildBudget();
    platform::db::Connection cnn = database();
    workbooks::AnswerVersions versions =
        workbooks::AnswerVersions::read(userFile_, workbooks::BaseKeysOf(cnn));
    workbooks::VersionFacts facts;
    facts.sender = QStringLiteral("ann@example.org");
    ASSERT_EQ(versions.keep(userFile_, "an answer of Ann's", facts, {}),
              workbooks::AnswerVersions::Kept::New);
    lumicell::frmRun& form = openDialog();
    form.SSTab1()->setCurrentIndex(lumicell::frmRun::kStatusTab);
    ui_->clear();
    form.cmdVersions()->click();
    EXPECT_TRUE(ui_->asked().empty()) << ui_->messageTexts().join('|').toStdString();
    mail::frmVersions* window = mail::frmVersions::loaded();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), &form);
    ASSERT_EQ(window->cbxUserFile()->entryCount(), 1);
    EXPECT_EQ(window->userFile(), userFile_);
    ASSERT_EQ(window->dtVersions()->rowCount(), 1);
    EXPECT_EQ(window->dtVersions()->cellText(0, mail::frmVersions::kSender), u"ann@example.org");
    window->close();
    form.close();
}

// Run Budget and Build Budget open at their place relative to the program's window that owns
// them (moved in as far as needed to stay on its screen): wherever that window stands, neither
// dialog (frame included) leaves the screen's available area.
TEST_F(RunBudgetTest, RunAndBuildBudgetArePlacedOnTheirOwnerAndKeptOnItsScreen) {
    buildBudget();
    master() = &app_.open(master_);
    ui_->acceptUnscriptedMessages();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offset = platform::ui::Twips::rect(3480, 1800, 0, 0).topLeft();
    const std::pair<const char*, std::function<QWidget*()>> dialogs[] = {
        {"Run Budget",
         [] {
             lumicell::RunBudget();
             return static_cast<QWidget*>(lumicell::frmRun::loaded());
         }},
        {"Build Budget",
         [] {
             lumicell::BuildBudget();
             return static_cast<QWidget*>(lumicell::frmBuild::loaded());
         }},
    };
    for (const QPoint ownerAt : {screen.topLeft() + QPoint(9, 7), screen.bottomRight() - QPoint(80, 50)}) {
        host_.setGeometry(QRect(ownerAt, QSize(300, 200)));
        for (const auto& [name, open] : dialogs) {
            SCOPED_TRACE(name);
            QWidget* dialog = open();
            ASSERT_NE(dialog, nullptr);
            QCoreApplication::processEvents();
            EXPECT_EQ(dialog->parentWidget(), &host_);
            const QRect frame = dialog->frameGeometry();
            const QPoint wanted = host_.geometry().topLeft() + offset;
            EXPECT_EQ(frame.topLeft(),
                      QPoint(std::min(wanted.x(), screen.x() + screen.width() - frame.width()),
                             std::min(wanted.y(), screen.y() + screen.height() - frame.height())));
            EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();
            dialog->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// The Send Users Mail tab of the real dialog: "Mail All Files" ticks Mail File on every listed
// row and stores it, so the files go with the mails.
TEST_F(RunBudgetTest, MailAllFilesOnTheSendTabTicksEveryRowsMailFile) {
    buildBudget();
    execute("UPDATE UserFileTablesData SET Attachment = 0");
    execute("INSERT INTO Admin (Admin_Name, Admin_Email_Address, Mail_Server, RecType, \"Default\") VALUES "
            "('Velk', 'velk@example.org', '127.0.0.1:2525', 'Author', 1)");
    execute("INSERT INTO Subject (Subject) VALUES ('Budget 2026')");
    execute("INSERT INTO BodyText (Body_Text) VALUES ('Please fill in your sheet and reply.')");
    lumicell::frmRun& form = openDialog();
    form.SSTab1()->setCurrentIndex(lumicell::frmRun::kSendTab);
    mail::SendMailPanel& panel = *form.sendMail();
    ASSERT_EQ(panel.dtSendMail()->rowCount(), 1);
    EXPECT_FALSE(panel.chkMailAll()->isChecked());
    panel.chkMailAll()->click();
    EXPECT_TRUE(panel.chkMailAll()->isChecked());
    EXPECT_EQ(panel.dtSendMail()->cellValue(0, mail::SendMailPanel::kMailFile).toInt(), 1);
    EXPECT_EQ(scalar("SELECT Attachment FROM UserFileTablesData WHERE Budget_Name = 'Plan'").toInt(), 1);
    EXPECT_EQ(panel.cbxFrom()->text(), u"Velk") << "the default author is the sender";
    testsupport::saveScreenshot(form, QStringLiteral("addin-send-mail-all-files"));
}

// "All" ticked at the start: the first double click on the Send heading ticks every row, the
// second clears them. A Mail File tick stores its own row only, not the row of the same file
// name in a budget whose name contains this one's.
TEST_F(RunBudgetTest, TheSendGridsHeadingsAndItsMailFileTick) {
    buildBudget();
    execute("INSERT INTO UserFileTablesData (User_Filename, Users, Select_By_User, Master_File, Budget_Name, "
            "Attachment) VALUES ('Sales.xlsx', 'Bob', 1, 'Budget.xlsx', 'Plan 2', 1)");
    lumicell::frmRun& form = openDialog();
    mail::SendMailPanel& panel = *form.sendMail();
    platform::ui::EditGrid& grid = *panel.dtSendMail();
    ASSERT_EQ(grid.rowCount(), 1);
    panel.chkAllSendWS()->setChecked(true);
    grid.setCellValue(0, mail::SendMailPanel::kSend, 0);
    panel.dtSendMail_HeadingClick(mail::SendMailPanel::kSend);
    EXPECT_EQ(grid.cellValue(0, mail::SendMailPanel::kSend).toInt(), 1);
    panel.dtSendMail_HeadingClick(mail::SendMailPanel::kSend);
    EXPECT_EQ(grid.cellValue(0, mail::SendMailPanel::kSend).toInt(), 0);

    grid.editCell(0, mail::SendMailPanel::kMailFile, 0);
    EXPECT_EQ(scalar("SELECT group_concat(Budget_Name || '=' || Attachment, ',') FROM (SELECT * FROM "
                     "UserFileTablesData ORDER BY Budget_Name)")
                  .toString(),
              "Plan=0,Plan 2=1");
}

// Through the event sink, as the user switches workbooks in the program: with the dialog open,
// a new workbook deactivates the master and empties the three grids; activating another budget's
// master reloads them for that budget; the first master brings its own rows back.
TEST_F(RunBudgetTest, AWorkbookSwitchReTargetsTheOpenDialogAndADeactivationEmptiesIt) {
    const QString forecastFolder = testsupport::freshDir(QStringLiteral("forecast"));
    const QString forecast = forecastFolder + QStringLiteral("/Forecast.xlsx");
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("budget/Budget.xlsx")), forecast));
    QFile::setPermissions(forecast, QFile::ReadOwner | QFile::WriteOwner);
    buildBudget({QStringLiteral("Forecast"), 12, forecastFolder, QStringLiteral("Forecast.xlsx"),
                 QStringLiteral("Rates"), QStringLiteral("West"), QStringLiteral("Bob")});
    buildBudget();
    lumicell::frmRun& form = openDialog();
    ASSERT_EQ(lumicell::gOptions()->BudgetNameContext, u"Plan");
    const auto shown = [&form] {
        return QStringList{rowsOf(*form.dtUMW()).join(u'/'),
                           rowsOf(*form.sendMail()->dtSendMail()).join(u'/'),
                           rowsOf(*form.dtViewBS()).join(u'/')};
    };
    const auto fileColumns = [&form] {
        QStringList files;
        for (const auto& [grid, column] :
             {std::pair<const platform::ui::DataGrid*, int>{form.dtUMW(), lumicell::frmRun::kUmwUserFilePath},
              {form.sendMail()->dtSendMail(), mail::SendMailPanel::kUserFilename},
              {form.dtViewBS(), lumicell::frmRun::kBsUserFilename}})
            for (int row = 0; row < grid->rowCount(); ++row)
                files << QFileInfo(grid->cellText(row, column)).fileName();
        return files;
    };
    EXPECT_EQ(fileColumns(), (QStringList{"Sales.xlsx", "Sales.xlsx", "Sales.xlsx"}));
    const QStringList plan = shown();

    app_.add(); // a new workbook: the master is deactivated, the new one is no budget's
    EXPECT_EQ(shown(), (QStringList{"", "", ""}));
    EXPECT_TRUE(lumicell::gOptions()->BudgetNameContext.isEmpty());

    app_.open(forecast);
    EXPECT_TRUE(ui_->asked().empty()) << ui_->messageTexts().join('|').toStdString();
    EXPECT_EQ(lumicell::gOptions()->BudgetNameContext, u"Forecast");
    EXPECT_EQ(fileColumns(), (QStringList{"Rates.xlsx", "Rates.xlsx", "Rates.xlsx"}));
    EXPECT_EQ(rowsOf(*form.dtViewBS()), QStringList{"Rates.xlsx|Bob|1||0||0"});
    EXPECT_EQ(form.sendMail()->dtSendMail()->cellText(0, mail::SendMailPanel::kUser), u"Bob");

    app_.activate(*master());
    EXPECT_EQ(lumicell::gOptions()->BudgetNameContext, u"Plan");
    EXPECT_EQ(shown(), plan) << "the first master's rows again";
    EXPECT_TRUE(ui_->asked().empty()) << ui_->messageTexts().join('|').toStdString();
}

TEST_F(RunBudgetTest, TheFileTabsViews) {
    buildBudget();
    const QString addIn = testsupport::freshDir(QStringLiteral("addin"));
    lumicell::frmRun& form = openDialog();
    lumicell::gOptions()->AppPath = addIn;
    platform::ui::DataGrid& grid = *form.dtTopDown();
    EXPECT_EQ(rowsOf(grid), QStringList{"Budget.xlsx|" + masters_ + "|Plan"})
        << "the view chosen at load: every workbook of the table, its placeholder row left out";

    ui_->clear();
    form.cbxViews()->setText(QStringLiteral("Templates"));
    EXPECT_EQ(grid.rowCount(), 0) << "no Templates folder: an empty grid";
    QDir().mkpath(addIn + "/Templates");
    for (const char* name : {"A.xlsx", "B.XLSM", "old.xls", "notes.txt"})
        QFile(addIn + "/Templates/" + name).open(QIODevice::WriteOnly);
    for (int choice = 0; choice < 2; ++choice) {
        form.cbxViews()->setText(QStringLiteral("Projects"));
        form.cbxViews()->setText(QStringLiteral("Templates"));
        EXPECT_EQ(rowsOf(grid),
                  (QStringList{"A.xlsx|" + addIn + "/Templates", "B.XLSM|" + addIn + "/Templates"}));
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Templates").toInt(), 2);

    form.cbxViews()->setText(QStringLiteral("User Files"));
    EXPECT_EQ(rowsOf(grid), QStringList{"Sales.xlsx|" + userFile_ + "|Ann|Budget.xlsx|Plan"});
    form.cbxViews()->setText(QStringLiteral("Projects"));
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.cellText(0, 4), "") << "never updated: empty";
    EXPECT_TRUE(ui_->asked().empty()) << ui_->messageTexts().join('|').toStdString();

    // A double click in the first column of a workbook row opens it in the program.
    form.cbxViews()->setText(QStringLiteral("Workbooks"));
    app_.add();
    form.dtTopDown_DblClick(0, 1);
    EXPECT_NE(app_.activeWorkbook(), master()) << "other columns open nothing";
    form.dtTopDown_DblClick(0, 0);
    EXPECT_EQ(app_.activeWorkbook(), master());
}

// A worksheet row and its register row that spell the user file's name in other cases of its
// letters beyond ASCII are one user file to the dialog's grids, as to every name lookup.
TEST_F(RunBudgetTest, TheGridsPairRowsThatSpellAUserFilesNameInAnotherCase) {
    buildBudget();
    const QString renamed = QFileInfo(userFile_).absolutePath() + QStringLiteral("/\u00c4rger.xlsx");
    ASSERT_TRUE(QFile::rename(userFile_, renamed));
    execute("UPDATE Worksheets SET User_Filename = '\u00c4rger.xlsx', UFNPath = ? WHERE Budget_Name = 'Plan'",
            {renamed});
    execute("UPDATE UserFileTablesData SET User_Filename = '\u00e4rger.xlsx' WHERE Budget_Name = 'Plan'");
    lumicell::frmRun& form = openDialog();
    ASSERT_EQ(form.dtViewBS()->rowCount(), 1);
    EXPECT_EQ(form.dtViewBS()->cellText(0, lumicell::frmRun::kBsUserFilename),
              QStringLiteral("\u00e4rger.xlsx"));
    EXPECT_EQ(form.dtUMW()->rowCount(), 1);
    form.cbxViews()->setText(QStringLiteral("User Files"));
    EXPECT_EQ(rowsOf(*form.dtTopDown()),
              QStringList{QStringLiteral("\u00c4rger.xlsx|") + renamed + "|Ann|Budget.xlsx|Plan"});
    EXPECT_TRUE(ui_->asked().empty()) << ui_->messageTexts().join('|').toStdString();
}

// The add-in's configuration window: the COM add-in box by the program's version, AutoPrompt
// ticked only by the number 1 and kept as the box's state, the desktop's own options hidden.
TEST_F(RunBudgetTest, TheConfigurationWindowIsTheAddInsEdition) {
    const struct {
        int version;
        bool comAddInsEnabled;
    } cases[] = {{8, false}, {9, true}, {16, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        app_.setMajorVersion(c.version);
        writeSetting(kAddInApplication, "Runtime", "COMAdd-In", QStringLiteral("1"));
        writeSetting(kAddInApplication, "Runtime", "AutoPrompt", QStringLiteral("True"));
        writeSetting(kAddInApplication, "Options", "ColorCells", QStringLiteral("1"));
        lumicell::Configure();
        admin::frmConfigure* form = admin::frmConfigure::loaded();
        ASSERT_NE(form, nullptr);
        const auto box = [form](const char* name) {
            return form->findChild<QCheckBox*>(QString::fromLatin1(name));
        };
        EXPECT_EQ(form->windowTitle(), "LumivaneXL");
        EXPECT_EQ(box("chkCOMAI")->isEnabled(), c.comAddInsEnabled);
        EXPECT_EQ(box("chkCOMAI")->isChecked(), c.comAddInsEnabled) << "read only from version 9 on";
        EXPECT_FALSE(box("chkAutoPrompt")->isChecked());
        EXPECT_FALSE(box("chkAutoPrompt")->isHidden());
        EXPECT_TRUE(box("chkColor")->isHidden());
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(lumicelltest::setting(kAddInApplication, "Runtime", "AutoPrompt"), u"0");
        EXPECT_EQ(lumicelltest::setting(kAddInApplication, "Options", "ColorCells"), u"1") << "never written";
    }
}

} // namespace

namespace {

// A master database that cannot be written, current or of an earlier version (without the tables
// the program adds), made so each way in a child process once the budget is built: opening Run
// Budget and each of its tabs, the File tab's views, Build Budget and the configuration window say
// nothing and write nothing, and their grids show what is stored; Clear and Get Mail are refused
// with the reason before they ask anything, and so are an assignment typed in Build Budget and an
// edit, an addition or a deletion in each grid of the configuration window, whose grids show the
// stored rows again. The file is left as it was.
class RunBudgetOnAReadOnlyDatabase
    : public RunBudgetTest,
      public ::testing::WithParamInterface<std::tuple<testsupport::ReadOnlyWay, bool>> {
protected:
    // What the child saw that it should not have, one line each.
    QStringList faults_;
    void expectSaid(const QString& step, const QStringList& expected) {
        if (ui_->messageTexts() != expected)
            faults_ << step + QStringLiteral(": ") + ui_->messageTexts().join(u'|');
        ui_->clear();
    }
    void expectShown(const QString& step, const QString& shown, const QString& expected) {
        if (shown != expected)
            faults_ << step + QStringLiteral(": shows '") + shown + QStringLiteral("'");
    }
    static void close(QWidget* window) {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void runBudgetTabsAndCommands(const QStringList& refused) {
        lumicell::frmRun& form = openDialog();
        for (const int tab : {lumicell::frmRun::kUpdateTab, lumicell::frmRun::kSendTab,
                              lumicell::frmRun::kStatusTab, lumicell::frmRun::kFileTab})
            form.SSTab1()->setCurrentIndex(tab);
        for (int view = 0; view < form.cbxViews()->entryCount(); ++view)
            form.cbxViews()->setListIndex(view);
        expectSaid(QStringLiteral("Run Budget opened"), {});
        expectShown(QStringLiteral("the send grid"),
                    form.sendMail()->dtSendMail()->cellText(0, mail::SendMailPanel::kUser),
                    QStringLiteral("Ann"));
        form.cmdClear()->click();
        expectSaid(QStringLiteral("Clear"), refused);
        form.SSTab1()->setCurrentIndex(lumicell::frmRun::kStatusTab);
        form.tbxPassword()->setText(QStringLiteral("secret"));
        form.cmdOK()->click();
        expectSaid(QStringLiteral("Get Mail"), refused);
        close(&form);
        expectSaid(QStringLiteral("Run Budget closed"), {});
    }

    void buildBudgetAndItsAssignment(const QStringList& refused) {
        lumicell::BuildBudget();
        lumicell::frmBuild* build = lumicell::frmBuild::loaded();
        if (!build) {
            faults_ << QStringLiteral("Build Budget did not open: ") + ui_->messageTexts().join(u'|');
            return;
        }
        build->SSTab1()->setCurrentIndex(lumicell::frmBuild::kCreateUserFiles);
        build->SSTab1()->setCurrentIndex(lumicell::frmBuild::kAssignUserFiles);
        expectSaid(QStringLiteral("Build Budget opened"), {});
        QStringList sheets;
        for (int row = 0; row < build->dtCUF()->rowCount(); ++row)
            sheets << build->dtCUF()->cellText(row, lumicell::frmBuild::kCufSheet);
        if (!sheets.contains(QStringLiteral("Sales")))
            faults_ << QStringLiteral("Create User Files lists: ") + sheets.join(u',');
        build->dtUFAssign()->editCell(0, lumicell::frmBuild::kAssignUsers, QStringLiteral("Bob"));
        expectSaid(QStringLiteral("assigned"), refused);
        expectShown(QStringLiteral("the assignment grid"),
                    build->dtUFAssign()->cellText(0, lumicell::frmBuild::kAssignUsers),
                    QStringLiteral("Ann"));
        close(build);
        expectSaid(QStringLiteral("Build Budget closed"), {});
    }

    void configurationGrids(const QStringList& refused) {
        lumicell::Configure();
        admin::frmConfigure* form = admin::frmConfigure::loaded();
        if (!form) {
            faults_ << QStringLiteral("the configuration window did not open");
            return;
        }
        expectSaid(QStringLiteral("Configure opened"), {});
        const struct {
            const char* name;
            int tab;
            platform::ui::EditGrid* grid;
            int column; // one that may be edited
            const char* add;
            const char* remove;
        } grids[] = {
            {"users", admin::frmConfigure::kUsersTab, form->dtUsersData(), 1, "cmdAddUsers", "cmdDelUsers"},
            {"groups", admin::frmConfigure::kFolderNamesTab, form->dtFolderNames(), 0, "cmdAddDept",
             "cmdDelFolderNames"},
            {"messages", admin::frmConfigure::kMessagesTab, form->dtMsgs(), 0, "cmdAddMsg", "cmdDelMsg"}};
        for (const auto& g : grids) {
            const QString name = QString::fromLatin1(g.name);
            form->SSTab1()->setCurrentIndex(g.tab);
            expectSaid(name + QStringLiteral(" shown"), {});
            if (g.grid->rowCount() == 0) {
                faults_ << name + QStringLiteral(": the grid shows no row");
                continue;
            }
            const QString stored = g.grid->cellText(0, g.column);
            g.grid->editCell(0, g.column, QStringLiteral("typed@example.org"));
            expectSaid(name + QStringLiteral(" edited"), refused);
            expectShown(name, g.grid->cellText(0, g.column), stored);
            for (const char* button : {g.add, g.remove}) {
                g.grid->setCurrentCell(0, 0);
                auto* push = form->findChild<QPushButton*>(QString::fromLatin1(button));
                if (!push) {
                    faults_ << QStringLiteral("no button ") + QString::fromLatin1(button);
                    continue;
                }
                push->click();
                expectSaid(name + u' ' + QString::fromLatin1(button), refused);
            }
            expectShown(name + QStringLiteral(" after all"), g.grid->cellText(0, g.column), stored);
        }
        close(form);
    }
};

TEST_P(RunBudgetOnAReadOnlyDatabase, WritesNothingAndRefusesEveryChangeBeforeItAsks) {
    const auto& [way, earlierVersion] = GetParam();
    const QString path = folders_.masterPath();
    if (way.mounts && !testsupport::canMountPrivateFileSystem(QFileInfo(path).absolutePath()))
        GTEST_SKIP() << "this machine lets no process mount a file system of its own";
    buildBudget();
    execute("INSERT INTO UsersData (Users, Email_Address) VALUES ('Bob', 'bob@example.org')");
    execute("INSERT INTO FolderNames (Folder_Name) VALUES ('North')");
    execute("INSERT INTO Subject (Subject) VALUES ('Budget 2026')");
    execute("DELETE FROM Subject WHERE Subject = '<Dummy record>'");
    if (earlierVersion)
        for (const char* table :
             {"UserFileCuts", "CollectedMessages", "ReportedMessages", "BaseKeys", "MasterSaves"})
            database().dropTable(QString::fromLatin1(table));
    const QByteArray before = digest(path);
    const QStringList refused{core::kReadOnlyRefusalText.arg(QDir::toNativeSeparators(path))};
    EXPECT_EXIT(
        {
            platform::db::Connection::releaseIdleHandles(path);
            if (!way.make(path))
                _exit(2);
            ui_->acceptUnscriptedMessages();
            ui_->clear();
            runBudgetTabsAndCommands(refused);
            buildBudgetAndItsAssignment(refused);
            configurationGrids(refused);
            if (!faults_.isEmpty())
                std::fprintf(stderr, "%s\n", qPrintable(faults_.join(u'\n')));
            _exit(faults_.isEmpty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(digest(path), before) << "the database file is left as it was";
}

INSTANTIATE_TEST_SUITE_P(Ways, RunBudgetOnAReadOnlyDatabase,
                         ::testing::Combine(::testing::ValuesIn(testsupport::kReadOnlyWays),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "EarlierVersion" : "Current");
                         });

} // namespace
