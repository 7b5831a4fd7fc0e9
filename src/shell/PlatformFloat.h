#pragma once
// The user's decimal separator and the float texts the edits and the calculator show:
// general, exponent and fixed forms with a precision (significant digits) and a digits
// count, and the locale-bound reading of a typed number. The separator comes from the
// user's locale at start and can be pinned (tests do), so nothing here depends on the
// machine's locale behind the program's back. User-interface thread only.
#include <QChar>
#include <QString>
#include <optional>

namespace vx {

enum class FloatForm { General, Exponent, Fixed };

QChar decimalSeparator();
// Pins the separator; QChar() returns to the locale's own.
void setDecimalSeparator(QChar separator);

// General: fixed notation without trailing zeros when the value has at most `precision`
// whole digits and is at least 0.00001, else scientific with at least `digits` exponent
// digits; Exponent: `precision` significant digits, a signed exponent of at least
// `digits` digits; Fixed: `digits` decimals, scientific when the whole part has more
// than `precision` digits. Precision is limited to 1..17.
QString floatToStrF(double value, FloatForm form, int precision, int digits);
// The general text with 15 significant digits (the calculator's display).
QString floatToStr(double value);
// The number a text spells with the current separator (blanks around it allowed),
// or nothing.
std::optional<double> strToFloat(const QString& text);

}  // namespace vx
