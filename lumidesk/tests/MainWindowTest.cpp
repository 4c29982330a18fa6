// The main window: its display class and window place by the settings, its load from the
// settings (each bad value read as its default), the budget items of Edit > Set Budget
// Context, the network menu states, the status text, workbooks dropped onto it, and its
// closing.
#include "MainWindowFixture.h"
#include "lumidesk/MainWindowPlace.h"
#include "lumidesk/frmMain.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ProgramIcons.h"
#include "platform/ui/Twips.h"
#include "support/ScriptedUi.h"
#include "wizard/frmQSWizard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using lumideskTest::MainWindowFixture;
using platform::ui::Twips;

class MainWindow : public MainWindowFixture {};

// Screen widths against the class stored before: what is written and what the options hold.
TEST_F(MainWindow, DisplayClassTable) {
    // Each row gives a screen width in pixels and what the settings hold before the call. It then
    // gives what the settings and the two option fields must hold after
    // lumidesk::ApplyDisplayClass.
    struct Row {
        int width;
        const char* storedClass; // nullptr: none stored yet
        const char* storedResize;
        const char* resolution; // written afterwards
        const char* scrollbars; // "<none>" when not written
        const char* resize;
        bool scrollBarsField;
        bool resizeField;
    };
    const Row rows[] = {
        {1024, nullptr, nullptr, "1024", "0", "0", false, false},
        {800, "1024", nullptr, "800", "1", "0", true, false},
        {1280, nullptr, nullptr, "Other", "<none>", "<none>", false, false},
        {1280, nullptr, "1", "Other", "<none>", "1", false, false},
        {1024, "1024", nullptr, "1024", "<none>", "<none>", true,
         true}, // same class: nothing written, fields kept
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        // Each row starts from an empty settings file, so a Resolution written by the row before
        // cannot make this row's class look already stored.
        QFile::remove(platform::sys::settingsFilePath(platform::sys::kDesktopApplication));
        if (row.storedClass)
            write("Options", "Resolution", QString::fromLatin1(row.storedClass));
        if (row.storedResize)
            write("Options", "Resize", QString::fromLatin1(row.storedResize));
        // Both fields are set true before every call. A false in a row then shows the call cleared
        // the field, and the last row's true shows the call left it alone.
        core::gOptions->ScrollBars = true;
        core::gOptions->Resize = true;
        lumidesk::ApplyDisplayClass(row.width);
        EXPECT_EQ(read("Options", "Resolution"), QString::fromLatin1(row.resolution));
        EXPECT_EQ(read("Options", "ScrollBars"), QString::fromLatin1(row.scrollbars));
        EXPECT_EQ(read("Options", "Resize"), QString::fromLatin1(row.resize));
        EXPECT_EQ(core::gOptions->ScrollBars, row.scrollBarsField);
        EXPECT_EQ(core::gOptions->Resize, row.resizeField);
    }
}

// The option field is set false before the load. It can only come back true from the stored Resize
// of "1", because the display-class step finds the class unchanged and neither writes nor clears
// anything.
TEST_F(MainWindow, ALoadOnAnotherClassTakesTheStoredResizeAfterwards) {
    // The class of this screen is stored already, so the load's first step writes nothing.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The class is written for the primary screen's own width, the width the load's display-class
    // step is expected to see.
    write("Options", "Resolution", lumidesk::DisplayClassFor(screen->geometry().width()));
    write("Options", "Resize", QStringLiteral("1"));
    core::gOptions->Resize = false;
    makeMain();
    EXPECT_TRUE(core::gOptions->Resize) << "a stored Resize of 1 sets the field after the display class";
}

