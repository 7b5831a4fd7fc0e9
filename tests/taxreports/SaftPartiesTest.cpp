// The audit file's customers and suppliers on small books: who is listed on which side and
// in which order, the cards' identity, the account and balances from the debt cards, the
// invoices still open at the period's start (with a plain model of the matching beside the
// program's), the refusals word for word, and that a failed read anywhere leaves no file.
#include "SaftFileFixture.h"

#include "data/DrCr_Dat.h"
#include "data/FAss_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "debts/DrCrLines.h"
#include "support/AssetFiles.h"
#include "support/CustomerFiles.h"
#include "support/FaultLoop.h"
#include "support/ModelScript.h"
#include "support/SchemaCheck.h"
#include "taxreports/SaftDescriptionSearch.h"
#include "taxreports/SaftOpenInvoices.h"
#include "taxreports/SaftParties.h"
#include "taxreports/TaxFileCheck.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>

#ifndef VX_OPEN_ITEMS_MODEL
#error "VX_OPEN_ITEMS_MODEL names the model script"
#endif

using namespace vx::saft;
using vxtest::childNames;
using vxtest::elementAt;
using vxtest::units;

namespace {

// The parties of one side by their ID, in the file's order.
struct PartyList {
    // A party written twice in the file stands twice here while ById keeps its last element, so
    // comparing Order with an expected list also shows that no party is repeated.
    QStringList Order;
    std::map<QString, QDomElement> ById;
};

// A section left out of the file gives a null container; the loop then does not run and the list
// comes back empty, so a test of absence has to look at the element itself.
PartyList partiesOf(const QDomDocument& aDoc, bool aCustomers)
{
    const QString list = aCustomers ? QStringLiteral("Customers") : QStringLiteral("Suppliers");
    const QString one = aCustomers ? QStringLiteral("Customer") : QStringLiteral("Supplier");
    const QString id = aCustomers ? QStringLiteral("CustomerID") : QStringLiteral("SupplierID");
    PartyList out;
    const QDomElement container = elementAt(aDoc.documentElement(), QStringLiteral("MasterFiles/") + list);
    for (QDomElement e = container.firstChildElement(one); !e.isNull(); e = e.nextSiblingElement(one)) {
        out.Order << e.firstChildElement(id).text();
        out.ById[out.Order.back()] = e;
    }
    return out;
}

// "OpeningDebitBalance 70.00 ClosingDebitBalance 50.00" of a party's Accounts.
QString balancesOf(const QDomElement& aParty)
{
    QStringList out;
    const QDomElement accounts = aParty.firstChildElement(QStringLiteral("Accounts"));
    // The element's name carries the side of the balance and its text the amount, so a balance
    // written on the wrong side changes the string even when the amount is right. AccountID is
    // left out because the tests check it separately.
    for (QDomElement e = accounts.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() != QLatin1String("AccountID"))
            out << e.localName() + u' ' + e.text();
    return out.join(u' ');
}

// "B 80.00 30.00 D" for each open invoice of a customer.
QStringList openInvoicesOf(const QDomElement& aCustomer)
{
    // The fields are InvoiceNo, Amount, UnpaidAmount and DebitCreditIndicator, joined in that
    // order. A customer without an OpenSalesInvoices element gives an empty list.
    QStringList out;
    const QDomElement list = aCustomer.firstChildElement(QStringLiteral("OpenSalesInvoices"));
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out << QStringList{elementAt(e, QStringLiteral("InvoiceNo")).text(),
                           elementAt(e, QStringLiteral("Amount")).text(),
                           elementAt(e, QStringLiteral("UnpaidAmount")).text(),
                           elementAt(e, QStringLiteral("DebitCreditIndicator")).text()}
                   .join(u' ');
    return out;
}

// A small company for the tests below: the constructor extends the chart, one journal and two
// customer cards, the add functions insert records straight into the tables, and writeQuarter,
// quarter and refusal run the export over them. After a run, lastRun still holds the parties it
// collected, so a test can compare the file with the lists in memory.
class SaftParties : public vxtest::SaftFileCompany {
public:
    // The base is complete before this member is initialised, so the helper receives a usable
    // company, and the body may already add customers through it.
    SaftParties() : parties(*this)
    {
        // The first two arguments differ for this account alone; JournalPartnersByTheirFirstCard
        // expects 2420, the first of them, as the AccountID in the file. The accounts 2498, 2499
        // and 4499 must stay out of this chart, because the refusal cases depend on their absence.
        addMapped("2420", "24200", 'T');
        addMapped("4431", "4431", 'l');
        addMapped("6000", "6000", 'd');
        addMapped("5000", "5000", 'P');
        addMapped("1200", "1200", 'T');
        addMapped("1210", "1210", 'T');  // a fixed-asset class
        addJournal({"BENDR"});
        addCustomer("ALFA");
        addCustomer("ZETA");
    }

    // Without aVat the party is written with no TaxRegistration element; BETA, which has a number,
    // gets one.
    void addCustomer(const char* aCode, const char* aVat = "")
    {
        parties.addCustomer({.Code = aCode, .VatCode = aVat, .Address = {"Laisvės al. 5", "Kaunas"}});
    }

