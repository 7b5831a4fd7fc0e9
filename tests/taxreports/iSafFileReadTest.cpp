// An i.SAF file read back for the imports: a file of the writer gives its invoices, partners
// and totals as written; untrusted input (a DTD, an entity, a file over the limit, a cut or
// badly encoded file, an impossible date) is refused naming the file and the fault, and random
// mutations of a valid file end in a read file or a refusal, never a crash.
#include "taxreports/iSafFileRead.h"

#include "cashbank/StatementXml.h"
#include "taxreports/iSafFixture.h"

#include "cashbank/XmlFileIndex.h"
#include "taxreports/TaxFileDialog.h"
#include "shell/ToolkitTranslations.h"
#include "taxreports/XmlFaultWords.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>
#include <QSettings>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

class iSafFileReadTest : public vxtest::iSafCompany {
protected:
    iSafFileReadTest()
    {
        addParty({"PIRK", "UAB Pirkėjas", "LT200", "300000001"});
        addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
        // Two VAT groups, a returned invoice and a buyer without a card.
        addSale("S-1", "PIRK", 20240305, "S21", money(21), money(171));
        addSaleLine("S-1", 1, "S21", 'P', 10000, 2100);
        addSaleLine("S-1", 2, "S0", 'P', 5000, 0);
        addSale("S-2", "PIRK", 20240306, "S9", money(9), money(109), 'G');
        addSaleLine("S-2", 1, "S9", 'P', 10000, 900);
        addSale("S-3", "NERA", 20240307, "S21", money(21), money(121));
        addSaleLine("S-3", 1, "S21", 'P', 10000, 2100);
        addPurchase("P-1", "TIEK", 20240310, "S21", money(42), money(242), 'P', 'P', 20240312);
        addPurchaseLine("P-1", 1, "S21", 'P', money(42), money(200));
    }
    QByteArray writtenFile()
    {
        writer_ = writer(both());
        for (const QByteArray& r : records(dbINVC))
            writer_->addIssued(*reinterpret_cast<const invoice_header_record_type*>(r.constData()));
        for (const QByteArray& r : records(dbPCHD))
            writer_->addReceived(*reinterpret_cast<const purchase_header_record_type*>(r.constData()));
        writer_->write(path());
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    static QString refusal(const QByteArray& aXml)
    {
        try {
            readISafBytes(aXml, QStringLiteral("a.xml"));
        } catch (const EiSafFileError& e) {
            return e.message();
        }
        return {};
    }
    std::unique_ptr<TiSafWriter> writer_;
};

void expectSameInvoices(const std::vector<iSafReadInvoice>& aRead, const std::vector<iSafInvoice>& aWritten)
{
    ASSERT_EQ(aRead.size(), aWritten.size());
    for (size_t i = 0; i < aRead.size(); ++i) {
        const iSafReadInvoice& r = aRead[i];
        const iSafInvoice& w = aWritten[i];
        SCOPED_TRACE(w.Number.toStdString());
        EXPECT_EQ(r.Number, w.Number);
        EXPECT_EQ(r.Date, w.Date);
        EXPECT_EQ(r.Type, w.Type);
        EXPECT_EQ(r.RegistrationDate, w.RegistrationDate);
        EXPECT_EQ(r.Partner.Id, w.Partner.Id);
        EXPECT_EQ(r.Partner.VatNumber, w.Partner.VatNumber);
        EXPECT_EQ(r.Partner.RegNumber, w.Partner.RegNumber);
        EXPECT_EQ(r.Partner.Name, w.Partner.Name);
        ASSERT_EQ(r.Totals.size(), w.Totals.size());
        for (size_t t = 0; t < r.Totals.size(); ++t) {
            // The file carries whole cents.
            EXPECT_EQ(r.Totals[t].Taxable, w.Totals[t].Taxable / 100 * 100);
            EXPECT_EQ(r.Totals[t].Amount, w.Totals[t].Vat / 100 * 100);
            EXPECT_EQ(r.Totals[t].Code, w.Totals[t].Code);
            EXPECT_EQ(r.Totals[t].Percent, w.Totals[t].Percent == QLatin1String("xsi:nil") ? QString() : w.Totals[t].Percent);
        }
    }
}

TEST_F(iSafFileReadTest, AFileOfTheWriterReadsBackIntoItsInvoices)
{
    writtenFile();
    const iSafFileContent read = readISafFile(path());
    const iSafDocument& doc = writer_->document();
    expectSameInvoices(read.Sales, doc.Sales);
    expectSameInvoices(read.Purchases, doc.Purchases);
    ASSERT_EQ(read.Sales.size(), 3u);
    EXPECT_EQ(read.Sales[0].Totals.size(), 2u);
    EXPECT_EQ(read.Sales[1].Type, QStringLiteral("KS"));
    EXPECT_EQ(read.Sales[1].Totals[0].Taxable, -money(100));
    EXPECT_EQ(read.Sales[2].Partner.Name, QStringLiteral("ND"));
    EXPECT_EQ(read.Purchases.at(0).RegistrationDate, 20240312);
    ASSERT_EQ(read.Customers.size(), doc.Customers.size());
    for (size_t i = 0; i < read.Customers.size(); ++i)
        EXPECT_EQ(read.Customers[i].Id, doc.Customers[i].Id);
    ASSERT_EQ(read.Suppliers.size(), 1u);
    EXPECT_EQ(read.Suppliers[0].Name, QStringLiteral("UAB Tiekėjas"));
}

TEST_F(iSafFileReadTest, ElementsOfAnyNamespaceAndAbsentOnes)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<x:iSAFFile xmlns:x="urn:other"><x:SourceDocuments><x:SalesInvoices><x:Invoice><x:InvoiceNo>10</x:InvoiceNo>
<x:InvoiceDate>2017-01-31</x:InvoiceDate><x:DocumentTotals><x:DocumentTotal><x:TaxableValue>12.5</x:TaxableValue>
</x:DocumentTotal></x:DocumentTotals></x:Invoice></x:SalesInvoices></x:SourceDocuments></x:iSAFFile>)";
    const iSafFileContent read = readISafBytes(xml, QStringLiteral("a.xml"));
    ASSERT_EQ(read.Sales.size(), 1u);
    EXPECT_EQ(read.Sales[0].Number, QStringLiteral("10"));
    EXPECT_EQ(read.Sales[0].Date, 20170131);
    EXPECT_EQ(read.Sales[0].Partner.Id, QString());
    EXPECT_EQ(read.Sales[0].Totals.at(0).Taxable, money(12.5));
    EXPECT_TRUE(read.Customers.empty());
}

