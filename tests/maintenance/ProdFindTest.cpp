// The recovery of missing product cards on a small company (cards of account 2010 in store
// S1, purchases and sales invoices with their lines): the keys a search lists with their
// dates, the lines a rebuild takes, the card and lines it writes, what it refuses, the
// all-or-nothing write on a folder and a server company, and the dialog's code edit.
#include "maintenance/ProdFind.h"
#include "maintenance/ProdFindRun.h"

#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"
#include "support/FaultLoop.h"
#include "support/ProductFiles.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"
#include "support/StoreRunKill.h"
#include "support/ViewerFiles.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace prodfindtest {

// The tests fill these by position, so the field order is part of their meaning: {"K2", 1250, 400,
// 3} is code, units, cost and decimals. A new field belongs at the end, with a default, or the
// existing lists shift.
struct DocLine {
    const char* Code;
    // Counted in the smallest step that Decimal allows: 1250 with Decimal 3 is a quantity of 1,25.
    int32_t Units;
    // Applies to a whole quantity, not to the smallest step: 1250 units with Decimal 3 at 400 are
    // worth 500, not 500000.
    double Cost = 500;  // cents a unit
    uint8_t Decimal = 0;
    const char* Acct = "2010";
    const char* Store = "S1";
};

// Holds bare pointers to its texts and owns none of them. A number built on the spot, such as
// ("PVZ-" + number).c_str(), lasts until the end of the full expression, so it is good for the
// call it is written in and must not be kept in a Doc that outlives it.
struct Doc {
    const char* Number;
    int32_t Date;
    std::vector<DocLine> Lines;
    // Since 0 is replaced by the default letter, a document whose mode really is 0 cannot be
    // entered through this field.
    char Mode = 0;  // 0: the stock action done ('G' on a purchase, 'I' on an invoice)
    char Status = 'A';
};

// The company under test together with shortcuts to enter documents and to read back what a run
// wrote. It either owns its company or borrows one; the methods work through the reference and do
// not care which.
class Books {
public:
    explicit Books(const vxtest::CompanySetup& aSetup = {})
        : owned_(std::make_unique<vxtest::RunCompany>(aSetup)), company(*owned_)
    {
        company.addAccount({.Code = "2010", .Name = "Prekės"});
    }
    // The books in a company made elsewhere (a kill test's trial).
    explicit Books(vxtest::RunCompany& aCompany) : company(aCompany)
    {
        // A borrowed company gets the account as well, so the caller must not have added it
        // already. owned_ stays null here, and the company outlives this object.
        company.addAccount({.Code = "2010", .Name = "Prekės"});
    }

