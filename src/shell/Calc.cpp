/*
 * Works out the keys of a pocket calculator and shows it as a modal form. Clicks on its keys and
 * the matching keystrokes become tags that pressKey() hands to CalcEngine::press(), after which
 * refresh() copies the engine's state to the labels. The current number lives as text: read()
 * parses the display and show() writes a result back. An operation key stores the first number,
 * and the next operation or "=" carries it out, strictly left to right. The result leaves through
 * the caller's double, written when the form is accepted.
 */
#include "shell/Calc.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "data/Money.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/PlatformFloat.h"

namespace vx {

namespace {
// Radians in one degree: multiplied in before sin, cos and tan, divided out after their inverses.
constexpr double kDegree = std::numbers::pi / 180.0;
// A typed digit replaces this text instead of extending it, and several keys ignore a display
// equal to it.
const QString kZero = QStringLiteral("0");

bool isDigitKey(int key) { return key >= ckDigit0 && key <= ckDigit0 + 9; }
}  // namespace

// Ok starts false, so an operation key pressed at once takes the start value as its first number.
CalcEngine::CalcEngine(double start) : display_(floatToStr(start)) {}

double CalcEngine::read() const
{
    // The text need not be a number: backspace() turns "-5" into "-", and setDisplay() takes
    // anything.
    const auto value = strToFloat(display_);
    if (!value)
        throw EConvertError(QStringLiteral("\"%1\" nėra teisingas skaičius").arg(display_));
    return *value;
}

void CalcEngine::show(double value)
{
    // Both tests come before display_ changes; keys such as 1/x and exp rely on them instead of
    // checking their own results.
    if (std::isnan(value))
        throw EMathError(QStringLiteral("Neleistina slankiojo kablelio operacija"));
    if (std::isinf(value))
        throw EMathError(QStringLiteral("Slankiojo kablelio perpildymas"));
    display_ = floatToStr(value);
}

void CalcEngine::setIndicator(const QString& text, const QString& hint)
{
    // Sets the words only; indicatorShown_ decides whether they are seen.
    indicator_ = text;
    indicatorHint_ = hint;
}

// The result becomes the first number of what follows: 2 + 3 × 4 = gives 5 at the "×" and 20 at
// the "=". With no operation pending nothing changes.
void CalcEngine::carryOut()
{
    switch (Operation) {
    case 1: Result = numb1 + numb2; break;
    case 2: Result = numb1 - numb2; break;
    case 3: Result = numb1 * numb2; break;
    case 4:
        // Without this test show() would report an overflow, or an invalid operation for 0 / 0,
        // instead of a division by zero.
        if (numb2 == 0)
            throw EMathError(QStringLiteral("Dalyba iš nulio"));
        Result = numb1 / numb2;
        break;
    default: return;
    }
    show(Result);
    numb1 = Result;
    Operation = 0;
}

void CalcEngine::backspace()
{
    // Edits the text alone; a display worn down to nothing becomes "0" so that typing can go on.
    display_.chop(1);
    if (display_.isEmpty())
        display_ = kZero;
}

void CalcEngine::press(int key)
{
    // A failing key leaves everything as it was before it.
    const CalcEngine saved = *this;
    // In 6 ÷ 0 = numb2 is already set when carryOut() throws. The copy brings back the pending
    // division with "0" on display, so typing 2 and "=" still gives 3.
    try {
        if (isDigitKey(key)) {
            if (display_ == kZero)
                display_.clear();
            if (Ok && !comma) {
                display_.clear();
                Ok = false;
            }
            // Tested before adding, so digits stop at 15 characters, sign and separator included;
            // further ones are dropped silently.
            if (display_.size() <= 14)
                display_ += QChar(u'0' + key);
            return;
        }
        switch (key) {
        case ckPoint:
            if (!display_.contains(decimalSeparator()) || Operation != 0) {
                display_ = Ok ? kZero + decimalSeparator() : display_ + decimalSeparator();
                // The separator starts the new number, so the next operation key counts.
                Ok = false;
            }
            comma = true;
            return;
        case ckPlus:
        case ckMinus:
        case ckMult:
        case ckDiv:
            // A second operation key in a row is ignored and the first one stands: 2 + × 3 = gives
            // 5.
            if (Ok)
                return;
            if (Operation != 0) {
                numb2 = read();
                carryOut();
            } else {
                numb1 = read();
            }
            Ok = true;
            comma = false;
            // Tags 10 to 13 become 1 to 4, the cases of carryOut(): "×" is 12, so 12 - 10 + 1 = 3.
            // The four tags must stay consecutive and in this order.
            Operation = key - ckPlus + 1;
            return;
        case ckEqual:
            if (Operation != 0 || xy) {
                numb2 = read();
                if (Operation != 0) {
                    carryOut();
                } else {
                    // The x^y key put the base in numb1 and the display now holds the exponent: 2,
                    // x^y, 10, "=" gives 1024.
                    show(std::pow(numb1, numb2));
                    numb1 = read();
                    indicatorShown_ = false;
                    xy = false;
                }
            }
            comma = false;
            // Runs with nothing pending too, so numb1 is the number as displayed and text that is
            // no number raises an error.
            numb1 = read();
            numb2 = 0;
            Result = 0;
            return;
        case ckPi:
            show(std::numbers::pi);
            comma = true;
            // π counts as an entered number: with Ok still set, an operation key after 2 × π would
            // be ignored.
            Ok = false;
            return;
        case ckInv:
            setIndicator(QStringLiteral("Inverse"), QStringLiteral("Atvirkštinė funkcija"));
            // Power and inverse share one light. In power mode it is already on, so Inv only
            // leaves that mode: the base returns to the display and the toggle below puts the
            // light out.
            if (xy) {
                xy = false;
                show(numb1);
            }
            indicatorShown_ = !indicatorShown_;
            return;
        case ckXy:
            // A base of "0" is not taken; a second x^y cancels the first and shows the base again.
            if (display_ != kZero || xy) {
                if (xy) {
                    indicatorShown_ = false;
                    xy = false;
                    show(numb1);
                } else {
                    setIndicator(QStringLiteral("Power"), QStringLiteral("Kėlimas laipsniu (x^y)"));
                    indicatorShown_ = true;
                    xy = true;
                    numb1 = read();
                    display_ = kZero;
                }
            }
            Ok = false;
            return;
        case ckPm:
            if (display_ != kZero) {
                // The sign is changed in the text, so a typed trailing zero, as in "1,50", stays.
                if (display_.startsWith(QLatin1Char('-')))
                    display_.remove(0, 1);
                else
                    display_.prepend(QLatin1Char('-'));
                if (Operation == 0)
                    numb1 = read();
            }
            return;
        case ckMc:
            mem1 = 0;
            memoryShown_ = false;
            return;
        case ckMr:
            show(mem1);
            (Operation != 0 ? numb2 : numb1) = mem1;
            return;
        case ckMp:
            mem1 += read();
            // Lit even when the sum is 0; MC puts it out.
            memoryShown_ = true;
            return;
        case ckC:
            (Operation != 0 ? numb2 : numb1) = 0;
            display_ = kZero;
            return;
        case ckAc:
            // The memory is left alone here; MC empties it.
            numb1 = numb2 = Result = 0;
            comma = Ok = false;
            Operation = 0;
            display_ = kZero;
            return;
        case ckRan:
            // bounded(1000) gives 0 to 999, so the result runs from 0.001 to 1 and is never 0.
            show((QRandomGenerator::global()->bounded(1000) + 1) / 1000.0);
            return;
        case ckInt:
            // Cuts toward zero: -2.7 becomes -2, where floor would give -3.
            show(std::trunc(read()));
            comma = Ok = false;
            return;
        case ckRound:
            show(std::nearbyint(read()));  // halves to even
            comma = Ok = false;
            return;
        default:
            // A tag that unary() has no case for, such as 35, changes nothing.
            unary(key);
            return;
        }
    } catch (...) {
        *this = saved;
        throw;
    }
}

// The functions of the display (trigonometry in degrees).
void CalcEngine::unary(int key)
{
    // Compares text, so a zero typed with a separator gets past it; 1/x then yields infinity,
    // which show() refuses.
    const bool nonZero = display_ != kZero;
    switch (key) {
    case ckExp:
        if (!display_.isEmpty()) {
            const double x = read();
            if (!inverse())
                show(std::exp(x));
            else if (x >= 0) {
                // The inverse serves one key and then goes out. A negative number has no
                // logarithm, so display and light both stay; 0 passes the test, but show() refuses
                // its infinite logarithm.
                show(std::log(x));
                indicatorShown_ = false;
            }
        }
        Ok = false;
        return;
    case ckSin:
    case ckCos:
    case ckTan:
        if (!display_.isEmpty()) {
            const double x = read();
            // Sine of 30 gives 0.5, and its inverse gives 30 back. Outside -1 to 1 asin and acos
            // have no value: the display is kept, yet the inverse is used up.
            if (inverse()) {
                if (key == ckTan)
                    show(std::atan(x) / kDegree);
                else if (x >= -1 && x <= 1)
                    show((key == ckSin ? std::asin(x) : std::acos(x)) / kDegree);
                indicatorShown_ = false;
            } else {
                show(key == ckSin ? std::sin(x * kDegree) : key == ckCos ? std::cos(x * kDegree) : std::tan(x * kDegree));
            }
        }
        Ok = false;
        return;
    case ckXinv:
        if (nonZero)
            show(1 / read());
        Ok = false;
        return;
    case ckRoot:
        if (!nonZero)
            return;
        // Answered with a message instead of an exception; nothing has changed by then, so press()
        // has nothing to restore.
        if (display_.startsWith(QLatin1Char('-'))) {
            showMessageBox(QStringLiteral("Neigiamas skaičius"), QStringLiteral("Neigiami skaičiai neleistini!"));
            return;
        }
        show(std::sqrt(read()));
        return;
    case ckX2:
        if (nonZero) {
            const double x = read();
            show(x * x);
        }
        return;
    case ckLog:
    case ckLn:
        if (nonZero) {
            const double x = read();
            if (inverse()) {
                // The inverse of log is 10 to the x, so 3 gives 1000; the inverse of ln is e to
                // the x.
                show(key == ckLog ? std::pow(10.0, x) : std::exp(x));
                indicatorShown_ = false;
            } else {
                // Matters for zero: its logarithm is minus infinity, which show() would report as
                // an overflow.
                if (x <= 0)
                    throw EMathError(QStringLiteral("Neleistina slankiojo kablelio operacija"));
                show(key == ckLog ? std::log10(x) : std::log(x));
            }
        }
        Ok = false;
        return;
    default:
        return;
    }
}

}  // namespace vx

