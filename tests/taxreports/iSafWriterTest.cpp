// The i.SAF file as written from stored invoices and purchases: the header, the sides and
// their data type, partners with and without cards, the VAT groups of issued and received
// invoices with the header's amounts, negated returns, the checks that end the run, and the
// schema refusal that leaves no file. Every written file is validated with xmllint too.
#include "taxreports/iSafWriter.h"

#include "data/MyErrors.h"
#include "support/BtrieveFault.h"
#include "support/FaultLoop.h"
#include "support/QtPrint.h"
#include "support/SchemaCheck.h"
#include "taxreports/TaxFileCheck.h"
#include "taxreports/iSafFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using vxtest::elementTexts;
using vxtest::hasElement;

// The helpers store a document with its line and return the header, because the writer is handed a
// header and takes the lines from the files. A header without stored lines is refused, as the
// later tests show.
class iSafWriterTest : public vxtest::iSafCompany {
protected:
    // A sale of one PVM1 line: 100 taxable, 21 VAT.
    invoice_header_record_type sale21(const char* aNumber, const char* aBuyer, char aStatus = 'I')
    {
        const invoice_header_record_type h = addSale(aNumber, aBuyer, 20240305, "S21", money(21), money(121), aStatus);
        addSaleLine(aNumber, 1, "S21", 'P', 10000, 2100);
        return h;
    }
    // A purchase of one PVM1 line: 100 taxable, 21 VAT.
    purchase_header_record_type purchase21(const char* aNumber, const char* aSupplier, char aStatus = 'P',
                                           char aKind = 'P', int32_t aRcpt = 0)
    {
        const purchase_header_record_type h =
            addPurchase(aNumber, aSupplier, 20240310, "S21", money(21), money(121), aStatus, aKind, aRcpt);
        addPurchaseLine(aNumber, 1, "S21", 'P', money(21), money(100));
        return h;
    }
    // Hidden files are listed too, so a temporary file left behind under a dotted name would also
    // be noticed.
    QStringList spoolFiles() const { return QDir(install.spool()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(iSafWriterTest, HeaderOfTheRun)
{
    addParty({"PIRK", "UAB Pirkėjas", "LT200", "300000001"});
    auto w = writer(both());
    // The header is stored and passed on in one step. Nothing reaches the spool folder until
    // written() is called.
    w->addIssued(sale21("S-1", "PIRK"));
    const QDomDocument doc = written(*w);
    EXPECT_EQ(elementTexts(doc, "FileVersion"), QStringList{"iSAF1.2"});
    EXPECT_EQ(elementTexts(doc, "FileDateCreated"), QStringList{"2024-04-02T12:00:00"});
    EXPECT_EQ(elementTexts(doc, "SoftwareName"), QStringList{"Vexador"});
    EXPECT_EQ(elementTexts(doc, "SoftwareVersion"), QStringList{"12.220 (2025.01.13)"});
    EXPECT_EQ(elementTexts(doc, "SoftwareCompanyName"), QStringList{"Kevrolith"});
    EXPECT_EQ(elementTexts(doc, "PartNumber"), QStringList{"MES2403111234"});
    EXPECT_EQ(elementTexts(doc, "NumberOfParts"), QStringList{"1"});
    EXPECT_EQ(elementTexts(doc, "SelectionStartDate"), QStringList{"2024-03-01"});
    EXPECT_EQ(elementTexts(doc, "SelectionEndDate"), QStringList{"2024-03-31"});
    EXPECT_EQ(doc.documentElement().namespaceURI(), QStringLiteral("http://www.vmi.lt/cms/imas/isaf"));
    // The own registration number, and nothing but the file in the folder.
    EXPECT_EQ(elementTexts(doc, "RegistrationNumber").first(), QStringLiteral("123456789"));
    // The file name repeats the part number from the header, so the two must change together.
    EXPECT_EQ(spoolFiles(), QStringList{"iSAF_MES2403111234.XML"});
}

TEST_F(iSafWriterTest, TestVersionUpToItsLastDay)
{
    // Two days on either side of the change, both at 23:59:58, show that the whole of 28 September
    // 2016 still belongs to the test version.
    for (const auto& [day, version] : {std::pair{QDate(2016, 9, 28), "iSAF_TEST"}, {QDate(2016, 9, 29), "iSAF1.2"}}) {
        clock->set(QDateTime(day, QTime(23, 59, 58)));
        iSafSelection s = both();
        s.Received = false;
        // bytes() builds the document without putting a file in the folder, and it works with no
        // documents added.
        const QByteArray bytes = writer(s)->bytes();
        EXPECT_TRUE(bytes.contains(QByteArray("<FileVersion>") + version + "</FileVersion>")) << bytes.toStdString();
        EXPECT_TRUE(bytes.contains("<FileDateCreated>" + day.toString("yyyy-MM-dd").toLatin1() + "T23:59:58<"));
    }
}

TEST_F(iSafWriterTest, OwnRegistrationNumberDigitsOnly)
{
    struct Case {
        const char* name;
        const char* reg;
        const char* expected;  // nullptr: refused
    } cases[] = {
        {"the code's first eleven digits", "123456789012", "12345678901"},
        {"letters and signs dropped", "LT-12345", "12345"},
        {"letters only", "UAB", nullptr},
    };
    // Each pass replaces the company's own card, so the card file is emptied first. The number is
    // checked while the writer is being made, before any document is added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearFile(dbCUST);
        addParty({"MES", "UAB Mes", "", c.reg});  // no VAT number: read as a Lithuanian one
        try {
            auto w = writer(both());
            // Where a refusal is expected, the text "(refused)" can match no number, so a writer
            // that accepts the card fails the case. In the catch below, an exception in a case
            // with an expected number fails as well.
            EXPECT_EQ(w->document().RegistrationNumber, QString::fromLatin1(c.expected ? c.expected : "(refused)"));
        } catch (const EVexadorException& e) {
            EXPECT_EQ(c.expected, nullptr);
            EXPECT_EQ(e.message(), QStringLiteral("<Kliento MES įmonės kodas> laukas turi būti užpildytas."));
        }
    }
    // With the file empty there is no card for the company's code at all, which has its own
    // message, apart from a card whose number has no digits.
    clearFile(dbCUST);
    try {
        writer(both());
        ADD_FAILURE() << "no own card";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys MES nėra duomenų bazėje."));
    }
    // Here the company's own code is blank, so there is nothing to look up and the refusal has a
    // third error number.
    putOwnCompany("");
    try {
        writer(both());
        ADD_FAILURE() << "no own code";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1087);
    }
}

TEST_F(iSafWriterTest, SidesAndDataType)
{
    addParty({"PIRK", "UAB Pirkėjas", "LT200", "300000001"});
    addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
    // The data type depends on what was added as well as on what was selected. With both sides
    // selected and a sale alone, the file is S, as if issued invoices alone had been chosen. With
    // no documents it stays F.
    struct Case {
        const char* name;
        bool issued, received;      // included
        bool sale, purchase;        // a document given
        const char* dataType;
        bool customers, suppliers;  // containers written
    } cases[] = {
        {"both sides", true, true, true, true, "F", true, true},
        {"issued only", true, false, true, false, "S", true, false},
        {"received only", false, true, false, true, "P", false, true},
        {"both, no received invoice", true, true, true, false, "S", true, false},
        {"both, no issued invoice", true, true, false, true, "P", false, true},
        {"both, nothing", true, true, false, false, "F", false, false},
    };
    // These two are stored but handed to no writer, and the clearing after the first case removes
    // them.
    sale21("S-1", "PIRK");
    purchase21("P-1", "TIEK");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iSafSelection s = both();
        s.Issued = c.issued;
        s.Received = c.received;
        auto w = writer(s);
        if (c.sale)
            w->addIssued(sale21("S-2", "PIRK"));
        if (c.purchase)
            w->addReceived(purchase21("P-2", "TIEK"));
        const QDomDocument doc = written(*w);
        EXPECT_EQ(elementTexts(doc, "DataType"), QStringList{c.dataType});
        EXPECT_EQ(hasElement(doc, "Customers"), c.customers);
        EXPECT_EQ(hasElement(doc, "SalesInvoices"), c.customers);
        EXPECT_EQ(hasElement(doc, "Suppliers"), c.suppliers);
        EXPECT_EQ(hasElement(doc, "PurchaseInvoices"), c.suppliers);
        // The two outer containers are written in every case, even the one with no documents; what
        // disappears is the lists inside them.
        EXPECT_TRUE(hasElement(doc, "MasterFiles"));
        EXPECT_TRUE(hasElement(doc, "SourceDocuments"));
        // The next case stores S-2 and P-2 again, so headers and lines are cleared to keep the
        // numbers from meeting earlier copies.
        clearFile(dbINVC);
        clearFile(dbINLN);
        clearFile(dbPCHD);
        clearFile(dbPCLN);
    }
}

