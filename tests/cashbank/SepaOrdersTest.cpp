// The SEPA credit-transfer file: every file written is checked against the official
// pain.001.001.03 schema; its contents per order, the parties, the refusals that leave no
// file, the message and payment ids, the time stamp under a 12-hour locale, the litas books
// shown in euro, failed writes, and the dialog that shows the document as a tree.
#include "cashbank/SepaOrders.h"
#include "cashbank/MP_Number.h"
#include "cashbank/mp_send.h"

#include "cashbank/BankOrderFixture.h"
#include "data/DcmRound.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "support/FixedClock.h"
#include "support/SchemaCheck.h"

#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QLocale>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr const char* kIbanA = "LT817044000000000001";
constexpr const char* kIbanB = "LT657300000000000002";
constexpr const char* kIbanC = "LT054010000000000003";
constexpr const char* kIbanLv = "LV44HABA0551000000001";

class SepaFile : public vxtest::BankOrderCompany {
protected:
    void SetUp() override
    {
        BankOrderCompany::SetUp();
        docs.addCustomer({.Code = "LTUVA", .Register = "LT-123 456", .Name = "UAB Lietuva", .Country = "Lietuva",
                          .Address = {"Gedimino pr. 1", "Vilnius"}});
        docs.addCustomer({.Code = "LATV", .Register = "be skaičių", .Name = "SIA Latvija", .Country = "LV",
                          .Address = {"", "Rīga"}});
        docs.addCustomer({.Code = "LATV2", .Name = "SIA Latvija 2", .Country = "lv", .Address = {"   ", ""}});
    }

    vxtest::BankOrderSpec order(const char* aCode, const char* aPayer, const char* aPayee, std::int64_t aAmount)
    {
        return {.Kind = 'B', .Code = aCode, .Date = 20240315, .Payer = aPayer, .PayerBank = "70440",
                .PayerAccount = kIbanA, .Payee = aPayee, .PayeeBank = "73000", .PayeeAccount = kIbanB,
                .Amount = aAmount};
    }

    vx::SepaFileResult write(const QString& aFrom = {}, const QString& aTo = QStringLiteral("ZZZZZZZZZZZZ"),
                             const QString& aName = QStringLiteral("out.txt"), const vx::BankFileOptions& aOptions = {})
    {
        vx::BankOrderRange r;
        vx::MpCodeToKey(aFrom, 'B', r.From);
        vx::MpCodeToKey(aTo, 'B', r.To);
        return vx::WriteSepaFile(path(aName), r, {&file(dbMPTH), &file(dbCUST), 'B'}, aOptions);
    }

    // The written file, which must satisfy the schema.
    QDomDocument written(const QString& aPath)
    {
        const QString errors = vxtest::schemaErrors(aPath, QStringLiteral("pain.001.001.03.xsd"));
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        QDomDocument doc;
        QFile f(aPath);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(doc.setContent(&f, true));
        return doc;
    }

    QString refusal(const QString& aFrom = {}, const QString& aTo = QStringLiteral("ZZZZZZZZZZZZ"))
    {
        try {
            write(aFrom, aTo);
        } catch (const EVexadorException& e) {
            return e.message();
        }
        return QStringLiteral("<written>");
    }
};

// The child elements on a path below aFrom ("GrpHdr/InitgPty/Nm"); the last step may match
// several.
QList<QDomElement> at(const QDomElement& aFrom, const QString& aPath)
{
    QList<QDomElement> found{aFrom};
    for (const QString& step : aPath.split(u'/')) {
        QList<QDomElement> next;
        for (const QDomElement& e : found)
            for (QDomElement c = e.firstChildElement(step); !c.isNull(); c = c.nextSiblingElement(step))
                next << c;
        found = next;
    }
    return found;
}

QString textAt(const QDomElement& aFrom, const QString& aPath)
{
    const QList<QDomElement> found = at(aFrom, aPath);
    return found.size() == 1 ? found.front().text() : QStringLiteral("<%1 elements>").arg(found.size());
}

