// The rules of a ledger transaction over a fixture company: numbering per journal and
// year, validation, netting, save, cancel versus delete, moves, links and the totals.
#include "ledger/GlEntry.h"

#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/Gnrl_Utl.h"
#include "data/MP_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "ledger/LedgerFixture.h"
#include "support/BtrieveFault.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

namespace {

using vxtest::LedgerCompany;
using vxtest::twoLines;

class GlEntryTest : public ::testing::Test {
protected:
    GlEntryTest() : entry(company.files->fileOf()) {}

    // Saves a new transaction; its position.
    int32_t add(vx::GlEntryInput&& in) { return add(in); }
    int32_t add(vx::GlEntryInput& in)
    {
        entry.StartAdd();
        entry.Save(in);
        return entry.DataRef;
    }
    void edit(int32_t ref, vx::GlEntryInput in)
    {
        ASSERT_TRUE(entry.LoadAt(ref));
        entry.Mode = ldEDIT;
        entry.Save(in);
    }
    gl_trans_header_record_type header(int32_t ref)
    {
        EXPECT_TRUE(entry.LoadAt(ref));
        return entry.CurGlTh;
    }

    LedgerCompany company;
    vx::GlEntry entry;
};

TEST_F(GlEntryTest, DefaultJournalIsTheFirstGeneralOne)
{
    EXPECT_EQ(entry.DefaultJournal(), QByteArray());
    company.addJournal({"AA", 'S'});
    company.addJournal({"BK", 'K'});
    EXPECT_EQ(entry.DefaultJournal(), QByteArray("BK"));  // no general journal: the last non-system one
    company.addJournal({"CK", 'K'});
    company.addJournal({"DB", 'B'});
    company.addJournal({"EB", 'B'});
    EXPECT_EQ(entry.DefaultJournal(), QByteArray("DB"));
    entry.StartAdd();
    EXPECT_EQ(entry.CurGlTh.Journal.raw(), QByteArray("DB"));
    EXPECT_EQ(vxtest::fieldCopy(entry.CurGlTh.TransDate), 20240315);
}

TEST_F(GlEntryTest, NumbersRunPerJournalAndOpenYear)
{
    const int32_t a = add(twoLines("BENDR", 20240110));
    const int32_t b = add(twoLines("BENDR", 20240320));
    const int32_t c = add(twoLines("BENDR", 20250105));
    const int32_t d = add(twoLines("KITAS", 20240320));
    EXPECT_EQ(vxtest::fieldCopy(header(a).TransNo), 1);
    EXPECT_EQ(vxtest::fieldCopy(header(b).TransNo), 2);
    EXPECT_EQ(vxtest::fieldCopy(header(c).TransNo), 1);
    EXPECT_EQ(vxtest::fieldCopy(header(d).TransNo), 1);
    const auto j = company.journal("BENDR");
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[0]), 2);
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[1]), 1);
    // What a new transaction shows before it is saved.
    entry.StartAdd();
    entry.CurGlTh.Journal.setRaw("BENDR");
    EXPECT_EQ(entry.ShownNumber(), 3);
    entry.CurGlTh.TransDate = 20250601;
    EXPECT_EQ(entry.ShownNumber(), 2);
    entry.CurGlTh.Journal.setRaw("NAUJAS");
    EXPECT_EQ(entry.ShownNumber(), 0);
    EXPECT_EQ(entry.NextHeaderNo(), header(d).HeaderNo + 1);
}

