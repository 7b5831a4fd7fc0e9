// The company settings form driven offscreen, owned by a main window, over a fixture
// company: its pages, "Vykdyti" and Save, the page-change question, the account picker
// with the chart of accounts, the century texts and the wait for the customer register.
#include "ledger/Company.h"

#include "ledger/Accounts.h"
#include "cashbank/BankImpChecks.h"
#include "shell/mmDropDownPanel.h"

#include "data/Acct_Dat.h"
#include "data/GL_Dat.h"
#include "data/Wage_Dat.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "shell/ActionTable.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/main.h"
#include "support/LookupText.h"
#include "support/BtrieveFault.h"
#include "support/Captions.h"
#include "support/FixedClock.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"
#include "support/TempInstall.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include "support/LoadedCompany.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QToolButton>
#include <cstring>

using namespace vx::company;

namespace {

// A window of the main window that records the refresh messages it is sent; it stands in
// for another dialog (or, by its class name, for the customer register).
class Responder : public QWidget {
public:
    // The owner is the Qt parent, while Qt::Window keeps this a window of its own. A test may
    // therefore leave it undeleted: it goes with the main window in TearDown.
    Responder(QWidget* owner, const QString& dialogClass) : QWidget(owner, Qt::Window)
    {
        setProperty("vxDialogClass", dialogClass);
    }
    // Type, WParam and text of the refreshes in order of arrival. The text is copied because the
    // event itself is gone once event() returns.
    QList<std::tuple<int, std::intptr_t, QString>> received;

protected:
    // Takes WM_DBCHANGED for itself and leaves other events to QWidget. The cast to TWindowMessage
    // rests on the type check before it, so a further message type may be added here only if it
    // also travels as a TWindowMessage.
    bool event(QEvent* e) override
    {
        const int type = int(e->type());
        if (type == WM_DBCHANGED) {
            const auto* m = static_cast<TWindowMessage*>(e);
            received.append({type, m->WParam, m->Text});
            return true;
        }
        return QWidget::event(e);
    }
};

// Gives each test a fixed date, a fixture company, recorded message boxes and a fresh main window.
// Tests compare two copies of the company name: storedName() reads the file's record and
// loadedName() the one in memory, which is how applying is told from saving.
class CompanyFormTest : public ::testing::Test {
protected:
    // The main window is made here and not in the member list, so the clock, the company and the
    // box recorder are already in place when its constructor runs.
    void SetUp() override
    {
        main = std::make_unique<TMainForm>();
    }
    // The main window goes first, while the members are still alive. A form or Responder left
    // behind, for instance by a failed ASSERT, is a child of it and is destroyed here too, with
    // the company still loaded.
    void TearDown() override
    {
        main.reset();
    }