QStringList childNames(const QDomElement& aElement)
{
    QStringList names;
    for (QDomElement c = aElement.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        names << c.tagName();
    return names;
}

TEST_F(SepaFile, EveryPaymentOrderOfTheRangeIsABlockOfItsOwn)
{
    struct Case {
        vxtest::BankOrderSpec spec;
        const char* ustrd;  // nullptr: no Ustrd
        const char* scor;   // nullptr: no structured reference
        const char* amount;
        const char* dbtrCtry;
        const char* cdtrName;
        const char* cdtrCtry;
        QStringList cdtrLines;
        const char* cdtrId;  // nullptr: no Id
        const char* cdtrIban;
    };
    std::vector<Case> cases;
    {
        auto s = order("A-01", "MOKET", "LTUVA", 125000);
        s.PaymentCode = "RF18539007";
        s.Lines[0] = "Nerašoma, kai yra kodas";
        cases.push_back({s, nullptr, "RF18539007", "12.50", "LT", "UAB Lietuva", "LT",
                         {"Gedimino pr. 1", "Vilnius"}, "123456", kIbanB});
    }
    {
        auto s = order("A-02", "LTUVA", "LATV", 1000000);
        s.PayeeAccount = " lt65 73000000000000 02";
        s.Lines[0] = "Pirma eilutė";
        s.Lines[1] = "Antra";
        cases.push_back({s, "Pirma eilutė  Antra", nullptr, "100.00", "LT", "SIA Latvija", "LV", {"Rīga"}, nullptr,
                         kIbanB});
    }
    {
        auto s = order("A-03", "MOKET", "LATV2", 10050);  // half a cent, to even
        cases.push_back({s, nullptr, nullptr, "1.00", "LT", "SIA Latvija 2", "LV", {"."}, nullptr, kIbanB});
    }
    {
        // Far beyond what a double carries to the cent.
        auto s = order("A-04", "MOKET", "NERA", 9999999999990000);
        const std::string l(65, 'x');  // full lines
        static const std::string line1(l), line2(l), line3(l);
        s.Lines[0] = line1.c_str();
        s.Lines[1] = line2.c_str();
        s.Lines[2] = line3.c_str();
        cases.push_back({s, "", nullptr, "999999999999.00", "LT", "NERA", "LT", {}, nullptr, kIbanB});
    }
    // A direct debit and a cash order inside the range are no payments.
    addOrder({.Kind = 'D', .Code = "A-02X", .Date = 20240315, .Payer = "GAVEJ", .PayerBank = "", .PayerAccount = "",
              .Payee = "MOKET", .PayeeBank = "", .PayeeAccount = "", .Amount = 7770000});
    for (const Case& c : cases)
        addOrder(c.spec);

    const vx::SepaFileResult r = write();
    EXPECT_EQ(r.Path, path(QStringLiteral("out.XML")));
    EXPECT_EQ(r.Orders, 4);
    const QDomDocument doc = written(r.Path);
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("Document"));
    EXPECT_EQ(root.namespaceURI(), vx::kPainNamespace);
    EXPECT_EQ(root.attributeNS(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("schemaLocation")),
              vx::kPainNamespace + QStringLiteral(" pain.001.001.03.xsd"));
    const QDomElement init = root.firstChildElement(QStringLiteral("CstmrCdtTrfInitn"));
    EXPECT_EQ(textAt(init, QStringLiteral("GrpHdr/NbOfTxs")), QStringLiteral("4"));
    EXPECT_EQ(textAt(init, QStringLiteral("GrpHdr/CtrlSum")), QStringLiteral("1000000000112.50"));
    // The range starts on the first payment order: its payer MOKET initiates.
    EXPECT_EQ(textAt(init, QStringLiteral("GrpHdr/InitgPty/Nm")), QStringLiteral("UAB \"Ąžuolas\""));
    EXPECT_EQ(textAt(init, QStringLiteral("GrpHdr/InitgPty/Id/OrgId/Othr/Id")), QStringLiteral("300111"));
    EXPECT_EQ(textAt(init, QStringLiteral("GrpHdr/InitgPty/Id/OrgId/Othr/SchmeNm/Cd")), QStringLiteral("COID"));

    const QList<QDomElement> blocks = at(init, QStringLiteral("PmtInf"));
    ASSERT_EQ(blocks.size(), 4);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const QDomElement& b = blocks[qsizetype(i)];
        SCOPED_TRACE(c.spec.Code);
        EXPECT_EQ(childNames(b), (QStringList{"PmtInfId", "PmtMtd", "BtchBookg", "NbOfTxs", "CtrlSum", "PmtTpInf",
                                               "ReqdExctnDt", "Dbtr", "DbtrAcct", "DbtrAgt", "CdtTrfTxInf"}));
        EXPECT_EQ(textAt(b, QStringLiteral("PmtInfId")), vx::sepaPaymentId(int(i) + 1));
        EXPECT_EQ(textAt(b, QStringLiteral("CtrlSum")), QString::fromLatin1(c.amount));
        EXPECT_EQ(textAt(b, QStringLiteral("ReqdExctnDt")), QStringLiteral("2024-03-15"));
        EXPECT_EQ(textAt(b, QStringLiteral("Dbtr/PstlAdr/Ctry")), QString::fromLatin1(c.dbtrCtry));
        EXPECT_EQ(textAt(b, QStringLiteral("DbtrAcct/Id/IBAN")), QString::fromLatin1(kIbanA));
        const QDomElement t = b.firstChildElement(QStringLiteral("CdtTrfTxInf"));
        EXPECT_EQ(textAt(t, QStringLiteral("PmtId/EndToEndId")), QString::fromLatin1(c.spec.Code));
        EXPECT_EQ(textAt(t, QStringLiteral("Amt/InstdAmt")), QString::fromLatin1(c.amount));
        EXPECT_EQ(at(t, QStringLiteral("Amt/InstdAmt")).value(0).attribute(QStringLiteral("Ccy")), QStringLiteral("EUR"));
        EXPECT_EQ(textAt(t, QStringLiteral("Cdtr/Nm")), QString::fromUtf8(c.cdtrName));
        EXPECT_EQ(childNames(at(t, QStringLiteral("Cdtr/PstlAdr")).value(0)).value(0), QStringLiteral("Ctry"));
        EXPECT_EQ(textAt(t, QStringLiteral("Cdtr/PstlAdr/Ctry")), QString::fromLatin1(c.cdtrCtry));
        QStringList lines;
        for (const QDomElement& e : at(t, QStringLiteral("Cdtr/PstlAdr/AdrLine")))
            lines << e.text();
        EXPECT_EQ(lines, c.cdtrLines);
        if (c.cdtrId)
            EXPECT_EQ(textAt(t, QStringLiteral("Cdtr/Id/OrgId/Othr/Id")), QString::fromLatin1(c.cdtrId));
        else
            EXPECT_TRUE(at(t, QStringLiteral("Cdtr/Id")).isEmpty());
        EXPECT_EQ(textAt(t, QStringLiteral("CdtrAcct/Id/IBAN")), QString::fromLatin1(c.cdtrIban));
        if (c.scor) {
            EXPECT_EQ(textAt(t, QStringLiteral("RmtInf/Strd/CdtrRefInf/Tp/CdOrPrtry/Cd")), QStringLiteral("SCOR"));
            EXPECT_EQ(textAt(t, QStringLiteral("RmtInf/Strd/CdtrRefInf/Ref")), QString::fromLatin1(c.scor));
            EXPECT_TRUE(at(t, QStringLiteral("RmtInf/Ustrd")).isEmpty());
        } else if (c.ustrd && *c.ustrd) {
            EXPECT_EQ(textAt(t, QStringLiteral("RmtInf/Ustrd")), QString::fromUtf8(c.ustrd));
        }
    }
    // Three full lines joined by two blanks are cut at 140.
    EXPECT_EQ(textAt(blocks[3].firstChildElement(QStringLiteral("CdtTrfTxInf")), QStringLiteral("RmtInf/Ustrd")),
              QString(65, u'x') + QStringLiteral("  ") + QString(65, u'x') + QStringLiteral("  ") + QString(6, u'x'));
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("out.XML")});
}

