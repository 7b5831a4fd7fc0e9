/*
 * Puts a series text in front of invoice numbers that begin with a digit, and carries the new
 * number to the places that name the invoice. The range is first turned into a list of record
 * positions, which the recurring copy run uses too. For each position the new number is built and
 * checked before a transaction is opened; renumberOne then changes the header, the lines and,
 * through carryInvoiceNumber, the stock, debt and journal records. An error ends the run but
 * leaves the invoices already committed under their new numbers.
 */
#include "sales/InvRenumRun.h"

#include "data/Data_Utl.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "sales/InvNumber.h"
#include "sales/InvNumberCarry.h"
#include "sales/Inv_Low.h"

#include <cstring>
#include <vector>

namespace vx {

namespace {

// Header, lines and everything that names the invoice, under aNew, in the caller's
// transaction. The header is in the invoice file's buffer.
void renumberOne(const InvoiceRenumberFiles& aFiles, int32_t aAt, const long_code_type& aNew)
{
    // Read again by position, because the check for a taken number has moved the invoice file
    // since the caller read it.
    aFiles.Invoices.GetDirect(aAt);
    auto& h = rec<invoice_header_record_type>(aFiles.Invoices);
    // The old header is kept by value: the next line overwrites the buffer, and the lines and the
    // other files are still searched by the old number.
    const invoice_header_record_type old = h;
    h.InvCode = aNew;
    aFiles.Invoices.UpdateRecord();

    // The lines are read first: a renumbered line leaves the key range being walked.
    std::vector<int32_t> lines;
    std::vector<InvoiceCarryCard> cards;
    forEachInvoiceLine(aFiles.Lines, old.InvCode, [&](const invoice_detail_record_type& l) {
        lines.push_back(aFiles.Lines.Position());
        // A line without a product code belongs to no card and so has no stock lines to carry.
        // Cards may repeat in the list; the carry looks at each once.
        if (!l.Item.ProdCode.isEmpty())
            cards.push_back({l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store});
        return true;
    });
    for (const int32_t at : lines) {
        aFiles.Lines.GetDirect(at);
        rec<invoice_detail_record_type>(aFiles.Lines).InvCode = aNew;
        aFiles.Lines.UpdateRecord();
    }
    carryInvoiceNumber({aFiles.StockLines, aFiles.DebtLines, aFiles.Journal}, cards, old.Date, old.Payee.Code,
                       old.InvCode, aNew);
}

}  // namespace

std::vector<int32_t> invoicePositionsInRange(TVexaBtrieve& aInvoices, int32_t aFrom, int32_t aTo, const RunHooks& aHooks)
{
    TKeyBuff from{};
    TKeyBuff to{};
    // The date stands at the start of the key buffer and the rest stays zero.
    std::memcpy(from, &aFrom, sizeof aFrom);
    std::memcpy(to, &aTo, sizeof aTo);
    // The estimate moves the cursor, so it comes before the walk.
    const int32_t estimate = RecordsInKeyRange(aInvoices, keys::INVC::Date, from, to);
    std::vector<int32_t> out;
    aHooks.startProgress(estimate, QStringLiteral("minutėlę..."));
    if (!findGreaterOrEqual(aInvoices, keys::INVC::Date, &aFrom, sizeof aFrom))
        return out;
    // The search has already read the first record, so the loop begins with it instead of stepping
    // on. The date key gives rising dates, so the first one after the range ends the walk.
    for (bool ok = true; ok; ok = aInvoices.NextRecord()) {
        const auto& h = rec<invoice_header_record_type>(aInvoices);
        if (h.Date > aTo)
            break;
        // Positions are kept rather than numbers, because the callers change or add invoices while
        // they work through the list.
        out.push_back(aInvoices.Position());
    }
    return out;
}

QString seriesInvoiceNumber(const QString& aSeries, const QString& aNumber)
{
    auto leftTrimmed = [](const QString& s) {
        qsizetype i = 0;
        while (i < s.size() && s[i] == u' ')
            ++i;
        return s.mid(i);
    };
    const QString number = leftTrimmed(aNumber);
    if (number.isEmpty() || number[0] < u'0' || number[0] > u'9')
        return {};
    // Only leading blanks go: the series " AB-" and the number " 0012" give "AB-0012", while a
    // blank at the end of the series stays as a separator. That result begins with a letter, so a
    // second run returns an empty text for it and passes it over.
    return leftTrimmed(aSeries) + number;
}

QString invoiceRenumberText(int aCount)
{
    return QStringLiteral("Konvertavimas užbaigtas. Konvertuota ") + QString::number(aCount) +
           QStringLiteral(" Sąskaitų");
}

int renumberInvoices(const InvoiceRenumberFiles& aFiles, const InvoiceRenumberSpec& aSpec,
                     const std::function<bool(const QString&)>& aSkipTaken, const RunHooks& aHooks)
{
    const std::vector<int32_t> invoices = invoicePositionsInRange(aFiles.Invoices, aSpec.From, aSpec.To, aHooks);
    int count = 0;
    try {
        for (const int32_t at : invoices) {
            aHooks.checkStop();
            aHooks.step();
            aFiles.Invoices.GetDirect(at);
            const QString number = rec<invoice_header_record_type>(aFiles.Invoices).InvCode.text();
            aHooks.showStatus(QStringLiteral("Konvertuojame Sąskaitą \"") + number + QLatin1Char('"'));
            const QString next = seriesInvoiceNumber(aSpec.Series, number);
            if (next.isEmpty())
                continue;
            // Checked before the number is stored, so that an overlong one stops the run instead
            // of being written.
            if (next.size() > kInvoiceNumberLength)
                throw EVexadorException(1133, QStringLiteral("Naujas sąskaitos numeris \"") + next +
                                                  QStringLiteral("\" ilgesnis nei 20 simbolių."));
            if (invoiceNumberTaken(aFiles.Invoices, next)) {
                // Without a callback a taken number is an error, as when the user declines to
                // skip.
                if (aSkipTaken && aSkipTaken(number))
                    continue;
                throw EVexadorException(1094, QStringLiteral("Sąskaita ") + number);
            }
            long_code_type code{};
            code.setText(next);
            const std::unique_ptr<RunTransaction> transaction = aHooks.begin(aFiles.Invoices);
            renumberOne(aFiles, at, code);
            transaction->Commit();
            // Counted after the commit, so skipped invoices and one that failed are left out.
            ++count;
        }
    } catch (const RunStopped&) {
        // The invoices renumbered so far stay; the one in hand was not begun.
    }
    aHooks.stopProgress();
    return count;
}

}  // namespace vx
