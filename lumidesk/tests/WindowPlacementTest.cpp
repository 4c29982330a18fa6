// Where the windows open on a real screen, framed by a real window manager (Xvfb with openbox,
// started by the test), and whether they stay where a person needs them: every window opens
// over its owner -- the send-mail window, the errors table, the versions window and the list of
// answers to decide centred on the main window, a run's wait window and questions too -- with its
// frame wholly on the owner's screen, a restarted main window's too; an owned window stays above
// its owner when a click or a box raises the owner (the review after the run guard's refusal, the
// wizard after the questions of Build Files). On a screen 1,280 pixels wide the two windows of
// the versions show the columns that decide whole, first. Every check waits for the window
// manager's event, never for a time. With LUMIDESK_SCREENSHOT_DIR set, the cases save the whole
// screen there to look at.
#include "MainWindowFixture.h"
#include "core/RunGuard.h"
#include "core/cDB2.h"
#include "core/cOptions.h"
#include "core/frmWait.h"
#include "lumidesk/DesktopHelp.h"
#include "mail/frmOpenAnswers.h"
#include "mail/frmVersions.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/ComboList.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventPump.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/LoadedWindows.h"
#include "platform/ui/Ui.h"
#include "support/OnScreen.h"
#include "support/ScriptedUi.h"
#include "support/TestEnvironment.h"
#include "wizard/WizardServices.h"
#include "wizard/frmQSWizard.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/BaseKeys.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

using lumideskTest::MainWindowFixture;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;
using testsupport::activateAsAClick;
using testsupport::centredOn;
using testsupport::eventually;
using testsupport::liesOnScreen;
using testsupport::stackedAbove;

// The cases below, run in a child on a display of the test's own.
TEST(WindowPlacement, UnderAWindowManager) {
    if (testsupport::onScreen())
        GTEST_SKIP() << "the child runs the cases themselves";
    testsupport::expectCasesPassOnScreen(QStringLiteral("WindowsOnScreen.*"), 8);
}

TEST(WindowPlacement, TheWindowsOfTheVersionsOnAScreen1280PixelsWide) {
    if (testsupport::onScreen())
        GTEST_SKIP() << "the child runs the cases themselves";
    testsupport::expectCasesPassOnScreen(QStringLiteral("VersionsWindowsOnScreen.*"), 2, {1280, 800});
}

// Both checks at once, for eventually().
AssertionResult bothHold(AssertionResult first, AssertionResult second) {
    return !first ? first : second;
}

AssertionResult overOwner(const QWidget& window, const QWidget& owner) {
    return bothHold(centredOn(window, owner), liesOnScreen(window));
}

// The columns lie whole in the view's visible width, from its left edge, in this order.
AssertionResult shownWholeFirst(const QHeaderView& header, const QList<int>& columns) {
    int right = 0;
    for (int visual = 0; visual < columns.size(); ++visual) {
        const int column = columns.at(visual);
        if (header.visualIndex(column) != visual)
            return AssertionFailure() << "column " << column << " is not at place " << visual;
        right = header.sectionViewportPosition(column) + header.sectionSize(column);
    }
    if (right > header.viewport()->width())
        return AssertionFailure() << "the columns end at " << right << ", past the visible "
                                  << header.viewport()->width();
    return AssertionSuccess();
}

// Answers every box of the program while it lives: each is first checked by check, then its OK
// or its Cancel is pressed.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::function<void(QMessageBox&)> check)
        : check_(std::move(check)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(50);
    }
    int answered() const { return answered_; }

private:
    void answer() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible())
                continue;
            timer_.stop();
            SCOPED_TRACE(box->text().toStdString());
            check_(*box);
            ++answered_;
            QAbstractButton* button = box->button(QMessageBox::Ok);
            (button ? button : box->button(QMessageBox::Cancel))->click();
            timer_.start();
            return;
        }
    }

    std::function<void(QMessageBox&)> check_;
    QTimer timer_;
    int answered_ = 0;
};