    // Opens the form as a child of the main window and finishes its building before returning. The
    // controls come from an event the form has posted to itself, and no event loop runs here to
    // deliver it; without the flush a lookup by name could come too early. With payroll set the
    // form starts on the wages page.
    TCompanyForm* open(bool payroll = false)
    {
        auto* form = new TCompanyForm(main.get(), payroll);
        form->show();
        QCoreApplication::sendPostedEvents(form);  // the deferred build
        return form;
    }
    // Goes through the tab controls as a user would, so the form may ask a question or refuse. A
    // refusal is not reported here; a test that expects one checks ActivePage() afterwards. Values
    // from SubPageBase up lie in the inner tabs under outer tab 3: SubPageBase + 2 gives outer 3,
    // inner 2. Smaller values are the outer index itself.
    static void selectPage(TCompanyForm* form, CompanyPage p)
    {
        if (p >= SubPageBase) {
            form->PageControl1->setCurrentIndex(3);
            form->ts3_PageControl2->setCurrentIndex(p - SubPageBase);
        } else {
            form->PageControl1->setCurrentIndex(p);
        }
    }
    // Finds a control by page and object name and casts it to the wanted class. A wrong name or
    // class records a failure and returns null. It is EXPECT and not ASSERT because ASSERT returns
    // without a value, which a function with a result cannot do.
    template <class W>
    static W* control(TCompanyForm* form, CompanyPage p, const char* name)
    {
        auto* w = qobject_cast<W*>(form->Control(p, QString::fromUtf8(name)));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // As typing does it (the key simulation knows no Lithuanian letters).
    static void type(QLineEdit* edit, const QString& text)
    {
        // The order matters: setText() clears the modified flag and sends no textEdited, so the
        // flag is set after it and the signal is sent by hand. An input validator is not consulted
        // on this way, which lets a test put in text that the keys would not.
        edit->setText(text);
        edit->setModified(true);
        Q_EMIT edit->textEdited(text);
    }
    // Reads the COMPANY record from the file each time, so it shows what a save really wrote. The
    // name is the counted text at offset 18 with room for 40, the same place loadedName() reads in
    // CompanyInfo.
    static QString storedName()
    {
        QByteArray company;
        GetGnrl("COMPANY", 230, company);
        return Kbl2String(vx::countedTextAt(company, 18, 40));
    }
    static QString loadedName() { return Kbl2String(vx::countedTextAt(CompanyInfo, 18, 40)); }

    // Members are built from the top down and destroyed from the bottom up, so the clock is
    // already fixed when the company is set up and stays fixed until the company is gone.
    vxtest::FixedClock clock{QDate(2027, 3, 15)};
    vxtest::LoadedCompany company;
    vxtest::MessageBoxRecorder boxes;
    std::unique_ptr<TMainForm> main;

private:
};

}  // namespace

TEST_F(CompanyFormTest, PagesAndSubPages)
{
    TCompanyForm* form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Įmonės duomenys"));
    ASSERT_EQ(form->PageControl1->count(), 4);
    const QStringList pages = {QStringLiteral("Įmonės pavadinimas"), QStringLiteral("Vadovai"),
                               QStringLiteral("Įrašas duomenų bazėje"), QStringLiteral("Pradiniai duomenys")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form->PageControl1->tabText(i), pages[i]);
    ASSERT_EQ(form->ts3_PageControl2->count(), 13);
    EXPECT_EQ(form->ts3_PageControl2->tabPosition(), QTabWidget::West);
    EXPECT_EQ(form->ts3_PageControl2->tabText(0), QStringLiteral("Formatas"));
    EXPECT_EQ(form->ts3_PageControl2->tabText(11), QStringLiteral("Darbo užmokestis"));
    EXPECT_EQ(form->ts3_PageControl2->tabText(12), QStringLiteral("ORŽ"));
    EXPECT_EQ(form->ActivePage(), cpName);
    EXPECT_EQ(control<QLineEdit>(form, cpName, "ts0_eName")->text(), QStringLiteral("Nauja įmonė"));

    // Each sub-page is filled when it is selected.
    for (int p = SubPageBase; p < cpCount; ++p) {
        // Names the sub-page in a failure message; the loop number alone would not tell which of
        // the pages failed.
        SCOPED_TRACE(pageCaption(CompanyPage(p)).toStdString());
        selectPage(form, CompanyPage(p));
        EXPECT_EQ(form->ActivePage(), CompanyPage(p));
        // Filling a page sets its controls, and their signals must not pass for the user's edits.
        // Otherwise merely looking at a page would light Save and bring up the question at the
        // next tab.
        EXPECT_FALSE(form->ChangesPending);
        const QVariantList shown = form->PageValues();
        // What the controls give back right after filling must equal what the settings put in. A
        // control that rounds, cuts or drops a value would differ here, and the next save would
        // write the altered value.
        EXPECT_EQ(shown, form->Settings.show(CompanyPage(p)));
    }
    selectPage(form, cpManagers);
    auto* managers = control<QTableWidget>(form, cpManagers, "ts1_vlManagers");
    EXPECT_EQ(managers->item(0, 0)->text(), QStringLiteral("Vadovas"));
    EXPECT_EQ(managers->item(0, 1)->text(), QStringLiteral("Direktorius"));
    // The insurer code takes its 7 characters, its prefix 3, and each says what it holds.
    auto* insurer = control<QLineEdit>(form, cpName, "ts0_eID1");
    auto* prefix = control<QLineEdit>(form, cpName, "ts0_eID2");
    EXPECT_EQ(insurer->maxLength(), 7);
    EXPECT_EQ(prefix->maxLength(), 3);
    EXPECT_TRUE(insurer->toolTip().startsWith(QStringLiteral("Draudėjo kodas"))) << insurer->toolTip().toStdString();
    EXPECT_TRUE(prefix->toolTip().startsWith(QStringLiteral("Draudėjo kodo priešdėlis"))) << prefix->toolTip().toStdString();
    // The old text is selected so that the seven digits replace it. With text left in the field
    // the limit of 7 would turn some of them away.
    insurer->selectAll();
    QTest::keyClicks(insurer, QStringLiteral("1234567"));
    EXPECT_EQ(insurer->text(), QStringLiteral("1234567"));
    delete form;

    TCompanyForm* payroll = open(true);
    EXPECT_EQ(payroll->ActivePage(), cpWages);
    EXPECT_EQ(payroll->ts312_PageControl->currentIndex(), 1) << "printing is shown after filling";
    EXPECT_EQ(control<QLineEdit>(payroll, cpWages, "ts312_niPayListTimes")->text(), QStringLiteral("3"));
    delete payroll;
}

// Follows one name through both ways out of the form: applied, it reaches memory and the window
// title but not the file; saved, it reaches the file as well and the other windows are told.
TEST_F(CompanyFormTest, VykdytiChangesMemoryOnlyAndSaveWritesAndTellsTheOthers)
{
    TCompanyForm* form = open();
    QToolButton* save = form->Button(bbiSAVE);
    QToolButton* apply = form->Button(bbiCOPY);
    QToolButton* cancel = form->Button(bbiCANCEL);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(apply->toolTip(), QStringLiteral("Vykdyti"));

    type(control<QLineEdit>(form, cpName, "ts0_eName"), QStringLiteral("UAB Ąžuolas"));
    EXPECT_TRUE(form->ChangesPending);
    EXPECT_TRUE(save->isEnabled() && apply->isEnabled() && cancel->isEnabled());
    apply->click();
    EXPECT_EQ(loadedName(), QStringLiteral("UAB Ąžuolas"));
    EXPECT_EQ(storedName(), QStringLiteral("Nauja įmonė"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("UAB Ąžuolas"));
    // After applying there is nothing left to take back, so Cancel goes dark. Save stays lit
    // because memory now differs from the file.
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(save->isEnabled());

    // Closing without saving asks; the applied name lasts until the company is opened again.
    boxes.queueAnswer(vx::mrYes);
    // The answer has to be queued before close(), since the question is asked inside that call and
    // the recorder replies at once in place of a user.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(loadedName(), QStringLiteral("UAB Ąžuolas"));
    // Stands for opening the company again: the settings are read from the file over those in
    // memory, and the applied but unsaved name is lost.
    LoadGnrlSettings();
    EXPECT_EQ(loadedName(), QStringLiteral("Nauja įmonė"));

    // Made only now, so the single message counted below can come from this second form alone and
    // not from the applying above.
    auto* other = new Responder(main.get(), QStringLiteral("TOther"));
    form = open();
    type(control<QLineEdit>(form, cpName, "ts0_eName"), QStringLiteral("UAB Beržas"));
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(storedName(), QStringLiteral("UAB Beržas"));
    EXPECT_EQ(loadedName(), QStringLiteral("UAB Beržas"));
    EXPECT_FALSE(form->ChangesPending);
    ASSERT_EQ(other->received.size(), 1);
    EXPECT_EQ(std::get<0>(other->received[0]), WM_DBCHANGED);
    EXPECT_EQ(std::get<1>(other->received[0]), 42);
    delete form;
}

// The insurer code's prefix stood unlabelled beside the code: "7654321" typed there went in
// as "765". It is named on screen, turns the rest away naming itself, and a paste of the
// whole code there is refused; the code typed where it belongs is saved and read back.
TEST_F(CompanyFormTest, RegressTheInsurerCodesPrefixIsNamedAndTakesNoCodeInSilence)
{
    TCompanyForm* form = open();
    selectPage(form, cpName);
    auto* insurer = control<QLineEdit>(form, cpName, "ts0_eID1");
    auto* prefix = control<QLineEdit>(form, cpName, "ts0_eID2");
    QLabel* label = nullptr;
    // The label is found through its buddy link to the prefix field, so the test also proves that
    // link exists.
    for (QLabel* l : form->findChildren<QLabel*>())
        if (l->buddy() == prefix)
            label = l;
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Priešdėlis"));
    EXPECT_TRUE(label->isVisible());
    // The label has to stand between the two fields, right of the code and left of the prefix.
    // geometry() is relative to the parent widget, so the comparison counts on the three having
    // one parent.
    EXPECT_LT(label->geometry().right(), prefix->geometry().left());
    EXPECT_GT(label->geometry().left(), insurer->geometry().right());

    // Offscreen no window becomes active by itself, and setFocus() takes real effect only in the
    // active window.
    QApplication::setActiveWindow(form);
    prefix->setFocus();
    // Typing is taken key by key: 7, 6 and 5 fill the three places, the remaining four digits are
    // turned away, and the form's note says why.
    QTest::keyClicks(prefix, QStringLiteral("7654321"));
    EXPECT_EQ(prefix->text(), QStringLiteral("765"));
    EXPECT_EQ(form->Note(), QStringLiteral("Laukas „Priešdėlis“ talpina iki 3 ženklų; kas netelpa, neįrašoma."));
    // Emptied first so that the count in the message is that of the pasted text alone: 0 + 7 = 7.
    // A paste is judged as a whole, unlike typing, so nothing of it goes in and the field stays
    // empty.
    prefix->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("7654321"));
    QTest::keyClick(prefix, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                                 "Laukas „Priešdėlis“ talpina iki 3 ženklų, o su įklijuojamu tekstu jame būtų 7 ženklai: "
                                 "tekstas neįklijuotas.")});
    EXPECT_EQ(prefix->text(), QString());

    insurer->setFocus();
    // The selection makes the paste a replacement: seven characters for a limit of 7. Added to
    // existing text, the same clipboard would not fit.
    insurer->selectAll();
    QTest::keyClick(insurer, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(insurer->text(), QStringLiteral("7654321"));
    form->Button(bbiSAVE)->click();
    EXPECT_FALSE(form->ChangesPending) << boxes.texts().join(u'|').toStdString();
    delete form;

    // Memory is read again from the file before the form is reopened; otherwise the new form could
    // show the code though the save had not written it.
    LoadGnrlSettings();
    form = open();
    EXPECT_EQ(control<QLineEdit>(form, cpName, "ts0_eID1")->text(), QStringLiteral("7654321"));
    EXPECT_EQ(control<QLineEdit>(form, cpName, "ts0_eID2")->text(), QString());
    delete form;
}

