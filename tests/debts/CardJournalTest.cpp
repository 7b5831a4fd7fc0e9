// The cancel that the debt, accountable-person and product cards share: which step each answer
// of the lost-link question takes, and a cancel the form itself refuses.
#include "debts/CardJournal.h"
#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct Case {
    const char* Name;
    bool LinksTouched;
    int Answer;        // the button pressed, 0 when no box is expected or the box is closed
    bool FormStops;    // the form's own cancel leaves editing
    bool Asked;
    int Saves;
    int Taken;         // the edit's entries were read
    int Cancels;
    std::optional<std::vector<int32_t>> Result;
};

const std::vector<int32_t> kMade{7, 9};

const Case kCases[] = {
    {"untouched links ask nothing", false, 0, true, false, 0, 1, 1, kMade},
    {"&Ne drops the edit with its entries", true, 1, true, true, 0, 1, 1, kMade},
    {"Grįžti goes on editing", true, 2, true, true, 0, 0, 0, std::nullopt},
    {"&Taip saves", true, 3, true, true, 1, 0, 0, std::nullopt},
    {"a closed box goes on editing", true, 0, true, true, 0, 0, 0, std::nullopt},
    {"a cancel the form refuses deletes nothing", true, 1, false, true, 0, 1, 1, std::nullopt},
    {"untouched, the form refuses", false, 0, false, false, 0, 1, 1, std::nullopt},
};

TEST(LinkedCardCancel, EachAnswerTakesItsOwnWay)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        vxtest::MessageBoxRecorder boxes;
        if (c.Asked)
            boxes.queueAnswer(c.Answer);
        int saves = 0, taken = 0, cancels = 0;
        const std::optional<std::vector<int32_t>> result = vx::cancelLinkedCardEdit(
            nullptr, {.LinksTouched = c.LinksTouched,
                      .Save = [&] { ++saves; },
                      .EntriesOfEdit =
                          [&] {
                              ++taken;
                              return kMade;
                          },
                      .CancelEdit =
                          [&] {
                              ++cancels;
                              return c.FormStops;
                          }});
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(saves, c.Saves);
        EXPECT_EQ(taken, c.Taken);
        EXPECT_EQ(cancels, c.Cancels);
        ASSERT_EQ(boxes.shown().size(), c.Asked ? 1 : 0);
        if (c.Asked) {
            EXPECT_EQ(boxes.shown()[0].text,
                      QStringLiteral("Bus prarastas ryšys su operacijų registravimo žurnalu. Išsaugoti?"));
            EXPECT_EQ(boxes.shown()[0].buttons, (QList<int>{1, 2, 3}));
        }
    }
}

}  // namespace
