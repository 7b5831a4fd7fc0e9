/*
 * Checks the record of print settings kept for each report: its keyword, its defaults, which are
 * drawn partly from the printer, and the replacing of those defaults by a stored image. It also
 * covers the two input checks that go with it, turning four margin edits into margins and judging
 * a page range.
 */
#include "shell/PrntSettings.h"
#include "support/QtPrint.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

TEST(PrntSettings, KeywordDefaultsAndStoredRecords)
{
    // The number is padded with spaces to four places, so 17 gets two extra ones. A longer number
    // is not cut but makes the keyword longer.
    EXPECT_EQ(PrntSettingsKeyword(1049), QByteArray("wReport 1049"));
    EXPECT_EQ(PrntSettingsKeyword(17), QByteArray("wReport   17"));
    EXPECT_EQ(PrntSettingsKeyword(10490), QByteArray("wReport 10490"));

    TPrinterDefaults printer;
    printer.formName = QStringLiteral("A4");
    printer.minLeft = 4;
    printer.minTop = 5;
    const TPrntSettings defaults = DefaultPrntSettings(1049, printer);
    // The length field counts less than the full image: 329 - 311 = 18 bytes are not included in
    // it.
    EXPECT_EQ(defaults.FixedPart.VarLen, 311);
    EXPECT_EQ(defaults.FixedPart.KeyWord.raw(), QByteArray("wReport 1049"));
    EXPECT_EQ(defaults.Font._Name.raw(), QByteArray("Arial"));
    // Fields of a packed record may be misaligned and cannot be bound to the references EXPECT_EQ
    // takes, so they are copied out first.
    EXPECT_EQ(vxtest::fieldCopy(defaults.Font.Size), 8);
    EXPECT_EQ(vxtest::fieldCopy(defaults.mmLeft), 10.0f);  // the least default, above the printer's 4
    EXPECT_EQ(vxtest::fieldCopy(defaults.PrintPages[1]), 65535);

    // A record of 329 bytes replaces everything; any other length is ignored.
    TPrntSettings stored = defaults;
    stored.Font.Size = 11;
    stored.Orient = 1;
    TPrntSettings target = defaults;
    // One byte short is enough for a refusal, and the target keeps its old font size of 8.
    EXPECT_FALSE(ApplyStoredPrntSettings(target, PrntSettingsImage(stored).left(328)));
    EXPECT_EQ(vxtest::fieldCopy(target.Font.Size), 8);
    EXPECT_TRUE(ApplyStoredPrntSettings(target, PrntSettingsImage(stored)));
    EXPECT_EQ(vxtest::fieldCopy(target.Font.Size), 11);
    EXPECT_EQ(PrntSettingsImage(target), PrntSettingsImage(stored));
}

// A default margin is the printer's unprintable one, but never less than 10 mm, so that a
// printer that prints to the edge does not put the text there.
TEST(PrntSettings, DefaultMarginsAreThePrintersButAtLeastTenMillimetres)
{
    const struct {
        float printer[4];  // left, top, right, bottom
        float margins[4];
    } cases[] = {
        {{0, 0, 0, 0}, {10, 10, 10, 10}},
        {{4.5f, 6, 9.9f, 3}, {10, 10, 10, 10}},
        {{12, 10, 15.5f, 0}, {12, 10, 15.5f, 10}},
    };
    // Each side is judged separately: in the last case 12 and 15.5 stay while the bottom alone is
    // raised from 0 to 10.
    for (const auto& c : cases) {
        TPrinterDefaults printer;
        printer.minLeft = c.printer[0];
        printer.minTop = c.printer[1];
        printer.minRight = c.printer[2];
        printer.minBottom = c.printer[3];
        const TPrntSettings s = DefaultPrntSettings(1, printer);
        const float margins[4] = {vxtest::fieldCopy(s.mmLeft), vxtest::fieldCopy(s.mmTop),
                                  vxtest::fieldCopy(s.mmRight), vxtest::fieldCopy(s.mmBottom)};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(margins[i], c.margins[i]) << "side " << i << " of a printer's " << c.printer[i];
    }
}

TEST(PrntSettings, MarginEditsAndPageRange)
{
    const TMarginsMm minimum{5, 5, 5, 5};
    const TMarginsMm current{10, 10, 10, 10};
    // No value is returned both for unusable input and for unchanged margins, so the caller cannot
    // tell the two apart. Zero is refused outright, whereas a positive margin below the minimum is
    // raised: 2 becomes 5.
    EXPECT_EQ(MarginsFromEdits({"0", "10", "10", "10"}, minimum, current), std::nullopt);
    EXPECT_EQ(MarginsFromEdits({"", "10", "10", "10"}, minimum, current), std::nullopt);
    EXPECT_EQ(MarginsFromEdits({"x", "10", "10", "10"}, minimum, current), std::nullopt);
    EXPECT_EQ(MarginsFromEdits({"10", "10", "10", "10"}, minimum, current), std::nullopt);  // no change
    EXPECT_EQ(MarginsFromEdits({"2", "10", "12", "10"}, minimum, current), (TMarginsMm{5, 10, 12, 10}));

    // The arguments are first page, last page and page count. The range has to start at 1 or
    // later, must not run backwards and may end on the last page, as 2 to 5 of 5 does.
    EXPECT_FALSE(PrintRangeIsValid(3, 2, 5));
    EXPECT_FALSE(PrintRangeIsValid(1, 6, 5));
    EXPECT_FALSE(PrintRangeIsValid(0, 2, 5));
    EXPECT_TRUE(PrintRangeIsValid(2, 5, 5));
}
