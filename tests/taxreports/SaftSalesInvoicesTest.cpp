// The audit file's sales invoices on small books: which invoices count and how they add up,
// a line's values from its unit prices, the VAT groups with the invoice's own figures, the
// kinds of a document, and the refusals word for word.
#include "SaftFileFixture.h"

#include "data/Dedu_Dat.h"
#include "data/GnrlLayout.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "ledger/LedgerRun.h"
#include "support/CustomerFiles.h"
#include "support/ProductFiles.h"
#include "taxreports/TaxFileCheck.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace vx::saft;
using vxtest::childNames;
using vxtest::elementAt;
using vxtest::units;

namespace {

// Sets up small books of invoices, writes a whole audit file from them and checks the XML read
// back. SaleLineSpec describes one invoice line; addSale turns such lines into a journal entry, an
// invoice header and detail records. salesOf runs the export and hands back the SalesInvoices
// element, which invoicesOf sorts by invoice number, while refusal runs the same export for its
// error text. Records have to be inserted before salesOf or refusal is called, since each call
// writes the file anew from what the books then hold.
struct SaleLineSpec {
    std::uint16_t LineNo;
    // Negative on a returned line; a line with 0 is what the nulinis kiekis refusal needs.
    std::int32_t Units = 1;
    double Price = 0;  // cents per unit
    // Cents per unit, taken off Price before anything is multiplied by Units.
    double Discount = 0;
    // VAT in cents per unit, not for the line: 2 units with 189 give 3.78.
    double Vat = 0;
    // 'P' means the VAT comes on top of the price, 'T' that the price already holds it.
    char Mode = 'P';
    // When empty, the line is reported under the tax code of the invoice's header.
    const char* TaxCode = "";
    // Empty makes the line a service: addSale then leaves the control account, product and store
    // blank.
    const char* Product = "";
    const char* Name = "Paslauga";
};

class SaftSales : public vxtest::SaftFileCompany {
public:
    // The three customers differ in what identifies them: ALFA has a VAT code, BETA only a
    // registration number, GAMA neither. Each leads to another TaxType and another source for the
    // registration number in the file.
    SaftSales() : parties(*this)
    {
        addMapped("5000", "5000", 'P');
        addMapped("5001", "5000", 'P');  // goods sold, under an own code
        addMapped("5010", "5000", 'P');  // services: no product, whatever the class
        addMapped("2040", "2040", 'T');
        addJournal({"BENDR"});
        parties.addCustomer({.Code = "ALFA", .VatCode = "LT100001"});
        parties.addCustomer({.Code = "BETA", .Register = "300123456"});
        parties.addCustomer({.Code = "GAMA"});
        addVatCode("S21", "PVM1", "A0*21%");
        addVatCode("S9", "PVM2", "A0*9%");
        addVatCode("ANY", "PVM5", "");  // a code of any rate: no percentage
        // The account is a fixed field of ten bytes inside a raw record. Padding "5010" to exactly
        // ten bytes keeps the length, so the fields behind it stay where they are.
        changeSettings("DEFAULT INVOICE", [](QByteArray& r) {
            r.replace(vx::gnrl::ServiceRevenueAcctAt, 10, QByteArray("5010").leftJustified(10, '\0'));
        });
        // PR1 carries a revenue account of its own, so its lines show 5001 and not the 5010 that
        // the settings give to lines without a product.
        product_header_record_type goods = vxtest::productCard("2040", "PR1", "S1");
        goods.RevenueAcct.setRaw("5001");
        insert(dbPDHD, goods);
        insert(dbPDHD, vxtest::productCard("2040", "KIT", "S1", 0, 'F', 'T'));
    }


