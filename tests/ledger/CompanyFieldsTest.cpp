// The byte maps of the company settings pages: fixture records at the pages' offsets,
// shown and read back byte for byte, and the conversions the pages' rules name.
#include "ledger/CompanyFields.h"

#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

#include <QDate>
#include <cstring>
#include <map>
#include <random>
#include <tuple>

using namespace vx::company;

namespace {

// A record set whose every byte is noise except the fields a page's fixture sets, so that
// a round trip proves the page touches nothing else.
class Fixture {
public:
    // The seed fixes the noise, so a failure repeats from run to run, and tests with different
    // seeds work on different bytes.
    explicit Fixture(unsigned seed)
    {
        std::mt19937 random(seed);
        for (int i = 0; i < RecCount; ++i) {
            QByteArray& r = set[size_t(i)];
            r.resize(sizeOf(Rec(i)));
            for (char& c : r)
                c = char(random() & 0xFF);
        }
    }
    // Copies exactly the bytes given; the caller keeps at plus their length inside the record.
    void raw(Rec rec, int at, const QByteArray& bytes)
    {
        std::memcpy(set[size_t(rec)].data() + at, bytes.constData(), size_t(bytes.size()));
    }
    void byte(Rec rec, int at, uint8_t v) { set[size_t(rec)][at] = char(v); }
    // A NUL-filled field of aSize bytes.
    void fixed(Rec rec, int at, int aSize, const QByteArray& text) { raw(rec, at, text.leftJustified(aSize, '\0')); }
    void code(Rec rec, int at, const QByteArray& text) { fixed(rec, at, 10, text); }
    // A counted text is a length byte followed by aMax bytes padded with NUL, so it takes aMax + 1
    // bytes: the company name at 18 with 40 places ends at 58, and the next field starts at 59.
    void counted(Rec rec, int at, int aMax, const QByteArray& text)
    {
        raw(rec, at, char(text.size()) + text.leftJustified(aMax, '\0'));
    }

    RecordSet set;
};

// One value a page must show. Row and col stay -1 for a control that is not a grid; they pick the
// cell when one control name covers several fields.
struct Expected {
    const char* control;
    QVariant value;
    int row = -1;
    int col = -1;
};

// The lists behind the currency and tax boxes. The empty first tax stands for no tax, and a text
// outside its list cannot be written, so fixtures use these codes or blank the field.
PageLists lists()
{
    PageLists l;
    l.Currencies = {QStringLiteral("USD"), QStringLiteral("LTL"), QStringLiteral("EUR")};
    l.Taxes = {QString(), QStringLiteral("PVM21"), QStringLiteral("PVM9")};
    return l;
}

// Position of a control's field on its page, which is also its position in the values of readPage
// and writePage. With a negative row the first field of that name is taken and col is ignored; -1
// means there is none.
int indexOf(CompanyPage p, const char* control, int row, int col)
{
    const std::span<const Field> fields = pageFields(p);
    for (size_t i = 0; i < fields.size(); ++i)
        if (std::strcmp(fields[i].Control, control) == 0 && (row < 0 || (fields[i].Row == row && fields[i].Col == col)))
            return int(i);
    return -1;
}

// Shows the fixture, checks the shown values named, reads the values back into the
// fixture's copy and compares every byte.
void roundTrip(CompanyPage p, const Fixture& f, const std::vector<Expected>& expected)
{
    // The fixture must hold each field in the form the page itself would write. Noise left in a
    // field that is tidied on saving, such as a text with bytes after its end, would come back
    // changed and fail the comparison.
    const QVariantList shown = readPage(p, f.set, lists());
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.control);
        const int i = indexOf(p, e.control, e.row, e.col);
        ASSERT_GE(i, 0);
        EXPECT_EQ(shown[i], e.value) << shown[i].toString().toStdString();
    }
    // Starts as a copy, so bytes the page does not own must simply survive the write.
    RecordSet back = f.set;
    writePage(p, shown, back, lists());
    for (int i = 0; i < RecCount; ++i) {
        SCOPED_TRACE(keyWordOf(Rec(i)));
        const QByteArray& a = f.set[size_t(i)];
        const QByteArray& b = back[size_t(i)];
        ASSERT_EQ(a.size(), b.size());
        for (qsizetype at = 0; at < a.size(); ++at)
            ASSERT_EQ(uint8_t(a[at]), uint8_t(b[at])) << "byte " << at;
    }
}

// Noise in the variables' value bytes reads as amounts beyond any picture: tests that are
// about other fields give them empty cells.
QVariantList writableWages(QVariantList values)
{
    // An empty cell is accepted as zero, so the page can be saved whatever the noise was.
    for (size_t i = 0; i < pageFields(cpWages).size(); ++i)
        if (pageFields(cpWages)[i].Type == Kind::Money6)
            values[qsizetype(i)] = QString();
    return values;
}

// An amount in cents as the six-byte field stores it. Money counts ten-thousandths, hence the
// factor 100: 12345 cents become 1234500, which is 123,45.
QByteArray money6(int64_t cents)
{
    QByteArray b(6, '\0');
    Money2Money6(cents * 100, std::span<unsigned char, 6>(reinterpret_cast<unsigned char*>(b.data()), 6));
    return b;
}

// The four bytes as this machine keeps them in memory.
QByteArray int32Bytes(int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

}  // namespace

