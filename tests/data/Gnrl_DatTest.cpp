/*
 * Tests the settings store without a disk: a MemoryFile holds records by keyword and hands
 * vx::getGnrl a reader, and the tests compare the bytes that come back. A record has an 18-byte
 * header, 16 for the keyword and two for the length, followed by its body. What the reader does
 * not find comes from a built-in default, as zeros, or as an error, depending on the keyword.
 * Loading also writes many global variables, so the tests run in a fixture that saves them first
 * and restores them afterwards. The later tests run vx::loadGnrlRecords over a whole company file
 * and check the globals, the reading order and the hooks.
 */
#include "data/Gnrl_Dat.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/Gnrl_Utl.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "support/FixedClock.h"
#include "support/QtPrint.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace {

using vx::StoredGnrl;

// A settings file in memory: keyword -> stored record.
struct MemoryFile {
    // Keyed by the keyword without its zero padding, as the reader is asked for it.
    std::map<QByteArray, StoredGnrl> records;
    // Each keyword asked for, in order and with repeats; the loading test compares it with the
    // record table.
    std::vector<QByteArray> reads;

    // The returned function keeps a pointer to this object, so the MemoryFile must outlive it and
    // records put in later are still seen.
    vx::GnrlReader reader()
    {
        return [this](const QByteArray& k) -> std::optional<StoredGnrl> {
            // Logged before the lookup, so a keyword that is missing from the file counts as a
            // read too.
            reads.push_back(k);
            const auto it = records.find(k);
            if (it == records.end())
                return std::nullopt;
            return it->second;
        };
    }
    // Goes through vx::storedGnrl, so the stored length is the size less 18, whatever the record's
    // own length word says. The key is the first 16 bytes with the zeros removed.
    void put(const QByteArray& aRecord) { records[aRecord.left(16).replace('\0', "")] = vx::storedGnrl(uint16_t(aRecord.size()), aRecord.constData()); }
    // Stores a body of any length, even one that fits no current layout. The keyword may have at
    // most 16 characters, since the length is written over bytes 16 and 17.
    void putRaw(const QByteArray& aKeyWord, const QByteArray& aBody)
    {
        QByteArray fixed(18, '\0');
        fixed.replace(0, aKeyWord.size(), aKeyWord);
        const auto length = uint16_t(aBody.size());
        std::memcpy(fixed.data() + 16, &length, 2);
        records[aKeyWord] = {fixed, aBody};
    }
};

// Builds the 18-byte header: keyword padded with zeros, then the length with its low byte first.
QByteArray header(const QByteArray& aKeyWord, uint16_t aVarLen)
{
    QByteArray h(18, '\0');
    h.replace(0, aKeyWord.size(), aKeyWord);
    // The length goes in after the keyword because "DEFAULT AUTHORIZE" has 17 characters: its last
    // letter lands on byte 16 and is overwritten here, which leaves the 16 the file knows.
    h[16] = char(aVarLen & 0xFF);
    h[17] = char(aVarLen >> 8);
    return h;
}

// Puts a length byte before the text: "EUR" becomes four bytes, 3 and the letters. The length has
// to fit in one byte.
QByteArray counted(const QByteArray& aText) { return char(aText.size()) + aText; }

// The expected image: zeros, keyword, VarLen = size, then the given bytes at their offsets.
QByteArray image(const QByteArray& aKeyWord, uint16_t aSize, std::initializer_list<std::pair<int, QByteArray>> aBytes)
{
    // The length word holds the whole size here, 98 for "DEFAULT PICTURES", as in a built-in
    // default. A record from the file holds the body length instead, 98 - 18 = 80.
    QByteArray r = header(aKeyWord, aSize).leftJustified(aSize, '\0');
    for (const auto& [at, bytes] : aBytes)
        r.replace(at, bytes.size(), bytes);
    return r;
}

QByteArray getOf(MemoryFile& f, const QByteArray& aKeyWord, uint16_t aSize, bool* aResult = nullptr)
{
    // The filler is not zero, so a byte that getGnrl leaves unwritten shows up as 0x55 in the
    // comparison.
    QByteArray r(aSize, '\x55');
    const bool ok = vx::getGnrl(f.reader(), aKeyWord, aSize, r.data());
    if (aResult)
        *aResult = ok;
    return r;
}