TEST_F(iSafWriterTest, PartnersOnceAndWithoutCards)
{
    addParty({"PIRK", "UAB Pirkėjas", "LT200", "LT-300", "", "ADVNTR"});
    addParty({"DE1", "GmbH Käufer", "DE123", "HRB 123456789012", "DE"});
    auto w = writer(both());
    // PIRK buys twice to show that a partner enters the list once, at its first invoice. NERA has
    // no card, so it gets no entry in the list but still appears on its invoice.
    w->addIssued(sale21("S-1", "PIRK"));
    w->addIssued(sale21("S-2", "PIRK"));
    w->addIssued(sale21("S-3", "DE1"));
    w->addIssued(sale21("S-4", "NERA"));
    const QDomDocument doc = written(*w);
    EXPECT_EQ(elementTexts(doc, "Customer").size(), 2);  // PIRK once, DE1; the missing card none
    // Texts are collected in document order: first the two partners of the list, then one per
    // invoice, which makes six.
    EXPECT_EQ(elementTexts(doc, "CustomerID"), (QStringList{"PIRK", "DE1", "PIRK", "PIRK", "DE1", "NERA"}));
    EXPECT_EQ(elementTexts(doc, "VATRegistrationNumber"),
              (QStringList{"LT200", "DE123", "LT200", "LT200", "DE123", "ND"}));
    // The header's own number first.
    EXPECT_EQ(elementTexts(doc, "RegistrationNumber"),
              (QStringList{"123456789", "300", "HRB 1234567", "300", "300", "HRB 1234567", "ND"}));
    EXPECT_EQ(elementTexts(doc, "Country"), (QStringList{"LT", "DE", "LT", "LT", "DE", "LT"}));
    EXPECT_EQ(elementTexts(doc, "Name"),
              (QStringList{"UAB Pirkėjas", "GmbH Käufer", "UAB Pirkėjas", "UAB Pirkėjas", "GmbH Käufer", "ND"}));
    // The ADVNTR mark on PIRK's card turns both of its invoices into VS. A buyer without a card is
    // treated like an ordinary one and gets SF.
    EXPECT_EQ(elementTexts(doc, "InvoiceType"), (QStringList{"VS", "VS", "SF", "SF"}));
}

