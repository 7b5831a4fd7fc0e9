#pragma once
// The acceptance act of one fixed asset: the first sheet of a template workbook over its used
// extent, each cell whose whole text is "@" and a placeholder name of the reports by template
// (assets/FassFormReport.h) made that placeholder's code, then every cell holding "@" filled
// with the value of the highest placeholder of the act's own it holds, or emptied when it
// holds none (so an e-mail address goes too). Money ones are number cells; the order number
// a text cell as stored. No widgets; UI thread only.
#include "data/FAss_Dat.h"

#include <QString>
#include <array>
#include <cstdint>

class TVexaBtrieve;

namespace vx {
class TemplateWorkbook;
struct TemplateProgress;
}

namespace vx::fa {

// The act's standard template in the shared folder.
inline const QString kActTemplate = QStringLiteral("ITIEAktas.xlsx");

// The manager's text split at its first blank, or at the blank after the next word when the
// first word ends with "." ("Gen. direktorius Jonas Jonaitis"); without a blank all of it is
// the name.
struct ManagerParts {
    QString Position, Name;
};
ManagerParts splitManager(const QString& aText);

// The useful life in years of whole months, two decimals with a comma, ",00" cut ("3,92", "4").
QString usefulLifeYears(int32_t aStartDate, int32_t aEndDate);

struct ActValues {
    fixed_assets_header_record_type Card{};
    QString CompanyName;
    QString AccountName;  // the control account's name, its code when it is not in the chart
    ManagerParts Manager;
    int32_t OrderDate = 0;
    QString OrderNo;
    std::array<QString, 3> Positions, Names;  // the commission
};
// The values of aCard from the loaded settings ("DEFAULT FA2", "DEFAULT MANAGER", the company)
// and the chart in aAccounts.
ActValues actValues(const fixed_assets_header_record_type& aCard, TVexaBtrieve& aAccounts);

// Fills the act into aBook's first sheet. An empty sheet raises error 11 with the file.
void fillAcceptanceAct(TemplateWorkbook& aBook, const ActValues& aValues, const TemplateProgress& aProgress);

}  // namespace vx::fa