TEST_F(iSafFileReadTest, UntrustedInputIsRefusedNamingTheFileAndTheFault)
{
    const QByteArray valid = writtenFile();
    QByteArray cut = valid.left(valid.size() / 2);
    QByteArray badUtf8 = valid;
    badUtf8.replace("UAB Tiek", "UAB \xC3\x28Tiek");
    QByteArray badDate = valid;
    badDate.replace("2024-03-05", "2017-13-45");
    const struct {
        const char* name;
        QByteArray xml;
        const char* fault;
    } cases[] = {
        {"a DTD", "<?xml version=\"1.0\"?><!DOCTYPE iSAFFile [<!ENTITY x \"y\">]><iSAFFile/>", "DTD"},
        {"an external entity", "<?xml version=\"1.0\"?><iSAFFile>&ext;</iSAFFile>", "ext"},
        {"a cut file", cut, "eilutė"},
        {"invalid UTF-8", badUtf8, "eilutė"},
        {"an impossible date", badDate, "S-1"},
        {"an empty file", "", "a.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = refusal(c.xml);
        EXPECT_TRUE(message.startsWith(QStringLiteral("XML interpretatoriaus klaida:\r\na.xml"))) << qPrintable(message);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.fault))) << qPrintable(message);
    }
    EXPECT_TRUE(refusal(badDate).contains(QStringLiteral("2017-13-45")));
    // The reason in Lithuanian, never the parser's English, with the invoice the fault is in.
    const QString broken = refusal(cut);
    EXPECT_TRUE(broken.contains(QStringLiteral("failas nutrūksta"))) << qPrintable(broken);
    EXPECT_FALSE(broken.contains(QStringLiteral("Premature"))) << qPrintable(broken);
    EXPECT_TRUE(refusal(badUtf8).contains(QStringLiteral("UTF-8"))) << qPrintable(refusal(badUtf8));
    EXPECT_TRUE(refusal(badDate).contains(QStringLiteral("sąskaita „S-1“: data „2017-13-45“ neteisinga.")))
        << qPrintable(refusal(badDate));
    // Over the limit: refused before it is read.
    try {
        readISafFile(path(), valid.size() - 1);
        ADD_FAILURE() << "read";
    } catch (const EiSafFileError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("iSAF_MES2403111234.XML"))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("didesnis"))) << qPrintable(e.message());
    }
    EXPECT_NO_THROW(readISafFile(path(), valid.size()));
    EXPECT_EQ(vx::statement::oversizeFault(kiSafReadLimitDefault + 1, kiSafReadLimitDefault),
              QStringLiteral("failas didesnis nei 100 MB."));
    EXPECT_EQ(vx::statement::oversizeFault(kiSafReadLimitDefault, kiSafReadLimitDefault), QString());
    EXPECT_EQ(iSafReadLimit(), kiSafReadLimitDefault);
}

