// The SEPA credit-transfer file over random money documents, read from outside: each seed lays
// out payment orders between direct debits and cash documents, parties with and without cards
// (names and addresses of the cards' full lengths, Lithuanian letters and XML's own characters,
// countries of two letters, of small letters, of a word), accounts typed with blanks and small
// letters, payment codes and descriptions of three full lines, amounts of a cent and at the
// record's limit, and now and then an order that cannot be paid or a sum the schema cannot
// hold. The real writer writes the file; it is checked with xmllint, then a model script beside
// this test reads it against the documents. A refused run must leave no file and name what the
// model refuses.
#include "cashbank/MP_Number.h"
#include "cashbank/SepaOrders.h"

#include "cashbank/BankOrderFixture.h"
#include "support/FileModelCases.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#ifndef VX_SEPA_ORDERS_MODEL
#error "VX_SEPA_ORDERS_MODEL names the model script"
#endif

// Named: the test programs are built as unity files.
namespace sepabooks {
namespace {

struct Party {
    const char* Code;
    const char* Register;
    const char* Name;
    const char* Country;
    const char* Address[2];
};

const Party kParties[] = {
    {"MOKA", "LT-123 456", "UAB „Mokėtojas & Ko“", "LT", {"Gedimino pr. 1", "Vilnius"}},
    {"GAVA", "300000002", "Gavėjas \"Ąžuolas\" <UAB>", "lv", {"", "Rīgas iela 5"}},
    {"BEKODO", "be skaičių", "SIA Bez koda", "Latvija", {"Brīvības 1", ""}},
    // Every text as long as the card holds.
    {"ILGAS", "123456789012", "Ilgas vardas su ĄČĘĖĮŠŲŪŽ ąčęėįšųūž ir <&>'\" ženklai.", "L1",
     {"Ąžuolų g. 1234567890123456789012345678 &", "Čiurlionio <g.> 123456789012345678901234"}},
};
constexpr const char* kNoCard = "NERA";

// Accounts as typed: good ones, one with blanks and small letters; bad ones.
const char* const kAccounts[] = {"LT817044000000000001", "LT657300000000000002", "lt05 40100000 00000003",
                                 "LV44HABA0551000000001", "GB82WEST12345698765432"};
const char* const kBadAccounts[] = {"LT667300000000000002", "", "LT81704400"};

const char* const kLines[] = {"", "Už prekes <&> \"Ąžuolas\"",
                              "Apmokėjimas už prekes pagal sąskaitas faktūras Nr. 12345 ir 12346",
                              "bei už transporto paslaugas \"Greitas kurjeris\" pagal sutartį <&>2",
                              "ąčęėįšųūž ĄČĘĖĮŠŲŪŽ 12345678901234567890123456789012345678901234"};

class SepaBooksModel : public vxtest::BankOrderCompany {
protected:
    void SetUp() override
    {
        BankOrderCompany::SetUp();
        clock->set(QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9)));
        for (const Party& p : kParties) {
            docs.addCustomer({.Code = p.Code, .Register = p.Register, .Name = p.Name, .Country = p.Country,
                              .Address = {p.Address[0], p.Address[1]}});
            customers_.append(QJsonObject{{"code", p.Code},
                                          {"register", QString::fromUtf8(p.Register)},
                                          {"name", QString::fromUtf8(p.Name)},
                                          {"country", p.Country},
                                          {"address", QJsonArray{QString::fromUtf8(p.Address[0]),
                                                                 QString::fromUtf8(p.Address[1])}}});
        }
    }

    static QString letter(char aChar) { return QString(QLatin1Char(aChar)); }

