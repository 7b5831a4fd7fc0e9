// The payment code register offscreen, driven by keys and clicks: the checks of a save in
// their order with their messages, a new code saved, closed and found again, a changed code
// moved by delete and insert in one transaction (a failing write leaves the old record), a
// copy that keeps its source's code, the average-pay group that no save changes, the deduction
// slots (unknown codes, the "+" of a 'P' code, the browser that offers one 'P' code, the
// refresh when a tax code appears) and the account taken from the chart.
#include "payroll/Extra_Dlg.h"

#include "data/Money.h"
#include "data/TaxMode.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"
#include "support/CloseWindows.h"
#include "support/CodeMoveLoop.h"
#include "support/PayrollFiles.h"
#include "support/Screenshots.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <array>

#include <memory>

namespace {

using vxtest::units;

// Fixture for the register's tests: SetUp lays down the accounts and codes, open() gives a shown
// form, and stored() and positionOf() read the file directly, so a test can compare what the form
// shows with what was written. The forms are children of main_, by which TearDown finds them
// again.
class ExtraRegister : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        // The accounts differ in the letters the tests turn on. "60" is 'm', a group account, and
        // is refused at save. "6000" is a detail account of group 'd', good when typed but refused
        // as a chart pick. "4480" ('l') and "4400" ('K') are the two a pick accepts.
        addAccount({"60", '1', "", 'm', 'd', "Sąnaudos"});
        addAccount({"6000", '2', "60", 'D', 'd', "Darbo užmokestis"});
        addAccount({"4480", '1', "", 'D', 'l', "Mokėtinas atlyginimas"});
        addAccount({"4400", '1', "", 'D', 'K', "Kitos mokėtinos sumos"});
        payroll.addStandardPayroll();
        // A code of the included mode, which both the save check and the browser of a slot must
        // turn away.
        payroll.addDeduction({"TT", tmxINCLUDED, {"A0*0.1"}});
        // Drops what was recorded during the set-up, so that lastBox() can only give a message of
        // the test itself.
        boxes.clear();
    }
    void TearDown() override
    {
        // The tests create forms with new and never delete them. They are closed here, while the
        // files and main_ still exist, because members are destroyed only after TearDown.
        vxtest::closeWindows([this](QWidget& w) { return w.parentWidget() == &main_; });
    }

    TExtraForm* open()
    {
        // The parent owns the form, so the raw pointer returned needs no delete.
        auto* f = new TExtraForm(&main_);
        // Delivers the form's posted WM_AFTERCREATE at once, and no other kind of event, so that
        // this step is done before the form is shown and a test touches it.
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        f->show();
        return f;
    }
    // The record of a code, read by key 2; none when it is not stored.
    std::optional<extra_payment_record_type> stored(const char* aCode)
    {
        const code_type code = vx::codeOf(aCode);
        // The whole fixed-length code is the key, not just its typed characters. A hit leaves the
        // file standing on the record, which positionOf() and the average-group test rely on.
        if (!vx::findEqual(file(dbWEXT), keys::WEXT::Code, code.Chars, sizeof code.Chars))
            return std::nullopt;
        // Returned as a copy, so the result stays good when a later read changes the file's
        // buffer.
        return *static_cast<const extra_payment_record_type*>(file(dbWEXT).Data());
    }
    // 0 stands for "not stored"; otherwise the lookup in stored() has just set the position that
    // is returned.
    int32_t positionOf(const char* aCode) { return stored(aCode) ? file(dbWEXT).Position() : 0; }
    // Types as a user would, key by key, so that whatever the edit does on input runs too. In a
    // line edit the old text is selected and erased first, so an empty aText simply clears the
    // field; another kind of widget just receives the keys.
    static void type(QWidget* aEdit, const QString& aText)
    {
        aEdit->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(aEdit); e && !e->text().isEmpty()) {
            e->selectAll();
            QTest::keyClick(aEdit, Qt::Key_Backspace);
        }
        QTest::keyClicks(aEdit, aText);
    }
    // A click on a disabled button does nothing and reports nothing, so the tests check the button
    // before the click or the mode and message after it.
    static void clickSave(TExtraForm& f) { QTest::mouseClick(f.Button(bbiSAVE), Qt::LeftButton); }
    static QString lastBox(const vxtest::MessageBoxRecorder& b) { return b.texts().isEmpty() ? QString() : b.texts().last(); }

    // Declared before main_ and therefore destroyed after it: a form that main_ still owned would
    // go before the payroll files do.
    vxtest::PayrollFiles payroll{*this};
    QWidget main_;
};

