// The Viada export: the waybill and the VAT invoice against golden files, the lines that
// are passed over, the document kinds, the city and postal-code fallbacks, the refusals
// that write no file and the channel settings.
#include "sales/InvcViad.h"

#include "InvcEdiFixture.h"

#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "support/MessageBoxRecorder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace vxtest {
namespace {

class ViadaExport : public EdiExport {
protected:
    ~ViadaExport() override { delete form_; }

    TInvoiceViadaForm* open(const QString& aInvoice, bool aVatInvoice = false)
    {
        delete form_;
        auto* f = new TInvoiceViadaForm(&main_);
        form_ = f;
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        f->elInvoice->setText(aInvoice);
        f->elPath->setText(folder());
        f->rzrgDocTypeButtons->button(aVatInvoice ? 1 : 0)->setChecked(true);
        return f;
    }
    QString send(const QString& aInvoice, bool aVatInvoice = false)
    {
        TInvoiceViadaForm* f = open(aInvoice, aVatInvoice);
        f->OKClick();
        return f->TargetFileName();
    }
    QDomDocument document(const QString& aInvoice, const vx::ViadaOptions& aOptions = {})
    {
        vx::EdiFiles f = files();
        return vx::ViadaDocument(f, aInvoice, aOptions);
    }
    QWidget main_;
    QPointer<TInvoiceViadaForm> form_;
};

const QString kViadLine = QStringLiteral("Document/Details/Line/");
const QString kItem = kViadLine + QStringLiteral("Item/DataBySender/");

TEST_F(ViadaExport, WaybillMatchesItsGoldenFile)
{
    addMixedInvoice();
    const QString file = send(QStringLiteral("A1"));
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("INVOICE_A1.xml"));
    EXPECT_EQ(form_->StatusText(), QStringLiteral("Sąskaita perlkelta sėkmingai."));
    expectGolden(file, "viada_A1_waybill.xml");
}

