// The customer card driven offscreen over an open company: the card's refusals, the debt box
// over fixture debt cards, a code change saved through the window (delete and insert, every
// referring file, the loaded settings after the commit), injected failures during that
// save, the browsers, the Intrastat lists and the company settings page waiting for it.
#include "ledger/CustomerForm.h"

#include "data/Bank_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Msg_Dat.h"
#include "data/lBtrErr.h"
#include "ledger/Company.h"
#include "ledger/CountryList.h"
#include "support/CustomerFiles.h"
#include "shell/DialogRegistry.h"
#include "shell/DialogTransaction.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/main.h"
#include "support/BtrieveFault.h"
#include "support/Captions.h"
#include "support/LoadedCompany.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"
#include "support/PackedField.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using vxtest::units;

// As typing does it: the text, the modified flag and the edit signal.
void type(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    // QLineEdit::setText clears the modified flag, so the flag has to be set after the text;
    // swapped, the form would see an unmodified field.
    edit->setModified(true);
    // Unlike real key presses, setText does not emit textEdited, so handlers connected to that
    // signal run only because it is sent here.
    Q_EMIT edit->textEdited(text);
}

// A sibling window of the card that records the refresh messages it is sent.
class Listener : public QWidget {
public:
    // Qt::Window keeps it a top-level window although it has an owner, so it hangs under the same
    // parent as the card instead of being drawn inside it.
    explicit Listener(QWidget* owner) : QWidget(owner, Qt::Window) {}
    // Message type and its WParam, in order of arrival; the last entry is the most recent refresh.
    std::vector<std::pair<int, std::intptr_t>> received;

protected:
    bool event(QEvent* e) override
    {
        const int t = int(e->type());
        if (t == WM_DBCHANGED || t == WM_DBCANCELED || t == WM_DBCLOSED) {
            // The cast is valid only because the type was checked first: the three accepted types
            // arrive as TWindowMessage, any other event would be read as the wrong class.
            // Returning true ends the handling here.
            received.emplace_back(t, static_cast<TWindowMessage*>(e)->WParam);
            return true;
        }
        return QWidget::event(e);
    }
};

// Holds one company, its files, a recorder for message boxes and at most one card. Members are
// built in declaration order: files needs company, and savedInvoice_ comes last, so it keeps the
// settings as they stand once the company is loaded. A test adds its records, calls open(), then
// drives the card as a user would.
class CustomerFormTest : public ::testing::Test {
protected:
    CustomerFormTest() : savedInvoice_(DefaultInvoice) {}
    ~CustomerFormTest() override
    {
        // Runs before the members are destroyed, so the card goes while its parent window and the
        // company's files still exist. Deleting a child also takes it off the parent's list, so
        // main does not delete it again. A test whose card deletes itself must set form to nullptr
        // first.
        delete form;
        // DefaultInvoice is global and outlives the test; without putting it back, the settings of
        // one test would leak into the next.
        DefaultInvoice = savedInvoice_;
    }

    TCustomerForm* open()
    {
        form = new TCustomerForm(&main);
        // The fixture owns the card. With delete-on-close left on, a close would free the object
        // that form still points to.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        QCoreApplication::sendPostedEvents(form);  // the deferred build
        return form;
    }

    // Reads the whole customer register and sorts the codes, so expected lists are written
    // alphabetically whatever order the records were inserted or moved in.
    std::vector<QByteArray> customerCodes()
    {
        std::vector<QByteArray> out;
        for (const auto& c : files.all<customer_record_type>(dbCUST))
            out.push_back(c.Code.raw());
        std::sort(out.begin(), out.end());
        return out;
    }
    customer_record_type customer(const char* aCode)
    {
        for (const auto& c : files.all<customer_record_type>(dbCUST))
            if (c.Code.raw() == aCode)
                return c;
        // ADD_FAILURE does not stop the test: the caller goes on with a zeroed record, so further
        // mismatches may follow this message.
        ADD_FAILURE() << "no customer " << aCode;
        return {};
    }

    // Shows the customer whose code is aCode, walking the register.
    void show(const char* aCode)
    {
        const QString code = QString::fromLatin1(aCode);
        // All the work is in the loop header: it stops at the first matching code, or when no next
        // record is left, and the assertion below tells the two apart.
        for (bool ok = form->FirstItem(); ok && form->elCode->text() != code; ok = form->NextItem()) {
        }
        // A failing ASSERT leaves only this helper, not the calling test, which then goes on with
        // whatever record the card last showed.
        ASSERT_EQ(form->elCode->text(), code);
    }
    // Goes through the real button, so a disabled one saves nothing, and an exception thrown by
    // the save comes out of click() to the test. While a browser is open the same button picks the
    // selected row instead.
    void save() { form->Button(bbiSAVE)->click(); }

    vxtest::LoadedCompany company;
    // Takes the company in its initialiser, so it must stay declared after it.
    vxtest::CustomerFiles files{company};
    vxtest::MessageBoxRecorder boxes;
    QWidget main;
    // Null until open() is called; tests that never open a card leave it so, and deleting null is
    // harmless.
    TCustomerForm* form = nullptr;

private:
    QByteArray savedInvoice_;
};

