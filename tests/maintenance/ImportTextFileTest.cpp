// The delimited text of the data-file import: the byte-level reading of records and fields
// (quotes, line ends, trimming, a last line without its line feed), the fields laid onto a
// field description (an array item taking exactly its values, one field too many, a text
// longer than its item, an amount that cannot be read), and random bytes that only ever give
// records or a numbered refusal.
#include "maintenance/ImportTextFile.h"

#include "data/MyErrors.h"
#include "data/Vexa_Dsc.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace import_text_test {

// What the parser's callback was given, copied out so that whole results can be compared once the
// parse is over. The defaulted comparison takes in the fields, the line number and the blank mark
// together.
struct ParsedRecord {
    std::vector<std::string> Fields;
    int Line;
    bool Blank;
    bool operator==(const ParsedRecord&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ParsedRecord& r)
{
    os << "line " << r.Line << (r.Blank ? " blank" : "") << " [";
    for (const std::string& f : r.Fields)
        os << '"' << f << "\" ";
    return os << ']';
}

// The records of aText fed in pieces of aPiece bytes (0: at once).
std::vector<ParsedRecord> parse(const std::string& aText, char aQuote = '@', std::size_t aPiece = 0)
{
    std::vector<ParsedRecord> out;
    vx::DelimitedTextParser parser(aQuote, [&](const vx::DelimitedRecord& r) {
        ParsedRecord p{{}, r.Line, r.blank()};
        // Pointer and length are passed together, so a zero byte inside a field is kept instead of
        // ending the string.
        for (int i = 0; i < r.fieldCount(); ++i)
            p.Fields.emplace_back(r.field(i).data(), std::size_t(r.field(i).size()));
        out.push_back(p);
    });
    // With aPiece 0 the step is the whole length and the loop runs once; with 3, a text of 8 bytes
    // goes in as 3, 3 and 2. An empty text never enters the loop and reaches only finish().
    const std::size_t step = aPiece == 0 ? std::max<std::size_t>(aText.size(), 1) : aPiece;
    for (std::size_t at = 0; at < aText.size(); at += step)
        parser.feed(aText.data() + at, qsizetype(std::min(step, aText.size() - at)));
    // A last line without a line feed can be reported only here: in "a,b\nc,d" nothing before this
    // call says that "d" is complete.
    parser.finish();
    return out;
}

struct ParseCase {
    const char* name;
    std::string text;
    char quote;
    std::vector<ParsedRecord> expected;
};

// Each expected record is written as its fields, the line it begins on and whether it is blank.
// The text with zero bytes is built with its length of 8, because a plain literal would be cut at
// its first zero byte and arrive empty.
const ParseCase kParseCases[] = {
    {"a quoted comma is text", "@a,b@,c\n", '@', {{{"a,b", "c"}, 1, false}}},
    {"carriage returns outside quotes are passed over", "a\r,b\r\nc\r\n", '@', {{{"a", "b"}, 1, false}, {{"c"}, 2, false}}},
    {"a carriage return inside quotes stays", "@a\rb@\n", '@', {{{"a\rb"}, 1, false}}},
    {"trailing blanks and control bytes go, leading blanks stay", "  a \t\x01,\x7f b  \n", '@',
     {{{"  a", "\x7f b"}, 1, false}}},
    {"trailing blanks inside quotes go too", "@ x  @\n", '@', {{{" x"}, 1, false}}},
    {"a comma before the line feed makes one more empty field", "a,b,\n", '@', {{{"a", "b", ""}, 1, false}}},
    {"a last line without its line feed keeps its last field", "a,b\nc,d", '@',
     {{{"a", "b"}, 1, false}, {{"c", "d"}, 2, false}}},
    {"a last line ending in a comma keeps its empty field", "a,", '@', {{{"a", ""}, 1, false}}},
    {"a line feed inside quotes is text and the next record counts its line", "@x\ny@,z\nw\n", '@',
     {{{"x\ny", "z"}, 1, false}, {{"w"}, 3, false}}},
    {"lines of nothing but their end are blank", "\n\r\n   \n@@\na\n", '@',
     {{{""}, 1, true}, {{""}, 2, true}, {{""}, 3, true}, {{""}, 4, true}, {{"a"}, 5, false}}},
    {"a file ending in a carriage return has no further record", "a\n\r", '@', {{{"a"}, 1, false}}},
    {"an empty file has no record", "", '@', {}},
    {"the zero byte quotes when no quote is given", std::string("\0a,b\0,c\n", 8), '\0', {{{"a,b", "c"}, 1, false}}},
    {"another quote byte leaves @ as text", "'a,@'\n", '\'', {{{"a,@"}, 1, false}}},
    {"the stored code page passes unchanged", "\xe0\xe8,\xd0\n", '@', {{{"\xe0\xe8", "\xd0"}, 1, false}}},
};

TEST(DelimitedTextParser, ReadsRecordsAndFieldsByteByByte)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.name);
        // Fed one byte at a time, each quote, carriage return and separator arrives in a call of
        // its own, so the parser must carry its whole state from one feed() to the next.
        EXPECT_EQ(parse(c.text, c.quote), c.expected);
        // Pieces of any size give the same records.
        EXPECT_EQ(parse(c.text, c.quote, 1), c.expected);
        EXPECT_EQ(parse(c.text, c.quote, 3), c.expected);
    }
}

