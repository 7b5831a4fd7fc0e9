// The cash receipt order, the cash disbursement order and the receipt voucher offscreen on a
// company with customers, employees and a chart: what a save stores and refuses (number,
// its uniqueness within the type, the date, the counterparty, the control account), the
// amount in words in euro books kept in litas, the order and employee lists inside the form,
// copies of locked orders, the account pick, the failed writes that change nothing, the
// payroll's wage orders made without a user, and a picture of each dialog.
#include "cashbank/KIO_Dlg.h"
#include "cashbank/KPO_Dlg.h"
#include "cashbank/MP_Dlg.h"
#include "cashbank/MP_Number.h"
#include "cashbank/PPK_Dlg.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "data/lBtrErr.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"
#include "support/BtrieveFault.h"
#include "support/CloseWindows.h"
#include "support/CustomerFiles.h"
#include "support/PackedField.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using vxtest::units;

// Orders are put into the files through docs and read back through stored(), both past the
// dialogs, so a test compares what a dialog does with the record itself. The files are remade in
// SetUp for each test; main_ is the parent the dialogs are opened on and the one by which tests
// recognise windows opened beside them.
class CashOrders : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        docs.addCustomer({"UAB1", "110001"});
        docs.addCustomer({"IMONE", "300300"});
        // 27 is a summary account, 2710 a detail account beneath it and 5000 a detail account of
        // sales. The tests also count on 9999 being in no chart, so do not add it here.
        addAccount({"27", '1', "", 'm', 'T', "Pinigai"});
        addAccount({"2710", '2', "27", 'D', 'T', "Kasa"});
        addAccount({"5000", '1', "", 'D', 'P', "Pardavimai"});
        docs.addPerson("D1", "Jonas Jonaitis", "Vairuotojas");
        docs.addPerson("D2", "Ona Onaitė", "Kasininkė");
        // The texts are written over the settings record in place. IMONE is exactly the five bytes
        // replaced, so the record keeps its length and nothing after the code moves; a shorter or
        // longer code would need another count.
        changeSettings("DEFAULT RECEIPT", [](QByteArray& r) {
            r.replace(vx::gnrl::ReceiptCompanyAt, 5, "IMONE");
            vx::setCountedTextAt(r, vx::gnrl::ReceiptAccountantAt, 47, String2Kbl(QStringLiteral("Rūta Buhalterė")));
            vx::setCountedTextAt(r, vx::gnrl::ReceiptCashierAt, 47, "Kasininkas K.");
        });
        // Messages from the setup must not be left over, as tests look at the last box, at the
        // number of boxes or for there being none.
        boxes.clear();
    }

    // Makes the dialog and delivers its own posted WM_AFTERCREATE at once, so the test gets it
    // finished without running the event loop. The caller deletes it, by unique_ptr or by hand.
    template <class F>
    F* open()
    {
        auto* f = new F(&main_);
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        return f;
    }
    // The date is year, month and day as one number, 20240601 for 1 June 2024. The code goes in as
    // given, so it must already be right-aligned to ten as a save would store it. A nonzero
    // aTransNo makes the order one with a journal link. The position returned is what ShowRecordAt
    // and stored() take.
    int32_t add(char aType, const char* aCode, int32_t aDate, char aStatus = 0, int32_t aTransNo = 0)
    {
        return docs.addMoneyDocument(
            {.OrderType = aType, .Code = aCode, .Date = aDate, .Payee = "UAB1", .PersonName = "Petras",
             .Amount = units(10), .Status = aStatus, .TransNo = aTransNo, .Description = "Už prekes"});
    }
    // Returns a copy, because the next read of the file replaces what Data() points to. When
    // nothing is at the position the record is all zeros, so a test fails on a value and does not
    // read stale data.
    mp_trans_header_record_type stored(int32_t aPosition)
    {
        mp_trans_header_record_type mp{};
        if (file(dbMPTH).GetDirect(aPosition))
            std::memcpy(&mp, file(dbMPTH).Data(), sizeof mp);
        return mp;
    }
    // The order of the type with the number as stored, or a zero record.
    mp_trans_header_record_type stored(char aType, const QByteArray& aCode)
    {
        TVexaBtrieve& f = file(dbMPTH);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord()) {
            const auto& mp = *static_cast<const mp_trans_header_record_type*>(f.Data());
            if (mp.OrderType == aType && mp.Code.raw() == aCode)
                return mp;
        }
        return {};
    }
    // EditSave reports nothing back, so the mode is the answer: a stored order leaves the dialog
    // in ldLOOKUP, a refused one in ldADD or ldEDIT. The flag is set by hand so that a save is
    // attempted even when the test has changed no field.
    bool saveOf(TCashOrderForm* f)
    {
        f->ChangesPending = true;
        f->EditSave();
        return f->ldMode == ldLOOKUP;
    }
    static bool saveEnabled(TCashOrderForm* f) { return f->Button(bbiSAVE)->isEnabled(); }
    // The background of a field, which the dialogs turn to kDateErrorColor to mark an entry they
    // do not accept.
    static QColor base(const QWidget* w) { return w->palette().color(QPalette::Base); }

    vxtest::CustomerFiles docs{*this};
    QWidget main_;
};

TEST_F(CashOrders, AreRegisteredForTheirActions)
{
    // The lookup goes by the class name as text, which the compiler cannot check, so a renamed
    // class or a dropped registration shows only here.
    for (const char* name : {"TKPOForm", "TKIOForm", "TPPKForm"})
        EXPECT_NE(RegisteredDialog(QString::fromLatin1(name)), nullptr) << name;
}