// The bank's code is captioned as the bank list's column, the account as before, the second
// account as what it is.
TEST_F(CustomerFormTest, TheBankBoxsFieldsReadTheirCaptions)
{
    open();
    QApplication::processEvents();
    const std::pair<const QWidget*, QString> expected[] = {
        {form->elCode, QStringLiteral("Trumpas vardas")},
        {form->elBank, QStringLiteral("Kodas")},
        {form->eBankAcct, QStringLiteral("Sąskaita")},
        {form->eBankAcct2, QStringLiteral("Antra sąskaita")},
    };
    for (const auto& [field, caption] : expected)
        EXPECT_EQ(vx::test::captionBeside(field), caption) << field->objectName().toStdString();
}

// ---- the card's refusals ----

TEST_F(CustomerFormTest, EachRefusalKeepsTheModeFocusesItsControlAndWritesNothing)
{
    // The register the refusals play against: UAB1 holds the code and the registration code that
    // will clash, UAB2 is the one edited, and SWED is the only bank added, so SEB is unknown.
    files.addCustomer({"UAB1", "111"});
    files.addCustomer({"UAB2"});
    bank_record_type bank{};
    bank.Code.setRaw("SWED");
    files.insert(dbBANK, bank);
    open();
    // One wrong input: fill spoils a single field, message is the exact text expected, and focused
    // names the control that must get the focus.
    struct Case {
        const char* what;
        std::function<void(TCustomerForm*)> fill;
        QString message;
        std::function<QWidget*(TCustomerForm*)> focused;
    };
    // Each case spoils one field of an otherwise acceptable card. The typed uab1 is reported as
    // UAB1, so case does not hide a clash. The twelve-digit ILN 477012345678 is numerically below
    // the upper bound and is still refused, so its length counts. The IBAN cases start from
    // LT307300010000000001: one has 31 for the check digits 30, the other a last digit 2 for 1.
    const Case cases[] = {
        {"empty code", [](TCustomerForm* f) { type(f->elCode, QStringLiteral("  ")); },
         QStringLiteral("<Vardas> laukas turi būti užpildytas."), [](TCustomerForm* f) { return f->elCode; }},
        {"code in use", [](TCustomerForm* f) { type(f->elCode, QStringLiteral("uab1")); },
         QStringLiteral("Vardas \"UAB1\" kartojasi."), [](TCustomerForm* f) { return f->elCode; }},
        {"registration code in use", [](TCustomerForm* f) { type(f->elRegister, QStringLiteral("111")); },
         QStringLiteral("Įmonės kodas \"111\" kartojasi."), [](TCustomerForm* f) { return f->elRegister; }},
        {"ILN of twelve digits", [](TCustomerForm* f) { type(f->rzmeILN, QStringLiteral("477012345678")); },
         QStringLiteral("Reikšmė 477012345678 už intervalo [0000000000001, 9999999999999] ribų."),
         [](TCustomerForm* f) { return f->rzmeILN; }},
        {"unknown bank", [](TCustomerForm* f) { type(f->elBank, QStringLiteral("SEB")); },
         QStringLiteral("Banko SEB nėra duomenų bazėje."), [](TCustomerForm* f) { return f->elBank; }},
        {"wrong credit limit", [](TCustomerForm* f) { type(f->aeCrLimit, QStringLiteral("12a")); },
         QStringLiteral("Neteisingas pinigų formatas: 12a."), [](TCustomerForm* f) { return f->aeCrLimit; }},
        {"wrong discount", [](TCustomerForm* f) { type(f->aeDiscount, QStringLiteral("5a%")); },
         QStringLiteral("Neteisingas formatas 5a%."), [](TCustomerForm* f) { return f->aeDiscount; }},
        {"unknown note", [](TCustomerForm* f) { type(f->elMessage, QStringLiteral("KITA")); },
         QStringLiteral("Pranešimo \"KITA\" nėra duomenų bazėje."), [](TCustomerForm* f) { return f->elMessage; }},
        {"IBAN with wrong check digits", [](TCustomerForm* f) { type(f->eBankAcct, QStringLiteral("LT317300010000000001")); },
         QStringLiteral("Sąskaita \"LT317300010000000001\" nėra teisingas IBAN numeris: nesutampa kontroliniai "
                        "skaitmenys (3 ir 4 ženklai). Patikrinkite numerį pagal banko dokumentą."),
         [](TCustomerForm* f) { return f->eBankAcct; }},
        {"second IBAN with a digit changed", [](TCustomerForm* f) { type(f->eBankAcct2, QStringLiteral("LT307300010000000002")); },
         QStringLiteral("Sąskaita \"LT307300010000000002\" nėra teisingas IBAN numeris: nesutampa kontroliniai "
                        "skaitmenys (3 ir 4 ženklai). Patikrinkite numerį pagal banko dokumentą."),
         [](TCustomerForm* f) { return f->eBankAcct2; }},
    };
    // Ten cases run in both modes, as a new customer and as a change to UAB2, which gives twenty
    // refusals on the same form.
    for (const bool editing : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (editing ? " (edit)" : " (add)"));
            if (editing) {
                show("UAB2");
                form->EditStart();
            } else {
                form->AddStart();
                // A valid new code first, so that an empty code is not what gets refused; the
                // cases about the code then overwrite it.
                type(form->elCode, QStringLiteral("NAUJAS"));
            }
            c.fill(form);
            form->eSort->setFocus();  // the refusal must move the focus itself
            // The recorder gathers texts across the whole test, so it is emptied to compare this
            // refusal alone.
            boxes.clear();
            save();
            EXPECT_EQ(boxes.texts(), QStringList{c.message});
            EXPECT_EQ(form->ldMode, editing ? ldEDIT : ldADD);
            // focusWidget() gives the form's last focused child even when the window is not the
            // active one, which makes the check work offscreen.
            EXPECT_EQ(form->focusWidget(), c.focused(form));
            EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
            EXPECT_EQ(customerCodes(), (std::vector<QByteArray>{"UAB1", "UAB2"}));
            form->EditCancel();  // a refused save asks nothing more
            // Stops the test here, since the next case would otherwise start from a form still in
            // edit mode and fail for a misleading reason.
            ASSERT_EQ(form->ldMode, ldLOOKUP);
        }
    }
    // A wrong IBAN is shown the moment its field is left; a right one, or an account of a
    // bank's own numbering, is not.
    form->AddStart();
    for (const auto& [typed, bad] : {std::pair{"LT317300010000000001", true}, std::pair{"LT307300010000000001", false},
                                     std::pair{"40817810099910004312", false}}) {
        SCOPED_TRACE(typed);
        type(form->eBankAcct, QString::fromLatin1(typed));
        // editingFinished normally comes from Enter or from leaving the field; type() does not
        // send it, so it is emitted by hand.
        emit form->eBankAcct->editingFinished();
        EXPECT_EQ(form->eBankAcct->palette().color(QPalette::Base) == vx::kErrorColour, bad);
        EXPECT_EQ(form->eBankAcct->toolTip().contains(QStringLiteral("nėra teisingas IBAN")), bad);
    }
    // The accounts typed above count as changes, and EditCancel would ask about them; clearing the
    // flag lets it leave without a question.
    form->ChangesPending = false;
    form->EditCancel();
    // Its own codes are no clash, and two customers may both lack a registration code.
    show("UAB1");
    form->EditStart();
    type(form->elCode, QStringLiteral("UAB1"));
    type(form->elRegister, QStringLiteral("111"));
    boxes.clear();
    save();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(form->ldMode, ldLOOKUP);
}

