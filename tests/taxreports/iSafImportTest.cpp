// The i.SAF imports: issued invoices into the sales invoices and received ones into the
// purchases, with their partners matched or made, the tax code of each total chosen by group,
// code or rate, the headers' totals by the lines' modes, returned invoices, due days and bank
// accounts; a file of the writer imported and written again gives its totals back; the mends
// (exact amounts, a buyer without a key, an anonymous code of another name, due days above
// 255); and through the dialogs the questions, the status texts and every invoice whole or
// absent under a failing write.
#include "taxreports/iSafImport.h"

#include "data/Dedu_Dat.h"
#include "data/MyErrors.h"
#include "shell/ActionTable.h"
#include "shell/BesideRun.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/MessageHook.h"
#include "shell/Run.h"
#include "support/BtrieveFault.h"
#include "support/FaultLoop.h"
#include "support/StoreDump.h"
#include "data/Globals.h"
#include "taxreports/iSaf2InvoiceForm.h"
#include "taxreports/iSaf2PurchaseForm.h"
#include "taxreports/iSafFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace {

// Builds one total as the reader would hand it over, so tests can skip the XML. The amounts go
// through money(), which gives the fixed-point integers the header fields hold.
iSafReadTotal total(double aTaxable, const char* aCode, const char* aPercent, double aAmount, const char* aText = "")
{
    iSafReadTotal t;
    t.Taxable = vxtest::RunCompany::money(aTaxable);
    // A total whose taxable value the file left out is refused by the import. This flag marks the
    // value as given, so that a plain 0 counts as a written zero.
    t.TaxableGiven = true;
    t.Code = QString::fromUtf8(aCode);
    t.Percent = QString::fromUtf8(aPercent);
    t.Amount = vxtest::RunCompany::money(aAmount);
    t.Description = QString::fromUtf8(aText);
    return t;
}

// Both numbers default to "ND", which the import reads as no number at all. A party made with two
// arguments is therefore matched, or gets its card, by its id alone. Pass a registration number to
// have it matched by that first.
iSafReadParty party(const char* aId, const char* aName, const char* aRegister = "ND", const char* aVat = "ND")
{
    iSafReadParty p;
    p.Id = QString::fromUtf8(aId);
    p.Name = QString::fromUtf8(aName);
    p.RegNumber = QString::fromUtf8(aRegister);
    p.VatNumber = QString::fromUtf8(aVat);
    p.Country = QStringLiteral("LT");
    return p;
}

// The invoice's place in the file, Line, is left unset, so refusals of invoices made here carry no
// "(eilutė N)" part unless a test sets it. Tests whose number is a QString pass "" and assign
// Number afterwards.
iSafReadInvoice invoice(const char* aNumber, const iSafReadParty& aParty, std::vector<iSafReadTotal> aTotals,
                        const char* aType = "SF", int32_t aDate = 20240110)
{
    iSafReadInvoice i;
    i.Number = QString::fromUtf8(aNumber);
    i.Partner = aParty;
    i.Totals = std::move(aTotals);
    i.Type = QString::fromUtf8(aType);
    i.Date = aDate;
    return i;
}

// A partner of an invoice and the card its invoices are to name.
struct PartnerCase {
    // Label of the case in a failure's trace; it takes no part in the import.
    const char* how;
    // Picks the side: true goes through the sales import, false through the purchases.
    bool onSales;
    iSafReadParty partner;
    // The code expected on the stored header. It may differ from the partner's Id, since a
    // registration number that matches a card wins over the Id.
    const char* card;
};

// Each test gets a company with its own card MES, the tax codes S21, S9 and S0, and the two
// partners added below. The helpers run an import straight on the company's open files and read
// the result back from the stored records, so a test checks what was written and not what the
// importer reports. The dialog tests use the same books through openOn.
class iSafImportTest : public vxtest::iSafCompany {
protected:
    iSafImportTest()
    {
        // The order of the values is code, name, VAT number, registration number. PIRK is the
        // known buyer and TIEK the known supplier. Tests that count cards rely on just these two
        // standing beside MES at the start.
        addParty({"PIRK", "UAB Pirkėjas", "LT200", "300000001"});
        addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
    }
    // The folder answerer is set by a free function and not held by the fixture, so it would live
    // on into the next test unless emptied here.
    ~iSafImportTest() override { vx::setFolderAnswerer({}); }

    // Adds a tax code beside the ready ones. The group is what a file's TaxCode is matched to, the
    // first formula holds the rate a total without a code is matched by, and the mode is copied to
    // the imported line, where 'T' keeps the line's VAT out of the header's Amount.
    void addCode(const char* aCode, const char* aGroup, const char* aLine1, char aMode)
    {
        deduction_record_type d{};
        d.Code.setRaw(aCode);
        d.GroupCode.setRaw(aGroup);
        d.Mode = aMode;
        d.Formulas[0].setRaw(aLine1);
        insert(dbWDED, d);
    }
    // Order of the four files: cards, tax codes, headers, lines. Opening a file for the first time
    // creates it, so tests that compare the whole folder, or count inserts, call this before they
    // take their baseline.
    iSafImportFiles salesFiles() { return {&file(dbCUST), &file(dbWDED), &file(dbINVC), &file(dbINLN)}; }
    iSafImportFiles purchaseFiles() { return {&file(dbCUST), &file(dbWDED), &file(dbPCHD), &file(dbPCLN)}; }
    // Returns the number of invoices imported. No Atomically hook is given, so the writes run
    // without a transaction of the test's making, and no SkipExisting hook either, so callers use
    // numbers not stored yet.
    int sales(std::vector<iSafReadInvoice> aInvoices, bool aAnonymous = false)
    {
        iSafFileContent c;
        c.Sales = std::move(aInvoices);
        // Emptied at each call, so that after a run the list holds that run's lines alone, even if
        // the run throws.
        noTaxCode.clear();
        iSafImportHooks hooks;
        hooks.NoTaxCode = [this](const QString& aLine) { noTaxCode << aLine; };
        return importISafSales(c, salesFiles(), QStringLiteral("MES"), aAnonymous, hooks);
    }
    QStringList noTaxCode;  // the lines the last sales import found no tax code for
    // The purchases' counterpart of sales(), with no hooks at all; lines without a tax code are
    // not gathered on this side.
    int purchases(std::vector<iSafReadInvoice> aInvoices)
    {
        iSafFileContent c;
        c.Purchases = std::move(aInvoices);
        return importISafPurchases(c, purchaseFiles(), QStringLiteral("MES"), {});
    }
    // Lets one table of cases drive both imports by its onSales flag.
    int imported(bool aOnSales, std::vector<iSafReadInvoice> aInvoices)
    {
        return aOnSales ? sales(std::move(aInvoices)) : purchases(std::move(aInvoices));
    }
    // The code of the partner card an imported invoice names.
    QByteArray partnerOf(bool aOnSales, const QString& aNumber)
    {
        // If the invoice is not stored, the lookup records a failure and gives back a zeroed
        // header, so the code comes out empty and the caller's comparison fails too instead of
        // crashing.
        return aOnSales ? sale(qPrintable(aNumber)).Payee.Code.raw() : bought(qPrintable(aNumber)).From.Code.raw();
    }
    // R must be the record type that belongs to aDb: the raw bytes are reinterpreted with nothing
    // to check the match. The records are copied out, so the result stays valid after later writes
    // or clearFile.
    template <class R>
    std::vector<R> all(db_type aDb)
    {
        std::vector<R> out;
        for (const QByteArray& r : records(aDb))
            out.push_back(*reinterpret_cast<const R*>(r.constData()));
        return out;
    }
    // Reads the whole file at each call, so the header is the one stored at that moment. A number
    // not found is a non-fatal failure with a zeroed record, and the test runs on.
    invoice_header_record_type sale(const char* aNumber)
    {
        for (const auto& h : all<invoice_header_record_type>(dbINVC))
            if (h.InvCode.raw() == aNumber)
                return h;
        ADD_FAILURE() << "no invoice " << aNumber;
        return {};
    }
    // Lines come in the order the file gives its records. None found gives an empty vector and no
    // failure, which the tests use to show that an absent invoice left no lines.
    std::vector<invoice_detail_record_type> saleLines(const char* aNumber)
    {
        std::vector<invoice_detail_record_type> out;
        for (const auto& l : all<invoice_detail_record_type>(dbINLN))
            if (l.InvCode.raw() == aNumber)
                out.push_back(l);
        return out;
    }
    // As sale(), for purchases: a missing number fails the test but lets it go on with a zeroed
    // header.
    purchase_header_record_type bought(const char* aNumber)
    {
        for (const auto& h : all<purchase_header_record_type>(dbPCHD))
            if (h.PrchCode.raw() == aNumber)
                return h;
        ADD_FAILURE() << "no purchase " << aNumber;
        return {};
    }
    std::vector<purchase_detail_record_type> boughtLines(const char* aNumber)
    {
        std::vector<purchase_detail_record_type> out;
        for (const auto& l : all<purchase_detail_record_type>(dbPCLN))
            if (l.PrchCode.raw() == aNumber)
                out.push_back(l);
        return out;
    }
    // A card not found is no failure here, since several tests expect that none was made. Check
    // the result before using ->, as an empty optional must not be read.
    std::optional<customer_record_type> card(const char* aCode)
    {
        for (const auto& c : all<customer_record_type>(dbCUST))
            if (c.Code.raw() == aCode)
                return c;
        return std::nullopt;
    }
    // The file the writer makes of the company's documents.
    QString writtenFile(const QString& aName)
    {
        // The file goes to the fixture's temporary folder. It shows the books as they are now, so
        // a second call after an import gives the file of the imported documents.
        const QString path = QDir(dir.path()).filePath(aName);
        writeDocuments(path);
        return path;
    }
    // Opens a dialog on a file as a user would: type the folder, pick the file's row, answer the
    // archive choice. With an empty path it stays without a file, which tests use for the texts
    // shown then and to have the company's files created beforehand.
    template <class Form>
    std::unique_ptr<Form> openOn(const QString& aPath)
    {
        auto f = std::make_unique<Form>(&main);
        // Delivers what the form posted to itself while being made, before its fields are touched.
        QCoreApplication::sendPostedEvents(f.get());
        if (!aPath.isEmpty()) {
            f->elPath->setText(QFileInfo(aPath).absolutePath() + QDir::separator());
            // The rows carry the full path, so the match is on the whole path; exactly one row
            // must fit. Setting the row current does not replace the click handler, which is
            // called on its own below.
            const QList<QTreeWidgetItem*> rows = f->lvFiles->findItems(aPath, Qt::MatchExactly);
            EXPECT_EQ(rows.size(), 1);
            if (!rows.isEmpty()) {
                f->lvFiles->setCurrentItem(rows[0]);
                f->lvFilesClick();
            }
            f->rbArchiveYes->click();
        }
        return f;
    }

    // A folder of its own, apart from the company's, so the XML files written here do not change a
    // dump of the books.
    QTemporaryDir dir;
    // Parent of the dialogs. They are held by unique_ptr inside the tests and so normally go
    // before it.
    QWidget main;
};

// The code of an anonymous buyer is a number worked out from the name alone, so the same name
// always finds the same card. 'A' is 65 in ASCII and 'B' is 66, and 65 × 32 + 66 = 2146.
TEST_F(iSafImportTest, AnonymousBuyerCodes)
{
    EXPECT_EQ(AnonymousBuyerCode(QStringLiteral("A")), QStringLiteral("65"));
    EXPECT_EQ(AnonymousBuyerCode(QStringLiteral("AB")), QStringLiteral("2146"));
    EXPECT_EQ(AnonymousBuyerCode(QStringLiteral("ab")), QStringLiteral("2146"));  // upper-cased first
    // A hash above 2^31 reads as a negative number, written without its sign.
    const QString longName = AnonymousBuyerCode(QStringLiteral("UAB LABAI ILGAS PAVADINIMAS"));
    // A card's code holds 10 characters. The largest 32-bit magnitude, 2147483648, has just 10
    // digits, so a leading minus would make 11 and overflow the code.
    EXPECT_FALSE(longName.startsWith(QLatin1Char('-')));
    EXPECT_LE(longName.size(), 10);
}

