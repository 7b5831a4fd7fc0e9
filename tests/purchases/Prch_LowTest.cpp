// The purchase dialog base offscreen: browsing in date order, a shown purchase that changes
// nothing, the stored totals, the kind outside the list, the dates and their rules with and
// without the caption setting, the parties, the buttons, the refresh messages, the close
// refused while a registration waits, and what an import may do without input.
#include "purchases/Prch_Low.h"

#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "ledger/CardRecords.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "shell/AccessGate.h"
#include "purchases/PrchForm.h"
#include "purchases/PurchaseFixture.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/mmDropDownPanel.h"
#include "support/QtPrint.h"

#include <QButtonGroup>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using vxtest::units;
using PurchaseForm = vxtest::PurchaseFixture;

// An absent button counts as disabled, because the null check comes first. A false result
// therefore does not tell a missing button from one that is switched off.
bool enabled(TLookupForm* f, TsbName b) { return f->Button(b) && f->Button(b)->isEnabled(); }

// sendEvent delivers before it returns and does not take ownership, so the message can live on the
// stack and callers can check the form on the very next line.
void send(QWidget* f, db_type aKind)
{
    TWindowMessage m(WM_DBCHANGED, aKind, 0);
    QCoreApplication::sendEvent(f, &m);
}

TEST_F(PurchaseForm, ActionOpensTheBrowsingDialog)
{
    const TDialogRegistration* r = RegisteredDialog(QStringLiteral("TPrchPrtForm"));
    ASSERT_NE(r, nullptr);
    customers.addPurchase({.Code = "SF-1", .Supplier = "TIEK", .Date = 20240301, .Status = 'G', .TransNo = 0});
    auto* f = open<TPrchPrtForm>();
    ASSERT_TRUE(f->FirstItem());
    EXPECT_EQ(f->cbNO->currentText(), QStringLiteral("SF-1"));
    // The dialog the action opens prints from its templates.
    for (TsbName b : {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF})
        EXPECT_TRUE(enabled(f, b)) << int(b);
    EXPECT_TRUE(enabled(f, bbiEDIT));
}

TEST_F(PurchaseForm, BrowsesInDateOrderAndShowsWithoutChanging)
{
    // The purchases are stored as B, A, C, so a browse in the order of adding would fail below. B
    // alone carries amounts and is the one examined in detail.
    customers.addPurchase({.Code = "B", .Supplier = "TIEK", .Date = 20240305, .Amount = units(12), .AmountPayed = units(2)});
    customers.addPurchase({.Code = "A", .Supplier = "TIEK", .Date = 20240301});
    customers.addPurchase({.Code = "C", .Supplier = "TIEK", .Date = 20240310});
    auto* f = open();
    ASSERT_TRUE(f->FirstItem());
    QStringList order{f->cbNO->currentText()};
    // NextItem has to return false after the last purchase; a browse that wrapped round to the
    // first would keep this loop running.
    while (f->NextItem())
        order << f->cbNO->currentText();
    EXPECT_EQ(order, (QStringList{"A", "B", "C"}));
    // The loop left the form at the end, so browsing restarts at A, and one step reaches B, dated
    // 5 March between the other two.
    ASSERT_TRUE(f->FirstItem());
    ASSERT_TRUE(f->NextItem());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Įsigijimo sąskaita B"));
    EXPECT_EQ(f->aeAmount->text(), Money2Text(units(12)));
    EXPECT_EQ(f->aePayed->text(), Money2Text(units(2)));
    EXPECT_EQ(f->sFrom[0]->text(), QStringLiteral("Klientas TIEK"));
    EXPECT_EQ(f->sFrom[1]->text(), QStringLiteral("123"));
    // The fixture gives the supplier's card bank B1 and account LT01, so the empty text shows that
    // browsing does not fill gaps in a purchase from the card. Adding does, as the import test
    // further down checks.
    EXPECT_EQ(f->sFrom[5]->text(), QString()) << "browsing shows the stored bank, which is none";
    // Filling the fields while browsing must not count as input, or each purchase looked at would
    // leave a change pending and the save button on.
    EXPECT_FALSE(f->ChangesPending);
    EXPECT_FALSE(enabled(f, bbiSAVE));
    EXPECT_EQ(f->ldMode, ldLOOKUP);
}

