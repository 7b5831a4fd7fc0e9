// The periodic payment orders offscreen: the enabling rule, the copies of the orders of a
// range to an issue date under the next numbers, the payees' property compared exactly,
// nothing copied after a missing payee, a number without a trailing number or a refused
// right, the messages, and a failing write at every point of a run leaving the orders as
// they were.
#include "cashbank/MPRcr.h"
#include "cashbank/MP_Number.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/MP_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"
#include "support/BtrieveFault.h"
#include "support/CustomerFiles.h"
#include "support/PackedField.h"
#include "support/RunCompany.h"

#include <QCoreApplication>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using vxtest::units;

// Fixture for the copying dialog. Tests write source orders straight into the order file, open the
// form on a hidden parent, set it up with ready() and start the run. They then judge it by three
// things: the records in the file, the message boxes that came up and the status text.
class RecurringOrders : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        // Each payee covers one outcome of the property filter. DARB1 and DARB2 carry the property
        // the form presets, MAZ the same words in another letter case, and KITAS a different
        // property.
        docs.addCustomer({.Code = "DARB1", .Proprty = "DU DARBUOT"});
        docs.addCustomer({.Code = "DARB2", .Proprty = "DU DARBUOT"});
        docs.addCustomer({.Code = "MAZ", .Proprty = "du darbuot"});
        docs.addCustomer({.Code = "KITAS", .Proprty = "KITA"});
        // Several tests take an empty message list as the sign of a successful run, so each starts
        // with none.
        boxes.clear();
    }
    // Writes one source order and returns its position in the file. The links, print mark and
    // service date are then filled with nonzero values, so a zero found in a copy proves that the
    // run cleared the field.
    int32_t add(char aType, const char* aCode, int32_t aDate, const char* aPayee)
    {
        const int32_t at = docs.addMoneyDocument({.OrderType = aType, .Code = aCode, .Date = aDate, .Payee = aPayee,
                                                  .Amount = units(25), .Status = 'A', .TransNo = ++entries_,
                                                  .Description = "Atlyginimas"});
        // The update rewrites the record that GetDirect made current, and the fields are changed
        // in place in the file's own buffer. No other read of this file may come between the two
        // calls.
        TVexaBtrieve& mpth = file(dbMPTH);
        mpth.GetDirect(at);
        auto& mp = *static_cast<mp_trans_header_record_type*>(mpth.Data());
        mp.DebtLinkNo = 6;
        mp.oaLinkNo = 7;
        mp.Print = 1;
        mp.ServiceDate = aDate;
        mp.Payer.Code.setRaw("IMONE");
        mpth.UpdateRecord();
        return at;
    }
    // Three matching orders of May, the newest payment order numbered 20, and orders that
    // are not copied.
    void addMay()
    {
        // Only 15, 16 and 17 qualify. Order 18 has a payee of another property, 19 is of type R,
        // and 20 lies after May but holds the highest number, so the copies begin at 21. Codes are
        // padded on the left to ten characters.
        add('B', "        15", 20240505, "DARB1");
        add('B', "        16", 20240510, "DARB2");
        add('B', "        18", 20240512, "KITAS");
        add('R', "        19", 20240515, "DARB1");
        add('B', "        17", 20240520, "DARB1");
        add('B', "        20", 20240601, "KITAS");
    }
    std::unique_ptr<TPaymentOrderRecurringForm> open()
    {
        // The constructor throws while the order file is empty, so a test has to add at least one
        // order before calling this.
        return std::make_unique<TPaymentOrderRecurringForm>(&main_);
    }
    // Gives the form what it needs to offer the run: an issue date after the preset range and the
    // answer yes. The handler is called last, so the button is judged on both values.
    static void ready(TPaymentOrderRecurringForm& f, int32_t aIssue = 20240610)
    {
        f.dtMPDate->SetDate(IntDate2DateTime(aIssue));
        vx::TLedgerRunForm::SetAnswer(f.rgCheckArchive, true);
        f.rgCheckArchiveClick();
    }
    std::vector<mp_trans_header_record_type> copiesOf(int32_t aDate)
    {
        // Copies are recognised by their date alone. This works because no source order is dated
        // on the issue date the tests use, 10 June 2024.
        std::vector<mp_trans_header_record_type> out;
        for (const auto& mp : docs.all<mp_trans_header_record_type>(dbMPTH))
            if (mp.Date == aDate)
                out.push_back(mp);
        return out;
    }

    vxtest::CustomerFiles docs{*this};
    // Parent of the forms. Each form is destroyed inside its test, which takes it off this widget,
    // so the parent does not delete it a second time.
    QWidget main_;
    int32_t entries_ = 0;  // each source's own journal entry
};