// Saves and restores every global the store writes, so that no test leaks into another.
class GnrlStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown restores these by index, so the list must keep the same order and length as its
        // globals[] array.
        saved_ = {DefaultPictures, CompanyInfo, AccessPasswords, DbAccessPasswords, Currencies, DefaultStart,
                  DefaultWages, DefaultCredit, DefaultAuthorize, DefaultInvoice, DefaultProduct};
        periods_ = PeriodDates;
        purchase_ = PurchasePriceDecimals;
        sale_ = SalePriceDecimals;
        rate_ = MoneyDisplayRate;
        localeFormat_ = LocaleDateFormat;
        moneyPicture_ = MoneyPicture;
        currency_ = DefaultCurrency;
        today_ = TodayDate;
        // The "DEFAULT WAGES3" default copies bytes out of this global, so it starts zeroed at
        // full size, after the old value has been saved.
        DefaultWages = QByteArray(825, '\0');
    }
    void TearDown() override
    {
        QByteArray* globals[] = {&DefaultPictures, &CompanyInfo, &AccessPasswords, &DbAccessPasswords, &Currencies,
                                 &DefaultStart, &DefaultWages, &DefaultCredit, &DefaultAuthorize, &DefaultInvoice,
                                 &DefaultProduct};
        for (size_t i = 0; i < saved_.size(); ++i)
            *globals[i] = saved_[i];
        PeriodDates = periods_;
        PurchasePriceDecimals = purchase_;
        SalePriceDecimals = sale_;
        MoneyDisplayRate = rate_;
        LocaleDateFormat = localeFormat_;
        MoneyPicture = moneyPicture_;
        DefaultCurrency = currency_;
        TodayDate = today_;
        vx::setDateSettingsSource({});
        // The hooks set by the tests refer to local variables of the test body, which are gone by
        // now; left in place, a later load would call into them.
        vx::setGnrlLoadHooks({});
    }

    // The program started on aDay: its working date and default currency as the start takes them.
    void startOn(const QDate& aDay)
    {
        // The clock must stand first, as initGnrlDat reads the day from it. It is kept in the
        // fixture, so the day holds until the next startOn or the end of the test.
        clock_.emplace(aDay);
        vx::initGnrlDat();
    }

    MemoryFile file;

private:
    // Optional because a test that never calls startOn gets no clock, and emplace replaces the one
    // already there.
    std::optional<vxtest::FixedClock> clock_;
    int32_t today_ = 0;
    std::vector<QByteArray> saved_;
    period_dates_record_type periods_{};
    uint8_t purchase_ = 0, sale_ = 0;
    double rate_ = 0;
    QString localeFormat_, moneyPicture_, currency_;
};

struct DefaultCase {
    // May be longer than the 16 characters a header holds, as "DEFAULT AUTHORIZE" is.
    const char* keyWord;
    uint16_t size;
    QByteArray expected;
};

}  // namespace

