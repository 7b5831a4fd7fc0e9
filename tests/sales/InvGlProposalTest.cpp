// The invoice's journal proposal against fixture invoices: the whole header and every line.
#include "InvoiceModel.h"

#include "data/Dedu_Dat.h"
#include "data/DocStatus.h"
#include "data/Money.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Utl.h"
#include "ledger/LedgerRun.h"
#include "sales/InvGlProposal.h"
#include "data/GnrlSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vxtest;

namespace {

// The proposal as text: the header, then one "account debit credit" per line.
std::vector<std::string> dump(const vx::GlProposal& p)
{
    // The text form lets one comparison cover the header, the accounts, the amounts and the order
    // of lines. A zero amount prints as nothing, so "2710 121,00 " with a trailing blank is a
    // debit and "5000  100,00" with two blanks is a credit.
    std::vector<std::string> out;
    out.push_back((p.Journal + u'|' + QString::number(p.TransDate) + u'|' + QChar(p.Status) + QChar(p.Mode) + u'|' +
                   p.Proprty + u'|' + p.DescriptionLines.join(u'|'))
                      .toStdString());
    for (const vx::GlProposalLine& l : p.Lines)
        out.push_back((l.Account + u' ' + Money2Text(l.Debit) + u' ' + Money2Text(l.Credit)).toStdString());
    return out;
}

// Each test fills the invoice header and its lines, sets the status, and compares the whole
// proposal. The constructor gives every account a distinct code, so the account in an expected
// line tells which setting, card or tax code it came from.
class InvoiceProposal : public InvoiceCompany {
protected:
    InvoiceProposal()
    {
        addAccount({.Code = "2411", .Group = 'T'});
        addAccount({.Code = "4430", .Group = 'K'});
        customers.addCustomer({.Code = "PIRK"});
        setCode("DEFAULT INVOICE", vx::gnrl::InvoiceJournalAt, "PARD");
        setCode("DEFAULT INVOICE", vx::gnrl::CreditSalesAcctAt, "2410");
        setCode("DEFAULT INVOICE", vx::gnrl::CashSalesAcctAt, "2710");
        setCode("DEFAULT INVOICE", vx::gnrl::TaxCreditAcctAt, "4492");
        setCode("DEFAULT INVOICE", vx::gnrl::ServiceRevenueAcctAt, "5001");
        // The VAT account of purchases is used for invoices too: for a sale below cost and for
        // goods written off with their VAT.
        setCode("DEFAULT PURCHASE", vx::gnrl::PrchTaxDebitAcctAt, "2441");
        setCode("DEFAULT PRODUCT", vx::gnrl::CostOfSalesAcctAt, "6000");
        customers.addTaxCode("PVM25N", 'P', {"A0*21%"}, "PVM25");
        // P1 and P2 share a revenue account so that merging can be seen, and BLANK has none so
        // that the fallback can.
        addProduct("P1", "5000");
        addProduct("P2", "5000");
        addProduct("BLANK", "");
        inv.InvCode.setRaw("SF-1");
        inv.Date = 20240310;
        inv.Status = invsISSUED;
        inv.Payee.Code.setRaw("PIRK");
        inv.Tax.Code.setRaw("PVM21");
        inv.Tax.Mode = 'P';
    }
    void setCode(const char* aKeyWord, int aAt, const char* aCode)
    {
        changeSettings(aKeyWord, [aAt, aCode](QByteArray& r) {
            // The code starts zeroed and its whole field is copied, so a shorter or empty code
            // leaves nothing of the previous one behind.
            code_type c{};
            c.setRaw(aCode);
            // A settings record may be shorter than the field's end; it is filled up with zero
            // bytes first, or the copy would run past the buffer.
            if (r.size() < aAt + int(sizeof c.Chars))
                r.resize(aAt + int(sizeof c.Chars), '\0');
            std::memcpy(r.data() + aAt, c.Chars, sizeof c.Chars);
        });
    }
    void setByte(int aAt, char aValue)
    {
        // Unlike setCode(), this does not lengthen the record, so the offset must already lie
        // inside it.
        changeSettings("DEFAULT INVOICE", [aAt, aValue](QByteArray& r) { r[aAt] = aValue; });
    }
    void addProduct(const char* aCode, const char* aRevenue, char aAssembly = 'N')
    {
        // Every product sits on stock account 2010, which is why the cost of all goods is credited
        // there in the expected lines.
        product_header_record_type c = productCard("2010", aCode, "S", 0, 'F', aAssembly);
        c.RevenueAcct.setRaw(aRevenue);
        insert(dbPDHD, c);
    }
    // A line of aUnits at aPrice cents with aTax cents of VAT a unit under aTaxCode, costing aCost.
    invoice_detail_record_type& line(const char* aProdCode, int32_t aUnits, double aPrice, double aTax,
                                     double aCost, const char* aTaxCode = "PVM21")
    {
        // Returns the line itself and not a copy, so a caller could adjust it further. Revenue,
        // VAT and cost are per unit and get multiplied by the units in the proposal.
        invoice_detail_record_type& l = addLine({.Price = aPrice, .Units = aUnits, .ProdCode = aProdCode});
        l.UnitSale.Revenue = aPrice;
        l.UnitSale.Tax.Code.setRaw(aTaxCode);
        l.UnitSale.Tax.Mode = 'P';
        l.UnitSale.Tax.Amnt = aTax;
        l.Prch.UnitCost = aCost;
        return l;
    }
    // The usual sale: 2 x 50,00 + 21 % VAT, costing 2 x 30,00.
    void sale()
    {
        // 2 x (50,00 + 10,50) = 121,00. Line values are in cents, while the header amounts go
        // through units(), so the two must not be mixed.
        line("P1", 2, 5000, 1050, 3000);
        inv.Amount = units(121);
        inv.Tax.Amnt = units(21);
    }
    std::vector<std::string> proposal()
    {
        // Works the proposal out afresh from the current header, lines and files, so a test can
        // change one thing and call it again.
        return dump(vx::invoiceGlProposal(inv, model.lnList,
                                          {file(dbCUST), file(dbWDED), file(dbPDHD), file(dbDCHD), file(dbDCLN),
                                           file(dbACCT)}));
    }