namespace {

// One button: tag goes to pressKey(), name becomes the object name, and row and col are its grid
// cell.
struct KeyFace {
    int tag;
    const char* name;
    const char* caption;
    int row, col;
};

// Row 6 fills two columns here; the constructor puts the two closing buttons in the other four.
const KeyFace kKeys[] = {
    {vx::ckMc, "ImgMc", "MC", 0, 0},    {vx::ckMr, "ImgMr", "MR", 0, 1},     {vx::ckMp, "ImgMp", "M+", 0, 2},
    {vx::ckC, "ImgC", "C", 0, 3},       {vx::ckAc, "ImgAc", "AC", 0, 4},     {vx::ckRan, "ImgRan", "Ran", 0, 5},
    {vx::ckInv, "ImgInv", "Inv", 1, 0}, {vx::ckSin, "ImgSin", "sin", 1, 1},  {vx::ckCos, "ImgCos", "cos", 1, 2},
    {vx::ckTan, "ImgTan", "tan", 1, 3}, {vx::ckXy, "ImgXy", "xʸ", 1, 4},     {vx::ckExp, "ImgExp", "eˣ", 1, 5},
    {vx::ckLog, "ImgLog", "log", 2, 0}, {vx::ckLn, "ImgLn", "ln", 2, 1},     {vx::ckXinv, "ImgXinv", "1/x", 2, 2},
    {vx::ckRoot, "ImgRoot", "√", 2, 3}, {vx::ckX2, "ImgX2", "x²", 2, 4},     {vx::ckPi, "ImgPi", "π", 2, 5},
    {7, "Img7", "7", 3, 0},             {8, "Img8", "8", 3, 1},              {9, "Img9", "9", 3, 2},
    {vx::ckDiv, "ImgDiv", "÷", 3, 3},   {vx::ckInt, "ImgInt", "Int", 3, 4},  {vx::ckRound, "ImgRound", "Rnd", 3, 5},
    {4, "Img4", "4", 4, 0},             {5, "Img5", "5", 4, 1},              {6, "Img6", "6", 4, 2},
    {vx::ckMult, "ImgMult", "×", 4, 3}, {vx::ckPm, "ImgPm", "±", 4, 4},
    {1, "Img1", "1", 5, 0},             {2, "Img2", "2", 5, 1},              {3, "Img3", "3", 5, 2},
    {vx::ckMinus, "ImgMin", "−", 5, 3}, {vx::ckEqual, "ImgEqual", "=", 5, 4}, {vx::ckPlus, "ImgPlus", "+", 5, 5},
    {0, "Img0", "0", 6, 0},             {vx::ckPoint, "ImgPoint", ",", 6, 1},
};

}  // namespace