// A currency list of one item showed nothing until it was opened and the item picked, and the
// save refused "<Valiuta> laukas turi būti užpildytas.": a list of one item holds it.
TEST_F(CompanyFormTest, RegressACurrencyListOfOneItemHoldsIt)
{
    company.putCurrencies(QStringLiteral("EUR"), {});
    // The record's own currency is emptied, so the EUR seen below can come only from the single
    // item of the list and not from a stored value.
    company.changeSettings("DEFAULT INVOICE", [](QByteArray& r) { vx::setCountedTextAt(r, vx::gnrl::InvoiceCurrencyAt, 3, {}); });
    TCompanyForm* form = open();
    selectPage(form, cpInvoice);
    auto* currency = control<QComboBox>(form, cpInvoice, "ts305_cbCurrency");
    ASSERT_EQ(currency->count(), 1);
    EXPECT_EQ(currency->currentText(), QStringLiteral("EUR"));
    auto* print = control<QCheckBox>(form, cpInvoice, "ts305_cbTermToPrint");
    // Changes another field so that Save lights while the currency list is left untouched. The
    // click is aimed near the left edge, at the box itself, because the middle of a wide check box
    // may lie outside the part that reacts.
    QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(6, print->height() / 2));
    ASSERT_TRUE(form->ChangesPending);
    form->Button(bbiSAVE)->click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_FALSE(form->ChangesPending);
    delete form;

    LoadGnrlSettings();
    // A currency only shown on screen would pass the checks above. After the reload it must be in
    // the record, so the save took the item the list held.
    EXPECT_EQ(Kbl2String(vx::countedTextAt(DefaultInvoice, vx::gnrl::InvoiceCurrencyAt, 3)), QStringLiteral("EUR"));
    form = open();
    selectPage(form, cpInvoice);
    EXPECT_EQ(control<QComboBox>(form, cpInvoice, "ts305_cbCurrency")->currentText(), QStringLiteral("EUR"));
    delete form;
}