// Three totals take the three ways a line can go: a code in mode 'P', a code in mode 'T' and no
// code at all. The last one matters for the header too, as it decides the header's tax code.
TEST_F(iSafImportTest, SalesHeaderAndLinesAsTheFileGivesThem)
{
    // The code's group PVMT is named by the second total alone, so just that line gets mode 'T'.
    addCode("T21", "PVMT", "A0*21%", 'T');
    EXPECT_EQ(sales({invoice("S-1", party("PIRK", "UAB Pirkėjas", "300000001"),
                             {total(100, "PVM1", "21.00", 21), total(50, "PVMT", "21.00", 10.5),
                              total(30, "", "", 0)})}),
              1);
    const invoice_header_record_type h = sale("S-1");
    EXPECT_EQ(h.Date, 20240110);
    EXPECT_EQ(h.Status, 'P');
    EXPECT_EQ(h.Mode, 'P');
    EXPECT_EQ(h.InvType, 'P');
    // On a sale the buyer is stored in Payee, and the own company passed to the import in
    // Customer. On a purchase the supplier is in From and the own company in SoldTo.
    EXPECT_EQ(h.Payee.Code.raw(), "PIRK");
    EXPECT_EQ(h.Customer.Code.raw(), "MES");
    EXPECT_EQ(h.TransNo, 0);
    EXPECT_EQ(h.DueDays, 0);
    EXPECT_EQ(h.Currency.raw(), "EUR");
    // The taxable values, and the VAT of the lines not in mode 'T'.
    EXPECT_EQ(h.Amount, money(100 + 21 + 50 + 30));
    // The header's VAT counts the 'T' line as well: 21 + 10.50 + 0 = 31.50. The Amount above
    // leaves those 10.50 out and comes to 201.
    EXPECT_EQ(h.Tax.Amnt, money(31.5));
    // The header takes the last line's tax: none.
    EXPECT_TRUE(h.Tax.Code.isEmpty());
    const auto lines = saleLines("S-1");
    ASSERT_EQ(lines.size(), 3u);
    // Line prices and VAT are in hundredths, 100.00 being 10000, while the header's amounts are in
    // ten-thousandths. Comparing one with the other needs a factor of 100.
    const struct {
        const char* code;
        char mode;
        double price, vat;
    } expected[] = {{"S21", 'P', 10000, 2100}, {"T21", 'T', 5000, 1050}, {"", 0, 3000, 0}};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        // Imported lines are numbered from 0 in the order of the file's totals. The loop index is
        // thus both the position in the file and the expected LineNo.
        EXPECT_EQ(lines[i].LineNo, i);
        EXPECT_EQ(lines[i].UnitSale.Tax.Code.raw(), expected[i].code);
        EXPECT_EQ(lines[i].UnitSale.Tax.Mode, expected[i].mode);
        EXPECT_EQ(lines[i].UnitSale.Price, expected[i].price);
        EXPECT_EQ(lines[i].UnitSale.Tax.Amnt, expected[i].vat);
        EXPECT_EQ(lines[i].Item.Measure.raw(), "vnt.");
        EXPECT_EQ(lines[i].Item.Units, 1);
        EXPECT_TRUE(lines[i].Item.ProdCode.isEmpty());
    }
}

// The order tried is: the tax code named like the group, then the group's first code, and with no
// group in the file the rate. A total that finds nothing is still imported, without a code.
TEST_F(iSafImportTest, TaxCodeByGroupCodeOrRate)
{
    // "21" comes before "X5" in the same group, so it is the group's first code. The first case
    // gives VAT of 21 on 100 although the code's formula says 5 %, which shows that the VAT is
    // taken from the file and not worked out again.
    addCode("21", "PVM5", "A0*5%", 'P');
    addCode("X5", "PVM5", "A0*5%", 'T');
    addCode("N21", "NEISAF", "A0*21%", 'P');  // not a national group: never taken by its rate
    const struct {
        const char* name;
        iSafReadTotal total;
        const char* code;
        char mode;
        // Both cases without a code carry VAT of 7 and yet expect 100: VAT of a line with no tax
        // code is not added to the Amount.
        double amount;     // the header's Amount
        // A rate without a code is reported, but a total with neither code nor rate has nothing to
        // report. The text names T-3 because the numbers follow the order of the cases, so a case
        // put in earlier would change it.
        const char* note;  // the line told as without a tax code, or none
    } cases[] = {
        {"the group's first code", total(100, "PVM5", "", 21), "21", 'P', 121, nullptr},
        {"no code: the first national group of that rate", total(100, "", "21.00", 21), "S21", 'P', 121, nullptr},
        {"a rate no code has", total(100, "", "7.00", 7), "", 0, 100, "Sąskaita T-3: 7 %"},
        {"neither", total(100, "", "", 7), "", 0, 100, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The invoices of earlier cases stay stored, so each case needs a number of its own.
        const QByteArray number = "T-" + QByteArray::number(++n);
        ASSERT_EQ(sales({invoice(number.constData(), party("PIRK", "UAB Pirkėjas", "300000001"), {c.total})}), 1);
        const invoice_header_record_type h = sale(number.constData());
        EXPECT_EQ(h.Tax.Code.raw(), c.code);
        EXPECT_EQ(h.Tax.Mode, c.mode);
        EXPECT_EQ(h.Amount, money(c.amount));
        EXPECT_EQ(noTaxCode, c.note ? QStringList{QString::fromUtf8(c.note)} : QStringList{});
    }
    // With a code of the group's own name, that code wins.
    addCode("PVM5", "PVM5", "A0*5%", 'P');
    // The code PVM5 is added after the loop on purpose: there from the start, it would win in the
    // first case, which expects "21". A new number is used, as T-1 to T-4 are taken.
    ASSERT_EQ(sales({invoice("T-9", party("PIRK", "UAB Pirkėjas", "300000001"), {total(100, "PVM5", "", 5)})}), 1);
    EXPECT_EQ(sale("T-9").Tax.Code.raw(), "PVM5");
}

// The faulty invoice is the second of two, after a good one with a new partner. If the checks ran
// invoice by invoice along with the writing, the first would already have left a card, a header
// and a line, and the dumps would differ.
TEST_F(iSafImportTest, BadContentIsRefusedNamingTheInvoiceBeforeAnythingIsWritten)
{
    const struct {
        const char* name;
        int32_t date;
        const char* code;
        const char* header;
        const char* fault;
    } cases[] = {
        {"no InvoiceDate", 0, "PVM1", "", "InvoiceDate"},
        {"after the open years", 20310105, "PVM1", "", "2031-01-05"},
        {"before them", 20161231, "PVM1", "", "2016-12-31"},
        {"a classifier code no tax code has", 20240110, "PVM77", "", "PVM77"},
        {"another company's file", 20240110, "PVM1", "999999999", "999999999"},
    };
    salesFiles();  // the files a first opening makes are no write of the import
    purchaseFiles();
    // One dump serves all the cases on both sides, since none of them may write. It covers the
    // whole company folder, so a stray write to any file there shows, not just one to the four
    // handed to the import.
    const std::string books = vxtest::storeDump(CompanyFolder.toStdString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool salesSide : {true, false}) {
            iSafFileContent file;
            // Empty for the cases about an invoice's own content; an empty header number is not
            // held against the file.
            file.RegistrationNumber = QString::fromUtf8(c.header);
            iSafReadInvoice bad = invoice("BLOG-2", party("NAUJAS", "UAB Naujas", "777000111"),
                                          {total(100, c.code, "21", 21)}, "SF", c.date);
            // Set by hand because the invoice was not read from text; the message must quote it
            // back as "(eilutė 7)".
            bad.Line = 7;
            std::vector<iSafReadInvoice> invoices{
                invoice("GERA-1", party("NAUJAS", "UAB Naujas", "777000111"), {total(100, "PVM1", "21", 21)}), bad};
            (salesSide ? file.Sales : file.Purchases) = invoices;
            try {
                if (salesSide)
                    importISafSales(file, salesFiles(), QStringLiteral("MES"), false, {});
                else
                    importISafPurchases(file, purchaseFiles(), QStringLiteral("MES"), {});
                ADD_FAILURE() << "imported";
            } catch (const EiSafImportError& e) {
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fault))) << qPrintable(e.message());
                // A file of another company is refused as a whole, so the invoice's name and line
                // are looked for just in the cases without a header number.
                if (!*c.header) {
                    EXPECT_TRUE(e.message().contains(QStringLiteral("„BLOG-2“ (eilutė 7): "))) << qPrintable(e.message());
                }
            }
            EXPECT_EQ(vxtest::storeDump(CompanyFolder.toStdString()), books);
        }
    }
    // The own company's number, however it is written, is no other company's.
    iSafFileContent own;
    own.RegistrationNumber = QStringLiteral("123 456 789");
    own.Sales = {invoice("GERA-1", party("PIRK", "UAB Pirkėjas", "300000001"), {total(100, "PVM1", "21", 21)})};
    // The blanks in "123 456 789" do not count when it is compared with the own card's 123456789.
    EXPECT_EQ(importISafSales(own, salesFiles(), QStringLiteral("MES"), false, {}), 1);
}

// A taxable value the file leaves empty or out, or of the other sign than its invoice's kind
// is written with: refused naming the invoice and its line, nothing written. Read from the
// file's text, as the dialog reads it.
TEST_F(iSafImportTest, ATaxableValueEmptyOrOfTheWrongSignIsRefusedNamingTheInvoice)
{
    const struct {
        const char* name;
        bool sales;
        const char* type;
        const char* taxable;  // the element's whole text; nullptr: no element
        const char* fault;
    } cases[] = {
        {"empty on a sale", true, "SF", "<TaxableValue></TaxableValue>", "nenurodyta apmokestinamoji vertė (TaxableValue)."},
        {"blank on a purchase", false, "SF", "<TaxableValue> </TaxableValue>",
         "nenurodyta apmokestinamoji vertė (TaxableValue)."},
        {"absent", true, "SF", nullptr, "nenurodyta apmokestinamoji vertė (TaxableValue)."},
        {"negative on a sale", true, "SF", "<TaxableValue>-100.00</TaxableValue>",
         "apmokestinamoji vertė (TaxableValue) -100.00 neigiama."},
        {"negative on a purchase", false, "SF", "<TaxableValue>-0.01</TaxableValue>",
         "apmokestinamoji vertė (TaxableValue) -0.01 neigiama."},
        {"positive on a credit sale", true, "KS", "<TaxableValue>100</TaxableValue>",
         "tipo „KS“ sąskaitos apmokestinamoji vertė (TaxableValue) 100.00 turi būti neigiama."},
        {"positive on a buyer's invoice", false, "DS", "<TaxableValue>5.50</TaxableValue>",
         "tipo „DS“ sąskaitos apmokestinamoji vertė (TaxableValue) 5.50 turi būti neigiama."},
    };
    const auto file = [](bool aSales, const char* aType, const char* aTaxable) {
        const QByteArray side = aSales ? "SalesInvoices" : "PurchaseInvoices";
        // Both partners have cards already, so nothing about the partner can cause the refusal or
        // need a new card.
        const QByteArray partner = aSales ? "<CustomerInfo><CustomerID>PIRK</CustomerID><RegistrationNumber>300000001"
                                            "</RegistrationNumber></CustomerInfo>"
                                          : "<SupplierInfo><SupplierID>TIEK</SupplierID></SupplierInfo>";
        // Takes the whole TaxableValue element and not its value, so that a case can leave the
        // element out altogether. Inside this lambda the name hides the helper invoice() above.
        const auto invoice = [&](const char* aNumber, const char* aKind, const QByteArray& aValue) {
            return "<Invoice><InvoiceNo>" + QByteArray(aNumber) + "</InvoiceNo>" + partner +
                   "<InvoiceDate>2024-01-10</InvoiceDate><InvoiceType>" + aKind +
                   "</InvoiceType><DocumentTotals><DocumentTotal>" + aValue +
                   "<TaxCode>PVM1</TaxCode><TaxPercentage>21</TaxPercentage><Amount>0</Amount>"
                   "</DocumentTotal></DocumentTotals></Invoice>\n";
        };
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<iSAFFile><SourceDocuments><" + side + ">\n" +
               invoice("GERA-1", "SF", "<TaxableValue>0.00</TaxableValue>") +
               invoice("BLOG-2", aType, aTaxable ? QByteArray(aTaxable) : QByteArray()) + "</" + side +
               "></SourceDocuments></iSAFFile>\n";
    };
    salesFiles();  // the files a first opening makes are no write of the import
    purchaseFiles();
    const std::string books = vxtest::storeDump(CompanyFolder.toStdString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader itself accepts these texts; a missing or wrongly signed value is the import's
        // to refuse. A number it cannot read at all is a different error, thrown while reading.
        const iSafFileContent read = readISafBytes(file(c.sales, c.type, c.taxable), QStringLiteral("i.xml"));
        try {
            if (c.sales)
                importISafSales(read, salesFiles(), QStringLiteral("MES"), false, {});
            else
                importISafPurchases(read, purchaseFiles(), QStringLiteral("MES"), {});
            ADD_FAILURE() << "imported";
        } catch (const EiSafImportError& e) {
            // The whole message is compared, because the user has to find the invoice by it: the
            // side's word for the invoice, its number, its line and the fault, with the value
            // written to two decimals.
            EXPECT_EQ(e.message(), QStringLiteral("%1 „BLOG-2“ (eilutė 4): %2")
                                       .arg(c.sales ? QStringLiteral("Sąskaita") : QStringLiteral("Įsigijimo sąskaita"),
                                            QString::fromUtf8(c.fault)));
        }
        EXPECT_EQ(vxtest::storeDump(CompanyFolder.toStdString()), books);
    }
    // Each kind with its own sign, a zero value among them, is taken.
    const QByteArray good = file(true, "KS", "<TaxableValue>-100.00</TaxableValue>");
    // Two are taken: GERA-1 with a zero value and BLOG-2 as a KS invoice of -100.00. GERA-1 is
    // still free to store, as each refused file before left nothing behind.
    EXPECT_EQ(importISafSales(readISafBytes(good, QStringLiteral("i.xml")), salesFiles(), QStringLiteral("MES"), false, {}), 2);
}