    // An invoice to aBuyer with its journal entry (unless aLinked is false) and its lines.
    std::int32_t addSale(const char* aCode, const char* aBuyer, std::int64_t aAmount, std::int64_t aVat,
                         const std::vector<SaleLineSpec>& aLines, char aStatus = 'A', bool aLinked = true,
                         const char* aTaxCode = "S21")
    {
        // The entry is for 1 whatever the invoice's amount, so the totals the tests expect can
        // only come from the invoice itself. Without a link the number stays 0, which the export
        // refuses as a missing registration.
        const std::int32_t entry = aLinked ? addTransaction("BENDR", 20240410, {{"2410", 1, 0}, {"5000", 0, 1}}) : 0;
        invoice_header_record_type inv{};
        inv.InvCode.setRaw(aCode);
        // The buyer goes into Payee and the fixed code "MES" into Customer; the file's CustomerID
        // is expected to be the Payee's code.
        inv.Payee.Code.setRaw(aBuyer);
        inv.Customer.Code.setRaw("MES");
        inv.Date = 20240410;
        inv.TransNo = entry;
        inv.Status = aStatus;
        // Header amounts are integers from units(), while the line prices below are doubles in
        // cents: units(121) goes with a price of 10000 and a VAT of 2100.
        inv.Amount = aAmount;
        inv.Tax.Code.setRaw(aTaxCode);
        inv.Tax.Amnt = aVat;
        insert(dbINVC, inv);
        for (const SaleLineSpec& l : aLines) {
            invoice_detail_record_type d{};
            d.InvCode.setRaw(aCode);
            d.LineNo = l.LineNo;
            d.Item.Units = l.Units;
            d.Item.Name.setText(QString::fromUtf8(l.Name));
            d.Item.Measure.setText(QStringLiteral("vnt"));
            // All three parts of the product's key are set together, as the card is stored under
            // account 2040, the product code and store S1.
            if (*l.Product) {
                d.Item.CtrlAcct.setRaw("2040");
                d.Item.ProdCode.setRaw(l.Product);
                d.Item.Store.setRaw("S1");
            }
            d.UnitSale.Price = l.Price;
            d.UnitSale.DiscAmnt = l.Discount;
            d.UnitSale.Tax.Amnt = l.Vat;
            d.UnitSale.Tax.Mode = l.Mode;
            d.UnitSale.Tax.Code.setRaw(l.TaxCode);
            insert(dbINLN, d);
        }
        // Handed back so that a test can compare it with TransactionID and GLTransactionID.
        return entry;
    }

    // Exports the books and gives the SalesInvoices element, which is null when the file has none.
    // A refusal passes through as an exception, and doc_ then still holds the document of the last
    // run that succeeded.
    QDomElement salesOf()
    {
        // The first period is the selection, the second the reported quarter. The invoices are
        // dated 2024-04-10 and so lie in both.
        lastRun = run(SaftChart::Other, {20240101, 20241231}, {20240401, 20240630});
        // The invoices' goods have no stock lines: the movements' checks are not these tests'.
        lastRun->IgnoreMovements[2] = true;
        // Removes the file of an earlier call, so that a refused run leaves an empty folder and a
        // document read back can only be this run's.
        QFile::remove(path());
        WriteSaftFile(*lastRun, {}, StandardSaftSections(), path(), {}, vx::RunHooks{});
        doc_ = written();
        return elementAt(doc_.documentElement(), QStringLiteral("SourceDocuments/SalesInvoices"));
    }
    std::map<QString, QDomElement> invoicesOf(const QDomElement& aSales)
    {
        // Keyed by InvoiceNo, so two invoices of one number would fall together; the test that
        // counts them would then find the size too small.
        std::map<QString, QDomElement> out;
        for (QDomElement e = aSales.firstChildElement(QStringLiteral("Invoice")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("Invoice")))
            out[elementAt(e, QStringLiteral("InvoiceNo")).text()] = e;
        return out;
    }
    // Gives the error code, a space and the message, or an empty text when the file was written.
    // Other exception types are not caught and fail the test.
    QString refusal()
    {
        try {
            salesOf();
            return {};
        } catch (const EVexadorException& e) {
            return QString::number(e.ErrorCode()) + u' ' + e.message();
        }
    }

    vxtest::CustomerFiles parties;
    // Kept as a member so that a test can still look at the document's root after salesOf has
    // returned a null element.
    QDomDocument doc_;
};

}  // namespace