TEST_F(GnrlStore, EveryBuiltInDefaultIsByteExact)
{
    // Several defaults carry the currency of the day, so the day is fixed in a euro year; the
    // images below expect EUR.
    startOn(QDate(2024, 6, 15));
    // The file is empty, so each record comes from its default. Offsets count from the record's
    // start: in "DEFAULT PICTURES" the date picture has its length byte at 50 and its text from
    // 51. Bytes not listed are zero. "DEFAULT MP" is zero throughout, even in its header. Literals
    // with a zero byte inside are given with their length, or they would end early.
    const std::vector<DefaultCase> cases = {
        {"DEFAULT PICTURES", 98,
         image("DEFAULT PICTURES", 98,
               {{18, counted("(#-##) ### ###")}, {50, counted("YY.MM.DD")}, {59, counted("#########,##")},
                {72, counted("#########,00")}, {85, counted("(#######.##)")}})},
        {"DEFAULT INVOICE", 214,
         image("DEFAULT INVOICE", 214,
               {{28, counted("EUR")}, {32, "\x07"}, {43, "\x07"}, {58, "\x07"}, {60, "\x07"}, {65, "\x07"},
                {67, "\x07"}, {61, "NNN"}, {68, "\x1A"}, {69, "2"}, {70, "T"}, {112, "\x02"}, {113, "K"},
                {159, "NN"}, {171, "N"}})},
        {"DEFAULT PRODUCT", 50, image("DEFAULT PRODUCT", 50, {{18, "\x02"}, {23, "F"}, {25, "N"}, {26, "\x02"}, {27, "NNN"}})},
        {"DEFAULT WAYBILL", 83, image("DEFAULT WAYBILL", 83, {{38, counted("EUR")}, {82, "\x02"}})},
        {"DEFAULT START", 20, image("DEFAULT START", 20, {{18, QByteArray("\x50\x00", 2)}})},
        {"DEFAULT WAGES", 825,
         image("DEFAULT WAGES", 825,
               {{28, "\x0F"}, {29, "\x01"}, {67, "\x07"}, {68, "\x03"}, {690, counted("  Atskai-")},
                {703, counted("  tymai")}, {798, counted(" Kompensa-")}, {811, counted(" cijos    ")}, {824, "S"}})},
        {"DEFAULT WAGES2", 290,
         image("DEFAULT WAGES2", 290, {{28, counted("   Darbo  ")}, {41, counted(QByteArray("u\xFEmokestis", 10))}})},
        {"DEFAULT WAGES3", 762, image("DEFAULT WAGES3", 762, {})},
        {"DEFAULT PURCHASE", 146, image("DEFAULT PURCHASE", 146, {{28, counted("EUR")}, {62, "\x07"}, {64, "N"}})},
        {"DEFAULT MANAGER", 274, image("DEFAULT MANAGER", 274, {{18, counted("Direktorius")}, {82, counted("Vyr. buhalteris")}})},
        {"DEFAULT FA", 49, image("DEFAULT FA", 49, {})},
        {"DEFAULT FA2", 581, image("DEFAULT FA2", 581, {{18, "\x25\x20\x2E\x01"}})},
        {"DEFAULT BACKUP", 165,
         image("DEFAULT BACKUP", 165, {{98, counted("\\VEXADOR\\PKARC a")}, {130, counted("\\VEXADOR\\PKXARC -r")}})},
        {"DEFAULT CR MODE", 36, image("DEFAULT CR MODE", 36, {{18, QByteArray("\x00N", 2)}})},
        {"DEFAULT CREDIT", 248, image("DEFAULT CREDIT", 248, {{18, "TN"}, {100, "N"}, {101, counted("LTL")}})},
        {"DEFAULT ONACCT", 89, image("DEFAULT ONACCT", 89, {})},
        {"DB PASSWORDS", 120, image("DB PASSWORDS", 120, {})},
        {"DEFAULT ACCOUNTS", 118, image("DEFAULT ACCOUNTS", 118, {})},
        {"DEFAULT CASH ORD", 113, image("DEFAULT CASH ORD", 113, {{48, "\x0A"}})},
        {"DEFAULT RECEIPT", 177, image("DEFAULT RECEIPT", 177, {{48, "\x0A"}})},
        {"DEFAULT MP", 49, QByteArray(49, '\0')},
        {"DEFAULT MP2", 162, image("DEFAULT MP2", 162, {{18, counted("\\VEXADOR\\VILN.TXT")}, {98, counted("VB")}})},
        {"DEFAULT AUTHORIZE", 53, image("DEFAULT AUTHORIZE", 53, {{18, "NNTTN"}})},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.keyWord);
        bool ok = false;
        EXPECT_EQ(getOf(file, c.keyWord, c.size, &ok), c.expected);
        EXPECT_TRUE(ok);
        // The size table has to agree with the layout of the default.
        EXPECT_EQ(vx::gnrlRecordSize(c.keyWord), c.size);
    }
}

TEST_F(GnrlStore, DefaultCurrencyOfTheYearGoesIntoTheDocumentDefaults)
{
    // Offset 28 or 38 holds the length byte, so four bytes are compared. "DEFAULT CREDIT" stays at
    // LTL in both years.
    for (const auto& [day, code] : {std::pair{QDate(2014, 6, 15), "LTL"}, std::pair{QDate(2024, 6, 15), "EUR"}}) {
        startOn(day);
        EXPECT_EQ(getOf(file, "DEFAULT INVOICE", 214).mid(28, 4), counted(code));
        EXPECT_EQ(getOf(file, "DEFAULT PURCHASE", 146).mid(28, 4), counted(code));
        EXPECT_EQ(getOf(file, "DEFAULT WAYBILL", 83).mid(38, 4), counted(code));
        EXPECT_EQ(getOf(file, "DEFAULT CREDIT", 248).mid(101, 4), counted("LTL"));
    }
    // Made on top of the fixture's clock; the newest clock gives the day. The two dates are the
    // neighbours on either side of the change, 31 December 2014 and 1 January 2015.
    vxtest::FixedClock lastLitasDay(QDate(2014, 12, 31));
    vx::initGnrlDat();
    EXPECT_EQ(getOf(file, "DEFAULT INVOICE", 214).mid(28, 4), counted("LTL"));
    vxtest::FixedClock firstEuroDay(QDate(2015, 1, 1));
    vx::initGnrlDat();
    EXPECT_EQ(getOf(file, "DEFAULT INVOICE", 214).mid(28, 4), counted("EUR"));
}

TEST_F(GnrlStore, ADefaultTouchesNothingBeyondTheRequestedSize)
{
    // Twelve bytes longer than the record asked for; they have to keep their 0xAA. In the cut
    // record further down the length word still says 162, the size of the full default.
    QByteArray buffer(130, '\xAA');
    ASSERT_TRUE(vx::getGnrl(file.reader(), "DEFAULT ACCOUNTS", 118, buffer.data()));
    EXPECT_EQ(buffer.left(118), image("DEFAULT ACCOUNTS", 118, {}));
    EXPECT_EQ(buffer.mid(118), QByteArray(12, '\xAA'));
    // Asked for less than the default's size, the record is cut.
    EXPECT_EQ(getOf(file, "DEFAULT MP2", 40), image("DEFAULT MP2", 162, {{18, counted("\\VEXADOR\\VILN.TXT")}}).left(40));
}

