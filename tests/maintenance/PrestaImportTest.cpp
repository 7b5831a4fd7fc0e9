// The web shop's purchase files: the reader (documents listed with their descendants first, a
// namespace attribute making a document without a number, text, comments and attributes as the
// tree shows them, a parse error's text, a file with a document type naming an external entity
// refused with the entity's target read nowhere, a file above the limit refused), and the
// dialog: the files it lists, the tree and the list, and the ticked documents made purchase
// forms one after another (the supplier by its registration code or as typed, one line of the
// goods at the sum), every document checked before the first form opens.
#include "maintenance/PrestImp.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "maintenance/PrestaPurchase.h"
#include "maintenance/PrestaPurchasesFile.h"
#include "purchases/Prch_Dlg.h"
#include "shell/Comps.h"
#include "shell/Lookup.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"
#include "support/WhenWaiting.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace presta_import_test {

// The text begins right after the opening parenthesis because an XML declaration must be the very
// first thing in a file. The nested DOC, the escaped ampersand, the comment and the lower-case
// docnr each feed a check in the tests that use it.
const QByteArray kNested = R"(<?xml version="1.0" encoding="UTF-8"?>
<PURCHASES xmlns="urn:shop">
  <DOC DOCNR="A1" DOCDATE="D1" SUPPLIER="300111222" SUM="12,50" VAT="2,63" VATproc="21" Shop="x">
    <DOC DOCNR="A2" SUM="3"/>
    <NOTE>pastaba &amp; dar</NOTE>
  </DOC>
  <!-- kitas -->
  <DOC DOCNR="A3" docnr="mažosios"/>
</PURCHASES>
)";

// The document numbers in the reader's order; a document without one gives an empty string, so it
// still takes its place in the list.
std::vector<std::string> numbers(const vx::PrestaPurchases& aFile)
{
    std::vector<std::string> out;
    for (const presta_record& r : aFile.Records)
        out.push_back(r.DOCNR.toStdString());
    return out;
}

// Records follow the order in which elements end: A2 closes inside A1, then A1, A3 and last the
// root, whose number is empty. Nodes follow the order in which elements begin, each with its
// parent's index: NOTE is node 3 under A1 at 1, and its text is node 4 under 3.
TEST(PrestaPurchasesFile, DocumentsComeWithTheirDescendantsFirstAndTheRootByItsNamespace)
{
    const vx::PrestaPurchases f = vx::readPrestaPurchases(kNested, QStringLiteral("PURCHASES1.XML"));
    EXPECT_EQ(numbers(f), (std::vector<std::string>{"A2", "A1", "A3", ""}));
    const presta_record& a1 = f.Records[1];
    EXPECT_EQ(a1.DOCDATE, QStringLiteral("D1"));
    EXPECT_EQ(a1.SUPPLIER, QStringLiteral("300111222"));
    EXPECT_EQ(a1.SUM, QStringLiteral("12,50"));
    EXPECT_EQ(a1.VAT, QStringLiteral("2,63"));
    EXPECT_EQ(a1.VATproc, QStringLiteral("21"));
    EXPECT_TRUE(f.Records[0].DOCDATE.isEmpty()) << "a missing attribute reads empty";
    EXPECT_EQ(f.Records[0].SUM, QStringLiteral("3"));

    std::vector<std::string> nodes;
    for (const vx::PrestaNode& n : f.Nodes)
        nodes.push_back(n.Name.toStdString() + "<" + std::to_string(n.Parent));
    // The line breaks and indents between elements make no nodes; the one #text is NOTE's own.
    EXPECT_EQ(nodes, (std::vector<std::string>{"PURCHASES<-1", "DOC<0", "DOC<1", "NOTE<1", "#text<3", "#comment<0",
                                               "DOC<0"}));
    ASSERT_EQ(f.Nodes[0].Attributes.size(), 1u);
    EXPECT_EQ(f.Nodes[0].Attributes[0], (std::pair<QString, QString>{QStringLiteral("xmlns"), QStringLiteral("urn:shop")}));
    // Node 6 is A3. It keeps both DOCNR and docnr for the tree, while its record took its number
    // from the upper-case one.
    EXPECT_EQ(f.Nodes[6].Attributes.size(), 2u) << "an attribute of another letter case is shown, not read";
}

