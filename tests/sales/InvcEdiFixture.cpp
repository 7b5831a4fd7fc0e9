/*
 * Sets up a small company for tests that send invoices as EDI files, and checks what the sending
 * leaves in the output folder. The constructor stores the customers and a tax code; a test adds
 * products and invoices, hands the tables over through files() and runs an export form. The
 * results are then compared with golden XML, searched by element path, or checked to be absent
 * when the form must refuse. Tables and output folder are shared by all steps of a test, so
 * earlier rows and files stay visible unless cleared.
 */
#include "InvcEdiFixture.h"

#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "sales/InvcEdi.h"
#include "support/ProductFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QToolButton>

namespace vxtest {

namespace {

// Canonical XML evens out differences such as attribute order and quoting, so only real
// differences in content fail a comparison. If xmllint can't start, runs over 30 seconds or
// rejects the file, the failure is recorded and an empty result returned; two empty results would
// compare equal, but the test has failed by then.
QByteArray canonical(const QString& aFile)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--c14n"), aFile});
    if (!lint.waitForFinished(30000) || lint.exitCode() != 0) {
        ADD_FAILURE() << "xmllint --c14n failed on " << aFile.toStdString() << ": "
                      << lint.readAllStandardError().toStdString();
        return {};
    }
    return lint.readAllStandardOutput();
}

}  // namespace

// SalePriceDecimals is a global, so its value is saved before the body sets 2, and the destructor
// puts it back for the tests that follow.
EdiExport::EdiExport() : savedDecimals_(SalePriceDecimals)
{
    SalePriceDecimals = 2;
    for (db_type db : {dbINVC, dbINLN, dbWDED, dbPDHD, dbCUST})
        file(db);
    // The blanks around the VAT code are part of the test data, so don't tidy them away.
    addCustomer({.Code = "SAVAS", .Name = "UAB Pardavėjas", .Iln = "4770000000011", .Register = "LT-123456789",
                 .VatCode = " LT100001 ", .Address = {"Gedimino pr. 1", "Vilnius", ""}, .City = "Vilnius",
                 .PostCode = "LT-01103", .Country = "LT"});
    // The quotes and the ampersand in the name are characters that XML output has to escape.
    addCustomer({.Code = "PIRK", .Name = "UAB \"Pirkėjas\" & Co", .Iln = "4770000000028", .Register = "302 345 678",
                 .VatCode = "LT200002", .Address = {"Laisvės al. 5", "Kaunas", ""}, .City = "Kaunas",
                 .PostCode = "LT-44001"});
    addCustomer({.Code = "PARD", .Name = "Parduotuvė Nr. 7", .Iln = "4770000000035",
                 .Address = {"Savanorių pr. 7", "Kaunas", ""}});
    addTaxCode("PVM21", "PVM1");
}

EdiExport::~EdiExport() { SalePriceDecimals = savedDecimals_; }

void EdiExport::addCustomer(const EdiCustomer& aSpec)
{
    customer_record_type c{};
    c.Code.setRaw(aSpec.Code);
    c.Name.setText(QString::fromUtf8(aSpec.Name));
    c._Register.setRaw(aSpec.Register);
    c.newVATRegisterCode.setRaw(aSpec.VatCode);
    for (int i = 0; i < 3; ++i)
        c.Location.Address[i].setText(QString::fromUtf8(aSpec.Address[i]));
    c.Location.Country.setRaw(aSpec.Country);
    c.City.setText(QString::fromUtf8(aSpec.City));
    c.PostCode.setText(QString::fromUtf8(aSpec.PostCode));
    // An empty Iln leaves the code zeroed by the initialiser above. The pointers in the spec are
    // dereferenced, so they must not be null.
    if (*aSpec.Iln) {
        int32_t error = 0;
        String2ILN(QString::fromLatin1(aSpec.Iln), error, c.ILNcode);
        EXPECT_EQ(error, 0) << aSpec.Iln;
    }
    insert(dbCUST, c);
}

void EdiExport::addProduct(const char* aProdCode, const char* aBarCode, const char* aViadaCode)
{
    // Account "2010" and store "S" must match what addInvoice writes on a line, or the line will
    // not point to this card.
    product_header_record_type p = productCard("2010", aProdCode, "S");
    p.BarCode.setRaw(aBarCode);
    p.ViadaCode.setRaw(aViadaCode);
    insert(dbPDHD, p);
}

// No rate is stored, since the tests give the tax amounts of invoices themselves.
void EdiExport::addTaxCode(const char* aCode, const char* aGroup)
{
    deduction_record_type d{};
    d.Code.setRaw(aCode);
    d.GroupCode.setRaw(aGroup);
    d.Mode = 'P';
    insert(dbWDED, d);
}