// The dialog is looked up by a string, so a renamed class would still compile and fail only here.
TEST_F(ExtraRegister, IsRegisteredForItsAction) { EXPECT_NE(RegisteredDialog(QStringLiteral("TExtraForm")), nullptr); }

// Each refusal in the order the checks run: its message word for word, the field refused
// focused, nothing stored and the register still adding.
TEST_F(ExtraRegister, SaveRefusalsInTheirOrder)
{
    auto* f = open();
    struct Case {
        const char* name;
        std::function<void(TExtraForm&)> edit;
        QString message;
        std::function<QWidget*(TExtraForm&)> focused;
    };
    const auto code = [](TExtraForm& g) -> QWidget* { return g.eLookupCode; };
    const auto account = [](TExtraForm& g) -> QWidget* { return g.eLookupAccount; };
    const auto slot = [](int i) { return [i](TExtraForm& g) -> QWidget* { return g.elDeduCode[i]; }; };
    // The cases run on one unsaved record and build on each other: each mends what the last was
    // refused for and then spoils the next field. The account, for instance, goes from 9999 to 60
    // and then to 6000. They can be neither reordered nor run alone.
    const Case cases[] = {
        {"empty code", [](TExtraForm& g) { type(g.eLookupName, QStringLiteral("Priedas")); },
         QStringLiteral("<Kodas> laukas turi būti užpildytas."), code},
        {"a code taken", [](TExtraForm& g) { type(g.eLookupCode, QStringLiteral("alg")); },
         QStringLiteral("Kodas \"ALG\"  kartojasi."), code},
        {"unknown account",
         [](TExtraForm& g) {
             type(g.eLookupCode, QStringLiteral("PRIED2"));
             type(g.eLookupAccount, QStringLiteral("9999"));
         },
         QStringLiteral("sąskaitos 9999 nėra duomenų bazėje."), account},
        {"group account", [](TExtraForm& g) { type(g.eLookupAccount, QStringLiteral("60")); },
         QStringLiteral("Sąskaita \"60\" ne Detalinė."), account},
        {"unknown deduction",
         [](TExtraForm& g) {
             // The account is now good and GPM in slot 0 is known, so the check must pass both,
             // accept the empty slot 1 and stop at slot 2.
             type(g.eLookupAccount, QStringLiteral("6000"));
             type(g.elDeduCode[0], QStringLiteral("GPM"));
             type(g.elDeduCode[2], QStringLiteral("NERA"));
             type(g.eLookupName, QStringLiteral("Priedas"));  // any typing offers Save again
         },
         QStringLiteral("Atskaitymo NERA nėra duomenų bazėje."), slot(2)},
        {"net-pay deduction", [](TExtraForm& g) { type(g.elDeduCode[2], QStringLiteral("ALIM")); },
         QStringLiteral("\"ALIM\" ne vienas iš Nuo sumos,Atskirai."), slot(2)},
        {"included-tax deduction", [](TExtraForm& g) { type(g.elDeduCode[2], QStringLiteral("TT")); },
         QStringLiteral("\"TT\" ne vienas iš Nuo sumos,Atskirai."), slot(2)},
        {"two additional taxes",
         [](TExtraForm& g) {
             // Either code is accepted alone, as the save after the loop shows for DSD. The
             // refusal falls on the second one met, so the focus goes to slot 5 and not to slot 2.
             type(g.elDeduCode[2], QStringLiteral("DSD"));
             type(g.elDeduCode[5], QStringLiteral("DPSD"));
         },
         QStringLiteral("Papildomų atskaitymų skaičius asmeniui turi būti ne daugiau nei 1."), slot(5)},
    };
    f->ClickNavButton(bbiADD);
    ASSERT_EQ(f->ldMode, ldADD);
    // The records themselves are compared, not their number, so a refused save that altered an
    // existing record would show as well.
    const std::vector<QByteArray> before = records(dbWEXT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit(*f);
        // Without this a dead button would look like a missing message: the click would do nothing
        // and lastBox() would still hold the text of the case before.
        ASSERT_TRUE(f->Button(bbiSAVE)->isEnabled());
        clickSave(*f);
        EXPECT_EQ(lastBox(boxes), c.message);
        EXPECT_EQ(f->focusWidget(), c.focused(*f));
        EXPECT_EQ(f->ldMode, ldADD);
        EXPECT_EQ(records(dbWEXT), before);
    }
    // The second additional tax gone, the code saves; an empty account would too.
    type(f->elDeduCode[5], QString());
    clickSave(*f);
    EXPECT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    const auto saved = stored("PRIED2");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Account.raw(), QByteArray("6000"));
    EXPECT_EQ(saved->Deductions[0].raw(), QByteArray("GPM"));
    // Slot 1 was left empty and DSD is still in slot 2: a save keeps the slots' places and does
    // not close the gaps.
    EXPECT_EQ(saved->Deductions[2].raw(), QByteArray("DSD"));
    EXPECT_EQ(saved->_Type, 'U') << "a new code starts as \"Užmokestis\"";

    // The form still shows the code just saved, so the edit works on PRIED2. An empty account is
    // accepted, although an unknown one and a group account were refused.
    f->ClickNavButton(bbiEDIT);
    type(f->eLookupAccount, QString());
    clickSave(*f);
    EXPECT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(stored("PRIED2")->Account.isEmpty());
}