    // The argument order differs from addCard, which takes the account first; the code comes first
    // here because most tests leave account and store at their defaults.
    void card(const char* aCode, const char* aAcct = "2010", const char* aStore = "S1")
    {
        products.addCard(aAcct, aCode, aStore);
    }
    // Enters the header and then its lines, numbered from 1 in the order given and tied to the
    // header by its number. The records start zeroed, so fields not set here are zero in the file.
    void purchase(const Doc& aDoc)
    {
        purchase_header_record_type h{};
        h.PrchCode.setRaw(aDoc.Number);
        h.Date = aDoc.Date;
        h.Status = aDoc.Status;
        // A purchase counts for the search and the rebuild with mode 'G'; tests that want a
        // document passed over give another letter.
        h.Mode = aDoc.Mode ? aDoc.Mode : 'G';
        h.From.Code.setRaw("UAB1");
        company.insert(dbPCHD, h);
        uint16_t no = 0;
        for (const DocLine& l : aDoc.Lines) {
            purchase_detail_record_type d{};
            d.PrchCode = h.PrchCode;
            d.LineNo = ++no;
            d.ItemCtrlAcct.setRaw(l.Acct);
            d.ItemProdCode.setRaw(l.Code);
            d.ItemStore.setRaw(l.Store);
            d.ItemName.setText(QStringLiteral("Pirkta ") + QLatin1String(l.Code));
            d.Quantity = l.Units;
            d.UnitCost = l.Cost;
            d.Decimal = l.Decimal;
            company.insert(dbPCLN, d);
        }
    }
    // Mirrors purchase() for the sales side. The item's name begins with another word than on a
    // purchase, which lets a test tell from which kind of line a card took its name.
    void invoice(const Doc& aDoc)
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw(aDoc.Number);
        h.Date = aDoc.Date;
        h.Status = aDoc.Status;
        h.Mode = aDoc.Mode ? aDoc.Mode : 'I';
        h.Customer.Code.setRaw("UAB2");
        company.insert(dbINVC, h);
        uint16_t no = 0;
        for (const DocLine& l : aDoc.Lines) {
            invoice_detail_record_type d{};
            d.InvCode = h.InvCode;
            d.LineNo = ++no;
            d.Item.CtrlAcct.setRaw(l.Acct);
            d.Item.ProdCode.setRaw(l.Code);
            d.Item.Store.setRaw(l.Store);
            d.Item.Name.setText(QStringLiteral("Parduota ") + QLatin1String(l.Code));
            d.Item.Units = l.Units;
            d.Item.Decimal = l.Decimal;
            // The cost goes into the line's purchase part, not among the item fields, and it is
            // this value that a key with sales alone is worked out from.
            d.Prch.UnitCost = l.Cost;
            company.insert(dbINLN, d);
        }
    }

    prodfind::ProdFindFiles files()
    {
        // Filled by position: card, card lines, purchase header, purchase lines, invoice header,
        // invoice lines. A swap of two entries would still compile.
        return {&company.file(dbPDHD), &company.file(dbPDLN),
                &company.file(dbPCHD), &company.file(dbPCLN), &company.file(dbINVC), &company.file(dbINLN)};
    }

    // The keys a search lists, as the pick list gets them.
    QStringList search(int32_t aFrDate, TReportGrids* aGrids = nullptr)
    {
        // A caller who wants to look at the report passes its own grids; otherwise a local one
        // takes the rows and is dropped. The headings go in before the search, as in the rebuild.
        TReportGrids own;
        TReportGrids& grids = aGrids ? *aGrids : own;
        prodfind::prodFindHeads(grids);
        QStringList found;
        const int count = prodfind::searchMissingCards(files(), aFrDate, grids, {}, found);
        EXPECT_EQ(count, found.size());
        // The row beyond the count is the empty one the grid keeps at its end, so a search that
        // finds nothing leaves one row.
        EXPECT_EQ(grids.sgReportLines.RowCount(), count + 1) << "one report row a key";
        return found;
    }

    // The report body of a rebuild, one text a row (columns 1 to 6).
    QStringList rebuild(const QString& aKey, bool aRestore, QStringList* aMemo = nullptr)
    {
        TReportGrids grids;
        prodfind::prodFindHeads(grids);
        QStringList memo;
        const int count =
            prodfind::rebuildCard(files(), prodfind::parseProdKey(aKey), aRestore, grids, {}, memo);
        QStringList rows;
        for (int r = 0; r + 1 < grids.sgReportLines.RowCount(); ++r) {  // the grid's own empty row last
            QStringList cells;
            for (int c = 1; c <= 6; ++c)
                cells << grids.sgReportLines.Cells(c, r);
            rows << cells.join(u' ');
        }
        EXPECT_EQ(count, rows.size());
        if (aMemo)
            *aMemo = memo;
        return rows;
    }

    // The card records in the file's own order. Bytes are copied into a zeroed record up to the
    // shorter of the two sizes, so a short record leaves zeros at its end and a long one is not
    // written past the struct.
    std::vector<product_header_record_type> cards()
    {
        std::vector<product_header_record_type> out;
        for (const QByteArray& r : company.records(dbPDHD)) {
            product_header_record_type c{};
            std::memcpy(&c, r.constData(), std::min<std::size_t>(sizeof c, std::size_t(r.size())));
            out.push_back(c);
        }
        return out;
    }
    // Reads as cards() does. No order by date or sign is promised, so the tests look at each
    // line's own sign.
    std::vector<product_line_record_type> lines()
    {
        std::vector<product_line_record_type> out;
        for (const QByteArray& r : company.records(dbPDLN)) {
            product_line_record_type l{};
            std::memcpy(&l, r.constData(), std::min<std::size_t>(sizeof l, std::size_t(r.size())));
            out.push_back(l);
        }
        return out;
    }
    // The six files opened first: a file made by its first opening is no change of the run.
    std::string dump()
    {
        // Called for its effect alone; the returned pointers are not needed.
        files();
        return vxtest::storeDump(CompanyFolder.toStdString());
    }

