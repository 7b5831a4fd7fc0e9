#pragma once
// The rows of the social-insurance report (the declaration SAM and its appendix SAM3SD)
// without widgets: for each reported person of a code range, the insured income and the
// social-insurance payments of the pay lines of a date range, as the five social-insurance
// deduction groups of the payroll settings decide; the persons of the range without pay
// lines at zero; the pension filter; and the totals. Reads only. UI thread only.
#include "data/Wage_Utl.h"
#include "payroll/PayRollReport.h"
#include "payroll/PersonRange.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class TVexaBtrieve;

namespace vx {

struct RunHooks;

// Who is reported by the dismissal choice "Atleistus".
enum class SamFired { No, Sam, Yes };
// The pension check "Tikrinti".
enum class SamPension { Any, Yes, No };

// The report reads the files of the payroll summary.
using SamFiles = PayReportFiles;

struct SamRequest {
    std::int32_t FrDate = 0;
    std::int32_t ToDate = 0;
    PersonRange Persons;
    SamFired Fired = SamFired::Sam;
    QString PensionGroup = QStringLiteral(" ");  // the text of "Pensija"
    SamPension Pension = SamPension::Any;
    std::array<QByteArray, 5> Groups{};  // the social-insurance groups, upper case; empty ones count for none
    char SortMode = 0;                   // PaySortMode
};


struct SamTotals {
    int Rows = 0;
    std::int64_t Payed = 0;   // each row's amount rounded to cents first
    std::int64_t STaxes = 0;
};

std::unique_ptr<T3_SD_LineCollection> collectSamRows(const SamFiles& aFiles, const SamRequest& aRequest,
                                                     const RunHooks& aHooks);
SamTotals samTotals(const T3_SD_LineCollection& aRows);

}  // namespace vx