TEST_F(iSafWriterTest, BuyersWithoutCardsWriteNoEmptyList)
{
    // Leaving the received side out means that a missing Customers list cannot be explained by the
    // data type.
    iSafSelection s = both();
    s.Received = false;
    auto w = writer(s);
    w->addIssued(sale21("S-1", "NERA"));
    const QDomDocument doc = written(*w);
    EXPECT_FALSE(hasElement(doc, "Customers"));
    EXPECT_EQ(elementTexts(doc, "InvoiceNo"), QStringList{"S-1"});
}

TEST_F(iSafWriterTest, IssuedGroupsTakeTheHeadersVat)
{
    addParty({"PIRK", "UAB Pirkėjas", "LT200", "300000001"});
    // PVM12 before PVM1 in the lines: the totals follow the groups' collation.
    addSale("S-1", "PIRK", 20240305, "S21", money(21.01), money(171.01));
    addSaleLine("S-1", 1, "S0", 'P', 5000, 0);
    addSaleLine("S-1", 2, "S21", 'P', 10000, 2100);
    // Lines in mode 'T' hold their VAT in the price; a line of mode 'A' counts in no group.
    addSale("S-2", "PIRK", 20240306, "S9", money(9), money(109));
    // The price 109.00 includes 9.00 VAT, so the taxable value in the file is 100.
    addSaleLine("S-2", 1, "S9", 'T', 10900, 900);
    // Were this line counted, S-2 would show a PVM1 total of 50 beside its PVM2.
    addSaleLine("S-2", 2, "S21", 'A', 5000, 1050);
    auto w = writer(both());
    // The stored bytes have the layout of the record struct, so the cast gives the header back as
    // it was stored.
    w->addIssued(*reinterpret_cast<const invoice_header_record_type*>(records(dbINVC)[0].constData()));
    w->addIssued(*reinterpret_cast<const invoice_header_record_type*>(records(dbINVC)[1].constData()));
    const QDomDocument doc = written(*w);
    EXPECT_EQ(elementTexts(doc, "TaxCode"), (QStringList{"PVM1", "PVM12", "PVM2"}));
    EXPECT_EQ(elementTexts(doc, "TaxableValue"), (QStringList{"100", "50", "100"}));
    EXPECT_EQ(elementTexts(doc, "Amount"), (QStringList{"21.01", "0", "9"}));
    EXPECT_EQ(elementTexts(doc, "TaxPercentage"), (QStringList{"21", "0", "9"}));

    // The report rows sum the groups by the classifier's index.
    ASSERT_EQ(w->invoiceRows().size(), 2u);
    const iSAFExcel_record& row = w->invoiceRows()[0];
    EXPECT_EQ(row.InvNo, QStringLiteral("S-1"));
    EXPECT_EQ(row.VATReg, QStringLiteral("LT200"));
    // Rows are indexed from 0, one less than the classifier's index. The second index is 0 for the
    // taxable value and 1 for the VAT.
    EXPECT_EQ(row.VAT[0][0], money(100));
    EXPECT_EQ(row.VAT[0][1], money(21.01));
    EXPECT_EQ(row.VAT[19][0], money(50));  // PVM12 is entry 20
}

