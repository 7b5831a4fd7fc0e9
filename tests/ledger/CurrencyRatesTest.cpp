/*
 * Checks the rate calculations and record conversions without a dialog, then the HTTP post against
 * a local server. A reply is parsed one row at a time into code, rate and note; rows go to and
 * from the fixed-size records through a display rate, where 0 means no conversion and LtlPerEuro
 * divides for display and multiplies for storage. The post blocks until it has a body or an error
 * text, so its result is checked right after the call. A server must be set up with its reply or
 * callback before the post begins.
 */
#include "ledger/CurrencyRates.h"

#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "ledger/RatePost.h"
#include "support/RateServer.h"
#include "support/QtPrint.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Used as the text of the note on a quoted row; the parser gets the reply as a string and contacts
// nobody.
const QString kSite = QStringLiteral("https://rates.example");

// The service's rows as it lays them out: blanks and line breaks between the cells.
const QString kRatesReply = QStringLiteral(
    "<table>\r\n<tr><td>USD</td> <td>1</td>\r\n<td>1.0856</td></tr>\r\n"
    "<tr><td>JPY</td><td>100</td><td>2.5</td></tr>\r\n"
    "<tr><td>GBP</td><td>1</td><td>-0.85</td></tr>\r\n"
    "<tr><td>CHF</td><td>0</td><td>0.95</td></tr>\r\n"
    "<tr><td>SEK</td><td>1</td><td>inf</td></tr>\r\n"
    "<tr><td>NOK</td><td>1</td><td>11.5</tr>\r\n</table>");

}  // namespace

// Finds the row's code in the reply, divides the rate by the quantity and then by the display rate
// if there is one. JPY gives 2.5 / 100 = 0.025, and shown in euros 0.025 / 3.4528 = 0.0072405,
// written as 0,007241.
TEST(ParseRateReply, ReadsQuantityAndRateOrMarksTheRowUnknown)
{
    struct Case {
        const char* code;
        double displayRate;
        const char* rate;  // expected rate cell
        QString note;
    } cases[] = {
        {"USD", 0, "1,0856", kSite},
        {"JPY", 0, "0,025", kSite},           // 2.5 for 100 units
        {"jpy", 0, "0,025", kSite},           // the code cell is upper-cased first
        {"JPY", LtlPerEuro, "0,007241", kSite},  // shown through the display rate
        {"AUD", 0, "7", "?"},                 // not in the reply: the rate stays
        {"GBP", 0, "7", "?"},                 // a negative rate never enters the file
        {"CHF", 0, "7", "?"},                 // nor a rate for 0 units
        {"SEK", 0, "7", "?"},                 // nor an infinite one
        {"NOK", 0, "7", "?"},                 // a cell without its end
    };
    for (const Case& c : cases) {
        // The 7 occurs in no expected quote, so finding it afterwards proves that the rate was
        // left alone. The empty note makes the result true even for unknown rows, as "?" replaces
        // it.
        TRateRow row{QString::fromLatin1(c.code), QStringLiteral("7"), QString()};
        EXPECT_TRUE(ParseRateReply(kRatesReply, kSite, c.displayRate, row)) << c.code;
        EXPECT_EQ(row.Rate, QString::fromLatin1(c.rate)) << c.code;
        EXPECT_EQ(row.Note, c.note) << c.code;
    }
}

TEST(ParseRateReply, AnUnchangedRowIsNotAChange)
{
    // The row already holds what the reply would give, 2.5 / 100 with the same site as note, so
    // the parser reports no change. The unknown row below likewise has its "?" already.
    TRateRow row{QStringLiteral("JPY"), QStringLiteral("0,025"), kSite};
    EXPECT_FALSE(ParseRateReply(kRatesReply, kSite, 0, row));
    TRateRow unknown{QStringLiteral("AUD"), QString(), QStringLiteral("?")};
    EXPECT_FALSE(ParseRateReply(kRatesReply, kSite, 0, unknown));
}

TEST(CurrencyRows, RoundTripThroughTheSettingsRecordWithItsCuts)
{
    // The record has a fixed size: 18 bytes before the rows and 13 rows of 28 bytes, 18 + 364 =
    // 382. Writing rows must not resize it.
    QByteArray record(382, '\0');
    TCurrencyRows rows;
    rows[0] = {EuroSign, QStringLiteral("euras"), QStringLiteral("centas")};
    // Both texts are longer than their fields: the code is cut to 3 characters and the unit to 11,
    // where "dolerių" takes 7 and leaves 4 for "dole".
    rows[1] = {QStringLiteral("USDX"), QStringLiteral("doleriųdoleriai"), QStringLiteral("centų")};
    vx::putCurrencyRows(rows, record);
    const TCurrencyRows back = vx::currencyRows(record);
    EXPECT_EQ(back[0].Code, EuroSign);
    EXPECT_EQ(back[0].Cent, QStringLiteral("centas"));
    EXPECT_EQ(back[1].Code, QStringLiteral("USD"));
    EXPECT_EQ(back[1].Unit, QStringLiteral("doleriųdole"));
    // Index 12 is the last of the 13 rows, and a row never filled comes back empty.
    EXPECT_EQ(back[12].Code, QString());
    EXPECT_EQ(record.size(), 382);
    // The sign alone selects the euro display; the codes EUR and LTL both give 0, which leaves
    // rates unconverted.
    EXPECT_EQ(vx::displayRateOfHome(EuroSign), LtlPerEuro);
    EXPECT_EQ(vx::displayRateOfHome(QStringLiteral("EUR")), 0.0);
    EXPECT_EQ(vx::displayRateOfHome(QStringLiteral("LTL")), 0.0);
}