// ---- the debt box ----

TEST_F(CustomerFormTest, DebtBoxOverTheCustomersDebtCards)
{
    company.addAccount({"2410", '1', "", 'D', 'T'});
    files.addCustomer({"BE"});                   // no debt cards
    files.addCustomer({"PIRK", "", units(500)}); // a customer card and a supplier card
    files.addCustomer({"TIEK"});                 // a supplier only
    files.addCard('C', "2410", "PIRK");
    // PIRK's two cards are netted: 100 less 30 is 70 on the first, and the 50 on the other brings
    // the debt to 20. With a limit of 500 that leaves 480.
    files.addLine('C', "2410", "PIRK", 1, 20240110, units(100), units(30));
    files.addCard('D', "4430", "PIRK");
    files.addLine('D', "4430", "PIRK", 1, 20240201, units(50), 0);
    files.addCard('D', "4430", "TIEK");
    // TIEK has only this card: 80 less the 20 of the second line gives the 60 shown.
    files.addLine('D', "4430", "TIEK", 1, 20240301, 0, units(80));
    files.addLine('D', "4430", "TIEK", 2, 20240305, units(20), 0);
    open();

    // The last payment is that of the latest line: 20240201 for PIRK and 20240305 for TIEK. A
    // customer without debt cards shows blanks and a date of zero, not 0,00. TIEK has a debt but
    // no limit, so what is left of the limit stays blank while the card is only being viewed.
    const struct {
        const char* code;
        const char* debt;
        const char* left;
        const char* lastAmount;
        int32_t lastDate;
    } cases[] = {
        {"BE", "", "", "", 0},
        {"PIRK", "20,00", "480,00", "-50,00", 20240201},
        {"TIEK", "60,00", "", "-20,00", 20240305},  // the company owes: signs reversed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        show(c.code);
        EXPECT_EQ(form->sCrBal->text(), QString::fromLatin1(c.debt));
        EXPECT_EQ(form->sCrLeft->text(), QString::fromLatin1(c.left));
        EXPECT_EQ(form->sLastPmnAmnt->text(), QString::fromLatin1(c.lastAmount));
        // A zero date stands for no payment and must be shown as an empty text, not passed through
        // the date formatter.
        EXPECT_EQ(form->sLastPmntDate->text(), c.lastDate ? IntDate2Str(c.lastDate) : QString());
        EXPECT_EQ(form->evalLastPmntDate, c.lastDate);
    }

    // Typing a limit shows what is left, also for a limit of zero.
    show("TIEK");
    form->EditStart();
    // 100 less the debt of 60 leaves 40.
    type(form->aeCrLimit, QStringLiteral("100"));
    EXPECT_EQ(form->sCrLeft->text(), QStringLiteral("40,00"));
    // An emptied limit counts as zero during an edit, so 0 less 60 shows -60,00, although the same
    // card left the field blank when it was only viewed.
    type(form->aeCrLimit, QString());
    EXPECT_EQ(form->sCrLeft->text(), QStringLiteral("-60,00"));

    // Figures that differ from the stored ones make the edit worth saving, and are stored.
    boxes.queueAnswer(vx::mrYes);
    // The typed limit is unsaved, so cancelling asks a question; the queued answer lets the edit
    // be dropped and the next customer be shown.
    form->EditCancel();
    show("BE");
    form->EditStart();
    EXPECT_FALSE(form->ChangesPending);  // nothing evaluated, nothing stored
    form->EditCancel();
    show("PIRK");
    form->EditStart();
    // Nothing has been typed yet: the evaluated debt of 20 differs from the balance in the stored
    // record, and that alone marks the edit as changed.
    EXPECT_TRUE(form->ChangesPending);
    EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
    save();
    EXPECT_EQ(form->ldMode, ldLOOKUP);
    // EXPECT_EQ binds its arguments by reference, which a field of a packed record may not allow,
    // so the value is copied out first.
    EXPECT_EQ(vxtest::fieldCopy(customer("PIRK").Balance), units(20));
    EXPECT_EQ(vxtest::fieldCopy(customer("PIRK").LstPymtDate), 20240201);
    form->EditStart();
    // The stored figures now equal the evaluated ones, so a second edit starts with nothing to
    // save.
    EXPECT_FALSE(form->ChangesPending);
}

