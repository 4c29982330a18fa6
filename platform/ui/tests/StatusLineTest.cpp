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