private:
    // Must stay declared before company: members are initialised in the order of declaration, and
    // the first constructor dereferences this pointer to bind the reference.
    std::unique_ptr<vxtest::RunCompany> owned_;

public:
    vxtest::RunCompany& company;
    // Built from company, so it has to follow it.
    vxtest::ProductFiles products{company};
};

// ---- Search -----------------------------------------------------------------------------

TEST(ProductRecoverySearch, EveryLineWithItsCardListsNothing)
{
    Books b;
    b.card("P1");
    b.card("P2");
    b.purchase({"PVZ-1", 20240301, {{"P1", 10}, {"P2", 1}}});
    b.invoice({"SF-1", 20240310, {{"P1", 3}}});
    // Comparing the store before and after shows that a search only reads, even when its list is
    // empty.
    const std::string before = b.dump();
    EXPECT_TRUE(b.search(20240101).isEmpty());
    EXPECT_EQ(b.dump(), before);
}

TEST(ProductRecoverySearch, KeysWithTheirFirstAndLastDatesFromNuoDatos)
{
    // P1 has a card and the third line has no code, so neither may be listed. P9 is dated from
    // both its purchase and its sale.
    Books b;
    b.card("P1");
    b.purchase({"PVZ-1", 20150301, {{"P9", 10}, {"P1", 1}, {"", 5}}});
    b.invoice({"SF-1", 20160510, {{"p9", 4}}});  // letter case only: the same key
    // Passed over, whatever their dates: they would stretch the dates of P9.
    b.purchase({"PVZ-2", 20170101, {{"P9", 1}}, 'P'});
    // The fourth value is the mode. This date lies before the first receipt and the other
    // passed-over ones after the last sale, so a document wrongly counted would show in one of the
    // two dates.
    b.purchase({"PVZ-3", 20140101, {{"P9", 1}}, 'K'});
    b.invoice({"SF-2", 20170102, {{"P9", 1}}, 'n'});
    b.invoice({"SF-3", 20170103, {{"P9", 1}}, char(254)});
    // A key only on passed-over documents is no key.
    b.purchase({"PVZ-4", 20170101, {{"P8", 1}}, 'a'});
    b.invoice({"SF-4", 20170101, {{"P8", 1}}, 'e'});
    b.invoice({"SF-5", 20160601, {{"P7", 2, 0, 0, "2010", "S2"}}});

    const std::string before = b.dump();
    TReportGrids grids;
    // The from-date picks keys by their last date and does not cut the documents: P9 is listed
    // from 2016.01.01 because of its sale on 2016.05.10, yet its first date is still 2015.03.01.
    EXPECT_EQ(b.search(20160101, &grids),
              QStringList({"P7|S2|2010|16.06.01|16.06.01", "P9|S1|2010|15.03.01|16.05.10"}));
    EXPECT_EQ(grids.sgReportLines.Cells(1, 1), QStringLiteral("P9"));
    EXPECT_EQ(grids.sgReportLines.Cells(4, 1), QStringLiteral("2015.03.01"));
    EXPECT_EQ(grids.sgReportLines.Cells(5, 1), QStringLiteral("2016.05.10"));
    // The limit is inclusive: P7 was last used on that very day and stays, while P9 ended in May
    // and drops out.
    EXPECT_EQ(b.search(20160601), QStringList({"P7|S2|2010|16.06.01|16.06.01"}));
    EXPECT_EQ(b.dump(), before);
}

