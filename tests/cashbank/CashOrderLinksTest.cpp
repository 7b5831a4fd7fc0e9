// The cash orders' journal entry (Ctrl+F10) and their status line: the two-line proposal of
// each order type, the entry reopened through the order's own link or its debt line's, the
// stale link cleared, the receipt order's break of the link, and the status texts of the
// journal, debt and accountable-person links.
#include "cashbank/KIO_Dlg.h"
#include "cashbank/KPO_Dlg.h"
#include "cashbank/MoneyLinks.h"
#include "cashbank/PPK_Dlg.h"
#include "MoneyLinksFixture.h"

#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "ledger/TGL_Dlg.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "support/FaultLoop.h"
#include "support/WhenWaiting.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using vxtest::units;
using vxtest::whenWaiting;

// Overwrites a whole code field at offset aAt of a raw settings record; an empty text clears it.
// The field must lie within the record, because memcpy checks no bounds.
void putCode(QByteArray& aRecord, int aAt, const char* aCode)
{
    code_type c{};
    c.setRaw(aCode);
    std::memcpy(aRecord.data() + aAt, c.Chars, sizeof c.Chars);
}

// Fixture for the Ctrl+F10 and status tests: one customer, two accountable persons, and settings
// that let an order propose an entry. Its helpers store entries and debt lines directly, so a test
// can begin with links that no dialog has made.
class CashOrderJournal : public vxtest::MoneyLinksCompany {
protected:
    void SetUp() override
    {
        addStandardLedger();
        docs.addCustomer({.Code = "UAB1", .Name = "UAB Alfa"});
        docs.addPerson("D1", "Jonas Jonaitis");
        docs.addPerson("D2", "Ona Onaitė");
        // Receipt and disbursement orders have separate settings records. Both get journal KASA
        // and cash account 2711, so the expected proposals differ by order type alone.
        changeSettings("DEFAULT RECEIPT", [](QByteArray& r) {
            putCode(r, vx::gnrl::ReceiptJournalAt, "KASA");
            putCode(r, vx::gnrl::ReceiptCashAccountAt, "2711");
        });
        changeSettings("DEFAULT CASH ORD", [](QByteArray& r) {
            putCode(r, vx::gnrl::CashOrdJournalAt, "KASA");
            putCode(r, vx::gnrl::CashOrdCashAccountAt, "2711");
        });
        boxes.clear();
    }

    // An order of 100,00 on 10 June 2024 from or to UAB1, with its other fields set by aMore.
    int32_t order(char aType, const char* aCode,
                  const std::function<void(mp_trans_header_record_type&)>& aMore = {})
    {
        return MoneyLinksCompany::order({.OrderType = aType, .Code = aCode, .Date = 20240610, .Payee = "UAB1",
                                         .PersonName = "Petras", .Amount = units(100), .Description = "Už prekes"},
                                        aMore);
    }
    // The entry as the status line names it: journal, number in the journal, then the header
    // number in brackets. An entry 5 of journal KA with header 17 gives "KA #5 (#17)".
    QString reference(int32_t aHeaderNo)
    {
        const gl_trans_header_record_type h = header(aHeaderNo);
        return h.Journal.text().trimmed() + QStringLiteral(" #") + QString::number(h.TransNo) + QStringLiteral(" (#") +
               QString::number(aHeaderNo) + QLatin1Char(')');
    }
    // Adds a credit of 100,00 to a customer's 2410 lines and returns the line's number. An
    // aTransNo of 0 means a line without a journal entry.
    int32_t debtLine(const char* aCustomer, const char* aDoc, int32_t aTransNo)
    {
        docs.addLine('C', "2410", aCustomer, ++lineNo_, 20240610, 0, units(100),
                     {.DocKind = dbRCPT, .Doc = aDoc, .TransNo = aTransNo});
        // The number is taken from the file's buffer, which still holds the line just added;
        // another operation on the file in between could replace it.
        return static_cast<const drcr_line_record_type*>(file(dbDCLN).Data())->No;
    }
    // A balanced entry, 100 debit on 2711 against 100 credit on 2410. It returns the header
    // number, which is what an order's TransNo holds.
    int32_t entry()
    {
        return addEntry({"KASA", 20240610, {{"2711", 100, 0}, {"2410", 0, 100}}});
    }
    // The files in which a status text looks its links up: journal entries, debt lines, and the
    // accountable persons' lines and cards.
    vx::MoneyLinkFiles links() { return {file(dbGLTH), file(dbDCLN), &file(dbOALN), &file(dbOAHD)}; }

