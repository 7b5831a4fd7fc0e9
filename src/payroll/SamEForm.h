#pragma once
// The e-form data file of the social-insurance declaration SAM with its appendix SAM3SD: the
// 117-line template of the form program held here, its "??" marks filled from the company's
// data and the report's rows, six persons to an appendix page. The file is genuine UTF-8 (the
// Lithuanian letters as capitals, as the form program reads them), every line ends with CR LF,
// every value is escaped, and the file is written whole under a temporary name or not at all.
// No widgets. UI thread only (the loaded settings).
#include "data/Wage_Utl.h"
#include "payroll/SamRows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TVexaBtrieve;
struct person_record_type;

namespace vx {

// The template, line 1 first.
const QStringList& samEFormTemplate();

// The declaration's head from outside the rows.
struct SamEFormHead {
    QString InsurerName;
    QString InsurerCode;
    QString CompanyCode;   // the own customer card's register code, trimmed
    QString Phone;         // the company phone without its picture, trimmed
    QString Address;       // line 1, and ", " + line 2 when it is given
    QString Manager;       // "DEFAULT MANAGER" first name entry
    QString FinanceManager;
    bool NoOwnCompany = false;  // "DEFAULT INVOICE" names no own customer
};
// The head of the loaded settings; aCustomers: the customer file (vexaCUST).
SamEFormHead loadedSamEFormHead(TVexaBtrieve& aCustomers);

// One listed person: the report's row and the person's card when it is on file.
struct SamListed {
    _3_SD_line_record_type Row{};
    bool OnFile = false;
    QString PersonID;
    QString SocialID;
};
// The rows to list, in their order; rows marked Fired left out when aLeaveFired.
std::vector<SamListed> samListed(const T3_SD_LineCollection& aRows, TVexaBtrieve& aPersons, bool aLeaveFired);

struct SamEFormFile {
    SamEFormHead Head;
    std::vector<SamListed> Persons;
    SamTotals Totals;
    std::int32_t DocDate = 0;   // the working date
    std::int32_t FrDate = 0;    // the cycle's first day
    bool NameAtEnd = false;     // "Vardas gale"
    QString Login;
    std::int32_t Created = 0;
};

QByteArray samEFormBytes(const SamEFormFile& aFile);

// Writes the file aFileName whole; a failure raises the numbered file error with the file
// name and leaves no file. Answers the file's absolute name.
QString writeSamEForm(const QString& aFileName, const SamEFormFile& aFile);

}  // namespace vx