// What a person types is there after a save, a close and a new opening.
TEST_F(ExtraRegister, NewCodeSavedClosedAndFoundAgain)
{
    auto* f = open();
    f->ClickNavButton(bbiADD);
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled()) << "nothing typed yet";
    EXPECT_EQ(f->focusWidget(), f->eLookupCode);
    type(f->eLookupCode, QStringLiteral("naktis"));
    EXPECT_EQ(f->eLookupCode->text(), QStringLiteral("NAKTIS"));
    type(f->eLookupGroup, QStringLiteral("PRIEDAI"));
    // The two trailing blanks are typed on purpose; the name read back below must come without
    // them.
    type(f->eLookupName, QStringLiteral("Naktinis darbas  "));
    type(f->eAmount, QStringLiteral("12,50"));
    type(f->eLookupAccount, QStringLiteral("6000"));
    EXPECT_EQ(f->sAccount->text(), QStringLiteral("Darbo užmokestis"));
    type(f->eDept, QStringLiteral("gam"));
    // The type is stored as a letter: button 1 gives 'K' here, button 2 gives 'S' in the
    // average-group test, and a new code whose type is not touched gets 'U'.
    f->rgType->button(1)->click();  // "Kompensacija"
    f->dtOrderDate->setDate(QDate(2024, 1, 1));
    type(f->elDeduCode[0], QStringLiteral("GPM"));
    EXPECT_EQ(f->sDeduName[0]->text(), QStringLiteral("GPM"));
    type(f->elDeduCode[1], QStringLiteral("PENS"));
    // The label is the slot's index plus one, with a "+" before it for an additional tax: PENS at
    // index 1 gives "+2", while GPM at index 0 gives a plain "1".
    EXPECT_EQ(f->lDedu[1]->text(), QStringLiteral("+2"));
    EXPECT_EQ(f->lDedu[0]->text(), QStringLiteral("1"));
    // The save is reached from inside a field by Ctrl+Enter, the keyboard's way, where the other
    // tests click the button.
    f->eLookupName->setFocus();
    QTest::keyClick(f->eLookupName, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    QCoreApplication::processEvents();
    vxtest::saveShot(*f, QStringLiteral("ExtraForm"));
    f->close();
    QCoreApplication::processEvents();

    const int32_t at = positionOf("NAKTIS");
    ASSERT_NE(at, 0);
    const extra_payment_record_type w = *stored("NAKTIS");
    EXPECT_EQ(w.Name.text(), QStringLiteral("Naktinis darbas"));
    // Amounts are whole numbers with four decimals, so 12,50 is stored as 125000. Adding half a
    // unit keeps the expected value free of floating point.
    EXPECT_EQ(w.Amount, units(12) + units(1) / 2);
    EXPECT_EQ(w._Type, 'K');
    EXPECT_EQ(w.Dept.raw(), QByteArray("GAM"));
    // Dates are stored as yyyymmdd numbers. The end date was never set and is stored as 18991230,
    // not 0; the reopened form below must turn that back into a null date.
    EXPECT_EQ(w.OrderDate, 20240101);
    EXPECT_EQ(w.EndDate, 18991230) << "an empty date";
    EXPECT_EQ(w.Group, 0) << "never written";

    // A second form has nothing of the first one's state, so what it shows can only come from the
    // stored record.
    auto* g = open();
    ASSERT_TRUE(g->ShowRecordAt(at));
    EXPECT_EQ(g->eLookupCode->text(), QStringLiteral("NAKTIS"));
    EXPECT_EQ(g->eLookupGroup->text(), QStringLiteral("PRIEDAI"));
    EXPECT_EQ(g->eAmount->text(), QStringLiteral("12,50"));
    EXPECT_EQ(g->sAccount->text(), QStringLiteral("Darbo užmokestis"));
    EXPECT_EQ(g->rgType->checkedId(), 1);
    EXPECT_EQ(g->dtOrderDate->Date(), QDate(2024, 1, 1));
    EXPECT_TRUE(g->dtEndDate->Date().isNull());
    EXPECT_EQ(g->elDeduCode[1]->text(), QStringLiteral("PENS"));
    EXPECT_EQ(g->lDedu[1]->text(), QStringLiteral("+2"));
}