TEST(CompanyFields, GeneralPagesRoundTrip)
{
    Fixture f(1);
    f.counted(Rec::Company, 18, 40, String2Kbl(QStringLiteral("UAB Ąžuolas")));
    // Clears the three address lines at 59, 100 and 141, 41 bytes each. Two are filled next, and
    // the third stays empty so that the location shows just two lines.
    f.raw(Rec::Company, 59, QByteArray(123, '\0'));
    f.counted(Rec::Company, 59, 40, String2Kbl(QStringLiteral("Gatvė 1")));
    f.counted(Rec::Company, 100, 40, "Vilnius");
    // A packed telephone: 0xFF, then pairs " 1", "23", "45", "67", "89".
    f.fixed(Rec::Company, 182, 10, QByteArray("\xFF\xF1\x23\x45\x67\x89"));
    f.fixed(Rec::Company, 192, 10, QByteArray());
    f.fixed(Rec::Company, 202, 14, "Lietuva");
    f.fixed(Rec::Company, 216, 8, "123");
    f.fixed(Rec::Company, 224, 4, "456");
    // The telephone picture belongs to another record than the telephone: the name page needs
    // both, and noise here would garble the number shown.
    f.counted(Rec::Pictures, 18, 31, "(#-##) ### ###");
    std::vector<Expected> name = {
        {"ts0_eName", QStringLiteral("UAB Ąžuolas")},
        {"ts0_mLocation", QStringLiteral("Gatvė 1\nVilnius")},
        {"ts0_ePhone", QStringLiteral("(1-23) 456 789")},
        {"ts0_eFax", QString()},
        {"ts0_eCountry", QStringLiteral("Lietuva")},
        {"ts0_eID1", QStringLiteral("123")},
        {"ts0_eID2", QStringLiteral("456")},
    };
    roundTrip(cpName, f, name);

    // Four names in slots of 64 bytes from 18 on; row 1 is the second slot, at 82, and the names
    // stand in column 1.
    f.counted(Rec::Manager, 18, 63, "Jonas");
    f.counted(Rec::Manager, 82, 63, "Ona");
    f.counted(Rec::Manager, 146, 63, "");
    f.counted(Rec::Manager, 210, 63, "Petras");
    roundTrip(cpManagers, f, {{"ts1_vlManagers", QStringLiteral("Ona"), 1, 1}, {"ts1_vlManagers", QStringLiteral("Petras"), 3, 1}});

    f.counted(Rec::Pictures, 50, 8, "YY.MM.DD");
    f.counted(Rec::Pictures, 72, 12, "##########,-");
    f.counted(Rec::Pictures, 85, 12, "-#########,-");
    // A two-byte number with the low byte first: 0x50 is 80.
    f.raw(Rec::Start, 18, QByteArray("\x50\x00", 2));
    roundTrip(cpFormat, f, {{"ts300_eDate", QStringLiteral("YY.MM.DD")}, {"ts300_eYear", QStringLiteral("80")}});

    for (int i = 0; i < 10; ++i)
        f.code(Rec::Accounts, 18 + 10 * i, QByteArray::number(2710 + i));
    // The controls are numbered 1 to 9 and then 0, so elAcct1 shows the first code and elAcct0 the
    // tenth.
    roundTrip(cpSpecial, f, {{"ts301_elAcct1", QStringLiteral("2710")}, {"ts301_elAcct0", QStringLiteral("2719")}});

    f.byte(Rec::Authorize, 22, 'T');
    roundTrip(cpAuthorize, f, {{"ts313_rgRepeatedAcct", 1}});
}

TEST(CompanyFields, MoneyAndTradeDocumentPagesRoundTrip)
{
    Fixture f(2);
    f.code(Rec::MP, 18, "FIRMA");
    f.code(Rec::MP, 28, "MN");
    f.code(Rec::MP, 38, "2710");
    f.code(Rec::MP2, 105, "6110");
    f.counted(Rec::MP2, 98, 6, "SEPA");
    f.counted(Rec::MP2, 18, 79, "/srv/banko/isiuntimai.txt");
    f.byte(Rec::MP2, 115, 'N');
    roundTrip(cpMP, f, {{"ts302_cbBank", QStringLiteral("SEPA")}, {"ts302_rgLeftPadBlanks", 0}});
    // Only read, not sent through roundTrip, because the byte would not come back as it was.
    f.byte(Rec::MP2, 115, 0);  // an empty byte pads like 'T', but is written back as 'T'
    EXPECT_EQ(readField(*findField(cpMP, QStringLiteral("ts302_rgLeftPadBlanks")), f.set, lists()), QVariant(1));

    f.code(Rec::CashOrd, 18, "FIRMA");
    f.code(Rec::CashOrd, 28, "KI");
    f.code(Rec::CashOrd, 38, "2711");
    roundTrip(cpCashOrd, f, {{"ts303_elCtrlAcct", QStringLiteral("2711")}});

    f.code(Rec::Receipt, 18, "FIRMA");
    f.code(Rec::Receipt, 28, "KP");
    f.code(Rec::Receipt, 145, "KV");
    f.code(Rec::Receipt, 38, "2711");
    f.counted(Rec::Receipt, 49, 47, "Buhaltere");
    f.counted(Rec::Receipt, 97, 47, "Kasininke");
    roundTrip(cpReceipt, f, {{"ts304_elVoucherJournal", QStringLiteral("KV")}, {"ts304_vlNames", QStringLiteral("Kasininke"), 1, 1}});

    f.code(Rec::Invoice, 18, "FIRMA");
    f.counted(Rec::Invoice, 28, 3, "EUR");
    // Byte 32 is the marker of the store code behind it. With 0 here the store would be shown
    // empty and written back so, and the comparison would fail; 58 is the marker of the price
    // choice in the same way.
    f.byte(Rec::Invoice, 32, 7);
    f.code(Rec::Invoice, 33, "S1");
    f.byte(Rec::Invoice, 43, 7);
    f.fixed(Rec::Invoice, 44, 14, "");
    f.byte(Rec::Invoice, 58, 7);
    f.byte(Rec::Invoice, 59, 1);
    f.byte(Rec::Invoice, 60, 7);
    f.raw(Rec::Invoice, 61, "TNT");
    f.code(Rec::Invoice, 72, "PR");
    f.code(Rec::Invoice, 82, "2410");
    f.code(Rec::Invoice, 92, "5000");
    f.code(Rec::Invoice, 102, "4492");
    f.byte(Rec::Invoice, 113, 'P');
    f.byte(Rec::Invoice, 151, 'N');
    f.byte(Rec::Invoice, 153, 'T');
    f.byte(Rec::Invoice, 156, 'N');
    f.raw(Rec::Invoice, 157, "T");
    f.raw(Rec::Invoice, 159, "TN");
    // Must be one of the taxes in lists(), or the page could not be written back.
    f.code(Rec::Invoice, 161, "PVM21");
    f.byte(Rec::Invoice, 171, 'T');
    f.code(Rec::Invoice, 172, "2710");
    f.byte(Rec::Invoice, 182, 'N');
    f.code(Rec::Invoice, 183, "5001");
    f.byte(Rec::Invoice, 196, 'T');
    roundTrip(cpInvoice, f,
              {{"ts305_cbCurrency", QStringLiteral("EUR")},
               {"ts305_elStore", QStringLiteral("S1")},
               {"ts305_cbSearch", QStringLiteral("''")},
               {"ts305_rgLastPrice", 1},
               {"ts305_rgAnyStore", 1},
               {"ts305_rgNullQty", 0},
               {"ts305_rgSort", 2},
               {"ts305_cbTermToPrint", 1},
               {"ts305_rgMoveDuplicate", 1},
               {"ts305_cbTax", QStringLiteral("PVM21")},
               {"ts305_rgAnonymous", 1}});

    f.code(Rec::Purchase, 18, "FIRMA");
    // The currency has to be in the list for the same reason: an unknown one is replaced on
    // saving.
    f.counted(Rec::Purchase, 28, 3, "USD");
    f.code(Rec::Purchase, 32, "PI");
    f.code(Rec::Purchase, 42, "4430");
    f.code(Rec::Purchase, 52, "2440");
    f.byte(Rec::Purchase, 62, 7);
    f.byte(Rec::Purchase, 64, 'T');
    f.byte(Rec::Purchase, 69, 'N');
    // Ten NULs match the empty first item of the tax list and are shown as an empty text.
    f.code(Rec::Purchase, 72, "");
    f.code(Rec::Purchase, 83, "6000");
    f.byte(Rec::Purchase, 95, 'T');
    roundTrip(cpPurchase, f,
              {{"ts307_cbCurrency", QStringLiteral("USD")}, {"ts307_rgRetNegQty", 1}, {"ts307_cbTax", QString()},
               {"ts307_rzrgRegDate", 1}});

    f.byte(Rec::Product, 23, 'L');
    f.byte(Rec::Product, 19, 0x12 | 0x40);
    f.byte(Rec::Product, 24, 3);
    f.byte(Rec::Product, 18, 4);
    f.byte(Rec::Product, 26, 0);
    f.byte(Rec::Product, 25, 'T');
    f.code(Rec::Product, 30, "AT");
    f.code(Rec::Product, 40, "6000");
    // A page can draw on several records, so bytes of the invoice and purchase records are
    // prepared for the stock page too, after those records' own pages have been checked.
    f.byte(Rec::Invoice, 150, 'N');
    f.byte(Rec::Purchase, 94, 'T');
    f.byte(Rec::Invoice, 195, 'N');
    roundTrip(cpStock, f,
              {{"ts308_rgMethod", 1}, {"ts308_RzcbYes", 1}, {"ts308_RzcbYes2", 1}, {"ts308_eMeassure", QStringLiteral("3")},
               {"ts308_eSalePrice", QStringLiteral("0")}, {"ts308_rbPacking", 1}});
}

