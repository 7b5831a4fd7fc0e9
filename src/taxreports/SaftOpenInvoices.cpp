/*
 * Matches a customer's debt lines first in, first out and writes an OpenSalesInvoice for each item
 * left open that names a sales invoice. WriteSaftOpenSalesInvoices puts the lines in order through
 * a TDrCrLineCollection, SaftOpenSalesItems runs them through an OpenQueue, and writeOpenInvoice
 * writes what comes back. A line of negative net is a payment, otherwise it is an item to settle.
 * At most one payment waits in the queue, and then at its head, since applyPayment appends one
 * only when the queue is empty.
 */
#include "taxreports/SaftOpenInvoices.h"

#include "data/DUtils.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "debts/DrCrLines.h"
#include "ledger/LedgerRun.h"
#include "taxreports/SaftDescriptionSearch.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftValues.h"
#include "taxreports/SaftXml.h"

#include <memory>

namespace vx::saft {

namespace {

// The item before a payment takes it in: the item keeps its own debit and carries what was
// paid as credit, so that it still shows the invoice's amount.
void absorbPayment(drcr_line_record_type& aItem, const drcr_line_record_type& aPayment)
{
    aItem.DB += aPayment.DB;
    aItem.CR += aPayment.CR;
    aItem.Discount[0] += aPayment.Discount[0];
    aItem.Discount[1] += aPayment.Discount[1];
}

// The payment settles aItem whole: the item's net, on one side, comes off the payment.
void settleItem(drcr_line_record_type& aPayment, drcr_line_record_type aItem)
{
    // Netted to one side first: an item of debit 100 with 30 already received leaves 70, so a
    // payment of credit 200 goes down to 130. An earlier payment nets to credit instead and comes
    // off aPayment's debit, which adds it to the payment.
    if (aItem.DB > aItem.CR) {
        aItem.DB -= aItem.CR;
        aItem.CR = 0;
    } else {
        aItem.CR -= aItem.DB;
        aItem.DB = 0;
    }
    aPayment.CR -= aItem.DB;
    aPayment.DB -= aItem.CR;
    aPayment.Discount[0] += aItem.Discount[0];
    aPayment.Discount[1] += aItem.Discount[1];
}

// The open items, oldest first, from aHead on.
struct OpenQueue {
    std::vector<drcr_line_record_type> Items;
    std::size_t Head = 0;

