// The guard that refuses commands while a run is under way, in this program or in another one
// on the same master database.
#include "core/RunGuard.h"

#include "MasterDbFixture.h"
#include "core/RunNote.h"
#include "core/cConnection.h"
#include "platform/db/Presence.h"
#include "support/ScriptedUi.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>

using core::RunGuard;

TEST(RunGuard, RefusesOnlyWhileATokenIsHeld) {
    testsupport::ScopedScriptedUi ui;
    EXPECT_FALSE(RunGuard::refuseDuringRun());
    EXPECT_TRUE(ui->asked().empty());
    {
        RunGuard::Token outer;
        std::optional<RunGuard::Token> inner;
        inner.emplace();
        inner.reset();
        EXPECT_TRUE(RunGuard::isRunning()) << "the outer run still holds its token";
        EXPECT_TRUE(RunGuard::refuseDuringRun());
        ASSERT_EQ(ui->messageTexts(), QStringList{RunGuard::refusalOf("Lumidesk", RunGuard::kUnnamedRun)});
        EXPECT_EQ(ui->asked().front().title, "Lumivane");
    }
    EXPECT_FALSE(RunGuard::isRunning());
    EXPECT_FALSE(RunGuard::refuseDuringRun());
}

// Two programs on one master database: each holds its presence on the file. A run of either
// refuses the guarded commands of the other for as long as it lasts, and of the first token
// alone, nested ones aside; a program that ends (its hold let go) leaves no run behind.
class RunGuardAcrossPrograms : public coretest::MasterDbFixture {};

TEST_F(RunGuardAcrossPrograms, ARunOfEitherProgramRefusesTheOther) {
    testsupport::ScopedScriptedUi ui;
    ASSERT_TRUE(core::gCnn->presence()) << "the program holds its presence on the master database";
    auto other = platform::db::PresenceHold::take(core::gCnn->LumiCnnPath());

    other->markRun(true);
    EXPECT_TRUE(RunGuard::isRunning());
    EXPECT_TRUE(RunGuard::refuseDuringRun());
    EXPECT_EQ(ui->messageTexts(),
              QStringList{RunGuard::refusalOf("Another program on this database", RunGuard::kUnnamedRun)})
        << "a program that left no note is named as such";
    other->markRun(false);
    EXPECT_FALSE(RunGuard::refuseDuringRun());

    {
        RunGuard::Token outer;
        { RunGuard::Token inner; }
        EXPECT_TRUE(other->otherProgramRuns()) << "the outer token still marks the run";
        EXPECT_FALSE(core::gCnn->presence()->otherProgramRuns()) << "its own mark is no other's run";
    }
    EXPECT_FALSE(other->otherProgramRuns());

    other->markRun(true);
    other.reset(); // the other program ends
    EXPECT_FALSE(RunGuard::isRunning());
}

// The refusal says which program runs what: this program's outermost named run, else what the
// other program on the database wrote beside it when it marked its run; this program's note
// lasts as long as its run.
TEST_F(RunGuardAcrossPrograms, TheRefusalNamesTheProgramAndItsRun) {
    testsupport::ScopedScriptedUi ui;
    const QString note = core::gCnn->LumiCnnPath() + QStringLiteral(".run");
    {
        RunGuard::Token run(QStringLiteral("the update run of the budget 'Plan'"));
        RunGuard::Token window;
        EXPECT_EQ(RunGuard::refusedText(),
                  RunGuard::refusalOf("Lumidesk", QStringLiteral("the update run of the budget 'Plan'")));
        const std::optional<core::RunNote::Run> written =
            core::RunNote(core::gCnn->LumiCnnPath()).otherThan("elsewhere:1");
        ASSERT_TRUE(written);
        EXPECT_EQ(written->program, "Lumidesk");
        EXPECT_EQ(written->run, "the update run of the budget 'Plan'");
    }
    EXPECT_FALSE(QFile::exists(note)) << "the note goes with the run";

    auto other = platform::db::PresenceHold::take(core::gCnn->LumiCnnPath());
    other->markRun(true);
    core::RunNote(core::gCnn->LumiCnnPath()).write("elsewhere:1", {"Lumisheet", "Send Mail"});
    EXPECT_TRUE(RunGuard::refuseDuringRun());
    EXPECT_EQ(ui->messageTexts(), QStringList{RunGuard::refusalOf("Lumisheet", QStringLiteral("Send Mail"))});
    other->markRun(false);
    EXPECT_EQ(RunGuard::refusedText(), RunGuard::kRefusedText) << "an old note says nothing without a run";
    QFile::remove(note);
}

// A run of this program that starts and ends while the other program's run goes on (a wait window
// shown and let go, a refused command's own run) leaves the other's note as it was: every refusal
// meanwhile names the other program and its run, and the other program's refusals name this one
// while it runs.
TEST_F(RunGuardAcrossPrograms, ARunOfThisProgramLeavesTheOthersNote) {
    testsupport::ScopedScriptedUi ui;
    const core::RunNote note(core::gCnn->LumiCnnPath());
    auto other = platform::db::PresenceHold::take(core::gCnn->LumiCnnPath());
    note.write("elsewhere:1", {"Lumidesk", "Get Mail"});
    other->markRun(true);
    const QString refusal = RunGuard::refusalOf("Another Lumidesk on this database", "Get Mail");
    EXPECT_EQ(RunGuard::refusedText(), refusal);
    {
        RunGuard::Token run(QStringLiteral("Send Mail"));
        const std::optional<core::RunNote::Run> seen = note.otherThan("elsewhere:1");
        ASSERT_TRUE(seen) << "the other program finds this one's run";
        EXPECT_EQ(seen->run, "Send Mail");
    }
    EXPECT_EQ(RunGuard::refusedText(), refusal) << "the other program's line outlives this program's run";
    other->markRun(false);
    note.remove("elsewhere:1");
    EXPECT_FALSE(QFile::exists(note.path())) << "the note goes with its last line";

    // A line left by a program that ended without taking it out goes with the next run marked
    // while no other program marks one.
    note.write("gone:2", {"Lumisheet", "Make"});
    { RunGuard::Token run(QStringLiteral("Get Mail")); }
    EXPECT_FALSE(QFile::exists(note.path()));
}
