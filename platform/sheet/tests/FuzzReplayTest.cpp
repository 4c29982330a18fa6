// What fuzzing found stays fixed: every reproducer saved from a finding of the workbook layer's
// fuzz targets, and every seed of their corpora, runs through the targets' own code in this
// plain build; a crash fails the test, and so does an input that the calculating target finds
// too costly.
#include "platform/sheet/fuzz/FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace platform::sheet {
namespace {

// Runs every file of the target's reproducers and corpus folders through run(name, data, size);
// answers how many there were.
int replay(const QString& target,
           const std::function<void(const QString&, const std::uint8_t*, std::size_t)>& run) {
    const QString root =
        qEnvironmentVariable("LUMIVANE_SOURCE_DIR") + QStringLiteral("/platform/sheet/fuzz/");
    int count = 0;
    for (const QString& folder :
         {root + QStringLiteral("reproducers/") + target, root + QStringLiteral("corpus/") + target})
        for (const QFileInfo& input : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(input.filePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            run(input.fileName(), reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                static_cast<std::size_t>(bytes.size()));
            ++count;
        }
    return count;
}

// A target that only has to run through.
std::function<void(const QString&, const std::uint8_t*, std::size_t)> through(void (*run)(const std::uint8_t*,
                                                                                          std::size_t)) {
    return [run](const QString&, const std::uint8_t* data, std::size_t size) { run(data, size); };
}

TEST(FuzzReplay, EveryReproducerAndSeedOfTheWorkbookTargetsRunsThrough) {
    EXPECT_GE(replay(QStringLiteral("workbook_open"), through(&fuzz::workbookOpen)), 2);
    EXPECT_GE(replay(QStringLiteral("part_xml"), through(&fuzz::partXml)), 4);
    EXPECT_GE(replay(QStringLiteral("macro_project"), through(&fuzz::macroProject)), 2);
}

// The seeds of the calculating target are the workbooks that once took gigabytes: whole columns
// and the whole grid of sheets with a stray cell far away, styles and texts past what a workbook
// holds.
TEST(FuzzReplay, EveryInputOfTheCalculatingTargetKeepsWithinItsMemory) {
    const int count = replay(QStringLiteral("workbook_calculate"),
                             [](const QString& name, const std::uint8_t* data, std::size_t size) {
                                 const double peak = fuzz::workbookCalculate(data, size);
                                 EXPECT_GE(peak, 0) << name.toStdString();
                                 EXPECT_LT(peak, fuzz::kMaxCalculateMegabytes) << name.toStdString();
                             });
    EXPECT_GE(count, 8);
}

} // namespace
} // namespace platform::sheet
