#pragma once
// The pocket calculator a dialog opens modally on an amount: CalcEngine holds the
// display and the pending operation and carries out each key; TCalcForm shows it
// without a frame, takes mouse and keyboard, and on "Perkelti" (F10) hands the
// displayed number back to the caller. User-interface thread only.
#include "data/VxError.h"
#include "shell/MyForms.h"

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;

// The platform's conversion and floating-point failures of the calculator.
class EConvertError : public vx::Error {
public:
    using vx::Error::Error;
};
class EMathError : public vx::Error {
public:
    using vx::Error::Error;
};

namespace vx {

// Key tags of the calculator.
enum CalcKey : int {
    ckDigit0 = 0,  // 0 to 9: the digits
    ckPlus = 10, ckMinus = 11, ckMult = 12, ckDiv = 13, ckEqual = 14, ckPoint = 15, ckPi = 16,
    ckInv = 17, ckXy = 18, ckExp = 19, ckSin = 20, ckCos = 21, ckTan = 22, ckXinv = 23, ckRoot = 24,
    ckX2 = 25, ckLog = 26, ckLn = 27, ckPm = 28, ckMc = 29, ckMr = 30, ckMp = 31, ckC = 32, ckAc = 33,
    ckRan = 34, ckInt = 36, ckRound = 37
};

class CalcEngine {
public:
    explicit CalcEngine(double start = 0);

    // Carries out one key; a display that is not a number raises EConvertError, a
    // rejected computation EMathError (the state is then as before the key).
    void press(int key);
    void backspace();

    const QString& display() const { return display_; }
    void setDisplay(const QString& text) { display_ = text; }
    bool indicatorShown() const { return indicatorShown_; }
    const QString& indicator() const { return indicator_; }  // "Inverse" or "Power"
    const QString& indicatorHint() const { return indicatorHint_; }
    bool memoryShown() const { return memoryShown_; }

private:
    double read() const;
    void show(double value);
    void carryOut();
    void unary(int key);
    bool inverse() const { return indicatorShown_ && !xy; }
    void setIndicator(const QString& text, const QString& hint);

    double numb1 = 0;
    double numb2 = 0;
    double Result = 0;
    double mem1 = 0;
    int Operation = 0;  // 0 none, 1 '+', 2 '-', 3 'x', 4 '/'
    bool Ok = false;    // an operation key was just taken: the next digit starts a number
    bool comma = false;
    bool xy = false;
    QString display_;
    bool indicatorShown_ = false;
    QString indicator_;
    QString indicatorHint_;
    bool memoryShown_ = false;
};

}  // namespace vx

namespace vx {
// The calculator, owned by aOwner, on the amount in aEdit: true when its accepted result
// differs from the text and replaced it (the edit then counts as modified).
bool calculateInto(QWidget* aOwner, QLineEdit* aEdit);
// The calculator, owned by aOwner, on aValue, or aStandIn in its place when set (a test's);
// true when its result was accepted into aValue.
bool calculate(QWidget* aOwner, double& aValue, const std::function<bool(double&)>& aStandIn);
}  // namespace vx

class TCalcForm : public TPersistentForm {
    Q_OBJECT
public:
    // Shows *aMny; accepting ("Perkelti", F10) writes the displayed number back into it.
    TCalcForm(QWidget* aOwner, double* aMny);

    const vx::CalcEngine& engine() const { return engine_; }
    void Proceed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void reject() override;

private:
    void pressKey(int key);
    void refresh();

    double* Mny;
    vx::CalcEngine engine_;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPoint dragOffset_;
    bool dragging_ = false;
};
