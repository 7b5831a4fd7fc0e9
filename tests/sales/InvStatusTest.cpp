/*
 * Checks the status line of a sales invoice: first the stock part as a plain function of two
 * letters, then the whole text, which also draws on the buyer's debt card, the journal and the
 * settings. The tests of the model change CurInvc and the company's files and then call status(),
 * which has the model work its text out again from both. The same fixture serves to check how a
 * buyer's debt cards are sorted into kinds and how a sum is turned into the invoice's currency.
 */
#include "InvoiceModel.h"

#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/DocStatus.h"
#include "data/Gnrl_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "data/GnrlSettings.h"

#include <gtest/gtest.h>

#include <string>

using namespace vxtest;

// "(NE)" marks a status that disagrees with the stock state: issued with issued agrees, prepared
// with issued does not. Agreement is not equality, as a paid invoice also agrees with issued
// stock. A locked or annulled state puts its own word in front, and an unknown status gives an
// empty text whatever the stock.
TEST(InvoiceStockText, StatusAgainstStockState)
{
    struct Case {
        char Status;
        char Mode;
        const char* Text;
    };
    const Case cases[] = {
        {invsWRITTEN_OFF, invmNONE, "(NE) Nurašyta"},
        {invsPREPARED, invmNONE, "Paruošta"},
        {invsISSUED, invmISSUED, "Išduota sandėlyje"},
        {invsPAID, invmISSUED, "Apmokėta sandėlyje"},
        {invsPREPARED, invmISSUED, "(NE) Paruošta sandėlyje"},
        {invsORDERED, invmRESERVED, "Užsakyta sandėlyje"},
        {invsISSUED, invmRESERVED, "(NE) Išduota sandėlyje"},
        {invsWRITTEN_OFF, invmWRITTEN_OFF, "Nurašyta sandėlyje"},
        {invsWRITTEN_OFF, invmPRODUCED, "Pagaminta sandėlyje"},
        {invsISSUED, invmPRODUCED, "(NE) Išduota sandėlyje"},
        {invsRETURNED, invmRETURNED, "Grąžinta sandėlyje"},
        {invsPAID, invmRETURNED, "(NE) Apmokėta sandėlyje"},
        {invsMOVED, invmMOVED, "Perkelta sandėlyje"},
        {invsREPRICED, invmREPRICED, "Perkaina sandėlyje"},
        {invsREPRICED, invmMOVED, "(NE) Perkaina sandėlyje"},
        {invsISSUED, invLOCKED, "Užfiksuota: Išduota sandėlyje"},
        {invsPREPARED, invFINAL, "ANULIUOTA: Paruošta sandėlyje"},
        {invsPAID, 'z', "Apmokėta sandėlyje"},  // an unknown state never disagrees
        {'z', invmNONE, ""},
        {'z', invmISSUED, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InvoiceStockText(c.Status, c.Mode), QString::fromUtf8(c.Text))
            << c.Status << ' ' << int(uint8_t(c.Mode));
}

namespace {

// Place of the mode byte in the "DEFAULT CR MODE" settings record, which drCrMode() overwrites.
constexpr int kDrCrModeAt = 18;

// A buyer PIRK with a receivable card on 2410 (group 'T'), an invoice on screen in browse mode.
class InvoiceStatusBar : public InvoiceCompany {
protected:
    InvoiceStatusBar()
    {
        addDebtAccounts();
        customers.addCustomer({.Code = "PIRK"});
        // The text is worked out in browse mode; in edit mode EvaluateGLTrans() leaves it alone,
        // so this must be set before status() is of use.
        model.ldMode = ldLOOKUP;
        invoice_header_record_type& inv = model.CurInvc;
        inv.InvCode.setRaw("SF-7");
        inv.Date = 20240610;
        inv.Status = invsISSUED;
        inv.Mode = invmISSUED;
        inv.Payee.Code.setRaw("PIRK");
        // Of 121 there is 21 paid, which leaves 100 owed. That is the amount a debt line must have
        // to be taken for this invoice's own.
        inv.Amount = units(121);
        inv.AmountPayed = units(21);
    }
    // The debt line this invoice makes on the buyer's card.
    int32_t addInvoiceLine(std::int64_t aDb, const char* aNotes = "", std::int32_t aTransNo = 0)
    {
        customers.addLine('C', "2410", "PIRK", 1, model.CurInvc.Date, aDb, 0,
                          {.DocKind = dbINVC, .Doc = "SF-7", .TransNo = aTransNo, .Notes = aNotes});
        // Reads the number from the file's current record, so it has to come straight after the
        // line is added, before anything else moves the file.
        return static_cast<const drcr_line_record_type*>(file(dbDCLN).Data())->No;
    }
    int32_t cardPosition(char aType, const char* aAccount)
    {
        // The position is read right after the card is added, while the file still stands on it.
        // It is the value that LinkedCredit.HdRecNo holds as a link.
        customers.addCard(aType, aAccount, "PIRK");
        return file(dbDCHD).Position();
    }
    void drCrMode(uint8_t aMode)
    {
        changeSettings("DEFAULT CR MODE", [aMode](QByteArray& r) { r[kDrCrModeAt] = char(aMode); });
    }
    QString status()
    {
        model.EvaluateGLTrans();
        return model.StatusText;
    }
};

}  // namespace

TEST_F(InvoiceStatusBar, WithoutLinksOnlyTheStock)
{
    EXPECT_EQ(status(), QStringLiteral("Išduota sandėlyje"));
    model.CurInvc.Status = invsWRITTEN_OFF;
    model.CurInvc.Mode = invmNONE;
    EXPECT_EQ(status(), QStringLiteral("(NE) Nurašyta"));
    // Adding or editing leaves the text as it was.
    model.ldMode = ldEDIT;
    model.CurInvc.Status = invsPREPARED;
    // Prepared with nothing on the stock would read "Paruošta", so the old text shows that nothing
    // was worked out.
    EXPECT_EQ(status(), QStringLiteral("(NE) Nurašyta"));
}

TEST_F(InvoiceStatusBar, TheDebtLineOnTheBuyersCardIsFoundByItsImage)
{
    drCrMode(0);
    cardPosition('C', "2410");
    addInvoiceLine(units(99));  // another amount: not this invoice's line
    EXPECT_EQ(status(), QStringLiteral("Išduota sandėlyje"));
    addInvoiceLine(units(100));
    EXPECT_EQ(status(), QStringLiteral("Užregistruota skolose; Išduota sandėlyje"));

    // "Atskirai": only a debt link counts.
    drCrMode(1);
    // The matching line is still on the card, but the invoice has no link to it and in this mode
    // the card is not searched.
    EXPECT_EQ(status(), QStringLiteral("Išduota sandėlyje"));
}

TEST_F(InvoiceStatusBar, ATermPutsItsDateInTheLinesNote)
{
    drCrMode(0);
    cardPosition('C', "2410");
    // Ten days from 10 June 2024 give 20 June, the date the note must name. Amount, date and
    // number alone no longer make a line match.
    model.CurInvc.DueDays = 10;
    addInvoiceLine(units(100));  // no note: not the line this invoice makes
    EXPECT_EQ(status(), QStringLiteral("Išduota sandėlyje"));
    const QString note = QStringLiteral("Apmokėti iki ") + IntDate2Str(20240620);
    // The temporary bytes of toUtf8() live until the end of this statement, long enough for the
    // call that uses the pointer.
    addInvoiceLine(units(100), note.toUtf8().constData());
    EXPECT_EQ(status(), QStringLiteral("Užregistruota skolose; Išduota sandėlyje"));
}

TEST_F(InvoiceStatusBar, AReturnOwesTheBuyerFromToday)
{
    drCrMode(0);
    cardPosition('C', "2410");
    model.CurInvc.Status = invsRETURNED;
    model.CurInvc.Mode = invmRETURNED;
    // A return is looked for with today's date, not the invoice's 10 June, and with the 100 on the
    // other side of the line.
    customers.addLine('C', "2410", "PIRK", 1, TodayDate, 0, units(100), {.DocKind = dbINVC, .Doc = "SF-7"});
    EXPECT_EQ(status(), QStringLiteral("Užregistruota skolose; Grąžinta sandėlyje"));
}

TEST_F(InvoiceStatusBar, ALoanCardOrNoCardLeavesTheDebtOutUnlessLinked)
{
    drCrMode(0);
    const int32_t card = cardPosition('C', "2410");
    addInvoiceLine(units(100));
    // The receivable card and its matching line are still there, yet a loan card beside them is
    // enough to stop the search; from here on a link has to tell.
    cardPosition('L', "2410");  // a loan card of the buyer: no guess at the receivable card
    EXPECT_EQ(status(), QStringLiteral("Išduota sandėlyje"));
    model.CurInvc.LinkedCredit.HdRecNo = card;
    EXPECT_EQ(status(), QStringLiteral("Užregistruota skolose; Išduota sandėlyje"));
    // A link to a card that is gone reads as no card; the line link alone still tells.
    model.CurInvc.LinkedCredit.HdRecNo = card + 1000;
    EXPECT_EQ(status(), QStringLiteral("Išduota sandėlyje"));
    model.CurInvc.LinkedCredit.LnRecNo = 12345;
    EXPECT_EQ(status(), QStringLiteral("Užregistruota skolose; Išduota sandėlyje"));
}

TEST_F(InvoiceStatusBar, TheJournalEntryNamesItsJournalAndNumber)
{
    // An entry of another journal comes first, so that the PARD entry's number in the whole file
    // differs from its number 1 within PARD and the text has to show both.
    addTransaction("BENDR", 20240610, {});
    const int32_t headerNo = addTransaction("PARD", 20240610, {});
    model.CurInvc.TransNo = headerNo;
    EXPECT_EQ(status(), QStringLiteral("UŽREGISTRUOTA PARD #1/%1; Išduota sandėlyje").arg(headerNo));

    drCrMode(0);
    cardPosition('C', "2410");
    addInvoiceLine(units(100));
    // With both a debt line and an entry the text changes to a shorter wording that joins the two.
    EXPECT_EQ(status(), QStringLiteral("Užreg.skolose & PARD #1/%1; Išduota sandėlyje").arg(headerNo));

    // An entry that is gone: the debt alone.
    model.CurInvc.TransNo = headerNo + 10;
    EXPECT_EQ(status(), QStringLiteral("Užregistruota skolose; Išduota sandėlyje"));
}

TEST_F(InvoiceStatusBar, WithoutItsOwnEntryTheLinkedDebtLinesEntryIsNamed)
{
    const int32_t first = addTransaction("PARD", 20240610, {});
    EXPECT_EQ(first, 1);  // the entry's number equals the compared one: no "/"
    drCrMode(1);
    const int32_t card = cardPosition('C', "2410");
    const int32_t line = addInvoiceLine(units(100), "", first);
    // Card first, then line. The invoice's own TransNo stays zero, so the entry can be found only
    // through the number kept in the linked debt line.
    model.CurInvc.LinkedCredit = {card, line};
    EXPECT_EQ(status(), QStringLiteral("Užreg.skolose & PARD #1; Išduota sandėlyje"));
}

TEST_F(InvoiceStatusBar, ACardOnAnAccountMissingFromTheChartIsReportedAndLeftOut)
{
    drCrMode(0);
    cardPosition('C', "9999");
    // Elsewhere a line link alone reads as registered. Here the card's account 9999 cannot be
    // found in the chart, which drops the debt part and shows one error, while the stock part is
    // still given.
    model.CurInvc.LinkedCredit.LnRecNo = 5;
    EXPECT_EQ(status(), QStringLiteral("Išduota sandėlyje"));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], vx::numberedErrorMessage(1052, QStringLiteral("sąskaitos"), QStringLiteral("9999"), {}, 0));
}