TEST_F(iSafFileReadTest, TheTreeTakesTheReadersLimitAndTheCallersWords)
{
    const QByteArray valid = writtenFile();
    // The reader's 100 MB, not a bank statement's 64 MiB.
    EXPECT_EQ(taxFileXmlRules(QStringLiteral("i.SAF rinkmena")).Limit, kiSafReadLimitDefault);
    EXPECT_GT(kiSafReadLimitDefault, vx::statement::kMaxFileBytes);
    const vx::statement::XmlFileRules bank = vx::statement::bankStatementRules();
    EXPECT_EQ(bank.Limit, vx::statement::kMaxFileBytes);
    EXPECT_EQ(bank.Words, QStringLiteral("Banko išrašas"));

    QSettings settings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
    settings.setValue(kiSafReadLimitSetting, valid.size() - 1);
    try {
        vx::readTaxFileTree(path(), QStringLiteral("i.SAF rinkmena"), {});
        ADD_FAILURE() << "read";
    } catch (const EXmlFileError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("i.SAF rinkmena iSAF_MES2403111234.XML: failas didesnis nei %1 B.")
                                   .arg(valid.size() - 1));
    }
    settings.setValue(kiSafReadLimitSetting, valid.size());
    const std::shared_ptr<const vx::XmlFileIndex> tree = vx::readTaxFileTree(path(), QStringLiteral("i.SAF rinkmena"), {});
    ASSERT_GT(tree->size(), 0u);
    EXPECT_EQ(tree->caption(0), QStringLiteral("iSAFFile"));
    settings.remove(kiSafReadLimitSetting);
}