// A shop file whose one document has aAttributes attributes, after a comment and quoted values
// whose "=" and ">" are no attributes.
QByteArray wideShopFile(int aAttributes)
{
    // DOC stands on the fourth line, after the declaration, the comment and the root, which is the
    // line number the refusals name.
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!-- a=1 b=2 c=3 -->\n<PURCHASES>\n<DOC DOCNR=\"W=1>\" SUM='2=>'";
    // Starts at 2 because DOCNR and SUM are already there: for 256 the loop adds a2 to a255, which
    // is 254 more.
    for (int i = 2; i < aAttributes; ++i)
        xml += " a" + QByteArray::number(i) + "=\"v\"";
    return xml + "/>\n</PURCHASES>\n";
}

// The same text as UTF-16 with its byte order mark.
QByteArray utf16(const QByteArray& aXml)
{
    QString text = QString::fromUtf8(aXml);
    // The declaration must name the new encoding. It is matched literally, so the text passed in
    // has to hold version="1.0" with double quotes.
    text.replace(QStringLiteral("version=\"1.0\""), QStringLiteral("version=\"1.0\" encoding=\"UTF-16\""));
    // The mark says little-endian, while the text is copied in the machine's own order; the two
    // agree on a little-endian machine. The length is in 16-bit units, hence twice that many
    // bytes.
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Sits exactly on the bound, so taking a single "=" from the comment or from inside a quoted value
// for an attribute would tip the file into a refusal.
TEST(PrestaPurchasesFile, AnElementAtTheAttributeBoundIsReadInEitherEncoding)
{
    for (const QByteArray& xml : {wideShopFile(vx::kPrestaMaxAttributes), utf16(wideShopFile(vx::kPrestaMaxAttributes))}) {
        const vx::PrestaPurchases read = vx::readPrestaPurchases(xml, QStringLiteral("P.XML"));
        ASSERT_EQ(read.Records.size(), 1u);
        EXPECT_EQ(read.Records[0].DOCNR, QStringLiteral("W=1>"));
        EXPECT_EQ(read.Records[0].SUM, QStringLiteral("2=>"));
        // The root and DOC; the comment ahead of the root makes no node, unlike one inside it.
        ASSERT_EQ(read.Nodes.size(), 2u);
        EXPECT_EQ(int(read.Nodes[1].Attributes.size()), vx::kPrestaMaxAttributes);
    }
}

// Two kinds of failure are told apart: what the reader declines by rule comes as EPrestaFileError,
// and malformed XML as EPrestaXmlError with the parser's words. An exception of a type not caught
// here fails the test.
TEST(PrestaPurchasesFile, RefusesWhatItMustNotReadAndNamesAParseError)
{
    QTemporaryDir dir;
    QFile secret(dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SLAPTAS-TURINYS");
    secret.close();
    // The entity points at a file that really exists and is readable, so the check that its
    // content is missing from the message has something to find.
    const QByteArray withEntity = "<?xml version=\"1.0\"?>\n<!DOCTYPE PURCHASES [<!ENTITY x SYSTEM \"file://" +
                                  QFile::encodeName(secret.fileName()) +
                                  "\">]>\n<PURCHASES><DOC DOCNR=\"&x;\"/></PURCHASES>\n";
    struct Case {
        const char* name;
        QByteArray xml;
        const char* message;
    };
    // Each input goes just past one limit. The oversized file is nothing but spaces, so it must be
    // turned away for its size before a parser would complain of a missing root. The 257 open
    // elements are never closed, and the depth has to be noticed before their missing end tags.
    // The UTF-16 file must give the same line number as the UTF-8 one, and the hundred thousand
    // attributes the same message as 257.
    const Case cases[] = {
        {"a document type naming an external entity", withEntity,
         "Failas P.XML: dokumento tipo aprašas (DTD) neleidžiamas."},
        {"a file above the limit", QByteArray(vx::kPrestaMaxFileBytes + 1, ' '),
         "Failas P.XML: failas didesnis nei 20 MB."},
        {"elements too deep", QByteArray("<a>").repeated(vx::kPrestaMaxDepth + 1),
         "Failas P.XML: elementai įdėti vienas į kitą giliau nei 256 lygiai."},
        {"an element of more attributes than the bound", wideShopFile(vx::kPrestaMaxAttributes + 1),
         "Failas P.XML: elemente eilutėje 4 daugiau nei 256 atributai."},
        {"the same in UTF-16", utf16(wideShopFile(vx::kPrestaMaxAttributes + 1)),
         "Failas P.XML: elemente eilutėje 4 daugiau nei 256 atributai."},
        {"a hundred thousand attributes", wideShopFile(100000),
         "Failas P.XML: elemente eilutėje 4 daugiau nei 256 atributai."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            vx::readPrestaPurchases(c.xml, QStringLiteral("P.XML"));
            ADD_FAILURE() << "read";
        } catch (const vx::EPrestaFileError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_FALSE(e.message().contains(QStringLiteral("SLAPTAS")));
        }
    }
    try {
        vx::readPrestaPurchases("<PURCHASES>\n<DOC DOCNR=\"1\">\n</PURCHASES>", QStringLiteral("P.XML"));
        ADD_FAILURE() << "read";
    } catch (const vx::EPrestaXmlError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("XML interpretatoriaus klaida:\nP.XML, eilutė 3: ")))
            << qPrintable(e.message());
        // The message must be longer than the fixed beginning, that is, the parser's own
        // explanation has to follow it.
        EXPECT_GT(e.message().size(), QStringLiteral("XML interpretatoriaus klaida:\nP.XML, eilutė 3: ").size());
    }
    // An entity without a declaration is a parse error of its own, never a read.
    EXPECT_THROW(vx::readPrestaPurchases("<P><D DOCNR=\"&x;\"/></P>", QStringLiteral("P.XML")), vx::EPrestaXmlError);
}