// ---- a code change through the window ----

class CustomerFormCodeChange : public CustomerFormTest {
protected:
    // Runs after the fixture's constructor and before each test body. Two customers get the same
    // kinds of documents: OLD is the one to be renamed, KITAS is the control whose references must
    // never change. The form is opened last, over complete files, and is left standing on OLD.
    void SetUp() override
    {
        company.addAccount({"2410", '1', "", 'D', 'T'});
        for (const char* who : {"OLD", "KITAS"}) {
            customer_record_type c{};
            c.Code.setRaw(who);
            // The registration code and the three figures below mark OLD's record, so a test can
            // tell whether the whole record was moved or rebuilt from the fields on the card.
            c._Register.setRaw(QByteArray(who) == "OLD" ? "123" : "");
            c.BegBal = units(7);
            c.FstInvDate = 20230105;
            c.LastPayment = units(3);
            files.insert(dbCUST, c);
            files.addDocumentsOf(who);
        }
        // The company's own card in the invoice settings, stored and loaded.
        QByteArray own(300, '\0');
        // The name of the settings goes to the start of the image and the customer code to offset
        // 18. The buffer is filled with zeros, so both texts end in a null; references() reads the
        // code back from the same offset.
        std::memcpy(own.data(), "DEFAULT INVOICE", 15);
        std::memcpy(own.data() + 18, "OLD", 3);
        PutGnrl(own);
        // The loaded copy is set as well as the stored one, because a rename has to reach both and
        // they are checked separately.
        DefaultInvoice = own;
        open();
        show("OLD");
    }

    // Every customer code the documents and the invoice settings (stored, loaded) hold.
    std::vector<QByteArray> references()
    {
        // The order is fixed: document codes, then the stored settings, then the loaded ones. Two
        // results can therefore be compared as whole vectors, and a difference shows at its own
        // position.
        std::vector<QByteArray> out = files.documentCodes();
        const auto code = [](const QByteArray& image) {
            const QByteArray field = image.mid(18, 10);
            // Cuts the ten-byte field at its first null, so OLD followed by zeros is read as the
            // three letters OLD.
            return field.left(field.indexOf('\0'));
        };
        const auto stored = vx::readStoredGnrl("DEFAULT INVOICE");
        // Missing stored settings add an empty code instead of being skipped, so the positions
        // stay aligned and the loss shows up as a mismatch.
        out.push_back(stored ? code(stored->FixedPart + stored->Body) : QByteArray());
        out.push_back(code(DefaultInvoice));
        return out;
    }
    static std::vector<QByteArray> renamed(std::vector<QByteArray> codes)
    {
        // Builds the expected result from the state before the save: each OLD becomes NEW and
        // other codes, such as KITAS, are kept as they are.
        for (QByteArray& c : codes)
            if (c == "OLD")
                c = "NEW";
        return codes;
    }
};

TEST_F(CustomerFormCodeChange, SavedCodeReachesEveryReferenceAndTheLoadedSettings)
{
    // Has the same parent as the card, so it stands for another open window that must hear of the
    // change.
    Listener other(&main);
    const std::vector<QByteArray> before = references();
    const std::vector<QByteArray> expected = renamed(before);
    // Guards the test itself: if no reference held OLD, the comparison below would pass without
    // proving anything.
    ASSERT_NE(expected, before);

    form->EditStart();
    // Typed in lower case on purpose; the card must store and show NEW.
    type(form->elCode, QStringLiteral("new"));
    save();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    ASSERT_EQ(form->ldMode, ldLOOKUP);
    EXPECT_EQ(customerCodes(), (std::vector<QByteArray>{"KITAS", "NEW"}));
    EXPECT_EQ(references(), expected);
    // The card was moved whole: what the card does not show is kept.
    const customer_record_type moved = customer("NEW");
    EXPECT_EQ(moved._Register.raw(), "123");
    EXPECT_EQ(vxtest::fieldCopy(moved.BegBal), units(7));
    EXPECT_EQ(vxtest::fieldCopy(moved.FstInvDate), 20230105);
    EXPECT_EQ(vxtest::fieldCopy(moved.LastPayment), units(3));
    EXPECT_EQ(vxtest::fieldCopy(moved.Balance), units(3));  // the moved debt cards, evaluated under the new code
    // The form stands on the moved record, ready for the next change.
    EXPECT_EQ(form->elCode->text(), QStringLiteral("NEW"));
    // oldCode is the code the next rename starts from. Left at OLD, a second change would look for
    // references that no longer exist.
    EXPECT_EQ(form->oldCode.raw(), "NEW");
    EXPECT_EQ(form->sCrBal->text(), QStringLiteral("3,00"));
    EXPECT_FALSE(form->StatusBar1->isVisible());
    EXPECT_TRUE(form->NavPanel->isVisible());
    // back() on an empty vector is undefined, so the test has to stop here if no message came.
    ASSERT_FALSE(other.received.empty());
    EXPECT_EQ(other.received.back(), std::make_pair(WM_DBCHANGED, std::intptr_t(dbCUST)));

    // Back to its old code: the change runs the other way.
    form->EditStart();
    type(form->elCode, QStringLiteral("OLD"));
    save();
    // The round trip must give the original references exactly, which also shows that no KITAS
    // entry was drawn into either rename.
    EXPECT_EQ(references(), before);
}