TEST_F(GlEntryTest, FirstEntryIntoAnUnknownJournalCreatesIt)
{
    auto in = twoLines("KOR", 20250415);
    in.Kind = 'K';
    const int32_t ref = add(in);
    const auto j = company.journal("KOR");
    EXPECT_EQ(j.Code.raw(), QByteArray("KOR"));
    EXPECT_EQ(j._type, 'K');
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[0]), 0);
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[1]), 1);
    const uint8_t period = PeriodOfDate(20250415);
    ASSERT_EQ(period, 16);
    for (int p = 1; p <= 60; ++p)
        EXPECT_EQ(j.Printed[p - 1], p == period ? 'N' : 'T') << p;
    const auto h = header(ref);
    EXPECT_EQ(vxtest::fieldCopy(h.TransNo), 1);
    EXPECT_EQ(h.Status, 'N');
    EXPECT_EQ(h.Mode, 'N');
    EXPECT_EQ(h.Description[0].text(), QStringLiteral("Prekių pirkimas"));
    const auto lines = company.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].HeaderNo, h.HeaderNo);
    EXPECT_EQ(vxtest::fieldCopy(lines[0].Bal.Debit), 1000000);
    EXPECT_EQ(vxtest::fieldCopy(lines[1].Bal.Credit), 1000000);
}

TEST_F(GlEntryTest, EachValidationErrorNamesItsCell)
{
    const QString d = QStringLiteral("100");
    struct Case {
        const char* name;
        vx::GlEntryInput in;
        int code;
        QString message;
        int col, row;
    };
    auto rows = [](std::vector<vx::GlEntryRow> r) {
        auto in = twoLines("BENDR", 20240315);
        in.Rows = std::move(r);
        return in;
    };
    auto inJournal = [](const char* j) { return twoLines(j, 20240315); };
    auto outside = twoLines("BENDR", 20231231);
    auto tooMany = twoLines("BENDR", 20240315);
    tooMany.Rows.resize(256);
    tooMany.Rows.back() = {QStringLiteral("6000"), QStringLiteral("1"), {}};
    const std::vector<Case> cases = {
        {"journal empty", inJournal("  "), 1087, QStringLiteral("<Žurnalas> laukas turi būti užpildytas."), -1, -1},
        {"special journal", inJournal("su"), 1083,
         QStringLiteral("Negalima naudoti specialaus žurnalo SU operacijų."), -1, -1},
        {"date outside the open years", outside, 1017,
         QStringLiteral("Reikšmė %1 už intervalo [%2, %3] ribų.")
             .arg(IntDate2Str4(20231231), IntDate2Str4(20240101), IntDate2Str4(20251231)),
         -1, -1},
        {"account missing", rows({{"2710", d, {}}, {"9999", {}, d}}), 1052,
         QStringLiteral("\"9999\" sąskaitos nėra duomenų bazėje."), 0, 1},
        {"summary account", rows({{"27", d, {}}, {"5000", {}, d}}), 1093,
         QStringLiteral("Sąskaita \"27\" ne Detalinė."), 0, 0},
        {"fallback account", rows({{"2710", d, {}}, {"d", {}, d}}), 1117,
         QStringLiteral("\"d\" sąskaitos negalima naudoti."), 0, 1},
        {"amount without an account", rows({{"2710", d, {}}, {{}, {}, {}}, {" ", {}, d}}), 1133,
         QStringLiteral("Eilutėje Nr. 3 įrašyta suma, bet nenurodyta sąskaita. Įrašykite sąskaitą arba ištrinkite sumą."),
         0, 2},
        {"bad amount without an account", rows({{"2710", d, {}}, {{}, {}, "1x"}}), 1086,
         QStringLiteral("Neteisingas pinigų formatas: 1x."), 2, 1},
        {"repeated account", rows({{"2710", d, {}}, {"5000", {}, "50"}, {"2710", {}, "50"}}), 1094,
         QStringLiteral("sąskaita \"2710\"  kartojasi."), 0, 2},
        {"zero line", rows({{"2710", d, {}}, {"5000", {}, {}}}), 1095,
         QStringLiteral("Sąskaitos \"5000\" suma yra nulinė."), 2, 1},
        {"equal sides", rows({{"2710", "50", "50"}}), 1095, QStringLiteral("Sąskaitos \"2710\" suma yra nulinė."),
         2, 0},
        {"no lines", rows({}), 1108, QStringLiteral("Nėra prasmės įvedinėti operacijas su nuliniu balansu."), 0, 0},
        {"one cent off", rows({{"2710", d, {}}, {"5000", {}, "100,01"}}), 1092,
         QStringLiteral("Operacija nesubalansuota: 100,00 <> 100,01."), 0, 0},
        {"bad amount", rows({{"2710", "1x", {}}}), 1086, QStringLiteral("Neteisingas pinigų formatas: 1x."), 2, 0},
        {"too many lines", tooMany, 1105,
         QStringLiteral("Operacijos eilučių turi būti ne daugiau nei 255."), -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entry.StartAdd();
        auto in = c.in;
        try {
            entry.Save(in);
            ADD_FAILURE() << "saved";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(entry.ErrorCell.Col, c.col);
            EXPECT_EQ(entry.ErrorCell.Row, c.row);
        }
    }
    EXPECT_TRUE(company.headers().empty());
    EXPECT_TRUE(company.lines().empty());
    EXPECT_EQ(company.journal("BENDR").Code.raw(), QByteArray());
}

TEST_F(GlEntryTest, RepeatedAccountsPassWhenTheCompanyAllowsThem)
{
    DefaultAuthorize[vx::gnrl::RepeatedAccountAt] = 'T';
    auto in = twoLines("BENDR", 20240315);
    in.Rows = {{"2710", "100", {}}, {"5000", {}, "50"}, {"2710", {}, "50"}};
    add(in);
    EXPECT_EQ(company.lines().size(), 3u);
}

TEST_F(GlEntryTest, DebitAndCreditOnOneLineAreNetted)
{
    auto in = twoLines("BENDR", 20240315);
    in.Rows = {{"2710", "100", "30"}, {"5000", {}, "70"}};
    add(in);
    EXPECT_EQ(in.Rows[0].Debit, QStringLiteral("70,00"));
    EXPECT_EQ(in.Rows[0].Credit, QString());
    const auto lines = company.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(vxtest::fieldCopy(lines[0].Bal.Debit), 700000);
    EXPECT_EQ(vxtest::fieldCopy(lines[0].Bal.Credit), 0);
    EXPECT_EQ(lines[0].Account.raw(), QByteArray("2710"));
}

TEST_F(GlEntryTest, TotalsAreComparedToTheCent)
{
    auto in = twoLines("BENDR", 20240315);
    in.Rows = {{"2710", "100,004", {}}, {"5000", {}, "100"}};  // 100,00 both ways once rounded
    EXPECT_NO_THROW(add(in));
}

TEST_F(GlEntryTest, EmptiedRowDeletesItsStoredLineOnly)
{
    auto in = twoLines("BENDR", 20240315);
    in.Rows = {{"2710", "100", {}}, {"6000", "20", {}}, {"5000", {}, "120"}};
    const int32_t ref = add(in);
    const auto before = company.lines();
    ASSERT_EQ(before.size(), 3u);
    in.Rows = {{"2710", "120", {}}, {{}, {}, {}}, {"5000", {}, "120"}};
    edit(ref, in);
    const auto after = company.lines();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].No, before[0].No);
    EXPECT_EQ(vxtest::fieldCopy(after[0].Bal.Debit), 1200000);
    EXPECT_EQ(vxtest::fieldCopy(after[1].No), vxtest::fieldCopy(before[2].No));
    EXPECT_EQ(after[1].Account.raw(), QByteArray("5000"));
    EXPECT_EQ(vxtest::fieldCopy(header(ref).TransNo), 1);  // an edit in place keeps its number
    EXPECT_EQ(vxtest::fieldCopy(company.journal("BENDR").LastTrans[0]), 1);
}

