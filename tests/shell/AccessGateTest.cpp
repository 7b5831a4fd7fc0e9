// The password gate over a password record in memory, the box answered through its seam.
#include "shell/AccessGate.h"

#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"

#include <deque>
#include <gtest/gtest.h>

namespace {

// Each test drives the gate through check(), which hands it one category's entry of state, the
// shared record and that category's caption. Prompts are answered from the answers queue and
// logged in captions, while message boxes land in boxes.
class AccessGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vx::PasswordTable(record, 8).setPassword(pwEDIT, QStringLiteral("SLAP"));
        vx::setPasswordPrompt([this](const QString& caption, QWidget*) -> std::optional<QString> {
            captions.push_back(caption);
            // An empty queue acts like a closed box, so a prompt the test did not expect ends in a
            // refusal instead of waiting for input.
            if (answers.empty())
                return std::nullopt;
            std::optional<QString> a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    // The installed prompt captures this, so it has to be removed before the fixture is destroyed.
    void TearDown() override { vx::setPasswordPrompt({}); }
    bool check(access_type i) { return vx::checkAccess(state[i], record, 8, i, vx::accessCaption(i), nullptr); }

    QByteArray record = QByteArray(18 + 8 * 17, '\0');
    // In these tests 2 is a category not decided yet, 0 one opened by the right answer and 1 one
    // refused.
    uint8_t state[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    std::deque<std::optional<QString>> answers;
    QStringList captions;
    vxtest::MessageBoxRecorder boxes;
};

// Gives 0 when nothing is thrown, so a check that passes cannot be mistaken for a refusal; other
// exception types go through to the test.
int refusalCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EVexadorException& e) {
        return e.ErrorCode();
    }
    return 0;
}

}  // namespace

TEST_F(AccessGateTest, CategoryWithoutPasswordNeverAsks)
{
    EXPECT_TRUE(check(pwADD));
    EXPECT_TRUE(check(pwADD));
    EXPECT_TRUE(captions.isEmpty());
    EXPECT_EQ(state[pwADD], 2);
}

TEST_F(AccessGateTest, RightAnswerOnTheSecondAttemptOpensTheCategory)
{
    answers = {QStringLiteral("BLOGAS"), QStringLiteral("slap")};  // lower case matches too
    EXPECT_TRUE(check(pwEDIT));
    EXPECT_EQ(captions, QStringList({QStringLiteral("Redaguoti"), QStringLiteral("Redaguoti")}));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Atleiskite, bet jūs suklydote.")});
    EXPECT_EQ(state[pwEDIT], 0);
    // The queue is empty by now, so this passes only because state 0 lets the check through
    // without a prompt.
    EXPECT_TRUE(check(pwEDIT));
    EXPECT_EQ(captions.size(), 2);
}

TEST_F(AccessGateTest, RefusalsLastUntilTheStatesAreReset)
{
    struct Case {
        const char* name;
        std::deque<std::optional<QString>> answers;
        int prompts;
        QStringList messages;
    };
    // In the last case the correct fourth answer is never reached: the third mistake throws, and
    // only the first two bring a message.
    const Case cases[] = {
        {"closed box", {std::nullopt}, 1, {}},
        {"empty answer", {QString()}, 1, {}},
        {"three mistakes",
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("SLAP")},
         3,
         {QStringLiteral("Atleiskite, bet jūs suklydote."), QStringLiteral("Ir kaip tik tai galėjo ateiti jums į galvą ?")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the state at 1, which would refuse before any prompt.
        state[pwEDIT] = 2;
        captions.clear();
        boxes.clear();
        answers = c.answers;
        EXPECT_EQ(refusalCode([&] { check(pwEDIT); }), 1025);
        EXPECT_EQ(captions.size(), c.prompts);
        EXPECT_EQ(boxes.texts(), c.messages);
        EXPECT_EQ(state[pwEDIT], 1);
        // With the right password waiting, the second refusal can only come from the remembered
        // state.
        answers = {QStringLiteral("SLAP")};
        EXPECT_EQ(refusalCode([&] { check(pwEDIT); }), 1025);
        EXPECT_EQ(captions.size(), c.prompts);  // refused at once, without a box
    }
    state[pwEDIT] = 2;  // the company's settings were loaded again
    answers = {QStringLiteral("SLAP")};
    EXPECT_TRUE(check(pwEDIT));
}

TEST_F(AccessGateTest, CaptionsOfTheCategories)
{
    EXPECT_EQ(vx::accessCaption(pwINV_STATUS), QStringLiteral("Išduoti"));
    EXPECT_EQ(vx::dbAccessCaption(dbpwPERSONNEL), QStringLiteral("Personalas"));
}
