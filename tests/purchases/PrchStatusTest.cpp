// What a stored purchase shows without widgets: the link status text over journal entries,
// accountable persons' lines and debt cards (also a card that was deleted), the stock part
// against the status, the journal number of the purchase browser, the stored totals, and
// the debt cards of a customer as the registrations class them.
#include "purchases/Prch_Low.h"

#include "data/Globals.h"
#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "ledger/LedgerRun.h"
#include "purchases/PurchaseFixture.h"
#include "data/GnrlSettings.h"
#include "sales/Inv_Low.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {

using vxtest::units;

// Each test starts from two control accounts of different groups, the journal PIRK and three
// entries in it. The helpers then build a purchase, its lines and the records it links to, and
// text() runs the link text over all of them as stored.
class PurchaseStatus : public vxtest::PurchaseFixture {
protected:
    void SetUp() override
    {
        addAccount({.Code = "4430", .Group = 'K'});
        addAccount({.Code = "2410", .Group = 'T'});
        addJournal({"PIRK"});
        // The entries share one journal number, so the texts tell them apart by header: entry1
        // shows as PIRK #1, entry2 as PIRK #1/2 and entry3 as PIRK #1/3.
        entry1 = addTransaction("PIRK", 20240301, {{"4430", 0, 10}});  // header 1, number 1
        entry2 = addTransaction("PIRK", 20240302, {{"4430", 0, 10}});  // header 2, number 1
        entry3 = addTransaction("PIRK", 20240303, {{"4430", 0, 10}});
    }
    // The six files are given by position, so their order has to follow PurchaseLinkFiles; two
    // swapped files would make the links be looked up in the wrong one.
    vx::PurchaseLinkFiles files()
    {
        return {file(dbGLTH), file(dbOALN), file(dbOAHD), file(dbDCHD), file(dbDCLN), file(dbACCT)};
    }
    // Returns a copy of the record and not a pointer into the file's buffer, so the header stays
    // as it was stored while later calls move the file or delete what the header links to.
    purchase_header_record_type purchase(const vxtest::PurchaseSpec& aSpec)
    {
        const int32_t at = customers.addPurchase(aSpec);
        EXPECT_TRUE(file(dbPCHD).GetDirect(at));
        return *static_cast<const purchase_header_record_type*>(file(dbPCHD).Data());
    }
    // Loads the lines by the header's number first, because the stock part of the text depends on
    // them. A header that was never stored works too and simply brings no lines.
    QString text(const purchase_header_record_type& h, lnk_drcr_type* aType = nullptr)
    {
        TPrchCollection lines(10, 10);
        vx::loadPurchaseLines(file(dbPCLN), h.PrchCode, lines);
        // Starts as the customer type, which none of the expected results is, so a type that was
        // left unset shows up as a failure.
        lnk_drcr_type type = drcrCUST;
        const QString t = vx::purchaseLinkText(h, lines, files(), type);
        if (aType)
            *aType = type;
        return t;
    }
    // An accountable person's line registering aPrchCode; returns its No.
    int32_t personLine(const char* aPerson, const char* aPrchCode, const char* aName)
    {
        // An empty name adds no person card. That serves two cases: a person who has no card at
        // all, and a second line for a person whose card an earlier call has already inserted.
        if (*aName) {
            on_account_header_record_type p{};
            p.PersonCode.setRaw(aPerson);
            p.Name.setText(QString::fromUtf8(aName));
            insert(dbOAHD, p);
        }
        on_account_line_record_type l{};
        l.PersonCode.setRaw(aPerson);
        l.Doc.Db = dbPCHD;
        l.Doc.Code.setRaw(aPrchCode);
        insert(dbOALN, l);
        // No is not set above; it is taken from the file's buffer after the insert, so it has to
        // be read before anything else moves this file.
        return static_cast<const on_account_line_record_type*>(file(dbOALN).Data())->No;
    }
    // A supplier card on aAccount with the purchase's line carrying journal header aTransNo.
    int32_t debtCard(const char* aAccount, const char* aPrchCode, int32_t aDate, int32_t aTransNo,
                     const char* aSupplier = "TIEK")
    {
        // The card gets two lines of the same date. The first belongs to another document, so a
        // lookup that stopped at the first line instead of matching the purchase's number would
        // miss the journal header on the second. The returned position is what a purchase keeps as
        // DebtLinkNo.
        const int32_t at = customers.addCard('C', aAccount, aSupplier);
        customers.addLine('C', aAccount, aSupplier, 1, aDate, 0, units(10),
                          {.DocKind = dbPCHD, .Doc = "KITA"});
        customers.addLine('C', aAccount, aSupplier, 2, aDate, 0, units(10),
                          {.DocKind = dbPCHD, .Doc = aPrchCode, .TransNo = aTransNo});
        return at;
    }

