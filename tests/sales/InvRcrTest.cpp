// The recurring invoices offscreen: the creation over the invoice file and the period of
// today, the enabling rule, the copies of the invoices carrying a note code under the next
// free numbers as prepared invoices without links, the month moved in the lines' names and
// the payment date by calendar months, an empty property, a refused right, and a failing
// write leaving no part of a copy.
#include "InvoiceFormFixture.h"

#include "data/DUtils.h"
#include "data/Msg_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "sales/InvRcr.h"
#include "sales/InvRcrRun.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/mmDropDownPanel.h"
#include "support/BtrieveFault.h"
#include "support/PackedField.h"

#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include <optional>
#include <string>

namespace {

using vxtest::InvoiceForm;
using vxtest::units;

// Describes one invoice to be copied or passed over; a DiscDate of 0 means no payment date.
struct InvRcrSource {
    const char* Code;
    int32_t Date;
    int Slot = 0;  // the note code's slot 1..3 of the three notes; 0 none
    const char* Note = "";
    int32_t DiscDate = 0;
};

class InvRcrTest : public InvoiceForm {
protected:
    int32_t addSource(const InvRcrSource& aSource, const std::vector<vxtest::InvoiceLineRow>& aLines = {})
    {
        const int32_t at = addInvoice({.Code = aSource.Code, .Date = aSource.Date, .Status = invsISSUED,
                                       .Mode = invmISSUED, .Amount = units(12)},
                                      aLines);
        // The stored record is read back by its position, changed in the file's own buffer and
        // written again with UpdateRecord, which sets the fields that the call above does not
        // pass.
        TVexaBtrieve& f = file(dbINVC);
        f.GetDirect(at);
        auto& h = *static_cast<invoice_header_record_type*>(f.Data());
        // Each note takes ten bytes, so slot 1 starts at byte 10, slot 2 at 20 and slot 3 at 30.
        // Slot 0 writes nothing. The note must fit into ten bytes, as PASLAUGA with its eight
        // does.
        if (aSource.Slot > 0)
            std::memcpy(h.AddCodes + 10 * aSource.Slot, aSource.Note, std::strlen(aSource.Note));
        h.DiscDate = aSource.DiscDate;
        h.TransNo = ++entries_;  // each its own journal entry
        // The links are filled with non-zero values so that a copy which failed to clear them
        // would be noticed.
        h.LinkedCredit = {3, 4};
        h.LinkedFACode.setRaw("IT1");
        f.UpdateRecord();
        return at;
    }
    // January 2024: three invoices with the note NUOMA (each in another slot), three with
    // PASLAUGA (C6 taken already), one without notes; one of February and a taken C6.
    void addJanuary()
    {
        addSource({"2024/0099", 20240115, 1, "NUOMA", 20240125},
                  {{.ProdCode = "", .Units = 1, .Price = 10000, .Name = "Nuoma 2024 m. 01 mėn."},
                   {.ProdCode = "", .Units = 1, .Price = 2000, .Name = "Šildymas 2024 m. 01 mėn., 2024 m. 01 mėn."}});
        // The blank gives way to the carried digit: the number after "A 9" is "A10", still three
        // characters.
        addSource({"A 9", 20240116, 2, "NUOMA", 20240131});
        addSource({"17", 20240120, 3, "NUOMA", 20240110});
        // These three codes try the numbering at its edges: no digits at all, only zeros, and C5,
        // whose successor C6 is taken by the December invoice below.
        addSource({"ABC", 20240121, 1, "PASLAUGA"});
        addSource({"0000", 20240122, 1, "PASLAUGA"});
        addSource({"C5", 20240123, 1, "PASLAUGA"});
        addSource({"X1", 20240124});
        // It has the right note but lies one day after the period, so a run over January must
        // leave it out.
        addSource({"Y1", 20240201, 1, "NUOMA"});
        addSource({"C6", 20231201});
    }
    TInvoiceRecurringForm* openRcr()
    {
        // One dialog exists at a time: a pointer from an earlier openRcr is dead after this call.
        // If the constructor raises, rcr_ is already null, because the QPointer cleared itself on
        // the delete.
        delete rcr_;
        rcr_ = new TInvoiceRecurringForm(&main_);
        return rcr_;
    }
    static void ready(TInvoiceRecurringForm& f, const char* aProperty, int32_t aIssue = 20240215)
    {
        f.dtFrDate->SetDate(QDate(2024, 1, 1));
        f.dtToDate->SetDate(QDate(2024, 1, 31));
        f.dtInvDate->SetDate(IntDate2DateTime(aIssue));
        f.elProperty->setText(QString::fromLatin1(aProperty));
        vx::TLedgerRunForm::SetAnswer(f.rgCheckArchive, true);
        // The click handler comes last, when the dates and the answer are all in place, so that
        // the run button is enabled from their final values.
        f.rgCheckArchiveClick();
    }
    // Finds the copies by their issue date. This works because addJanuary gives no source the date
    // that ready sets, 15 February 2024.
    std::vector<invoice_header_record_type> copiesOn(int32_t aDate)
    {
        std::vector<invoice_header_record_type> out;
        for (const auto& h : customers.all<invoice_header_record_type>(dbINVC))
            if (h.Date == aDate)
                out.push_back(h);
        return out;
    }
    std::vector<invoice_detail_record_type> linesOf(const char* aCode)
    {
        std::vector<invoice_detail_record_type> out;
        for (const auto& l : customers.all<invoice_detail_record_type>(dbINLN))
            if (l.InvCode.text() == QString::fromUtf8(aCode))
                out.push_back(l);
        return out;
    }
    static QStringList numbers(const std::vector<invoice_header_record_type>& aInvoices)
    {
        QStringList out;
        for (const auto& h : aInvoices)
            out << h.InvCode.text();
        return out;
    }