// The company: the supplier TIEK with registration code 300111222, the buyer SAVAS, the tax
// code PVM as the purchase defaults, no follow-up questions after a save.
class PrestaImportForm : public ::testing::Test {
protected:
    // Sets up the company before any dialog exists, so that a purchase form finds its defaults and
    // the supplier in place.
    PrestaImportForm()
    {
        customers.addCustomer({.Code = "TIEK", .Register = "300111222"});
        customers.addCustomer({.Code = "SAVAS"});
        customers.addTaxCode("PVM", 'P', {"A0*21%"}, "PVM1");
        // Writes straight into the stored record, so the offsets have to follow its layout. Both
        // codes are ten bytes filled up with zeros, which leaves nothing of a longer former value
        // behind. They come back in the tests as the buyer and the tax code of a new purchase.
        company.changeSettings("DEFAULT PURCHASE", [](QByteArray& r) {
            std::memcpy(r.data() + 18, "SAVAS\0\0\0\0\0", 10);
            std::memcpy(r.data() + 72, "PVM\0\0\0\0\0\0\0", 10);
            r[63] = char(4 | 16 | 32);
        });
        for (db_type db : {dbPCHD, dbPCLN})
            company.file(db);
        main.show();
    }
    // A test that failed midway may leave purchase forms open under main; they go after the dialog
    // and before the members they work on. Direct children alone are collected, since a form
    // nested in another would be deleted with its owner and then a second time here.
    ~PrestaImportForm() override
    {
        delete form.data();
        qDeleteAll(main.findChildren<TPrchForm*>(Qt::FindDirectChildrenOnly));
    }
    // Opening for writing empties an existing file, so a case can reuse a name. The file is closed
    // when f goes out of scope, before the dialog comes to read it.
    void write(const QString& aName, const QByteArray& aText)
    {
        QFile f(folder.filePath(aName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aText);
    }
    // Shows the dialog and then points it at the test's folder. The path is set last and is what
    // brings the files into the list, so tests write their first files before calling this.
    TPrestaImportForm& open()
    {
        form = new TPrestaImportForm(&main);
        form->setWindowFlag(Qt::Window);
        form->show();
        // Mouse clicks follow, so the window has to be on the screen first; the long limit is for
        // a slow machine and costs nothing otherwise.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form, 60000));
        form->elPath->setText(folder.path() + u'/');
        return *form;
    }
    // Picks a file as the user does, with a click on its row. Just the name part of the row's text
    // is compared, so it doesn't matter whether the list shows a path before it.
    void load(const QString& aName)
    {
        for (int i = 0; i < form->lvFiles->topLevelItemCount(); ++i)
            if (QFileInfo(form->lvFiles->topLevelItem(i)->text(0)).fileName() == aName) {
                QTreeWidgetItem* item = form->lvFiles->topLevelItem(i);
                // The click goes to the viewport, because an item view takes its mouse events
                // there and visualItemRect gives its coordinates in it.
                QTest::mouseClick(form->lvFiles->viewport(), Qt::LeftButton, {},
                                  form->lvFiles->visualItemRect(item).center());
                return;
            }
        // Reached when no row carried the name; the loop returns as soon as it has clicked one.
        ADD_FAILURE() << "no file " << qPrintable(aName);
    }
    // Changes the item directly instead of clicking its box. The dialog still learns of it: the
    // tests see the run button follow.
    void tick(int aEntry) { form->clbPurchases->item(aEntry)->setCheckState(Qt::Checked); }
    bool runEnabled() const { return form->Button(bbiCOPY)->isEnabled(); }
    // Builds one DOC element. The values go in unescaped, so they must not hold a double quote, an
    // ampersand or a "<". The date is written by the program's own formatter.
    static QByteArray doc(const char* aNumber, int32_t aDate, const char* aSupplier, const char* aSum,
                          const char* aVat = "0")
    {
        return QByteArray("<DOC DOCNR=\"") + aNumber + "\" DOCDATE=\"" + IntDate2Str4(aDate).toUtf8() +
               "\" SUPPLIER=\"" + aSupplier + "\" SUM=\"" + aSum + "\" VAT=\"" + aVat + "\"/>\n";
    }

    // What the user saw of each purchase form, and what they did there.
    struct Shown {
        purchase_header_record_type Header;
        std::vector<purchase_detail_record_type> Lines;
        QString Supplier;  // the supplier box's name
    };
    using Step = std::function<void(TPrchForm&)>;
    // Runs Execute; aSteps act on the forms in turn, each as the dialog waits on it.
    std::vector<Shown> runWith(std::vector<Step> aSteps)
    {
        std::vector<Shown> shown;
        // A QPointer turns null when its form is destroyed, so a later form that happens to get
        // the same address isn't mistaken for the one already handled.
        QPointer<TPrchForm> last;
        std::size_t next = 0;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The dialog is disabled while it waits on a purchase form; as long as it is enabled
            // there is none to act on.
            if (!form || form->isEnabled())
                return;
            TPrchForm* f = vxtest::newestForm<TPrchForm>(main);
            if (!f || f == last.data())
                return;
            // Set before the step runs: a step can bring up a message box, the timer then fires
            // again inside it, and the same form must not be handled twice.
            last = f;
            // The contents are taken before the step, so they are what the dialog filled in and
            // not what the step did to it.
            Shown s{f->CurPcHd(), {}, {}};
            for (int i = 0; i < f->lnList->Count(); ++i)
                s.Lines.push_back(f->lnList->At(i)->Line);
            shown.push_back(s);
            try {
                if (next < aSteps.size())
                    aSteps[next++](*f);
                else
                    f->close();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                f->close();
            }
        });
        poll.start();
        // Messages from before are dropped, so what boxes holds afterwards belongs to this run.
        company.boxes.clear();
        QTest::mouseClick(form->Button(bbiCOPY), Qt::LeftButton);
        return shown;
    }
    // The purchases actually written to the file, as opposed to those merely shown in a form; each
    // raw record is copied over the header structure.
    std::vector<purchase_header_record_type> storedPurchases()
    {
        std::vector<purchase_header_record_type> out;
        for (const QByteArray& r : company.records(dbPCHD)) {
            purchase_header_record_type h;
            std::memcpy(&h, r.constData(), sizeof h);
            out.push_back(h);
        }
        return out;
    }

    // The order matters: customers works on company, and members are destroyed from the last to
    // the first, so the windows under main go before the company files do.
    vxtest::RunCompany company;
    vxtest::CustomerFiles customers{company};
    QWidget main;
    QTemporaryDir folder;
    QPointer<TPrestaImportForm> form;
};

