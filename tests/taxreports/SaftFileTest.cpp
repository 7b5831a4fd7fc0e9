// The audit-file run without its window: the Header with its checks word for word, the
// checks of the chart, which sections each data type writes, the deferred accounts joined in
// schema order, lazy containers, and that a failure, a failed read anywhere or a refusal of
// the schema leaves no file beside the target.
#include "SaftFileFixture.h"

#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "support/BtrieveFault.h"
#include "support/CustomerFiles.h"
#include "support/FaultLoop.h"
#include "support/SchemaCheck.h"
#include "taxreports/SaftXml.h"
#include "taxreports/TaxCheckFeed.h"
#include "taxreports/TaxFileCheck.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace vx::saft;
using vxtest::childNames;

namespace {

// Adds what the refusal tests share: a run's outcome as one string, and an older file at the
// target whose survival can be checked.
class SaftFile : public vxtest::SaftFileCompany {
protected:
    // The refusal of a run, or "" when it wrote its file.
    QString refusal(const SaftSections& aSections = {}, const SaftHeaderChoice& aChoice = {},
                    SaftChart aChart = SaftChart::Other)
    {
        try {
            write(aSections, aChoice, aChart);
            return {};
        } catch (const EVexadorException& e) {
            // The code and the message are joined by a space, for example "1087 <Mokėjimas> laukas
            // turi būti užpildytas.", so one comparison covers both. Exceptions of other types
            // pass through to the test.
            return QString::number(e.ErrorCode()) + u' ' + e.message();
        }
    }
    // An older file of the name, and whether it alone stands there as it was.
    void putOlderFile()
    {
        QFile older(path());
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    void expectOlderFileKept()
    {
        // The whole list is compared with the one name, so a partial file left beside the target
        // fails the test just as a missing target does.
        EXPECT_EQ(folderFiles(), QStringList{QFileInfo(path()).fileName()});
        QFile kept(path());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The content is compared as well, because a replaced file would still have the right
        // name.
        EXPECT_EQ(kept.readAll(), QByteArray("older"));
    }
};

QString headerText(const QDomDocument& aDoc, const QString& aPath)
{
    QDomElement e = aDoc.documentElement().firstChildElement(QStringLiteral("Header"));
    for (const QString& name : aPath.split(u'/'))
        e = e.firstChildElement(name);
    return e.isNull() ? QStringLiteral("<none>") : e.text();
}

}  // namespace

TEST_F(SaftFile, AssetsAloneWithoutAssetsWriteTheHeaderAlone)
{
    // The clock is fixed so that the creation time can be compared. The one-digit hour, minute and
    // second show that each is padded to two digits.
    clock->set(QDateTime(QDate(2024, 6, 15), QTime(9, 5, 7)));
    // No section writers are passed, so nothing but the Header has content, and the root must have
    // that one child.
    write({}, {.Divided = true, .Type = dtAS, .NumberOfParts = QStringLiteral("3"), .PartNumber = QStringLiteral("2")});
    const QDomDocument doc = written();
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.localName(), QStringLiteral("AuditFile"));
    EXPECT_EQ(root.namespaceURI(), QStringLiteral("https://www.vmi.lt/cms/saf-t"));
    EXPECT_EQ(childNames(root), QStringList{QStringLiteral("Header")});
    // Names and order are compared together, since the schema prescribes a sequence and an element
    // in the wrong place is as bad as a missing one.
    EXPECT_EQ(childNames(root.firstChildElement()),
              QString("AuditFileVersion AuditFileCountry AuditFileDateCreated SoftwareCompanyName SoftwareID "
                      "SoftwareVersion Company DefaultCurrencyCode SelectionCriteria TaxAccountingBasis FiscalYearFrom "
                      "FiscalYearTo Entity DataType NumberOfParts PartNumber")
                  .split(u' '));
    // The second address line "LT-01103 Vilnius" has to be taken apart into postal code and city,
    // while FullAddress joins both lines with a space. PeriodEnd and SelectionEndDate differ
    // because write() selects the year 2024 but reports its first quarter.
    const std::pair<const char*, const char*> values[] = {
        {"AuditFileVersion", "2.01"},
        {"AuditFileCountry", "LT"},
        {"AuditFileDateCreated", "2024-06-15T09:05:07"},
        {"SoftwareID", "Vexador"},
        {"Company/RegistrationNumber", "123456789"},
        {"Company/Name", "UAB „Mūsų įmonė“"},
        {"Company/Address/City", "Vilnius"},
        {"Company/Address/PostalCode", "LT-01103"},
        {"Company/Address/Country", "LT"},
        {"Company/Address/AddressType", "BA"},
        {"Company/Address/FullAddress", "Gedimino pr. 1 LT-01103 Vilnius"},
        {"Company/Contact/ContactPerson/FirstName", "Jonas"},
        {"Company/Contact/ContactPerson/LastName", "Jonaitis"},
        {"Company/Contact/Telephone", "(8-52) 123 456"},  // as the phone picture shows it
        {"Company/BankAccount/BankAccountNumber", "LT127300010012345678"},
        {"DefaultCurrencyCode", "EUR"},
        {"SelectionCriteria/SelectionStartDate", "2024-01-01"},
        {"SelectionCriteria/SelectionEndDate", "2024-12-31"},
        {"SelectionCriteria/PeriodStart", "2024-01-01"},
        {"SelectionCriteria/PeriodEnd", "2024-03-31"},
        {"TaxAccountingBasis", "K"},
        {"FiscalYearFrom", "2024-01-01"},
        {"FiscalYearTo", "2024-12-31"},
        {"Entity", "MES"},
        {"DataType", "AS"},
        {"NumberOfParts", "3"},
        {"PartNumber", "2"},
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(headerText(doc, QLatin1String(name)), QString::fromUtf8(value)) << name;
    // The version changes with the program, so only its length is checked.
    EXPECT_LE(headerText(doc, QStringLiteral("SoftwareVersion")).size(), 18);
    // The run keeps the time part of AuditFileDateCreated, with its leading T.
    EXPECT_EQ(lastRun->CreationTime, QStringLiteral("T09:05:07"));
    EXPECT_EQ(lastRun->OwnCompanyCode, QStringLiteral("MES"));
    // Both accounts come from the mapping in the chart, since nothing in the test names them to
    // the run.
    EXPECT_EQ(lastRun->DebtorsAccount.raw(), QByteArray("2410"));
    EXPECT_EQ(lastRun->CreditorsAccount.raw(), QByteArray("4430"));
    EXPECT_EQ(folderFiles(), QStringList{QFileInfo(path()).fileName()});
}

TEST_F(SaftFile, EachDataTypeWritesItsSections)
{
    // A set records which writers were called but neither how often nor in what order. The order
    // is covered by the test of the deferred accounts.
    std::set<std::string> called;
    const auto mark = [&called](const char* aName) {
        // The closure holds the name by value and the set by reference, so it may outlive the call
        // of mark() but not the test.
        return [&called, aName](SaftRun&, SaftXml&) { called.insert(aName); };
    };
    // Balances gets only the run and no XML writer, so it cannot use mark(): it prepares figures
    // and writes no element.
    const SaftSections sections{
        .Balances = [&called](SaftRun&) { called.insert("Balances"); },
        .GeneralLedgerAccounts = mark("GLA"), .Customers = mark("Customers"), .Suppliers = mark("Suppliers"),
        .TaxTable = mark("TaxTable"), .UOMTable = mark("UOMTable"), .Products = mark("Products"),
        .PhysicalStock = mark("PhysicalStock"), .Assets = mark("Assets"), .GeneralLedgerEntries = mark("GLE"),
        .SalesInvoices = mark("SI"), .PurchaseInvoices = mark("PI"), .Payments = mark("PA"),
        .MovementOfGoods = mark("MG"), .AssetTransactions = mark("AT")};
    const std::string common = "Balances Suppliers ";
    struct Case {
        bool divided;
        SaftDataType type;
        const char* sections;  // besides Balances and Suppliers, sorted
        const char* dataType;
    } cases[] = {
        {false, dtGL, "AT Assets Customers GLA GLE MG PA PI PhysicalStock Products SI TaxTable UOMTable", "F"},
        {true, dtGL, "Customers GLA GLE TaxTable", "GL"},
        {true, dtSI, "Customers PhysicalStock Products SI TaxTable UOMTable", "SI"},
        {true, dtPI, "Customers PI PhysicalStock Products TaxTable UOMTable", "PI"},
        {true, dtPA, "Customers PA", "PA"},
        {true, dtMG, "Customers MG PhysicalStock Products TaxTable UOMTable", "MG"},
        {true, dtAS, "AT Assets", "AS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataType);
        // The set lives across the cases, so without clearing it a section of the whole file would
        // also seem to be called for GL.
        called.clear();
        // For an undivided file the type is not used: the first case passes dtGL, yet every
        // section is called and the data type reads "F".
        write(sections, {.Divided = c.divided, .Type = c.type});
        // These two are expected in every case, even for assets alone, where only the asset
        // sections come on top.
        std::set<std::string> expected = {"Balances", "Suppliers"};
        for (const QString& s : QString::fromLatin1(c.sections).split(u' '))
            expected.insert(s.toStdString());
        EXPECT_EQ(called, expected);
        // written() also checks the schema, so a file whose sections write nothing must be valid
        // for each data type.
        EXPECT_EQ(headerText(written(), QStringLiteral("DataType")), QLatin1String(c.dataType));
    }
}

TEST_F(SaftFile, DeferredAccountsStandFirstAndEmptyContainersAreLeftOut)
{
    SaftSections sections;
    // The accounts are written last, from what the later sections put in the list.
    sections.UOMTable = [](SaftRun& aRun, SaftXml& aXml) {
        aXml.open(QStringLiteral("UOMTable"));
        aXml.start(QStringLiteral("UOMTableEntry"));
        aXml.text(QStringLiteral("UnitOfMeasure"), QStringLiteral("vnt"));
        aXml.text(QStringLiteral("Description"), QStringLiteral("vienetai"));
        aXml.close();
        aXml.close();
        // The account is put in the list without writing anything. It is the only entry, so it
        // shows whether the accounts section really ran after this one.
        static_cast<void>(aRun.Accounts.Insert(std::make_unique<account_balance_class_type>()));
    };
    sections.GeneralLedgerAccounts = [](SaftRun& aRun, SaftXml& aXml) {
        aXml.open(QStringLiteral("GeneralLedgerAccounts"));
        // One Account is written for each entry, here exactly one. Had this section run before
        // UOMTable, the list would be empty, the container would get no child, and
        // GeneralLedgerAccounts would be missing from the names expected below.
        for (int i = 0; i < aRun.Accounts.Count(); ++i) {
            aXml.start(QStringLiteral("Account"));
            for (const char* name : {"AccountID", "AccountDescription", "AccountTableID", "AccountTableDescription"})
                aXml.text(QLatin1String(name), QStringLiteral("2410"));
            aXml.text(QStringLiteral("AccountType"), QStringLiteral("TT"));
            aXml.text(QStringLiteral("OpeningDebitBalance"), QStringLiteral("0.00"));
            aXml.text(QStringLiteral("ClosingDebitBalance"), QStringLiteral("0.00"));
            aXml.close();
        }
        aXml.close();
    };
    sections.Assets = [](SaftRun&, SaftXml& aXml) {  // every card skipped
        // A container opened and closed without a child leaves no trace, so a section may open its
        // element before it knows whether any card qualifies.
        aXml.open(QStringLiteral("Assets"));
        aXml.close();
    };
    sections.GeneralLedgerEntries = [](SaftRun&, SaftXml& aXml) {
        // start() is used for an element that has to be there in any case, open() for one that
        // depends on its content, such as Journals below.
        aXml.start(QStringLiteral("GeneralLedgerEntries"));
        aXml.text(QStringLiteral("NumberOfEntries"), QStringLiteral("0"));
        aXml.text(QStringLiteral("TotalDebit"), QStringLiteral("0.00"));
        aXml.text(QStringLiteral("TotalCredit"), QStringLiteral("0.00"));
        aXml.open(QStringLiteral("Journals"));
        aXml.close();
        aXml.close();
    };
    sections.SalesInvoices = [](SaftRun&, SaftXml& aXml) {
        aXml.open(QStringLiteral("SalesInvoices"));
        aXml.close();
    };
    write(sections);
    const QDomElement root = written().documentElement();
    // The empty SalesInvoices must not leave even its surrounding container behind, so the root
    // ends with the ledger entries.
    EXPECT_EQ(childNames(root), QString("Header MasterFiles GeneralLedgerEntries").split(u' '));
    // GeneralLedgerAccounts stands before UOMTable although it was written after it, which is the
    // order the schema wants.
    EXPECT_EQ(childNames(root.firstChildElement(QStringLiteral("MasterFiles"))),
              QString("GeneralLedgerAccounts UOMTable").split(u' '));
    EXPECT_EQ(childNames(root.firstChildElement(QStringLiteral("GeneralLedgerEntries"))),
              QString("NumberOfEntries TotalDebit TotalCredit").split(u' '));

    // Without the accounts the masters still come in their container.
    sections.GeneralLedgerAccounts = {};
    write(sections);
    EXPECT_EQ(childNames(written().documentElement().firstChildElement(QStringLiteral("MasterFiles"))),
              QStringList{QStringLiteral("UOMTable")});
}

TEST(SaftXmlTest, ContainersAppearWithTheirFirstChild)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    SaftXml x(out);
    x.start(QStringLiteral("R"));
    // Neither Empty nor Inner gets any content, so both disappear. A container inside a container
    // does not count as content by itself.
    x.open(QStringLiteral("Empty"));
    x.open(QStringLiteral("Inner"));
    x.close();
    x.close();
    x.open(QStringLiteral("A"));
    x.open(QStringLiteral("B"));
    // A null text writes nothing and does not bring out the pending tags of A and B. The text of C
    // on the next line does that for both.
    x.optionalText(QStringLiteral("Skipped"), QString());
    x.text(QStringLiteral("C"), QStringLiteral("1 < 2"));
    x.nil(QStringLiteral("D"));
    x.close();
    x.close();
    // Only R is still open here, so the pending and dropped containers have all been taken off the
    // depth again.
    EXPECT_EQ(x.depth(), 1);
    x.close();
    EXPECT_TRUE(x.flush());
    EXPECT_EQ(out.data(), QByteArray("<R><A><B><C>1 &lt; 2</C><D xsi:nil=\"true\"/></B></A></R>"));
}

// The writer's bytes are those a general stream writer gives for the same calls, whatever
// the text holds; a text XML cannot carry fails the write.
TEST(SaftXmlTest, TextAsAStreamWriterWritesIt)
{
    // The texts cover markup characters, whitespace, letters outside ASCII and the borders of
    // UTF-8 lengths: U+07FF is the last code of two bytes and U+0800 the first of three. The pair
    // D83D DE00 is one character of four bytes, and 5000 euro signs make 15000 bytes, a long run
    // without a single ASCII character.
    const QString texts[] = {
        QString(),
        QStringLiteral("a<b>c&d\"e'f"),
        QStringLiteral("tab\tline\nreturn\r"),
        QStringLiteral("UAB „Mūsų įmonė“ – 100 €"),
        QStringLiteral("ü") + QChar(0x07FF) + QChar(0x0800) + QChar(0xFFFD) + QChar(0xD83D) + QChar(0xDE00) + u'z',
        QString(5000, QChar(0x20AC)),
    };
    for (const QString& text : texts) {
        QBuffer mine, theirs;
        mine.open(QIODevice::WriteOnly);
        theirs.open(QIODevice::WriteOnly);
        SaftXml x(mine);
        QXmlStreamWriter w(&theirs);
        x.startDocument(QStringLiteral("Root"));
        // Each text is tried as an attribute and below as an element, because whitespace and
        // quotes are not treated alike in the two places.
        x.attribute(QStringLiteral("xmlns"), text);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("Root"));
        w.writeAttribute(QStringLiteral("xmlns"), text);
        x.text(QStringLiteral("Name"), text);
        w.writeTextElement(QStringLiteral("Name"), text);
        x.start(QStringLiteral("Empty"));
        // An element closed without content has to take the short form, the same as
        // writeEmptyElement() gives.
        x.close();
        w.writeEmptyElement(QStringLiteral("Empty"));
        x.endDocument();
        w.writeEndDocument();
        // The message shows at most 40 characters, as one of the texts is 5000 long.
        EXPECT_TRUE(x.flush()) << text.left(40).toStdString();
        EXPECT_EQ(mine.data(), theirs.data()) << text.left(40).toStdString();
        // written() counts encoded bytes and not characters, which differ for all but the ASCII
        // texts.
        EXPECT_EQ(x.written(), mine.size());
    }
    // A control character, a high surrogate followed by an ordinary letter, a low surrogate on its
    // own and the noncharacter U+FFFE: none of them may stand in an XML 1.0 document, not even
    // escaped.
    for (const QString& bad : {QStringLiteral("a\x01b"), QString(QChar(0xD800)) + u'b', QString(QChar(0xDC00)),
                               QString(QChar(0xFFFE))}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        SaftXml x(out);
        x.text(QStringLiteral("T"), bad);
        EXPECT_FALSE(x.flush());
        // This flag tells a bad text from a device that failed. The next test has the opposite
        // case, where flush() fails and the flag stays false.
        EXPECT_TRUE(x.invalidText());
    }
}