TEST_F(RecurringOrders, IsRegisteredAndRefusesAnEmptyFile)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TPaymentOrderRecurringForm")), nullptr);
    try {
        open();
        FAIL() << "made without a money document";
    } catch (const EVexadorException& e) {
        // The expected text is built from the same message number and argument, so rewording the
        // message table does not break the test.
        EXPECT_EQ(e.message(), EVexadorException(1020, QStringLiteral("Mokėjimo nurodymų")).message());
    }
}

TEST_F(RecurringOrders, RangeIsThePeriodBeforeTodaysAndThePropertyIsPreset)
{
    add('B', "         1", 20240101, "DARB1");
    auto f = open();
    // The working day falls in June 2024, so the preset range is the whole of May. The issue date
    // stays empty and the answer is no, which makes the user supply both before a run.
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 5, 1));
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 5, 31));
    EXPECT_FALSE(f->dtMPDate->Date().isValid());
    EXPECT_EQ(f->elProperty->text(), QStringLiteral("DU DARBUOT"));
    EXPECT_FALSE(vx::TLedgerRunForm::AnsweredYes(f->rgCheckArchive));

    startOn(QDate(2024, 1, 20));  // the first period: the table's last
    auto first = open();
    // January 2024 has no earlier period in the table, so the choice wraps round to December 2025
    // instead of going to December 2023.
    EXPECT_EQ(first->dtFrDate->Date(), QDate(2025, 12, 1));
    EXPECT_EQ(first->dtToDate->Date(), QDate(2025, 12, 31));
}

TEST_F(RecurringOrders, RunIsOfferedOnlyWithTaipAndAnIssueDateAfterTheRange)
{
    add('B', "         1", 20240101, "DARB1");
    auto f = open();
    struct Case {
        bool Yes;
        int32_t From, To, Issue;
        bool Enabled;
    };
    // The second row is the valid one, and the others break the rule From <= To < Issue or lack
    // the yes. An issue date equal to the range's last day, 31 May, is refused, so the comparison
    // is strict. The fourth row has a late enough issue date but a reversed range.
    for (const Case c : {Case{false, 20240501, 20240531, 20240601, false}, Case{true, 20240501, 20240531, 20240601, true},
                         Case{true, 20240501, 20240531, 20240531, false}, Case{true, 20240601, 20240531, 20240610, false},
                         Case{true, 20240501, 20240531, 0, false}, Case{false, 20240601, 20240531, 20240531, false}}) {
        SCOPED_TRACE(testing::Message() << c.Yes << ' ' << c.From << ' ' << c.To << ' ' << c.Issue);
        vx::TLedgerRunForm::SetAnswer(f->rgCheckArchive, c.Yes);
        f->dtFrDate->SetDate(IntDate2DateTime(c.From));
        f->dtToDate->SetDate(IntDate2DateTime(c.To));
        // Zero in the table means no issue date, so an invalid QDate is set instead of converting
        // the number.
        f->dtMPDate->SetDate(c.Issue != 0 ? IntDate2DateTime(c.Issue) : QDate());
        f->rgCheckArchiveClick();
        EXPECT_EQ(f->RunButton()->isEnabled(), c.Enabled);
    }
}

TEST_F(RecurringOrders, MatchingOrdersAreCopiedUnderTheNextNumbersWithoutLinks)
{
    addMay();
    auto f = open();
    ready(*f);
    ASSERT_TRUE(f->RunButton()->isEnabled());
    f->F10Click();
    ASSERT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    const auto copies = copiesOf(20240610);
    // This has to be an ASSERT: the loop below indexes two arrays of three entries by the number
    // of copies.
    ASSERT_EQ(copies.size(), 3u);
    const char* numbers[] = {"        21", "        22", "        23"};
    const char* payees[] = {"DARB1", "DARB2", "DARB1"};
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        const mp_trans_header_record_type& mp = copies[i];
        EXPECT_EQ(mp.OrderType, 'B');
        EXPECT_EQ(mp.Code.raw(), QByteArray(numbers[i]));
        EXPECT_EQ(mp.Payee.Code.raw(), QByteArray(payees[i]));
        EXPECT_EQ(mp.Payer.Code.raw(), QByteArray("IMONE"));
        // Numeric fields of the packed record are copied out first, because the gtest macros take
        // their arguments by reference.
        EXPECT_EQ(vxtest::fieldCopy(mp.Payer.Amount), units(25));
        EXPECT_EQ(mp.Description[0].text(), QStringLiteral("Atlyginimas"));
        EXPECT_EQ(mp.Status, mpsISSUED);
        // The source orders hold an entry number from 1 up, links 6 and 7, a print mark of 1 and
        // their own date as service date. A copy must start without these.
        EXPECT_EQ(vxtest::fieldCopy(mp.TransNo), 0);
        EXPECT_EQ(vxtest::fieldCopy(mp.DebtLinkNo), 0);
        EXPECT_EQ(vxtest::fieldCopy(mp.oaLinkNo), 0);
        EXPECT_EQ(mp.Print, 0);
        EXPECT_EQ(vxtest::fieldCopy(mp.ServiceDate), 0);
    }
    EXPECT_EQ(f->StatusText()->text(),
              QStringLiteral("Kopijavimas užbaigtas. Nukopijuota 3 Mokėjimo nurodymų [        21 ..         23]"));
    EXPECT_FALSE(vx::TLedgerRunForm::AnsweredYes(f->rgCheckArchive)) << "the confirmation goes back to Ne";
    // With the answer back at no, the same range cannot be copied again by a second press. That is
    // also why ready() is needed before each further run.
    EXPECT_FALSE(f->RunButton()->isEnabled());
    // Six orders from addMay plus three copies.
    EXPECT_EQ(file(dbMPTH).RecordCount(), 9);
}

