// A master put back from a copy, in Lumidesk's update run and in the add-in's: it is checked at every
// run, with or without user files waiting; each cell is measured against the last value the run
// wrote there from a user file, whichever cut that answer came from; the administrator's own
// decisions are not offered; Write back puts the users' values into the master on disk, and Enter
// keeps them on offer, asked about at every run until they are written back, typed in or forgotten.
// A master put back with nothing missing is said once. The cells are read from the master on disk.
#include "workbooks/RestoredMaster.h"

#include "workbooks/tests/PlanBudgetFixture.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace workbookstest;
using platform::ui::Answer;

class RestoredMasterTest : public PlanBudgetFixture {
protected:
    static constexpr Program kPrograms[] = {Program::Lumidesk, Program::AddIn};

    // The line of the question for a cell of a user file.
    static QString line(const char* userFile, const char* sheet, const char* cell, const QString& master,
                        const char* sent) {
        return workbooks::kRestoredCellLine.arg(userFile, sheet, cell, master, sent);
    }

    // Runs in the program, answering the one question with `answer` (none: Enter), and returns it.
    QString askedOnce(Program program, std::optional<Answer> answer = std::nullopt) {
        testsupport::ScopedScriptedUi ui;
        if (answer)
            ui->answerMessages({*answer});
        else
            ui->pressEnter();
        runIn(program, workbooks::kAcceptChanges);
        EXPECT_EQ(ui->asked().size(), 1u) << ui->messageTexts().join('|').toStdString();
        if (ui->asked().empty())
            return {};
        EXPECT_EQ(ui->asked().front().buttonTexts, workbooks::kRestoredButtons);
        EXPECT_EQ(ui->asked().front().defaultAnswer, Answer::Cancel) << "Enter asks again";
        EXPECT_TRUE(ui->asked().front().plainText);
        return ui->messageTexts().front();
    }

    void nothingAsked(Program program) {
        testsupport::ScopedScriptedUi ui;
        runIn(program, workbooks::kAcceptChanges);
        EXPECT_TRUE(ui->asked().empty()) << ui->messageTexts().join('|').toStdString();
    }

    static bool putBackSaid(const QString& asked) {
        return asked.startsWith(QStringLiteral("Budget.xlsx is not the file the update run saved on "));
    }
};

// Nothing waits when the master is put back: the run notices it all the same and lists the values
// merged before (not the cell corrected in the review, nor one the administrator typed over and
// saved in Lumisheet); Write back puts them into the master on disk, and the question does not
// come again. A master changed behind the program's back with nothing missing is said once.
TEST_F(RestoredMasterTest, AMasterPutBackIsCheckedAtTheNextRunWithNothingWaiting) {
    for (const Program program : kPrograms) {
        SCOPED_TRACE(nameOf(program));
        execute("DELETE FROM Errors");
        freshMaster();
        cut();
        const QByteArray copy = bytesOf(master_);
        const QString costsBefore = cell(master_, "Costs", "B2");
        returnFile(userFile("North", "Sales"), {{"B2", "521"}, {"C3", "250"}, {"B4", "444"}});
        editRun({{QStringLiteral("C3"), QStringLiteral("240")}});
        returnFile(userFile("South", "Costs"), {{"B2", "522"}});
        nothingAsked(Program::Lumidesk);
        setMasterCell(master_, "B4", QStringLiteral("600")); // the administrator's own value
        putBack(master_, copy);

        const QString asked = askedOnce(program, Answer::Yes);
        EXPECT_TRUE(putBackSaid(asked)) << asked.toStdString();
        EXPECT_TRUE(asked.contains(line("Sales.xlsx", "Sales", "B2", "100", "521"))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(line("Costs.xlsx", "Costs", "B2", costsBefore, "522")))
            << asked.toStdString();
        EXPECT_FALSE(asked.contains(QStringLiteral("C3"))) << "the corrected cell is the administrator's";
        EXPECT_FALSE(asked.contains(QStringLiteral("B4"))) << "the value typed over is the administrator's";
        EXPECT_EQ(cell(master_, "Sales", "B2"), "521");
        EXPECT_EQ(cell(master_, "Costs", "B2"), "522");
        EXPECT_EQ(cell(master_, "Sales", "C3"), "210") << "the copy's";
        EXPECT_EQ(errorCount(), 0);
        nothingAsked(program);

        // Saved by another program, every value written from the user files still in it.
        {
            std::unique_ptr<platform::sheet::Workbook> book = platform::sheet::Workbook::open(master_);
            book->sheet(QStringLiteral("Sales")).setEntry({20, 8}, QStringLiteral("a note"));
            book->save();
        }
        testsupport::ScopedScriptedUi said;
        runIn(program, workbooks::kAcceptChanges);
        ASSERT_EQ(said->messageTexts().size(), 1);
        EXPECT_TRUE(said->messageTexts().front().startsWith(QStringLiteral("Budget.xlsx is not the file")));
        EXPECT_TRUE(said->messageTexts().front().endsWith(
            QStringLiteral("Every value the update run wrote into it from user files is in it.")));
        nothingAsked(program);
    }
}