    // Raised before each use, so the first line of a test is number 1 and no two share a number.
    uint16_t lineNo_ = 0;
};

// An order in memory only, for the functions that take a record and need no dialog. The blanks
// around its number and description are deliberate: the expected texts have "12" and "Už prekes"
// without them.
mp_trans_header_record_type cashOrder(char aType, const char* aDBAccount, int64_t aAmount)
{
    mp_trans_header_record_type mp{};
    mp.OrderType = aType;
    mp.Code.setRaw("  12");
    mp.Date = 20240610;
    mp.Payee.Code.setRaw("UAB1");
    mp.PersonName.setText(QStringLiteral("Petras"));
    mp.Payer.Amount = aAmount;
    mp.DBAccount.setRaw(aDBAccount);
    mp.Description[0].setText(QStringLiteral(" Už prekes "));
    return mp;
}

// Compares the proposal field by field. A receipt order and a voucher debit the cash account and
// credit the other one; a disbursement order does the reverse with the same two accounts.
TEST_F(CashOrderJournal, ProposalsOfEachOrderType)
{
    struct Case {
        char Type;
        // An empty account, as in the voucher's case, puts the second line on "D".
        const char* DBAccount;
        // An empty name leaves the bracketed part out of the description.
        const char* Customer;
        vx::GlProposalLine First, Second;
        const char* Description;
    } cases[] = {
        {'R', "2410", "UAB Alfa", {"2711", units(100), 0}, {"2410", 0, units(100)},
         "KPO 12: Priimta iš Petras (UAB Alfa); Už prekes"},
        {'C', "2410", "UAB Alfa", {"2711", 0, units(100)}, {"2410", units(100), 0},
         "KIO 12: Išduota Petras (UAB Alfa); Už prekes"},
        {'P', "", "", {"2711", units(100), 0}, {"D", 0, units(100)}, "PPK 12: Priimta iš Petras; Už prekes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        const vx::GlProposal p = vx::cashOrderProposal(cashOrder(c.Type, c.DBAccount, units(100)),
                                                       QString::fromUtf8(c.Customer));
        EXPECT_EQ(p.Journal, QStringLiteral("KASA"));
        EXPECT_EQ(p.TransDate, 20240610);
        EXPECT_EQ(p.Proprty, QStringLiteral("UAB1"));
        EXPECT_EQ(p.Description, QString::fromUtf8(c.Description));
        ASSERT_EQ(p.Lines.size(), 2u);
        // Pairs each proposed line with the expected one, so their order counts too: the cash line
        // comes first for all three types.
        for (const auto& [got, want] : {std::pair{p.Lines[0], c.First}, std::pair{p.Lines[1], c.Second}}) {
            EXPECT_EQ(got.Account, want.Account);
            EXPECT_EQ(got.Debit, want.Debit);
            EXPECT_EQ(got.Credit, want.Credit);
        }
    }
    // No cash account in the settings: the cash line too goes on "D".
    changeSettings("DEFAULT CASH ORD", [](QByteArray& r) { putCode(r, vx::gnrl::CashOrdCashAccountAt, ""); });
    // The proposal reads the settings when it is called, so the account cleared just above already
    // shows here.
    EXPECT_EQ(vx::cashOrderProposal(cashOrder('C', "2410", units(5)), {}).Lines[0].Account, QStringLiteral("D"));
}

// The order's text is joined into one string and cut into the entry's three fields of 65
// characters, without regard to words.
TEST_F(CashOrderJournal, ThreeFullDescriptionLinesAreCutAtSixtyFiveAndTheEndIsLost)
{
    const QString a(65, QLatin1Char('a')), b(65, QLatin1Char('b')), c(65, QLatin1Char('c'));
    const int32_t at = order('R', "KPO-1", [&](mp_trans_header_record_type& mp) {
        mp.Description[0].setText(a);
        mp.Description[1].setText(b);
        mp.Description[2].setText(c);
    });
    std::unique_ptr<TKPOForm> f(open<TKPOForm>());
    ASSERT_TRUE(f->ShowRecordAt(at));
    const QString text = QStringLiteral("KPO KPO-1: Priimta iš Petras (UAB Alfa); ") + a + QLatin1Char(' ') + b +
                         QLatin1Char(' ') + c;
    whenWaiting<TGLForm>(main_, *f, [&](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldADD);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(g.CurGlTh().Description[i].text(), text.mid(65 * i, 65)) << i;
        EXPECT_GT(text.size(), 3 * 65) << "the fixture's text is longer than the entry holds";
        g.Button(bbiCANCEL)->click();
    });
    f->CtrlF10Click();
}