TEST(RateRows, StoredThroughTheDisplayRateAndLettersReported)
{
    currency_rates_record_type record{};
    // A rate already in the third slot, there to show what a row with an unreadable number does to
    // it.
    record.Origin[2].Rate2015 = 4.5f;
    TRateRows rows;
    rows[0] = {QStringLiteral("usd"), QStringLiteral("1"), QStringLiteral("pastaba")};
    rows[1] = {QStringLiteral("JPY"), QStringLiteral("0,025"), QString()};
    rows[2] = {QStringLiteral("GBP"), QStringLiteral("1a"), QString()};
    // Returns the indexes of the rows whose rate could not be read, counted from 0. The other rows
    // are still stored, so one bad cell does not hold them back.
    const QList<int> bad = vx::putRateRows(rows, LtlPerEuro, record);
    EXPECT_EQ(bad, QList<int>{2});
    EXPECT_FLOAT_EQ(record.Origin[0].Rate2015, 3.4528f);  // a typed 1 in euros is 3.4528 LTL
    EXPECT_FLOAT_EQ(record.Origin[2].Rate2015, 4.5f);     // letters keep the stored rate
    EXPECT_EQ(record.Origin[0].Picture.text(), QStringLiteral("USD"));
    const TRateRows shown = vx::rateRows(record, LtlPerEuro);
    // The way back divides again: 3.4528 / 3.4528 is 1, written with one decimal as 1,0.
    EXPECT_EQ(shown[0].Rate, QStringLiteral("1,0"));
    EXPECT_EQ(shown[0].Note, QStringLiteral("pastaba"));
    // With display rate 0 the stored value itself appears: the typed 0,025 was kept as 0.025 *
    // 3.4528 = 0.08632.
    EXPECT_EQ(vx::rateRows(record, 0)[1].Rate, QStringLiteral("0,08632"));
}

TEST(RateRows, LabelsTargetAndRequest)
{
    // The basis changes with the first day of 2015: the day before still counts in litas, and the
    // day itself in euros.
    EXPECT_EQ(vx::rateBasisLabel(20141231), QStringLiteral("Litų už vieną"));
    EXPECT_EQ(vx::rateBasisLabel(20150101), QStringLiteral("Už vieną Eurą"));
    EXPECT_EQ(vx::rateTarget(20141231, 0, QStringLiteral("EUR")), QStringLiteral("LTL"));
    EXPECT_EQ(vx::rateTarget(20150101, 0, QStringLiteral("EUR")), QStringLiteral("EUR"));
    // A display rate in force takes the place of the home code, so the target is the euro sign
    // although EUR was passed.
    EXPECT_EQ(vx::rateTarget(20150101, LtlPerEuro, QStringLiteral("EUR")), EuroSign);
    EXPECT_EQ(vx::rateRequestFields(20240105), QByteArray("rate_date=2024-01-05"));
    // The trailing slash must not double when the path is appended, and the site derived from the
    // url comes back without it.
    const QUrl url = vx::rateServiceUrl(QStringLiteral("https://rates.example/"));
    EXPECT_EQ(url.toString(), QStringLiteral("https://rates.example/valiutu_kursai/get_currencies"));
    EXPECT_EQ(vx::rateServiceSite(url), QStringLiteral("https://rates.example"));
}

TEST(RatePost, PostsTheFormAndFollowsRedirects)
{
    vxtest::RateServer server(vxtest::RateServer::Mode::RedirectThenReply);
    server.Reply = kRatesReply.toUtf8();
    const vx::RatePostResult r =
        vx::postRateForm(vx::rateServiceUrl(server.site()), vx::rateRequestFields(20240105), {.IdleMs = 5000});
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Body, server.Reply);
    // Two requests arrived, the original and the one the redirect led to, and the body returned is
    // that of the second. The form fields are checked on the first.
    ASSERT_EQ(server.Paths.size(), 2);
    EXPECT_EQ(server.Paths[0], QByteArray("/valiutu_kursai/get_currencies"));
    EXPECT_EQ(server.Paths[1], QByteArray("/moved"));
    EXPECT_EQ(server.Bodies[0], QByteArray("rate_date=2024-01-05"));
}

