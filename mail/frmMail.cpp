// See frmMail.h.
#include "mail/frmMail.h"

#include "core/cOptions.h"
#include "mail/MailContext.h"
#include "mail/SendMail.h"
#include "platform/ui/HelpViewer.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/WindowPlace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace mail {

namespace {

// The one frmMail that is loaded. Being a QPointer, it also reads null once that window is
// destroyed, even if Form_Unload never cleared it.
QPointer<frmMail> gLoaded;

} // namespace

// The controls are built before Form_Load, which sets the panel's check boxes and fills its grid
// and lists. gLoaded is set first so that loaded() already finds the window while it loads.
frmMail::frmMail(QWidget* owner)
    : QWidget(owner, platform::ui::ownedWindowFlags(owner)) {
    // The form is found by this name; Form_Unload clears it again.
    setObjectName(kFormName);
    // Closing deletes the window, so the destructor runs after closeEvent has already unloaded it;
    // unloaded_ turns that second Form_Unload into a no-op.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("SendMail Configuration"));
    buildControls();
    gLoaded = this;
    Form_Load();
}

frmMail::~frmMail() {
    // A window destroyed without being closed, for example with its owner, is still unloaded here.
    Form_Unload();
}

frmMail* frmMail::loaded() {
    return gLoaded;
}

void frmMail::buildControls() {
    panel_ = new SendMailPanel(SendMailPanel::Edition::Desktop, this);
    cmdSendMail_ = platform::ui::namedControl<QPushButton>(this, QStringLiteral("cmdSendMail"),
                                                           QStringLiteral("SendMail"));
    cmdDueDateDone_ = platform::ui::namedControl<QPushButton>(this, QStringLiteral("cmdDueDateDone"),
                                                              QStringLiteral("Close"));
    cmdHelp_ =
        platform::ui::namedControl<QPushButton>(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    connect(cmdSendMail_, &QPushButton::clicked, this, &frmMail::cmdSendMail_Click);
    connect(cmdDueDateDone_, &QPushButton::clicked, this, &frmMail::cmdDueDateDone_Click);
    connect(cmdHelp_, &QPushButton::clicked, this, &frmMail::cmdHelp_Click);

    auto* buttons = new QVBoxLayout;
    // The buttons stack in one column, and the stretch below them keeps them at its top.
    for (QPushButton* push : {cmdSendMail_, cmdDueDateDone_, cmdHelp_})
        buttons->addWidget(push);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    // Stretch factor 1 gives the panel all the width the button column does not need.
    layout->addWidget(panel_, 1);
    layout->addLayout(buttons);
}

void frmMail::Form_Load() {
    // With no options object, no active form is recorded; Form_Unload checks the same way.
    if (core::gOptions)
        core::gOptions->ActiveForm = this;
    platform::ui::placeOnOwner(*this, QRect(0, 0, kWidthTwips, kHeightTwips));
    // The boxes start from the stored switches under the same keys that Form_Unload compares
    // against.
    panel_->chkAddDueDate()->setChecked(runtimeFlag(QStringLiteral("AddDueDate")));
    panel_->chkAddFN()->setChecked(runtimeFlag(QStringLiteral("AddFN")));
    panel_->chkDueDateAll()->setChecked(runtimeFlag(QStringLiteral("SetDueDateAll")));
    panel_->FillSendMailGrid();
    panel_->FillMailLists();
}

void frmMail::Form_Unload() {
    // closeEvent and the destructor both call this; only the first call does anything.
    if (unloaded_)
        return;
    unloaded_ = true;
    // Each write replaces the settings file and syncs it: a switch is written only when the box
    // no longer shows what the settings say.
    const auto keep = [](const QString& key, const QCheckBox* box) {
        // A box still showing its stored value writes nothing.
        if (box->isChecked() != runtimeFlag(key))
            writeRuntimeSetting(key, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    };
    keep(QStringLiteral("AddDueDate"), panel_->chkAddDueDate());
    keep(QStringLiteral("AddFN"), panel_->chkAddFN());
    keep(QStringLiteral("SetDueDateAll"), panel_->chkDueDateAll());
    // ActiveForm is cleared only while it is still this window, since another form may have become
    // active meanwhile.
    if (core::gOptions && core::gOptions->ActiveForm == this)
        core::gOptions->ActiveForm = nullptr;
    // Unloaded: no longer found by its form name, even before it is destroyed.
    setObjectName(QString());
    // The same guard applies to gLoaded, which may already name a newer frmMail.
    if (gLoaded == this)
        gLoaded = nullptr;
}

void frmMail::closeEvent(QCloseEvent* event) {
    Form_Unload();
    // The close goes ahead, and WA_DeleteOnClose then deletes the window.
    event->accept();
}

void frmMail::cmdSendMail_Click() {
    // Sends with whatever the panel currently shows.
    SendMailToAll(*panel_);
}

void frmMail::cmdDueDateDone_Click() {
    close();
}

void frmMail::cmdHelp_Click() {
    platform::ui::showHelpPage(kFormName);
}

} // namespace mail
