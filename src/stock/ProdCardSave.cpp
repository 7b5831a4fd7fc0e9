/*
 * Brings a card's line quantities to new decimals, writes the line list to its file and carries a
 * changed key into the lines that name the card. rescaleCardLines works in memory, so it has to
 * run before saveCardLines for the new quantities to be stored. saveCardLines reads the lines
 * under the old key, builds records under the new one and leaves the comparison to rewriteLines.
 * propagateProductKey then covers references from elsewhere by walking three whole files, so its
 * cost grows with their size and not with the number of matches.
 */
#include "stock/ProdCardSave.h"

#include "data/FixedPoint.h"
#include "data/Inv_Dat.h"
#include "data/LineRewrite.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"
#include "stock/Prod_Copy.h"
#include "stock/Prod_Det.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace vx {

namespace {

// All three parts must match: the same product code in another store or under another account is a
// different card.
bool names(const ProductKey& k, const code_type& aCtrlAcct, const product_code_type& aProdCode,
           const code_type& aStore)
{
    return vx::sameBytes(k.CtrlAcct, aCtrlAcct) && vx::sameBytes(k.ProdCode, aProdCode) && vx::sameBytes(k.Store, aStore);
}

// Every record of the file in its first key's order, updated where aChange says so.
template <typename R, typename F>
int rewriteAll(TxBtrieve& aFile, F aChange, const QString& aText, const KeyProgress& aProgress,
               const KeyProgressStep& aStep)
{
    if (aProgress)
        aProgress(aText, aFile.RecordCount());
    int rewritten = 0;
    TKeyBuff key{};
    int32_t ref = 0;
    auto* record = static_cast<R*>(aFile.Data());
    // Drops whatever position an earlier use of the wrapper left, so that the walk begins at the
    // first record.
    aFile.ldPosition = ldpNONE;
    for (aFile.xNextRecord(keys::First, key, ref, record); aFile.IsamOK;
         aFile.xNextRecord(keys::First, key, ref, record)) {
        // The record is the wrapper's own buffer, so aChange edits in place what UpdateRecord
        // writes; it must answer false when it has changed nothing.
        if (aChange(*record)) {
            aFile.UpdateRecord();
            ++rewritten;
        }
        // Steps for unchanged records too, to keep pace with the record count announced at the
        // start.
        if (aStep)
            aStep();
    }
    return rewritten;
}

}  // namespace

ProductKey productKeyOf(const product_header_record_type& aCard)
{
    return {aCard.CtrlAcct, aCard.ProdCode, aCard.Store};
}

bool sameProductKey(const ProductKey& a, const ProductKey& b) { return names(a, b.CtrlAcct, b.ProdCode, b.Store); }

void rescaleCardLines(TProdCollection& aList, uint8_t aDecimal)
{
    const uint8_t from = aList.pcDecimal;
    if (from == aDecimal)
        return;
    // The power of ten between the two settings: from 2 decimals to 4, or back, it is 100.
    int64_t factor = 1;
    for (int i = from < aDecimal ? aDecimal - from : from - aDecimal; i > 0; --i)
        factor *= 10;
    const bool up = aDecimal > from;
    const auto scaled = [&](int32_t aUnits) -> int32_t {
        if (!up) {
            // Going from 3 decimals to 2, 1250 becomes 125, but 1255 would lose its 5 and is
            // refused.
            if (aUnits % factor != 0)
                throw EDecimalsLowered(
                    QStringLiteral("Skaitmenų po kablelio sumažinti negalima: eilutės kiekis %1 būtų pakeistas.")
                        .arg(Fixed2String(from, aUnits)));
            return int32_t(aUnits / factor);
        }
        // Multiplied in 64 bits so that the range test sees the true result: 30,000,000 units
        // going from 0 decimals to 2 make 3,000,000,000, above the limit of 2,147,483,647.
        const int64_t u = int64_t(aUnits) * factor;
        if (u > std::numeric_limits<int32_t>::max() || u < -std::numeric_limits<int32_t>::max()) {
            const QStringList texts = unitsOutOfRangeTexts(aDecimal, u);
            throw EVexadorException(1017, texts[0], texts[1], texts[2]);
        }
        return int32_t(u);
    };
    // Every quantity is checked before the first one changes.
    std::vector<std::array<int32_t, 3>> units;
    units.reserve(std::size_t(aList.Count()));
    for (const product_line_class_type* item : aList) {
        const product_line_record_type& l = item->Line;
        // The zeros only hold the place of a kit line, so that index i still matches the list in
        // the second pass.
        if (isKitLine(l))
            units.push_back({0, 0, 0});
        else
            units.push_back({scaled(l.Units), scaled(l.OnHandUnits), scaled(l.OnOrderUnits)});
    }
    std::size_t i = 0;
    for (product_line_class_type* item : aList) {
        product_line_record_type& l = item->Line;
        if (!isKitLine(l)) {
            l.Units = units[i][0];
            l.OnHandUnits = units[i][1];
            l.OnOrderUnits = units[i][2];
        }
        ++i;
    }
    // Set last, so that a refusal above leaves the quantities and the decimals in agreement.
    aList.pcDecimal = aDecimal;
}