// The order of matching a buyer: by registration number, then by CustomerID, and if neither finds
// a card a new one is made. The invoices have no totals, which is allowed and keeps the test to
// the partners.
TEST_F(iSafImportTest, BuyersMatchedOrMade)
{
    addParty({"K1", "UAB K1", "", ""});
    addParty({"REG", "UAB Registruota", "", "555000111"});
    // B-1 has "ND" and B-2 "n/d" for a registration number, and both count as none: B-1 finds card
    // K1 by its id, and B-2 gets a card under its id K2 with the registration number left empty.
    ASSERT_EQ(sales({invoice("B-1", party("K1", "UAB K1"), {}), invoice("B-2", party("K2", "UAB K2", "n/d"), {}),
                     invoice("B-3", party("KITAS", "UAB Registruota", "555000111"), {}),
                     invoice("B-4", party("NAUJAS", "UAB Nauja", "777000111", "LT777"), {})}),
              4);
    EXPECT_EQ(sale("B-1").Payee.Code.raw(), "K1");
    EXPECT_EQ(sale("B-2").Payee.Code.raw(), "K2");
    ASSERT_TRUE(card("K2"));
    EXPECT_TRUE(card("K2")->_Register.isEmpty());
    EXPECT_EQ(card("K2")->Name.text(), QStringLiteral("UAB K2"));
    // A registration number matching a card wins over the CustomerID.
    EXPECT_EQ(sale("B-3").Payee.Code.raw(), "REG");
    // The file's id KITAS must not become a second card of a company that is known by its number.
    EXPECT_FALSE(card("KITAS"));
    // A new buyer with a registration number takes it as its code.
    EXPECT_EQ(sale("B-4").Payee.Code.raw(), "777000111");
    ASSERT_TRUE(card("777000111"));
    EXPECT_EQ(card("777000111")->_Register.raw(), "777000111");
    EXPECT_EQ(card("777000111")->newVATRegisterCode.raw(), "LT777");
    EXPECT_EQ(card("777000111")->Location.Country.raw(), "LT");

    // Anonymous: AB gets card 2146, and the second invoice of that name finds it.
    ASSERT_EQ(sales({invoice("A-1", party("X", "AB"), {}), invoice("A-2", party("Y", "AB"), {})}, true), 2);
    // With anonymous buyers the ids X and Y of the file are not used. Both invoices have the name
    // AB and so share the one card 2146.
    EXPECT_EQ(sale("A-1").Payee.Code.raw(), "2146");
    EXPECT_EQ(sale("A-2").Payee.Code.raw(), "2146");
    EXPECT_EQ(card("2146")->Name.text(), QStringLiteral("AB"));
}

// These faults stop the run at the invoice concerned, with a message naming it. Unlike a fault of
// the content checked before the first write, they leave the invoices already imported in the
// books, as the last part shows.
TEST_F(iSafImportTest, AnInvoiceTheRunCannotWriteStopsItWholeAndUnwritten)
{
    addParty({"65", "Kitas", "", ""});  // the anonymous code of "A" held by another name
    const struct {
        const char* name;
        iSafReadInvoice invoice;
        bool anonymous;
        const char* fault;
    } cases[] = {
        {"anonymous without a name", invoice("M-1", party("K9", ""), {total(1, "PVM1", "", 0.21)}), true, "Name"},
        {"neither registration number nor CustomerID", invoice("M-2", party("", "UAB", ""), {total(1, "", "", 0)}),
         false, "CustomerID"},
        {"an anonymous code of another name", invoice("M-3", party("K9", "A"), {total(1, "", "", 0)}), true, "Kitas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, to show that the refused invoice made no card; its header and
        // lines must be missing as well.
        const auto cards = records(dbCUST);
        try {
            sales({c.invoice}, c.anonymous);
            ADD_FAILURE() << "imported";
        } catch (const EiSafImportError& e) {
            EXPECT_TRUE(e.message().contains(c.invoice.Number)) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fault))) << qPrintable(e.message());
        }
        EXPECT_EQ(records(dbCUST), cards);
        EXPECT_TRUE(records(dbINVC).empty());
        EXPECT_TRUE(records(dbINLN).empty());
    }
    // The invoices before the one that stops stay whole.
    EXPECT_THROW(sales({invoice("OK-1", party("PIRK", "UAB Pirkėjas", "300000001"), {total(1, "", "", 0)}),
                        cases[1].invoice}),
                 EiSafImportError);
    // OK-1 was written before the faulty invoice had its turn and stays with its full amount. It
    // is the single header in the file.
    EXPECT_EQ(sale("OK-1").Amount, money(1));
    EXPECT_EQ(records(dbINVC).size(), 1u);
}

// The number is the key that ties lines to their header, so it is never cut to fit: a cut number
// could meet another invoice's. The whole file is checked before the first write, on both sides.
TEST_F(iSafImportTest, ANumberMissingOrLongerThanItsFieldRefusesTheFileWithNothingWritten)
{
    // Exactly the 20 characters the field holds, the longest number that is still accepted.
    const QString longest = QString(20, QLatin1Char('7'));
    const struct {
        const char* name;
        QString number;
        const char* fault;
    } cases[] = {
        {"no number", QString(), "Sąskaita eilės nr. 2 faile: elemento „InvoiceNo“ tekstas tuščias."},
        {"one character too many", longest + u'8',
         "Sąskaita „77777777777777777777…“: elemento „InvoiceNo“ tekstas ilgesnis nei 20 simbolių (21)."},
        {"ten thousand characters", QString(10000, QLatin1Char('9')),
         "Sąskaita „99999999999999999999…“: elemento „InvoiceNo“ tekstas ilgesnis nei 20 simbolių (10000)."},
    };
    // A buyer with a card, so that the number is the one thing wrong with the invoice.
    const iSafReadParty buyer = party("PIRK", "UAB Pirkėjas", "300000001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        iSafReadInvoice bad = invoice("", buyer, {total(1, "", "", 0)});
        bad.Number = c.number;
        const auto cards = records(dbCUST);
        for (const bool onSales : {true, false}) {
            SCOPED_TRACE(onSales ? "sales" : "purchases");
            // The good first invoice brings a new partner. Were the numbers checked just before
            // each write, its card would already be there when the second is refused.
            const std::vector<iSafReadInvoice> file{invoice("OK-1", party("NAUJAS", "UAB Naujas"), {total(1, "", "", 0)}),
                                                    bad};
            try {
                onSales ? sales(file) : purchases(file);
                ADD_FAILURE() << "imported";
            } catch (const EiSafImportError& e) {
                QString expected = QString::fromUtf8(c.fault);
                // The purchases' message differs in its first word alone, so one expected text
                // serves both sides.
                if (!onSales)
                    expected.replace(QStringLiteral("Sąskaita"), QStringLiteral("Įsigijimo sąskaita"));
                EXPECT_EQ(e.message(), expected);
            }
            EXPECT_EQ(records(dbCUST), cards) << "no card made for the invoice before it";
            EXPECT_TRUE(records(onSales ? dbINVC : dbPCHD).empty());
            EXPECT_TRUE(records(onSales ? dbINLN : dbPCLN).empty());
        }
    }
    iSafReadInvoice whole = invoice("", buyer, {total(1, "", "", 0)});
    // Twenty characters go in and must come back uncut.
    whole.Number = longest;
    EXPECT_EQ(sales({whole}), 1);
    EXPECT_EQ(sale("77777777777777777777").InvCode.text(), longest);
}