TEST_F(PurchaseForm, StoredTotalsAreShownAsStored)
{
    // The number of decimals is a global shared with the tests that run later, so it is kept here
    // and put back at the end.
    const uint8_t saved = PurchasePriceDecimals;
    PurchasePriceDecimals = 3;
    customers.addTaxCode("PVM21G", 'P', {"A0*21%"}, "PVM21");
    customers.addPurchaseLine({.PrchCode = "T1", .LineNo = 0, .Name = "Prekė", .Price = 10.25});
    customers.addPurchaseLine({.PrchCode = "T1", .LineNo = 1, .Price = 10.75, .TaxCode = "PVM21G", .Tax = units(5)});
    // The header stores an amount of 100 and a tax of 7, while its two lines add up to 21 with a
    // tax of 5. Because they disagree, a form that recalculated the header from the lines would
    // fail the checks below.
    const int32_t at = customers.addPurchase(
        {.Code = "T1", .Supplier = "TIEK", .Date = 20240301, .Amount = units(100), .TaxCode = "PVM21G", .Tax = units(7)});
    auto* f = open();
    show(f, at);
    EXPECT_EQ(f->aeSume->text(), Float2MoneyStr(3, 10.2 + 10.8));
    EXPECT_EQ(f->aeAmount->text(), Money2Text(units(100)));
    EXPECT_EQ(f->aeTaxAmount->text(), Money2Text(units(7)));
    // The due amount is 95: the stored 100 less the 5 of tax held by the second line, not the
    // header's 7.
    EXPECT_EQ(f->aePayDue->text(), Money2Text(units(100 - 5 - 0)));
    // Cells takes the column first and the row second, both counted from zero, so this is the
    // first line and the next check reads the second.
    EXPECT_EQ(f->sgLines->Cells(5, 0), Float2MoneyStr(3, 10.25));
    EXPECT_EQ(f->sgLines->Cells(6, 1), Float2MoneyStr(3, 10.75));
    EXPECT_EQ(f->sgLines->Cells(7, 1), QStringLiteral("PVM21G"));
    EXPECT_EQ(f->cbTax->currentText(), QStringLiteral("PVM21G"));
    EXPECT_FALSE(f->ChangesPending);
    PurchasePriceDecimals = saved;
}

TEST_F(PurchaseForm, KindOutsideTheListIsNoneWhileBrowsingAndPvmSfWhileAdding)
{
    // The letter 'z' belongs to none of the kind buttons. While browsing, no button is checked,
    // which QButtonGroup reports as -1, and the record is left as it was.
    const int32_t at = customers.addPurchase({.Code = "K1", .Supplier = "TIEK", .Date = 20240301, .InvType = 'z'});
    auto* f = open();
    show(f, at);
    EXPECT_EQ(f->rgInvType->checkedId(), -1);
    EXPECT_FALSE(f->ChangesPending);

    // CurPcHd returns a reference into the form, so the header is copied by value here, before
    // AddStart can replace what the reference shows.
    const purchase_header_record_type source = f->CurPcHd();
    f->AddStart();
    ASSERT_EQ(f->ldMode, ldADD);
    f->CurPcHd() = source;
    // Cleared so that the flag found set below can only come from SetData, which has to replace
    // the unknown kind while adding.
    f->ChangesPending = false;
    f->SetData();
    EXPECT_EQ(f->rgInvType->checkedId(), 0);
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_TRUE(enabled(f, bbiSAVE));
    EXPECT_EQ(f->ldMode, ldADD) << "the mode held in browse while showing comes back";
    f->ChangesPending = false;
    f->EditCancel();
}

TEST_F(PurchaseForm, ReceiptDateZeroShowsThePurchaseDate)
{
    // A receipt date of 0 means that none was stored, and the field then shows the purchase date,
    // 1 March. D2 has its own, 5 March, which must not be overwritten by that rule.
    const int32_t old = customers.addPurchase({.Code = "D1", .Date = 20240301, .RcptDate = 0});
    const int32_t both = customers.addPurchase({.Code = "D2", .Date = 20240301, .RcptDate = 20240305});
    auto* f = open();
    show(f, old);
    EXPECT_EQ(f->dtDate->Date(), QDate(2024, 3, 1));
    EXPECT_EQ(f->dtRcptDate->Date(), QDate(2024, 3, 1));
    show(f, both);
    EXPECT_EQ(f->dtRcptDate->Date(), QDate(2024, 3, 5));
}

