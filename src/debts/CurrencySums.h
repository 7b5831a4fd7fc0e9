#pragma once
// Sums of debt lines per currency: one item per stored currency code, kept in the byte
// order of the codes (a shorter code first when it begins the other). The debt card's
// currency balance and the revaluation both sum a card's lines through AddLine, so the two
// can never disagree on which lines count. UI thread only (the loaded settings).
#include "data/Collect.h"
#include "data/DrCr_Dat.h"

#include <QByteArray>
#include <cstdint>

namespace vx {
class RateRecords;
}

class currency_sume_class_type {
public:
    currency_sume_class_type() : Pict{}, Amnt(0) {}
    currency_sume_class_type(const QByteArray& aCode, int64_t aAmount);

    currency_picture_string_type Pict;  // stored code, at most 3 characters
    int64_t Amnt;                       // money
};

class TCurrencyLineCollection : public TSortedCollection<currency_sume_class_type> {
public:
    TCurrencyLineCollection() : TSortedCollection(1, 1) {}

    int32_t Compare(const currency_sume_class_type* const& aKey1,
                    const currency_sume_class_type* const& aKey2) const override;

    // aAmount added to the item of aCode, a new item when the code has none yet.
    void AddAmount(const QByteArray& aCode, int64_t aAmount);
    // A line's Cash net (Cash.DB - Cash.CR + Cash.Discount) rounded to cents, added to the
    // item of its currency; a home-currency line without DB, CR and discount adds nothing.
    void AddLine(const drcr_line_record_type& aLine);
    // The item of aCode, nullptr when there is none.
    const currency_sume_class_type* Find(const QByteArray& aCode) const;
};

namespace vx {
// The home equivalent of the sums on aDate, as the card's currency balance counts it: each
// sum times RateAtDate (times MoneyDisplayRate for a foreign code while that is set), a
// rate after 2014 inverted, and a sum without a rate unconverted. Unrounded money.
double currencySumsEquivalent(const TCurrencyLineCollection& aSums, int32_t aDate, RateRecords& aRates);
}  // namespace vx
