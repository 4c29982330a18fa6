// The send-mail window over the master database: which user files it lists, what its edits
// and heading clicks store, and what it keeps between openings.
#include "MailFixture.h"
#include "mail/MailContext.h"
#include "mail/MailServices.h"
#include "mail/SendMailPanel.h"
#include "mail/frmCalendar.h"
#include "mail/frmMail.h"
#include "platform/ui/ComboList.h"
#include "platform/ui/EditGrid.h"
#include "support/GridColumns.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <gtest/gtest.h>

namespace mailtest {
namespace {

using mail::frmMail;

// Every test opens the window through openWindow. TearDown closes whatever window
// frmMail::loaded() still reports, so a test that stops early does not hand an open window to the
// next one.
class SendMailWindow : public MailFixture {
protected:
    // The window is closed before the fixture's own teardown runs.
    void TearDown() override {
        closeWindow();
        MailFixture::TearDown();
    }

    // The window is opened with no owner. The returned reference relies on ShowSendMail leaving a
    // loaded window, since the pointer is dereferenced unchecked.
    frmMail& openWindow() {
        mail::ShowSendMail(nullptr);
        return *frmMail::loaded();
    }

    // Does nothing when no window is loaded, so TearDown may call it after a test already closed
    // the window. After the close and delete, frmMail::loaded() gives nullptr, as the options test
    // checks.
    static void closeWindow() {
        if (frmMail* window = frmMail::loaded()) {
            window->close();
            delete window;
        }
    }