// aMny is kept as a pointer and written in Proceed(), so the number must outlive the form. Null
// starts at 0 and gets nothing back.
TCalcForm::TCalcForm(QWidget* aOwner, double* aMny)
    : TPersistentForm(aOwner, QStringLiteral("CalcForm")), Mny(aMny), engine_(aMny ? *aMny : 0)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 12, 14, 12);
    auto* indicators = new QHBoxLayout;
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->hide();
    Label3 = new QLabel(QStringLiteral("M"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->hide();
    indicators->addWidget(Label2);
    indicators->addStretch();
    indicators->addWidget(Label3);
    outer->addLayout(indicators);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFrameShape(QFrame::Panel);
    Label1->setFrameShadow(QFrame::Sunken);
    Label1->setAutoFillBackground(true);
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    Label1->setPalette(pal);
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    Label1->setFont(big);
    outer->addWidget(Label1);

    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    for (const KeyFace& face : kKeys) {
        auto* key = new QToolButton(this);
        key->setObjectName(QLatin1String(face.name));
        key->setText(QString::fromUtf8(face.caption));
        key->setProperty("tag", face.tag);
        // No button takes the focus, so a click does not draw keystrokes away from the form's
        // keyPressEvent().
        key->setFocusPolicy(Qt::NoFocus);
        key->setMinimumSize(34, 26);
        const int tag = face.tag;
        connect(key, &QToolButton::clicked, this, [this, tag] { pressKey(tag); });
        grid->addWidget(key, face.row, face.col);
    }
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("ImgClose"));
    close->setText(QStringLiteral("Grįžti"));
    close->setFocusPolicy(Qt::NoFocus);
    // The call is virtual, so it reaches TCalcForm::reject().
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    auto* proceed = new QToolButton(this);
    proceed->setObjectName(QStringLiteral("ImgProceed"));
    proceed->setText(QStringLiteral("Perkelti"));
    proceed->setFocusPolicy(Qt::NoFocus);
    connect(proceed, &QToolButton::clicked, this, &TCalcForm::Proceed);
    grid->addWidget(close, 6, 2, 1, 2);
    grid->addWidget(proceed, 6, 4, 1, 2);
    outer->addLayout(grid);
    // The order counts: the labels get their text, then the form its size, and the mask is cut
    // from that size.
    refresh();

    adjustSize();
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 10, 10);  // 20-pixel corner ellipses
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

