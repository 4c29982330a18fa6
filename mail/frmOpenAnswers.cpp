// See frmOpenAnswers.h.
#include "mail/frmOpenAnswers.h"

#include "core/AppTitle.h"
#include "platform/ui/Ui.h"
#include "workbooks/AnswerOrder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mail {

namespace {

const QStringList kColumns{
    QStringLiteral("Version"),       QStringLiteral("Mail date"),
    QStringLiteral("Subject"),       QStringLiteral("Arrived"),
    QStringLiteral("Sender"),        QStringLiteral("Writer"),
    QStringLiteral("Saved at"),      QStringLiteral("Cells that differ from the file held"),
    QStringLiteral("Why it is open")};

QStringList versionRow(const QString& label, const workbooks::VersionFacts& facts, const QString& arrival,
                       const QDateTime& notBefore, const QStringList& cells, const QString& why) {
    return {label,
            FlaggedTime(facts.mailedAt, facts.arrivedAt, notBefore),
            facts.subject,
            arrival,
            facts.sender,
            facts.writer,
            FlaggedTime(facts.savedAt, facts.arrivedAt, notBefore),
            cells.join(QStringLiteral(", ")),
            why};
}

// When it reached the program, and in which messages of this collection.
QString arrivalText(const OpenVersion& version) {
    QStringList messages;
    for (const OpenVersion::Carrier& carrier : version.carriers)
        messages << QString::number(carrier.number);
    messages.removeDuplicates(); // two attachments of one message with the same bytes
    return workbooks::AnswerTimeText(version.facts.arrivedAt) + QStringLiteral(" (message ") +
           messages.join(QStringLiteral(", ")) + u')';
}

} // namespace

frmOpenAnswers::frmOpenAnswers(const std::vector<OpenAnswer>& answers, QWidget* owner)
    : QDialog(owner)
    , list_(new QTreeWidget(this))
    , cmdApply_(new QPushButton(QStringLiteral("Apply choices"), this))
    , cmdLater_(new QPushButton(QStringLiteral("Decide later"), this)) {
    setObjectName(kFormName);
    setWindowTitle(core::appTitle() + QStringLiteral(" - Answers to decide"));
    list_->setObjectName(QStringLiteral("tvwAnswers"));
    cmdApply_->setObjectName(QStringLiteral("cmdApply"));
    cmdLater_->setObjectName(QStringLiteral("cmdLater"));
    // Enter keeps everything: no answer is decided by a key pressed in passing.
    cmdApply_->setAutoDefault(false);
    cmdLater_->setDefault(true);
    connect(cmdApply_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdLater_, &QPushButton::clicked, this, &QDialog::reject);

    list_->setColumnCount(int(kColumns.size()));
    list_->setHeaderLabels(kColumns);
    list_->setRootIsDecorated(true);
    list_->setUniformRowHeights(true);
    for (std::size_t file = 0; file < answers.size(); ++file) {
        const OpenAnswer& answer = answers[file];
        auto* top = new QTreeWidgetItem(list_, QStringList{answer.userFile});
        top->setToolTip(0, answer.path);
        auto* choice = new QComboBox(list_);
        choice->setObjectName(QStringLiteral("cboChoice%1").arg(file));
        choice->addItem(QStringLiteral("Decide later"));
        choice->addItem(QStringLiteral("Keep the file held"));
        new QTreeWidgetItem(top, versionRow(QStringLiteral("File held"), answer.held,
                                            workbooks::AnswerTimeText(answer.held.arrivedAt),
                                            answer.notBefore, {}, {}));
        for (std::size_t n = 0; n < answer.versions.size(); ++n) {
            const OpenVersion& version = answer.versions[n];
            const QString label = QStringLiteral("Answer %1").arg(n + 1);
            auto* row =
                new QTreeWidgetItem(top, versionRow(label, version.facts, arrivalText(version),
                                                    answer.notBefore, version.differingCells, version.why));
            row->setToolTip(int(kColumns.size()) - 1, version.why);
            choice->addItem(QStringLiteral("Take ") + label.toLower());
        }
        list_->setItemWidget(top, 1, choice);
        top->setExpanded(true);
        choices_.push_back(choice);
    }
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* explanation = new QLabel(
        QStringLiteral(
            "Get Mail could not place these answers by itself; the last column says why. Choose per "
            "user file the version to keep. Decide later keeps every answer as it is: their messages "
            "stay on the mail server and are offered again at the next collection."),
        this);
    explanation->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdApply_);
    buttons->addWidget(cmdLater_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    resize(1200, 500);
}

std::vector<OpenChoice> frmOpenAnswers::choices() const {
    std::vector<OpenChoice> chosen;
    for (const QComboBox* box : choices_) {
        const int index = box->currentIndex();
        if (index <= 0)
            chosen.push_back({});
        else if (index == 1)
            chosen.push_back({OpenChoice::Kind::KeepHeld});
        else
            chosen.push_back({OpenChoice::Kind::Take, std::size_t(index - 2)});
    }
    return chosen;
}

std::vector<OpenChoice> frmOpenAnswers::choose(const std::vector<OpenAnswer>& answers) {
    // The list waits on the administrator: a write transaction open meanwhile would hold off the
    // other program's writes.
    if (platform::ui::InsideWriteTransaction())
        qWarning("The list of answers to decide is shown inside a write transaction");
    frmOpenAnswers window(answers);
    if (window.exec() != QDialog::Accepted)
        return std::vector<OpenChoice>(answers.size());
    return window.choices();
}

} // namespace mail