TEST_F(CustomerFormCodeChange, AFailureDuringTheSaveLeavesEverythingAndTheEdit)
{
    // One edit is opened and typed once, then saved again after each failure without retyping, so
    // every round also proves that the previous one left the edit usable.
    const std::vector<QByteArray> before = references();
    form->EditStart();
    type(form->elCode, QStringLiteral("NEW"));
    // The card's own move, money orders, stock lines, debt lines and cards, the settings, the commit.
    for (const char* spec : {"insert:1:ioerr", "update:1:ioerr", "update:6:ioerr", "update:9:ioerr", "update:12:ioerr",
                             "update:14:ioerr", "commit:1:ioerr"}) {
        // A spec names an operation, which call of it is to fail, and the error. The update counts
        // follow the order in which the save rewrites the files and the number of fixture
        // documents, so a change to either moves the failure to another file.
        SCOPED_TRACE(spec);
        {
            // The inner block ends the fault before the checks, which read the same files and must
            // not meet it.
            vxtest::BtrieveFault fault(spec);
            EXPECT_THROW(save(), EBtrieveException);
        }
        EXPECT_EQ(customerCodes(), (std::vector<QByteArray>{"KITAS", "OLD"}));
        EXPECT_EQ(references(), before);
        EXPECT_EQ(form->ldMode, ldEDIT);
        EXPECT_EQ(form->elCode->text(), QStringLiteral("NEW"));
        // The typed NEW stays in the edit while oldCode is still OLD; both are needed for the
        // repeated save to rename from the right code.
        EXPECT_EQ(form->oldCode.raw(), "OLD");
        EXPECT_TRUE(form->ChangesPending);
        EXPECT_FALSE(form->StatusBar1->isVisible());
    }
    // The edit saved again goes through whole.
    save();
    EXPECT_EQ(form->ldMode, ldLOOKUP);
    EXPECT_EQ(references(), renamed(before));
    EXPECT_EQ(customerCodes(), (std::vector<QByteArray>{"KITAS", "NEW"}));
}

TEST_F(CustomerFormCodeChange, ACloseDuringTheRewriteStopsItUndoesItAndThenClosesTheCard)
{
    const std::vector<QByteArray> before = references();
    // Turns off the fixture's ownership for this test, so the close really deletes the card and
    // the order of save and deletion can be seen.
    form->setAttribute(Qt::WA_DeleteOnClose, true);
    // A QPointer becomes null when its object is deleted, so the test can ask whether the card is
    // alive without touching freed memory.
    const QPointer<TCustomerForm> card(form);
    form->EditStart();
    type(form->elCode, QStringLiteral("NEW"));
    // The answers are used in order: No to waiting, then Yes to being sure, which together break
    // off the running save.
    boxes.queueAnswer(vx::mrNo);   // "... Ar galite palaukti?"
    boxes.queueAnswer(vx::mrYes);  // "Ar Jūs įsitikinęs?"
    // The first events the save lets through are those of its progress bar, mid-rewrite.
    QTimer::singleShot(0, form, [card] { card->close(); });
    // The close handled inside the rewrite does not destroy the card at once; the save is broken
    // off and leaves click() as a TransactionError, with the files back at OLD.
    EXPECT_THROW(save(), vx::TransactionError);
    ASSERT_TRUE(card);  // the card outlives its own save
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("VYKSTA DUOMENŲ PAKEITIMAI! Ar galite palaukti?"),
                                          QStringLiteral("Ar Jūs įsitikinęs?")}));
    EXPECT_EQ(customerCodes(), (std::vector<QByteArray>{"KITAS", "OLD"}));
    EXPECT_EQ(references(), before);
    // Must be cleared although the save ended by an exception, or the card would still take itself
    // to be in the middle of one.
    EXPECT_FALSE(form->inProgress);
    // Then it closes, asking nothing more.
    QCoreApplication::sendPostedEvents();
    // Deferred deletes are not delivered by the plain sendPostedEvents() call when no event loop
    // is running, so they are asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(card);
    EXPECT_EQ(boxes.texts().size(), 2);
    // The card has deleted itself; without this the fixture's destructor would delete it a second
    // time.
    form = nullptr;
}

TEST_F(CustomerFormCodeChange, ACodeStillHeldByADeletedCustomersDebtCardsIsRefused)
{
    // Only a debt card carries NEW and no customer record does, so the clash must be found in the
    // debt cards too. Renaming OLD to it would mix the debts of two customers.
    files.addCard('C', "2410", "NEW");  // its customer card deleted long ago
    const std::vector<QByteArray> before = references();
    form->EditStart();
    type(form->elCode, QStringLiteral("NEW"));
    boxes.clear();
    save();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Vardas \"NEW\" kartojasi.")});
    EXPECT_EQ(form->ldMode, ldEDIT);
    EXPECT_EQ(form->focusWidget(), form->elCode);
    EXPECT_EQ(customerCodes(), (std::vector<QByteArray>{"KITAS", "OLD"}));
    EXPECT_EQ(references(), before);
}

