/*
 * Implements a line edit for numbers that keeps the accepted number in FValue and treats the text
 * as a draft of it. Keystrokes are filtered first; when the focus leaves, CheckText parses the
 * text, tests it with Valid and only then stores the number and redraws it. Code changes the field
 * through setters, which redraw through showValue. The data type's range narrows the limits in
 * applyTypeRange and is tested again in asType when the value is read as a given type.
 */
#include "shell/NumInput.h"

#include <QKeyEvent>
#include <QTimer>
#include <cfloat>
#include <cmath>
#include <limits>

#include "shell/MyDlgs.h"
#include "shell/PlatformFloat.h"

namespace {

struct TypeRange {
    double lowest;
    double highest;
};

// dtExtended has no range of its own.
std::optional<TypeRange> rangeOf(TDataType t)
{
    switch (t) {
    case dtByte: return TypeRange{0, 255};
    case dtDouble: return TypeRange{-1.7E308, 1.7976931348623157E308};
    case dtExtended: return std::nullopt;
    case dtInteger: return TypeRange{-32768, 2147483647};
    case dtLongint: return TypeRange{-2147483648.0, 2147483647};
    case dtReal: return TypeRange{-2.9E-39, 1.7E38};
    case dtShortint: return TypeRange{-128, 127};
    case dtSingle: return TypeRange{-3.4E38, 3.4028235E38};
    case dtWord: return TypeRange{0, 65535};
    }
    return std::nullopt;
}

// Halves go to the even neighbour (the default rounding mode).
double roundHalfEven(double x) { return std::nearbyint(x); }

// The value as the type holds it, or 0 outside the type's range.
double asType(double value, TDataType t)
{
    // The range is tested before rounding: 255.4 read as a byte gives 0, not 255, while 2.5 gives
    // 2 and 3.5 gives 4.
    const auto range = rangeOf(t);
    if (range && (value < range->lowest || value > range->highest))
        return 0;
    return vx::isIntegerType(t) ? roundHalfEven(value) : value;
}

QString g(double x) { return vx::floatToStrF(x, vx::FloatForm::General, 15, 0); }

}  // namespace

bool vx::isIntegerType(TDataType t)
{
    return t == dtByte || t == dtInteger || t == dtLongint || t == dtShortint || t == dtWord;
}

TCustomNumInp::TCustomNumInp(QWidget* parent)
    : QLineEdit(parent), fMax(std::numeric_limits<double>::max()), fMin(-std::numeric_limits<double>::max())
{
    // The limits start at the widest finite doubles; the lower one is the negated max() because
    // min() of a double is its smallest positive normal value.
    resize(85, sizeHint().height());
    showValue();
}

void TCustomNumInp::showValue()
{
    // Only the text is rounded here: an FValue of 2.5 shows as 2 and stays 2.5 until CheckText
    // reads the shown text back.
    if (vx::isIntegerType(FDataType)) {
        setText(QString::number(roundHalfEven(FValue), 'f', 0));
        return;
    }
    // Indexed by FNumericType, so the order must follow the TNumericType values.
    static const vx::FloatForm forms[] = {vx::FloatForm::General, vx::FloatForm::Exponent, vx::FloatForm::Fixed};
    setText(vx::floatToStrF(FValue, forms[FNumericType], FDigits, FDecimals));
}

void TCustomNumInp::applyTypeRange()
{
    const auto range = rangeOf(FDataType);
    if (!range)
        return;
    // A limit outside the type moves to the type's own bound, so a new field set to dtByte gets 0
    // to 255. Going back to a wider type does not widen the limits again.
    if (fMin < range->lowest || fMin > range->highest)
        fMin = range->lowest;
    if (fMax < range->lowest || fMax > range->highest)
        fMax = range->highest;
    if (FValue < range->lowest || FValue > range->highest)
        FValue = 0;
}

void TCustomNumInp::setMin(double x)
{
    if (x == fMin)
        return;
    fMin = x;
    // The type's range comes first, then the other limit. In a byte field with maximum 100, a
    // minimum of 300 becomes 0 and one of 150 becomes 100.
    applyTypeRange();
    if (fMin > fMax)
        fMin = fMax;
    if (FValue < fMin)
        FValue = fMin;
    showValue();
}

void TCustomNumInp::setMax(double x)
{
    if (x == fMax)
        return;
    fMax = x;
    applyTypeRange();
    if (fMax < fMin)
        fMax = fMin;
    if (FValue > fMax)
        FValue = fMax;
    showValue();
}

