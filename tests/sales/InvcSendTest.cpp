// The ediSoft export: the document of fixture invoices against golden files, the line
// values of both tax modes, the refusals that write no file, the file names and the folder
// remembered per user.
#include "sales/InvcSend.h"

#include "InvcEdiFixture.h"

#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/Lookup.h"
#include "shell/Messages.h"
#include "shell/MessageHook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace vxtest {
namespace {

class EdiSoftExport : public EdiExport {
protected:
    ~EdiSoftExport() override { delete form_; }

    TInvoiceSendForm* open(const QString& aInvoice)
    {
        delete form_;
        auto* f = new TInvoiceSendForm(&main_);
        form_ = f;
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        f->elInvoice->setText(aInvoice);
        f->elPath->setText(folder());
        return f;
    }
    // Sends the invoice and answers the written file.
    QString send(const QString& aInvoice)
    {
        TInvoiceSendForm* f = open(aInvoice);
        f->OKClick();
        return f->TargetFileName();
    }
    QDomDocument document(const QString& aInvoice)
    {
        vx::EdiFiles f = files();
        return vx::EdiSoftDocument(f, aInvoice);
    }

    QWidget main_;
    QPointer<TInvoiceSendForm> form_;
};

const QString kLine = QStringLiteral("Invoice-Lines/Line/Line-Item/");

TEST_F(EdiSoftExport, MixedInvoiceMatchesItsGoldenFile)
{
    addMixedInvoice();
    const QString file = send(QStringLiteral("A1"));
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("INVOICE_A1.XML"));
    EXPECT_EQ(form_->StatusText(), QStringLiteral("Sąskaita perlkelta sėkmingai."));
    EXPECT_EQ(written(), QStringList{QStringLiteral("INVOICE_A1.XML")});
    expectGolden(file, "edisoft_A1.xml");
}

TEST_F(EdiSoftExport, LineValuesAreTheSameInBothTaxModes)
{
    addProduct("P1", "4770123456789");
    addInvoice({.Code = "P"}, {{"P1", 2, 1000, 210, 'P'}});
    addInvoice({.Code = "T"}, {{"P1", 2, 1210, 210, 'T'}});
    for (const char* code : {"P", "T"}) {
        SCOPED_TRACE(code);
        const QDomDocument doc = document(QString::fromLatin1(code));
        EXPECT_EQ(textAt(doc, kLine + "InvoiceQuantity"), "2.000");
        EXPECT_EQ(textAt(doc, kLine + "InvoiceUnitNetPrice"), "10.0000");
        EXPECT_EQ(textAt(doc, kLine + "InvoiceUnitGrossPrice"), "12.1000");
        EXPECT_EQ(textAt(doc, kLine + "TaxAmount"), "4.2000");
        EXPECT_EQ(textAt(doc, kLine + "NetAmount"), "20.0000");
        EXPECT_EQ(textAt(doc, kLine + "GrossAmount"), "24.2000");
        EXPECT_EQ(textAt(doc, kLine + "ItemType"), "CU");
        EXPECT_EQ(textAt(doc, kLine + "EAN"), "4770123456789");
        EXPECT_EQ(textAt(doc, kLine + "UnitOfMeasure"), "PCE");
        EXPECT_EQ(textAt(doc, kLine + "TaxRate"), "21.00");
    }
}

TEST_F(EdiSoftExport, QuantityIsRoundedBeforeTheAmountsAndNumbersIgnoreTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Lithuanian, QLocale::Lithuania));
    // 1.2345 units round to 1.235 (half away from zero); 1.235 x 333.33 cents = 4.1166... euros.
    addInvoice({.Code = "Q"}, {{"", 12345, 333.33, 0, 'P', "PVM21", "kg", 4}});
    const QDomDocument doc = document(QStringLiteral("Q"));
    QLocale::setDefault(saved);
    EXPECT_EQ(textAt(doc, kLine + "InvoiceQuantity"), "1.235");
    EXPECT_EQ(textAt(doc, kLine + "InvoiceUnitNetPrice"), "3.3300");
    EXPECT_EQ(textAt(doc, kLine + "NetAmount"), "4.1200");
    EXPECT_EQ(textAt(doc, kLine + "UnitOfMeasure"), "KGM");
    EXPECT_EQ(textAt(doc, "Invoice-Summary/TotalInvoicedAmount"), "1.235");
}