// End is the offset in the whole text just past the record's line feed: "ab,c\n" ends at 5. The
// last record has no line feed, so it ends at the text's size, and the one before it one byte
// earlier.
TEST(DelimitedTextParser, RecordsEndAtTheirLineFeedAndARecordTooLongIsMarked)
{
    std::vector<qint64> ends;
    std::vector<bool> overlong;
    vx::DelimitedTextParser parser('@', [&](const vx::DelimitedRecord& r) {
        ends.push_back(r.End);
        overlong.push_back(r.Overlong);
    });
    // The middle record is five bytes over the limit. It must still be handed over, only marked,
    // and the mark must not pass to the "d" after it.
    const std::string text = "ab,c\n" + std::string(std::size_t(vx::kMaxTextRecordBytes) + 5, 'x') + "\nd";
    parser.feed(text.data(), qsizetype(text.size()));
    parser.finish();
    EXPECT_EQ(ends, (std::vector<qint64>{5, qint64(text.size()) - 1, qint64(text.size())}));
    EXPECT_EQ(overlong, (std::vector<bool>{false, true, false}));
}

// A description of 43 bytes: a code, three amounts, a count, a name of 5 bytes and a date.
std::unique_ptr<data_descr_type> testDescription()
{
    struct Item {
        std::uint16_t Pos, Len;
        std::uint8_t Type;
        const char* Caption;
    };
    // Positions count from 1 and the items join without gaps: 1+6=7, 7+24=31, 31+4=35, 35+5=40,
    // and the date fills 40 to 43. The 24 bytes are three amounts of 8, so the description has
    // 1+3+1+1+1 = 7 slots for fields.
    const Item items[] = {{1, 6, ditZTEXT, "~Kodas"}, {7, 24, 12, "Su~mos"},      {31, 4, ditINT32, "Kiekis"},
                          {35, 5, ditTEXT, "Vardas"}, {40, 4, ditDATE, "Data"}};
    auto d = std::make_unique<data_descr_type>();
    std::memset(d.get(), 0, sizeof *d);
    d->Fixed.DB = dbNONE;
    d->Fixed.NItems = std::size(items);
    for (std::size_t i = 0; i < std::size(items); ++i) {
        data_item_type& it = d->Items[i];
        it.Pos = items[i].Pos;
        it.Len = items[i].Len;
        it.Type = items[i].Type;
        // The name is stored with its length in the first byte and no ending zero: "~Kodas" gives
        // 6 and then its six characters. The refusals expected below show captions without the
        // tilde.
        it.Name[0] = std::uint8_t(std::strlen(items[i].Caption));
        std::memcpy(it.Name + 1, items[i].Caption, it.Name[0]);
    }
    return d;
}

constexpr int kTestRecordLength = 43;

// The same layout as testDescription(), as a struct. It must be packed: Sums belongs at offset 6,
// where ordinary alignment would move it to 8. Pad lies past the described record and serves as
// the guard.
struct TestRecord {
    char Code[6];
    int64_t Sums[3];
    int32_t Count;
    char Name[5];
    int32_t Date;
    char Pad[2];
} __attribute__((packed));
static_assert(sizeof(TestRecord) == kTestRecordLength + 2);

class DelimitedFieldMap : public vxtest::RunCompanyTest {
protected:
    // The one record of aLine laid onto the test description (with two guard bytes after it).
    TestRecord fill(const std::string& aLine)
    {
        TestRecord r;
        // The filler is neither zero nor a likely value, so a zero found later was written by the
        // map, and a changed Pad shows a write past the record.
        std::memset(&r, 0x5A, sizeof r);
        vx::DelimitedTextParser parser('@', [&](const vx::DelimitedRecord& aRecord) { map.fill(aRecord, &r); });
        parser.feed(aLine.data(), qsizetype(aLine.size()));
        parser.finish();
        return r;
    }
    // The error number and message of a refused line, or an empty string when it is accepted. An
    // exception of another type is not caught here and fails the test.
    QString refusal(const std::string& aLine)
    {
        try {
            fill(aLine);
        } catch (const EVexadorException& e) {
            return QString::number(e.ErrorCode()) + u' ' + e.message();
        }
        return {};
    }
    // Must stay declared before map, which is built from *descr; members are made in the order of
    // their declaration.
    std::unique_ptr<data_descr_type> descr = testDescription();
    vx::DelimitedFieldMap map{*descr, kTestRecordLength, 1};
};