// Versions of a user file as Get Mail keeps them: the file in place, and answers from Ann's mail
// that differ from it, one saved before its cut by the writer the list names.
struct KeptAnswers {
    static inline const QString kCutId = QStringLiteral("20260310T090000Z-0000abcd");
    static inline const QString kWriter =
        QStringLiteral("LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2");

    static QByteArray workbook(const QString& name, const QList<std::pair<const char*, double>>& cells) {
        std::unique_ptr<platform::sheet::Workbook> book = platform::sheet::Workbook::create(name);
        platform::sheet::Worksheet& sheet = book->sheet(0);
        book->renameSheet(sheet, QFileInfo(name).completeBaseName());
        sheet.setEntry({1, 1}, QStringLiteral("Salaries"));
        sheet.setEntry({1, 2}, QStringLiteral("2026"));
        for (int row = 2; row <= 8; ++row)
            sheet.setEntry({row, 1}, QStringLiteral("Employee %1").arg(row - 1));
        for (int row = 2; row <= 8; ++row)
            sheet.setEntry({row, 2}, QString::number(4000 + 100 * row));
        for (const auto& [cell, value] : cells)
            sheet.setEntry({QString::fromLatin1(cell).mid(1).toInt(), cell[0] - 'A' + 1},
                           QString::number(value));
        return book->toBytes();
    }

    static workbooks::VersionFacts facts(const QDateTime& mailed, const QDateTime& saved,
                                         const QString& setAside) {
        workbooks::VersionFacts made;
        made.cutId = kCutId;
        made.mailedAt = mailed;
        made.arrivedAt = mailed.addSecs(240);
        made.sender = QStringLiteral("ann@example.org");
        made.subject = QStringLiteral("RE: Budget 2026 - your figures, please");
        made.savedAt = saved;
        made.writer = kWriter;
        made.setAside = setAside;
        return made;
    }

    // Writes the user files North/Salaries.xlsx and South/Salaries2.xlsx under folder, keeps the
    // answers of the second (checked with the master database's keys), and answers both paths.
    static QStringList make(const QString& folder) {
        core::cDB2 query;
        query.SetConnection();
        const workbooks::BaseKeys keys = workbooks::BaseKeysOf(query.Cnn());
        const QString north = folder + QStringLiteral("/North/Salaries.xlsx");
        const QString south = folder + QStringLiteral("/South/Salaries2.xlsx");
        for (const QString& path : {north, south}) {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(workbook(QFileInfo(path).fileName(), {{"B2", 4400}}));
        }
        const QDateTime cut = QDateTime::fromString(kCutId.left(16), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        workbooks::AnswerVersions versions = workbooks::AnswerVersions::read(south, keys);
        EXPECT_EQ(versions.keep(south,
                                workbook(QStringLiteral("Salaries2.xlsx"), {{"B2", 4300}, {"B5", 4650}}),
                                facts(cut.addDays(2), cut.addDays(-1),
                                      QStringLiteral("not newer than the file held: saved before the cut")),
                                {}),
                  workbooks::AnswerVersions::Kept::New);
        EXPECT_EQ(versions.keep(south,
                                workbook(QStringLiteral("Salaries2.xlsx"), {{"B2", 4450}, {"B7", 4900}}),
                                facts(cut.addDays(3), cut.addDays(3).addSecs(-600), {}), {}),
                  workbooks::AnswerVersions::Kept::New);
        return {north, south};
    }
};

// Answers Get Mail could not place, as it lists them: the file held and two answers of Ann's each
// time, one with a long reason.
std::vector<mail::OpenAnswer> answersToDecide() {
    const QDateTime cut =
        QDateTime::fromString(KeptAnswers::kCutId.left(16), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    std::vector<mail::OpenAnswer> answers;
    for (const char* file : {"Salaries.xlsx", "Travel.xlsx"}) {
        mail::OpenAnswer answer;
        answer.userFile = QString::fromLatin1(file);
        answer.path = QStringLiteral("/budgets/2026/North/") + answer.userFile;
        answer.masterFile = QStringLiteral("Employee.xlsx");
        answer.notBefore = cut;
        answer.held = KeptAnswers::facts(cut.addDays(1), cut.addDays(1).addSecs(-300), {});
        for (int n = 0; n < 2; ++n) {
            mail::OpenVersion version;
            version.facts =
                KeptAnswers::facts(cut.addDays(2 + n), n == 0 ? cut.addDays(-2) : cut.addDays(2), {});
            version.why =
                n == 0
                    ? QStringLiteral("the order of the two answers cannot be told: both mails carry the same "
                                     "Date, and the workbook of the first was saved before the cut, which "
                                     "no answer to it can be")
                    : QStringLiteral("it carries no mark of the cut it answers");
            version.carriers.push_back(
                {3 + n, QStringLiteral("id%1").arg(n), QStringLiteral("Ann"), answer.userFile});
            version.differingCells =
                n == 0 ? QStringList{QStringLiteral("Salaries!B2"), QStringLiteral("Salaries!B5")}
                       : QStringList{QStringLiteral("Salaries!B7")};
            answer.versions.push_back(version);
        }
        answers.push_back(answer);
    }
    return answers;
}

class WindowsOnScreen : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (!testsupport::onScreen())
            GTEST_SKIP() << "run on a real display by WindowPlacement.UnderAWindowManager";
    }