// StoredWindowPlace reads the main window's place in twips. Without stored values it gives 1440,
// 1785, 12780 x 10140. A stored 12600 x 9700 comes back as 12540 x 9600, while 12601 x 9701 comes
// back unchanged.
TEST_F(MainWindow, WindowPlaceTable) {
    struct Row {
        const char* width;
        const char* height;
        int expectedWidth;
        int expectedHeight;
    };
    const Row rows[] = {
        {nullptr, nullptr, 12780, 10140},
        {"12600", "9700", 12540, 9600},
        {"12601", "9701", 12601, 9701},
        {"wide", "tall", 12780, 10140}, // unreadable values read as their defaults
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width ? row.width : "none");
        // Each row begins with no settings, so the first row truly reads defaults and no earlier
        // row's size carries over.
        QFile::remove(platform::sys::settingsFilePath(platform::sys::kDesktopApplication));
        // Width and height are written as a pair, and only when the row has them; MainLeft and
        // MainTop are never written inside the loop, so they stay at 1440 and 1785 throughout.
        if (row.width) {
            write("Runtime", "MainWidth", QString::fromLatin1(row.width));
            write("Runtime", "MainHeight", QString::fromLatin1(row.height));
        }
        const lumidesk::WindowPlace place = lumidesk::StoredWindowPlace();
        EXPECT_EQ(place.left, 1440);
        EXPECT_EQ(place.top, 1785);
        EXPECT_EQ(place.width, row.expectedWidth);
        EXPECT_EQ(place.height, row.expectedHeight);
    }
    // No bound is applied to left and top: a negative left and a top far off any screen are both
    // returned as written.
    write("Runtime", "MainLeft", QStringLiteral("-300"));
    write("Runtime", "MainTop", QStringLiteral("99999"));
    EXPECT_EQ(lumidesk::StoredWindowPlace().left, -300) << "left and top are taken as stored";
    EXPECT_EQ(lumidesk::StoredWindowPlace().top, 99999);
}

// The main window's design size (12780 x 10140 twips), made as small as its screen's area where
// the screen is smaller (the test's screen is 800 pixels wide), as far as its minimum size allows.
QSize designSizeOnItsScreen(const QWidget& main) {
    // boundedTo takes the smaller of design and available size in each direction; expandedTo runs
    // afterwards, so where the screen is smaller than the minimum size, the minimum size wins.
    return Twips::size(12780, 10140)
        .boundedTo(main.screen()->availableGeometry().size())
        .expandedTo(main.minimumSize());
}

// With no stored settings the load must give the design state of the menus. This means the toolbar
// hidden and its menu item unchecked, controls shown, and editing and SuperAdmin items off. The
// status text is the local one, and the size comes from designSizeOnItsScreen.
TEST_F(MainWindow, LoadWithoutSettingsGivesTheDesignState) {
    lumidesk::frmMain* main = makeMain();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Lumivane"));
    EXPECT_FALSE(main->menuItem(QStringLiteral("mnuViewToolbar"))->isChecked());
    EXPECT_TRUE(main->tbToolBar()->isHidden());
    EXPECT_TRUE(main->menuItem(QStringLiteral("mnuShowControls"))->isChecked());
    EXPECT_FALSE(main->menuItem(QStringLiteral("mnuFind"))->isEnabled());
    EXPECT_FALSE(main->menuItem(QStringLiteral("mnuSAConfig"))->isEnabled());
    EXPECT_TRUE(main->menuItem(QStringLiteral("mnuCompactDatabase"))->isEnabled());
    EXPECT_FALSE(main->menuItem(QStringLiteral("mnuOpen"))->isVisible());
    EXPECT_FALSE(main->menuItem(QStringLiteral("mnuEditCut"))->isEnabled());
    // The trailing spaces in these captions are part of the expected text and must be kept
    // exactly.
    EXPECT_EQ(main->menuItem(QStringLiteral("mnuClrUsersData"))->text(),
              QStringLiteral("Clear &Users Table Data  "));
    EXPECT_EQ(main->menuItem(QStringLiteral("mnuHelpAbout"))->text(), QStringLiteral("&About "));
    EXPECT_EQ(main->statusText(), QStringLiteral("You are working local."));
    EXPECT_EQ(main->size(), designSizeOnItsScreen(*main));
    // The context menu exists and can be looked up by name, but its menu action is not among the
    // menu bar's actions.
    EXPECT_FALSE(main->menuBar()->actions().contains(
        main->menu(QStringLiteral("mnuRtMseMenufrmConfig"))->menuAction()))
        << "the context menus never show in the menu bar";
}