    int32_t entry1 = 0, entry2 = 0, entry3 = 0;
};

TEST_F(PurchaseStatus, StockPartFollowsStatusAndStockState)
{
    // Of the eight purchases below, A1 and U1 alone have a line with a product, and theirs are the
    // texts that end in "sandėlyje". A4 has the status and stock state of A1 but no line, so the
    // word is left out.
    customers.addPurchaseLine({.PrchCode = "A1", .LineNo = 0, .ProdCode = "P1", .Store = "S"});
    customers.addPurchaseLine({.PrchCode = "U1", .LineNo = 0, .ProdCode = "P1", .Store = "S"});
    // The status gives the word and the stock state decides what stands around it. 'A' agrees with
    // 'G' but not with 'P', which gives the (NE) mark; 'U' changes the opening to "Užfiksuota:";
    // 'a' replaces the whole text, whatever the status is.
    const struct {
        const char* code;
        char status, mode;
        QString expected;
    } cases[] = {
        {"A1", 'A', 'G', QStringLiteral("Būvis Apmokėta sandėlyje")},
        {"A2", 'A', 'P', QStringLiteral("(NE) Apmokėta")},
        {"A3", 'P', 'P', QStringLiteral("Būvis Paruošta")},
        {"A4", 'A', 'G', QStringLiteral("Būvis Apmokėta")},  // no line with a product
        {"A5", 'N', 'N', QStringLiteral("Būvis Grąžinta")},
        {"U1", 'G', 'U', QStringLiteral("Užfiksuota: Gauta sandėlyje")},
        {"A6", 'G', 'a', QStringLiteral("ANULIUOTA")},
        // An unknown status never agrees, not even with an unknown stock state.
        {"A7", 'X', 'X', QStringLiteral("(NE) Nežinoma")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(text(purchase({.Code = c.code, .Status = c.status, .Mode = c.mode})), c.expected);
    }
    // Status and stock state are the pair that gives A1 and A4 a text, so the missing number is
    // the one reason for the empty result.
    purchase_header_record_type none{};
    none.Status = 'A';
    none.Mode = 'G';
    EXPECT_EQ(text(none), QString()) << "no number, no text";
}

TEST_F(PurchaseStatus, LinksOfJournalPersonAndDebtCard)
{
    // Three kinds of person link: a person with a card is shown by name, one without a card by
    // code, and a line that registers another document does not count as a link of the purchase.
    const int32_t withName = personLine("JONAS", "P2", "Jonas Jonaitis");
    const int32_t withoutCard = personLine("PETRAS", "P3", "");
    const int32_t otherDoc = personLine("JONAS", "KITAS", "");
    // The group of the control account decides the wording and the type: 4430 in group K gives the
    // debt text and drcrVEND, 2410 in group T the offset text and drcrCROSS.
    const int32_t supplierCard = debtCard("4430", "P4", 20240310, entry2);
    const int32_t assetCard = debtCard("2410", "P5", 20240311, entry1);
    // Another supplier is used because TIEK already has a card on 4430.
    const int32_t otherDate = debtCard("4430", "P8", 20240310, 0, "SAVAS");
    const QString ready = QStringLiteral("Būvis Paruošta; ");
    // The parts are joined in a fixed order: the status, then the link. P2 has both a person and
    // an entry, so the name comes before the journal number. P6 links to the card whose line names
    // P5; the card still counts as a link, but no journal number is taken from it, and the wording
    // without a number is the longer one.
    const struct {
        vxtest::PurchaseSpec spec;
        QString expected;
        lnk_drcr_type type;
    } cases[] = {
        {{.Code = "P1", .TransNo = entry1}, ready + QStringLiteral("UŽREGISTRUOTAS PIRK #1"), drcrVEND},
        {{.Code = "P1b", .TransNo = entry2}, ready + QStringLiteral("UŽREGISTRUOTAS PIRK #1/2"), drcrVEND},
        {{.Code = "P2", .TransNo = entry3, .oaLinkNo = withName}, ready + QStringLiteral("Jonas Jonaitis: PIRK #1/3"),
         drcrVEND},
        {{.Code = "P3", .oaLinkNo = withoutCard}, ready + QStringLiteral("PETRAS"), drcrVEND},
        {{.Code = "P3b", .oaLinkNo = otherDoc}, QStringLiteral("Būvis Paruošta"), drcrVEND},
        {{.Code = "P4", .Date = 20240310, .DebtLinkNo = supplierCard},
         ready + QStringLiteral("Užreg.skolose & PIRK #1/2"), drcrVEND},
        {{.Code = "P5", .Date = 20240311, .DebtLinkNo = assetCard},
         ready + QStringLiteral("Užreg.tarp.užsk & PIRK #1"), drcrCROSS},
        // The debt line must carry the purchase's date.
        {{.Code = "P8", .Date = 20240301, .DebtLinkNo = otherDate}, ready + QStringLiteral("Užregistruota skolose"),
         drcrVEND},
        {{.Code = "P6", .Date = 20240311, .DebtLinkNo = assetCard},
         ready + QStringLiteral("Užregistr. tarpus. užskaitoje"), drcrCROSS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec.Code);
        // Preset to a value that no row expects, so each row proves that the type was passed back.
        lnk_drcr_type type = drcrCUST;
        EXPECT_EQ(text(purchase(c.spec), &type), c.expected);
        EXPECT_EQ(type, c.type);
    }
}

// The header copy keeps pointing at the card after the card is gone. Such a link must read as no
// link at all: the status part stays alone and the journal number is 0.
TEST_F(PurchaseStatus, DeletedDebtCardCountsAsNone)
{
    const int32_t card = debtCard("4430", "P7", 20240310, entry1);
    const purchase_header_record_type h = purchase({.Code = "P7", .Date = 20240310, .DebtLinkNo = card});
    // Checked before the deletion, so that the shorter text afterwards can come from nothing but
    // the missing card.
    ASSERT_EQ(text(h), QStringLiteral("Būvis Paruošta; Užreg.skolose & PIRK #1"));
    // DeleteRecord works on the current record, so the file has to be placed on the card first.
    ASSERT_TRUE(file(dbDCHD).GetDirect(card));
    file(dbDCHD).DeleteRecord();
    EXPECT_EQ(text(h), QStringLiteral("Būvis Paruošta"));
    EXPECT_EQ(vx::purchaseRegNo(h, file(dbDCHD), file(dbDCLN)), 0);
}

TEST_F(PurchaseStatus, RegNoFromEntryElseDebtLineElseZero)
{
    addJournal({"KITAS"});
    for (int i = 0; i < 3; ++i)
        addTransaction("KITAS", 20240301, {{"4430", 0, 1}});  // headers 4 to 6
    // The card's line for R1 carries header 5, a number that none of the purchases holds itself,
    // so a 5 in the result can come from the debt line alone.
    const int32_t card = debtCard("4430", "R1", 20240310, 5);
    // The walk ends at the first line of another kind: a line there is not the purchase's.
    customers.addLine('D', "4430", "TIEK", 1, 20240310, 0, units(1), {.DocKind = dbPCHD, .Doc = "R4", .TransNo = 4});
    const int32_t wrongDate = 20240311;
    // R2 has an entry of its own and a debt card; its own entry wins. R4 finds its number only
    // under the other kind of card and gets 0, and R3 has neither link.
    const struct {
        purchase_header_record_type h;
        int32_t expected;
    } cases[] = {
        {purchase({.Code = "R4", .Date = 20240310, .DebtLinkNo = card}), 0},
        {purchase({.Code = "R1", .Date = 20240310, .DebtLinkNo = card}), 5},
        {purchase({.Code = "R5", .Date = wrongDate, .DebtLinkNo = card}), 0},
        {purchase({.Code = "R2", .Date = 20240310, .TransNo = entry2, .DebtLinkNo = card}), entry2},
        {purchase({.Code = "R3", .Date = 20240310}), 0},
    };
    // The browser's one walk per card gives what each row's own walk gives.
    vx::PurchaseRegNos regNos(file(dbDCHD), file(dbDCLN));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h.PrchCode.text().toStdString());
        EXPECT_EQ(vx::purchaseRegNo(c.h, file(dbDCHD), file(dbDCLN)), c.expected);
        EXPECT_EQ(regNos.of(c.h), c.expected);
    }
}