// The labels follow engine_ only through this call, so it has to come after each change there.
void TCalcForm::refresh()
{
    Label1->setText(engine_.display());
    Label2->setText(engine_.indicator());
    Label2->setToolTip(engine_.indicatorHint());
    Label2->setVisible(engine_.indicatorShown());
    Label3->setVisible(engine_.memoryShown());
}

// A rejected key is shown in the error box; the calculator stays open.
void TCalcForm::pressKey(int key)
{
    try {
        engine_.press(key);
    } catch (const vx::Error& e) {
        ShowError(e.message());
    }
    refresh();
}

void TCalcForm::Proceed()
{
    // Takes the display as it stands, without a pending operation: 2 + 3 and then F10 hands over
    // 3. Text that is no number leaves *Mny as it was.
    if (const auto value = vx::strToFloat(engine_.display()); value && Mny)
        *Mny = *value;
    // calculate() and calculateInto() compare the answer with QDialog::Accepted, so mrOk has to
    // equal it.
    done(vx::mrOk);
}

// "Grįžti", Esc and the close request answer Cancel.
void TCalcForm::reject() { done(vx::mrCancel); }

void TCalcForm::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Matching by character lets the main row and the keypad work alike; a key without exactly one
    // character matches no case below.
    const QChar c = text.size() == 1 ? text[0] : QChar();
    if (event->key() == Qt::Key_F10)
        return Proceed();
    if (event->key() == Qt::Key_Backspace) {
        engine_.backspace();
        return refresh();
    }
    // Taken before the base class, since QDialog uses these keys to press a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return pressKey(vx::ckEqual);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return pressKey(c.unicode() - u'0');
    switch (c.unicode()) {
    case u'+': return pressKey(vx::ckPlus);
    case u'-': return pressKey(vx::ckMinus);
    case u'*': return pressKey(vx::ckMult);
    case u'/': return pressKey(vx::ckDiv);
    // Either mark will do, as press() puts in decimalSeparator() itself.
    case u',':
    case u'.': return pressKey(vx::ckPoint);
    default: break;
    }
    TPersistentForm::keyPressEvent(event);
}