    QPointer<TInvoiceRecurringForm> rcr_;
    // Raised before use, so the first source gets entry 41 and no two share one.
    int32_t entries_ = 40;
};

TEST_F(InvRcrTest, IsRegisteredRefusesAnEmptyFileAndOpensOnTodaysPeriod)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TInvoiceRecurringForm")), nullptr);
    try {
        // The file is still empty here and the constructor itself is expected to raise, so FAIL is
        // reached only if it does not.
        openRcr();
        FAIL() << "made without an invoice";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), EVexadorException(1020, QStringLiteral("Sąskaitos")).message());
    }
    addJanuary();
    TInvoiceRecurringForm* f = openRcr();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Periodinės sąskaitos"));
    // The period is the whole month around the fixture's current day, which lies in June 2024.
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 6, 1));
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 6, 30));
    EXPECT_FALSE(f->RunButton()->isEnabled());

    // The property's button lists the notes from its text; a double click takes the code.
    message_record_type note{};
    note.Code.setRaw("NUOMA");
    note.Warning = 'N';
    note.Description[0].setText(QStringLiteral("Patalpų nuoma"));
    insert(dbMSG, note);
    // The lookup starts from this one letter, and closing it with true replaces the letter by the
    // full code NUOMA.
    f->elProperty->setText(QStringLiteral("N"));
    f->OpenNotes();
    ASSERT_EQ(f->OpenBrowser(), f->LookupMsg);
    f->CloseBrowser(true);
    EXPECT_EQ(f->OpenBrowser(), nullptr);
    EXPECT_EQ(f->elProperty->text(), QStringLiteral("NUOMA"));

    startOn(QDate(2030, 1, 5));  // in no period: the last of the first open year
    // The dialog is made anew because the period is chosen at its creation. From here on f points
    // to a deleted dialog.
    TInvoiceRecurringForm* outside = openRcr();
    EXPECT_EQ(outside->dtFrDate->Date(), QDate(2024, 12, 1));
    EXPECT_EQ(outside->dtToDate->Date(), QDate(2024, 12, 31));
}