TEST_F(PurchaseStatus, StoredTotalsRoundEachLineHalfEvenAndLeaveOutNonPayableVat)
{
    // The decimals are a global setting that other tests read too, so the value is kept here and
    // put back at the end.
    const uint8_t saved = PurchasePriceDecimals;
    PurchasePriceDecimals = 3;  // lines rounded at a tenth of a cent
    // PVM1 is a payable group, PVM21 and PVM40 are not. N40 is used by the header alone and
    // reaches a line only when that line has no code.
    customers.addTaxCode("PVM", 'P', {"A0*21%"}, "PVM1");
    customers.addTaxCode("PVM21G", 'P', {"A0*21%"}, "PVM21");
    customers.addTaxCode("N40", 'P', {"A0*21%"}, "PVM40");
    // The prices are exact binary halves at the rounding place, so the direction of rounding is
    // visible: 10.25 goes down to 10.2, 10.75 up to 10.8, and 2 * 0.125 = 0.25 down to 0.2.
    // Rounding halves up would give 10.3 and 0.3, and rounding the sum instead of the lines would
    // give another total as well.
    customers.addPurchaseLine({.PrchCode = "T1", .LineNo = 0, .Price = 10.25, .TaxCode = "PVM", .Tax = units(3)});
    customers.addPurchaseLine({.PrchCode = "T1", .LineNo = 1, .Price = 10.75, .TaxCode = "PVM21G", .Tax = units(5)});
    customers.addPurchaseLine({.PrchCode = "T1", .LineNo = 2, .Quantity = 2, .Price = 0.125, .Tax = units(1)});
    purchase_header_record_type h = purchase({.Code = "T1", .Amount = units(100), .TaxCode = "N40", .Tax = units(9)});
    TPrchCollection lines(10, 10);
    vx::loadPurchaseLines(file(dbPCLN), h.PrchCode, lines);
    ASSERT_EQ(lines.Count(), 3);
    vx::StoredPurchaseTotals t = vx::storedPurchaseTotals(h, lines, file(dbWDED));
    EXPECT_DOUBLE_EQ(t.Sume, 10.2 + 10.8 + 0.2);
    // Of the 100 the VAT of 5 under PVM21G and of 1 under the header's N40 is left out, which
    // gives 94; the 3 under PVM stays in.
    EXPECT_EQ(t.PayDue, units(100 - 5 - 1)) << "the header's non-payable code applies to the line without one";
    EXPECT_EQ(t.TaxAmount, units(9));
    // A 10 % VAT correction; the sum's adjustment of one unit.
    h.ExtraTax._Type = wpPERCENT;
    // Percent holds a fraction, so 0.1 is 10 %. The VAT of 9 becomes 9.9.
    h.ExtraTax.Percent = 0.1f;
    h.ExtraAmnt._Type = wpAMOUNT;
    h.ExtraAmnt.Amount = units(1);
    t = vx::storedPurchaseTotals(h, lines, file(dbWDED));
    EXPECT_EQ(t.TaxAmount, units(9) + units(9) / 10);
    // The total is in cents while the adjustment is money: one unit adds 100 to the 21.2 of the
    // rounded lines. The changed header is not stored, so the totals follow the record they are
    // given and not the file.
    EXPECT_NEAR(t.TotalCorrected, 21.2 + 100, 1e-9);
    PurchasePriceDecimals = 0;
    EXPECT_EQ(vx::purchasePriceDecimals(), 2) << "a stored 0 counts as two";
    PurchasePriceDecimals = saved;
}