TEST(CompanyFields, AssetDebtAndPayrollPagesRoundTrip)
{
    Fixture f(3);
    f.code(Rec::FA, 18, "IT");
    f.byte(Rec::FA, 28, 1);
    // The date is the number yyyymmdd in four bytes, so 20270315 is shown as 15 March 2027.
    f.raw(Rec::FA2, 18, int32Bytes(20270315));
    f.counted(Rec::FA2, 22, 15, "V-15");
    // A row of the board takes 96 bytes, 32 for the title and 64 for the name, so the title of row
    // 2 stands at 38 + 192 = 230.
    for (int r = 0; r < 3; ++r) {
        f.counted(Rec::FA2, 38 + 96 * r, 31, "Pirmininkas" + QByteArray::number(r));
        f.counted(Rec::FA2, 70 + 96 * r, 63, String2Kbl(QStringLiteral("Vardas Pavardė")) + QByteArray::number(r));
    }
    roundTrip(cpFA, f,
              {{"ts309_trgPeriodic", 1}, {"ts309_imOrderDate", QDate(2027, 3, 15)},
               {"ts309_esgBoard", QStringLiteral("Pirmininkas2"), 2, 0}});

    f.byte(Rec::CrMode, 18, 2);  // stored mixed mode still shows as its item
    // This choice is stored the other way round from most: 'N' is item 1.
    f.byte(Rec::Credit, 18, 'N');
    f.byte(Rec::Credit, 19, 'T');
    f.byte(Rec::Credit, 100, 'T');
    // Journal and transaction codes alternate in ten-byte fields: pair 1 stands at 20 and 30, pair
    // 4 at 80 and 90. The fourth journal is the one shown as elDBJrn2.
    for (int k = 1; k <= 4; ++k) {
        f.code(Rec::Credit, 20 * k, "J" + QByteArray::number(k));
        f.code(Rec::Credit, 20 * k + 10, "ST" + QByteArray::number(k));
    }
    roundTrip(cpDebts, f,
              {{"ts310_rgDrCr", 2}, {"ts310_rgSeparate", 1}, {"ts310_rgCurrency", 1}, {"ts310_elDBJrn2", QStringLiteral("J4")},
               {"ts310_elCRtrn1", QStringLiteral("ST1")}});

    for (int i = 0; i < 4; ++i)
        f.code(Rec::OnAcct, 18 + 10 * i, "A" + QByteArray::number(i));
    roundTrip(cpOnAcct, f, {{"ts311_elDBTrn", QStringLiteral("A3")}});

    f.byte(Rec::Wages, 28, 15);
    // One byte holds two fields: the high bit is the signature choice and the low part the day.
    f.byte(Rec::Wages, 29, 0x80 | 5);  // pay day 5, signatures on
    f.code(Rec::Wages, 70, "DU");
    f.code(Rec::Wages, 90, "4480");
    f.code(Rec::Wages, 80, "2440");
    // A variable takes 83 bytes: 11 for the name, 6 for the amount and 66 for the note. Amounts
    // are multiples of 123,45, so row 2 shows 246,90 and row 0 is zero.
    for (int v = 0; v < 5; ++v) {
        f.counted(Rec::Wages, 121 + 83 * v, 10, "KINT" + QByteArray::number(v));
        f.raw(Rec::Wages, 132 + 83 * v, money6(v * 12345));
        f.counted(Rec::Wages, 138 + 83 * v, 65, "pastaba");
    }
    f.byte(Rec::Wages, 824, 'd');
    // The marker 7 makes the number of copies in the next byte count; without it the default would
    // be shown instead of 2.
    f.byte(Rec::Wages, 67, 7);
    f.byte(Rec::Wages, 68, 2);
    f.byte(Rec::Wages, 69, 1);
    // The two total boxes share this byte. It must come back as 0xF2 whole, so bits that belong to
    // neither box have to be kept.
    f.byte(Rec::Wages2, 212, 0xF2);
    // Fills one column heading of 36 bytes: a ten-byte group code and two counted names of 13
    // bytes each.
    auto column = [&f](Rec rec, int at, const QByteArray& group) {
        f.code(rec, at, group);
        f.counted(rec, at + 10, 12, group + " 1");
        f.counted(rec, at + 23, 12, group + " 2");
    };
    for (int g = 1; g <= 4; ++g)
        column(Rec::Wages2, 18 + 36 * (g - 1), "W" + QByteArray::number(g));
    for (int c = 1; c <= 3; ++c)
        column(Rec::Wages, 716 + 36 * (c - 1), "C" + QByteArray::number(c));
    // Deductions live in Wages3, but saving also copies 1 to 4 and 10 into the Wages record. Both
    // places must hold the same text here, or the copy would change bytes and the round trip would
    // fail.
    for (int d : {1, 2, 3, 4, 5, 6, 7, 10}) {
        column(Rec::Wages3, 18 + 36 * (d - 1), "D" + QByteArray::number(d));
        if (d <= 4)
            column(Rec::Wages, 536 + 36 * (d - 1), "D" + QByteArray::number(d));
        // Deduction 10 takes the slot right after the fourth: 536 + 36 * 4 = 680.
        if (d == 10)
            column(Rec::Wages, 680, "D10");
    }
    for (int i = 0; i < 5; ++i)
        f.code(Rec::Wages2, 162 + 10 * i, "SD" + QByteArray::number(i));
    // The expected values take samples from the groups above; fields not named are still covered
    // by the byte comparison in roundTrip.
    roundTrip(cpWages, f,
              {{"ts312_niAdvanceDay", QStringLiteral("15")},
               {"ts312_niPayDay", QStringLiteral("5")},
               {"ts312_rgSignatures", 1},
               {"ts312_sgVariables", QString(), 0, 1},  // zero shows as an empty cell
               {"ts312_sgVariables", QStringLiteral("KINT2"), 2, 0},
               {"ts312_sgVariables", Money2Text(24690 * 100), 2, 1},
               {"ts312_rgSortBy", 1},
               {"ts312_niPayListTimes", QStringLiteral("2")},
               {"ts312_cbAddLineAdvance", 1},
               {"ts312_cbAddLinePayRoll", 0},
               {"ts312_cbTotalToPay", 0},
               {"ts312_cbTotalOwner", 1},
               {"ts312_eWage1Name2", QStringLiteral("W1 2")},
               {"ts312_elComp2Group", QStringLiteral("C2")},
               {"ts312_eDedu10Name1", QStringLiteral("D10 1")},
               {"ts312_elAddTax5", QStringLiteral("SD4")}});
}

