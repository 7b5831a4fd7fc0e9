// The i.SAF run without its dialog: which issued and received documents the file takes (the
// windows by registration and receipt dates, kinds, statuses, the journal flag, the ranges),
// the received scan reaching back for documents received in the window, and the summary
// report built from the written documents.
#include "taxreports/iSafRun.h"

#include "data/Prch_Dat.h"
#include "data/Wage_Utl.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "support/FaultLoop.h"
#include "support/ReportDump.h"
#include "support/SchemaCheck.h"
#include "taxreports/TaxFileCheck.h"
#include "taxreports/iSafFixture.h"
#include "taxreports/iSafReport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Dates are whole numbers of the form yyyymmdd, so 20240131 is 31 January 2024 and comparing two
// of them as numbers puts the earlier day first.
constexpr int32_t kJanuary1 = 20240101, kJanuary31 = 20240131;

// The selection tests hand headers built in memory by purchase() and sale() straight to the
// choice, while the tests of a whole run first store documents in the company's files with
// addPurchase() and addSale(). A header from the first two is not in the files, so a run would not
// meet it.
class iSafRunTest : public vxtest::iSafCompany {
protected:
    iSafRunTest()
    {
        addParty({"PIRK", "UAB Pirkėjas", "LT200", "300000001"});
        addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
    }
    // Both sides over January, every range open.
    static iSafRequest january()
    {
        // What is not set below keeps the request's own defaults, and the case tables lean on
        // them: a buyer's invoice is taken without touching its box, a receipt is not.
        iSafRequest r;
        iSafSelection& s = r.Selection;
        s.Issued = s.Received = true;
        s.IssuedFrom = s.ReceivedFrom = kJanuary1;
        s.IssuedTo = s.ReceivedTo = kJanuary31;
        s.PartNumber = QStringLiteral("MES2401111234");
        r.FrPurchase = r.FrInvoice = r.FrVendor = r.FrCustomer = QString();
        // An upper bound has to be filled to be open, because an empty one takes nothing. Twenty
        // letters Z sort after numbers such as P-1 and S-1; the partner codes get ten.
        r.ToPurchase = r.ToInvoice = QString(20, QLatin1Char('Z'));
        r.ToVendor = r.ToCustomer = QString(10, QLatin1Char('Z'));
        return r;
    }
    bool takesPurchase(const iSafRequest& aRequest, purchase_header_record_type aPurchase)
    {
        return SelectPurchaseInvoice(aRequest, iSafBounds(aRequest), file(dbPCHD), aPurchase);
    }
    bool takesSale(const iSafRequest& aRequest, const invoice_header_record_type& aSale)
    {
        return SelectSalesInvoice(aRequest, iSafBounds(aRequest), file(dbINVC), aSale);
    }
    // The defaults describe a purchase that january() takes when its date is in the window, so a
    // case names just the trait it tests. A receipt date of 0 means there is none.
    static purchase_header_record_type purchase(int32_t aDate, int32_t aRcpt, char aStatus = 'P', char aMode = 'G',
                                                char aKind = 'P', int64_t aVat = money(21))
    {
        purchase_header_record_type h{};
        h.PrchCode.setRaw("P-1");
        h.From.Code.setRaw("TIEK");
        h.Date = aDate;
        h.RcptDate = aRcpt;
        h.Status = aStatus;
        h.Mode = aMode;
        h.InvType = aKind;
        h.Tax.Amnt = aVat;
        return h;
    }
    static invoice_header_record_type sale(char aKind, int64_t aVat, char aStatus = 'I', char aMode = 'I')
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw("S-1");
        h.Payee.Code.setRaw("PIRK");
        // The date is fixed in the middle of January, so kind, VAT, status and mode decide a
        // sale's outcome; the one case about the window moves the date itself.
        h.Date = 20240115;
        h.Status = aStatus;
        h.Mode = aMode;
        h.InvType = aKind;
        h.Tax.Amnt = aVat;
        return h;
    }
};

