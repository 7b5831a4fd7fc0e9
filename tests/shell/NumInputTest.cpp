/*
 * Checks the number field TNumInp and the float formatting and parsing beneath it. A value set
 * from code is fitted to the limits and shown as text at once, while edited text becomes the value
 * when CheckText accepts it, either called directly or run as the field loses focus. Refused text
 * leaves the old value and raises a message box, which a recorder collects so that nothing waits
 * for a click. The decimal separator is shared state, so the tests set it first and reset it
 * afterwards.
 */
#include "shell/NumInput.h"

#include <QTest>
#include <gtest/gtest.h>

#include "shell/PlatformFloat.h"
#include "support/MessageBoxRecorder.h"

namespace {

// The comma is set for each test, so expected texts such as 1234,5 do not depend on the machine's
// locale.
class NumInput : public ::testing::Test {
protected:
    void SetUp() override { vx::setDecimalSeparator(QLatin1Char(',')); }
    void TearDown() override { vx::setDecimalSeparator(QChar()); }

    vxtest::MessageBoxRecorder boxes;
};

}  // namespace

TEST_F(NumInput, NewEditShowsZeroAndHoldsTwelveCharacters)
{
    TNumInp edit;
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    // The initial 0 would take one of the twelve places. From the fourteen digits typed next, the
    // last two are dropped.
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("12345678901234"));
    EXPECT_EQ(edit.text(), QStringLiteral("123456789012"));
    EXPECT_EQ(edit.width(), 85);
    EXPECT_EQ(edit.Datatype(), dtExtended);
}

// Halves go to the even neighbour: 2.5 shows 2 but 3.5 shows 4. The typed reader rounds the same
// way, so the text and AsLongint() agree.
TEST_F(NumInput, LongintShowsRoundedHalvesToEven)
{
    struct Case {
        double value;
        const char* shown;
    } cases[] = {{5, "5"}, {2.5, "2"}, {3.5, "4"}, {-2.5, "-2"}, {7.49, "7"}};
    TNumInp edit;
    edit.setDatatype(dtLongint);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        edit.setValue(c.value);
        EXPECT_EQ(edit.text(), QLatin1String(c.shown));
    }
    edit.setValue(2.5);
    EXPECT_EQ(edit.AsLongint(), 2);
}

TEST_F(NumInput, RealTypesShowTheirFloatForm)
{
    TNumInp edit;
    edit.setDatatype(dtDouble);
    edit.setValue(1234.5);
    EXPECT_EQ(edit.text(), QStringLiteral("1234,5"));
    // Fixed form shows two decimals until setDecimals changes that.
    edit.setNumericType(ntFixed);
    EXPECT_EQ(edit.text(), QStringLiteral("1234,50"));
    edit.setDecimals(3);
    EXPECT_EQ(edit.text(), QStringLiteral("1234,500"));
    // The mantissa has twelve digits. The exponent has three with decimals at 3, just as a digits
    // argument of 2 gives E+03 in the FloatText table.
    edit.setNumericType(ntExponent);
    EXPECT_EQ(edit.text(), QStringLiteral("1,23450000000E+003"));
}

// A whole type drops the letter e, while a real type lets e and + through for exponents. The comma
// passes even for dtWord, because the filter works key by key and does not judge the finished
// text.
TEST_F(NumInput, KeyFilterDependsOnTheDataType)
{
    TNumInp word;
    word.setDatatype(dtWord);
    word.clear();
    QTest::keyClicks(&word, QStringLiteral("1e2a,"));
    EXPECT_EQ(word.text(), QStringLiteral("12,"));
    TNumInp real;
    real.setDatatype(dtDouble);
    real.clear();
    QTest::keyClicks(&real, QStringLiteral("1e2.x+"));
    EXPECT_EQ(real.text(), QStringLiteral("1e2+"));  // '.' is not the separator here
    // Backspace arrives as a key event too, so the filter has to let it through.
    QTest::keyClick(&real, Qt::Key_Backspace);
    EXPECT_EQ(real.text(), QStringLiteral("1e2"));
}