TEST_F(PurchaseStatus, NonPayableGroupsAreTheNine)
{
    for (const char* g : {"PVM25", "PVM26", "PVM27", "PVM16", "PVM17", "PVM18", "PVM21", "PVM40", "PVM20"})
        EXPECT_TRUE(IsNonPayableTaxGroup(vx::codeOf(g))) << g;
    // The group is compared exactly: "pvm21" in small letters is not PVM21, and an empty group
    // counts as payable.
    for (const char* g : {"PVM1", "PVM2", "", "pvm21"})
        EXPECT_FALSE(IsNonPayableTaxGroup(vx::codeOf(g))) << g;
}

TEST_F(PurchaseStatus, DebtCardsOfACustomerByCode)
{
    // Without this account the second card would stop the walk with 1052, as the last part of this
    // test shows for 0001.
    addAccount({.Code = "2411", .Group = 'b'});
    // Nine cards of one customer in key order (control account, then kind): seven are read.
    const int32_t c2410 = customers.addCard('C', "2410", "KL");   // asset: 'L', third output
    const int32_t c2411 = customers.addCard('C', "2411", "KL");   // group 'b' is no asset here: 'D'
    const int32_t c4430 = customers.addCard('C', "4430", "KL");   // 'D', fourth output, replaces 2411
    const int32_t d5000 = customers.addCard('D', "5000", "KL");
    const int32_t l5001 = customers.addCard('L', "5001", "KL");
    customers.addCard('X', "5002", "KL");
    const int32_t l5003 = customers.addCard('L', "5003", "KL");   // the seventh: replaces 5001
    customers.addCard('L', "5004", "KL");                          // not looked at
    customers.addCard('C', "9999", "KL");                          // not looked at: no 1052
    CustomerDebtCards cards;
    ASSERT_TRUE(FindCustomerDebtCards(vx::codeOf("KL"), file(dbDCHD), file(dbACCT), cards));
    // The limit counts the cards looked at, not the useful ones: the 5002 card of unknown kind
    // takes one of the seven places although it fills no output.
    EXPECT_EQ(cards.Count, 7);
    EXPECT_EQ(cards.CreditL, c2410);
    EXPECT_EQ(cards.CreditD, c4430);
    EXPECT_EQ(cards.Debit, d5000);
    EXPECT_EQ(cards.Loan, l5003);
    // Class follows the card's kind, except that a credit card on an asset account is classed 'L'.
    // Credit cards on other accounts share 'D' with the debit card, and an unknown kind gets 0.
    const char classes[] = {'L', 'D', 'D', 'D', 'L', 0, 'L'};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(cards.Cards[std::size_t(i)].Class, classes[i]) << i;
    // A card replaced as an output keeps its place in the list, so 2411 and 5001 can still be
    // found here.
    EXPECT_EQ(cards.Cards[1].Position, c2411);
    EXPECT_EQ(cards.Cards[4].Position, l5001);
    // The card on 9999 would have raised a message had the walk gone on past the seventh.
    EXPECT_TRUE(boxes.texts().isEmpty());

    // A credit card on a control account missing from the chart stops the walk with 1052.
    customers.addCard('C', "0001", "KM");
    EXPECT_FALSE(FindCustomerDebtCards(vx::codeOf("KM"), file(dbDCHD), file(dbACCT), cards));
    EXPECT_EQ(boxes.texts(), QStringList{vx::numberedErrorMessage(1052, QStringLiteral("sąskaitos"),
                                                                   QStringLiteral("0001"), {}, 0)});
    // The same result object goes through all three calls, so the count must not keep the seven of
    // the first one.
    EXPECT_FALSE(FindCustomerDebtCards(vx::codeOf(""), file(dbDCHD), file(dbACCT), cards));
    EXPECT_EQ(cards.Count, 0);
}

}  // namespace