// The report prints a key's first and last dates with four-digit years, across the turn of a
// century too; the pick list's key text keeps the picture's form it is read back by.
TEST(ProductRecoverySearch, RegressTheReportsDatesPrintFourDigitYears)
{
    Books b;
    // In the key's two-digit form 99 would sort after 00, so first and last must be found on the
    // full dates.
    b.purchase({"PVZ-1", 19991230, {{"P1", 10}}});
    b.invoice({"SF-1", 20000105, {{"P1", 4}}});
    b.purchase({"PVZ-2", 20240301, {{"P2", 1}}});
    TReportGrids grids;
    EXPECT_EQ(b.search(19990101, &grids), QStringList({"P1|S1|2010|99.12.30|00.01.05", "P2|S1|2010|24.03.01|24.03.01"}));
    const struct {
        const char* code;
        const char* first;
        const char* last;
    } cases[] = {{"P1", "1999.12.30", "2000.01.05"}, {"P2", "2024.03.01", "2024.03.01"}};
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(grids.sgReportLines.Cells(1, i), QString::fromLatin1(cases[i].code));
        EXPECT_EQ(grids.sgReportLines.Cells(4, i), QString::fromLatin1(cases[i].first)) << cases[i].code;
        EXPECT_EQ(grids.sgReportLines.Cells(5, i), QString::fromLatin1(cases[i].last)) << cases[i].code;
    }
}

TEST(ProductRecoverySearch, KeysListedByCodeStoreAndAccountInTheCollatingOrder)
{
    Books b;
    // Entered out of order; "p1" is P1 in another letter case, "P1" a prefix of "P10".
    b.purchase({"PVZ-1", 20240301, {{"P10", 1}, {"P1", 1, 0, 0, "2011", "S1"}, {"p1", 1, 0, 0, "2010", "S2"}}});
    b.invoice({"SF-1", 20240302, {{"P1", 1}, {"P1", 1, 0, 0, "2011", "S1"}, {"PA", 1}}});
    // In plain byte order "p1" would come after "PA"; here it stands with P1 and before P10. Store
    // ranks above account, so both S1 keys precede the S2 one. P1 in account 2011 joins its
    // purchase of the 1st and its sale of the 2nd into one key.
    EXPECT_EQ(b.search(20240101), QStringList({"P1|S1|2010|24.03.02|24.03.02", "P1|S1|2011|24.03.01|24.03.02",
                                               "p1|S2|2010|24.03.01|24.03.01", "P10|S1|2010|24.03.01|24.03.01",
                                               "PA|S1|2010|24.03.02|24.03.02"}));
}

// ---- Rebuild ----------------------------------------------------------------------------

