// The payment order offscreen on a company with customers, banks and debt cards: the new
// order's defaults, euro books kept in litas, the duplicate test, the payee as a customer,
// the payer's and payee's bank data in browse and edit modes, the payee's open debts taken
// into the amount, the payee edit's two searches and the rule of the debt registration.
#include "cashbank/MP_Dlg.h"
#include "cashbank/MP_Number.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"
#include "support/CustomerFiles.h"
#include "support/PackedField.h"
#include "support/RunCompany.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

using vxtest::units;

// Fixture for the payment order form. It sets up a paying company, two customers at another bank,
// a receivable and a payable account, and the default payer. Tests drive the form through its
// edits and modes, then read the stored record back by the position the form holds. The message
// boxes tell why a save was refused.
class PaymentOrders : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        // The payer's bank differs from the payees', so a bank name shown on the form tells whose
        // data it came from.
        docs.addBank("HABA", "Pirmasis bankas");
        docs.addBank("SEB", "Antrasis bankas");
        docs.addCustomer({.Code = "IMONE", .Register = "300300", .BankCode = "HABA", .BankAccount = "LT011"});
        docs.addCustomer({.Code = "UAB1", .Register = "110001", .BankCode = "SEB", .BankAccount = "LT022"});
        docs.addCustomer({.Code = "TIEK", .Register = "220002", .BankCode = "SEB", .BankAccount = "LT033"});
        // The debt tests rely on this pair: 2410 holds what customers owe the company, and 4430
        // what the company owes its suppliers.
        addAccount({"2410", '1', "", 'D', 'T', "Pirkėjų skolos"});
        addAccount({"4430", '1', "", 'D', 'K', "Skolos tiekėjams"});
        changeSettings("DEFAULT MP", [](QByteArray& r) {
            EmptyGnrlRecord("DEFAULT MP", uint16_t(r.size()), r.data());  // its default is all zero
            // Writes the payer's code over bytes 18 to 22 of the settings record. The five letters
            // replace five bytes, so the record keeps its length and later fields do not shift.
            r.replace(18, 5, "IMONE");
        });
        boxes.clear();
    }

    std::unique_ptr<TMpThForm> open()
    {
        auto* f = new TMpThForm(&main_);
        // The form finishes its setup in an event posted to itself. No event loop runs here, so
        // that event is delivered by hand before the test touches the form.
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        return std::unique_ptr<TMpThForm>(f);
    }
    int32_t add(const char* aCode, int32_t aDate, const char* aPayee = "UAB1", char aType = 'B')
    {
        return docs.addMoneyDocument({.OrderType = aType, .Code = aCode, .Date = aDate, .Payee = aPayee,
                                      .Amount = units(10), .Description = "Už prekes"});
    }
    // Returns a copy of the order at a position. If the read fails, the result is all zero instead
    // of whatever the file's buffer held before.
    mp_trans_header_record_type stored(int32_t aPosition)
    {
        mp_trans_header_record_type mp{};
        if (file(dbMPTH).GetDirect(aPosition))
            std::memcpy(&mp, file(dbMPTH).Data(), sizeof mp);
        return mp;
    }
    bool saveOf(TMpThForm& f)
    {
        // Marks the order as changed by hand, then saves. Success is read from the mode: a saved
        // order returns the form to browsing, and a refused one stays in its edit.
        f.ChangesPending = true;
        f.EditSave();
        return f.ldMode == ldLOOKUP;
    }
    QString texts() { return boxes.texts().join(u'|'); }
    // A supplier's card on a payable account: a settled purchase, the payment that also
    // covered part of the next one, the open one, and a line on an account the chart lacks.
    void addSupplierDebts()
    {
        // The card's balance of 20 matches its lines on 4430: 100 bought, 130 paid, 50 bought. The
        // line on 9999 and the one of kind D are not part of that sum.
        docs.addCard('C', "4430", "TIEK", "", units(20));
        docs.addLine('C', "4430", "TIEK", 0, 20240105, units(100), 0, {.DocKind = dbPCHD, .Doc = "11"});
        docs.addLine('C', "4430", "TIEK", 0, 20240210, 0, units(130), {.Notes = "Apmokėta"});
        docs.addLine('C', "4430", "TIEK", 0, 20240301, units(50), 0, {.DocKind = dbPCHD, .Doc = "12", .Notes = "Prekės"});
        docs.addLine('C', "9999", "TIEK", 0, 20240302, units(10), 0, {.DocKind = dbPCHD, .Doc = "13"});
        docs.addLine('D', "2410", "TIEK", 0, 20240303, units(7), 0);  // another kind
    }
    static void focusAmount(TMpThForm& f)
    {
        // The focus event is sent directly, so the amount edit reacts even when the window system
        // has not given it the real focus.
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(f.elAmount, &in);
    }

    vxtest::CustomerFiles docs{*this};
    QWidget main_;
};