// The code is key 2 and cannot be changed in place: the record is deleted and inserted in
// the save's one transaction. Every write of the move failing in turn leaves the old record.
TEST_F(ExtraRegister, ChangedCodeMovesTheRecordAllOrNothing)
{
    auto* f = open();
    ASSERT_TRUE(f->ShowRecordAt(positionOf("ALG")));
    // Taken before the first move. A delete without its insert would lower the count, and an
    // insert without its delete would raise it.
    const int count = file(dbWEXT).RecordCount();
    // The loop is given the form, the file, a way to type a code and the check for a move that
    // went through: the old code gone, the new one holding the same amount and deductions.
    vxtest::codeMoveFaultLoop(
        *this,
        {*f, dbWEXT, [&](const QString& aCode) { type(f->eLookupCode, aCode); },
         [&](const QString& aOld, const QString& aNew) {
             EXPECT_FALSE(stored(aOld.toLatin1().constData()));
             const auto moved = stored(aNew.toLatin1().constData());
             // ASSERT leaves just this lambda, not the test, but that is enough to keep the lines
             // below from reading an empty optional.
             ASSERT_TRUE(moved);
             EXPECT_EQ(moved->Amount, units(1000));
             EXPECT_EQ(moved->Deductions[2].raw(), QByteArray("PSD"));
             EXPECT_EQ(file(dbWEXT).RecordCount(), count);
         }},
        QStringLiteral("ALG"));
    EXPECT_EQ(f->eLookupCode->text(), QStringLiteral("ALG3"));
}

