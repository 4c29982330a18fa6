// See frmVersions.h.
#include "mail/frmVersions.h"

#include "core/AppTitle.h"
#include "core/RunGuard.h"
#include "core/cDB2.h"
#include "mail/MailContext.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ComboList.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowPlace.h"
#include "workbooks/AnswerOrder.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace mail {

namespace {

QPointer<frmVersions> gLoaded;

platform::ui::DataGridColumn column(const char* heading, int twips) {
    platform::ui::DataGridColumn made;
    made.heading = QString::fromLatin1(heading);
    made.widthTwips = twips;
    made.editable = false;
    return made;
}

QString timeText(const QDateTime& time) {
    return time.isValid() ? workbooks::AnswerTimeText(time) : QString();
}

QString differsText(const workbooks::KeptVersion& version) {
    if (version.state == workbooks::KeptVersion::State::InPlace)
        return {};
    if (version.differsIn.isEmpty())
        return QStringLiteral("no cell");
    return version.differsIn.join(QStringLiteral(", ")) +
           (version.differsMore ? QStringLiteral(", ...") : QString());
}

} // namespace

frmVersions::frmVersions(QStringList userFilePaths, workbooks::BaseKeys keys, QWidget* owner)
    : QWidget(owner, owner ? Qt::Window : Qt::WindowFlags())
    , userFiles_(std::move(userFilePaths))
    , keys_(std::move(keys)) {
    setObjectName(kFormName);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Versions of a User File"));
    buildControls();
    gLoaded = this;
    platform::ui::placeOnOwner(*this, QRect(0, 0, kWidthTwips, kHeightTwips));
    {
        const QSignalBlocker quiet(cbxUserFile_);
        for (const QString& path : userFiles_)
            cbxUserFile_->addEntry(path);
        cbxUserFile_->setListIndex(userFiles_.isEmpty() ? -1 : 0);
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
    dtVersions_->setColumns({column("Mail Date", 1700), column("Sender", 2000), column("Subject", 1800),
                             column("Arrived", 1700), column("Writer", 1400), column("Saved", 1700),
                             column("State", 2400), column("Differs From File In Place", 2600)});
    dtVersions_->setRowSelection(platform::ui::RowSelection::SingleRow);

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
    return index >= 0 && index < userFiles_.size() ? userFiles_.at(index) : QString();
}

bool frmVersions::showUserFile(const QString& path) {
    const qsizetype index = userFiles_.indexOf(path);
    if (index < 0)
        return false;
    cbxUserFile_->setListIndex(int(index));
    listVersions();
    return true;
}

void frmVersions::cbxUserFile_Change() {
    listVersions();
}

void frmVersions::listVersions() {
    const QString path = userFile();
    versions_ =
        path.isEmpty() ? std::vector<workbooks::KeptVersion>() : workbooks::ListKeptVersions(path, keys_);
    dtVersions_->resetRows();
    for (const workbooks::KeptVersion& version : versions_) {
        const workbooks::VersionFacts& facts = version.facts;
        dtVersions_->appendRow({timeText(facts.mailedAt), facts.sender, facts.subject,
                                timeText(facts.arrivedAt), facts.writer, timeText(facts.savedAt),
                                version.intact ? workbooks::KeptVersionStateText(version)
                                               : QStringLiteral("damaged: its kept file was changed"),
                                differsText(version)});
    }
    // Dates, addresses and states are read whole; the grid scrolls sideways where they are long.
    dtVersions_->fitColumnsToContents();
    if (!versions_.empty())
        dtVersions_->setCurrentCell(int(versions_.size()) - 1, kMailDate);
    cmdPutBack_->setEnabled(!versions_.empty());
}

void frmVersions::cmdPutBack_Click() {
    const QString path = userFile();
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
    const workbooks::VersionFacts facts = versions_.at(std::size_t(row)).facts;
    const QString name = QFileInfo(path).fileName();
    if (platform::ui::askKeepingPlain(workbooks::kPutBackQuestion.arg(name, workbooks::VersionLabel(facts)),
                                      platform::ui::Buttons::OkCancel, platform::ui::Answer::Cancel,
                                      core::appTitle(),
                                      platform::ui::Icon::Question) != platform::ui::Answer::Ok)
        return;
    const workbooks::PutBackOutcome outcome = workbooks::PutBackVersion(path, facts.digest, keys_);
    platform::ui::Message told;
    told.text = outcome.text;
    told.title = core::appTitle();
    told.icon = outcome.done ? platform::ui::Icon::Information : platform::ui::Icon::Exclamation;
    told.plainText = true;
    platform::ui::ui().message(told);
    listVersions();
    if (outcome.done)
        emit versionPutBack(path);
}

void frmVersions::cmdClose_Click() {
    close();
}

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
        if (!path.trimmed().isEmpty() && !paths.contains(path))
            paths << path;
    }
    return paths;
}

frmVersions* ShowVersions(const QStringList& userFilePaths, QWidget* owner) {
    if (userFilePaths.isEmpty()) {
        tell(QStringLiteral("No user file has been made yet: there are no versions to show."));
        return nullptr;
    }
    if (frmVersions* open = frmVersions::loaded())
        open->close();
    core::cDB2 query;
    query.SetConnection();
    auto* window = new frmVersions(userFilePaths, workbooks::BaseKeysOf(query.Cnn()), owner);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace mail
