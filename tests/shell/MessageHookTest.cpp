/*
 * Checks who answers a message box: a live recorder does, from its queue, and without one the
 * request comes back unanswered so that the real box can open.
 */
#include "shell/MessageHook.h"
#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

TEST(MessageHook, NoAnswererMeansTheRealBox)
{
    EXPECT_FALSE(vx::answerMessageBox({QStringLiteral("KLAIDA"), QStringLiteral("x"), QStringLiteral("error"), {}}));
}

TEST(MessageHook, RecorderAnswersInOrderThenFirstButton)
{
    vxtest::MessageBoxRecorder recorder;
    recorder.queueAnswer(vx::mrNo);
    const vx::MessageBoxRequest ask{QStringLiteral("Patvirtinkite"), QStringLiteral("Ištrinti?"),
                                    QStringLiteral("confirmation"), {vx::mrYes, vx::mrNo}};
    EXPECT_EQ(vx::answerMessageBox(ask), vx::mrNo);
    // The queue is used up, so the first offered button answers. Without offered buttons, as
    // below, the answer is mrOk.
    EXPECT_EQ(vx::answerMessageBox(ask), vx::mrYes);
    EXPECT_EQ(vx::answerMessageBox({QString(), QStringLiteral("Gerai"), QStringLiteral("info"), {}}), vx::mrOk);
    ASSERT_EQ(recorder.shown().size(), 3);
    EXPECT_EQ(recorder.texts().last(), QStringLiteral("Gerai"));
    EXPECT_EQ(recorder.shown().front().caption, QStringLiteral("Patvirtinkite"));
}

TEST(MessageHook, RecorderRemovesItselfWhenGone)
{
    { vxtest::MessageBoxRecorder recorder; }
    // The recorder above is already destroyed; one still installed would answer here.
    EXPECT_FALSE(vx::answerMessageBox({QString(), QStringLiteral("x"), QStringLiteral("info"), {}}));
}