    // A sales invoice of the own company to aBuyer.
    void addSale(const char* aCode, const char* aBuyer, std::int32_t aDate, std::int64_t aAmount, char aStatus = 'A',
                 std::int32_t aTransNo = 0, const char* aTaxCode = "", std::int32_t aLinkedLine = 0)
    {
        // The buyer goes into Payee and the own company's code MES into Customer. The export is
        // expected to list them the same way: the Payee as a customer and MES as a supplier.
        invoice_header_record_type inv{};
        inv.InvCode.setRaw(aCode);
        inv.Payee.Code.setRaw(aBuyer);
        inv.Customer.Code.setRaw("MES");
        inv.Date = aDate;
        // With zero here and in the linked line the invoice names no journal entry itself, and the
        // export has to find one by the descriptions of entries on its date.
        inv.TransNo = aTransNo;
        inv.Status = aStatus;
        inv.Amount = aAmount;
        inv.Tax.Code.setRaw(aTaxCode);
        // This is the No of a debt line, not its number on the card; the invoice then takes the
        // journal entry which that line names.
        inv.LinkedCredit.LnRecNo = aLinkedLine;
        insert(dbINVC, inv);
    }

    // The invoice's debt line (a debit) or a payment (a credit) on aCustomer's card on 2410.
    void addDebt(const char* aCustomer, std::uint16_t aLineNo, std::int32_t aDate, std::int64_t aDb, std::int64_t aCr,
                 const char* aDoc = "")
    {
        // Payments get the same document kind as invoices but leave aDoc empty, so the credit
        // amount and the missing document number tell them apart.
        parties.addLine('C', "2410", aCustomer, aLineNo, aDate, aDb, aCr, {.DocKind = dbINVC, .Doc = aDoc});
    }

    // A sale's journal entry of aDate.
    std::int32_t entryOf(std::int32_t aDate)
    {
        // The entry's amounts stay at 1 whatever the invoice is worth. The open invoice tests use
        // just its number and date, and expect the amounts of the invoice and its debt lines.
        return addTransaction("BENDR", aDate, {{"2410", 1, 0}, {"5000", 0, 1}});
    }


    // One run of the standard sections over 2024, the second quarter reported.
    void writeQuarter(const SaftHeaderChoice& aChoice = {})
    {
        lastRun = run(SaftChart::Other, {20240101, 20241231}, {20240401, 20240630});
        // A divided file holds a single type, so the others are switched off. Without Divided the
        // types stay as run set them.
        if (aChoice.Divided) {
            lastRun->Types.fill(false);
            lastRun->Types[aChoice.Type] = true;
        }
        // A test may export several times to the same path. Without the removal, the file of an
        // earlier successful run would still be there after a refusal, and the checks for an empty
        // folder would fail.
        QFile::remove(path());
        WriteSaftFile(*lastRun, aChoice, StandardSaftSections(), path(), {}, vx::RunHooks{});
    }
    QDomDocument quarter(const SaftHeaderChoice& aChoice = {})
    {
        writeQuarter(aChoice);
        return written();
    }
    // An empty string means that the export went through; otherwise it is the error code, a space
    // and the message, as in "1052 Sąskaita 2498 ...". Exceptions of other types pass through and
    // fail the test.
    QString refusal()
    {
        try {
            writeQuarter();
            return {};
        } catch (const EVexadorException& e) {
            return QString::number(e.ErrorCode()) + u' ' + e.message();
        }
    }

    vxtest::CustomerFiles parties;
};

}  // namespace

// ALFA and ZETA have cards from the fixture but no documents, so a card alone does not bring a
// party into the file. The customers then hold just the generic one, while the suppliers' element
// is left out altogether instead of being written empty.
TEST_F(SaftParties, WithoutDocumentsTheGenericCustomerStands)
{
    const QDomDocument doc = quarter();
    const PartyList customers = partiesOf(doc, true);
    ASSERT_EQ(customers.Order, QStringList{QStringLiteral("Generic Customer")});
    const QDomElement generic = customers.ById.at(QStringLiteral("Generic Customer"));
    EXPECT_EQ(childNames(generic), QString("Name Address CustomerID Accounts").split(u' '));
    EXPECT_EQ(elementAt(generic, QStringLiteral("Name")).text(), QStringLiteral("Generic Customer"));
    EXPECT_EQ(childNames(elementAt(generic, QStringLiteral("Address"))),
              QString("City PostalCode Country AddressType").split(u' '));
    EXPECT_EQ(elementAt(generic, QStringLiteral("Address/Country")).text(), QStringLiteral("LT"));
    EXPECT_EQ(elementAt(generic, QStringLiteral("Address/AddressType")).text(), QStringLiteral("BA"));
    EXPECT_EQ(elementAt(generic, QStringLiteral("Accounts/AccountID")).text(), QStringLiteral("2410"));
    // A zero balance is expected on the debit side, at the opening as well as at the closing.
    EXPECT_EQ(balancesOf(generic), QStringLiteral("OpeningDebitBalance 0.00 ClosingDebitBalance 0.00"));
    EXPECT_TRUE(elementAt(doc.documentElement(), QStringLiteral("MasterFiles/Suppliers")).isNull());
    EXPECT_EQ(lastRun->Customers.Count(), 1);
    EXPECT_EQ(lastRun->Suppliers.Count(), 0);

    // An assets file has no customers but keeps its list for the later sections.
    const QDomDocument assets = quarter({.Divided = true, .Type = dtAS});
    EXPECT_TRUE(elementAt(assets.documentElement(), QStringLiteral("MasterFiles/Customers")).isNull());
    EXPECT_EQ(lastRun->Customers.Count(), 1);
    // In memory the generic customer is found under the code GENERIC, while the file shows it
    // under the ID "Generic Customer".
    EXPECT_NE(FindSaftCustomer(*lastRun, String2Code(QStringLiteral("GENERIC"))), nullptr);
}