TEST_F(CompanyFormTest, CancelBringsBackTheLoadedValues)
{
    TCompanyForm* form = open();
    auto* name = control<QLineEdit>(form, cpName, "ts0_eName");
    type(name, QStringLiteral("Kita"));
    // Cancel here does not close the form. It fills the same controls again from the loaded
    // values, so the pointer taken before the click is still good.
    form->Button(bbiCANCEL)->click();
    EXPECT_EQ(name->text(), QStringLiteral("Nauja įmonė"));
    EXPECT_FALSE(form->ChangesPending);
    delete form;
}

TEST_F(CompanyFormTest, PageChangeAsksWithChangesPending)
{
    TCompanyForm* form = open();
    auto* name = control<QLineEdit>(form, cpName, "ts0_eName");
    type(name, QStringLiteral("Pakeista"));
    boxes.queueAnswer(vx::mrNo);
    // The question is asked and answered inside this call. After "No" the tab control must already
    // be back at 0 when it returns, with the typed text still in the field and the change still
    // pending.
    form->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Pakeitimai bus neišsaugoti")});
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    EXPECT_EQ(name->text(), QStringLiteral("Pakeista"));
    EXPECT_TRUE(form->ChangesPending);

    // "Yes" lets the page go and drops the edit: nothing is pending any more, and the name in
    // memory is still the old one, so leaving a page does not apply it.
    boxes.queueAnswer(vx::mrYes);
    form->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(form->PageControl1->currentIndex(), 1);
    EXPECT_FALSE(form->ChangesPending);
    EXPECT_EQ(loadedName(), QStringLiteral("Nauja įmonė"));

    // Without pending changes nothing is asked.
    boxes.clear();
    selectPage(form, cpStock);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(form->ActivePage(), cpStock);
    delete form;
}

