// The audit file's payments on small books: the entries that move a cash or bank account,
// the money document each came from (by its link or its number in the description), the
// lines' parties as the customer and supplier lists know them, the totals of the lines as
// written, and the references that may not repeat.
#include "SaftFileFixture.h"

#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "support/CustomerFiles.h"
#include "taxreports/TaxFileCheck.h"

#include <QFile>
#include <gtest/gtest.h>

#include <map>

using namespace vx::saft;
using vxtest::childNames;
using vxtest::elementAt;
using vxtest::units;

namespace {

class SaftPaymentBooks : public vxtest::SaftFileCompany {
public:
    SaftPaymentBooks() : parties(*this)
    {
        addMapped("2710", "271", 'T');
        addMapped("2720", "272", 'T');
        addMapped("6000", "6000", 'd');
        addMapped("5000", "5000", 'P');
        addMapped("4431", "4431", 'l');
        addJournal({"BENDR"});
        parties.addCustomer({.Code = "ALFA"});
        parties.addCustomer({.Code = "TIEK"});
        addVatCode("S21", "PVM1", "A0*21%");
        // ALFA buys in the period, TIEK sells: one of each list.
        invoice_header_record_type inv{};
        inv.InvCode.setRaw("S-1");
        inv.Payee.Code.setRaw("ALFA");
        inv.Date = 20240402;
        insert(dbINVC, inv);
        parties.addPurchase({.Code = "P-1", .Supplier = "TIEK", .Date = 20240402});
    }

    std::int32_t entry(std::int32_t aDate, const std::vector<vxtest::Line>& aLines, const char* aDescription = "",
                       char aStatus = 'N')
    {
        const std::int32_t no = addTransaction("BENDR", aDate, aLines, 'N', aStatus);
        setDescription(no, aDescription);
        return no;
    }
    void order(char aType, const char* aCode, std::int32_t aDate, std::int32_t aTransNo, const char* aPayee,
               const char* aPayer, const char* aPayeeAccount = "", const char* aText = "")
    {
        mp_trans_header_record_type mp{};
        mp.OrderType = aType;
        mp.Code.setRaw(aCode);
        mp.Date = aDate;
        mp.TransNo = aTransNo;
        mp.Payee.Code.setRaw(aPayee);
        mp.Payee._Account.setText(QString::fromUtf8(aPayeeAccount));
        mp.Payer.Code.setRaw(aPayer);
        mp.Description[0].setText(QString::fromUtf8(aText));
        insert(dbMPTH, mp);
    }

    // A sales invoice of aBuyer (Payee) whose other party (Customer) is aSeller, for entry aEntry.
    void sale(const char* aCode, const char* aBuyer, const char* aSeller, std::int32_t aDate, std::int32_t aEntry)
    {
        invoice_header_record_type inv{};
        inv.InvCode.setRaw(aCode);
        inv.Payee.Code.setRaw(aBuyer);
        inv.Customer.Code.setRaw(aSeller);
        inv.Date = aDate;
        inv.TransNo = aEntry;
        insert(dbINVC, inv);
    }

    QDomElement paymentsOf()
    {
        lastRun = run(SaftChart::Other, {20240101, 20241231}, {20240401, 20240630});
        QFile::remove(path());
        WriteSaftFile(*lastRun, {}, StandardSaftSections(), path(), {}, vx::RunHooks{});
        doc_ = written();
        return elementAt(doc_.documentElement(), QStringLiteral("SourceDocuments/Payments"));
    }
    // The payments by their TransactionID.
    std::map<std::int32_t, QDomElement> byEntry(const QDomElement& aPayments)
    {
        std::map<std::int32_t, QDomElement> out;
        for (QDomElement e = aPayments.firstChildElement(QStringLiteral("Payment")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("Payment")))
            out[elementAt(e, QStringLiteral("TransactionID")).text().toInt()] = e;
        return out;
    }
    QString refusal()
    {
        try {
            paymentsOf();
            return {};
        } catch (const EVexadorException& e) {
            return QString::number(e.ErrorCode()) + u' ' + e.message();
        }
    }

