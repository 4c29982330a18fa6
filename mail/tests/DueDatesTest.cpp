// Due dates picked in the calendar and the mail-status reset: which rows they change (the
// context budget's, never a budget whose name merely contains it), how the date is stored,
// and what they refuse.
#include "mail/DueDates.h"

#include "MailFixture.h"
#include "core/RunGuard.h"
#include "core/frmWait.h"
#include "mail/MailContext.h"
#include "mail/MailServices.h"
#include "mail/frmCalendar.h"
#include "mail/frmMail.h"
#include "platform/ui/EditGrid.h"
#include "platform/ui/StatusLine.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

namespace mailtest {
namespace {

using mail::frmMail;

// Three user-file rows: A.xlsx and B.xlsx of the budget "Sales", which MailFixture sets as the
// context, and A.xlsx of "Sales2025", whose name contains "Sales". The tests expect writes to
// reach only rows whose budget equals the context exactly. The mail window is opened before each
// test.
class DueDates : public MailFixture {
protected:
    void SetUp() override {
        MailFixture::SetUp();
        a_ = addUserFile(QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"), QStringLiteral("A.xlsx"),
                         QStringLiteral("Ann"));
        b_ = addUserFile(QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"), QStringLiteral("B.xlsx"),
                         QStringLiteral("Ann"));
        // This row matches the context only by substring, so any test that finds its Due_Date or
        // lockout changed shows that the budget was matched too loosely.
        other_ = addUserFile(QStringLiteral("Sales2025"), QStringLiteral("Plan.xlsx"),
                             QStringLiteral("A.xlsx"), QStringLiteral("Ann"));
        ui().acceptUnscriptedMessages();
        // ShowSendMail creates the window, and frmMail::loaded() then fetches it. window_ may
        // still be null, which is why TearDown checks it.
        mail::ShowSendMail(nullptr);
        window_ = frmMail::loaded();
    }

    // The window is closed and deleted while the database and the scripted UI still exist. The
    // base TearDown then flushes deferred deletes and drops the UI.
    void TearDown() override {
        if (window_) {
            window_->close();
            delete window_;
        }
        MailFixture::TearDown();
    }

    // Picks the date in the calendar opened from the due-date box and confirms it.
    void pick(const QDate& date) {
        // The calendar is created as a child of the window, so findChild reaches it. A failed
        // ASSERT here ends only pick, not the test that called it.
        window_->panel()->tbxDueDate_Click();
        auto* calendar = window_->findChild<mail::frmCalendar*>();
        ASSERT_NE(nullptr, calendar);
        calendar->CorvCalendar1()->setSelectedDate(date);
        calendar->cmdOK()->click();
    }

    // The date is stored as a date-time at midnight, so a picked 2030-04-30 reads back as
    // "2030-04-30 00:00:00".
    QString due(qint64 id) { return userFileValue(id, QStringLiteral("Due_Date")).toString(); }