TEST_F(InvoiceStatusBar, DebtCardsAreClassedAndCountedUpToSeven)
{
    const int32_t receivable = cardPosition('C', "2410");
    const int32_t payable = cardPosition('C', "4430");
    const int32_t debit = cardPosition('D', "4431");
    const int32_t loan = cardPosition('L', "2411");
    CustomerDebtCards cards;
    // Cards of kind C are told apart by their account: the one on 2410 becomes CreditL and the one
    // on 4430 CreditD. Kinds D and L go to Debit and Loan.
    ASSERT_TRUE(FindCustomerDebtCards(model.CurInvc.Payee, file(dbDCHD), file(dbACCT), cards));
    EXPECT_EQ(cards.Count, 4);
    EXPECT_EQ(cards.CreditL, receivable);
    EXPECT_EQ(cards.CreditD, payable);
    EXPECT_EQ(cards.Debit, debit);
    EXPECT_EQ(cards.Loan, loan);
    // Key order: code, control account, kind.
    EXPECT_EQ(cards.Cards[0].Type, 'C');
    EXPECT_EQ(cards.Cards[0].Class, 'L');
    EXPECT_EQ(cards.Cards[0].Position, receivable);
    EXPECT_EQ(cards.Cards[1].CtrlAcct.raw(), "2411");

    for (const char* account : {"2412", "2413", "2414", "2415"})
        cardPosition('L', account);
    // The same structure is passed again: the search has to reset it, or Debit would still hold
    // the card found before.
    ASSERT_TRUE(FindCustomerDebtCards(model.CurInvc.Payee, file(dbDCHD), file(dbACCT), cards));
    // 2410 to 2415, then 4430; the eighth card, 4431, is not read.
    EXPECT_EQ(cards.Count, 7);
    EXPECT_EQ(cards.Cards[6].CtrlAcct.raw(), "4430");
    // Several loan cards were read, and the last of them, on 2415, is the one kept.
    EXPECT_EQ(cards.Loan, cards.Cards[5].Position);
    EXPECT_EQ(cards.Debit, 0);

    // A buyer without a code matches no card; the result is false and the seven cards counted
    // before are cleared.
    r255_doc_customer_record_type nobody{};
    EXPECT_FALSE(FindCustomerDebtCards(nobody, file(dbDCHD), file(dbACCT), cards));
    EXPECT_EQ(cards.Count, 0);
}

