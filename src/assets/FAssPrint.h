#pragma once
// The asset card's print-out (report 1025): the card's fields as title rows under the
// company's, a page header of the grid's columns without the links, and the grid's rows up
// to the last one with an amount. Values arrive as the card shows them. No widgets.
#include "assets/FAssGrid.h"

#include <QString>
#include <cstdint>

struct TReportGrids;

namespace vx::fa {

inline constexpr uint16_t kAssetCardReport = 1025;

struct CardPrint {
    QString Code, ItemName, ControlAccount;
    QString PrchDate, PrchSource, StartDate, EndDate;
    QString StartValue, Revaluation, EndValue;  // Revaluation empty when there is none
    QString Residual;
    Grid Lines;
};

// Appends the title rows after the company's and fills the page header and the body;
// answers the number of body rows.
int buildCardPrint(const CardPrint& aCard, TReportGrids& aGrids);

}  // namespace vx::fa