TEST_F(SepaFile, AnOrderWithoutCodeOrTextHasNoRemittance)
{
    addOrder(order("E-1", "MOKET", "GAVEJ", 10000));
    const QDomDocument doc = written(write().Path);
    const QList<QDomElement> tx = at(doc.documentElement(), QStringLiteral("CstmrCdtTrfInitn/PmtInf/CdtTrfTxInf"));
    ASSERT_EQ(tx.size(), 1);
    EXPECT_TRUE(tx.front().firstChildElement(QStringLiteral("RmtInf")).isNull());
}

TEST_F(SepaFile, ARangeStartingOnADirectDebitTakesItsPayerAsInitiator)
{
    addOrder({.Kind = 'D', .Code = "C-0", .Date = 20240315, .Payer = "LATV", .PayerBank = "", .PayerAccount = "",
              .Payee = "MOKET", .PayeeBank = "", .PayeeAccount = "", .Amount = 10000});
    addOrder(order("C-1", "MOKET", "GAVEJ", 10000));
    const QDomDocument doc = written(write(QStringLiteral("C")).Path);
    const QDomElement hdr = at(doc.documentElement(), QStringLiteral("CstmrCdtTrfInitn/GrpHdr")).value(0);
    EXPECT_EQ(textAt(hdr, QStringLiteral("InitgPty/Nm")), QStringLiteral("SIA Latvija"));
    EXPECT_EQ(textAt(hdr, QStringLiteral("InitgPty/PstlAdr/AdrLine")), QStringLiteral("Rīga"));
    EXPECT_TRUE(at(hdr, QStringLiteral("InitgPty/Id")).isEmpty());
    EXPECT_EQ(textAt(hdr, QStringLiteral("NbOfTxs")), QStringLiteral("1"));
}

