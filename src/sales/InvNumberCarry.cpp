/*
 * Carries a changed invoice number into the records that repeat it. carryInvoiceNumber goes
 * through stock lines, then the buyer's debt lines, then the journal headers of the invoice's
 * date; each pass hands walk a probe to start from, a condition that ends the range and a visit
 * that edits the record. Stock and debt lines are matched by their document reference, journal
 * headers by the number's text in their descriptions, which replaceNumberWord finds and swaps.
 */
#include "sales/InvNumberCarry.h"

#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Data_Utl.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "stock/CardLines.h"

#include <cstring>
#include <set>

namespace vx {

namespace {

// The record file positioned at or after aProbe's value of aKey, its records read while
// aMore holds; aVisit may update the record in the buffer and returns true to write it.
template <typename R>
void walk(TVexaBtrieve& aFile, db_type aDb, TKeyNumber aKey, const R& aProbe, const std::function<bool(const R&)>& aMore,
          const std::function<bool(R&)>& aVisit)
{
    TKeyBuff key{};
    Record2Key(aDb, &aProbe, aKey, key);
    aFile.SetKeyNumber(aKey);
    std::memcpy(aFile.Key(), key, sizeof key);
    for (bool found = aFile.FindGreaterOrEqualRecord(); found; found = aFile.NextRecord()) {
        // r refers to the file's own buffer, so what aVisit changes there is what UpdateRecord
        // writes. A visit must leave the fields of the walked key alone: changing them would move
        // the record within the order that NextRecord follows.
        R& r = rec<R>(aFile);
        if (!aMore(r))
            break;
        if (aVisit(r))
            aFile.UpdateRecord();
    }
}

}  // namespace

bool replaceNumberWord(QString& aText, const QString& aOld, const QString& aNew, int aMax)
{
    const QString old = aOld.trimmed();
    if (old.isEmpty())
        return false;
    auto wordChar = [](QChar c) { return c.isLetterOrNumber(); };
    for (qsizetype at = aText.indexOf(old); at >= 0; at = aText.indexOf(old, at + 1)) {
        const qsizetype end = at + old.size();
        // A letter or digit on either side means a longer word, so "12" is passed over in "112"
        // and "12A" but matched in "Nr.12" and "12-3".
        if ((at > 0 && wordChar(aText[at - 1])) || (end < aText.size() && wordChar(aText[end])))
            continue;
        aText.replace(at, old.size(), aNew.trimmed());
        // The new number can be longer than the old, so the end of the text may be cut to keep
        // within aMax.
        aText = aText.left(aMax);
        return true;
    }
    return false;
}

void carryInvoiceNumber(const InvoiceCarryFiles& aFiles, const std::vector<InvoiceCarryCard>& aCards,
                        int32_t aDate, const code_type& aBuyer, const long_code_type& aOld,
                        const long_code_type& aNew, const InvoiceCarryProgress& aProgress)
{
    const long_doc_type oldDoc{dbINVC, aOld};
    auto start = [&](const QString& aTitle, int aMax) {
        if (aProgress.Start)
            aProgress.Start(aTitle, aMax);
    };
    int step = 0;
    auto stepped = [&] {
        if (aProgress.Step)
            aProgress.Step(++step);
    };
    // Serves both stock passes. A line renumbered in the first no longer carries the old number,
    // so the second does not write it again.
    auto renumber = [&](product_line_record_type& l) {
        stepped();
        if (!sameDoc(l.Doc, oldDoc))
            return false;
        l.Doc.Code = aNew;
        return true;
    };

    start(QStringLiteral("Konvertuojame Atsargas..."), int(aCards.size()));
    std::set<QByteArray> seen;
    std::set<QByteArray> stores;
    for (const InvoiceCarryCard& c : aCards) {
        stores.insert(QByteArray(c.Store.Chars, sizeof c.Store.Chars));
        // Several invoice lines on one card need only one walk; cards are compared by their raw
        // bytes.
        if (!seen.insert(QByteArray(reinterpret_cast<const char*>(&c), sizeof c)).second)
            continue;
        product_line_record_type probe{};
        probe.CtrlAcct = c.CtrlAcct;
        probe.ProdCode = c.ProdCode;
        probe.Store = c.Store;
        // The walk begins at the invoice's date but does not end with it: it goes on through the
        // card's later lines as well.
        probe.Date = aDate;
        walk<product_line_record_type>(
            aFiles.StockLines, dbPDLN, keys::PDLN::CtrlAcctProdCodeStoreDateNo, probe,
            [&](const product_line_record_type& l) {
                return vx::sameBytes(l.CtrlAcct, c.CtrlAcct)
                       && vx::sameBytes(l.ProdCode, c.ProdCode)
                       && vx::sameBytes(l.Store, c.Store);
            },
            renumber);
    }
    // A move's or repricing's receipts on the target cards name the source store as customer.
    for (const QByteArray& store : stores) {
        product_line_record_type probe{};
        // The copy is of CustCode's size, so the Store field must be at least that long.
        std::memcpy(probe.CustCode.Chars, store.constData(), sizeof probe.CustCode.Chars);
        walk<product_line_record_type>(
            aFiles.StockLines, dbPDLN, keys::PDLN::CustCode, probe,
            [&](const product_line_record_type& l) { return vx::sameBytes(l.CustCode, probe.CustCode); }, renumber);
    }

    start(QStringLiteral("Konvertuojame Debitorius/Kreditorius..."), 0);
    drcr_line_record_type debtProbe{};
    debtProbe.Code = aBuyer;
    walk<drcr_line_record_type>(
        aFiles.DebtLines, dbDCLN, keys::DCLN::CodeCtrlAcctTypeLineNoDate, debtProbe,
        [&](const drcr_line_record_type& l) { return vx::sameBytes(l.Code, aBuyer); },
        [&](drcr_line_record_type& l) {
            stepped();
            // The walk covers the buyer's lines of every account and date, so the date and the
            // document are tested on each one.
            if (l.Date != aDate || !sameDoc(l.Doc, oldDoc))
                return false;
            l.Doc.Code = aNew;
            return true;
        });

    start(QStringLiteral("Konvertuojame Operacijų registravimo žurnalų įrašus ..."), 0);
    gl_trans_header_record_type glProbe{};
    glProbe.TransDate = aDate;
    const QString oldText = aOld.text();
    const QString newText = aNew.text();
    walk<gl_trans_header_record_type>(
        aFiles.Journal, dbGLTH, keys::GLTH::TransDate, glProbe,
        [&](const gl_trans_header_record_type& h) { return h.TransDate == aDate; },
        [&](gl_trans_header_record_type& h) {
            stepped();
            for (description_string_type& line : h.Description) {
                QString text = line.text();
                if (replaceNumberWord(text, oldText, newText)) {
                    line.setText(text);
                    // One changed description line is enough to have the header written; the lines
                    // after it are not looked at.
                    return true;
                }
            }
            return false;
        });
}

}  // namespace vx