// Takes one order through a cancelled proposal, a saved one and a later edit of the linked entry.
// The link may change at the second step alone.
TEST_F(CashOrderJournal, TheSavedProposalBecomesTheLinkAndACancelLeavesNone)
{
    const int32_t at = order('R', "KPO-1", [](mp_trans_header_record_type& mp) { mp.DBAccount.setRaw("2410"); });
    std::unique_ptr<TKPOForm> f(open<TKPOForm>());
    ASSERT_TRUE(f->ShowRecordAt(at));
    ASSERT_TRUE(f->Button(bbiREG_GL)->isEnabled());

    // The callback is set before the press because CtrlF10Click returns only after the journal
    // form has been dealt with.
    whenWaiting<TGLForm>(main_, *f, [](TGLForm& g) { g.Button(bbiCANCEL)->click(); });
    f->CtrlF10Click();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(stored(at).TransNo, 0);
    EXPECT_EQ(f->sOrderLinks->text(), QString());

    // The newest number before the press; a greater one afterwards proves that the save made a new
    // entry.
    const int32_t before = newestHeaderNo();
    whenWaiting<TGLForm>(main_, *f, [&f](TGLForm& g) {
        EXPECT_FALSE(f->isEnabled());
        EXPECT_EQ(g.Cell(TGLForm::colAccount, 0), QStringLiteral("2711"));
        EXPECT_EQ(g.Cell(TGLForm::colAccount, 1), QStringLiteral("2410"));
        g.Button(bbiSAVE)->click();
    });
    f->CtrlF10Click();
    const int32_t saved = newestHeaderNo();
    ASSERT_GT(saved, before);
    EXPECT_EQ(stored(at).TransNo, saved);
    EXPECT_EQ(f->sOrderLinks->text(), QStringLiteral("UŽREGISTRUOTAS ") + reference(saved));
    // After the wait neither the order's pointer nor the main window may still hold the journal
    // form.
    EXPECT_TRUE(f->glForm.isNull());
    EXPECT_EQ(vxtest::newestForm<TGLForm>(main_), nullptr);

    // Again: the linked entry is edited, the link as it was.
    whenWaiting<TGLForm>(main_, *f, [saved](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldEDIT);
        EXPECT_EQ(g.CurGlTh().HeaderNo, saved);
        // Changes an account so that the stored lines show whether this second save took place;
        // the link looks the same either way.
        g.sgTransSetEditText(TGLForm::colAccount, 1, QStringLiteral("5000"));
        g.Button(bbiSAVE)->click();
    });
    f->CtrlF10Click();
    EXPECT_EQ(lines(saved).back().Account.text(), QStringLiteral("5000")) << "the entry was saved";
    EXPECT_EQ(stored(at).TransNo, saved);
    EXPECT_EQ(newestHeaderNo(), saved);
}

// The order names an entry that does not exist, so it gets a new proposal instead of an edit.
TEST_F(CashOrderJournal, AStaleLinkIsClearedBeforeTheProposal)
{
    const int32_t at = order('C', "KIO-1", [](mp_trans_header_record_type& mp) { mp.TransNo = 987654; });
    std::unique_ptr<TKIOForm> f(open<TKIOForm>());
    ASSERT_TRUE(f->ShowRecordAt(at));
    whenWaiting<TGLForm>(main_, *f, [this, at](TGLForm& g) {
        // Checked while the journal form is open: the link is already 0 in the file, so the later
        // cancel has nothing to do with its clearing.
        EXPECT_EQ(stored(at).TransNo, 0);
        EXPECT_EQ(g.ldMode, ldADD);
        g.Button(bbiCANCEL)->click();
    });
    f->CtrlF10Click();
    EXPECT_EQ(stored(at).TransNo, 0);
}

