/*
 * Exercises the calculator at two levels: the bare engine, fed with key codes, and the form that
 * puts an engine behind the keyboard, the buttons and an amount owned by the caller. Engine tests
 * write their keys as a short string, which a helper turns into presses, and then compare the
 * display text, so they check what a user would read. Form tests send key and mouse events and
 * look at the result code and at the amount. Each test runs with a comma as decimal separator and
 * with a recorder that holds the message boxes shown.
 */
#include "shell/Calc.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "shell/MessageHook.h"
#include "shell/PlatformFloat.h"
#include "support/MessageBoxRecorder.h"

namespace {

class Calculator : public ::testing::Test {
protected:
    void SetUp() override { vx::setDecimalSeparator(QLatin1Char(',')); }
    // The separator is set through a free function, not on an engine, so it is withdrawn here, or
    // tests run later in the same process would inherit the comma.
    void TearDown() override { vx::setDecimalSeparator(QChar()); }

    // Keys written as a string: digits, ',', + - * / =, and named keys in braces.
    static void press(vx::CalcEngine& calc, const QString& keys)
    {
        static const QHash<QString, int> named{
            {"inv", vx::ckInv}, {"xy", vx::ckXy}, {"sin", vx::ckSin}, {"cos", vx::ckCos}, {"tan", vx::ckTan},
            {"root", vx::ckRoot}, {"x2", vx::ckX2}, {"log", vx::ckLog}, {"ln", vx::ckLn}, {"exp", vx::ckExp},
            {"pm", vx::ckPm}, {"mc", vx::ckMc}, {"mr", vx::ckMr}, {"mp", vx::ckMp}, {"c", vx::ckC},
            {"ac", vx::ckAc}, {"int", vx::ckInt}, {"round", vx::ckRound}, {"xinv", vx::ckXinv}, {"pi", vx::ckPi}};
        for (int i = 0; i < keys.size(); ++i) {
            const QChar k = keys[i];
            if (k == QLatin1Char('{')) {
                const int end = keys.indexOf(QLatin1Char('}'), i);
                // A name missing from the table is pressed as -1 and not reported here, so a
                // misspelt one shows only in what the test checks afterwards.
                calc.press(named.value(keys.mid(i + 1, end - i - 1), -1));
                // The index is left on the closing brace, and the loop's own increment steps past
                // it.
                i = end;
            } else if (k.isDigit()) {
                // The digit keys' codes are the digits themselves: '7' is pressed as 7.
                calc.press(k.unicode() - u'0');
            } else if (k != QLatin1Char(' ')) {
                // The place in this string is the key's offset from ckPlus, so its order must
                // follow that of the key codes: '*' stands at 2 and becomes ckPlus + 2. The comma,
                // at 5, is the exception and goes to ckPoint.
                const int key = QStringLiteral("+-*/=,").indexOf(k);
                calc.press(key == 5 ? int(vx::ckPoint) : vx::ckPlus + key);
            }
        }
    }

    vxtest::MessageBoxRecorder boxes;
};

}  // namespace