// Each dialog opened with its navigation off, so a saved order could not be reached by
// First or Last once the dialog had been closed.
TEST_F(CashOrders, RegressAStoredOrderIsReachedByLastWhenTheDialogOpens)
{
    // One order of each type, each with its own number. A dialog that did not keep to its type
    // would land on the order dated last, number 4, so the numbers below also prove the filter.
    add('R', "         1", 20240601);
    add('C', "         2", 20240602);
    add('P', "         3", 20240603);
    add('B', "         4", 20240604);
    // All four dialogs are open on the same file before the first is tried; each is handed to a
    // unique_ptr when its turn comes.
    const struct {
        TMoneyOrderForm* form;
        const char* number;
    } dialogs[] = {{open<TKPOForm>(), "1"}, {open<TKIOForm>(), "2"}, {open<TPPKForm>(), "3"}, {open<TMpThForm>(), "4"}};
    for (const auto& d : dialogs) {
        std::unique_ptr<TMoneyOrderForm> f(d.form);
        SCOPED_TRACE(f->objectName().toStdString());
        ASSERT_TRUE(f->Button(bbiLAST)->isEnabled());
        EXPECT_TRUE(f->Button(bbiFIRST)->isEnabled());
        f->Button(bbiLAST)->click();
        EXPECT_EQ(f->elNo->text().trimmed(), QString::fromLatin1(d.number));
    }
}

TEST_F(CashOrders, RefusedDocumentsPasswordClosesTheDialogUnopened)
{
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwDOCUMENTS, QStringLiteral("DOK"));
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
    // A prompt that returns no value is the user cancelling the password question.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    // The refused dialog deletes itself, so it is held by a QPointer, which turns null when that
    // happens. A unique_ptr would delete it a second time.
    QPointer<TKIOForm> f = new TKIOForm(&main_);
    EXPECT_EQ(f->Btr(dbMPTH), nullptr);
    QCoreApplication::sendPostedEvents();
    // Without a running event loop Qt holds deferred deletes back until they are asked for by
    // type. The call before lets the dialog's posted events run, this one carries out the delete
    // they asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(boxes.texts().contains(EVexadorException(1025).message())) << qPrintable(boxes.texts().join(u'|'));
    // The prompt and the access state outlive the test, so both are put back or the tests after it
    // would meet a cancelled password.
    vx::setPasswordPrompt({});
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
}

TEST_F(CashOrders, NumberIsStoredRightAlignedToTenAndTwentyCharactersKept)
{
    std::unique_ptr<TKIOForm> f(open<TKIOForm>());
    f->AddStart();
    EXPECT_EQ(f->elNo->text(), QStringLiteral("         1")) << "the first order of the type";
    // Spaces on both sides are dropped before the number is aligned: KIO-1 has five characters, so
    // five spaces are put in front to make ten.
    f->elNo->setText(QStringLiteral("  KIO-1   "));
    ASSERT_TRUE(saveOf(f.get())) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored(f->ldDataRef).Code.raw(), QByteArray("     KIO-1"));
    EXPECT_EQ(stored(f->ldDataRef).OrderType, 'C');

    // The next number keeps the letters and raises the digits at the end, KIO-1 to KIO-2.
    f->AddStart();
    EXPECT_EQ(f->elNo->text(), QStringLiteral("     KIO-2")) << "right-aligned to ten";
    // The field's own limit is lifted so that the cut made by the save is what is tested: of the
    // 25 letters A to Y the first twenty, A to T, are stored, and a number longer than ten gets no
    // padding.
    f->elNo->setMaxLength(40);
    f->elNo->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    ASSERT_TRUE(saveOf(f.get())) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored(f->ldDataRef).Code.raw(), QByteArray("ABCDEFGHIJKLMNOPQRST"));

    f->AddStart();
    // A number of spaces alone counts as empty and is refused by the name of its field.
    f->elNo->setText(QStringLiteral("   "));
    EXPECT_FALSE(saveOf(f.get()));
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1087, QStringLiteral("Nr.")).message());
}

TEST_F(CashOrders, SameNumberIsRefusedOnlyWithinTheTypeAndOnlyWhenChanged)
{
    const int32_t five = add('C', "         5", 20240601);
    add('C', "         6", 20240602);
    add('R', "         7", 20240603);
    std::unique_ptr<TKIOForm> f(open<TKIOForm>());
    // Compared after each save below: a refused order must add no record, an accepted one exactly
    // one.
    const int32_t orders = file(dbMPTH).RecordCount();

    f->AddStart();
    f->elNo->setText(QStringLiteral("         5"));
    EXPECT_FALSE(saveOf(f.get()));
    EXPECT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1094, QStringLiteral("Nr. \"         5\"")).message());
    // The dialog stays in ldADD with what was typed, but Save is turned off by the refusal.
    EXPECT_FALSE(saveEnabled(f.get()));
    EXPECT_EQ(file(dbMPTH).RecordCount(), orders);

    f->elNo->setText(QStringLiteral("         7"));  // a receipt order's number
    ASSERT_TRUE(saveOf(f.get())) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(file(dbMPTH).RecordCount(), orders + 1);

    // The edited order itself holds number 5 in the file. The check must not take that for a
    // duplicate, or no stored order could be changed without renumbering it.
    ASSERT_TRUE(f->ShowRecordAt(five));
    boxes.clear();
    f->EditStart();
    f->elAmount->setText(QStringLiteral("11,00"));
    ASSERT_TRUE(saveOf(f.get())) << "unchanged number: " << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(vxtest::fieldCopy(stored(five).Payer.Amount), units(11));

    // Once the number is changed in an edit the check applies again, here against the other
    // disbursement order.
    f->EditStart();
    f->elNo->setText(QStringLiteral("         6"));
    EXPECT_FALSE(saveOf(f.get()));
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1094, QStringLiteral("Nr. \"         6\"")).message());
}

