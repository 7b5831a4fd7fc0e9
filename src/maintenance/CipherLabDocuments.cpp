#include "maintenance/CipherLabDocuments.h"

#include "data/Comps.h"
#include "data/FixedPoint.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "purchases/Prch_Dlg.h"
#include "stock/CardLines.h"

namespace vx {

void checkCipherNumber(const QString& aNumber)
{
    if (String2Kbl(aNumber).size() > kCipherNumberLength)
        throw EVexadorException(1105, QStringLiteral("Dokumento numeris"), QStringLiteral("20 simbolių"));
}

CipherDocument cipherDocument(bool aPurchase, const QString& aNumber, const std::vector<CipherRow>& aRows,
                              const TCipherCollection& aIndex, TxBtrieve& aCards, const code_type& aStore,
                              int32_t aDate, RateRecords& aRates)
{
    checkCipherNumber(aNumber);
    CipherDocument document;
    document.Purchase = aPurchase;
    document.Number = aNumber;
    for (const CipherRow& row : aRows) {
        if (row[0] != aNumber)
            continue;
        CipherDocumentLine line;
        if (const cipher_product_record* entry = aIndex.Find(row[1])) {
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
            line.ProdCode.setText(row[1].left(13));
            line.Store = aStore;
        }
        if (line.CardRead)
            line.Units = String2Fixed(line.Decimal, row[2]);
        else
            line.Units = ::ParseQuantity(row[2], line.Decimal);
        line.Price = Str2HomeAmount(row[3], aDate, aRates);
        document.Lines.push_back(line);
    }
    return document;
}

}  // namespace vx