// Stores the figures as given and computes none, so the caller must keep the header's totals in
// step with the lines.
void EdiExport::addInvoice(const EdiInvoice& aSpec, const std::vector<EdiLine>& aLines)
{
    invoice_header_record_type h{};
    h.InvCode.setRaw(aSpec.Code);
    h.Date = aSpec.Date;
    h.Status = aSpec.Status;
    h.InvType = 'P';
    h.Customer.Code.setRaw(aSpec.Seller);
    h.Payee.Code.setRaw(aSpec.Buyer);
    h.ediSoftDeliveryCode.setRaw(aSpec.Delivery);
    h.ediSoftOrderNo.setText(QString::fromUtf8(aSpec.OrderNo));  // as the invoice dialog stores it
    h.ediSoftOrderDate = aSpec.OrderDate;
    h.DueDays = aSpec.DueDays;
    h.Tax.Code.setRaw(aSpec.TaxCode);
    h.Tax.Mode = 'P';
    h.Tax.Amnt = aSpec.Tax;
    h.Amount = aSpec.Amount;
    h.DiscAmnt = aSpec.DiscAmnt;
    h.Currency.setRaw("EUR");
    uint16_t no = 0;
    for (const EdiLine& r : aLines) {
        invoice_detail_record_type l{};
        l.InvCode = h.InvCode;
        // Lines are numbered from 0 in the order given.
        l.LineNo = no++;
        // Without a product code the account and store stay blank too, which makes a line known
        // only by its name.
        if (*r.ProdCode) {
            l.Item.CtrlAcct.setRaw("2010");
            l.Item.ProdCode.setRaw(r.ProdCode);
            l.Item.Store.setRaw("S");
        }
        l.Item.Name.setText(QString::fromUtf8(r.Name));
        l.Item.Measure.setText(QString::fromUtf8(r.Measure));
        l.Item.Decimal = r.Decimal;
        l.Item.Units = r.Units;
        l.UnitSale.Price = r.Price;
        l.UnitSale.DiscAmnt = r.Discount;
        l.UnitSale.Tax.Code.setRaw(r.TaxCode);
        l.UnitSale.Tax.Mode = r.TaxMode;
        l.UnitSale.Tax.Amnt = r.Tax;
        insert(dbINLN, l);
    }
    insert(dbINVC, h);
}

// One line has a product card and one has only a name. In cents the lines make 2 x 1000 + 500 =
// 2500 and the VAT 2 x 210 + 105 = 525, which gives the header's 5.25 and 30.25.
void EdiExport::addMixedInvoice()
{
    addProduct("P1", "4770123456789", "V100");
    addInvoice({.Code = "A1", .OrderNo = "UZS-7", .OrderDate = 20240301, .Tax = money(5.25), .Amount = money(30.25)},
               {{"P1", 2, 1000, 210, 'P', "PVM21", "vnt.", 0, "Obuoliai"},
                {"", 1, 500, 105, 'P', "PVM21", "", 0, "Transportas"}});
}

vx::EdiFiles EdiExport::files()
{
    // Filled by position, so the order has to follow the members of EdiFiles.
    return {file(dbINVC), file(dbCUST), file(dbPDHD), file(dbWDED), file(dbINLN)};
}

// Hidden files are listed too, so a leftover whose name starts with a dot is noticed.
QStringList EdiExport::written() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); }

void EdiExport::expectGolden(const QString& aFile, const char* aGolden)
{
    const QString golden = QStringLiteral(VX_SALES_GOLDEN "/") + QString::fromLatin1(aGolden);
    // When the variable is set, even to nothing, the output becomes the new golden file and
    // nothing is compared. The old file is removed first because QFile::copy does not overwrite.
    if (qEnvironmentVariableIsSet("VX_UPDATE_GOLDEN")) {
        QFile::remove(golden);
        ASSERT_TRUE(QFile::copy(aFile, golden)) << golden.toStdString();
        return;
    }
    ASSERT_TRUE(QFileInfo::exists(golden)) << golden.toStdString();
    EXPECT_EQ(canonical(aFile).toStdString(), canonical(golden).toStdString()) << aGolden;
}

// Arrange must store an invoice with the code "R", as that is the one opened. Only invoices and
// their lines are cleared between cases; changes to customers, products or tax codes carry over to
// later ones.
void EdiExport::expectRefusals(const std::vector<EdiRefusal>& aCases,
                               const std::function<TInvoiceEdiForm*(const QString&)>& aOpen, TsbName aSend)
{
    for (const EdiRefusal& c : aCases) {
        SCOPED_TRACE(c.Name);
        clearFile(dbINVC);
        clearFile(dbINLN);
        c.Arrange(*this);
        TInvoiceEdiForm* f = aOpen(QStringLiteral("R"));
        try {
            f->OKClick();
            ADD_FAILURE() << "no refusal";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.Message));
        }
        EXPECT_EQ(f->StatusText(), QString::fromUtf8(c.Message));
        // A refusal must leave no file behind. The folder is not emptied between cases, so a file
        // from one case fails the later ones as well.
        EXPECT_TRUE(written().isEmpty()) << written().join(u' ').toStdString();
        EXPECT_TRUE(f->Button(aSend)->isEnabled());
    }
}

// The codes contain dots and slashes, which matter in file names. The result lists the whole
// folder, sorted so that it can be compared with a fixed list.
QStringList EdiExport::sentFileNames(const std::function<void(const QString&)>& aSend)
{
    for (const char* code : {"A.1", "A.2", "X/../Y"}) {
        addInvoice({.Code = code});
        aSend(QString::fromLatin1(code));
    }
    QStringList names = written();
    names.sort();
    return names;
}

// The path starts below the root element, and each step takes the first child of that name. A
// missing step gives a null element, whose children are null too, so the loop needs no check.
QDomElement EdiExport::elementAt(const QDomDocument& aDoc, const QString& aPath)
{
    QDomElement e = aDoc.documentElement();
    for (const QString& name : aPath.split(u'/', Qt::SkipEmptyParts))
        e = e.firstChildElement(name);
    return e;
}

QString EdiExport::textAt(const QDomDocument& aDoc, const QString& aPath)
{
    const QDomElement e = elementAt(aDoc, aPath);
    // The marker tells a missing element from one that is present but empty.
    return e.isNull() ? QStringLiteral("<none>") : e.text();
}

}  // namespace vxtest