    // The main window at a place of the test's, shown, framed and active.
    lumidesk::frmMain* shownMain(const QRect& place) {
        lumidesk::frmMain* main = makeMain();
        main->setGeometry(place);
        main->show();
        EXPECT_TRUE(eventually([main] { return liesOnScreen(*main); }));
        EXPECT_TRUE(activateAsAClick(*main));
        return main;
    }

    // The window, once shown, stays above the main window when the main window is clicked.
    static void expectStaysAbove(const QWidget& window, lumidesk::frmMain& main) {
        ASSERT_TRUE(activateAsAClick(main));
        EXPECT_TRUE(eventually([&] { return stackedAbove(window, main); }));
    }
};

// The windows the program opens from the main window's menus open centred over it, wholly on the
// screen, and stay above it when it is clicked.
TEST_F(WindowsOnScreen, TheOwnedWindowsOpenCentredOverTheMainWindowAndStayAboveIt) {
    execute(QStringLiteral("INSERT INTO Budgets (Budget_Name, Active) VALUES ('Plan', 1)"));
    execute(QStringLiteral("INSERT INTO Worksheets (Worksheet_Name, Budget_Name, UFNPath, UF_Create_Date) "
                           "VALUES ('Sales', 'Plan', '/budgets/North/Sales.xlsx', '2026-03-10 09:00:00')"));
    core::gOptions->BudgetNameContext = QStringLiteral("Plan");
    write("Runtime", "ShowToolbar", QStringLiteral("True"));
    lumidesk::frmMain* main = shownMain(QRect(60, 50, 900, 640));
    testsupport::ScopedScriptedUi ui;
    ui->acceptUnscriptedMessages();
    const struct {
        const char* command;
        const char* form;
        const char* screenshot;
    } owned[] = {{"mnuSendMail", "frmMail", "placement-send-mail.png"},
                 {"mnuErrorsTable", "frmErrorsTable", "placement-errors-table.png"},
                 {"mnuVersions", "frmVersions", "placement-versions.png"}};
    for (const auto& window : owned) {
        SCOPED_TRACE(window.form);
        main->menuItem(QString::fromLatin1(window.command))->trigger();
        QWidget* shown = platform::ui::LoadedWindows::find(QString::fromLatin1(window.form));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->parentWidget(), main);
        EXPECT_TRUE(eventually([&] { return overOwner(*shown, *main); }));
        EXPECT_TRUE(eventually([&] { return testsupport::isActive(*shown); })) << "it takes the focus";
        testsupport::saveScreen(*main, QString::fromLatin1(window.screenshot));
        expectStaysAbove(*shown, *main);
        shown->close();
    }
}

