#pragma once
// Program-wide folders and start values, fixed once at start by vx::initGlobals() before
// any window exists. Folder texts end with "/" (ProgramRoot does not). CompanyFolder and
// CurrentCompanyCode belong to the company opening; the decimals and MoneyDisplayRate are
// replaced by the company's settings when they are loaded. UI thread only.
#include "data/Fld_Dat.h"

#include <QString>
#include <cstdint>
#include <optional>

extern QString ProgramRoot;
extern QString SysFolder;      // the data-description file and the settings template
extern QString GeneralFolder;  // the shared data files
extern QString CompanyFolder;  // the open company's data folder, empty before one is opened
extern code_type CurrentCompanyCode;
extern QString ArchiveFolder;
extern QString HomeFolder;
extern QString SpoolFolder;
extern QString LocaleDateFormat;  // the user's short date format, at most 15 characters
extern uint8_t PurchasePriceDecimals;
extern uint8_t SalePriceDecimals;
extern double MoneyDisplayRate;  // home-currency display rate; the money routines own its use
// LTL per euro: MoneyDisplayRate while books kept in LTL are shown in euros.
constexpr double LtlPerEuro = 3.4528;

namespace vx {

constexpr int kLocaleDateFormatMax = 15;

// What the program root is found from; initGlobals() fills it from the running process.
struct RootSources {
    std::optional<QString> configuredRoot;  // VEXADOR_ROOT, when set
    QString currentDir;
    QString programPath;
    QString homeDir;
};

// The configured root; else the current folder cut after "VEXADOR" when a SYS folder is
// under that; else the program path cut after "VEXADOR"; else <home>/VEXADOR. The marker
// is matched case-sensitively. The result is absolute, without a trailing "/".
QString findProgramRoot(const RootSources& aSources);

// Sets the folders from aRoot and every other start value.
void setProgramRoot(const QString& aRoot);
void initGlobals();

}  // namespace vx