TEST_F(PaymentOrders, IsRegisteredForItsAction) { EXPECT_NE(RegisteredDialog(QStringLiteral("TMpThForm")), nullptr); }

TEST_F(PaymentOrders, NewOrderTakesTodayTheHomeCurrencyTheNextNumberAndTheCompanyAsPayer)
{
    add("        20", 20240601);
    add("        90", 20240601, "UAB1", 'R');  // another type does not count
    auto f = open();
    f->AddStart();
    ASSERT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(f->dtDate->Date(), QDate(2024, 6, 15));
    EXPECT_EQ(f->eCurrency->text(), QStringLiteral("EUR"));
    // The highest number among orders of type B is 20, so 21 is proposed. Counting the receipt
    // order would have given 91.
    EXPECT_EQ(f->elNo->text(), QStringLiteral("        21"));
    EXPECT_EQ(f->elPayerCode->text(), QStringLiteral("IMONE"));
    EXPECT_EQ(f->sPayerName->text(), QStringLiteral("Klientas IMONE"));
    EXPECT_EQ(f->sPayerRegister->text(), QStringLiteral("300300"));
    EXPECT_EQ(f->sPayerBankAccount->text(), QStringLiteral("LT011"));
    EXPECT_EQ(f->sPayerBankName->text(), QStringLiteral("Pirmasis bankas"));

    // Setting the code is enough to fill in the payee's data: customer UAB1 leads to its account
    // and to bank SEB, whose name is then shown.
    f->elPayeeCode->setText(QStringLiteral("UAB1"));
    EXPECT_EQ(f->sPayeeBankAccount->text(), QStringLiteral("LT022"));
    EXPECT_EQ(f->sPayeeBankName->text(), QStringLiteral("Antrasis bankas"));
    f->elAmount->setText(QStringLiteral("12,50"));
    EXPECT_TRUE(f->sWords->text().startsWith(QStringLiteral("Dvylika"))) << qPrintable(f->sWords->text());
    f->mDescription->setPlainText(QStringLiteral("Už paslaugas"));
    f->ePaymentCode->setText(QStringLiteral("12345"));
    f->eCustCode->setText(QStringLiteral("K-77"));
    ASSERT_TRUE(saveOf(*f)) << qPrintable(texts());
    const mp_trans_header_record_type mp = stored(f->ldDataRef);
    EXPECT_EQ(mp.OrderType, 'B');
    EXPECT_EQ(mp.Status, mpsISSUED);
    EXPECT_EQ(mp.Code.raw(), QByteArray("        21"));
    EXPECT_EQ(mp.Payer.Code.raw(), QByteArray("IMONE"));
    EXPECT_EQ(mp.Payer.BankCode.raw(), QByteArray("HABA"));
    EXPECT_EQ(mp.Payer._Account.raw(), QByteArray("LT011"));
    EXPECT_EQ(mp.Payee.BankCode.raw(), QByteArray("SEB"));
    EXPECT_EQ(mp.Payee._Account.raw(), QByteArray("LT022"));
    // Amounts are stored as whole numbers with 10000 parts to the unit, so 12,50 is units(12) plus
    // 5000.
    EXPECT_EQ(vxtest::fieldCopy(mp.Payer.Amount), units(12) + 5000);
    EXPECT_EQ(mp.Payer.Currency.raw(), QByteArray("EUR"));
    EXPECT_EQ(mp.Description[0].text(), QStringLiteral("Už paslaugas"));
    // The payment code and the customer's code are checked by loading the saved order into the
    // form again, which covers both writing and reading them.
    ASSERT_TRUE(f->ShowRecordAt(f->ldDataRef));
    EXPECT_EQ(f->ePaymentCode->text(), QStringLiteral("12345"));
    EXPECT_EQ(f->eCustCode->text(), QStringLiteral("K-77"));
}