// The questions of a run come one after the other while its wait window is up; between two of
// them no window of the program may be active (the window manager has not yet given the focus
// back). Each opens centred on the main window, wholly on the screen.
TEST_F(WindowsOnScreen, ARunsQuestionsOpenCentredOnTheMainWindow) {
    lumidesk::frmMain* main = shownMain(QRect(90, 50, 840, 620));
    core::frmWait& wait = core::frmWait::load();
    wait.show();
    ASSERT_TRUE(eventually([&] { return liesOnScreen(wait); }));
    BoxAnswerer answerer([&](QMessageBox& box) {
        EXPECT_TRUE(eventually([&] { return overOwner(box, *main); }));
        testsupport::saveScreen(*main, QStringLiteral("placement-run-question.png"));
    });
    for (const char* question : {"The first question of the run.", "The second question of the run."}) {
        platform::ui::msgBox(QString::fromLatin1(question), platform::ui::Buttons::Ok);
        core::frmWait::loaded()->lblFileStatus()->setText(QStringLiteral("Next file"));
        platform::ui::EventPump::processPending(); // the run's next step
    }
    EXPECT_EQ(answerer.answered(), 2);
    core::frmWait::unload();
}

// A click on the main window while a review waits for Continue is refused by the run guard; once
// its box is answered and the main window raised, the review -- with Continue and Cancel -- still
// lies above the main window.
TEST_F(WindowsOnScreen, TheReviewStaysAboveTheMainWindowAfterTheRunGuardsBox) {
    lumidesk::frmMain* main = shownMain(QRect(70, 40, 880, 640));
    const core::RunGuard::Token run(QStringLiteral("the update run of the budget 'Plan'"));
    core::gOptions->FrmWaitBig = true;
    core::frmWait& review = core::frmWait::load();
    review.showReviewWaiting(true);
    review.show();
    ASSERT_TRUE(eventually([&] { return overOwner(review, *main); }));
    BoxAnswerer answerer([&](QMessageBox& box) {
        EXPECT_TRUE(box.text().startsWith(QStringLiteral("Lumidesk is running the update run")))
            << box.text().toStdString();
        EXPECT_TRUE(eventually([&] { return overOwner(box, *main); }));
    });
    ASSERT_TRUE(activateAsAClick(*main));
    main->menuItem(QStringLiteral("mnuClearErrorsTable"))->trigger();
    ASSERT_EQ(answerer.answered(), 1);
    expectStaysAbove(review, *main);
    EXPECT_TRUE(review.cmdContinue()->isVisible());
    testsupport::saveScreen(*main, QStringLiteral("placement-review-after-refusal.png"));
    core::frmWait::unload();
    core::gOptions->FrmWaitBig = false;
}