// Each setting is read on its own. An unreadable value falls back to that setting's default and
// does not stop the rest of the load.
TEST_F(MainWindow, LoadTakesEverySettingAndReadsABadOneAsItsDefault) {
    write("Runtime", "ShowToolbar", QStringLiteral("True"));
    write("Runtime", "ShowControls", QStringLiteral("maybe")); // no flag: its default, True
    write("Runtime", "SaveMailPW", QStringLiteral("1"));
    write("Options", "ToolbarPictures", QStringLiteral("0"));
    write("Runtime", "MainWidth", QStringLiteral("lots")); // no number: its default
    lumidesk::frmMain* main = makeMain();
    EXPECT_TRUE(main->menuItem(QStringLiteral("mnuViewToolbar"))->isChecked());
    EXPECT_FALSE(main->tbToolBar()->isHidden());
    EXPECT_TRUE(main->menuItem(QStringLiteral("mnuShowControls"))->isChecked());
    // A SaveMailPW of "1" read from Runtime sets the global option field, not only a menu state.
    EXPECT_TRUE(core::gOptions->SaveMailPW);
    EXPECT_EQ(main->width(), designSizeOnItsScreen(*main).width());
    // The window is shown first, because isVisible is false for any widget of an unshown window;
    // without it the checks below would pass whatever the load did.
    main->show();
    EXPECT_FALSE(main->picQuickStart()->isVisible())
        << "pictures off hides both, even with the toolbar shown";
    EXPECT_FALSE(main->picLoadSample()->isVisible());
    EXPECT_FALSE(main->picQuickStart()->isEnabled());
    // The status text is set at the end of the load, so seeing it proves the bad values above did
    // not cut the load short.
    EXPECT_EQ(main->statusText(), QStringLiteral("You are working local."))
        << "the load ran to its last step";
}

// Each trigger toggles the item and writes the new state at once as the word "True" or "False",
// not as a number.
TEST_F(MainWindow, ShowToolbarAndShowUpdateControlsAreSavedAsTrueOrFalse) {
    lumidesk::frmMain* main = makeMain();
    main->menuItem(QStringLiteral("mnuViewToolbar"))->trigger();
    EXPECT_EQ(read("Runtime", "ShowToolbar"), QStringLiteral("True"));
    EXPECT_FALSE(main->tbToolBar()->isHidden());
    main->menuItem(QStringLiteral("mnuViewToolbar"))->trigger();
    EXPECT_EQ(read("Runtime", "ShowToolbar"), QStringLiteral("False"));
    EXPECT_TRUE(main->tbToolBar()->isHidden());

    // ShowControls starts checked, so the trigger turns it off. The scripted UI lets any message
    // this raises pass without a scripted answer.
    testsupport::ScopedScriptedUi ui;
    ui->acceptUnscriptedMessages();
    main->menuItem(QStringLiteral("mnuShowControls"))->trigger();
    EXPECT_EQ(read("Runtime", "ShowControls"), QStringLiteral("False"));
}