// The cards are added and the documents entered in an order other than the expected one: ZETA is
// invoiced before BETA, yet BETA comes first. The generic customer takes its place by its code
// GENERIC, between BETA and PAYR, and not at an end of the list.
TEST_F(SaftParties, DocumentsNameEachPartyOnceInTheCardsOrder)
{
    addCustomer("BETA", "LT100001");
    addSale("S1", "ZETA", 20240405, units(10));
    addSale("S2", "BETA", 20240406, units(10));
    addSale("S9", "ZETA", 20240701, units(10));  // after the period
    parties.addPurchase({.Code = "P1", .Supplier = "ALFA", .Date = 20240410, .Buyer = "BETA"});
    // Status 'N' turns the roles round, so the supplier is the Buyer, ZETA. BETA must therefore be
    // missing from the suppliers although it stands in the Supplier field.
    parties.addPurchase({.Code = "P2", .Supplier = "BETA", .Date = 20240411, .Status = 'N', .Buyer = "ZETA"});
    // A purchase in the stock's own mode names no one and is not checked.
    parties.addPurchase({.Code = "P3", .Supplier = "OMEGA", .Date = 20240412, .Mode = 'a', .TaxCode = "NOPE"});
    // Money orders: the payer of money received ('P', 'R') is a customer, the payee of money
    // paid out (here a cash order 'C') a supplier; the other party is the company itself.
    const auto order = [this](char aType, const char* aCode, const char* aPayer, const char* aPayee) {
        mp_trans_header_record_type mp{};
        mp.OrderType = aType;
        mp.Code.setRaw(aCode);
        mp.Date = 20240415;
        mp.Payer.Code.setRaw(aPayer);
        mp.Payee.Code.setRaw(aPayee);
        insert(dbMPTH, mp);
    };
    // A listed party without a customer card stops the export, so the parties of the orders need
    // cards first. PAYE gets one too but is expected in neither list, since the payee of a 'P'
    // order is not taken as a supplier.
    addCustomer("PAYR");
    addCustomer("PAYE");
    addCustomer("KASA");
    order('P', "1", "PAYR", "PAYE");
    order('C', "2", "", "KASA");

    const QDomDocument doc = quarter();
    // The list is split at commas because the ID "Generic Customer" contains a space.
    EXPECT_EQ(partiesOf(doc, true).Order, QString("BETA,Generic Customer,PAYR,ZETA").split(u','));
    // Suppliers: P1's supplier, P2's buyer for its status 'N', the invoices' seller, the
    // cash order's payee.
    EXPECT_EQ(partiesOf(doc, false).Order, QString("ALFA KASA MES ZETA").split(u' '));

    // A card's identity, address and VAT registration.
    const QDomElement beta = partiesOf(doc, true).ById.at(QStringLiteral("BETA"));
    EXPECT_EQ(childNames(beta), QString("Name Address TaxRegistration CustomerID Accounts").split(u' '));
    EXPECT_EQ(elementAt(beta, QStringLiteral("Address/City")).text(), QStringLiteral("Kaunas"));
    // The card has two address lines: FullAddress joins both with a space, while City takes the
    // second one alone.
    EXPECT_EQ(elementAt(beta, QStringLiteral("Address/FullAddress")).text(),
              QString::fromUtf8("Laisvės al. 5 Kaunas"));
    EXPECT_EQ(elementAt(beta, QStringLiteral("TaxRegistration/TaxRegistrationNumber")).text(),
              QStringLiteral("LT100001"));
    EXPECT_EQ(elementAt(beta, QStringLiteral("TaxRegistration/TaxType")).text(), QStringLiteral("PVM"));
    EXPECT_EQ(elementAt(beta, QStringLiteral("TaxRegistration/Country")).text(), QStringLiteral("LT"));
    const QDomElement own = partiesOf(doc, false).ById.at(QStringLiteral("MES"));
    EXPECT_EQ(childNames(own), QString("RegistrationNumber Name Address TaxRegistration SupplierID "
                                       "SelfBillingIndicator Accounts")
                                   .split(u' '));
    EXPECT_EQ(elementAt(own, QStringLiteral("RegistrationNumber")).text(), QStringLiteral("123456789"));
    // text() is empty for a missing element as well, so this line proves little by itself; the
    // list of child names above shows that the element is there and stands empty.
    EXPECT_EQ(elementAt(own, QStringLiteral("SelfBillingIndicator")).text(), QString());
    // The test adds no debt card for MES, and the account expected for such a supplier is 4430,
    // where a customer without a card gets 2410.
    EXPECT_EQ(elementAt(own, QStringLiteral("Accounts/AccountID")).text(), QStringLiteral("4430"));
    EXPECT_EQ(FindSaftSupplier(*lastRun, String2Code(QStringLiteral("MES")))->AccountId.raw(), QByteArray("4430"));
    // MES stands in the Customer field of the sales invoices, yet it must not be taken for a
    // customer.
    EXPECT_EQ(FindSaftCustomer(*lastRun, String2Code(QStringLiteral("MES"))), nullptr);
}

