#pragma once
// Small helpers used across the program: trimming and padding text, numbers to and from
// text with either decimal separator, code fields as text, bringing a window to the
// front, greyed button glyphs, the printer's minimum margins and file copies. None keeps
// state. The window, picture and printer helpers run on the UI thread only.
#include "data/Fld_Dat.h"
#include "data/VxError.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

class QAbstractButton;
class QImage;
class QPixmap;
class QPrinter;
class QWidget;

// Text. "Blank" is the space character only; TrimA and TrimRightA also take control bytes.
QString TrimRightSpaces(const QString& aText);
QByteArray TrimSpacesA(const QByteArray& aText);
QByteArray TrimA(const QByteArray& aText);
QByteArray TrimRightA(const QByteArray& aText);
int PosA(const QByteArray& aSub, const QByteArray& aText);  // 1-based, 0 when absent
// Padding to aWidth; a text already as long comes back unchanged, never cut.
QByteArray PadRightA(const QByteArray& aText, int aWidth);
QByteArray PadLeftA(const QByteArray& aText, int aWidth);
QString PadRight(const QString& aText, int aWidth);
QString PadRightSpaces(const QString& aText, int aWidth);
// The text between double quotes, as messages name a value.
QString Quoted(const QString& aText);
QString PadLeft(const QString& aText, int aWidth);
QString PadRightChar(const QString& aText, QChar aChar, int aWidth);
QString PadLeftChar(const QString& aText, QChar aChar, int aWidth);
QString Code2String(const code_type& aCode);

// Numbers with the decimal comma: at most aDigits significant places before the comma
// decide how many decimals follow; trailing zeros go, down to one decimal.
QString Float2StrDigits(int aDigits, double aValue);
QString Float2Str(double aValue);
QString Float2Str6(double aValue);
// By aLocale, else with the other decimal separator; failing both raises error 106.
double Str2Float(const QString& aText, const QLocale& aLocale = QLocale());

// Restores and activates the window of aWidget; whether it is the active window now.
bool ForceForegroundWindow(QWidget* aWidget);

// Greys the picture in place, lightened into the upper range when it has contrast.
void GreyBitmap(QImage& aImage);
// Gives the button picture aIndex of aImages, fitted inside its frame, with a grey copy
// for the disabled state, and clears its caption.
void SetGreyedGlyph(const QList<QPixmap>& aImages, int aIndex, QAbstractButton* aButton);

// Failure of the printer helpers.
class EPrinter : public vx::Error {
public:
    using vx::Error::Error;
};
// The printer's unprintable margins in whole millimetres (half to even).
void GetPrinterMargins(const QPrinter& aPrinter, int& aTop, int& aBottom, int& aLeft, int& aRight);
void GetPrinterMargins(int& aTop, int& aBottom, int& aLeft, int& aRight);  // the default printer
// Raises each margin to at least the printer's minimum.
void ClampToPrinterMargins(const QPrinter& aPrinter, int& aTop, int& aBottom, int& aLeft, int& aRight);
void ClampToPrinterMargins(int& aTop, int& aBottom, int& aLeft, int& aRight);

// File operations without confirmations. The source may end in a wildcard name ("*.*"),
// whose matches go into the target folder, which is made when missing. Existing files are
// replaced.
constexpr int FO_MOVE = 1;
constexpr int FO_COPY = 2;
constexpr int FO_DELETE = 3;
constexpr int FO_RENAME = 4;
bool ShellFileOperation(QWidget* aOwner, int aOperation, const QString& aSource, const QString& aTarget);
// Copies one file, making the target's folder when missing; failures raise errors 2, 1096, 240.
bool ShellCopyFile(const QString& aSource, const QString& aTarget);