TEST_F(GlEntryTest, DeleteOfTheLastNumberRemovesItAndOlderOnesAreCancelled)
{
    const int32_t first = add(twoLines("BENDR", 20240110));
    const int32_t second = add(twoLines("BENDR", 20240320));
    add(twoLines("BENDR", 20250320));  // keeps the journal alive in the next year
    ASSERT_EQ(vxtest::fieldCopy(company.journal("BENDR").LastTrans[0]), 2);

    ASSERT_TRUE(entry.LoadAt(first));
    EXPECT_FALSE(entry.DeleteIt());
    EXPECT_EQ(header(first).Mode, 'P');
    EXPECT_EQ(entry.StatusText(), QStringLiteral("PANAIKINTAS"));
    EXPECT_EQ(company.lines().size(), 6u);  // a cancelled transaction keeps its lines

    ASSERT_TRUE(entry.LoadAt(second));
    EXPECT_TRUE(entry.DeleteIt());
    EXPECT_EQ(vxtest::fieldCopy(company.journal("BENDR").LastTrans[0]), 1);
    EXPECT_EQ(company.journal("BENDR").Printed[PeriodOfDate(20240320) - 1], 'N');

    ASSERT_TRUE(entry.LoadAt(first));  // cancelled, and now the last number again
    EXPECT_TRUE(entry.DeleteIt());
    EXPECT_EQ(vxtest::fieldCopy(company.journal("BENDR").LastTrans[0]), 0);
    EXPECT_EQ(company.headers().size(), 1u);
    EXPECT_EQ(company.lines().size(), 2u);
}