// Each text of a new partner or of a line that its field would hold cut: refused by its
// element, on either side where the side stores it, before anything is written; at its
// field's length it is stored whole.
TEST_F(iSafImportTest, APartnersTextLongerThanItsFieldRefusesTheFileWithNothingWritten)
{
    using Set = std::function<void(iSafReadInvoice&, const QString&)>;
    // Each row gives an element, the length its field holds, the sides that store it and a way to
    // set it on an invoice. A side marked false is skipped, as the text is not stored there or,
    // for a buyer's RegistrationNumber, meets the shorter limit of the card's code first.
    const struct {
        const char* element;
        int length;
        bool sales, purchases;
        Set set;
    } cases[] = {
        {"Name", 53, true, true, [](iSafReadInvoice& i, const QString& t) { i.Partner.Name = t; }},
        // A new buyer's card takes it as its code too: that on its own below.
        {"RegistrationNumber", 11, false, true, [](iSafReadInvoice& i, const QString& t) { i.Partner.RegNumber = t; }},
        {"VATRegistrationNumber", 20, true, true, [](iSafReadInvoice& i, const QString& t) { i.Partner.VatNumber = t; }},
        {"Country", 13, true, true, [](iSafReadInvoice& i, const QString& t) { i.Partner.Country = t; }},
        {"BankAccount", 40, false, true, [](iSafReadInvoice& i, const QString& t) { i.Partner.BankAccount = t; }},
        {"SupplierID", 10, false, true, [](iSafReadInvoice& i, const QString& t) { i.Partner.Id = t; }},
        {"Description", 53, false, true, [](iSafReadInvoice& i, const QString& t) { i.Totals[0].Description = t; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        for (const bool onSales : {true, false}) {
            SCOPED_TRACE(onSales ? "sales" : "purchases");
            if (!(onSales ? c.sales : c.purchases))
                continue;
            // Counted after the skip, and used for both the invoice's number and the partner's id,
            // which keeps the id within the 10 characters a code holds: the last one is NAUJAS10.
            const QString number = QStringLiteral("L-%1").arg(++n);
            // A partner of its own in each case: the one taken whole before has a card now.
            iSafReadInvoice bad = invoice("", party("", "UAB Naujas"), {total(1, "", "", 0)});
            bad.Number = number;
            // Set before c.set, because the SupplierID case puts its own text in the same field;
            // the other way round its long id would be lost.
            bad.Partner.Id = QStringLiteral("NAUJAS%1").arg(n);
            // One character more than the field holds, the shortest text that must be refused.
            c.set(bad, QString(c.length + 1, QLatin1Char('7')));
            const auto cards = records(dbCUST);
            // The first invoice is good and has a new partner, so a check made too late would show
            // as an extra card.
            const std::vector<iSafReadInvoice> file{invoice("OK-1", party("KITAS", "UAB Kitas"), {total(1, "", "", 0)}),
                                                    bad};
            const QString kind = onSales ? QStringLiteral("Sąskaita") : QStringLiteral("Įsigijimo sąskaita");
            try {
                onSales ? sales(file) : purchases(file);
                ADD_FAILURE() << "imported";
            } catch (const EiSafImportError& e) {
                EXPECT_EQ(e.message(), kind + QStringLiteral(" „") + number + QStringLiteral("“: elemento „") +
                                           QString::fromLatin1(c.element) +
                                           QStringLiteral("“ tekstas ilgesnis nei %1 simbolių (%2).")
                                               .arg(c.length)
                                               .arg(c.length + 1));
            }
            EXPECT_EQ(records(dbCUST), cards) << "no card made for the invoice before it";
            EXPECT_TRUE(records(onSales ? dbINVC : dbPCHD).empty());

            // At its field's length the text is taken whole.
            c.set(bad, QString(c.length, QLatin1Char('7')));
            // The same invoice with the text one character shorter goes through, which proves that
            // the length alone was the reason for the refusal.
            EXPECT_EQ(onSales ? sales({bad}) : purchases({bad}), 1);
            // Headers and lines are emptied so that the next case starts with none, but the cards
            // stay. That is why each case needs a partner no earlier one has made.
            clearFile(onSales ? dbINVC : dbPCHD);
            clearFile(onSales ? dbINLN : dbPCLN);
        }
    }
    iSafReadInvoice whole = invoice("W-1", party("LONGNAME", "UAB Naujas"), {total(1, "", "", 0, "")});
    // Letters that take two bytes in UTF-8: 53 of them are 106 bytes and still fit, so the limit
    // counts characters and not UTF-8 bytes.
    whole.Partner.Name = QString(53, u'Ž');
    whole.Partner.Country = QString(13, u'Ą');
    ASSERT_EQ(purchases({whole}), 1);
    EXPECT_EQ(card("LONGNAME")->Name.text(), whole.Partner.Name);
    EXPECT_EQ(card("LONGNAME")->Location.Country.text(), whole.Partner.Country);
}

// A partner a card matches stores none of its texts: they may be longer than a new card's
// fields; the same texts of a partner no card matches are still refused, nothing written.
TEST_F(iSafImportTest, APartnerOnACardImportsWhateverTheLengthsOfItsTexts)
{
    const QString name = QString(60, u'Ž');
    // The four ways to meet a card, by number and by code on either side. The names are left empty
    // here, as the loop puts the long one in.
    const PartnerCase cases[] = {
        {"buyer by registration code", true, party("KITAS", "", "300000001", "LT200"), "PIRK"},
        {"buyer by code", true, party("PIRK", ""), "PIRK"},
        {"supplier by code", false, party("TIEK", "", "ND", "LT300"), "TIEK"},
        {"supplier by registration code", false, party("KITAS", "", "400000001"), "TIEK"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        iSafReadInvoice on = invoice("", c.partner, {total(1, "", "", 0)});
        on.Number = QStringLiteral("K-%1").arg(++n);
        on.Partner.Name = name;
        // Each of these texts is longer than a new card's field: the VAT number gets 30 more
        // digits where 20 fit, the country has 20 letters for 13, and the account 50 characters
        // for 40.
        on.Partner.VatNumber += QString(30, u'9');
        on.Partner.Country = QString(20, u'Ą');
        on.Partner.BankAccount = QString(50, u'1');
        const auto cards = records(dbCUST);
        ASSERT_EQ(c.onSales ? sales({on}) : purchases({on}), 1);
        // A card that was found is left as it is: the file's name, VAT number, country and account
        // are not copied to it.
        EXPECT_EQ(records(dbCUST), cards) << "the card as it was";
        EXPECT_EQ(partnerOf(c.onSales, on.Number), c.card);

        // The same invoice with a partner no card matches. The partner is replaced as a whole, so
        // the name is the one text too long and the message can be foretold.
        iSafReadInvoice fresh = on;
        fresh.Number = QStringLiteral("N-%1").arg(n);
        fresh.Partner = party("NAUJAS", "");
        fresh.Partner.Name = name;
        // The invoice imported just before is stored by now, so the check is against this snapshot
        // and not against an empty file.
        const auto before = records(c.onSales ? dbINVC : dbPCHD);
        try {
            c.onSales ? sales({fresh}) : purchases({fresh});
            ADD_FAILURE() << "imported";
        } catch (const EiSafImportError& e) {
            EXPECT_EQ(e.message(), (c.onSales ? QStringLiteral("Sąskaita") : QStringLiteral("Įsigijimo sąskaita")) +
                                       QStringLiteral(" „N-%1“: elemento „Name“ tekstas ilgesnis nei 53 simbolių (60).")
                                           .arg(n));
        }
        EXPECT_EQ(records(dbCUST), cards);
        EXPECT_EQ(records(c.onSales ? dbINVC : dbPCHD), before);
    }
}

// A new partner on three invoices is looked at once, on its first: its card is made of that
// invoice's texts and found by the later ones, whose texts nothing stores, so a longer name
// there refuses nothing; the first invoice's own long name still refuses the file.
TEST_F(iSafImportTest, ANewPartnerOnSeveralInvoicesIsCheckedOnItsFirst)
{
    const QString longName = QString(60, u'Ž');
    const PartnerCase cases[] = {
        {"buyer by code", true, party("NAUJAS1", "UAB Naujas"), "NAUJAS1"},
        {"buyer by registration code", true, party("KITAS", "UAB Naujas", "500000002"), "500000002"},
        {"supplier by code", false, party("NAUJAS3", "UAB Naujas"), "NAUJAS3"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<iSafReadInvoice> file;
        // The numbers run on from case to case, since the invoices of earlier cases stay in the
        // books.
        for (int i = 0; i < 3; ++i) {
            file.push_back(invoice("", c.partner, {total(1, "", "", 0)}));
            file.back().Number = QStringLiteral("P-%1").arg(++n);
        }
        // The texts too long for a card go on the second and third invoices, where the partner's
        // card will already exist: 30 digits where 20 fit, and a name of 60 where 53 fit.
        file[1].Partner.VatNumber = QString(30, u'9');
        file[2].Partner.Name = longName;

        // The same number as the first invoice of the good file. The refused run stores nothing,
        // so the number can be used again below.
        iSafReadInvoice firstLong = file[0];
        firstLong.Partner.Name = longName;
        const auto cards = records(dbCUST);
        EXPECT_THROW(imported(c.onSales, {firstLong, file[1]}), EiSafImportError);
        EXPECT_EQ(records(dbCUST), cards);

        ASSERT_EQ(imported(c.onSales, file), 3);
        // Three invoices, one card: the second and third find the card the first one made.
        EXPECT_EQ(records(dbCUST).size(), cards.size() + 1) << "one card for the partner";
        const std::optional<customer_record_type> made = card(c.card);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->Name.text(), QStringLiteral("UAB Naujas"));
        // The first invoice says "ND", so the card has no VAT number. The 30 digits of the second
        // invoice must not have reached it.
        EXPECT_TRUE(made->newVATRegisterCode.text().isEmpty());
        for (const iSafReadInvoice& inv : file)
            EXPECT_EQ(partnerOf(c.onSales, inv.Number), c.card) << qPrintable(inv.Number);
    }
}

// A new buyer's card takes its code from RegistrationNumber, else CustomerID: a text the code
// cannot hold would find or make the card of its first ten characters.
TEST_F(iSafImportTest, ABuyersCodeLongerThanTheCardsCodeIsRefusedByItsElement)
{
    const struct {
        const char* element;
        iSafReadParty buyer;
    } cases[] = {
        {"CustomerID", party("ABCDEFGHIJK", "UAB Ilgas")},
        {"RegistrationNumber", party("PIRK2", "UAB Ilgas", "30000000123")},
    };
    // The first ten characters of the CustomerID ABCDEFGHIJK. If the id were cut, the invoice
    // would go to this other company without a word.
    addParty({"ABCDEFGHIJ", "UAB Trumpas"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        try {
            sales({invoice("C-1", c.buyer, {total(1, "", "", 0)})});
            ADD_FAILURE() << "imported";
        } catch (const EiSafImportError& e) {
            // The limit quoted is the 10 of the card's code. The registration number's own field
            // holds 11, so 30000000123 would fit there, and it is its use as a code that refuses
            // it.
            EXPECT_EQ(e.message(), QStringLiteral("Sąskaita „C-1“: elemento „") + QString::fromLatin1(c.element) +
                                       QStringLiteral("“ tekstas ilgesnis nei 10 simbolių, kiek telpa kliento kode (11)."));
        }
        EXPECT_TRUE(records(dbINVC).empty());
    }
    // A card of the registration code found: no code is made.
    addParty({"ILGAS", "UAB Ilgas", "", "30000000123"});
    // The same buyer that was refused a moment ago: with a card found by the registration number,
    // no code has to be made from it, and its 11 digits do no harm.
    EXPECT_EQ(sales({invoice("C-2", cases[1].buyer, {total(1, "", "", 0)})}), 1);
    EXPECT_EQ(sale("C-2").Payee.Code.raw(), "ILGAS");
}

// The file writes a KS invoice with negative values, but the books store them positive and keep
// the direction in the status and mode: 'G' on a sale, 'N' on a purchase. So -100 and -21 become
// an Amount of 121.
TEST_F(iSafImportTest, ReturnedInvoicesStorePositiveAmountsWithTheirStatus)
{
    ASSERT_EQ(sales({invoice("KS-1", party("PIRK", "UAB Pirkėjas", "300000001"), {total(-100, "PVM1", "21.00", -21)},
                             "KS")}),
              1);
    const invoice_header_record_type h = sale("KS-1");
    EXPECT_EQ(h.Status, 'G');
    EXPECT_EQ(h.Mode, 'G');
    EXPECT_EQ(h.Amount, money(121));
    EXPECT_EQ(saleLines("KS-1").at(0).UnitSale.Price, 10000);
    ASSERT_EQ(purchases({invoice("KS-2", party("TIEK", "UAB Tiekėjas"), {total(-100, "PVM1", "21.00", -21)}, "KS")}),
              1);
    const purchase_header_record_type p = bought("KS-2");
    EXPECT_EQ(p.Status, 'N');
    EXPECT_EQ(p.Mode, 'N');
    EXPECT_EQ(p.Amount, money(121));
    EXPECT_EQ(boughtLines("KS-2").at(0).iSAF.TaxableAmnt, money(100));
}

// One run of eight purchases, each for a rule of its own: due days, the supplier's terms, a zero
// rate, a new supplier with a long account, a match by registration number and a number of full
// length.
TEST_F(iSafImportTest, PurchasesAsTheFileGivesThem)
{
    // A supplier whose terms are 14 days. Its invoice P-4 gives no due date, so the terms are used
    // instead.
    customer_record_type termed{};
    termed.Code.setRaw("TERM");
    termed.TermsCode.setRaw("14");
    insert(dbCUST, termed);
    iSafReadInvoice due = invoice("P-1", party("TIEK", "UAB Tiekėjas"),
                                  {total(100, "PVM1", "21.00", 21, "Paslaugos"), total(10, "PVM2", "9.00", 0.9)});
    // From 10 January to 9 February 2024 is 21 + 9 = 30 days.
    due.DueDate = 20240209;
    iSafReadInvoice early = invoice("P-2", party("TIEK", "UAB Tiekėjas"), {});
    // Due before the invoice's own date: the days are held at 0 and do not turn negative.
    early.DueDate = 20240101;
    iSafReadInvoice far = invoice("P-3", party("TIEK", "UAB Tiekėjas"), {});
    far.DueDate = 20250101;
    // Zero rate and zero VAT on each total: the purchase is stored as kind 'n' with no tax code on
    // its header.
    iSafReadInvoice noVat = invoice("P-5", party("TIEK", "UAB Tiekėjas"), {total(10, "", "0.00", 0), total(5, "", "0.00", 0)});
    iSafReadParty newOne = party("NAUJAS", "UAB Naujas", "888000111", "LT888");
    // The card keeps an account in two fields of 20 characters each. These 34 are split into
    // LT123456789012345678 and the remaining 14, and the invoice's own copy of the account holds
    // the first part.
    newOne.BankAccount = QStringLiteral("LT123456789012345678ABCDEFGHIJKLMN");  // 34 characters
    iSafReadParty byRegister = party("KITASID", "UAB Tiekėjas", "400000001");
    ASSERT_EQ(purchases({due, early, far, invoice("P-4", party("TERM", "Terminai"), {}), noVat,
                         invoice("P-6", newOne, {}), invoice("P-7", byRegister, {}),
                         invoice("P-123456789012345678", party("TIEK", "UAB Tiekėjas"), {})}),
              8);
    const purchase_header_record_type h = bought("P-1");
    EXPECT_EQ(h.DueDays, 30);
    EXPECT_EQ(h.From.Code.raw(), "TIEK");
    EXPECT_EQ(h.SoldTo.Code.raw(), "MES");
    EXPECT_EQ(h.Status, 'P');
    EXPECT_EQ(h.InvType, 'P');
    EXPECT_EQ(h.Tax.Code.raw(), "S21");  // the first line's
    // 21 + 0.90 = 21.90 of VAT, and with the taxable 100 + 10 the Amount is 131.90. The header's
    // tax code is the first line's here, whereas a sale takes the last one's.
    EXPECT_EQ(h.Tax.Amnt, money(21.9));
    EXPECT_EQ(h.Amount, money(131.9));
    const auto lines = boughtLines("P-1");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].ItemName.text(), QStringLiteral("Paslaugos"));
    EXPECT_EQ(lines[0].PrchPrice, 10000);
    EXPECT_EQ(lines[0].UnitCost, 10000);
    EXPECT_EQ(lines[0].Quantity, 1);
    EXPECT_EQ(lines[0].iSAF.Tax.Amnt, money(21));
    // The line keeps two scales: price and cost in hundredths, and the iSAF amounts in the
    // header's ten-thousandths.
    EXPECT_EQ(lines[0].iSAF.TaxableAmnt, money(100));
    EXPECT_EQ(lines[1].LineNo, 1);
    EXPECT_EQ(lines[1].iSAF.Tax.Code.raw(), "S9");
    EXPECT_EQ(bought("P-2").DueDays, 0);
    EXPECT_EQ(bought("P-3").DueDays, 255);  // 356 days do not fit the field
    EXPECT_EQ(bought("P-4").DueDays, 14);   // the supplier's terms
    const purchase_header_record_type z = bought("P-5");
    EXPECT_EQ(z.InvType, 'n');
    EXPECT_TRUE(z.Tax.Code.isEmpty());
    EXPECT_EQ(z.Amount, money(15));
    ASSERT_TRUE(card("NAUJAS"));
    EXPECT_EQ(card("NAUJAS")->BankAccount.text(), QStringLiteral("LT123456789012345678"));
    EXPECT_EQ(card("NAUJAS")->SecondAccount.text(), QStringLiteral("ABCDEFGHIJKLMN"));
    EXPECT_EQ(bought("P-6").From._Account.text(), QStringLiteral("LT123456789012345678"));
    EXPECT_EQ(bought("P-7").From.Code.raw(), "TIEK");  // known by its registration number
    EXPECT_FALSE(card("KITASID"));
    EXPECT_EQ(bought("P-123456789012345678").PrchCode.raw(), "P-123456789012345678");  // the 20 the field holds
}

// Large amounts must come through to the last cent, as integers read from the text. A
// single-precision number keeps about seven digits and would lose the end of this eleven-digit
// value.
TEST_F(iSafImportTest, AmountsAreReadExactly)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?><iSAFFile><SourceDocuments><SalesInvoices><Invoice>
<InvoiceNo>BIG</InvoiceNo><CustomerInfo><CustomerID>PIRK</CustomerID><RegistrationNumber>300000001</RegistrationNumber>
<Name>UAB Pirkėjas</Name></CustomerInfo><InvoiceDate>2024-01-10</InvoiceDate><InvoiceType>SF</InvoiceType>
<DocumentTotals><DocumentTotal><TaxableValue>123456789.01</TaxableValue><TaxCode>PVM1</TaxCode>
<TaxPercentage>21</TaxPercentage><Amount>25925925.69</Amount></DocumentTotal></DocumentTotals></Invoice>
</SalesInvoices></SourceDocuments></iSAFFile>)";
    const iSafFileContent read = readISafBytes(xml, QStringLiteral("a.xml"));
    // 123456789.01 in ten-thousandths is 1234567890100.
    ASSERT_EQ(read.Sales.at(0).Totals.at(0).Taxable, 1234567890100LL);
    ASSERT_EQ(importISafSales(read, salesFiles(), QStringLiteral("MES"), false, {}), 1);
    EXPECT_EQ(sale("BIG").Amount, 1234567890100LL + 259259256900LL);
    // The line's price is a floating-point number in hundredths, and 12345678901 is well within
    // what a double holds exactly.
    EXPECT_EQ(saleLines("BIG").at(0).UnitSale.Price, 12345678901.0);
    // Texts a lenient number parser might take, in whole or in part: an exponent, a decimal comma,
    // a not-a-number word and a doubled sign. Each is refused while reading, before any import.
    // The replacement is made on a copy, so xml stays as it was.
    for (const char* bad : {"1e5", "12,5", "nan", "--1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(readISafBytes(QByteArray(xml).replace("123456789.01", bad), QStringLiteral("a.xml")),
                     EiSafFileError);
    }
}

