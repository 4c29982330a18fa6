// The answers file the program runs by without a person: its answers are given in order, "Enter"
// and a box left without an answer get the box's default button, as a person's Enter would.
#include "lumidesk/AnswersFileUi.h"

#include <gtest/gtest.h>

using platform::ui::Answer;
using platform::ui::Buttons;
using platform::ui::Message;

TEST(AnswersFileUi, EnterAndAnUnansweredBoxGiveTheDefaultButton) {
    lumidesk::AnswersFileUi service({QStringLiteral("No"), QStringLiteral("# a comment"),
                                     QStringLiteral("enter"), QStringLiteral("Enter")},
                                    QString());
    Message keeping{QStringLiteral("Replace them?"), QStringLiteral("T"), Buttons::YesNoCancel};
    keeping.defaultButton = 2;
    const Message plain{QStringLiteral("Go on?"), QStringLiteral("T"), Buttons::YesNo};
    EXPECT_EQ(service.message(plain), Answer::No) << "an answer of the file";
    EXPECT_EQ(service.message(keeping), Answer::No) << "Enter: the default button";
    EXPECT_EQ(service.message(plain), Answer::Yes) << "Enter on an ordinary box: its first button";
    EXPECT_EQ(service.message(keeping), Answer::No) << "no answer left: the default button";
}
