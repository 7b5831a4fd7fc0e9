#pragma once
// Report forms: a header (vexaRPHD) and its numbered lines (vexaRPLN), each line printing an
// account, a variable A to F, a formula, a text, a repeated character, an underline or a page
// break and acting on the variables ('+' adds the line's value, '-' subtracts it, '0' sets the
// variable to zero; any other character does nothing). Here: the lines in memory, their load
// and their save by difference (only moved, edited or re-coded lines are deleted and inserted
// anew), the check of a print option against the form's columns, and the text preview of the
// line list and of the printed page. No widgets; the editor TRepGeneratorForm and the printer
// use it. UI thread only (the file cursors move).
#include "data/Collect.h"
#include "data/Rep_Dat.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TBtrieve;

// One line of a form in memory.
struct report_line_class_type {
    report_line_record_type Line{};
};

// The lines of one form in LineNo order; owns them.
class TReportLineCollection : public TCollection<report_line_class_type> {
public:
    TReportLineCollection() : TCollection(50, 50) {}
};

// A row number of the other list (-1: none).
struct line_index_class {
    int32_t Index = -1;
};

class TLineIndexCollection : public TCollection<line_index_class> {
public:
    TLineIndexCollection() : TCollection(50, 50) {}
    void Add(int32_t aIndex);
    // The stored row number, -1 outside the list.
    int32_t IndexAt(int32_t aRow) const;
};

namespace vx {

// A report form holds the variables A to F.
inline constexpr int kReportVariables = 6;

// The line list has four header rows before the first line's row.
inline constexpr int kLineListHeaderRows = 4;

// The print option's name ("Taip", "Ne", "Nenulius", "Kairėje", "Dešinėje", "Centre", "<1>".."<4>").
QString printOptionName(uint8_t aOption);
// The tag of a Period value ("*>", ",Pr>", ",Šį>", ",Pb>", ">", ",%>").
QString periodTag(uint8_t aPeriod);
// The print code of an account line of a one-period form or of a percentage formula line.
QString periodPrintCode(const report_line_record_type& aLine);

// False for an option the form's columns cannot print (the preview marks it "?").
bool CheckPrintOption(const report_header_record_type& aHeader, const report_line_record_type& aLine);

// The four header rows of the line list, and the row of one line (77 characters).
QStringList lineListHeader();
QString lineListRow(const report_header_record_type& aHeader, const report_line_record_type& aLine);

// One grid row: column 0 the marker, then the cells.
using PreviewRow = QStringList;

// What the page sketch needs besides the form: the company rows and the two dates.
struct PreviewContext {
    QStringList CompanyLines;  // name, address lines (the empty ones left out)
    int32_t BegDate = 0;       // the first open day of the books
    int32_t Today = 0;
    QString Time;              // the current time, as printed
};
PreviewContext currentPreviewContext();

struct ReportPreview {
    QStringList Lines;                 // the line list: header rows, then one row per line
    QStringList Report;                // the page sketch's text rows
    std::vector<PreviewRow> Title;     // sgTitle
    std::vector<PreviewRow> Grid;      // sgLines
    TLineIndexCollection Line2Report;  // per line-list row: the sketch row, or -1
    TLineIndexCollection Report2Line;  // per sketch row: the line-list row, or -1
};

// The sketch's column count: markers, account number when printed, description, values.
int previewColumns(const report_header_record_type& aHeader);
std::vector<PreviewRow> BuildPreviewTitle(const report_header_record_type& aHeader, const PreviewContext& aContext);
void BuildReportPreview(const report_header_record_type& aHeader, const TReportLineCollection& aLines,
                        const PreviewContext& aContext, ReportPreview& aPreview);

// The stored lines of aCode in LineNo order (key 2), appended to aList.
void LoadReportLines(TBtrieve& aLines, const code_type& aCode, TReportLineCollection& aList);
// Writes aList as the lines of aCode, where the stored lines are those of aOldCode (none when
// it is empty): every line takes aCode and its position as LineNo; a line whose 148 bytes
// equal a stored line's stays; the other stored lines are deleted by No and the other lines
// inserted with No 0 (the file numbers them). aList itself is not changed. Runs inside the
// caller's transaction.
void SaveReportLines(TBtrieve& aLines, const code_type& aCode, const code_type& aOldCode,
                     const TReportLineCollection& aList);
// Deletes each line of aList by its No; a line no longer stored is skipped.
void DeleteReportLines(TBtrieve& aLines, const TReportLineCollection& aList);

}  // namespace vx
