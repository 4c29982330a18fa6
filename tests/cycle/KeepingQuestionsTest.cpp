// The questions of the desktop program whose Yes deletes, replaces, clears or sends, each asked
// on a budget of the cycle and answered by Enter, as an administrator in a hurry answers: every
// one has the answer that keeps as its default button, and Enter leaves what it asked about as it
// was -- a user's answer on disk, the records, the mailbox, the lockout, the mail unsent.
#include "CycleFixture.h"
#include "lumidesk/frmMain.h"
#include "mail/DueDates.h"
#include "platform/sys/PlaceholderRow.h"

#include <gtest/gtest.h>

namespace cycletest {
namespace {

using platform::ui::Answer;

const CycleUser kAnn{QStringLiteral("Ann"), QStringLiteral("ann@example.org")};

// One question of the inventory: the scene, the command that asks, the start of each question it
// asks with the answer Enter must give, and what Enter must have left.
struct KeepingCase {
    const char* name;
    QStringList questions;
    Answer keeping;
};

class KeepingQuestions : public CycleFixture, public ::testing::WithParamInterface<KeepingCase> {
protected:
    void SetUp() override {
        CycleFixture::SetUp();
        if (QString::fromLatin1(GetParam().name) == QLatin1String("GetMailDownload")) {
            startMailServers();
            configure({kAnn}, {QStringLiteral("North"), QStringLiteral("South")});
        } else {
            // An author whose server is never reached: every mail question is answered No.
            execute("INSERT INTO Admin (Admin_Name, Admin_Email_Address, Mail_Server, RecType, \"Default\") "
                    "VALUES ('Budget Office', 'office@example.org', '127.0.0.1:9', 'Author', 1)");
            execute("INSERT INTO Subject (Subject) VALUES ('Budget 2025')");
            execute("INSERT INTO BodyText (Body_Text) VALUES ('Please fill in your figures.')");
            for (const char* folder : {"North", "South"})
                execute("INSERT INTO FolderNames (Folder_Name) VALUES (?)", {QString::fromLatin1(folder)});
            execute("INSERT INTO UsersData (Users, Email_Address) VALUES (?, ?)", {kAnn.name, kAnn.address});
        }
        buildBudget();
        execute("UPDATE UserFileTablesData SET Users = ? WHERE Budget_Name = ?", {kAnn.name, kBudget});
        sales_ = masters_ + QStringLiteral("/North/Sales.xlsx");
    }
    void TearDown() override {
        if (main_) {
            main_->close();
            main_.reset();
            lumidesk::gMainForm = nullptr;
        }
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                top->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CycleFixture::TearDown();
    }

    // Ann types 1234 into her Sales.xlsx where it lies, a second after its cut.
    void annAnswersOnDisk() {
        nextSecond();
        typeInto(sales_, {{QStringLiteral("B2"), QStringLiteral("1234")}});
    }