TEST_F(EdiSoftExport, InvoiceWithoutLinesHasAnEmptyLineListAndZeroTotals)
{
    addInvoice({.Code = "B7", .Tax = money(21), .Amount = money(121)});
    const QString file = send(QStringLiteral("B7"));
    expectGolden(file, "edisoft_B7_no_lines.xml");
    const QDomDocument doc = form_->Document();
    EXPECT_FALSE(elementAt(doc, "Invoice-Lines").isNull());
    EXPECT_TRUE(elementAt(doc, "Invoice-Lines").firstChildElement().isNull());
    EXPECT_EQ(textAt(doc, "Invoice-Summary/TotalLines"), "0");
    EXPECT_EQ(textAt(doc, "Invoice-Summary/TotalInvoicedAmount"), "0.000");
    EXPECT_EQ(textAt(doc, "Invoice-Summary/TotalNetAmount"), "100.00");
}

// The lines' rates each get their summary line, summed over the lines of that rate, whatever
// the header's code: one line at the header's rate misstated the VAT to the receiver.
TEST_F(EdiSoftExport, OneTaxSummaryLinePerRateOfTheLines)
{
    addTaxCode("PVM9", "PVM2");
    addTaxCode("PVM0", "PVM28");
    addInvoice({.Code = "S", .TaxCode = "PVM9", .Tax = money(4.05), .Amount = money(49.05)},
               {{"", 1, 1000, 210, 'P', "PVM21"},
                {"", 1, 1000, 90, 'P', "PVM9"},
                {"", 1, 1000, 0, 'P', "PVM0"},
                {"", 1, 500, 105, 'P', "PVM21"}});
    const QDomDocument doc = document(QStringLiteral("S"));
    QStringList summary;
    for (QDomElement l = elementAt(doc, "Invoice-Summary/Tax-Summary").firstChildElement(); !l.isNull();
         l = l.nextSiblingElement())
        summary << l.firstChildElement(QStringLiteral("TaxRate")).text() + u' ' +
                       l.firstChildElement(QStringLiteral("TaxAmount")).text() + u' ' +
                       l.firstChildElement(QStringLiteral("TaxableAmount")).text();
    EXPECT_EQ(summary, (QStringList{"21.00 3.15 15.00", "9.00 0.90 10.00", "0.00 0.00 10.00"}));
    EXPECT_EQ(textAt(doc, "Invoice-Summary/TotalTaxAmount"), "4.05");
    QStringList rates;
    for (QDomElement l = elementAt(doc, "Invoice-Lines").firstChildElement(); !l.isNull(); l = l.nextSiblingElement())
        rates << l.firstChildElement().firstChildElement(QStringLiteral("TaxRate")).text();
    EXPECT_EQ(rates, (QStringList{"21.00", "9.00", "0.00", "21.00"}));
}

