#pragma once
// The product card's line list as text: one fixed-pitch row per line of a card's list
// (movement and reservation, computed layer, kit component), columns made of blanks and bars,
// and the card's five totals under the list. Quantities at the card's decimals, costs and
// values at the purchase-price decimals.
#include "data/Prod_Dat.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class TProdCollection;

namespace vx {

// The headings over the list's columns and how many characters of a row each covers (its
// closing bar included; the last one takes the rest). A kit card lists its components.
struct ProductCardColumn {
    QString Caption;
    int Chars = 0;
};
QList<ProductCardColumn> productCardColumns(bool aKitCard);

QString productCardRow(const product_line_record_type& aLine, uint8_t aDecimal);
QStringList productCardRows(const TProdCollection& aList);

// The texts of "Gauta", "Išduota", "Rezervuota", "Likutis" and "Vertė"; all empty for a kit
// card. OnHandUnits is the computed units on hand, to compare with the stored ones.
struct ProductCardTotals {
    QString Purchased, Sold, Ordered, OnHandUnitsText, OnHandText;
    int32_t OnHandUnits = 0;
    bool Kit = false;
};
ProductCardTotals productCardTotals(const TProdCollection& aList, bool aKitCard);

}  // namespace vx