TEST_F(iSafWriterTest, ReturnedAndBuyersInvoicesAreNegated)
{
    addParty({"PIRK", "UAB Pirkėjas", "LT200", "300000001"});
    addParty({"ADV", "UAB Avansas", "LT201", "300000002", "", "ADVNTR"});
    addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
    auto w = writer(both());
    // Status G marks a returned sale and N a returned purchase, while kind i on a purchase gives
    // type DS. Each of them turns the signs in the file, and P-3 is the ordinary purchase to
    // compare with.
    w->addIssued(sale21("S-1", "PIRK", 'G'));
    w->addIssued(sale21("S-2", "ADV", 'G'));
    w->addReceived(purchase21("P-1", "TIEK", 'P', 'i'));
    w->addReceived(purchase21("P-2", "TIEK", 'N'));
    w->addReceived(purchase21("P-3", "TIEK"));
    const QDomDocument doc = written(*w);
    // Purchases come first in the file.
    EXPECT_EQ(elementTexts(doc, "InvoiceType"), (QStringList{"DS", "KS", "SF", "KS", "VK"}));
    EXPECT_EQ(elementTexts(doc, "TaxableValue"), (QStringList{"-100", "-100", "100", "-100", "-100"}));
    EXPECT_EQ(elementTexts(doc, "Amount"), (QStringList{"-21", "-21", "21", "-21", "-21"}));
    // The report rows keep the amounts as they are and mark the returns.
    EXPECT_EQ(w->invoiceRows()[0].VAT[0][1], money(21));
    EXPECT_TRUE(w->invoiceRows()[0].Returned);
    // P-1 is negated in the file because of its kind, yet it is no return, so its row is not
    // marked.
    EXPECT_FALSE(w->purchaseRows()[0].Returned);
    EXPECT_TRUE(w->purchaseRows()[1].Returned);
}

