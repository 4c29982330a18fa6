// What fuzzing found stays fixed: every reproducer saved from a finding of the help page target,
// and every seed of its corpus, runs through the target's own code in this plain build. Among
// them pages whose title or heading holds a link and a picture, which the index and the search
// results show as text.
#include "platform/ui/fuzz/FuzzHelpPage.h"
#include "support/FuzzInputs.h"

#include <gtest/gtest.h>

namespace {

TEST(FuzzReplay, EveryReproducerAndSeedOfTheHelpPageTargetHolds) {
    const QList<testsupport::FuzzInput> inputs =
        testsupport::fuzzInputs(QStringLiteral("platform/ui"), QStringLiteral("help_page"));
    EXPECT_GE(inputs.size(), 5);
    for (const testsupport::FuzzInput& input : inputs)
        EXPECT_TRUE(platform::ui::fuzz::helpPageHolds(input.data(), input.size()))
            << input.name.toStdString();
}

} // namespace