TEST_F(CashOrders, ChangedNumberIsSavedInPlaceAndTheToleranceEndsWithTheSave)
{
    const int32_t five = add('C', "         5", 20240601);
    std::unique_ptr<TKIOForm> f(open<TKIOForm>());
    ASSERT_TRUE(f->ShowRecordAt(five));
    f->EditStart();
    f->elNo->setText(QStringLiteral("        15"));
    ASSERT_TRUE(saveOf(f.get())) << qPrintable(boxes.texts().join(u'|'));
    // Still one record: the order was rewritten under its new number, not added a second time
    // beside the old one.
    EXPECT_EQ(file(dbMPTH).RecordCount(), 1);
    EXPECT_EQ(stored(f->ldDataRef).Code.raw(), QByteArray("        15"));
    // The number is part of a key, and the file accepts a changed key only while it is told to
    // tolerate it. If that stayed on after the save, a later write that altered a key by mistake
    // would go through unnoticed.
    EXPECT_FALSE(f->Btr(dbMPTH)->IsamIgnore.Tolerates(vxbtr::kModifiableKey));

    // A failed write changes nothing and gives the tolerance back too.
    bool completed = false;
    int failures = 0;
    // Each round makes the nth insert, then the nth delete, then the nth update fail, as in
    // "insert:1:ioerr". A kind the save performs fewer than n times does not fail it, and the save
    // goes through. completed is looked at only between rounds, so all three kinds are tried for
    // each n reached.
    for (int n = 1; n < 6 && !completed; ++n) {
        for (const char* kind : {"insert", "delete", "update"}) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(n));
            f->EditStart();
            // Eight spaces and two digits, 21 for the first round and 22 for the second, so the
            // number stays ten wide and a new round brings a changed key.
            f->elNo->setText(QStringLiteral("        2%1").arg(n));
            const std::vector<QByteArray> before = records(dbMPTH);
            try {
                // The fault lives only inside the try block. When the save throws, it is destroyed
                // before the handler runs, so the handler reads the file without it.
                vxtest::BtrieveFault fault((std::string(kind) + ":" + std::to_string(n) + ":ioerr").c_str());
                completed = saveOf(f.get()) || completed;
            } catch (const std::exception&) {
                ++failures;
                EXPECT_EQ(records(dbMPTH), before);
                EXPECT_EQ(f->ldMode, ldEDIT);
            }
            EXPECT_FALSE(f->Btr(dbMPTH)->IsamIgnore.Tolerates(vxbtr::kModifiableKey));
            // The next turn's EditStart needs the dialog back in ldLOOKUP. The changes flag is
            // cleared first so that the cancel finds nothing pending to deal with.
            if (f->ldMode != ldLOOKUP) {
                f->ChangesPending = false;
                f->EditCancel();
            }
        }
    }
    // Both ends are needed: a save that went through shows the dialog still works after the
    // failures, and at least one failure shows that the faults were really hit. Without the second
    // check the loop could pass having tested nothing.
    EXPECT_TRUE(completed);
    EXPECT_GE(failures, 1);
}

TEST_F(CashOrders, DateOutsideTheOpenPeriodsIsShownAndRefused)
{
    std::unique_ptr<TKPOForm> f(open<TKPOForm>());
    f->AddStart();
    // A new order starts on the company's current day, which lies inside the open periods, so the
    // colour checked below comes from the date set next.
    EXPECT_EQ(f->dtDate->Date(), QDate(2024, 6, 15));
    f->dtDate->setDate(QDate(2023, 5, 1));
    f->dtDateChange();
    EXPECT_EQ(f->dtDate->Color(), kDateErrorColor);
    EXPECT_FALSE(saveEnabled(f.get()));
    // EditSave is called although the button is off, because the save has to refuse the date by
    // itself and not lean on the button.
    EXPECT_FALSE(saveOf(f.get()));
    // The message names the refused date and the bounds of the open periods, 1 January 2024 to 31
    // December 2025; 1 May 2023 lies before the first.
    EXPECT_EQ(boxes.texts().last(),
              EVexadorException(1104, IntDate2Str4(20230501),
                                QStringLiteral("[") + IntDate2Str4(20240101) + QStringLiteral(",") +
                                    IntDate2Str4(20251231) + QStringLiteral("]"))
                  .message());
    EXPECT_EQ(file(dbMPTH).RecordCount(), 0);
}

TEST_F(CashOrders, ControlAccountEmptyOrOfTheChart)
{
    std::unique_ptr<TKPOForm> f(open<TKPOForm>());
    f->AddStart();
    f->elCtrlAcct->setText(QStringLiteral("9999"));
    EXPECT_FALSE(saveOf(f.get()));
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1052, QStringLiteral("sąskaitos"), QStringLiteral("9999")).message());
    // An order may be saved with no control account; only a code that is filled in has to be found
    // in the chart.
    f->elCtrlAcct->setText(QString());
    ASSERT_TRUE(saveOf(f.get())) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(stored(f->ldDataRef).DBAccount.isEmpty());
    f->EditStart();
    // 5000 is the sales account, so being a cash account is not required of the control account.
    f->elCtrlAcct->setText(QStringLiteral("5000"));
    ASSERT_TRUE(saveOf(f.get())) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored(f->ldDataRef).DBAccount.raw(), QByteArray("5000"));
}

// A refused save leaves the focus on the field to mend, past the fields stored before it.
TEST_F(CashOrders, ARefusedSaveLeavesTheFocusOnTheRefusedField)
{
    std::unique_ptr<TKPOForm> f(open<TKPOForm>());
    f->show();
    f->AddStart();
    f->elAmount->setText(QStringLiteral("12,50"));
    f->elCtrlAcct->setText(QStringLiteral("9999"));
    // The focus is set on a field with nothing wrong in it, so that finding it on the control
    // account afterwards can only be the work of the refusal.
    f->elPayerCode->setFocus();
    EXPECT_FALSE(saveOf(f.get()));
    // This asks the dialog for its own focus child, which Qt keeps even when the window is not the
    // active one, as may happen offscreen.
    EXPECT_EQ(f->focusWidget(), f->elCtrlAcct);
    EXPECT_FALSE(saveEnabled(f.get())) << "a refusal turns Save off";
    EXPECT_EQ(file(dbMPTH).RecordCount(), 0);
}