// WithParamInterface adds only the parameter, since the fixture already brings the test base
// class. The bool is the caption setting.
class PurchaseDates : public vxtest::PurchaseFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(PurchaseDates, ReceiptDateRuleFollowsTheCaptionSetting)
{
    const bool setting = GetParam();
    changeSettings("DEFAULT PURCHASE", [setting](QByteArray& r) {
        // Byte 95 exists only in a record of at least 96 bytes. A shorter one is first extended
        // with zeros, and one already long enough keeps its length.
        if (r.size() <= 95)
            r.resize(96, '\0');
        r[95] = setting ? 'T' : 'F';
    });
    const int32_t at = customers.addPurchase({.Code = "D1", .Supplier = "TIEK", .Date = 20240610});
    auto* f = open();
    // With the setting on, the two captions change places: the first field becomes the receipt
    // date and the second the issue date. That is why the permitted order of the dates turns round
    // in the checks below. The setting is written before open(), so the new form starts with it.
    EXPECT_EQ(f->lDate->text(), setting ? QStringLiteral("Gavimo data") : QStringLiteral("Išrašymo data"));
    EXPECT_EQ(f->lRcptDate->text(), setting ? QStringLiteral("Išrašymo data") : QStringLiteral("Gavimo data"));
    show(f, at);
    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    f->ChangesPending = true;
    // Switched on by hand so that the state read after the date handler is the handler's own
    // doing. The same is repeated before each later date, because the previous one may have
    // switched it off.
    f->Button(bbiSAVE)->setEnabled(true);
    // Earlier than the first date: wrong without the setting, right with it.
    f->dtRcptDate->setDate(QDate(2024, 6, 5));
    f->dtRcptDateChange();
    // The first date is 10 June and the second 5 June. An issue date may precede receipt, so this
    // is right with the setting; without it the goods would be received before the invoice was
    // issued.
    EXPECT_EQ(f->dtRcptDate->Color() == kDateErrorColor, !setting);
    EXPECT_EQ(f->Button(bbiSAVE)->isEnabled(), setting);
    EXPECT_EQ(f->lRcptDate->palette().color(QPalette::WindowText) == QColor(Qt::red), !setting);
    f->Button(bbiSAVE)->setEnabled(true);
    // Now the second date, 12 June, lies after the first, and both expectations turn round.
    f->dtRcptDate->setDate(QDate(2024, 6, 12));
    f->dtRcptDateChange();
    EXPECT_EQ(f->dtRcptDate->Color() == kDateErrorColor, setting);
    EXPECT_EQ(f->Button(bbiSAVE)->isEnabled(), !setting);

    // A date outside the open periods is shaded and blocks the save; an open one moves the other.
    f->Button(bbiSAVE)->setEnabled(true);
    f->dtDate->setDate(QDate(2030, 1, 1));
    f->dtDateChange();
    EXPECT_EQ(f->dtDate->Color(), kDateErrorColor);
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
    // The second date stood at 12 June. An accepted first date carries it along to 1 July.
    f->dtDate->setDate(QDate(2024, 7, 1));
    f->dtDateChange();
    EXPECT_NE(f->dtDate->Color(), kDateErrorColor);
    EXPECT_EQ(f->dtRcptDate->Date(), QDate(2024, 7, 1));
    f->ChangesPending = false;
    f->EditCancel();
}

INSTANTIATE_TEST_SUITE_P(CaptionSetting, PurchaseDates, ::testing::Bool());

