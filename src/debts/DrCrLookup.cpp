/*
 * Prepares a picker request that browses the debt cards on one of two keys. The flag byCode, set
 * from the key, is captured by the row filler and the pick handler alike, so the column order and
 * the code handed back follow the same key. The request keeps a pointer to the card file and the
 * filler refers to both files, so both must outlive it.
 */
#include "debts/DrCrLookup.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DrCr_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "shell/LookupListView.h"

#include <utility>

namespace vx {

namespace {

constexpr int kBalanceItem = 4;  // of the card's field description

// Searches aCustomers on its code key, which moves that file's position; a caller must not count
// on its own place there.
QString customerName(TVexaBtrieve& aCustomers, const code_type& aCode)
{
    if (!findEqual(aCustomers, keys::CUST::Code, aCode.Chars, sizeof aCode.Chars))
        return {};
    return rec<customer_record_type>(aCustomers).Name.text();
}

}  // namespace

PickRequest debtCardPick(TVexaBtrieve& aCards, TVexaBtrieve& aCustomers, TKeyNumber aKey, const QString& aStart,
                         int aClientWidth, int aNameRatio, std::function<void(const QString& aCode)> aPicked)
{
    const bool byCode = aKey == keys::DCHD::CodeCtrlAcctType;
    // With aNameRatio 124 the total is 400, so at 800 pixels a share of 80 becomes 160; the
    // division drops fractions.
    const int total = 20 + 80 + 96 + 80 + aNameRatio;
    auto part = [&](int aRatio) { return aClientWidth * aRatio / total; };
    QStringList captions{QStringLiteral("*"), QStringLiteral("Kontrolinė"), QStringLiteral("Vardas"),
                         QStringLiteral("Skola"), QStringLiteral("Pavadinimas")};
    QList<int> widths{part(20), part(80), part(96), part(80), part(aNameRatio)};
    if (byCode) {
        captions.swapItemsAt(1, 2);
        widths.swapItemsAt(1, 2);
    }
    PickRequest r;
    r.File = &aCards;
    r.Key = aKey;
    r.Start = aStart;
    r.Columns = {captions, widths, [&aCards, &aCustomers, byCode](const void* aRecord, TLookupItem& item) {
                     const drcr_header_record_type card = *static_cast<const drcr_header_record_type*>(aRecord);
                     QString balance;
                     Data2String(aCards, &card, kBalanceItem, balance);
                     item.Caption = QString(QLatin1Char(card._Type));
                     const QString account = card.CtrlAcct.text(), code = card.Code.text();
                     item.SubItems << (byCode ? code : account) << (byCode ? account : code) << balance.trimmed()
                                   << customerName(aCustomers, card.Code);
                 }};
    r.Picked = [byCode, picked = std::move(aPicked)](const void* aRecord) {
        const auto& card = *static_cast<const drcr_header_record_type*>(aRecord);
        const QString code = (byCode ? card.Code : card.CtrlAcct).text();
        // A card with an empty code on this key leaves the callback uncalled.
        if (!code.isEmpty())
            picked(code);
    };
    return r;
}

}  // namespace vx