// A counterparty that is no customer is only shown: the order keeps the code as typed.
TEST_F(CashOrders, ACounterpartyNotInTheCustomersIsColouredAndStoredAsTyped)
{
    for (auto* f : std::initializer_list<TCashOrderForm*>{open<TKPOForm>(), open<TKIOForm>(), open<TPPKForm>()}) {
        SCOPED_TRACE(f->windowTitle().toStdString());
        f->show();
        f->AddStart();
        // The name follows the code as soon as the text changes, without leaving the field.
        // Starting from a known customer also shows that the unknown code empties a name that was
        // there.
        f->elPayeeCode->setText(QStringLiteral("UAB1"));
        EXPECT_EQ(f->sPayeeName->text(), QStringLiteral("Klientas UAB1"));
        f->elPayeeCode->setText(QStringLiteral("NERA"));
        EXPECT_EQ(base(f->elPayeeCode), kDateErrorColor);
        EXPECT_TRUE(f->sPayeeName->text().isEmpty());
        // The count is kept to show that the save raises no box: the colour is the only warning an
        // unknown counterparty gets.
        const qsizetype shown = boxes.texts().size();
        ASSERT_TRUE(saveOf(f)) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(boxes.texts().size(), shown);
        EXPECT_EQ(stored(f->ldDataRef).Payee.Code.text(), QStringLiteral("NERA"));
        f->EditStart();
        f->elPayeeCode->setText(QString());
        ASSERT_TRUE(saveOf(f)) << "an empty counterparty: " << qPrintable(boxes.texts().join(u'|'));
        EXPECT_TRUE(stored(f->ldDataRef).Payee.Code.isEmpty());
        delete f;
    }
}

TEST_F(CashOrders, AmountThatIsNoAmountColoursTheFieldAndStopsTheSave)
{
    std::unique_ptr<TKIOForm> f(open<TKIOForm>());
    f->AddStart();
    // A proper amount first, so that there are words for the bad amount to remove.
    f->elAmount->setText(QStringLiteral("12,00"));
    EXPECT_FALSE(f->sWords->text().isEmpty());
    f->elAmount->setText(QStringLiteral("abc"));
    EXPECT_EQ(base(f->elAmount), kDateErrorColor);
    EXPECT_TRUE(f->sWords->text().isEmpty());
    EXPECT_FALSE(saveEnabled(f.get()));
    EXPECT_FALSE(saveOf(f.get()));
    EXPECT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(file(dbMPTH).RecordCount(), 0);
}

TEST_F(CashOrders, EuroSignBooksShowEuroStoreLitasAndSpellEuros)
{
    putCurrencies(QStringLiteral("€"), {QStringLiteral("USD")});
    changeSettings("CURRENCIES", [](QByteArray& r) {
        // The dollar is the second currency entry, hence one entry size past the start of the
        // table. Its unit and cent names are what the amount in words is built from, doleris
        // becoming doleriai after two.
        const int usd = vx::gnrl::CurrencyEntryAt + vx::gnrl::CurrencyEntrySize;
        vx::setCountedTextAt(r, usd + vx::gnrl::CurrencyUnitOffset, 11, "doleris");
        vx::setCountedTextAt(r, usd + vx::gnrl::CurrencyCentOffset, 11, "centas");
    });
    ASSERT_NE(MoneyDisplayRate, 0.0) << "amounts kept in litas, shown in euros";
    const int32_t dollars = add('R', "         3", 20240601);
    std::unique_ptr<TKPOForm> kpo(open<TKPOForm>());
    ASSERT_TRUE(kpo->ShowRecordAt(dollars));
    EXPECT_EQ(kpo->eCurrency->text(), QStringLiteral("€")) << "every stored order shows the euro";

    kpo->AddStart();
    EXPECT_EQ(kpo->eCurrency->text(), QStringLiteral("€"));
    // The third decimal is gone before the words are made: 12,345 is spelled with 34 cents, not
    // 35.
    kpo->elAmount->setText(QStringLiteral("12,345"));
    EXPECT_EQ(kpo->sWords->text(), QStringLiteral("Dvylika eurų 34 centai")) << "rounded to cents first";
    ASSERT_TRUE(saveOf(kpo.get())) << qPrintable(boxes.texts().join(u'|'));
    // The euro is only how the amount is shown. The record keeps LT, since the books are in litas
    // and the display rate does the conversion.
    EXPECT_EQ(stored(kpo->ldDataRef).Payer.Currency.raw(), QByteArray("LT"));

    std::unique_ptr<TPPKForm> ppk(open<TPPKForm>());
    ppk->AddStart();
    EXPECT_EQ(ppk->eCurrency->text(), QStringLiteral("€"));
    // Typed in small letters with a space after it, the code must still find the currency's entry,
    // and it is stored as USD.
    ppk->eCurrency->setText(QStringLiteral("usd "));
    ppk->elAmount->setText(QStringLiteral("2,00"));
    EXPECT_TRUE(ppk->sWords->text().startsWith(QStringLiteral("Du doleriai"))) << qPrintable(ppk->sWords->text());
    ASSERT_TRUE(saveOf(ppk.get())) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored(ppk->ldDataRef).Payer.Currency.raw(), QByteArray("USD"));
    ASSERT_TRUE(ppk->ShowRecordAt(ppk->ldDataRef));
    EXPECT_EQ(ppk->eCurrency->text(), QStringLiteral("USD"));
}

