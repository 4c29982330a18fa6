// The errors browser on a real master database: its two views, the rows it never shows, the
// value boxes, Delete by the row's number (two rows written in the same second), and the
// messages of a click on a user file's name.
#include "core/frmErrorsTable.h"

#include "MasterDbFixture.h"
#include "core/OpenWorkbookInExcel.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ComboList.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Twips.h"
#include "support/ScriptedUi.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace {

using core::frmErrorsTable;

// Two rows written with this same date cannot be told apart by date. The delete test gives both
// rows this value and expects only the selected one to go.
constexpr const char* kSameSecond = "2024-03-01 09:15:00";

// Each test keeps the browser it opens in window_, a guarded pointer. TearDown can then delete it
// even when a Close click has already destroyed it.
class ErrorsBrowser : public coretest::MasterDbFixture {
protected:
    void TearDown() override {
        // data() is null once the window has gone, and deleting null does nothing. The window goes
        // before the master database fixture's own teardown.
        delete window_.data();
        coretest::MasterDbFixture::TearDown();
    }

    // One Errors row: date, budget, master file, user file, flags, cell and values.
    void addError(const QVariant& date, const QString& budget, const QString& userFile, bool missing,
                  bool corrupt, bool inUse, const QString& cell = {}, const QString& original = {},
                  const QString& changed = {}) {
        // A new connection for each insert. The three flags are written as 0 or 1: missing true,
        // corrupt false, in use false gives 1, 0, 0. Every row names the same master file, and a
        // null date QVariant writes a row with no date.
        platform::db::Connection db = openMaster();
        db.execute(
            QStringLiteral("INSERT INTO Errors (Error_Date, Budget_Name, MF_Name, UF_name, File_Missing, "
                           "Corrupt_Error, File_In_Use, A1Style, MF_Value, Change_Value) "
                           "VALUES (?, ?, 'Budget.xlsx', ?, ?, ?, ?, ?, ?, ?)"),
            {date, budget, userFile, int(missing), int(corrupt), int(inUse), cell, original, changed});
    }

    // Reads the user file names from the table itself, in ID (insertion) order. Tests use it to
    // check what Delete removed from storage, not just from the grid.
    QStringList storedUserFiles() {
        platform::db::Connection db = openMaster();
        QStringList names;
        auto rows =
            platform::db::Recordset::open(db, QStringLiteral("SELECT UF_name FROM Errors ORDER BY ID"));
        for (; !rows.eof(); rows.moveNext())
            names << rows.value(0).toString();
        return names;
    }

    // Tests add their rows before calling this, because the browser reads the table when it opens.
    // A row added later appears only after a view change.
    frmErrorsTable& open() {
        window_ = new frmErrorsTable;
        window_->show();
        return *window_;
    }

    // The user file column of every grid row, top to bottom: what the browser shows now.
    QStringList shownUserFiles() const {
        QStringList names;
        for (int row = 0; row < window_->dtErrors()->rowCount(); ++row)
            names << window_->dtErrors()->cellText(row, frmErrorsTable::kUFName);
        return names;
    }

    // The columns hidden now, among the ten the user can see.
    QList<int> hiddenColumns() const {
        QList<int> hidden;
        // The loop stops before kRowId, the row number column that both views keep hidden. The
        // Errors view then yields 7, 8, 9 and the Corruption view yields 4, 6.
        for (int column = 0; column < frmErrorsTable::kRowId; ++column)
            if (window_->dtErrors()->isColumnHidden(column))
                hidden << column;
        return hidden;
    }

    // QPointer turns null when the window is destroyed. TearDown relies on this, and
    // CloseUnloadsTheWindow checks it.
    QPointer<frmErrorsTable> window_;
};

TEST_F(ErrorsBrowser, OpensOnAnEmptyTableInTheErrorsView) {
    frmErrorsTable& window = open();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Errors Table"));
    // Opening the browser makes it the options object's active form.
    EXPECT_EQ(core::gOptions->ActiveForm, &window);
    EXPECT_EQ(window.dtErrors()->rowCount(), 0);
    EXPECT_EQ(window.cbxMode()->text(), QStringLiteral("Errors"));
    EXPECT_EQ(window.cbxMode()->entryCount(), 2);
    EXPECT_EQ(window.dtErrors()->columnCount(), 11);
    EXPECT_TRUE(window.dtErrors()->isColumnHidden(frmErrorsTable::kRowId));
    EXPECT_EQ(hiddenColumns(), (QList<int>{7, 8, 9}));
    // Each view has its own grid height at the design size: 3495 twips for Errors, 2000 for
    // Corruption.
    EXPECT_EQ(window.dtErrors()->heightTwips(), 3495);
    EXPECT_EQ(window.tbxOrigValue()->text(), QString());
    EXPECT_EQ(window.tbxChangedValue()->text(), QString());
    EXPECT_EQ(window.tbxOrigValue()->toolTip(), QStringLiteral("Double click on value in upper table."));
}