// View > Show Toolbar on a window already shown lays the toolbar out at once: the two picture
// buttons sit at their places inside it, not behind the overflow button, and stay so when the
// window is made larger (maximised) or smaller again. Every button has a picture from the icon
// theme or the program's own, and both programs' windows carry the program's icon.
TEST_F(MainWindow, TheToolbarShownFromTheMenuIsLaidOutAtOnce) {
    // The window is given a size and shown, and its events are run before the toolbar is turned
    // on. The toolbar is therefore laid out in a window already on screen, the case being tested.
    lumidesk::frmMain* main = makeMain();
    main->resize(1024, 700);
    main->show();
    QCoreApplication::processEvents();
    main->menuItem(QStringLiteral("mnuViewToolbar"))->trigger();
    QToolBar* bar = main->tbToolBar();
    // Qt gives a toolbar's overflow (extension) button this object name; finding it lets the test
    // see whether any button was pushed behind it.
    QToolButton* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    // The widths go from the starting size to a larger one and then to one smaller than the start,
    // so a layout that only holds when growing would fail on the last.
    for (const int width : {1024, 1280, 1000}) {
        SCOPED_TRACE(width);
        main->resize(width, 700);
        // Several passes run events that the resize posts, including any the layout posts in turn,
        // before the toolbar is checked.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(overflow->isVisible()) << "nothing sits behind the overflow button";
        for (QPushButton* picture : {main->picQuickStart(), main->picLoadSample()})
            EXPECT_TRUE(picture->isVisible()) << picture->objectName().toStdString();
        // The QuickStart picture's left edge inside the bar must be 9600 twips, converted with the
        // same Twips helper the program uses.
        EXPECT_EQ(main->picQuickStart()->mapTo(bar, QPoint(0, 0)).x(), platform::ui::Twips::toPixels(9600));
    }
    // Each pair is a toolbar button key and the icon-theme name whose 16-pixel picture that button
    // must show.
    const std::pair<const char*, const char*> pictures[] = {
        {"New", "document-new"},
        {"Open", "document-open"},
        {"Save As", "document-save-as"},
        {"Save", "document-save"},
        {"Print", "document-print"},
        {"Cut", "edit-cut"},
        {"Copy", "edit-copy"},
        {"Paste", "edit-paste"},
        {"SetupFilesWizard", "tools-wizard"},
        {"SetupSystemWizard", "system-run"},
        {"DataTable", "x-office-spreadsheet"},
        {"UpdateMF", "view-refresh"},
        {"MasterFiles", "folder"},
        {"Mail", "mail-send"},
        {"GetMail", "mail-receive"},
        {"Configure", "preferences-system"},
        {"Errors", "dialog-warning"},
    };
    // Each name must have the program's own drawing, and the button's picture must equal
    // themeIcon's for that name pixel for pixel.
    for (const auto& [key, name] : pictures) {
        const QImage shown = main->toolbarButton(QString::fromLatin1(key))->icon().pixmap(16).toImage();
        EXPECT_TRUE(platform::ui::hasOwnDrawing(QString::fromLatin1(name))) << name;
        EXPECT_EQ(shown, platform::ui::themeIcon(QString::fromLatin1(name)).pixmap(16).toImage()) << key;
    }
    // The program's icon must render to a real picture at 32 pixels, and the main window's icon
    // must render to the same image.
    const QImage own = platform::ui::programIcon(platform::ui::kLumideskIcon).pixmap(32).toImage();
    EXPECT_FALSE(own.isNull());
    EXPECT_EQ(main->windowIcon().pixmap(32).toImage(), own);
}

// Budget items: one per budget in query order, the placeholder skipped, each carrying its
// own budget's name ("&" shown as itself); choosing one makes that budget the context.
TEST_F(MainWindow, BudgetItemsCarryTheirBudgetsNames) {
    // "R&D 2025" holds an ampersand so the test can see the caption escape it; the table also
    // holds the placeholder row, which must not become an item.
    execute(QStringLiteral("INSERT INTO Budgets (Budget_Name) VALUES ('R&D 2025'), ('Sales')"));
    lumidesk::frmMain* main = makeMain();
    const QList<QAction*> items = main->budgetItems();
    ASSERT_EQ(items.size(), 2);
    QStringList names;
    for (QAction* item : items)
        names << item->data().toString();
    EXPECT_TRUE(names.contains(QStringLiteral("R&D 2025")) && names.contains(QStringLiteral("Sales")));
    // In a Qt menu caption a single "&" marks a mnemonic. The item text must double each one, so
    // "R&D 2025" is shown as "R&&D 2025", while data() keeps the plain name.
    for (QAction* item : items)
        EXPECT_EQ(item->text(),
                  QString(item->data().toString()).replace(QStringLiteral("&"), QStringLiteral("&&")));
    EXPECT_FALSE(main->menuItem(QStringLiteral("mnuBudgets"))->isVisible()) << "the template is hidden";
    const QList<QAction*> menu = main->menu(QStringLiteral("mnuSetBudContext"))->actions();
    // The two items sit next to each other in the Set Budget Context menu, and mnuNothing stays
    // last below them.
    EXPECT_EQ(menu.indexOf(items[0]) + 1, menu.indexOf(items[1]));
    EXPECT_EQ(menu.last()->objectName(), QStringLiteral("mnuNothing"));

    // The rows change after the load: the items keep the budgets they were made for.
    execute(QStringLiteral("DELETE FROM Budgets WHERE Budget_Name = '<Dummy record>'"));
    execute(QStringLiteral("INSERT INTO Budgets (Budget_Name) VALUES ('Aardvark')"));
    testsupport::ScopedScriptedUi ui;
    ui->acceptUnscriptedMessages();
    // Index 0 is the hidden template and items follow from 1. Index 2 is therefore the second
    // item, and the context becomes that item's stored name.
    main->mnuBudgets_Click(2);
    EXPECT_EQ(core::gOptions->BudgetNameContext, items[1]->data().toString());
    main->mnuBudgets_Click(0);
    EXPECT_EQ(core::gOptions->BudgetNameContext, items[1]->data().toString())
        << "the template changes nothing";
    // Choosing Nothing empties the budget context.
    main->mnuNothing_Click();
    EXPECT_TRUE(core::gOptions->BudgetNameContext.isEmpty());
}