TEST_F(RecurringOrders, PropertyIsComparedWithItsCaseAndNothingToCopyReportsZero)
{
    // Type and date both qualify here, so only the letter case of the payee's property keeps this
    // order out.
    add('B', "        15", 20240505, "MAZ");
    add('B', "        16", 20240601, "DARB1");  // after the range
    auto f = open();
    ready(*f);
    f->F10Click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    // With nothing copied there is no first or last number, and both ends of the bracket stay
    // empty.
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("Kopijavimas užbaigtas. Nukopijuota 0 Mokėjimo nurodymų [ .. ]"));
    EXPECT_EQ(file(dbMPTH).RecordCount(), 2);
}

TEST_F(RecurringOrders, MissingPayeeOrANumberWithoutATrailingNumberCopiesNothing)
{
    struct Case {
        const char* Payee;
        const char* Newest;
        QString Message;
    };
    // In the first case the second order's payee has no customer record, which stops the run
    // instead of skipping the order. In the second both payees exist, but no next number can be
    // derived from ABC. The message quotes that number without its padding.
    const Case cases[] = {
        {"NERA", "        20", EVexadorException(1052, QStringLiteral("Kliento"), QStringLiteral("\"NERA\"")).message()},
        {"DARB2", "       ABC",
         EVexadorException(1051, QStringLiteral("mokėjimo nurodymo numeris "), QStringLiteral("\"ABC\"")).message()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Payee);
        // Both cases use the same file, so the orders of the previous one must go before new ones
        // are added.
        clearFile(dbMPTH);
        add('B', "        15", 20240505, "DARB1");
        add('B', "        16", 20240510, c.Payee);
        add('B', c.Newest, 20240601, "KITAS");
        const std::vector<QByteArray> before = records(dbMPTH);
        boxes.clear();
        auto f = open();
        ready(*f);
        f->F10Click();
        EXPECT_EQ(boxes.texts().join(u'|'), c.Message);
        // Order 15 comes first and is valid in itself. Comparing all records byte for byte shows
        // that a stop at order 16 keeps no copy of it.
        EXPECT_EQ(records(dbMPTH), before) << "the order copied before stays uncopied";
        if (QString(c.Payee) == QStringLiteral("NERA")) {
            // The status text still names the order being handled when the run stopped, with its
            // padded number.
            EXPECT_EQ(f->StatusText()->text(), QStringLiteral("Konvertuojame Mokėjimo nurodymą \"        16\""));
        }
    }
}

TEST_F(RecurringOrders, RefusedPasswordsCloseTheDialogOrCopyNothing)
{
    addMay();
    // A prompt that returns no value acts as one the user cancelled, so a right that asks for its
    // password is refused.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwADD, QStringLiteral("ADD"));
    AccessState[pwADD] = kAskPasswordOnFirstUse;
    {
        auto f = open();
        ready(*f);
        f->F10Click();
        EXPECT_TRUE(boxes.texts().contains(EVexadorException(1025).message())) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_TRUE(copiesOf(20240610).empty());
    }
    // The first half leaves message 1025 in the list. Without clearing, it would satisfy the check
    // of the second half too.
    boxes.clear();
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwDOCUMENTS, QStringLiteral("DOK"));
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
    // The form may delete itself when the right is refused, so a QPointer watches it instead of a
    // unique_ptr owning it. If it is gone, the later delete acts on null and does nothing.
    QPointer<TPaymentOrderRecurringForm> f = new TPaymentOrderRecurringForm(&main_);
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are not carried out by the plain call above when no event loop runs, so
    // they are asked for by their event type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(boxes.texts().contains(EVexadorException(1025).message())) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(f.isNull() || !f->isVisible());
    delete f.data();
    // The prompt and the access states are global and would otherwise carry over into later tests.
    vx::setPasswordPrompt({});
    AccessState[pwADD] = kAskPasswordOnFirstUse;
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
}

