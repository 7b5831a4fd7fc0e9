/*
 * Drives the currency dialog through its buttons, tabs and cells, with a local server answering as
 * the rate service, and then checks what reached the rate file. The download tests store some days
 * first, build the form, point its url at the server and turn to the second tab, where adding a
 * day posts the request and fills the grid. Results are read from the cells, from the recorded
 * message boxes and from the file through separate handles, so a value that stayed in the form's
 * buffers does not pass as saved. Answers to questions must be queued before the click that raises
 * them.
 */
#include "ledger/Currency.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/Rate_Dat.h"
#include "support/RateServer.h"
#include "shell/LookupListView.h"
#include "shell/mmDropDownPanel.h"
#include "support/FixedClock.h"
#include "support/LoadedCompany.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <cstring>

namespace {

// The cells of a row are code, quantity and rate for that quantity, so JPY at 2.5 for 100 units
// has to end up as 0.025. AUD is stored by storeDay but absent here, which gives the tests a
// currency without a quote.
const QByteArray kReply = "<table><tr><td>USD</td><td>1</td><td>1.0856</td></tr>\r\n"
                          "<tr><td>JPY</td><td>100</td><td>2.5</td></tr></table>";

// Members are built in the order declared: the clock stands at 2024-01-05 before the company
// loads. A form that is a local of a test is destroyed before any of them, while its company and
// files still exist.
class CurrencyFormTest : public ::testing::Test {
protected:
    // A stored day with the currencies USD, JPY and AUD.
    void storeDay(int32_t date)
    {
        TVexaBtrieve rates(dbRATE);
        rates.Open();
        auto* r = static_cast<currency_rates_record_type*>(rates.Data());
        // Zeroing leaves the slots after the third without a code and with rate 0, which the tests
        // of empty rows and empty list columns depend on.
        std::memset(r, 0, sizeof *r);
        r->Date = date;
        const char* codes[] = {"USD", "JPY", "AUD"};
        for (int i = 0; i < 3; ++i) {
            // The three rates are the same 1.5, a value that occurs nowhere in kReply, so a cell
            // still showing 1,5 was carried over and not downloaded.
            r->Origin[i].Picture.setRaw(codes[i]);
            r->Origin[i].Rate2015 = 1.5f;
        }
        rates.InsertRecord();
    }

    // Returns a copy, because the record buffer belongs to the handle and the handle ends with
    // this function. A day that is not found fails the test and names the date.
    static currency_rates_record_type storedDay(int32_t date)
    {
        TVexaBtrieve rates(dbRATE);
        rates.Open();
        rates.SetKeyNumber(keys::RATE::Date);
        // The key buffer is untyped, so the date goes in as the four raw bytes of the int32.
        std::memcpy(rates.Key(), &date, sizeof date);
        EXPECT_TRUE(rates.FindEqualRecord()) << date;
        return *static_cast<currency_rates_record_type*>(rates.Data());
    }

    // Counts through a handle of its own. One day is one record, so an added day raises the count
    // by 1 and a dropped one leaves it.
    static int storedDays()
    {
        TVexaBtrieve rates(dbRATE);
        rates.Open();
        return rates.RecordCount();
    }

    // A cell that has no item reads as an empty string, so comparing with QString() holds both for
    // a missing item and for a blank one.
    static QString cell(const TCurrencyForm& f, int row, int column)
    {
        const QTableWidgetItem* item = f.sgCurr->item(row, column);
        return item ? item->text() : QString();
    }

    // Page 0 holds the currency names and page 1 the rates. Changing the index runs the form's own
    // tab handling, which can ask about unsaved changes and turn the page back.
    static void toRates(TCurrencyForm& f) { f.PageControl1->setCurrentIndex(1); }

    vxtest::FixedClock clock_{QDate(2024, 1, 5)};
    vxtest::LoadedCompany company_;
    vxtest::MessageBoxRecorder boxes_;
};

}  // namespace