TEST_F(SepaFile, AnOrderThatCannotBePaidRefusesTheWholeFile)
{
    const struct {
        const char* name;
        std::function<void(vxtest::BankOrderSpec&)> change;
        const char* message;
    } cases[] = {
        {"check digit", [](auto& s) { s.PayeeAccount = "LT667300000000000002"; },
         "Mokėjimo nurodymas \"R-1\": gavėjo sąskaita \"LT667300000000000002\" nėra teisingas IBAN numeris."},
        {"no payer account", [](auto& s) { s.PayerAccount = ""; },
         "Mokėjimo nurodymas \"R-1\": nenurodyta mokėtojo sąskaita."},
        {"too short", [](auto& s) { s.PayerAccount = "LT81704400"; },
         "Mokėjimo nurodymas \"R-1\": mokėtojo sąskaita \"LT81704400\" nėra teisingas IBAN numeris."},
        {"dollars", [](auto& s) { s.Currency = "USD"; },
         "Mokėjimo nurodymas \"R-1\": SEPA faile galimi tik mokėjimai eurais, o nurodyta valiuta \"USD\"."},
        {"litas in euro books", [](auto& s) { s.Currency = "LT"; },
         "Mokėjimo nurodymas \"R-1\": SEPA faile galimi tik mokėjimai eurais, o nurodyta valiuta \"LT\"."},
        {"zero", [](auto& s) { s.Amount = 0; }, "Mokėjimo nurodymas \"R-1\": suma turi būti didesnė už nulį."},
        {"negative", [](auto& s) { s.Amount = -10000; }, "Mokėjimo nurodymas \"R-1\": suma turi būti didesnė už nulį."},
        {"no date", [](auto& s) { s.Date = 0; }, "Mokėjimo nurodymas \"R-1\": neteisinga data."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a range of its own: a good order, then the bad one.
        const QString range = QStringLiteral("R%1").arg(++n);
        const QByteArray good = (range + QStringLiteral("-0")).toLatin1(), bad = (range + QStringLiteral("-1")).toLatin1();
        // Stored as the order form stores them, so the range finds them.
        const QByteArray goodKey = vx::moneyStoredNumber(QString::fromLatin1(good)).toLatin1(),
                         badKey = vx::moneyStoredNumber(QString::fromLatin1(bad)).toLatin1();
        addOrder(order(goodKey.constData(), "MOKET", "GAVEJ", 10000));
        auto s = order(badKey.constData(), "MOKET", "GAVEJ", 10000);
        c.change(s);
        addOrder(s);
        EXPECT_EQ(refusal(QString::fromLatin1(good), range + QStringLiteral("-9")),
                  QString::fromUtf8(c.message).replace(QStringLiteral("\"R-1\""), u'"' + QString::fromLatin1(bad) + u'"'));
        EXPECT_EQ(folderFiles(), QStringList{});
    }
}

TEST_F(SepaFile, RegressASumNearTheRecordsLimitIsWrittenOrRefusedWhole)
{
    // 900 000 000 000 000,01 each: the largest amounts a record holds, whose sum in money
    // units is past the 64-bit range.
    constexpr std::int64_t kLargest = 9000000000000000100;
    addOrder(order("H-01", "MOKET", "GAVEJ", kLargest));
    addOrder(order("H-02", "MOKET", "GAVEJ", kLargest));
    const QDomDocument doc = written(write().Path);
    EXPECT_EQ(textAt(doc.documentElement(), QStringLiteral("CstmrCdtTrfInitn/GrpHdr/CtrlSum")),
              QStringLiteral("1800000000000000.02"));
    EXPECT_EQ(textAt(at(doc.documentElement(), QStringLiteral("CstmrCdtTrfInitn/PmtInf")).value(1), QStringLiteral("CtrlSum")),
              QStringLiteral("900000000000000.01"));

    // Twelve of them: 10 800 000 000 000 000,12 has 19 digits, past the schema's 18.
    for (int n = 3; n <= 12; ++n)
        addOrder(order(QStringLiteral("H-%1").arg(n, 2, 10, QChar(u'0')).toLatin1().constData(), "MOKET", "GAVEJ",
                       kLargest));
    QFile::remove(path(QStringLiteral("out.XML")));
    EXPECT_EQ(refusal(), QStringLiteral("SEPA faile mokėjimo nurodymų suma per didelė: kontrolinėje sumoje telpa ne "
                                        "daugiau kaip 16 skaitmenų eurų."));
    EXPECT_EQ(folderFiles(), QStringList{});
}

TEST_F(SepaFile, ARangeWithoutPaymentOrdersWritesNothing)
{
    addStandardOrders();
    EXPECT_EQ(refusal(QStringLiteral("DD-7"), QStringLiteral("DD-8")),
              QStringLiteral("Nerasta nei vieno mokėjimo nurodymo įrašo, tenkinančio sąlygą."));
    EXPECT_EQ(refusal(QStringLiteral("ZZZZZZZZZZZZZ")), QStringLiteral("Nerasta nei vieno mokėjimo nurodymo įrašo, tenkinančio sąlygą."));
    EXPECT_EQ(folderFiles(), QStringList{});
}

TEST_F(SepaFile, IdsAndTimeStamps)
{
    EXPECT_EQ(vx::sepaPaymentId(1), QStringLiteral("PMT0001"));
    EXPECT_EQ(vx::sepaPaymentId(9999), QStringLiteral("PMT9999"));
    EXPECT_EQ(vx::sepaPaymentId(10000), QStringLiteral("PMT10000"));
    EXPECT_EQ(vx::RegisterDigits(QStringLiteral("LT-123 456")), QStringLiteral("123456"));
    EXPECT_EQ(vx::RegisterDigits(QString(34, u'x') + QStringLiteral("12")), QStringLiteral("1"));
    EXPECT_EQ(vx::sepaCountry(QStringLiteral("ée")), QStringLiteral("LT"));
    EXPECT_EQ(vx::sepaCountry(QStringLiteral("L1")), QStringLiteral("LT"));
    for (const char* good : {kIbanA, kIbanB, kIbanC, kIbanLv, "GB82WEST12345698765432"})
        EXPECT_TRUE(vx::validIban(QString::fromLatin1(good))) << good;
    for (const char* bad : {"LT817044000000000002", "LT81704400000000000", "1T817044000000000001", "LT8170440000000000-1",
                            "LT8A7044000000000001", "GB82WEST123456987654321234567890123"})
        EXPECT_FALSE(vx::validIban(QString::fromLatin1(bad))) << bad;

    addOrder(order("T-1", "MOKET", "GAVEJ", 10000));
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // a 12-hour time format
    vxtest::FixedClock clock(QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9)));
    const QDomDocument first = written(write({}, QStringLiteral("ZZZZZZZZZZZZ"), QStringLiteral("a.txt")).Path);
    const QDomDocument second = written(write({}, QStringLiteral("ZZZZZZZZZZZZ"), QStringLiteral("b.txt")).Path);
    QLocale::setDefault(saved);
    const QString hdr = QStringLiteral("CstmrCdtTrfInitn/GrpHdr/");
    EXPECT_EQ(textAt(first.documentElement(), hdr + QStringLiteral("CreDtTm")), QStringLiteral("2024-03-15T14:05:09"));
    const QString id1 = textAt(first.documentElement(), hdr + QStringLiteral("MsgId"));
    const QString id2 = textAt(second.documentElement(), hdr + QStringLiteral("MsgId"));
    EXPECT_TRUE(id1.startsWith(QStringLiteral("MSG20240315140509"))) << id1.toStdString();
    EXPECT_NE(id1, id2);
    EXPECT_LE(id1.size(), 35);
}