TEST_F(iSafWriterTest, ReceivedLinesWithoutTaxTakeTheHeader)
{
    addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
    // Lines without a tax code or amounts leave the header as the source: 121 less 21 gives 100
    // taxable. Two such lines must not count it twice.
    addPurchase("P-1", "TIEK", 20240310, "S21", money(21), money(121));
    addPurchaseLine("P-1", 1, "", 0, 0, 0);
    addPurchaseLine("P-1", 2, "", 0, 0, 0);
    // With an extra VAT of 1.00 the header's VAT holds it once.
    purchase_header_record_type extra = addPurchase("P-2", "TIEK", 20240311, "S21", money(21), money(122));
    // The extra VAT is set on the returned copy after the header was stored. The copy itself must
    // therefore go to the writer, as the stored record does not have it.
    extra.ExtraTax._Type = wpAMOUNT;
    extra.ExtraTax.Amount = money(1);
    addPurchaseLine("P-2", 1, "", 0, 0, 0);
    auto w = writer(both());
    w->addReceived(*reinterpret_cast<const purchase_header_record_type*>(records(dbPCHD)[0].constData()));
    w->addReceived(extra);
    const QDomDocument doc = written(*w);
    EXPECT_EQ(elementTexts(doc, "TaxableValue"), (QStringList{"100", "100"}));
    EXPECT_EQ(elementTexts(doc, "Amount"), (QStringList{"21", "22"}));
    EXPECT_EQ(elementTexts(doc, "TaxCode"), (QStringList{"PVM1", "PVM1"}));
}

TEST_F(iSafWriterTest, ReceivedSingleGroupWithinFiveCents)
{
    addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
    // Lines of a rate-less code: the VAT is the rate's of the taxable value, then the header's.
    addVatCode("R21", "PVM1", "A0*21%");
    // 21 % of 100.19 is 21.0399, so 21.04 after rounding. The header's 21.00 is 0.04 away, within
    // the five cents, and replaces it.
    purchase_header_record_type near = addPurchase("P-1", "TIEK", 20240310, "R21", money(21), money(121.19));
    addPurchaseLine("P-1", 1, "R21", 'P', money(20.96), money(100.19));  // 21.04 computed, header 21.00 + 0.04
    // The computed 21.00 and the header's 21.10 are ten cents apart, so the document must be
    // refused.
    purchase_header_record_type far = addPurchase("P-2", "TIEK", 20240310, "R21", money(21.10), money(121.10));
    addPurchaseLine("P-2", 1, "R21", 'P', money(21), money(100));  // 21.00 computed, header 21.10 - 0.06
    QStringList shown;
    auto w = writer(both(), [&](const QString& m) { shown << m; });
    w->addReceived(near);
    // The total is read from the document in memory, right after the invoice was added, so the
    // header's VAT is taken at that point and not during writing.
    EXPECT_EQ(w->document().Purchases[0].Totals[0].Vat, money(21));
    EXPECT_EQ(w->document().Purchases[0].Totals[0].Taxable, money(100.19));
    try {
        w->addReceived(far);
        ADD_FAILURE() << "0.10 apart passed";
    } catch (const EVexadorException& e) {
        // The message gives the document's taxable value and VAT first and then the computed pair,
        // all with a decimal comma.
        EXPECT_EQ(e.message(), QStringLiteral("Matematinė klaida skaičiuojant (įsigijimo sąskaita P-2, Apmokestinama "
                                              "vertė,Mokesčiai (100,00;21,10) <> i.SAF(100,00;21,00)."));
        EXPECT_EQ(shown, QStringList{e.message()});
    }
}

