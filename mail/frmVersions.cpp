// See frmVersions.h.
#include "mail/frmVersions.h"

#include "core/AppTitle.h"
#include "core/RunGuard.h"
#include "core/cDB2.h"
#include "mail/MailContext.h"
#include "mail/OpenAnswers.h"
#include "platform/db/Connection.h"
#include "platform/db/Names.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ComboList.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowPlace.h"
#include "workbooks/AnswerOrder.h"
#include "workbooks/UserFileIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace mail {

namespace {

// The one frmVersions that is loaded. The QPointer reads null once that window is destroyed.
QPointer<frmVersions> gLoaded;

// Every column of the versions grid is read-only, with its heading and its width in twips.
platform::ui::DataGridColumn column(const char* heading, int twips) {
    platform::ui::DataGridColumn made;
    made.heading = QString::fromLatin1(heading);
    made.widthTwips = twips;
    made.editable = false;
    return made;
}

// The widths of the columns that decide, whose long texts wrap.
constexpr int kDiffersTwips = 3900;
// listVersions applies these two widths again after fitting the other columns, so that the long
// texts wrap instead of widening the columns.
constexpr int kStateTwips = 4500;

// An invalid time shows as an empty cell rather than as formatted text.
QString timeText(const QDateTime& time) {
    return time.isValid() ? workbooks::AnswerTimeText(time) : QString();
}

// The version in place has nothing to differ from and shows empty. A version equal in every cell
// shows "no cell". Otherwise the cells are listed, with ", ..." when differsMore marks the list as
// cut short; for example B2 and C4 with differsMore give "B2, C4, ...".
QString differsText(const workbooks::KeptVersion& version) {
    if (version.state == workbooks::KeptVersion::State::InPlace)
        return {};
    if (version.differsIn.isEmpty())
        return QStringLiteral("no cell");
    return version.differsIn.join(QStringLiteral(", ")) +
           (version.differsMore ? QStringLiteral(", ...") : QString());
}

} // namespace

// Steps in order: the controls are built, the window is registered and placed, the user-file list
// is filled, and listVersions runs once for the file shown.
frmVersions::frmVersions(QStringList userFilePaths, workbooks::BaseKeys keys, QWidget* owner,
                         const QString& shownPath)
    : QWidget(owner, platform::ui::ownedWindowFlags(owner))
    , userFiles_(std::move(userFilePaths))
    , keys_(std::move(keys)) {
    setObjectName(kFormName);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Versions of a User File"));
    buildControls();
    gLoaded = this;
    platform::ui::placeOnOwner(*this, QRect(0, 0, kWidthTwips, kHeightTwips));
    {
        // With signals blocked, filling the list and choosing its index do not fire
        // cbxUserFile_Change for every entry; the single listVersions call below does the listing.
        const QSignalBlocker quiet(cbxUserFile_);
        const QStringList labels = UserFileLabels(userFiles_);
        for (qsizetype i = 0; i < userFiles_.size(); ++i) {
            cbxUserFile_->addEntry(labels.at(i));
            // The entry reads as its label, and its tooltip shows the whole path.
            cbxUserFile_->setItemData(int(i), userFiles_.at(i), Qt::ToolTipRole);
        }
        // A shownPath that is not offered gives -1, which becomes 0, the first file. With no files
        // offered, nothing is chosen, and userFile() and the grid stay empty.
        const qsizetype shown = userFiles_.indexOf(shownPath);
        cbxUserFile_->setListIndex(userFiles_.isEmpty() ? -1 : int(std::max<qsizetype>(shown, 0)));
    }
    listVersions();
}

frmVersions* frmVersions::loaded() {
    return gLoaded;
}

