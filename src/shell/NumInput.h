#pragma once
// The one-line number edit of the dialogs: a value of a declared data type kept between
// Min and Max, only keys that can form a number, the value shown in a chosen float form
// with the user's decimal separator, and the typed text checked when the focus leaves
// (a wrong text or a value out of range is refused with an error box). Money amounts use
// other edits. User-interface thread only.
#include <QLineEdit>
#include <cstdint>

enum TNumericType { ntGeneral, ntExponent, ntFixed };
enum TDataType { dtByte, dtDouble, dtExtended, dtInteger, dtLongint, dtReal, dtShortint, dtSingle, dtWord };

class TCustomNumInp : public QLineEdit {
    Q_OBJECT
public:
    explicit TCustomNumInp(QWidget* parent = nullptr);

    // Typing stops at this many characters; the shown value may be longer (QLineEdit's
    // own limit would cut the exponent form).
    static constexpr int MaxLength = 12;

    double Value() const { return FValue; }
    void setValue(double x);
    double Min() const { return fMin; }
    void setMin(double x);
    double Max() const { return fMax; }
    void setMax(double x);
    int16_t Decimals() const { return FDecimals; }
    void setDecimals(int16_t n);
    int16_t Digits() const { return FDigits; }
    void setDigits(int16_t n);
    TDataType Datatype() const { return FDataType; }
    void setDatatype(TDataType t);
    TNumericType NumericType() const { return FNumericType; }
    void setNumericType(TNumericType t);
    bool Validate() const { return FValidate; }
    void setValidate(bool b);
    // An empty text is taken as "not given yet" (the form checks it when it saves).
    void setEmptyAllowed(bool b) { FEmptyAllowed = b; }

    uint8_t AsByte() const;
    double AsDouble() const;
    int16_t AsInteger() const;
    int32_t AsLongint() const;
    double AsReal() const;
    int8_t AsShortInt() const;
    float AsSingle() const;
    uint16_t AsWord() const;

    // True when checks are off or Min <= x <= Max; otherwise shows the range message.
    bool Valid(double x);
    // The checks of leaving the field; false when the text was refused.
    bool CheckText();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyTypeRange();
    void showValue();

    int16_t FDecimals = 2;
    int16_t FDigits = 12;
    double fMax;
    double fMin;
    TNumericType FNumericType = ntGeneral;
    TDataType FDataType = dtExtended;
    double FValue = 0;
    bool FValidate = true;
    bool FEmptyAllowed = false;
};

class TNumInp : public TCustomNumInp {
    Q_OBJECT
public:
    using TCustomNumInp::TCustomNumInp;
};

namespace vx {
bool isIntegerType(TDataType t);
}  // namespace vx