TEST(CompanyFields, MarkedFieldsShowTheirDefaultsAndAreWrittenWithTheirMarker)
{
    Fixture f(4);
    // The markers at 32, 58 and 67 are cleared while the fields behind them hold real values, S1,
    // 1 and 4. Reading must ignore those values and give an empty store, item 0 and 3 copies.
    f.byte(Rec::Invoice, 32, 0);
    f.code(Rec::Invoice, 33, "S1");
    f.byte(Rec::Invoice, 58, 0);
    f.byte(Rec::Invoice, 59, 1);
    f.byte(Rec::Wages, 67, 0);
    f.byte(Rec::Wages, 68, 4);
    const Field& store = *findField(cpInvoice, QStringLiteral("ts305_elStore"));
    const Field& price = *findField(cpInvoice, QStringLiteral("ts305_rgLastPrice"));
    const Field& copies = *findField(cpWages, QStringLiteral("ts312_niPayListTimes"));
    EXPECT_EQ(readField(store, f.set, lists()), QVariant(QString()));
    EXPECT_EQ(readField(price, f.set, lists()), QVariant(0));
    EXPECT_EQ(readField(copies, f.set, lists()), QVariant(QStringLiteral("3")));

    QVariantList values = readPage(cpInvoice, f.set, lists());
    // A record of the old layout has no currency of the list: it reads as "LTL".
    f.counted(Rec::Invoice, 28, 3, "GBP");
    // Read again because the currency in the fixture has changed since the first reading.
    values = readPage(cpInvoice, f.set, lists());
    // The tax field is noise and would be refused as not in the list, so it is emptied before the
    // write.
    values[indexOf(cpInvoice, "ts305_cbTax", -1, -1)] = QString();
    RecordSet back = f.set;
    writePage(cpInvoice, values, back, lists());
    // Saving sets the marker to 7, and from then on the stored value counts, not the default.
    EXPECT_EQ(vx::byteAt(back[size_t(Rec::Invoice)], 32), 7);
    EXPECT_EQ(vx::byteAt(back[size_t(Rec::Invoice)], 58), 7);
    EXPECT_EQ(vx::byteAt(back[size_t(Rec::Invoice)], 60), 7);
    EXPECT_EQ(vx::countedTextAt(back[size_t(Rec::Invoice)], 28, 3), QByteArray("LTL"));
    // The store was shown empty, so saving replaces the ignored S1 with NULs; marker and value are
    // written together.
    EXPECT_EQ(back[size_t(Rec::Invoice)].mid(33, 10), QByteArray(10, '\0'));

    // Days 10 and 1 lie within 1 to 31; noise in these two bytes could make the page unwritable.
    f.byte(Rec::Wages, 28, 10);
    f.byte(Rec::Wages, 29, 1);
    QVariantList wages = writableWages(readPage(cpWages, f.set, lists()));
    const int at = indexOf(cpWages, "ts312_niPayListTimes", -1, -1);
    // A text that is not a number does not stop the save here: "x" is stored as the default 3.
    for (const auto& [text, stored] : std::vector<std::pair<QString, int>>{{QStringLiteral("3"), 3}, {QStringLiteral("x"), 3}, {QStringLiteral("1"), 1}}) {
        SCOPED_TRACE(text.toStdString());
        // A fresh copy for each text, so that no result rests on the one before.
        RecordSet w = f.set;
        wages[at] = text;
        writePage(cpWages, wages, w, lists());
        EXPECT_EQ(vx::byteAt(w[size_t(Rec::Wages)], 67), 7);
        EXPECT_EQ(vx::byteAt(w[size_t(Rec::Wages)], 68), stored);
    }
}

