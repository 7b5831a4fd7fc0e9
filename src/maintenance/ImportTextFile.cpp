/*
 * Turns delimited text into data file records in two stages. DelimitedTextParser takes the bytes
 * in pieces of any size, gathers one record and hands it to its sink; DelimitedFieldMap, built
 * once per field description, then writes that record's fields into a record buffer. The parser
 * judges nothing: a text that is too long is only marked, and fill() is where records are refused.
 * The caller must end with finish(), or a last line without its line feed is lost.
 */
#include "maintenance/ImportTextFile.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/KBL.h"
#include "data/LtPlural.h"
#include "data/Money.h"
#include "data/Vexa_Dsc.h"

#include <algorithm>
#include <cstring>

namespace vx {

namespace {

// The item type of money values of 8 bytes, one field per value.
constexpr std::uint8_t kMoneyArrayType = 12;

// The text bytes an item keeps, for the text kinds; -1 for the others, whose conversion
// bounds itself.
int textCapacity(const data_item_type& aItem)
{
    switch (aItem.Type) {
    case ditTEXT:
    case ditRAW: return aItem.Len;
    // These kinds give up one byte of their length, so an item with Len 10 takes 9 bytes of text.
    case ditZTEXT:
    case ditCOUNTED: return aItem.Len - 1;
    default: return -1;
    }
}

// A number, amount or date the data layer cannot read, refused with its field: stored, it
// would become zero or be cut, and the run would write what the file does not say.
[[noreturn]] void refuseUnreadable(const data_descr_type& aDescr, int aItem, const QString& aText)
{
    const QString place = QStringLiteral("Laukas <") + itemCaption(aDescr, aItem) + QStringLiteral(">: ") + aText;
    switch (aDescr.Items[aItem - 1].Type) {
    case ditDATE: throw EVexadorException(1037, place, QString::fromLatin1(dateSettings().datePicture));
    case ditMONEY:
    case ditPRCH_PRICE:
    case ditSALE_PRICE: throw EVexadorException(1086, place);
    case ditEXTRA_PAYMENT: throw EVexadorException(11, place);
    default: throw EVexadorException(106, place);
    }
}

QString characters(qint64 aCount) { return LtCount(aCount, u"simbolis", u"simboliai", u"simbolių"); }

}  // namespace

// aIndex must lie between 0 and fieldCount() - 1; it is not checked. The view points into text_,
// which the parser reuses, so it must not be kept after the sink returns.
QByteArrayView DelimitedRecord::field(int aIndex) const
{
    const auto [at, size] = spans_[std::size_t(aIndex)];
    return QByteArrayView(text_.constData() + at, size);
}

// A line with a single comma is not blank: it has two empty fields.
bool DelimitedRecord::blank() const { return spans_.size() == 1 && spans_.front().second == 0; }

DelimitedTextParser::DelimitedTextParser(char aQuote, RecordSink aSink) : quote_(aQuote), sink_(std::move(aSink))
{
    // Later records get their line in endRecord(); only the first needs it set here.
    record_.Line = 1;
}

// All state between bytes is in members, so a piece may end inside a quote, a field or a line end.
// For example, the line a,"b,c" gives two fields, a and b,c: the second comma is met while quoted_
// is set and goes in as text.
void DelimitedTextParser::feed(const char* aBytes, qsizetype aSize)
{
    qsizetype i = 0;
    while (i < aSize) {
        const char c = aBytes[i];
        if (c == quote_) {
            quoted_ = !quoted_;
            lineStarted_ = true;
            ++i;
            ++offset_;
            continue;
        }
        if (!quoted_ && (c == '\r' || c == ',' || c == '\n')) {
            ++i;
            ++offset_;
            if (c == ',') {
                // A comma alone starts a line, so a file ending in "," without a line feed still
                // yields a record of two empty fields.
                lineStarted_ = true;
                endField();
            } else if (c == '\n') {
                endField();
                endRecord();
                ++line_;
            }
            continue;
        }
        // A run of text bytes goes in at once; inside quotes only the quote ends it, and a line
        // feed there is text that still counts its line.
        qsizetype end = i + 1;
        if (quoted_) {
            if (c == '\n')
                ++line_;
            // The run also stops before a line feed, which then opens the next run and is counted
            // above.
            while (end < aSize && aBytes[end] != quote_ && aBytes[end] != '\n')
                ++end;
        } else {
            while (end < aSize && aBytes[end] != quote_ && aBytes[end] != ',' && aBytes[end] != '\n' &&
                   aBytes[end] != '\r')
                ++end;
        }
        lineStarted_ = true;
        // room is never negative, because text_ is never let past the limit. Once it is 0 nothing
        // more is appended, but offset_ still moves on, so End stays right for an overlong record
        // too.
        const qsizetype room = kMaxTextRecordBytes - record_.text_.size();
        record_.text_.append(aBytes + i, std::min(room, end - i));
        record_.Overlong = record_.Overlong || end - i > room;
        offset_ += end - i;
        i = end;
    }
}

void DelimitedTextParser::finish()
{
    // Nothing since the last record means the file ended with its line feed; ending a record here
    // would add an empty one.
    if (!lineStarted_)
        return;
    endField();
    endRecord();
}

void DelimitedTextParser::endField()
{
    // The cut stops at fieldStart_, so an empty field cannot eat into the one before it. For "ab
    // ,c" the text "ab  " is cut to 2 bytes and gives span (0, 2); the next field starts at 2 and
    // gives (2, 1).
    qsizetype end = record_.text_.size();
    while (end > fieldStart_ && static_cast<unsigned char>(record_.text_[end - 1]) < 33)
        --end;
    record_.spans_.emplace_back(fieldStart_, end - fieldStart_);
    record_.text_.truncate(end);
    fieldStart_ = end;
}

void DelimitedTextParser::endRecord()
{
    // feed() has already counted the line feed in offset_, so End points to the first byte of the
    // next record.
    record_.End = offset_;
    // The sink may raise: the parser is left at the next record either way.
    struct NextRecord {
        DelimitedTextParser& p;
        ~NextRecord()
        {
            p.record_.text_.resize(0);
            p.record_.spans_.clear();
            p.record_.Overlong = false;
            p.record_.Line = p.line_ + 1;  // the line feed that ended it is counted next
            p.fieldStart_ = 0;
            p.lineStarted_ = false;
        }
    } next{*this};
    sink_(record_);
}

DelimitedFieldMap::DelimitedFieldMap(const data_descr_type& aDescr, int aRecordLength, int aNameItem)
    : descr_(aDescr), length_(aRecordLength), nameItem_(aNameItem)
{
    for (int i = 1; i <= aDescr.Fixed.NItems; ++i) {
        const data_item_type& it = aDescr.Items[i - 1];
        // A description that reaches past the record would let a field write outside it.
        if (it.Pos < 1 || it.Pos - 1 + it.Len > aRecordLength)
            throw AssertionFailure(QStringLiteral("ERROR in FileImp: item %1 outside the record").arg(i));
        // An array item of Len 96 takes 12 slots, with elements 0 to 11; bytes beyond a multiple
        // of 8 get no slot.
        if (it.Type == kMoneyArrayType)
            for (int e = 0; e < it.Len / 8; ++e)
                slots_.push_back({i, e});
        else
            slots_.push_back({i, -1});
    }
}

void DelimitedFieldMap::fill(const DelimitedRecord& aRecord, void* aBuffer) const
{
    // Clearing first is what leaves empty and absent fields at zero. After a raise the buffer is
    // only partly filled and must not be stored.
    std::memset(aBuffer, 0, std::size_t(length_));
    if (aRecord.Overlong)
        throw EVexadorException(1105, QStringLiteral("Eilutė"), characters(kMaxTextRecordBytes));
    for (int f = 0; f < aRecord.fieldCount(); ++f) {
        // Tested before the field is looked at, so an empty surplus field is refused too: with 3
        // slots the line "a,b,c," has four fields and fails.
        if (f >= slotCount())
            throw EVexadorException(1105, QStringLiteral("Laukų"), QString::number(slotCount()));
        const QByteArrayView bytes = aRecord.field(f);
        if (bytes.isEmpty())
            continue;
        const Slot& s = slots_[std::size_t(f)];
        const data_item_type& it = descr_.Items[s.Item - 1];
        if (s.Element >= 0) {
            const QString text = Ansi2String(bytes.toByteArray());
            int32_t error = 0;
            const int64_t money = Str2Money(text, error);
            if (error != 0) {
                // The name is read from the buffer being filled, so it can appear only if its
                // field came earlier in the line than the amount.
                const QString name = nameItem_ > 0 ? dataToString(descr_, aBuffer, nameItem_) : QString();
                throw EVexadorException(1086, QStringLiteral("Kodas ") + name + QStringLiteral(", Laukas <") +
                                                  itemCaption(descr_, s.Item) + QStringLiteral(">: ") + text);
            }
            // Pos counts from 1: for Pos 11, element 2 is written at byte offset 10 + 16 = 26. The
            // copy is by bytes because that offset need not be aligned for an 8-byte integer.
            std::memcpy(static_cast<char*>(aBuffer) + it.Pos - 1 + 8 * s.Element, &money, sizeof money);
            continue;
        }
        // Measured on the stored bytes, before conversion, so a long text is refused and not cut.
        if (const int capacity = textCapacity(it); capacity >= 0 && bytes.size() > capacity)
            throw EVexadorException(1105, QStringLiteral("Laukas <") + itemCaption(descr_, s.Item) + u'>',
                                    characters(capacity));
        const QString text = Kbl2String(bytes.toByteArray());
        if (!dataTextReads(text, descr_, s.Item))
            refuseUnreadable(descr_, s.Item, text);
        stringToData(text, descr_, s.Item, aBuffer);
    }
}

QString itemCaption(const data_descr_type& aDescr, int aItem)
{
    if (aItem < 1 || aItem > aDescr.Fixed.NItems)
        return {};
    const std::uint8_t* name = aDescr.Items[aItem - 1].Name;
    // The first byte of Name is its length; the bound keeps a wrong length from reading past the
    // array.
    const int n = std::min<int>(name[0], int(sizeof aDescr.Items[0].Name) - 1);
    return Kbl2String(QByteArray(reinterpret_cast<const char*>(name + 1), n)).remove(u'~');
}

// The cause's number is kept beside the longer text, so a caller can still tell errors apart by
// ErrorCode().
ETextImportError::ETextImportError(const EVexadorException& aCause, const QString& aFileName, int aLine)
    : Error(aCause.message() + QStringLiteral(" (") + aFileName + QStringLiteral(", eilutė ") +
            QString::number(aLine) + u')'),
      code_(aCause.ErrorCode()),
      line_(aLine)
{
}

}  // namespace vx