TEST_F(PaymentOrders, ProposedAndTypedNumbersAreStoredInOneFormThatSortsByValue)
{
    auto f = open();
    // Adds and saves one order. A null pointer keeps the number the form proposes; otherwise the
    // given text replaces it.
    const auto saveNew = [&](const QString* aTyped) {
        f->AddStart();
        if (aTyped)
            f->elNo->setText(*aTyped);
        f->elPayeeCode->setText(QStringLiteral("UAB1"));
        f->elAmount->setText(QStringLiteral("1,00"));
        return saveOf(*f);
    };
    ASSERT_TRUE(saveNew(nullptr)) << qPrintable(texts());
    EXPECT_EQ(stored(f->ldDataRef).Code.raw(), QByteArray("         1"));
    const QString two = QStringLiteral("2");
    ASSERT_TRUE(saveNew(&two)) << qPrintable(texts());
    EXPECT_EQ(stored(f->ldDataRef).Code.raw(), QByteArray("         2"));
    // The typed 2 is padded to ten characters, and the edit shows the number in its stored form
    // after the save.
    EXPECT_EQ(f->elNo->text(), QStringLiteral("         2"));
    // A bare number names the stored one: a duplicate.
    const QString one = QStringLiteral("1");
    EXPECT_FALSE(saveNew(&one));
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1094, QStringLiteral("Nr. \"         1\"")).message());
    // The refused save left the form in its add mode, so the unsaved order is dropped here.
    f->EditCancel();

    QStringList byKey;
    TVexaBtrieve& mpth = file(dbMPTH);
    // Walking the file by the number key shows why the padding matters. As plain text 10 would
    // sort before 2, but with both padded to ten characters 2 comes first.
    mpth.SetKeyNumber(keys::MPTH::CodeOrderType);
    for (bool ok = mpth.FirstRecord(); ok; ok = mpth.NextRecord())
        byKey << static_cast<const mp_trans_header_record_type*>(mpth.Data())->Code.text().trimmed();
    EXPECT_EQ(byKey, (QStringList{"1", "2"}));
}

TEST_F(PaymentOrders, BrowsingShowsTheStoredAccountAndBankEditingTheCustomers)
{
    const int32_t order = add("         1", 20240601);
    {
        TVexaBtrieve& mpth = file(dbMPTH);
        ASSERT_TRUE(mpth.GetDirect(order));
        auto& mp = *static_cast<mp_trans_header_record_type*>(mpth.Data());
        // The stored account and bank are made to differ from the customer's own LT022 and SEB, so
        // the form's values reveal which source it used.
        mp.Payee._Account.setRaw("LT999");
        mp.Payee.BankCode.setRaw("HABA");
        mpth.UpdateRecord();
    }
    auto f = open();
    ASSERT_TRUE(f->ShowRecordAt(order));
    EXPECT_EQ(f->sPayeeBankAccount->text(), QStringLiteral("LT999"));
    EXPECT_EQ(f->sPayeeBankName->text(), QStringLiteral("Pirmasis bankas"));
    f->EditStart();
    // While editing, a new payee code brings in that customer's current account and bank,
    // replacing what the order had stored.
    f->elPayeeCode->setText(QStringLiteral("TIEK"));
    EXPECT_EQ(f->sPayeeBankAccount->text(), QStringLiteral("LT033"));
    EXPECT_EQ(f->sPayeeBankName->text(), QStringLiteral("Antrasis bankas"));
}