TEST_F(iSafWriterTest, SeveralGroupsAddUpToTheDocumentsVat)
{
    addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
    addParty({"PIRK", "UAB Pirkėjas", "LT200", "300000001"});
    // The supplier rounded 20.98 where the rate gives 21.00: the file keeps the purchase's 25.48,
    // the difference on the group of the largest VAT.
    const purchase_header_record_type p = addPurchase("P-15", "TIEK", 20240310, "S21", money(25.48), money(175.48));
    addPurchaseLine("P-15", 1, "S21", 'P', money(20.98), money(100));
    addPurchaseLine("P-15", 2, "S9", 'P', money(4.50), money(50));
    // An issued invoice whose header VAT is a cent above its lines'.
    const invoice_header_record_type s = addSale("S-7", "PIRK", 20240305, "S21", money(25.51), money(175.51));
    addSaleLine("S-7", 1, "S21", 'P', 10000, 2100);
    addSaleLine("S-7", 2, "S9", 'P', 5000, 450);
    auto w = writer(both());
    w->addReceived(p);
    w->addIssued(s);
    const QDomDocument doc = written(*w);
    EXPECT_EQ(elementTexts(doc, "TaxCode"), (QStringList{"PVM1", "PVM2", "PVM1", "PVM2"}));
    EXPECT_EQ(elementTexts(doc, "Amount"), (QStringList{"20.98", "4.50", "21.01", "4.50"}));
    // The report rows must carry the adjusted VAT as well, or the report and the file would
    // disagree.
    EXPECT_EQ(w->purchaseRows()[0].VAT[0][1] + w->purchaseRows()[0].VAT[1][1], money(25.48));

    // More than rounding apart: the document is at odds with its lines.
    const purchase_header_record_type far = addPurchase("P-16", "TIEK", 20240310, "S21", money(25.40), money(175.40));
    addPurchaseLine("P-16", 1, "S21", 'P', money(21), money(100));
    addPurchaseLine("P-16", 2, "S9", 'P', money(4.50), money(50));
    try {
        w->addReceived(far);
        ADD_FAILURE() << "0.10 apart passed";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1034);
        EXPECT_TRUE(e.message().contains(QStringLiteral("įsigijimo sąskaita P-16"))) << qPrintable(e.message());
    }
}

TEST_F(iSafWriterTest, RegistrationByReceiptSwapsTheDates)
{
    addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
    // The setting decides which date is the invoice date. By default P-1 has 10 March as its
    // invoice date and 2 April as its registration, and by receipt the two change places.
    for (bool byReceipt : {false, true}) {
        SCOPED_TRACE(byReceipt);
        iSafSelection s = both();
        s.Issued = false;
        s.RegistrationByReceipt = byReceipt;
        auto w = writer(s);
        w->addReceived(purchase21("P-1", "TIEK", 'P', 'P', 20240402));
        // Without a receipt date there is nothing to swap, and both dates stay 10 March under
        // either setting.
        w->addReceived(purchase21("P-2", "TIEK", 'P', 'P', 0));
        // The files are emptied before writing, so the output can come from nothing but what the
        // writer already holds. It also lets the second pass store the same numbers again.
        clearFile(dbPCHD);
        clearFile(dbPCLN);
        const QDomDocument doc = written(*w);
        const QStringList invoice = elementTexts(doc, "InvoiceDate");
        const QStringList registered = elementTexts(doc, "RegistrationAccountDate");
        EXPECT_EQ(invoice, (QStringList{byReceipt ? "2024-04-02" : "2024-03-10", "2024-03-10"}));
        EXPECT_EQ(registered, (QStringList{byReceipt ? "2024-03-10" : "2024-04-02", "2024-03-10"}));
        // The report row follows the date shown as the invoice date, so it changes with the
        // setting too.
        EXPECT_EQ(w->purchaseRows()[0].Date, byReceipt ? 20240402 : 20240310);
    }
}