// More than a piece's worth reaches the device whole and in order, and a device that refuses
// a piece fails the write; the same in front of the schema check, whose queue then holds the
// file's bytes in order.
TEST(SaftXmlTest, LargeWritesPassOnWholeOrFail)
{
    for (const bool checked : {false, true}) {
        SCOPED_TRACE(checked ? "fed to the check" : "plain");
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QByteArray queued;
        // The feeding device stands in front of the buffer: bytes go to the buffer and pieces of
        // them to the callback, which collects them here in order.
        vx::TaxFeedingDevice feeding(out, [&queued](QByteArray aPiece) { queued += aPiece; });
        QIODevice& device = checked ? static_cast<QIODevice&>(feeding) : out;
        SaftXml x(device);
        x.start(QStringLiteral("R"));
        QByteArray expected("<R>");
        // The 200000 elements come to 7 bytes of tags each plus 1088890 digits, together about 2.5
        // MB, which is far more than a writer should hold back until the end.
        for (int i = 0; i < 200000; ++i) {
            x.text(QStringLiteral("N"), QString::number(i));
            expected += "<N>" + QByteArray::number(i) + "</N>";
        }
        // Checked before flush(), when only the writer itself can have passed something on.
        EXPECT_GT(out.size(), 0) << "nothing passed on before the end";
        x.close();
        expected += "</R>";
        EXPECT_TRUE(x.flush());
        EXPECT_EQ(out.data(), expected);
        if (checked) {
            EXPECT_GT(queued.size(), 0) << "pieces handed on while written";
            // The pieces handed on so far and the rest still held by the device must together be
            // the file, with no byte lost or repeated at a seam.
            EXPECT_EQ(queued + feeding.takeRest(), expected);
        }

        // This buffer is never opened, so every write to it fails.
        QBuffer shut;
        // The callback must not run at all: bytes the file did not take must not reach the check
        // either.
        vx::TaxFeedingDevice shutFeeding(shut, [](QByteArray) { ADD_FAILURE() << "a refused piece handed on"; });
        SaftXml refused(checked ? static_cast<QIODevice&>(shutFeeding) : shut);
        // Fed to the check, a piece's worth: the one the queue would take whole.
        refused.text(QStringLiteral("N"), checked ? QString(300000, u'x') : QStringLiteral("1"));
        // In the plain case the text is short, so the failure may come only when flush() passes it
        // on. It has to be reported in either case.
        EXPECT_FALSE(refused.flush());
        EXPECT_FALSE(refused.invalidText());
    }
}