TEST_F(ErrorsBrowser, TheTwoViewsShowTheirColumnsAndKeepTheSelectedRow) {
    addError(QString::fromLatin1(kSameSecond), QStringLiteral("Plan"), QStringLiteral("gone.xlsx"), true,
             false, false);
    // A row with a null date is stored but never listed, so the grid shows two rows: gone.xlsx,
    // then cells.xlsx.
    addError(QVariant(), QStringLiteral("Plan"), QStringLiteral("undated.xlsx"), true, false, false);
    addError(QStringLiteral("2024-03-02 10:00:00"), QStringLiteral("Plan"), QStringLiteral("cells.xlsx"),
             false, true, false, QStringLiteral("B7"), QStringLiteral("100"), QStringLiteral("120"));
    frmErrorsTable& window = open();
    EXPECT_EQ(shownUserFiles(), (QStringList{QStringLiteral("gone.xlsx"), QStringLiteral("cells.xlsx")}))
        << "rows without a date are never shown";
    // The flags come back as numbers: gone.xlsx was stored with File_Missing 1.
    EXPECT_EQ(window.dtErrors()->cellValue(0, frmErrorsTable::kFileMissing).toInt(), 1);

    // Selects row 1 (cells.xlsx), then writes a row to the table behind the browser's back.
    window.dtErrors()->setCurrentCell(1, 0);
    addError(QStringLiteral("2024-03-03 08:00:00"), QStringLiteral("Plan"), QStringLiteral("later.xlsx"),
             false, false, true);
    // The view change reads the table again, so later.xlsx becomes the third row while the
    // selection stays on row 1.
    window.cbxMode()->setText(QStringLiteral("Corruption"));
    EXPECT_EQ(hiddenColumns(), (QList<int>{4, 6}));
    EXPECT_EQ(window.dtErrors()->heightTwips(), 2000);
    EXPECT_EQ(window.dtErrors()->currentRow(), 1);
    EXPECT_EQ(shownUserFiles().size(), 3) << "a view change reads the table again";

    window.cbxMode()->setText(QStringLiteral("Errors"));
    EXPECT_EQ(hiddenColumns(), (QList<int>{7, 8, 9}));
    EXPECT_EQ(window.dtErrors()->heightTwips(), 3495);

    // A click on a "Corrupt File" cell switches to the corruption view.
    window.dtErrors_Click(1, frmErrorsTable::kCorruptFile);
    EXPECT_EQ(window.cbxMode()->text(), QStringLiteral("Corruption"));
    EXPECT_EQ(hiddenColumns(), (QList<int>{4, 6}));
}

// Every column of both views shows its texts whole: dates, file names, cells and values are
// never cut. With LUMIDESK_SCREENSHOT_DIR set, the browser is saved there in each view.
TEST_F(ErrorsBrowser, EveryColumnShowsItsTextsWhole) {
    // One row with long texts in every column and all three flags set, so every visible cell has
    // text in both views.
    addError(QStringLiteral("2024-03-02 10:00:00"), QStringLiteral("Operating Budget 2025"),
             QStringLiteral("Northern Region Sales.xlsx"), true, true, true, QStringLiteral("AB1234"),
             QStringLiteral("123456789.125"), QStringLiteral("987654321.5"));
    frmErrorsTable& window = open();
    const platform::ui::DataGrid& grid = *window.dtErrors();
    // Widths are measured with the grid view's own font, the one the cells are drawn with.
    const QFontMetrics metrics = grid.view()->fontMetrics();
    for (const QString& view : {QStringLiteral("Errors"), QStringLiteral("Corruption")}) {
        window.cbxMode()->setText(view);
        // Only visible columns are checked, up to the hidden row number column. Each must be wider
        // than both its cell text and its heading.
        for (int column = 0; column < frmErrorsTable::kRowId; ++column) {
            if (grid.isColumnHidden(column))
                continue;
            const QString text = grid.cellText(0, column);
            const QString heading = grid.column(column).heading;
            EXPECT_GT(grid.view()->columnWidth(column),
                      std::max(metrics.horizontalAdvance(text), metrics.horizontalAdvance(heading)))
                << view.toStdString() << ": " << heading.toStdString();
        }
        // The saved names are errors-table-errors and errors-table-corruption.
        testsupport::saveScreenshot(window, QStringLiteral("errors-table-") + view.toLower());
    }
}