// The wizard opens centred on the main window; Build Files' questions come over it while the cut's
// wait window comes and goes, and once they are answered and the main window is clicked, the
// wizard still lies above it.
TEST_F(WindowsOnScreen, TheWizardStaysAboveTheMainWindowAfterBuildFilesQuestions) {
    lumidesk::frmMain* main = shownMain(QRect(80, 40, 860, 660));
    {
        testsupport::ScopedScriptedUi ui; // what its load may say is not looked at here
        ui->acceptUnscriptedMessages();
        ASSERT_TRUE(wizard::ShowWizard(main));
    }
    QWidget* form = platform::ui::LoadedWindows::find(QStringLiteral("frmWizard"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(eventually([&] { return overOwner(*form, *main); }));
    testsupport::saveScreen(*main, QStringLiteral("placement-wizard.png"));
    ASSERT_TRUE(activateAsAClick(*form));
    BoxAnswerer answerer([](QMessageBox&) {});
    for (int file = 0; file < 2; ++file) {
        core::frmWait::load().show();
        platform::ui::msgBox(QStringLiteral("The template (file) 'Sales.xlsx' already exists. Do you want to "
                                            "overwrite it?"),
                             platform::ui::Buttons::Ok);
        core::frmWait::unload();
    }
    EXPECT_EQ(answerer.answered(), 2);
    expectStaysAbove(*form, *main);
}

// The wait window of a run, the QuickStart window and the help window open centred on the window
// they were asked from, wholly on the screen; the wait window stays above it.
TEST_F(WindowsOnScreen, TheOtherWindowsOpenCentredOnTheirOwner) {
    lumidesk::frmMain* main = shownMain(QRect(100, 60, 820, 600));

    core::frmWait& wait = core::frmWait::load();
    wait.show();
    EXPECT_TRUE(eventually([&] { return overOwner(wait, *main); }));
    testsupport::saveScreen(*main, QStringLiteral("placement-wait.png"));
    expectStaysAbove(wait, *main);
    core::frmWait::unload();

    ASSERT_TRUE(wizard::ShowQSWizard(main, wizard::frmQSWizard::kCaption, {}));
    wizard::frmQSWizard* quickStart = wizard::frmQSWizard::loaded();
    ASSERT_NE(quickStart, nullptr);
    EXPECT_TRUE(eventually([&] { return overOwner(*quickStart, *main); }));
    testsupport::saveScreen(*main, QStringLiteral("placement-quickstart.png"));
    quickStart->close();

    lumidesk::UseDesktopHelpPages();
    ASSERT_TRUE(activateAsAClick(*main));
    platform::ui::HelpWindow* help = platform::ui::HelpWindow::showPage(QStringLiteral("frmMain"));
    EXPECT_TRUE(eventually([&] { return overOwner(*help, *main); }));
    testsupport::saveScreen(*main, QStringLiteral("placement-help.png"));
}

// A main window low on the screen: the help window asked from it still lies wholly on the screen.
TEST_F(WindowsOnScreen, AWindowNearTheScreensEdgeStaysOnIt) {
    lumidesk::frmMain* main = makeMain();
    main->show();
    ASSERT_TRUE(eventually([&] { return liesOnScreen(*main); }));
    const QRect area = main->screen()->availableGeometry();
    const QRect low(area.left() + 300, area.bottom() - 260, 700, 240);
    main->setGeometry(low);
    ASSERT_TRUE(eventually([&] {
        return main->geometry() == low ? AssertionSuccess()
                                       : AssertionFailure() << "the main window is not moved";
    }));
    ASSERT_TRUE(activateAsAClick(*main));
    lumidesk::UseDesktopHelpPages();
    platform::ui::HelpWindow* help = platform::ui::HelpWindow::showPage(QStringLiteral("frmMain"));
    EXPECT_TRUE(eventually([&] { return liesOnScreen(*help); }));
    testsupport::saveScreen(*main, QStringLiteral("placement-help-low.png"));
}

// The main window restored from a place stored on a larger screen (or the defaults, whose bottom
// edge with the title bar lies below a 768-pixel screen) lies wholly on the screen once framed.
TEST_F(WindowsOnScreen, ARestartedMainWindowLiesWhollyOnTheScreen) {
    write("Runtime", "MainTop", QStringLiteral("2400"));
    write("Runtime", "MainLeft", QStringLiteral("1440"));
    lumidesk::frmMain* main = makeMain();
    main->show();
    EXPECT_TRUE(eventually([&] { return liesOnScreen(*main); }));
    testsupport::saveScreen(*main, QStringLiteral("placement-main-restarted.png"));
}

// Get Mail's list of answers to decide belongs to the window it was asked from: it opens centred
// over it, no wider than the screen, with the columns that decide shown whole, first.
TEST_F(WindowsOnScreen, TheAnswersToDecideOpenOverTheWindowGetMailWasAskedFrom) {
    lumidesk::frmMain* main = shownMain(QRect(40, 30, 940, 680));
    bool shown = false;
    QTimer finder;
    QObject::connect(&finder, &QTimer::timeout, [&] {
        auto* list = qobject_cast<mail::frmOpenAnswers*>(
            platform::ui::LoadedWindows::find(mail::frmOpenAnswers::kFormName));
        if (!list || !list->isVisible())
            return;
        finder.stop();
        shown = true;
        EXPECT_EQ(list->parentWidget(), main);
        EXPECT_TRUE(eventually([&] { return overOwner(*list, *main); }));
        EXPECT_TRUE(eventually([&] { return stackedAbove(*list, *main); }));
        const auto* tree = list->findChild<QTreeWidget*>(QStringLiteral("tvwAnswers"));
        EXPECT_TRUE(shownWholeFirst(*tree->header(), {0, 1, 2}));
        testsupport::saveScreen(*main, QStringLiteral("placement-answers-to-decide.png"));
        list->findChild<QPushButton*>(QStringLiteral("cmdLater"))->click();
    });
    finder.start(50);
    const std::vector<mail::OpenChoice> choices = mail::frmOpenAnswers::choose(answersToDecide());
    EXPECT_TRUE(shown);
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].kind, mail::OpenChoice::Kind::Undecided);
}