TEST_F(Calculator, KeySequences)
{
    // A result stays open to typing, so in "5+3=2" the 2 joins the 8 and makes 82. Operations run
    // strictly in the order typed, the next operation key finishing the one before it. The integer
    // part of -3,7 is -3, where rounding down would give -4.
    struct Case {
        const char* name;
        double start;
        const char* keys;
        const char* display;
    } cases[] = {
        {"sum then a digit appends to it", 0, "5+3=2", "82"},
        {"second operation key is ignored", 0, "5++3=", "8"},
        {"chained operations", 0, "2*3+4=", "10"},
        {"power", 0, "2{xy}10=", "1024"},
        {"inverse sine in degrees", 0, "0,5{inv}{sin}", "30"},
        {"inverse cosine outside -1..1 changes nothing", 0, "2{inv}{cos}", "2"},
        {"cosine of 60 degrees", 0, "60{cos}", "0,5"},
        {"inverse tangent", 0, "1{inv}{tan}", "45"},
        {"square root", 0, "16{root}", "4"},
        {"square", 0, "1,5{x2}", "2,25"},
        {"common logarithm and its inverse", 0, "1000{log}", "3"},
        {"ten to the power", 0, "2{inv}{log}", "100"},
        {"change of sign", 0, "7{pm}", "-7"},
        {"change of sign of zero does nothing", 0, "{pm}", "0"},
        {"start amount is shown", 12.5, "", "12,5"},
        {"clear entry keeps the pending operation", 0, "9+4{c}1=", "10"},
        {"clear all", 0, "9+4{ac}", "0"},
        {"integer part towards zero", 0, "3,7{pm}{int}", "-3"},
        {"round halves to even", 0, "2,5{round}", "2"},
        {"one over x", 0, "4{xinv}", "0,25"},
        {"memory add and recall", 0, "3{mp}{ac}{mr}", "3"},
        {"more than fifteen characters are refused", 0, "1234567890123456789", "123456789012345"},
        {"separator after an operation starts the number", 0, "5+,5+2=", "7,5"},
        {"power cancelled by a second x^y", 0, "3{xy}{xy}", "3"},
        {"ln of e^x", 0, "2{exp}{inv}{exp}", "2"},
        {"negative e^x with the inverse indicator stays", 0, "4{pm}{inv}{exp}", "-4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each row, so that the 82 left by the first one is not where the second
        // begins.
        vx::CalcEngine calc(c.start);
        press(calc, QString::fromUtf8(c.keys));
        EXPECT_EQ(calc.display(), QString::fromUtf8(c.display));
    }
    // Looked at once, after all the rows: entries refused there, such as the inverse cosine of 2
    // or a sixteenth digit, are dropped without a message.
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(Calculator, IndicatorsFollowInverseAndPower)
{
    vx::CalcEngine calc;
    press(calc, "{inv}");
    EXPECT_TRUE(calc.indicatorShown());
    EXPECT_EQ(calc.indicator(), QStringLiteral("Inverse"));
    EXPECT_EQ(calc.indicatorHint(), QStringLiteral("Atvirkštinė funkcija"));
    press(calc, "{inv}");
    EXPECT_FALSE(calc.indicatorShown());
    // The 2 is taken as the base and the display returns to 0 for the exponent; 3= then gives 2^3
    // = 8 and puts the indicator out.
    press(calc, "2{xy}");
    EXPECT_EQ(calc.indicator(), QStringLiteral("Power"));
    EXPECT_EQ(calc.display(), QStringLiteral("0"));
    press(calc, "3=");
    EXPECT_FALSE(calc.indicatorShown());
    EXPECT_EQ(calc.display(), QStringLiteral("8"));
    press(calc, "{mp}");
    EXPECT_TRUE(calc.memoryShown());
    press(calc, "{mc}");
    EXPECT_FALSE(calc.memoryShown());
}

TEST_F(Calculator, SquareRootOfANegativeNumberIsRefused)
{
    vx::CalcEngine calc;
    press(calc, "4{pm}{root}");
    EXPECT_EQ(calc.display(), QStringLiteral("-4"));
    // Fatal on purpose, as the lines below read the first box and would run off an empty list.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Neigiamas skaičius"));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Neigiami skaičiai neleistini!"));
}

TEST_F(Calculator, RejectedArithmeticRaisesAndKeepsTheState)
{
    vx::CalcEngine calc;
    press(calc, "5/0");
    // The throw must leave the pending division alone: the 5 is still the dividend, the 2 typed
    // next replaces the 0, and = gives 5/2 = 2,5.
    EXPECT_THROW(calc.press(vx::ckEqual), EMathError);
    EXPECT_EQ(calc.display(), QStringLiteral("0"));
    press(calc, "2=");
    EXPECT_EQ(calc.display(), QStringLiteral("2,5"));
    vx::CalcEngine log;
    press(log, "3{pm}");
    EXPECT_THROW(log.press(vx::ckLn), EMathError);
    vx::CalcEngine twoSeparators;
    press(twoSeparators, "1,2+3,,");
    // Separators are taken as typed; the text becomes a number when = needs the second operand,
    // and so the error is one of conversion, not of arithmetic.
    EXPECT_EQ(twoSeparators.display(), QStringLiteral("3,,"));
    EXPECT_THROW(twoSeparators.press(vx::ckEqual), EConvertError);
}

TEST_F(Calculator, RandomNumberLiesInItsRange)
{
    for (int i = 0; i < 50; ++i) {
        vx::CalcEngine calc;
        calc.press(vx::ckRan);
        // Read back from the display, so the bounds apply to the number as shown; a 0 would fail.
        const double r = *vx::strToFloat(calc.display());
        EXPECT_GE(r, 0.001);
        EXPECT_LE(r, 1.0);
    }
}

TEST_F(Calculator, F10HandsTheDisplayBack)
{
    double amount = 3;
    TCalcForm form(nullptr, &amount);
    form.show();
    // The starting 3 is open to typing like a result, so these keys are appended to it.
    QTest::keyClicks(&form, QStringLiteral("12,5"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("312,5"));
    // Five presses for the five characters of 312,5; the last one leaves a 0, not an empty
    // display.
    QTest::keyClick(&form, Qt::Key_Backspace);
    QTest::keyClick(&form, Qt::Key_Backspace);
    QTest::keyClick(&form, Qt::Key_Backspace);
    QTest::keyClick(&form, Qt::Key_Backspace);
    QTest::keyClick(&form, Qt::Key_Backspace);
    EXPECT_EQ(form.engine().display(), QStringLiteral("0"));
    // The point key does the comma's work here, or the amount below could not come out as 12.5.
    QTest::keyClicks(&form, QStringLiteral("12.5"));
    QTest::keyClick(&form, Qt::Key_F10);
    EXPECT_EQ(form.result(), vx::mrOk);
    EXPECT_EQ(amount, 12.5);
}

TEST_F(Calculator, KeysByMouseAndGoBackLeavesTheAmount)
{
    double amount = 7;
    TCalcForm form(nullptr, &amount);
    form.show();
    // The clear comes first because the 2 would otherwise join the starting 7 and make 72.
    for (const char* key : {"ImgAc", "Img2", "ImgMult", "Img4", "ImgEqual"})
        QTest::mouseClick(form.findChild<QToolButton*>(QLatin1String(key)), Qt::LeftButton);
    EXPECT_EQ(form.engine().display(), QStringLiteral("8"));
    QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("ImgClose")), Qt::LeftButton);
    EXPECT_EQ(form.result(), vx::mrCancel);
    // The display stood at 8, but closing the form writes nothing through the pointer.
    EXPECT_EQ(amount, 7);
}

TEST_F(Calculator, FormShowsAFailedKeyInTheErrorBox)
{
    double amount = 0;
    TCalcForm form(nullptr, &amount);
    form.show();
    QTest::keyClicks(&form, QStringLiteral("1/0"));
    QTest::keyClick(&form, Qt::Key_Return);
    // The division that throws out of the bare engine is caught by the form and told in a box, and
    // the form stays open.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Dalyba iš nulio")});
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("KLAIDA"));
    EXPECT_TRUE(form.isVisible());
}