// The grid grows with the window in both views (a view's height is its height at the design
// size); the value boxes share the new width below the shorter grid, and the view list and the
// buttons keep their distance from the bottom (the buttons from the right edge too).
TEST_F(ErrorsBrowser, TheGridGrowsWithTheWindow) {
    frmErrorsTable& window = open();
    const QSize design = window.size();
    // Edge distances are taken at the design size, right after opening; they must be the same
    // after growing.
    const int closeFromRight = design.width() - window.cmdCloseErrors()->geometry().right();
    const int listFromBottom = design.height() - window.cbxMode()->geometry().bottom();
    // The grown window still fits the 800 x 600 screen, so its size is not clamped and the ASSERT
    // below can hold.
    const QSize grown(40, 150); // within the offscreen screen of 800 x 600
    window.resize(design + grown);
    // Lets the resize be handled so the layout is updated before anything is measured.
    QCoreApplication::processEvents();
    ASSERT_EQ(window.size(), design + grown);
    const platform::ui::DataGrid& grid = *window.dtErrors();
    // In each view the grid height is the view's twips in pixels plus 150, and the width is 10695
    // twips in pixels plus 40. heightTwips still reports the design value.
    for (const auto& [view, twips] :
         {std::pair{QStringLiteral("Corruption"), 2000}, std::pair{QStringLiteral("Errors"), 3495}}) {
        SCOPED_TRACE(view.toStdString());
        window.cbxMode()->setText(view);
        EXPECT_EQ(grid.height(), platform::ui::Twips::toPixels(twips) + grown.height());
        EXPECT_EQ(grid.width(), platform::ui::Twips::toPixels(10695) + grown.width());
        EXPECT_EQ(grid.heightTwips(), twips) << "the view's own height";
    }
    EXPECT_EQ(window.size().width() - window.cmdCloseErrors()->geometry().right(), closeFromRight);
    EXPECT_EQ(window.size().height() - window.cbxMode()->geometry().bottom(), listFromBottom);
    // The corruption view's shorter grid leaves the value boxes below it. The two boxes share the
    // 40 extra pixels: together they are 2 * 5250 twips in pixels plus 40.
    window.cbxMode()->setText(QStringLiteral("Corruption"));
    EXPECT_GT(window.tbxOrigValue()->geometry().top(), grid.geometry().bottom()) << "below the shorter grid";
    EXPECT_EQ(window.tbxOrigValue()->width() + window.tbxChangedValue()->width(),
              2 * platform::ui::Twips::toPixels(5250) + grown.width());
    testsupport::saveScreenshot(window, QStringLiteral("errors-table-grown"));
}

TEST_F(ErrorsBrowser, TheValueBoxesFollowTheRow) {
    // Two rows with a cell and both values, so the boxes have text for row 0 and row 1.
    addError(QStringLiteral("2024-03-02 10:00:00"), QStringLiteral("Plan"), QStringLiteral("cells.xlsx"),
             false, true, false, QStringLiteral("B7"), QStringLiteral("100"), QStringLiteral("120"));
    addError(QStringLiteral("2024-03-02 10:00:01"), QStringLiteral("Plan"), QStringLiteral("more.xlsx"),
             false, true, false, QStringLiteral("C9"), QStringLiteral("7"), QStringLiteral("8"));
    frmErrorsTable& window = open();
    EXPECT_EQ(window.tbxOrigValue()->text(), QStringLiteral("100")) << "row 0 at load";
    EXPECT_EQ(window.tbxChangedValue()->text(), QStringLiteral("120"));

    // A click on row 1's original value loads both of that row's values.
    window.dtErrors_Click(1, frmErrorsTable::kOrigValue);
    EXPECT_EQ(window.tbxOrigValue()->text(), QStringLiteral("7"));
    EXPECT_EQ(window.tbxChangedValue()->text(), QStringLiteral("8"));

    window.dtErrors_RowColChange(0);
    EXPECT_EQ(window.tbxOrigValue()->text(), QStringLiteral("100"));
    // There are only rows 0 and 1, so row 2 is past the end; both boxes empty instead of keeping
    // the old values.
    window.dtErrors_RowColChange(2);
    EXPECT_EQ(window.tbxOrigValue()->text(), QString()) << "past the last row";
    EXPECT_EQ(window.tbxChangedValue()->text(), QString());
}