TEST_F(CurrencyFormTest, ANewDayDownloadsItsRatesForReviewAndSaves)
{
    // The stored day is the one before the fixed clock, so the form opens on 20240104 and adding a
    // day proposes 20240105.
    storeDay(20240104);
    vxtest::RateServer server;
    server.Reply = kReply;
    TCurrencyForm f(nullptr);
    f.url = vx::rateServiceUrl(server.site()).toString();
    toRates(f);
    EXPECT_EQ(f.oldDate, 20240104);
    EXPECT_TRUE(server.Bodies.isEmpty());  // browsing downloads nothing
    EXPECT_EQ(f.ts1_l2015->text(), QStringLiteral("Už vieną Eurą"));

    // The click returns after the download has ended, which is why the request and the cells can
    // be checked at once without waiting.
    f.Button(bbiADD)->click();
    ASSERT_EQ(server.Bodies.size(), 1);
    EXPECT_EQ(server.Bodies[0], QByteArray("rate_date=2024-01-05"));
    EXPECT_EQ(f.ldMode, ldADD);
    // The grid writes a decimal comma. Rows keep the order of the previous day: USD 1.0856 / 1
    // gives 1,0856 and JPY 2.5 / 100 gives 0,025, while column 2 names the site that supplied the
    // rate.
    EXPECT_EQ(cell(f, 0, 1), QStringLiteral("1,0856"));
    EXPECT_EQ(cell(f, 1, 0), QStringLiteral("JPY"));
    EXPECT_EQ(cell(f, 1, 1), QStringLiteral("0,025"));
    EXPECT_EQ(cell(f, 1, 2), server.site());
    EXPECT_EQ(cell(f, 2, 2), QStringLiteral("?"));  // AUD is not in the reply
    EXPECT_EQ(cell(f, 2, 1), QStringLiteral("1,5"));

    f.Button(bbiSAVE)->click();
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.ldMode, ldLOOKUP);
    EXPECT_EQ(storedDays(), 2);
    // Read back by date from the file: the rate is stored per single unit, and the "?" of the row
    // without a quote is saved along with it.
    const currency_rates_record_type saved = storedDay(20240105);
    EXPECT_FLOAT_EQ(saved.Origin[1].Rate2015, 0.025f);
    EXPECT_EQ(saved.Origin[2].Descr.text(), QStringLiteral("?"));
}

TEST_F(CurrencyFormTest, WithoutTheServiceEveryRowIsUnknownAndTheDialogStaysUsable)
{
    storeDay(20240104);
    // The server lives just for the inner block. Its address outlives it, which leaves a port
    // where nothing listens and makes the connection fail quickly.
    QString closedSite;
    {
        vxtest::RateServer gone;
        closedSite = gone.site();
    }
    TCurrencyForm f(nullptr);
    f.url = vx::rateServiceUrl(closedSite).toString();
    toRates(f);
    f.Button(bbiADD)->click();
    ASSERT_EQ(boxes_.texts().size(), 1);
    // Just the end of the message is compared, the url in parentheses, because the text before it
    // depends on how the connection failed.
    EXPECT_TRUE(boxes_.texts()[0].endsWith(QStringLiteral(" (") + f.url + QLatin1Char(')'))) << boxes_.texts()[0].toStdString();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(cell(f, r, 2), QStringLiteral("?")) << r;
    EXPECT_EQ(cell(f, 3, 2), QString());  // a row without a code is left alone
    EXPECT_TRUE(f.Button(bbiCANCEL)->isEnabled());
    EXPECT_TRUE(f.gb->isEnabled());
    // Cancelling a new day asks first. With Yes the day is dropped, so the file still holds the
    // one record stored at the start.
    boxes_.queueAnswer(vx::mrYes);
    f.Button(bbiCANCEL)->click();
    EXPECT_EQ(f.ldMode, ldLOOKUP);
    EXPECT_EQ(storedDays(), 1);
}

TEST_F(CurrencyFormTest, ADownloadPastItsDeadlineFailsAndClosingTheWindowAbortsIt)
{
    storeDay(20240104);
    vxtest::RateServer slow(vxtest::RateServer::Mode::Trickle);
    // Some twenty minutes of reply at a byte every 50 ms: the deadline comes first on any machine.
    slow.Reply = kReply.repeated(200);
    slow.TrickleMs = 50;
    // On the heap because closing the window deletes the form; the QPointer turns null when that
    // happens and is what the later checks go by.
    auto* f = new TCurrencyForm(nullptr);
    const QPointer<TCurrencyForm> alive(f);
    f->url = vx::rateServiceUrl(slow.site()).toString();
    // Bytes keep coming every 50 ms, so the connection is never idle for long and the total limit
    // of 400 ms is what ends the post.
    f->postLimits.DeadlineMs = 400;
    toRates(*f);
    f->Button(bbiADD)->click();
    ASSERT_EQ(boxes_.texts().size(), 1);
    EXPECT_EQ(boxes_.texts()[0], QStringLiteral("Valiutų kursų tarnyba neatsakė laiku (") + f->url + u')');
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(cell(*f, r, 2), QStringLiteral("?")) << r;
    EXPECT_TRUE(f->gb->isEnabled());

    // A close during the download aborts it, then closes the window (the new day is dropped).
    boxes_.clear();
    // Back to the default limits. With 400 ms still in force the second download could end by its
    // deadline before the close reaches it.
    f->postLimits = {};
    f->show();
    // The answer to the discard question has to wait in the queue, since the question comes up
    // while the date change below is still running.
    boxes_.queueAnswer(vx::mrYes);
    // The close comes once the server holds the second request, however long that takes.
    slow.OnBody = [f] { QTimer::singleShot(0, f, [f] { f->close(); }); };
    f->ts1_dtDate->setDate(QDate(2024, 1, 3));
    // Starts the second download and returns once it has ended. The zero timer lets the close run
    // from the event loop instead of inside the server's callback. From here on the form may be
    // gone, so the test looks at alive and no longer at f.
    f->ts1_dtDateChange();  // as a date typed by the user
    EXPECT_EQ(slow.Bodies.size(), 2);
    QElapsedTimer clock;
    clock.start();
    // Qt does not carry out deleteLater from a plain processEvents call at this level, so the
    // deferred deletes are sent explicitly. The 60 seconds only bound a failing run.
    while (alive && clock.elapsed() < 60000) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(boxes_.texts().size(), 1) << boxes_.texts().join(QLatin1Char('|')).toStdString();  // the discard question only
    EXPECT_EQ(storedDays(), 1);
    // Does nothing when the form is gone, and frees it when the wait ran out.
    delete alive.data();
}