// The partner of a journal entry becomes a customer or a supplier by the account of its debt card:
// 2420 makes PIRK a customer, 4431 makes TIEK a supplier. ABU has a customer card but no debt card
// and is listed on both sides. NIEKAS has no customer card either and is passed over without a
// refusal, unlike an unknown party named by an invoice.
TEST_F(SaftParties, JournalPartnersByTheirFirstCard)
{
    addCustomer("PIRK");
    addCustomer("TIEK");
    addCustomer("ABU");
    addCustomer("TURT");
    parties.addCard('C', "2420", "PIRK", "2420");
    parties.addCard('C', "4431", "TIEK", "4431");
    parties.addCard('C', "2420", "TURT", "2420");
    const struct {
        const char* Partner;
        std::vector<vxtest::Line> Lines;
    } entries[] = {
        {"PIRK", {{"2420", 10, 0}, {"5000", 0, 10}}},
        {"TIEK", {{"6000", 10, 0}, {"4431", 0, 10}}},
        {"ABU", {{"6000", 10, 0}, {"2410", 0, 10}}},
        {"NIEKAS", {{"6000", 10, 0}, {"2410", 0, 10}}},  // no card of either kind
        {"TURT", {{"1210", 10, 0}, {"2420", 0, 10}}},     // a customer bought an asset from
    };
    for (const auto& e : entries)
        setPartner(addTransaction("BENDR", 20240420, e.Lines), e.Partner);
    // The asset bought, so that its entry is the card's acquisition.
    insert(dbFAHD, vxtest::assetCard({.Code = "TURT1", .StartDate = 20240420, .EndDate = 20281231, .StartValue = 10,
                                      .ControlAccount = "1210"}));

    const QDomDocument doc = quarter();
    EXPECT_EQ(partiesOf(doc, true).Order, QString("ABU,Generic Customer,PIRK,TURT").split(u','));
    EXPECT_EQ(partiesOf(doc, false).Order, QString("ABU TIEK TURT").split(u' '));
    const PartyList suppliers = partiesOf(doc, false);
    // The account comes from the partner's own card: 4431 for TIEK and 2420 for PIRK, where the
    // defaults would be 4430 and 2410.
    EXPECT_EQ(elementAt(suppliers.ById.at(QStringLiteral("TIEK")), QStringLiteral("Accounts/AccountID")).text(),
              QStringLiteral("4431"));
    EXPECT_EQ(elementAt(partiesOf(doc, true).ById.at(QStringLiteral("PIRK")), QStringLiteral("Accounts/AccountID"))
                  .text(),
              QStringLiteral("2420"));

    // Without the assets the asset line makes no supplier.
    const QDomDocument gl = quarter({.Divided = true, .Type = dtGL});
    // The debt card of TURT is on 2420, which makes it a customer, so the asset line was its one
    // ground for being a supplier. ABU and TIEK do not depend on assets and stay.
    EXPECT_EQ(partiesOf(gl, false).Order, QString("ABU TIEK").split(u' '));
}

// An amount counts in ten-thousandths here: units(12) + 5000 is 12.50. Lines before 1 April make
// the opening balance, and those of the quarter are added to it for the closing one.
TEST_F(SaftParties, BalancesFromTheDebtLinesByKind)
{
    addCustomer("SKOL");
    addCustomer("MOKA");
    addCustomer("KITA");
    // The three sales bring the customers into the file. Their amounts of 1.00 do not enter the
    // balances, which come from the debt lines alone.
    addSale("S1", "SKOL", 20240405, units(1));
    addSale("S2", "MOKA", 20240405, units(1));
    addSale("S3", "KITA", 20240405, units(1));
    parties.addCard('C', "2410", "SKOL", "2410");
    parties.addLine('L', "2410", "SKOL", 1, 20240110, units(100), 0);
    // A debit of kind 'D' lowers the balance where one of kind 'L' raises it: 100.00 - 30.00 gives
    // the opening 70.00. The next line's credit of 20.00 falls in the quarter and brings the
    // closing to 50.00.
    parties.addLine('D', "2410", "SKOL", 2, 20240115, units(30), 0);
    parties.addLine('L', "2410", "SKOL", 3, 20240410, 0, units(20));
    parties.addLine('L', "2410", "SKOL", 4, 20240710, units(999), 0);  // after the period
    // A card of kind 'C' on a debtors' account keeps its sign.
    parties.addCard('C', "2420", "MOKA", "2420");
    parties.addLine('C', "2420", "MOKA", 1, 20240301, 0, units(12) + 5000);
    // The only card on a payable account: the default account, no balances.
    parties.addCard('C', "4431", "KITA", "4431");
    // If this debit of 40.00 on 4431 were counted, KITA would show 40.00; both its balances are
    // expected to be zero.
    parties.addLine('C', "4431", "KITA", 1, 20240301, units(40), 0);

    const QDomDocument doc = quarter();
    const PartyList customers = partiesOf(doc, true);
    const std::pair<const char*, const char*> expected[] = {
        {"SKOL", "OpeningDebitBalance 70.00 ClosingDebitBalance 50.00"},
        {"MOKA", "OpeningCreditBalance 12.50 ClosingCreditBalance 12.50"},
        {"KITA", "OpeningDebitBalance 0.00 ClosingDebitBalance 0.00"},
    };
    for (const auto& [code, balances] : expected)
        EXPECT_EQ(balancesOf(customers.ById.at(QLatin1String(code))), QLatin1String(balances)) << code;
    EXPECT_EQ(elementAt(customers.ById.at(QStringLiteral("KITA")), QStringLiteral("Accounts/AccountID")).text(),
              QStringLiteral("2410"));
    const customer_class_type* skol = FindSaftCustomer(*lastRun, String2Code(QStringLiteral("SKOL")));
    ASSERT_NE(skol, nullptr);
    EXPECT_EQ(skol->Opening, units(70));
    // Period is the signed movement of the quarter, with debits positive, so the payment of 20.00
    // shows as a negative amount and Opening plus Period is the closing 50.00.
    EXPECT_EQ(skol->Period, -units(20));
}

