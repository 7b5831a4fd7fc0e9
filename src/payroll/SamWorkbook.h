#pragma once
// The social-insurance report in its spreadsheet template (SD.xlsx of the shared folder): the
// "@01" to "@22" tags of every sheet filled with the insurer's data, the period and the rates,
// the tags without a value emptied, and the persons written row by row into the cells marked
// "@11" of the first sheet, the marks left over emptied. No widgets. UI thread only.
#include "payroll/SamEForm.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace vx {

class TemplateWorkbook;
struct RunHooks;

inline constexpr const char* kSamTemplateName = "SD.xlsx";
// The rates the dialog offers: the employer's and the insured person's shares in force.
inline const QString kSamInsurerRate = QStringLiteral("1,77");
inline const QString kSamInsuredRate = QStringLiteral("19,5");

struct SamWorkbookValues {
    QString InsurerName;
    QString InsurerCode;
    QString InsurerPrefix;   // written before the code with "-" when given
    QString Address1;
    QString Address2;
    QString PhoneChars;      // the packed phone's characters, not trimmed
    QString PhonePicture;
    std::int32_t FrDate = 0;
    std::int32_t ToDate = 0;
    std::int32_t Today = 0;
    QString InsurerRate = kSamInsurerRate;  // "Draudėjui"
    QString InsuredRate = kSamInsuredRate;  // "apdraustajam"
    bool NameAtEnd = false;
};

// The insurer's values of the loaded settings (the dates, rates and name order left to the caller).
SamWorkbookValues loadedSamWorkbookValues();

// @05 and @06: the year and the quarter's name when the range is one calendar quarter, else the
// two dates in the company's picture.
std::pair<QString, QString> samPeriodTags(std::int32_t aFrom, std::int32_t aTo);
// @08 and @09, the words after @05 and @06: "metų" and "ketvirtis" for a quarter, else the
// dash between the two dates and nothing, so that two dates never read as a year and a quarter.
std::pair<QString, QString> samPeriodWords(std::int32_t aFrom, std::int32_t aTo);

// aPersons: every row of the report, those marked Fired included.
void fillSamWorkbook(TemplateWorkbook& aBook, const SamWorkbookValues& aValues, const std::vector<SamListed>& aPersons,
                     const RunHooks& aHooks);

}  // namespace vx