// An answer is measured whichever cut it came from: the one merged before the sheet was cut again
// (its user then answers the new cut), and one to an earlier cut merged after the new cut.
TEST_F(RestoredMasterTest, TheAnswersOfEveryCutAreMeasured) {
    const QString sales = userFile("North", "Sales");
    for (const Program program : kPrograms) {
        SCOPED_TRACE(nameOf(program));
        // Amy's answer, merged; the sheet cut again; the costs put back; she answers the new cut.
        freshMaster();
        cut();
        const QByteArray copy = bytesOf(master_);
        returnFile(sales, {{"B2", "4150"}, {"C3", "3150"}});
        nothingAsked(Program::Lumidesk);
        cut();
        putBack(master_, copy);
        returnFile(sales, {{"B4", "333"}});
        QString asked = askedOnce(program, Answer::Yes);
        EXPECT_TRUE(asked.contains(line("Sales.xlsx", "Sales", "B2", "100", "4150"))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(line("Sales.xlsx", "Sales", "C3", "210", "3150"))) << asked.toStdString();
        EXPECT_EQ(cell(master_, "Sales", "B2"), "4150");
        EXPECT_EQ(cell(master_, "Sales", "C3"), "3150");
        EXPECT_EQ(cell(master_, "Sales", "B4"), "333") << "her new answer goes in";

        // Years answers the earlier cut after the new one; merged against that cut, then lost.
        freshMaster();
        cut();
        const QByteArray earlier = bytesOf(sales);
        QThread::sleep(1); // the next cut's identifier, which begins with its time, sorts later
        cut();
        const QByteArray beforeYears = bytesOf(master_);
        putBack(sales, earlier);
        returnFile(sales, {{"B2", "125"}, {"C3", "27"}});
        {
            testsupport::ScopedScriptedUi ui;
            ui->answerMessages({Answer::Yes}); // merged against what the earlier cut gave
            run(workbooks::kAcceptChanges);
            ASSERT_EQ(cell(master_, "Sales", "B2"), "125");
        }
        putBack(master_, beforeYears);
        asked = askedOnce(program, Answer::Yes);
        EXPECT_TRUE(asked.contains(line("Sales.xlsx", "Sales", "B2", "100", "125"))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(line("Sales.xlsx", "Sales", "C3", "210", "27"))) << asked.toStdString();
        EXPECT_EQ(cell(master_, "Sales", "B2"), "125");
        EXPECT_EQ(cell(master_, "Sales", "C3"), "27");
    }
}

// Enter keeps the master's values and the users' on offer: the question comes again at every run,
// with files waiting or not (a merge of the same user file leaves the cell on offer), the errors
// table keeping each value once, until the values are written back, typed into the master or
// forgotten.
TEST_F(RestoredMasterTest, ValuesKeptForLaterAreOfferedAgainUntilDecided) {
    enum class End { WriteBack, TypedIn, Forget };
    const struct {
        const char* name;
        End end;
        const char* b2; // the master's B2 afterwards
    } cases[] = {
        {"written back", End::WriteBack, "521"},
        {"typed in", End::TypedIn, "521"},
        {"forgotten", End::Forget, "100"},
    };
    const QString sales = userFile("North", "Sales");
    for (const Program program : kPrograms)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(nameOf(program)) + ", " + c.name);
            execute("DELETE FROM Errors");
            freshMaster();
            cut();
            const QByteArray copy = bytesOf(master_);
            returnFile(sales, {{"B2", "521"}});
            nothingAsked(Program::Lumidesk);
            putBack(master_, copy);

            QString asked = askedOnce(program); // Enter
            EXPECT_TRUE(putBackSaid(asked)) << asked.toStdString();
            EXPECT_EQ(cell(master_, "Sales", "B2"), "100");
            EXPECT_EQ(rows("SELECT UF_name, A1Style, MF_Value, Change_Value, Sync_Error FROM Errors"),
                      QStringList{"Sales.xlsx|B2|100|521|1"});

            // She answers again, B2 as she sent it: her new cell goes in, B2 is asked about again.
            returnFile(sales, {{"C2", "115"}});
            asked = askedOnce(program); // Enter
            EXPECT_EQ(asked, workbooks::kOfferedAgainQuestion.arg(
                                 "Budget.xlsx", line("Sales.xlsx", "Sales", "B2", "100", "521")) +
                                 workbooks::kRestoredChoicesText);
            EXPECT_EQ(cell(master_, "Sales", "C2"), "115");
            EXPECT_EQ(cell(master_, "Sales", "B2"), "100");
            EXPECT_EQ(errorCount(), 1) << "each value once";

            switch (c.end) {
            case End::WriteBack:
                askedOnce(program, Answer::Yes);
                break;
            case End::TypedIn:
                setMasterCell(master_, "B2", QStringLiteral("521"));
                break;
            case End::Forget:
                askedOnce(program, Answer::No);
                break;
            }
            EXPECT_EQ(cell(master_, "Sales", "B2"), QString::fromLatin1(c.b2));
            nothingAsked(program);
            EXPECT_EQ(cell(master_, "Sales", "B2"), QString::fromLatin1(c.b2));
        }
}

} // namespace