    // One seed's documents, written; its case for the model.
    QJsonObject runSeed(unsigned aSeed)
    {
        clearFile(dbMPTH);
        vxtest::SeededChoices pick(aSeed);
        // Now and then a range whose sum the schema's eighteen digits cannot hold.
        const bool huge = aSeed % 8 == 0;
        const int count = huge ? 12 : 2 + pick.pick(7);
        QJsonArray orders;
        for (int n = 0; n < count; ++n) {
            const QString code = QStringLiteral("K%1%2").arg(aSeed, 2, 10, QChar(u'0')).arg(n, 2, 10, QChar(u'0'));
            vxtest::BankOrderSpec s{};
            const QByteArray stored =
                (pick.chance(0.15) ? code.leftJustified(20, u'9') : code).toLatin1();
            s.Code = stored.constData();
            s.Kind = huge ? 'B' : pick.letterOf("BBBBBBDR");
            static const std::int32_t kDates[] = {20240101, 20240315, 20241231};
            static const char* const kCodes[] = {"RF18539007", "1234", "<&>\"'"};
            s.Date = pick.oneOf(kDates);
            s.Payer = pick.chance(0.1) ? kNoCard : pick.oneOf(kParties).Code;
            s.Payee = pick.chance(0.1) ? kNoCard : pick.oneOf(kParties).Code;
            s.PayerBank = s.PayeeBank = "";
            s.PayerAccount = pick.oneOf(kAccounts);
            s.PayeeAccount = pick.oneOf(kAccounts);
            static const std::int64_t kLimit = 9000000000000000100;  // 900 000 000 000 000,01
            s.Amount = huge ? kLimit : pick.chance(0.1) ? 100 : pick.chance(0.05) ? kLimit : (1 + pick.pick(10000000)) * 100;
            for (const char*& line : s.Lines)
                line = pick.oneOf(kLines);
            s.PaymentCode = pick.chance(0.3) ? pick.oneOf(kCodes) : "";
            // At most one fault an order.
            if (pick.chance(0.04)) {
                switch (pick.pick(5)) {
                case 0: s.PayerAccount = pick.oneOf(kBadAccounts); break;
                case 1: s.PayeeAccount = pick.oneOf(kBadAccounts); break;
                case 2: s.Currency = "USD"; break;
                case 3: s.Amount = 0; break;
                default: s.Date = 0;
                }
            }
            addOrder(s);
            QJsonArray lines;
            for (const char* line : s.Lines)
                lines.append(QString::fromUtf8(line));
            orders.append(QJsonObject{{"kind", letter(s.Kind)},
                                      {"code", QString::fromLatin1(stored)},
                                      {"date", s.Date},
                                      {"payer", s.Payer},
                                      {"payee", s.Payee},
                                      {"payerAccount", s.PayerAccount},
                                      {"payeeAccount", s.PayeeAccount},
                                      {"amount", qint64(s.Amount)},
                                      {"currency", s.Currency},
                                      {"lines", lines},
                                      {"paymentCode", QString::fromUtf8(s.PaymentCode)}});
        }
        vx::BankOrderRange range;
        vx::MpCodeToKey(QString(), 'B', range.From);
        vx::MpCodeToKey(QStringLiteral("ZZZZZZZZZZZZ"), 'B', range.To);
        const QJsonObject outcome = vxtest::fileOutcome(
            [&] { vx::WriteSepaFile(path(QStringLiteral("mokejimai.txt")), range, {&file(dbMPTH), &file(dbCUST), 'B'}); },
            path(QStringLiteral("mokejimai.XML")), QStringLiteral("pain.001.001.03.xsd"),
            path(QStringLiteral("seed%1.xml").arg(aSeed)));
        return QJsonObject{
            {"seed", int(aSeed)},
            {"books", QJsonObject{{"clock", "2024-03-15T14:05:09"}, {"customers", customers_}, {"orders", orders}}},
            {"outcome", outcome}};
    }

    QJsonArray customers_;
};

}  // namespace

TEST_F(SepaBooksModel, RandomOrdersAgreeWithTheModel)
{
    vxtest::expectModelAgrees(vxtest::kModelSeeds, [&](unsigned aSeed) { return runSeed(aSeed); },
                              QStringLiteral(VX_SEPA_ORDERS_MODEL), 1000);
}

}  // namespace sepabooks