// Two ways to get no items: a table with only the placeholder, where the template is hidden and
// only Nothing shows, and a query that fails.
TEST_F(MainWindow, OnlyThePlaceholderOrAFailedQueryGivesNoBudgetItems) {
    lumidesk::frmMain* main = makeMain();
    EXPECT_TRUE(main->budgetItems().isEmpty());
    EXPECT_FALSE(main->menuItem(QStringLiteral("mnuBudgets"))->isVisible()) << "only Nothing shows";
    // The first window is closed before the second load, so the next makeMain starts from nothing.
    closeAllWindows();

    // Dropping the table makes the budget query fail during the next load.
    execute(QStringLiteral("DROP TABLE Budgets"));
    // No unscripted messages are accepted here. The empty list of questions shows that the failed
    // query is passed over silently.
    testsupport::ScopedScriptedUi ui;
    main = makeMain();
    EXPECT_TRUE(main->budgetItems().isEmpty());
    // The template keeps its design state, visible, when the query fails, unlike the
    // placeholder-only case above.
    EXPECT_TRUE(main->menuItem(QStringLiteral("mnuBudgets"))->isVisible())
        << "the template keeps its design state";
    EXPECT_TRUE(ui->asked().empty());
    EXPECT_EQ(main->statusText(), QStringLiteral("You are working local."))
        << "the load goes on after the query";
}

TEST_F(MainWindow, NetworkMenusFollowTheLogonOfTheStartup) {
    // Traced rows: without network menus the Logon and Make captions show, with SuperAdmin config
    // off and upkeep on. Network with SuperAdmin shows Log off and Remove, with all three on.
    // Network without SuperAdmin shows Log off and Make, with SuperAdmin config and upkeep off.
    struct Row {
        bool netMenus;
        bool superAdmin;
        const char* logon;
        const char* makeNetDB;
        bool saConfig;
        bool upkeep;
    };
    const Row rows[] = {
        {false, false, "&Logon", "&Make network database", false, true},
        {true, true, "&Log off LumiNet", "&Remove network database", true, true},
        {true, false, "&Log off LumiNet", "&Make network database", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.superAdmin);
        // The options are set before makeMain because the load reads them once to set the
        // captions, enabled states and status text.
        core::gOptions->NetMenus = row.netMenus;
        core::gOptions->SAAuth = row.superAdmin;
        core::gOptions->DatabaseMode = row.netMenus ? QStringLiteral("Network") : QStringLiteral("Local");
        // The user name appears in the network status text, as in "Ann is logged on to LumiNet."
        core::gOptions->LumiAdminUserName = QStringLiteral("Ann");
        // A bad setting earlier in the load does not keep the states from being set.
        write("Runtime", "ShowToolbar", QStringLiteral("sometimes"));
        lumidesk::frmMain* main = makeMain();
        EXPECT_EQ(main->menuItem(QStringLiteral("mnuLogon"))->text(), QString::fromLatin1(row.logon));
        EXPECT_EQ(main->menuItem(QStringLiteral("mnuMakeNetDB"))->text(), QString::fromLatin1(row.makeNetDB));
        EXPECT_EQ(main->menuItem(QStringLiteral("mnuSAConfig"))->isEnabled(), row.saConfig);
        EXPECT_EQ(main->menuItem(QStringLiteral("mnuCompactDatabase"))->isEnabled(), row.upkeep);
        EXPECT_EQ(main->menuItem(QStringLiteral("mnuSystemClean"))->isEnabled(), row.upkeep);
        EXPECT_EQ(main->statusText(), row.netMenus ? QStringLiteral("Ann is logged on to LumiNet.")
                                                   : QStringLiteral("You are working local."));
        // Each row's window is closed so the next row's load builds a fresh main window from its
        // own options.
        closeAllWindows();
    }
}