TEST_F(GlEntryTest, SecondDeleteOfACancelledOlderNumberKeepsTheCounter)
{
    const int32_t first = add(twoLines("BENDR", 20240110));
    add(twoLines("BENDR", 20240320));
    ASSERT_TRUE(entry.LoadAt(first));
    EXPECT_FALSE(entry.DeleteIt());
    ASSERT_TRUE(entry.LoadAt(first));
    EXPECT_TRUE(entry.DeleteIt());
    EXPECT_EQ(vxtest::fieldCopy(company.journal("BENDR").LastTrans[0]), 2);
    EXPECT_EQ(company.headers().size(), 1u);
}

TEST_F(GlEntryTest, DeletingTheLastRemainingTransactionDeletesTheJournal)
{
    const int32_t only = add(twoLines("VIEN", 20240110));
    ASSERT_TRUE(entry.LoadAt(only));
    EXPECT_TRUE(entry.DeleteIt());
    EXPECT_EQ(company.journal("VIEN").Code.raw(), QByteArray());
    EXPECT_TRUE(company.headers().empty());
    EXPECT_TRUE(company.lines().empty());
}

TEST_F(GlEntryTest, MoveToAnotherJournal)
{
    const int32_t older = add(twoLines("SENAS", 20240110));
    const int32_t last = add(twoLines("SENAS", 20240110));
    add(twoLines("NAUJAS", 20240110));

    edit(last, twoLines("NAUJAS", 20240110));  // held the last number: given back
    EXPECT_EQ(vxtest::fieldCopy(header(last).TransNo), 2);
    EXPECT_EQ(vxtest::fieldCopy(company.journal("SENAS").LastTrans[0]), 1);
    EXPECT_EQ(vxtest::fieldCopy(company.journal("NAUJAS").LastTrans[0]), 2);

    add(twoLines("SENAS", 20240110));  // SENAS 2 again, and now the last
    edit(older, twoLines("NAUJAS", 20240110));  // an older number: a gap stays behind
    EXPECT_EQ(vxtest::fieldCopy(header(older).TransNo), 3);
    EXPECT_EQ(vxtest::fieldCopy(company.journal("SENAS").LastTrans[0]), 2);
    EXPECT_EQ(vxtest::fieldCopy(company.journal("NAUJAS").LastTrans[0]), 3);
}

TEST_F(GlEntryTest, MoveOfTheOnlyTransactionDeletesTheOldJournal)
{
    const int32_t ref = add(twoLines("SENAS", 20240110));
    edit(ref, twoLines("NAUJAS", 20240110));
    EXPECT_EQ(company.journal("SENAS").Code.raw(), QByteArray());
    EXPECT_EQ(vxtest::fieldCopy(header(ref).TransNo), 1);
}