TEST(ProductRecoveryRebuild, ReceiptAndIssueWithTheirLayersAndTheCardWritten)
{
    Books b;
    b.purchase({"PVZ-1", 20240301, {{"P9", 10}}});
    b.invoice({"SF-1", 20240310, {{"P9", 4}}});
    QStringList memo;
    const QStringList shown = b.rebuild(QStringLiteral("P9|S1|2010|24.03.01|24.03.10"), false, &memo);
    // An assertion that ends the test, because front() on an empty list is undefined.
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown.front(), QStringLiteral("+ P9 S1 2010 2024.03.01 10"));
    EXPECT_TRUE(shown.contains(QStringLiteral("- P9 S1 2010 2024.03.10 4")));
    // The closing balance: 10 received less 4 issued leaves 6.
    EXPECT_TRUE(shown.contains(QStringLiteral("= ========== ========== ========== ========== 6")))
        << shown.join(u'\n').toStdString();
    EXPECT_EQ(memo, QStringList({"+|2010      |P9           |S1        |24.03.01|UAB1      |        5,00|PVZ-1",
                                 "-|2010      |P9           |S1        |24.03.10|UAB2      |        5,00|SF-1"}));
    EXPECT_TRUE(b.cards().empty()) << "without Atstatyti nothing is written";

    // The dates in a key are optional; code, store and account are enough to find the lines.
    b.rebuild(QStringLiteral("P9|S1|2010"), true);
    const auto cards = b.cards();
    ASSERT_EQ(cards.size(), 1u);
    const product_header_record_type& c = cards.front();
    EXPECT_EQ(c.ProdCode.text(), QStringLiteral("P9"));
    EXPECT_EQ(c.OnHandUnits, 6);
    // Six units left at 500 cents each.
    EXPECT_DOUBLE_EQ(c.OnHand, 3000);
    EXPECT_EQ(c.LstPrchDate, 20240301);
    EXPECT_EQ(c.LstSaleDate, 20240310);
    EXPECT_EQ(c.SaleMethod, '-');
    EXPECT_EQ(c.Assembly, 'N');
    EXPECT_EQ(c.pType, 'P');
    EXPECT_EQ(c.Name.text(), QStringLiteral("Pirkta P9"));
    const auto lines = b.lines();
    ASSERT_EQ(lines.size(), 2u) << "receipt and issue, no layer";
    for (const product_line_record_type& l : lines) {
        EXPECT_NE(l.No, 0);
        EXPECT_EQ(l.Descr.text(), QStringLiteral("Restored"));
        // Compared as an unsigned byte, so that 255 matches whether or not the field's type is
        // signed.
        EXPECT_EQ(uint8_t(l.Purchase.Sign), 255);
        // A receipt must point back to the purchase file and an issue to the invoice file, or the
        // line would lead to the wrong document.
        EXPECT_EQ(l.Doc.Db, l._type == '+' ? dbPCHD : dbINVC);
    }

    // Once the card is there, the record manager refuses a second one: nothing more written.
    const std::string written = b.dump();
    EXPECT_THROW(b.rebuild(QStringLiteral("P9|S1|2010"), true), vx::Error);
    EXPECT_EQ(b.dump(), written);
}

TEST(ProductRecoveryRebuild, WhichLinesAKeyTakes)
{
    Books b;
    // Three lines of one code apart from letter case: with store and account, with neither, and
    // with the account alone. The last matches neither key tried below, since an empty store is a
    // value of its own and not a wildcard.
    b.purchase({"PVZ-1", 20240301, {{"ab1", 10}, {"AB1", 1, 500, 0, "", ""}, {"AB1", 2, 500, 0, "2010", ""}}});
    b.purchase({"PVZ-2", 20240302, {{"AB1", 7}}, 'P'});
    // A lower-case key on the documents rebuilds from the upper-cased pick-list item.
    EXPECT_EQ(b.rebuild(QStringLiteral("AB1|S1|2010|24.03.01|24.03.01"), false).front(),
              QStringLiteral("+ AB1 S1 2010 2024.03.01 10"));
    // A bare code: the lines with no store and no account only.
    const QStringList bare = b.rebuild(QStringLiteral("AB1"), false);
    ASSERT_FALSE(bare.isEmpty());
    // The three blanks are the separators around the empty store and account cells.
    EXPECT_EQ(bare.front(), QStringLiteral("+ AB1   2024.03.01 1"));
    EXPECT_EQ(bare.count(QStringLiteral("+ AB1   2024.03.01 1")), 1);
    EXPECT_EQ(bare.filter(QStringLiteral("+ ")).size(), 1);

    // A key no line uses: nothing listed, nothing written, even with Atstatyti.
    const std::string before = b.dump();
    // The restore flag is on here on purpose: without lines there must be no empty card either.
    EXPECT_TRUE(b.rebuild(QStringLiteral("ZZ|S1|2010"), true).isEmpty());
    EXPECT_EQ(b.dump(), before);
}

