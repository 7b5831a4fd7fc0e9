// The built-in tables of the tax files as the classifiers publish them: the VAT codes with
// their rates and the nil-rate codes, the SAF-T account list with its headings, group ranges
// and account types, the countries and the towns. Order is meaning in each of them.
#include "ledger/CountryList.h"
#include "ledger/SaftClassifier.h"
#include "ledger/TownList.h"
#include "ledger/VatCodes.h"
#include "taxreports/SaftTables.h"

#include "support/QtPrint.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The classifier's codes in its order; a trailing * marks a summary heading.
constexpr const char* kSaftClassifier =
    "1* 11* 111* 1110 1118 1119 112* 1120 1128 1129 113* 1130 1138 1139 114* 1140 1148 1149 115* "
    "1150 1158 1159 116 12* 120* 1200 1201 1209 121* 1210 1211 1212 1217 1218 1219 122* 1220 1221 "
    "1222 1227 1228 1229 123* 1230 1231 1232 1237 1238 1239 124* 1240 1241 1242 1247 1248 1249 125* "
    "1250* 12500 12503 12509 1251* 12510 12513 12517 12519 126* 1260 1261* 12610 12611 12619 127* "
    "1270 1271 1272 1277 1278 1279 128* 1280 1281 1282 1287 1288 1289 129 16* 160* 1600* 16000 16009 "
    "1601* 16010 16019 161* 1610* 16110 16109 1611* 16110 16119 162* 1620* 16200 16209 1621* 16210 "
    "16219 163* 1630 1639 164* 1640 1649 165* 1650 1659 166* 1660* 16600 16601 16609 1661* 16610* "
    "166100 166101 166109 16611* 166110 166111 166119 1664* 16640 16641 16649 1665 167* 1670* 16700 "
    "16709 1671* 16710 16719 1672 1674* 16740 16749 168* 1680 1681 1682* 16820 16821 16829 17* 171 "
    "172* 1720* 17200 17201 17209 1725* 17250* 172500 172501 172509 17251* 172510 172511 172519 173* "
    "1730 1731 1739 13 2* 20* 201* 2010 2011 2012 2019 202* 2020* 20200 20209 2021* 20210 20219 203* "
    "2030 2035 2036 2039 204* 2040 2045 2046 2049 205* 2050* 20500* 205000 205001 205009 20501* "
    "205010 205011 205019 2051* 20510 20511 20519 206* 2060 2069 207* 2070 2079 208* 2080 2084 2089 "
    "209 24* 241* 2410 2419 242* 2420* 24200 24209 2421* 24210 24219 243* 2430 2439 244* 2440* 24400 "
    "24409 2441 2442 2443 2444 2445* 24450 24459 2446* 24460 24469 2447* 24471 24472 2449 26* 261* "
    "2610* 26100 26101 26103 2611* 26110 26111 26112 262* 2620* 26200 26201 26209 2621* 26210* "
    "262100 262101 262109 26211* 262110 262111 262119 2622* 26220 26221 26229 2623 2624* 26240 26241 "
    "26249 27* 271 272 273 274 279 29* 291 292 21 3* 30* 301* 3011 3012 3013 3014 302 303 305 306 "
    "307 308 309 304 31 32* 321 322 33* 331 332 333 34* 341* 3411 3412 342* 3421 3422 3423 3424 390 "
    "35 4* 40* 401 402 403 41* 411 412 413 42* 421* 4210 4211 4213 4214 422* 4220 4221 423* 4230 "
    "4231 424 425 426* 4260 4261 427 428 44* 440* 4400 4401 4402 4403 4404 441* 4410 4411 4413 442* "
    "4420 4421 443* 4430 4431 444 445* 4450 4451 446 447* 4470 4471 448* 4480 4481 4482 4483 4484 "
    "4485 4486 449* 4490 4491 4492 4493 4494 4495 49* 491 492 43 5* 50* 500* 5000 5001 509 51 54* "
    "5400 5401 55* 5500 5501 56* 5600 5601 5604 5609 58* 5802 5803 5804 5805 5808 5809 5810 52 6* "
    "60* 600* 6000 6001 6002 6003 6004 6005 609 61 62* 6200 6201 6202 6203 6204 6208 6209 63* 6300 "
    "6301 6302 6303 6304 6305 6306 6307 6308* 63080 63081 63082 63083 6309* 63090 63091 63092 63093 "
    "63094 6310 6311 6312 6313 64* 6400 6401 67* 6701 6702 68* 6800* 68001 68002 6801 6802 6803 6804 "
    "6805 6806 6808 6809 6810 69* 6900 6901 65 7 ";