    qint64 a_ = 0, b_ = 0, other_ = 0;
    frmMail* window_ = nullptr;
};

// With All checked, both rows of "Sales" get the date and "Sales2025" stays null. Grid row 0 and
// the box show dueDateText of the date, gOptions->DueDate stays empty, and
// Runtime/RefreshDataTable becomes "1".
TEST_F(DueDates, AllWritesEveryUserFileOfTheContextBudgetAsADate) {
    window_->panel()->chkDueDateAll()->setChecked(true);
    pick(QDate(2030, 4, 30));
    EXPECT_EQ(QStringLiteral("2030-04-30 00:00:00"), due(a_));
    EXPECT_EQ(QStringLiteral("2030-04-30 00:00:00"), due(b_));
    EXPECT_TRUE(userFileValue(other_, QStringLiteral("Due_Date")).isNull());
    const QString shown = mail::dueDateText(QDate(2030, 4, 30));
    EXPECT_EQ(shown, window_->panel()->dtSendMail()->cellText(0, mail::SendMailPanel::kDueDate));
    EXPECT_EQ(shown, window_->panel()->tbxDueDate()->text());
    EXPECT_TRUE(core::gOptions->DueDate.isEmpty());
    EXPECT_EQ(QStringLiteral("1"), setting("Runtime", "RefreshDataTable"));
}

// Only grid row 1 is highlighted; the test expects B.xlsx to change there, while A.xlsx keeps a
// null date and grid row 0 keeps an empty cell.
TEST_F(DueDates, WithoutAllOnlyTheHighlightedRowsChange) {
    window_->panel()->chkDueDateAll()->setChecked(false);
    window_->panel()->dtSendMail()->setRowSelection(platform::ui::RowSelection::MultipleRows);
    window_->panel()->dtSendMail()->selectRange(1, 1, true);
    pick(QDate(2030, 5, 2));
    EXPECT_TRUE(userFileValue(a_, QStringLiteral("Due_Date")).isNull());
    EXPECT_EQ(QStringLiteral("2030-05-02 00:00:00"), due(b_));
    EXPECT_TRUE(window_->panel()->dtSendMail()->cellText(0, mail::SendMailPanel::kDueDate).isEmpty());
}

TEST_F(DueDates, CancelChangesNothing) {
    window_->panel()->tbxDueDate_Click();
    auto* calendar = window_->findChild<mail::frmCalendar*>();
    ASSERT_NE(nullptr, calendar);
    // The setting is deleted after the calendar has opened, so any value found afterwards could
    // only have been written by Cancel.
    platform::sys::deleteSetting(platform::sys::kDesktopApplication, QStringLiteral("Runtime"),
                                 QStringLiteral("RefreshDataTable"));
    calendar->cmdCancel()->click();
    EXPECT_TRUE(userFileValue(a_, QStringLiteral("Due_Date")).isNull());
    EXPECT_TRUE(setting("Runtime", "RefreshDataTable").isEmpty());
}

TEST_F(DueDates, ResetClearsTheContextBudgetsMailStatusOnly) {
    // Every row gets a date, a sent time and a lockout, the "Sales2025" row included, so that the
    // reset has something to leave alone.
    execute(QStringLiteral("UPDATE UserFileTablesData SET Due_Date = ?, Email_Sent = ?, UserFile_Update = 1, "
                           "Lockout_User_Updates = 1"),
            {QDate(2030, 1, 1), QDateTime::currentDateTime()});
    window_->panel()->setDueDate(QDate(2030, 1, 1));
    // The wait form is unloaded and earlier UI records are dropped, so asked() holds only the
    // reset's question.
    core::frmWait::unload();
    ui().clear();
    ui().answerMessages({platform::ui::Answer::Yes}); // the lockouts are lifted too
    mail::ResetMailStatus();
    ASSERT_EQ(ui().asked().size(), 1u);
    EXPECT_TRUE(ui().asked().front().text.contains(u"These user files are locked out of updates: "))
        << ui().asked().front().text.toStdString();
    // Cancel is the default even with Yes scripted, so a plain Enter would keep everything.
    EXPECT_EQ(ui().asked().front().defaultAnswer, platform::ui::Answer::Cancel);
    for (qint64 id : {a_, b_}) {
        for (const char* column : {"Due_Date", "Email_Sent"})
            EXPECT_TRUE(userFileValue(id, QString::fromLatin1(column)).isNull()) << column;
        EXPECT_EQ(0, userFileValue(id, QStringLiteral("Lockout_User_Updates")).toInt());
    }
    // The "Sales2025" row keeps both its date and its lockout, because the reset touches only rows
    // of the exact context budget.
    EXPECT_FALSE(userFileValue(other_, QStringLiteral("Due_Date")).isNull());
    EXPECT_EQ(1, userFileValue(other_, QStringLiteral("Lockout_User_Updates")).toInt());
    EXPECT_TRUE(window_->panel()->tbxDueDate()->text().isEmpty());
}

// Each answer of the question with a file locked out, Enter among them: the buttons say what each
// does, Enter keeps every date and the lockout, and the status line says what was cleared.
TEST_F(DueDates, ResetAnswersWithALockedOutFile) {
    using platform::ui::Answer;
    // Each case restores the rows before it runs, so no case depends on the one before. Only
    // B.xlsx is locked out, which is why the status names B.xlsx alone.
    const struct {
        const char* name;
        std::optional<Answer> answer; // none: Enter
        bool cleared;
        int lockedOut;
        QString status;
    } cases[] = {
        {"Enter", std::nullopt, false, 1, QString()},
        {"Keep everything", Answer::Cancel, false, 1, QString()},
        {"Clear, keep lockouts", Answer::No, true, 1,
         QStringLiteral("Mail status cleared: 2 user files of the budget 'Sales'; still locked out: B.xlsx")},
        {"Clear all, lift lockouts", Answer::Yes, true, 0,
         QStringLiteral("Mail status cleared: 2 user files of the budget 'Sales'; lockout lifted: B.xlsx")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        execute(QStringLiteral(
                    "UPDATE UserFileTablesData SET Due_Date = ?, Email_Sent = ?, Lockout_User_Updates = 0"),
                {QDate(2030, 1, 1), QDateTime::currentDateTime()});
        execute(QStringLiteral("UPDATE UserFileTablesData SET Lockout_User_Updates = 1 WHERE ID_UFTD = ?"),
                {b_});
        // The status line is blanked, so an expected empty status shows that this reset wrote
        // none.
        platform::ui::showStatusLine(nullptr, QString());
        ui().clear();
        // A case without an answer presses Enter, which takes the default Cancel and must match
        // "Keep everything".
        if (c.answer)
            ui().answerMessages({*c.answer});
        else
            ui().pressEnter();
        mail::ResetMailStatus();
        ASSERT_EQ(ui().asked().size(), 1u);
        // With a locked-out file, the question uses kClearLockedOutButtons;
        // ResetWithoutALockOutKeepsOnEnter checks kClearStatusButtons for the case without one.
        EXPECT_EQ(ui().asked().front().buttonTexts, mail::kClearLockedOutButtons);
        EXPECT_EQ(ui().asked().front().defaultAnswer, Answer::Cancel);
        for (qint64 id : {a_, b_})
            for (const char* column : {"Due_Date", "Email_Sent"})
                EXPECT_EQ(userFileValue(id, QString::fromLatin1(column)).isNull(), c.cleared) << column;
        EXPECT_EQ(c.lockedOut, userFileValue(b_, QStringLiteral("Lockout_User_Updates")).toInt());
        EXPECT_EQ(platform::ui::lastStatusLine(), c.status);
    }
}

// Without a file locked out Enter keeps too, and the buttons say what they do.
TEST_F(DueDates, ResetWithoutALockOutKeepsOnEnter) {
    // No row is locked out here, so the question without lockouts is the one asked.
    execute(QStringLiteral("UPDATE UserFileTablesData SET Due_Date = ?"), {QDate(2030, 1, 1)});
    ui().clear();
    ui().pressEnter();
    mail::ResetMailStatus();
    ASSERT_EQ(ui().asked().size(), 1u);
    EXPECT_EQ(ui().asked().front().buttonTexts, mail::kClearStatusButtons);
    EXPECT_FALSE(userFileValue(a_, QStringLiteral("Due_Date")).isNull());
}

TEST_F(DueDates, ResetRefusesWithoutContextAndDuringARun) {
    // All three rows are locked, so the final sum of 3 shows that no refused reset lifted a
    // lockout.
    execute(QStringLiteral("UPDATE UserFileTablesData SET Lockout_User_Updates = 1"));
    const struct {
        QString context;
        bool running;
        QString message;
    } cases[] = {
        {QString(), false, QStringLiteral("Set the Budget Context.")},
        {QStringLiteral("NOTHING"), false, QStringLiteral("Set the Budget Context.")},
        {QStringLiteral("Sales"), true, core::RunGuard::refusalOf("Lumidesk", core::RunGuard::kUnnamedRun)},
        {QStringLiteral("Nobody's budget"), false, QStringLiteral("There are no records to process.")},
    };
    for (const auto& c : cases) {
        ui().clear();
        core::gOptions->BudgetNameContext = c.context;
        // The token lives only for one loop pass, so only the "Sales" case runs while a run is
        // held.
        std::optional<core::RunGuard::Token> run;
        if (c.running)
            run.emplace();
        mail::ResetMailStatus();
        EXPECT_EQ(QStringList{c.message}, ui().messageTexts()) << c.context.toStdString();
    }
    // The sum of 3 is the three rows a_, b_ and other_ with 1 each, unchanged by all four
    // refusals.
    EXPECT_EQ(3, scalar(QStringLiteral("SELECT sum(Lockout_User_Updates) FROM UserFileTablesData")).toInt());
}

} // namespace
} // namespace mailtest