TEST_F(iSafWriterTest, BlankGroupsFallIntoOne)
{
    addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
    // Neither code has a group. The lines are summed by group before the code is checked, so both
    // fall under the blank one: 100 + 100 taxable and 21 + 21 VAT.
    addVatCode("PVM1", "", "A0*21%");
    addVatCode("X21", "", "A0*21%");
    addPurchase("P-1", "TIEK", 20240310, "PVM1", money(42), money(242));
    addPurchaseLine("P-1", 1, "PVM1", 'P', money(21), money(100));
    addPurchaseLine("P-1", 2, "X21", 'P', money(21), money(100));
    auto w = writer(both());
    w->addReceived(*reinterpret_cast<const purchase_header_record_type*>(records(dbPCHD)[0].constData()));
    const QDomDocument doc = written(*w);
    EXPECT_EQ(elementTexts(doc, "TaxCode"), QStringList{"PVM1"});  // checked as the first line's code
    EXPECT_EQ(elementTexts(doc, "TaxableValue"), QStringList{"200"});
    EXPECT_EQ(elementTexts(doc, "Amount"), QStringList{"42"});
}

TEST_F(iSafWriterTest, DocumentsWithoutGroupsEndTheRun)
{
    addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
    // Each case stores its own document and adds it to a new writer. The lambdas capture the
    // fixture, so codes and lines go into the same files the writer reads.
    struct Case {
        const char* name;
        std::function<void(TiSafWriter&)> add;
        const char16_t* message;
    } cases[] = {
        {"sale without a counted line",
         [&](TiSafWriter& w) { w.addIssued(addSale("S-9", "TIEK", 20240305, "", 0, money(100))); },
         u"<(sąskaita S-9) Mokesčiai> laukas turi būti užpildytas."},
        {"purchase without a counted line",
         [&](TiSafWriter& w) {
             const auto h = addPurchase("P-8", "TIEK", 20240310, "", 0, money(100));
             // The purchase does have a line, but mode A counts in no group, so the result is the
             // same as having none.
             addPurchaseLine("P-8", 1, "", 'A', 0, money(100));
             w.addReceived(h);
         },
         u"<(įsigijimo sąskaita P-8) Mokesčiai> laukas turi būti užpildytas."},
        {"purchase of reverse charge only",
         [&](TiSafWriter& w) {
             const auto h = addPurchase("P-9", "TIEK", 20240310, "", 0, money(100));
             // Mode r, the reverse charge, does not count either, but a purchase made up of such
             // lines gets a message of its own in place of the one about the empty field.
             addPurchaseLine("P-9", 1, "ATV", 'r', money(21), money(100));
             w.addReceived(h);
         },
         u"(įsigijimo sąskaita P-9) Mokesčiai skaičiuoti T.t. trečios šalies nenaudojama(-as)."},
        {"code no longer used",
         [&](TiSafWriter& w) {
             // The tax code is OLD, but the message names its group PVM4, and the document is
             // described as an issued invoice.
             addVatCode("OLD", "PVM4", "A0*21%");
             const auto h = addSale("S-8", "TIEK", 20240305, "OLD", money(21), money(121));
             addSaleLine("S-8", 1, "OLD", 'P', 10000, 2100);
             w.addIssued(h);
         },
         u"Neteisingas  (nenaudojamas) PVM kodas/grupė PVM4 (išrašyta sąskaita S-8)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        auto w = writer(both(), [&](const QString& m) { shown << m; });
        try {
            c.add(*w);
            ADD_FAILURE() << "passed";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf16(c.message));
            // The refusal is shown once before it is raised, as in the classifier check, and must
            // not be shown again on the way out.
            EXPECT_EQ(shown, QStringList{e.message()});
        }
    }
}

