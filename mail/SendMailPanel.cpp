// See SendMailPanel.h.
#include "mail/SendMailPanel.h"

#include "core/AppTitle.h"
#include "core/ErrorMessage.h"
#include "core/cDB2.h"
#include "core/cOptions.h"
#include "lumistore/cClean.h"
#include "mail/DueDates.h"
#include "mail/MailContext.h"
#include "mail/SendMail.h"
#include "mail/frmCalendar.h"
#include "platform/db/Names.h"
#include "platform/db/Recordset.h"
#include "platform/sys/PlaceholderRow.h"
#include "platform/ui/ComboList.h"
#include "platform/ui/EditGrid.h"
#include "platform/ui/NamedControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace mail {

using platform::db::Recordset;
using platform::ui::ColumnKind;
using platform::ui::DataGridColumn;

namespace {

// Every constructed panel is registered here. The QPointer entries turn null once their panel is
// destroyed, so readers must skip null entries, as loadedPanels does.
QList<QPointer<SendMailPanel>>& panels() {
    static QList<QPointer<SendMailPanel>> loaded;
    return loaded;
}

// Runs a handler's work; an error is shown in the program's message and the panel stays. The
// box bears the edition's application title unless the handler names its own.
template <typename Work> void trapped(Work&& work, const QString& title = core::applicationTitle()) {
    // Only std::exception and its subclasses are caught; the work runs until its first throw, so
    // any steps done before the throw stay done.
    try {
        work();
    } catch (const std::exception& error) {
        core::ShowErrorMessage(error, title);
    }
}

// Makes a drop-down-list combo owned by parent, with its object name and tool tip set; the caller
// still has to place it in a layout.
platform::ui::ComboList* list(QWidget* parent, const QString& name, const QString& tip) {
    auto* combo = new platform::ui::ComboList(parent, platform::ui::ComboList::Style::DropDownList);
    combo->setObjectName(name);
    combo->setToolTip(tip);
    return combo;
}

// Builds one grid column description. The width is in twips, and a column is read-only text unless
// told otherwise.
DataGridColumn column(const QString& heading, int width, ColumnKind kind = ColumnKind::Text,
                      bool editable = false) {
    DataGridColumn c;
    c.heading = heading;
    c.widthTwips = width;
    c.kind = kind;
    c.editable = editable;
    return c;
}

// Holds the captions that differ between the two editions; buildControls picks one set by edition
// and turns each caption into a QString with fromLatin1.
struct Captions {
    const char* gridTip;
    const char* addDueDate;
    const char* addFilename;
    const char* allSend;
    const char* mailAll;
};
const Captions kDesktopCaptions{"Double click column headers to select/unselect ALL.",
                                "Add Due Date to Subject", "Add Filename to Msg", "Select All", "Mail All"};
const Captions kAddInCaptions{"Send email to this list.", "Add Due Date", "Add Filename", "All",
                              "Mail All Files"};

} // namespace

SendMailPanel::SendMailPanel(Edition edition, QWidget* parent)
    : QWidget(parent)
    , edition_(edition) {
    setObjectName(QStringLiteral("SendMailPanel"));
    buildControls(edition);
    // The Compose button is shown and usable only when the EmailCompose runtime flag is set;
    // otherwise it is hidden and disabled.
    const bool compose = runtimeFlag(QStringLiteral("EmailCompose"));
    cmdCompose_->setVisible(compose);
    cmdCompose_->setEnabled(compose);
    // The panel is registered only after all of its controls are built.
    panels().append(this);
}

SendMailPanel::~SendMailPanel() {
    // The entry is removed in the destructor body, while the QPointer still points at this panel
    // and so still compares equal to it.
    panels().removeAll(this);
}

QList<SendMailPanel*> SendMailPanel::loadedPanels() {
    // Copies the live panels out as plain pointers, in registration order; a null entry is
    // skipped, not removed.
    QList<SendMailPanel*> loaded;
    for (const QPointer<SendMailPanel>& panel : panels())
        if (panel)
            loaded << panel.data();
    return loaded;
}

