// See frmAddAddress.h.
#include "mail/frmAddAddress.h"

#include "admin/AccountRules.h"
#include "admin/ConfigGrids.h"
#include "core/SystemOps.h"
#include "core/TextRoutines.h"
#include "core/frmWait.h"
#include "mail/ContactsFolder.h"
#include "mail/MailContext.h"
#include "mail/MailHooks.h"
#include "mail/MailWait.h"
#include "mail/frmOutTree.h"
#include "platform/mail/AddressBook.h"
#include "platform/ui/ComboList.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/HelpViewer.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/WindowPlace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace mail {

namespace {

// Holds the one open add-address window, if any. The QPointer clears itself when the window is
// destroyed, and closeEvent clears it earlier.
QPointer<frmAddAddress> gLoaded;

// The text before the first at sign; an address without one is its own name.
QString nameOf(const QString& address) {
    // Example: "a@b" gives "a", and an address that starts with the at sign gives an empty name.
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    return at < 0 ? address : address.left(at);
}

} // namespace

frmAddAddress::frmAddAddress(QWidget* owner)
    : QWidget(owner, platform::ui::ownedWindowFlags(owner)) {
    setObjectName(kFormName);
    // A close also deletes the window, and gLoaded then turns null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Add Budget Users From Lists"));
    buildControls();
    gLoaded = this;
    // The window is placed relative to its owner at the kWidthTwips by kHeightTwips size.
    platform::ui::placeOnOwner(*this, QRect(0, 0, kWidthTwips, kHeightTwips));
    {
        // Signals are blocked while the source list gets an empty entry and the contacts source,
        // so no change handler runs part-way; the handler is then called once by hand.
        const QSignalBlocker quiet(cbxListSource_);
        cbxListSource_->addEntry(QString());
        cbxListSource_->addEntry(kContactsSource);
        cbxListSource_->setText(QString());
    }
    // With the empty entry shown, this call hides the list-name picker and its label.
    cbxListSource_Change();
}

frmAddAddress* frmAddAddress::loaded() {
    // Returns null when no window is open or the last one has been closed.
    return gLoaded;
}