TEST_F(iSafImportTest, AFileOfTheWriterImportedAndWrittenAgainGivesItsTotalsBack)
{
    // The Amount covers both lines: 100 + 21 for the first and 50 at a zero rate for the second.
    addSale("S-1", "PIRK", 20240305, "S21", money(21), money(171));
    addSaleLine("S-1", 1, "S21", 'P', 10000, 2100);
    // The lines are added mixed up, this one even before its header, and the second line of S-1
    // comes after it. The written file must still gather them by invoice number.
    addSaleLine("S-2", 1, "S9", 'P', 10000, 900);
    addSale("S-2", "PIRK", 20240306, "S9", money(9), money(109), 'G');
    addSaleLine("S-1", 2, "S0", 'P', 5000, 0);
    // The buyer NERA has no card, so importing this invoice has to make one.
    addSale("S-3", "NERA", 20240307, "S21", money(21), money(121));
    addSaleLine("S-3", 1, "S21", 'P', 10000, 2100);
    addPurchase("P-1", "TIEK", 20240310, "S21", money(51), money(351));
    addPurchaseLine("P-1", 1, "S21", 'P', money(42), money(200));
    addPurchaseLine("P-1", 2, "S9", 'P', money(9), money(100));
    const iSafFileContent first = readISafFile(writtenFile(QStringLiteral("first.XML")));
    // The documents go but the cards and tax codes stay, so the import meets the same company
    // without its invoices.
    for (db_type db : {dbINVC, dbINLN, dbPCHD, dbPCLN})
        clearFile(db);
    ASSERT_EQ(importISafSales(first, salesFiles(), QStringLiteral("MES"), false, {}), 3);
    ASSERT_EQ(importISafPurchases(first, purchaseFiles(), QStringLiteral("MES"), {}), 1);
    const iSafFileContent again = readISafFile(writtenFile(QStringLiteral("again.XML")));
    // The second file may list the invoices in another order, so they are paired by number. The
    // map points into the vector passed in, which must outlive it.
    const auto byNumber = [](const std::vector<iSafReadInvoice>& aInvoices) {
        std::map<QString, const iSafReadInvoice*> m;
        for (const iSafReadInvoice& i : aInvoices)
            m[i.Number] = &i;
        return m;
    };
    using Side = std::vector<iSafReadInvoice> iSafFileContent::*;
    // A pointer to the member picks the side, so sales and purchases go through the same
    // comparison.
    for (const Side side : {Side(&iSafFileContent::Sales), Side(&iSafFileContent::Purchases)}) {
        const auto was = byNumber(first.*side);
        const auto now = byNumber(again.*side);
        ASSERT_EQ(was.size(), now.size());
        for (const auto& [number, w] : was) {
            SCOPED_TRACE(number.toStdString());
            ASSERT_TRUE(now.count(number));
            const iSafReadInvoice& n = *now.at(number);
            EXPECT_EQ(n.Type, w->Type);
            EXPECT_EQ(n.Date, w->Date);
            EXPECT_EQ(n.Partner.Id, w->Partner.Id);
            EXPECT_EQ(n.Partner.Name, w->Partner.Name);
            EXPECT_EQ(n.Partner.RegNumber, w->Partner.RegNumber);
            ASSERT_EQ(n.Totals.size(), w->Totals.size());
            for (size_t t = 0; t < n.Totals.size(); ++t) {
                EXPECT_EQ(n.Totals[t].Taxable, w->Totals[t].Taxable);
                EXPECT_EQ(n.Totals[t].Code, w->Totals[t].Code);
                EXPECT_EQ(n.Totals[t].Percent, w->Totals[t].Percent);
                EXPECT_EQ(n.Totals[t].Amount, w->Totals[t].Amount);
            }
        }
    }
    // The buyer without a card got one of its registration number or code.
    EXPECT_EQ(all<customer_record_type>(dbCUST).size(), 4u);
}