TEST_F(CashOrders, OrderListByDateStartsAtTheDateAndBecomesTheNavigationKey)
{
    // The dates and the numbers run in different orders on purpose: by date the orders are 3, 1, 9
    // and by number 1, 3, 9. Each step below can then tell which key is in use.
    add('R', "         3", 20240110);
    const int32_t one = add('R', "         1", 20240220);
    add('R', "         9", 20240305);
    add('C', "         2", 20240221);  // another type is not listed
    std::unique_ptr<TKPOForm> f(open<TKPOForm>());
    f->resize(700, 520);
    f->show();
    // No order has this date, so the list must stand on the first one after it, that of 20
    // February. The order of type C dated a day later would show up here if types were mixed.
    f->dtDate->setDate(QDate(2024, 2, 15));
    f->OpenOrderList(2);
    ASSERT_TRUE(f->OrderListOpen());
    EXPECT_EQ(f->LookupMP->selectedPosition(), one) << "the list stands on the first order of the date";
    EXPECT_EQ(f->LookupMP->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Data"));
    for (const lookup_record_type& row : f->LookupMP->RecList())
        EXPECT_EQ(stored(row.RecPos).OrderType, 'R');
    f->LookupMPDblClick();
    EXPECT_FALSE(f->OrderListOpen());
    EXPECT_EQ(f->ldDataRef, one);
    EXPECT_EQ(f->elNo->text(), QStringLiteral("         1"));
    // After 1 comes 9 by date but 3 by number.
    f->NextItem();
    EXPECT_EQ(f->elNo->text(), QStringLiteral("         9")) << "on to the next date, not the next number";
    // Two steps back go from 9 to 1 and then to 3, which comes before 1 only by date.
    f->PrevItem();
    f->PrevItem();
    EXPECT_EQ(f->elNo->text(), QStringLiteral("         3"));
}

TEST_F(CashOrders, OrderListMarksTheOrdersWithAJournalLink)
{
    const int32_t linked = add('R', "         1", 20240101, 0, 55);
    add('R', "         2", 20240102);
    std::unique_ptr<TKPOForm> f(open<TKPOForm>());
    f->resize(700, 520);
    f->show();
    f->OpenOrderList(1);
    ASSERT_TRUE(f->OrderListOpen());
    const auto& rows = f->LookupMP->RecList();
    ASSERT_EQ(rows.size(), 2u);
    // The rows are told apart by record position, so the test does not depend on how the list is
    // sorted.
    for (int row = 0; row < int(rows.size()); ++row) {
        const QString mark = f->LookupMP->model()->data(f->LookupMP->model()->index(row, 0)).toString();
        const int32_t at = rows[std::size_t(row)].RecPos;
        EXPECT_EQ(mark, at == linked ? QStringLiteral("®") : QStringLiteral(" ")) << at;
    }
    f->LookupMPCancelClick();
    EXPECT_FALSE(f->OrderListOpen());

    // Editing an order with a journal link offers to break the link instead.
    ASSERT_TRUE(f->ShowRecordAt(linked));
    // The same button serves both ways: during an edit of a linked order it offers to break the
    // link, and after the cancel it offers registration again.
    f->EditStart();
    EXPECT_EQ(f->Button(bbiREG_GL)->toolTip(), QStringLiteral("Nutraukti ryšį su ORŽ"));
    f->EditCancel();
    EXPECT_EQ(f->Button(bbiREG_GL)->toolTip(), QStringLiteral("Užregistruoti bendrajame žurnale"));
}

TEST_F(CashOrders, DisbursementOrderEmptiesADescriptionLineLongerThanItsField)
{
    const int32_t order = add('C', "         1", 20240101);
    {
        TVexaBtrieve& mpth = file(dbMPTH);
        ASSERT_TRUE(mpth.GetDirect(order));
        auto& mp = *static_cast<mp_trans_header_record_type*>(mpth.Data());
        mp.Description[1].setRaw("Antra eilute");
        // The text has twelve characters but its length byte now claims seventy, more than the
        // field can hold. Trusting it would read into the fields that follow, so the dialog drops
        // the whole line and keeps the first.
        mp.Description[1].Length = 70;  // a damaged length byte
        mpth.UpdateRecord();
    }
    std::unique_ptr<TKIOForm> f(open<TKIOForm>());
    ASSERT_TRUE(f->ShowRecordAt(order));
    EXPECT_EQ(f->mDescription->toPlainText(), QStringLiteral("Už prekes"));
    // The length is set to zero in the dialog's own record too, not just in what is shown.
    EXPECT_EQ(f->CurMpTh().Description[1].Length, 0);
}

TEST_F(CashOrders, EmployeeListTakesTheTopRowWhenNoneIsSelected)
{
    std::unique_ptr<TKIOForm> f(open<TKIOForm>());
    f->resize(700, 560);
    f->show();
    f->AddStart();
    // The list is opened with no employee code typed, so no row is selected and the double-click
    // has to fall back to the first, D1.
    f->sbPersonClick();
    ASSERT_TRUE(f->PersonListOpen());
    f->LookupFromPersonDblClick();
    EXPECT_FALSE(f->PersonListOpen());
    EXPECT_EQ(f->elPersonCode->text(), QStringLiteral("D1"));
    EXPECT_EQ(f->elPersonName->text(), QStringLiteral("Jonas Jonaitis"));
    EXPECT_EQ(f->sPersonNotes->text(), QStringLiteral("Vairuotojas"));
    // A pick counts as an edit, just like typing, so the order knows it has something to save.
    EXPECT_TRUE(f->ChangesPending);

    // A typed code of no employee is marked and empties the name and notes.
    f->elPersonCode->setText(QStringLiteral("D9"));
    EXPECT_EQ(base(f->elPersonCode), kDateErrorColor);
    EXPECT_TRUE(f->elPersonName->text().isEmpty());
    EXPECT_TRUE(f->sPersonNotes->text().isEmpty());
}

TEST_F(CashOrders, VoucherKeepsItsEmployeeApartFromThePayersName)
{
    std::unique_ptr<TPPKForm> f(open<TPPKForm>());
    f->AddStart();
    // On this dialog the payer's name and the employee are separate: the code's name goes to a
    // label of its own and leaves the typed name alone. On the disbursement order the code fills
    // elPersonName itself.
    f->elPersonName->setText(QStringLiteral("Mokėtojas Petras"));
    f->elPersonCode->setText(QStringLiteral("D2"));
    EXPECT_EQ(f->sPersonName->text(), QStringLiteral("Ona Onaitė"));
    EXPECT_EQ(f->elPersonName->text(), QStringLiteral("Mokėtojas Petras"));
    ASSERT_TRUE(saveOf(f.get())) << qPrintable(boxes.texts().join(u'|'));
    const mp_trans_header_record_type mp = stored(f->ldDataRef);
    EXPECT_EQ(mp.OnAcc.PersonCode.raw(), QByteArray("D2"));
    EXPECT_TRUE(mp.PersonCode.isEmpty());
    EXPECT_EQ(mp.PersonName.text(), QStringLiteral("Mokėtojas Petras"));
    // The payer of the voucher is the company itself, taken from the DEFAULT RECEIPT settings made
    // in SetUp.
    EXPECT_EQ(mp.Payer.Code.raw(), QByteArray("IMONE"));
}

TEST_F(CashOrders, LockedVoucherIsNotCopiedALockedReceiptOrderIs)
{
    const int32_t voucher = add('P', "         4", 20240301, mpsLOCKED);
    std::unique_ptr<TPPKForm> ppk(open<TPPKForm>());
    ASSERT_TRUE(ppk->ShowRecordAt(voucher));
    EXPECT_FALSE(ppk->Button(bbiCOPY)->isEnabled());
    EXPECT_FALSE(ppk->Button(bbiEDIT)->isEnabled());
    // Called directly, past the disabled button, to show that CopyStart itself declines a locked
    // voucher.
    ppk->CopyStart();
    EXPECT_EQ(ppk->ldMode, ldLOOKUP);

    const int32_t order = add('R', "  KPO-0099", 20240301, mpsLOCKED, 77);
    {
        // The links and the service date are written straight into the record, as add() has no way
        // to set them; the copy must be seen to clear real values.
        TVexaBtrieve& mpth = file(dbMPTH);
        ASSERT_TRUE(mpth.GetDirect(order));
        auto& mp = *static_cast<mp_trans_header_record_type*>(mpth.Data());
        mp.DebtLinkNo = 5;
        mp.oaLinkNo = 6;
        mp.ServiceDate = 20240302;
        mpth.UpdateRecord();
    }
    std::unique_ptr<TKPOForm> kpo(open<TKPOForm>());
    ASSERT_TRUE(kpo->ShowRecordAt(order));
    EXPECT_TRUE(kpo->Button(bbiCOPY)->isEnabled());
    EXPECT_FALSE(kpo->Button(bbiEDIT)->isEnabled()) << "a locked order is not edited";
    kpo->CopyStart();
    ASSERT_EQ(kpo->ldMode, ldADD);
    // The number proposed after KPO-0099 is plain 100, without the letters or the leading zeros,
    // unlike KIO-2 after KIO-1.
    EXPECT_EQ(kpo->elNo->text(), QStringLiteral("       100"));
    ASSERT_TRUE(saveOf(kpo.get())) << qPrintable(boxes.texts().join(u'|'));
    const mp_trans_header_record_type copy = stored(kpo->ldDataRef);
    EXPECT_EQ(copy.Code.raw(), QByteArray("       100"));
    // A copy keeps the counterparty and the amount but starts as a new order: issued, dated today
    // and without links. Were the links copied, two orders would claim the same journal entry and
    // the same debt line.
    EXPECT_EQ(copy.Status, mpsISSUED);
    EXPECT_EQ(vxtest::fieldCopy(copy.Date), TodayDate);
    EXPECT_EQ(vxtest::fieldCopy(copy.ServiceDate), TodayDate);
    EXPECT_EQ(vxtest::fieldCopy(copy.TransNo), 0);
    EXPECT_EQ(vxtest::fieldCopy(copy.DebtLinkNo), 0);
    EXPECT_EQ(vxtest::fieldCopy(copy.oaLinkNo), 0);
    EXPECT_EQ(copy.Payee.Code.raw(), QByteArray("UAB1"));
    EXPECT_EQ(vxtest::fieldCopy(copy.Payer.Amount), units(10));
    EXPECT_EQ(stored(order).Status, mpsLOCKED) << "the source stays as it was";

    // A copy given its source's number back is refused as any other taken number.
    ASSERT_TRUE(kpo->ShowRecordAt(order));
    kpo->CopyStart();
    kpo->elNo->setText(QStringLiteral("  KPO-0099"));
    EXPECT_FALSE(saveOf(kpo.get()));
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1094, QStringLiteral("Nr. \"  KPO-0099\"")).message());
}