TEST_F(EdiSoftExport, PartiesComeInTheirOrderWithTheirCodes)
{
    addMixedInvoice();
    const QDomDocument doc = document(QStringLiteral("A1"));
    QStringList parties;
    for (QDomElement p = elementAt(doc, "Invoice-Parties").firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
        parties << p.tagName() + u':' + p.firstChildElement(QStringLiteral("CodeBySeller")).text();
    EXPECT_EQ(parties, (QStringList{"Buyer:PIRK", "Payer:PIRK", "Invoicee:PIRK", "Seller:123456789",
                                    "Payee:123456789"}));
    EXPECT_EQ(elementAt(doc, "Invoice-Parties/Payee").firstChildElement().nextSiblingElement().nextSiblingElement()
                  .tagName(),
              "UtilizationRegisterNumber");
    EXPECT_EQ(textAt(doc, "Invoice-Parties/Seller/TaxID"), "LT100001");
    EXPECT_EQ(textAt(doc, "Invoice-Parties/Buyer/UtilizationRegisterNumber"), "302345678");
}

TEST_F(EdiSoftExport, MissingSellerAndBuyerCardsLeaveTheirPartsOut)
{
    addInvoice({.Code = "N", .Seller = "NERA", .Buyer = ""});
    const QDomDocument doc = document(QStringLiteral("N"));
    EXPECT_TRUE(elementAt(doc, "Document-Parties").firstChildElement().isNull());
    EXPECT_TRUE(elementAt(doc, "Invoice-Parties").firstChildElement().isNull());
    EXPECT_EQ(textAt(doc, "Invoice-Header/Delivery/DeliveryLocationNumber"), "4770000000035");
}

TEST_F(EdiSoftExport, RefusalsShowTheirMessageAndWriteNoFile)
{
    const std::vector<EdiRefusal> cases = {
        {"no invoice", [](EdiExport&) {}, "Sąskaitos \"R\" nėra duomenų bazėje."},
        {"no delivery place",
         [](EdiExport& t) { t.addInvoice({.Code = "R", .Delivery = ""}); },
         "<Pristatymo vietos> laukas turi būti užpildytas."},
        {"unknown delivery place",
         [](EdiExport& t) { t.addInvoice({.Code = "R", .Delivery = "KITUR"}); },
         "Pristatymo vietos \"KITUR\" nėra duomenų bazėje."},
        {"delivery place without ILN",
         [](EdiExport& t) {
             t.addCustomer({.Code = "BD", .Name = "Be ILN"});
             t.addInvoice({.Code = "R", .Delivery = "BD"});
         },
         "Reikšmė Kliento \"BD\" ILN \"\" už intervalo [0000000000000, 9999999999999] ribų."},
        {"seller without ILN",
         [](EdiExport& t) {
             t.addCustomer({.Code = "BS", .Name = "Be ILN"});
             t.addInvoice({.Code = "R", .Seller = "BS"});
         },
         "Reikšmė Kliento \"BS\" ILN \"\" už intervalo [0000000000000, 9999999999999] ribų."},
        {"buyer without ILN",
         [](EdiExport& t) {
             t.addCustomer({.Code = "BP", .Name = "Be ILN"});
             t.addInvoice({.Code = "R", .Buyer = "BP"});
         },
         "Reikšmė Kliento \"BP\" ILN \"\" už intervalo [0000000000000, 9999999999999] ribų."},
        {"bar code of 12 characters",
         [](EdiExport& t) {
             t.addProduct("P2", "477012345678");
             t.addInvoice({.Code = "R"}, {{"", 1, 100}, {"P2", 1, 100}});
         },
         "Reikšmė Atsargų kortelės \"P2\" Barkodas \"477012345678\" už intervalo [0000000000000, 9999999999999] "
         "ribų."},
    };
    expectRefusals(cases, [this](const QString& aCode) { return open(aCode); }, bbiSEND);
}

TEST_F(EdiSoftExport, FileNamesKeepTheWholeCodeAndStayInTheFolder)
{
    EXPECT_EQ(sentFileNames([this](const QString& aCode) { send(aCode); }),
              (QStringList{"INVOICE_A.1.XML", "INVOICE_A.2.XML", "INVOICE_X____Y.XML"}));
    // Sent again, the invoice replaces its file.
    send(QStringLiteral("A.1"));
    EXPECT_EQ(written().size(), 3);
}

TEST_F(EdiSoftExport, AFileThatCannotBeWrittenLeavesNothingBehind)
{
    addInvoice({.Code = "A1"});
    TInvoiceSendForm* f = open(QStringLiteral("A1"));
    f->OKClick();
    ASSERT_EQ(written(), QStringList{QStringLiteral("INVOICE_A1.XML")});
    // The same name taken by a folder: the write fails and leaves no file of its own.
    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("INVOICE_A1.XML")));
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("INVOICE_A1.XML")));
    EXPECT_THROW(f->OKClick(), vx::EEdiFileError);
    EXPECT_TRUE(written().isEmpty()) << written().join(u' ').toStdString();
    EXPECT_EQ(f->StatusText(), QString());
    EXPECT_TRUE(f->Button(bbiSEND)->isEnabled());
    // A folder that does not exist is refused the same way and is not remembered.
    f->elPath->setText(folder() + QStringLiteral("nera/"));
    EXPECT_THROW(f->OKClick(), vx::EEdiFileError);
    EXPECT_EQ(f->ediPath(), folder());
}

TEST_F(EdiSoftExport, NameTextAfterTheLastSeparatorIsAPrefixOfTheFile)
{
    addInvoice({.Code = "A1"});
    TInvoiceSendForm* f = open(QStringLiteral("A1"));
    f->elPath->setText(folder() + QStringLiteral("out"));
    f->OKClick();
    EXPECT_EQ(written(), QStringList{QStringLiteral("outINVOICE_A1.XML")});
    EXPECT_EQ(f->ediPath(), folder());
}