// ---- the browsers ----

TEST_F(CustomerFormTest, CancellingTheBrowserOnAnEmptyCardLeavesItEmpty)
{
    files.addCustomer({"AAA", "111"});
    files.addCustomer({"BBB", "222"});
    open();
    // Zero means that no record is shown: opening the card does not move to the first customer,
    // even with two in the register.
    ASSERT_EQ(form->ldDataRef, 0);
    form->elCode->RightButton()->trigger();
    ASSERT_TRUE(form->LookupCustomer);
    // The browser borrows the card's own buttons, so the hint tells which job the Cancel button
    // has at the moment.
    EXPECT_EQ(form->Button(bbiCANCEL)->toolTip(), QStringLiteral("Grįžti"));
    form->Button(bbiCANCEL)->click();
    // No event loop runs between the steps, so the browser's deferred deletion has to be delivered
    // by hand before the card is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->LookupCustomer);
    EXPECT_EQ(form->elCode->text(), QString());
    EXPECT_EQ(form->elRegister->text(), QString());
    // With no record behind the card there is nothing to edit or delete, and a browser cancelled
    // without a pick must not change that.
    EXPECT_FALSE(form->Button(bbiEDIT)->isEnabled());
    EXPECT_FALSE(form->Button(bbiDELETE)->isEnabled());
}


TEST_F(CustomerFormTest, BrowsersPickACustomerABankAndANote)
{
    // The names run against the codes: B is Ąžuolas and A is Zuikis. Sorted by name B comes first,
    // by code A would, so the first row tells which order the list uses. The record is reused, so
    // both customers have the bank account LT12.
    customer_record_type c{};
    c.Code.setRaw("B");
    c.Name.setText(QStringLiteral("Ąžuolas"));
    c.BankAccount.setRaw("LT12");
    files.insert(dbCUST, c);
    c.Code.setRaw("A");
    c.Name.setText(QStringLiteral("Zuikis"));
    files.insert(dbCUST, c);
    bank_record_type bank{};
    bank.Code.setRaw("SWED");
    bank.Name.setText(QStringLiteral("Swedbank"));
    files.insert(dbBANK, bank);
    message_record_type note{};
    note.Code.setRaw("SKOLA");
    note.Warning = 'A';
    note.Description[0].setText(QStringLiteral("Skolininkas"));
    files.insert(dbMSG, note);
    open();

    // On the name: the name first, the bank account last, widths on 650.
    form->elCustName->RightButton()->trigger();
    ASSERT_TRUE(form->LookupCustomer);
    TLookupListView* list = form->LookupCustomer;
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
    ASSERT_EQ(list->model()->columnCount(), 8);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Pavadinimas"));
    EXPECT_EQ(list->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Sąskaita"));
    // Column widths are given for a form 650 wide and scaled in whole numbers: at a width of 975
    // the account column gets 975 * 120 / 650 = 180.
    EXPECT_EQ(list->horizontalHeader()->sectionSize(7), form->width() * 120 / 650);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Ąžuolas"));
    EXPECT_EQ(list->model()->index(0, 7).data().toString(), QStringLiteral("LT12"));
    // The second row by name is Zuikis, whose code A is expected in the card after the pick.
    list->selectRow(1);
    form->Button(bbiSAVE)->click();  // "Pasirinkti"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->LookupCustomer);
    EXPECT_EQ(form->elCode->text(), QStringLiteral("A"));
    // A picked record counts as being in the middle even though A is the lowest code in the
    // register.
    EXPECT_EQ(form->ldBtr->ldPosition, ldpMIDDLE);
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), TLookupForm::ButtonHint(bbiSAVE));
    EXPECT_TRUE(form->Button(bbiEDIT)->isEnabled());

    // In the edit the bank and the note are picked into their edits.
    form->EditStart();
    // Neither customer has debt cards, so entering the edit changes nothing; the pending change
    // checked below can come only from the pick.
    EXPECT_FALSE(form->ChangesPending);
    form->elBank->RightButton()->trigger();
    ASSERT_TRUE(form->LookupFromBank);
    form->LookupFromBank->selectRow(0);
    // While a list is open this click picks the row; the record itself is written only by the
    // save() further down, once both lists are closed.
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(form->elBank->text(), QStringLiteral("SWED"));
    EXPECT_EQ(form->lBankName->text(), QStringLiteral("Swedbank"));
    EXPECT_TRUE(form->ChangesPending);
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), TLookupForm::ButtonHint(bbiSAVE));
    form->elMessage->RightButton()->trigger();
    ASSERT_TRUE(form->LookupFromMsg);
    // The note was stored with the letter A as its warning, and the list shows that as words.
    EXPECT_EQ(form->LookupFromMsg->model()->index(0, 1).data().toString(), QStringLiteral("Apie klientą"));
    form->LookupFromMsg->selectRow(0);
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(form->elMessage->text(), QStringLiteral("SKOLA"));
    save();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(customer("A").BankCode.raw(), "SWED");
    EXPECT_EQ(customer("A").MsgCode.raw(), "SKOLA");
}