TEST_F(InvRcrTest, RunIsOfferedOnlyWithTaipARangeInOrderAndAnIssueDateAfterIt)
{
    addJanuary();
    TInvoiceRecurringForm* f = openRcr();
    struct Case {
        bool Yes;
        int32_t From, To, Issue;
        bool Enabled;
        bool RangePink, IssuePink;
    };
    // The issue date must lie strictly after the range: 1 February passes, while 31 January, the
    // last day itself, does not. A reversed range marks both of its dates but not the issue date,
    // and answering no disables the run without marking any date.
    for (const Case c : {Case{true, 20240101, 20240131, 20240201, true, false, false},
                         Case{false, 20240101, 20240131, 20240201, false, false, false},
                         Case{true, 20240101, 20240131, 20240131, false, false, true},
                         Case{true, 20240101, 20240131, 20240115, false, false, true},
                         Case{true, 20240201, 20240131, 20240301, false, true, false},
                         Case{true, 20240101, 20240131, 0, false, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.Yes << ' ' << c.From << ' ' << c.To << ' ' << c.Issue);
        vx::TLedgerRunForm::SetAnswer(f->rgCheckArchive, c.Yes);
        f->dtFrDate->SetDate(IntDate2DateTime(c.From));
        f->dtToDate->SetDate(IntDate2DateTime(c.To));
        // 0 stands for an empty issue date and is passed on as an invalid QDate.
        f->dtInvDate->SetDate(c.Issue != 0 ? IntDate2DateTime(c.Issue) : QDate());
        f->rgCheckArchiveClick();
        EXPECT_EQ(f->RunButton()->isEnabled(), c.Enabled);
        EXPECT_EQ(f->dtToDate->palette().color(QPalette::Base) == vx::kPinkColor, c.RangePink);
        EXPECT_EQ(f->dtFrDate->palette().color(QPalette::Base) == vx::kPinkColor, c.RangePink);
        EXPECT_EQ(f->dtInvDate->palette().color(QPalette::Base) == vx::kPinkColor, c.IssuePink);
        EXPECT_EQ(f->rgCheckArchive->palette().color(QPalette::Window) == vx::kPinkColor, !c.Yes);
    }
}

TEST_F(InvRcrTest, TheNotedInvoicesAreCopiedAsPreparedUnderTheNextNumbers)
{
    addJanuary();
    TInvoiceRecurringForm* f = openRcr();
    ready(*f, "NUOMA");
    f->F10Click();
    ASSERT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    // The brackets hold the first and the last number given, in the order of copying, not the
    // lowest and the highest.
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("Kopijavimas užbaigtas. Nukopijuota 3 Sąskaitų [2024/0100 .. 18]"));
    EXPECT_FALSE(vx::TLedgerRunForm::AnsweredYes(f->rgCheckArchive)) << "the answer goes back to Ne";
    EXPECT_FALSE(f->RunButton()->isEnabled());
    const std::vector<invoice_header_record_type> copies = copiesOn(20240215);
    // Each number follows from its own source: 2024/0099 carries into 2024/0100, "A 9" becomes A10
    // and 17 becomes 18.
    ASSERT_EQ(numbers(copies), (QStringList{"2024/0100", "A10", "18"}));
    // 25 January after 15 January: 25 February; 31 January after 16 January: 28 February
    // with three days carried, less one; 10 January lies before the invoice and stays.
    const int32_t payments[] = {20240225, 20240301, 20240110};
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        const invoice_header_record_type& h = copies[i];
        // The sources were stored as issued and with links set, so these checks show that the copy
        // resets them and does not merely find them empty.
        EXPECT_EQ(h.Status, invsPREPARED);
        EXPECT_EQ(h.Mode, invmNONE);
        EXPECT_EQ(vxtest::fieldCopy(h.TransNo), 0);
        EXPECT_EQ(vxtest::fieldCopy(h.LinkedCredit.HdRecNo), 0);
        EXPECT_EQ(vxtest::fieldCopy(h.LinkedCredit.LnRecNo), 0);
        EXPECT_TRUE(h.LinkedFACode.isEmpty());
        EXPECT_EQ(vxtest::fieldCopy(h.DiscDate), payments[i]);
        EXPECT_EQ(vxtest::fieldCopy(h.Amount), units(12)) << "the rest is copied";
        EXPECT_EQ(h.Payee.Code.text(), QStringLiteral("PIRK"));
    }
    const std::vector<invoice_detail_record_type> source = linesOf("2024/0099");
    const std::vector<invoice_detail_record_type> lines = linesOf("2024/0100");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Item.Name.text(), QStringLiteral("Nuoma 2024 m. 02 mėn."));
    EXPECT_EQ(lines[1].Item.Name.text(), QStringLiteral("Šildymas 2024 m. 02 mėn., 2024 m. 01 mėn."))
        << "the first month named is moved";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Comparing with the last source line proves that the copies got fresh numbers, while
        // LineNo, the place within the invoice, is carried over unchanged.
        EXPECT_GT(vxtest::fieldCopy(lines[i].No), vxtest::fieldCopy(source[1].No)) << "numbered by the file";
        EXPECT_EQ(vxtest::fieldCopy(lines[i].LineNo), vxtest::fieldCopy(source[i].LineNo));
        EXPECT_EQ(vxtest::fieldCopy(lines[i].UnitSale.Price), vxtest::fieldCopy(source[i].UnitSale.Price));
    }
    EXPECT_EQ(source[0].Item.Name.text(), QStringLiteral("Nuoma 2024 m. 01 mėn.")) << "the source stays";
    // Still a single invoice on the source's own date, so the run added no copy there.
    EXPECT_EQ(copiesOn(20240115).size(), 1u);

    // Numbers without digits, all zeros, and a taken next number.
    ready(*f, "PASLAUGA");
    f->F10Click();
    // The three earlier copies stay in the list, as they share the issue date. ABC gets a 1
    // appended, 0000 becomes 0001, and C5 skips the taken C6 and ends at C7.
    EXPECT_EQ(numbers(copiesOn(20240215)), (QStringList{"2024/0100", "A10", "18", "ABC1", "0001", "C7"}));
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("Kopijavimas užbaigtas. Nukopijuota 3 Sąskaitų [ABC1 .. C7]"));
}