TEST_F(SaftFile, HeaderRefusalsWordForWord)
{
    // Each case damages the company through spoil and expects the refusal to begin with the code
    // and text given. The loop then puts the settings back, so the cases do not depend on each
    // other.
    struct Case {
        const char* name;
        std::function<void(SaftFile&)> spoil;
        const char* refusal;
    } cases[] = {
        {"no own company", [](SaftFile& t) { t.putOwnCompany(""); },
         "1087 <Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> Sąskaita -> Įmonė> laukas turi būti užpildytas."},
        {"own card missing", [](SaftFile& t) { t.putOwnCompany("NERA"); },
         "1052 Nerasta \"NERA\" įmonė teikianti ataskaitą  nėra duomenų bazėje."},
        {"no registration digits",
         [](SaftFile& t) {
             // Cards added by a case stay in the store, which is why each case uses a code of its
             // own and leaves the MES card alone.
             customer_record_type c = t.ownCard("BE");
             // The field is not blank, but "LT-" contains no digit, so it is refused in the same
             // way as an empty registration code.
             c._Register.setText(QStringLiteral("LT-"));
             t.addCard(c);
             t.putOwnCompany("BE");
         },
         "1087 <Kliento BE įmonės kodas> laukas turi būti užpildytas."},
        {"manager of one word", [](SaftFile& t) { t.putManager(QStringLiteral("  Jonaitis ")); },
         "1087 <Paruošimas -> Įmonės nuostatos -> Vadovai -> Finansų vadovas (vardas ir pavardė)> laukas turi būti "
         "užpildytas."},
        {"no manager", [](SaftFile& t) { t.putManager(QString()); },
         "1087 <Paruošimas -> Įmonės nuostatos -> Vadovai -> Finansų vadovas (vardas ir pavardė)> laukas turi būti "
         "užpildytas."},
        // The new company's slot holds its role, not anybody's name.
        {"the built-in role text", [](SaftFile& t) { t.putManager(QStringLiteral("Vyr. buhalteris")); },
         "1087 <Paruošimas -> Įmonės nuostatos -> Vadovai -> Finansų vadovas (vardas ir pavardė)> laukas turi būti "
         "užpildytas."},
        {"no telephone",
         [](SaftFile& t) {
             customer_record_type c = t.ownCard("TEL");
             c._Register.setText(QStringLiteral("300000001"));
             // ownCard() fills in a telephone, so it has to be wiped to get a card without one.
             std::memset(&c.Location.Phone, 0, sizeof c.Location.Phone);
             t.addCard(c);
             t.putOwnCompany("TEL");
         },
         "1087 <Įmonė TEL\" -> <tel.> laukas turi būti užpildytas."},
        {"country outside the list",
         [](SaftFile& t) {
             customer_record_type c = t.ownCard("XX");
             c._Register.setText(QStringLiteral("300000002"));
             // "QQ" has the form of a country code but is not in the list, so it gives 1051 for a
             // wrong value and not 1087 for an empty field.
             c.Location.Country.setText(QStringLiteral("QQ"));
             t.addCard(c);
             t.putOwnCompany("XX");
         },
         "1051 Neteisingas Neteisingas šalies kodas \"QQ\" -> Klientas \"XX\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(*this);
        EXPECT_TRUE(refusal().startsWith(QString::fromUtf8(c.refusal))) << refusal().toStdString();
        // The Header is checked before anything may remain on disk, so a refused run leaves the
        // folder empty.
        EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
        // Both settings are restored whichever one was changed. Otherwise a spoilt company code
        // would give its own refusal in place of the next case's.
        putOwnCompany("MES");
        putManager(QStringLiteral("Jonas Jonaitis"));
    }
}

TEST(SaftHeaderTest, FinanceManagerName)
{
    struct Case {
        const char* name;
        const char* first;
        const char* last;
    } cases[] = {
        {"Jonas Jonaitis", "Jonas", "Jonaitis"},
        {"  Ona   Onaitė ", "Ona", "Onaitė"},
        {"Dr. Petras Petraitis", "Petras", "Petraitis"},
    };
    for (const Case& c : cases) {
        const SaftPersonName n = SaftFinanceManagerName(QString::fromUtf8(c.name));
        EXPECT_EQ(n.First, QString::fromUtf8(c.first)) << c.name;
        EXPECT_EQ(n.Last, QString::fromUtf8(c.last)) << c.name;
    }
    // Without two words there is no first and last name to write, so a single name, an empty text
    // and blanks alone are all refused.
    for (const char* name : {"Jonaitis", "", "   "})
        EXPECT_THROW(SaftFinanceManagerName(QLatin1String(name)), EVexadorException) << name;
}

TEST_F(SaftFile, OwnCompanyOnlyInThePurchaseSettings)
{
    customer_record_type c = ownCard("PIRK");
    c.Name.setText(QStringLiteral("Pirkimų įmonė"));
    c._Register.setText(QStringLiteral("302222222"));
    addCard(c);
    // With the own company setting empty, the code has to come from the purchase settings. The MES
    // card is still stored, so the name below shows that the run did not fall back on it.
    putOwnCompany("");
    putPurchaseOwnCompany("PIRK");
    write();
    const QDomDocument doc = written();
    EXPECT_EQ(headerText(doc, QStringLiteral("Company/Name")), QStringLiteral("Pirkimų įmonė"));
    EXPECT_EQ(headerText(doc, QStringLiteral("Company/RegistrationNumber")), QStringLiteral("302222222"));
    // Entity carries the code from the purchase settings too, so the whole Header speaks of one
    // company.
    EXPECT_EQ(headerText(doc, QStringLiteral("Entity")), QStringLiteral("PIRK"));
}

TEST_F(SaftFile, FiscalYearIsTheOpenYearOfTheSelectionStart)
{
    // A selection over the turn of the year names the year it starts in.
    lastRun = run(SaftChart::Other, {20241201, 20250131}, {20241201, 20250131});
    // The writer is called directly because write() always uses the selection of 2024.
    vx::saft::WriteSaftFile(*lastRun, {}, {}, path(), {}, vx::RunHooks{});
    const QDomDocument doc = written();
    // The selection runs from 2024-12-01 to 2025-01-31, and the fiscal year is that of its start,
    // 2024-01-01 to 2024-12-31. The period below still ends in 2025, since it is not cut to the
    // fiscal year.
    EXPECT_EQ(headerText(doc, QStringLiteral("FiscalYearFrom")), QStringLiteral("2024-01-01"));
    EXPECT_EQ(headerText(doc, QStringLiteral("FiscalYearTo")), QStringLiteral("2024-12-31"));
    EXPECT_EQ(headerText(doc, QStringLiteral("SelectionCriteria/PeriodStart")), QStringLiteral("2024-12-01"));
    EXPECT_EQ(headerText(doc, QStringLiteral("SelectionCriteria/PeriodEnd")), QStringLiteral("2025-01-31"));
}

TEST_F(SaftFile, TradeAccountsAndAccountablePersonCards)
{
    // Under "Kitas" the mapping counts; the second of two debtors' accounts before the
    // creditors' one is kept.
    addMapped("2411", "2410");
    // Now 2410, 2411 and 2412 all map to the debtors' code 2410, and the one kept is 2412, the
    // last of them ahead of the creditors' account.
    addMapped("2412", "2410");
    account_record_type first = account("4430");
    // With its mapping blanked, 4430 no longer counts as the creditors' account under this chart,
    // and 4431 has to be found in its place.
    first.SAFTAccount.setRaw("");
    putAccount(first);
    addMapped("4431", "4430", 'K');
    write();
    EXPECT_EQ(lastRun->DebtorsAccount.raw(), QByteArray("2412"));
    EXPECT_EQ(lastRun->CreditorsAccount.raw(), QByteArray("4431"));
    // Under "SAF-T" the codes themselves: 2411 and 2412 are not the classifier's 2410.
    write({}, {}, SaftChart::Saft);
    // 4430 is found here although its mapping is blank, so the mapping plays no part under this
    // chart.
    EXPECT_EQ(lastRun->DebtorsAccount.raw(), QByteArray("2410"));
    EXPECT_EQ(lastRun->CreditorsAccount.raw(), QByteArray("4430"));

    // The file of the successful run is removed, so that the check for an empty folder at the end
    // speaks only of the refused runs.
    QFile::remove(path());

    vxtest::CustomerFiles people(*this);
    addAccount({.Code = "2440", .Group = 'T'});
    addAccount({.Code = "6300", .Group = 'd'});
    // An accountable person's card on 2440, of group 'T', is accepted. The next one on 6300, of
    // group 'd', is refused.
    people.addOnAccCard("2440", "JONAS", "Jonas");
    write();
    QFile::remove(path());
    people.addOnAccCard("6300", "PETRAS", "Petras");
    EXPECT_EQ(refusal(), QStringLiteral("1052 Atskaitingo asmens PETRAS kortelėje nurodyta ne (trumpalaikio) turto "
                                        "sąskaita \"6300  nėra duomenų bazėje."));
    // PETRAS would go on being refused, so the cards are cleared before the case of an account
    // that does not exist.
    clearFile(dbOAHD);
    // 2449 was never added to the chart. The message differs from that of 6300, which exists but
    // is of the wrong group.
    people.addOnAccCard("2449", "ONA", "Ona");
    EXPECT_EQ(refusal(), QStringLiteral("1052 Atskaitingo asmens ONA kortelėje nerasta sąskaita \"2449  nėra duomenų "
                                        "bazėje."));
    clearFile(dbOAHD);

    // The chart is emptied and gets back only the creditors' account, so the debtors' one is what
    // the run misses.
    clearFile(dbACCT);
    addMapped("4430", "4430", 'K');
    EXPECT_EQ(refusal(), QStringLiteral("1052 Sąskaitų plane nerasta SAF-T Pirkėjų skolų sąskaita  nėra duomenų bazėje."));
    addMapped("2410", "2410");
    account_record_type creditors = account("4430");
    // The debtors' account is back, and mapping 4430 to 4431 takes away the only creditors'
    // account, which leads to the second message.
    creditors.SAFTAccount.setRaw("4431");
    putAccount(creditors);
    EXPECT_EQ(refusal(), QStringLiteral("1052 Sąskaitų plane nerasta SAF-T Tiekėjų skolų sąskaita  nėra duomenų bazėje."));
    EXPECT_TRUE(folderFiles().isEmpty());
}

TEST_F(SaftFile, AFailureLeavesNothingAndAnOlderFileStays)
{
    putOlderFile();
    SaftSections sections;
    // The section fails after it has already written an element, so output has begun when the
    // exception comes.
    sections.Payments = [](SaftRun&, SaftXml& aXml) {
        aXml.open(QStringLiteral("Payments"));
        aXml.text(QStringLiteral("NumberOfEntries"), QStringLiteral("0"));
        throw EVexadorException(1087, QStringLiteral("Mokėjimas"));
    };
    // The section's own exception has to arrive with its code and text unchanged, not wrapped in
    // another error.
    EXPECT_EQ(refusal(sections), QStringLiteral("1087 <Mokėjimas> laukas turi būti užpildytas."));
    expectOlderFileKept();
}

TEST_F(SaftFile, AFailedReadAnywhereLeavesNoFile)
{
    vxtest::CustomerFiles people(*this);
    addAccount({.Code = "2440", .Group = 'T'});
    people.addOnAccCard("2440", "JONAS", "Jonas");
    // A second card makes the run read on past the first one, which adds a place where a read can
    // fail.
    people.addOnAccCard("2440", "ONA", "Ona");
    const int failed = vxtest::faultLoop(
        {"read"},
        [&] {
            try {
                write();
                return true;
            } catch (const vx::Error&) {
                // A failed read has to surface as vx::Error. The loop then checks the folder and
                // tries again with the fault at another read.
                return false;
            }
        },
        [&] { EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString(); },
        {.Completed = [&] {
            EXPECT_EQ(vxtest::schemaErrors(path(), vx::SaftSchema), QString());
            // The valid file of the run that got through is removed once it has been checked.
            QFile::remove(path());
        }});
    // If hardly any run failed, the faults did not reach the run's reads and the empty folder
    // would prove little.
    EXPECT_GT(failed, 3);
}

TEST_F(SaftFile, ASectionTheSchemaRefusesSavesNothing)
{
    SaftSections sections;
    sections.TaxTable = [](SaftRun&, SaftXml& aXml) {
        aXml.open(QStringLiteral("TaxTable"));
        // The writer itself accepts any element name, so only the schema check can refuse this
        // one.
        aXml.text(QStringLiteral("Bogus"), QStringLiteral("1"));
        aXml.close();
    };
    try {
        write(sections);
        // Reached only when no exception came, which the handler below could not notice.
        ADD_FAILURE() << "the schema took the file";
    } catch (const ETaxFileError& e) {
        // The message has to name the refused element and its line, so that the user can find the
        // place without having the file.
        EXPECT_TRUE(e.message().contains(QStringLiteral("elementas Bogus"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("eilutė 1"))) << e.message().toStdString();
    }
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
}

// Without invoices and movements of goods the entries follow the accounts straight into the
// file: what the schema refuses there and an account listed too late both leave the older
// file; the same section in a file that has invoices goes through the part and is refused too.
TEST_F(SaftFile, EntriesAfterTheAccountsAreCheckedAndAddNoAccount)
{
    // The element name is unknown to the schema, and nothing else in this section could cause a
    // refusal.
    const auto bogus = [](SaftRun&, SaftXml& aXml) {
        aXml.start(QStringLiteral("GeneralLedgerEntries"));
        aXml.text(QStringLiteral("Bogus"), QStringLiteral("1"));
        aXml.close();
    };
    // The XML written here is valid, so the refusal can come only from the account added after the
    // list was already written.
    const auto lateAccount = [](SaftRun& aRun, SaftXml& aXml) {
        static_cast<void>(aRun.Accounts.Insert(std::make_unique<account_balance_class_type>()));
        aXml.start(QStringLiteral("GeneralLedgerEntries"));
        aXml.text(QStringLiteral("NumberOfEntries"), QStringLiteral("0"));
        aXml.text(QStringLiteral("TotalDebit"), QStringLiteral("0.00"));
        aXml.text(QStringLiteral("TotalCredit"), QStringLiteral("0.00"));
        aXml.close();
    };
    // A ledger on its own has neither invoices nor movements of goods, so its entries go straight
    // into the file. The empty choice in the second case asks for the whole file.
    const SaftHeaderChoice ledgerAlone{.Divided = true, .Type = dtGL};
    struct Case {
        SaftSectionWriter entries;
        SaftHeaderChoice choice;
        const char* refusal;
    } cases[] = {
        {bogus, ledgerAlone, "elementas Bogus"},
        {bogus, {}, "elementas Bogus"},
        {lateAccount, ledgerAlone, "sąskaita įtraukta į sąrašą jau po jo įrašymo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.refusal) + (c.choice.Divided ? " (ledger alone)" : " (whole file)"));
        // Written anew for each case, so every refusal is tested against a file with known
        // content.
        putOlderFile();
        SaftSections sections;
        sections.GeneralLedgerEntries = c.entries;
        try {
            write(sections, c.choice);
            ADD_FAILURE() << "written";
        } catch (const ETaxFileError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.refusal))) << e.message().toStdString();
        }
        expectOlderFileKept();
    }
}

