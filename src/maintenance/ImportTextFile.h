#pragma once
// The delimited text files a data file is loaded from, record by record. The bytes are the
// stored 8-bit code page; a line is a record. Outside quotes "," ends a field, a line feed
// ends the field and the record and a carriage return is passed over; the quote byte turns
// quoting on and off and is no part of the text, so inside quotes "," and line ends are text.
// A field loses its trailing bytes below 33 (blanks and control characters); its leading
// blanks stay. A last line without its line feed still counts. The parser never fails and
// holds one record at a time, at most kMaxTextRecordBytes of its text.
//
// The fields then take the items of the file's field description in order: an item of type
// 12 (money values of 8 bytes) one field per value, exactly as many as it has, each read as
// money from its Windows-1257 text; every other item one field through the data layer's
// conversion, which never writes past the item; a number, amount or date it cannot read, or a
// whole number outside its field's range, is refused with the field. An empty field leaves its
// item zero; a record with fewer fields keeps the rest zero, one with more is refused.
#include "data/MyErrors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct data_descr_type;

namespace vx {

// Text kept of one record; a record that holds more is refused by the field map.
inline constexpr qsizetype kMaxTextRecordBytes = 1 << 20;

// One record of the file as the parser hands it over.
class DelimitedRecord {
public:
    int fieldCount() const { return int(spans_.size()); }
    // The field's bytes, trailing bytes below 33 cut.
    QByteArrayView field(int aIndex) const;
    // A line of nothing but its line end (blanks and an empty quote included).
    bool blank() const;
    int Line = 0;         // the line the record begins on, from 1
    qint64 End = 0;       // the file offset after its last byte (its line feed)
    bool Overlong = false;  // its text ran past kMaxTextRecordBytes; the rest was dropped

private:
    friend class DelimitedTextParser;
    QByteArray text_;
    std::vector<std::pair<qsizetype, qsizetype>> spans_;  // offset and length in text_
};

class DelimitedTextParser {
public:
    // Called with each complete record; what it raises ends the parse there.
    using RecordSink = std::function<void(const DelimitedRecord&)>;
    // aQuote: the stored byte that quotes (the zero byte when none is given).
    DelimitedTextParser(char aQuote, RecordSink aSink);

    void feed(const char* aBytes, qsizetype aSize);
    void feed(QByteArrayView aBytes) { feed(aBytes.data(), aBytes.size()); }
    // The end of the file: a last line without its line feed ends here.
    void finish();

private:
    void endField();
    void endRecord();

    char quote_;
    RecordSink sink_;
    DelimitedRecord record_;
    qsizetype fieldStart_ = 0;
    qint64 offset_ = 0;
    int line_ = 1;
    bool quoted_ = false;
    bool lineStarted_ = false;  // a byte other than a carriage return since the last record
};

// How the fields of a record take the items of a field description. aNameItem names the
// record in the money message ("Kodas " + its text); 0 for none.
class DelimitedFieldMap {
public:
    DelimitedFieldMap(const data_descr_type& aDescr, int aRecordLength, int aNameItem);

    // The fields one record may have: an item each, an array item one per value.
    int slotCount() const { return int(slots_.size()); }
    // aBuffer (the record length) cleared and filled from the record's fields. Raises
    // EVexadorException: 1105 for one field too many, a text longer than its item or a record
    // too long, 1086 for an amount that cannot be read, 106 for a number, 1037 for a date, and
    // the data layer's own; each names the field ("Laukas <caption>: text").
    void fill(const DelimitedRecord& aRecord, void* aBuffer) const;

private:
    struct Slot {
        int Item;     // 1-based item of the description
        int Element;  // the value of an array item, -1 for any other item
    };
    const data_descr_type& descr_;
    int length_;
    int nameItem_;
    std::vector<Slot> slots_;
};

// An item's caption as the messages show it: its "~" marks dropped.
QString itemCaption(const data_descr_type& aDescr, int aItem);

// A numbered message about the import file's content, naming the file and the line:
// the message + " (" + file name + ", eilutė " + line + ")".
class ETextImportError : public Error {
public:
    ETextImportError(const EVexadorException& aCause, const QString& aFileName, int aLine);
    int32_t ErrorCode() const { return code_; }
    int Line() const { return line_; }

private:
    int32_t code_;
    int line_;
};

}  // namespace vx
