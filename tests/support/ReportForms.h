#pragma once
// Report forms of the tests: headers and lines built field by field as the editor stores them
// (every field a page does not set is zero), written into a RunCompany's vexaRPHD and vexaRPLN
// and read back in LineNo order. standardReportForms() adds the forms the editor and printer
// tests share: every line kind in a one-period and a two-period form.
#include "data/Rep_Dat.h"

#include <QByteArray>
#include <initializer_list>
#include <vector>

namespace vxtest {

class RunCompany;

struct ReportHeaderSpec {
    const char* Code;
    const char* Title = "";  // UTF-8
    uint8_t NCols = 1;
    uint8_t NPeriods = 1;
    char PrintDate = 'N';
    char PrintTime = 'N';
    char PrintAcctNo = 'N';
    uint8_t DescrWidth = 10;
};
report_header_record_type reportHeader(const ReportHeaderSpec& aSpec);

// aActions: up to six characters for A to F ('.' or ' ' for none).
report_line_record_type emptyLine();
report_line_record_type accountLine(const char* aAccount, const char* aDescr, uint8_t aOption = proYES,
                                    uint8_t aPeriod = ppoBOTH, const char* aActions = "");
report_line_record_type variableLine(uint8_t aVariable, const char* aDescr, uint8_t aOption = proYES,
                                     const char* aActions = "");
report_line_record_type formulaLine(const char* aFormula, const char* aDescr, uint8_t aOption = proYES,
                                    uint8_t aPeriod = ppoMONEY, const char* aActions = "");
report_line_record_type descriptionLine(const char* aDescr, uint8_t aOption = proFLUSH_LEFT);
report_line_record_type repeatLine(char aChar, uint8_t aCount, uint8_t aOption = proFLUSH_LEFT);
report_line_record_type underLine(char aChar);
report_line_record_type newPageLine(uint16_t aPageNo);

// Writes the header and its lines (Code and LineNo set here, No given by the file).
void addReportForm(RunCompany& aCompany, const report_header_record_type& aHeader,
                   const std::vector<report_line_record_type>& aLines);
// The stored lines of a form in LineNo order, and every stored line.
std::vector<report_line_record_type> reportLines(RunCompany& aCompany, const char* aCode);
std::vector<report_line_record_type> allReportLines(RunCompany& aCompany);
std::vector<report_header_record_type> reportHeaders(RunCompany& aCompany);

// "VISOS" (one period, one column, account numbers printed) and "DVI" (two periods, two
// columns): every line kind over the standard ledger's accounts.
void standardReportForms(RunCompany& aCompany);

}  // namespace vxtest