TEST_F(GnrlStore, ThirdWagesDefaultCopiesTheLoadedWagesColumns)
{
    // With zeroed wages only the header is left, so the copied bytes below are known to come from
    // DefaultWages.
    EXPECT_EQ(getOf(file, "DEFAULT WAGES3", 762), image("DEFAULT WAGES3", 762, {}));
    // Gives values from 1 to 251, never zero, so a copied byte cannot pass for an untouched one.
    // Neighbouring bytes differ, so a copy that starts one byte off is caught too.
    for (int i = 0; i < 825; ++i)
        DefaultWages[i] = char(i % 251 + 1);
    const QByteArray r = getOf(file, "DEFAULT WAGES3", 762);
    // Two neighbouring source blocks go to separate places: 536 to 679 land at 18, and 680 to 715
    // at 342. The 180 bytes between the targets and everything from 378 on stay zero.
    EXPECT_EQ(r.mid(18, 144), DefaultWages.mid(536, 144));
    EXPECT_EQ(r.mid(342, 36), DefaultWages.mid(680, 36));
    EXPECT_EQ(r.mid(162, 180), QByteArray(180, '\0'));
    EXPECT_EQ(r.mid(378), QByteArray(762 - 378, '\0'));
}

TEST_F(GnrlStore, ManagerDefaultTakesTheNamesOfAnOldInvoiceRecord)
{
    // Old layout: names at 32 and 52, no markers.
    QByteArray old = header("DEFAULT INVOICE", 196).leftJustified(214, '\0');
    old.replace(32, 9, counted("Jonaitis"));
    old.replace(52, 8, counted("Petraitė"));
    file.putRaw("DEFAULT INVOICE", old.mid(18, 196));
    const QByteArray r = getOf(file, "DEFAULT MANAGER", 274);
    EXPECT_EQ(vx::countedTextAt(r, 18, 63), QByteArray("Jonaitis"));
    EXPECT_EQ(vx::countedTextAt(r, 82, 63), QByteArray("Petraitė"));
    // Each name has a field of 64 bytes, a length byte and up to 63 characters, so the second
    // starts at 18 + 64 = 82. The rest of the first field must be zeros, with nothing left of the
    // longer built-in title "Direktorius".
    EXPECT_EQ(r.mid(18 + 9, 64 - 9), QByteArray(64 - 9, '\0'));

    // A current invoice record (markers set) leaves the built-in names.
    startOn(QDate(2024, 6, 15));
    // The old record has to go first, or the next line would read it back instead of building the
    // default.
    file.records.erase("DEFAULT INVOICE");
    file.put(getOf(file, "DEFAULT INVOICE", 214));
    EXPECT_EQ(getOf(file, "DEFAULT MANAGER", 274),
              image("DEFAULT MANAGER", 274, {{18, counted("Direktorius")}, {82, counted("Vyr. buhalteris")}}));
}

TEST_F(GnrlStore, StoredRecordIsCutOrZeroFilledToTheRequestedSize)
{
    // 230 asked for leaves 230 - 18 = 212 body bytes: of the 300 stored, 212 are taken and the
    // length says 212. The 10-byte body below keeps its length of 10, and 202 zeros fill the rest.
    file.putRaw("COMPANY", QByteArray(300, 'x'));
    QByteArray r = getOf(file, "COMPANY", 230);
    EXPECT_EQ(r.left(18), header("COMPANY", 212));
    EXPECT_EQ(r.mid(18), QByteArray(212, 'x'));

    file.putRaw("COMPANY", QByteArray(10, 'y'));
    r = getOf(file, "COMPANY", 230);
    EXPECT_EQ(r.left(18), header("COMPANY", 10));
    EXPECT_EQ(r.mid(18), QByteArray(10, 'y') + QByteArray(202, '\0'));
}

TEST_F(GnrlStore, StoredImageCarriesTheBodyLength)
{
    // The image says 20 in its length word, while the stored header must say 20 - 18 = 2.
    const QByteArray record = image("DEFAULT START", 20, {{18, "\x50"}});
    const StoredGnrl s = vx::storedGnrl(20, record.constData());
    EXPECT_EQ(s.FixedPart, header("DEFAULT START", 2));
    EXPECT_EQ(s.Body, QByteArray("\x50\x00", 2));
}