// The order has no entry of its own, but its debt line has one. Ctrl+F10 then edits that entry and
// proposes no second one for the same money.
TEST_F(CashOrderJournal, TheDebtLinesEntryIsReopenedAndNeverLinked)
{
    const int32_t linked = entry();
    // The customer and document number are the order's own, so the line counts as belonging to it.
    const int32_t no = debtLine("UAB1", "KPO-1", linked);
    const int32_t at = order('R', "KPO-1", [no](mp_trans_header_record_type& mp) { mp.DebtLinkNo = no; });
    std::unique_ptr<TKPOForm> f(open<TKPOForm>());
    ASSERT_TRUE(f->ShowRecordAt(at));
    EXPECT_EQ(f->sOrderLinks->text(), QStringLiteral("Užreg.skolose & ") + reference(linked));
    const int32_t before = newestHeaderNo();
    whenWaiting<TGLForm>(main_, *f, [linked](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldEDIT);
        EXPECT_EQ(g.CurGlTh().HeaderNo, linked);
        g.sgTransSetEditText(TGLForm::colAccount, 1, QStringLiteral("5000"));
        g.Button(bbiSAVE)->click();
    });
    f->CtrlF10Click();
    EXPECT_EQ(lines(linked).back().Account.text(), QStringLiteral("5000")) << "the entry was saved";
    // The entry stays the debt line's: even after a save the order's TransNo is still 0.
    EXPECT_EQ(stored(at).TransNo, 0);
    EXPECT_EQ(newestHeaderNo(), before);
}

// While a receipt order is edited, the journal button no longer opens the entry but asks whether
// to break the link. The test answers No, then Yes, and then saves the order.
TEST_F(CashOrderJournal, TheReceiptOrderBreaksItsLinkWithItsSave)
{
    const int32_t linked = entry();
    const int32_t at = order('R', "KPO-1", [linked](mp_trans_header_record_type& mp) { mp.TransNo = linked; });
    std::unique_ptr<TKPOForm> f(open<TKPOForm>());
    ASSERT_TRUE(f->ShowRecordAt(at));
    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    ASSERT_TRUE(f->Button(bbiREG_GL)->isEnabled());

    boxes.queueAnswer(vx::mrNo);
    f->Button(bbiREG_GL)->click();
    // After No, the order being edited keeps its link.
    EXPECT_EQ(f->CurMpTh().TransNo, linked);
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().back().text, QStringLiteral("Ar nutraukti ryšį su ORŽ?"));

    boxes.queueAnswer(vx::mrYes);
    f->Button(bbiREG_GL)->click();
    EXPECT_EQ(f->CurMpTh().TransNo, 0);
    // With the link gone there is nothing left to break, so the button goes off until the edit
    // ends.
    EXPECT_FALSE(f->Button(bbiREG_GL)->isEnabled());
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
    EXPECT_EQ(stored(at).TransNo, linked) << "only the save removes it";
    f->EditSave();
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored(at).TransNo, 0);
    EXPECT_TRUE(headerExists(linked)) << "the entry itself stays";
}