    // The scene of each case, the command that asks, and what Enter must have left.
    void askAndCheckKept(const QString& name) {
        if (name == QLatin1String("ClearSystemData")) {
            const QStringList before = everyTable();
            mainWindow()->mnuDelAllDataTables_Click();
            EXPECT_EQ(everyTable(), before);
        } else if (name == QLatin1String("ClearFolderNames")) {
            const QStringList before = everyTable();
            mainWindow()->mnuFolderNames_Click();
            EXPECT_EQ(everyTable(), before);
        } else if (name == QLatin1String("ClearSendMailTables")) {
            const QStringList before = everyTable();
            mainWindow()->mnuClearSendMail_Click();
            EXPECT_EQ(everyTable(), before);
        } else if (name == QLatin1String("DeleteBudget")) {
            const QStringList before = everyTable();
            auto form = std::make_unique<wizard::frmWizard>();
            int row = -1;
            for (int r = 0; r < form->dtBudgets()->rowCount(); ++r)
                row = form->dtBudgets()->cellText(r, 0) == kBudget ? r : row;
            ASSERT_GE(row, 0);
            form->dtBudgets()->setCurrentCell(row, 0);
            form->cmdDelBudget_Click();
            EXPECT_EQ(everyTable(), before);
        } else if (name == QLatin1String("CutOverAnAnswer")) {
            annAnswersOnDisk();
            const QByteArray answered = readAll(sales_);
            cutAgain(true);
            EXPECT_EQ(readAll(sales_), answered) << "Ann's answer is kept";
        } else if (name == QLatin1String("CutOverAFileTheRecordsDoNotKnow")) {
            // The records of Sales rebuilt since its cut (Clear Records, a record deleted and
            // made again): the file on disk is no cut they know.
            annAnswersOnDisk();
            execute("UPDATE Worksheets SET UF_Create_Date = NULL, UF_Modified_Date = NULL, UFNPath = NULL, "
                    "User_Filename = NULL WHERE Worksheet_Name = 'Sales'");
            const QByteArray answered = readAll(sales_);
            cutAgain(true);
            EXPECT_EQ(readAll(sales_), answered) << "Ann's answer is kept";
        } else if (name == QLatin1String("OverwriteAUserFile")) {
            const QByteArray cut = readAll(sales_);
            const QStringList stamps = rows("SELECT UF_Create_Date, UF_Modified_Date FROM Worksheets");
            cutAgain(false);
            EXPECT_EQ(readAll(sales_), cut);
            EXPECT_EQ(rows("SELECT UF_Create_Date, UF_Modified_Date FROM Worksheets"), stamps);
        } else if (name == QLatin1String("SendWithoutAFile")) {
            mail::frmMail& window = sendMailWindow();
            platform::ui::EditGrid& grid = *window.panel()->dtSendMail();
            for (int row = 0; row < grid.rowCount(); ++row)
                grid.editCell(row, mail::SendMailPanel::kMailFile,
                              grid.cellText(row, mail::SendMailPanel::kUserFilename) == "Sales.xlsx" ? 1 : 0);
            window.cmdSendMail()->click();
            EXPECT_TRUE(
                rows("SELECT Email_Sent FROM UserFileTablesData WHERE Email_Sent IS NOT NULL").isEmpty())
                << "nothing was sent";
        } else if (name == QLatin1String("ClearStatusWithALockOut")) {
            markSentAndLockOutCosts(true);
            const QStringList before = rows("SELECT * FROM UserFileTablesData ORDER BY ID_UFTD");
            auto explorer = std::make_unique<lumidesk::frmDataTable>();
            explorer->cmdClearDueDate()->click();
            EXPECT_EQ(rows("SELECT * FROM UserFileTablesData ORDER BY ID_UFTD"), before)
                << "Enter keeps every sent and due date and the lockout: "
                << ui().messageTexts().join(u'|').toStdString();
        } else if (name == QLatin1String("ClearStatus")) {
            markSentAndLockOutCosts(false);
            const QStringList before = rows("SELECT * FROM UserFileTablesData ORDER BY ID_UFTD");
            auto explorer = std::make_unique<lumidesk::frmDataTable>();
            explorer->cmdClearDueDate()->click();
            EXPECT_EQ(rows("SELECT * FROM UserFileTablesData ORDER BY ID_UFTD"), before);
        } else if (name == QLatin1String("DueDateHeading")) {
            markSentAndLockOutCosts(true);
            sendMailWindow().panel()->dtSendMail_HeadingClick(mail::SendMailPanel::kDueDate);
            EXPECT_EQ(rows("SELECT Lockout_User_Updates FROM UserFileTablesData WHERE User_Filename = "
                           "'Costs.xlsx'"),
                      QStringList{"1"});
        } else if (name == QLatin1String("GetMailDownload")) {
            playUser(kAnn, QStringLiteral("Sales.xlsx"), readAll(sales_), {{"B2", "1234"}});
            const QByteArray cut = readAll(sales_);
            EXPECT_EQ(collect(), 0);
            EXPECT_EQ(readAll(sales_), cut) << "Sales.xlsx is not replaced";
            EXPECT_EQ(pop3_->mailbox().size(), 1) << "the message stays on the server";
        } else {
            FAIL() << "no scene for " << name.toStdString();
        }
    }

private:
    lumidesk::frmMain* mainWindow() {
        if (!main_) {
            main_ = std::make_unique<lumidesk::frmMain>();
            lumidesk::gMainForm = main_.get();
        }
        return main_.get();
    }