class VersionsWindowsOnScreen : public WindowsOnScreen {};

// On a screen 1,280 pixels wide the list of answers to decide shows the columns that decide first
// and whole -- the version with its choice, the cells that differ and why it is open, wrapped on
// as many lines as it takes -- and the facts of the mail and of the workbook behind them.
TEST_F(VersionsWindowsOnScreen, TheAnswersToDecideShowTheColumnsThatDecideFirst) {
    lumidesk::frmMain* main = shownMain(QRect(20, 10, 1180, 740));
    mail::frmOpenAnswers list(answersToDecide(), main);
    list.show();
    EXPECT_TRUE(eventually([&] { return overOwner(list, *main); }));
    const auto* tree = list.findChild<QTreeWidget*>(QStringLiteral("tvwAnswers"));
    EXPECT_TRUE(shownWholeFirst(*tree->header(), {0, 1, 2}));
    EXPECT_EQ(tree->headerItem()->text(2), QStringLiteral("Why it is open"));
    EXPECT_EQ(tree->headerItem()->text(7), QStringLiteral("Writer"));
    // The long reason of the first answer is read whole on its lines.
    const QModelIndex why = tree->model()->index(1, 2, tree->model()->index(0, 0));
    const QRect cell = tree->visualRect(why);
    const QRect needed = tree->fontMetrics().boundingRect(QRect(0, 0, cell.width() - 8, 10000),
                                                          Qt::TextWordWrap, why.data().toString());
    EXPECT_GE(cell.height(), needed.height()) << why.data().toString().toStdString();
    EXPECT_GT(needed.height(), tree->fontMetrics().height()) << "the reason takes more than a line";
    testsupport::saveScreen(*main, QStringLiteral("answers-to-decide-1280.png"));
}

// On a screen 1,280 pixels wide the versions window opens centred over the main window on the user
// file chosen (named by its folder), and shows the columns that decide first and whole: where a
// version differs from the file in place, its state, and its save time, flagged before the cut.
TEST_F(VersionsWindowsOnScreen, TheVersionsWindowOpensOnTheFileChosenWithTheColumnsThatDecideFirst) {
    lumidesk::frmMain* main = shownMain(QRect(20, 10, 1180, 740));
    const QStringList paths = KeptAnswers::make(testsupport::freshDir(QStringLiteral("versions")));
    mail::frmVersions* window = mail::ShowVersions(paths, main, paths.at(1));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(eventually([&] { return overOwner(*window, *main); }));
    EXPECT_EQ(window->userFile(), paths.at(1));
    EXPECT_EQ(window->cbxUserFile()->text(), QStringLiteral("South/Salaries2.xlsx"));
    platform::ui::DataGrid& grid = *window->dtVersions();
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.column(0).heading, QStringLiteral("Differs From File In Place"));
    EXPECT_EQ(grid.cellText(0, mail::frmVersions::kDiffers), QStringLiteral("Salaries2!B2, Salaries2!B5"));
    EXPECT_TRUE(grid.cellText(0, mail::frmVersions::kSaved).endsWith(QStringLiteral("(before the cut)")))
        << grid.cellText(0, mail::frmVersions::kSaved).toStdString();
    EXPECT_FALSE(grid.cellText(1, mail::frmVersions::kSaved).contains(u'('));
    EXPECT_TRUE(
        shownWholeFirst(*grid.view()->horizontalHeader(),
                        {mail::frmVersions::kDiffers, mail::frmVersions::kState, mail::frmVersions::kSaved}));
    testsupport::saveScreen(*main, QStringLiteral("versions-of-a-user-file-1280.png"));
}

} // namespace