TEST_F(InvoiceStatusBar, MoneyToCurrencyTakesTheRateOfTheInvoiceDate)
{
    customers.addRate(20240610, {{"GBP", 0.85f}, {"USD", 1.25f}});
    customers.addRate(20240601, {{"SEK", 11.5f}});
    customers.addRate(20140505, {{"USD", 2.5f}});
    // Written in small letters on purpose: it must still find the USD rate, and 100 at 1.25 gives
    // 125.
    model.CurInvc.Currency.setRaw("usd");
    EXPECT_NEAR(model.MoneyToCurrency(units(100)), units(125), 1);

    // Only a rate dated the invoice's day: an older one is not taken.
    model.CurInvc.Currency.setRaw("SEK");
    try {
        model.MoneyToCurrency(units(100));
        ADD_FAILURE() << "no rate on the day";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1107);
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"SEK\""))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(IntDate2Str(20240610)));
    }

    // Litas rates of 2014 are litas for one unit.
    model.CurInvc.Date = 20140505;
    model.CurInvc.Currency.setRaw("USD");
    // The rate divides here instead of multiplying: 100 litas at 2.5 litas for a dollar are 40
    // dollars.
    EXPECT_NEAR(model.MoneyToCurrency(units(100)), units(40), 1);
    vx::MoneyDisplayRateScope shown(LtlPerEuro);
    // With sums shown at the litas rate, the amount is first multiplied by LtlPerEuro and then
    // divided by 2.5.
    EXPECT_NEAR(model.MoneyToCurrency(units(100)), units(100) * LtlPerEuro / 2.5, 1);
}