TEST_F(RecurringOrders, FailedWriteAtAnyPointOfARunLeavesTheOrdersAsTheyWere)
{
    addMay();
    auto f = open();
    const std::vector<QByteArray> before = records(dbMPTH);
    // The N-th insert fails, N = 1, 2, ... until the run completes; then the commit.
    int failures = 0;
    // Makes one run with the given write failing. It returns true if no message came up; otherwise
    // it counts the failure and checks that the file equals its starting state.
    auto run = [&](const std::string& spec) {
        SCOPED_TRACE(spec);
        boxes.clear();
        ready(*f);
        {
            // The inner block ends the injected failure before the records are read back for the
            // comparison.
            vxtest::BtrieveFault fault(spec.c_str());
            f->F10Click();
        }
        if (boxes.texts().isEmpty())
            return true;
        ++failures;
        EXPECT_EQ(records(dbMPTH), before);
        return false;
    };
    bool completed = false;
    // Runs 1 to 3 each fail at one of the three inserts. In run 4 the fourth insert never comes,
    // so the run completes and the loop ends. The limit of 10 only stops a run that would fail
    // every time.
    for (int n = 1; n < 10 && !completed; ++n)
        completed = run("insert:" + std::to_string(n) + ":ioerr");
    EXPECT_TRUE(completed);
    EXPECT_EQ(failures, 3) << "each of the three inserts failed once";
    EXPECT_EQ(copiesOf(20240610).size(), 3u);
    // The completed run left three copies. The six original records are put back byte for byte, so
    // the commit case starts from the same state as the others.
    clearFile(dbMPTH);
    for (const QByteArray& r : before)
        insertRecord(dbMPTH, r.constData());
    // Here all three inserts succeed and only the commit fails, and still no copy may remain.
    EXPECT_FALSE(run("commit:1:ioerr"));
    EXPECT_TRUE(copiesOf(20240610).empty());
}

TEST_F(RecurringOrders, ListsByKeysShowThePayeesAndOrdersAndLeaveTheRunAsItWas)
{
    addMay();
    auto f = open();
    f->show();
    f->activateWindow();
    ready(*f);
    ASSERT_TRUE(f->RunButton()->isEnabled());
    // Keys go to whichever widget of the form has the focus at that moment. The same helper
    // therefore reaches the field, then the open list, then the field again.
    const auto key = [&](Qt::Key aKey) { QTest::keyClick(f->focusWidget(), aKey); };
    const auto firstCell = [](const TLookupListView* aList) {
        return aList->model()->data(aList->model()->index(0, 0)).toString().trimmed();
    };

    // The payees of the property, from F5 on it, over the fields; Enter closes the list.
    f->elProperty->setFocus();
    key(Qt::Key_F5);
    ASSERT_EQ(f->OpenBrowser(), f->LookupCustomer);
    EXPECT_EQ(f->focusWidget(), f->LookupCustomer);
    // The list covers its parent except for a border of 2 pixels on each side, so it is 4 pixels
    // narrower and lower than the parent.
    EXPECT_EQ(f->LookupCustomer->geometry(), f->LookupCustomer->parentWidget()->rect().adjusted(2, 2, -2, -2));
    EXPECT_EQ(firstCell(f->LookupCustomer), QStringLiteral("DARB1"));
    // Down moves off the first payee before Enter, so an unchanged property field shows that the
    // chosen row is not written into it.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(f->OpenBrowser(), nullptr);
    EXPECT_FALSE(f->LookupCustomer->isVisible());
    EXPECT_EQ(f->elProperty->text(), QStringLiteral("DU DARBUOT"));
    EXPECT_TRUE(f->RunButton()->isEnabled());

    // The payment orders from the range's first date by its button; Escape leaves them.
    QTest::mouseClick(f->sbFrDate, Qt::LeftButton);
    ASSERT_EQ(f->OpenBrowser(), f->LookupMP);
    EXPECT_EQ(f->focusWidget(), f->LookupMP);
    // The list starts at the range's first date, 1 May, and the first order from there is 15,
    // dated 5 May.
    EXPECT_EQ(firstCell(f->LookupMP), QStringLiteral("15"));
    key(Qt::Key_Down);
    key(Qt::Key_Escape);
    EXPECT_EQ(f->OpenBrowser(), nullptr);
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 5, 1));
    EXPECT_TRUE(f->RunButton()->isEnabled());

    // The run copies as it does without the lists.
    key(Qt::Key_F10);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(copiesOf(20240610).size(), 3u);
}

}  // namespace