TEST(ProductRecoveryRebuild, SalesOnlyKeyTakesItsDecimalsFromTheSalesLine)
{
    Books b;
    b.invoice({"SF-1", 20240310, {{"K2", 1250, 400, 3}}});
    EXPECT_EQ(b.rebuild(QStringLiteral("K2|S1|2010"), true).front().toStdString(), "- K2 S1 2010 2024.03.10 1,25");
    const auto cards = b.cards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards.front().Decimal, 3);
    EXPECT_EQ(cards.front().Name.text(), QStringLiteral("Parduota K2"));
    // Issues without a receipt leave the stock below zero: 1250 steps of a thousandth are 1,25,
    // and at 400 cents that makes a value of -500.
    EXPECT_EQ(cards.front().OnHandUnits, -1250);
    EXPECT_DOUBLE_EQ(cards.front().OnHand, -500);
    EXPECT_EQ(cards.front().LstSaleDate, 20240310);
}

TEST(ProductRecoveryRebuild, AStopWritesNothing)
{
    Books b;
    b.purchase({"PVZ-1", 20240301, {{"P9", 10}}});
    b.invoice({"SF-1", 20240310, {{"P9", 4}}});
    const std::string before = b.dump();
    int steps = 0;
    vx::RunHooks hooks;
    hooks.progressStep = [&] { ++steps; };
    // The stop is asked for only after the first progress step, so it meets a rebuild already
    // under way, not one that has yet to begin.
    hooks.stopRequested = [&] { return steps >= 1; };
    TReportGrids grids;
    prodfind::prodFindHeads(grids);
    QStringList memo;
    EXPECT_THROW(prodfind::rebuildCard(b.files(), prodfind::parseProdKey(QStringLiteral("P9|S1|2010")), true, grids,
                                       hooks, memo),
                 vx::RunStopped);
    EXPECT_EQ(b.dump(), before);
}

// The parameter is the kind of store: false for a folder company, true for one on a server.
class ProductRecoveryStore : public ::testing::TestWithParam<bool> {};

TEST_P(ProductRecoveryStore, TheRebuildWritesAllOrNothing)
{
    Books b(vxtest::CompanySetup{.OnServer = GetParam()});
    b.purchase({"PVZ-1", 20240301, {{"P9", 10}}});
    b.purchase({"PVZ-2", 20240305, {{"P9", 3, 700}}});
    b.invoice({"SF-1", 20240310, {{"P9", 4}}});
    std::string before;
    // The run answers true when the rebuild got through and false when it failed with a vx::Error;
    // after a failure the store must equal the dump taken before. Another kind of exception is not
    // caught here and would show as an error of the test.
    const int failures = vxtest::faultLoop(
        {"insert", "commit"},
        [&] {
            try {
                b.rebuild(QStringLiteral("P9|S1|2010"), true);
                return true;
            } catch (const vx::Error&) {
                return false;
            }
        },
        [&] { EXPECT_EQ(b.dump(), before); },
        {.Prepare =
             [&] {
                 // A rebuild that got through leaves a card, and the next one would be refused
                 // because of it. Card and lines are cleared together, and the dump is taken after
                 // that, so it describes the state the run starts from.
                 if (!b.cards().empty()) {
                     b.company.clearFile(dbPDHD);
                     b.company.clearFile(dbPDLN);
                 }
                 before = b.dump();
             },
         .Completed = [&] { EXPECT_EQ(b.cards().size(), 1u); EXPECT_EQ(b.lines().size(), 3u); }});
    // Four is the number of inserts: one card, two receipts and one issue.
    EXPECT_GE(failures, 4) << "a card and three lines, then the commit";
}

