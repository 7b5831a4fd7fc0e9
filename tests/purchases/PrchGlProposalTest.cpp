// The purchase's journal proposal without the journal form: the worked examples (received,
// returned, a non-payable code, a cent of difference, a service, a debit note, a supplier
// without cards), the header texts, and the supplier's account through the purchase's links.
#include "purchases/PrchGlProposal.h"

#include "data/OnAcc_Dat.h"
#include "data/lBtrErr.h"
#include "ledger/GlEntry.h"
#include "data/GnrlSettings.h"
#include "purchases/PrchLinkFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using vxtest::PrchLinkLine;
using vxtest::units;

// Only the account and the two sides are compared; the defaulted operator lets whole vectors be
// checked at once, in order.
struct PrchGlLine {
    std::string Account;
    int64_t Debit;
    int64_t Credit;
    bool operator==(const PrchGlLine&) const = default;
};

// Lets a failed comparison print readable lines instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const PrchGlLine& l)
{
    return os << l.Account << " " << l.Debit << "/" << l.Credit;
}

struct PrchGlCase {
    const char* Name;
    std::vector<PrchLinkLine> Lines;
    int64_t Amount;
    int64_t HeaderVat;
    const char* HeaderCode;
    char Status;
    char Kind;
    std::vector<PrchGlLine> Out;
};

// Amounts are in ten-thousandths: 1210100 is 121.01, a cent over 100 + 21, and that cent (100)
// goes to D as a debit. Where one code takes the header's VAT, the lines carry 21000 twice but the
// header 42100; debits are 200000 + 42100, the supplier gets 242000, and D takes the remaining 100
// as a credit. In the last case P1 alone would give 6110, as in the case before it, but with P2 on
// an earlier line the account is 6000.
const std::vector<PrchGlCase> kPrchGlCases = {
    {"received: stock, VAT and the supplier's card",
     {{"P1", 1, 10000, "P21", units(21), units(100)}}, units(121), units(21), "P21", 'G', 'P',
     {{"2010", units(100), 0}, {"4430", 0, units(121)}, {"2441", units(21), 0}}},
    {"returned: every side swapped",
     {{"P1", 1, 10000, "P21", units(21), units(100)}}, units(121), units(21), "P21", 'N', 'P',
     {{"2010", 0, units(100)}, {"4430", units(121), 0}, {"2441", 0, units(21)}}},
    {"non-payable code: its VAT on both its accounts, not owed to the supplier",
     {{"P1", 1, 10000, "NP21", units(21), units(100)}}, units(121), units(21), "NP21", 'G', 'P',
     {{"2010", units(100), 0}, {"4430", 0, units(100)}, {"2441", units(21), 0}, {"4492", 0, units(21)}}},
    {"a cent of difference goes to D",
     {{"P1", 1, 10000, "P21", units(21), units(100)}}, 1210100, units(21), "P21", 'G', 'P',
     {{"2010", units(100), 0}, {"D", 100, 0}, {"4430", 0, 1210100}, {"2441", units(21), 0}}},
    {"lines of one account in one line, a service on the purchase setting",
     {{"P1", 2, 1000, "P21", 42000, units(20)}, {"P1", 1, 500, "P21", 10500, units(5)},
      {"", 1, 3000, "P21", 63000, units(30)}},
     665500, 115500, "", 'G', 'P',
     {{"2010", units(25), 0}, {"6110", units(30), 0}, {"4430", 0, 665500}, {"2441", 115500, 0}}},
    {"one code takes the header's VAT",
     {{"P1", 1, 1000, "P21", 21000, units(10)}, {"P1", 1, 1000, "P21", 21000, units(10)}}, 242000, 42100,
     "P21", 'G', 'P',
     {{"2010", units(20), 0}, {"D", 0, 100}, {"4430", 0, 242000}, {"2441", 42100, 0}}},
    {"debit note from the buyer: expense against revenue, the buyer owes",
     {{"P1", 1, 10000, "P21", units(21), units(100)}}, units(121), units(21), "P21", 'A', 'i',
     {{"2010", units(100), 0}, {"6110", 0, units(100)}, {"5000", units(100), 0}, {"D", 0, units(121)},
      {"2441", units(21), 0}}},
    {"debit note: its accounts from the last card that has them",
     {{"P2", 1, 10000, "P21", units(21), units(100)}, {"P1", 1, 5000, "P21", 105000, units(50)}}, 1815000, 315000,
     "P21", 'A', 'i',
     {{"2010", units(150), 0}, {"6000", 0, units(150)}, {"5000", units(150), 0}, {"D", 0, 1815000},
      {"2441", 315000, 0}}},
};