    vxtest::CustomerFiles parties;
    QDomDocument doc_;
};

QStringList linesOf(const QDomElement& aPayment)
{
    QStringList out;
    for (QDomElement l = elementAt(aPayment, QStringLiteral("Lines/Line")); !l.isNull();
         l = l.nextSiblingElement(QStringLiteral("Line")))
        out << QStringList{elementAt(l, QStringLiteral("LineNumber")).text(),
                           elementAt(l, QStringLiteral("AccountID")).text(),
                           elementAt(l, QStringLiteral("CustomerID")).text(),
                           elementAt(l, QStringLiteral("SupplierID")).text(),
                           elementAt(l, QStringLiteral("DebitCreditIndicator")).text(),
                           elementAt(l, QStringLiteral("PaymentLineAmount/Amount")).text()}
                   .join(u' ');
    return out;
}

}  // namespace

TEST_F(SaftPaymentBooks, EntriesOfCashLinesAndTheirDocuments)
{
    entry(20240403, {{"6000", 10, 0}, {"4431", 0, 10}});  // no cash line
    EXPECT_TRUE(paymentsOf().isNull());

    const std::int32_t two = entry(20240405, {{"2710", 70, 0}, {"2720", 0, 20}, {"5000", 0, 50}}, "Įplauka");
    const std::int32_t linked = entry(20240406, {{"4431", 30, 0}, {"2710", 0, 30}});
    order('B', "7", 20240406, linked, "TIEK", "MES", "LT121000011101001000", "Apmokėjimas tiekėjui");
    const std::int32_t named = entry(20240407, {{"2720", 15, 0}, {"5000", 0, 15}}, "pagal KPO 15, grynais");
    order('R', "15", 20240407, 0, "MES", "ALFA");
    const std::int32_t inside = entry(20240408, {{"2720", 5, 0}, {"5000", 0, 5}}, "Nr. 115 ir 150");
    order('P', "15", 20240408, 0, "MES", "ALFA");
    const std::int32_t negative = entry(20240409, {{"2710", -50, 0}, {"5000", 0, -50}}, "", 'I');  // posted
    setPartner(negative, "ALFA");
    // The entry of an invoice of March to TIE2, a supplier alone: it moves to its place.
    parties.addCustomer({.Code = "TIE2"});
    parties.addPurchase({.Code = "P-2", .Supplier = "TIE2", .Date = 20240402});
    const std::int32_t moved = entry(20240411, {{"2710", 8, 0}, {"5000", 0, 8}});
    sale("S-0", "TIE2", "ALFA", 20240330, moved);
    // A cash order of the same code as the payment order: each kind is numbered on its own.
    const std::int32_t cash = entry(20240410, {{"6000", 4, 0}, {"2720", 0, 4}});
    order('C', "7", 20240410, cash, "ALFA", "MES");

    const QDomElement payments = paymentsOf();
    EXPECT_EQ(elementAt(payments, QStringLiteral("NumberOfEntries")).text(), QStringLiteral("7"));
    // The lines as written: D 70 + 15 + 5 + 8, K 20 + 30 + 50 + 4.
    EXPECT_EQ(elementAt(payments, QStringLiteral("TotalDebit")).text(), QStringLiteral("98.00"));
    EXPECT_EQ(elementAt(payments, QStringLiteral("TotalCredit")).text(), QStringLiteral("104.00"));
    const std::map<std::int32_t, QDomElement> p = byEntry(payments);
    ASSERT_EQ(p.size(), 7u);

    const QDomElement first = p.at(two);
    EXPECT_EQ(childNames(first), QString("PaymentRefNo PeriodYear TransactionID TransactionDate Description SystemID "
                                         "Lines GrossTotal")
                                     .split(u' '));
    EXPECT_EQ(elementAt(first, QStringLiteral("PaymentRefNo")).text(), QStringLiteral("RŽ#") + QString::number(two));
    EXPECT_EQ(elementAt(first, QStringLiteral("Description")).text(), QString::fromUtf8("Įplauka"));
    EXPECT_EQ(linesOf(first), QString("1 2710   D 70.00|2 2720   K 20.00").split(u'|'));
    EXPECT_EQ(elementAt(first, QStringLiteral("GrossTotal")).text(), QStringLiteral("50.00"));

    const QDomElement bank = p.at(linked);
    const std::pair<const char*, QString> values[] = {
        {"PaymentRefNo", QStringLiteral("7")},
        {"SystemID", QStringLiteral("7")},
        {"PaymentMethod", QStringLiteral("BP")},
        {"BankAccount/BankAccountNumber", QStringLiteral("LT121000011101001000")},
        {"Description", QString::fromUtf8("Apmokėjimas tiekėjui")},
    };
    for (const auto& [where, value] : values)
        EXPECT_EQ(elementAt(bank, QLatin1String(where)).text(), value) << where;
    // The payee of a payment order is a supplier; the payer, the company itself, is no party.
    EXPECT_EQ(linesOf(bank), QStringList{QStringLiteral("1 2710  TIEK K 30.00")});
    // The invoice names its buyer alone; the company on its other side is no party.
    EXPECT_EQ(linesOf(p.at(moved)), QStringList{QStringLiteral("1 2710  TIE2 D 8.00")});

    EXPECT_EQ(elementAt(p.at(named), QStringLiteral("PaymentMethod")).text(), QStringLiteral("KPO"));
    // The payer of a cash receipt is a customer.
    EXPECT_EQ(linesOf(p.at(named)), QStringList{QStringLiteral("1 2720 ALFA  D 15.00")});
    EXPECT_EQ(elementAt(p.at(inside), QStringLiteral("PaymentRefNo")).text(),
              QStringLiteral("RŽ#") + QString::number(inside));
    EXPECT_TRUE(elementAt(p.at(inside), QStringLiteral("PaymentMethod")).isNull());
    EXPECT_TRUE(elementAt(p.at(inside), QStringLiteral("BankAccount")).isNull());
    // A partner's card: the supplier of a credit line.
    EXPECT_EQ(linesOf(p.at(negative)), QStringList{QStringLiteral("1 2710  ALFA K 50.00")});
    EXPECT_EQ(elementAt(p.at(cash), QStringLiteral("PaymentMethod")).text(), QStringLiteral("KIO"));
    EXPECT_EQ(elementAt(p.at(cash), QStringLiteral("PaymentRefNo")).text(), QStringLiteral("7"));
}