TEST_F(SaftSales, WhichInvoicesCountAndTheirTotals)
{
    EXPECT_TRUE(salesOf().isNull());  // none: no SalesInvoices, no SourceDocuments
    EXPECT_TRUE(doc_.documentElement().firstChildElement(QStringLiteral("SourceDocuments")).isNull());

    // The price of 10000 cents is 100.00 and the VAT of 2100 cents is 21.00, together the 121 of
    // the header.
    const std::int32_t entry = addSale("S-1", "ALFA", units(121), units(21), {{0, 1, 10000, 0, 2100}});
    // Status 'G' marks a returned invoice. Its net 60 - 10 = 50 is what TotalCredit must show.
    addSale("S-2", "BETA", units(60), units(10), {{0, 1, 5000, 0, 1000, 'P', "", "PR1", "Prekė"}}, 'G');
    addSale("S-3", "GAMA", -units(12), -units(2), {{0, -1, 1000, 0, 200}}, 'G');  // returned, negative
    // Not reported: no tax code, a draft, annulled, without VAT.
    addSale("N-1", "ALFA", units(5), 0, {{0, 1, 500}}, 'A', true, "");
    // Status 'P' alone keeps this one out; its tax code and its entry are as good as those of S-1.
    addSale("N-2", "ALFA", units(5), 0, {{0, 1, 500}}, 'P');
    addSale("N-3", "ALFA", units(5), 0, {{0, 1, 500}}, 'A');
    addSale("N-4", "ALFA", units(5), 0, {{0, 1, 500}}, 'A');
    // N-3 and N-4 go in as invoices that would count and are changed afterwards, because addSale
    // has no argument for these two fields. 'M' and 'K' only tell this loop which field to set.
    for (const auto& [code, field] : {std::pair{"N-3", 'M'}, std::pair{"N-4", 'K'}}) {
        TVexaBtrieve& f = file(dbINVC);
        // The key is compared as a field of 21 bytes, hence the padding with zero bytes. The
        // search also makes the found record the current one, which the next lines edit and write
        // back.
        ASSERT_TRUE(vx::findEqual(f, keys::INVC::InvCode, QByteArray(code).leftJustified(21, '\0')));
        // A reference into the file's current record: the change is made in place, and
        // UpdateRecord stores it.
        auto& inv = vx::rec<invoice_header_record_type>(f);
        (field == 'M' ? inv.Mode : inv.InvType) = 'n';
        f.UpdateRecord();
    }

    const QDomElement sales = salesOf();
    // Seven invoices were added; the four N- ones are not counted.
    EXPECT_EQ(elementAt(sales, QStringLiteral("NumberOfEntries")).text(), QStringLiteral("3"));
    // The 10 is S-3: a return with negative figures turns into an ordinary debit document of 12 -
    // 2, so it adds to this total instead of lowering the credit one.
    EXPECT_EQ(elementAt(sales, QStringLiteral("TotalDebit")).text(), QStringLiteral("110.00"));   // 100 + 10
    EXPECT_EQ(elementAt(sales, QStringLiteral("TotalCredit")).text(), QStringLiteral("50.00"));
    const std::map<QString, QDomElement> invoices = invoicesOf(sales);
    // Stops here if an invoice is missing, before at() below would throw.
    ASSERT_EQ(invoices.size(), 3u);

    const QDomElement first = invoices.at(QStringLiteral("S-1"));
    // Compares the names in their order, not just their presence, since a schema sequence fixes
    // the order of the children.
    EXPECT_EQ(childNames(first), QString("InvoiceNo CustomerInfo AccountID InvoiceDate InvoiceType GLPostingDate "
                                         "SystemID TransactionID Line DocumentTotals GLTransactionID")
                                     .split(u' '));
    const std::pair<const char*, QString> values[] = {
        {"CustomerInfo/CustomerID", QStringLiteral("ALFA")},
        {"CustomerInfo/TaxRegistrationNumber", QStringLiteral("LT100001")},
        {"CustomerInfo/TaxType", QStringLiteral("PVM")},
        {"CustomerInfo/Country", QStringLiteral("LT")},
        {"AccountID", QStringLiteral("2410")},
        {"InvoiceType", QStringLiteral("SF")},
        {"GLPostingDate", QStringLiteral("2024-04-10")},
        {"TransactionID", QString::number(entry)},
        {"GLTransactionID", QString::number(entry)},
        {"Line/LineNumber", QStringLiteral("1")},
        {"Line/AccountID", QStringLiteral("5010")},
        {"Line/GoodsServicesID", QStringLiteral("PS")},
        {"Line/ProductCode", QString()},
        {"Line/InvoiceUOM", QStringLiteral("VNT")},
        {"Line/DebitCreditIndicator", QStringLiteral("D")},
        {"Line/TaxInformation/TaxCode", QStringLiteral("S21")},
        {"Line/TaxInformation/TaxPercentage", QStringLiteral("21")},
        {"DocumentTotals/TaxInformationTotals/TaxBase", QStringLiteral("100.00")},
        {"DocumentTotals/TaxInformationTotals/TaxAmount/Amount", QStringLiteral("21.00")},
        {"DocumentTotals/NetTotal", QStringLiteral("100.00")},
        {"DocumentTotals/GrossTotal", QStringLiteral("121.00")},
    };
    for (const auto& [where, value] : values)
        EXPECT_EQ(elementAt(first, QLatin1String(where)).text(), value) << where;

    // The returned one: a credit document, its lines on the credit side; goods by the
    // revenue account's class.
    const QDomElement returned = invoices.at(QStringLiteral("S-2"));
    EXPECT_EQ(elementAt(returned, QStringLiteral("InvoiceType")).text(), QStringLiteral("KS"));
    EXPECT_EQ(elementAt(returned, QStringLiteral("Line/DebitCreditIndicator")).text(), QStringLiteral("K"));
    EXPECT_EQ(elementAt(returned, QStringLiteral("Line/AccountID")).text(), QStringLiteral("5001"));
    EXPECT_EQ(elementAt(returned, QStringLiteral("Line/GoodsServicesID")).text(), QStringLiteral("PR"));
    // Made of product, store and control account, the same three parts that identify the card.
    EXPECT_EQ(elementAt(returned, QStringLiteral("Line/ProductCode")).text(), QStringLiteral("PR1:S1:2040"));
    EXPECT_EQ(elementAt(returned, QStringLiteral("CustomerInfo/TaxRegistrationNumber")).text(),
              QStringLiteral("300123456"));
    // BETA has no VAT code, so its registration number is used and the type changes from PVM to
    // MMR.
    EXPECT_EQ(elementAt(returned, QStringLiteral("CustomerInfo/TaxType")).text(), QStringLiteral("MMR"));
    const QDomElement negative = invoices.at(QStringLiteral("S-3"));
    // Status 'G' would give KS, but the negative figures turn the document round to SF.
    EXPECT_EQ(elementAt(negative, QStringLiteral("InvoiceType")).text(), QStringLiteral("SF"));
    EXPECT_EQ(elementAt(negative, QStringLiteral("CustomerInfo/TaxType")).text(), QStringLiteral("KT"));
    // With neither a VAT code nor a registration number, the customer's own code stands in.
    EXPECT_EQ(elementAt(negative, QStringLiteral("CustomerInfo/TaxRegistrationNumber")).text(), QStringLiteral("GAMA"));
    // Stored as -1; the sign went into the kind of document, so quantity and totals are written
    // positive.
    EXPECT_EQ(elementAt(negative, QStringLiteral("Line/Quantity")).text(), QStringLiteral("1.0000000000"));
    EXPECT_EQ(elementAt(negative, QStringLiteral("DocumentTotals/NetTotal")).text(), QStringLiteral("10.00"));
}

