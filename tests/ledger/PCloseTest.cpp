// Period close over a real company: statuses in "PERIOD_DATES", the checks of the ledger
// and of the six document files, the deletion of posted entries with their links, and a
// failure that leaves the file and the loaded periods as they were.
#include "ledger/PClose.h"

#include "support/RunCompany.h"
#include "data/Adv_Dat.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Wage_Dat.h"
#include "data/WayB_Dat.h"
#include "shell/MessageHook.h"
#include "support/BtrieveFault.h"
#include "support/QtPrint.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

namespace {

using vxtest::Line;

// The fixture gives each test a company with accounts 100 and 50 and the journal BZ, which is all
// that entry() needs. Tests move the periods with setPeriods() and savePeriods(), run a close,
// then compare the loaded statuses with the stored ones.
class PeriodClose : public vxtest::RunCompanyTest {
public:
    void SetUp() override
    {
        addAccount({"100", '1', "", 'D', 'T'});
        addAccount({"50", '1', "", 'D', 'P'});
        addJournal({"BZ"});
    }

    // Reads the loaded PeriodDates, first year only. The letter at position m belongs to period m
    // + 1, so "PPPPPkvvvvvv" means periods 1 to 5 closed, 6 active and the rest open.
    QByteArray statuses()
    {
        QByteArray s;
        for (int m = 0; m < 12; ++m)
            s += PeriodDates.YearPeriods[0][m].Status;
        return s;
    }
    // Reads the record back from the file into a zeroed local instead of using PeriodDates.
    // Comparing it with statuses() shows whether memory and file still agree.
    QByteArray storedStatuses()
    {
        period_dates_record_type p{};
        GetGnrl("PERIOD_DATES", sizeof p, &p);
        QByteArray s;
        for (int m = 0; m < 12; ++m)
            s += p.YearPeriods[0][m].Status;
        return s;
    }
    // A run that deletes entries asks for confirmation first, so the Yes has to be queued before
    // the call. Tests of a refusal call ClosePeriods directly and queue their own answer.
    vx::CloseResult close(int toPeriod, bool deleteEntries = false)
    {
        if (deleteEntries)
            boxes.queueAnswer(vx::mrYes);
        return vx::ClosePeriods({toPeriod, deleteEntries});
    }
    // Adds a balanced entry, 1 on account 100 against 1 on account 50. Status 'I' is a posted
    // entry and 'N' an unposted one. The returned number is what documents store in TransNo to
    // link to the entry.
    int32_t entry(int32_t date, char status = 'I')
    {
        return addTransaction("BZ", date, {{"100", 1, 0}, {"50", 0, 1}}, 'N', status);
    }
};

TEST_F(PeriodClose, ClosesFromTheFirstOpenPeriodAndMakesTheNextOneActive)
{
    setPeriods(2, 2);
    savePeriods();
    const vx::CloseResult r = close(5);
    EXPECT_EQ(r.Outcome, vx::RunOutcome::Done);
    // Periods 1 and 2 were closed beforehand, so the run starts at the first one after them.
    EXPECT_EQ(r.FromPeriod, 3);
    // Periods 3 to 5 join the two closed ones, and period 6, the one after the range, becomes
    // active.
    EXPECT_EQ(statuses(), "PPPPPkvvvvvv");
    EXPECT_EQ(storedStatuses(), statuses());
}

TEST_F(PeriodClose, TheLastPeriodOfTheYearLeavesNoPeriodActive)
{
    setPeriods(2, 11);
    savePeriods();
    close(12);
    EXPECT_EQ(statuses(), "PPPPPPPPPPPP");
    // The active mark does not pass over the year boundary: the first period of the second year
    // stays open.
    EXPECT_EQ(PeriodDates.YearPeriods[1][0].Status, 'v');
}

TEST_F(PeriodClose, ClosingAClosedPeriodAgainAsksFirst)
{
    setPeriods(2, 3);
    savePeriods();
    boxes.queueAnswer(vx::mrNo);
    EXPECT_EQ(close(3).Outcome, vx::RunOutcome::Stopped);
    // Checked before the second run, because the recorder would then hold that run's question too.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("3-as laikotarpis jau užbaigtas. Tęsti?")});
    EXPECT_EQ(statuses(), "PPPvvvvvvvvv");

    boxes.queueAnswer(vx::mrYes);
    const vx::CloseResult r = close(3);
    EXPECT_EQ(r.Outcome, vx::RunOutcome::Done);
    // When the requested period is already closed, the range is that period alone. The start is 3
    // here, although the first open period is 4.
    EXPECT_EQ(r.FromPeriod, 3);
    EXPECT_EQ(statuses(), "PPPkvvvvvvvv");
}

TEST_F(PeriodClose, AnUnpostedEntryInTheRangeGives1113AndChangesNothing)
{
    setPeriods(2, 2);
    savePeriods();
    entry(20240210, 'N');  // before the range: not looked at
    // April is period 4, inside the range 3 to 5, and the error names that period.
    entry(20240415, 'N');
    try {
        close(5);
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Negalima: ORŽ 4-o laikotarpio įrašai neužfiksuoti."));
    }
    EXPECT_EQ(statuses(), "PPvvvvvvvvvv");
    EXPECT_EQ(storedStatuses(), statuses());
}

// Each case puts one unfinished document into one of the six files and expects error 1139 with the
// wording for that kind. The orders, invoices, waybills and purchases are named with a period
// number, the two sheets with a date.
TEST_F(PeriodClose, ADocumentThatIsNotFinalGives1139WithItsKind)
{
    struct Case {
        const char* name;
        // Takes the fixture as an argument because the lambdas capture nothing and still have to
        // insert records through it.
        std::function<void(PeriodClose&)> add;
        QString message;
    };
    const Case cases[] = {
        {"cash receipt order",
         [](PeriodClose& t) {
             mp_trans_header_record_type m{};
             m.OrderType = 'R';
             m.Code.setRaw("K1");
             m.Date = 20240310;
             m.Status = 'N';
             t.insertRecord(dbMPTH, &m);
         },
         QStringLiteral("Negalima: neužfiksuoti 3 periodo Kasos pajamų orderių įrašai.")},
        {"money order of an unknown kind",
         [](PeriodClose& t) {
             // Status stays zero here, and that also counts as not final. With no kind name for
             // 'X', the message falls back to the name of the file.
             mp_trans_header_record_type m{};
             m.OrderType = 'X';
             m.Code.setRaw("X1");
             m.Date = 20240110;
             t.insertRecord(dbMPTH, &m);
         },
         QStringLiteral("Negalima: neužfiksuoti 1 periodo vexaMPTH.db įrašai.")},
        {"invoice",
         [](PeriodClose& t) {
             // Invoices, like the purchases below, carry their state in Mode, while the other
             // documents use Status.
             invoice_header_record_type i{};
             i.InvCode.setRaw("S1");
             i.Date = 20240210;
             i.Mode = 'N';
             t.insertRecord(dbINVC, &i);
         },
         QStringLiteral("Negalima: neužfiksuoti 2 periodo Sąskaitų įrašai.")},
        {"waybill",
         [](PeriodClose& t) {
             way_bill_header_record_type w{};
             w.Date = 20240110;
             w.Status = 'N';
             t.insertRecord(dbWAYB, &w);
         },
         QStringLiteral("Negalima: neužfiksuoti 1 periodo Gabenimo važtaraščių įrašai.")},
        {"advance sheet",
         [](PeriodClose& t) {
             // Sheets are placed by PeriodDate, and the message shows that date as text, so the
             // expected string is built with IntDate2Str4.
             advance_header_record_type a{};
             a.PeriodDate = 20240131;
             a.Status = 'N';
             t.insertRecord(dbAVHD, &a);
         },
         QStringLiteral("Negalima: neužfiksuoti %1 periodo Avansų žiniaraščių įrašai.").arg(IntDate2Str4(20240131))},
        {"pay sheet",
         [](PeriodClose& t) {
             wage_payment_header_record_type w{};
             w.PeriodDate = 20240229;
             w.Status = 'N';
             t.insertRecord(dbWPHD, &w);
         },
         QStringLiteral("Negalima: neužfiksuoti %1 periodo Atlyginimų žiniaraščių įrašai.").arg(IntDate2Str4(20240229))},
        {"purchase",
         [](PeriodClose& t) {
             purchase_header_record_type p{};
             p.PrchCode.setRaw("P1");
             p.Date = 20240310;
             p.Mode = 'N';
             t.insertRecord(dbPCHD, &p);
         },
         QStringLiteral("Negalima: neužfiksuoti 3 periodo Įsigijimo sąskaitų įrašai.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties all six files so that a document left by the previous case cannot raise its own
        // error first.
        for (db_type db : {dbMPTH, dbINVC, dbWAYB, dbAVHD, dbWPHD, dbPCHD})
            clearFile(db);
        c.add(*this);
        try {
            // No periods were closed beforehand, so the range is 1 to 3 and covers the January,
            // February and March dates used above.
            close(3);
            // Records the failure and lets the loop go on. FAIL() would return from the test and
            // skip the remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1139);
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(statuses(), "vvvvvvvvvvvv");
        EXPECT_EQ(storedStatuses(), statuses());
    }
}

TEST_F(PeriodClose, ASheetBeforeTheRangeDoesNotBlockOneInsideDoes)
{
    setPeriods(2, 2);
    savePeriods();
    wage_payment_header_record_type w{};
    // The last day of January belongs to period 1, which is already closed, so a run over period 3
    // passes although the sheet is unfinished.
    w.PeriodDate = 20240131;
    w.Status = 'N';
    insertRecord(dbWPHD, &w);
    EXPECT_EQ(close(3).Outcome, vx::RunOutcome::Done);
    // The same record goes in a second time with the last day of April. Period 4 is now the first
    // open one, so this sheet falls inside the range.
    w.PeriodDate = 20240430;
    insertRecord(dbWPHD, &w);
    EXPECT_THROW(close(4), EVexadorException);
}

TEST_F(PeriodClose, DeletionTakesThePostedEntriesOfTheRangeAndClearsEveryLinkToThem)
{
    // Deletion has no lower limit at the start of the range: this entry goes together with the
    // March one, which makes the count 2.
    const int32_t before = entry(20231231);  // the last day before the open years
    const int32_t march = entry(20240310);
    const int32_t april = entry(20240410);  // after the range
    mp_trans_header_record_type m{};
    m.OrderType = 'R';
    m.Code.setRaw("K1");
    m.Date = 20240310;
    // Status 'A' passes the check of final documents. With 'N' the run would stop with error 1139
    // before deleting anything.
    m.Status = 'A';
    m.TransNo = march;
    insertRecord(dbMPTH, &m);
    invoice_header_record_type inv{};
    inv.InvCode.setRaw("S1");
    inv.Date = 20240410;
    inv.Mode = 'U';
    inv.TransNo = april;
    insertRecord(dbINVC, &inv);
    // Apart from the link the stock line is all zeros, so the link has to be found by TransNo
    // alone.
    product_line_record_type stock{};
    stock.TransNo = before;
    insertRecord(dbPDLN, &stock);

    const vx::CloseResult r = close(3, true);
    EXPECT_EQ(r.Deleted, 2);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("ORŽ įrašai bus ištrinti. Ar Jūs įsitikinęs?")});
    EXPECT_FALSE(headerExists(before));
    EXPECT_FALSE(headerExists(march));
    // The lines go with their header, while the April entry below keeps both of its lines.
    EXPECT_TRUE(lines(march).empty());
    EXPECT_TRUE(headerExists(april));
    EXPECT_EQ(lines(april).size(), 2u);
    // The order itself stays in its file and only its link is set to zero. The invoice below keeps
    // its link because the April entry still exists.
    EXPECT_EQ(vxtest::fieldCopy(
                  reinterpret_cast<const mp_trans_header_record_type*>(records(dbMPTH)[0].constData())->TransNo),
              0);
    EXPECT_EQ(vxtest::fieldCopy(
                  reinterpret_cast<const invoice_header_record_type*>(records(dbINVC)[0].constData())->TransNo),
              april);
    EXPECT_EQ(vxtest::fieldCopy(
                  reinterpret_cast<const product_line_record_type*>(records(dbPDLN)[0].constData())->TransNo),
              0);
}

TEST_F(PeriodClose, AFailureLeavesTheFileAndTheLoadedPeriodsAsTheyWere)
{
    entry(20240110);
    entry(20240210);
    const auto headers = records(dbGLTH);
    // The three faults hit different stages: the first update, the fourth delete and the commit.
    // By the fourth delete some records are already gone, so the unchanged headers afterwards show
    // that the earlier deletes were undone.
    for (const char* spec : {"update:1:ioerr", "delete:4:ioerr", "commit:1:ioerr"}) {
        SCOPED_TRACE(spec);
        // Each pass asks for confirmation again, so each needs its own answer.
        boxes.queueAnswer(vx::mrYes);
        {
            // The fault lives only inside this block. The reads that follow must work on the file
            // without it.
            vxtest::BtrieveFault fault(spec);
            EXPECT_THROW(vx::ClosePeriods({2, true}), vx::Error);
        }
        EXPECT_EQ(statuses(), "vvvvvvvvvvvv");
        EXPECT_EQ(storedStatuses(), statuses());
        EXPECT_EQ(records(dbGLTH), headers);
    }
}

TEST_F(PeriodClose, ADeletionAnsweredNoOrARefusedPasswordStopsBeforeAnything)
{
    entry(20240110);
    boxes.queueAnswer(vx::mrNo);
    EXPECT_EQ(vx::ClosePeriods({1, true}).Outcome, vx::RunOutcome::Stopped);
    boxes.queueAnswer(vx::mrYes);
    // The deletion is confirmed this time, but the password callback returns false, which stops
    // the run just as a No does.
    EXPECT_EQ(vx::ClosePeriods({1, true}, {}, [] { return false; }).Outcome, vx::RunOutcome::Stopped);
    EXPECT_EQ(statuses(), "vvvvvvvvvvvv");
    EXPECT_EQ(records(dbGLTH).size(), 1u);
}

}  // namespace
