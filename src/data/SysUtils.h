#pragma once
// The process, system and small conversion half of the shared helpers: running a program
// and waiting for it, template field names, centring and wrapping captions, quarter and
// month indices, currency words, and what the operating system tells about itself.
// Stateless; the drawing helpers run on the user-interface thread only.
#include "data/Fld_Dat.h"
#include "data/VxError.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

class QIcon;
class QPainter;
class QRect;

namespace vx {

class TemplateWorkbook;

// A failing operating-system service, with the system's own description of the failure.
class SystemError : public Error {
public:
    using Error::Error;
};

}  // namespace vx

// Starts `program` with `arguments` in `folder` (no command interpreter), waits for it
// while the windows keep painting, and gives its exit code; -1 when it cannot be started
// or does not end normally.
int RunAndWait(const QString& program, const QStringList& arguments, const QString& folder);
// True when a program of that name can be started (a spreadsheet, a word processor).
bool ProgIDExists(const QString& programName);

bool IsZeroBuffer(const void* buffer, std::ptrdiff_t count);
std::int32_t IntDate2Quarter(std::int32_t date);     // quarters counted from year 0
std::int32_t IntDate2MonthIndex(std::int32_t date);  // year x 12 + month - 1
QString Percent2Str(double x);                       // 0.215 gives "21,50"

QString CenterText(const QString& text, QChar fill, int width);
QString CenterText(const QString& text, int width);
QByteArray CenterTextA(const QByteArray& text, char fill, int width);
QByteArray CenterTextA(const QByteArray& text, int width);
// Splits off the first line of `text` word-wrapped at `width` (breaks after blank, tab
// or hyphen; an existing CR LF ends the line and stays at the start of `rest`).
void WrapAtWidth(const QString& text, int width, QString& firstLine, QString& rest);
QString RemoveTildes(const QString& text);

code_type String2Code(const QString& text);
QString TemplateFieldName(int n);  // "@07", "@A5" ... "@H9", "@" for any other n
QString VersionByte2Str(std::uint8_t version);

// Icon of the system icon size; the colour of the bottom-left pixel becomes transparent.
QIcon Bitmap2Icon(const QImage& bitmap);
// 90 and 270 degrees turn exactly (dest gets the swapped size); any other angle maps each
// pixel of dest (its size kept, the source's when null) back into the source, light grey
// where none.
void RotateBitmap(const QImage& source, QImage& dest, int angle);
// A caption turned by 90 degrees (orientation 0) or 270 (1), centred in rect and moved
// `offset` pixels across the text direction; embossed draws a highlight copy first.
void DrawRotatedText(const QString& text, int orientation, QPainter& painter, bool embossed, int offset,
                     const QRect& rect);
// Writes the program resource ":/<type>/<name>" into a new temporary file named "~...".
QString ResourceToTempFile(const QString& name, const QString& type);

// The unit and cent words of a currency from the "CURRENCIES" settings record's byte
// image: the home currency's (entry 1) unless one of the other twelve entries has the code.
void GetCurrencyWords(const QString& code, const QByteArray& currenciesRecord, QString& unitWord,
                      QString& centWord);

bool IsWow64();  // a 32-bit build running on a 64-bit system
QString GetOsName();
QString GetOsVersionText();
QString GetComputerNameStr();  // empty when unknown
QString GetUserNameStr();      // raises vx::SystemError when the system cannot tell
// The numbered input/output message (the EVexadorException code) of an operating-system
// failure aErrno on aFileName; a failure while writing counts as a write error.
int ioResultOf(int aErrno, const QString& aFileName, bool aWriting = false);
// A component of a file name made from free text such as a document number: control
// characters, path separators, the characters a file system reserves and ".." become "_";
// never empty.
QString DocumentFileNamePart(const QString& aText);
// The rows and columns in use on the first sheet of a template (the used extent).
void XlsTemplateSize(vx::TemplateWorkbook& workbook, int& Rows, int& Columns);