// A bank deleted while its list shows it: the pick writes an empty code instead of failing
// on the gone record.
TEST_F(CustomerFormTest, RegressABankGoneMeanwhileLeavesAnEmptyCode)
{
    files.addCustomer({"A", "111"});
    bank_record_type bank{};
    bank.Code.setRaw("SWED");
    files.insert(dbBANK, bank);
    open();
    show("A");
    form->EditStart();
    form->elBank->RightButton()->trigger();
    ASSERT_TRUE(form->LookupFromBank);
    form->LookupFromBank->selectRow(0);
    // Works on the file behind the open list's back: GetDirect makes the selected row's record
    // current, DeleteRecord removes it, and the list still shows the row when the pick is clicked.
    TVexaBtrieve& banks = files.file(dbBANK);
    ASSERT_TRUE(banks.GetDirect(form->LookupFromBank->selectedPosition()));
    banks.DeleteRecord();
    form->Button(bbiSAVE)->click();
    EXPECT_FALSE(form->LookupFromBank);
    EXPECT_EQ(form->elBank->text(), QString());
    // An empty code from a failed lookup is still a pick, so the edit counts as changed, and no
    // message box is raised.
    EXPECT_TRUE(form->ChangesPending);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

// ---- Intrastat, marks ----

TEST_F(CustomerFormTest, IntrastatCodesAndTheColourMarkAreStoredAndShown)
{
    const QStringList& countries = vx::CountryList();
    // The entries have fixed columns: the two-letter code, the name padded to 40 characters, then
    // the three-letter and the numeric code. The sender box below has 137 entries, these 136 and
    // an empty one in front.
    ASSERT_EQ(countries.size(), 136);
    EXPECT_TRUE(countries.front().startsWith(QStringLiteral("AF Afganistanas ")));
    EXPECT_TRUE(countries.front().endsWith(QStringLiteral(" AFG 004")));
    EXPECT_EQ(countries.back(), QStringLiteral("XX ") + QStringLiteral("Nežinoma").leftJustified(40) +
                                    QStringLiteral(" XXX 999"));
    EXPECT_TRUE(countries.contains(QStringLiteral("LT ") + QStringLiteral("Lietuvos Respublika").leftJustified(40) +
                                   QStringLiteral(" LTU 440")));

    files.addCustomer({"UAB1"});
    open();
    EXPECT_EQ(form->cbCustomsTrans->count(), 6);
    EXPECT_EQ(form->cbCustomsDelivery->count(), 15);
    EXPECT_EQ(form->cbCustomsTransp->count(), 15);
    EXPECT_EQ(form->cbCustomsSender->count(), 137);
    EXPECT_EQ(form->cbCustomsTrans->itemText(0), QString());

    show("UAB1");
    form->EditStart();
    form->cbCustomsTrans->setCurrentIndex(3);     // "13. Prekių mainai (barteris)"
    form->cbCustomsDelivery->setCurrentIndex(1);  // "EXW Iš įmonės"
    form->cbCustomsTransp->setCurrentIndex(9);    // "30 Autokelių transportas"
    // The space after LT is part of the search, so only an entry whose two-letter code is LT can
    // match.
    form->cbCustomsSender->setCurrentIndex(form->cbCustomsSender->findText(QStringLiteral("LT "), Qt::MatchStartsWith));
    form->ccbColor->setCurrentIndex(3);
    EXPECT_TRUE(form->ChangesPending);
    // The colour is previewed on the name at once, before anything is saved.
    EXPECT_EQ(form->elCustName->palette().color(QPalette::Text), QColor(Qt::red));
    form->cbCustomsSender->showPopup();
    EXPECT_EQ(form->cbCustomsSender->view()->window()->width(), 256);
    form->cbCustomsSender->hidePopup();
    save();
    const customer_record_type c = customer("UAB1");
    // Only the code at the head of the chosen entry is stored: "13. Prekių mainai (barteris)"
    // leaves 13, without the dot, and "EXW Iš įmonės" leaves EXW.
    EXPECT_EQ(c.Customs.Trans.text(), QStringLiteral("13"));
    EXPECT_EQ(c.Customs.Delivery.text(), QStringLiteral("EXW"));
    EXPECT_EQ(c.Customs.Transp.text(), QStringLiteral("30"));
    EXPECT_EQ(c.Customs.Sender.text(), QStringLiteral("LT"));
    // What is stored is a colour value, not the index in the box: entry 3 is written as 12 and
    // must be turned back into entry 3 on reading.
    EXPECT_EQ(c.Color, 12);

    // Loads the record anew, so the boxes checked below are filled from the stored codes and not
    // left over from the edit.
    form->FirstItem();
    EXPECT_EQ(form->cbCustomsDelivery->currentText(), QStringLiteral("EXW Iš įmonės"));
    EXPECT_EQ(form->ccbColor->currentIndex(), 3);
    form->EditStart();
    EXPECT_FALSE(form->ChangesPending);  // showing the stored codes is no change
}

// ---- the customer list ----

TEST_F(CustomerFormTest, PrintRunsTheListOverTheDisabledCardAndShowsTheRecordAnew)
{
    open();
    // The register is still empty here; the customer is added only afterwards, and showing it is
    // what enables the button.
    EXPECT_FALSE(form->Button(bbiPRINT)->isEnabled());  // nothing to list
    EXPECT_EQ(form->Button(bbiPRINT)->toolTip(), QStringLiteral("Spausdinti klientų sąrašą"));
    files.addCustomer({"UAB1"});
    show("UAB1");
    ASSERT_TRUE(form->Button(bbiPRINT)->isEnabled());
    form->EditStart();
    EXPECT_FALSE(form->Button(bbiPRINT)->isEnabled());
    form->EditCancel();
    ASSERT_TRUE(form->Button(bbiPRINT)->isEnabled());

    // Another user renames the customer while the list is open.
    bool boxDisabled = false;
    QString dialog;
    // Printing opens a modal dialog that blocks click() until it is closed, so the work is queued
    // beforehand and runs inside the dialog's event loop. The locals captured by reference stay
    // valid because click() returns only after this has run.
    QTimer::singleShot(0, form, [&] {
        boxDisabled = !form->gb->isEnabled();
        customer_record_type c = customer("UAB1");
        c.Name.setText(QStringLiteral("Pervadintas"));
        for (bool ok = files.file(dbCUST).StepFirstRecord(); ok; ok = files.file(dbCUST).StepNextRecord()) {
            // Copies the changed record over each one stepped to, which is right only because UAB1
            // is the sole customer in the file.
            std::memcpy(files.file(dbCUST).Data(), &c, sizeof c);
            files.file(dbCUST).UpdateRecord();
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialog = QString::fromLatin1(modal->metaObject()->className());
            // Without this the dialog would never end and the click below would not return.
            modal->close();
        }
    });
    form->Button(bbiPRINT)->click();
    EXPECT_TRUE(boxDisabled);
    EXPECT_EQ(dialog, QStringLiteral("TCustomerPrintForm"));
    EXPECT_TRUE(form->gb->isEnabled());
    // The new name was written while the dialog was open, so seeing it proves that the card read
    // its record again after printing.
    EXPECT_EQ(form->elCustName->text(), QStringLiteral("Pervadintas"));
}

// ---- the company settings page ----

TEST_F(CustomerFormTest, CompanyRecordPageWaitEndsWhenTheCardSaves)
{
    auto mainForm = std::make_unique<TMainForm>();
    // Owned by this test's own main form, not by the fixture's window, and deleted by hand at the
    // end, before that form goes.
    auto* settings = new TCompanyForm(mainForm.get(), false);
    settings->show();
    QCoreApplication::sendPostedEvents(settings);
    QPointer<TCustomerForm> card;
    bool waited = false;
    // Choosing the page below starts a wait that does not return until a customer is saved, so the
    // user's part is queued first and runs from within that wait.
    QTimer::singleShot(0, settings, [&] {
        // The settings page opens the customer card itself; the test finds it among the children
        // of the main form.
        for (QObject* child : mainForm->children())
            if (auto* f = qobject_cast<TCustomerForm*>(child))
                card = f;
        waited = settings->WaitingForCustomers();
        if (card) {
            // The card finishes building in a posted event, which must be delivered before its
            // fields and buttons are used.
            QCoreApplication::sendPostedEvents(card);
            card->AddStart();
            type(card->elCode, QStringLiteral("MES"));
            card->Button(bbiSAVE)->click();
        }
        if (!card || card->ldMode != ldLOOKUP) {
            // Ends the wait all the same, so that a failing test does not hang.
            ADD_FAILURE() << "the card did not save: " << boxes.texts().join(u'|').toStdString();
            TWindowMessage end(WM_DBCLOSED, dbCUST, settings->CustomerTag());
            QCoreApplication::sendEvent(settings, &end);
        }
    });
    // Returns only when the wait is over; by then the queued steps have added and saved the
    // customer MES.
    settings->PageControl1->setCurrentIndex(2);
    // Set inside the wait, so it proves that the page really was waiting and did not just pass
    // through.
    EXPECT_TRUE(waited);
    EXPECT_FALSE(settings->WaitingForCustomers());
    EXPECT_TRUE(settings->PageControl1->isEnabled());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->ldMode, ldLOOKUP);
    EXPECT_EQ(customerCodes(), std::vector<QByteArray>{"MES"});
    delete settings;
}

}  // namespace

// ---- the phone fields ----

// A number typed by the keys is shown whole through the phone picture once saved, however
// many characters the picture makes of it: no digit is cut at the edit's limit.
TEST_F(CustomerFormTest, ATypedPhoneNumberIsShownWithEveryDigit)
{
    files.addCustomer({"UAB1"});
    open();
    // The picture adds brackets, dashes and spaces: nine typed digits become 14 characters and
    // eleven become 17, so a limit counted in digits would cut the end off.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"852111111", "(8-52) 111 111"}, {"37052123456", "37 (0-52) 123 456"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        show("UAB1");
        form->EditStart();
        for (QLineEdit* edit : {form->ePhone, form->ePhone2, form->eFax}) {
            edit->setFocus();
            // The second round edits the number saved by the first; selecting it makes the typed
            // keys replace it and not add to it.
            edit->selectAll();
            // Real key events pass through the edit's own input handling one character at a time,
            // which the type() helper would bypass.
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        }
        save();
        ASSERT_EQ(form->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
        // Loads the saved record again, so the texts below come from the file by way of the
        // picture, not from what was typed.
        form->FirstItem();
        EXPECT_EQ(form->ePhone->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(form->ePhone2->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(form->eFax->text(), QString::fromLatin1(c.shown));
    }
}