TEST_F(ViadaExport, ReturnedVatInvoiceMatchesItsGoldenFile)
{
    addProduct("P1", "4770123456789", "V100");
    addInvoice({.Code = "G5", .Status = 'G', .Tax = money(-4.2), .Amount = money(-24.2)},
               {{"P1", 2, -1000, -210, 'P', "PVM21", "kg."}});
    QSettings store(QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
    store.setValue(QStringLiteral("InvoiceViadaForm/Namespace"), QStringLiteral("urn:x-edi:edidoc"));
    store.setValue(QStringLiteral("InvoiceViadaForm/SenderMail"), QStringLiteral("pard@edi.lt"));
    store.setValue(QStringLiteral("InvoiceViadaForm/ReceiverMail"), QStringLiteral("viada@edi.lt"));
    const QString file = send(QStringLiteral("G5"), true);
    store.remove(QStringLiteral("InvoiceViadaForm/Namespace"));
    store.remove(QStringLiteral("InvoiceViadaForm/SenderMail"));
    store.remove(QStringLiteral("InvoiceViadaForm/ReceiverMail"));
    expectGolden(file, "viada_G5_returned.xml");
}

TEST_F(ViadaExport, LineValuesAreTheSameInBothTaxModes)
{
    addProduct("P1", "4770123456789", "V100");
    addInvoice({.Code = "P"}, {{"P1", 2, 1000, 210, 'P'}});
    addInvoice({.Code = "T"}, {{"P1", 2, 1210, 210, 'T'}});
    for (const char* code : {"P", "T"}) {
        SCOPED_TRACE(code);
        const QDomDocument doc = document(QString::fromLatin1(code));
        EXPECT_EQ(textAt(doc, kItem + "InvoiceQty"), "2.000");
        EXPECT_EQ(textAt(doc, kItem + "NetPrice"), "10.0000");
        EXPECT_EQ(textAt(doc, kItem + "VATAmount"), "4.2000");
        EXPECT_EQ(textAt(doc, kItem + "NetAmount"), "20.0000");
        EXPECT_EQ(textAt(doc, kItem + "NetDiscountedAmount"), "20.0000");
        EXPECT_EQ(textAt(doc, kItem + "GrossAmount"), "24.2000");
        EXPECT_EQ(textAt(doc, kItem + "VAT"), "21");
        EXPECT_EQ(textAt(doc, kItem + "Unit"), "VNT");
        EXPECT_EQ(textAt(doc, kItem + "Code"), "V100");
        EXPECT_EQ(textAt(doc, "Document/Header/Date"), "2024-03-05T00:00:00");
        EXPECT_EQ(textAt(doc, "Document/Header/DeliveryDate"), "2024-03-05T00:00:00");
    }
}

TEST_F(ViadaExport, LinesWithoutQuantityOrCardArePassedOverAndTheNumberingGoesOn)
{
    addProduct("P1", "4770123456789", "V1");
    addProduct("P2", "4770123456796", "V2");
    addInvoice({.Code = "L", .Tax = money(1), .Amount = money(11)},
               {{"P1", 0, 100}, {"", 1, 100}, {"P9", 1, 100}, {"P1", -1, 100}, {"P2", 1, 100}, {"P1", 3, 100}});
    const QDomDocument doc = document(QStringLiteral("L"));
    QStringList written;
    for (QDomElement l = elementAt(doc, "Document/Details").firstChildElement(); !l.isNull();
         l = l.nextSiblingElement())
        written << l.firstChildElement(QStringLiteral("LineNumber")).text() + u':' +
                       l.firstChildElement().nextSiblingElement().firstChildElement().firstChildElement(
                           QStringLiteral("Code")).text();
    EXPECT_EQ(written, (QStringList{"1:V2", "2:V1"}));
    EXPECT_EQ(textAt(doc, "Document/Footer/TotalNetAmount"), "10.00");
}

TEST_F(ViadaExport, NoWrittenLineLeavesEmptyDetailsAndTheHeaderTotals)
{
    addInvoice({.Code = "E", .Tax = money(2.1), .Amount = money(12.1)}, {{"", 1, 1000, 210}});
    const QDomDocument doc = document(QStringLiteral("E"));
    EXPECT_FALSE(elementAt(doc, "Document/Details").isNull());
    EXPECT_TRUE(elementAt(doc, "Document/Details").firstChildElement().isNull());
    EXPECT_EQ(textAt(doc, "Document/Footer/TotalNetAmount"), "10.00");
    EXPECT_EQ(textAt(doc, "Document/Footer/TotalNetDiscountedAmount"), "10.00");
    EXPECT_EQ(textAt(doc, "Document/Footer/TotalVATAmount"), "2.10");
    EXPECT_EQ(textAt(doc, "Document/Footer/TotalGrossAmount"), "12.10");
}

TEST_F(ViadaExport, DocumentTypeByKindAndStatus)
{
    addInvoice({.Code = "P", .Status = 'P'});
    addInvoice({.Code = "G", .Status = 'G'});
    const struct {
        const char* Code;
        bool Waybill;
        const char* Type;
    } cases[] = {{"P", true, "31"}, {"G", true, "31"}, {"P", false, "30"}, {"G", false, "29"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Code) + (c.Waybill ? " waybill" : " invoice"));
        EXPECT_EQ(textAt(document(QString::fromLatin1(c.Code), {.Waybill = c.Waybill}), "Document/Header/DocumentType"),
                  c.Type);
    }
}

TEST_F(ViadaExport, OrderNumberIsWrittenOnlyWhenGiven)
{
    addInvoice({.Code = "O1", .OrderNo = "UŽ-1"});
    addInvoice({.Code = "O2"});
    EXPECT_EQ(textAt(document(QStringLiteral("O1")), "Document/Header/RefDocumentNumber"), "UŽ-1");
    EXPECT_EQ(textAt(document(QStringLiteral("O2")), "Document/Header/RefDocumentNumber"), "<none>");
}