TEST_F(PurchaseForm, ButtonRules)
{
    // The last four columns are the expected buttons: journal, debt, person, and edit together
    // with delete. B1 and B2 differ only in the transaction number, 0 against 7, and only the
    // journal button changes with it. B5 is the one row that refuses edit and delete.
    const struct {
        const char* code;
        char status, mode;
        int32_t transNo;
        int64_t payed;
        int32_t oaLinkNo;
        bool gl, debt, person, edit;
    } cases[] = {
        {"B1", 'P', 'P', 0, 0, 0, false, false, false, true},
        {"B2", 'P', 'P', 7, 0, 0, true, false, false, true},
        {"B3", 'G', 'G', 0, 0, 0, true, true, false, true},
        {"B4", 'K', 'K', 0, units(1), 0, true, false, true, true},
        {"B5", 'A', 'U', 0, 0, 3, true, true, true, false},
        {"B6", 'N', 'N', 0, 0, 0, true, true, false, true},
    };
    // Positions are collected in the order of the table, so at[i] belongs to cases[i].
    std::vector<int32_t> at;
    for (const auto& c : cases)
        at.push_back(customers.addPurchase({.Code = c.code, .Date = 20240301, .Status = c.status, .Mode = c.mode,
                                            .TransNo = c.transNo, .oaLinkNo = c.oaLinkNo, .AmountPayed = c.payed}));
    auto* f = open();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].code);
        show(f, at[i]);
        EXPECT_EQ(enabled(f, bbiREG_GL), cases[i].gl);
        EXPECT_EQ(enabled(f, bbiDR_CR), cases[i].debt);
        EXPECT_EQ(enabled(f, bbiON_ACC), cases[i].person);
        EXPECT_EQ(enabled(f, bbiEDIT), cases[i].edit);
        EXPECT_EQ(enabled(f, bbiDELETE), cases[i].edit);
        EXPECT_TRUE(enabled(f, bbiCOPY));
        EXPECT_TRUE(enabled(f, bbiEXCEL));
        EXPECT_TRUE(enabled(f, bbiPDF));
    }
    // A refused general ledger keeps the journal button off.
    const uint8_t saved = DbAccessState[dbpwGENERAL_LEDGER];
    DbAccessState[dbpwGENERAL_LEDGER] = 1;
    // B2 had its journal button on in the loop above, so the changed access state alone accounts
    // for the difference. The purchase is shown again to have its buttons worked out anew.
    show(f, at[1]);
    EXPECT_FALSE(enabled(f, bbiREG_GL));
    DbAccessState[dbpwGENERAL_LEDGER] = saved;
    // While editing none of them.
    f->EditStart();
    for (TsbName b : {bbiREG_GL, bbiDR_CR, bbiON_ACC, bbiEXCEL, bbiPDF})
        EXPECT_FALSE(enabled(f, b)) << int(b);
    f->EditCancel();
}

TEST_F(PurchaseForm, RefreshMessagesOfCustomersTaxCodesAndSettings)
{
    customers.addTaxCode("PVM", 'P', {"A0*21%"});
    customers.addTaxCode("NEL", 's', {"A0"});  // another mode: not listed
    customers.addPurchaseLine({.PrchCode = "R1", .LineNo = 0, .Quantity = 1, .Price = 100});
    // The purchase refers to the tax code NAUJAS before that code exists. The field is shaded
    // until the code is added and announced further down.
    const int32_t at = customers.addPurchase({.Code = "R1", .Supplier = "TIEK", .Date = 20240301, .TaxCode = "NAUJAS"});
    auto* f = open();
    show(f, at);
    QStringList items;
    for (int i = 0; i < f->cbTax->count(); ++i)
        items << f->cbTax->itemText(i);
    EXPECT_EQ(items, (QStringList{QString(), "PVM"}));
    EXPECT_EQ(f->cbTax->palette().color(QPalette::Base), QColor(0xFA, 0xE0, 0xE0)) << "a stored code not listed";

    // Another dialog renamed the supplier.
    ASSERT_TRUE(vx::findByCode(file(dbCUST), keys::CUST::Code, "TIEK"));
    // The lookup made TIEK the current record and Data() points at its buffer, so the name is
    // changed in place and UpdateRecord then stores it. Moving within the file between these steps
    // would change another record.
    static_cast<customer_record_type*>(file(dbCUST).Data())->Name.setText(QStringLiteral("Naujas vardas"));
    file(dbCUST).UpdateRecord();
    send(f, dbCUST);
    EXPECT_EQ(f->sFrom[0]->text(), QStringLiteral("Naujas vardas"));

    // Mode 'T' is listed as well as 'P', unlike the 's' code added at the start. The message is
    // sent after the code is stored, since the form can only find what is already in the file.
    customers.addTaxCode("NAUJAS", 'T', {"A0*21/121"});
    send(f, dbWDED);
    EXPECT_NE(f->cbTax->findText(QStringLiteral("NAUJAS")), -1);
    EXPECT_NE(f->cbItemTax->findText(QStringLiteral("NAUJAS")), -1);

    // New price decimals in the settings: the purchase is shown again with them.
    const uint8_t saved = PurchasePriceDecimals;
    PurchasePriceDecimals = 4;
    send(f, dbGNRL);
    EXPECT_EQ(f->sgLines->Cells(5, 0), Float2MoneyStr(4, 100));
    EXPECT_FALSE(f->ChangesPending);
    PurchasePriceDecimals = saved;
}

TEST_F(PurchaseForm, CloseIsRefusedWhileARegistrationWaits)
{
    auto* f = open();
    f->show();
    QWidget journal;
    // A non-null glForm is what holds the dialog open. It is cleared before dcForm is set, so each
    // of the two refusals has a single cause.
    f->glForm = &journal;
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    f->glForm = nullptr;
    QWidget card;
    f->dcForm = &card;
    EXPECT_FALSE(f->close());
    f->dcForm = nullptr;
    // Without this attribute an accepted close only hides the form, and the fixture remains the
    // one that deletes it.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(f->close());
}