TEST_F(NumInput, LeavingWithAValueOutOfRangeKeepsTheOldValue)
{
    TNumInp edit;
    edit.setDatatype(dtLongint);
    edit.setMin(1);
    edit.setMax(12);
    edit.setValue(5);
    ASSERT_TRUE(boxes.shown().isEmpty());
    // setText changes the text alone. Value() stays 5 until CheckText accepts something, and
    // neither 0 nor 13 lies within 1 to 12.
    edit.setText(QStringLiteral("0"));
    EXPECT_FALSE(edit.CheckText());
    edit.setText(QStringLiteral("13"));
    EXPECT_FALSE(edit.CheckText());
    EXPECT_EQ(edit.Value(), 5);
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Reikšmė 0 turi būti ne mažesnė nei 1"),
                                          QStringLiteral("Reikšmė turi būti mažesnė nei 12")}));
    EXPECT_EQ(boxes.shown().front().caption, QStringLiteral("KLAIDA"));
    // The refused text is left selected, so the next key typed replaces it.
    EXPECT_EQ(edit.selectedText(), QStringLiteral("13"));
}

// CheckText swaps the separator before parsing and rewrites the text. vx::strToFloat does no
// swapping: with the comma set it refuses "1.5".
TEST_F(NumInput, OtherSeparatorIsSwappedForTheLocaleOne)
{
    TNumInp edit;
    edit.setDatatype(dtDouble);
    edit.setText(QStringLiteral("1.5"));
    EXPECT_TRUE(edit.CheckText());
    EXPECT_EQ(edit.Value(), 1.5);
    EXPECT_EQ(edit.text(), QStringLiteral("1,5"));
    vx::setDecimalSeparator(QLatin1Char('.'));
    edit.setText(QStringLiteral("2,25"));
    EXPECT_TRUE(edit.CheckText());
    EXPECT_EQ(edit.Value(), 2.25);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(NumInput, TextThatIsNoNumberIsRefusedByName)
{
    TNumInp edit;
    edit.setValue(3);
    // Empty text is refused like any other non-number; it does not count as zero.
    for (const QString& bad : {QStringLiteral("abc"), QStringLiteral("1,2,3"), QString()}) {
        edit.setText(bad);
        EXPECT_FALSE(edit.CheckText());
    }
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("\"abc\" yra neteisingasis skaičius."),
                                          QStringLiteral("\"1,2,3\" yra neteisingasis skaičius."),
                                          QStringLiteral("\"\" yra neteisingasis skaičius.")}));
    EXPECT_EQ(edit.Value(), 3);
}

TEST_F(NumInput, LeavingTheFieldRunsTheCheck)
{
    QWidget form;
    auto* edit = new TNumInp(&form);
    auto* next = new QLineEdit(&form);
    next->move(0, 40);
    form.show();
    // A widget gets keyboard focus only in the active window, so without this the focus change,
    // and with it the check, might not happen.
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 60000));
    edit->setText(QStringLiteral("x1"));
    // Moving the focus runs the check at once, so the message is already recorded on the next
    // line. The focus returns to the refused field possibly later, which is why that is waited
    // for.
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("\"x1\" yra neteisingasis skaičius.")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 60000));
}

// Changing the type zeroes a value that no longer fits: 300 becomes 0, not 255. Lowering Max with
// setMax pulls the value to the limit instead.
TEST_F(NumInput, ByteTypeNarrowsMaxAndZeroesAValueOutside)
{
    TNumInp edit;
    edit.setMax(1000);
    edit.setValue(300);
    edit.setDatatype(dtByte);
    EXPECT_EQ(edit.Max(), 255);
    EXPECT_EQ(edit.Min(), 0);
    EXPECT_EQ(edit.Value(), 0);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
}