TEST_F(SepaFile, BooksInLitasShownInEuroWriteEuro)
{
    putCurrencies(QStringLiteral("€"), {QStringLiteral("EUR")});
    vx::MoneyDisplayRateScope rate(LtlPerEuro);
    auto s = order("L-1", "MOKET", "GAVEJ", 345280);  // 34,528 Lt
    s.Currency = "LT";
    addOrder(s);
    auto t = order("L-2", "MOKET", "GAVEJ", 10000);  // 1 Lt = 0,2896... EUR
    t.Currency = "";
    addOrder(t);
    const QDomDocument doc = written(write().Path);
    const QList<QDomElement> amounts =
        at(doc.documentElement(), QStringLiteral("CstmrCdtTrfInitn/PmtInf/CdtTrfTxInf/Amt/InstdAmt"));
    ASSERT_EQ(amounts.size(), 2);
    EXPECT_EQ(amounts[0].text(), QStringLiteral("10.00"));
    EXPECT_EQ(amounts[1].text(), QStringLiteral("0.29"));
    EXPECT_EQ(textAt(doc.documentElement(), QStringLiteral("CstmrCdtTrfInitn/GrpHdr/CtrlSum")), QStringLiteral("10.29"));
}

TEST_F(SepaFile, AFailedWriteLeavesTheEarlierFile)
{
    for (const char* code : {"W-1", "W-2", "W-3"})
        addOrder(order(code, "MOKET", "GAVEJ", 10000));
    {
        QFile earlier(path(QStringLiteral("out.XML")));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    bool completed = false;
    int failures = 0;
    for (int n = 1; !completed && n < 10000; ++n) {
        int writes = 0;
        vx::BankFileOptions options;
        options.Open = [&](const QString& aPath) { return std::make_unique<vxtest::FailingFile>(aPath, n, writes); };
        try {
            written(write({}, QStringLiteral("ZZZZZZZZZZZZ"), QStringLiteral("out.txt"), options).Path);
            completed = true;
        } catch (const EVexadorException& e) {
            ++failures;
            EXPECT_EQ(e.ErrorCode(), 101);
            EXPECT_EQ(bytesOf(QStringLiteral("out.XML")), QByteArray("earlier"));
            EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("out.XML")});
        }
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(failures, 0);
}