TEST_F(DelimitedFieldMap, FieldsTakeTheirItemsInOrderAndTheRestStaysZero)
{
    // Six fields for seven slots: the quoted "1,50" is one field with a decimal comma, stored as
    // 15000, so amounts are held in ten-thousandths. The empty field still uses up Sums[1], which
    // is why -2 lands in Sums[2].
    const TestRecord r = fill("AB12,@1,50@,,-2,7,Jonas\n");
    EXPECT_EQ(std::string(r.Code, 4), "AB12");
    EXPECT_EQ(r.Code[4], 0);
    EXPECT_EQ(r.Sums[0], 15000);
    EXPECT_EQ(r.Sums[1], 0) << "an empty field leaves its value zero";
    EXPECT_EQ(r.Sums[2], -20000);
    EXPECT_EQ(r.Count, 7) << "the field after the array's three goes to the next item";
    EXPECT_EQ(std::string(r.Name, 5), "Jonas") << "a text item of 5 takes a text of 5";
    EXPECT_EQ(r.Date, 0) << "no field for it";
    EXPECT_EQ(r.Pad[0], 0x5A) << "nothing past the record";
    EXPECT_EQ(r.Pad[1], 0x5A);
}

TEST_F(DelimitedFieldMap, RefusesWhatDoesNotFitWithItsNumberedMessage)
{
    struct Case {
        const char* name;
        const char* line;
        const char* refusal;
    };
    // The first line has eight fields, and the eighth is refused although it is empty. The code
    // item has 6 bytes but keeps one for its ending zero, so it takes 5 characters, while the name
    // item, also limited to 5, fills all its bytes.
    const Case cases[] = {
        {"one field more than the slots", "A,1,2,3,4,Vard,,\n", "1105 Laukų turi būti ne daugiau nei 7."},
        {"an amount in an array item", "AB,1,x2\n",
         "1086 Neteisingas pinigų formatas: Kodas AB, Laukas <Sumos>: x2."},
        {"a text longer than its item", "A,,,,,Jonass\n",
         "1105 Laukas <Vardas> turi būti ne daugiau nei 5 simboliai."},
        {"a text longer than a zero-ended item", "ABCDEF\n",
         "1105 Laukas <Kodas> turi būti ne daugiau nei 5 simboliai."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.line), QString::fromUtf8(c.refusal));
    }
    EXPECT_EQ(refusal("A,1,2,3,4,Vard,20240105\n"), QString()) << "seven fields are accepted";
}

TEST_F(DelimitedFieldMap, ADescriptionReachingPastTheRecordIsRefusedBeforeAnyField)
{
    // With a length of 42 the date, which ends at byte 43, no longer fits, and the constructor
    // itself must throw.
    EXPECT_THROW(vx::DelimitedFieldMap(*descr, kTestRecordLength - 1, 1), vx::AssertionFailure);
}

// Random bytes over the separators, the quote and blanks: every input gives records, each
// either laid onto the description or refused with a numbered message, and nothing is written
// outside the record.
TEST_F(DelimitedFieldMap, RandomBytesGiveRecordsOrANumberedRefusal)
{
    // The fixed seed makes every run repeatable, so the run number in the trace is enough to find
    // a failing text again.
    std::mt19937 random(20240615);
    // A plain array without an ending zero, so sizeof is the number of choices. The comma stands
    // in it twice and is drawn twice as often.
    const char alphabet[] = {',', '\n', '\r', '@', ' ', '\t', '1', '9', '-', ',', 'a', 'Z', '\0', '\xe0', '\x7f'};
    int records = 0, refused = 0;
    for (int run = 0; run < 3000; ++run) {
        SCOPED_TRACE(run);
        std::string text(std::size_t(random() % 200), ' ');
        for (char& c : text)
            c = random() % 4 == 0 ? char(random() % 256) : alphabet[random() % sizeof alphabet];
        TestRecord r;
        std::memset(&r, 0x5A, sizeof r);
        vx::DelimitedTextParser parser(run % 3 == 0 ? '\0' : '@', [&](const vx::DelimitedRecord& aRecord) {
            ++records;
            // Caught inside the callback, so a refused record does not stop the parser and the
            // rest of the text is still read.
            try {
                map.fill(aRecord, &r);
            } catch (const EVexadorException& e) {
                ++refused;
                EXPECT_GT(e.ErrorCode(), 0);
                EXPECT_FALSE(e.message().isEmpty());
            }
        });
        parser.feed(text.data(), qsizetype(text.size()));
        parser.finish();
        ASSERT_EQ(r.Pad[0], 0x5A);
        ASSERT_EQ(r.Pad[1], 0x5A);
    }
    // These bounds keep the test from passing idly: there must be more than one record a run on
    // average, some refused and some accepted.
    EXPECT_GT(records, 3000);
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, records);
}

}  // namespace import_text_test