TEST_F(CashOrders, NumberProposalLeavesTheShownOrderAndItsPlace)
{
    add('C', "         1", 20240101);
    const int32_t two = add('C', "         2", 20240102);
    add('C', "         3", 20240103);
    std::unique_ptr<TKIOForm> f(open<TKIOForm>());
    ASSERT_TRUE(f->ShowRecordAt(two));
    // The whole record is kept and compared byte by byte, because the proposal reads other orders
    // to find the last number and must leave no trace of them in the one shown.
    const mp_trans_header_record_type before = f->CurMpTh();
    QString number;
    ASSERT_TRUE(f->IncrementNumber(number));
    EXPECT_EQ(number, QStringLiteral("         4"));
    EXPECT_EQ(std::memcmp(&before, &f->CurMpTh(), sizeof before), 0);
    EXPECT_EQ(f->ldDataRef, two);
    // Shows that the place in the file was put back as well: had the search left it on order 3,
    // there would be no next order to step to.
    f->NextItem();
    EXPECT_EQ(f->elNo->text(), QStringLiteral("         3"));
}

TEST_F(CashOrders, SecondCollisionIsOfferedAndRefused)
{
    // The order dated last is 1, and 2, the number after it, is taken, as is 10. The proposal ends
    // on ZZ9, which exists too. A proposed number is therefore no promise of a free one; it is the
    // check in the save that keeps numbers unique.
    add('C', "       ZZ9", 20240101);
    add('C', "        10", 20240102);
    add('C', "         2", 20240103);
    add('C', "         1", 20240601);
    std::unique_ptr<TKIOForm> f(open<TKIOForm>());
    f->AddStart();
    EXPECT_EQ(f->elNo->text(), QStringLiteral("       ZZ9"));
    EXPECT_FALSE(saveOf(f.get()));
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1094, QStringLiteral("Nr. \"       ZZ9\"")).message());
}