LineWrites saveCardLines(TxBtrieve& aLineFile, const TProdCollection& aList, const ProductKey& aOld,
                         const ProductKey& aNew)
{
    std::vector<StoredLine<product_line_record_type>> stored;
    // An empty old product code means there is no earlier key to look under, so every line becomes
    // an insert.
    if (!aOld.ProdCode.raw().isEmpty()) {
        product_line_record_type rec{};
        rec.CtrlAcct = aOld.CtrlAcct;
        rec.ProdCode = aOld.ProdCode;
        rec.Store = aOld.Store;
        TKeyBuff key{};
        // Copies three neighbouring fields in one go, which relies on the record holding them side
        // by side in the key's order. The zeros left for date and number make the search start at
        // the card's first line.
        std::memcpy(key, &rec.CtrlAcct, sizeof rec.CtrlAcct + sizeof rec.ProdCode + sizeof rec.Store);
        int32_t ref = 0;
        // Key order keeps a card's lines together, so the first record with another key ends the
        // loop.
        for (aLineFile.SearchRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, key, ref, &rec);
             aLineFile.IsamOK && names(aOld, rec.CtrlAcct, rec.ProdCode, rec.Store);
             aLineFile.xNextRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, key, ref, &rec))
            stored.push_back({rec, ref});
    }
    // In number order, so that a run deletes the same way every time.
    std::sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return a.Line.No < b.Line.No; });

    // A line keeps what its stored record holds beyond the line's own fields; a new one starts empty.
    std::vector<product_line_record_type> records;
    records.reserve(std::size_t(aList.Count()));
    for (const product_line_class_type* item : aList) {
        const product_line_record_type& l = item->Line;
        if (isLayerLine(l))
            continue;
        // Only positive numbers are looked up; the negative ones given in memory have no stored
        // line.
        const auto s = l.No > 0 ? std::find_if(stored.begin(), stored.end(),
                                               [&l](const auto& aStored) { return aStored.Line.No == l.No; })
                                : stored.end();
        product_line_record_type rec{};
        if (s != stored.end()) {
            rec = s->Line;
            ProductLineToRecord(l, rec, aNew.CtrlAcct, aNew.ProdCode, aNew.Store);
        } else {
            // The number is cleared on a copy, so that the temporary one does not reach the file
            // and aList stays as it was.
            product_line_record_type line = l;
            line.No = 0;
            ProductLineToRecord(line, rec, aNew.CtrlAcct, aNew.ProdCode, aNew.Store);
        }
        records.push_back(rec);
    }
    // Pointers are taken only once records is complete, since growing the vector could move its
    // elements.
    std::vector<product_line_record_type*> edited;
    edited.reserve(records.size());
    for (product_line_record_type& r : records)
        edited.push_back(&r);
    return rewriteLines(aLineFile, stored, edited);
}

KeyChangeWrites propagateProductKey(TxBtrieve& aInvoiceLines, TxBtrieve& aPurchaseLines, TxBtrieve& aProductLines,
                                    const ProductKey& aOld, const ProductKey& aNew, const KeyProgress& aProgress,
                                    const KeyProgressStep& aStep)
{
    KeyChangeWrites w;
    // An empty old code must stop here too: lines that name no product could otherwise match it
    // and be given the new key.
    if (sameProductKey(aOld, aNew) || aOld.ProdCode.raw().isEmpty())
        return w;
    w.InvoiceLines = rewriteAll<invoice_detail_record_type>(
        aInvoiceLines,
        [&](invoice_detail_record_type& r) {
            if (!names(aOld, r.Item.CtrlAcct, r.Item.ProdCode, r.Item.Store))
                return false;
            r.Item.CtrlAcct = aNew.CtrlAcct;
            r.Item.ProdCode = aNew.ProdCode;
            r.Item.Store = aNew.Store;
            return true;
        },
        QStringLiteral("Konvertuojame Sąskaitas..."), aProgress, aStep);
    w.PurchaseLines = rewriteAll<purchase_detail_record_type>(
        aPurchaseLines,
        [&](purchase_detail_record_type& r) {
            if (!names(aOld, r.ItemCtrlAcct, r.ItemProdCode, r.ItemStore))
                return false;
            r.ItemCtrlAcct = aNew.CtrlAcct;
            r.ItemProdCode = aNew.ProdCode;
            r.ItemStore = aNew.Store;
            return true;
        },
        QStringLiteral("Konvertuojame Įsigijimo sąskaitas..."), aProgress, aStep);
    // A kit names its components by their key: left alone, it would name a card that is gone.
    w.KitLines = rewriteAll<product_line_record_type>(
        aProductLines,
        [&](product_line_record_type& r) {
            // The kit test comes first because the Set fields name a component only on a kit line.
            // The line's own card key is not touched here; saveCardLines writes that.
            if (!isKitLine(r) || !names(aOld, r.SetCtrlAcct, r.SetProdCode, r.SetStore))
                return false;
            r.SetCtrlAcct = aNew.CtrlAcct;
            r.SetProdCode = aNew.ProdCode;
            r.SetStore = aNew.Store;
            return true;
        },
        QStringLiteral("Konvertuojame Atsargas..."), aProgress, aStep);
    return w;
}

}  // namespace vx