// Typed with the keys into any text field of any page, the edit counts as a change: Save
// lights and closing would ask. Date edits count once a whole date is typed (their own test).
TEST_F(CompanyFormTest, TypingIntoAnyTextFieldOfAnyPageCountsAsAChange)
{
    TCompanyForm* form = open();
    QStringList unchanged;
    int typed = 0;
    for (int p = 0; p < cpCount; ++p) {
        if (p == cpRecord)
            continue;  // the customer register's card, not a page of fields
        selectPage(form, CompanyPage(p));
        ASSERT_EQ(form->ActivePage(), CompanyPage(p));
        // Pages carry their number in their object name. Searching under the page widget keeps the
        // fields of other pages out, so each field is typed into on the page being shown.
        QWidget* page = form->findChild<QWidget*>(QStringLiteral("page%1").arg(p));
        ASSERT_NE(page, nullptr) << p;
        for (QLineEdit* e : page->findChildren<QLineEdit*>()) {
            // The date picker is a QLineEdit too and would be found here. Read-only and disabled
            // fields are passed over because keys cannot change them.
            if (qobject_cast<TMyDateTimePicker*>(e) || e->isReadOnly() || !e->isEnabled())
                continue;
            const QString before = e->text();
            e->selectAll();
            // The key must give a text other than the one already there, or no change would be
            // due. A field holding "1" gets "2"; one holding "2", "EUR" or nothing gets "1".
            QTest::keyClicks(e, before == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1"));
            if (e->text() == before)
                continue;  // the field's checks took nothing of it
            ++typed;
            // An edit inside a compound control may have no name of its own; its parent's name
            // then tells which field the failure is about.
            const QString name = e->objectName().isEmpty() ? e->parentWidget()->objectName() : e->objectName();
            if (!form->ChangesPending || !form->Button(bbiSAVE)->isEnabled())
                unchanged << QStringLiteral("%1/%2").arg(p).arg(name);
            // Every field starts from an unchanged form. Without this the first edit would keep
            // Save lit for the fields after it, and the next selectPage() would be met by a
            // question.
            form->Button(bbiCANCEL)->click();
            ASSERT_FALSE(form->ChangesPending) << name.toStdString();
        }
    }
    // Guards against passing on nothing: if the search found no fields or the keys were not taken,
    // the list below would be empty as well. The failing fields are gathered so that one run names
    // all of them.
    EXPECT_GT(typed, 40);
    EXPECT_EQ(unchanged, QStringList());

    // A typed code on a sub-page of "Pradiniai duomenys": a tab change asks, "Ne" keeps it.
    selectPage(form, cpInvoice);
    auto* code = control<QLineEdit>(form, cpInvoice, "ts305_elCustomer");
    ASSERT_NE(code, nullptr);
    {
        code->selectAll();
        QTest::keyClicks(code, QStringLiteral("imone"));
        EXPECT_EQ(code->text(), QStringLiteral("IMONE"));
        EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
        boxes.clear();
        boxes.queueAnswer(vx::mrNo);
        // Outer tab 3 is already current, so only the inner tab changes and the question comes
        // exactly once.
        selectPage(form, cpStock);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Pakeitimai bus neišsaugoti")});
        EXPECT_EQ(form->ActivePage(), cpInvoice);
        EXPECT_EQ(code->text(), QStringLiteral("IMONE"));
        form->Button(bbiSAVE)->click();
        EXPECT_EQ(vx::SettingsCodeAt(DefaultInvoice, 18), QStringLiteral("IMONE"));
    }
    delete form;
}

TEST_F(CompanyFormTest, AccountPickerTakesOnlyDetailAccountsOfTheFieldsGroups)
{
    TCompanyForm* form = open();
    TVexaBtrieve* accounts = form->Btr(dbACCT);
    ASSERT_NE(accounts, nullptr);
    // Writes one account and returns its position in the file, by which it is later picked. The
    // record starts zeroed and is copied into the file's own buffer, because InsertRecord() takes
    // its data from there.
    auto insert = [accounts](const char* code, char type, char group) {
        account_record_type a{};
        a.Code.setRaw(code);
        a.Level = '1';
        a.AccType = type;
        a.Group = group;
        std::memcpy(accounts->Data(), &a, sizeof a);
        accounts->InsertRecord();
        return accounts->Position();
    };
    const int32_t summary = insert("27", 'm', 'T');
    const int32_t expense = insert("6000", 'D', 'd');
    const int32_t bank = insert("2710", 'D', 'T');

    selectPage(form, cpMP);
    auto* credit = control<TLookupEdit>(form, cpMP, "ts302_elCtrlAcct");
    // Plain setText() sends no textEdited, so the form has no change pending yet and any that
    // appears later comes from a pick.
    credit->setText(QStringLiteral("27"));
    credit->RightButton()->trigger();
    // The chart of accounts is opened to answer; its double-click is what is sent below.
    EXPECT_NE(main->findChild<TAcctForm*>(), nullptr);

    // Sends what the chart of accounts sends on a double-click: the file and the record's
    // position, not the code. sendEvent() handles it before returning, so the event may live on
    // the stack and the field can be checked right away.
    auto pick = [form](int32_t position) {
        TWindowMessage picked(WM_DBPICKED, dbACCT, position);
        QCoreApplication::sendEvent(form, &picked);
    };
    // Both are refused, each for one reason. "27" has the right group 'T' but type 'm'; "6000" has
    // type 'D' but group 'd'. "2710" has 'D' and 'T' and is taken, which also shows that a refused
    // pick leaves the field waiting for another.
    pick(summary);
    pick(expense);
    EXPECT_EQ(credit->text(), QStringLiteral("27"));
    EXPECT_FALSE(form->ChangesPending);
    pick(bank);
    EXPECT_EQ(credit->text(), QStringLiteral("2710"));
    EXPECT_TRUE(form->ChangesPending);

    // The expense account of the same page takes 'd' accounts.
    control<TLookupEdit>(form, cpMP, "ts302_elExpAcct")->RightButton()->trigger();
    pick(expense);
    EXPECT_EQ(control<TLookupEdit>(form, cpMP, "ts302_elExpAcct")->text(), QStringLiteral("6000"));
    EXPECT_EQ(credit->text(), QStringLiteral("2710"));
    delete form;
}

TEST_F(CompanyFormTest, CenturyWindowFollowsThePivot)
{
    TCompanyForm* form = open();
    selectPage(form, cpFormat);
    EXPECT_EQ(form->ts300_sYear->text(), QStringLiteral("[1980..2079]"));
    auto* year = control<QLineEdit>(form, cpFormat, "ts300_eYear");
    // The window runs from 1900 + pivot over a hundred years: 99 gives 1999 to 2098. The order of
    // the cases matters: "x" is no number and leaves the window of the case before it, so it has
    // to follow "99".
    const std::pair<const char*, const char*> cases[] = {
        {"0", "[1900..1999]"}, {"1", "[1901..2000]"}, {"99", "[1999..2098]"}, {"x", "[1999..2098]"}};
    for (const auto& [typed, window] : cases) {
        type(year, QString::fromLatin1(typed));
        EXPECT_EQ(form->ts300_sYear->text(), QLatin1String(window)) << typed;
    }
    EXPECT_TRUE(form->ChangesPending);
    // A pivot that is not a number is stored as 80.
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(vx::wordAt(DefaultStart, 18), 80);
    delete form;
}

TEST_F(CompanyFormTest, FailedSaveLeavesMemoryAndFileUnchanged)
{
    TCompanyForm* form = open();
    type(control<QLineEdit>(form, cpName, "ts0_eName"), QStringLiteral("Nepavyks"));
    {
        // The fault holds only as long as this object lives. The block ends it before the second
        // Save, which then has to succeed.
        vxtest::BtrieveFault fault("commit:1:ioerr");
        form->Button(bbiSAVE)->click();
    }
    ASSERT_EQ(boxes.shown().size(), 1);
    // The file and memory must agree after a failure. Memory and the window title may take the new
    // name only once the write has gone through, or the program would go on with a name that is
    // not stored.
    EXPECT_EQ(loadedName(), QStringLiteral("Nauja įmonė"));
    EXPECT_EQ(storedName(), QStringLiteral("Nauja įmonė"));
    EXPECT_NE(main->windowTitle(), QStringLiteral("Nepavyks"));
    // The edit stays to be saved again.
    EXPECT_TRUE(form->ChangesPending);
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(storedName(), QStringLiteral("Nepavyks"));
    delete form;
}

TEST_F(CompanyFormTest, RecordPageWaitsForTheCustomerRegisterByTag)
{
    // A stand-in register for the time of this test; a registered one is put back after it.
    const TDialogRegistration* kept = RegisteredDialog(QStringLiteral("TCustomerForm"));
    // The registration is copied by value, since the entry behind the pointer may no longer be the
    // same after another one is registered under that name.
    const std::optional<TDialogRegistration> previous = kept ? std::optional(*kept) : std::nullopt;
    // A QPointer turns null when its widget is destroyed, and that is how the test later sees that
    // the register was freed. The factory below writes to it by reference, so that factory must be
    // taken out of the registry before this test returns.
    QPointer<QWidget> made;
    RegisterDialog(QStringLiteral("TCustomerForm"), {[&made](QWidget* owner, const TActionEntry&) -> QWidget* {
                                                        made = new Responder(owner, QString());
                                                        return made;
                                                    },
                                                    false});
    TCompanyForm* form = open();
    bool waited = false;
    std::vector<std::pair<int, std::intptr_t>> messages;
    // Choosing the register's page does not return until the wait is over, so the message that
    // ends it has to be set up beforehand. The zero timer fires inside that wait, notes that the
    // form is waiting with its tabs disabled, and then sends the answer.
    auto finish = [&](int type, std::intptr_t wParam, bool foreignTag) {
        QTimer::singleShot(0, form, [&, type, wParam, foreignTag] {
            waited = form->WaitingForCustomers() && !form->PageControl1->isEnabled();
            // XOR with a number other than zero always gives a different tag. The false message
            // matches the register's in type and file, so the tag alone can make the form ignore
            // it.
            const std::intptr_t tag = foreignTag ? form->CustomerTag() ^ 0x5A5A : form->CustomerTag();
            TWindowMessage other(type, wParam, tag);
            QCoreApplication::sendEvent(form, &other);
            if (foreignTag) {
                // Another dialog's message does not end the wait; the register's own does.
                EXPECT_TRUE(form->WaitingForCustomers());
                TWindowMessage own(WM_DBCANCELED, dbCUST, form->CustomerTag());
                QCoreApplication::sendEvent(form, &own);
            }
        });
    };
    finish(WM_DBCHANGED, dbCUST, true);
    form->PageControl1->setCurrentIndex(2);
    EXPECT_TRUE(waited);
    EXPECT_FALSE(form->WaitingForCustomers());
    EXPECT_TRUE(form->PageControl1->isEnabled());
    ASSERT_TRUE(made);
    // The form gave its tag to the register it opened; the register's answers are known by it.
    EXPECT_EQ(vx::controlTag(made), form->CustomerTag());
    // Saving on this page writes no settings record.
    EXPECT_FALSE(form->Button(bbiSAVE)->isEnabled());

    // Leaving the page frees the register opened there.
    form->PageControl1->setCurrentIndex(0);
    // Deferred deletion waits for an event loop, and none runs in the test. The pending deletions
    // are carried out here, before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(made);

    // The second round opens the register anew and ends the wait with a change message under its
    // own tag, where the first one ended with a cancel.
    finish(WM_DBCHANGED, dbCUST, false);
    form->PageControl1->setCurrentIndex(2);
    EXPECT_TRUE(waited);
    EXPECT_FALSE(form->WaitingForCustomers());
    delete form;
    if (previous)
        RegisterDialog(QStringLiteral("TCustomerForm"), *previous);
    else
        UnregisterDialog(QStringLiteral("TCustomerForm"));
}

TEST_F(CompanyFormTest, DebtCurrencyFlagSwitchesTheMainWindowAction)
{
    TCompanyForm* form = open();
    selectPage(form, cpDebts);
    QAction* recurring = main->action(QStringLiteral("DrCrCurrencyRecurring"));
    ASSERT_NE(recurring, nullptr);
    auto* currency = form->Control(cpDebts, QStringLiteral("ts310_rgCurrency"));
    auto radios = currency->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    // The flag is switched on through Save and off through "Vykdyti", so both ways are shown to
    // bring the main window's action up to date.
    radios[1]->click();  // "Taip"
    form->Button(bbiSAVE)->click();
    EXPECT_TRUE(recurring->isEnabled());
    radios[0]->click();
    form->Button(bbiCOPY)->click();
    EXPECT_FALSE(recurring->isEnabled());
    // The debt modes beside "Kartu" cannot be chosen.
    auto modes = form->Control(cpDebts, QStringLiteral("ts310_rgDrCr"))->findChildren<QRadioButton*>();
    ASSERT_EQ(modes.size(), 3);
    EXPECT_TRUE(modes[0]->isEnabled());
    EXPECT_FALSE(modes[1]->isEnabled());
    EXPECT_FALSE(modes[2]->isEnabled());
    delete form;
}

TEST_F(CompanyFormTest, ActionsOpenTheFormOnItsPage)
{
    // The actions' states are worked out first, because trigger() does nothing on a disabled
    // action.
    main->UpdateActions();
    ASSERT_TRUE(main->action(QStringLiteral("CompanyData"))->isEnabled());
    main->action(QStringLiteral("PayRollDefaultData"))->trigger();
    // The form is reached through the main window's own pointer, since the action makes it and not
    // open(). The first form is deleted before the second action, so the one found later belongs
    // to that action.
    auto* form = qobject_cast<TCompanyForm*>(main->tmpForm.data());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ActivePage(), cpWages);
    delete form;
    main->action(QStringLiteral("CompanyData"))->trigger();
    form = qobject_cast<TCompanyForm*>(main->tmpForm.data());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ActivePage(), cpName);
    delete form;
}

