// The person card offscreen, driven by keys and clicks: a new person typed on every page,
// saved, closed and found again; the checks of a save with the control refused focused on its
// page and the page shown before back; a code changed to its own capitals or to another
// person's; a changed code moved by delete and insert (a failing write leaves the old
// record); the pay preview in the card (an unknown code tints and stops Save until
// corrected, the applied tax-free amount stored); the card opened from a sheet by its tag.
#include "payroll/Pers_Dlg.h"

#include "data/Bank_Dat.h"
#include "data/Data_Utl.h"
#include "data/Money.h"
#include "data/TaxMode.h"
#include "ledger/LedgerRun.h"
#include "payroll/PersonLink.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/NumInput.h"
#include "shell/PlatformFloat.h"
#include "shell/mmDropDownPanel.h"
#include "support/CloseWindows.h"
#include "support/LookupText.h"
#include "support/CodeMoveLoop.h"
#include "support/PayrollFiles.h"
#include "support/Screenshots.h"
#include "support/WhenWaiting.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <array>

namespace {

using vxtest::units;

// Cards are opened as children of main_ and driven through their own widgets: type() sends keys,
// clickSave() presses Save, and the message boxes are read from the inherited boxes, which also
// takes queued answers. What a save did is then checked in the files, not just in the card.
class PersonCard : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        // A group account and a detail account below it. The card refuses the first as an expense
        // account and takes the second, which the save checks and the chart pick rely on.
        addAccount({"60", '1', "", 'm', 'd', "Sąnaudos"});
        addAccount({"6000", '2', "60", 'D', 'd', "Darbo užmokestis"});
        payroll.addStandardPayroll();
        bank_record_type b{};
        b.Code.setRaw("HABA");
        b.Name.setText(QStringLiteral("Pirmasis bankas"));
        insert(dbBANK, b);
        // Emptied last, so that lastBox() reads messages of the test and none from the
        // preparation.
        boxes.clear();
    }
    void TearDown() override
    {
        // Cards and sheets are closed while main_, the payroll and the base's files still exist.
        vxtest::closeWindows([this](QWidget& w) { return w.parentWidget() == &main_; });
    }

    TPersonForm* open()
    {
        auto* f = new TPersonForm(&main_);
        // Delivers the posted WM_AFTERCREATE at once, before the card is shown, instead of leaving
        // it to a later turn of the event loop.
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        f->show();
        return f;
    }
    // Gives 0 when no person has the code, which the tests use as the sign of a record that is
    // gone. The search uses the full width of the key, so the code starts out zeroed.
    int32_t positionOf(const char* aCode)
    {
        person_code_type code{};
        code.setRaw(aCode);
        return vx::findEqual(file(dbPERS), keys::PERS::PersonCode, code.Chars, sizeof code.Chars) ? file(dbPERS).Position()
                                                                                                   : 0;
    }
    TPersonForm* openOn(const char* aCode)
    {
        TPersonForm* f = open();
        // EXPECT rather than ASSERT: googletest's ASSERT macros need a function that returns void,
        // and this one returns the card.
        EXPECT_TRUE(f->ShowRecordAt(positionOf(aCode)));
        return f;
    }
    static void type(QWidget* aEdit, const QString& aText)
    {
        aEdit->setFocus();
        // A line edit is emptied first, so the text replaces the old one, and an empty text simply
        // clears the edit. Other widgets, such as the address, are typed into as they stand.
        if (auto* e = qobject_cast<QLineEdit*>(aEdit); e && !e->text().isEmpty()) {
            e->selectAll();
            QTest::keyClick(aEdit, Qt::Key_Backspace);
        }
        // Each character goes as the text of a key event, so Lithuanian letters, which have no
        // plain key code, arrive too. A line break becomes the Return key.
        for (const QChar c : aText) {
            if (c == u'\n')
                QTest::keyClick(aEdit, Qt::Key_Return);
            else
                QTest::sendKeyEvent(QTest::Click, aEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // The user's way to a field on another page: its tab first.
    static void typeOnPage(TPersonForm& f, int aPage, QWidget* aEdit, const QString& aText)
    {
        f.PageControl1->setCurrentIndex(aPage);
        type(aEdit, aText);
    }
    static QStringList headerOf(const TLookupListView* aList)
    {
        QStringList head;
        for (int c = 0; c < aList->model()->columnCount(); ++c)
            head << aList->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return head;
    }
    static QStringList column(const TLookupListView* aList, int aColumn) { return vxtest::lookupColumn(aList, aColumn); }
    static void clickSave(TPersonForm& f) { QTest::mouseClick(f.Button(bbiSAVE), Qt::LeftButton); }
    // Empty when no box has appeared, so comparing it with an expected message fails without
    // reading past an empty list.
    QString lastBox() const { return boxes.texts().isEmpty() ? QString() : boxes.texts().last(); }

    vxtest::PayrollFiles payroll{*this};
    // Declared after payroll and so destroyed before it, together with any card still its child.
    QWidget main_;
};

TEST_F(PersonCard, IsRegisteredForItsAction) { EXPECT_NE(RegisteredDialog(QStringLiteral("TPersonForm")), nullptr); }

TEST_F(PersonCard, PagesInTheirOrder)
{
    auto* f = open();
    const QStringList pages{QStringLiteral("Papildomi duomenys"), QStringLiteral("Atlyginimas"),
                            QStringLiteral("Vykdomieji"), QStringLiteral("Įsakymai")};
    // ASSERT, because the loop below reads the text of four tabs.
    ASSERT_EQ(f->PageControl1->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f->PageControl1->tabText(i), pages[i]);
    EXPECT_EQ(f->PageControl1->currentIndex(), 0);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Darbuotojo kortelė"));
    EXPECT_GE(f->minimumWidth(), 700);
}

// The edits' limits and the codes typed in capitals.
TEST_F(PersonCard, ControlsKeepTheirLimits)
{
    auto* f = open();
    const struct {
        // The table holds plain QLineEdit pointers, so edits of different classes share one check
        // of their limit.
        QLineEdit* edit;
        int length;
    } limits[] = {
        {f->elCode, 11},           {f->elPersonName, 53},     {f->elDepartment, 10},    {f->elPost, 10},
        {f->elCtrlAcct, 10},       {f->ePersonID, 11},        {f->eSocialID, 10},       {f->eNotes, 65},
        {f->eEducation, 10},       {f->eSpeciality, 10},      {f->elWageCode[7], 10},   {f->eWageCoeff[7], 12},
        {f->eAdvance, 12},         {f->elAlimony, 10},        {f->eAlimonyReceiver, 53}, {f->elAlimonyBank, 10},
        {f->eAlimonyBankAccount, 20}, {f->eHolidayNotes, 65},
    };
    for (const auto& l : limits)
        EXPECT_EQ(l.edit->maxLength(), l.length) << qPrintable(l.edit->objectName());
    f->ClickNavButton(bbiADD);
    // The casts give the list one element type; from differing pointer types the loop could not
    // deduce it.
    for (QLineEdit* e : {static_cast<QLineEdit*>(f->elCode), static_cast<QLineEdit*>(f->elDepartment),
                         static_cast<QLineEdit*>(f->elWageCode[0]), static_cast<QLineEdit*>(f->elAlimony)}) {
        e->clear();
        // The digit stays as typed and the letters become capitals: ab1 gives AB1.
        QTest::keyClicks(e, QStringLiteral("ab1"));
        EXPECT_EQ(e->text(), QStringLiteral("AB1")) << qPrintable(e->objectName());
    }
}

// What a person types on every page is there after a save, a close and a new opening.
TEST_F(PersonCard, NewPersonTypedSavedClosedAndFoundAgain)
{
    auto* f = open();
    f->ClickNavButton(bbiADD);
    ASSERT_EQ(f->ldMode, ldADD);
    type(f->elCode, QStringLiteral("p9"));
    EXPECT_EQ(f->elCode->text(), QStringLiteral("P9"));
    // The two blanks at the end are typed on purpose: the stored name is compared without them
    // further down.
    type(f->elPersonName, QStringLiteral("Rūta Rūtaitė  "));
    type(f->elDepartment, QStringLiteral("adm"));
    type(f->elPost, QStringLiteral("buh"));
    type(f->elCtrlAcct, QStringLiteral("6000"));
    // Buttons are clicked by their id in the group. Id 1 is stored as 'M' in Sex and id 3 below as
    // 'a' in MStatus; the reopened card must turn 'a' back into 3.
    f->rgSex->button(1)->click();
    f->rgMStatus->button(3)->click();
    type(f->ePersonID, QStringLiteral("48001010000"));
    type(f->eSocialID, QStringLiteral("AB123456"));
    type(f->eNotes, QStringLiteral("Vyr. buhalterė"));
    f->PageControl1->setCurrentIndex(TPersonForm::pgAdditional);
    // The Return between the two words starts a second address line, read back below as
    // Address[1].
    type(f->mAddress, QStringLiteral("Gatvė 1\nVilnius"));
    f->mePhone->setFocus();
    // The phone edit shows its digits in a pattern, so typing starts from the first position:
    // 3705123456 later shows as (370)512-3456.
    f->mePhone->setCursorPosition(0);
    QTest::keyClicks(f->mePhone, QStringLiteral("3705123456"));
    f->dtBirthDate->setDate(QDate(1980, 1, 1));
    type(f->eEducation, QStringLiteral("Aukštasis"));
    typeOnPage(*f, TPersonForm::pgPay, f->elWageCode[0], QStringLiteral("alg"));
    type(f->eWageCoeff[0], QStringLiteral("10,0%"));
    type(f->elWageCode[1], QStringLiteral("KOMP"));
    type(f->aePNPD, QStringLiteral("594,83"));
    // The days take the platform's decimal separator, while the amounts and percentages around
    // them are typed with a comma.
    type(f->niDaysWorked, QStringLiteral("21") + vx::decimalSeparator() + QStringLiteral("5"));
    type(f->eAdvance, QStringLiteral("30,0%"));
    // KOMP adds 100, as it does for P1 in the tests below, which leaves 1100 for ALG: 1000 raised
    // by the 10,0% typed beside it.
    EXPECT_EQ(f->asSume->text(), Money2Text(money(1200)));
    // The amount comes from the preview, so its text is kept and later compared with the record
    // and the reopened card. It must not be empty, or those comparisons could match two blanks.
    const QString applied = f->asMin->text();
    EXPECT_FALSE(applied.isEmpty());
    typeOnPage(*f, TPersonForm::pgAlimony, f->eAlimonyReceiver, QStringLiteral("Jonas Jonaitis"));
    type(f->elAlimonyBank, QStringLiteral("HABA"));
    // The name beside the bank code is looked up while typing, before any save.
    EXPECT_EQ(f->sAlimonyBankName->text(), QStringLiteral("Pirmasis bankas"));
    type(f->eAlimonyBankAccount, QStringLiteral("LT121000011101001000"));
    f->PageControl1->setCurrentIndex(TPersonForm::pgOrders);
    f->dtStartDate->setDate(QDate(2024, 2, 1));
    type(f->eHolidayNotes, QStringLiteral("Vasarą"));
    f->PageControl1->setCurrentIndex(TPersonForm::pgPay);
    f->aePNPD->setFocus();
    // Ctrl+Return in a field saves the card, without the Save button. If the save is refused, the
    // boxes' texts printed with the next check tell why.
    QTest::keyClick(f->aePNPD, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    f->close();
    // Events left by the closing are handled before the file is read.
    QCoreApplication::processEvents();

    // From here the record itself is checked, so a value that merely stayed in the widgets cannot
    // pass.
    const person_record_type p = payroll.person("P9");
    EXPECT_EQ(p.Name.text(), QStringLiteral("Rūta Rūtaitė"));
    EXPECT_EQ(p.Dept.raw(), QByteArray("ADM"));
    EXPECT_EQ(p.Post.raw(), QByteArray("BUH"));
    EXPECT_EQ(p.ControlAcct.raw(), QByteArray("6000"));
    EXPECT_EQ(p.Sex, 'M');
    EXPECT_EQ(p.MStatus, 'a');
    EXPECT_EQ(p.PersonID.raw(), QByteArray("48001010000"));
    const address_record_type location = p.Location;
    EXPECT_EQ(location.Address[1].text(), QStringLiteral("Vilnius"));
    EXPECT_EQ(vx::phoneChars(location.Phone.raw()), QStringLiteral("3705123456"));
    // Dates are stored as year, month and day in one number: 1 January 1980 is 19800101. The end
    // date was never set and is stored as 18991230, which the reopened card must show as no date.
    EXPECT_EQ(p.BirthDate, 19800101);
    EXPECT_EQ(p.EndDate, 18991230) << "an empty date";
    EXPECT_EQ(p.StartDate, 20240201);
    const person_wage_record_type w0 = p.Wages[0];
    EXPECT_EQ(w0.Code.raw(), QByteArray("ALG"));
    EXPECT_EQ(ExtraPayment2String(w0.Extra), QStringLiteral("10,0%"));
    EXPECT_EQ(p.PNPD, money(594.83));
    EXPECT_EQ(Money2Text(p.PrivSume), applied);
    // 21,5 typed with the platform's separator; the half is exact in a float.
    EXPECT_FLOAT_EQ(p.DaysWorked, 21.5f);
    EXPECT_EQ(ExtraPayment2String(p.Advance), QStringLiteral("30,0%"));
    const wage_alimony_record_type alimony = p.Alimony;
    EXPECT_EQ(alimony.BankCode.raw(), QByteArray("HABA"));
    EXPECT_EQ(alimony.Receiver.text(), QStringLiteral("Jonas Jonaitis"));

    // A second card reads the person back from the file, which checks the way from record to
    // widgets after the way from widgets to record.
    auto* g = openOn("P9");
    EXPECT_EQ(g->elPersonName->text(), QStringLiteral("Rūta Rūtaitė"));
    EXPECT_EQ(g->mePhone->displayText(), QStringLiteral("(370)512-3456"));
    EXPECT_EQ(g->elWageCode[1]->text(), QStringLiteral("KOMP"));
    EXPECT_EQ(g->eWageCoeff[0]->text(), QStringLiteral("10,0%"));
    EXPECT_EQ(g->asSume->text(), Money2Text(money(1200)));
    EXPECT_EQ(g->asMin->text(), applied);
    EXPECT_EQ(g->dtStartDate->Date(), QDate(2024, 2, 1));
    EXPECT_TRUE(g->dtEndDate->Date().isNull());
    EXPECT_EQ(g->sAlimonyBankName->text(), QStringLiteral("Pirmasis bankas"));
    EXPECT_EQ(g->rgMStatus->checkedId(), 3);
}

// The "Atlyginimas" page of a person with a computed preview, for a person to look at.
TEST_F(PersonCard, ScreenOfThePayPage)
{
    // Stored with the applied amount the preview finds: the income tax starts above PNPD and
    // MIN, 644,83 (the social taxes start at 0).
    payroll.addPerson({"P5", "Aldona Aldonaitė", {{"ALG", "500"}, {"V1"}, {"KOMP", "x2"}}, units(50),
                       money(594.83), "ALIM", "6000", "ADM", 21, money(644.83)});
    auto* f = openOn("P5");
    f->PageControl1->setCurrentIndex(TPersonForm::pgPay);
    QCoreApplication::processEvents();
    // 594,83 of PNPD and 50 of MIN make 644,83, the amount stored with the person.
    EXPECT_EQ(f->asMin->text(), Money2Text(money(644.83)));
    // The preview finds this amount by a search, so it is compared within 25 of the stored integer
    // units and not exactly.
    EXPECT_LE(std::abs(f->AppliedTaxFree() - money(644.83)), 25) << "within the search's tolerance";
    EXPECT_FALSE(f->asPay->text().isEmpty());
    EXPECT_FALSE(f->sDeduCode[3]->text().isEmpty());
    // The amount row says what it takes: an amount, a percentage or a factor.
    QStringList labels;
    // Labels are collected from the whole card, wherever they sit, so the old wording must be
    // absent from other pages as well.
    for (const QLabel* l : f->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Suma, % ar x koeficientas")));
    EXPECT_FALSE(labels.contains(QStringLiteral("xKoeficientas")));
    EXPECT_TRUE(f->eWageCoeff[0]->toolTip().contains(QStringLiteral("(x1,5)")));
    vxtest::saveShot(*f, QStringLiteral("PersonPayPage"));
}

// Each refusal with its message word for word, the control refused focused, the page the
// user was on shown again, nothing stored, the card still editing.
TEST_F(PersonCard, SaveRefusalsFocusTheirControl)
{
    auto* f = openOn("P1");
    f->ClickNavButton(bbiEDIT);
    ASSERT_EQ(f->ldMode, ldEDIT);
    f->PageControl1->setCurrentIndex(TPersonForm::pgPay);
    // A copy of all person records; after each refusal the file must still equal it.
    const std::vector<QByteArray> before = records(dbPERS);
    // page is the page holding the edit, -1 for an edit outside the pages, which needs no tab
    // turned first.
    struct Case {
        const char* name;
        int page;
        QWidget* edit;
        QString text;
        QString message;
    };
    const Case cases[] = {
        {"empty code", -1, f->elCode, QString(), QStringLiteral("<Kodas> laukas turi būti užpildytas.")},
        {"another person's code", -1, f->elCode, QStringLiteral("P2"), QStringLiteral("Kodas \"P2\"  kartojasi.")},
        {"unknown account", -1, f->elCtrlAcct, QStringLiteral("7777"), QStringLiteral("sąskaitos 7777 nėra duomenų bazėje.")},
        {"group account", -1, f->elCtrlAcct, QStringLiteral("60"), QStringLiteral("Sąskaita \"60\" ne Detalinė.")},
        {"unknown bank on the third page", TPersonForm::pgAlimony, f->elAlimonyBank, QStringLiteral("NERA"),
         QStringLiteral("Banko NERA nėra duomenų bazėje.")},
        {"advance that does not read", TPersonForm::pgPay, f->eAdvance, QStringLiteral("x1x"),
         QStringLiteral("Neteisingas formatas x1x.")},
    };
    // Puts a valid value back, so that the next case has one error alone and its message cannot
    // come from the case before. The code and the account get real values; the bank and the
    // advance may be empty.
    const auto fix = [&](const Case& c) {
        if (c.edit == f->elCode)
            type(f->elCode, QStringLiteral("P1"));
        else if (c.edit == f->elCtrlAcct)
            type(f->elCtrlAcct, QStringLiteral("6000"));
        else
            type(c.edit, QString());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.page >= 0)
            typeOnPage(*f, c.page, c.edit, c.text);
        else
            type(c.edit, c.text);
        // Back to the pay page before saving. For the bank, whose edit is on another page, the
        // refusal has to reach that edit for the focus and still end on the page shown before.
        f->PageControl1->setCurrentIndex(TPersonForm::pgPay);
        // Save is open for these errors: they are found by the save itself, unlike an unknown wage
        // code, which disables the button.
        ASSERT_TRUE(f->Button(bbiSAVE)->isEnabled());
        clickSave(*f);
        EXPECT_EQ(lastBox(), c.message);
        // The form's own focusWidget() is asked because it does not depend on the window being
        // active, which an offscreen window need not be.
        EXPECT_EQ(f->focusWidget(), c.edit);
        EXPECT_EQ(f->PageControl1->currentIndex(), int(TPersonForm::pgPay));
        EXPECT_EQ(f->ldMode, ldEDIT);
        EXPECT_EQ(records(dbPERS), before);
        fix(c);
    }
    // After the last correction the same card saves, so the refusals left nothing behind that
    // blocks it.
    clickSave(*f);
    EXPECT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
}

// A person stored with a code in small letters is saved under the capitals the card types:
// the same person, no duplicate, one record.
TEST_F(PersonCard, CodeInItsOwnCapitalsIsNoDuplicate)
{
    payroll.addPerson({"p7", "Mažoji Raidė", {{"ALG"}}});
    // Counted after p7 is added, so a save that left both p7 and P7 would show one record more.
    const int count = file(dbPERS).RecordCount();
    auto* f = openOn("p7");
    EXPECT_EQ(f->elCode->text(), QStringLiteral("p7"));
    f->ClickNavButton(bbiEDIT);
    // Typing the same letters turns them into P7. The code now differs from the stored one in its
    // bytes, yet the check for duplicates must see the card's own person in it.
    type(f->elCode, QStringLiteral("p7"));
    EXPECT_EQ(f->elCode->text(), QStringLiteral("P7"));
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(file(dbPERS).RecordCount(), count);
    EXPECT_EQ(payroll.person("P7").PersonCode.raw(), QByteArray("P7"));
}

TEST_F(PersonCard, ChangedCodeMovesThePersonAllOrNothing)
{
    auto* f = openOn("P2");
    // A move deletes one record and inserts one, so the count must be the same after it.
    const int count = file(dbPERS).RecordCount();
    // The loop gets the card, the file, a way to type a code and a check to run after a completed
    // move.
    vxtest::codeMoveFaultLoop(
        *this,
        {*f, dbPERS, [&](const QString& aCode) { type(f->elCode, aCode); },
         [&](const QString& aOld, const QString& aNew) {
             // The old code must be gone and the new one must hold the whole person; name and
             // privileges stand for the fields not typed here.
             EXPECT_EQ(positionOf(aOld.toLatin1().constData()), 0);
             const person_record_type moved = payroll.person(aNew.toLatin1().constData());
             EXPECT_EQ(moved.Name.text(), QStringLiteral("Ona Onaitė"));
             EXPECT_EQ(moved.Privileges, units(100));
             EXPECT_EQ(file(dbPERS).RecordCount(), count);
         }},
        QStringLiteral("P2"));
    EXPECT_EQ(f->elCode->text(), QStringLiteral("P23"));
}

// An unknown wage code tints its edit, empties the totals and stops Save; correcting it
// computes again and Save comes back.
TEST_F(PersonCard, UnknownWageCodeStopsSaveUntilCorrected)
{
    auto* f = openOn("P1");
    // The total before the mistake, 1234,56, is the base for the corrected one below.
    EXPECT_EQ(f->asSume->text(), Money2Text(money(1234.56)));
    f->ClickNavButton(bbiEDIT);
    f->PageControl1->setCurrentIndex(TPersonForm::pgPay);
    type(f->elWageCode[1], QStringLiteral("NERA"));
    // The tint points at the wrong code alone; the valid code in the row above stays plain.
    EXPECT_TRUE(TPersonForm::Tinted(f->elWageCode[1]));
    EXPECT_FALSE(TPersonForm::Tinted(f->elWageCode[0]));
    // The totals are emptied as well as tinted, so no figure from the last good computing remains
    // beside a code that cannot be computed.
    for (QLineEdit* total : {static_cast<QLineEdit*>(f->asSume), static_cast<QLineEdit*>(f->asMin),
                             static_cast<QLineEdit*>(f->asDeduSume), static_cast<QLineEdit*>(f->asPay)}) {
        EXPECT_TRUE(total->text().isEmpty()) << qPrintable(total->objectName());
        EXPECT_TRUE(TPersonForm::Tinted(total)) << qPrintable(total->objectName());
    }
    EXPECT_TRUE(f->sDeduCode[0]->text().isEmpty());
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
    // The correction alone brings the preview back: KOMP adds 100 to 1234,56, giving 1334,56, and
    // Save is enabled again.
    type(f->elWageCode[1], QStringLiteral("KOMP"));
    EXPECT_FALSE(TPersonForm::Tinted(f->elWageCode[1]));
    EXPECT_FALSE(TPersonForm::Tinted(f->asSume));
    EXPECT_EQ(f->asSume->text(), Money2Text(money(1334.56)));
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    const person_wage_record_type w1 = payroll.person("P1").Wages[1];
    EXPECT_EQ(w1.Code.raw(), QByteArray("KOMP"));
}

// The stored PrivSume shows while browsing; editing offers the amount the preview found, and a
// save stores it.
TEST_F(PersonCard, AppliedTaxFreeAmountIsStoredFromThePreview)
{
    // The stored amount, 1, is deliberately far from the 300 the preview finds, so the two cannot
    // be confused in the checks.
    payroll.addPerson({"P6", "Senas Įrašas", {{"ALG"}}, units(300), 0, "", "", "", 0, units(1)});
    auto* f = openOn("P6");
    EXPECT_EQ(f->asMin->text(), Money2Text(units(1))) << "the stored amount";
    // The preview has already found 300, within its tolerance, while the edit still shows the
    // stored 1.
    EXPECT_LE(std::llabs(f->AppliedTaxFree() - units(300)), 25);
    f->ClickNavButton(bbiEDIT);
    // Nothing has been typed: starting to edit is enough to count as a change, because the amount
    // offered differs from the stored one. Without that, Save could not bring the record up to
    // date.
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    // Compared exactly, unlike above: the record takes the very number found, not the 300 it lies
    // near.
    EXPECT_EQ(payroll.person("P6").PrivSume, f->AppliedTaxFree());
    EXPECT_EQ(f->asMin->text(), Money2Text(f->AppliedTaxFree()));

    // PNPD moves the amount with "Užduotas" as it was: the save stores the new one.
    f->ClickNavButton(bbiEDIT);
    f->PageControl1->setCurrentIndex(TPersonForm::pgPay);
    type(f->aePNPD, QStringLiteral("100"));
    // 300 and the 100 just typed as PNPD make 400.
    EXPECT_LE(std::llabs(f->AppliedTaxFree() - units(400)), 25) << f->AppliedTaxFree();
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(payroll.person("P6").PrivSume, f->AppliedTaxFree());
}

// An unknown alimony code tints its edit and shows its page when the pay page was shown.
TEST_F(PersonCard, UnknownAlimonyShowsItsPage)
{
    auto* f = openOn("P3");
    f->ClickNavButton(bbiEDIT);
    f->PageControl1->setCurrentIndex(TPersonForm::pgAlimony);
    // The wrong code is typed on its own page, then the pay page is shown, so the card has to turn
    // back by itself.
    type(f->elAlimony, QStringLiteral("NER"));
    f->PageControl1->setCurrentIndex(TPersonForm::pgPay);
    // Typing an amount on the pay page computes again, and that computing meets the unknown code
    // and brings up the page with its edit.
    type(f->aeMin, QStringLiteral("10"));
    EXPECT_EQ(f->PageControl1->currentIndex(), int(TPersonForm::pgAlimony));
    EXPECT_TRUE(TPersonForm::Tinted(f->elAlimony));
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
    // With a known code the tint goes and the alimony amount is computed again.
    type(f->elAlimony, QStringLiteral("ALIM"));
    EXPECT_FALSE(TPersonForm::Tinted(f->elAlimony));
    EXPECT_FALSE(f->asAlimony->text().isEmpty());
}

// The person browser on each key, its column first; a pick shows the person.
TEST_F(PersonCard, PersonBrowserOnEachKey)
{
    auto* f = open();
    // The column of the key used comes first and the others keep their order. The widths move with
    // their columns: 90 for the code, 70 for the account, 90 for the department and 256 for the
    // name.
    const struct {
        TLookupEdit* edit;
        QString head;
        std::array<int, 3> widths;  // the first three columns' base widths in the key's order
    } cases[] = {
        {f->elCode, QStringLiteral("Kodas | Kontrolinė | Padalinys | Vardas"), {90, 70, 90}},
        {f->elCtrlAcct, QStringLiteral("Kontrolinė | Kodas | Padalinys | Vardas"), {70, 90, 90}},
        {f->elDepartment, QStringLiteral("Padalinys | Kodas | Kontrolinė | Vardas"), {90, 90, 70}},
        {f->elPersonName, QStringLiteral("Vardas | Kodas | Kontrolinė | Padalinys"), {256, 90, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.head));
        // The button inside the edit opens the browser on that edit's key.
        c.edit->RightButton()->trigger();
        ASSERT_NE(f->LookupPerson, nullptr);
        EXPECT_EQ(headerOf(f->LookupPerson).join(QStringLiteral(" | ")), c.head);
        // Scaled alike: each against the first column's.
        const double first = f->LookupPerson->columnWidth(0);
        // Ratios are compared because the real widths depend on scaling. For the account key the
        // second column should be 90 / 70, about 1.29 times the first.
        for (int col = 1; col < 3; ++col)
            EXPECT_NEAR(f->LookupPerson->columnWidth(col) / first,
                        double(c.widths[std::size_t(col)]) / c.widths[0], 0.05) << col;
        // Cancelling must also clear the pointer, so the next round's check sees a browser newly
        // opened and not the old one.
        f->LookupPersonCancelClick();
        EXPECT_EQ(f->LookupPerson, nullptr);
    }
    f->elPersonName->setText(QStringLiteral("Ona"));
    f->elPersonName->RightButton()->trigger();
    ASSERT_NE(f->LookupPerson, nullptr);
    // Opened from the name, the browser has the name in column 0. A missing name gives -1, which
    // the next check stops before a row is selected.
    const int row = int(column(f->LookupPerson, 0).indexOf(QStringLiteral("Ona Onaitė")));
    ASSERT_GE(row, 0);
    f->LookupPerson->selectRow(row);
    f->LookupPersonDblClick();
    EXPECT_EQ(f->elCode->text(), QStringLiteral("P2"));
    // P2's privileges, 100, appear in this edit, so the pick loaded the person and did not just
    // copy the code.
    EXPECT_EQ(f->aeMin->text(), Money2Text(units(100)));
}

// The picks of a wage code, an alimony code (no employer's code offered) and a bank.
TEST_F(PersonCard, CodePicksFillTheirEdits)
{
    auto* f = openOn("P1");
    f->ClickNavButton(bbiEDIT);
    f->PageControl1->setCurrentIndex(TPersonForm::pgPay);
    // Index 2 is the third wage row. The pick has to fill that row and no fixed one.
    f->dbWageClick(2);
    ASSERT_NE(f->LookupCodes, nullptr);
    EXPECT_EQ(headerOf(f->LookupCodes).join(QStringLiteral(" | ")),
              QStringLiteral("Kodas | Aprašymas | Tarifas | Rūšis | Mokesčiai | Mokesčiai"));
    int row = int(column(f->LookupCodes, 0).indexOf(QStringLiteral("KOMP")));
    ASSERT_GE(row, 0);
    // Column 3 shows the kind of the pay code as a word.
    EXPECT_EQ(f->LookupCodes->model()->index(row, 3).data().toString(), QStringLiteral("Kompensacija"));
    f->LookupCodes->selectRow(row);
    f->LookupDblClick();
    // The wage, alimony and bank picks share LookupCodes. It must be null again after a pick, or
    // the next check for an open list would prove nothing.
    EXPECT_EQ(f->LookupCodes, nullptr);
    EXPECT_EQ(f->elWageCode[2]->text(), QStringLiteral("KOMP"));
    // The pick computes again just as typing does: 1234,56 and KOMP's 100.
    EXPECT_EQ(f->asSume->text(), Money2Text(money(1334.56)));

    f->dbAlimonyClick();
    ASSERT_NE(f->LookupCodes, nullptr);
    // The list is filtered: GPM, another ordinary deduction, is offered beside ALIM, while DSD is
    // left out.
    const QStringList codes = column(f->LookupCodes, 0);
    EXPECT_TRUE(codes.contains(QStringLiteral("ALIM")));
    EXPECT_TRUE(codes.contains(QStringLiteral("GPM")));
    EXPECT_FALSE(codes.contains(QStringLiteral("DSD")));
    f->LookupCodes->selectRow(int(codes.indexOf(QStringLiteral("ALIM"))));
    f->LookupDblClick();
    EXPECT_EQ(f->elAlimony->text(), QStringLiteral("ALIM"));

    f->sbBankClick();
    ASSERT_NE(f->LookupCodes, nullptr);
    // The first row is HABA, the bank stored in SetUp. The pick fills both the code and the name
    // beside it.
    f->LookupCodes->selectRow(0);
    f->LookupDblClick();
    EXPECT_EQ(f->elAlimonyBank->text(), QStringLiteral("HABA"));
    EXPECT_EQ(f->sAlimonyBankName->text(), QStringLiteral("Pirmasis bankas"));
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    const wage_alimony_record_type alimony = payroll.person("P1").Alimony;
    EXPECT_EQ(alimony.Code.raw(), QByteArray("ALIM"));
}

// A formula that does not evaluate: shown as a message while the person is shown, the card
// goes on; the save it would store a wrong amount for is refused with that error.
TEST_F(PersonCard, FormulaErrorIsAMessageAndRefusesTheSave)
{
    // The formula breaks off after its open bracket, so it cannot be evaluated. It reaches P8
    // through the pay code BLG, which lists the deduction.
    payroll.addDeduction({"BLOG", tmxFROM_SUM, {"A0*("}});
    payroll.addPayCode({"BLG", 'U', units(100), {"BLOG"}});
    payroll.addPerson({"P8", "Klaida Formulėje", {{"BLG"}}});
    auto* f = openOn("P8");
    // Opening the card already computes the preview, so the message is there before any editing.
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_TRUE(lastBox().startsWith(QStringLiteral("Klaidinga išraiška"))) << qPrintable(lastBox());
    EXPECT_EQ(f->elPersonName->text(), QStringLiteral("Klaida Formulėje"));
    f->ClickNavButton(bbiEDIT);
    ASSERT_EQ(f->ldMode, ldEDIT);
    const std::vector<QByteArray> before = records(dbPERS);
    // Emptied again, so the message checked next has to come from the typing or the save and not
    // from the opening.
    boxes.clear();
    // The change is in the notes, which have no part in the formula; the save is refused all the
    // same and the records stay as they were.
    type(f->eNotes, QStringLiteral("pastaba"));
    clickSave(*f);
    EXPECT_TRUE(lastBox().startsWith(QStringLiteral("Klaidinga išraiška"))) << qPrintable(lastBox());
    EXPECT_EQ(f->ldMode, ldEDIT);
    EXPECT_EQ(records(dbPERS), before);
}

// Deleting a person looks for no pay or advance lines of the person: they stay.
TEST_F(PersonCard, DeleteLeavesTheLinesOfThePerson)
{
    const std::size_t advances = payroll.advanceLines().size();
    auto* f = openOn("P1");
    // The answer is queued beforehand, because the question appears and is answered while the next
    // call is still running.
    boxes.queueAnswer(vx::mrYes);
    f->ClickNavButton(bbiDELETE);
    // The person is gone, but the number of advance lines is the one counted before the deletion.
    EXPECT_EQ(positionOf("P1"), 0);
    EXPECT_EQ(payroll.advanceLines().size(), advances);
}

// The chart's pick fills the expense account only with a detail account.
TEST_F(PersonCard, ChartPickTakesADetailAccount)
{
    auto* f = openOn("P2");
    f->ClickNavButton(bbiEDIT);
    // Emptied so that an account appearing below can only come from a pick.
    f->elCtrlAcct->setText(QString());
    f->dbCtrlAcctClick();
    // Sends the card the message for a picked record, naming the accounts file and the record's
    // position, so the test needs no click in the chart.
    const auto pick = [&](const char* aAccount) {
        TWindowMessage m(WM_DBPICKED, dbACCT, accountPosition(aAccount));
        QCoreApplication::sendEvent(f, &m);
    };
    // 60 is a group account, so the edit stays empty; 6000 below it is a detail account and is
    // taken.
    pick("60");
    EXPECT_TRUE(f->elCtrlAcct->text().isEmpty());
    pick("6000");
    EXPECT_EQ(f->elCtrlAcct->text(), QStringLiteral("6000"));
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
}

// A sheet waits on the card by its tag: the person's edit saved, a new person prefilled and
// cancelled, the card closed.
TEST_F(PersonCard, OpenedFromASheetReportsItsOutcome)
{
    QWidget sheet(&main_);
    // The window flag makes the sheet a window of its own although main_ is its parent. It is
    // shown afterwards because changing the flag hides a widget.
    sheet.setWindowFlag(Qt::Window);
    sheet.show();

    // Set up before OpenPersonCard, which does not return until the card has an outcome; the steps
    // given here run on the card during that wait.
    vxtest::whenWaiting<TPersonForm>(main_, sheet, [](TPersonForm& card) {
        EXPECT_EQ(card.ldMode, ldEDIT);
        EXPECT_EQ(card.PageControl1->currentIndex(), int(TPersonForm::pgPay));
        type(card.elPersonName, QStringLiteral("Jonas Jonaitis-Naujas"));
        card.EditSave();
    });
    QString saved;
    // The callback receives the saved person, so the sheet learns the new name without reading the
    // file itself. The sheet must be enabled again once the card has reported.
    EXPECT_EQ(vx::OpenPersonCard(&sheet, {QStringLiteral("P1")},
                                 [&](const person_record_type& p) { saved = p.Name.text(); }),
              vx::FormOutcome::Done);
    EXPECT_EQ(saved, QStringLiteral("Jonas Jonaitis-Naujas"));
    EXPECT_EQ(payroll.person("P1").Name.text(), QStringLiteral("Jonas Jonaitis-Naujas"));
    EXPECT_TRUE(sheet.isEnabled());

    const int count = file(dbPERS).RecordCount();
    // P8 is not stored, so the card opens adding, with the prefilled code and wage code already
    // counted as changes to save.
    vxtest::whenWaiting<TPersonForm>(main_, sheet, [this](TPersonForm& card) {
        EXPECT_EQ(card.ldMode, ldADD);
        EXPECT_EQ(card.elCode->text(), QStringLiteral("P8"));
        EXPECT_EQ(card.elWageCode[0]->text(), QStringLiteral("ALG"));
        EXPECT_TRUE(card.ChangesPending);
        boxes.queueAnswer(vx::mrYes);  // the typed changes go
        card.ClickNavButton(bbiCANCEL);
    });
    // Fills the new person's record before the card shows it. Cancelling stores none of it, as the
    // unchanged record count confirms.
    const auto prefill = [](person_record_type& p) {
        p.PersonCode.setRaw("P8");
        p.Name.setText(QStringLiteral("Naujokas"));
        person_wage_record_type w{};
        w.Code.setRaw("ALG");
        p.Wages[0] = w;
    };
    EXPECT_EQ(vx::OpenPersonCard(&sheet, {QStringLiteral("P8"), prefill}), vx::FormOutcome::Cancelled);
    EXPECT_EQ(file(dbPERS).RecordCount(), count);

    // Closing an untouched card gives Closed, an outcome of its own beside Cancelled, and again
    // leaves the number of persons alone.
    vxtest::whenWaiting<TPersonForm>(main_, sheet, [](TPersonForm& card) { card.close(); });
    EXPECT_EQ(vx::OpenPersonCard(&sheet, {QStringLiteral("P2")}), vx::FormOutcome::Closed);
    EXPECT_EQ(file(dbPERS).RecordCount(), count);
}

}  // namespace
