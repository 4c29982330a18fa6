// Test helper: the send-mail window's Send for every ticked row of the budget "Sales" of the
// master database that LUMIVANE_COMMON_FILES leads to, from the first author, every question
// answered with its first button, as an administrator's click does. Prints "running" before the
// run and "done" after it; the test kills it with SIGKILL at random moments in between.
//   mail_send_all
#include "core/cConnection.h"
#include "core/cOptions.h"
#include "mail/MailServices.h"
#include "mail/frmMail.h"
#include "platform/ui/ComboList.h"
#include "platform/ui/Ui.h"
#include "support/ScriptedUi.h"

#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto ui = std::make_unique<testsupport::ScriptedUi>();
    ui->acceptUnscriptedMessages();
    platform::ui::installUi(std::move(ui));
    core::gOptions = std::make_unique<core::cOptions>();
    core::gOptions->BudgetNameContext = QStringLiteral("Sales");
    core::gCnn = std::make_unique<core::cConnection>();
    core::gCnn->LocalCnn();
    if (!mail::ShowSendMail(nullptr) || !mail::frmMail::loaded())
        return 1;
    mail::frmMail& window = *mail::frmMail::loaded();
    window.panel()->cbxFrom()->setListIndex(0);
    window.panel()->cbxSubject()->setText(QStringLiteral("Budget"));
    window.panel()->cbxBodyText()->setText(QStringLiteral("Please fill in."));
    std::printf("running\n");
    std::fflush(stdout);
    window.cmdSendMail()->click();
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