void SendMailPanel::buildControls(Edition edition) {
    // AddIn gets the shorter add-in captions, and any other edition gets the desktop ones.
    const Captions& captions = edition == Edition::AddIn ? kAddInCaptions : kDesktopCaptions;
    const auto caption = [](const char* text) { return QString::fromLatin1(text); };
    dtSendMail_ = new platform::ui::EditGrid(this);
    dtSendMail_->setObjectName(QStringLiteral("dtSendMail"));
    dtSendMail_->setToolTip(caption(captions.gridTip));
    // The ID_UFTD column is built separately so it can be hidden. It holds each row's
    // UserFileTablesData key, which the Attachment updates in dtSendMail_Change and
    // chkMailAll_Click read back.
    DataGridColumn id = column(QStringLiteral("ID_UFTD"), 600);
    id.hidden = true;
    // Send and Mail File are the only editable columns, and both are check boxes. The order here
    // matches the order of the values FillSendMailGrid passes to appendRow.
    dtSendMail_->setColumns(
        {column(QStringLiteral("Send"), 600, ColumnKind::Check, true), column(QStringLiteral("User"), 1500),
         column(QStringLiteral("User Filename"), 2000),
         column(QStringLiteral("Mail File"), 800, ColumnKind::Check, true),
         column(QStringLiteral("Due Date"), 1100), column(QStringLiteral("User File Path"), 3600),
         column(QStringLiteral("Master File"), 1800), id});
    // Edits made in the grid are routed to dtSendMail_Change with the edited row and column.
    dtSendMail_->setChangeProcedure([this](int row, int col) { dtSendMail_Change(row, col); });
    dtSendMail_->setFitsToContents(true); // dates and paths are shown whole
    // Only a double click on a heading does anything; double clicks on cells are ignored.
    connect(dtSendMail_, &platform::ui::DataGrid::cellDoubleClicked, this,
            [this](int, int col, platform::ui::ClickArea area) {
                if (area == platform::ui::ClickArea::Heading)
                    dtSendMail_HeadingClick(col);
            });

    cbxFrom_ = list(this, QStringLiteral("cbxFrom"), QStringLiteral("Select the budget administrator."));
    cbxFrom_->setColumnHeadings({QStringLiteral("Name"), QStringLiteral("Address"),
                                 QStringLiteral("Mail server"), QStringLiteral("Account")});
    cbxSubject_ = list(this, QStringLiteral("cbxSubject"), QStringLiteral("Select a \"Subject\"."));
    cbxBodyText_ = list(this, QStringLiteral("cbxBodyText"), QStringLiteral("Select body text."));
    // Only the body-text list reacts to a change; picking a sender or a subject runs no handler
    // here.
    connect(cbxBodyText_, &platform::ui::ComboList::changed, this, &SendMailPanel::cbxBodyText_Change);
    tbxBodyText_ = new QPlainTextEdit(this);
    tbxBodyText_->setObjectName(QStringLiteral("tbxBodyText"));
    // The box is read-only and starts hidden; cbxBodyText_Change fills and shows it for long
    // add-in bodies.
    tbxBodyText_->setReadOnly(true);
    tbxBodyText_->hide();
    chkAddDueDate_ = platform::ui::namedControl<QCheckBox>(
        this, QStringLiteral("chkAddDueDate"), caption(captions.addDueDate),
        QStringLiteral("This appends the Due Date to the Subject."));
    chkAddFN_ = platform::ui::namedControl<QCheckBox>(
        this, QStringLiteral("chkAddFN"), caption(captions.addFilename),
        QStringLiteral("This appends the User Filename to the body text."));
    chkAllSendWS_ = platform::ui::namedControl<QCheckBox>(this, QStringLiteral("chkAllSendWS"),
                                                          caption(captions.allSend));
    chkMailAll_ =
        platform::ui::namedControl<QCheckBox>(this, QStringLiteral("chkMailAll"), caption(captions.mailAll));
    connect(chkMailAll_, &QCheckBox::clicked, this, &SendMailPanel::chkMailAll_Click);
    // The desktop window keeps the two headings' states out of sight.
    chkAllSendWS_->setVisible(edition == Edition::AddIn);
    chkMailAll_->setVisible(edition == Edition::AddIn);

    auto* frame = new QGroupBox(QStringLiteral("Set Due Date"), this);
    frame->setObjectName(edition == Edition::AddIn ? QStringLiteral("Frame1") : QStringLiteral("fmeDueDate"));
    tbxDueDate_ = new QLineEdit(frame);
    tbxDueDate_->setObjectName(QStringLiteral("tbxDueDate"));
    // The box is read-only: its text is written by setDueDate, and a click opens the calendar
    // through the event filter installed below.
    tbxDueDate_->setReadOnly(true);
    tbxDueDate_->setPlaceholderText(QStringLiteral("Click to pick"));
    if (edition == Edition::AddIn)
        tbxDueDate_->setToolTip(QStringLiteral("Enter a budget cycle \"Due Date\"."));
    tbxDueDate_->installEventFilter(this);
    chkDueDateAll_ =
        platform::ui::namedControl<QCheckBox>(frame, QStringLiteral("chkDueDateAll"), QStringLiteral("All"));
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(tbxDueDate_);
    frameLayout->addWidget(chkDueDateAll_);

    cmdCompose_ = platform::ui::namedControl<QPushButton>(this, QStringLiteral("cmdCompose"),
                                                          QStringLiteral("Compose"));
    connect(cmdCompose_, &QPushButton::clicked, this, &SendMailPanel::cmdCompose_Click);

    auto* lists = new QGridLayout;
    int r = 0;
    // In the add-in a To row comes first, so the From, Subject and Msg rows start one row lower (r
    // starts at 1 instead of 0).
    if (edition == Edition::AddIn) {
        // The recipients are the grid's users.
        lists->addWidget(
            platform::ui::namedControl<QLabel>(this, QStringLiteral("lblTo"), QStringLiteral("To:")), r, 0);
        lists->addWidget(new QLabel(QStringLiteral("the users of the ticked rows"), this), r++, 1);
    }
    const struct {
        const char* name;
        const char* caption;
        QWidget* control;
    } rows[] = {
        {"Label1", "From:", cbxFrom_}, {"Label2", "Subject:", cbxSubject_}, {"Label3", "Msg:", cbxBodyText_}};
    for (const auto& row : rows) {
        auto* label = platform::ui::namedControl<QLabel>(this, QString::fromLatin1(row.name),
                                                         QString::fromLatin1(row.caption));
        label->setBuddy(row.control);
        lists->addWidget(label, r, 0);
        lists->addWidget(row.control, r++, 1);
    }
    // The body text box goes under the Msg list, in the same column and in the row after the last
    // label row.
    lists->addWidget(tbxBodyText_, r, 1);
    lists->setColumnStretch(1, 1);
    auto* options = new QVBoxLayout;
    for (QWidget* box : {static_cast<QWidget*>(chkAddDueDate_), static_cast<QWidget*>(chkAddFN_),
                         static_cast<QWidget*>(frame), static_cast<QWidget*>(chkAllSendWS_),
                         static_cast<QWidget*>(chkMailAll_), static_cast<QWidget*>(cmdCompose_)})
        options->addWidget(box);
    options->addStretch();
    auto* lower = new QHBoxLayout;
    // The lists and the option boxes share the lower band at a 3:2 width ratio, while the grid
    // above takes all the extra height.
    lower->addLayout(lists, 3);
    lower->addLayout(options, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dtSendMail_, 1);
    layout->addLayout(lower);
}