TEST_F(ErrorsBrowser, DeleteRemovesTheSelectedRowByItsNumberEvenWhenTwoShareTheirDate) {
    // Same date, same budget, different flags: only the hidden row number tells these two rows
    // apart.
    addError(QString::fromLatin1(kSameSecond), QStringLiteral("Plan"), QStringLiteral("first.xlsx"), true,
             false, false);
    addError(QString::fromLatin1(kSameSecond), QStringLiteral("Plan"), QStringLiteral("second.xlsx"), false,
             false, true);
    // The scripted UI records every message and question instead of showing it, so the test can
    // check that none was asked.
    testsupport::ScopedScriptedUi ui;
    frmErrorsTable& window = open();
    ASSERT_EQ(shownUserFiles(), (QStringList{QStringLiteral("first.xlsx"), QStringLiteral("second.xlsx")}));

    window.dtErrors()->setCurrentCell(1, 0);
    // Only second.xlsx goes, from both the grid and the table; a delete matched by date would take
    // first.xlsx too.
    window.cmdDeleteErrors()->click();
    EXPECT_EQ(shownUserFiles(), QStringList{QStringLiteral("first.xlsx")});
    EXPECT_EQ(storedUserFiles(), QStringList{QStringLiteral("first.xlsx")});

    // The last row: the grid and both boxes end empty.
    window.dtErrors()->setCurrentCell(0, 0);
    window.cmdDeleteErrors()->click();
    EXPECT_EQ(window.dtErrors()->rowCount(), 0);
    EXPECT_TRUE(storedUserFiles().isEmpty());
    EXPECT_EQ(window.tbxOrigValue()->text(), QString());
    EXPECT_EQ(window.tbxChangedValue()->text(), QString());
    EXPECT_TRUE(ui->asked().empty()) << "no confirmation, no error";
}

TEST_F(ErrorsBrowser, DeleteLeavesARowWithoutBudgetAlone) {
    // An empty budget name. Delete on this row changes neither the grid nor the table.
    addError(QString::fromLatin1(kSameSecond), QString(), QStringLiteral("nobudget.xlsx"), true, false,
             false);
    frmErrorsTable& window = open();
    window.dtErrors()->setCurrentCell(0, 0);
    window.cmdDeleteErrors()->click();
    EXPECT_EQ(shownUserFiles(), QStringList{QStringLiteral("nobudget.xlsx")});
    EXPECT_EQ(storedUserFiles(), QStringList{QStringLiteral("nobudget.xlsx")});
}

TEST_F(ErrorsBrowser, UserFileClickNeedsTheRowsBudgetAsContext) {
    addError(QString::fromLatin1(kSameSecond), QStringLiteral("Plan"), QStringLiteral("gone.xlsx"), true,
             false, false);
    // Messages are recorded, not shown, so the loop below runs without blocking.
    testsupport::ScopedScriptedUi ui;
    QStringList opened;
    // The workbook opener is replaced by a recorder, so an open can be seen without a spreadsheet
    // program. It is reset after the loop so later tests get the default.
    core::setWorkbookOpener([&opened](const QString& name) { opened << name; });
    frmErrorsTable& window = open();
    // Row 0's budget is Plan. An empty context and "Nothing" each give "Set the Budget Context."
    // "Other" and "plan" each give "Set the correct budget context.", so the match is case
    // sensitive. Only "Plan" opens gone.xlsx.
    for (const char* context : {"", "Nothing", "Other", "plan", "Plan"}) {
        core::gOptions->BudgetNameContext = QString::fromLatin1(context);
        window.dtErrors_Click(0, frmErrorsTable::kUFName);
    }
    core::setWorkbookOpener({});
    EXPECT_EQ(ui->messageTexts(), (QStringList{QStringLiteral("Set the Budget Context."),
                                               QStringLiteral("Set the Budget Context."),
                                               QStringLiteral("Set the correct budget context."),
                                               QStringLiteral("Set the correct budget context.")}));
    EXPECT_EQ(opened, QStringList{QStringLiteral("gone.xlsx")}) << "opened only in its own budget";
    // Every message asked carries the same title.
    for (const auto& asked : ui->asked())
        EXPECT_EQ(asked.title, QStringLiteral("Lumivane"));
}

TEST_F(ErrorsBrowser, CloseUnloadsTheWindow) {
    frmErrorsTable& window = open();
    window.cmdCloseErrors()->click();
    // Close deletes the window through a deferred delete. Posted DeferredDelete events are
    // processed before window_ is checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull());
}

} // namespace