TEST(CompanyFields, ChoicesStoreExactlyTheirLetters)
{
    Fixture f(5);
    // One row checks both directions: the stored byte must be shown as item shown, and choosing
    // item chosen must store the byte written. Item -1 means that nothing is selected.
    struct Case {
        CompanyPage page;
        const char* control;
        Rec rec;
        int at;
        uint8_t stored;
        int shown;
        int chosen;
        uint8_t written;
    };
    // The odd stored bytes matter most: 'x' or 'Q' falls back to item 0, while 'Z' for the sort
    // order and 7 for the periodic choice select nothing. Choices are stored as letters in some
    // fields and as plain numbers in others, such as ts310_rgDrCr.
    const Case cases[] = {
        {cpInvoice, "ts305_rgMoveDuplicate", Rec::Invoice, 159, 'x', 0, 1, 'T'},
        {cpInvoice, "ts305_rgMoveDuplicate", Rec::Invoice, 159, 'T', 1, 0, 'N'},
        {cpInvoice, "ts305_cbTermToClose", Rec::Invoice, 156, 0, 0, 1, 'T'},
        {cpDebts, "ts310_rgSeparate", Rec::Credit, 18, 'N', 1, 0, 'T'},
        {cpDebts, "ts310_rgSeparate", Rec::Credit, 18, 'x', 0, 1, 'N'},
        {cpDebts, "ts310_rgDrCr", Rec::CrMode, 18, 1, 1, 0, 0},
        {cpInvoice, "ts305_rgSort", Rec::Invoice, 113, 'Q', 0, 1, 'S'},
        {cpStock, "ts308_rgMethod", Rec::Product, 23, '-', 2, 0, 'F'},
        {cpFA, "ts309_trgPeriodic", Rec::FA, 28, 7, -1, -1, 7},  // no item: the byte stays
        {cpWages, "ts312_rgSortBy", Rec::Wages, 824, 'Z', -1, 4, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " stored " + std::to_string(c.stored));
        f.byte(c.rec, c.at, c.stored);
        const Field& field = *findField(c.page, QLatin1String(c.control));
        EXPECT_EQ(readField(field, f.set, lists()), QVariant(c.shown));
        RecordSet w = f.set;
        QVariantList values = readPage(c.page, f.set, lists());
        // Values that other noise of the fixture makes unwritable are not what this checks.
        for (size_t i = 0; i < pageFields(c.page).size(); ++i) {
            // Kinds that check their text get one that passes: 1 for numbers, EUR for the
            // currency, empty for the tax.
            const Kind k = pageFields(c.page)[i].Type;
            if (k == Kind::Number || k == Kind::PayDay)
                values[qsizetype(i)] = QStringLiteral("1");
            else if (k == Kind::Copies || k == Kind::Money6 || k == Kind::Decimals)
                values[qsizetype(i)] = QStringLiteral("1");
            else if (k == Kind::Currency)
                values[qsizetype(i)] = QStringLiteral("EUR");
            else if (k == Kind::Tax)
                values[qsizetype(i)] = QString();
        }
        // Set after the loop, so that the neutral values cannot overwrite the choice under test.
        values[indexOf(c.page, c.control, -1, -1)] = c.chosen;
        writePage(c.page, values, w, lists());
        EXPECT_EQ(vx::byteAt(w[size_t(c.rec)], c.at), c.written);
    }
}

TEST(CompanyFields, AddLineByteReadsFlagsAsBits)
{
    Fixture f(6);
    const Field& advance = *findField(cpWages, QStringLiteral("ts312_cbAddLineAdvance"));
    const Field& pay = *findField(cpWages, QStringLiteral("ts312_cbAddLinePayRoll"));
    // Old records hold a letter here and newer values hold bits, 1 for the advance and 2 for the
    // pay sheets. The letters must be recognised before the bits are tested: 'N' is 0x4E, which
    // has bit 2 set and would otherwise tick the pay sheets.
    const std::pair<uint8_t, std::pair<int, int>> cases[] = {
        {'T', {0, 1}}, {'N', {0, 0}}, {0, {0, 0}}, {1, {1, 0}}, {2, {0, 1}}, {3, {1, 1}}};
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(int(stored));
        f.byte(Rec::Wages, 69, stored);
        EXPECT_EQ(readField(advance, f.set, lists()), QVariant(shown.first));
        EXPECT_EQ(readField(pay, f.set, lists()), QVariant(shown.second));
    }
    // A stored 'T' shows only the pay sheets ticked and is written back as 2.
    f.byte(Rec::Wages, 69, 'T');
    // The days are made valid, since the whole page is written next.
    f.byte(Rec::Wages, 28, 10);
    f.byte(Rec::Wages, 29, 1);
    QVariantList values = writableWages(readPage(cpWages, f.set, lists()));
    RecordSet w = f.set;
    writePage(cpWages, values, w, lists());
    EXPECT_EQ(vx::byteAt(w[size_t(Rec::Wages)], 69), 2);
}