// Opens the calendar on a mouse release over the due-date box. The event is then passed on to the
// base filter, so the box still receives it.
bool SendMailPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tbxDueDate_ && event->type() == QEvent::MouseButtonRelease)
        tbxDueDate_Click();
    return QWidget::eventFilter(watched, event);
}

void SendMailPanel::setDueDate(const QDate& date) {
    // Keeps the chosen date in dueDate_ and shows it in the box in the dueDateText format.
    dueDate_ = date;
    tbxDueDate_->setText(dueDateText(date));
}

// The context budget's built user files of selected worksheets (of the master file, when one
// is set), each with the user-file row of the same name in that budget (the one of the same
// master workbook first).
void SendMailPanel::FillSendMailGrid() {
    // Its failure bears the programs' message title ("LumivaneXL" in the add-in).
    trapped(
        [this] {
            // Rows are cleared before the context check, so a panel with no budget context shows
            // an empty grid.
            dtSendMail_->resetRows();
            const QString context = budgetContext();
            if (context.isEmpty())
                return;
            core::cDB2 query;
            query.SetConnection();
            platform::db::Connection& cnn = query.Cnn();
            // Only worksheets picked by the user whose user file has a creation date are listed.
            // An empty masterFile_ makes the first test true, so every master file is listed. Rows
            // come in ID_Worksheets order.
            Recordset sheets = Recordset::open(
                cnn,
                QStringLiteral(
                    "SELECT User_Filename, UFNPath, Master_File FROM Worksheets "
                    "WHERE Select_By_User = 1 AND UF_Create_Date IS NOT NULL "
                    "AND Budget_Name = ? COLLATE NOCASE_U AND (? = '' OR Master_File = ? COLLATE NOCASE_U) "
                    "ORDER BY ID_Worksheets"),
                {context, masterFile_, masterFile_});
            for (; !sheets.eof(); sheets.moveNext()) {
                const QString file = sheets.value(0).toString();
                const QString master = sheets.value(2).toString();
                const platform::db::SqlCondition same =
                    platform::db::sameNames({{"User_Filename", file}, {"Budget_Name", context}});
                // When several user-file rows match, the one with the worksheet's master file
                // sorts first, and after that the lowest ID_UFTD. Example: row 7 (another master)
                // and row 9 (the same master) give row 9.
                Recordset userFile = Recordset::open(
                    cnn,
                    QStringLiteral("SELECT Select_By_User, Users, Attachment, Due_Date, ID_UFTD FROM "
                                   "UserFileTablesData WHERE ") +
                        same.sql +
                        QStringLiteral(" ORDER BY (Master_File = ? COLLATE NOCASE_U) DESC, ID_UFTD LIMIT 1"),
                    same.values + QVariantList{master});
                // A worksheet with no matching user-file row is left out of the grid.
                if (userFile.eof())
                    continue;
                // Send and Attachment may be stored as any integer; they are turned into 1 or 0 so
                // the check cells get exactly those two values.
                dtSendMail_->appendRow({userFile.value(0).toInt() ? 1 : 0, userFile.value(1).toString(), file,
                                        userFile.value(2).toInt() ? 1 : 0,
                                        dueDateText(storedDueDate(userFile.value(3))),
                                        sheets.value(1).toString(), master, userFile.value(4)});
            }
        },
        core::appTitle());
    // This runs after trapped returns, so the Mail All box follows whatever rows were added, even
    // when the fill stopped on an error.
    showMailAllState();
}