TEST_F(CurrencyFormTest, ASecondRecordOfADateAndLettersInARateAreRefused)
{
    storeDay(20240105);
    storeDay(20240104);
    vxtest::RateServer server;
    server.Reply = kReply;
    TCurrencyForm f(nullptr);
    f.url = vx::rateServiceUrl(server.site()).toString();
    toRates(f);
    f.Button(bbiNEXT)->click();  // key 1 is newest first
    ASSERT_EQ(f.oldDate, 20240104);
    // Editing the older day and giving it the date of the newer one makes the save collide with a
    // record that exists. The form stays in edit mode so the date can be corrected.
    f.Button(bbiEDIT)->click();
    f.ts1_dtDate->setDate(QDate(2024, 1, 5));
    f.Button(bbiSAVE)->click();
    ASSERT_EQ(boxes_.texts().size(), 1);
    EXPECT_EQ(boxes_.texts()[0], QStringLiteral("Data \"%1\" kartojasi.").arg(IntDate2Str4(20240105)));
    EXPECT_EQ(f.ldMode, ldEDIT);

    boxes_.clear();
    // The day's own date again, so the duplicate check no longer applies and the next refusal can
    // come from the letters alone.
    f.ts1_dtDate->setDate(QDate(2024, 1, 4));
    f.sgCurr->item(0, 1)->setText(QStringLiteral("1,2x"));
    f.Button(bbiSAVE)->click();
    ASSERT_EQ(boxes_.texts().size(), 1);
    EXPECT_EQ(boxes_.texts()[0], QStringLiteral("Neteisingas skaičius \"1,2x\"."));
    // The number is refused as a whole: the file keeps 1.5 and not the 1.2 that stands before the
    // letter.
    EXPECT_FLOAT_EQ(storedDay(20240104).Origin[0].Rate2015, 1.5f);
    EXPECT_EQ(storedDays(), 2);
}

TEST_F(CurrencyFormTest, VykdytiPutsTheHomeCurrencyInForceAndSaveStoresIt)
{
    TCurrencyForm f(nullptr);
    ASSERT_TRUE(f.onNames());
    EXPECT_EQ(cell(f, 0, 0), QStringLiteral("EUR"));
    EXPECT_EQ(MoneyDisplayRate, 0.0);
    // On the names tab this button puts the edited names in force for the running program. It is
    // disabled until a cell changes.
    QToolButton* execute = f.Button(bbiCOPY);
    EXPECT_FALSE(execute->isEnabled());

    f.sgCurr->item(0, 0)->setText(EuroSign);
    EXPECT_TRUE(execute->isEnabled());
    execute->click();
    // The euro sign as home code switches the display rate from 0 to LtlPerEuro, and the in-memory
    // Currencies record has the new code before anything is saved.
    EXPECT_EQ(MoneyDisplayRate, LtlPerEuro);
    EXPECT_EQ(Kbl2String(vx::countedTextAt(Currencies, 18, 3)), EuroSign);
    EXPECT_FALSE(f.Button(bbiCANCEL)->isEnabled());

    f.sgCurr->item(0, 0)->setText(QStringLiteral("EUR"));
    f.sgCurr->item(1, 0)->setText(QStringLiteral("USD"));
    f.sgCurr->item(1, 1)->setText(QStringLiteral("doleris"));
    execute->click();
    // The code EUR, unlike the sign, means no display conversion, so the rate returns to 0.
    EXPECT_EQ(MoneyDisplayRate, 0.0);
    f.Button(bbiSAVE)->click();
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join(QLatin1Char('|')).toStdString();
    QByteArray stored;
    ASSERT_TRUE(GetGnrl("CURRENCIES", 382, stored));
    // Rows start at byte 18 and are 28 bytes apart. A code takes a length byte and 3 characters,
    // so the second row has its code at 46 and its unit name, up to 11 characters, at 50.
    EXPECT_EQ(vx::countedTextAt(stored, 18, 3), QByteArray("EUR"));
    EXPECT_EQ(vx::countedTextAt(stored, 18 + 28, 3), QByteArray("USD"));
    EXPECT_EQ(vx::countedTextAt(stored, 18 + 28 + 4, 11), QByteArray("doleris"));
    EXPECT_TRUE(f.onNames());
    EXPECT_EQ(f.ldMode, ldEDIT);  // the names stay editable
}

