#pragma once
// The fixed assets laid out by a template workbook ("pagal formą"): the assets the selection
// takes (assets/FAssSelection.h, an asset in use past its end left out without "Baigtą"),
// read in the order of the grouping's key and written as the template's sections
// (shell/SectionTemplate.h): TITLE; per group HEADER, LINES per asset with the page ended by
// END_PAGE and NEW_PAGE when NLINES is reached, FOOTER (each asset its own page with "Po
// vieną"); CONCLUSION. A cell naming one of the 60 placeholders shows that placeholder's
// value alone; money ones as number cells. Writes no record. No widgets; UI thread only.
#include "assets/FAssSelection.h"

#include <QString>
#include <array>
#include <cstdint>

class TVexaBtrieve;

namespace vx {
class TemplateWorkbook;
struct RunHooks;
}

namespace vx::fa {

// "Po vieną", "Kodą", "Sąskaitą", "Atsakingą".
enum class FormSort { One, Code, Account, Person };

struct FormRequest : AssetSelection {
    FormSort Sort = FormSort::Code;
};

// The report of one card, as its own card prints it: whatever its use letter, at aDate or,
// for a card bought later, at its purchase date (an earlier date would take nothing).
FormRequest cardRequest(const fixed_assets_header_record_type& aCard, int32_t aDate);

struct FormFiles {
    TVexaBtrieve& Cards;      // FAHD
    TVexaBtrieve& Lines;      // FALN
    TVexaBtrieve& Accounts;   // ACCT
    TVexaBtrieve& Customers;  // CUST
};

inline constexpr int kFormPlaceholders = 60;
// The names in table order: placeholder n is kFormPlaceholderNames[n - 1].
extern const std::array<const char*, kFormPlaceholders> kFormPlaceholderNames;

// The placeholder a template cell's text stands for: the latest of the table whose "@" and
// name the text holds, else one written as "@" and its two digits; 0 for none.
int formPlaceholderOf(const QString& aText);

// Fills the report into sheet 2 of aBook and deletes the template sheet; answers the assets
// written, 0 when none was taken (the workbook then holds nothing of the report). A
// workbook of one sheet raises EWorkbookError naming the file, before anything is written.
int fillAssetTemplate(TemplateWorkbook& aBook, const FormRequest& aRequest, FormFiles aFiles, const RunHooks& aHooks);

// The useful life's percent of a year: "100" within one calendar year, else 100 / the years
// between the dates' years with two decimals ("25,00").
QString usefulLifePercent(int32_t aStartDate, int32_t aEndDate);

// An amount as a workbook number, rounded to cents.
double moneyNumber(int64_t aAmount);

}  // namespace vx::fa