// Every refusal of the readers is in Lithuanian and names the file, and the line where the
// fault has one: never the parser's or the system's English, never a line 0 for a fault of the
// whole file (its size, its opening).
TEST_F(iSafFileReadTest, RegressEveryRefusalIsLithuanianNamingTheFileAndTheLine)
{
    const QByteArray valid = writtenFile();
    const QString dir = QFileInfo(path()).absolutePath();
    const QString file = QFileInfo(path()).fileName();
    const QString missing = dir + QStringLiteral("/nera.xml");
    const QString folder = dir + QStringLiteral("/aplankas.xml");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto put = [&](const char* aName, const QByteArray& aXml) {
        const QString at = dir + u'/' + QLatin1String(aName);
        QFile f(at);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aXml);
        return at;
    };
    const QString mismatch = put("blogas.xml", "<iSAFFile>\n<Header></iSAFFile>");
    // The root of the schema, then a comment that never ends.
    const QString comment = put("komentaras.xml", valid.left(valid.indexOf("<Header")) + "\n<!-- neuzbaigtas");
    const int commentLine = int(valid.left(valid.indexOf("<Header")).count('\n')) + 2;
    const vx::statement::XmlFileRules tree = taxFileXmlRules(QStringLiteral("i.SAF rinkmena"));
    const QString lead = QStringLiteral("XML interpretatoriaus klaida:\r\n");
    const struct {
        const char* Name;
        std::function<void()> Read;
        QString Message;
    } cases[] = {
        {"a file over the limit", [&] { readISafFile(path(), valid.size() - 1); },
         lead + file + QStringLiteral(": failas didesnis nei %1 B.").arg(valid.size() - 1)},
        {"a file that is not there", [&] { readISafFile(missing); }, lead + QStringLiteral("nera.xml: failas nerastas.")},
        {"a folder", [&] { readISafFile(folder); }, lead + QStringLiteral("aplankas.xml: tai aplankas, o ne failas.")},
        {"the schema check of a file that is not there", [&] { checkISafSchema(missing); },
         lead + QStringLiteral("nera.xml: failas nerastas.")},
        {"the schema check of a comment left open", [&] { checkISafSchema(comment); },
         lead + QStringLiteral("komentaras.xml (eilutė %1): neužbaigtas komentaras.").arg(commentLine)},
        {"the tree of a broken file", [&] { vx::statement::loadFile(mismatch, tree); },
         QStringLiteral("XML interpretatoriaus klaida:\nblogas.xml: elemento pabaigos žymė neatitinka jo pradžios "
                        "(eilutė 2, stulpelis 19).")},
        {"the tree of a file that is not there", [&] { vx::statement::loadFile(missing, tree); },
         QStringLiteral("i.SAF rinkmena nera.xml: failas nerastas.")},
        // The program reads with the toolkit's Lithuanian catalogue loaded: its words are known too.
        {"the reader under the toolkit's catalogue",
         [&] {
             QTranslator* translator = vx::installToolkitTranslations();
             ASSERT_NE(translator, nullptr);
             const auto unload = qScopeGuard([translator] {
                 QCoreApplication::removeTranslator(translator);
                 delete translator;
             });
             readISafFile(mismatch);
         },
         lead + QStringLiteral("blogas.xml (eilutė 2): elemento pabaigos žymė neatitinka jo pradžios.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Read();
            ADD_FAILURE() << "read";
        } catch (const vx::Error& e) {
            EXPECT_EQ(e.message().toStdString(), c.Message.toStdString());
        }
    }
    // Complaints of kinds not known here: a Lithuanian reason of their kind, not the English.
    EXPECT_EQ(vx::lithuanianXmlFault(QStringLiteral("Element '{urn:x}Amount': A complaint of a later version.")),
              QStringLiteral("elementas „Amount“ neatitinka schemos."));
    EXPECT_EQ(vx::lithuanianXmlFault(QStringLiteral("Something the parser says one day")),
              QStringLiteral("failas nėra taisyklingas XML."));
}

TEST_F(iSafFileReadTest, RandomMutationsEndInAFileOrARefusal)
{
    const QByteArray valid = writtenFile();
    QRandomGenerator random(133);
    int refused = 0, read = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray xml = valid;
        const int edits = 1 + int(random.bounded(4));
        for (int e = 0; e < edits; ++e) {
            const int at = int(random.bounded(xml.size()));
            switch (random.bounded(3)) {
            case 0: xml[at] = char(random.bounded(256)); break;
            case 1: xml.remove(at, 1 + int(random.bounded(16))); break;
            default: xml.insert(at, xml.mid(int(random.bounded(xml.size())), 1 + int(random.bounded(32)))); break;
            }
        }
        try {
            readISafBytes(xml, QStringLiteral("a.xml"));
            ++read;
        } catch (const EiSafFileError&) {
            ++refused;
        }
    }
    EXPECT_EQ(read + refused, 2000);
    EXPECT_GT(refused, 100);
}

}  // namespace