void SendMailPanel::FillMailLists() {
    trapped([this] {
        // All three lists are emptied before reading, so a failed read leaves them empty or only
        // partly filled.
        cbxFrom_->clearEntries();
        cbxSubject_->clearEntries();
        cbxBodyText_->clearEntries();
        core::cDB2 query;
        query.SetConnection();
        platform::db::Connection& cnn = query.Cnn();
        int defaultAuthor = -1;
        int defaultAuthors = 0;
        // The fifth column is true only for a row that is flagged default and whose RecType is
        // Author.
        for (Recordset admin = Recordset::open(
                 cnn, QStringLiteral("SELECT Admin_Name, Admin_Email_Address, Mail_Server, Pop3_Account, "
                                     "\"Default\" = 1 AND RecType = 'Author' COLLATE NOCASE_U FROM Admin"));
             !admin.eof(); admin.moveNext()) {
            const QString name = admin.value(0).toString();
            // entryCount taken before addEntry is the index the new row will get. A placeholder
            // row never counts as a default author.
            if (admin.value(4).toInt() != 0 && name != platform::sys::kPlaceholderText) {
                defaultAuthor = cbxFrom_->entryCount();
                ++defaultAuthors;
            }
            cbxFrom_->addEntry(
                name, {admin.value(1).toString(), admin.value(2).toString(), admin.value(3).toString()});
        }
        for (Recordset subject = Recordset::open(cnn, QStringLiteral("SELECT Subject FROM Subject"));
             !subject.eof(); subject.moveNext())
            cbxSubject_->addEntry(subject.value(0).toString());
        for (Recordset body = Recordset::open(cnn, QStringLiteral("SELECT Body_Text FROM BodyText"));
             !body.eof(); body.moveNext())
            cbxBodyText_->addEntry(body.value(0).toString());
        // Nothing is chosen after filling but the default author, when there is exactly one, as
        // the sender: a placeholder row is never chosen.
        for (platform::ui::ComboList* combo : {cbxFrom_, cbxSubject_, cbxBodyText_}) {
            // Signals are blocked while the index is set, so no change handler runs; that is why
            // the body text box is hidden by hand below.
            const QSignalBlocker quiet(combo);
            // Example: two default authors make defaultAuthors 2, so no sender is chosen at all.
            combo->setListIndex(combo == cbxFrom_ && defaultAuthors == 1 ? defaultAuthor : -1);
        }
        tbxBodyText_->hide();
    });
}