TEST_F(GlEntryTest, MoveToAnotherYearTakesThatYearsNumber)
{
    add(twoLines("BENDR", 20250110));
    const int32_t older = add(twoLines("BENDR", 20240110));
    const int32_t last = add(twoLines("BENDR", 20240210));

    edit(last, twoLines("BENDR", 20250210));
    EXPECT_EQ(vxtest::fieldCopy(header(last).TransNo), 2);
    auto j = company.journal("BENDR");
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[0]), 1);
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[1]), 2);

    edit(older, twoLines("BENDR", 20250310));  // the only one left in 2024
    EXPECT_EQ(vxtest::fieldCopy(header(older).TransNo), 3);
    j = company.journal("BENDR");
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[0]), 0);
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[1]), 3);
    EXPECT_EQ(j.Code.raw(), QByteArray("BENDR"));

    // No two transactions of one journal and year share a number.
    std::set<int32_t> numbers;
    for (const auto& h : company.headers())
        EXPECT_TRUE(numbers.insert(vxtest::fieldCopy(h.TransNo)).second) << vxtest::fieldCopy(h.TransNo);
}

TEST_F(GlEntryTest, EditOfAPrintedPeriodMarksItUnprinted)
{
    const int32_t ref = add(twoLines("BENDR", 20240110));
    TVexaBtrieve* f = company.file(dbGLJL);
    ASSERT_TRUE(entry.FindJournal("BENDR"));
    static_cast<gl_journal_record_type*>(f->Data())->Printed[0] = 'T';
    f->UpdateRecord();
    edit(ref, twoLines("BENDR", 20240110, QStringLiteral("200")));
    EXPECT_EQ(company.journal("BENDR").Printed[0], 'N');
}

TEST_F(GlEntryTest, CashOrderLinkRefusesUntilConfirmedThenIsCleared)
{
    const int32_t ref = add(twoLines("BENDR", 20240110));
    const int32_t headerNo = header(ref).HeaderNo;
    TVexaBtrieve* orders = company.file(dbMPTH);
    auto& order = *static_cast<mp_trans_header_record_type*>(orders->Data());
    std::memset(&order, 0, sizeof order);
    order.OrderType = 'R';
    order.Code.setRaw("KP-0007");
    order.Date = 20240110;
    order.TransNo = headerNo;
    orders->InsertRecord();

    ASSERT_TRUE(entry.LoadAt(ref));
    try {
        entry.EDCheck(edDELETE);
        ADD_FAILURE() << "no link found";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1120);
        EXPECT_EQ(e.message(),
                  QStringLiteral("Negalima: %1 įrašas susietas su kasos pajamų orderiu KP-0007 .").arg(headerNo));
    }
    ASSERT_EQ(entry.chLink.Btr, orders);
    EXPECT_TRUE(entry.DeleteIt());
    EXPECT_EQ(entry.chLink.Btr, nullptr);
    ASSERT_TRUE(orders->FirstRecord());
    EXPECT_EQ(vxtest::fieldCopy(order.TransNo), 0);
    EXPECT_EQ(order.Code.raw(), QByteArray("KP-0007"));
    EXPECT_TRUE(company.headers().empty());
}

TEST_F(GlEntryTest, PostedAndSystemTransactionsAreRefused)
{
    vxtest::MessageBoxRecorder boxes;
    const int32_t ref = add(twoLines("BENDR", 20240110));
    TVexaBtrieve* headers = company.file(dbGLTH);
    ASSERT_TRUE(entry.LoadAt(ref));
    entry.CurGlTh.Status = 'I';
    headers->UpdateRecord();
    EXPECT_FALSE(entry.EDCheck(edDELETE));
    EXPECT_FALSE(entry.EDCheck(edEDIT));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Užfiksuoto įrašo ištrinti nebegalima."),
                                          QStringLiteral("Užfiksuoto įrašo koreguoti nebegalima.")}));
    EXPECT_EQ(entry.StatusText(), QStringLiteral("UŽFIKSUOTAS"));

    boxes.clear();
    company.addJournal({"SIST", 'S'});
    const int32_t sys = add(twoLines("SIST", 20240110));
    ASSERT_TRUE(entry.LoadAt(sys));
    EXPECT_FALSE(entry.EDCheck(edDELETE));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Negalima ištrinti specialaus žurnalo \"SIST\" operacijų.")});
}

