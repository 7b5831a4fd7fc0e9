#pragma once
// Stored text of the data files is 8-bit KBL text: the old DOS page's bytes for the 18
// Lithuanian letters and the euro sign, Windows-1257 for every other byte. These free,
// stateless functions are the only way between stored bytes and screen text; they never
// fail (what cannot be stored becomes '?'). Reading and writing are deliberately not
// inverse for box-drawing and control bytes. Any unit may call them.
#include <QByteArray>
#include <QString>
#include <cstddef>

// Stored text to screen text: box-drawing bytes read as '-', '|', '+', control bytes
// other than LF and CR as '•'.
QString Kbl2String(const QByteArray& aText);
// Screen text to stored text.
QByteArray String2Kbl(const QString& aText);

// Plain Windows-1257 conversions, without the KBL letters.
QString Ansi2String(const QByteArray& aText);
QByteArray String2Ansi(const QString& aText);

// The bytes of a NUL-terminated record field up to its first NUL (never past aSize).
QByteArray PChar2Ansi(const char* aField, std::size_t aSize);
std::size_t StrLenA(const char* aField, std::size_t aSize);
template <std::size_t N>
QByteArray PChar2Ansi(const char (&aField)[N]) { return PChar2Ansi(aField, N); }
template <std::size_t N>
std::size_t StrLenA(const char (&aField)[N]) { return StrLenA(aField, N); }

// Upper case of stored codes and key values, byte by byte.
QByteArray KblUpperCase(const QByteArray& aText);
// Upper case of search keys and pictures: Lithuanian and a few Cyrillic letters and a-z only.
QString LtUpperCase(const QString& aText);
// Text value of the tax e-form data files: upper case, XML-escaped.
QString XmlText(const QString& aText);
// The five XML characters escaped, the letters left as they are.
QString XmlEscaped(const QString& aText);
// Stored form with the Lithuanian letters as upper-case UTF-8; other bytes stay as they are.
QByteArray String2Utf8Upper(const QString& aText);
// Stored text recoded for the legacy bank payment files, to be written in Windows-1257.
QString Kbl2BankText(const QByteArray& aText);