TEST_F(InvoiceStatusBar, ADebtLineTheSettingsMakeWithoutAskingIsMissedWhenItIsNotThere)
{
    drCrMode(0);
    cardPosition('C', "2410");
    const auto questions = [this](uint8_t aFlags) {
        changeSettings("DEFAULT INVOICE", [aFlags](QByteArray& r) { r[vx::gnrl::QuestionFlagsAt] = char(aFlags); });
    };
    // The text reports a missing line when flags 4 and 8 are both set, the stock has been issued
    // or returned, and the invoice is not annulled. With 8 absent nothing is missed, so a user's
    // No or a setting of No is not reported as a fault.
    struct Case {
        uint8_t Flags;
        char Status, Mode;
        const char* Text;
    } cases[] = {
        {4 | 8, invsISSUED, invmISSUED, "Neužregistruota skolose; Išduota sandėlyje"},
        {4 | 8, invsRETURNED, invmRETURNED, "Neužregistruota skolose; Grąžinta sandėlyje"},
        {4 | 8, invsISSUED, invFINAL, "ANULIUOTA: Išduota sandėlyje"},  // an annulled invoice owes nothing
        {4 | 8, invsPREPARED, invmNONE, "Paruošta"},
        {0, invsISSUED, invmISSUED, "Išduota sandėlyje"},  // asked: No may have been the answer
        {4, invsISSUED, invmISSUED, "Išduota sandėlyje"},  // never made
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Flags));
        SCOPED_TRACE(c.Status);
        questions(c.Flags);
        model.CurInvc.Status = c.Status;
        model.CurInvc.Mode = c.Mode;
        EXPECT_EQ(status(), QString::fromUtf8(c.Text));
    }
    // Once the line is there, the invoice says so instead.
    questions(4 | 8);
    model.CurInvc.Status = invsISSUED;
    model.CurInvc.Mode = invmISSUED;
    // The 100 matches what the invoice owes, so the search that found nothing in the cases above
    // now finds this line.
    addInvoiceLine(units(100));
    EXPECT_EQ(status(), QStringLiteral("Užregistruota skolose; Išduota sandėlyje"));
}
