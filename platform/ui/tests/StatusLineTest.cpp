// The status line after a big action: where it goes (a dialog's own label, else the main window's
// status bar) and that a long one is read whole there.
#include "platform/ui/StatusLine.h"

#include "platform/ui/MenuHost.h"
#include "support/ScriptedUi.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

const QString kLong = QStringLiteral("3 user files merged into 1 master file; ") +
                      QStringList(12, QStringLiteral("Sales.xlsx not merged: a row was inserted at row 3"))
                          .join(QStringLiteral("; "));

TEST(StatusLine, ALongLineIsReadWholeInTheStatusBar) {
    testsupport::ScopedScriptedUi ui;
    QMainWindow host;
    host.resize(400, 200);
    host.statusBar(); // the bar is there before the window shows, as the main window builds it
    platform::ui::setMenuHost(&host);
    host.show();
    platform::ui::showStatusLine(nullptr, kLong);
    EXPECT_EQ(platform::ui::shownStatusLine(&host), kLong);
    auto* line = host.statusBar()->findChild<QLabel*>(platform::ui::kStatusLineName);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->toolTip(), kLong);
    EXPECT_LE(host.width(), 400) << "a long line never widens the window";
    host.statusBar()->showMessage(QStringLiteral("a menu item's tip"));
    host.statusBar()->clearMessage();
    EXPECT_TRUE(line->isVisible()) << "a menu's tip does not take the line away";
    QTest::mouseClick(line, Qt::LeftButton);
    ASSERT_EQ(ui->messageTexts(), QStringList{kLong}) << "a click shows the whole line";
    EXPECT_TRUE(ui->asked().front().plainText);

    platform::ui::showStatusLine(nullptr, QStringLiteral("1 mail sent"));
    ui->clear();
    QTest::mouseClick(line, Qt::LeftButton);
    EXPECT_EQ(ui->messageTexts(), QStringList{"1 mail sent"}) << "the line shown now, once";
    platform::ui::setMenuHost(nullptr);
}

// Never cut at the window's edge: the status bar wraps a long line -- two refused files with their
// reasons, a restore with its paths (one longer than the window is wide) -- and grows by its
// lines, and shrinks again for a short one.
TEST(StatusLine, TheStatusBarWrapsALongLineAndShowsItWhole) {
    const QString longPath = QStringLiteral("/home/administrator/budgets/2026/Lumidesk") +
                             QStringList(8, QStringLiteral("/a-folder-of-the-shared-drive")).join(QString()) +
                             QStringLiteral("/lumimaster.mdb");
    const QString texts[] = {
        QStringLiteral("no user files merged; Sales.xlsx not merged: its cell D2 was refused (the question "
                       "named why); Costs.xlsx not merged: its cell D3 was refused (the question named why)"),
        QStringLiteral("Database restored from ") + longPath +
            QStringLiteral("; the database it replaced is kept as /home/administrator/.local/share/Lumidesk/"
                           "Backup/lumimaster-replaced-20260310-091500.mdb"),
        QStringLiteral("1 mail sent"),
    };
    QMainWindow host;
    host.resize(852, 640); // the main window's width at its first start
    host.setCentralWidget(new QWidget);
    host.statusBar();
    platform::ui::setMenuHost(&host);
    host.show();
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        platform::ui::showStatusLine(nullptr, text);
        auto* line = host.statusBar()->findChild<QLabel*>(platform::ui::kStatusLineName);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(platform::ui::shownStatusLine(&host), text);
        const int lines = text.size() > 100 ? 2 : 1;
        // Shown whole in the window, the bar no higher than the line needs, once laid out again.
        const auto whole = [&]() -> ::testing::AssertionResult {
            const int needed = line->heightForWidth(line->width());
            const int bottom = line->mapTo(&host, QPoint(0, line->height())).y();
            if (line->height() < needed || bottom > host.height() ||
                host.statusBar()->height() > needed + 2 * line->fontMetrics().height())
                return ::testing::AssertionFailure()
                       << "the line needs " << needed << ", is " << line->height() << " high and ends at "
                       << bottom << " in a bar " << host.statusBar()->height() << " high";
            return ::testing::AssertionSuccess();
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return bool(whole()); })) << whole().message();
        EXPECT_GE(line->height(), lines * line->fontMetrics().height()) << "every line of it is shown";
        EXPECT_EQ(host.width(), 852) << "a long line never widens the window";
    }
    platform::ui::setMenuHost(nullptr);
}

TEST(StatusLine, ADialogsOwnLabelWrapsTheLine) {
    testsupport::ScopedScriptedUi ui;
    QMainWindow host;
    platform::ui::setMenuHost(&host);
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* button = new QWidget(&dialog);
    auto* label = new QLabel(&dialog);
    label->setObjectName(platform::ui::kStatusLabelName);
    layout->addWidget(button);
    layout->addWidget(label);
    platform::ui::showStatusLine(button, kLong);
    EXPECT_EQ(label->text(), kLong);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_TRUE(platform::ui::shownStatusLine(&host).isEmpty()) << "the dialog's line goes to the dialog";
    EXPECT_EQ(platform::ui::shownStatusLine(&dialog), kLong);
    EXPECT_EQ(platform::ui::lastStatusLine(), kLong);
    platform::ui::setMenuHost(nullptr);
}

} // namespace