TEST_F(PaymentOrders, EuroSignBooksShowEuroStoreLitasAndSpellEuros)
{
    putCurrencies(QStringLiteral("€"), {QStringLiteral("USD")});
    const int32_t order = add("         3", 20240601);
    auto f = open();
    ASSERT_TRUE(f->ShowRecordAt(order));
    EXPECT_EQ(f->eCurrency->text(), QStringLiteral("€"));
    f->AddStart();
    EXPECT_EQ(f->eCurrency->text(), QStringLiteral("€"));
    f->elAmount->setText(QStringLiteral("12,345"));
    // The amount has three decimals, and the words expect 34 cents for 12,345, not 35.
    EXPECT_EQ(f->sWords->text(), QStringLiteral("Dvylika eurų 34 centai")) << "rounded to cents first";
    ASSERT_TRUE(saveOf(*f)) << qPrintable(texts());
    // The currency shown is the euro sign, but the record holds LT. Code that reads the stored
    // field must not expect the text on the screen.
    EXPECT_EQ(stored(f->ldDataRef).Payer.Currency.raw(), QByteArray("LT"));
}

TEST_F(PaymentOrders, NumberIsTestedOnlyWhenChangedAndOnlyWithinTheType)
{
    const int32_t five = add("         5", 20240601);
    add("         6", 20240602);
    add("         7", 20240603, "UAB1", 'R');
    auto f = open();
    ASSERT_TRUE(f->ShowRecordAt(five));
    f->EditStart();
    // Only the amount changes here. A duplicate test run regardless would find this very order
    // under number 5 and refuse the save.
    f->elAmount->setText(QStringLiteral("11,00"));
    ASSERT_TRUE(saveOf(*f)) << "unchanged number: " << qPrintable(texts());
    EXPECT_EQ(vxtest::fieldCopy(stored(five).Payer.Amount), units(11));

    f->EditStart();
    f->elNo->setText(QStringLiteral("         6"));
    // After the refusal the form stays in the same edit with Save disabled. The next number is
    // typed into that edit, without starting again.
    EXPECT_FALSE(saveOf(*f));
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1094, QStringLiteral("Nr. \"         6\"")).message());
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
    f->elNo->setText(QStringLiteral("         7"));  // a receipt order's number
    ASSERT_TRUE(saveOf(*f)) << qPrintable(texts());
    EXPECT_EQ(stored(f->ldDataRef).Code.raw(), QByteArray("         7"));
    // Both successful saves updated the existing order, so the count stays at the three orders
    // added at the start.
    EXPECT_EQ(file(dbMPTH).RecordCount(), 3);
}

TEST_F(PaymentOrders, PayeeMustBeACustomerOrEmpty)
{
    auto f = open();
    f->AddStart();
    f->elPayeeCode->setText(QStringLiteral("NERA"));
    // The unknown code is coloured as soon as it is set, before any save. The save then refuses it
    // with a message and writes nothing.
    EXPECT_EQ(f->elPayeeCode->palette().color(QPalette::Base), kDateErrorColor);
    EXPECT_FALSE(saveOf(*f));
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1052, QStringLiteral("Kliento"), QStringLiteral("NERA")).message());
    EXPECT_EQ(file(dbMPTH).RecordCount(), 0);
    // An order may have no payee at all. Clearing the code in the same edit lets the save through,
    // and the stored code is empty.
    f->elPayeeCode->setText(QString());
    ASSERT_TRUE(saveOf(*f)) << qPrintable(texts());
    EXPECT_TRUE(stored(f->ldDataRef).Payee.Code.isEmpty());
}

TEST_F(PaymentOrders, ARefusedSaveLeavesTheFocusOnTheRefusedField)
{
    auto f = open();
    f->show();
    f->AddStart();
    f->elPayeeCode->setText(QStringLiteral("NERA"));
    // The focus is moved to another field first, so finding it on the payee afterwards can only
    // come from the refused save.
    f->elAmount->setFocus();
    EXPECT_FALSE(saveOf(*f));
    EXPECT_EQ(f->focusWidget(), f->elPayeeCode);
    EXPECT_EQ(file(dbMPTH).RecordCount(), 0);
}

