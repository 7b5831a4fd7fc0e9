#pragma once
// The advance report of an accountable person, filled into the first sheet of a spreadsheet
// template. A placeholder is "@" and its name filling the whole cell, or its number form
// ("@01" to "@44", TemplateFieldName) anywhere in a text; a cell with a single placeholder
// takes its value as a whole. Placeholders 8 to 13, 43 and 44 belong to a line block: the
// first row holding one, once per line (its copies inserted below it); "LINE.DB" in the row
// takes the paid-out lines of the range, "LINE.CR" the returned ones, both all of them. A
// template may hold two blocks. When the range has no paid-out line, each block of six rows
// headed "Įplaukų dokumentų sąrašas:" goes. No widgets; UI thread only.
#include "data/OnAcc_Dat.h"
#include "shell/TemplateFiller.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace vx {

class TemplateWorkbook;

// Placeholder n's name, 1 to 44; empty for any other n.
QString advancePlaceholderName(int n);

struct AdvanceReportValues {
    std::vector<on_account_line_record_type> Lines;  // the card's, in its order
    int32_t From = 0, To = 0;
    int32_t Today = 0;
    QString Person, CtrlAcct;
    QString Department, Post, Speciality;  // of the person's employee record
    QString Manager, Accountant;           // "DEFAULT MANAGER"
    QString CompanyName, CompanyRegister, CompanyAddress;
    QString UnitWord, CentWord;            // the home currency's, for the amounts in words
};

// Fills aBook; an empty first sheet raises error 11 with the template's name.
void fillAdvanceReport(TemplateWorkbook& aBook, const AdvanceReportValues& aValues,
                       const TemplateProgress& aProgress = {});

}  // namespace vx