// ---- The dialog --------------------------------------------------------------------------

class SepaDialog : public SepaFile {
protected:
    QWidget owner;
};

void collect(QTreeWidgetItem* aItem, QStringList& aCaptions, bool& aAllExpanded)
{
    aCaptions << aItem->text(0);
    if (aItem->childCount() > 0 && !aItem->isExpanded())
        aAllExpanded = false;
    for (int i = 0; i < aItem->childCount(); ++i)
        collect(aItem->child(i), aCaptions, aAllExpanded);
}

TEST_F(SepaDialog, TheWrittenDocumentIsShownAsATree)
{
    addOrder(order("D-1", "MOKET", "LTUVA", 125000));
    TMPSendForm f(&owner);
    f.mpType = 'B';
    f.elToMP->setText(QStringLiteral("ZZZZZZZZZZZZ"));
    f.cbBank->setCurrentIndex(TMPSendForm::biSEPA);
    f.elPath->setText(path(QStringLiteral("mokejimai.txt")));
    f.show();
    f.OKClick();
    EXPECT_EQ(f.result(), vx::mrOk);
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("mokejimai.XML")});
    // The window grew by the tree: every field keeps its own height.
    for (QWidget* field : std::initializer_list<QWidget*>{f.cbBank, f.elFrMP, f.elToMP, f.elPath})
        EXPECT_GE(field->height(), field->minimumSizeHint().height()) << qPrintable(field->objectName());
    EXPECT_GE(f.tvXML->height(), 200);
    written(path(QStringLiteral("mokejimai.XML")));

    ASSERT_EQ(f.tvXML->topLevelItemCount(), 1);
    QTreeWidgetItem* top = f.tvXML->topLevelItem(0);
    EXPECT_EQ(top->text(0), QStringLiteral("Document"));
    EXPECT_EQ(f.TreeNodeXml(top).nodeName(), QStringLiteral("Document"));
    QStringList captions;
    bool expanded = true;
    collect(top, captions, expanded);
    EXPECT_TRUE(expanded);
    EXPECT_TRUE(captions.contains(QStringLiteral("CtrlSum = \"12.50\""))) << captions.join(u'|').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("IBAN = \"LT657300000000000002\"")));
    EXPECT_TRUE(captions.contains(QStringLiteral("InstdAmt = \"12.50\"")));
    EXPECT_TRUE(captions.contains(QStringLiteral("FinInstnId")));  // empty: its name alone
    EXPECT_TRUE(captions.contains(QStringLiteral("PstlAdr")));
}

TEST_F(SepaDialog, ARefusedRunKeepsTheDialogOpenWithoutAFile)
{
    TMPSendForm f(&owner);
    f.mpType = 'D';
    f.elToMP->setText(QStringLiteral("ZZZZZZZZZZZZ"));
    f.cbBank->setCurrentIndex(TMPSendForm::biSEPA);
    f.elPath->setText(path(QStringLiteral("mokejimai.txt")));
    addOrder({.Kind = 'D', .Code = "DD-1", .Date = 20240315, .Payer = "GAVEJ", .PayerBank = "", .PayerAccount = "",
              .Payee = "MOKET", .PayeeBank = "", .PayeeAccount = "", .Amount = 10000});
    try {
        f.OKClick();
        ADD_FAILURE() << "written";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1097);
    }
    EXPECT_NE(f.result(), vx::mrOk);
    EXPECT_EQ(folderFiles(), QStringList{});
}

}  // namespace