TEST_F(CurrencyFormTest, LeavingATabWithChangesAsks)
{
    TCurrencyForm f(nullptr);
    f.sgCurr->item(2, 1)->setText(QStringLiteral("frankas"));
    // With No the page goes back to 0 and the edit is kept, so the second attempt starts from the
    // same tab and asks again.
    boxes_.queueAnswer(vx::mrNo);
    toRates(f);
    EXPECT_EQ(boxes_.texts(), QStringList{QStringLiteral("Pakeitimai bus neišsaugoti")});
    EXPECT_TRUE(f.onNames());
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    boxes_.queueAnswer(vx::mrYes);
    toRates(f);
    EXPECT_FALSE(f.onNames());
    EXPECT_EQ(f.sgCurr->horizontalHeaderItem(1)->text(), QStringLiteral("Kursas"));
}

TEST_F(CurrencyFormTest, TheSearchListShowsTheStoredDaysAndShowsTheDayChosen)
{
    storeDay(20240103);
    storeDay(20240104);
    storeDay(20240105);
    TCurrencyForm f(nullptr);
    toRates(f);
    f.Button(bbiNEXT)->click();  // key 1 is newest first
    ASSERT_EQ(f.oldDate, 20240104);

    // Opens the list as the user does and looks it up by name each time, so no pointer from an
    // earlier opening is reused.
    const auto open = [&f]() -> TLookupListView* {
        f.ts1_sbDate->click();
        return f.findChild<TLookupListView*>(QStringLiteral("LookupListView1"));
    };
    TLookupListView* list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(f.sgCurr->isHidden());
    const QAbstractItemModel& m = *list->model();
    // One date column and then a code and a rate for 13 slots: 1 + 13 * 2 = 27. Slot i, counted
    // from 0, has its code in column 1 + 2 * i, so AUD in slot 2 is in column 5.
    ASSERT_EQ(m.columnCount(), 27);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Data"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Valiuta"));
    EXPECT_EQ(m.headerData(26, Qt::Horizontal).toString(), QStringLiteral("Kursas"));
    ASSERT_EQ(m.rowCount(), 3);
    const auto text = [&m](int row, int column) { return m.data(m.index(row, column), Qt::DisplayRole).toString(); };
    // Subtracting from the date number works because the three days follow one another within one
    // month.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(text(r, 0), IntDate2Str(20240105 - r)) << r;
    EXPECT_EQ(text(list->selectedRow(), 0), IntDate2Str(20240104));  // the list starts at the day shown
    EXPECT_EQ(text(1, 1), QStringLiteral("USD"));
    EXPECT_EQ(text(1, 2), QStringLiteral("1,5"));
    EXPECT_EQ(text(1, 5), QStringLiteral("AUD"));
    EXPECT_EQ(text(1, 7), QString());  // an empty slot shows no rate
    EXPECT_EQ(text(1, 8), QString());
    EXPECT_EQ(f.Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));

    // The third row is the oldest day, 20240103. While the list is open the save button picks the
    // row, and afterwards it gets its usual hint back.
    list->selectRow(2);
    f.Button(bbiSAVE)->click();
    EXPECT_EQ(f.oldDate, 20240103);
    EXPECT_EQ(f.ts1_dtDate->Date(), QDate(2024, 1, 3));
    EXPECT_FALSE(f.sgCurr->isHidden());
    EXPECT_NE(f.Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
    EXPECT_TRUE(f.Button(bbiPREV)->isEnabled());  // the navigation goes on from the day chosen
    f.Button(bbiPREV)->click();
    EXPECT_EQ(f.oldDate, 20240104);

    // Going back from the list keeps the day shown.
    list = open();
    ASSERT_NE(list, nullptr);
    // Selects a day other than the one shown, so the check below would notice if going back took
    // over the selection.
    list->selectRow(0);
    f.Button(bbiCANCEL)->click();
    EXPECT_EQ(f.oldDate, 20240104);
    EXPECT_EQ(cell(f, 0, 0), QStringLiteral("USD"));
    EXPECT_FALSE(f.sgCurr->isHidden());
}
