/*
 * Groups the terminal rows by document number, then turns each row of a wanted document into a
 * line through the barcode index and the card file. The result has one document per wanted entry,
 * in the same order, which the caller relies on to pair them with its list items. An error in one
 * row throws out of the whole call, so no partial result is returned.
 */
#include "maintenance/CipherLabDocuments.h"

#include "data/FixedPoint.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/TxBtrieve.h"
#include "purchases/Prch_Dlg.h"
#include "stock/CardLines.h"

#include <QHash>

namespace vx {

// The width is measured after String2Kbl, not on the QString: 20 passes, 21 throws.
void checkCipherNumber(const QString& aNumber)
{
    if (String2Kbl(aNumber).size() > kCipherNumberLength)
        throw EVexadorException(1105, QStringLiteral("Dokumento numeris"), QStringLiteral("20 simbolių"));
}

namespace {

CipherDocumentLine cipherLine(const CipherRow& aRow, const TCipherCollection& aIndex, TxBtrieve& aCards,
                              const code_type& aStore, int32_t aDate, RateRecords& aRates)
{
    CipherDocumentLine line;
    // Columns 0 to 3 of a row are number, barcode, quantity and price.
    if (const cipher_product_record* entry = aIndex.Find(aRow[1])) {
        line.CtrlAcct = entry->CtrlAcct;
        line.ProdCode = entry->ProdCode;
        line.Store = entry->Store;
        if (findCard(aCards, entry->CtrlAcct, entry->ProdCode, entry->Store)) {
            const auto& card = *static_cast<const product_header_record_type*>(aCards.Data());
            line.Name = card.Name;
            line.Measure = card.ItemMeasure;
            line.Decimal = card.Decimal;
            line.CardRead = true;
        }
    } else {
        line.ProdCode.setText(aRow[1].left(13));
        line.Store = aStore;
    }
    // The card's decimals must be known before the text is converted, so the card is read first.
    // Without a card, Decimal is still 0 at this point.
    if (line.CardRead)
        line.Units = String2Fixed(line.Decimal, aRow[2]);
    else
        line.Units = ::ParseQuantity(aRow[2], line.Decimal);
    line.Price = Str2HomeAmount(aRow[3], aDate, aRates);
    return line;
}

}  // namespace

std::vector<CipherDocument> cipherDocuments(const std::vector<CipherDocumentWanted>& aWanted,
                                            const std::vector<CipherRow>& aRows, const TCipherCollection& aIndex,
                                            TxBtrieve& aCards, const code_type& aStore, int32_t aDate,
                                            RateRecords& aRates)
{
    QHash<QString, std::vector<std::size_t>> rowsOf;
    for (const CipherDocumentWanted& w : aWanted) {
        checkCipherNumber(w.Number);
        rowsOf.insert(w.Number, {});
    }
    // Rows A, B, A with only A wanted give A the indexes 0 and 2; row B finds no entry and is
    // passed over.
    for (std::size_t i = 0; i < aRows.size(); ++i)
        if (auto found = rowsOf.find(aRows[i][0]); found != rowsOf.end())
            found->push_back(i);
    std::vector<CipherDocument> documents;
    documents.reserve(aWanted.size());
    for (const CipherDocumentWanted& w : aWanted) {
        CipherDocument& d = documents.emplace_back();
        d.Purchase = w.Purchase;
        d.Number = w.Number;
        for (std::size_t row : rowsOf.value(w.Number))
            d.Lines.push_back(cipherLine(aRows[row], aIndex, aCards, aStore, aDate, aRates));
    }
    return documents;
}

}  // namespace vx