TEST_F(CashOrders, PickedAccountFillsOnlyWithADetailAccount)
{
    std::unique_ptr<TKIOForm> f(open<TKIOForm>());
    f->AddStart();
    // The click opens the chart and notes which field waits for the account. The answer comes as a
    // WM_DBPICKED message with the file and the record position, which the test sends itself in
    // place of choosing in the chart.
    f->sbAcctClick(f->elCtrlAcct);
    auto pick = [&](const char* code) {
        TWindowMessage m(WM_DBPICKED, dbACCT, accountPosition(code));
        QCoreApplication::sendEvent(f.get(), &m);
    };
    pick("27");
    EXPECT_TRUE(f->elCtrlAcct->text().isEmpty()) << "a summary account is ignored";
    pick("2710");
    EXPECT_EQ(f->elCtrlAcct->text(), QStringLiteral("2710"));
    EXPECT_TRUE(saveEnabled(f.get()));
    // The chart the pick opened.
    vxtest::closeWindows([&](QWidget& w) { return &w != f.get() && w.parentWidget() == &main_; });
}

// In every kind of order the chart of accounts opens on the control account's button, not
// on a click into the field (where it lay over the form the user came to type in).
TEST_F(CashOrders, TheChartOpensOnTheAccountsButtonNotOnAClickIntoIt)
{
    // Counts the visible windows opened on the same parent as the dialog, which is where the chart
    // appears.
    const auto windowsBesideTheForm = [this](QWidget* aForm) {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != aForm && w->parentWidget() == &main_ && w->isVisible())
                ++n;
        return n;
    };
    const auto check = [&](TCashOrderForm* f) {
        f->show();
        f->AddStart();
        // The click lands four pixels from the left edge at half height, on the text and well away
        // from the button at the right end.
        QTest::mouseClick(f->elCtrlAcct, Qt::LeftButton, {}, QPoint(4, f->elCtrlAcct->height() / 2));
        QApplication::processEvents();
        EXPECT_EQ(windowsBesideTheForm(f), 0);
        EXPECT_TRUE(f->elCtrlAcct->RightButton()->isVisible());
        f->elCtrlAcct->RightButton()->trigger();
        QApplication::processEvents();
        EXPECT_EQ(windowsBesideTheForm(f), 1);
        // The chart is closed before the next kind of order is tried, as its count has to start
        // from none.
        vxtest::closeWindows([&](QWidget& w) { return &w != f && w.parentWidget() == &main_; });
    };
    {
        SCOPED_TRACE("KPO");
        std::unique_ptr<TKPOForm> f(open<TKPOForm>());
        check(f.get());
    }
    {
        SCOPED_TRACE("PPK");
        std::unique_ptr<TPPKForm> f(open<TPPKForm>());
        check(f.get());
    }
    {
        SCOPED_TRACE("KIO");
        std::unique_ptr<TKIOForm> f(open<TKIOForm>());
        check(f.get());
    }
}

TEST_F(CashOrders, LinkedFormsReportThroughTheirKindAndTag)
{
    std::unique_ptr<TKIOForm> f(open<TKIOForm>());
    QWidget journal;
    f->WatchLinkedForm(&journal, dbGLTH);
    // Read after WatchLinkedForm, so that it is the tag the dialog is watching for.
    const int tag = vx::controlTag(&journal);
    auto send = [&](int message, int kind, int aTag) {
        TWindowMessage m(message, kind, aTag);
        QCoreApplication::sendEvent(f.get(), &m);
    };
    // A message counts only when both the file kind and the tag match, so that a change in some
    // other window is not taken for the linked one's.
    send(WM_DBCHANGED, dbDCHD, tag);
    send(WM_DBCHANGED, dbGLTH, tag + 1);
    EXPECT_FALSE(f->opDone) << "another kind or another tag";
    send(WM_DBCHANGED, dbGLTH, tag);
    EXPECT_TRUE(f->opDone);
    // One extra bit is set above the low byte of the kind and one above the low word of the tag;
    // both must be ignored. The three messages set three separate flags, and being cancelled does
    // not yet mean being closed.
    send(WM_DBCANCELED, 0x100 | dbGLTH, 0x10000 | tag);
    EXPECT_TRUE(f->opCanceled) << "the low byte and the low word count";
    EXPECT_FALSE(f->opDestroyed);
    send(WM_DBCLOSED, dbGLTH, tag);
    EXPECT_TRUE(f->opDestroyed);
}

TEST_F(CashOrders, PayrollMakesTenWageOrdersWithoutABox)
{
    // The wage account has to be in the chart, or the save would refuse it as a control account.
    addAccount({"6300", '1', "", 'D', 'd', "Darbo užmokestis"});
    // The disbursement order takes its payer from these settings, not from DEFAULT RECEIPT.
    changeSettings("DEFAULT CASH ORD", [](QByteArray& r) { r.replace(vx::gnrl::CashOrdCompanyAt, 5, "IMONE"); });
    boxes.clear();
    auto* f = new TKIOForm(&main_);
    // data2 of a UUID is sixteen bits wide, so the tag fits the low word that linked windows'
    // messages are matched by.
    vx::setControlTag(f, QUuid::createUuid().data2);
    f->show();
    QCoreApplication::processEvents();
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        // After a save this holds the order just stored, so it is cleared before the next one is
        // begun on the same dialog.
        f->ldDataRef = 0;
        f->AddStart();
        // GetData brings the record up to date with the fields, then the record is filled directly
        // and SetData shows it in the fields again. The order matters: the save reads the fields,
        // so values left in the record alone could be overwritten by what the fields still held.
        ASSERT_NO_THROW(f->GetData());
        mp_trans_header_record_type& mp = f->CurMpTh();
        mp.PersonCode.setRaw("D1");
        mp.PersonName.setText(QStringLiteral("Jonas Jonaitis"));
        mp.Payer.Amount = units(100 + i);
        mp.Description[0].setText(QStringLiteral("Darbo užmokestis"));
        mp.Code2.setRaw("D1");
        mp._Notes.setText(QStringLiteral("Vairuotojas"));
        mp.DBAccount.setRaw("6300");
        f->SetData();
        f->ChangesPending = true;
        f->EditSave();
        ASSERT_EQ(f->ldMode, ldLOOKUP);
        const mp_trans_header_record_type saved = stored(f->ldDataRef);
        // The numbers run from 1 to 10, each padded to ten characters, so the last one has eight
        // spaces in front.
        EXPECT_EQ(saved.Code.raw(), QString::number(i).rightJustified(10).toLatin1());
        EXPECT_EQ(vxtest::fieldCopy(saved.Payer.Amount), units(100 + i));
        EXPECT_EQ(saved.PersonName.text(), QStringLiteral("Jonas Jonaitis"));
        EXPECT_EQ(saved.DBAccount.raw(), QByteArray("6300"));
        EXPECT_EQ(saved.Code2.raw(), QByteArray("D1"));
        EXPECT_EQ(saved._Notes.text(), QStringLiteral("Vairuotojas"));
        EXPECT_EQ(saved.Payer.Code.raw(), QByteArray("IMONE"));
        EXPECT_EQ(saved.Description[0].text(), QStringLiteral("Darbo užmokestis"));
    }
    // The payroll has no user to answer a box, so a single message in the ten saves is a failure.
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(file(dbMPTH).RecordCount(), 10);
    delete f;
}

