// Test helper: the user files of Plan.xlsx cut again over the ones in place, as Build Files with
// "overwrite" ticked does, in the master database that LUMIVANE_COMMON_FILES leads to. Prints
// "running" before the cut and "done" after it; the interrupted re-cut test kills it with SIGKILL
// at random moments in between.
//   cycle_recut
#include "HelperSetup.h"
#include "workbooks/CreateUserFiles.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cyclehelper::setUpDesktopProgram();
    std::printf("running\n");
    std::fflush(stdout);
    const qint32 result = workbooks::CreateUserFiles(QStringLiteral("Plan.xlsx"), true, false, false);
    std::printf("done %d\n", result);
    std::fflush(stdout);
    return 0;
}