TEST_F(PaymentOrders, OpenDebtsFoldTheSettledLinesAndTakeTheWholeDebt)
{
    addSupplierDebts();
    auto f = open();
    f->resize(760, 560);
    // The window has to be shown, since isVisible() is false for a child of a hidden one.
    f->show();
    f->AddStart();
    f->elPayeeCode->setText(QStringLiteral("TIEK"));
    // Setting the payee already decides whether there is a debt to offer. The button in the amount
    // edit appears only when that edit gets the focus.
    EXPECT_TRUE(f->debtFlag);
    focusAmount(*f);
    EXPECT_TRUE(f->elAmount->LeftButton()->isVisible());
    f->mDescription->setPlainText(QStringLiteral("Apmokėjimas"));
    f->ShowPayeeDebts();
    // The missing account 9999 is reported, yet the list still opens. Its purchase, number 13,
    // appears with an empty amount.
    EXPECT_EQ(boxes.texts().join(u'|'), EVexadorException(1052, QStringLiteral("sąskaitos"), QStringLiteral("9999")).message());
    ASSERT_TRUE(f->DebtsListOpen());
    QStringList rows;
    for (int i = 0; i < f->lvDebts->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = f->lvDebts->topLevelItem(i);
        rows << item->text(0) + u'/' + item->text(1) + u'/' + item->text(2) + u'/' + item->text(3);
    }
    // The first purchase and the payment fold into one opening row, 100 - 130 = -30. The open
    // purchase of 50 then brings the total row to 20, which equals the card's balance. The line of
    // kind D has no row.
    EXPECT_EQ(rows, (QStringList{Money2Text(-units(30)) + QStringLiteral("/LIKUTIS//"),
                                 Money2Text(units(50)) + QStringLiteral("/SF 12/") + IntDate2Str(20240301) + QStringLiteral("/Prekės"),
                                 QStringLiteral("/SF 13/") + IntDate2Str(20240302) + QStringLiteral("/"),
                                 Money2Text(units(20)) + QStringLiteral("/SKOLA//")}))
        << qPrintable(rows.join(u'|'));
    EXPECT_EQ(f->lvDebts->currentItem(), f->lvDebts->topLevelItem(3)) << "the last row is selected";
    // While the list is open, the form's Save and Cancel buttons serve the list, and their
    // tooltips change to match.
    EXPECT_EQ(f->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
    EXPECT_EQ(f->Button(bbiCANCEL)->toolTip(), QStringLiteral("Grįžti"));
    f->Button(bbiSAVE)->click();
    EXPECT_FALSE(f->DebtsListOpen());
    EXPECT_EQ(f->ldMode, ldADD) << "taking a row saves nothing";
    EXPECT_EQ(f->elAmount->text(), Money2Text(units(20)));
    // The row's text is added after what the user had typed, separated by a space, instead of
    // replacing it.
    EXPECT_EQ(f->mDescription->toPlainText(), QStringLiteral("Apmokėjimas SKOLA"));
    EXPECT_NE(f->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));

    f->ShowPayeeDebts();
    ASSERT_TRUE(f->DebtsListOpen());
    f->Button(bbiCANCEL)->click();
    EXPECT_FALSE(f->DebtsListOpen());
    EXPECT_EQ(f->ldMode, ldADD) << "going back leaves the order in its edit";
}

TEST_F(PaymentOrders, PayeeWithoutAnOpenPayableDebtOffersNoDebts)
{
    // Each payee lacks a payable debt in its own way: UAB1 has a balance only on the receivable
    // account, TIEK's card on the payable account is at zero, and the last code is empty.
    docs.addCard('C', "2410", "UAB1", "", units(40));  // what the customer owes the company
    docs.addLine('C', "2410", "UAB1", 0, 20240105, units(40), 0);
    docs.addCard('C', "4430", "TIEK", "", 0);  // settled
    auto f = open();
    f->show();
    f->AddStart();
    for (const char* payee : {"UAB1", "TIEK", ""}) {
        SCOPED_TRACE(payee);
        f->elPayeeCode->setText(QString::fromLatin1(payee));
        EXPECT_FALSE(f->debtFlag);
        focusAmount(*f);
        EXPECT_FALSE(f->elAmount->LeftButton()->isVisible());
        // Called directly although its button is hidden, because the method itself must also
        // refuse to open an empty list.
        f->ShowPayeeDebts();
        EXPECT_FALSE(f->DebtsListOpen());
    }
}