// The import goes into a company that has none of the partners, which shows that the file alone
// carries enough to rebuild the documents. The tax codes are kept, since a total could not be
// matched without them.
TEST_F(iSafImportTest, EveryKindReadsBackIntoASecondCompanyAsTheDocumentItCameFrom)
{
    // Partners of one summary invoice, and registration codes stored with blanks.
    addParty({"ADV", "UAB Advokatai", "LT201", "300000002", "", "ADVNTR"});
    addParty({"ADVT", "Notarų biuras", "LT301", "400000002", "", "ADVNTR"});
    addParty({"TARPAI", "UAB Tarpai", "LT302", "400 000 077"});
    addParty({"BTARP", "UAB Pirkėjas su tarpais", "LT202", "300 000 003"});
    // A sale of one line of 100 in mode 'P'. The rate serves as the VAT, since 9 % of 100 is 9,
    // and the line takes it in hundredths: 9 × 100 = 900.
    const auto sale1 = [&](const char* aNumber, const char* aBuyer, const char* aCode, double aRate, char aStatus) {
        addSale(aNumber, aBuyer, 20240305, aCode, money(aRate), money(100 + aRate), aStatus);
        addSaleLine(aNumber, 1, aCode, 'P', 10000, aRate * 100);
    };
    addSale("S-1", "PIRK", 20240305, "S21", money(21), money(171));
    addSaleLine("S-1", 1, "S21", 'P', 10000, 2100);
    addSaleLine("S-1", 2, "S0", 'P', 5000, 0);
    sale1("S-2", "PIRK", "S9", 9, 'G');     // KS
    sale1("S-3", "ADV", "S21", 21, 'I');    // VS
    sale1("S-4", "ADV", "S21", 21, 'G');    // VK
    sale1("S-5", "NERA", "S21", 21, 'I');   // no card
    sale1("S-6", "BTARP", "S9", 9, 'I');    // blanks in the code
    // The same for a purchase, whose line takes both VAT and taxable value on the money() scale.
    // The last argument is the kind of invoice, compared after the import.
    const auto purchase1 = [&](const char* aNumber, const char* aSupplier, const char* aCode, double aRate,
                               char aStatus, char aKind) {
        addPurchase(aNumber, aSupplier, 20240310, aCode, money(aRate), money(100 + aRate), aStatus, aKind);
        addPurchaseLine(aNumber, 1, aCode, 'P', money(aRate), money(100));
    };
    purchase1("P-1", "TIEK", "S21", 21, 'P', 'P');    // SF
    purchase1("P-2", "TIEK", "S9", 9, 'N', 'P');      // KS
    purchase1("P-6", "TIEK", "S9", 9, 'P', 'i');      // DS
    purchase1("P-7", "ADVT", "S21", 21, 'P', 'P');    // VS
    purchase1("P-8", "ADVT", "S21", 21, 'N', 'P');    // VK
    purchase1("P-9", "TARPAI", "S21", 21, 'P', 'P');  // blanks in the code
    // VAT of 20.98 on 100 is not quite 21 %. The import has to carry the file's figure, as one
    // worked out from the rate would give 21.00 and break the total of 100 + 50 + 25.48 = 175.48.
    addPurchase("P-15", "TARPAI", 20240311, "S21", money(25.48), money(175.48));
    addPurchaseLine("P-15", 1, "S21", 'P', money(20.98), money(100));
    addPurchaseLine("P-15", 2, "S9", 'P', money(4.50), money(50));

    struct Stored {
        int32_t Date;
        int64_t Amount, Vat;
        char Status, Kind;
    };
    // Sales and purchases share the map; the S- and P- prefixes keep their numbers apart.
    std::map<std::string, Stored> was;
    // The status is reduced to returned or not: a sale stored as 'I' comes back as 'P', so just
    // 'G' is kept apart. A sale's kind is set to 'P' here and below and is thus not put to the
    // test.
    for (const auto& h : all<invoice_header_record_type>(dbINVC))
        was[h.InvCode.raw().toStdString()] = {h.Date, h.Amount, h.Tax.Amnt, h.Status == 'G' ? 'G' : 'P', 'P'};
    for (const auto& h : all<purchase_header_record_type>(dbPCHD))
        was[h.PrchCode.raw().toStdString()] = {h.Date, h.Amount, h.Tax.Amnt, h.Status == 'N' ? 'N' : 'P', h.InvType};

    const iSafFileContent first = readISafFile(writtenFile(QStringLiteral("first.XML")));
    EXPECT_EQ(first.Sales.size(), 6u);
    EXPECT_EQ(first.Purchases.size(), 7u);
    // The second company: the same tax codes and its own card, no partner and no document.
    for (db_type db : {dbINVC, dbINLN, dbPCHD, dbPCLN, dbCUST})
        clearFile(db);
    // Clearing the cards removed the own company's too, and the import needs the card of the code
    // MES it is given.
    addParty({"MES", "UAB Mes", "LT100000001", "123456789", "LT"});
    ASSERT_EQ(importISafSales(first, salesFiles(), QStringLiteral("MES"), false, {}), 6);
    // The six sales have four buyers (PIRK, ADV, NERA, BTARP) and the seven purchases three
    // suppliers (TIEK, ADVT, TARPAI). With the own card that makes the eight expected at the end.
    ASSERT_EQ(importISafPurchases(first, purchaseFiles(), QStringLiteral("MES"), {}), 7);

    // The sale's status is taken unreduced this time, so the import must have stored exactly 'G'
    // or 'P'.
    std::map<std::string, Stored> now;
    for (const auto& h : all<invoice_header_record_type>(dbINVC))
        now[h.InvCode.raw().toStdString()] = {h.Date, h.Amount, h.Tax.Amnt, h.Status, 'P'};
    for (const auto& h : all<purchase_header_record_type>(dbPCHD))
        now[h.PrchCode.raw().toStdString()] = {h.Date, h.Amount, h.Tax.Amnt, h.Status, h.InvType};
    ASSERT_EQ(now.size(), was.size());
    for (const auto& [number, w] : was) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(now.count(number));
        const Stored& n = now.at(number);
        EXPECT_EQ(n.Date, w.Date);
        EXPECT_EQ(n.Amount, w.Amount);
        EXPECT_EQ(n.Vat, w.Vat);
        EXPECT_EQ(n.Status, w.Status);
        EXPECT_EQ(n.Kind, w.Kind);
    }

    // Written again by the second company: the same file, invoice by invoice.
    const iSafFileContent again = readISafFile(writtenFile(QStringLiteral("again.XML")));
    using Side = std::vector<iSafReadInvoice> iSafFileContent::*;
    for (const Side side : {Side(&iSafFileContent::Sales), Side(&iSafFileContent::Purchases)}) {
        ASSERT_EQ((again.*side).size(), (first.*side).size());
        for (const iSafReadInvoice& w : first.*side) {
            SCOPED_TRACE(w.Number.toStdString());
            const auto n = std::find_if((again.*side).begin(), (again.*side).end(),
                                        [&](const iSafReadInvoice& i) { return i.Number == w.Number; });
            ASSERT_NE(n, (again.*side).end());
            EXPECT_EQ(n->Type, w.Type);
            EXPECT_EQ(n->Date, w.Date);
            // The partner's Id is left out of the comparison: a new buyer takes its registration
            // number as its code, so the second company writes a different id for the same buyer.
            EXPECT_EQ(n->Partner.RegNumber, w.Partner.RegNumber);
            EXPECT_EQ(n->Partner.VatNumber, w.Partner.VatNumber);
            EXPECT_EQ(n->Partner.Name, w.Partner.Name);
            EXPECT_EQ(n->Partner.Country, w.Partner.Country);
            ASSERT_EQ(n->Totals.size(), w.Totals.size());
            for (size_t t = 0; t < n->Totals.size(); ++t) {
                EXPECT_EQ(n->Totals[t].Taxable, w.Totals[t].Taxable);
                EXPECT_EQ(n->Totals[t].Code, w.Totals[t].Code);
                EXPECT_EQ(n->Totals[t].Amount, w.Totals[t].Amount);
            }
        }
    }
    // One card per partner: the buyer with blanks in its code is matched, not made twice.
    EXPECT_EQ(all<customer_record_type>(dbCUST).size(), 1u + 4u + 3u);
}

// The cards hold their numbers with blanks and the file without. The ids X and Y match no card, so
// the partners can be found by the number alone; a comparison of the plain texts would make new
// cards.
TEST_F(iSafImportTest, CodesStoredWithBlanksMatchTheFilesDigits)
{
    addParty({"TARPAI", "UAB Tarpai", "LT302", "400 000 077"});
    addParty({"BTARP", "UAB Pirkėjas su tarpais", "LT202", "300 000 003"});
    ASSERT_EQ(sales({invoice("S-1", party("X", "UAB Pirkėjas su tarpais", "300000003"), {total(100, "PVM1", "21", 21)})}),
              1);
    EXPECT_EQ(sale("S-1").Payee.Code.raw(), "BTARP");
    ASSERT_EQ(purchases({invoice("P-1", party("Y", "UAB Tarpai", "400000077"), {total(100, "PVM1", "21", 21)})}), 1);
    EXPECT_EQ(bought("P-1").From.Code.raw(), "TARPAI");
    EXPECT_FALSE(card("X"));
    EXPECT_FALSE(card("Y"));
    EXPECT_FALSE(card("300000003"));
}

// ---- Through the dialogs ------------------------------------------------------------------------

// A file the schema takes: its header, then the invoices of one side.
QByteArray fileOf(const std::vector<QByteArray>& aInvoices, const char* aSide)
{
    // The data type in the header goes with the side: S for sales, P for purchases.
    const QByteArray type = qstrcmp(aSide, "SalesInvoices") == 0 ? "S" : "P";
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><iSAFFile xmlns=\"http://www.vmi.lt/cms/imas/isaf\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Header><FileDescription><FileVersion>"
                     "iSAF1.2</FileVersion><FileDateCreated>2024-04-02T10:11:12</FileDateCreated><DataType>" + type
                     + "</DataType><SoftwareCompanyName>UAB Programa</SoftwareCompanyName><SoftwareName>Vexador"
                       "</SoftwareName><SoftwareVersion>1</SoftwareVersion><RegistrationNumber>123456789"
                       "</RegistrationNumber><NumberOfParts>1</NumberOfParts><PartNumber>MES2401111234</PartNumber>"
                       "<SelectionCriteria><SelectionStartDate>2024-01-01</SelectionStartDate><SelectionEndDate>"
                       "2024-01-31</SelectionEndDate></SelectionCriteria></FileDescription></Header><SourceDocuments><"
                     + QByteArray(aSide) + ">";
    for (const QByteArray& i : aInvoices)
        xml += i;
    return xml + "</" + QByteArray(aSide) + "></SourceDocuments></iSAFFile>";
}

// Its second total at 9 % of group PVM2 unless given; an empty group is nil.
QByteArray saleXml(const char* aNumber, const char* aId, const char* aRegister, const QByteArray& aSecondGroup = "PVM2",
                   const QByteArray& aSecondRate = "9")
{
    // With the defaults the invoice comes to 100 + 21 + 10 + 0.90 = 131.90. The second VAT is the
    // rate times 0.1, being on a value of 10, and the rate must be a whole number because it is
    // read with toInt. The name is made from the id, so PIRK is found by its registration number
    // and not by its name.
    return QByteArray("<Invoice><InvoiceNo>") + aNumber + "</InvoiceNo><CustomerInfo><CustomerID>" + aId
           + "</CustomerID><VATRegistrationNumber>ND</VATRegistrationNumber><RegistrationNumber>" + aRegister
           + "</RegistrationNumber><Country>LT</Country><Name>UAB " + aId
           + "</Name></CustomerInfo><InvoiceDate>2024-01-10</InvoiceDate><InvoiceType>SF</InvoiceType>"
             "<SpecialTaxation></SpecialTaxation><References></References><VATPointDate xsi:nil=\"true\"/><DocumentTotals>"
             "<DocumentTotal><TaxableValue>100.00</TaxableValue><TaxCode>PVM1</TaxCode><TaxPercentage>21</TaxPercentage>"
             "<Amount>21.00</Amount><VATPointDate2 xsi:nil=\"true\"/></DocumentTotal><DocumentTotal><TaxableValue>10.00"
             "</TaxableValue>" + (aSecondGroup.isEmpty() ? QByteArray("<TaxCode xsi:nil=\"true\"/>") : "<TaxCode>" + aSecondGroup + "</TaxCode>")
           + "<TaxPercentage>" + aSecondRate + "</TaxPercentage><Amount>"
           + QByteArray::number(aSecondRate.toInt() * 0.1, 'f', 2) + "</Amount><VATPointDate2 "
             "xsi:nil=\"true\"/></DocumentTotal></DocumentTotals></Invoice>";
}

TEST_F(iSafImportTest, BothDialogsAreRegisteredForTheirActions)
{
    for (const char* name : {"TiSAF2InvoiceForm", "TiSAF2PurchaseForm"}) {
        SCOPED_TRACE(name);
        // The dialog is looked up by name, as an action would name it; one not registered gives a
        // null pointer.
        const TDialogRegistration* r = RegisteredDialog(QString::fromLatin1(name));
        ASSERT_NE(r, nullptr);
        // The dialog has main as parent but is deleted here first, and Qt then takes it off the
        // parent's list, so it is not deleted twice.
        std::unique_ptr<QWidget> made(r->create(&main, TActionEntry{}));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), QString::fromLatin1(name));
    }
}

