#pragma once
// Quantities and prices as the stock, invoice and purchase forms hold them: 32-bit
// integers with n implied decimals, floating-point cents, a price text with a chosen
// number of decimals through the money picture, and amounts typed with a currency code,
// converted to home-currency cents by the exchange-rate records. Stateless; powers of ten
// are applied one multiplication or division by 10 at a time. UI thread only.
#include "data/Rate_Dat.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TxBtrieve;

std::int32_t RescaleFixed(std::int32_t value, std::uint8_t n, std::uint8_t m, double x);
double RescaleFixedFloat(std::int32_t value, std::int32_t divisor, std::uint8_t n, std::uint8_t m);
QString Fixed2String(std::uint8_t n, std::int32_t value);       // 12345, 3 gives "12,345"
std::int32_t String2Fixed(std::uint8_t n, const QString& text);  // error 106 on a bad text
// X x 10^n to the nearest integer; beyond the int32 range +-2147483647 by the sign.
std::int32_t Float2Fixed(std::uint8_t n, double x);
double Fixed2Float(std::uint8_t n, std::int32_t value);
double Money2CentsFloat(std::int64_t money);
std::int64_t CentsFloat2Money(double cents);
// An amount in cents shown with `decimals` decimals of the currency unit.
QString Float2MoneyStr(std::uint8_t decimals, double cents);

namespace vx {

// The exchange-rate records, newest first, as the rate file's date key (descending)
// gives them. The owner keeps the file open over many conversions.
class RateRecords {
public:
    virtual ~RateRecords() = default;
    // The newest record dated on or before `date`; false when there is none.
    virtual bool findAtOrBefore(std::int32_t date, currency_rates_record_type& day) = 0;
    // The next older record; false after the oldest.
    virtual bool nextOlder(currency_rates_record_type& day) = 0;
};

// The records of an open rate file (vexaRATE) along its key 1, the date descending. The
// file stays open with its owner, so a form converts many amounts without reopening it.
class RateFileRecords : public RateRecords {
public:
    explicit RateFileRecords(TxBtrieve& file) : file_(file) {}
    bool findAtOrBefore(std::int32_t date, currency_rates_record_type& day) override;
    bool nextOlder(currency_rates_record_type& day) override;

private:
    bool take(currency_rates_record_type& day);

    TxBtrieve& file_;
    std::int32_t position_ = 0;
    std::array<unsigned char, 255> key_{};
    QByteArray record_;
};

// A rate as the rate file stores it and the date of its record.
struct StoredRate {
    float Rate2015;
    std::int32_t Date;
};
// The one walk over the rates: the newest non-zero rate on or before `date` of a slot that
// isCurrency accepts, going to older records while none does; nullopt when there is none.
std::optional<StoredRate> latestRate(RateRecords& rates, std::int32_t date,
                                     const std::function<bool(const rate_slot_record_type&)>& isCurrency);

// Home-currency units per unit of `code` on `date`; error 1107 when no record on or
// before the date has a non-zero rate for it.
double homeRate(RateRecords& rates, const QString& code, std::int32_t date);

}  // namespace vx

// "USD 12,00", "(12,00)", "12,345": home-currency cents. Errors 106 and 1107.
double Str2HomeAmount(const QString& text, std::int32_t date, vx::RateRecords& rates);