TEST_F(InvRcrTest, AnEmptyPropertySelectsTheInvoicesWithoutNotes)
{
    addJanuary();
    TInvoiceRecurringForm* f = openRcr();
    ready(*f, "");
    f->F10Click();
    ASSERT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    // X1 is the one January invoice without a note; C6 has none either but is dated in December.
    EXPECT_EQ(numbers(copiesOn(20240215)), QStringList{"X2"});
    // With one copy, the same number stands at both ends of the range.
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("Kopijavimas užbaigtas. Nukopijuota 1 Sąskaitų [X2 .. X2]"));
}

TEST(InvRcrDates, PaymentDatesMoveByCalendarMonthsAndTheMonthTextIsTheIssueDates)
{
    // The date moves by the months between the old and new issue dates, then by the difference of
    // their days. In the second row 31 January moves on one month, and the three days beyond 28
    // February give 3 March. In the fourth the month is the same and the day goes from 10 to 5, so
    // 30 becomes 25.
    const struct {
        int32_t Payment, Old, New, Moved;
    } cases[] = {
        {20230125, 20230115, 20230215, 20230225},
        {20230131, 20230115, 20230215, 20230303},  // 31 February 2023 carried into March
        {20231220, 20231215, 20240115, 20240120},  // over the year's end, no thirteenth month
        {20230130, 20230110, 20230105, 20230125},  // back by days
        {20230115, 20230115, 20230215, 20230115},  // not after the old date: unchanged
        {0, 20230115, 20230215, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Payment);
        EXPECT_EQ(vx::movedPaymentDate(c.Payment, c.Old, c.New), c.Moved);
    }
    // The month is padded to two digits, the form in which the line names carry it.
    EXPECT_EQ(vx::invoiceMonthText(20240215), QStringLiteral("2024 m. 02 mėn."));
    EXPECT_EQ(vx::invoiceMonthText(20241130), QStringLiteral("2024 m. 11 mėn."));
}