// By document date, a purchase counts when dated in January, or when dated earlier and received in
// January: 20231215 with receipt 20240110 goes in, 20240205 with receipt 20240120 stays out. By
// receipt the outcome turns round: the February one goes in, the December one stays out, and one
// without a receipt date is judged by its own date.
TEST_F(iSafRunTest, PurchasesByTheirWindowDates)
{
    struct Case {
        const char* name;
        bool byReceipt;
        int32_t date, rcpt;
        bool taken;
    } cases[] = {
        {"December, received in January", false, 20231215, 20240110, true},
        {"December, no receipt date", false, 20231215, 0, false},
        {"December, received in December", false, 20231215, 20231228, false},
        {"January, received in February", false, 20240120, 20240205, true},
        {"February, received in January", false, 20240205, 20240120, false},
        {"by receipt: February, received in January", true, 20240205, 20240120, true},
        {"by receipt: February, received in February", true, 20240205, 20240210, false},
        {"by receipt: December, received in January", true, 20231215, 20240110, false},
        {"by receipt: January, no receipt date", true, 20240115, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iSafRequest r = january();
        r.Selection.RegistrationByReceipt = c.byReceipt;
        EXPECT_EQ(takesPurchase(r, purchase(c.date, c.rcpt)), c.taken);
    }
}

// Status G is split by the mode: with mode P it answers to the ipsNot box, with mode G to ipsOpen.
// Status X belongs to no box, so it is taken even with the whole PrchStatus array cleared. Kind S
// is judged by its VAT, in at 21 and out at 0.
TEST_F(iSafRunTest, PurchasesByKindStatusAndJournal)
{
    struct Case {
        const char* name;
        purchase_header_record_type purchase;
        std::function<void(iSafRequest&)> set;
        bool taken;
    } cases[] = {
        {"annulled", purchase(20240115, 0, 'P', 'a'), {}, false},
        {"buyer's invoice", purchase(20240115, 0, 'P', 'G', 'i'), {}, true},
        {"buyer's invoice, its box off", purchase(20240115, 0, 'P', 'G', 'i'), [](iSafRequest& r) { r.PrchBuyer = false; }, false},
        {"receipt, its box off", purchase(20240115, 0, 'P', 'G', 'K'), {}, false},
        {"receipt, its box on", purchase(20240115, 0, 'P', 'G', 'K'), [](iSafRequest& r) { r.PrchReceipt = true; }, true},
        {"without VAT, its box off", purchase(20240115, 0, 'P', 'G', 'n', 0), {}, false},
        {"other kind with VAT", purchase(20240115, 0, 'P', 'G', 'S'), {}, true},
        {"other kind without VAT", purchase(20240115, 0, 'P', 'G', 'S', 0), {}, false},
        {"other kind, its VAT removed by the correction", [] {
             auto h = purchase(20240115, 0, 'P', 'G', 'S', money(21));
             h.ExtraTax._Type = wpAMOUNT;
             // The VAT of 21 and a correction of -21 add up to 0, so the document is left out just
             // as the row above with no VAT at all.
             h.ExtraTax.Amount = -money(21);
             return h;
         }(), {}, false},
        {"only entered in the journal, not entered", purchase(20240115, 0), [](iSafRequest& r) { r.PrchOnlyGl = true; }, false},
        {"moved, its box off", purchase(20240115, 0, 'K'), {}, false},
        {"returned", purchase(20240115, 0, 'N'), {}, true},
        {"returned, its box off", purchase(20240115, 0, 'N'), [](iSafRequest& r) { r.PrchStatus[ipsReturned] = false; }, false},
        {"status without a box", purchase(20240115, 0, 'X'), [](iSafRequest& r) { r.PrchStatus.fill(false); }, true},
        {"not received, mode P, only Gauta", purchase(20240115, 0, 'G', 'P'), {}, false},
        {"not received, mode P, (NE)gauta", purchase(20240115, 0, 'G', 'P'), [](iSafRequest& r) { r.PrchStatus[ipsNot] = true; }, true},
        {"not received, mode P, (NE)gauta alone", purchase(20240115, 0, 'G', 'P'),
         [](iSafRequest& r) { r.PrchStatus[ipsNot] = true, r.PrchStatus[ipsOpen] = false; }, true},
        {"received, other mode, Gauta", purchase(20240115, 0, 'G', 'G'), {}, true},
        {"received, other mode, (NE)gauta alone", purchase(20240115, 0, 'G', 'G'),
         [](iSafRequest& r) { r.PrchStatus[ipsNot] = true, r.PrchStatus[ipsOpen] = false; }, false},
        {"received, neither box", purchase(20240115, 0, 'G', 'G'), [](iSafRequest& r) { r.PrchStatus[ipsOpen] = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iSafRequest r = january();
        // Calling an empty std::function throws std::bad_function_call, so the rows given as {}
        // have to be passed over.
        if (c.set)
            c.set(r);
        EXPECT_EQ(takesPurchase(r, c.purchase), c.taken);
    }
}

// Kind S follows its VAT amount and the InvcTax box: 21 with the box on goes in, 0 or the box off
// keeps it out. Kind V needs InvcWaybill even with VAT on it. Of the statuses, U is out by
// default, and e goes in once iisMovedWithPrice is set.
TEST_F(iSafRunTest, SalesByKindStatusAndJournal)
{
    struct Case {
        const char* name;
        invoice_header_record_type sale;
        std::function<void(iSafRequest&)> set;
        bool taken;
    } cases[] = {
        {"VAT invoice", sale('P', money(21)), {}, true},
        {"annulled", sale('P', money(21), 'I', 'n'), {}, false},
        {"without VAT, its box off", sale('n', 0), {}, false},
        {"without VAT, its box on", sale('n', 0), [](iSafRequest& r) { r.InvcNoTax = true; }, true},
        {"other kind without VAT", sale('S', 0), {}, false},
        {"other kind with VAT", sale('S', money(21)), {}, true},
        {"other kind with VAT, PVM off", sale('S', money(21)), [](iSafRequest& r) { r.InvcTax = false; }, false},
        {"waybill, its box off", sale('V', money(21)), {}, false},
        {"waybill, its box on", sale('V', money(21)), [](iSafRequest& r) { r.InvcWaybill = true; }, true},
        {"ordered, its box off", sale('P', money(21), 'U'), {}, false},
        {"repriced, its box on", sale('P', money(21), 'e'), [](iSafRequest& r) { r.InvcStatus[iisMovedWithPrice] = true; }, true},
        {"only entered in the journal, not entered", sale('P', money(21)), [](iSafRequest& r) { r.InvcOnlyGl = true; }, false},
        {"outside the window", [] {
             auto h = sale('P', money(21));
             // The first day after the window: 20240201 is above the end of 20240131, though kind,
             // VAT and status would let the sale in.
             h.Date = 20240201;
             return h;
         }(), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iSafRequest r = january();
        if (c.set)
            c.set(r);
        EXPECT_EQ(takesSale(r, c.sale), c.taken);
    }
}

// Both ends of a range belong to it, and an empty upper end is the lowest key there is rather than
// an open one. A row sets the matching ranges of both sides, so one expected result serves a sale
// and a purchase.
TEST_F(iSafRunTest, RangesCompareAsTheKeysDo)
{
    struct Case {
        const char* name;
        std::function<void(iSafRequest&)> set;
        bool taken;
    } cases[] = {
        {"open ranges", {}, true},
        {"empty upper number", [](iSafRequest& r) { r.ToInvoice = r.ToPurchase = QString(); }, false},
        {"empty upper partner", [](iSafRequest& r) { r.ToCustomer = r.ToVendor = QString(); }, false},
        {"number itself as both bounds", [](iSafRequest& r) {
             r.FrInvoice = r.ToInvoice = QStringLiteral("S-1");
             r.FrPurchase = r.ToPurchase = QStringLiteral("P-1");
         }, true},
        {"number above the range", [](iSafRequest& r) {
             r.ToInvoice = QStringLiteral("S-0");
             r.ToPurchase = QStringLiteral("P-0");
         }, false},
        {"partner below the range", [](iSafRequest& r) {
             // A code sorts before a longer one that begins with it: PIRK comes before PIRKA and
             // TIEK before TIEKA, so both partners fall below the lower end.
             r.FrCustomer = QStringLiteral("PIRKA");
             r.FrVendor = QStringLiteral("TIEKA");
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iSafRequest r = january();
        if (c.set)
            c.set(r);
        EXPECT_EQ(takesSale(r, sale('P', money(21))), c.taken);
        EXPECT_EQ(takesPurchase(r, purchase(20240115, 0)), c.taken);
    }
}

// The scan reads a year back (or, by receipt, a year on) only while the receipt box is on.
TEST_F(iSafRunTest, ReceivedScanReachesTheDocumentsReceivedInTheWindow)
{
    // Neither document is dated in January, yet both were received in it: P-DEC is dated 15
    // December and received 10 January, P-FEB dated 5 February and received 20 January. A scan
    // kept to the window's own dates meets neither.
    addPurchase("P-DEC", "TIEK", 20231215, "S21", money(21), money(121), 'P', 'P', 20240110);
    addPurchaseLine("P-DEC", 1, "S21", 'P', money(21), money(100));
    addPurchase("P-FEB", "TIEK", 20240205, "S21", money(21), money(121), 'P', 'P', 20240120);
    addPurchaseLine("P-FEB", 1, "S21", 'P', money(21), money(100));
    struct Case {
        const char* name;
        bool byReceipt, widen;
        QStringList taken;
    } cases[] = {
        {"by date, widened", false, true, {"P-DEC"}},
        {"by date, not widened", false, false, {}},
        {"by receipt, widened", true, true, {"P-FEB"}},
        {"by receipt, not widened", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iSafRequest r = january();
        r.Selection.Issued = false;
        r.Selection.RegistrationByReceipt = c.byReceipt;
        // Widening just lets the scan find a document; the date rule still chooses. That is why a
        // widened run gives P-DEC by date and P-FEB by receipt, and not both.
        r.WidenReceived = c.widen;
        const iSafRunResult result = runISaf({&file(dbINVC), &file(dbPCHD), files()}, r, QString(), {});
        QStringList numbers;
        for (const iSAFExcel_record& row : result.PurchaseRows)
            numbers << row.InvNo;
        EXPECT_EQ(numbers, c.taken);
        EXPECT_EQ(result.Received, c.taken.size());
    }
}

// A side with a count of 0 drops out of the sentence together with the joining word, and an empty
// path drops the words about the file.
TEST_F(iSafRunTest, DoneTextNamesTheSidesWritten)
{
    iSafRunResult r;
    r.Received = 2;
    r.Issued = 3;
    EXPECT_EQ(iSafDoneText(r, QStringLiteral("/x/iSAF_A.XML")),
              QStringLiteral("2 įsigijimo sąskaitų  ir 3 išrašytų sąskaitų  i.SAF duomenys sėkmingai perkelti į failą "
                             "/x/iSAF_A.XML"));
    r.Received = 0;
    EXPECT_EQ(iSafDoneText(r, QString()), QStringLiteral("3 išrašytų sąskaitų  i.SAF duomenys sėkmingai perkelti"));
    r.Issued = 0;
    r.Received = 1;
    EXPECT_EQ(iSafDoneText(r, QString()), QStringLiteral("1 įsigijimo sąskaitų  i.SAF duomenys sėkmingai perkelti"));
}

// Received first, a new page, then issued; a pair only for a code some document taxes; a
// returned document negated.
TEST_F(iSafRunTest, SummaryReportOfTheWrittenDocuments)
{
    addSale("S-1", "PIRK", 20240115, "S21", money(21), money(121));
    addSaleLine("S-1", 1, "S21", 'P', 10000, 2100);
    // S-2 stands alone on the 9% code and is the returned one, so its base of 100 and VAT of 9
    // appear in the second pair with a minus while its first pair stays blank.
    addSale("S-2", "PIRK", 20240116, "S9", money(9), money(109), 'G');
    addSaleLine("S-2", 1, "S9", 'P', 10000, 900);
    addPurchase("P-1", "TIEK", 20240110, "S21", money(42), money(242));
    addPurchaseLine("P-1", 1, "S21", 'P', money(42), money(200));
    addVatCode("Z", "PVM5", "");  // taxed by no document: no pair
    const iSafRunResult result = runISaf({&file(dbINVC), &file(dbPCHD), files()}, january(), QString(), {});
    ASSERT_EQ(result.Issued, 2);
    ASSERT_EQ(result.Received, 1);
    TReportGrids grids;
    EXPECT_EQ(fillISafReport(grids, result.PurchaseRows, result.InvoiceRows, {true, true, kJanuary1, kJanuary31}), 3);
    EXPECT_TRUE(vxtest::reportMatches(grids, vxtest::rawText(R"(
[title]
i.SAF ataskaita
Gautos sąskaitos ir Išrašytos sąskaitos
NUO 2024.01.01 IKI 2024.01.31
[columns]
TEXT
[page header]
 | ---------- | ------------- | ----------- | ---------------------------------------- | ---------- | ----------- | ---------- | -----------
 |  |  |  |  | PVM1 | 21,0% | PVM2 | 9,0%
 | Data | Sąskaitos Nr. | PVM kodas | Klientas | Apmokest. | Priskaič. | Apmokest. | Priskaič.
 | ---------- | ------------- | ----------- | ---------------------------------------- | ---------- | ----------- | ---------- | -----------
[body]
 | 2024.01.10 | P-1 | LT300 | UAB Tiekėjas | 200,00 | 42,00
 | ---------- | ------------- | ----------- | ---------------------------------------- | ---------- | ----------- | ---------- | -----------
mNewPage
 | 2024.01.15 | S-1 | LT200 | UAB Pirkėjas | 100,00 | 21,00
 | 2024.01.16 | S-2 | LT200 | UAB Pirkėjas |  |  | -100,00 | -9,00
)")));
}

// A read failing anywhere in the run (own card, scans, lines, cards, tax codes) leaves no file.
TEST_F(iSafRunTest, AFailedReadAnywhereLeavesNoFile)
{
    for (const char* n : {"S-1", "S-2", "S-3"}) {
        addSale(n, "PIRK", 20240115, "S21", money(21), money(121));
        addSaleLine(n, 1, "S21", 'P', 10000, 2100);
    }
    // P-DEC is dated outside the window, so counting it among the 4 documents needs the widened
    // scan of the received side, which puts those reads within reach of the failures too.
    addPurchase("P-DEC", "TIEK", 20231215, "S21", money(21), money(121), 'P', 'P', 20240110);
    addPurchaseLine("P-DEC", 1, "S21", 'P', money(21), money(100));
    const QString out = install.spool() + QStringLiteral("/iSAF_MES2401111234.XML");
    // Hidden files are listed as well, so a temporary file with a leading dot would be noticed if
    // a failed run left one.
    const auto spool = [&] { return QDir(install.spool()).entryList(QDir::Files | QDir::Hidden); };
    const int failed = vxtest::faultLoop(
        {"read"},
        [&] {
            try {
                const iSafRunResult r = runISaf({&file(dbINVC), &file(dbPCHD), files()}, january(), out, {});
                EXPECT_EQ(r.Issued + r.Received, 4);
                return true;
            } catch (const vx::Error&) {
                return false;
            }
        },
        [&] { EXPECT_TRUE(spool().isEmpty()) << qPrintable(spool().join(' ')); },
        {.Completed = [&] { EXPECT_EQ(vxtest::schemaErrors(out, vx::iSafSchema), QString()); }});
    // The count guards against a loop that passes without having broken anything: more than eight
    // runs must have failed on a read.
    EXPECT_GT(failed, 8);
}

// Beside the window the bar goes through the write and its check to its end, not only its
// first step.
TEST_F(iSafRunTest, TheBarGoesThroughTheWrite)
{
    for (const char* n : {"S-1", "S-2", "S-3"}) {
        addSale(n, "PIRK", 20240115, "S21", money(21), money(121));
        addSaleLine(n, 1, "S21", 'P', 10000, 2100);
    }
    const QString out = install.spool() + QStringLiteral("/iSAF_MES2401111234.XML");
    // The steps of the bar shown last: the write's beside the window.
    int maximum = 0;
    int steps = 0;
    vx::RunHooks hooks;
    hooks.progressStart = [&](int aMaximum, const QString&) {
        maximum = aMaximum;
        // A run may start more than one bar, so the count begins again here and in the end belongs
        // to the last one.
        steps = 0;
    };
    hooks.progressStep = [&] { ++steps; };
    hooks.stopRequested = [] { return false; };
    const iSafRunResult r = runISaf({&file(dbINVC), &file(dbPCHD), files()}, january(), out, hooks);
    EXPECT_EQ(r.Issued, 3);
    EXPECT_EQ(vxtest::schemaErrors(out, vx::iSafSchema), QString());
    EXPECT_EQ(maximum, 1000);
    // The steps have to match the maximum exactly: 999 would leave the bar short and 1001 would
    // run past its end.
    EXPECT_EQ(steps, 1000);
}

}  // namespace