TEST_F(GnrlStore, ZeroPriceDecimalsMeanTwo)
{
    // Body offsets are 18 less than record offsets: 0 is byte 18, 3 is byte 21 and 8 is byte 26.
    // The two decimals are left zero; the 'X' shows that the stored record was read and not the
    // default.
    QByteArray body(32, '\0');
    body[3] = 'X';
    file.putRaw("DEFAULT PRODUCT", body);
    // Neither zero nor two, so the check below shows that reading the record sets the globals as
    // well.
    PurchasePriceDecimals = 9;
    SalePriceDecimals = 9;
    const QByteArray r = getOf(file, "DEFAULT PRODUCT", 50);
    EXPECT_EQ(r[18], 2);
    EXPECT_EQ(r[26], 2);
    EXPECT_EQ(r[21], 'X');
    EXPECT_EQ(PurchasePriceDecimals, 2);
    EXPECT_EQ(SalePriceDecimals, 2);

    // Values other than zero pass through unchanged.
    body[0] = 4;
    body[8] = 3;
    file.putRaw("DEFAULT PRODUCT", body);
    getOf(file, "DEFAULT PRODUCT", 50);
    EXPECT_EQ(PurchasePriceDecimals, 4);
    EXPECT_EQ(SalePriceDecimals, 3);
}

TEST_F(GnrlStore, HomeCurrencyIsEuroEuroSignOrLitas)
{
    struct Case {
        QByteArray stored, loaded;
        double rate;
    };
    const QByteArray euroSign = "\x80";  // the euro sign in the stored code page
    // If the code page did not turn this byte into the euro sign, the euro sign case below would
    // mean nothing, so the test stops here.
    ASSERT_EQ(Kbl2String(euroSign), EuroSign);
    // EUR, the euro sign and LTL are kept; USD and an empty code become LTL. Of the five, only the
    // euro sign sets the rate to 3.4528, the others set it to 0.
    for (const Case& c : {Case{"USD", "LTL", 0.0}, Case{"EUR", "EUR", 0.0}, Case{euroSign, euroSign, 3.4528},
                          Case{"LTL", "LTL", 0.0}, Case{"", "LTL", 0.0}}) {
        SCOPED_TRACE(c.stored.toStdString());
        QByteArray body(364, '\0');
        // Replaces as many bytes as it puts in, the length byte and the text, so the body keeps
        // its 364 bytes. The name that follows must come through even when the code is changed.
        body.replace(0, c.stored.size() + 1, counted(c.stored));
        body.replace(4, 6, counted("euras"));
        file.putRaw("CURRENCIES", body);
        // Neither of the expected rates, so a load that left the rate alone would fail.
        MoneyDisplayRate = 1.0;
        const QByteArray r = getOf(file, "CURRENCIES", 382);
        EXPECT_EQ(vx::countedTextAt(r, 18, 3), c.loaded);
        EXPECT_EQ(vx::countedTextAt(r, 22, 11), QByteArray("euras"));
        EXPECT_EQ(MoneyDisplayRate, c.rate);
    }
}

TEST_F(GnrlStore, ReportSettingsCountOnlyAtTheirExactSize)
{
    const QByteArray key = "wReport    7";
    bool ok = true;
    // With no record at all the answer is false rather than an error or a default.
    getOf(file, key, 329, &ok);
    EXPECT_FALSE(ok);
    // One body too short and one too long for a 329-byte record, which needs exactly 329 - 18 =
    // 311.
    for (int length : {300 - 18, 400 - 18}) {
        file.putRaw(key, QByteArray(length, 'p'));
        getOf(file, key, 329, &ok);
        EXPECT_FALSE(ok) << length;
    }
    file.putRaw(key, QByteArray(311, 'p'));
    const QByteArray r = getOf(file, key, 329, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.mid(18), QByteArray(311, 'p'));
}

TEST_F(GnrlStore, MissingRecordWithoutDefault)
{
    bool ok = false;
    // An unknown keyword gives zeros throughout, without even a header, and still counts as found.
    EXPECT_EQ(getOf(file, "MY REPORT 12", 60, &ok), QByteArray(60, '\0'));
    EXPECT_TRUE(ok);
    // These have no default to fall back on, and a company cannot be loaded without them. The
    // lower-case "wreport" is here because keywords are told apart by case: it does not get the
    // plain false of "wReport".
    for (const char* k : {"VERSION", "COMPANY", "PERIOD_DATES", "PASSWORDS", "CURRENCIES", "wreport"}) {
        SCOPED_TRACE(k);
        try {
            getOf(file, k, 60);
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1036);
            EXPECT_EQ(e.message(), QStringLiteral("Vidinė sistemos klaida #0, St1=\"%1\".").arg(QLatin1String(k)));
        }
    }
}