// The check's tail after the write shows on a bar of its own and hears a stop: the run ends
// there with the older file kept.
TEST_F(SaftFile, AStopDuringTheCheckKeepsTheOlderFile)
{
    putOlderFile();
    QString title;
    vx::RunHooks hooks;
    // Keeps the title of the bar started last, which tells the stop hook below which stage the run
    // is in.
    hooks.progressStart = [&](int, const QString& aTitle) { title = aTitle; };
    // The answer is yes only while the check's bar is showing, so the writing itself runs to its
    // end and the stop falls into the check.
    hooks.stopRequested = [&] { return title == QStringLiteral("Tikrinama pagal schemą->"); };
    const std::unique_ptr<SaftRun> r = run();
    // At this point the new file is completely written but not yet accepted, and so it must not
    // replace the older one.
    EXPECT_THROW(WriteSaftFile(*r, {}, {}, path(), {}, hooks), vx::RunStopped);
    expectOlderFileKept();
    // Unstopped, the same run writes its file.
    hooks.stopRequested = {};
    WriteSaftFile(*run(), {}, {}, path(), {}, hooks);
    EXPECT_EQ(title, QStringLiteral("Tikrinama pagal schemą->"));
    // The older content "older" is no XML, so a passing schema check also shows that the new file
    // has taken its place.
    EXPECT_EQ(vxtest::schemaErrors(path(), vx::SaftSchema), QString());
}

// A stop asked as one section ends is heard before the next one begins.
TEST_F(SaftFile, AStopBetweenSectionsStartsNoOtherSection)
{
    putOlderFile();
    bool asked = false;
    QStringList begun;
    SaftSections sections;
    sections.Customers = [&](SaftRun&, SaftXml&) {
        begun << QStringLiteral("Customers");
        // The request is made inside the section, so the section itself still ends normally and
        // the stop is heard afterwards.
        asked = true;
    };
    // Suppliers is written for every data type, so without the stop it would certainly have been
    // begun.
    sections.Suppliers = [&](SaftRun&, SaftXml&) { begun << QStringLiteral("Suppliers"); };
    vx::RunHooks hooks;
    hooks.stopRequested = [&] { return asked; };
    EXPECT_THROW(WriteSaftFile(*run(), {}, sections, path(), {}, hooks), vx::RunStopped);
    // Exactly one entry proves both halves: Customers did run, and the stop came before Suppliers.
    EXPECT_EQ(begun, QStringList{QStringLiteral("Customers")});
    expectOlderFileKept();
}