TEST_F(SaftParties, OpenInvoicesAtThePeriodsStart)
{
    addCustomer("PIRK");
    addCustomer("ANTR");
    parties.addCard('C', "2410", "PIRK", "2410");
    parties.addCard('C', "2410", "ANTR", "2410");
    // A: 100.00, settled by the payment of 150.00, B: 80.00, 50.00 of it paid: open for
    // 30.00. D: returned, open. E: in the period, unpaid, not listed.
    addSale("A", "PIRK", 20240305, units(100), 'A', entryOf(20240305));
    // The entry's number is kept because the file must name it as B's TransactionID.
    const std::int32_t second = entryOf(20240306);
    addSale("B", "PIRK", 20240306, units(80), 'A', second);
    // Status 'G' changes the indicator: D is expected with K, where B with status 'A' has D.
    addSale("D", "PIRK", 20240307, units(5), 'G', entryOf(20240307));
    addSale("E", "PIRK", 20240405, units(7), 'A', entryOf(20240405));
    addDebt("PIRK", 1, 20240305, units(100), 0, "A");
    addDebt("PIRK", 2, 20240405, units(7), 0, "E");
    addDebt("PIRK", 3, 20240310, 0, units(150));
    addDebt("PIRK", 4, 20240306, units(80), 0, "B");
    addDebt("PIRK", 5, 20240307, units(5), 0, "D");
    // F: 100.00 before the period, paid in it: not open.
    addSale("F", "ANTR", 20240305, units(100), 'A', entryOf(20240305));
    // G falls in the quarter and so brings ANTR into the customers, as E does for PIRK. If ANTR
    // were not listed, the lookup with at() below would throw.
    addSale("G", "ANTR", 20240410, units(1));
    addDebt("ANTR", 1, 20240305, units(100), 0, "F");
    addDebt("ANTR", 2, 20240420, 0, units(100));

    const QDomDocument doc = quarter();
    const QDomElement pirk = partiesOf(doc, true).ById.at(QStringLiteral("PIRK"));
    // The expected entries contain spaces themselves, so the bar separates one invoice from the
    // next.
    EXPECT_EQ(openInvoicesOf(pirk), QString("B 80.00 30.00 D|D 5.00 5.00 K").split(u'|'));
    const QDomElement b = elementAt(pirk, QStringLiteral("OpenSalesInvoices/OpenSalesInvoice"));
    EXPECT_EQ(childNames(b), QString("InvoiceNo InvoiceDate GLPostingDate TransactionID Amount UnpaidAmount "
                                     "DebitCreditIndicator")
                                 .split(u' '));
    EXPECT_EQ(elementAt(b, QStringLiteral("InvoiceDate")).text(), QStringLiteral("2024-03-06"));
    EXPECT_EQ(elementAt(b, QStringLiteral("TransactionID")).text(), QString::number(second));
    EXPECT_EQ(elementAt(b, QStringLiteral("GLPostingDate")).text(), QStringLiteral("2024-03-06"));
    const QDomElement antr = partiesOf(doc, true).ById.at(QStringLiteral("ANTR"));
    // With nothing open the OpenSalesInvoices element is left out, not written empty.
    EXPECT_EQ(childNames(antr), QString("Name Address CustomerID Accounts").split(u' '));
}

// The payment of 130.00 stands before both invoices and is carried forward: 100.00 of it settles
// A, and the remaining 30.00 lowers B's 60.00 to 30.00. A is then paid in full and no longer
// listed.
TEST_F(SaftParties, APaymentBeforeItsInvoiceSettlesIt)
{
    addCustomer("PIRK");
    parties.addCard('C', "2410", "PIRK", "2410");
    addSale("A", "PIRK", 20240305, units(100), 'A', entryOf(20240305));
    addSale("B", "PIRK", 20240306, units(60), 'A', entryOf(20240306));
    // This sale in the quarter names PIRK as a customer of the period; the open invoices
    // themselves are from March.
    addSale("C", "PIRK", 20240406, units(1));
    addDebt("PIRK", 1, 20240201, 0, units(130));  // a prepayment
    addDebt("PIRK", 2, 20240305, units(100), 0, "A");
    addDebt("PIRK", 3, 20240306, units(60), 0, "B");
    const QDomElement pirk = partiesOf(quarter(), true).ById.at(QStringLiteral("PIRK"));
    EXPECT_EQ(openInvoicesOf(pirk), QStringList{QStringLiteral("B 60.00 30.00 D")});
}