TEST_F(iSafImportTest, ExecuteAsksForNumbersStoredAndSaysWhatItDid)
{
    // The file's first number is already in the books, which is what brings up the question.
    addSale("S-1", "PIRK", 20240305, "S21", money(21), money(121));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("a.xml"));
    {
        // The block closes the file at its end, so its content is on disk before the dialog reads
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fileOf({saleXml("S-1", "PIRK", "300000001"), saleXml("S-2", "PIRK", "300000001")}, "SalesInvoices"));
    }
    // Before any file: nothing imported, each dialog's text.
    {
        auto f = openOn<TiSAF2InvoiceForm>({});
        f->ExecuteButton()->click();
        EXPECT_EQ(f->StatusText(), QStringLiteral("Išrašytos sąskaitos neperkeltos iš i.SAF"));
        auto p = openOn<TiSAF2PurchaseForm>({});
        p->ExecuteButton()->click();
        EXPECT_EQ(p->StatusText(), QStringLiteral("Nei viena gauta sąskaita neperkelta iš i.SAF"));
    }
    auto f = openOn<TiSAF2InvoiceForm>(path);
    ASSERT_TRUE(f->ExecuteButton()->isEnabled());
    // The answer is queued before the click, because the question comes up while click() is still
    // running.
    boxes.queueAnswer(vx::mrNo);
    f->ExecuteButton()->click();
    EXPECT_EQ(boxes.texts().at(0), QStringLiteral("Sąskaita S-1 jau yra -> praleisti ir tęsti?"));
    // Answering No ends the run with the error for a number already there, shown as the status.
    // S-1 comes first in the file, so S-2 has not been written.
    EXPECT_EQ(f->StatusText(), EVexadorException(1094, QStringLiteral("Sąskaita S-1"), QString()).message());
    EXPECT_EQ(records(dbINVC).size(), 1u);
    // After a refused run the dialog must be usable again, or the second attempt below could not
    // be made.
    EXPECT_TRUE(f->ExecuteButton()->isEnabled());
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    boxes.clear();
    // Yes passes over S-1 and goes on, so just S-2 is counted: one invoice imported.
    boxes.queueAnswer(vx::mrYes);
    f->ExecuteButton()->click();
    EXPECT_EQ(f->StatusText(), QStringLiteral("1 išrašytų sąskaitų sėkmingai perkelta iš i.SAF"));
    // The second total is of group PVM2, whose code is S9, and a sale's header takes its last
    // line's code.
    EXPECT_EQ(sale("S-2").Tax.Code.raw(), "S9");
    EXPECT_EQ(saleLines("S-2").size(), 2u);
    // The own company typed in the dialog must be a card.
    f->elCustomerCode->setText(QStringLiteral("NERA"));
    f->ExecuteButton()->click();
    EXPECT_EQ(f->StatusText(), EVexadorException(1052, QStringLiteral("Pardavėjas \"NERA"), QString()).message());
}

TEST_F(iSafImportTest, ThePurchaseDialogAsksForItsNumbersAndCountsItsPurchases)
{
    addPurchase("P-1", "TIEK", 20240310, "S21", money(42), money(242));
    const QByteArray supplier = "<SupplierInfo><SupplierID>TIEK</SupplierID><VATRegistrationNumber>ND"
                                "</VATRegistrationNumber><RegistrationNumber>400000001</RegistrationNumber><Country>LT"
                                "</Country><Name>UAB Tiekėjas</Name></SupplierInfo>";
    // A purchase the schema accepts, with RegistrationAccountDate, which the sales invoices here
    // do not have. The supplier is the same throughout and has a card, so no new card comes into
    // it.
    const auto purchaseXml = [&](const char* aNumber) {
        return QByteArray("<Invoice><InvoiceNo>") + aNumber + "</InvoiceNo>" + supplier
               + "<InvoiceDate>2024-01-10</InvoiceDate><InvoiceType>SF</InvoiceType><SpecialTaxation></SpecialTaxation>"
                 "<References></References><VATPointDate xsi:nil=\"true\"/><RegistrationAccountDate>2024-01-10"
                 "</RegistrationAccountDate><DocumentTotals><DocumentTotal>"
                 "<TaxableValue>100.00</TaxableValue><TaxCode>PVM1</TaxCode><TaxPercentage>21</TaxPercentage>"
                 "<Amount>21.00</Amount></DocumentTotal></DocumentTotals></Invoice>";
    };
    const QString path = QDir(dir.path()).filePath(QStringLiteral("p.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fileOf({purchaseXml("P-1"), purchaseXml("P-2")}, "PurchaseInvoices"));
    }
    auto f = openOn<TiSAF2PurchaseForm>(path);
    ASSERT_TRUE(f->ExecuteButton()->isEnabled());
    // Yes to skipping P-1 leaves P-2 as the one purchase counted, for 100 + 21 = 121.
    boxes.queueAnswer(vx::mrYes);
    f->ExecuteButton()->click();
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_EQ(boxes.texts().at(0), QStringLiteral("Įsigijimo sąskaita P-1 jau yra -> praleisti ir tęsti?"));
    EXPECT_EQ(f->StatusText(), QStringLiteral("1 gautų sąskaitų sėkmingai perkelta iš i.SAF"));
    EXPECT_EQ(bought("P-2").Amount, money(121));
    EXPECT_EQ(bought("P-2").SoldTo.Code.raw(), "MES");
    boxes.clear();
    boxes.queueAnswer(vx::mrNo);
    // On the same file again, No to the question about P-1 ends the run; the two purchases are the
    // one stored at first and the one from the run before.
    f->ExecuteButton()->click();
    EXPECT_EQ(f->StatusText(), EVexadorException(1094, QStringLiteral("Įsigijimo sąskaita P-1"), QString()).message());
    EXPECT_EQ(records(dbPCHD).size(), 2u);
}

// The result line names the invoices whose rate no tax code has: all of them readable on the
// window, a few shown of many with the whole list in the hint.
TEST_F(iSafImportTest, TheNoTaxCodeResultIsReadableWithManyInvoices)
{
    // A wrapped label is judged by the height its text needs at the given width, an unwrapped one
    // by the width of its single line. Either way text cut off by the label counts as not shown.
    const auto wholeTextShown = [](const QLabel& aLabel) {
        const QRect inside = aLabel.contentsRect();
        if (aLabel.wordWrap())
            return aLabel.heightForWidth(inside.width()) <= inside.height();
        return aLabel.fontMetrics().horizontalAdvance(aLabel.text()) <= inside.width();
    };
    // Three reports are shown in full; of six or forty the first five are. The prefix gives each
    // case its own numbers and file name, since the invoices of earlier cases stay stored.
    const struct {
        const char* prefix;
        int invoices;
        bool shortened;
    } cases[] = {{"A", 3, false}, {"B", 6, true}, {"C", 40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        std::vector<QByteArray> invoices;
        QStringList lines;
        for (int i = 1; i <= c.invoices; ++i) {
            const QByteArray number = QByteArray(c.prefix) + "-" + QByteArray::number(i);
            // The second total has no group and a rate of 5 %, which no tax code here has. Each
            // invoice thus gives exactly one line to the report.
            invoices.push_back(saleXml(number.constData(), "PIRK", "300000001", "", "5"));
            lines << QStringLiteral("Sąskaita %1: 5 %").arg(QString::fromLatin1(number));
        }
        const QString path = QDir(dir.path()).filePath(QStringLiteral("%1.xml").arg(QLatin1String(c.prefix)));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(fileOf(invoices, "SalesInvoices"));
        }
        auto f = openOn<TiSAF2InvoiceForm>(path);
        f->show();
        ASSERT_TRUE(f->ExecuteButton()->isEnabled());
        f->ExecuteButton()->click();
        // Lets the window lay itself out with the new status text; measured before that, the label
        // would still have its old size.
        QCoreApplication::processEvents();
        const QString whole = QStringLiteral("%1 išrašytų sąskaitų sėkmingai perkelta iš i.SAF Įmonėje nėra PVM kodo su "
                                             "tarifu: %2.")
                                  .arg(c.invoices)
                                  .arg(lines.join(QStringLiteral("; ")));
        const QString shown = f->StatusText();
        // The hint holds the full text in every case, also when the label itself is long enough
        // for it.
        EXPECT_EQ(f->lStatus->toolTip(), whole);
        if (c.shortened) {
            // lines[5] is the sixth report. The shown text must match the whole one right up to
            // it, so five are given, and then it ends with the total number.
            EXPECT_TRUE(shown.startsWith(whole.left(whole.indexOf(lines[5])))) << qPrintable(shown);
            EXPECT_TRUE(shown.endsWith(QStringLiteral("; … (iš viso %1).").arg(c.invoices))) << qPrintable(shown);
            EXPECT_FALSE(shown.contains(lines[5]));
        } else {
            EXPECT_EQ(shown, whole);
        }
        EXPECT_TRUE(f->rect().contains(f->lStatus->geometry())) << "on the window";
        EXPECT_TRUE(wholeTextShown(*f->lStatus)) << qPrintable(shown);
    }
}

TEST_F(iSafImportTest, ExecuteChecksTheFileAgainstTheSchemaBeforeItWritesAnything)
{
    // The date element is taken out, so the checker meets InvoiceType where it expects
    // InvoiceDate. S-8 before it is valid, and must not be written either.
    QByteArray undated = saleXml("S-9", "PIRK", "300000001");
    undated.replace("<InvoiceDate>2024-01-10</InvoiceDate>", "");
    const QString path = QDir(dir.path()).filePath(QStringLiteral("a.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fileOf({saleXml("S-8", "PIRK", "300000001"), undated}, "SalesInvoices"));
    }
    openOn<TiSAF2InvoiceForm>({});  // the files a first opening makes are no write of the run
    const std::string books = vxtest::storeDump(CompanyFolder.toStdString());
    auto f = openOn<TiSAF2InvoiceForm>(path);
    ASSERT_TRUE(f->ExecuteButton()->isEnabled());
    f->ExecuteButton()->click();
    const QString shown = f->StatusText();
    // The line is 1 because fileOf writes the file without line breaks; the invoice's number is
    // what leads the user to the place.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("XML interpretatoriaus klaida:\r\na.xml (eilutė 1): sąskaita „S-9“: "
                                                "elementas „InvoiceType“: čia neturi būti; laukta „InvoiceDate“.")))
        << qPrintable(shown);
    EXPECT_EQ(vxtest::storeDump(CompanyFolder.toStdString()), books);
}

// The check goes beside the window (its work held there until a stop is asked): a close then
// ends Execute before anything is written, the file read stays the dialog's document, and the
// dialog closes once the run has given everything back.
TEST_F(iSafImportTest, ACloseDuringTheSchemaCheckEndsExecuteBeforeAnyWrite)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("a.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fileOf({saleXml("S-8", "PIRK", "300000001"), saleXml("S-9", "PIRK", "300000001")}, "SalesInvoices"));
    }
    openOn<TiSAF2InvoiceForm>({});  // the files a first opening makes are no write of the run
    const std::string books = vxtest::storeDump(CompanyFolder.toStdString());
    auto f = openOn<TiSAF2InvoiceForm>(path);
    f->show();
    ASSERT_TRUE(f->ExecuteButton()->isEnabled());
    // Turns null if the dialog deletes itself, which it may do on closing. The unique_ptr would
    // not notice.
    QPointer<TiSAF2InvoiceForm> alive(f.get());
    QString statusWhileHeld;
    bool boxOffWhileHeld = false, closed = false;
    {
        // Keeps the schema check waiting until a stop is asked for, so the close surely falls
        // during the check however fast the machine is.
        vx::holdBesideWorkUntilStopped(true);
        // Releases the hold when the block is left in any way, so that later tests are not held
        // up.
        const auto released = qScopeGuard([] { vx::holdBesideWorkUntilStopped(false); });
        // A timer of interval 0 fires whenever the event loop is free. It is how the test acts
        // while click() below has not yet returned: the dialog runs events during the check.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Acts once, and just when the work is really being held. The status and the state of
            // the box are noted before close(), as they show the run under way.
            if (!closed && vx::besideWorkIsHeld() && alive) {
                closed = true;
                statusWhileHeld = alive->StatusText();
                boxOffWhileHeld = !alive->GroupBox1->isEnabled();
                alive->close();
            }
        });
        watch.start();
        // Returns after the run has ended, which here means after the watch has closed the dialog
        // and the check has been stopped.
        f->ExecuteButton()->click();
    }
    EXPECT_TRUE(closed) << "the check went beside the window";
    EXPECT_EQ(statusWhileHeld, QStringLiteral("Išrašytos sąskaitos keliamos iš i.SAF"));
    EXPECT_TRUE(boxOffWhileHeld);
    ASSERT_TRUE(alive);
    EXPECT_EQ(f->StatusText(), QStringLiteral("Importas nutrauktas: nieko neįrašyta."));
    // Ending the run does not throw away the file already read.
    ASSERT_NE(f->Document(), nullptr);
    EXPECT_EQ(f->Document()->Sales.size(), 2u);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('\n')));
    EXPECT_EQ(vxtest::storeDump(CompanyFolder.toStdString()), books);
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are asked for by name, since the plain call before it does not deliver
    // them here, outside an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!alive || !alive->isVisible()) << "the dialog closed after the run";
    // If the dialog has deleted itself, the unique_ptr must let go of it, or it would be deleted a
    // second time.
    if (!alive)
        (void)f.release();  // it deleted itself
}