// Checks which commands are enabled while an order is browsed or edited, when an area's password
// is refused, and when the customer's card has a wrong account.
TEST_F(CashOrderJournal, CommandStatesFollowTheLinksAndTheRefusedAreas)
{
    const int32_t linked = entry();
    const int32_t receipt = order('R', "KPO-1", [linked](auto& mp) { mp.TransNo = linked; });
    const int32_t voucher = order('P', "PPK-1");
    std::unique_ptr<TKPOForm> kpo(open<TKPOForm>());
    ASSERT_TRUE(kpo->ShowRecordAt(receipt));
    EXPECT_TRUE(kpo->Button(bbiREG_GL)->isEnabled());
    EXPECT_TRUE(kpo->Button(bbiDR_CR)->isEnabled());
    EXPECT_EQ(kpo->Button(bbiDR_CR)->toolTip(), QStringLiteral("Užregistruoti skolose"));
    kpo->EditStart();
    EXPECT_TRUE(kpo->Button(bbiREG_GL)->isEnabled()) << "the break of the link";
    // The handler is called directly and not through its button, so it must itself refuse to work
    // during an edit. The newest form is still the order's own dialog, which shows that no card
    // was opened.
    kpo->CtrlF9Click();
    EXPECT_EQ(vxtest::newestForm<QWidget>(main_), kpo.get()) << "no registration while the order is edited";
    kpo->EditCancel();

    std::unique_ptr<TPPKForm> ppk(open<TPPKForm>());
    ASSERT_TRUE(ppk->ShowRecordAt(voucher));
    EXPECT_TRUE(ppk->Button(bbiON_ACC)->isEnabled());
    struct Area {
        db_access_type Area;
        TsbName Button;
    };
    // Each area of access governs one button: the ledger the journal entry, credits the debt card,
    // personnel the accountable person's card.
    for (const Area& a : {Area{dbpwGENERAL_LEDGER, bbiREG_GL}, Area{dbpwCREDITS, bbiDR_CR},
                          Area{dbpwPERSONNEL, bbiON_ACC}}) {
        SCOPED_TRACE(int(a.Area));
        // DbAccessState outlives the test, so the old value is kept and put back; otherwise the
        // refusal would spread to the next area and to later tests.
        const uint8_t was = DbAccessState[a.Area];
        DbAccessState[a.Area] = 1;  // its password refused
        // The buttons do not follow the access state by themselves; this call works them out again
        // after each change.
        ppk->SetOrderButtons();
        EXPECT_FALSE(ppk->Button(a.Button)->isEnabled());
        DbAccessState[a.Area] = was;
        ppk->SetOrderButtons();
        EXPECT_TRUE(ppk->Button(a.Button)->isEnabled());
    }

    // A counterparty whose card names an account the chart lacks has no debt command.
    docs.addCard('C', "9999", "UAB1", "5000");
    boxes.clear();
    // Account 9999 is not in the chart. Working out the buttons is enough to bring up the message;
    // no key has to be pressed.
    ppk->SetOrderButtons();
    EXPECT_FALSE(ppk->Button(bbiDR_CR)->isEnabled());
    EXPECT_FALSE(boxes.texts().isEmpty()) << "the card's account is named";
}