// Both invoices are added without a journal entry number, so the export has to find the entry in
// two other ways: for 15 by the description, for 16 through the linked debt line.
TEST_F(SaftParties, AnOpenInvoicesTransactionByLinkOrByItsNumber)
{
    addCustomer("PIRK");
    parties.addCard('C', "2410", "PIRK", "2410");
    // Invoice 15 is named by a description of its date; 150's description is not its own.
    const std::int32_t other = addTransaction("BENDR", 20240310, {{"2410", 1, 0}, {"5000", 0, 1}});
    // This entry has the same date and the same lines as the one for invoice 15 and is added
    // before it, so just the description separates them. A plain search for "15" would also find
    // it inside "150" and could take the wrong entry.
    setDescription(other, "Sąskaita 150");
    const std::int32_t named = addTransaction("BENDR", 20240310, {{"2410", 1, 0}, {"5000", 0, 1}});
    setDescription(named, "sf. 15, pardavimas");
    const std::int32_t byLine = addTransaction("BENDR", 20240312, {{"2410", 1, 0}, {"5000", 0, 1}});
    addSale("15", "PIRK", 20240310, units(10));
    addSale("17", "PIRK", 20240410, units(1));
    addDebt("PIRK", 1, 20240310, units(10), 0, "15");
    // Linked through its debt line's journal entry, posted on the entry's date.
    parties.addLine('C', "2410", "PIRK", 2, 20240311, units(20), 0, {.DocKind = dbINVC, .Doc = "16", .TransNo = byLine});
    // The link needs the No which the debt line received on insertion, so the line must be added
    // first and be the last one in the table when it is read back here.
    addSale("16", "PIRK", 20240311, units(20), 'A', 0, "", parties.all<drcr_line_record_type>(dbDCLN).back().No);
    const QDomElement pirk = partiesOf(quarter(), true).ById.at(QStringLiteral("PIRK"));
    const QDomElement first = elementAt(pirk, QStringLiteral("OpenSalesInvoices/OpenSalesInvoice"));
    EXPECT_EQ(elementAt(first, QStringLiteral("TransactionID")).text(), QString::number(named));
    const QDomElement next = first.nextSiblingElement();
    EXPECT_EQ(elementAt(next, QStringLiteral("InvoiceNo")).text(), QStringLiteral("16"));
    EXPECT_EQ(elementAt(next, QStringLiteral("TransactionID")).text(), QString::number(byLine));
    // The invoice is dated 11 March and its entry 12 March; the posting date has to follow the
    // entry.
    EXPECT_EQ(elementAt(next, QStringLiteral("GLPostingDate")).text(), QStringLiteral("2024-03-12"));

    // Without its description the invoice is tied to no transaction: the export stops.
    setDescription(named, "pardavimas");
    EXPECT_EQ(refusal(), QString::fromUtf8("1052 2024.03.10 išrašytos neapmokėtos sąskaitos \"15\" registracija ORŽ  "
                                           "nėra duomenų bazėje."));
    // The successful run above had written a file, so an empty folder shows that the refused run
    // left none of its own and that the old one is gone as well.
    EXPECT_TRUE(folderFiles().isEmpty());
}

