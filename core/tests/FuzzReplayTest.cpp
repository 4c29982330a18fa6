// What fuzzing found stays fixed: every reproducer saved from a finding of the core's fuzz
// targets, and every seed of their corpora, runs through the targets' own code in this plain
// build. Among them scrambled groups of the largest digits and a length mark with nothing after
// it, and a master database cut short, which a restore must refuse and leave the live one as it
// was.
#include "core/fuzz/FuzzRestoredDatabase.h"
#include "core/fuzz/FuzzScrambledText.h"
#include "support/FuzzInputs.h"

#include <gtest/gtest.h>

namespace {

using Holds = bool (*)(const std::uint8_t*, std::size_t);

TEST(FuzzReplay, EveryReproducerAndSeedOfTheCoreTargetsHolds) {
    const struct {
        const char* target;
        Holds holds;
        int least; // inputs at least
    } targets[] = {
        {"scrambled_text", &core::fuzz::scrambledTextHolds, 5},
        {"restored_database", &core::fuzz::restoredDatabaseHolds, 4},
    };
    for (const auto& t : targets) {
        const QList<testsupport::FuzzInput> inputs =
            testsupport::fuzzInputs(QStringLiteral("core"), QString::fromLatin1(t.target));
        EXPECT_GE(inputs.size(), t.least) << t.target;
        for (const testsupport::FuzzInput& input : inputs)
            EXPECT_TRUE(t.holds(input.data(), input.size())) << t.target << ": " << input.name.toStdString();
    }
}

} // namespace