TEST_F(InvRcrTest, ARefusedRightCopiesNothing)
{
    addJanuary();
    // Whole records are kept, so the comparison after the run would also catch a change inside an
    // existing invoice.
    const std::vector<QByteArray> before = records(dbINVC);
    // An empty optional stands for a prompt closed without a password. With a password set and the
    // state at asking, the run has to go through this prompt.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwEDIT, QStringLiteral("EDIT"));
    AccessState[pwEDIT] = kAskPasswordOnFirstUse;
    TInvoiceRecurringForm* f = openRcr();
    ready(*f, "NUOMA");
    f->F10Click();
    EXPECT_TRUE(boxes.texts().contains(EVexadorException(1025).message())) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(records(dbINVC), before);
    // The prompt and the access state are put back so that later tests do not meet them.
    vx::setPasswordPrompt({});
    AccessState[pwEDIT] = kAskPasswordOnFirstUse;
}

TEST_F(InvRcrTest, AFailedWriteLeavesNoPartOfACopy)
{
    addJanuary();
    // The starting records are kept because each round below has to begin from the same files.
    const std::vector<QByteArray> invoices = records(dbINVC), lines = records(dbINLN);
    // The N-th insert fails, N = 1, 2, ... until the run completes, then each commit:
    // the copies before the failing one stay whole, the failing one leaves nothing.
    int failures = 0;
    for (const char* kind : {"insert", "commit"}) {
        bool completed = false;
        // A round without a failure ends the loop; the limit of 20 only stops a run that never
        // completes, which the check after the loop then reports.
        for (int n = 1; n < 20 && !completed; ++n) {
            // For the second insert this gives "insert:2:ioerr".
            const std::string spec = std::string(kind) + ':' + std::to_string(n) + ":ioerr";
            SCOPED_TRACE(spec);
            clearFile(dbINVC);
            clearFile(dbINLN);
            for (const QByteArray& r : invoices)
                insertRecord(dbINVC, r.constData());
            for (const QByteArray& r : lines)
                insertRecord(dbINLN, r.constData());
            // An empty box list is the sign of a completed run, so messages of the previous round
            // must go first.
            boxes.clear();
            TInvoiceRecurringForm* f = openRcr();
            ready(*f, "NUOMA");
            {
                // The block ends the fault's life before the records are read, so that only the
                // run itself is exposed to it.
                vxtest::BtrieveFault fault(spec.c_str());
                f->F10Click();
            }
            const QStringList made = numbers(copiesOn(20240215));
            completed = boxes.texts().isEmpty();
            failures += completed ? 0 : 1;
            // After a failure the copies made must be a leading part of the full list. If only one
            // was stored it must be 2024/0100; a gap or another order fails.
            EXPECT_EQ(made, (QStringList{"2024/0100", "A10", "18"}).mid(0, completed ? 3 : made.size()));
            EXPECT_EQ(linesOf("2024/0100").size(), made.contains(QStringLiteral("2024/0100")) ? 2u : 0u);
            // Only the first source has lines, so the line file grows by two as soon as one copy
            // exists and by nothing before.
            EXPECT_EQ(int(records(dbINLN).size()), int(lines.size()) + (made.isEmpty() ? 0 : 2));
        }
        EXPECT_TRUE(completed);
    }
    // Inserts: the first copy's header and two lines, the header of each other; commits: three.
    EXPECT_EQ(failures, 5 + 3);
}

}  // namespace