INSTANTIATE_TEST_SUITE_P(Stores, ProductRecoveryStore, ::testing::Bool(),
                         [](const auto& aInfo) { return aInfo.param ? "Server" : "Folder"; });

// The rebuild killed outright in another program (the test program run again) at seeded moments
// and as its commit begins and ends: the card is restored with all its lines or not at all, and a
// rebuild killed before its commit, started again, restores it whole.
TEST(DISABLED_ProductRecoveryKill, Child)
{
    // The same six files that ProdFindFiles takes below. Books is not used here, because its
    // constructor would add the account again to a company that already has it.
    vxtest::StoreRunChild c({dbPDHD, dbPDLN, dbPCHD, dbPCLN, dbINVC, dbINLN});
    c.run([&c] {
        TReportGrids grids;
        prodfind::prodFindHeads(grids);
        QStringList memo;
        const prodfind::ProdFindFiles files{&c[dbPDHD], &c[dbPDLN], &c[dbPCHD], &c[dbPCLN], &c[dbINVC], &c[dbINLN]};
        prodfind::rebuildCard(files, prodfind::parseProdKey(QStringLiteral("P9|S1|2010")), true, grids,
                              vxtest::sayingHooks(), memo);
    });
}

TEST(ProductRecoveryKill, AKilledRebuildRestoresTheCardWithAllItsLinesOrNothing)
{
    vxtest::killStoreRun({.Child = "ProductRecoveryKill.Child",
                          .Books =
                              [](vxtest::RunCompany& aCompany) {
                                  // Borrows the trial's company, so the end of this function drops
                                  // the helper and leaves the company open.
                                  Books b(aCompany);
                                  // Twenty receipts and twenty issues make a card with forty
                                  // lines, which gives a kill many places to fall between. Adding
                                  // i to the date stays within March; many more rounds would run
                                  // past the end of the month.
                                  for (int i = 0; i < 20; ++i) {
                                      const std::string number = std::to_string(i);
                                      b.purchase({("PVZ-" + number).c_str(), 20240301 + i, {{"P9", 10 + i, 500.0 + i}}});
                                      b.invoice({("SF-" + number).c_str(), 20240302 + i, {{"P9", 4}}});
                                  }
                              },
                          .Seed = 18182});
}

// ---- The dialog -------------------------------------------------------------------------

TEST(ProductRestoreForm, SearchFillsThePickListAndTheRebuildKeepsTheCode)
{
    Books b;
    b.purchase({"PVZ-1", 20240301, {{"p9", 10}}});
    // No invoice has been entered, so the two sales files are read once ahead of the dialog; the
    // records returned are not used.
    b.company.records(dbINVC);
    b.company.records(dbINLN);
    QWidget main;
    auto* f = new TProductRestoreForm(&main);
    // Delivers what was posted to the form while it was being built, since no event loop runs in
    // the test.
    QCoreApplication::sendPostedEvents(f);
    f->show();
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 1, 1));
    // The code field is empty, so this is a search; with a key in it the same action rebuilds.
    f->F10Click();
    ASSERT_EQ(f->ComboBox1->count(), 1);
    // The pick list has the key in upper case while the memo keeps the document's spelling, and
    // the rebuild must still find the lower-case lines.
    EXPECT_EQ(f->ComboBox1->itemText(0), QStringLiteral("P9|S1|2010|24.03.01|24.03.01"));
    EXPECT_EQ(f->Memo1->toPlainText(), QStringLiteral("p9|S1|2010|24.03.01|24.03.01"));
    f->ComboBox1->setCurrentIndex(0);
    // The selection handler is called directly, so the test does not depend on setCurrentIndex
    // setting it off.
    f->ComboBox1Select();
    f->cbRestore->setChecked(true);
    f->F10Click();
    EXPECT_EQ(f->eProdCode->text(), QStringLiteral("P9|S1|2010|24.03.01|24.03.01"));
    EXPECT_EQ(b.cards().size(), 1u);
    f->eProdCode->clear();
    // The card now exists, so this search has nothing new to add.
    f->F10Click();
    EXPECT_EQ(f->ComboBox1->count(), 1) << "the earlier item kept, no repeat";
    delete f;
}