void frmVersions::buildControls() {
    auto* label = new QLabel(QStringLiteral("User file"), this);
    label->setObjectName(QStringLiteral("lblUserFile"));
    cbxUserFile_ = new platform::ui::ComboList(this, platform::ui::ComboList::Style::DropDownList);
    cbxUserFile_->setObjectName(QStringLiteral("cbxUserFile"));
    connect(cbxUserFile_, &platform::ui::ComboList::changed, this, &frmVersions::cbxUserFile_Change);

    dtVersions_ = new platform::ui::DataGrid(this);
    dtVersions_->setObjectName(QStringLiteral("dtVersions"));
    dtVersions_->setToolTip(QStringLiteral("The versions kept of the user file, oldest first."));
    // The order of these columns must match the Column enum, because listVersions sets widths and
    // the current cell through kDiffers and kState.
    dtVersions_->setColumns({column("Differs From File In Place", kDiffersTwips),
                             column("State", kStateTwips), column("Saved", 1700), column("Mail Date", 1700),
                             column("Arrived", 1700), column("Sender", 2000), column("Subject", 1800),
                             column("Writer", 1400)});
    // Put Back acts on the current row, so only one row can be chosen at a time.
    dtVersions_->setRowSelection(platform::ui::RowSelection::SingleRow);
    // The long texts of the columns that decide wrap within them.
    dtVersions_->view()->setWordWrap(true);

    cmdPutBack_ = platform::ui::namedControl<QPushButton>(
        this, QStringLiteral("cmdPutBack"), QStringLiteral("&Put Back"),
        QStringLiteral("Put the chosen version in place of the user file; the file in place is kept."));
    cmdClose_ =
        platform::ui::namedControl<QPushButton>(this, QStringLiteral("cmdClose"), QStringLiteral("Close"));
    connect(cmdPutBack_, &QPushButton::clicked, this, &frmVersions::cmdPutBack_Click);
    connect(cmdClose_, &QPushButton::clicked, this, &frmVersions::cmdClose_Click);

    auto* choose = new QHBoxLayout;
    choose->addWidget(label);
    choose->addWidget(cbxUserFile_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPutBack_);
    buttons->addWidget(cmdClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choose);
    layout->addWidget(dtVersions_, 1);
    layout->addLayout(buttons);
}

QString frmVersions::userFile() const {
    const int index = cbxUserFile_->listIndex();
    // An index of -1, or one past the list, yields an empty path.
    return index >= 0 && index < userFiles_.size() ? userFiles_.at(index) : QString();
}

bool frmVersions::showUserFile(const QString& path) {
    const qsizetype index = userFiles_.indexOf(path);
    // A path that is not offered leaves the choice and the grid as they were.
    if (index < 0)
        return false;
    cbxUserFile_->setListIndex(int(index));
    // The versions are listed here directly rather than left to the change signal.
    listVersions();
    return true;
}

void frmVersions::cbxUserFile_Change() {
    listVersions();
}

void frmVersions::listVersions() {
    const QString path = userFile();
    // versions_ is replaced before the grid is refilled, and rows are appended in its order, so
    // grid row n is always versions_[n]; cmdPutBack_Click depends on this.
    versions_ =
        path.isEmpty() ? std::vector<workbooks::KeptVersion>() : workbooks::ListKeptVersions(path, keys_);
    dtVersions_->resetRows();
    for (const workbooks::KeptVersion& version : versions_) {
        const workbooks::VersionFacts& facts = version.facts;
        // The cut time of the version's own cut is what the saved and mail times are flagged
        // against.
        const QDateTime cut = workbooks::CutTime(facts.cutId);
        dtVersions_->appendRow({differsText(version),
                                version.intact ? workbooks::KeptVersionStateText(version)
                                               : QStringLiteral("damaged: its kept file was changed"),
                                FlaggedTime(facts.savedAt, facts.arrivedAt, cut),
                                FlaggedTime(facts.mailedAt, facts.arrivedAt, cut), timeText(facts.arrivedAt),
                                facts.sender, facts.subject, facts.writer});
    }
    // Dates and addresses are read whole, the columns that decide at their width, on as many lines
    // as they take; the grid scrolls sideways to the writer and the rest.
    dtVersions_->fitColumnsToContents();
    // Fitting to contents would also widen the wrapped columns, so their fixed widths are set
    // again afterwards.
    dtVersions_->setColumnWidthTwips(kDiffers, kDiffersTwips);
    dtVersions_->setColumnWidthTwips(kState, kStateTwips);
    dtVersions_->view()->resizeRowsToContents();
    // The last row is made current.
    if (!versions_.empty())
        dtVersions_->setCurrentCell(int(versions_.size()) - 1, kDiffers);
    // Put Back is offered only when there is a version to put back.
    cmdPutBack_->setEnabled(!versions_.empty());
}