void TCustomNumInp::setValue(double x)
{
    // A refused number leaves value and text as they were; Valid has already shown the message.
    if (x != FValue && Valid(x)) {
        FValue = x;
        showValue();
    }
}

void TCustomNumInp::setDecimals(int16_t n)
{
    if (n != FDecimals) {
        FDecimals = n;
        showValue();
    }
}

void TCustomNumInp::setDigits(int16_t n)
{
    if (n != FDigits) {
        FDigits = n;
        showValue();
    }
}

void TCustomNumInp::setDatatype(TDataType t)
{
    FDataType = t;
    if (vx::isIntegerType(t))
        FNumericType = ntGeneral;
    applyTypeRange();
    showValue();
}

void TCustomNumInp::setNumericType(TNumericType t)
{
    if (vx::isIntegerType(FDataType))
        return;
    if (t == FNumericType) {
        FNumericType = ntGeneral;
        return;
    }
    FNumericType = t;
    showValue();
}

void TCustomNumInp::setValidate(bool b)
{
    const bool switchedOn = b && !FValidate;
    FValidate = b;
    // Only switching from off to on corrects the value, silently and to the lower limit even from
    // above: with limits 10 to 20, 25 becomes 10.
    if (switchedOn && (FValue < fMin || FValue > fMax)) {
        FValue = fMin;
        showValue();
    }
}

// These reads use FValue, so text still being typed does not count until CheckText accepts it.
uint8_t TCustomNumInp::AsByte() const { return uint8_t(asType(FValue, dtByte)); }
double TCustomNumInp::AsDouble() const { return asType(FValue, dtDouble); }
int16_t TCustomNumInp::AsInteger() const { return int16_t(asType(FValue, dtInteger)); }
int32_t TCustomNumInp::AsLongint() const { return int32_t(asType(FValue, dtLongint)); }
double TCustomNumInp::AsReal() const { return asType(FValue, dtReal); }
int8_t TCustomNumInp::AsShortInt() const { return int8_t(asType(FValue, dtShortint)); }
float TCustomNumInp::AsSingle() const { return float(asType(FValue, dtSingle)); }
uint16_t TCustomNumInp::AsWord() const { return uint16_t(asType(FValue, dtWord)); }

bool TCustomNumInp::Valid(double x)
{
    if (!FValidate || (fMin <= x && x <= fMax))
        return true;
    if (x < fMin)
        ShowError(QStringLiteral("Reikšmė %1 turi būti ne mažesnė nei %2").arg(g(x), g(fMin)));
    else
        ShowError(QStringLiteral("Reikšmė turi būti mažesnė nei %1").arg(g(fMax)));
    return false;
}

bool TCustomNumInp::CheckText()
{
    const QChar sep = vx::decimalSeparator();
    const QChar other = sep == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    QString t = text();
    // An allowed empty text leaves FValue alone, so the reads still return the previous number.
    if (FEmptyAllowed && t.trimmed().isEmpty())
        return true;
    // With a comma as separator, "1.5" becomes "1,5"; a text that already holds the right
    // separator is not touched.
    if (!t.contains(sep) && t.contains(other)) {
        t[t.indexOf(other)] = sep;
        setText(t);
    }
    const auto number = vx::strToFloat(t);
    if (!number) {
        selectAll();
        ShowError(QLatin1Char('"') + t + QStringLiteral("\" yra neteisingasis skaičius."));
        return false;
    }
    if (!Valid(*number)) {
        selectAll();
        return false;
    }
    // Stored directly because setValue would validate again and would skip the redraw when the
    // number is unchanged but written differently.
    FValue = *number;
    showValue();
    return true;
}

void TCustomNumInp::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Keys without a single printable character, such as the arrows, pass through. Pasted text
    // does not come this way and is checked only by CheckText.
    if (typed.size() == 1 && typed[0].isPrint()) {
        const QChar c = typed[0];
        const bool allowed = c == QLatin1Char('+') || c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                             c == vx::decimalSeparator() ||
                             ((c == QLatin1Char('e') || c == QLatin1Char('E')) && !vx::isIntegerType(FDataType));
        // Selected characters are about to be replaced, so they do not count towards MaxLength.
        const bool full = text().size() - selectedText().size() >= MaxLength;
        if (!allowed || full) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TCustomNumInp::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Delayed to the next event loop turn, since the mouse press that gave the focus would
    // otherwise clear the selection.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void TCustomNumInp::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Switching windows or opening a menu is no leaving of the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // A refused text keeps the focus so that the user corrects it.
    if (!CheckText())
        QTimer::singleShot(0, this, [this] { setFocus(); });
}