TEST_F(PaymentOrders, PayeeButtonBrowsesTheOrdersOnlyWhileBrowsing)
{
    const int32_t one = add("         1", 20240601, "TIEK");
    add("         2", 20240602, "UAB1");
    add("         3", 20240603, "UAB1", 'R');
    auto f = open();
    f->resize(760, 560);
    f->show();
    ASSERT_TRUE(f->ShowRecordAt(one));
    f->elPayeeCode->RightButton()->trigger();
    ASSERT_TRUE(f->OrderListOpen());
    // The button opens the orders by the key that starts with the payee, and the second column is
    // headed accordingly.
    EXPECT_EQ(f->LookupMP->KeyNo(), keys::MPTH::PayeeCodeOrderType);
    EXPECT_EQ(f->LookupMP->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Gavėjas"));
    for (const lookup_record_type& row : f->LookupMP->RecList())
        EXPECT_EQ(stored(row.RecPos).OrderType, 'B');
    // Two of the three orders are listed, since the receipt order of UAB1 belongs to another type.
    EXPECT_EQ(f->LookupMP->RecList().size(), 2u);
    f->LookupMPCancelClick();
    EXPECT_FALSE(f->OrderListOpen());
    // Leaving the list by Cancel keeps the order that was on the form before.
    EXPECT_EQ(f->ldDataRef, one);

    f->EditStart();
    // The same button has another task during an edit: it looks up a customer for the payee field
    // instead of browsing orders.
    f->elPayeeCode->RightButton()->trigger();
    EXPECT_FALSE(f->OrderListOpen());
    EXPECT_TRUE(f->CustomerLookupOpen());
    f->LookupFromCustomerEnd();
}

TEST_F(PaymentOrders, DebtRegistrationFollowsTheDebtDisplayMode)
{
    docs.addCard('C', "4430", "TIEK", "", units(5));
    docs.addCard('C', "2410", "UAB1", "", units(5));
    const int32_t supplier = add("         1", 20240601, "TIEK");
    const int32_t customer = add("         2", 20240602, "UAB1");
    struct Case {
        uint8_t Mode;
        char AssetCards;
        int32_t Order;
        bool Offered;
    };
    // Mode 0 offers registration even for the customer with a receivable card, and mode 1 does not
    // offer it for the supplier. In mode 2 the supplier qualifies, while the customer does so only
    // when the invoice setting is T instead of N.
    for (const Case c : {Case{0, 'N', customer, true}, Case{1, 'N', supplier, false}, Case{2, 'N', supplier, true},
                         Case{2, 'N', customer, false}, Case{2, 'T', customer, true}}) {
        SCOPED_TRACE(testing::Message() << int(c.Mode) << c.AssetCards << c.Order);
        // Both settings are written before the form is opened, and each case opens its own form,
        // so no case works with the values of the previous one.
        changeSettings("DEFAULT CR MODE", [&](QByteArray& r) { r[18] = char(c.Mode); });
        changeSettings("DEFAULT INVOICE", [&](QByteArray& r) { r[63] = c.AssetCards; });
        auto f = open();
        ASSERT_TRUE(f->ShowRecordAt(c.Order));
        EXPECT_EQ(f->DebtRegistrationOffered(), c.Offered);
        f->EditStart();
        EXPECT_FALSE(f->DebtRegistrationOffered()) << "not while editing";
    }
}

TEST_F(PaymentOrders, ScreenOverThePaperForm)
{
    add("  MN-00012", 20240610);
    auto f = open();
    f->show();
    ASSERT_TRUE(f->FirstItem());
    // Pending layout and paint events are handled first, so the picture shows the finished form
    // with the order's data.
    QCoreApplication::processEvents();
    vxtest::saveShot(*f, QStringLiteral("TMpThForm"));
    EXPECT_EQ(f->sPayeeName->text(), QStringLiteral("Klientas UAB1"));
    // The debts button belongs to editing, so it must not appear over the amount while an order is
    // only being browsed.
    EXPECT_FALSE(f->elAmount->LeftButton()->isVisible());
}

}  // namespace
