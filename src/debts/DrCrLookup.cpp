#include "debts/DrCrLookup.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DrCr_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "shell/LookupListView.h"

namespace vx {

namespace {

constexpr int kBalanceItem = 4;  // of the card's field description

QString customerName(TVexaBtrieve& aCustomers, const code_type& aCode)
{
    if (!findEqual(aCustomers, keys::CUST::Code, aCode.Chars, sizeof aCode.Chars))
        return {};
    return rec<customer_record_type>(aCustomers).Name.text();
}

}  // namespace

TLookupListView* startDebtCardLookup(QWidget* aParent, TVexaBtrieve& aCards, TVexaBtrieve& aCustomers,
                                     TKeyNumber aKey, const QString& aStart, int aClientWidth, int aNameRatio)
{
    const bool byCode = aKey == keys::DCHD::CodeCtrlAcctType;
    auto* list = new TLookupListView(aParent);
    list->setObjectName(QStringLiteral("LookupFromDrCr"));
    const int total = 20 + 80 + 96 + 80 + aNameRatio;
    auto part = [&](int aRatio) { return aClientWidth * aRatio / total; };
    QStringList captions{QStringLiteral("*"), QStringLiteral("Kontrolinė"), QStringLiteral("Vardas"),
                         QStringLiteral("Skola"), QStringLiteral("Pavadinimas")};
    QList<int> widths{part(20), part(80), part(96), part(80), part(aNameRatio)};
    if (byCode) {
        captions.swapItemsAt(1, 2);
        widths.swapItemsAt(1, 2);
    }
    list->setColumns(captions, widths);
    list->OnSetData = [&aCards, &aCustomers, byCode](TLookupListView*, TLookupItem& item) {
        const drcr_header_record_type card = rec<drcr_header_record_type>(aCards);
        QString balance;
        Data2String(aCards, &card, kBalanceItem, balance);
        item.Caption = QString(QLatin1Char(card._Type));
        const QString account = card.CtrlAcct.text(), code = card.Code.text();
        item.SubItems << (byCode ? code : account) << (byCode ? account : code) << balance.trimmed()
                      << customerName(aCustomers, card.Code);
    };
    list->LookupStart(&aCards, aKey, aStart, 0);
    return list;
}

QString pickedDebtCardCode(TVexaBtrieve& aCards, TKeyNumber aKey, int32_t aPosition)
{
    if (aPosition == 0 || !aCards.GetDirect(aPosition))
        return {};
    const auto& card = rec<drcr_header_record_type>(aCards);
    return (aKey == keys::DCHD::CodeCtrlAcctType ? card.Code : card.CtrlAcct).text();
}

}  // namespace vx