TEST_F(SaftSales, LineValuesFromTheUnitPrices)
{
    // 2 units at 10.00 with 1.00 off and 1.89 VAT each; VAT added, then included.
    addSale("P", "ALFA", units(2178) / 100, units(378) / 100, {{0, 2, 1000, 100, 189, 'P'}});
    // units(1800) / 100 is 18.00. The prices are those of invoice P, but here the 18.00 already
    // contains the 3.78 of VAT, where P comes to 21.78.
    addSale("T", "ALFA", units(1800) / 100, units(378) / 100, {{0, 2, 1000, 100, 189, 'T'}});
    const std::map<QString, QDomElement> invoices = invoicesOf(salesOf());
    const QDomElement added = elementAt(invoices.at(QStringLiteral("P")), QStringLiteral("Line"));
    EXPECT_EQ(elementAt(added, QStringLiteral("Quantity")).text(), QStringLiteral("2.0000000000"));
    // 10.00 less the discount of 1.00; VAT in mode 'P' does not touch the unit price.
    EXPECT_EQ(elementAt(added, QStringLiteral("UnitPrice")).text(), QStringLiteral("9.00"));
    EXPECT_EQ(elementAt(added, QStringLiteral("InvoiceLineAmount/Amount")).text(), QStringLiteral("18.00"));
    EXPECT_EQ(elementAt(added, QStringLiteral("TaxInformation/TaxBase")).text(), QStringLiteral("18.00"));
    EXPECT_EQ(elementAt(added, QStringLiteral("TaxInformation/TaxAmount/Amount")).text(), QStringLiteral("3.78"));
    const QDomElement included = elementAt(invoices.at(QStringLiteral("T")), QStringLiteral("Line"));
    // 10.00 - 1.00 - 1.89 = 7.11: with VAT included, the tax is taken out of the price as well.
    EXPECT_EQ(elementAt(included, QStringLiteral("UnitPrice")).text(), QStringLiteral("7.11"));
}