// The run as the dialog makes it: every document first, then the file.
class iSafWriterRun : public iSafWriterTest {
protected:
    // Five stored sales of one buyer let a test spoil a document in the middle, with good ones
    // before and after it.
    void SetUp() override
    {
        addParty({"PIRK", "UAB Pirkėjas", "LT200", "300000001"});
        for (const char* n : {"S-1", "S-2", "S-3", "S-4", "S-5"})
            sale21(n, "PIRK");
    }
    // Exceptions pass through to the caller. write() comes after the last document, so a refusal
    // while adding ends the run before any file is begun.
    void run()
    {
        auto w = writer(both());
        for (const QByteArray& r : records(dbINVC))
            w->addIssued(*reinterpret_cast<const invoice_header_record_type*>(r.constData()));
        w->write(path());
    }
};

TEST_F(iSafWriterRun, AnErrorInTheThirdInvoiceLeavesNoFile)
{
    // The lines of all five sales are removed and four are put back. S-3 keeps a header without
    // lines, which the writer refuses after accepting two documents.
    clearFile(dbINLN);
    for (const char* n : {"S-1", "S-2", "S-4", "S-5"})
        addSaleLine(n, 1, "S21", 'P', 10000, 2100);
    EXPECT_THROW(run(), EVexadorException);
    EXPECT_TRUE(spoolFiles().isEmpty()) << qPrintable(spoolFiles().join(' '));
}

TEST_F(iSafWriterRun, AFailedReadAnywhereLeavesNoFile)
{
    // The action reports whether the run got through. A vx::Error counts as a failed run, and the
    // folder is checked after it; a completed run must leave a file that satisfies the schema.
    const int failed = vxtest::faultLoop(
        {"read"},
        [&] {
            try {
                run();
                return true;
            } catch (const vx::Error&) {
                return false;
            }
        },
        [&] { EXPECT_TRUE(spoolFiles().isEmpty()) << qPrintable(spoolFiles().join(' ')); },
        {.Completed = [&] { EXPECT_EQ(vxtest::schemaErrors(path(), vx::iSafSchema), QString()); }});
    // A loop in which no fault reached the run would pass without testing anything, so more than
    // five failed runs are required.
    EXPECT_GT(failed, 5);
}

TEST_F(iSafWriterRun, SchemaRefusalWritesNoFile)
{
    struct Case {
        const char* name;
        std::function<void(TiSafWriter&)> spoil;
        const char* element;
    } cases[] = {
        {"element out of order", [](TiSafWriter& w) { w.SwapDateAndTypeForTest = true; }, "InvoiceType"},
        {"VAT number of 41 characters",
         [](TiSafWriter& w) { w.document().Sales[2].Partner.VatNumber = QString(41, QLatin1Char('7')); },
         "VATRegistrationNumber"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = writer(both());
        for (const QByteArray& r : records(dbINVC))
            w->addIssued(*reinterpret_cast<const invoice_header_record_type*>(r.constData()));
        c.spoil(*w);
        try {
            w->write(path());
            ADD_FAILURE() << "written";
        } catch (const ETaxFileError& e) {
            // The message must name the offending element, so that a refusal for some other reason
            // does not pass. The line is 1 in both cases.
            EXPECT_TRUE(e.message().contains(QStringLiteral("(eilutė 1, elementas %1)").arg(c.element)))
                << qPrintable(e.message());
        }
        EXPECT_TRUE(spoolFiles().isEmpty()) << qPrintable(spoolFiles().join(' '));
        // xmllint refuses the same document.
        QTemporaryDir dir;
        // write() left no file to examine, so the same bytes go into a temporary folder, away from
        // the spool folder that has just been checked.
        const QString copy = dir.filePath(QStringLiteral("copy.xml"));
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(w->bytes());
        // Closing writes out what is still buffered; the outside validator could otherwise read a
        // shortened file and refuse it for the wrong reason.
        f.close();
        EXPECT_NE(vxtest::schemaErrors(copy, vx::iSafSchema), QString());
    }
}

}  // namespace