TEST_F(GnrlStore, OldPeriodDatesBodiesAreConverted)
{
    // The old layouts hold one flat list of periods. The 12 and 6 at bytes 22 and 23 split it into
    // two years, so entry 13 becomes the first period of the second year.
    for (int bodyLength : {310, 292}) {
        SCOPED_TRACE(bodyLength);
        QByteArray old = header("PERIOD_DATES", uint16_t(bodyLength)).leftJustified(18 + bodyLength, '\0');
        const int32_t beg = 20230101;
        std::memcpy(old.data() + 18, &beg, 4);
        old[22] = 12;
        old[23] = 6;
        for (int i = 1; i <= 18; ++i) {
            const QByteArray name = "P" + QByteArray::number(i);
            // An entry takes 15 bytes, with the name at its start, the end date 10 bytes on and
            // the status 14 bytes on. Entry 1 lies at 25, its date at 35 and its status at 39.
            const int at = 15 * i + 10;
            if (at + 15 > old.size())
                break;  // past the old body: the entry comes out empty
            old.replace(at, name.size() + 1, counted(name));
            // A number that marks the entry and need not be a real date: entry 13 gives 20230013,
            // found again below at YearPeriods[1][0].
            const int32_t end = 20230000 + i;
            std::memcpy(old.data() + 15 * i + 20, &end, 4);
            // Only the third entry gets 'P', so a shift by one entry would show in the statuses.
            old[15 * i + 24] = i == 3 ? 'P' : 'k';
        }
        file.putRaw("PERIOD_DATES", old.mid(18));
        period_dates_record_type p{};
        ASSERT_TRUE(vx::getGnrl(file.reader(), "PERIOD_DATES", sizeof p, &p));
        // The converted record still carries the length of the old body, not that of the new
        // layout.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&p), 18), header("PERIOD_DATES", uint16_t(bodyLength)));
        EXPECT_EQ(vxtest::fieldCopy(p.BegDate), beg);
        EXPECT_EQ(p.NextYears, 1);
        EXPECT_EQ(p.NPeriods, 18);
        EXPECT_EQ(p.YearNPeriods[0], 12);
        EXPECT_EQ(p.YearNPeriods[1], 6);
        EXPECT_EQ(p.YearPeriods[0][0].Name.raw(), QByteArray("P1"));
        EXPECT_EQ(p.YearPeriods[0][2].Status, 'P');
        EXPECT_EQ(p.YearPeriods[0][11].EndDate, 20230012);
        EXPECT_EQ(p.YearPeriods[1][0].Name.raw(), QByteArray("P13"));
        EXPECT_EQ(vxtest::fieldCopy(p.YearPeriods[1][0].EndDate), 20230013);
        EXPECT_EQ(p.YearPeriods[1][2].Status, 'k');
        EXPECT_EQ(vxtest::fieldCopy(p.YearPeriods[2][0].EndDate), 0);
    }
    // A body of the current layout is taken as it stands.
    period_dates_record_type current{};
    EmptyGnrlRecord("PERIOD_DATES", sizeof current, &current);
    current.BegDate = 20240101;
    current.YearNPeriods[0] = 1;
    current.YearPeriods[0][0].EndDate = 20241231;
    file.put(QByteArray(reinterpret_cast<const char*>(&current), sizeof current));
    period_dates_record_type p{};
    ASSERT_TRUE(vx::getGnrl(file.reader(), "PERIOD_DATES", sizeof p, &p));
    EXPECT_EQ(vxtest::fieldCopy(p.YearPeriods[0][0].EndDate), 20241231);
    // The length tells the stored body's size, 1271, without the 18-byte header.
    EXPECT_EQ(p.FixedPart.VarLen, 1271);
}

TEST_F(GnrlStore, NewCompanyPeriodsMoveIntoTheCurrentYear)
{
    period_dates_record_type p{};
    p.BegDate = 20230101;
    p.YearNPeriods[0] = 3;
    p.YearPeriods[0][0].EndDate = 20230131;
    p.YearPeriods[0][1].EndDate = 20230228;
    p.YearPeriods[0][2].EndDate = 20230331;
    // An end of month stays one: 28 February 2023 becomes the 29th in 2024, and the next move
    // brings it back to the 28th for 2025. The unused fourth period stays at 0.
    vx::movePeriodDatesIntoYear(p, 2024);
    EXPECT_EQ(vxtest::fieldCopy(p.BegDate), 20240101);
    EXPECT_EQ(vxtest::fieldCopy(p.YearPeriods[0][0].EndDate), 20240131);
    EXPECT_EQ(vxtest::fieldCopy(p.YearPeriods[0][1].EndDate), 20240229);
    EXPECT_EQ(vxtest::fieldCopy(p.YearPeriods[0][2].EndDate), 20240331);
    EXPECT_EQ(p.YearPeriods[0][3].EndDate, 0);
    vx::movePeriodDatesIntoYear(p, 2025);
    EXPECT_EQ(vxtest::fieldCopy(p.YearPeriods[0][1].EndDate), 20250228);

    QByteArray currencies(382, '\0');
    vx::setCountedTextAt(currencies, 18, 3, "LTL");
    // Cut to the 11 characters of its field. The shorter "euras" must clear the rest, so the
    // comparison covers the full 12 bytes of both names.
    vx::setCountedTextAt(currencies, 22, 11, "litas, ilgas vardas");
    vx::setHomeCurrencyEuro(currencies);
    EXPECT_EQ(currencies.mid(18, 28), counted("EUR") + counted("euras").leftJustified(12, '\0') +
                                          counted("centas").leftJustified(12, '\0'));
}