TEST_F(SaftSales, GroupsTakeTheInvoicesOwnFigures)
{
    // One group whose lines are a cent off the header's VAT; a kit line counts in the group
    // without a line of its own.
    addSale("ONE", "ALFA", units(12101) / 100, units(2101) / 100,
            {{0, 1, 5000, 0, 1050}, {1, 1, 5000, 0, 1050, 'P', "", "KIT", "Rinkinys"}});
    // Two groups, the one of 0 % alone without VAT: the other takes the rest of the invoice.
    addSale("TWO", "ALFA", units(160), units(21),
            {{0, 1, 10000, 0, 2099, 'P', "S21"}, {1, 1, 3900, 0, 0, 'P', "ANY"}});
    const std::map<QString, QDomElement> invoices = invoicesOf(salesOf());

    const QDomElement one = invoices.at(QStringLiteral("ONE"));
    // Two lines were stored, and the one for KIT is left out of the file.
    EXPECT_EQ(childNames(one).count(QStringLiteral("Line")), 1);
    // The lines give 10.50 + 10.50 = 21.00, but the header says 21.01, and the header's figure is
    // the one written. The base is then 121.01 - 21.01 = 100.00.
    EXPECT_EQ(elementAt(one, QStringLiteral("DocumentTotals/TaxInformationTotals/TaxAmount/Amount")).text(),
              QStringLiteral("21.01"));
    EXPECT_EQ(elementAt(one, QStringLiteral("DocumentTotals/TaxInformationTotals/TaxBase")).text(),
              QStringLiteral("100.00"));

    // Each group becomes one text of code, percentage, base and VAT, so that the whole set and its
    // order are compared at once.
    QStringList groups;
    const QDomElement totals = elementAt(invoices.at(QStringLiteral("TWO")), QStringLiteral("DocumentTotals"));
    for (QDomElement g = totals.firstChildElement(QStringLiteral("TaxInformationTotals")); !g.isNull();
         g = g.nextSiblingElement(QStringLiteral("TaxInformationTotals")))
        groups << QStringList{elementAt(g, QStringLiteral("TaxCode")).text(),
                              elementAt(g, QStringLiteral("TaxPercentage")).text(),
                              elementAt(g, QStringLiteral("TaxBase")).text(),
                              elementAt(g, QStringLiteral("TaxAmount/Amount")).text()}
                      .join(u' ');
    // S21 gets what ANY leaves: a base of 139 - 39 = 100 and the header's VAT of 21.00 instead of
    // the line's 20.99. The two spaces after ANY stand around its empty percentage.
    EXPECT_EQ(groups, QString("S21 21 100.00 21.00|ANY  39.00 0.00").split(u'|'));
    // A code of any rate writes no percentage.
    const QDomElement second = elementAt(invoices.at(QStringLiteral("TWO")), QStringLiteral("Line")).nextSiblingElement();
    // Asks for the element to be absent; comparing its text would also accept an empty one.
    EXPECT_TRUE(elementAt(second, QStringLiteral("TaxInformation/TaxPercentage")).isNull());
}

