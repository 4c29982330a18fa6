// What fuzzing found stays fixed: every reproducer saved from a finding of the settings file
// target, and every seed of its corpus, runs through the target's own code in this plain build.
// Among them a key with a "/" (refused) and a value that reads like one of the settings reader's
// own encoded values (written and read back as the text it is).
#include "platform/sys/fuzz/FuzzSettingsFile.h"
#include "support/FuzzInputs.h"

#include <gtest/gtest.h>

namespace {

TEST(FuzzReplay, EveryReproducerAndSeedOfTheSettingsFileTargetHolds) {
    const QList<testsupport::FuzzInput> inputs =
        testsupport::fuzzInputs(QStringLiteral("platform/sys"), QStringLiteral("settings_file"));
    EXPECT_GE(inputs.size(), 6);
    for (const testsupport::FuzzInput& input : inputs)
        EXPECT_TRUE(platform::sys::fuzz::settingsFileHolds(input.data(), input.size()))
            << input.name.toStdString();
}

} // namespace