TEST_F(PurchaseForm, AnImportFillsTheDialogWithoutInput)
{
    auto* f = open();
    f->AddStart();
    ASSERT_EQ(f->ldMode, ldADD);
    // The reference goes straight into the form's current header. An import fills the record and
    // then calls SetData to show it, with no field being typed into.
    purchase_header_record_type& h = f->CurPcHd();
    h.PrchCode.setRaw("WEB-7");
    h.Date = 20240612;
    h.InvType = 'P';
    f->SetData();
    EXPECT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(f->sgLines->Cells(0, 0), QString()) << "a new number has no stored lines";
    purchase_detail_record_type l{};
    l.ItemName.setText(QStringLiteral("Kava"));
    l.Quantity = 3;
    l.PrchPrice = 250;
    // The list takes ownership of the line, and a false result means it was accepted. SetDataLines
    // must follow, as that is what brings the list into the grid.
    ASSERT_FALSE(f->lnList->Insert(std::make_unique<purchase_detail_class_type>(l)));
    f->SetDataLines();
    EXPECT_EQ(f->sgLines->Cells(2, 0), QStringLiteral("Kava"));
    EXPECT_EQ(f->sgLines->Cells(4, 0), QStringLiteral("3"));
    f->elFromCode->setText(QStringLiteral("TIEK"));
    f->elSoldToCode->setText(QStringLiteral("SAVAS"));
    f->eCustomerCodeChange();
    f->ePayeeCodeChange();
    EXPECT_EQ(f->sFrom[4]->text(), QStringLiteral("LT01")) << "adding takes the card's bank account";
    EXPECT_EQ(f->sFrom[5]->text(), QStringLiteral("Bankas"));
    // 14 is the terms code of SAVAS, the buyer's card; the supplier TIEK has 30.
    EXPECT_EQ(f->niDueDays->value(), 14);
    EXPECT_EQ(f->ldMode, ldADD);
    f->ChangesPending = false;
    f->EditCancel();
}

TEST_F(PurchaseForm, UnknownSupplierIsShadedAndBlocksSave)
{
    auto* f = open();
    f->AddStart();
    f->Button(bbiSAVE)->setEnabled(true);
    // No handler is called here, unlike in the import test: changing the text must be enough to
    // shade the field and switch off the save button enabled above.
    f->elFromCode->setText(QStringLiteral("NIEKAS"));
    EXPECT_EQ(f->elFromCode->palette().color(QPalette::Base), QColor(0xFA, 0xE0, 0xE0));
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
    EXPECT_EQ(f->sFrom[0]->text(), QString());
    f->ChangesPending = false;
    f->EditCancel();
}

TEST_F(PurchaseForm, StoredPurchaseOfMoreLinesThanRowsShowsThemAll)
{
    for (uint16_t i = 0; i < 300; ++i)
        customers.addPurchaseLine({.PrchCode = "L1", .LineNo = i, .Name = "Eilutė", .Price = 1});
    const int32_t at = customers.addPurchase({.Code = "L1", .Date = 20240301});
    auto* f = open();
    show(f, at);
    EXPECT_EQ(f->lnList->Count(), 300);
    // The grid may hold spare rows beyond the stored lines, so only the lower bound is checked.
    // Lines count from 0, which puts the last of the 300 in row 299.
    EXPECT_GE(f->sgLines->rowCount(), 300);
    EXPECT_EQ(f->sgLines->Cells(2, 299), QStringLiteral("Eilutė"));
}

TEST_F(PurchaseForm, RefusedDocumentsPasswordClosesTheDialog)
{
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwDOCUMENTS, QStringLiteral("DOK"));
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
    // An empty optional is the answer of a user who cancels the prompt.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    QPointer<TPrchFormLow> f = new vxtest::TestPurchaseForm(&main_);
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are not carried out by the plain call above when no event loop is
    // running, so they are asked for by type. The QPointer then turns null by itself once the form
    // is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull()) << "closed and freed, its files never opened";
    EXPECT_TRUE(boxes.texts().contains(EVexadorException(1025).message())) << qPrintable(boxes.texts().join(u'|'));
    // The prompt and the access state are global, so both are reset for the tests that follow.
    vx::setPasswordPrompt({});
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
}

}  // namespace