// Two-letter codes in the order vx::CountryList() gives its rows, which is not alphabetical: AF,
// IE, AL come first and XX stands last. The test compares by position, so a new country has to go
// in at the same place here and in the list. The blank at the end adds no entry, as empty parts
// are skipped.
constexpr const char* kCountryCodes =
    "AF IE AL DZ AS AD AI AO AQ AG AR AM AW AU AT AZ BS BH BY BD BB BE BZ BJ BM GW BO BA BR BN BG BF "
    "MK CF TD CZ CL DK VG EG EE GI GR GD GL GE HK IN IQ IR IS ES IT IL JM JP YE JO GB US AE UM KY CA "
    "QA KZ KE CN CY KG KP KR CR HR CU CK KW LA LV PL LI LT LU MO MG YT MY MT MX MD MN NC NZ NL NF NO "
    "PS AN OM PK PT FR RO RU SA CS SK SI SO SD FI SE CH SH VA TJ TH TW TR TM TC TV UG UA UY UZ VU VE "
    "HU VN DE WF ZM ZW CV XX ";

}  // namespace

// The lookup counts from one while the array counts from zero: PVM1 is element 0 and its index is
// 1. That leaves 0 free to mean that a code is not in the table.
TEST(TaxTablesTest, VatCodesInClassifierOrder)
{
    // The expected rates are whole numbers, which a float holds exactly, so they can be compared
    // with EXPECT_EQ and need no tolerance.
    struct Row {
        const char* code;
        float rate;
    } rows[iSafVatCodeCount] = {
        {"PVM1", 21},   {"PVM2", 9},    {"PVM3", 5},    {"PVM4", -99},  {"PVM25", 21},  {"PVM26", 9},
        {"PVM27", 5},   {"PVM5", -1},   {"PVM6", 21},   {"PVM7", 9},    {"PVM8", 5},    {"PVM28", 0},
        {"PVM29", -1},  {"PVM9", 21},   {"PVM30", 9},   {"PVM31", 5},   {"PVM10", -99}, {"PVM32", 21},
        {"PVM33", 0},   {"PVM12", 0},   {"PVM13", 0},   {"PVM14", 0},   {"PVM15", -1},  {"PVM34", -1},
        {"PVM16", 21},  {"PVM17", 9},   {"PVM18", 5},   {"PVM35", 0},   {"PVM36", -1},  {"PVM19", -1},
        {"PVM20", 21},  {"PVM37", 5},   {"PVM38", 0},   {"PVM39", -1},  {"PVM21", 21},  {"PVM40", 5},
        {"PVM41", 0},   {"PVM42", -1},  {"PVM22", -99}, {"PVM43", 21},  {"PVM44", 9},   {"PVM45", 5},
        {"PVM46", 0},   {"PVM47", -1},  {"PVM23", -99}, {"PVM24", -99}, {"PVM48", -1},  {"PVM49", 6},
        {"PVM51", 0},   {"PVM100", -1},
    };
    // At most three digits may follow the prefix; PVM100 is the one row here that uses all three.
    const QRegularExpression shape(QStringLiteral("^PVM[0-9]{1,3}$"));
    for (int i = 0; i < iSafVatCodeCount; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_STREQ(iSafVatCodeList[i].Code, rows[i].code);
        EXPECT_EQ(iSafVatCodeList[i].Rate, rows[i].rate);
        EXPECT_TRUE(shape.match(QLatin1String(iSafVatCodeList[i].Code)).hasMatch());
        EXPECT_EQ(vx::iSafVatCodeIndex(QLatin1String(rows[i].code)), i + 1);
    }
    // Two gaps in the numbering, a lower-case spelling, a leading zero and an empty text: the
    // match is exact, and each of these must give 0.
    for (const char* absent : {"PVM11", "PVM50", "pvm1", "PVM01", ""})
        EXPECT_EQ(vx::iSafVatCodeIndex(QLatin1String(absent)), 0) << absent;

    // Index is the one-based place in iSafVatCodeList: PVM32 is the 18th row, so element 17 must
    // carry the same code. Inserting a VAT code above one of these rows shifts its index here too.
    const isaf_nil_rate_code_type nil[iSafNilRateCodeCount] = {{18, "PVM32"}, {25, "PVM16"}, {31, "PVM20"}, {35, "PVM21"}};
    for (int i = 0; i < iSafNilRateCodeCount; ++i) {
        EXPECT_EQ(iSafNilRateCodes[i].Index, nil[i].Index);
        EXPECT_STREQ(iSafNilRateCodes[i].Code, nil[i].Code);
        EXPECT_STREQ(iSafVatCodeList[nil[i].Index - 1].Code, nil[i].Code);
    }
    // The loop goes one past each end, from 0 to iSafVatCodeCount + 1, so an index outside the
    // table that was taken for a nil-rate one would raise the sum. It compares how many indexes
    // are recognised, not which ones.
    int nilIndexes = 0;
    for (int index = 0; index <= iSafVatCodeCount + 1; ++index)
        nilIndexes += vx::iSafNilRateIndex(index) ? 1 : 0;
    EXPECT_EQ(nilIndexes, iSafNilRateCodeCount);
}