TEST(CompanyFields, RefusedValuesLeaveTheRecordsAsTheyWere)
{
    Fixture f(7);
    f.byte(Rec::Wages, 28, 10);
    f.byte(Rec::Wages, 29, 1);
    QVariantList values = writableWages(readPage(cpWages, f.set, lists()));
    // A valid change in the first row. It makes the comparison below tell more: if fields were
    // stored one by one before the bad one was met, this name would already be in the record.
    values[indexOf(cpWages, "ts312_sgVariables", 0, 0)] = QStringLiteral("naujas");
    values[indexOf(cpWages, "ts312_sgVariables", 3, 1)] = QStringLiteral("12a");

    struct Case {
        CompanyPage page;
        const char* control;
        int row, col;
        QVariant value;
        int code;
        QString message;
    };
    const Case cases[] = {
        {cpWages, "ts312_sgVariables", 3, 1, QStringLiteral("12a"), 1086, QStringLiteral("Neteisingas pinigų formatas: 12a.")},
        {cpWages, "ts312_niPayDay", -1, -1, QStringLiteral("x"), 106, QStringLiteral("Neteisingas skaičius x.")},
        {cpWages, "ts312_niAdvanceDay", -1, -1, QStringLiteral("32"), 1017, QStringLiteral("Reikšmė 32 už intervalo [1, 31] ribų.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        QVariantList v = values;
        // Removes the bad amount set above, so that each case fails only by its own value; the
        // first case puts it back.
        v[indexOf(c.page, "ts312_sgVariables", 3, 1)] = QString();
        v[indexOf(c.page, c.control, c.row, c.col)] = c.value;
        RecordSet w = f.set;
        try {
            writePage(c.page, v, w, lists());
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            EXPECT_EQ(e.message(), c.message);
        }
        // Equal to the fixture, so not even the new variable name was stored.
        EXPECT_EQ(w, f.set);
    }

    // Currency and tax texts must be items of their lists.
    Fixture inv(8);
    // The tested field starts out valid, so the refusal comes from the text put in, not from
    // noise.
    inv.counted(Rec::Invoice, 28, 3, "EUR");
    QVariantList iv = readPage(cpInvoice, inv.set, lists());
    const std::tuple<const char*, QString, QString> listCases[] = {
        {"ts305_cbCurrency", QString(), QStringLiteral("<Valiuta> laukas turi būti užpildytas.")},
        {"ts305_cbTax", QStringLiteral("PVM5"), QStringLiteral("Mokesčiai \"PVM5\" ne vienas iš PVM21, PVM9.")},
    };
    for (const auto& [control, text, message] : listCases) {
        SCOPED_TRACE(control);
        QVariantList v = iv;
        // Emptied first for the currency case; in the tax case the next line sets it again, to
        // PVM5. The message names the real taxes only and leaves out the empty item.
        v[indexOf(cpInvoice, "ts305_cbTax", -1, -1)] = QString();
        v[indexOf(cpInvoice, control, -1, -1)] = text;
        RecordSet w = inv.set;
        try {
            writePage(cpInvoice, v, w, lists());
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.message(), message);
        }
        EXPECT_EQ(w, inv.set);
    }
}

// The picture has nine places; the field holds eighteen digits. A longer number is shown
// whole, and a page saved with the number as shown, or with another field changed, keeps
// the telephone's bytes.
TEST(CompanyFields, TelephonesLongerThanThePictureKeepEveryDigit)
{
    // packed is the field as stored, shorter ones padded with NUL by fixed(), and shown is the
    // text expected through the nine-place picture.
    struct Case {
        QByteArray packed;
        const char* shown;
    };
    // After 0xFF a byte holds two digits, and a half byte F is a blank. The digits fill the
    // picture from the right: F3 70 52 12 34 56 is 37052123456, whose last nine give (0-52) 123
    // 456 with 37 left over in front. In the plain text the blank takes a place like a digit,
    // hence (5- 2).
    const Case cases[] = {
        {QByteArray("\xFF\xF8\x52\x12\x34\x56", 6), "(8-52) 123 456"},
        {QByteArray("\xFF\xF3\x70\x52\x12\x34\x56", 7), "37 (0-52) 123 456"},
        {QByteArray("\xFF\x12\x34\x56\x78\x90\x12\x34\x56\x78", 10), "123456789 (0-12) 345 678"},
        {QByteArray("85 2123456"), "8 (5- 2) 123 456"},  // stored as plain text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Fixture f(21);
        f.counted(Rec::Pictures, 18, 31, "(#-##) ### ###");
        // The same bytes go into the telephone at 182 and the fax at 192, which lie side by side,
        // so one comparison of 20 bytes covers both.
        f.fixed(Rec::Company, 182, 10, c.packed);
        f.fixed(Rec::Company, 192, 10, c.packed);
        QVariantList values = readPage(cpName, f.set, lists());
        const int phone = indexOf(cpName, "ts0_ePhone", -1, -1);
        EXPECT_EQ(values[phone].toString(), QString::fromLatin1(c.shown));
        RecordSet w = f.set;
        writePage(cpName, values, w, lists());
        EXPECT_EQ(w[size_t(Rec::Company)].mid(182, 20), f.set[size_t(Rec::Company)].mid(182, 20));
        values[indexOf(cpName, "ts0_mLocation", -1, -1)] = QStringLiteral("Gedimino pr. 1\nVilnius");
        // Now another field has changed; the long number must survive that save as well.
        writePage(cpName, values, w, lists());
        EXPECT_EQ(w[size_t(Rec::Company)].mid(182, 20), f.set[size_t(Rec::Company)].mid(182, 20));
    }

    // A number typed with its country code is stored and shown with every digit.
    Fixture f(22);
    f.counted(Rec::Pictures, 18, 31, "(#-##) ### ###");
    QVariantList values = readPage(cpName, f.set, lists());
    values[indexOf(cpName, "ts0_ePhone", -1, -1)] = QStringLiteral("+370 5 212 3456");
    RecordSet w = f.set;
    writePage(cpName, values, w, lists());
    // The plus sign and the blanks are dropped. Eleven digits are an odd number, so a blank half
    // byte goes in front: F3 70 52 12 34 56, then NULs up to ten bytes.
    EXPECT_EQ(w[size_t(Rec::Company)].mid(182, 10), QByteArray("\xFF\xF3\x70\x52\x12\x34\x56\0\0\0", 10));
    EXPECT_EQ(readField(*findField(cpName, QStringLiteral("ts0_ePhone")), w, lists()),
              QVariant(QStringLiteral("37 (0-52) 123 456")));
}

// A customer without a telephone showed "( -  )" on the debt card, in the ageing report and
// on the printed invoice.
TEST(CompanyFields, RegressAnEmptyTelephoneShowsNoBarePicture)
{
    EXPECT_EQ(vx::phoneThroughPicture(QString(), QStringLiteral("(#-##) ### ###")), QString());
    EXPECT_EQ(vx::phoneThroughPicture(QStringLiteral("   "), QStringLiteral("(#-##) ### ###")), QString());
    // Blanks alone count as empty, but a single digit still brings up the picture, placed from the
    // right.
    EXPECT_EQ(vx::phoneThroughPicture(QStringLiteral("5"), QStringLiteral("(#-##)")), QStringLiteral("( - 5)"));
    // The same rule through the page: a field of ten NULs is an empty telephone.
    Fixture f(23);
    f.counted(Rec::Pictures, 18, 31, "(#-##) ### ###");
    f.fixed(Rec::Company, 182, 10, QByteArray(10, '\0'));
    const QVariantList values = readPage(cpName, f.set, lists());
    EXPECT_EQ(values[indexOf(cpName, "ts0_ePhone", -1, -1)].toString(), QString());
}

TEST(CompanyFields, TextsAreCutToTheirFields)
{
    Fixture f(9);
    f.counted(Rec::Pictures, 18, 31, "(#-##) ### ###");
    QVariantList values = readPage(cpName, f.set, lists());
    // An empty telephone is stored as ten NULs, without the 0xFF that begins a packed one.
    values[indexOf(cpName, "ts0_ePhone", -1, -1)] = QString();
    values[indexOf(cpName, "ts0_eFax", -1, -1)] = QStringLiteral("8-5 212 3456");
    values[indexOf(cpName, "ts0_eID2", -1, -1)] = QStringLiteral("1234567");
    values[indexOf(cpName, "ts0_eCountry", -1, -1)] = QStringLiteral("Lietuvos Respublika");
    // Four lines for three places, the first ended by a carriage return and line feed. The third
    // place at 141 must get "c", and "d" is dropped.
    values[indexOf(cpName, "ts0_mLocation", -1, -1)] = QStringLiteral("a\r\nb\nc\nd");
    RecordSet w = f.set;
    writePage(cpName, values, w, lists());
    const QByteArray& c = w[size_t(Rec::Company)];
    // The insurer code's second part keeps its closing NUL; the marker bytes stay.
    EXPECT_EQ(c.mid(224, 4), QByteArray("123\0", 4));
    // The two bytes right behind the four-byte field must keep their noise, which shows that the
    // seven digits typed did not run over.
    EXPECT_EQ(c.mid(228, 2), f.set[size_t(Rec::Company)].mid(228, 2));
    // Fourteen bytes hold thirteen characters and a closing NUL.
    EXPECT_EQ(c.mid(202, 14), QByteArray("Lietuvos Resp\0", 14));
    EXPECT_EQ(c.mid(182, 10), QByteArray(10, '\0'));
    // Nine digits get a blank in front: 0xFF and five bytes.
    EXPECT_EQ(c.mid(192, 10), QByteArray("\xFF\xF8\x52\x12\x34\x56\0\0\0\0", 10));
    EXPECT_EQ(vx::countedTextAt(c, 141, 40), QByteArray("c"));
    EXPECT_EQ(readField(*findField(cpName, QStringLiteral("ts0_eFax")), w, lists()), QVariant(QStringLiteral("(8-52) 123 456")));
    // A field stored as plain text is shown as it stands, placed from the right; a 0xFE byte
    // is a pair of zeros.
    EXPECT_EQ(phoneText("123", QStringLiteral("(#-##) ### ###")), QStringLiteral("( -  )     123"));
    // FE gives two zeros and F5 a blank and a 5, four places in all; set from the right into ###
    // ### they leave the first two empty.
    EXPECT_EQ(phoneText("\xFF\xFE\xF5", QStringLiteral("### ###")), QStringLiteral("  0 0 5"));

    // A telephone of more digits than the field holds is refused, not cut into the next field.
    values[indexOf(cpName, "ts0_eFax", -1, -1)] = QStringLiteral("1234567890123456789");
    // Nineteen digits, one more than the nine bytes after 0xFF can hold.
    EXPECT_THROW(writePage(cpName, values, w, lists()), EVexadorException);

    Fixture mp(10);
    QVariantList v = readPage(cpMP, mp.set, lists());
    v[indexOf(cpMP, "ts302_cbBank", -1, -1)] = QStringLiteral("nord/lb1");
    RecordSet m = mp.set;
    writePage(cpMP, v, m, lists());
    // The bank code is put in capitals and cut to its six places.
    EXPECT_EQ(vx::countedTextAt(m[size_t(Rec::MP2)], 98, 6), QByteArray("NORD/L"));
}

// The three texts are stored in turn until one is not a number. The 4 is kept, "du" ends the
// storing without an error, and the valid 0 after it is not stored, so the sale price stays at 3.
TEST(CompanyFields, StockDecimalsStopAtTheFirstBadText)
{
    Fixture f(11);
    f.byte(Rec::Product, 24, 1);
    f.byte(Rec::Product, 18, 2);
    f.byte(Rec::Product, 26, 3);
    QVariantList values = readPage(cpStock, f.set, lists());
    values[indexOf(cpStock, "ts308_eMeassure", -1, -1)] = QStringLiteral("4");
    values[indexOf(cpStock, "ts308_ePrchPrice", -1, -1)] = QStringLiteral("du");
    values[indexOf(cpStock, "ts308_eSalePrice", -1, -1)] = QStringLiteral("0");
    RecordSet w = f.set;
    writePage(cpStock, values, w, lists());
    EXPECT_EQ(vx::byteAt(w[size_t(Rec::Product)], 24), 4);
    EXPECT_EQ(vx::byteAt(w[size_t(Rec::Product)], 18), 2);
    EXPECT_EQ(vx::byteAt(w[size_t(Rec::Product)], 26), 3);
}

// Checks that saving repeats the deduction headings of Wages3 in the Wages record: 1 to 4 from 536
// on and number 10 at 680.
TEST(CompanyFields, DeductionColumnsAreCopiedIntoTheWagesRecord)
{
    Fixture f(12);
    f.byte(Rec::Wages, 28, 10);
    f.byte(Rec::Wages, 29, 1);
    QVariantList values = writableWages(readPage(cpWages, f.set, lists()));
    // Takes the first and last of the copied run, the tenth, and 5, which lies just beyond the
    // run.
    for (int d : {1, 4, 5, 10}) {
        values[indexOf(cpWages, ("ts312_elDedu" + std::to_string(d) + "Group").c_str(), -1, -1)] = QStringLiteral("G%1").arg(d);
        values[indexOf(cpWages, ("ts312_eDedu" + std::to_string(d) + "Name2").c_str(), -1, -1)] = QStringLiteral("n%1").arg(d);
    }
    RecordSet w = f.set;
    writePage(cpWages, values, w, lists());
    const QByteArray& wages = w[size_t(Rec::Wages)];
    const QByteArray& wages3 = w[size_t(Rec::Wages3)];
    for (int d : {1, 4}) {
        SCOPED_TRACE(d);
        // All 36 bytes must agree, including the first names, which are still noise in the
        // fixture; a copy of the typed fields alone would not pass.
        EXPECT_EQ(wages.mid(536 + 36 * (d - 1), 36), wages3.mid(18 + 36 * (d - 1), 36));
        EXPECT_EQ(wages.mid(536 + 36 * (d - 1), 10), QByteArray("G" + QByteArray::number(d)).leftJustified(10, '\0'));
    }
    // Deduction 10 stands at 18 + 36 * 9 = 342 in Wages3.
    EXPECT_EQ(wages.mid(680, 36), wages3.mid(18 + 36 * 9, 36));
    // The second name lies 23 bytes into the heading, after the ten-byte code and the first name
    // of 13 bytes: 680 + 23 = 703.
    EXPECT_EQ(vx::countedTextAt(wages, 703, 12), QByteArray("n10"));
}

TEST(CompanyFields, CenturyWindowText)
{
    // The window is 100 years long and starts at 1900 plus the pivot, so 80 gives 1980 to 2079.
    // Both ends of the range, 0 and 99, are among the cases.
    const std::pair<int, const char*> cases[] = {
        {0, "[1900..1999]"}, {1, "[1901..2000]"}, {5, "[1905..2004]"}, {80, "[1980..2079]"}, {99, "[1999..2098]"}};
    for (const auto& [pivot, text] : cases)
        EXPECT_EQ(centuryWindowText(pivot), QLatin1String(text)) << pivot;
}

TEST(CompanyFields, AccountPickerGroupRules)
{
    // fits lists the account groups the picker of that control may take; the other letters of the
    // seven tried below must be refused.
    struct Case {
        CompanyPage page;
        const char* control;
        const char* fits;
    };
    const Case cases[] = {
        {cpSpecial, "ts301_elAcct1", "TNlPdbK"}, {cpSpecial, "ts301_elAcct0", "TNlPdbK"},
        {cpMP, "ts302_elCtrlAcct", "T"},         {cpMP, "ts302_elExpAcct", "bd"},
        {cpCashOrd, "ts303_elCtrlAcct", "T"},    {cpReceipt, "ts304_elAcct", "T"},
        {cpInvoice, "ts305_elIncomeAcct", "T"},  {cpInvoice, "ts305_elCashAcct", "T"},
        {cpInvoice, "ts305_elTaxCRAcct", "l"},   {cpInvoice, "ts305_elTaxDBAcct", "P"},
        {cpInvoice, "ts305_elRevenueAcct", "KP"}, {cpPurchase, "ts307_elTradeAcct", "KTbl"},
        {cpPurchase, "ts307_elTaxDBAcct", "Tb"}, {cpPurchase, "ts307_elExpenseAcct", "bd"},
        {cpStock, "ts308_elCtrlAcct", "d"},      {cpWages, "ts312_elSalaryAcct", "l"},
        {cpWages, "ts312_elAdvanceAcct", "T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const Field* f = findField(c.page, QLatin1String(c.control));
        ASSERT_NE(f, nullptr);
        for (char group : std::string("TNlPdbK")) {
            // group is never NUL here, which matters because strchr would find the closing NUL in
            // any text.
            const bool fits = std::strchr(c.fits, group) != nullptr;
            EXPECT_EQ(accountFits(*f, 'D', group), fits) << group;
            // A summary account is refused whatever its group, even one the control takes for
            // detail accounts.
            EXPECT_FALSE(accountFits(*f, 'm', group)) << "summary account " << group;
        }
    }
    // Journals and customers are not picked from the chart.
    EXPECT_FALSE(accountFits(*findField(cpMP, QStringLiteral("ts302_elJournal")), 'D', 'T'));
}

TEST(CompanyFields, CurrencyListRunsFromTheLastEntryWithTheLtlFallback)
{
    // The record starts as zeros, so a place that gets no code reads as an empty text.
    QByteArray currencies(vx::gnrlRecordSize("CURRENCIES"), '\0');
    // The gap in the third place must give no item, and the order turns round: USD, LTL, EUR.
    const char* codes[] = {"EUR", "LTL", "", "USD"};
    for (int i = 0; i < 4; ++i)
        vx::setCountedTextAt(currencies, 18 + 28 * i, 3, codes[i]);
    const QStringList list = currencyCodes(currencies);
    EXPECT_EQ(list, (QStringList{QStringLiteral("USD"), QStringLiteral("LTL"), QStringLiteral("EUR")}));
    // The number is the position in the reversed list. An unknown code falls back to the position
    // of LTL, here 1, and to -1 when the list has no LTL either.
    EXPECT_EQ(currencyItem(list, QStringLiteral("EUR")), 2);
    EXPECT_EQ(currencyItem(list, QStringLiteral("GBP")), 1);
    EXPECT_EQ(currencyItem({QStringLiteral("EUR")}, QStringLiteral("GBP")), -1);
}