TEST_F(SaftPaymentBooks, OneDocumentTiedToTwoEntriesStops)
{
    const std::int32_t a = entry(20240406, {{"4431", 30, 0}, {"2710", 0, 30}}, "mokėjimas 7");
    const std::int32_t b = entry(20240406, {{"4431", 20, 0}, {"2710", 0, 20}}, "dar pagal 7");
    order('B', "7", 20240406, 0, "TIEK", "MES");
    EXPECT_EQ(refusal(), QString::fromUtf8("1051 Neteisingas Banko dokumentas \"7\" kartojasi ORŽ įraše ") +
                             QString::number(b) + QStringLiteral(" ir ") + QString::number(a) + u'.');
    EXPECT_TRUE(folderFiles().isEmpty());
}

// A sale or a purchase paid in cash, with no money document: the invoice's partner is the
// payer of money received and the payee of money paid out, never the company that is the
// document's other side (MES, the seller of the sales and the buyer of the purchases, stands
// in both party lists).
TEST_F(SaftPaymentBooks, RegressCashSaleOrPurchaseNamesItsPartnerNotTheCompany)
{
    parties.addCustomer({.Code = "BETA"});
    const std::int32_t cashSale = entry(20240412, {{"2720", 12, 0}, {"5000", 0, 12}});
    sale("S-002", "BETA", "MES", 20240412, cashSale);
    const std::int32_t saleRefund = entry(20240413, {{"5000", 3, 0}, {"2720", 0, 3}});
    sale("S-003", "BETA", "MES", 20240413, saleRefund);
    const std::int32_t cashPurchase = entry(20240414, {{"6000", 9, 0}, {"2710", 0, 9}});
    parties.addPurchase({.Code = "P-3", .Supplier = "TIEK", .Date = 20240414, .TransNo = cashPurchase, .Buyer = "MES"});
    const std::int32_t purchaseRefund = entry(20240415, {{"2710", 2, 0}, {"6000", 0, 2}});
    parties.addPurchase(
        {.Code = "P-4", .Supplier = "TIEK", .Date = 20240415, .TransNo = purchaseRefund, .Buyer = "MES"});

    // The file is checked against its schema as it is read back.
    const std::map<std::int32_t, QDomElement> p = byEntry(paymentsOf());
    const struct {
        const char* Name;
        std::int32_t Entry;
        const char* Line;
    } cases[] = {
        {"cash sale: the buyer pays in", cashSale, "1 2720 BETA  D 12.00"},
        // The buyer paid back is the payee, a customer alone: moved to its list's place.
        {"sale refunded in cash", saleRefund, "1 2720 BETA  K 3.00"},
        {"purchase paid in cash: the supplier is paid", cashPurchase, "1 2710  TIEK K 9.00"},
        {"purchase refunded in cash", purchaseRefund, "1 2710  TIEK D 2.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(p.count(c.Entry));
        EXPECT_EQ(linesOf(p.at(c.Entry)), QStringList{QString::fromUtf8(c.Line)});
    }
}