TEST_F(GnrlStore, OwnDateFormatUsesThePicturesSeparators)
{
    // Puts the picture where "DEFAULT PICTURES" keeps its date picture, at offset 50 with up to
    // eight characters.
    auto pictures = [](const QByteArray& picture) {
        QByteArray r(98, '\0');
        vx::setCountedTextAt(r, 50, 8, picture);
        return r;
    };
    struct Case {
        QStringList arguments;
        QByteArray picture;
        QString format;
    };
    // Just the separators come from the picture; the order stays year, month, day, so DD/MM/YY
    // gives yyyy/MM/dd. The first DFMT argument decides, and LOCALE before OWN gives an empty
    // format. The text is found anywhere in an argument, even in the program's path.
    const std::vector<Case> cases = {
        {{"vexador", "DFMT=OWN"}, "YY.MM.DD", "yyyy.MM.dd"},
        {{"vexador", "/DFMT=OWNER"}, "DD/MM/YY", "yyyy/MM/dd"},
        {{"vexador", "DFMT=OWN"}, "YYMMDD", "yyyyMMdd"},
        {{"vexador", "DFMT=OWN"}, "yy-mm-dd", "yyyy-MM-dd"},
        {{"vexador"}, "YY.MM.DD", ""},
        {{"vexador", "DFMT=LOCALE", "DFMT=OWN"}, "YY.MM.DD", ""},
        {{"C:/DFMT=OWN/vexador"}, "YY.MM.DD", "yyyy.MM.dd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(vx::ownDateFormat(c.arguments, pictures(c.picture)), c.format);
    }
}

TEST_F(GnrlStore, MarkedByteNeedsTheValidityMarker)
{
    QByteArray r(230, '\0');
    r[229] = 'N';
    // The value at 229 counts only if the byte before it, at 228, is 7; otherwise the default is
    // returned. An offset past the record's end, such as 400 in 230 bytes, gives the default too.
    EXPECT_EQ(vx::markedByte(r, 228, 'T'), 'T');
    r[228] = 7;
    EXPECT_EQ(vx::markedByte(r, 228, 'T'), 'N');
    EXPECT_EQ(vx::markedByte(r, 400, 'T'), 'T');
}

namespace {

// A company's file with the records that have no built-in default.
void putRequired(MemoryFile& f, const QByteArray& aCompanyName)
{
    // The five records put here are the ones whose absence raises error 1036.
    f.put(image("VERSION", 24, {}));
    QByteArray company = image("COMPANY", 230, {});
    vx::setCountedTextAt(company, 18, 40, aCompanyName);
    f.put(company);
    period_dates_record_type p{};
    EmptyGnrlRecord("PERIOD_DATES", sizeof p, &p);
    p.BegDate = 20240101;
    // A single period covers all of 2024, so any date in that year falls into period 1.
    p.YearNPeriods[0] = 1;
    p.YearPeriods[0][0].EndDate = 20241231;
    f.put(QByteArray(reinterpret_cast<const char*>(&p), sizeof p));
    f.put(image("PASSWORDS", 154, {}));
    QByteArray currencies = image("CURRENCIES", 382, {});
    // With an empty currency code the load would fall back to LTL.
    vx::setHomeCurrencyEuro(currencies);
    f.put(currencies);
}

}  // namespace

TEST_F(GnrlStore, LoadingFillsEveryGlobalInOrderAndTellsTheShell)
{
    putRequired(file, "UAB \"Bandymas\"");
    QByteArray pictures = image("DEFAULT PICTURES", 98, {});
    // Differs from the built-in YY.MM.DD, so the dates checked below show that the stored picture
    // is used.
    vx::setCountedTextAt(pictures, 50, 8, "DD/MM/YY");
    vx::setCountedTextAt(pictures, 72, 12, "##########.-");
    file.put(pictures);
    // 0x32 is 50, the century pivot expected below; the built-in record has 0x50, which is 80.
    QByteArray start = image("DEFAULT START", 20, {{18, "\x32"}});
    file.put(start);
    // The 'T' at offset 100 switches the recurring action on; the built-in record has 'N' there.
    QByteArray credit = image("DEFAULT CREDIT", 248, {{100, "T"}});
    file.put(credit);

    // One list for the three hooks, so their order is checked as well: caption, passwords, then
    // the action.
    QStringList calls;
    vx::setGnrlLoadHooks({
        [&](const QString& caption) { calls << QStringLiteral("caption ") + caption; },
        [&] { calls << QStringLiteral("passwords"); },
        [&](const QString& action, bool on) { calls << action + (on ? QStringLiteral(" on") : QStringLiteral(" off")); },
    });
    // Zeroed first, so the 2 in each slot below must come from the load.
    std::fill(std::begin(AccessState), std::end(AccessState), 0);
    std::fill(std::begin(DbAccessState), std::end(DbAccessState), 0);

    vx::loadGnrlRecords(file.reader(), {QStringLiteral("vexador"), QStringLiteral("DFMT=OWN")});

    std::vector<QByteArray> order;
    for (const auto& r : vx::gnrlRecords())
        order.push_back(QByteArray(r.KeyWord).left(16));  // the file knows only 16 characters
    // Some records are read more than once, so only the first read of each keyword is kept for the
    // comparison.
    std::vector<QByteArray> firstReads;
    for (const QByteArray& k : file.reads)
        if (std::find(firstReads.begin(), firstReads.end(), k) == firstReads.end())
            firstReads.push_back(k);
    order.insert(order.begin() + 18, "DEFAULT INVOICE");  // read again by the "DEFAULT MANAGER" default
    firstReads.insert(firstReads.begin() + 18, "DEFAULT INVOICE");
    EXPECT_EQ(firstReads, order);

    EXPECT_EQ(calls, (QStringList{QStringLiteral("caption UAB \"Bandymas\""), QStringLiteral("passwords"),
                                  QStringLiteral("DrCrCurrencyRecurring on")}));
    EXPECT_TRUE(std::all_of(std::begin(AccessState), std::end(AccessState), [](uint8_t s) { return s == 2; }));
    EXPECT_TRUE(std::all_of(std::begin(DbAccessState), std::end(DbAccessState), [](uint8_t s) { return s == 2; }));
    // DFMT=OWN takes just the slashes from DD/MM/YY, hence the year first. IntDate2Str below
    // follows the whole picture and gives 05/03/24.
    EXPECT_EQ(LocaleDateFormat, QStringLiteral("yyyy/MM/dd"));
    EXPECT_EQ(MoneyPicture, QStringLiteral("##########.-"));
    EXPECT_EQ(IntDate2Str(20240305), QStringLiteral("05/03/24"));
    EXPECT_EQ(vx::dateSettings().centuryPivot, 50);
    EXPECT_EQ(PeriodOfDate(20240305), 1);
    EXPECT_EQ(vx::countedTextAt(Currencies, 18, 3), QByteArray("EUR"));
    EXPECT_EQ(DefaultCredit.size(), 248);
    EXPECT_EQ(DefaultInvoice.size(), 214);
    EXPECT_EQ(SpecialAccounts, image("DEFAULT ACCOUNTS", 118, {}));
    // The password records keep room for their hash slots.
    EXPECT_EQ(AccessPasswords.size(), 18 + 8 * 145);
    EXPECT_EQ(DbAccessPasswords.size(), 18 + 6 * 145);
}

TEST_F(GnrlStore, CompanyWithoutACompanyRecordDoesNotLoad)
{
    putRequired(file, "X");
    // The other four required records stay in the file, so the error can only be about COMPANY.
    file.records.erase("COMPANY");
    try {
        vx::loadGnrlRecords(file.reader(), {});
        ADD_FAILURE() << "loaded";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1036);
        EXPECT_EQ(e.message(), QStringLiteral("Vidinė sistemos klaida #0, St1=\"COMPANY\"."));
    }
}

TEST_F(GnrlStore, CreditRecordOffLeavesTheRecurringActionOff)
{
    putRequired(file, "X");
    // Empty until the hook runs, which tells a hook that was never called from one called with
    // false.
    std::optional<bool> enabled;
    // The caption and password hooks are left empty, so the load has to run without them. The file
    // has no "DEFAULT CREDIT" record either, and the built-in 'N' turns the action off.
    vx::setGnrlLoadHooks({{}, {}, [&](const QString&, bool on) { enabled = on; }});
    LocaleDateFormat = QStringLiteral("dd.MM.yyyy");
    vx::loadGnrlRecords(file.reader(), {QStringLiteral("vexador")});
    EXPECT_EQ(enabled, std::optional<bool>(false));
    // The date edits follow the picture loaded, whatever format was there before.
    EXPECT_EQ(LocaleDateFormat, QStringLiteral("yyyy.MM.dd"));
    // Built-in pictures when the file has none.
    EXPECT_EQ(IntDate2Str(20240305), QStringLiteral("24.03.05"));
    EXPECT_EQ(MoneyPicture, QStringLiteral("#########,00"));
}