// Calls the text function on one order with different links set, then checks that a dialog shows
// the same kind of text. A link counts as the order's only if its line fits the order's customer
// or person.
TEST_F(CashOrderJournal, StatusLines)
{
    const int32_t own = entry();
    const int32_t other = entry();
    // Stored with fixed numbers, so the expected text can be written out in full instead of being
    // built by reference().
    gl_trans_header_record_type ka{};
    ka.HeaderNo = 17;
    ka.Journal.setRaw("KA");
    ka.TransNo = 5;
    ka.TransDate = 20240610;
    insert(dbGLTH, ka);
    // The document number has the same leading blanks as the code cashOrder gives, and the
    // customer is the order's, so this line is its own. The foreign line below differs by customer
    // alone.
    const int32_t ownLine = debtLine("UAB1", "  12", other);
    const int32_t plainLine = debtLine("UAB1", "  12", 0);
    const int32_t foreignLine = debtLine("KITAS", "  12", 0);
    const int32_t personLine = docs.addOnAccLine({"D1", 1, 20240610, units(100), dbRCPT, "12"});
    // Belongs to D2 while the order names D1. It has an entry too, which must not appear in the
    // text of an order that merely points to this line.
    const int32_t otherPerson = docs.addOnAccLine({"D2", 1, 20240610, units(100), dbRCPT, "12", other});

    struct Case {
        const char* Name;
        // Changes one order made anew for the case, so no link is carried over from the case
        // before.
        std::function<void(mp_trans_header_record_type&)> Set;
        QString Text;
    } cases[] = {
        {"nothing", [](auto&) {}, QString()},
        {"own entry", [&](auto& mp) { mp.TransNo = own; }, QStringLiteral("UŽREGISTRUOTAS ") + reference(own)},
        {"locked", [](auto& mp) { mp.TransNo = 17, mp.Status = 'A'; },
         QStringLiteral("UŽFIKSUOTAS: UŽREGISTRUOTAS KA #5 (#17)")},
        {"cancelled", [](auto& mp) { mp.Status = 'P'; }, QStringLiteral("PANAIKINTAS: ")},
        {"debt line's entry", [&](auto& mp) { mp.DebtLinkNo = ownLine; },
         QStringLiteral("Užreg.skolose & ") + reference(other)},
        {"debt line", [&](auto& mp) { mp.DebtLinkNo = plainLine; }, QStringLiteral("Užregistruota skolose")},
        {"foreign debt line", [&](auto& mp) { mp.DebtLinkNo = foreignLine; }, QString()},
        {"foreign debt line, own entry", [&](auto& mp) { mp.DebtLinkNo = foreignLine, mp.TransNo = own; },
         QStringLiteral("Užreg.skolose & ") + reference(own)},
        {"gone debt line, own entry", [&](auto& mp) { mp.DebtLinkNo = 999999, mp.TransNo = own; },
         QStringLiteral("UŽREGISTRUOTAS ") + reference(own)},
        {"person line", [&](auto& mp) { mp.oaLinkNo = personLine; },
         QStringLiteral("Užregistruota atsiskaitymų kortelėje")},
        {"person line, own entry", [&](auto& mp) { mp.oaLinkNo = personLine, mp.TransNo = own; },
         QStringLiteral("Užregistruota atsiskaitymų kortelėje ir ") + reference(own)},
        {"another person's line", [&](auto& mp) { mp.oaLinkNo = otherPerson; }, QString()},
        {"another person's line, own entry", [&](auto& mp) { mp.oaLinkNo = otherPerson, mp.TransNo = own; },
         QStringLiteral("UŽREGISTRUOTAS ") + reference(own)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        mp_trans_header_record_type mp = cashOrder('R', "", units(100));
        // Set for all cases, so the order has a person against whom the two accountable-person
        // lines can be told apart.
        mp.PersonCode.setRaw("D1");
        c.Set(mp);
        EXPECT_EQ(vx::cashOrderLinksText(mp, links()), c.Text);
    }

    // The voucher's employee is the one its accountable-person edit holds.
    mp_trans_header_record_type voucher = cashOrder('P', "", units(100));
    // A voucher's PersonCode stays empty here; its link is accepted because OnAcc.PersonCode names
    // the line's person.
    voucher.OnAcc.PersonCode.setRaw("D1");
    voucher.oaLinkNo = personLine;
    EXPECT_EQ(vx::cashOrderLinksText(voucher, links()), QStringLiteral("Užregistruota atsiskaitymų kortelėje"));

    // The dialog shows it for the order it browses.
    const int32_t at = order('C', "12", [](mp_trans_header_record_type& mp) { mp.TransNo = 17, mp.Status = 'A'; });
    std::unique_ptr<TKIOForm> f(open<TKIOForm>());
    ASSERT_TRUE(f->ShowRecordAt(at));
    EXPECT_EQ(f->sOrderLinks->text(), QStringLiteral("UŽFIKSUOTAS: UŽREGISTRUOTAS KA #5 (#17)"));
}

// Lets the writes of an entry's registration fail in turn. After each failure the entry, its
// lines, the journal and the order must be as they were, so no entry is left without its order's
// link.
TEST_F(CashOrderJournal, EachFailedWriteOfTheEntrysSaveLeavesTheEntryAndTheLinkAsBefore)
{
    // All records of the four files an entry's registration touches, compared as bytes.
    const auto store = [this] {
        return std::vector{records(dbMPTH), records(dbGLTH), records(dbGLTD), records(dbGLJL)};
    };
    int orders = 0;
    int32_t at = 0;
    std::unique_ptr<TKPOForm> f;
    std::vector<std::vector<QByteArray>> before;
    // Each kind on an order of its own.
    const auto next = [&] {
        const std::string number = "KPO-" + std::to_string(++orders);
        at = order('R', number.c_str(), [](mp_trans_header_record_type& mp) { mp.DBAccount.setRaw("2410"); });
        // Replaces the dialog of the order before, which is deleted here. The files are recorded
        // after this, once the new order is stored and shown.
        f.reset(open<TKPOForm>());
        ASSERT_TRUE(f->ShowRecordAt(at));
        before = store();
    };
    next();
    vxtest::FaultLoopOptions options;
    // Called for a run without a failure. The newest entry must be the one the order links; the
    // next order then starts with no link, so its run makes an entry again.
    options.Completed = [&] {
        EXPECT_EQ(stored(at).TransNo, newestHeaderNo());
        next();
    };
    // Over the whole registration, so that a write after the entry's save fails too.
    const int failures = vxtest::faultLoop(
        {"insert", "update", "delete", "commit"},
        [&] { return vxtest::registrationRun<TGLForm>(main_, *f, boxes, {}, [&] { f->CtrlF10Click(); }); },
        [&] {
            EXPECT_EQ(store(), before);
            EXPECT_EQ(f->CurMpTh().TransNo, 0) << "the shown order as stored";
        },
        options);
    // At least five, so more lines or further writes in an entry do not break the test.
    EXPECT_GE(failures, 5) << "the header, its lines, the journal's counter, the order's link and the commit can each fail";
}

}  // namespace
