// Test helper: Get Mail of the budget "Sales" in the master database that LUMIVANE_COMMON_FILES
// leads to, with the mailbox password given, Yes to its download question and Enter at every
// other box. It kills itself with SIGKILL at the sync of the new index of the versions kept beside
// the user file given, which comes after the answer was put in place of that file: a kill between
// the user file and the index. Prints "running" first; ends by itself only when no such sync came.
//   mail_get_mail_killed <password> <user file>
#include "cycle/helpers/HelperSetup.h"
#include "mail/CollectMail.h"
#include "support/SyncLog.h"
#include "workbooks/AnswerVersions.h"

#include <QApplication>
#include <QDir>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    cyclehelper::setUpDesktopProgram().answerMessages({platform::ui::Answer::Yes});
    core::gOptions->BudgetNameContext = QStringLiteral("Sales");
    // The index is written beside itself (".index.json~lv<writer>.XXXXXX") and synced before its
    // rename.
    const QDir versions(workbooks::AnswerVersionsFolder(QString::fromLocal8Bit(argv[2])));
    const testsupport::SyncLog log([&versions]() -> qsizetype {
        if (!versions.entryList({QStringLiteral(".index.json~lv*")}, QDir::Files | QDir::Hidden).isEmpty())
            std::raise(SIGKILL);
        return 0;
    });
    std::printf("running\n");
    std::fflush(stdout);
    mail::ReceiveReturnedFiles(QString::fromLocal8Bit(argv[1]));
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