TEST_F(NumInput, LimitsPullEachOtherAndTheValue)
{
    TNumInp edit;
    edit.setValue(50);
    edit.setMax(20);
    EXPECT_EQ(edit.Value(), 20);
    edit.setMin(30);  // above Max: lowered to Max
    EXPECT_EQ(edit.Min(), 20);
    edit.setMax(10);  // below Min: raised to Min
    EXPECT_EQ(edit.Max(), 20);
    // With validation off 99 stays. Turning it on again fits the value to the limits, both 20 by
    // now, without a message.
    edit.setValidate(false);
    edit.setValue(99);
    EXPECT_EQ(edit.Value(), 99);
    edit.setValidate(true);
    EXPECT_EQ(edit.Value(), 20);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(NumInput, NumericTypeSetTwiceFallsBackToGeneral)
{
    TNumInp edit;
    edit.setDatatype(dtDouble);
    edit.setNumericType(ntFixed);
    // Setting the same type a second time acts as a switch back to general. A whole type such as
    // dtLongint does not take the fixed form even once.
    edit.setNumericType(ntFixed);
    EXPECT_EQ(edit.NumericType(), ntGeneral);
    TNumInp whole;
    whole.setDatatype(dtLongint);
    whole.setNumericType(ntFixed);
    EXPECT_EQ(whole.NumericType(), ntGeneral);
}

// A reader gives 0 instead of a clipped or wrapped number. 300 exceeds a byte's 255 and a short
// integer's 127, and -40000 lies below -32768, so AsInteger covers 16 bits while AsLongint holds
// it.
TEST_F(NumInput, TypedReadersGiveZeroOutsideTheirRange)
{
    TNumInp edit;
    edit.setValue(300.5);
    EXPECT_EQ(edit.AsByte(), 0);
    EXPECT_EQ(edit.AsWord(), 300);
    EXPECT_EQ(edit.AsShortInt(), 0);
    EXPECT_EQ(edit.AsDouble(), 300.5);
    edit.setValue(-40000);
    EXPECT_EQ(edit.AsWord(), 0);
    EXPECT_EQ(edit.AsInteger(), 0);
    EXPECT_EQ(edit.AsLongint(), -40000);
}

// In the general form precision counts significant digits: 123456 at 4 becomes 1,235E05. Small
// numbers switch to an exponent between 0.00001 and 0.000001, and -0.001 at two decimals loses its
// minus sign together with its digits.
TEST(FloatText, FormsWithTheCurrentSeparator)
{
    vx::setDecimalSeparator(QLatin1Char(','));
    struct Case {
        double value;
        vx::FloatForm form;
        int precision, digits;
        const char* text;
    } cases[] = {
        {0, vx::FloatForm::General, 15, 0, "0"},
        {0.5, vx::FloatForm::General, 15, 0, "0,5"},
        {-12.25, vx::FloatForm::General, 15, 0, "-12,25"},
        {1.0 / 3, vx::FloatForm::General, 15, 0, "0,333333333333333"},
        {1e20, vx::FloatForm::General, 15, 0, "1E20"},
        {0.000001, vx::FloatForm::General, 15, 0, "1E-6"},
        {0.00001, vx::FloatForm::General, 15, 0, "0,00001"},
        {123456, vx::FloatForm::General, 4, 2, "1,235E05"},
        {2.5, vx::FloatForm::Fixed, 12, 2, "2,50"},
        {-0.001, vx::FloatForm::Fixed, 12, 2, "0,00"},
        {1234.5, vx::FloatForm::Exponent, 4, 2, "1,235E+03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vx::floatToStrF(c.value, c.form, c.precision, c.digits), QLatin1String(c.text));
    }
    // Surrounding spaces are ignored, but the wrong separator gives no value at all.
    EXPECT_EQ(vx::strToFloat(QStringLiteral(" 1,5 ")), 1.5);
    EXPECT_EQ(vx::strToFloat(QStringLiteral("1.5")), std::nullopt);
    EXPECT_EQ(vx::strToFloat(QStringLiteral("-2E3")), -2000);
    // This test has no fixture, so it resets the separator itself.
    vx::setDecimalSeparator(QChar());
}