// A copy starts as a new record filled from its source, code included. It cannot be saved until
// something is typed, and then is refused as a duplicate until the code differs.
TEST_F(ExtraRegister, CopyNeedsACodeOfItsOwn)
{
    auto* f = open();
    ASSERT_TRUE(f->ShowRecordAt(positionOf("V1")));
    const int count = file(dbWEXT).RecordCount();
    f->ClickNavButton(bbiCOPY);
    ASSERT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(f->eLookupCode->text(), QStringLiteral("V1"));
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
    // Typing a name is enough to offer Save while the code is still V1, which brings the save to
    // the duplicate check.
    type(f->eLookupName, QStringLiteral("Kopija"));
    clickSave(*f);
    EXPECT_EQ(lastBox(boxes), QStringLiteral("Kodas \"V1\"  kartojasi."));
    type(f->eLookupCode, QStringLiteral("V3"));
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(file(dbWEXT).RecordCount(), count + 1);
    EXPECT_EQ(stored("V3")->Deductions[1].raw(), QByteArray("VIRSA"));
    // The name "Kopija" went to the new record; the source keeps its own.
    EXPECT_EQ(stored("V1")->Name.text(), QStringLiteral("V1"));
}

// "Vidurkio požymis" shows a stored letter; no save writes the field, a copy keeps it.
TEST_F(ExtraRegister, StoredAverageGroupIsShownAndKept)
{
    // The lookup leaves the file on KOMP, and the position, the buffer and the update below all
    // refer to that record. Another lookup in between would send the 'L' to a different one.
    auto w = *stored("KOMP");
    const int32_t at = file(dbWEXT).Position();
    w.Group = 'L';
    std::memcpy(file(dbWEXT).Data(), &w, sizeof w);
    file(dbWEXT).UpdateRecord();

    auto* f = open();
    ASSERT_TRUE(f->ShowRecordAt(at));
    EXPECT_EQ(f->rgGroup->checkedId(), 1);
    EXPECT_EQ(f->rgGroup->checkedButton()->text(), QStringLiteral("Ligos"));
    f->ClickNavButton(bbiEDIT);
    EXPECT_EQ(f->focusWidget(), f->eLookupGroup) << "an edit starts at the group";
    // Looked at during an edit, when the other fields are open: even then these buttons cannot be
    // chosen.
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(f->rgGroup->button(i)->isEnabled()) << i;
    type(f->eLookupName, QStringLiteral("Kompensacija"));
    // Changes a neighbouring field as well, so the record is really rewritten and the 'L' found
    // afterwards has survived the write.
    f->rgType->button(2)->click();
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored("KOMP")->Group, 'L');
    EXPECT_EQ(stored("KOMP")->_Type, 'S');

    f->ClickNavButton(bbiCOPY);
    type(f->eLookupCode, QStringLiteral("KOMP2"));
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored("KOMP2")->Group, 'L');
}

// An unknown code is marked while it is typed, by shade, strike-out and an empty name, and Save is
// withdrawn. A known code in its place must undo each of these.
TEST_F(ExtraRegister, UnknownSlotIsPinkUntilCorrected)
{
    auto* f = open();
    ASSERT_TRUE(f->ShowRecordAt(positionOf("ALG")));
    f->ClickNavButton(bbiEDIT);
    TLookupEdit* slot = f->elDeduCode[3];
    type(slot, QStringLiteral("NERA"));
    EXPECT_TRUE(f->SlotUnknown(3));
    EXPECT_EQ(slot->palette().color(QPalette::Base), QColor(0xFA, 0xE0, 0xE0));
    EXPECT_TRUE(slot->font().strikeOut());
    EXPECT_TRUE(f->sDeduName[3]->text().isEmpty());
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
    type(slot, QStringLiteral("KAUP"));
    EXPECT_FALSE(f->SlotUnknown(3));
    EXPECT_NE(slot->palette().color(QPalette::Base), QColor(0xFA, 0xE0, 0xE0));
    EXPECT_FALSE(slot->font().strikeOut());
    EXPECT_EQ(f->lDedu[3]->text(), QStringLiteral("+4"));
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored("ALG")->Deductions[3].raw(), QByteArray("KAUP"));
}