    bool empty() const { return Head == Items.size(); }
};

// aPayment (a line of negative net) settles the oldest open items; what it cannot place
// stays as the queue's first item.
void applyPayment(OpenQueue& aOpen, drcr_line_record_type aPayment)
{
    // The payment's amount as a positive number. A payment of 150 against items of 100 and 80
    // settles the first, leaving 50, and the second absorbs it and stays open at 30.
    std::int64_t left = -drcrLineNet(aPayment);
    while (!aOpen.empty()) {
        drcr_line_record_type& oldest = aOpen.Items[aOpen.Head];
        const std::int64_t due = drcrLineNet(oldest);
        if (left == due) {
            ++aOpen.Head;
            return;
        }
        if (left < due) {
            absorbPayment(oldest, aPayment);
            return;
        }
        // A waiting payment at the head has a negative due, so it lands here too and left grows by
        // its amount: the two payments go on as one.
        settleItem(aPayment, oldest);
        left -= due;
        ++aOpen.Head;
    }
    // Nothing is left to settle: the payment waits at the front for later items.
    aOpen.Items.push_back(aPayment);
}

QString openQuoted(const QString& aText) { return u'"' + aText + u'"'; }

void writeOpenInvoice(SaftRun& aRun, SaftXml& aXml, const invoice_header_record_type& aInvoice,
                      const drcr_line_record_type& aItem)
{
    const SaftInvoiceTransaction t = FindSaftInvoiceTransaction(aRun, aInvoice);
    const QString number = aInvoice.InvCode.text().trimmed();
    aXml.start(QStringLiteral("OpenSalesInvoice"));
    aXml.text(QStringLiteral("InvoiceNo"), number);
    aXml.text(QStringLiteral("InvoiceDate"), FormatSaftDate(aInvoice.Date));
    aXml.text(QStringLiteral("GLPostingDate"), FormatSaftDate(t.PostingDate));
    if (t.Number < 1)
        throw EVexadorException(1052, IntDate2Str4(aInvoice.Date) + QStringLiteral(" išrašytos neapmokėtos sąskaitos ") +
                                          openQuoted(aInvoice.InvCode.text()) + QStringLiteral(" registracija ORŽ"));
    aXml.text(QStringLiteral("TransactionID"), QString::number(t.Number));
    aXml.text(QStringLiteral("Amount"), FormatSaftAmount(aInvoice.Amount));
    aXml.text(QStringLiteral("UnpaidAmount"), FormatSaftAmount(std::max<std::int64_t>(drcrLineNet(aItem), 0)));
    aXml.text(QStringLiteral("DebitCreditIndicator"), aInvoice.Status == 'G' ? QStringLiteral("K") : QStringLiteral("D"));
    aXml.close();
}

}  // namespace

std::vector<drcr_line_record_type> SaftOpenSalesItems(std::vector<drcr_line_record_type> aLines,
                                                      std::int32_t aPeriodStart)
{
    OpenQueue open;
    // Each line is appended at most once, and the waiting payment perhaps once more, hence the
    // extra place.
    open.Items.reserve(aLines.size() + 1);
    for (const drcr_line_record_type& line : aLines) {
        if (drcrLineNet(line) < 0)
            applyPayment(open, line);
        else
            open.Items.push_back(line);
    }
    // A payment left waiting settles the items that came after it.
    if (!open.empty() && drcrLineNet(open.Items[open.Head]) < 0) {
        // Copied and passed over before it is applied, or the payment would meet itself at the
        // head.
        const drcr_line_record_type waiting = open.Items[open.Head++];
        applyPayment(open, waiting);
    }
    std::vector<drcr_line_record_type> out(open.Items.begin() + std::ptrdiff_t(open.Head), open.Items.end());
    // Drops what has no debit at the front, such as a payment that found nothing to settle.
    std::size_t first = 0;
    while (first < out.size() && out[first].DB <= 0)
        ++first;
    // Items are in date order, so those of the reported period stand at the end and are cut from
    // there.
    std::size_t end = out.size();
    while (end > first && out[end - 1].Date >= aPeriodStart)
        --end;
    return {out.begin() + std::ptrdiff_t(first), out.begin() + std::ptrdiff_t(end)};
}

void WriteSaftOpenSalesInvoices(SaftRun& aRun, SaftXml& aXml, std::vector<drcr_line_record_type> aLines)
{
    TDrCrLineCollection list(int32_t(aLines.size()) + 1, false, 64);
    // Lines that compare equal are all kept; tmpNo holds the loading order that decides between
    // them.
    list.Duplicates = true;
    for (std::size_t i = 0; i < aLines.size(); ++i)
        aLines[i].tmpNo = int32_t(i);
    static_cast<void>(list.InsertAllLines(aLines));
    aLines.clear();
    std::vector<drcr_line_record_type> ordered;
    ordered.reserve(std::size_t(list.Count()));
    for (const drcr_line_class_type* item : list)
        ordered.push_back(item->Line);

    TVexaBtrieve& invoices = aRun.file(dbINVC);
    aXml.open(QStringLiteral("OpenSalesInvoices"));
    for (const drcr_line_record_type& item : SaftOpenSalesItems(std::move(ordered), aRun.Reported.From)) {
        const long_doc_type doc = item.Doc;
        // An open item whose document code matches no sales invoice is passed over without a
        // refusal.
        if (!findEqual(invoices, keys::INVC::InvCode, doc.Code.Chars, sizeof doc.Code.Chars))
            continue;
        const invoice_header_record_type invoice = rec<invoice_header_record_type>(invoices);
        writeOpenInvoice(aRun, aXml, invoice, item);
    }
    aXml.close();
}

}  // namespace vx::saft
