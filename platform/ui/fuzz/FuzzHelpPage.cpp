// See FuzzHelpPage.h. Built into the fuzz target fuzz_help_page (with LUMIVANE_FUZZ_ENTRY, which
// adds libFuzzer's entry point and an application without a screen) and into the layer's tests,
// which replay every reproducer and seed through it.
#include "platform/ui/fuzz/FuzzHelpPage.h"

#include "platform/ui/HelpWindow.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

namespace platform::ui::fuzz {

namespace {

const QStringList kPages{QStringLiteral("index.html"), QStringLiteral("frmMain.html")};

// Whether every link of the page the window shows leads to an installed page.
bool linksOnlyToPages(const HelpWindow& window) {
    for (QTextBlock block = window.browser()->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() || (format.isAnchor() && !kPages.contains(format.anchorHref())))
                return false;
        }
    return true;
}

} // namespace

bool helpPageHolds(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    for (const QString& page : kPages) {
        QFile file(folder.filePath(page));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            return true;
    }
    HelpWindow::usePages({QStringLiteral("Help"), {folder.path()}});
    HelpWindow* window = HelpWindow::showIndex();
    bool holds = linksOnlyToPages(*window);
    window->search(QStringLiteral("budget"));
    holds = holds && linksOnlyToPages(*window);
    HelpWindow::showPage(QStringLiteral("frmMain"));
    HelpWindow::showContents();
    HelpWindow::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return holds;
}

} // namespace platform::ui::fuzz

#ifdef LUMIVANE_FUZZ_ENTRY
// The window system keeps font caches that it frees only in part when the program ends: the leak
// check at the end would take them for a finding. What one input costs is not at stake here.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!platform::ui::fuzz::helpPageHolds(data, size))
        __builtin_trap();
    return 0;
}
#endif