TEST_F(ViadaExport, NamespaceAndMailboxesComeFromTheOptions)
{
    addInvoice({.Code = "A1"});
    const QString ns = QStringLiteral("urn:edi:doc\"&<");
    const QDomDocument doc =
        document(QStringLiteral("A1"), {.Namespace = ns, .SenderMail = "s@x.lt", .ReceiverMail = "r@x.lt"});
    EXPECT_EQ(doc.documentElement().namespaceURI(), ns);
    EXPECT_EQ(textAt(doc, "Envelope/Sender/DataBySender/Mail"), "s@x.lt");
    EXPECT_EQ(textAt(doc, "Envelope/Receivers/Receiver/DataBySender/Mail"), "r@x.lt");
    EXPECT_EQ(textAt(doc, "Document/Header/Parties/Buyer/DataBySender/Mail"), "s@x.lt");
    // Without a namespace the root has none.
    EXPECT_TRUE(document(QStringLiteral("A1")).documentElement().namespaceURI().isEmpty());
    // A written file reads back with the namespace whatever characters it holds.
    vx::ediSave(doc, folder() + QStringLiteral("ns.xml"));
    QFile f(folder() + QStringLiteral("ns.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QDomDocument back;
    ASSERT_TRUE(back.setContent(&f, true));
    EXPECT_EQ(back.documentElement().namespaceURI(), ns);
    EXPECT_EQ(back.documentElement().firstChildElement().namespaceURI(), ns);
    EXPECT_EQ(back.elementsByTagNameNS(ns, QStringLiteral("TotalGrossAmount")).size(), 1);
}

TEST_F(ViadaExport, CityAndPostalCodeFallBackOnTheAddress)
{
    const struct {
        const char* Address;
        const char* City;
        const char* Postal;
    } cases[] = {
        {"Kelmės r., Tytuvėnai", "Tytuvėnai", ""},
        {"Pušynės k., Kauno raj.", "Pušynės k. Kauno r.", ""},
        {"Beržų km. 4, Kalno r.", "Beržų k. Kalno r.", ""},
        {"LT-01100 Vilnius", "Vilnius", "LT-01100"},
        {"Gatvė 1, lt-44001", "", "LT-44001"},
        {"Sodų g. 2, LT- ", "", "LT-"},
        {"Niekur", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        customer_record_type card{};
        card.Location.Address[1].setText(QString::fromUtf8(c.Address));
        EXPECT_EQ(vx::ViadaCity(card), QString::fromUtf8(c.City));
        EXPECT_EQ(vx::ViadaPostalCode(card), QString::fromUtf8(c.Postal));
    }
    customer_record_type own{};
    own.City.setText(QStringLiteral("Utena"));
    own.PostCode.setText(QStringLiteral("LT-28001"));
    own.Location.Address[0].setText(QStringLiteral("LT-01100 Vilnius"));
    EXPECT_EQ(vx::ViadaCity(own), QStringLiteral("Utena"));
    EXPECT_EQ(vx::ViadaPostalCode(own), QStringLiteral("LT-28001"));
}

TEST_F(ViadaExport, DeliveryPlaceWithoutPostalCodeIsWrittenEmpty)
{
    addInvoice({.Code = "A1"});
    const QDomDocument doc = document(QStringLiteral("A1"));
    const QDomElement postal = elementAt(doc, "Document/Header/Parties/Delivery/Address/PostalCode");
    ASSERT_FALSE(postal.isNull());
    EXPECT_EQ(postal.text(), "");
    EXPECT_EQ(textAt(doc, "Document/Header/Parties/Delivery/DataBySender/Code"), "PARD");
}

TEST_F(ViadaExport, RefusalsShowTheirMessageAndWriteNoFile)
{
    const std::vector<EdiRefusal> cases = {
        {"no invoice", [](EdiExport&) {}, "Sąskaitos \"R\" nėra duomenų bazėje."},
        {"header discount",
         [](EdiExport& t) { t.addInvoice({.Code = "R", .DiscAmnt = EdiExport::money(1)}); },
         "Nuolaida perduodant sąskaitą į Viada  nenaudojama(-as)."},
        {"seller without postal code",
         [](EdiExport& t) {
             t.addCustomer({.Code = "BS", .Name = "Be kodo", .Address = {"Gatvė 1", "Kaimas", ""}});
             t.addInvoice({.Code = "R", .Seller = "BS"});
         },
         "<Kliento \"BS\" pašto kodas> laukas turi būti užpildytas."},
        {"buyer without postal code",
         [](EdiExport& t) {
             t.addCustomer({.Code = "BP", .Name = "Be kodo", .Address = {"Gatvė 1", "Kaimas", ""}});
             t.addInvoice({.Code = "R", .Buyer = "BP"});
         },
         "<Kliento \"BP\" pašto kodas> laukas turi būti užpildytas."},
        {"no delivery place",
         [](EdiExport& t) { t.addInvoice({.Code = "R", .Delivery = ""}); },
         "<Pristatymo vietos> laukas turi būti užpildytas."},
        {"unknown delivery place",
         [](EdiExport& t) { t.addInvoice({.Code = "R", .Delivery = "KITUR"}); },
         "Pristatymo vietos \"KITUR\" nėra duomenų bazėje."},
        {"bar code of 12 characters",
         [](EdiExport& t) {
             t.addProduct("P2", "477012345678");
             t.addInvoice({.Code = "R"}, {{"P2", 1, 100}});
         },
         "Reikšmė Atsargų kortelės \"P2\" Barkodas \"477012345678\" už intervalo [0000000000000, 9999999999999] "
         "ribų."},
    };
    expectRefusals(cases, [this](const QString& aCode) { return open(aCode); }, bbiVIADA);
}

TEST_F(ViadaExport, FileNamesKeepTheWholeCode)
{
    EXPECT_EQ(sentFileNames([this](const QString& aCode) { send(aCode); }),
              (QStringList{"INVOICE_A.1.xml", "INVOICE_A.2.xml", "INVOICE_X____Y.xml"}));
}

TEST_F(ViadaExport, EmptyFolderAndRememberedFolder)
{
    addInvoice({.Code = "A1"});
    TInvoiceViadaForm* f = open(QStringLiteral("A1"));
    f->elPath->clear();
    f->OKClick();
    EXPECT_EQ(f->StatusText(), QStringLiteral("Failas neįrašytas: nenurodytas katalogas."));
    ASSERT_EQ(f->tvXML->topLevelItemCount(), 2);  // the declaration and the root
    EXPECT_EQ(f->tvXML->topLevelItem(1)->text(0), "EdiDoc");
    EXPECT_TRUE(written().isEmpty());

    QTemporaryDir other;
    const QString otherFolder = other.path() + u'/';
    f->elPath->setText(otherFolder);
    f->OKClick();
    EXPECT_EQ(f->ediPath(), otherFolder);
    delete form_;
    auto* again = new TInvoiceViadaForm(&main_);
    form_ = again;
    EXPECT_EQ(again->elPath->text(), otherFolder);
}

TEST_F(ViadaExport, ChannelSettingsAreTheUsersOwn)
{
    QSettings store(QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
    store.setValue(QStringLiteral("InvoiceViadaForm/Namespace"), QStringLiteral("urn:viada:edidoc"));
    store.setValue(QStringLiteral("InvoiceViadaForm/SenderMail"), QStringLiteral("pard@edi.lt"));
    store.setValue(QStringLiteral("InvoiceViadaForm/ReceiverMail"), QStringLiteral("viada@edi.lt"));
    store.sync();
    TInvoiceViadaForm* f = open(QString(), true);
    const vx::ViadaOptions o = f->Options();
    store.remove(QStringLiteral("InvoiceViadaForm/Namespace"));
    store.remove(QStringLiteral("InvoiceViadaForm/SenderMail"));
    store.remove(QStringLiteral("InvoiceViadaForm/ReceiverMail"));
    EXPECT_FALSE(o.Waybill);
    EXPECT_EQ(o.Namespace, QStringLiteral("urn:viada:edidoc"));
    EXPECT_EQ(o.SenderMail, QStringLiteral("pard@edi.lt"));
    EXPECT_EQ(o.ReceiverMail, QStringLiteral("viada@edi.lt"));
    const vx::ViadaOptions none = open(QString())->Options();
    EXPECT_TRUE(none.Waybill);
    EXPECT_TRUE(none.Namespace.isEmpty() && none.SenderMail.isEmpty() && none.ReceiverMail.isEmpty());
}

TEST_F(ViadaExport, FolderPickerTitle)
{
    TInvoiceViadaForm* f = open(QString());
    f->elPath->setText(QStringLiteral("/old/"));
    MessageBoxRecorder boxes;
    boxes.queueFolder(QStringLiteral("/new/"));
    f->sbPathClick();
    EXPECT_EQ(f->elPath->text(), QStringLiteral("/new/"));
    EXPECT_EQ(boxes.folderTitles(), QStringList{QStringLiteral("VIADA katalogas")});
}

}  // namespace
}  // namespace vxtest