TEST(ProductRestoreForm, WithoutFindingsTellsSoAndAReportOtherwise)
{
    Books b;
    b.card("P1");
    b.purchase({"PVZ-1", 20240301, {{"P1", 10}}});
    b.company.records(dbINVC);
    b.company.records(dbINLN);
    QWidget main;
    main.setWindowTitle(QStringLiteral("Įmonė"));
    // A guarded pointer turns null if the form goes away by itself, and the delete at the end is
    // then harmless.
    QPointer<TProductRestoreForm> f = new TProductRestoreForm(&main);
    QCoreApplication::sendPostedEvents(f);
    f->show();
    f->Button(bbiPRINT)->click();
    EXPECT_TRUE(main.findChildren<TReportForm*>().isEmpty());
    EXPECT_EQ(b.company.boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});

    // P2 has no card, so the same button now has something to report.
    b.purchase({"PVZ-2", 20240302, {{"P2", 1}}});
    f->Button(bbiPRINT)->click();
    const auto viewers = main.findChildren<TReportForm*>();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_EQ(viewers.front()->windowTitle(), QStringLiteral("Dingusių atsargų ataskaita (Įmonė)"));
    EXPECT_EQ(viewers.front()->Grids.sgReportLines.Cells(1, 0), QStringLiteral("P2"));
    // The controls must be usable again once the run is over.
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    delete f.data();
}

// The report has no title: searches from other dates write files of their own.
TEST(ProductRestoreForm, SearchesFromOtherDatesWriteFilesOfTheirOwn)
{
    Books b;
    b.purchase({"PVZ-1", 20240301, {{"P2", 1}}});
    b.company.records(dbINVC);
    b.company.records(dbINLN);
    vxtest::ViewerFiles files;
    QWidget main;
    auto* f = new TProductRestoreForm(&main);
    QCoreApplication::sendPostedEvents(f);
    f->show();
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            // Each case starts from the same state, an empty code and the January date, before its
            // own choice is applied.
            f->eProdCode->clear();
            f->dtFrDate->setDate(QDate(2024, 1, 1));
            aChoose();
            f->F10Click();
            return files.exportedFrom(main);
        },
        {
            {"from January", [] {}},
            {"from February", [&] { f->dtFrDate->setDate(QDate(2024, 2, 1)); }},
        });
    delete f;
}

TEST(ProductRestoreForm, ACloseDuringARebuildEndsReportAndDialogWithNothingWritten)
{
    Books b;
    for (int i = 0; i < 20; ++i)
        b.purchase({QByteArray("PVZ-" + QByteArray::number(i)).constData(), 20240301 + i, {{"P9", 10}}});
    b.company.records(dbINVC);
    b.company.records(dbINLN);
    const std::string before = b.dump();
    QWidget main;
    QPointer<TProductRestoreForm> f = new TProductRestoreForm(&main);
    QCoreApplication::sendPostedEvents(f);
    f->show();
    f->eProdCode->setText(QStringLiteral("P9|S1|2010"));
    f->cbRestore->setChecked(true);
    // Queued before the run starts, so it fires as soon as the rebuild lets events through. The
    // form is also the timer's context, so the call is dropped if the form is already gone.
    QTimer::singleShot(0, f, [f] { f->close(); });
    f->F10Click();
    // Deferred deletions normally wait for an event loop; they are carried out here so that a
    // report already marked for deletion is not counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.findChildren<TReportForm*>().isEmpty());
    // Either outcome will do: the dialog may have been deleted or merely hidden.
    EXPECT_TRUE(!f || !f->isVisible());
    EXPECT_EQ(b.dump(), before);
    delete f.data();
}

}  // namespace prodfindtest