class PrchGlProposal : public vxtest::PrchLinkFixture {
protected:
    // The braces fill the members by position, so this order must follow their declaration in
    // PurchaseGlFiles.
    vx::PurchaseGlFiles files()
    {
        return {file(dbCUST), file(dbWDED), file(dbPDHD), file(dbDCHD),
                file(dbDCLN), file(dbACCT), file(dbOAHD), file(dbOALN)};
    }
    // Runs the proposal and reduces it to comparable lines. The two pointers are optional outputs
    // for tests that also need the stale-link flag or the header texts.
    std::vector<PrchGlLine> proposed(const purchase_header_record_type& aHeader, const std::vector<PrchLinkLine>& aLines,
                                     bool* aStale = nullptr, vx::GlProposal* aProposal = nullptr)
    {
        TPrchCollection list(4, 4);
        fillLines(list, aLines);
        // The last argument is the mutual settlement flag; it stays false here, and the test of
        // the linked entry passes it as true.
        const vx::PurchaseGlResult r = vx::purchaseGlProposal(aHeader, list, files(), false);
        if (aStale)
            *aStale = r.StaleDebtLink;
        if (aProposal)
            *aProposal = r.Proposal;
        std::vector<PrchGlLine> out;
        for (const vx::GlProposalLine& l : r.Proposal.Lines)
            out.push_back({l.Account.toStdString(), l.Debit, l.Credit});
        return out;
    }
};

TEST_F(PrchGlProposal, WorkedExamples)
{
    // Supplies account 5000, which the two debit note cases expect on their revenue line.
    putCode("DEFAULT INVOICE", vx::gnrl::ServiceRevenueAcctAt, "5000");
    for (const PrchGlCase& c : kPrchGlCases) {
        SCOPED_TRACE(c.Name);
        purchase_header_record_type h = prchHeader(c.Amount, c.HeaderCode, c.HeaderVat);
        // The shared header is overridden per case: the same lines with status G and N must give
        // the same accounts with the sides exchanged.
        h.Status = c.Status;
        h.InvType = c.Kind;
        EXPECT_EQ(proposed(h, c.Lines), c.Out);
    }
}

TEST_F(PrchGlProposal, HeaderTexts)
{
    vx::GlProposal p;
    // The returned lines are not needed; the call is made to fill p.
    proposed(prchHeader(units(121), "P21", units(21)), {{"P1", 1, 10000, "P21", units(21), units(100)}}, nullptr, &p);
    EXPECT_EQ(p.Journal, QStringLiteral("BENDR"));
    EXPECT_EQ(p.TransDate, 20240610);
    EXPECT_EQ(p.Status, 'N');
    EXPECT_EQ(p.Proprty, QStringLiteral("TIEK"));
    // The third text is empty because the purchase is no mutual settlement; the list has three
    // items all the same.
    EXPECT_EQ(p.DescriptionLines, (QStringList{QStringLiteral("Sąskaita Nr. PS-1"),
                                               QStringLiteral("Tiekėjas: Klientas TIEK"), QString()}));
}