// In the Context view the file-system view is refused from both the menu and the toolbar. Each
// refusal shows the same message, so two are recorded.
TEST_F(MainWindow, TheFileSystemViewIsRefusedInTheContextView) {
    core::gOptions->ViewMode = QStringLiteral("Context");
    lumidesk::frmMain* main = makeMain();
    testsupport::ScopedScriptedUi ui;
    main->mnuMasterFilesView_Click();
    main->tbToolBar_ButtonClick(QStringLiteral("MasterFiles"));
    EXPECT_EQ(ui->messageTexts(),
              QStringList(2, QStringLiteral("This view has been turned off by the SuperAdmin User.")));
}

// Workbooks among dropped files go to the QuickStart window in drop order; the old format is
// refused with a message, other files are skipped.
TEST_F(MainWindow, DroppedFiles) {
    lumidesk::frmMain* main = makeMain();
    EXPECT_TRUE(main->acceptDrops());
    // The test never creates these files. What is checked is how the window sorts the dropped
    // names by extension.
    const QString folder = testsupport::freshDir(QStringLiteral("drops"));
    auto url = [&folder](const char* name) {
        return QUrl::fromLocalFile(folder + QLatin1Char('/') + QLatin1String(name));
    };
    testsupport::ScopedScriptedUi ui;
    // Extensions are matched without regard to case, so "Plan.XLSX" is taken. ".xlsm" is taken
    // too, ".xls" raises the one message, and ".txt" is passed over silently.
    main->dropFiles({url("notes.txt"), url("Plan.XLSX"), url("Old.xls"), url("Cost.xlsm")});
    EXPECT_EQ(
        ui->messageTexts(),
        QStringList{QStringLiteral("The workbook 'Old.xls' is in the old binary format (.xls). Open it in a "
                                   "spreadsheet program and save it as .xlsx first.")});
    // loaded() gives the QuickStart window the drop opened; it must exist and have the main window
    // as parent.
    const wizard::frmQSWizard* quickStart = wizard::frmQSWizard::loaded();
    ASSERT_NE(quickStart, nullptr);
    EXPECT_EQ(quickStart->parentWidget(), main) << "owned by the main window";
    EXPECT_EQ(quickStart->windowTitle(), QStringLiteral("QuickStart Wizard"));
    const platform::ui::ListBox* books = quickStart->lbxWorkbooks();
    // Only the two workbooks are listed, in drop order, each with its file name and its full local
    // path.
    ASSERT_EQ(books->listCount(), 2);
    for (int row : {0, 1}) {
        const char* name = row == 0 ? "Plan.XLSX" : "Cost.xlsm";
        EXPECT_EQ(books->subItem(row, wizard::frmQSWizard::kWorkbookName), QLatin1String(name));
        EXPECT_EQ(books->subItem(row, wizard::frmQSWizard::kWorkbookPath), url(name).toLocalFile());
    }
    // The recorded messages are cleared so the second drop's check sees only what that drop
    // raises.
    ui->clear();
    // A drop holding no workbook shows no message and asks nothing.
    main->dropFiles({url("notes.txt"), url("readme.md")});
    EXPECT_TRUE(ui->asked().empty()) << "nothing to take, nothing said";
}