TEST_F(GlEntryTest, FailedSaveLeavesNothing)
{
    add(twoLines("BENDR", 20240110));
    const auto headersBefore = company.headers().size();
    const auto journalBefore = company.journal("BENDR");
    for (const char* spec : {"insert:1:ioerr", "insert:2:ioerr", "update:1:ioerr", "insert:3:ioerr",
                             "commit:1:ioerr"}) {
        SCOPED_TRACE(spec);
        entry.StartAdd();
        auto in = twoLines("BENDR", 20240110);
        {
            vxtest::BtrieveFault fault(spec);
            EXPECT_ANY_THROW(entry.Save(in));
        }
        EXPECT_EQ(entry.CurGlTh.HeaderNo, 0);
        EXPECT_EQ(company.headers().size(), headersBefore);
        EXPECT_EQ(company.lines().size(), 2u);
        EXPECT_EQ(vxtest::fieldCopy(company.journal("BENDR").LastTrans[0]),
                  vxtest::fieldCopy(journalBefore.LastTrans[0]));
    }
    // The same entry saves once the fault is gone.
    entry.StartAdd();
    auto in = twoLines("BENDR", 20240110);
    entry.Save(in);
    EXPECT_EQ(vxtest::fieldCopy(entry.CurGlTh.TransNo), 2);
}

TEST_F(GlEntryTest, FailedDeleteLeavesNothing)
{
    add(twoLines("BENDR", 20240110));
    const int32_t last = add(twoLines("BENDR", 20240110));
    for (const char* spec : {"delete:1:ioerr", "delete:3:ioerr", "update:1:ioerr", "commit:1:ioerr"}) {
        SCOPED_TRACE(spec);
        ASSERT_TRUE(entry.LoadAt(last));
        {
            vxtest::BtrieveFault fault(spec);
            EXPECT_ANY_THROW(entry.DeleteIt());
        }
        EXPECT_EQ(company.headers().size(), 2u);
        EXPECT_EQ(company.lines().size(), 4u);
        EXPECT_EQ(vxtest::fieldCopy(company.journal("BENDR").LastTrans[0]), 2);
    }
}

TEST(GlEntryTotals, SecondRowForLitasBefore2016)
{
    vxtest::SettingsGuard guard;
    auto setHome = [](const char* code) {
        Currencies = QByteArray(18 + 28 * 13, '\0');
        vx::setCountedTextAt(Currencies, vx::gnrl::CurrencyEntryAt, 3, code);
    };
    setHome("LTL");
    PeriodDates.BegDate = 20150101;
    CompanyInfo = QByteArray(300, '\0');
    EXPECT_TRUE(vx::GlEntry::EquivalentTotalsShown());
    EXPECT_EQ(vx::GlEntry::EquivalentLabel(), QStringLiteral("EUR"));
    const double before = MoneyDisplayRate;
    auto t = vx::GlEntry::EquivalentTotalsText(3452800, 0);  // 345,28 LTL
    EXPECT_EQ(t.Debit.remove(EuroSign), QStringLiteral("100,00"));
    EXPECT_EQ(t.Credit, QString());
    EXPECT_EQ(MoneyDisplayRate, before);

    setHome("EUR");
    EXPECT_EQ(vx::GlEntry::EquivalentLabel(), QStringLiteral("LTL"));
    EXPECT_EQ(vx::GlEntry::EquivalentTotalsText(1000000, 0).Debit, QStringLiteral("345,28"));

    CompanyInfo[vx::gnrl::CompanyTotalsMarkerAt] = char(vx::gnrl::ValidMarker);
    CompanyInfo[vx::gnrl::CompanyTotalsMarkerAt + 1] = 'N';
    EXPECT_FALSE(vx::GlEntry::EquivalentTotalsShown());
    CompanyInfo[vx::gnrl::CompanyTotalsMarkerAt + 1] = 'T';
    EXPECT_TRUE(vx::GlEntry::EquivalentTotalsShown());
    PeriodDates.BegDate = 20160101;
    EXPECT_FALSE(vx::GlEntry::EquivalentTotalsShown());
    PeriodDates.BegDate = 20150101;
    setHome("USD");
    EXPECT_FALSE(vx::GlEntry::EquivalentTotalsShown());
}

}  // namespace
