/*
 * Copies the payment orders of a date range as newly issued orders under new numbers, for payees
 * whose customer record carries the wanted property. Record positions are collected first and each
 * order is reread by position afterwards: the copies go into the same file, and one dated inside
 * the range could otherwise be met by the walk. The result keeps the count and the first and last
 * new number for the closing message.
 */
#include "cashbank/PaymentOrderCopies.h"

#include "cashbank/MP_Number.h"
#include "cashbank/MoneyDocEdits.h"
#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"

#include <cstring>
#include <vector>

namespace vx {

namespace {

// The positions of the payment orders of the range on key 2, in its order.
std::vector<int32_t> ordersInRange(TVexaBtrieve& aMpth, const PaymentOrderCopySpec& aSpec, const RunHooks& aHooks)
{
    // Zeros after the first date and 0xFF after the last make the bounds span whole days.
    TKeyBuff from{};
    TKeyBuff to;
    std::memset(to, 0xFF, sizeof to);
    std::memcpy(from, &aSpec.From, sizeof aSpec.From);
    std::memcpy(to, &aSpec.To, sizeof aSpec.To);
    std::vector<int32_t> out;
    // The estimate moves the cursor: it comes before the walk.
    const int32_t estimate = RecordsInKeyRange(aMpth, keys::MPTH::DateOrderType, from, to);
    if (!findGreaterOrEqual(aMpth, keys::MPTH::DateOrderType, from, sizeof from))
        return out;
    aHooks.startProgress(estimate, QStringLiteral("minutėlę..."));
    for (bool ok = true; ok; ok = aMpth.NextRecord()) {
        const auto& mp = rec<mp_trans_header_record_type>(aMpth);
        if (mp.Date > aSpec.To)
            break;
        // Other order types share the key and are passed over without ending the walk.
        if (mp.Date >= aSpec.From && mp.OrderType == motPAYMENT_ORDER)
            out.push_back(aMpth.Position());
    }
    return out;
}

}  // namespace

QString paymentOrderCopyText(const PaymentOrderCopyResult& aResult)
{
    return QStringLiteral("Kopijavimas užbaigtas. Nukopijuota ") + QString::number(aResult.Count) +
           QStringLiteral(" Mokėjimo nurodymų [") + aResult.First + QStringLiteral(" .. ") + aResult.Last +
           QLatin1Char(']');
}

PaymentOrderCopyResult copyPaymentOrders(TVexaBtrieve& aMpth, TVexaBtrieve& aCustomers,
                                         const PaymentOrderCopySpec& aSpec, const RunHooks& aHooks)
{
    PaymentOrderCopyResult result;
    aMpth.SetKeyNumber(keys::MPTH::DateOrderType);
    const std::vector<int32_t> orders = ordersInRange(aMpth, aSpec, aHooks);
    // One transaction for the run: a run stopped halfway would copy its first orders
    // twice when run again.
    const std::unique_ptr<RunTransaction> transaction = aHooks.begin(aMpth);
    for (const int32_t position : orders) {
        aHooks.step();
        aMpth.GetDirect(position);
        // Taken by value, because nextMoneyNumber works on aMpth before the changed record goes
        // back into its buffer.
        mp_trans_header_record_type copy = rec<mp_trans_header_record_type>(aMpth);
        aHooks.showStatus(QStringLiteral("Konvertuojame Mokėjimo nurodymą \"") + copy.Code.text() + QLatin1Char('"'));
        customer_record_type payee{};
        if (!findByCode(&aCustomers, copy.Payee.Code.text(), 10, payee))
            throw EVexadorException(1052, QStringLiteral("Kliento"),
                                    QLatin1Char('"') + copy.Payee.Code.text() + QLatin1Char('"'));
        // Tested before numbering, so a skipped order uses up no number.
        if (payee.Proprty.text() != aSpec.Property)
            continue;
        QString number;
        // Asked anew for each order, after the previous copy was inserted, so the search can see
        // that copy.
        if (!nextMoneyNumber(aMpth, motPAYMENT_ORDER, 0, number, MoneyKeyMode::RightAligned))
            throw EVexadorException(1051, QStringLiteral("mokėjimo nurodymo numeris "),
                                    QLatin1Char('"') + number + QLatin1Char('"'));
        copy.OrderType = motPAYMENT_ORDER;
        copy.Code.setText(number);
        copy.Date = aSpec.Issue;
        // The copy starts without the original's links; fields not reset here, such as the payee,
        // are carried over.
        copy.TransNo = 0;
        copy.DebtLinkNo = 0;
        copy.oaLinkNo = 0;
        copy.Print = 0;
        copy.Status = mpsISSUED;
        copy.ServiceDate = 0;
        std::memcpy(aMpth.Data(), &copy, sizeof copy);
        aMpth.InsertRecord();
        // Copies numbered 15, 16 and 17 give First 15 and Last 17; a single copy sets both alike.
        if (result.Count++ == 0)
            result.First = number;
        result.Last = number;
    }
    transaction->Commit();
    aHooks.stopProgress();
    return result;
}

}  // namespace vx