TEST_F(CashOrders, ScreenOfEachDialogOverItsPaperForm)
{
    add('R', "  KPO-0012", 20240610);
    add('C', "  KIO-0031", 20240611);
    add('P', "      0007", 20240612);
    for (auto* f : std::initializer_list<TCashOrderForm*>{open<TKPOForm>(), open<TKIOForm>(), open<TPPKForm>()}) {
        f->show();
        // Each dialog finds just one order of its type, so the first is the one meant for its
        // picture.
        ASSERT_TRUE(f->FirstItem());
        QCoreApplication::processEvents();
        vxtest::saveShot(*f, f->objectName());
        EXPECT_FALSE(f->BackgroundBitmap.isNull());
        EXPECT_EQ(f->sPayeeName->text(), QStringLiteral("Klientas UAB1"));
        delete f;
    }
}

TEST_F(CashOrders, ListsDrivenByKeysFillTheOrderAndEscapeLeavesThem)
{
    add('C', "         1", 20240101);
    const int32_t two = add('C', "         2", 20240102);
    std::unique_ptr<TKIOForm> f(open<TKIOForm>());
    f->resize(700, 560);
    f->show();
    f->activateWindow();
    // The receiver is asked for anew at each key, because opening or leaving a list moves the
    // focus.
    const auto key = [&](Qt::Key aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier) {
        QTest::keyClick(f->focusWidget(), aKey, aMods);
    };

    // Browsing: F5 on the number lists the orders over the form, Enter shows the row chosen.
    ASSERT_TRUE(f->FirstItem());
    f->elNo->setFocus();
    key(Qt::Key_F5);
    ASSERT_TRUE(f->OrderListOpen());
    EXPECT_EQ(f->focusWidget(), f->LookupMP);
    // The list lies over the group box with a margin of two pixels on each side and has to be laid
    // out again when the window changes size.
    EXPECT_EQ(f->LookupMP->geometry(), f->GroupBox1->rect().adjusted(2, 2, -2, -2));
    f->resize(760, 600);
    EXPECT_EQ(f->LookupMP->geometry(), f->GroupBox1->rect().adjusted(2, 2, -2, -2)) << "the list follows the window";
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_FALSE(f->OrderListOpen());
    EXPECT_FALSE(f->LookupMP->isVisible());
    EXPECT_EQ(f->ldDataRef, two);
    EXPECT_EQ(f->elNo->text(), QStringLiteral("         2"));
    f->elNo->setFocus();
    key(Qt::Key_F5);
    ASSERT_TRUE(f->OrderListOpen());
    // The selection is moved off the shown order before Escape, so that a list which took the
    // selected row on leaving would be caught.
    key(Qt::Key_Up);
    key(Qt::Key_Escape);
    EXPECT_FALSE(f->OrderListOpen());
    EXPECT_EQ(f->ldDataRef, two) << "Escape leaves the order shown";

    // A new order's employee from the list, saved, there when the dialog opens again.
    f->AddStart();
    f->elPersonCode->setFocus();
    key(Qt::Key_F5);
    ASSERT_TRUE(f->PersonListOpen());
    EXPECT_EQ(f->focusWidget(), f->LookupFromPerson);
    key(Qt::Key_Down);
    // Escape has to stop at the list. Passed on to the dialog, it could end the new order and lose
    // what was typed.
    key(Qt::Key_Escape);
    EXPECT_FALSE(f->PersonListOpen());
    EXPECT_EQ(f->elPersonCode->text(), QString());
    EXPECT_EQ(f->ldMode, ldADD) << "Escape leaves the list, not the new order";
    f->elPersonCode->setFocus();
    key(Qt::Key_F5);
    ASSERT_TRUE(f->PersonListOpen());
    // The list starts on D1, so one step down gives D2, and the name can only have come from the
    // row chosen.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_FALSE(f->PersonListOpen());
    EXPECT_EQ(f->elPersonCode->text(), QStringLiteral("D2"));
    EXPECT_EQ(f->elPersonName->text(), QStringLiteral("Ona Onaitė"));
    // Ctrl+Enter saves the order from the keyboard.
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    const int32_t saved = f->ldDataRef;
    // The new dialog is built before reset deletes the old one, and it reads the order from the
    // file, so the employee shown next is the stored one.
    f.reset(open<TKIOForm>());
    ASSERT_TRUE(f->ShowRecordAt(saved));
    EXPECT_EQ(f->elPersonCode->text(), QStringLiteral("D2"));
    EXPECT_EQ(f->elPersonName->text(), QStringLiteral("Ona Onaitė"));
    EXPECT_EQ(stored(saved).PersonCode.text(), QStringLiteral("D2"));
    EXPECT_EQ(stored(saved).PersonName.text(), QStringLiteral("Ona Onaitė"));
}

}  // namespace