TEST_F(PrchGlProposal, SupplierAccountByLinksAndCards)
{
    const std::vector<PrchLinkLine> line = {{"P1", 1, 10000, "P21", units(21), units(100)}};
    auto supplierLine = [&](const purchase_header_record_type& h, bool* aStale = nullptr) {
        // The stock line comes first and the supplier's second, hence index 1. With fewer lines,
        // at throws instead of reading past the end.
        return proposed(h, line, aStale).at(1).Account;
    };
    purchase_header_record_type h = prchHeader(units(121), "P21", units(21));

    // A supplier without cards: the purchase setting, else D.
    h.From.Code.setRaw("SAVAS");
    EXPECT_EQ(supplierLine(h), "D");
    // The same header now takes the setting's account, which shows that D was only the last
    // resort. The setting stays in force for the checks that follow.
    putPurchaseCode(42, "4480");
    EXPECT_EQ(supplierLine(h), "4480");

    // A linked card whose line carries a credit: the card's counter account; a card gone.
    h.From.Code.setRaw("TIEK");
    const int32_t card = customers.addCard('C', "4480", "TIEK", "2710");
    customers.addLine('C', "4480", "TIEK", 1, 20240610, 0, units(121), {.DocKind = dbPCHD, .Doc = "PS-1"});
    h.DebtLinkNo = card;
    // Starts as true so that the false expected below must have been written by the call.
    bool stale = true;
    EXPECT_EQ(supplierLine(h, &stale), "2710");
    EXPECT_FALSE(stale);
    // No card has this number. The result falls back to the supplier's own payable card 4430, not
    // to the setting 4480, and the link is reported as stale.
    h.DebtLinkNo = 999999;
    EXPECT_EQ(supplierLine(h, &stale), "4430") << "the supplier's payable card";
    EXPECT_TRUE(stale);

    // The accountable person who paid: the control account of the person's card.
    h.DebtLinkNo = 0;
    customers.addOnAccCard("2440", "JONAS", "Jonas");
    // The line names the same document, PS-1, as the purchase; the link number alone is not
    // enough, as the change to PS-2 below shows.
    h.oaLinkNo = customers.addOnAccLine({.Person = "JONAS", .LineNo = 1, .Date = 20240610, .Amount = -units(121),
                                         .DocKind = dbPCHD, .Doc = "PS-1"});
    EXPECT_EQ(supplierLine(h), "2440");
    h.PrchCode.setRaw("PS-2");
    // Neither the supplier's card 4430 nor the setting 4480 takes over here.
    EXPECT_EQ(supplierLine(h), "D") << "a line of another purchase is no link";

    // A line that cannot be read is a failure, not a proposal without the person's account.
    h.PrchCode.setRaw("PS-1");
    // With the code back at PS-1 the link is valid again, so the exception can come only from the
    // closed file. It is opened again afterwards to leave the fixture as it was.
    file(dbOALN).Close();
    EXPECT_THROW(supplierLine(h), EBtrieveException);
    file(dbOALN).Open();
}

}  // namespace

namespace {

TEST_F(PrchGlProposal, TheLinkedEntryAndAMutualSettlement)
{
    purchase_header_record_type h = prchHeader(units(121), "P21", units(21));
    // Starts as true, so the check below proves that the function clears the flag when there is no
    // link.
    bool cross = true;
    EXPECT_EQ(vx::purchaseLinkedEntry(h, files(), cross), 0);
    EXPECT_FALSE(cross);
    // A number in the header itself is returned directly; it has to be zero again before the debt
    // line can be consulted.
    h.TransNo = 77;
    EXPECT_EQ(vx::purchaseLinkedEntry(h, files(), cross), 77);

    // The debt line's entry on a receivable card of the supplier's.
    h.TransNo = 0;
    h.DebtLinkNo = customers.addCard('C', "2410", "TIEK", "90");
    customers.addLine('C', "2410", "TIEK", 1, 20240609, 0, units(5), {.DocKind = dbPCHD, .Doc = "PS-1", .TransNo = 12});
    // Both lines name PS-1 and differ in date. The header's date is 20240610, so entry 34 is taken
    // and not 12 from the day before.
    customers.addLine('C', "2410", "TIEK", 2, 20240610, 0, units(121), {.DocKind = dbPCHD, .Doc = "PS-1", .TransNo = 34});
    EXPECT_EQ(vx::purchaseLinkedEntry(h, files(), cross), 34) << "the line of the purchase's own date";
    EXPECT_TRUE(cross);

    TPrchCollection list(1, 1);
    fillLines(list, {{"P1", 1, 10000, "P21", units(21), units(100)}});
    // The flag found by purchaseLinkedEntry is handed on, and it is what fills the third
    // description line.
    const vx::GlProposal p = vx::purchaseGlProposal(h, list, files(), cross).Proposal;
    EXPECT_EQ(p.DescriptionLines.value(2), QStringLiteral("Tarpusavio užskaita"));
    EXPECT_EQ(p.Lines.at(1).Account, QStringLiteral("90")) << "the card's counter account of a credit line";
}

}  // namespace