    mail::frmMail& sendMailWindow() {
        EXPECT_TRUE(mail::ShowSendMail(nullptr));
        mail::frmMail* window = mail::frmMail::loaded();
        window->panel()->cbxFrom()->setListIndex(0);
        window->panel()->cbxSubject()->setText(QStringLiteral("Budget 2025"));
        return *window;
    }

    void cutAgain(bool overwriteAll) {
        core::gOptions->BudgetNameContext = kBudget;
        EXPECT_EQ(workbooks::CreateUserFiles(QStringLiteral("Plan.xlsx"), overwriteAll, false, false),
                  workbooks::kCutFinished);
    }

    // Every user file mailed; Costs.xlsx locked out of updates when asked.
    void markSentAndLockOutCosts(bool lockOut) {
        execute("UPDATE UserFileTablesData SET Email_Sent = ?, Due_Date = ? WHERE Budget_Name = 'Plan'",
                {QDateTime::currentDateTime(), QDate::currentDate()});
        if (lockOut)
            execute(
                "UPDATE UserFileTablesData SET Lockout_User_Updates = 1 WHERE User_Filename = 'Costs.xlsx'");
    }

    // The real rows of every table a question here could empty (a sweep may drop placeholders).
    QStringList everyTable() {
        QStringList all;
        for (const char* table : {"Budgets", "MasterFiles", "Worksheets", "UserFileTablesData", "FolderNames",
                                  "UsersData", "Admin", "Subject", "BodyText"})
            for (const QString& row :
                 rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table))))
                if (!row.startsWith(platform::sys::kPlaceholderText))
                    all << QString::fromLatin1(table) + u':' + row;
        return all;
    }

    QString sales_;
    std::unique_ptr<lumidesk::frmMain> main_;
};

TEST_P(KeepingQuestions, EnterKeeps) {
    const KeepingCase& c = GetParam();
    ui().clear();
    ui().acceptUnscriptedMessages(); // every box is answered by Enter
    askAndCheckKept(QString::fromLatin1(c.name));
    for (const QString& question : c.questions) {
        bool asked = false;
        for (const auto& box : ui().asked()) {
            if (!box.text.startsWith(question))
                continue;
            asked = true;
            EXPECT_EQ(box.defaultAnswer, c.keeping) << box.text.toStdString();
        }
        EXPECT_TRUE(asked) << question.toStdString() << " in "
                           << ui().messageTexts().join(u'|').toStdString();
    }
}

const KeepingCase kCases[] = {
    {"ClearSystemData",
     {"Do you want to clear the Budget tables?", "Do you want to clear the FolderNames table?",
      "Do you want to clear the Users table?", "Do you want to clear the SendMail tables?"},
     Answer::No},
    {"ClearFolderNames", {"do you want to clear the FolderNames table?"}, Answer::No},
    {"ClearSendMailTables", {"do you want to clear the SendMail tables?"}, Answer::No},
    {"DeleteBudget", {"Are you sure you want to delete this budget and associated records?"}, Answer::No},
    {"CutOverAnAnswer", {"These user files hold answers that have not been merged"}, Answer::No},
    {"CutOverAFileTheRecordsDoNotKnow",
     {"These user files hold answers that have not been merged"},
     Answer::No},
    {"OverwriteAUserFile", {"The template (file) 'Sales.xlsx' already exists."}, Answer::No},
    {"SendWithoutAFile", {"Mail File is not ticked on 3 of the 4 rows ticked to send"}, Answer::No},
    {"ClearStatusWithALockOut",
     {"Clear the mail status of 4 user files of the budget 'Plan'?"},
     Answer::Cancel},
    {"ClearStatus", {"Clear the mail status of 4 user files of the budget 'Plan'?"}, Answer::No},
    {"DueDateHeading", {"Clear the mail status of 4 user files of the budget 'Plan'?"}, Answer::Cancel},
    {"GetMailDownload", {"You have 1 messages in your Inbox.  Download now?"}, Answer::No},
};

INSTANTIATE_TEST_SUITE_P(Inventory, KeepingQuestions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeepingCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace cycletest