TEST_F(CompanyFormTest, JournalBrowserOffersOnlyJournalsThatMayBeChosen)
{
    TCompanyForm* form = open();
    TVexaBtrieve* journals = form->Btr(dbGLJL);
    ASSERT_NE(journals, nullptr);
    // One journal of each sort: 'S' is the special one that must be left out, while 'N' and 0 are
    // offered. Of the three records the list therefore shows two.
    const std::pair<const char*, char> kinds[] = {{"AR", 'S'}, {"BA", 'N'}, {"PR", 0}};
    for (const auto& [code, kind] : kinds) {
        gl_journal_record_type j{};
        j.Code.setRaw(code);
        j._type = kind;
        std::memcpy(journals->Data(), &j, sizeof j);
        journals->InsertRecord();
    }
    selectPage(form, cpInvoice);
    auto* journal = control<TLookupEdit>(form, cpInvoice, "ts305_elJournal");
    journal->RightButton()->trigger();
    TLookupListView* view = form->Browser();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->RecList().size(), 2u) << "the special journal is not offered";
    const QStringList headings = vxtest::lookupHeadings(view);
    ASSERT_GE(headings.size(), 3);
    EXPECT_EQ(headings[1], QStringLiteral("@ | Žurnalo rūšis: B – bendrasis, K – koregavimų, S – sisteminis"));
    // The column's caption is taken from the model and used in both halves of the expected
    // heading, so the test does not fix its text.
    EXPECT_EQ(headings[2], view->model()->headerData(2, Qt::Horizontal).toString() + QStringLiteral(" | Paskutinio ") +
                               view->model()->headerData(2, Qt::Horizontal).toString() +
                               QStringLiteral(" m. įrašo numeris žurnale"));

    // While the browser is shown, and nothing is pending, the page stays.
    form->ts3_PageControl2->setCurrentIndex(cpPurchase - SubPageBase);
    EXPECT_EQ(form->ActivePage(), cpInvoice);

    // The browser has taken the Save button as "Pasirinkti".
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
    // With "AR" left out, row 0 is "BA" and row 1 is "PR".
    view->selectRow(1);
    // While the browser is open this button picks and does not save. The code goes into the field
    // as a pending change, the browser closes, and the button gets its own hint back, lit for the
    // real save.
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(journal->text(), QStringLiteral("PR"));
    EXPECT_TRUE(form->ChangesPending);
    EXPECT_EQ(form->Browser(), nullptr);
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), TLookupForm::ButtonHint(bbiSAVE));
    EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
    delete form;
}

