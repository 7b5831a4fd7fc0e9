// The debt-reporting service client against a loopback fake service: what the card sends
// (the line, the own company, the home currency, the exact amount, the date in Unix
// seconds), what the dialog shows and says for each outcome, the time-out during which the
// dialog stays alive, the refused addresses, the access key that lives only in the key
// store and never shows; and when the card offers the button at all.
#include "debts/DrCreBuh.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "debts/DebtCardFixture.h"
#include "debts/DrCreBuhForm.h"
#include "debts/DrCreBuhKey.h"
#include "debts/DrCrLines.h"
#include "support/RateServer.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>

namespace {

using vxtest::units;

// Exactly 50 letters and digits, the shape the dialog demands of a typed key, so tests that type
// it get past that check. Its first eight characters are searched for in the key edit to prove the
// stored key is not shown.
const QString kKey = QStringLiteral("AbCdEfGhIj0123456789KlMnOpQrSt0123456789UvWxYz0123");

// The key store of the tests: in memory only.
class MemoryKeys : public vx::DebtServiceKeyStore {
public:
    // Holds only a pointer to the caller's string, so a test can read or clear the stored key
    // directly while the store is installed. The string must outlive the store.
    explicit MemoryKeys(QString* aKey) : key_(aKey) {}
    QString read() override { return *key_; }
    void write(const QString& aKey) override { *key_ = aKey; }

private:
    QString* key_;
};

// Each call builds a fresh object on the same user settings. The tests write the service address
// through it, and the key test reads its file to look for a leaked key.
QSettings userSettings()
{
    return QSettings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
}

// The parameters of an inputDebitor envelope by name, and the operation's namespace.
struct ParsedCall {
    // Order keeps the parameters as they arrived, repeats included, while Values keeps one text
    // per name. A duplicate or misplaced parameter therefore shows in Order even when Values looks
    // right.
    QString Namespace;
    QStringList Order;
    std::map<QString, QString> Values;
};

// Walks the envelope counting element depth, and takes the direct children of inputDebitor as
// parameters. With Envelope at 1, Body at 2 and inputDebitor at 3, the parameters sit at depth 4.
// A malformed envelope fails the running test but still returns what was read so far.
ParsedCall parseCall(const QByteArray& aEnvelope)
{
    ParsedCall call;
    QXmlStreamReader r(aEnvelope);
    // callDepth stays -1 until inputDebitor is met, so elements before it are not taken for
    // parameters.
    int depth = 0, callDepth = -1;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (r.name() == QLatin1String("inputDebitor")) {
                call.Namespace = r.namespaceUri().toString();
                callDepth = depth;
            } else if (callDepth > 0 && depth == callDepth + 1) {
                const QString name = r.name().toString();
                call.Order << name;
                // readElementText reads past the parameter's end tag, so the EndElement branch
                // never sees it. The decrement below makes up for that; without it the depth would
                // grow by one per parameter and only the first would be collected.
                call.Values[name] = r.readElementText();
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return call;
}

// Puts the body in unescaped, so callers can pass whole elements and must keep them well formed
// themselves.
QByteArray envelope(const QByteArray& aBody)
{
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body>" +
           aBody + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// aSuccess goes in as plain text rather than a bool, which lets a test send a word that is neither
// true nor false. aErrors is raw item markup; left empty, it gives a failure without any reason.
QByteArray result(const char* aSuccess, const QByteArray& aErrors = {})
{
    return envelope("<ns1:inputDebitorResponse xmlns:ns1=\"urn:x\"><return><transactionId>77</transactionId>"
                    "<success>" +
                    QByteArray(aSuccess) + "</success><errors>" + aErrors +
                    "</errors></return></ns1:inputDebitorResponse>");
}

QByteArray fault(const char* aText)
{
    return envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>" + QByteArray(aText) +
                    "</faultstring></SOAP-ENV:Fault>");
}

// The reply with a document type declaring an outside entity after its XML declaration.
QByteArray withDoctype(QByteArray aReply)
{
    // Inserts straight after the XML declaration, where a document type is allowed, so aReply must
    // start with one, as envelope() provides. The entity is declared but never used: the reply has
    // to be refused for the declaration alone.
    aReply.insert(aReply.indexOf("?>") + 2, "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>");
    return aReply;
}

// Points the client at a loopback server and swaps the key store for an in-memory one around each
// test. Tests set server.Reply, select a line with onLine, open its dialog with dialogOf, press
// F10Click and then compare the message boxes and the received bodies.
class DebtService : public vxtest::DebtCardFixture {
protected:
    void SetUp() override
    {
        DebtCardFixture::SetUp();
        // The replaced store is kept so that TearDown can put it back. The new one points into
        // this fixture and must be uninstalled before the fixture is destroyed.
        previous_ = vx::replaceDebtServiceKeys(std::make_unique<MemoryKeys>(&storedKey));
        userSettings().setValue(vx::kDebtServiceUrlSetting, server.site());
    }
    void TearDown() override
    {
        userSettings().remove(vx::kDebtServiceUrlSetting);
        vx::replaceDebtServiceKeys(std::move(previous_));
        DebtCardFixture::TearDown();
    }

    // The card shown for editing with the line of aDoc selected.
    TDrCrForm* onLine(const char* aAccount, const char* aCode, const char* aDoc)
    {
        // The caller owns the returned card and deletes it. The click handler is called by hand
        // after the row is set, so that iSel follows the list before anything uses it.
        TDrCrForm* f = open();
        show(f, aAccount, aCode);
        f->EditStart();
        const int32_t at = indexOfDoc(f, aDoc);
        EXPECT_GE(at, 0) << aDoc;
        f->lbLines->setCurrentRow(at);
        f->lbLinesClick();
        return f;
    }
    // The dialog of the selected line, shown as the card would show it.
    QPointer<TDrCreBuhalterisForm> dialogOf(TDrCrForm* aCard)
    {
        // Debitor must be filled before SetData, which the dialog's edits are shown from. The
        // result is a QPointer because the dialog may be gone once it has closed, so callers test
        // both for null and for visibility.
        auto* d = new TDrCreBuhalterisForm(aCard);
        d->Debitor = vx::debitorOf(*aCard, aCard->lnList->At(aCard->iSel)->Line);
        d->SetData();
        // The limits are replaced before anything is sent, so a call that hangs ends within the
        // test's patience. Tests that need other limits overwrite them before F10Click.
        d->postLimits = {2000, 4000, 64 * 1024};
        d->show();
        return d;
    }
    // Sends the SKOL card's line SF-2 with the reply set up; what the boxes said.
    QStringList sendSf2()
    {
        TDrCrForm* card = onLine("2410", "SKOL", "SF-2");
        QPointer<TDrCreBuhalterisForm> d = dialogOf(card);
        // F10Click returns only when the call has ended, so the boxes can be read straight after
        // it. Their texts are copied before the card is deleted.
        d->F10Click();
        EXPECT_TRUE(!d || !d->isVisible()) << "the dialog closes after the call";
        const QStringList said = boxes.texts();
        delete card;
        return said;
    }

    QString storedKey = kKey;
    vxtest::RateServer server;
    std::unique_ptr<vx::DebtServiceKeyStore> previous_;
};

TEST(DebtServiceValues, DatesBecomeUnixSecondsAndAmountsExactCents)
{
    // Day 25569 is 1 January 1970, and a day has 86400 seconds: 25569.25 gives 0.25 * 86400 =
    // 21600, and 45658 gives 20089 * 86400 = 1735689600. Day 25568 lies before the epoch and must
    // come out negative. Each pair is checked in both directions.
    const struct {
        double dateTime;
        int64_t seconds;
    } dates[] = {{25569, 0}, {25570, 86400}, {25569.25, 21600}, {25568, -86400}, {45658, 1735689600}};
    for (const auto& d : dates) {
        EXPECT_EQ(DateTimeToUnixSeconds(d.dateTime), d.seconds) << d.dateTime;
        EXPECT_DOUBLE_EQ(UnixSecondsToDateTime(d.seconds), d.dateTime);
    }
    // A 32-bit float would make 131072.01 into 131072.0 and 16777217 into 16777216.
    const struct {
        double amount;
        const char* text;
    } amounts[] = {{1234.57, "1234.57"}, {131072.01, "131072.01"}, {16777217.0, "16777217.00"},
                   {0.1 + 0.2, "0.30"}, {99999999.99, "99999999.99"}};
    // The text has a decimal point and exactly two decimals: 0.1 + 0.2, which is slightly above
    // 0.3 in binary, becomes 0.30, and a whole amount still gets its .00.
    for (const auto& a : amounts)
        EXPECT_EQ(vx::ammountText(a.amount), QLatin1String(a.text)) << a.amount;
}

TEST(DebtServiceValues, RepliesAreReadAndAnythingElseRefused)
{
    // Success, the transaction number and every error text are read, with the errors kept in the
    // order of the reply. A reply saying false is a valid result, not an exception.
    const vx::DebitorResult ok = vx::readInputDebitorReply(result("true"));
    EXPECT_TRUE(ok.Success);
    EXPECT_EQ(ok.TransactionId, 77);
    const vx::DebitorResult failed = vx::readInputDebitorReply(
        result("false", "<item><message>Skolininkas jau yra</message></item><item><message>Antra</message></item>"));
    EXPECT_FALSE(failed.Success);
    EXPECT_EQ(failed.Errors, (QStringList{QStringLiteral("Skolininkas jau yra"), QStringLiteral("Antra")}));

    const QString unreadable = QStringLiteral("eBuhalteris paslaugos atsakymas nesuprantamas.");
    // A fault carries its own text into the exception; the other replies share one general
    // message. The last case cuts the reply after 120 bytes, inside the opening tag of the
    // response element.
    const struct {
        QByteArray reply;
        QString message;
    } refused[] = {
        {fault("Neteisingas raktas"), QStringLiteral("Neteisingas raktas")},
        {withDoctype(result("true")), unreadable},
        {"<html><body>Klaida</body></html>", unreadable},
        {envelope("<r><transactionId>1</transactionId></r>"), unreadable},  // no success
        {result("gal"), unreadable},
        {result("true").left(120), unreadable},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.reply.toStdString());
        try {
            static_cast<void>(vx::readInputDebitorReply(c.reply));
            // Reached only when no exception was thrown, which is the failure this loop looks for.
            ADD_FAILURE() << "read";
        } catch (const vx::EDebtServiceError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(DebtService, CardSendsTheLineWithTheOwnCompanyAndTheHomeCurrency)
{
    // The amount and date are chosen to be traceable: 1234.565 must appear rounded as 1234.57, and
    // 2 January 1970 must be sent as 86400, one day after the epoch.
    debts.addLine('C', "2410", "SKOL", 4, 19700102, vxtest::RunCompany::money(1234.565), 0, {.Doc = "SF-9"});
    server.Reply = result("true");
    server.ContentType = "text/xml; charset=utf-8";
    TDrCrForm* card = onLine("2410", "SKOL", "SF-9");
    // Copied before sending, because the record number is compared again after the dialog has
    // closed.
    const drcr_line_record_type line = card->lnList->At(card->iSel)->Line;
    QPointer<TDrCreBuhalterisForm> d = dialogOf(card);
    // The dialog shows the amount with a decimal comma, while the request below must carry a
    // point.
    EXPECT_EQ(d->eAmmount->text(), QStringLiteral("1234,57"));
    EXPECT_EQ(d->sCurrency->text(), QStringLiteral("EUR"));
    EXPECT_EQ(d->eDate->text(), IntDate2Str(19700102));
    EXPECT_EQ(d->eCreditorCode->text(), QStringLiteral("LT333333333"));
    EXPECT_EQ(d->eDocument->text(), QStringLiteral("SF-9"));
    EXPECT_EQ(d->sRecordId->text(), QString::number(line.No));
    EXPECT_EQ(d->eKey->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(d->eKey->text().contains(kKey.left(8))) << "the stored key never enters the edit";
    d->F10Click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(!d || !d->isVisible());

    // Asserted rather than expected, since the lines below index the first request.
    ASSERT_EQ(server.Bodies.size(), 1);
    // The SOAPAction value includes its quotation marks and is the service address followed by the
    // operation name. The same address must be the namespace of the call.
    EXPECT_EQ(server.Headers[0].value("soapaction"), '"' + server.site().toUtf8() + "#inputDebitor\"");
    EXPECT_TRUE(server.Headers[0].value("content-type").startsWith("text/xml"));
    const ParsedCall call = parseCall(server.Bodies[0]);
    EXPECT_EQ(call.Namespace, server.site());
    EXPECT_EQ(call.Order, (QStringList{"key", "recordId", "creditorCode", "debitorCode", "debitorName", "ammount",
                                       "documentNo", "payTillTimestamp", "currencyCode", "testMode"}));
    // Comparing whole maps catches missing and extra parameters as well as wrong values.
    const std::map<QString, QString> expected{
        {"key", kKey},
        {"recordId", QString::number(line.No)},
        {"creditorCode", "LT333333333"},
        {"debitorCode", card->debitorCode},
        {"debitorName", card->sName->text()},
        {"ammount", "1234.57"},
        {"documentNo", "SF-9"},
        {"payTillTimestamp", "86400"},
        {"currencyCode", "EUR"},
        {"testMode", "false"},
    };
    EXPECT_EQ(call.Values, expected);
    EXPECT_GT(line.No, 0);
    delete card;
}

TEST_F(DebtService, WithoutAnOwnCompanyCardTheCreditorCodeIsEmpty)
{
    // Makes a code without a card the own company. The line must still convert, leaving the
    // creditor code empty instead of failing. debitorOf is called directly, so nothing is sent
    // here.
    putOwnCompany("NERA");
    server.Reply = result("true");
    TDrCrForm* card = onLine("2410", "SKOL", "SF-2");
    const debitor_record_type d = vx::debitorOf(*card, card->lnList->At(card->iSel)->Line);
    EXPECT_EQ(d.creditorCode, QString());
    delete card;
}

TEST_F(DebtService, EachFailureIsShownAndTheDialogCloses)
{
    // Only the first error is shown when several come back, and a failure without a reason gets a
    // general text. The faults arrive with status 500, so their body has to be read despite the
    // HTTP error. A key repeated by the service must be masked before it reaches the box.
    const struct {
        const char* name;
        QByteArray status, reply;
        QString message;
    } cases[] = {
        {"first error", "200 OK", result("false", "<item><message>Skolininkas nerastas</message></item><item>"
                                                  "<message>Antra</message></item>"),
         QStringLiteral("Skolininkas nerastas")},
        {"no error item", "200 OK", result("false"),
         QStringLiteral("Skolos perduoti nepavyko: paslauga klaidos nenurodė.")},
        {"fault", "500 Internal Server Error", fault("Neteisingas raktas"), QStringLiteral("Neteisingas raktas")},
        {"fault echoing the key", "500 Internal Server Error", fault(("Raktas " + kKey + " netinka").toUtf8()),
         QStringLiteral("Raktas ***** netinka")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        server.Status = c.status;
        server.Reply = c.reply;
        EXPECT_EQ(sendSf2(), QStringList{c.message});
    }
}

TEST_F(DebtService, RefusedConnectionIsNamed)
{
    QString closed;
    {
        // The server lives just long enough to give a port that was free to listen on. Once it is
        // destroyed nothing answers there, so the connection is refused.
        vxtest::RateServer gone;
        closed = gone.site();
    }
    userSettings().setValue(vx::kDebtServiceUrlSetting, closed);
    const QStringList said = sendSf2();
    ASSERT_EQ(said.size(), 1);
    // Only the beginning is compared, because the rest of the message describes the network error
    // and is not fixed by this test.
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("Nepavyko susisiekti su eBuhalteris paslauga: "))) << said[0].toStdString();
}

TEST_F(DebtService, SilentServiceTimesOutWhileTheDialogStaysAlive)
{
    vxtest::RateServer silent(vxtest::RateServer::Mode::Silent);
    userSettings().setValue(vx::kDebtServiceUrlSetting, silent.site());
    TDrCrForm* card = onLine("2410", "SKOL", "SF-2");
    QPointer<TDrCreBuhalterisForm> d = dialogOf(card);
    d->postLimits = {300, 5000, 64 * 1024};
    bool seen = false, timerRan = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { timerRan = true; });
    // Runs when the request body has arrived, thus in the middle of F10Click, and is the one place
    // where the sending state can be observed. The timer starts here too, so a tick proves that
    // events were handled after the request went out.
    silent.OnBody = [&] {
        seen = true;
        tick.start(10);
        EXPECT_TRUE(d->sending());
        EXPECT_FALSE(d->gb->isEnabled());
        EXPECT_FALSE(d->NavPanel->isEnabled());
        // Without an override cursor the pointer is null; the arrow stands in for it, so the check
        // fails instead of crashing.
        EXPECT_EQ(QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor,
                  Qt::BusyCursor);
        // Both ways of closing are tried, as close() and reject() enter the dialog by different
        // routes. Neither may hide it while the call is running.
        d->close();
        d->reject();
        EXPECT_TRUE(d->isVisible()) << "Close waits for the call";
    };
    d->F10Click();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(timerRan) << "events ran while the call waited";
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("eBuhalteris paslauga neatsako.")});
    EXPECT_TRUE(!d || !d->isVisible());
    // The busy cursor must be taken off after a time-out too, or it would stay over the whole
    // application.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    delete card;
}

TEST_F(DebtService, AddressThatIsMissingOrNotHttpsSendsNothing)
{
    // The messages repeat the refused address. The ftp case uses the loopback host, so a local
    // host alone does not excuse a wrong scheme.
    const struct {
        QString url;
        QString message;
    } cases[] = {
        {QString(), QStringLiteral("Nenurodytas eBuhalteris paslaugos adresas (nustatymas „eBuhalteris/Adresas“).")},
        {QStringLiteral("http://example.invalid/soap"),
         QStringLiteral("eBuhalteris paslaugos adresas turi prasidėti „https://“: http://example.invalid/soap")},
        {QStringLiteral("ftp://127.0.0.1/"),
         QStringLiteral("eBuhalteris paslaugos adresas turi prasidėti „https://“: ftp://127.0.0.1/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        boxes.clear();
        userSettings().setValue(vx::kDebtServiceUrlSetting, c.url);
        EXPECT_EQ(sendSf2(), QStringList{c.message});
    }
    EXPECT_TRUE(server.Bodies.isEmpty());
}

TEST_F(DebtService, TypedKeyIsStoredAfterSuccessAndNeverWrittenToTheSettings)
{
    // Starts without a stored key, then goes through a malformed key, a key the service refuses
    // and an accepted one. Only the last may reach the store.
    storedKey.clear();
    server.Reply = result("false", "<item><message>Netinka</message></item>");
    TDrCrForm* card = onLine("2410", "SKOL", "SF-2");

    QPointer<TDrCreBuhalterisForm> d = dialogOf(card);
    EXPECT_FALSE(d->eKey->isReadOnly()) << "without a stored key the edit takes one";
    d->eKey->setText(QStringLiteral("per trumpas"));
    d->F10Click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("eBuhalteris raktą sudaro 50 raidžių ir skaitmenų.")});
    // The dialog stays open after a malformed key, so the same dialog is used for the next
    // attempt.
    EXPECT_TRUE(d->isVisible()) << "a bad key changes nothing";
    EXPECT_TRUE(server.Bodies.isEmpty());

    boxes.clear();
    d->eKey->setText(kKey);
    d->F10Click();  // the service refuses: nothing is stored
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Netinka")});
    EXPECT_EQ(storedKey, QString());

    boxes.clear();
    server.Reply = result("true");
    // A new dialog is needed because the refused call closed the previous one.
    d = dialogOf(card);
    d->eKey->setText(kKey);
    d->F10Click();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(storedKey, kKey);
    // Two bodies: the refused call and the accepted one. The malformed key was stopped before
    // sending.
    ASSERT_EQ(server.Bodies.size(), 2);
    EXPECT_EQ(parseCall(server.Bodies[1]).Values["key"], kKey);

    d = dialogOf(card);
    EXPECT_TRUE(d->eKey->isReadOnly()) << "a stored key is not typed again";
    EXPECT_EQ(d->eBuhKey, kKey);
    // This dialog was never sent and so never closed; the test deletes it itself.
    delete d.data();
    delete card;

    QSettings settings = userSettings();
    // Writes pending changes out first, so the raw file read below is the current state.
    settings.sync();
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << settings.fileName().toStdString();
    EXPECT_FALSE(file.readAll().contains(kKey.toUtf8()));
}

TEST_F(DebtService, ButtonOnlyForAStoredDebitLineOfADebtorCard)
{
    debts.addCard('C', "80", "PIRK", "90");
    debts.addLine('C', "80", "PIRK", 1, 20240301, units(10), 0, {.Doc = "B-1"});
    debts.addCard('C', "90", "TIEK", "80");
    debts.addLine('C', "90", "TIEK", 1, 20240301, units(10), 0, {.Doc = "K-1"});
    // A line can be sent only when it is a debit line and its card is of side 'T' or 'b'. MP-3 and
    // MP-2 each break just one of these conditions.
    const struct {
        const char* account;
        const char* code;
        const char* doc;
        bool enabled;
    } cases[] = {
        {"2410", "SKOL", "SF-2", true},   // side 'T'
        {"80", "PIRK", "B-1", true},      // side 'b'
        {"4430", "TIEK", "MP-3", false},  // a debit line of side 'l'
        {"90", "TIEK", "K-1", false},     // side 'K'
        {"2410", "SKOL", "MP-2", false},  // a credit line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        TDrCrForm* f = onLine(c.account, c.code, c.doc);
        EXPECT_EQ(f->Button(bbiSEND)->isEnabled(), c.enabled);
        EXPECT_EQ(f->SendableLine(f->iSel), c.enabled);
        delete f;
    }
    TDrCrForm* f = onLine("2410", "SKOL", "SF-2");
    addLine(f, 20240310, units(30), 0, "NAUJA");  // not stored yet
    f->FillLineList();
    const int32_t at = indexOfDoc(f, "NAUJA");
    f->lbLines->setCurrentRow(at);
    f->lbLinesClick();
    // Makes sure the new line really is selected; otherwise the button could be disabled merely
    // for lack of a selection.
    ASSERT_EQ(f->iSel, at);
    EXPECT_FALSE(f->Button(bbiSEND)->isEnabled());
    // Called directly, past the disabled button, to show that the method checks the line itself.
    f->eBuhalteris();  // an unsaved line opens nothing
    EXPECT_TRUE(server.Bodies.isEmpty());
    delete f;
}

TEST_F(DebtService, ButtonOpensTheDialogWhoseExecuteSends)
{
    server.Reply = result("true");
    TDrCrForm* card = onLine("2410", "SKOL", "SF-2");
    bool shown = false;
    // Queued before the click because the click does not return while the modal dialog is open.
    // The callback then runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TDrCreBuhalterisForm*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no dialog";
            QApplication::activeModalWidget()->close();
            return;
        }
        shown = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Skola -> eBuhalteris"));
        EXPECT_EQ(d->Button(bbiCOPY)->toolTip(), QStringLiteral("Vykdyti"));
        d->postLimits = {2000, 4000, 64 * 1024};
        // click() does nothing on a disabled button, so the dialog would stay open and the test
        // would hang. Closing it lets the outer click return.
        if (!d->Button(bbiCOPY)->isEnabled()) {
            ADD_FAILURE() << "Vykdyti is disabled";
            d->close();
            return;
        }
        d->Button(bbiCOPY)->click();
    });
    card->Button(bbiSEND)->click();
    // Set only inside the callback, so it also fails the test when the callback never found the
    // dialog.
    EXPECT_TRUE(shown);
    EXPECT_EQ(server.Bodies.size(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty());
    delete card;
}

}  // namespace