// PURCHASES1 and PURCHASES2 fit the name mask and SALES1 doesn't, hence two rows. The list keeps
// the reader's order, so entry 1 is A1, with its nested A2 before it.
TEST_F(PrestaImportForm, ListsTheShopsFilesAndShowsTheChosenOnesTreeAndDocuments)
{
    write(QStringLiteral("PURCHASES1.XML"), kNested);
    write(QStringLiteral("PURCHASES2.XML"), "<P/>");
    write(QStringLiteral("SALES1.XML"), "<P/>");
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Presta duomenų įkėlimas"));
    EXPECT_EQ(form->eFile->text(), QStringLiteral("PURCHASES*"));
    EXPECT_EQ(form->eDatName->text(), QStringLiteral(".XML"));
    EXPECT_TRUE(form->eDatName->isReadOnly());
    ASSERT_EQ(form->lvFiles->topLevelItemCount(), 2);
    EXPECT_EQ(form->lvFiles->topLevelItem(0)->text(TPrestaImportForm::colSize), QString::number(kNested.size()));
    EXPECT_FALSE(runEnabled());

    load(QStringLiteral("PURCHASES1.XML"));
    ASSERT_EQ(form->clbPurchases->count(), 4);
    QStringList listed;
    for (int i = 0; i < 4; ++i)
        listed << form->clbPurchases->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"A2", "A1", "A3", ""}));

    ASSERT_EQ(form->tvXML->topLevelItemCount(), 1);
    QTreeWidgetItem* root = form->tvXML->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("PURCHASES"));
    EXPECT_TRUE(root->isExpanded());
    QStringList underRoot;
    for (int i = 0; i < root->childCount(); ++i)
        underRoot << root->child(i)->text(0);
    // The root's namespace attribute comes last although it stands first in the file; likewise A1
    // shows its nested DOC and NOTE ahead of DOCNR.
    EXPECT_EQ(underRoot, (QStringList{"DOC", "#comment", "DOC", "xmlns=urn:shop"})) << "attributes after the children";
    QTreeWidgetItem* a1 = root->child(0);
    EXPECT_EQ(a1->child(0)->text(0), QStringLiteral("DOC"));
    EXPECT_EQ(a1->child(1)->text(0), QStringLiteral("NOTE"));
    EXPECT_EQ(a1->child(2)->text(0), QStringLiteral("DOCNR=A1"));

    EXPECT_FALSE(runEnabled());
    // The run button follows the ticks: enabled with the first one and disabled again when the
    // last is taken away.
    tick(1);
    EXPECT_TRUE(runEnabled());
    form->clbPurchases->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(runEnabled());

    // Another file replaces what was shown; a broken one shows the parser's complaint and nothing.
    write(QStringLiteral("PURCHASES3.XML"), "<P>\n<D DOCNR=\"1\">\n</P>");
    // PURCHASES3 was written after the dialog had listed the folder; changing the mask brings it
    // into the list, where load() can find its row.
    form->eFile->setText(QStringLiteral("PURCHASES3"));
    load(QStringLiteral("PURCHASES3.XML"));
    ASSERT_EQ(company.boxes.texts().size(), 1);
    EXPECT_TRUE(company.boxes.texts().front().startsWith(
        QStringLiteral("XML interpretatoriaus klaida:\nPURCHASES3.XML, eilutė 3: ")));
    // Four documents and a tree were shown before, so empty views mean the failed load cleared
    // them and didn't leave the former file standing.
    EXPECT_EQ(form->clbPurchases->count(), 0);
    EXPECT_EQ(form->tvXML->topLevelItemCount(), 0);
}