TEST(SaftDescriptionSearch, ANumberStandsAlone)
{
    // A digit beside the number spoils the match, as in "150" and "A115", but a letter after it
    // does not, as in "15x". The search goes on after a false hit, so "150 ir 15" still names 15.
    // Spaces round the number and the case of letters do not matter, and an empty number is found
    // in no text.
    const struct {
        const char* Text;
        const char* Number;
        bool Found;
    } cases[] = {
        {"Sąskaita 150", "15", false}, {"SF-15; apmokėta", "15", true}, {"A115", "15", false},
        {"15", "15", true},            {"pagal 15", " 15 ", true},      {"nr. 15x", "15", true},
        {"150 ir 15", "15", true},     {"sf ab-7", "AB-7", true},        {"anything", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaftTextNamesNumber(QString::fromUtf8(c.Text), QString::fromUtf8(c.Number)), c.Found)
            << c.Text << " / " << c.Number;
}

TEST_F(SaftParties, RefusalsWordForWord)
{
    // spoil puts one fault into otherwise good books, together with the document that makes the
    // export reach it, and refusal is the whole text expected, code included. The functions take
    // the fixture as an argument, so they capture nothing.
    struct Case {
        const char* name;
        std::function<void(SaftParties&)> spoil;
        const char* refusal;
    } cases[] = {
        {"an invoice's tax code not in the tax codes",
         [](SaftParties& t) { t.addSale("S-1", "ALFA", 20240405, units(1), 'A', 0, "PVM77"); },
         "1052 Nerastas PVM kodas \"PVM77\" -> išrašyta sąskaita \"S-1  nėra duomenų bazėje."},
        {"a journal partner's card on an account not in the chart",
         [](SaftParties& t) {
             t.parties.addCard('C', "2499", "ALFA", "2410");
             t.setPartner(t.addTransaction("BENDR", 20240420, {{"6000", 1, 0}, {"2410", 0, 1}}), "ALFA");
         },
         "1052 RŽ Požymio \"ALFA\" skolos kortelėje nurodytos sąskaitos \"2499\"  nėra duomenų bazėje."},
        {"a buyer without a customer card",
         [](SaftParties& t) { t.addSale("S-1", "NERA", 20240405, units(1)); },
         "1052 Nerastas <Trumpas vardas>\"NERA\" klientas (pirkėjas)  nėra duomenų bazėje."},
        {"a customer's card on an account not in the chart",
         [](SaftParties& t) {
             // Without this sale ALFA would not be a customer of the quarter, and its card on the
             // missing account would not be what the export stops at.
             t.addSale("S-1", "ALFA", 20240405, units(1));
             t.parties.addCard('C', "2499", "ALFA", "2410");
         },
         "1052 Pirkėjo \"ALFA\" skolos kortelėje nurodytos sąskaitos \"2499\"  nėra duomenų bazėje."},
        {"a customer's line on an account not in the chart",
         [](SaftParties& t) {
             t.addSale("S-1", "ALFA", 20240405, units(1));
             // The card itself is on a good account and the line on a missing one, so the refusal
             // must come from reading the line and has a wording of its own.
             t.parties.addCard('C', "2410", "ALFA", "2410");
             t.parties.addLine('C', "2498", "ALFA", 1, 20240405, units(1), 0);
         },
         "1052 Sąskaita 2498 nėra duomenų bazėje."},
        {"a purchase's tax code not in the tax codes",
         [](SaftParties& t) { t.parties.addPurchase({.Code = "P-1", .Supplier = "ALFA", .Date = 20240410, .TaxCode = "PVM77"}); },
         "1052 Nerastas PVM kodas \"PVM77\" -> gauta sąskaita \"P-1  nėra duomenų bazėje."},
        {"a purchase line's tax code not in the tax codes",
         [](SaftParties& t) {
             // The header has no tax code; the wrong one stands on the purchase line, and PVM78 in
             // the message shows that the line was checked.
             t.parties.addPurchase({.Code = "P-1", .Supplier = "ALFA", .Date = 20240410});
             t.parties.addPurchaseLine({.PrchCode = "P-1", .LineNo = 1, .TaxCode = "PVM78"});
         },
         "1052 Nerastas PVM kodas \"PVM78\" -> gauta sąskaita \"P-1  nėra duomenų bazėje."},
        {"an asset's supplier without a customer card",
         [](SaftParties& t) {
             fixed_assets_header_record_type a = vxtest::assetCard({"IT1", 20240101, 20301231});
             a.FromCode.setRaw("NERA");
             t.insert(dbFAHD, a);
         },
         "1052 Ilgalaikio turto \"IT1\" kortelėje nurodyto tiekėjo \"NERA  nėra duomenų bazėje."},
        {"a supplier without a customer card",
         [](SaftParties& t) { t.parties.addPurchase({.Code = "P-1", .Supplier = "NERA", .Date = 20240410}); },
         "1052 Nerastas <Trumpas vardas>\"NERA\" klientas (tiekėjas)  nėra duomenų bazėje."},
        {"a supplier's card on an account not in the chart",
         [](SaftParties& t) {
             // The purchase makes ALFA a supplier of the quarter, so that its card on account 4499
             // is looked at.
             t.parties.addPurchase({.Code = "P-1", .Supplier = "ALFA", .Date = 20240410});
             t.parties.addCard('D', "4499", "ALFA", "4431");
         },
         "1052 Tiekėjo \"ALFA\" skolos kortelėje nurodytos sąskaitos \"4499\"  nėra duomenų bazėje."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(*this);
        const QString why = refusal();
        EXPECT_EQ(why, QString::fromUtf8(c.refusal));
        EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
        // The cases share one set of books, so the tables written by the spoil functions are
        // emptied after each case. A new case that writes to another table must add it here, or
        // its fault would carry over into the following cases.
        for (db_type db : {dbGLTH, dbGLTD, dbDCHD, dbDCLN, dbINVC, dbPCHD, dbPCLN, dbFAHD})
            clearFile(db);
        // A run that passes now proves that the fault is gone. The file it leaves is removed at
        // the start of the next export.
        EXPECT_EQ(refusal(), QString());
    }
}

// The books hold a journal partner, an open invoice, a sale of the quarter, debt lines, a purchase
// and a money order, so that a run reads from many tables and there are many places for a read to
// fail.
TEST_F(SaftParties, AFailedReadAnywhereLeavesNoFile)
{
    addCustomer("PIRK");
    parties.addCard('C', "2410", "PIRK", "2410");
    const std::int32_t t = addTransaction("BENDR", 20240305, {{"2410", 100, 0}, {"5000", 0, 100}});
    setPartner(t, "PIRK");
    addSale("A", "PIRK", 20240305, units(100), 'A', t);
    addSale("B", "PIRK", 20240405, units(10));
    addDebt("PIRK", 1, 20240305, units(100), 0, "A");
    addDebt("PIRK", 2, 20240310, 0, units(40));
    parties.addPurchase({.Code = "P-1", .Supplier = "ALFA", .Date = 20240410});
    parties.addMoneyDocument({.OrderType = 'C', .Code = "1", .Date = 20240415, .Payee = "ZETA"});
    // The same books must first export without a fault, or a failure below would say nothing about
    // the reads. The payment of 40.00 leaves 60.00 of A's 100.00 open, which shows that the
    // matching took place.
    EXPECT_EQ(refusal(), QString());
    ASSERT_EQ(openInvoicesOf(partiesOf(written(), true).ById.at(QStringLiteral("PIRK"))),
              QStringList{QStringLiteral("A 100.00 60.00 D")});
    const int failed = failedReadsLeaveNoFile([&] { writeQuarter(); });
    // The lower bound keeps the test from passing when few or no reads were made to fail.
    EXPECT_GT(failed, 10);
}

namespace {

// A customer's lines over a few days: invoices and payments in whole cents, some with a
// discount, and no payment ever more than is due at its place in the list (the model walks
// the lines as they stand, without the settling of a payment left over).
std::vector<drcr_line_record_type> randomPartyLines(std::mt19937& aRandom, std::int32_t& aNo)
{
    // Both ends are included, so pick(0, 2) == 0 is true in one case of three.
    const auto pick = [&aRandom](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(aRandom);
    };
    std::vector<std::unique_ptr<drcr_line_class_type>> items;
    const std::int64_t count = pick(0, 14);
    for (std::int64_t k = 0; k < count; ++k) {
        drcr_line_record_type l{};
        // The counter belongs to the caller and runs on from customer to customer, so a line's
        // number is unique in the whole input.
        l.No = ++aNo;
        // The dates run from 1 to 6 March, round the start of 4 March used by the test below, so
        // lines fall before, on and after it.
        l.Date = std::int32_t(20240301 + pick(0, 5));
        if (pick(0, 2) == 0) {
            // Payments are from 0.05 to 2.00 in steps of 0.05. Some also carry a debit of up to
            // 0.03, which is smaller than the smallest credit.
            l.CR = pick(1, 40) * 500;
            if (pick(0, 4) == 0)
                l.DB = pick(0, 3) * 100;
        } else {
            l.DB = pick(1, 40) * 500;
            if (pick(0, 5) == 0)
                l.Discount[0] = -pick(1, 5) * 100;
        }
        l.tmpNo = std::int32_t(k);
        items.push_back(std::make_unique<drcr_line_class_type>(l));
    }
    TDrCrLineCollection list(1, false, 16);
    list.Duplicates = true;
    static_cast<void>(list.InsertAll(std::move(items)));
    std::vector<drcr_line_record_type> out;
    // The sum follows the order in which the collection returns the lines, not the order in which
    // they were drawn, so the filter has to come after the insertion.
    std::int64_t due = 0;
    for (const drcr_line_class_type* item : list) {
        const std::int64_t net = vx::drcrLineNet(item->Line);
        // With 1.00 due, a payment of 1.50 would bring the sum to -0.50 and is dropped, leaving
        // 1.00 due; a payment of exactly 1.00 is kept. The sum therefore does not fall below zero.
        if (net < 0 && due + net < 0)
            continue;  // would be paid before it is due
        due += net;
        out.push_back(item->Line);
    }
    return out;
}

}  // namespace

// The same random lines go through SaftOpenSalesItems and through the model script, and the open
// items must agree in content and order.
TEST(SaftOpenItemsModel, RandomCustomersAgreeWithTheWalkAsWritten)
{
    // A failing run shows its seed in the trace; setting the variable to that number repeats the
    // same customers. Text that is not a number is read as seed 0.
    const char* fixed = std::getenv("VX_OPEN_ITEMS_SEED");
    const unsigned seed = fixed ? unsigned(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("VX_OPEN_ITEMS_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    constexpr std::int32_t kStart = 20240304;
    QByteArray input;
    QList<QByteArray> expected;
    // It is declared outside the loop so that the numbers go on over all 400 customers.
    std::int32_t no = 0;
    for (int party = 1; party <= 400; ++party) {
        const std::vector<drcr_line_record_type> lines = randomPartyLines(random, no);
        // The columns for the script are customer, line number, date, debit, credit and discount.
        // The results below have the same columns without the date, so a change on one side has to
        // be made in the script too.
        for (const drcr_line_record_type& l : lines)
            input += QByteArray::number(party) + ',' + QByteArray::number(l.No) + ',' + QByteArray::number(l.Date) +
                     ',' + QByteArray::number(qlonglong(l.DB)) + ',' + QByteArray::number(qlonglong(l.CR)) + ',' +
                     QByteArray::number(qlonglong(l.Discount[0])) + '\n';
        for (const drcr_line_record_type& l : SaftOpenSalesItems(lines, kStart))
            expected << QByteArray::number(party) + ',' + QByteArray::number(l.No) + ',' +
                            QByteArray::number(qlonglong(l.DB)) + ',' + QByteArray::number(qlonglong(l.CR)) + ',' +
                            QByteArray::number(qlonglong(l.Discount[0]));
    }
    // The first line of the script's input is the start date alone; the customers' lines follow
    // it.
    const QList<QByteArray> got = vxtest::runModelScript(QStringLiteral(VX_OPEN_ITEMS_MODEL),
                                                         QByteArray::number(kStart) + '\n' + input);
    // Two empty results would agree as well, so the random data must give a fair number of open
    // items.
    EXPECT_GT(expected.size(), 100);
    // This has to stop the test, because the loop reads both lists by the same index.
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].toStdString(), expected[i].toStdString()) << i;
}
