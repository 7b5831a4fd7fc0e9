/*
 * Copies the invoices of a date range that match a note code to a new issue date. The positions
 * are collected first, and each invoice is then read, tested, given a free number and written with
 * its lines by copyOne in a transaction of its own. Inserting moves the files' cursors and
 * buffers, so records are held as local copies before anything is written. The date helpers move
 * the payment date and the month named in the line texts along with the issue date. A stop is
 * looked for between invoices, so it never cuts a copy in half.
 */
#include "sales/InvRcrRun.h"

#include "data/DUtils.h"
#include "data/DocStatus.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "sales/InvNumber.h"
#include "sales/InvRenumRun.h"
#include "sales/Inv_Low.h"

#include <cstring>
#include <vector>

namespace vx {

namespace {

// The note codes are the second to fourth of the four additional codes.
QString noteCode(const invoice_header_record_type& aInvoice, int aIndex)
{
    // The additional codes lie one after another as plain bytes: index 2 starts two code lengths
    // in and is the third code.
    code_type c{};
    std::memcpy(c.Chars, aInvoice.AddCodes + aIndex * sizeof c.Chars, sizeof c.Chars);
    return Code2String(c);
}

// The month text of the old date overwritten in place, in the stored code page, by the
// issue date's: the rest of the name keeps its bytes.
void moveMonth(name_type& aName, const QByteArray& aOld, const QByteArray& aNew)
{
    QByteArray raw = aName.raw();
    const qsizetype at = raw.indexOf(aOld);
    // Only the first occurrence is replaced, and only by text of the same length, so the
    // characters after it keep their place. A name without the old month stays as it is.
    if (at < 0 || aOld.size() != aNew.size())
        return;
    raw.replace(at, aNew.size(), aNew);
    aName.setRaw(raw);
}

void copyOne(TVexaBtrieve& aInvoices, TVexaBtrieve& aLines, const invoice_header_record_type& aSource,
             const QString& aNumber, int32_t aIssue)
{
    // The copy starts as the full header, so whatever is not reset below, such as the buyer and
    // the additional codes, passes to the new invoice. A new header field that belongs to one
    // invoice alone must be cleared here as well.
    invoice_header_record_type copy = aSource;
    copy.InvCode.setText(aNumber);
    copy.Date = aIssue;
    copy.TransNo = 0;
    copy.LinkedCredit = {};
    copy.LinkedFACode.clear();
    copy.Status = invsPREPARED;
    copy.Mode = invmNONE;
    copy.DiscDate = movedPaymentDate(aSource.DiscDate, aSource.Date, aIssue);
    std::memcpy(aInvoices.Data(), &copy, sizeof copy);
    aInvoices.InsertRecord();

    // The lines are gathered before the first insert, since inserting uses the same file's buffer
    // and cursor as the walk.
    std::vector<invoice_detail_record_type> lines;
    forEachInvoiceLine(aLines, aSource.InvCode, [&lines](const invoice_detail_record_type& l) {
        lines.push_back(l);
        return true;
    });
    const QByteArray oldMonth = String2Kbl(invoiceMonthText(aSource.Date));
    const QByteArray newMonth = String2Kbl(invoiceMonthText(aIssue));
    for (invoice_detail_record_type& l : lines) {
        l.No = 0;  // the file numbers it
        l.InvCode = copy.InvCode;
        moveMonth(l.Item.Name, oldMonth, newMonth);
        std::memcpy(aLines.Data(), &l, sizeof l);
        aLines.InsertRecord();
    }
}

}  // namespace

QString invoiceCopyText(const InvoiceCopyResult& aResult)
{
    return QStringLiteral("Kopijavimas užbaigtas. Nukopijuota ") + QString::number(aResult.Count) +
           QStringLiteral(" Sąskaitų [") + aResult.First + QStringLiteral(" .. ") + aResult.Last + QLatin1Char(']');
}

bool invoiceHasProperty(const invoice_header_record_type& aInvoice, const QString& aProperty)
{
    bool anyCode = false;
    for (int i = 1; i <= 3; ++i) {
        const QString code = noteCode(aInvoice, i);
        if (!aProperty.isEmpty() && code == aProperty)
            return true;
        // With the codes "", "AB" and "", the property "AB" matches at the second one, while an
        // empty property fails because a code was seen.
        anyCode = anyCode || !code.isEmpty();
    }
    // Any invoice with fewer than three notes has an empty one: only one without notes
    // counts as having none.
    return aProperty.isEmpty() && !anyCode;
}

QString invoiceMonthText(int32_t aDate)
{
    int32_t day = 0, month = 0, year = 0;
    IntDate2DMY(aDate, day, month, year);
    // The year is padded to four digits and the month to two, so the texts of two dates have equal
    // length, as moveMonth requires.
    return QStringLiteral("%1 m. %2 mėn.").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

int32_t movedPaymentDate(int32_t aPayment, int32_t aOld, int32_t aNew)
{
    if (aPayment <= aOld)
        return aPayment;
    int32_t oldDay = 0, oldMonth = 0, oldYear = 0, newDay = 0, newMonth = 0, newYear = 0;
    IntDate2DMY(aOld, oldDay, oldMonth, oldYear);
    IntDate2DMY(aNew, newDay, newMonth, newYear);
    // Counting through the years keeps the difference right across a year's end: December 2024 to
    // January 2025 is 12 + (1 - 12) = 1 month.
    const int months = (newYear - oldYear) * 12 + (newMonth - oldMonth);
    // An invoice of 10 January with payment on 25 January, copied to 12 March, moves by 2 days and
    // 2 months, so payment falls on 27 March.
    return IncIntDate(aPayment, newDay - oldDay, months, 0);
}

InvoiceCopyResult copyRecurringInvoices(TVexaBtrieve& aInvoices, TVexaBtrieve& aLines, const InvoiceCopySpec& aSpec,
                                        const RunHooks& aHooks)
{
    InvoiceCopyResult result;
    const std::vector<int32_t> invoices = invoicePositionsInRange(aInvoices, aSpec.From, aSpec.To, aHooks);
    try {
        for (const int32_t at : invoices) {
            aHooks.checkStop();
            aHooks.step();
            aInvoices.GetDirect(at);
            // Taken by value, because the number search and the insert both overwrite the invoice
            // file's buffer.
            const invoice_header_record_type source = rec<invoice_header_record_type>(aInvoices);
            if (!invoiceHasProperty(source, aSpec.Property))
                continue;
            aHooks.showStatus(QStringLiteral("Konvertuojame Sąskaitą \"") + source.InvCode.text() + QLatin1Char('"'));
            const QString number = firstFreeInvoiceNumber(
                source.InvCode.text(), [&aInvoices](const QString& n) { return invoiceNumberTaken(aInvoices, n); });
            // Begun after the number is found, so a skipped invoice opens no transaction. If
            // copyOne throws, Commit is not reached and this copy is not kept.
            const std::unique_ptr<RunTransaction> transaction = aHooks.begin(aInvoices);
            copyOne(aInvoices, aLines, source, number, aSpec.Issue);
            transaction->Commit();
            // The result changes only after the commit, so it names just the copies that were
            // kept. The count is 0 before the first copy, which sets First; Last moves with each
            // one.
            if (result.Count++ == 0)
                result.First = number;
            result.Last = number;
        }
    } catch (const RunStopped&) {
        // The copies made so far stay; the invoice in hand was not begun.
    }
    aHooks.stopProgress();
    return result;
}

}  // namespace vx