// A slot whose code another dialog adds to the tax codes loses its shade on the refresh.
TEST_F(ExtraRegister, SlotsFollowTheTaxCodesWhenTheyChange)
{
    // The pay code is stored with VEL in slot 1 before any tax code VEL exists, so the form opens
    // with an unknown slot.
    payroll.addPayCode({"NAUJ", 'U', units(10), {"GPM", "VEL"}});
    auto* f = open();
    ASSERT_TRUE(f->ShowRecordAt(positionOf("NAUJ")));
    EXPECT_TRUE(f->SlotUnknown(1));
    payroll.addDeduction({"VEL", tmxADDED, {"A0*0.01"}});
    // Plays the notice that the tax code file has changed. sendEvent delivers it before returning,
    // so the event can live on the stack and the checks can follow directly.
    TWindowMessage changed(WM_DBCHANGED, dbWDED, 0);
    QCoreApplication::sendEvent(f, &changed);
    EXPECT_FALSE(f->SlotUnknown(1));
    EXPECT_EQ(f->sDeduName[1]->text(), QStringLiteral("VEL"));
    EXPECT_EQ(f->lDedu[1]->text(), QStringLiteral("+2"));
}

// The browser of a slot offers 's' and 'A' codes, and 'P' codes only while no other slot
// holds one; a pick fills the slot and offers Save.
TEST_F(ExtraRegister, DeductionBrowserOffersOneAdditionalTax)
{
    auto* f = open();
    ASSERT_TRUE(f->ShowRecordAt(positionOf("PRIED")));  // GPM VSD PSD PENS
    f->ClickNavButton(bbiEDIT);
    // Reads the model through f->LookupDedu at each call, because the pointer is null after a
    // browser closes and is set again by the next one. Column 0 holds the code.
    const auto listed = [&] {
        QStringList codes;
        const QAbstractItemModel* m = f->LookupDedu->model();
        for (int r = 0; r < m->rowCount(); ++r)
            codes << m->index(r, 0).data().toString();
        return codes;
    };
    f->elDeduCode[4]->setText(QString());
    // Slots are counted from 0 here: PRIED fills 0 to 3, so 4 is free. The message below counts
    // from 1, and its "slot 4" is index 3, where PENS is.
    f->dbDeduClick(4);
    ASSERT_NE(f->LookupDedu, nullptr);
    QStringList codes = listed();
    EXPECT_FALSE(codes.contains(QStringLiteral("DSD"))) << "slot 4 holds PENS";
    // ALIM and TT are left out whatever the other slots hold, in line with the save, which refuses
    // both.
    EXPECT_FALSE(codes.contains(QStringLiteral("ALIM")));
    EXPECT_FALSE(codes.contains(QStringLiteral("TT")));
    EXPECT_TRUE(codes.contains(QStringLiteral("PROF")));
    EXPECT_TRUE(codes.contains(QStringLiteral("VIRS")));
    f->LookupDeduCancelClick();
    EXPECT_EQ(f->LookupDedu, nullptr);

    // PENS does not stand in its own way: a pick here replaces it, so the record would still have
    // one additional tax and DSD may be offered.
    f->dbDeduClick(3);  // PENS's own slot
    ASSERT_NE(f->LookupDedu, nullptr);
    codes = listed();
    EXPECT_TRUE(codes.contains(QStringLiteral("DSD")));
    f->LookupDedu->selectRow(int(codes.indexOf(QStringLiteral("DSD"))));
    f->LookupDeduDblClick();
    EXPECT_EQ(f->LookupDedu, nullptr);
    EXPECT_EQ(f->elDeduCode[3]->text(), QStringLiteral("DSD"));
    EXPECT_EQ(f->lDedu[3]->text(), QStringLiteral("+4"));
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored("PRIED")->Deductions[3].raw(), QByteArray("DSD"));
}