// Skipping two characters hides the digit of the leading A0: "A0*21%" leaves "*21%", whose first
// run of digits is 21. Where no digits remain the result is 0, so a caller cannot tell a line
// without a rate from a zero rate.
TEST(TaxTablesTest, FormulaLineRate)
{
    struct Case {
        const char* line;
        double rate;
    } cases[] = {
        {"A0*21%", 21}, {"A0*9/100", 9}, {"", 0}, {"A0", 0}, {"A0*x", 0},
        {"A0*9,5%", 9},    // a run of digits: the decimals are not read
        {"21*A0", 0},      // the first two characters are never read
        {"A1*A0*5%", 0},   // the first run after them: A0's zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(vx::vatRateOfFormulaLine(QString::fromLatin1(c.line)), c.rate) << c.line;
}

// Positions in this list are one-based and other tables refer to them, so the test checks the
// place of each code as well as its presence. Moving one account would shift the group ranges
// tested further down.
TEST(TaxTablesTest, SaftAccountListInClassifierOrder)
{
    // The literal's pieces end in a blank, the last one too; without SkipEmptyParts the split
    // would yield one empty word more and the count would be wrong.
    const QStringList words = QString::fromLatin1(kSaftClassifier).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Fatal, because the loop below indexes words by the list's own count and would run past the
    // end of a shorter list.
    ASSERT_EQ(words.size(), SaftAccountCount);
    int headings = 0;
    for (int n = 1; n <= SaftAccountCount; ++n) {
        QString code = words[n - 1];
        const bool heading = code.endsWith(QLatin1Char('*'));
        if (heading) {
            code.chop(1);
            ++headings;
        }
        SCOPED_TRACE(n);
        EXPECT_EQ(SaftAccountList(n).Code, code);
        EXPECT_EQ(SaftAccountList(n).Kind, heading ? 'm' : 'D');
    }
    EXPECT_EQ(headings, 137);

    // Names are checked at chosen places, among them the first row of each main part: 1, 177, 301,
    // 335, 407, 434 and 500. These are the same positions that open the group ranges.
    struct Telling {
        int n;
        const char* code;
        const char16_t* name;
    } telling[] = {
        {1, "1", u"ILGALAIKIS TURTAS"},
        {4, "1110", u"Plėtros darbų atlikimo savikaina"},
        {176, "13", u"Kita"},
        {177, "2", u"TRUMPALAIKIS TURTAS"},
        {228, "2410", u"Pirkėjų skolų vertė"},
        {300, "21", u"Kita"},
        {301, "3", u"NUOSAVAS KAPITALAS"},
        {333, "390", u"Bendra sąskaitų suvestinė"},
        {335, "4", u"ĮSIPAREIGOJIMAI"},
        {378, "4430", u"Skolos tiekėjams už prekes ir paslaugas"},
        {407, "5", u"PAJAMOS"},
        {434, "6", u"SĄNAUDOS"},
        {500, "7", u"Kita"},
    };
    for (const Telling& t : telling) {
        SCOPED_TRACE(t.n);
        EXPECT_EQ(SaftAccountList(t.n).Code, QLatin1String(t.code));
        EXPECT_EQ(SaftAccountList(t.n).Name, QString::fromUtf16(t.name));
    }
}

// The code 16110 stands in the classifier twice, at 98 and at 101. A search by code gives 98, with
// or without the kind, so the second row can be reached by its position but not by its code.
TEST(TaxTablesTest, SaftPositionsTakeTheFirstOfEqualCodes)
{
    EXPECT_EQ(SaftAccountList(101).Code, QStringLiteral("16110"));
    EXPECT_EQ(SaftAccountPosition(QStringLiteral("16110")), 98);
    EXPECT_EQ(SaftAccountPosition(QStringLiteral("16110"), 'D'), 98);
    EXPECT_EQ(SaftAccountPosition(QStringLiteral("1")), 1);
    // The optional second argument restricts the search to one kind: "1" is found at 1 without it,
    // yet has no row of kind 'D', so the answer is 0, the same as for an unknown code.
    EXPECT_EQ(SaftAccountPosition(QStringLiteral("1"), 'D'), 0);    // a heading only
    EXPECT_EQ(SaftAccountPosition(QStringLiteral("111"), 'm'), 3);
    EXPECT_EQ(SaftAccountPosition(QStringLiteral("7")), 500);
    EXPECT_EQ(SaftAccountPosition(QStringLiteral("99999")), 0);
    EXPECT_EQ(SaftAccountPosition(QString()), 0);
}

// The ranges overlap: position 177 lies both in the first row, 1 to 300, and in the eighth, 177 to
// 300. The type wanted for it is TT, from the narrower row; a lookup that stopped at the first row
// that fits would answer IT.
TEST(TaxTablesTest, SaftGroupRangesAndAccountTypes)
{
    const saft_group_range_type ranges[SaftGroupRangeCount] = {
        {'T', 1, 300, "IT"},   {'N', 301, 334, "NK"}, {'l', 335, 406, "I"},  {'P', 407, 433, "P"},
        {'d', 434, 499, "S"},  {'b', 500, 500, "KT"}, {'K', 500, 500, "KT"}, {'r', 177, 300, "TT"},
        {'i', 500, 500, "KT"},
    };
    for (int row = 0; row < SaftGroupRangeCount; ++row) {
        SCOPED_TRACE(row + 1);
        EXPECT_EQ(SaftGroupRanges[row].Group, ranges[row].Group);
        EXPECT_EQ(SaftGroupRanges[row].First, ranges[row].First);
        EXPECT_EQ(SaftGroupRanges[row].Last, ranges[row].Last);
        EXPECT_STREQ(SaftGroupRanges[row].AccountType, ranges[row].AccountType);
    }
    // Both ends of each stretch are tried, so a bound that is off by one shows: 176 is still IT,
    // 177 already TT. Positions 0 and 501 give KT like 500 does, so that answer does not prove
    // that a position is in the list.
    struct Case {
        int position;
        const char* type;
    } cases[] = {
        {1, "IT"},   {176, "IT"}, {177, "TT"}, {250, "TT"}, {300, "TT"}, {301, "NK"}, {334, "NK"},
        {335, "I"},  {406, "I"},  {407, "P"},  {433, "P"},  {434, "S"},  {499, "S"},  {500, "KT"},
        {0, "KT"},   {501, "KT"},  // outside the list
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaftAccountType(c.position), QLatin1String(c.type)) << c.position;
}

// A row is one text that begins with the two-letter code and a blank. The blank is checked as
// well, since the search for a country below relies on it as the end of the code.
TEST(TaxTablesTest, CountriesInListOrderEndWithUnknown)
{
    const QStringList codes = QString::fromLatin1(kCountryCodes).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList& countries = vx::CountryList();
    ASSERT_EQ(codes.size(), 136);
    ASSERT_EQ(countries.size(), 136);
    for (int i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(countries[i].left(2), codes[i]) << i + 1;
        EXPECT_EQ(countries[i][2], QLatin1Char(' ')) << i + 1;
    }
    const auto lithuania = std::find_if(countries.begin(), countries.end(),
                                        [](const QString& row) { return row.startsWith(QLatin1String("LT ")); });
    ASSERT_NE(lithuania, countries.end());
    EXPECT_TRUE(lithuania->contains(QStringLiteral("Lietuvos Respublika")));
    // simplified() turns each run of white space into one blank, so the check does not depend on
    // how widely the row's columns are padded.
    EXPECT_TRUE(lithuania->simplified().endsWith(QLatin1String("LTU 440"))) << qPrintable(*lithuania);
    EXPECT_TRUE(countries.last().contains(QStringLiteral("Nežinoma")));
    EXPECT_TRUE(countries.last().simplified().endsWith(QLatin1String("XXX 999"))) << qPrintable(countries.last());
}

// The count and the two ends are compared, not the order between them.
TEST(TaxTablesTest, TownsFromAnyksciaiToZiezmariai)
{
    const QStringList& towns = vx::TownList();
    ASSERT_EQ(towns.size(), 101);
    EXPECT_EQ(towns.first(), QStringLiteral("Anyksčiai"));
    EXPECT_EQ(towns.last(), QStringLiteral("Žiežmariai"));
}