// Whatever the drag source proposes, a drop is taken as a copy, so the source never deletes the
// dropped file; a drag that offers no copy is refused.
TEST_F(MainWindow, DropsAreTakenAsCopiesOnly) {
    lumidesk::frmMain* main = makeMain();
    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile(testsupport::freshDir(QStringLiteral("drag")) + QStringLiteral("/a.txt"))});
    const struct {
        const char* what;
        Qt::DropActions offered;
        Qt::DropAction proposed;
        bool accepted;
    } cases[] = {
        {"copy or move, move proposed", Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, true},
        {"copy only", Qt::CopyAction, Qt::CopyAction, true},
        {"move only", Qt::MoveAction, Qt::MoveAction, false},
    };
    for (const auto& c : cases) {
        // The enter event carries the actions the source offers and the one it proposes. After
        // sendEvent, dropAction() holds what the window chose.
        QDragEnterEvent enter(QPoint(5, 5), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setDropAction(c.proposed);
        QCoreApplication::sendEvent(main, &enter);
        EXPECT_EQ(c.accepted, enter.isAccepted()) << c.what;
        QDropEvent drop(QPointF(5, 5), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(c.proposed);
        QCoreApplication::sendEvent(main, &drop);
        EXPECT_EQ(c.accepted, drop.isAccepted()) << c.what;
        // For an accepted drag both the enter and drop events must end with the copy action, even
        // where the source proposed a move.
        if (c.accepted) {
            EXPECT_EQ(Qt::CopyAction, enter.dropAction()) << c.what;
            EXPECT_EQ(Qt::CopyAction, drop.dropAction()) << c.what;
        }
    }
}

// On close the window's size is saved in twips from its 700 x 650 client size, and its left from
// the frame's left edge. The active form is cleared.
TEST_F(MainWindow, ClosingSavesThePlaceUnlessMinimized) {
    lumidesk::frmMain* main = makeMain();
    main->show();
    main->setGeometry(30, 40, 700, 650);
    main->close();
    EXPECT_EQ(read("Runtime", "MainWidth"), QString::number(Twips::fromPixels(700)));
    EXPECT_EQ(read("Runtime", "MainHeight"), QString::number(Twips::fromPixels(650)));
    EXPECT_EQ(read("Runtime", "MainLeft"), QString::number(Twips::fromPixels(main->frameGeometry().x())));
    EXPECT_EQ(core::gOptions->ActiveForm, nullptr);
    closeAllWindows();

    QFile::remove(platform::sys::settingsFilePath(platform::sys::kDesktopApplication));
    main = makeMain();
    main->showMinimized();
    main->close();
    EXPECT_EQ(read("Runtime", "MainWidth"), QStringLiteral("<none>"));
}

TEST_F(MainWindow, WindowCommandsArrangeTheChildWindows) {
    lumidesk::frmMain* main = makeMain();
    main->show();
    for (int i = 0; i < 2; ++i) {
        // addChildWindow wraps each widget in an MDI subwindow and returns it, so show() makes
        // both children visible in the area.
        auto* child = new QWidget;
        child->setWindowTitle(QStringLiteral("Child %1").arg(i));
        main->addChildWindow(child)->show();
    }
    const QList<QMdiSubWindow*> windows = main->mdiArea()->subWindowList();
    // Tiling fills the area's viewport, the MDI area without its frame and scrollbars, so the
    // expected sizes come from it.
    const QRect area = main->mdiArea()->viewport()->rect();
    // Tile horizontal gives each window the full width, with the second below the first. Tile
    // vertical gives each the full height, side by side. Cascade puts the second lower than the
    // first.
    main->mnuWindowTileHorizontal_Click();
    EXPECT_EQ(windows[0]->width(), area.width());
    EXPECT_EQ(windows[1]->y(), windows[0]->height());
    main->mnuWindowTileVertical_Click();
    EXPECT_EQ(windows[0]->height(), area.height());
    EXPECT_EQ(windows[1]->x(), windows[0]->width());
    main->mnuWindowCascade_Click();
    EXPECT_GT(windows[1]->y(), windows[0]->y());
}

} // namespace