void SendMailPanel::cmdCompose_Click() {
    // Passes the whole panel to SendMailForCurrentRow.
    SendMailForCurrentRow(*this);
}

void SendMailPanel::tbxDueDate_Click() {
    // Shows the calendar with this panel as its argument.
    frmCalendar::show(this);
}

void SendMailPanel::cbxBodyText_Change() {
    const QString body = cbxBodyText_->text();
    // Only the add-in shows the full text, and only for a body longer than kShortBodyLength; in
    // every other case the box is emptied and hidden.
    const bool whole = edition_ == Edition::AddIn && body.size() > kShortBodyLength;
    tbxBodyText_->setPlainText(whole ? body : QString());
    tbxBodyText_->setVisible(whole);
}

// Only "Mail File" edits are stored; "Send" ticks live in the grid alone.
void SendMailPanel::dtSendMail_Change(int row, int column) {
    if (column != kMailFile)
        return;
    trapped([&] {
        // This value is what gets stored; if storing fails, the cell is set to the opposite value.
        const bool attach = dtSendMail_->cellValue(row, kMailFile).toInt() != 0;
        const QString file = dtSendMail_->cellText(row, kUserFilename);
        core::cDB2 query;
        query.SetConnection();
        // The update goes by the hidden ID_UFTD, so exactly one record changes while that row
        // still exists; any other count takes the branch below.
        const qint64 changed = query.Cnn().execute(
            QStringLiteral("UPDATE UserFileTablesData SET Attachment = ? WHERE ID_UFTD = ?"),
            {attach ? 1 : 0, dtSendMail_->cellValue(row, kUserFileId)});
        if (changed != 1) {
            // The row is gone meanwhile: the cell shows what is stored, not what was wished.
            const QSignalBlocker quiet(dtSendMail_);
            dtSendMail_->setCellValue(row, kMailFile, attach ? 0 : 1);
            tell(QStringLiteral("The user file ") + file +
                 QStringLiteral(" is no longer in the budget; its Mail File setting was not saved."));
        }
    });
    // Runs after every Mail File edit, stored or not, so the Mail All box keeps track of the grid.
    showMailAllState();
}