TEST_F(iSafImportTest, EachInvoiceIsWholeOrAbsentUnderAFailingWrite)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("a.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // F-2's buyer has neither a card nor a registration number, so its writes include a new
        // card under the code NAUJAS. That makes its share of the inserts one larger than the
        // others'.
        f.write(fileOf({saleXml("F-1", "PIRK", "300000001"), saleXml("F-2", "NAUJAS", "ND"),
                        saleXml("F-3", "PIRK", "300000001")},
                       "SalesInvoices"));
    }
    openOn<TiSAF2InvoiceForm>({});  // the files a first opening makes are no write of the run
    // Kept to put the cards back before each trial, as a run that gets far enough adds one.
    const auto cards = records(dbCUST);
    // The run under way and its kind: a failed insert is of the invoice whose writes it falls
    // among (F-1 a header and two lines, F-2 its new card too, F-3 as F-1), and the invoices
    // before that one stay, as a transaction of each invoice would keep them.
    int trial = 0;
    bool inserts = true;
    // The inserts done before each invoice: F-1 makes 3, F-2 makes 4 and F-3 makes 3, which adds
    // up to 3, 7 and 10. The table must be changed along with the invoices in the file.
    const int insertsBefore[] = {0, 3, 7, 10};
    // The run is repeated with the first insert failing, then the second and so on until one goes
    // through, and then likewise for the commits. The first lambda runs the import and says
    // whether it succeeded, and the second checks the books after a failure.
    const int failures = vxtest::faultLoop(
        {"insert", "commit"},
        [&] {
            auto f = openOn<TiSAF2InvoiceForm>(path);
            f->rzrbNo->click();  // buyers by their codes, not as anonymous ones
            f->ExecuteButton()->click();
            return f->StatusText() == QStringLiteral("3 išrašytų sąskaitų sėkmingai perkelta iš i.SAF");
        },
        [&] {
            const auto headers = all<invoice_header_record_type>(dbINVC);
            // Set at the first invoice not stored; one stored after that would mean the import
            // went on past a failure.
            bool gap = false;
            for (const char* number : {"F-1", "F-2", "F-3"}) {
                SCOPED_TRACE(number);
                bool stored = false;
                for (const auto& h : headers)
                    stored = stored || h.InvCode.raw() == number;
                const auto lines = saleLines(number);
                if (!stored) {
                    EXPECT_TRUE(lines.empty());
                    gap = true;
                    continue;
                }
                EXPECT_FALSE(gap) << "an invoice after a failed one";
                EXPECT_EQ(lines.size(), 2u);
                // 100 + 21 + 10 + 0.90, the whole invoice and not a part of it.
                EXPECT_EQ(sale(number).Amount, money(131.9));
            }
            // The new card is there exactly when its invoice is.
            bool second = false;
            for (const auto& h : headers)
                second = second || h.InvCode.raw() == "F-2";
            EXPECT_EQ(card("NAUJAS").has_value(), second);
            EXPECT_EQ(records(dbCUST).size(), cards.size() + (second ? 1 : 0));
            if (inserts) {
                std::size_t before = 0;
                // Finds the invoice the failed insert belongs to. For trial 5 the entry 3 is below
                // 5 and 7 is not, so one invoice comes before it; for trial 3 the entry 3 is not
                // below 3, so none does. With ten inserts at most the search stops at the last
                // entry.
                while (insertsBefore[before + 1] < trial)
                    ++before;
                EXPECT_EQ(headers.size(), before) << "insert " << trial << " failed";
            }
        },
        {.Prepare =
             [&] {
                 // Counts the trials of the present kind, so while inserts are failing it equals
                 // the number of the insert that fails.
                 ++trial;
                 for (db_type db : {dbINVC, dbINLN, dbCUST})
                     clearFile(db);
                 for (const QByteArray& c : cards)
                     insertRecord(dbCUST, c.constData());
                 boxes.clear();
             },
         .Completed =
             [&] {
                 EXPECT_EQ(records(dbINVC).size(), 3u);
                 // The inserts have been gone through and the failing commits come next, for which
                 // the table of inserts has no meaning.
                 inserts = false;
                 trial = 0;
             }});
    // Every write failed once: the card, three headers and six lines, and the commit of the
    // three invoices' one transaction.
    EXPECT_EQ(failures, 11);
    // A card the record manager refuses is named in the message.
    {
        // The first insert of this run is the new partner's card, so the failure falls on the card
        // and not on the invoice's header.
        vxtest::BtrieveFault fault("insert:1:ioerr");
        clearFile(dbINVC);
        clearFile(dbINLN);
        boxes.clear();
        try {
            sales({invoice("C-1", party("NAUJAS2", "UAB Naujas", "ND"), {})});
            ADD_FAILURE() << "imported";
        } catch (const EiSafImportError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("\"NAUJAS2\" "))) << qPrintable(e.message());
        }
    }
    EXPECT_FALSE(card("NAUJAS2"));
}

// The second invoice fails, and so does writing the first again in a new transaction: the
// message says that the first was not kept either, and nothing of either stays.
TEST_F(iSafImportTest, AFailedRewriteOfTheGroupIsToldWithTheFailureBeforeIt)
{
    // Each invoice has one line and a buyer with a card, so it makes exactly two inserts and the
    // failing one can be counted.
    iSafFileContent c;
    for (const char* number : {"R-1", "R-2", "R-3"})
        c.Sales.push_back(invoice(number, party("PIRK", "UAB Pirkėjas", "300000001"), {total(10, "", "", 0)}));
    iSafImportHooks hooks;
    // The transaction is undone if the scope is left without Commit. A failure in aWrites passes
    // through as an exception and skips the Commit, which is how the group's earlier invoices are
    // lost and need writing again.
    hooks.Atomically = [&](const std::function<void()>& aWrites) {
        vx::TransactionScope transaction(file(dbINVC));
        aWrites();
        transaction.Commit();
    };
    const iSafImportFiles files = salesFiles();
    QString told;
    {
        // Each invoice writes a header and its line: the second's header is the third insert.
        vxtest::BtrieveFault fault("insert:3:ioerr:always");
        try {
            // The third insert fails and so do those after it. R-1 was written in the lost
            // transaction, and its second writing fails too, so the import has two failures to
            // tell of.
            importISafSales(c, files, QStringLiteral("MES"), false, hooks);
            ADD_FAILURE() << "the import went through";
        } catch (const vx::Error& e) {
            told = e.message();
        }
    }
    EXPECT_TRUE(told.contains(QStringLiteral("Prieš ją įkeltos sąskaitos nuo „R-1“ iki „R-1“ neišsaugotos")))
        << qPrintable(told);
    // The first failure's own words come first, the second's after them.
    EXPECT_TRUE(told.startsWith(QStringLiteral("Nepavyko perskaityti arba įrašyti failo"))) << qPrintable(told);
    // The disk error appears once for R-2 and once for the rewriting of R-1.
    EXPECT_EQ(told.count(QStringLiteral("(disko ar tinklo klaida)")), 2) << qPrintable(told);
    EXPECT_TRUE(all<invoice_header_record_type>(dbINVC).empty());
    EXPECT_TRUE(all<invoice_detail_record_type>(dbINLN).empty());
}

// A file longer than one transaction's group of invoices: a failure in an invoice of a later
// group keeps every invoice before it, those of its own group written again; the question for
// a stored number and the steps come while no transaction holds the store, and the steps go
// through every invoice once.
TEST_F(iSafImportTest, AFailureFarIntoALongFileKeepsEveryInvoiceBeforeIt)
{
    // Half a group more than one, the failure a third into the second.
    constexpr int kInvoices = int(kISafImportGroup + kISafImportGroup / 2);
    // With the group taken as 1, this is at one and a third: past the first group, which is
    // committed by then, and some way into the second, whose earlier invoices have to be written
    // again.
    constexpr int kFailed = int(kISafImportGroup + kISafImportGroup / 3);
    std::vector<iSafReadInvoice> invoices;
    for (int i = 1; i <= kInvoices; ++i)
        invoices.push_back(invoice(qPrintable(QStringLiteral("L-%1").arg(i)), party("PIRK", "UAB Pirkėjas", "300000001"),
                                   {total(10, "", "", 0)}));
    iSafFileContent c;
    c.Sales = invoices;
    // outside counts the hook calls that found no transaction open; steps adds up the invoices
    // reported and questions the numbers asked about.
    int transactions = 0, outside = 0, steps = 0, questions = 0;
    // Whether a transaction of the run is open: a second one could not begin.
    const auto noneOpen = [this] {
        // Tries to begin a transaction of its own: while the run has one open this throws. If it
        // succeeds, the probe is aborted at once, or it would stand in the way of the run's next
        // transaction.
        try {
            file(dbINVC).BeginTransaction();
        } catch (const EBtrieveException&) {
            return false;
        }
        file(dbINVC).AbortTransaction();
        return true;
    };
    iSafImportHooks hooks;
    hooks.Atomically = [&](const std::function<void()>& aWrites) {
        ++transactions;
        vx::TransactionScope transaction(file(dbINVC));
        aWrites();
        transaction.Commit();
    };
    // A step may report several invoices at a time, so their numbers are added up and not the
    // calls.
    hooks.Step = [&](int aInvoices) {
        steps += aInvoices;
        outside += noneOpen();
    };
    hooks.SkipExisting = [&](const QString&) {
        ++questions;
        outside += noneOpen();
        return true;
    };
    const iSafImportFiles files = salesFiles();  // opened (made) before the count of inserts starts
    {
        // Each invoice writes a header and its line: the failed one's header is the 2 × (n - 1) + 1st insert.
        vxtest::BtrieveFault fault(("insert:" + std::to_string(2 * kFailed - 1) + ":ioerr").c_str());
        // The fault strikes once, so writing the group's earlier invoices again succeeds and the
        // original error comes out. For the second invoice the count would be 2 × 2 - 1 = 3, the
        // third insert.
        EXPECT_THROW(importISafSales(c, files, QStringLiteral("MES"), false, hooks), EBtrieveException);
    }
    std::map<QByteArray, int64_t> amounts;
    for (const auto& h : all<invoice_header_record_type>(dbINVC))
        amounts[h.InvCode.raw()] = h.Amount;
    std::map<QByteArray, int> lines;
    for (const auto& l : all<invoice_detail_record_type>(dbINLN))
        ++lines[l.InvCode.raw()];
    // The invoices before the failed one are there, those of the committed group and those of its
    // own group alike, and the failed one is not.
    ASSERT_EQ(amounts.size(), std::size_t(kFailed - 1));
    EXPECT_EQ(lines.size(), std::size_t(kFailed - 1));
    for (int i = 1; i < kFailed; ++i) {
        const QByteArray number = QStringLiteral("L-%1").arg(i).toLatin1();
        // Exactly one line each: the rewriting must not have left a line twice.
        EXPECT_EQ(lines[number], 1) << number.constData();
        EXPECT_EQ(amounts[number], money(10)) << number.constData();
    }
    EXPECT_GE(transactions, 2) << "one transaction took the whole file";
    EXPECT_LT(transactions, kInvoices / 10) << "about a transaction per invoice";
    // Run again: the stored ones are passed over, each on its question, the rest written.
    transactions = outside = steps = 0;
    // The run goes on where the first stopped: the kFailed - 1 stored invoices are passed over and
    // not counted.
    EXPECT_EQ(importISafSales(c, files, QStringLiteral("MES"), false, hooks), kInvoices - (kFailed - 1));
    // Not set back before the second run, as the first had nothing stored to ask about; the sum is
    // the second run's alone.
    EXPECT_EQ(questions, kFailed - 1);
    // Skipped and written invoices both count as steps, so a progress display would reach the end.
    EXPECT_EQ(steps, kInvoices);
    // More than the questions alone could give, so at least one step too was reported with no
    // transaction open.
    EXPECT_GT(outside, questions);
    EXPECT_EQ(records(dbINVC).size(), std::size_t(kInvoices));
    EXPECT_EQ(records(dbINLN).size(), std::size_t(kInvoices));
}

}  // namespace
