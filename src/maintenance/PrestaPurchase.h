#pragma once
// What one web-shop document makes of a purchase invoice of one line, read and checked before
// any purchase form opens: the number (at most the 20 characters of the purchase number), the
// date by the company's date picture, the supplier found by its registration code, the VAT
// correction and the line's price in home-currency cents at that date. A value that cannot
// be read refuses the document with its attribute's name and the document's number. UI
// thread only (the pictures).
#include "data/FixedPoint.h"
#include "maintenance/PrestaPurchasesFile.h"

#include <QString>
#include <cstdint>

class TxBtrieve;

namespace vx {

inline constexpr int kPrestaNumberLength = 20;

struct PrestaPurchaseValues {
    QString Number;
    std::int32_t Date = 0;  // 0 for a document without a date
    QString Supplier;       // the customer's code, else the first 10 characters of SUPPLIER
    std::int64_t Vat = 0;   // money
    double Price = 0;       // home-currency cents
};

// Raises 1105 for a longer number, 1051 "Neteisingas <attribute> (<number>) <text>." for a
// date, an amount or a VAT that cannot be read, 1107 for a currency without a rate on the
// purchase date. An empty attribute reads as 0.
PrestaPurchaseValues prestaPurchaseValues(const presta_record& aDoc, TxBtrieve& aCustomers, RateRecords& aRates);

// The code of the customer whose registration code is aRegister; empty when none has it.
QString customerCodeByRegister(TxBtrieve& aCustomers, const QString& aRegister);

}  // namespace vx