void frmVersions::cmdPutBack_Click() {
    const QString path = userFile();
    // The handler is public, so it checks for itself even though the button is disabled when the
    // list is empty.
    if (versions_.empty()) {
        tell(kNoVersionsText);
        return;
    }
    const int row = dtVersions_->currentRow();
    if (row < 0 || row >= int(versions_.size())) {
        tell(kChooseVersionText);
        return;
    }
    // A run reads and books the user files: none is replaced under it.
    if (core::RunGuard::refuseDuringRun())
        return;
    // The facts are copied, because listVersions replaces versions_ after the put-back.
    const workbooks::VersionFacts facts = versions_.at(std::size_t(row)).facts;
    const QString name = QFileInfo(path).fileName();
    // Cancel is the default answer, and any answer but Ok puts nothing back.
    if (platform::ui::askKeepingPlain(workbooks::kPutBackQuestion.arg(name, workbooks::VersionLabel(facts)),
                                      platform::ui::Buttons::OkCancel, platform::ui::Answer::Cancel,
                                      core::appTitle(),
                                      platform::ui::Icon::Question) != platform::ui::Answer::Ok)
        return;
    // The version is named by its digest, not by its row.
    const workbooks::PutBackOutcome outcome = workbooks::PutBackVersion(path, facts.digest, keys_);
    platform::ui::Message told;
    told.text = outcome.text;
    told.title = core::appTitle();
    told.icon = outcome.done ? platform::ui::Icon::Information : platform::ui::Icon::Exclamation;
    told.plainText = true;
    platform::ui::ui().message(told);
    // The list is read again after success or failure, since the states of the versions may have
    // changed.
    listVersions();
    if (outcome.done)
        emit versionPutBack(path);
}

void frmVersions::cmdClose_Click() {
    close();
}

// An empty budget or masterFile adds no condition. The values are bound in the same order as their
// placeholders. With budget "B" alone, the filter reads "Budget_Name = ? COLLATE NOCASE_U AND
// UF_Create_Date IS NOT NULL AND UFNPath IS NOT NULL".
QStringList CutUserFilePaths(const QString& budget, const QString& masterFile) {
    QStringList names;
    QVariantList values;
    if (!budget.isEmpty()) {
        names << QStringLiteral("Budget_Name = ? COLLATE NOCASE_U");
        values << budget;
    }
    if (!masterFile.isEmpty()) {
        names << QStringLiteral("Master_File = ? COLLATE NOCASE_U");
        values << masterFile;
    }
    names << QStringLiteral("UF_Create_Date IS NOT NULL AND UFNPath IS NOT NULL");
    core::cDB2 query;
    query.SetConnection();
    QStringList paths;
    for (platform::db::Recordset rows = platform::db::Recordset::open(
             query.Cnn(),
             QStringLiteral("SELECT UFNPath FROM Worksheets WHERE ") + names.join(QStringLiteral(" AND ")) +
                 QStringLiteral(" ORDER BY rowid"),
             values);
         !rows.eof(); rows.moveNext()) {
        const QString path = rows.value(0).toString();
        // Blank paths are skipped, and repeated paths are kept only once, at their first row; the
        // comparison is case-sensitive.
        if (!path.trimmed().isEmpty() && !paths.contains(path))
            paths << path;
    }
    return paths;
}

QStringList UserFileLabels(const QStringList& userFilePaths) {
    QStringList folderAndName;
    for (const QString& path : userFilePaths) {
        const QFileInfo file(path);
        // For example, "C:/Work/North/Sales.xlsx" gives "North/Sales.xlsx".
        folderAndName << file.dir().dirName() + u'/' + file.fileName();
    }
    QStringList labels = folderAndName;
    // Every path whose short label occurs more than once gets its whole path as its label. Labels
    // stay at the same index as their paths, which the constructor relies on.
    for (qsizetype i = 0; i < labels.size(); ++i)
        if (folderAndName.count(folderAndName.at(i)) > 1)
            labels[i] = userFilePaths.at(i);
    return labels;
}

QString CutUserFilePath(const QString& budget, const QString& userFilename) {
    core::cDB2 query;
    query.SetConnection();
    const platform::db::SqlCondition row =
        platform::db::sameNames({{"User_Filename", userFilename}, {"Budget_Name", budget}});
    // A result that converts to no text gives the empty path.
    return query.Cnn()
        .scalar(QStringLiteral("SELECT UFNPath FROM Worksheets WHERE ") + row.sql +
                    QStringLiteral(" AND UF_Create_Date IS NOT NULL ORDER BY rowid"),
                row.values)
        .toString();
}

frmVersions* ShowVersions(const QStringList& userFilePaths, QWidget* owner, const QString& shownPath) {
    // With no user files, the user is told, and no window is made.
    if (userFilePaths.isEmpty()) {
        tell(QStringLiteral("No user file has been made yet: there are no versions to show."));
        return nullptr;
    }
    // The loaded window is closed first, and WA_DeleteOnClose deletes it, so that only one
    // versions window exists.
    if (frmVersions* open = frmVersions::loaded())
        open->close();
    core::cDB2 query;
    query.SetConnection();
    // The base keys are read once from a fresh connection and handed to the window, which uses
    // them for every listing and put-back.
    auto* window = new frmVersions(userFilePaths, workbooks::BaseKeysOf(query.Cnn()), owner, shownPath);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace mail
