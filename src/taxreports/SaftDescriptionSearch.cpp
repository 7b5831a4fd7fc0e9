/*
 * Finds the GL transaction behind a sales or purchase invoice and the date it was posted on. A
 * stored link is tried first and counts only when its transaction exists; otherwise the
 * transactions of the document's date are walked for one whose description names the document's
 * number. Number 0 stands for no transaction, and SaftTransactionInPeriod turns that, or a posting
 * date outside the reported period, into an exception.
 */
#include "taxreports/SaftDescriptionSearch.h"

#include "data/Data_Utl.h"
#include "data/DrCr_Dat.h"
#include "data/DUtils.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "taxreports/SaftDocuments.h"
#include "taxreports/SaftLedgerWalk.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftValues.h"

namespace vx::saft {

namespace {

// GLTH's item of the three description lines.
constexpr uint8_t kSearchedDescriptionItem = 7;

// Takes the ASCII digits alone, where QChar::isDigit would also accept the decimal digits of other
// scripts.
bool isSearchDigit(QChar aChar) { return aChar >= u'0' && aChar <= u'9'; }

}  // namespace

bool SaftTextNamesNumber(const QString& aText, const QString& aNumber)
{
    const QString number = LtUpperCase(aNumber.trimmed());
    // An empty number would be found at the start of the text and could pass as a match, so it is
    // refused first.
    if (number.isEmpty())
        return false;
    const QString text = LtUpperCase(aText);
    // A rejected hit does not end the search, which goes on one character further. With "15" in
    // "150, 15" the hit at 0 fails on the "0" after it, and the hit at 5 ends the text and counts.
    for (qsizetype at = text.indexOf(number); at >= 0; at = text.indexOf(number, at + 1)) {
        const qsizetype after = at + number.size();
        if ((at == 0 || !isSearchDigit(text[at - 1])) && (after >= text.size() || !isSearchDigit(text[after])))
            return true;
    }
    return false;
}

QString SaftTransactionDescription(SaftRun& aRun, const gl_trans_header_record_type& aHeader)
{
    QString description;
    Data2String(aRun.file(dbGLTH), &aHeader, kSearchedDescriptionItem, description);
    return SaftFlattenText(description);
}

// Starts the walk at the key of aDate. The first condition fails once a match is stored or the
// date changes, so the first match in the key's order is the one returned.
std::int32_t FindSaftTransactionNaming(SaftRun& aRun, std::int32_t aDate, const QString& aNumber)
{
    gl_trans_header_record_type from{};
    from.TransDate = aDate;
    std::int32_t found = 0;
    WalkSaftHeaders(
        aRun, keys::GLTH::TransDate, from,
        [&](const gl_trans_header_record_type& h) { return found == 0 && h.TransDate == aDate; },
        [&](const gl_trans_header_record_type& h) {
            // The mode is tested before the description is built, which spares the text work for
            // skipped transactions.
            if (h.Mode != 'P' && SaftTextNamesNumber(SaftTransactionDescription(aRun, h), aNumber))
                found = h.HeaderNo;
        });
    return found;
}

std::optional<std::int32_t> SaftTransactionDate(SaftRun& aRun, std::int32_t aHeaderNo)
{
    TVexaBtrieve& headers = aRun.file(dbGLTH);
    if (!findEqual(headers, keys::GLTH::HeaderNo, &aHeaderNo, sizeof aHeaderNo))
        return std::nullopt;
    return std::int32_t{rec<gl_trans_header_record_type>(headers).TransDate};
}

namespace {

// aLinked when that transaction exists, with its date; else the first of aDate naming aNumber.
SaftInvoiceTransaction linkedOrNamedTransaction(SaftRun& aRun, std::int32_t aLinked, std::int32_t aDate,
                                                const QString& aNumber)
{
    // The document's own date is the starting posting date. It stays right for a transaction found
    // by number, because that search looks at this date alone; a valid link replaces it with the
    // transaction's date.
    SaftInvoiceTransaction t{aDate, aLinked};
    if (t.Number >= 1) {
        if (const std::optional<std::int32_t> date = SaftTransactionDate(aRun, t.Number))
            t.PostingDate = *date;
        else
            t.Number = 0;
    }
    // Reached without a link and also after a dead one: a link to 812 with no such transaction was
    // set to 0 above, so the number search still gets its turn.
    if (t.Number < 1)
        t.Number = FindSaftTransactionNaming(aRun, aDate, aNumber);
    return t;
}

}  // namespace

SaftInvoiceTransaction FindSaftInvoiceTransaction(SaftRun& aRun, const invoice_header_record_type& aInvoice)
{
    std::int32_t linked = aInvoice.TransNo;
    // The debt line is read only when the invoice has no link of its own. If that line is missing,
    // linked stays below 1 and the search by number follows.
    if (linked < 1 && aInvoice.LinkedCredit.LnRecNo >= 1) {
        const std::int32_t no = aInvoice.LinkedCredit.LnRecNo;
        TVexaBtrieve& lines = aRun.file(dbDCLN);
        if (findEqual(lines, keys::DCLN::No, &no, sizeof no))
            linked = rec<drcr_line_record_type>(lines).TransNo;
    }
    return linkedOrNamedTransaction(aRun, linked, aInvoice.Date, aInvoice.InvCode.text());
}

SaftInvoiceTransaction FindSaftPurchaseTransaction(SaftRun& aRun, const purchase_header_record_type& aPurchase)
{
    return linkedOrNamedTransaction(aRun, PurchaseGlTransNo(aRun, aPurchase), aPurchase.Date,
                                    aPurchase.PrchCode.text());
}

std::int32_t SaftTransactionInPeriod(SaftRun& aRun, const SaftInvoiceTransaction& aTransaction, bool aPurchase,
                                     std::int32_t aDocumentDate, const QString& aNumber)
{
    const QString quoted = u'"' + aNumber + u'"';
    // Must come before the date check: with no transaction found, PostingDate merely repeats the
    // document's date and could pass for a posting inside the period. Both ends of the period are
    // allowed below.
    if (aTransaction.Number < 1)
        throw EVexadorException(1052, IntDate2Str4(aDocumentDate) +
                                          (aPurchase ? QStringLiteral(" gautos sąskaitos ")
                                                     : QStringLiteral(" išrašytos sąskaitos ")) +
                                          quoted + QStringLiteral(" registracija ORŽ"));
    if (aTransaction.PostingDate < aRun.Reported.From || aTransaction.PostingDate > aRun.Reported.To)
        throw EVexadorException(1017,
                                (aPurchase ? QStringLiteral("Gautos sąskaitos ") : QStringLiteral("Išrašytos sąskaitos ")) +
                                    quoted + QStringLiteral(" registracijos ORŽ data"),
                                IntDate2Str4(aRun.Reported.From), IntDate2Str4(aRun.Reported.To));
    return aTransaction.Number;
}

}  // namespace vx::saft