TEST(RatePost, NoServerAndASilentServerFail)
{
    QString closedSite;
    {
        vxtest::RateServer gone;
        closedSite = gone.site();
    }
    const vx::RatePostResult refused = vx::postRateForm(vx::rateServiceUrl(closedSite), "rate_date=2024-01-05", {.IdleMs = 5000});
    // Just a non-empty error is required, as its wording depends on how the connection was
    // refused.
    EXPECT_FALSE(refused.Ok);
    EXPECT_FALSE(refused.Error.isEmpty());

    // This server accepts the request and never answers, so the idle limit of 300 ms has to end
    // the wait.
    vxtest::RateServer silent(vxtest::RateServer::Mode::Silent);
    const vx::RatePostResult timedOut = vx::postRateForm(vx::rateServiceUrl(silent.site()), "rate_date=2024-01-05", {.IdleMs = 300});
    EXPECT_FALSE(timedOut.Ok);
    // The idle time-out's own text: the post did not wait for its deadline.
    EXPECT_EQ(timedOut.Error, QStringLiteral("Valiutų kursų tarnyba neatsako"));

    // A url with a file scheme fails too, instead of returning the text of a local file as if it
    // were a reply.
    EXPECT_FALSE(vx::postRateForm(QUrl(QStringLiteral("file:///etc/passwd")), "x", {.IdleMs = 300}).Ok);
}


// A server that keeps sending, or sends too much, fails the post with the form's message;
// the owner can abort a post that waits.
TEST(RatePost, DeadlineSizeCapAndAbort)
{
    const QByteArray fields = "rate_date=2024-01-05";
    vxtest::RateServer slow(vxtest::RateServer::Mode::Trickle);
    slow.Reply = QByteArray(100000, 'x');  // half an hour at 20 ms a byte: the deadline comes first on any machine
    // Each byte restarts the idle wait of 5000 ms, so that limit is never reached and the 400 ms
    // for the whole post decide. What had arrived by then is not handed over.
    const vx::RatePostResult late =
        vx::postRateForm(vx::rateServiceUrl(slow.site()), fields, {.IdleMs = 5000, .DeadlineMs = 400});
    EXPECT_FALSE(late.Ok);
    EXPECT_EQ(late.Error, QStringLiteral("Valiutų kursų tarnyba neatsakė laiku"));
    EXPECT_TRUE(late.Body.isEmpty());

    // One mebibyte is still accepted and one byte more is not, so the limit is inclusive.
    const qsizetype cap = 1024 * 1024;
    struct Case {
        vxtest::RateServer::Mode mode;
        qsizetype size;
        bool ok;
    };
    // With a stated length the post can refuse before reading. Without one it has to count what
    // arrives, which the reply of three times the limit makes certain to pass.
    const Case cases[] = {
        {vxtest::RateServer::Mode::Reply, cap, true},
        {vxtest::RateServer::Mode::Reply, cap + 1, false},  // refused by its length
        {vxtest::RateServer::Mode::Unsized, cap, true},
        {vxtest::RateServer::Mode::Unsized, 3 * cap, false},  // refused while it arrives
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        vxtest::RateServer server(c.mode);
        server.Reply = QByteArray(c.size, 'x');
        const vx::RatePostResult r = vx::postRateForm(vx::rateServiceUrl(server.site()), fields);
        EXPECT_EQ(r.Ok, c.ok) << r.Error.toStdString();
        EXPECT_EQ(r.Body.size(), c.ok ? c.size : 0);
        EXPECT_EQ(r.Error, c.ok ? QString() : QStringLiteral("Valiutų kursų tarnybos atsakymas per ilgas"));
    }

    vxtest::RateServer silent(vxtest::RateServer::Mode::Silent);
    vx::RatePostAbort abort;
    // The abort is raised once the server has the request, and through a zero timer, so it runs in
    // the event loop of the waiting post.
    silent.OnBody = [&abort] { QTimer::singleShot(0, [&abort] { abort.abort(); }); };
    const vx::RatePostResult stopped = vx::postRateForm(vx::rateServiceUrl(silent.site()), fields, {}, &abort);
    EXPECT_FALSE(stopped.Ok);
    EXPECT_EQ(stopped.Error, QStringLiteral("Valiutų kursų siuntimas nutrauktas"));
    // An abort stays set. The same object therefore stops the next post before it connects, and
    // the server's count of requests remains 1.
    EXPECT_TRUE(abort.aborted());
    // An abort asked before the post starts sends nothing.
    const vx::RatePostResult before = vx::postRateForm(vx::rateServiceUrl(silent.site()), fields, {}, &abort);
    EXPECT_EQ(before.Error, QStringLiteral("Valiutų kursų siuntimas nutrauktas"));
    EXPECT_EQ(silent.Bodies.size(), 1);
}
