#pragma once
// Record fields as text through a file's field description (Data2String, String2Data),
// document references and ILN codes as text, and key values of the catalogue's keys: built
// from a record or from typed text, shown, and turned into sort strings that compare byte
// by byte exactly as the record manager's index orders the key. Nothing is ever written
// beyond an item's or a key segment's bytes. UI thread only (reads the loaded pictures).
#include "data/Fld_Dat.h"
#include "data/Vexa_Dat.h"
#include "data/lBtrType.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class TVexaBtrieve;
class TxBtrieve;
struct data_descr_type;

// The item's text; an item number outside the description gives an empty text.
void Data2String(TVexaBtrieve& aFile, const void* aRecord, std::uint8_t aItem, QString& aText);
// Zeroes the item's bytes, then stores a non-empty aText. Item 0 does nothing. Errors 106
// (type 7), 1086 (money), 11 (pay specification) carry the text.
void String2Data(const QString& aText, TVexaBtrieve& aFile, std::uint8_t aItem, void* aRecord);
// Display width of an item in characters (list columns, sort strings).
int ItemWidth(TVexaBtrieve& aFile, std::uint8_t aItem);

// A linked document's number with its kind prefix ("SF ", "KIO ", ...) when aWidth allows.
void DocRef2String(const long_doc_type& aRef, int aWidth, QString& aText);
// Thirteen digits packed in the first seven bytes; all zero gives an empty text.
void ILN2String(const ILN_code_type& aCode, QString& aText);
// aError 0, or 1017 for a text other than thirteen digits (aCode then unchanged).
void String2ILN(const QString& aText, std::int32_t& aError, ILN_code_type& aCode);

// Sort images of numbers: big-endian, signed ones with the sign bit inverted.
QByteArray SmallInt2SortKey(std::int16_t aValue);
QByteArray Word2SortKey(std::uint16_t aValue);
QByteArray LongInt2SortKey(std::int32_t aValue);
QByteArray Comp2SortKey(std::int64_t aValue);

// Index (1-based) into DbIndDescr of the key's first segment,
// 0 for a key the file does not have.
int KeySegmentIndex(db_type aDb, TKeyNumber aKey);
int KeyLength(db_type aDb, TKeyNumber aKey);
void Record2Key(db_type aDb, const void* aRecord, TKeyNumber aKey, TKeyBuff& aKeyBuf);
bool IsKeyEmpty(db_type aDb, TKeyNumber aKey, const TKeyBuff& aKeyBuf);
// The description item at the key's first segment, else the item count.
int KeyItemNo(TVexaBtrieve& aFile, TKeyNumber aKey);

// Stored text mapped through the collating sequence of the data files.
QByteArray SortString(const QByteArray& aText);
QByteArray Code2SortString(const code_type& aCode);
void Item2SortString(TVexaBtrieve& aFile, const void* aRecord, std::uint8_t aItem, QByteArray& aSort);
void Key2SortString(db_type aDb, TKeyNumber aKey, const TKeyBuff& aKeyBuf, QByteArray& aSort);
void Key2String(db_type aDb, TKeyNumber aKey, const TKeyBuff& aKeyBuf, QString& aText);
void String2Key(db_type aDb, TKeyNumber aKey, const QString& aText, TKeyBuff& aKeyBuf);

// Both read the key through the catalogue of aFile.ldDb.
// Index entries of the key (the engine's distinct-value count for current files).
std::int32_t KeyValueCount(TxBtrieve& aFile, TKeyNumber aKey);
// Estimate of the records whose key lies from aFrom to aTo, for progress bars.
std::int32_t RecordsInKeyRange(TxBtrieve& aFile, TKeyNumber aKey, const TKeyBuff& aFrom,
                               const TKeyBuff& aTo);

namespace vx {

// The item of the first or the last record on aKey, trimmed; empty for an empty file.
QString keyEndText(TVexaBtrieve& aFile, TKeyNumber aKey, std::uint8_t aItem, bool aLast);

// The conversions over a description; aDb picks the files' own letter mappings.
QString dataToString(const data_descr_type& aDescr, const void* aRecord, int aItem);
void stringToData(const QString& aText, const data_descr_type& aDescr, int aItem, void* aRecord);
// Whether stringToData keeps a non-empty text's value: false for a number, amount or date it
// cannot read (stored as zero or refused) and a whole number outside its field's range (cut).
// Texts of other items are always kept.
bool dataTextReads(const QString& aText, const data_descr_type& aDescr, int aItem);
int itemWidth(const data_descr_type& aDescr, int aItem);
QByteArray itemSortString(const data_descr_type& aDescr, const void* aRecord, int aItem);

// The run-time library's plain number reading: blanks, sign, digits, "." and decimals,
// exponent. 0 and the value, or the 1-based position of the first wrong character
// (value 0).
int valReal(const QString& aText, double& aValue);

// The phone picture of the loaded "DEFAULT PICTURES", the built-in one while none is set.
QString phonePicture();

// Packed telephone numbers: after the 0xFF marker each byte holds two characters, a digit
// by its value and a blank as 15 (a byte that would be 0 is stored as 0xFE). A field
// without the marker is an older plain text. The field ends at its first zero byte (a packed
// digit pair never is one), so an all-zero field is no number.
QString phoneChars(QByteArrayView aStored);
// aChars placed from the right into the '#' places of aPicture, blanks where none is left;
// characters beyond the places go in front, so that no digit is lost.
QString phoneThroughPicture(const QString& aChars, const QString& aPicture);
// The packed digits of aText for a field of aFieldSize bytes; empty when it has no digit.
// More digits than the field holds raise 1085.
QByteArray packPhone(const QString& aText, int aFieldSize);
// The characters an edit of a phone field of aFieldSize bytes must take: the longest
// number the field holds as the loaded picture shows it, and never fewer than aAtLeast.
int phoneTextMax(int aFieldSize, int aAtLeast);

// Report ranges on a key: a record's sort string of the key, and the bounds of two typed
// texts as String2Key reads them, each cut to its first aLength bytes; a value is within
// when it is neither below the first bound nor above the second, compared as bytes.
using SortBounds = std::array<QByteArray, 2>;
QByteArray recordKeySort(db_type aDb, TKeyNumber aKey, const void* aRecord, int aLength);
SortBounds typedKeyBounds(db_type aDb, TKeyNumber aKey, const QString& aFrom, const QString& aTo, int aLength);
bool withinBounds(const QByteArray& aSort, const SortBounds& aBounds);

}  // namespace vx