TEST_F(EdiSoftExport, EmptyFolderShowsTheDocumentAndSaysNothingWasWritten)
{
    addMixedInvoice();
    TInvoiceSendForm* f = open(QStringLiteral("A1"));
    f->elPath->clear();
    f->OKClick();
    EXPECT_EQ(f->StatusText(), QStringLiteral("Failas neįrašytas: nenurodytas katalogas."));
    ASSERT_EQ(f->tvXML->topLevelItemCount(), 1);
    EXPECT_EQ(f->tvXML->topLevelItem(0)->text(0), "Document-Invoice");
    EXPECT_TRUE(f->tvXML->topLevelItem(0)->isExpanded());
    const QTreeWidgetItem* number = f->tvXML->topLevelItem(0)->child(0)->child(0);
    EXPECT_EQ(number->text(0), "InvoiceNumber = \"A1\"");
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(EdiSoftExport, FolderIsRememberedAfterAWriteIntoAnotherOne)
{
    addInvoice({.Code = "A1"});
    QTemporaryDir other;
    const QString otherFolder = other.path() + u'/';
    EXPECT_NE(open(QStringLiteral("A1"))->ediPath(), otherFolder);
    TInvoiceSendForm* f = open(QStringLiteral("A1"));
    f->elPath->setText(otherFolder);
    f->OKClick();
    EXPECT_EQ(f->ediPath(), otherFolder);
    delete form_;
    auto* again = new TInvoiceSendForm(&main_);
    form_ = again;
    EXPECT_EQ(again->elPath->text(), otherFolder);
}

TEST_F(EdiSoftExport, FolderPickerKeepsTheNamePartAndGivesTheWindowBack)
{
    TInvoiceSendForm* f = open(QString());
    f->elPath->setText(QStringLiteral("/old/place/pre"));
    QStringList asked;
    bool locked = false;
    QString answer = QStringLiteral("/new/place");
    struct Unhook {
        ~Unhook() { vx::setFolderAnswerer({}); }
    } unhook;
    vx::setFolderAnswerer([&](const QString& aTitle, const QString& aInitial) {
        asked << aTitle + u'@' + aInitial;
        locked = !f->elPath->parentWidget()->isEnabled() && !f->NavPanel->isEnabled() && f->windowOpacity() < 1.0 &&
                 !(f->windowFlags() & Qt::WindowCloseButtonHint);
        return answer;
    });
    f->sbPathClick();
    EXPECT_EQ(f->elPath->text(), QStringLiteral("/new/place/pre"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("ediSoft katalogas@/old/place/")});
    EXPECT_TRUE(locked);
    EXPECT_TRUE(f->elPath->parentWidget()->isEnabled());
    EXPECT_TRUE(f->NavPanel->isEnabled());
    EXPECT_DOUBLE_EQ(f->windowOpacity(), 1.0);
    EXPECT_TRUE(f->windowFlags() & Qt::WindowCloseButtonHint);
    // A cancelled choice changes nothing.
    answer.clear();
    f->sbPathClick();
    EXPECT_EQ(f->elPath->text(), QStringLiteral("/new/place/pre"));
}

TEST_F(EdiSoftExport, FolderEditSearchesOnItsRightButtonAndF5)
{
    TInvoiceSendForm* f = open(QString());
    int asked = 0;
    struct Unhook {
        ~Unhook() { vx::setFolderAnswerer({}); }
    } unhook;
    vx::setFolderAnswerer([&](const QString&, const QString&) {
        ++asked;
        return QString();
    });
    f->show();
    f->activateWindow();
    EXPECT_FALSE(f->elPath->LeftButton()->isVisible());
    EXPECT_TRUE(f->elPath->toolTip().contains(vx::searchButtonHint())) << f->elPath->toolTip().toStdString();
    f->elPath->setFocus();
    QTest::keyClick(f->elPath, Qt::Key_F5);
    EXPECT_EQ(asked, 1);
    f->elPath->RightButton()->trigger();
    EXPECT_EQ(asked, 2);
}

TEST(EdiSoftFolder, DefaultIsBesideTheProgramFolder)
{
    const QString saved = ProgramRoot;
    ProgramRoot = QStringLiteral("/opt/VEXADOR");
    EXPECT_EQ(vx::EdiSoftDefaultFolder(), QStringLiteral("/opt/EdiConnector/export/"));
    ProgramRoot = QStringLiteral("/opt/vx");
    EXPECT_EQ(vx::EdiSoftDefaultFolder(), QStringLiteral("/opt/vx/EdiConnector/export/"));
    ProgramRoot = saved;
}

}  // namespace
}  // namespace vxtest