void frmAddAddress::buildControls() {
    cbxListSource_ = new platform::ui::ComboList(this, platform::ui::ComboList::Style::DropDownList);
    cbxListSource_->setObjectName(QStringLiteral("cbxListSource"));
    cbxListName_ = new platform::ui::ComboList(this, platform::ui::ComboList::Style::DropDownList);
    cbxListName_->setObjectName(QStringLiteral("cbxListName"));
    auto* lblSelSource = new QLabel(QStringLiteral("Source"), this);
    lblSelSource->setObjectName(QStringLiteral("lblSelSource"));
    lblSelList_ = new QLabel(QStringLiteral("List"), this);
    lblSelList_->setObjectName(QStringLiteral("lblSelList"));
    connect(cbxListSource_, &platform::ui::ComboList::changed, this, &frmAddAddress::cbxListSource_Change);
    connect(cbxListName_, &platform::ui::ComboList::changed, this, &frmAddAddress::cbxListName_Change);

    lbxEmailSource_ = new QListWidget(this);
    lbxEmailSource_->setObjectName(QStringLiteral("lbxEmailSource"));
    // ExtendedSelection lets the > button move several addresses at once.
    lbxEmailSource_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dtTarget_ = new platform::ui::DataGrid(this);
    dtTarget_->setObjectName(QStringLiteral("dtTarget"));
    platform::ui::DataGridColumn name;
    name.heading = QStringLiteral("User Name");
    name.widthTwips = 1400;
    platform::ui::DataGridColumn address;
    address.heading = QStringLiteral("Email Address");
    address.widthTwips = 2500;
    // The target grid holds the name and then the address; the moves back to the source read the
    // address from column 1.
    dtTarget_->setColumns({name, address});
    chkName_ = new QCheckBox(QStringLiteral("Create User Name"), this);
    chkName_->setObjectName(QStringLiteral("chkName"));

    cmdAllToUsers_ =
        platform::ui::namedControl<QPushButton>(this, QStringLiteral("cmdAllToUsers"), QStringLiteral(">>"),
                                                QStringLiteral("Move all addresses to the users."));
    cmdSelToUsers_ =
        platform::ui::namedControl<QPushButton>(this, QStringLiteral("cmdSelToUsers"), QStringLiteral(">"),
                                                QStringLiteral("Move the selected addresses to the users."));
    cmdUnSelectSome_ = platform::ui::namedControl<QPushButton>(
        this, QStringLiteral("cmdUnSelectSome"), QStringLiteral("<"),
        QStringLiteral("Move the current user back to the addresses."));
    cmdUnselectAll_ =
        platform::ui::namedControl<QPushButton>(this, QStringLiteral("cmdUnselectAll"), QStringLiteral("<<"),
                                                QStringLiteral("Move all users back to the addresses."));
    cmdClear_ =
        platform::ui::namedControl<QPushButton>(this, QStringLiteral("cmdClear"), QStringLiteral("Clear"));
    cmdOK_ = platform::ui::namedControl<QPushButton>(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdCancel_ =
        platform::ui::namedControl<QPushButton>(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    cmdHelp_ =
        platform::ui::namedControl<QPushButton>(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    connect(cmdAllToUsers_, &QPushButton::clicked, this, &frmAddAddress::cmdAllToUsers_Click);
    connect(cmdSelToUsers_, &QPushButton::clicked, this, &frmAddAddress::cmdSelToUsers_Click);
    connect(cmdUnSelectSome_, &QPushButton::clicked, this, &frmAddAddress::cmdUnSelectSome_Click);
    connect(cmdUnselectAll_, &QPushButton::clicked, this, &frmAddAddress::cmdUnselectAll_Click);
    connect(cmdClear_, &QPushButton::clicked, this, &frmAddAddress::cmdClear_Click);
    connect(cmdOK_, &QPushButton::clicked, this, &frmAddAddress::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmAddAddress::cmdCancel_Click);
    connect(cmdHelp_, &QPushButton::clicked, this, &frmAddAddress::cmdHelp_Click);

    auto* choose = new QGridLayout;
    choose->addWidget(lblSelSource, 0, 0);
    choose->addWidget(cbxListSource_, 0, 1);
    choose->addWidget(lblSelList_, 0, 2);
    choose->addWidget(cbxListName_, 0, 3);
    choose->setColumnStretch(3, 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton* push : {cmdAllToUsers_, cmdSelToUsers_, cmdUnSelectSome_, cmdUnselectAll_})
        moves->addWidget(push);
    moves->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(lbxEmailSource_, 2);
    lists->addLayout(moves);
    lists->addWidget(dtTarget_, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkName_);
    buttons->addWidget(cmdClear_);
    buttons->addStretch();
    for (QPushButton* push : {cmdOK_, cmdCancel_, cmdHelp_})
        buttons->addWidget(push);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choose);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
}

void frmAddAddress::closeEvent(QCloseEvent* event) {
    // frmOutTree, which cbxListSource_Change loads for the contacts source, is unloaded together
    // with this window.
    frmOutTree::unload();
    // Unloaded: no longer found, even before it is destroyed.
    setObjectName(QString());
    // gLoaded is cleared only when it still points at this window.
    if (gLoaded == this)
        gLoaded = nullptr;
    event->accept();
}

QStringList frmAddAddress::sourceAddresses() const {
    QStringList addresses;
    for (int i = 0; i < lbxEmailSource_->count(); ++i)
        addresses << lbxEmailSource_->item(i)->text();
    return addresses;
}

void frmAddAddress::setSource(QStringList addresses, bool sorted) {
    // addresses is a copy, so QuickSortText sorts indexes 0 to size-1 of that copy without
    // touching the caller's list. The list widget is then filled entirely from it.
    if (sorted)
        core::QuickSortText(addresses, 0, addresses.size() - 1);
    lbxEmailSource_->clear();
    lbxEmailSource_->addItems(addresses);
}

void frmAddAddress::appendTarget(const QString& name, const QString& address) {
    dtTarget_->appendRow({name, address});
}

void frmAddAddress::cbxListSource_Change() {
    const QString source = cbxListSource_->text();
    // An empty source hides the list-name picker and its label.
    if (source.isEmpty()) {
        cbxListName_->hide();
        lblSelList_->hide();
        return;
    }
    // A non-empty source other than contacts changes nothing, so the picker stays as it was.
    if (source != kContactsSource)
        return;
    cbxListName_->show();
    lblSelList_->show();
    {
        // The list-name picker is reset to a single empty entry with its signals blocked, so
        // cbxListName_Change does not fire while it is emptied.
        const QSignalBlocker quiet(cbxListName_);
        cbxListName_->clearEntries();
        cbxListName_->addEntry(QString());
        cbxListName_->setText(QString());
    }
    frmOutTree::load(*this);
}

void frmAddAddress::cbxListName_Change() {
    // The empty entry picks no list, so nothing is read.
    if (cbxListName_->text().isEmpty())
        return;
    // The busy pointer is set before the read and reset after it. frmOutTree is unloaded and the
    // old addresses are cleared before GetContactItems fills the list again.
    core::SetBusyPointer(11);
    frmOutTree::unload();
    lbxEmailSource_->clear();
    GetContactItems();
    core::SetBusyPointer(0);
}

// A book that cannot be read leaves the source list empty, as a missing list would.
void frmAddAddress::GetContactItems() {
    // The wait window is shown with a progress bar and is closed by frmWait::unload below.
    core::frmWait& wait = ShowMailWait(QString(), {}, Progress::Shown);

    const QString listName = cbxListName_->text();
    // When findAddressBook returns an empty name, the read is skipped and there are no contacts.
    const QString book = platform::mail::findAddressBook(ContactsFolder(), listName);
    const QList<platform::mail::Contact> contacts =
        book.isEmpty() ? QList<platform::mail::Contact>()
                       : platform::mail::readAddressBook(book).value_or(QList<platform::mail::Contact>());
    QStringList addresses;
    QStringList refused;
    // Groups are skipped. A contact gives its first address when that address is non-empty;
    // otherwise its first refused entry, if it has one, goes to the refused list. Example: a
    // group, a contact with an address and a contact with only a refused entry give one address
    // and one refused entry.
    for (const platform::mail::Contact& contact : contacts) {
        if (!contact.group && !contact.addresses.isEmpty() && !contact.addresses.first().isEmpty()) {
            addresses << contact.addresses.first();
            // Each address also appears in the list right away during the read; setSource below
            // replaces the list with the sorted copy.
            lbxEmailSource_->addItem(contact.addresses.first());
        } else if (!contact.group && !contact.refused.isEmpty()) {
            refused << contact.refused.first();
        }
        wait.beginStep();
        wait.lblSysOperation()->setText(QStringLiteral("Reading email addresses from [") + listName +
                                        QStringLiteral("]."));
        // The bar's maximum is the contact count and its value is the number of addresses taken so
        // far: after 4 of 10 contacts with 3 taken, it shows 3 of 10.
        wait.CorvProgressBar1()->setMax(static_cast<int>(contacts.size()));
        wait.CorvProgressBar1()->setValue(static_cast<int>(addresses.size()));
        wait.endStep();
    }
    core::frmWait::unload();
    setSource(addresses, true);
    // Refused entries are reported only after the wait window is gone and the list is filled.
    if (!refused.isEmpty())
        tell(admin::LeftOutAddressesText(refused));
}

void frmAddAddress::cmdAllToUsers_Click() {
    const QStringList addresses = sourceAddresses();
    // Each source address becomes a row, named by nameOf when Create User Name is ticked and left
    // unnamed otherwise; the source list is emptied afterwards.
    for (const QString& address : addresses)
        appendTarget(chkName_->isChecked() ? nameOf(address) : QString(), address);
    lbxEmailSource_->clear();
}

void frmAddAddress::cmdSelToUsers_Click() {
    // i advances only past unselected items, because taking item i moves the next item into index
    // i.
    for (int i = 0; i < lbxEmailSource_->count();) {
        if (!lbxEmailSource_->item(i)->isSelected()) {
            ++i;
            continue;
        }
        const QString address = lbxEmailSource_->item(i)->text();
        // takeItem hands the item over to the caller, so it is deleted here.
        delete lbxEmailSource_->takeItem(i);
        appendTarget(nameOf(address), address);
    }
}

void frmAddAddress::cmdUnSelectSome_Click() {
    const int row = dtTarget_->currentRow();
    // Nothing happens when the grid is empty or has no current row.
    if (dtTarget_->rowCount() == 0 || row < 0)
        return;
    QStringList addresses = sourceAddresses();
    addresses << dtTarget_->cellText(row, 1);
    dtTarget_->removeRow(row);
    // The returned address joins the rest of the list, which is sorted only when it holds two or
    // more entries; a single address needs no sort.
    setSource(addresses, addresses.size() >= 2);
}

void frmAddAddress::cmdUnselectAll_Click() {
    if (dtTarget_->rowCount() == 0)
        return;
    QStringList addresses;
    // Only the address column goes back to the source, so names typed in the grid are lost.
    for (int row = 0; row < dtTarget_->rowCount(); ++row)
        addresses << dtTarget_->cellText(row, 1);
    dtTarget_->resetRows();
    // The addresses go back unsorted, in grid order.
    setSource(addresses, false);
}

void frmAddAddress::cmdClear_Click() {
    // Only the source list is cleared; the users grid keeps its rows.
    lbxEmailSource_->clear();
}

// A user needs a name: rows without one are named and left out.
void frmAddAddress::cmdOK_Click() {
    QStringList unnamed;
    for (int row = 0; row < dtTarget_->rowCount(); ++row)
        if (dtTarget_->cellText(row, 0).trimmed().isEmpty())
            unnamed << dtTarget_->cellText(row, 1);
    if (!unnamed.isEmpty()) {
        tell(QStringLiteral("These addresses have no user name and were not added as users:\n") +
             unnamed.join(QLatin1Char('\n')));
    }
    // The hook is called only when one is set.
    if (mailHooks().addAddressesToUsersData)
        mailHooks().addAddressesToUsersData();
    // The window closes before the users grid is reloaded.
    close();
    admin::LoadUsersDataGrid();
}

void frmAddAddress::cmdCancel_Click() {
    close();
}

void frmAddAddress::cmdHelp_Click() {
    platform::ui::showHelpPage(kFormName);
}

} // namespace mail
