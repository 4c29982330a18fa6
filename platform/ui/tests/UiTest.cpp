// The dialog service: the scripted double's answers and records, and the Qt service's plain-text
// messages.
#include "platform/ui/Ui.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/db/tests/DbFixture.h"
#include "platform/ui/QtUi.h"
#include "support/DatabaseFile.h"
#include "support/ScriptedUi.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using platform::ui::Answer;
using platform::ui::Buttons;

// A box or a question while this process holds a write transaction fails the test that shows it
// (the other program's writes would wait on it); after the commit it does not.
TEST(UiService, ABoxInsideAWriteTransactionFailsTheTest) {
    const QString path = testsupport::freshDir(QStringLiteral("db")) + QStringLiteral("/t.db");
    dbtest::makeDatabase(path, {}, QStringLiteral("CREATE TABLE T (x)"));
    platform::db::Connection cnn = testsupport::openDatabaseFile(path);
    testsupport::ScopedScriptedUi ui;
    ui->answerTexts({QStringLiteral("typed"), QStringLiteral("typed")});
    EXPECT_FALSE(platform::ui::InsideWriteTransaction());
    {
        platform::db::Transaction transaction(cnn);
        cnn.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        EXPECT_TRUE(platform::ui::InsideWriteTransaction());
        EXPECT_NONFATAL_FAILURE(platform::ui::msgBox("inside?"), "shown while a write transaction is open");
        EXPECT_NONFATAL_FAILURE(platform::ui::ui().input("name?", "T"),
                                "shown while a write transaction is open");
        transaction.commit();
    }
    EXPECT_FALSE(platform::ui::InsideWriteTransaction());
    EXPECT_EQ(platform::ui::ui().input("after?", "T"), QStringLiteral("typed"));
    EXPECT_EQ(platform::ui::msgBox("after?"), Answer::Ok);
}

TEST(UiService, ScriptedAnswersAreGivenInOrderAndRecorded) {
    testsupport::ScopedScriptedUi ui;
    ui->answerMessages({Answer::No, Answer::Yes});
    EXPECT_EQ(platform::ui::msgBox("first?", Buttons::YesNo, "T"), Answer::No);
    EXPECT_EQ(platform::ui::msgBox("second?", Buttons::YesNoCancel, "T"), Answer::Yes);
    EXPECT_EQ(ui->messageTexts(), (QStringList{"first?", "second?"}));
    EXPECT_EQ(ui->asked().at(1).buttons, Buttons::YesNoCancel);
}

// Enter on the scripted double gives the box's default button, as it does on a real box: the
// first button of an ordinary box, the keeping answer of a question that would destroy.
TEST(UiService, EnterGivesTheDefaultButtonOfTheBox) {
    testsupport::ScopedScriptedUi ui;
    ui->pressEnter(3);
    ui->answerMessages({Answer::Yes});
    ui->pressEnter();
    EXPECT_EQ(platform::ui::msgBox("plain?", Buttons::YesNo, "T"), Answer::Yes);
    EXPECT_EQ(platform::ui::askKeeping("replace?", Buttons::YesNoCancel, Answer::No, "T"), Answer::No);
    EXPECT_EQ(platform::ui::askKeeping("send?", Buttons::OkCancel, Answer::Cancel, "T"), Answer::Cancel);
    EXPECT_EQ(platform::ui::askKeeping("scripted?", Buttons::YesNo, Answer::No, "T"), Answer::Yes);
    EXPECT_EQ(platform::ui::askKeeping("delete?", Buttons::YesNo, Answer::No, "T"), Answer::No);
    QList<Answer> defaults;
    for (const auto& asked : ui->asked())
        defaults << asked.defaultAnswer;
    EXPECT_EQ(defaults, (QList<Answer>{Answer::Yes, Answer::No, Answer::Cancel, Answer::No, Answer::No}));
    ui->acceptUnscriptedMessages();
    EXPECT_EQ(platform::ui::askKeeping("unscripted?", Buttons::YesNo, Answer::No, "T"), Answer::No);
}

// The real box: the keeping answer's button is its default, Enter gives it, and Escape (the close
// box) gives Cancel where the box has it, else its last button.
TEST(QtUiService, TheBoxHasTheNamedDefaultAndEscapeButtons) {
    const struct {
        Buttons buttons;
        Answer keeping;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton escapeButton;
        Answer escaped;
    } cases[] = {
        {Buttons::YesNo, Answer::No, QMessageBox::No, QMessageBox::No, Answer::No},
        {Buttons::YesNoCancel, Answer::No, QMessageBox::No, QMessageBox::Cancel, Answer::Cancel},
        {Buttons::OkCancel, Answer::Cancel, QMessageBox::Cancel, QMessageBox::Cancel, Answer::Cancel},
        {Buttons::YesNo, Answer::Yes, QMessageBox::Yes, QMessageBox::No, Answer::No},
    };
    auto previous = platform::ui::installUi(std::make_unique<platform::ui::QtUi>());
    for (const auto& c : cases) {
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
            QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
            QMessageBox::StandardButton shownEscape = QMessageBox::NoButton;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                shownDefault = box->standardButton(box->defaultButton());
                shownEscape = box->standardButton(box->escapeButton());
                QTest::keyClick(box, Qt::Key(key));
            });
            const Answer answer =
                platform::ui::askKeeping(QStringLiteral("Replace them?"), c.buttons, c.keeping);
            EXPECT_EQ(shownDefault, c.defaultButton);
            EXPECT_EQ(shownEscape, c.escapeButton);
            EXPECT_EQ(answer, key == Qt::Key_Return ? c.keeping : c.escaped);
        }
    }
    platform::ui::installUi(std::move(previous));
}

// Texts from outside (a mail's sender, subject and body) are shown as they stand: markup stays
// text, and a long one scrolls in a box of bounded size instead of growing the message box.
TEST(QtUiService, PlainTextIsNeverRichTextAndALongOneScrolls) {
    const QString markup = QStringLiteral("From: \"<b>Ann</b>\"@evil.example <a href=\"http://evil\">x</a>");
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("message %1: Summary.xlsx is no user file of the budget Sales").arg(i);
    const struct {
        QString text;
        bool scrolls;
    } cases[] = {
        {markup, false}, {lines.join(QLatin1Char('\n')), true}, {QString(300000, QLatin1Char('x')), true}};
    platform::ui::QtUi service;
    for (const auto& c : cases) {
        int height = 0;
        Qt::TextFormat format = Qt::AutoText;
        bool scrolling = false;
        QString scrolled;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            height = box->sizeHint().height();
            format = box->textFormat();
            auto* view = box->findChild<QPlainTextEdit*>(QStringLiteral("messageText"));
            scrolling = view != nullptr;
            if (view)
                scrolled = view->toPlainText();
            box->accept();
        });
        platform::ui::Message message;
        message.text = c.text;
        message.plainText = true;
        service.message(message);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(scrolling, c.scrolls);
        if (c.scrolls) {
            EXPECT_EQ(scrolled, c.text);
        }
        EXPECT_LT(height, 600);
    }
}