// The frameless window moves by its background.
void TCalcForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // Keeps the grabbed point under the cursor: window at (100, 50), press at (130, 70),
        // offset (30, 20); a cursor at (200, 90) then moves the window to (170, 70).
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    TPersistentForm::mousePressEvent(event);
}

void TCalcForm::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
    TPersistentForm::mouseMoveEvent(event);
}

bool vx::calculate(QWidget* aOwner, double& aValue, const std::function<bool(double&)>& aStandIn)
{
    if (aStandIn)
        return aStandIn(aValue);
    TCalcForm calc(aOwner, &aValue);
    return calc.exec() == QDialog::Accepted;
}

bool vx::calculateInto(QWidget* aOwner, QLineEdit* aEdit)
{
    int32_t errorPos = 0;
    double value = Money2CalcValue(Str2Money(aEdit->text(), errorPos));
    TCalcForm calc(aOwner, &value);
    if (calc.exec() != QDialog::Accepted)
        return false;
    const QString text = Money2Text(CalcValue2Money(value));
    // Compares texts, not amounts, so a result that is merely written differently also counts as a
    // change.
    if (text == aEdit->text())
        return false;
    aEdit->setText(text);
    // Must follow setText(), which clears the modified flag.
    aEdit->setModified(true);
    return true;
}
