// See frmOpenAnswers.h.
#include "mail/frmOpenAnswers.h"

#include "core/AppTitle.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowPlace.h"
#include "workbooks/AnswerOrder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace mail {

namespace {

// The columns that decide come first, where a screen 1,280 pixels wide shows them whole (their
// long texts wrap); the facts of the mail and of the workbook follow.
enum Column { kVersion, kCells, kWhy, kMailDate, kSubject, kArrived, kSender, kWriter, kSavedAt };
const QStringList kColumns{
    QStringLiteral("Version"),        QStringLiteral("Cells that differ from the file held"),
    QStringLiteral("Why it is open"), QStringLiteral("Mail date"),
    QStringLiteral("Subject"),        QStringLiteral("Arrived"),
    QStringLiteral("Sender"),         QStringLiteral("Writer"),
    QStringLiteral("Saved at")};
constexpr int kCellsWidth = 200;
constexpr int kWhyWidth = 400;
constexpr int kHeadingMargin = 8;
constexpr QSize kSize(1180, 520);

QStringList versionRow(const QString& label, const workbooks::VersionFacts& facts, const QString& arrival,
                       const QDateTime& notBefore, const QStringList& cells, const QString& why) {
    QStringList row;
    row.resize(kColumns.size());
    row[kVersion] = label;
    row[kCells] = cells.join(QStringLiteral(", "));
    row[kWhy] = why;
    row[kMailDate] = FlaggedTime(facts.mailedAt, facts.arrivedAt, notBefore);
    row[kSubject] = facts.subject;
    row[kArrived] = arrival;
    row[kSender] = facts.sender;
    row[kWriter] = facts.writer;
    row[kSavedAt] = FlaggedTime(facts.savedAt, facts.arrivedAt, notBefore);
    return row;
}

// Measures a row's height with the cells of the wrapped columns wrapped at their column's width (a
// tree measures its rows as if each cell had a line of its own), so that a long reason is read
// whole on its lines.
class WrappingDelegate : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeWidget* list)
        : QStyledItemDelegate(list)
        , list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.column() != kCells && index.column() != kWhy)
            return QStyledItemDelegate::sizeHint(option, index); // the others are as wide as their texts
        // A width to wrap at, in a place that is valid (the tree gives none).
        QStyleOptionViewItem wrapped = option;
        wrapped.rect = QRect(0, 0, list_->header()->sectionSize(index.column()), option.fontMetrics.height());
        return QStyledItemDelegate::sizeHint(wrapped, index);
    }

private:
    QTreeWidget* list_;
};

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
    list_->setWordWrap(true);
    list_->setItemDelegate(new WrappingDelegate(list_));
    // The wrapped columns have their widths before their rows are measured; the others fit their texts.
    QHeaderView* header = list_->header();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (const auto& [column, width] : {std::pair{kCells, kCellsWidth}, std::pair{kWhy, kWhyWidth}}) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        const int heading = header->fontMetrics().horizontalAdvance(kColumns.at(column)) + 2 * kHeadingMargin;
        header->resizeSection(column, std::max(width, heading));
    }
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
            row->setToolTip(kWhy, version.why);
            choice->addItem(QStringLiteral("Take ") + label.toLower());
        }
        list_->setItemWidget(top, kCells, choice);
        top->setExpanded(true);
        choices_.push_back(choice);
    }
    // Rows are measured again at the new width of a wrapped column.
    connect(header, &QHeaderView::sectionResized, list_, [this](int column) {
        if (column == kCells || column == kWhy)
            list_->doItemsLayout();
    });

    auto* explanation = new QLabel(
        QStringLiteral(
            "Get Mail could not place these answers by itself; the third column says why. Choose per "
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
    // Over the window it was asked from, no larger than the screen.
    resize(kSize);
    platform::ui::centreOnOwner(*this, owner);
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
    frmOpenAnswers window(answers, platform::ui::dialogOwner());
    if (window.exec() != QDialog::Accepted)
        return std::vector<OpenChoice>(answers.size());
    return window.choices();
}

} // namespace mail