// The dialog's side of the refusal. Here the entity names a plain path where the reader's test
// uses a file address. The list of messages is compared whole, so not a word of the target's text
// can have been added to it.
TEST_F(PrestaImportForm, AFileWithAnExternalEntityIsRefusedAndItsTargetShownNowhere)
{
    QFile secret(folder.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SLAPTAS-TURINYS");
    secret.close();
    write(QStringLiteral("PURCHASES1.XML"), "<!DOCTYPE P [<!ENTITY x SYSTEM \"" + QFile::encodeName(secret.fileName()) +
                                                "\">]><P><D DOCNR=\"&x;\"/></P>");
    open();
    load(QStringLiteral("PURCHASES1.XML"));
    EXPECT_EQ(company.boxes.texts(),
              QStringList{QStringLiteral("Failas PURCHASES1.XML: dokumento tipo aprašas (DTD) neleidžiamas.")});
    EXPECT_EQ(form->clbPurchases->count(), 0);
    EXPECT_EQ(form->tvXML->topLevelItemCount(), 0);
}

// Three documents, two ticked. The first is saved and the second abandoned, so two forms are seen
// and one purchase is stored. A second run then starts from the purchase already on file.
TEST_F(PrestaImportForm, EachTickedDocumentBecomesAPurchaseOfOneLineInItsForm)
{
    write(QStringLiteral("PURCHASES1.XML"), "<PURCHASES>\n" + doc("WS-1", 20240605, "300111222", "12,50", "2,63") +
                                                doc("WS-2", 20240606, "987654321012345", "3", "") +
                                                doc("WS-3", 20240607, "300111222", "1") + "</PURCHASES>\n");
    open();
    load(QStringLiteral("PURCHASES1.XML"));
    ASSERT_EQ(form->clbPurchases->count(), 3);
    tick(0);
    tick(1);
    const std::vector<Shown> shown = runWith({[this](TPrchForm& f) {
                                                  f.EditSave();
                                                  // A form that saved is back in ldLOOKUP, and the run
                                                  // goes on without the step closing it. One that
                                                  // didn't would keep the run waiting, so the failure
                                                  // is noted with the messages shown and the edit is
                                                  // given up.
                                                  if (f.ldMode != ldLOOKUP) {
                                                      ADD_FAILURE() << qPrintable(company.boxes.texts().join(u'|'));
                                                      company.boxes.queueAnswer(vx::mrYes);
                                                      f.close();
                                                  }
                                              },
                                              [this](TPrchForm& f) {
                                                  company.boxes.queueAnswer(vx::mrYes);  // abandon the edit
                                                  f.close();
                                              }});
    ASSERT_EQ(shown.size(), 2u);

    const purchase_header_record_type& h = shown[0].Header;
    EXPECT_EQ(h.PrchCode.text(), QStringLiteral("WS-1"));
    EXPECT_EQ(h.Date, 20240605);
    EXPECT_EQ(h.Status, 'P');
    EXPECT_EQ(h.Mode, 'P');
    // The file gives 300111222, which is TIEK's registration code; the form must hold the
    // customer's own code.
    EXPECT_EQ(h.From.Code.text(), QStringLiteral("TIEK")) << "by its registration code";
    EXPECT_EQ(h.SoldTo.Code.text(), QStringLiteral("SAVAS"));
    EXPECT_EQ(h.Tax.Code.text(), QStringLiteral("PVM"));
    EXPECT_EQ(h.ExtraTax._Type, wpAMOUNT);
    // The VAT of 2,63 in ten-thousandths: 2.63 * 10000 = 26300.
    EXPECT_EQ(h.ExtraTax.Amount, 26300);
    ASSERT_EQ(shown[0].Lines.size(), 1u);
    const purchase_detail_record_type& l = shown[0].Lines[0];
    EXPECT_EQ(l.ItemName.text(), QStringLiteral("Prekės"));
    EXPECT_EQ(l.ItemMeasure.text(), QStringLiteral("vnt."));
    // One piece, so the unit price is the document's whole sum. It is held in cents: 12,50 gives
    // 1250, and the 3 of the second document gives 300.
    EXPECT_EQ(l.Quantity, 1);
    EXPECT_EQ(l.Decimal, 0);
    EXPECT_DOUBLE_EQ(l.PrchPrice, 1250);
    EXPECT_TRUE(l.ItemProdCode.isEmpty());
    EXPECT_TRUE(l.ItemCtrlAcct.isEmpty());

    // No customer has this registration code, so the fifteen digits are taken as a customer code
    // and its first ten are kept.
    EXPECT_EQ(shown[1].Header.From.Code.text(), QStringLiteral("9876543210")) << "the code as typed, cut to 10";
    // An empty VAT counts as zero, not as an unreadable amount.
    EXPECT_EQ(shown[1].Header.ExtraTax.Amount, 0);
    EXPECT_DOUBLE_EQ(shown[1].Lines.at(0).PrchPrice, 300);

    const std::vector<purchase_header_record_type> stored = storedPurchases();
    ASSERT_EQ(stored.size(), 1u) << qPrintable(company.boxes.texts().join(u'|'));
    EXPECT_EQ(stored[0].PrchCode.text(), QStringLiteral("WS-1"));
    EXPECT_EQ(stored[0].From.Code.text(), QStringLiteral("TIEK"));
    EXPECT_TRUE(form->imOK->isVisible());
    EXPECT_EQ(form->clbPurchases->item(0)->checkState(), Qt::Unchecked);
    // The tick is taken off the second document too, though its form was abandoned: it marks what
    // the run has gone through, not what was stored.
    EXPECT_EQ(form->clbPurchases->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(form->inProgress);
    EXPECT_TRUE(form->isEnabled());

    // The same number again: the run stops at it with nothing opened.
    tick(0);
    tick(2);
    // WS-1 is on file by now. WS-3 is ticked as well and has nothing wrong with it, yet it isn't
    // opened either.
    const std::vector<Shown> again = runWith({});
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(company.boxes.texts(), QStringList{QStringLiteral("Sąskaita Nr.  WS-1  kartojasi.")});
    EXPECT_EQ(storedPurchases().size(), 1u);
}

// The close comes while the first purchase form is open. The dialog stays visible until that form
// is done with, then goes without opening WS-2. Nothing is stored, as the one form shown was
// abandoned.
TEST_F(PrestaImportForm, ACloseAskedDuringTheRunEndsItAfterTheCurrentFormAndClosesTheDialog)
{
    write(QStringLiteral("PURCHASES1.XML"), "<PURCHASES>\n" + doc("WS-1", 20240605, "300111222", "1") +
                                                doc("WS-2", 20240606, "300111222", "2") + "</PURCHASES>\n");
    open();
    load(QStringLiteral("PURCHASES1.XML"));
    tick(0);
    tick(1);
    const std::vector<Shown> shown = runWith({[this](TPrchForm& f) {
        form->close();
        EXPECT_TRUE(form->isVisible()) << "the first close only asks the run to end";
        company.boxes.queueAnswer(vx::mrYes);
        f.close();
    }});
    ASSERT_EQ(shown.size(), 1u) << "no form after the one shown when the close was asked";
    // Either outcome will do: the closed dialog may have been destroyed or just hidden.
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_TRUE(vxtest::newestForm<TPrchForm>(main) == nullptr);
    EXPECT_TRUE(storedPurchases().empty());
}

// WS-1 is valid in each case and comes first, so a run that checked documents one at a time would
// have opened its form before meeting the second. No form at all shows that the checks come ahead.
TEST_F(PrestaImportForm, ADocumentThatCannotBeReadStopsTheRunBeforeAnyForm)
{
    struct Case {
        const char* name;
        QByteArray second;
        const char* message;
    };
    // The date has a thirteenth month, the sum a stray letter after its digits, the VAT a word,
    // and the number is 21 characters against a limit of 20. The last sum is readable but names a
    // currency that has no rate for its date.
    const Case cases[] = {
        {"a date", "<DOC DOCNR=\"WS-2\" DOCDATE=\"2024-13-45\" SUM=\"1\"/>", "Neteisingas DOCDATE (WS-2) 2024-13-45."},
        {"a sum", "<DOC DOCNR=\"WS-2\" SUM=\"12,5x\"/>", "Neteisingas SUM (WS-2) 12,5x."},
        {"a VAT", "<DOC DOCNR=\"WS-2\" SUM=\"1\" VAT=\"du\"/>", "Neteisingas VAT (WS-2) du."},
        {"a number too long", "<DOC DOCNR=\"123456789012345678901\" SUM=\"1\"/>",
         "Dokumento numeris turi būti ne daugiau nei 20 simbolių."},
        {"a currency without a rate", "<DOC DOCNR=\"WS-2\" DOCDATE=\"" + IntDate2Str4(20240606).toUtf8() +
                                          "\" SUM=\"USD 5\"/>",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(QStringLiteral("PURCHASES1.XML"), "<PURCHASES>\n" + doc("WS-1", 20240605, "300111222", "12,50") +
                                                    c.second + "</PURCHASES>\n");
        open();
        load(QStringLiteral("PURCHASES1.XML"));
        tick(0);
        tick(1);
        const std::vector<Shown> shown = runWith({});
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(vxtest::newestForm<TPrchForm>(main) == nullptr);
        ASSERT_EQ(company.boxes.texts().size(), 1);
        // An empty message marks the currency case, whose text goes on after the part compared
        // here; there the beginning alone is checked.
        if (*c.message)
            EXPECT_EQ(company.boxes.texts().front(), QString::fromUtf8(c.message));
        else
            EXPECT_TRUE(company.boxes.texts().front().startsWith(QStringLiteral("Valiutos \"USD\" kursas nenustatytas šiai datai: ")))
                << qPrintable(company.boxes.texts().front());
        EXPECT_TRUE(storedPurchases().empty());
        // A refused run must hand the dialog back: enabled, and no longer marked as in progress.
        EXPECT_TRUE(form->isEnabled());
        EXPECT_FALSE(form->inProgress);
        // The next case writes the same file name and opens a dialog of its own.
        delete form.data();
    }
}

}  // namespace presta_import_test