void SendMailPanel::dtSendMail_HeadingClick(int column) {
    // Only the Send, Mail File and Due Date headings do anything; the other headings do nothing.
    switch (column) {
    case kSend:
        toggleSendColumn();
        break;
    case kMailFile:
        toggleMailFileColumn();
        break;
    case kDueDate:
        // A click on the Due Date heading writes the RefreshDataTable setting before
        // ResetMailStatus is called.
        writeRuntimeSetting(QStringLiteral("RefreshDataTable"), QStringLiteral("1"));
        ResetMailStatus();
        break;
    default:
        break;
    }
}

// The "All" box says what the next click does: ticked, it ticks every row; cleared, it clears them.
void SendMailPanel::toggleSendColumn() {
    // Example: with the box ticked and 3 rows, all three Send cells become 1 and the box is
    // cleared, so the next click sets them all to 0.
    const bool tick = chkAllSendWS_->isChecked();
    const QSignalBlocker quiet(dtSendMail_);
    for (int row = 0; row < dtSendMail_->rowCount(); ++row)
        dtSendMail_->setCellValue(row, kSend, tick ? 1 : 0);
    chkAllSendWS_->setChecked(!tick);
}

// Every user file of the budget, also those of its other master workbooks: cleared when every
// listed row goes with its file, else set.
void SendMailPanel::toggleMailFileColumn() {
    // With no budget context nothing is updated and the grid is not refilled.
    const QString context = budgetContext();
    if (context.isEmpty())
        return;
    trapped([&] {
        // The box shows whether every listed row is attached, so the update goes the other way: a
        // ticked box sets Attachment to 0 for the whole budget.
        const bool attach = !chkMailAll_->isChecked();
        core::cDB2 query;
        query.SetConnection();
        query.Cnn().execute(
            QStringLiteral(
                "UPDATE UserFileTablesData SET Attachment = ? WHERE Budget_Name = ? COLLATE NOCASE_U"),
            {attach ? 1 : 0, context});
    });
    // The refill is outside trapped, so the grid and the Mail All box are read again from the
    // database even after a failed update.
    FillSendMailGrid();
}

// The box's new state goes to every listed row, each stored by its key; a row gone meanwhile
// keeps what is stored.
void SendMailPanel::chkMailAll_Click() {
    // clicked is emitted after the box has changed, so isChecked gives the state the user asked
    // for.
    const bool attach = chkMailAll_->isChecked();
    trapped([&] {
        core::cDB2 query;
        query.SetConnection();
        const QSignalBlocker quiet(dtSendMail_);
        // There is one update per row, each by its ID_UFTD. A throw stops the loop, and the rows
        // before it stay both stored and shown.
        for (int row = 0; row < dtSendMail_->rowCount(); ++row) {
            const qint64 changed = query.Cnn().execute(
                QStringLiteral("UPDATE UserFileTablesData SET Attachment = ? WHERE ID_UFTD = ?"),
                {attach ? 1 : 0, dtSendMail_->cellValue(row, kUserFileId)});
            // A row whose update does not touch exactly one record keeps its cell as it was.
            if (changed == 1)
                dtSendMail_->setCellValue(row, kMailFile, attach ? 1 : 0);
        }
    });
    // Every row is checked again. Example: 3 rows, box ticked, one row gone with its cell at 0;
    // the other two become 1, that one stays 0, and the box is cleared again.
    showMailAllState();
}

void SendMailPanel::showMailAllState() {
    // An empty grid shows the box cleared. Otherwise the box is ticked only when every Mail File
    // cell is nonzero, and the loop stops at the first zero.
    bool all = dtSendMail_->rowCount() > 0;
    for (int row = 0; all && row < dtSendMail_->rowCount(); ++row)
        all = dtSendMail_->cellValue(row, kMailFile).toInt() != 0;
    chkMailAll_->setChecked(all);
}

} // namespace mail
