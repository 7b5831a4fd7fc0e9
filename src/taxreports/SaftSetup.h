#pragma once
// What the audit-file dialog offers when it opens, read from the books: the default selection
// (the first open accounting year), whether the company's chart may stand for the classifier
// itself, the default file name and the hint of the year-end revenue closings. UI thread only
// (the company's periods, the chart file).
#include "taxreports/SaftRun.h"

#include <QString>
#include <cstdint>
#include <optional>

class TVexaBtrieve;

namespace vx {
struct RunHooks;
}

namespace vx::saft {

// From the first day of the first open year to 31 December of that year.
SaftPeriod SaftDefaultSelection();

// Every one of the classifier's 500 codes is an account of the chart.
bool SaftChartHoldsClassifier(TVexaBtrieve& aAccounts);

// aFolder + "/SAF-T_" + the entity of the own company code + four random digits + ".xml".
QString SaftDefaultFileName(const QString& aFolder, const QString& aOwnCompanyCode);
// The four digits come from a generator seeded with aSeed from now on; none gives the
// system's generator back.
void seedSaftFileNames(std::optional<quint32> aSeed);

// For each open year whose 31 December closings of the revenue accounts ("5…") leave a net
// credit other than zero: the year, "->", the net as money text and ";  ". Only lines not yet
// posted ('N') of entries that are not cancelled count. Reads aLines (GLTD) by account and
// aHeaders (GLTH); shows its progress on aHooks.
QString SaftRevenueHint(TVexaBtrieve& aLines, TVexaBtrieve& aHeaders, const vx::RunHooks& aHooks);

}  // namespace vx::saft