// The missing debt line is reported when all conditions meet: both flags are set, the status is
// 'G' or 'N', the stock state is not 'a', something is left to pay and there is no debt link. The
// rows after the first two each break one of them.
TEST_F(PurchaseStatus, ADebtLineTheSettingsMakeWithoutAskingIsMissedWhenItIsNotThere)
{
    changeSettings("DEFAULT CR MODE", [](QByteArray& r) { r[vx::gnrl::DrCrModeAt] = 0; });
    // The card's line names B9, a number the loop never reaches, so the linked row shows the debt
    // text without a journal number.
    const int32_t card = debtCard("4430", "B9", 20240310, 0);
    // Flags 4 and 8 together mean the line is made without asking. Paid is set against an amount
    // of 100, so a payment of 100 leaves nothing owing and the reminder is dropped.
    struct Case {
        uint8_t Flags;
        char Status, Mode;
        int64_t Paid;
        int32_t DebtLink;
        const char* Text;
    } cases[] = {
        {4 | 8, 'G', 'G', 0, 0, "Būvis Gauta; Neužregistruota skolose"},
        {4 | 8, 'N', 'N', 0, 0, "Būvis Grąžinta; Neužregistruota skolose"},
        {4 | 8, 'G', 'G', units(100), 0, "Būvis Gauta"},  // nothing left to owe
        {4 | 8, 'P', 'P', 0, 0, "Būvis Paruošta"},
        {4 | 8, 'G', 'a', 0, 0, "ANULIUOTA"},
        {4 | 8, 'G', 'G', 0, card, "Būvis Gauta; Užregistruota skolose"},
        {0, 'G', 'G', 0, 0, "Būvis Gauta"},  // asked: No may have been the answer
        {4, 'G', 'G', 0, 0, "Būvis Gauta"},  // never made
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The settings record is rewritten for each row before the text is asked for, since the
        // same purchase gives a different text under different flags.
        changeSettings("DEFAULT PURCHASE", [&c](QByteArray& r) { r[vx::gnrl::PrchQuestionFlagsAt] = char(c.Flags); });
        // The counter makes the numbers B0 to B7, so no row meets a purchase stored by an earlier
        // one.
        const std::string code = "B" + std::to_string(n++);
        const purchase_header_record_type h =
            purchase({.Code = code.c_str(), .Supplier = "TIEK", .Date = 20240310, .Status = c.Status, .Mode = c.Mode,
                      .DebtLinkNo = c.DebtLink, .Amount = units(100), .AmountPayed = c.Paid});
        EXPECT_EQ(text(h), QString::fromUtf8(c.Text));
    }
}