    // Reads the row count on each pass and collects one column's cell texts from top to bottom. A
    // grid with no rows gives an empty list.
    static QStringList column(const frmMail& window, int col) {
        QStringList texts;
        for (int row = 0; row < window.panel()->dtSendMail()->rowCount(); ++row)
            texts << window.panel()->dtSendMail()->cellText(row, col);
        return texts;
    }
};

// "Sales" and "Sales2025" both hold Summary.xlsx; each budget sees only its own.
TEST_F(SendMailWindow, ListsTheBuiltUserFilesOfTheContextBudgetOnly) {
    // The ID is kept so the due date can be stored on this row alone. The false passed here leaves
    // Attachment at 0, as the edit test reads back through userFileValue.
    const qint64 mine = addUserFile(QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"),
                                    QStringLiteral("Summary.xlsx"), QStringLiteral("Ann"), false);
    addUserFile(QStringLiteral("Sales2025"), QStringLiteral("Plan.xlsx"), QStringLiteral("Summary.xlsx"),
                QStringLiteral("Bob"), true);
    // Two more Sales files each lack one condition for being listed: Unbuilt loses its create date
    // and Unpicked its user pick. Neither may appear, which leaves Ann's Summary as the only row.
    addUserFile(QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"), QStringLiteral("Unbuilt.xlsx"),
                QStringLiteral("Ann"));
    execute(
        QStringLiteral("UPDATE Worksheets SET UF_Create_Date = NULL WHERE User_Filename = 'Unbuilt.xlsx'"));
    addUserFile(QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"), QStringLiteral("Unpicked.xlsx"),
                QStringLiteral("Ann"));
    execute(QStringLiteral("UPDATE Worksheets SET Select_By_User = 0 WHERE User_Filename = 'Unpicked.xlsx'"));
    execute(QStringLiteral("UPDATE UserFileTablesData SET Due_Date = ? WHERE ID_UFTD = ?"),
            {QDate(2030, 6, 1), mine});
    // The server is given as host:port, and the From list's server sub-item must show that text
    // unchanged.
    addAuthor(QStringLiteral("Admin"), QStringLiteral("admin@example.org"),
              QStringLiteral("smtp.example.org:2525"));

    frmMail& window = openWindow();
    // This is an ASSERT so that the row-0 cell reads below never touch a missing row.
    ASSERT_EQ(1, window.panel()->dtSendMail()->rowCount());
    EXPECT_EQ(QStringList{QStringLiteral("Ann")}, column(window, mail::SendMailPanel::kUser));
    EXPECT_EQ(QStringLiteral("0"), window.panel()->dtSendMail()->cellText(0, mail::SendMailPanel::kMailFile));
    EXPECT_EQ(mail::dueDateText(QDate(2030, 6, 1)),
              window.panel()->dtSendMail()->cellText(0, mail::SendMailPanel::kDueDate));
    EXPECT_EQ(userFilePath(QStringLiteral("Sales"), QStringLiteral("Summary.xlsx")),
              window.panel()->dtSendMail()->cellText(0, mail::SendMailPanel::kUserFilePath));
    EXPECT_EQ(QStringLiteral("smtp.example.org:2525"),
              window.panel()->cbxFrom()->subItem(0, mail::SendMailPanel::kFromServer));
    EXPECT_EQ(0, window.panel()->cbxFrom()->listIndex()) << "the default author is the sender";
    EXPECT_EQ(QStringLiteral("SendMail Configuration"), window.windowTitle());
    // The column index is streamed into the message so a failure names the clipped column.
    for (const int shownWhole : {mail::SendMailPanel::kDueDate, mail::SendMailPanel::kUserFilePath,
                                 mail::SendMailPanel::kMasterFile})
        EXPECT_TRUE(testsupport::columnShownWhole(*window.panel()->dtSendMail(), shownWhole)) << shownWhole;

    // The free FillSendMailGrid refills the open window from the current context. Sales2025 lists
    // only Bob's row, and an empty context lists none.
    core::gOptions->BudgetNameContext = QStringLiteral("Sales2025");
    mail::FillSendMailGrid();
    EXPECT_EQ(QStringList{QStringLiteral("Bob")}, column(window, mail::SendMailPanel::kUser));
    core::gOptions->BudgetNameContext = QString();
    mail::FillSendMailGrid();
    EXPECT_EQ(0, window.panel()->dtSendMail()->rowCount());
}

TEST_F(SendMailWindow, MailFileEditsAreStoredForTheirRowAndAFailedOneIsTakenBack) {
    const qint64 mine = addUserFile(QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"),
                                    QStringLiteral("Summary.xlsx"), QStringLiteral("Ann"), false);
    const qint64 other = addUserFile(QStringLiteral("Sales2025"), QStringLiteral("Plan.xlsx"),
                                     QStringLiteral("Summary.xlsx"), QStringLiteral("Ann"), false);
    frmMail& window = openWindow();
    // Row 0 is Ann's Sales row, because only the context budget is listed. The Sales2025 row has
    // the same user and file names, yet it keeps 0, so the edit is stored by row ID and not by
    // name.
    window.panel()->dtSendMail()->editCell(0, mail::SendMailPanel::kMailFile, 1);
    EXPECT_EQ(1, userFileValue(mine, QStringLiteral("Attachment")).toInt());
    EXPECT_EQ(0, userFileValue(other, QStringLiteral("Attachment")).toInt());
    // A "Send" tick is the grid's alone.
    window.panel()->dtSendMail()->editCell(0, mail::SendMailPanel::kSend, 0);
    // Select_By_User stays 1 after the Send cell is cleared.
    EXPECT_EQ(1, userFileValue(mine, QStringLiteral("Select_By_User")).toInt());

    // The row went away meanwhile: the message says so and the cell shows what is stored.
    execute(QStringLiteral("DELETE FROM UserFileTablesData WHERE ID_UFTD = ?"), {mine});
    // Unscripted boxes are accepted and recorded, so the failure message does not block the edit.
    ui().acceptUnscriptedMessages();
    window.panel()->dtSendMail()->editCell(0, mail::SendMailPanel::kMailFile, 0);
    EXPECT_EQ(
        QStringList{QStringLiteral(
            "The user file Summary.xlsx is no longer in the budget; its Mail File setting was not saved.")},
        ui().messageTexts());
    EXPECT_EQ(1, window.panel()->dtSendMail()->cellValue(0, mail::SendMailPanel::kMailFile).toInt());
}

TEST_F(SendMailWindow, HeadingsToggleTheRowsAndTheBudgetsAttachFlags) {
    addUserFile(QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"), QStringLiteral("A.xlsx"),
                QStringLiteral("Ann"));
    addUserFile(QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"), QStringLiteral("B.xlsx"),
                QStringLiteral("Ann"));
    const qint64 other = addUserFile(QStringLiteral("Sales2025"), QStringLiteral("Plan.xlsx"),
                                     QStringLiteral("A.xlsx"), QStringLiteral("Ann"));
    frmMail& window = openWindow();
    // Send starts ticked on both rows, so the first heading click clears it and the second sets it
    // again.
    window.panel()->dtSendMail_HeadingClick(mail::SendMailPanel::kSend);
    EXPECT_EQ((QStringList{QStringLiteral("0"), QStringLiteral("0")}),
              column(window, mail::SendMailPanel::kSend));
    window.panel()->dtSendMail_HeadingClick(mail::SendMailPanel::kSend);
    EXPECT_EQ((QStringList{QStringLiteral("1"), QStringLiteral("1")}),
              column(window, mail::SendMailPanel::kSend));

    window.panel()->dtSendMail_HeadingClick(mail::SendMailPanel::kMailFile); // first click clears
    EXPECT_EQ((QStringList{QStringLiteral("0"), QStringLiteral("0")}),
              column(window, mail::SendMailPanel::kMailFile));
    // The cleared state is also stored for every Sales row. The Sales2025 row still holds 1, so
    // the click reaches only the context budget.
    EXPECT_EQ(0, scalar(QStringLiteral(
                            "SELECT sum(Attachment) FROM UserFileTablesData WHERE Budget_Name = 'Sales'"))
                     .toInt());
    EXPECT_EQ(1, userFileValue(other, QStringLiteral("Attachment")).toInt());
    window.panel()->dtSendMail_HeadingClick(mail::SendMailPanel::kMailFile);
    EXPECT_EQ((QStringList{QStringLiteral("1"), QStringLiteral("1")}),
              column(window, mail::SendMailPanel::kMailFile));
}

// "Mail All Files" sets or clears Mail File on every row the panel lists, in both editions (the
// add-in's lists the user files of its master workbook only), and shows whether every listed
// row goes with its file; the heading's double click sets the whole budget's when it is clear
// and clears them when it is ticked.
TEST_F(SendMailWindow, MailAllFilesSetsOrClearsEveryListedRow) {
    const qint64 plainA = addUserFile(QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"),
                                      QStringLiteral("A.xlsx"), QStringLiteral("Ann"), false);
    const qint64 plainB = addUserFile(QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"),
                                      QStringLiteral("B.xlsx"), QStringLiteral("Bob"), false);
    const qint64 costs = addUserFile(QStringLiteral("Sales"), QStringLiteral("Costs.xlsx"),
                                     QStringLiteral("C.xlsx"), QStringLiteral("Cy"), false);
    // Reads the Attachment value stored for a user-file ID.
    const auto attached = [this](qint64 id) {
        return userFileValue(id, QStringLiteral("Attachment")).toInt();
    };
    using Edition = mail::SendMailPanel::Edition;
    for (const Edition edition : {Edition::Desktop, Edition::AddIn}) {
        SCOPED_TRACE(edition == Edition::AddIn ? "add-in" : "desktop");
        // Attachment is reset before each edition so Mail All starts unticked and each edition is
        // measured from the same state.
        execute(QStringLiteral("UPDATE UserFileTablesData SET Attachment = 0"));
        mail::SendMailPanel panel(edition);
        // The add-in panel is given Plan.xlsx as its master file, so it lists plainA and plainB.
        // The desktop panel gets an empty master file and lists all three rows, costs included.
        panel.setMasterFile(edition == Edition::AddIn ? QStringLiteral("Plan.xlsx") : QString());
        panel.FillSendMailGrid();
        const QList<qint64> listed =
            edition == Edition::AddIn ? QList<qint64>{plainA, plainB} : QList<qint64>{plainA, plainB, costs};
        ASSERT_EQ(listed.size(), panel.dtSendMail()->rowCount());
        EXPECT_FALSE(panel.chkMailAll()->isChecked());

        // The first click ticks Mail All and the second clears it; after each click every listed
        // row's cell and stored value must match.
        for (const int tick : {1, 0}) {
            panel.chkMailAll()->click();
            EXPECT_EQ(tick == 1, panel.chkMailAll()->isChecked());
            for (int row = 0; row < listed.size(); ++row) {
                EXPECT_EQ(tick, panel.dtSendMail()->cellValue(row, mail::SendMailPanel::kMailFile).toInt());
                EXPECT_EQ(tick, attached(listed[row]));
            }
            if (edition == Edition::AddIn) {
                EXPECT_EQ(0, attached(costs)) << "another master workbook's user file is not listed";
            }
        }

        // Mail All is clear at this point, so this click sets Attachment on all three rows. That
        // includes costs in the add-in edition, where costs is not listed.
        panel.dtSendMail_HeadingClick(mail::SendMailPanel::kMailFile);
        EXPECT_TRUE(panel.chkMailAll()->isChecked());
        for (const qint64 id : {plainA, plainB, costs})
            EXPECT_EQ(1, attached(id));
        panel.dtSendMail_HeadingClick(mail::SendMailPanel::kMailFile);
        EXPECT_FALSE(panel.chkMailAll()->isChecked());
        for (const qint64 id : {plainA, plainB, costs})
            EXPECT_EQ(0, attached(id));
    }
}

// The sender is the default author when there is exactly one; a placeholder row is listed as
// the table holds it but never chosen, nor is a subject or a body text.
TEST_F(SendMailWindow, TheDefaultAuthorIsTheSenderAndNoPlaceholderIsChosen) {
    // Default is quoted because DEFAULT is an SQL keyword. Each call adds one Admin row with the
    // given name, RecType and default flag.
    const auto admin = [this](const char* name, int isDefault, const char* kind) {
        execute(QStringLiteral("INSERT INTO Admin (Admin_Name, RecType, \"Default\") VALUES (?, ?, ?)"),
                {QString::fromLatin1(name), QString::fromLatin1(kind), isDefault});
    };
    // Each of the three lists then holds one placeholder row, which must be counted but never
    // selected.
    admin("<Dummy record>", 1, "Author");
    execute(QStringLiteral("INSERT INTO Subject (Subject) VALUES ('<Dummy record>')"));
    execute(QStringLiteral("INSERT INTO BodyText (Body_Text) VALUES ('<Dummy record>')"));
    frmMail& window = openWindow();
    for (const platform::ui::ComboList* list :
         {window.panel()->cbxFrom(), window.panel()->cbxSubject(), window.panel()->cbxBodyText()}) {
        EXPECT_EQ(1, list->entryCount()) << list->objectName().toStdString();
        EXPECT_EQ(-1, list->listIndex()) << list->objectName().toStdString();
        EXPECT_EQ(QString(), list->text()) << list->objectName().toStdString();
    }

    // Robot is a default but not an Author, and Ann is an Author but not a default. That leaves
    // Velk as the single default Author, so Velk becomes the sender.
    admin("Robot", 1, "Robot");
    admin("Ann", 0, "Author");
    admin("Velk", 1, "Author");
    mail::FillMailLists();
    EXPECT_EQ(QStringLiteral("Velk"), window.panel()->cbxFrom()->text());
    admin("Vera", 1, "Author"); // two defaults: neither is taken for the one
    mail::FillMailLists();
    EXPECT_EQ(-1, window.panel()->cbxFrom()->listIndex());
}

// The window opens centred over its owner (the main window), never at the screen's corner away
// from it or over its menus, moved in as far as needed to stay inside the screen's available area
// wherever the owner stands.
TEST_F(SendMailWindow, OpensOverItsOwnerAndStaysInsideTheScreen) {
    // The owner is shown so that its frame geometry is real when the window centres over it.
    QWidget owner;
    owner.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The second position puts a 400x300 owner near the bottom-right corner, where a centred
    // window would spill past the screen and has to be pulled back in.
    for (const QPoint at : {screen.topLeft() + QPoint(30, 90), screen.bottomRight() - QPoint(60, 40)}) {
        owner.setGeometry(QRect(at, QSize(400, 300)));
        mail::ShowSendMail(&owner);
        frmMail* window = frmMail::loaded();
        ASSERT_NE(nullptr, window);
        // Events are processed so the window's placement has taken effect before its frame is
        // read.
        QCoreApplication::processEvents();
        const QRect frame = window->frameGeometry();
        // The expected top-left is the owner's frame centre minus the centre of a rectangle of the
        // window's size at the origin. For example, an owner centred at (230, 240) and a 600x400
        // frame give (230-299, 240-199) = (-69, 41), which is then clamped.
        const QPoint centred = owner.frameGeometry().center() - QRect(QPoint(), frame.size()).center();
        // Each coordinate is clamped to the range between the screen's near edge and its far edge
        // minus the frame size. std::clamp needs that range to be non-empty, so the frame must fit
        // on the screen.
        EXPECT_EQ(QPoint(std::clamp(centred.x(), screen.x(), screen.x() + screen.width() - frame.width()),
                         std::clamp(centred.y(), screen.y(), screen.y() + screen.height() - frame.height())),
                  frame.topLeft());
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();
        closeWindow();
    }
}

TEST_F(SendMailWindow, OptionsAreKeptBetweenOpeningsAndComposeFollowsItsSetting) {
    frmMail& first = openWindow();
    // On a first opening all three options start ticked and Compose is visible.
    EXPECT_TRUE(first.panel()->chkAddDueDate()->isChecked() && first.panel()->chkAddFN()->isChecked() &&
                first.panel()->chkDueDateAll()->isChecked());
    EXPECT_FALSE(first.panel()->cmdCompose()->isHidden());
    // Unticking two options here tests that both are restored at the next opening.
    first.panel()->chkAddFN()->setChecked(false);
    first.panel()->chkDueDateAll()->setChecked(false);
    closeWindow();
    EXPECT_EQ(nullptr, frmMail::loaded());
    // Closing the window stores AddFN as "0" in the Runtime settings.
    EXPECT_EQ(QStringLiteral("0"), setting("Runtime", "AddFN"));

    // With EmailCompose stored as "0", the next opening hides the Compose button.
    mail::writeRuntimeSetting(QStringLiteral("EmailCompose"), QStringLiteral("0"));
    frmMail& second = openWindow();
    EXPECT_TRUE(second.panel()->chkAddDueDate()->isChecked());
    EXPECT_FALSE(second.panel()->chkAddFN()->isChecked());
    EXPECT_FALSE(second.panel()->chkDueDateAll()->isChecked());
    EXPECT_TRUE(second.panel()->cmdCompose()->isHidden());
    // chkAllSendWS opens unticked.
    EXPECT_FALSE(second.panel()->chkAllSendWS()->isChecked());
}

} // namespace
} // namespace mailtest