TEST_F(SaftSales, RefusalsWordForWord)
{
    // Each case spoils good books in one way through spoil and names the whole message expected,
    // code included.
    struct Case {
        const char* name;
        std::function<void(SaftSales&)> spoil;
        const char* refusal;
    } cases[] = {
        {"no line with a quantity",
         [](SaftSales& t) { t.addSale("Z", "ALFA", units(1), 0, {{0, 0, 100}}); },
         "1051 Neteisingas 2024.04.10 išrašytoje sąskaitoje \"Z\" nurodytas nulinis kiekis\"."},
        {"a negative amount without VAT",
         [](SaftSales& t) { t.addSale("N", "ALFA", -units(1), 0, {{0, -1, 100}}); },
         "1051 Neteisingas 2024.04.10 išrašytoje sąskaitoje \"N\" neigiami skaičiai, patikrinkite PVM."},
        {"no journal entry",
         [](SaftSales& t) { t.addSale("X", "ALFA", units(1), 0, {{0, 1, 100}}, 'A', false); },
         "1052 2024.04.10 išrašytos sąskaitos \"X\" registracija ORŽ  nėra duomenų bazėje."},
        {"no revenue account",
         [](SaftSales& t) {
             // A line without a product has only this default account to fall back on, so blanking
             // the field leaves it with none.
             t.changeSettings("DEFAULT INVOICE", [](QByteArray& r) {
                 r.replace(vx::gnrl::ServiceRevenueAcctAt, 10, QByteArray(10, '\0'));
             });
             t.addSale("R", "ALFA", units(1), 0, {{0, 1, 100, 0, 0, 'P', "", "", "Darbai"}});
         },
         "1087 <Išrašytos sąskaitos \"R\" eilutės \"Darbai\" Pajamų sąskaita> laukas turi būti užpildytas."},
        {"a revenue account not in the chart",
         [](SaftSales& t) {
             product_header_record_type c = vxtest::productCard("2040", "PR2", "S1");
             // 5999 was not added to the chart by the constructor, so the card points to an
             // account that does not exist.
             c.RevenueAcct.setRaw("5999");
             t.insert(dbPDHD, c);
             t.addSale("A", "ALFA", units(1), 0, {{0, 1, 100, 0, 0, 'P', "", "PR2", "Prekė"}});
         },
         // The products' section meets the card before the invoices do.
         "1052 Prekės \"PR2\" kortelėje nurodytos sąskaitos \"5999  nėra duomenų bazėje."},
    };
    // One set of books serves all the cases: spoil, expect the refusal, clean up, then show that
    // the books pass again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(*this);
        EXPECT_EQ(refusal(), QString::fromUtf8(c.refusal));
        // The case before ended with a file written, so this also depends on salesOf removing it
        // first.
        EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
        // The spoiled invoice and its entry must go, or its refusal would come up again in the
        // cases that follow.
        for (db_type db : {dbGLTH, dbGLTD, dbINVC, dbINLN})
            clearFile(db);
        TVexaBtrieve& cards = file(dbPDHD);
        const code_type spoilt = String2Code(QStringLiteral("5999"));
        // Walks the cards for the one with account 5999. In most cases there is none and the loop
        // runs to the end; PR1 and KIT stay.
        for (bool ok = vx::firstByKey(cards, keys::PDHD::CtrlAcctProdCodeStore); ok; ok = cards.NextRecord())
            if (vx::rec<product_header_record_type>(cards).RevenueAcct.raw() == spoilt.raw()) {
                cards.DeleteRecord();
                break;
            }
        // Done after every case, though only one blanks the account; for the others it writes the
        // same value again.
        changeSettings("DEFAULT INVOICE", [](QByteArray& r) {
            r.replace(vx::gnrl::ServiceRevenueAcctAt, 10, QByteArray("5010").leftJustified(10, '\0'));
        });
        // An empty text means the file was written, so the next refusal can only come from the
        // next case's own spoiling.
        EXPECT_EQ(refusal(), QString());
    }
}