// The chart's pick fills the account only with a detail account of group K or l.
TEST_F(ExtraRegister, ChartPickTakesADetailCreditAccount)
{
    auto* f = open();
    // KOMP has no account, so a field still empty after a pick shows that the pick was refused.
    ASSERT_TRUE(f->ShowRecordAt(positionOf("KOMP")));
    f->ClickNavButton(bbiEDIT);
    f->sbAccountClick();
    // Sends the form the message of a chart pick directly, with the account's position in the
    // chart file.
    const auto pick = [&](const char* aAccount) {
        TWindowMessage m(WM_DBPICKED, dbACCT, accountPosition(aAccount));
        QCoreApplication::sendEvent(f, &m);
    };
    // "60" fails as a group account; "6000" is a detail account but of group 'd'. The pick is
    // stricter than typing, since a typed 6000 is saved.
    for (const char* refused : {"60", "6000"}) {
        SCOPED_TRACE(refused);
        pick(refused);
        EXPECT_TRUE(f->eLookupAccount->text().isEmpty());
    }
    pick("4400");
    EXPECT_EQ(f->eLookupAccount->text(), QStringLiteral("4400"));
    // The second pick replaces 4400, so a field that already holds an account is overwritten.
    pick("4480");
    EXPECT_EQ(f->eLookupAccount->text(), QStringLiteral("4480"));
    EXPECT_EQ(f->sAccount->text(), QStringLiteral("Mokėtinas atlyginimas"));
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
}

// Each search edit lists the codes on its key, its column first.
TEST_F(ExtraRegister, CodeBrowserOnEachKey)
{
    auto* f = open();
    const struct {
        TLookupEdit* edit;
        const char* start;
        QString first;
        std::array<int, 4> widths;  // the first four columns' parts: the key's order, the rate last
    } cases[] = {
        {f->eLookupCode, "V", QStringLiteral("Kodas | Grupė | Pavadinimas | Tarifas | Atskaitymas"), {90, 90, 220, 80}},
        {f->eLookupGroup, "", QStringLiteral("Grupė | Kodas | Pavadinimas | Tarifas | Atskaitymas"), {90, 90, 220, 80}},
        {f->eLookupName, "", QStringLiteral("Pavadinimas | Kodas | Grupė | Tarifas | Atskaitymas"), {220, 90, 90, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        c.edit->setText(QString::fromLatin1(c.start));
        // Opens the browser on the key of the edit it belongs to, with the text already in the
        // edit.
        c.edit->RightButton()->trigger();
        ASSERT_NE(f->LookupExtra, nullptr);
        const QAbstractItemModel* m = f->LookupExtra->model();
        QStringList head;
        for (int col = 0; col < m->columnCount(); ++col)
            head << m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(head.join(QStringLiteral(" | ")), c.first);
        // Widths scaled alike: each against the rate's.
        const double rate = f->LookupExtra->columnWidth(3);
        // Only proportions are compared, as the real widths depend on scaling: a part of 220
        // against the rate's 80 must give about 2.75, and one of 90 about 1.125.
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(f->LookupExtra->columnWidth(col) / rate, c.widths[std::size_t(col)] / 80.0, 0.05) << col;
        // Closed before the next edit opens its own, so each round checks a new browser.
        f->LookupExtraCancelClick();
    }
    f->eLookupCode->setText(QStringLiteral("V2"));
    f->eLookupCode->RightButton()->trigger();
    ASSERT_NE(f->LookupExtra, nullptr);
    const QAbstractItemModel* m = f->LookupExtra->model();
    int row = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == QStringLiteral("V2"))
            row = r;
    // Stops here if V2 is not listed; row would still be -1 and the reads below would prove
    // nothing.
    ASSERT_GE(row, 0);
    EXPECT_EQ(m->index(row, 3).data().toString(), Money2Text(units(200)));
    // VIRS stands alone in this column, although V2 also holds VIRSA in slot 1, as the last check
    // shows.
    EXPECT_EQ(m->index(row, 4).data().toString(), QStringLiteral("VIRS"));
    f->LookupExtra->selectRow(row);
    // The pick loads the whole record into the form, not just the code into the search edit; the
    // deduction slot proves it.
    f->LookupExtraDblClick();
    EXPECT_EQ(f->eLookupCode->text(), QStringLiteral("V2"));
    EXPECT_EQ(f->elDeduCode[1]->text(), QStringLiteral("VIRSA"));
}

}  // namespace