TEST_F(CompanyFormTest, PayAdditionBrowserTakesTheKindsOfItsColumn)
{
    TCompanyForm* form = open(true);
    TVexaBtrieve* additions = form->Btr(dbWEXT);
    ASSERT_NE(additions, nullptr);
    const std::pair<const char*, char> kinds[] = {{"ALG", 'U'}, {"KOMP", 'K'}, {"SOD", 'S'}, {"ISM", 'I'}};
    for (const auto& [group, kind] : kinds) {
        extra_payment_record_type w{};
        w.GroupCode.setRaw(group);
        w.Code.setRaw(group);
        w._Type = kind;
        std::memcpy(additions->Data(), &w, sizeof w);
        additions->InsertRecord();
    }
    struct Case {
        const char* control;
        QStringList offered;
    };
    // The wage column takes kinds 'U' and 'I', the compensation column 'K' and 'S'. Of the four
    // records each list must show its own two and neither of the other pair.
    const Case cases[] = {{"ts312_elWage2Group", {QStringLiteral("ALG"), QStringLiteral("ISM")}},
                          {"ts312_elComp1Group", {QStringLiteral("KOMP"), QStringLiteral("SOD")}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        auto* edit = control<TLookupEdit>(form, cpWages, c.control);
        // Emptied first, so the code found in the field at the end can come only from the pick.
        edit->clear();
        edit->RightButton()->trigger();
        TLookupListView* view = form->Browser();
        ASSERT_NE(view, nullptr);
        QStringList offered;
        // The list's rows run to the file's record count; those met so far are the offered ones.
        for (int row = 0; row < int(view->RecList().size()); ++row)
            offered << view->model()->index(row, 0).data().toString();
        EXPECT_EQ(offered, c.offered);
        view->selectRow(0);
        form->LookupDblClick();
        EXPECT_EQ(edit->text(), c.offered[0]);
    }
    delete form;
}

TEST_F(CompanyFormTest, ExportFolderIsChosenAndTheFileNameKept)
{
    TCompanyForm* form = open();
    selectPage(form, cpMP);
    auto* path = control<TLookupEdit>(form, cpMP, "ts302_elPath");
    EXPECT_EQ(path->text(), QStringLiteral("\\VEXADOR\\VILN.TXT"));
    boxes.queueFolder(QStringLiteral("\\VEXADOR"));  // the folder it is in: nothing changes
    boxes.queueFolder(QStringLiteral("/srv/bankas"));
    // The queued folders are used in order, one for each press. The first equals the present
    // folder and must not count as a change; the second replaces the folder and keeps the file
    // name VILN.TXT.
    path->RightButton()->trigger();
    EXPECT_FALSE(form->ChangesPending);
    path->RightButton()->trigger();
    EXPECT_EQ(boxes.folderTitles(), (QStringList{QStringLiteral("e-VB katalogas"), QStringLiteral("e-VB katalogas")}));
    EXPECT_EQ(path->text(), QStringLiteral("/srv/bankas/VILN.TXT"));
    EXPECT_TRUE(form->ChangesPending);
    delete form;
}

TEST_F(CompanyFormTest, ALongTelephoneKeepsItsDigitsWhenTheNameIsSaved)
{
    // The length is given because the bytes end in zeros; without it the array would stop at the
    // first one and hold 7 bytes, not 10.
    const QByteArray packed("\xFF\xF3\x70\x52\x12\x34\x56\0\0\0", 10);  // 370 5 212 3456
    // Pads the record to its full 230 bytes, so that bytes 182 to 191 exist. Replacing ten bytes
    // by ten then leaves the fields after them in place.
    CompanyInfo = CompanyInfo.leftJustified(230, '\0');
    CompanyInfo.replace(182, 10, packed);
    TCompanyForm* form = open();
    QString digits = control<QLineEdit>(form, cpName, "ts0_ePhone")->text();
    // The field shows the number with separators; only the digits are compared, so its layout on
    // screen does not matter here.
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    EXPECT_EQ(digits, QStringLiteral("37052123456"));
    type(control<QLineEdit>(form, cpName, "ts0_eName"), QStringLiteral("UAB Beržas"));
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(storedName(), QStringLiteral("UAB Beržas"));
    QByteArray stored;
    ASSERT_TRUE(GetGnrl("COMPANY", 230, stored));
    // The bytes are compared and not the shown digits. Saving another field of the page must not
    // shorten the number or pack it differently.
    EXPECT_EQ(stored.mid(182, 10), packed);
    delete form;
}

// The fax shares the caption that names both with the telephone before it; the insurer code's
// prefix has its own between the two.
TEST_F(CompanyFormTest, EveryFieldOfTheNamePageReadsItsCaption)
{
    TCompanyForm* form = open();
    form->show();
    // Lets the layout run, so that the fields and labels have their final places before the
    // caption beside each is looked up.
    QApplication::processEvents();
    const std::pair<const char*, QString> expected[] = {
        {"ts0_eName", QStringLiteral("Pavadinimas")},     {"ts0_ePhone", QStringLiteral("Tel./Faks.")},
        {"ts0_eFax", QStringLiteral("Tel./Faks.")},       {"ts0_eCountry", QStringLiteral("Šalis")},
        {"ts0_eID1", QStringLiteral("Draudėjo kodas")}, {"ts0_eID2", QStringLiteral("Priešdėlis")},
    };
    for (const auto& [name, caption] : expected)
        EXPECT_EQ(vx::test::captionBeside(control<QLineEdit>(form, cpName, name)), caption) << name;
    delete form;
}

// A grid cell typed into takes what its field holds and says so, as the page's edits do:
// a job title of the commission is kept whole and as typed, a formula variable's name is
// turned to capitals as it is typed and refused past its ten characters with the notice.
TEST_F(CompanyFormTest, AGridCellShowsItsLimitAndCutsNothingWithoutAWord)
{
    TCompanyForm* form = open();
    // Each case names a cell, the text typed, the text kept and the limit. "minimumas12" has 11
    // characters for a limit of 10, so its last one is refused and the rest is turned to capitals.
    // The other two fit and stay as typed.
    const struct {
        CompanyPage page;
        const char* grid;
        int row, col;
        const char* typed;
        const char* kept;
        int limit;
    } cases[] = {{cpFA, "ts309_esgBoard", 0, 0, "Vadybininkas", "Vadybininkas", 31},
                 {cpWages, "ts312_sgVariables", 0, 0, "minimumas12", "MINIMUMAS1", 10},
                 {cpManagers, "ts1_vlManagers", 0, 1, "Jonas Jonaitis", "Jonas Jonaitis", 63}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        selectPage(form, c.page);
        auto* grid = control<QTableWidget>(form, c.page, c.grid);
        ASSERT_NE(grid, nullptr);
        QTableWidgetItem* item = grid->item(c.row, c.col);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->toolTip().contains(TLookupForm::LengthLimitNotice(c.limit))) << item->toolTip().toStdString();
        QApplication::setActiveWindow(form);
        grid->setFocus();
        grid->setCurrentItem(item);
        grid->editItem(item);
        // The cell's editor exists only while the cell is edited, as a child of the viewport, so
        // it is looked for after editItem() and in each round anew.
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        EXPECT_EQ(editor->maxLength(), c.limit);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.kept));
        // Only the formula variable comes in here, with 11 typed against 10 kept. The cases that
        // fit have no notice to wait for.
        if (std::strlen(c.typed) > std::strlen(c.kept)) {
            EXPECT_EQ(QToolTip::text(), TLookupForm::LengthLimitNotice(c.limit));
        }
        // Until Return the text is only in the editor; this key hands it to the cell, from where
        // Save can take it.
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(grid->item(c.row, c.col)->text(), QString::fromLatin1(c.kept));
        // Saved page by page: a change left pending would stop the next round's selectPage() with
        // a question.
        form->Button(bbiSAVE)->click();
        EXPECT_FALSE(form->ChangesPending) << boxes.texts().join(u'|').toStdString();
    }
    delete form;

    // Read back from the file as the next opening shows it.
    form = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        selectPage(form, c.page);
        EXPECT_EQ(control<QTableWidget>(form, c.page, c.grid)->item(c.row, c.col)->text(), QString::fromLatin1(c.kept));
    }
    delete form;
}