    invoice_header_record_type inv{};
    // The closing bar stands for an empty last description line.
    const std::string kHeader = "PARD|20240310|NN|PIRK|Sąskaita Nr. SF-1|Pirkėjas: Klientas PIRK|";
};

using Lines = std::vector<std::string>;

TEST_F(InvoiceProposal, ASaleByStatusAndDebtLine)
{
    sale();
    inv.Status = invsPAID;
    // A paid sale debits the cash account 2710. The goods' cost of 60,00 forms its own pair, 6000
    // against 2010.
    EXPECT_EQ(proposal(), (Lines{kHeader, "2710 121,00 ", "5000  100,00", "4492  21,00", "6000 60,00 ", "2010  60,00"}));

    inv.Status = invsISSUED;
    EXPECT_EQ(proposal(), (Lines{kHeader, "2410 121,00 ", "5000  100,00", "4492  21,00", "6000 60,00 ", "2010  60,00"}));

    // The invoice's line on the receivable card: its debit and discounts on the card's account.
    customers.addCard('C', "2411", "PIRK", "2710");
    // The debt line is tied to the invoice by document kind and code. Its debit 100,00 and
    // discount 21,00 make the 121,00 on 2411, and the 3,00 credited goes to 2710.
    customers.addLine('C', "2411", "PIRK", 1, 20240310, units(100), units(3), {.Discount = units(21), .DocKind = dbINVC, .Doc = "SF-1"});
    EXPECT_EQ(proposal(), (Lines{kHeader, "2411 121,00 ", "2710  3,00", "5000  100,00", "4492  21,00", "6000 60,00 ",
                                 "2010  60,00"}));

    // A returned invoice is the sale with its sides exchanged, on the card's account.
    inv.Status = invsRETURNED;
    // The 2710 entry of the sale has no counterpart here: the full 121,00 is credited to 2411.
    EXPECT_EQ(proposal(),
              (Lines{"PARD|20240310|NN|PIRK|Sąskaita Nr. SF-1. Grąžinimas.|Pirkėjas: Klientas PIRK|", "2411  121,00",
                     "5000 100,00 ", "4492 21,00 ", "6000  60,00", "2010 60,00 "}));
}

TEST_F(InvoiceProposal, AReturnWithoutADebtLineIsTheCreditSaleExchanged)
{
    sale();
    inv.Status = invsRETURNED;
    // With no debt line to name a card's account, the receivable comes from the settings, 2410.
    EXPECT_EQ(proposal(),
              (Lines{"PARD|20240310|NN|PIRK|Sąskaita Nr. SF-1. Grąžinimas.|Pirkėjas: Klientas PIRK|", "2410  121,00",
                     "5000 100,00 ", "4492 21,00 ", "6000  60,00", "2010 60,00 "}));
}

TEST_F(InvoiceProposal, RevenueMergedByAccountButNeverOnTheFallback)
{
    line("P1", 1, 1000, 0, 0);
    line("P2", 1, 2000, 0, 0);
    line("BLANK", 1, 300, 0, 0);
    line("BLANK", 1, 400, 0, 0);
    line("", 1, 500, 0, 0);  // no card: a service
    inv.Amount = units(42);
    // Clearing the header's tax code goes with lines that carry no VAT, so the list holds nothing
    // but revenue.
    inv.Tax.Code.clear();
    // P1 and P2 merge to 10,00 + 20,00 = 30,00 on 5000. The two BLANK lines stay apart as 3,00 and
    // 4,00 on "D", so each can be given its own account. The line without a product takes the
    // service account.
    EXPECT_EQ(proposal(), (Lines{kHeader, "2410 42,00 ", "5000  30,00", "D  3,00", "D  4,00", "5001  5,00"}));
}

TEST_F(InvoiceProposal, EmptySettingsAreNamedWhereTheProposalPutsTheFallback)
{
    // Builds the menu path a user would follow; the page and caption are the only parts that vary.
    const auto path = [](const char* aPage, const char* aCaption) {
        return QStringLiteral("Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> ") + QString::fromUtf8(aPage) +
               QStringLiteral(" -> ") + QString::fromUtf8(aCaption);
    };
    line("", 1, 10000, 2100, 0);  // a service: revenue from the settings
    inv.Amount = units(121);
    inv.Tax.Amnt = units(21);
    // Captures by reference and recomputes on each call, so it sees the status and settings as
    // they are at that moment.
    const auto missing = [&] {
        return vx::invoiceGlProposal(inv, model.lnList,
                                     {file(dbCUST), file(dbWDED), file(dbPDHD), file(dbDCHD), file(dbDCLN), file(dbACCT)})
            .MissingSettings;
    };
    // The starting point: without it, the names listed further down could have been there all
    // along.
    EXPECT_TRUE(missing().isEmpty()) << "every setting given";

    for (int at : {vx::gnrl::InvoiceJournalAt, vx::gnrl::CreditSalesAcctAt, vx::gnrl::TaxCreditAcctAt, vx::gnrl::ServiceRevenueAcctAt})
        setCode("DEFAULT INVOICE", at, "");
    // Each empty account becomes "D" with its amount kept, while the journal is simply left blank.
    EXPECT_EQ(proposal(), (Lines{"|20240310|NN|PIRK|Sąskaita Nr. SF-1|Pirkėjas: Klientas PIRK|", "D 121,00 ", "D  100,00",
                                 "D  21,00"}));
    // The names follow the proposal from top to bottom: journal, receivable, revenue, VAT.
    EXPECT_EQ(missing(), (QStringList{path("Sąskaita", "Žurnalas"), path("Sąskaita", "Pardavimai skolon"),
                                      path("Sąskaita", "Paslaugų pajamos"), path("Sąskaita", "Mokesčių kreditas")}));
    // A paid invoice names its own account; a setting not used is not asked for.
    inv.Status = invsPAID;
    setCode("DEFAULT INVOICE", vx::gnrl::CashSalesAcctAt, "");
    // The credit sales account is still empty but no longer listed, because a paid invoice takes
    // the cash account in its place.
    EXPECT_EQ(missing(), (QStringList{path("Sąskaita", "Žurnalas"), path("Sąskaita", "Pardavimai už grynus"),
                                      path("Sąskaita", "Paslaugų pajamos"), path("Sąskaita", "Mokesčių kreditas")}));
    EXPECT_EQ(vx::missingSettingsNotice({path("Sąskaita", "Žurnalas")}),
              QStringLiteral("Nežinoma, kurias sąskaitas ar žurnalą naudoti, todėl pasiūlyme šie laukai palikti tušti "
                             "ir pažymėti rausvai. Užpildykite:\n") +
                  path("Sąskaita", "Žurnalas"));
}

TEST_F(InvoiceProposal, NonPayableVatIsLeftOutOfTheReceivableAndGetsNoLine)
{
    line("P1", 1, 10000, 2100, 0, "PVM25N");
    inv.Tax.Code.setRaw("PVM25N");
    inv.Amount = units(121);
    inv.Tax.Amnt = units(21);
    // The 21,00 of VAT is taken off the 121,00 of the header, leaving 100,00 on both sides.
    EXPECT_EQ(proposal(), (Lines{kHeader, "2410 100,00 ", "5000  100,00"}));
}

TEST_F(InvoiceProposal, VatOnTheDebitAccountAndTheCorrection)
{
    sale();
    int32_t errorPos = 0;
    String2ExtraPayment(QStringLiteral("0,01"), inv.ExtraTax, errorPos);
    // A zero position means the text was parsed; otherwise the expected amounts below would be
    // tested without any correction.
    ASSERT_EQ(errorPos, 0);
    // The header is raised by hand to match the correction: 100 ten-thousandths are 0,01.
    inv.Amount = units(121) + 100;
    inv.Tax.Amnt = units(21) + 100;
    EXPECT_EQ(proposal(), (Lines{kHeader, "2410 121,01 ", "5000  100,00", "4492  21,01", "6000 60,00 ", "2010  60,00"}));

    // With a VAT debit account the revenue carries the VAT and the debit account takes it back.
    setCode("DEFAULT INVOICE", vx::gnrl::TaxDebitAcctAt, "4491");
    EXPECT_EQ(proposal(), (Lines{kHeader, "2410 121,01 ", "5000  121,00", "4491 21,01 ", "4492  21,01", "6000 60,00 ",
                                 "2010  60,00"}));
}

TEST_F(InvoiceProposal, ACorrectionGoesOntoTheVatLineOfTheHeadersCodeAccount)
{
    sale();
    int32_t errorPos = 0;
    String2ExtraPayment(QStringLiteral("5%"), inv.ExtraTax, errorPos);
    ASSERT_EQ(errorPos, 0);
    // The correction is a percentage of the VAT: 5 % of 21,00 is 1,05, giving 22,05. The
    // receivable stays at 121,00 because it follows the header amount, which is not changed here.
    EXPECT_EQ(proposal(), (Lines{kHeader, "2410 121,00 ", "5000  100,00", "4492  22,05", "6000 60,00 ", "2010  60,00"}));

    // The header's code books its VAT elsewhere: the correction is a line of its own there.
    ASSERT_TRUE(vx::findEqual(file(dbWDED), keys::WDED::Code, QByteArray("PVM21")));
    static_cast<deduction_record_type*>(file(dbWDED).Data())->Account.setRaw("4493");
    file(dbWDED).UpdateRecord();
    String2ExtraPayment(QStringLiteral("0,01"), inv.ExtraTax, errorPos);
    // The VAT of the lines stays on 4492 and only the 0,01 goes to 4493, the account now given by
    // the header's code.
    EXPECT_EQ(proposal(), (Lines{kHeader, "2410 121,00 ", "5000  100,00", "4492  21,00", "4493  0,01", "6000 60,00 ",
                                 "2010  60,00"}));
}

TEST_F(InvoiceProposal, ASaleBelowCostGetsTheVatOfTheShortfallByTheHeadersCode)
{
    // 30,00 below cost; the second line's code is read after the header's.
    line("P1", 1, 5000, 1050, 8000);
    line("P2", 1, 1000, 90, 0, "PVM9");
    inv.Amount = units(72) + 4000;
    inv.Tax.Amnt = units(11) + 4000;
    // 21 % of the 30,00 shortfall is 6,30. Had the code of the second line been used, with its
    // 0,90 on 10,00, the result would be 2,70.
    EXPECT_EQ(proposal(), (Lines{kHeader, "2410 72,40 ", "5000  60,00", "4492  11,40", "6000 80,00 ", "2010  80,00",
                                 "2441  6,30"}));

    // One cent below cost is let be.
    model.lnList.Line(0).Prch.UnitCost = 5001;
    const Lines p = proposal();
    EXPECT_EQ(p.back(), "2010  50,01");
}

TEST_F(InvoiceProposal, WriteOffsMovesAndRepricing)
{
    // No price and no VAT, only a cost of 2 x 30,00, so whatever is proposed comes from the cost.
    line("P1", 2, 0, 0, 3000);
    inv.Tax.Amnt = 0;
    inv.Status = invsWRITTEN_OFF;
    const std::string written = "PARD|20240310|NN|PIRK|Sąskaita Nr. SF-1|Nurašyta sunaudotos atsargos.|";
    EXPECT_EQ(proposal(), (Lines{written, "6000 60,00 ", "2010  60,00"}));

    // With the VAT of the goods used: the cost and the VAT on "D", the VAT on the purchase VAT account.
    inv.Tax.Amnt = units(12) + 6000;
    // 60,00 of cost and 12,60 of VAT make the 72,60 on "D"; 6000 is no longer used.
    EXPECT_EQ(proposal(), (Lines{written, "D 72,60 ", "2010  60,00", "2441  12,60"}));

    inv.Tax.Amnt = 0;
    inv.Status = invsMOVED;
    // A move is no cost of sales, so the 60,00 goes to "D" and not to 6000.
    EXPECT_EQ(proposal(), (Lines{kHeader, "D 60,00 ", "2010  60,00"}));

    // Repriced from 30,00 to 35,00 a unit: the new value on the stock account, balanced on "D".
    inv.Status = invsREPRICED;
    // Price and revenue are changed together to keep the line consistent.
    model.lnList.Line(0).UnitSale.Price = 3500;
    model.lnList.Line(0).UnitSale.Revenue = 3500;
    // New value 2 x 35,00 = 70,00, old value 2 x 30,00 = 60,00, and the difference of 10,00 on
    // "D". The two entries on 2010 are not netted.
    EXPECT_EQ(proposal(), (Lines{kHeader, "2010 70,00 ", "2010  60,00", "D  10,00"}));
}

TEST_F(InvoiceProposal, KitCardsByTheExpansionAndProductionSettings)
{
    addProduct("KIT", "5000", 'T');
    // Kit and plain product have different costs, 10,00 and 5,00, so the total shows at once
    // whether the kit was counted.
    line("KIT", 1, 0, 0, 1000);
    line("P1", 1, 0, 0, 500);
    inv.Status = invsISSUED;
    // Both are counted: 10,00 + 5,00. The receivable line is listed even though its amount is
    // zero.
    EXPECT_EQ(proposal(), (Lines{kHeader, "2410  ", "6000 15,00 ", "2010  15,00"}));
    setByte(vx::gnrl::AsmExpandAt, 'T');
    // With expansion on, the kit's own cost is left out and 5,00 remains.
    EXPECT_EQ(proposal(), (Lines{kHeader, "2410  ", "6000 5,00 ", "2010  5,00"}));
    setByte(vx::gnrl::ProductionAt, 'T');
    // The production setting brings the kit back in although expansion is still on.
    EXPECT_EQ(proposal(), (Lines{kHeader, "2410  ", "6000 15,00 ", "2010  15,00"}));
    inv.Status = invsWRITTEN_OFF;
    // Both settings are still on, yet for a write-off the kit is left out again.
    EXPECT_EQ(proposal().back(), "2010  5,00");
}

TEST_F(InvoiceProposal, ABlankBuyerNamesNoOne)
{
    inv.Payee.Code.clear();
    // Both the property field and the buyer's description line become empty, but their bars stay,
    // so the positions in the header do not shift.
    EXPECT_EQ(proposal().front(), "PARD|20240310|NN||Sąskaita Nr. SF-1||");
}

}  // namespace
