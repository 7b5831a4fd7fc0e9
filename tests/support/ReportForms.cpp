/*
 * Builds report headers and lines in memory, stores them as forms and reads them back. Each
 * builder starts from a zeroed record, sets the line type and fills just the fields that type
 * uses. addReportForm gives the lines their form code and number while writing; until then they
 * belong to no form. The readers walk the company's shared file objects by key, so they move the
 * position and key number that other users of the same file see.
 */
#include "support/ReportForms.h"

#include "data/Vexa_Dat.h"
#include "support/RunCompany.h"

#include <QString>
#include <cstring>

namespace vxtest {

namespace {

// Places count from A: "..+" leaves A and B zero and puts '+' in C, and ".0" stores the character
// '0', not a zero byte, for B. A shorter text leaves the remaining places as they were, which is
// zero for the builders' fresh records; characters after the sixth are ignored.
void setActions(report_line_record_type& aLine, const char* aActions)
{
    for (int v = 0; v < 6 && aActions[v] != '\0'; ++v)
        aLine.ActionOnVars[v] = aActions[v] == '.' || aActions[v] == ' ' ? '\0' : aActions[v];
}

}  // namespace

report_header_record_type reportHeader(const ReportHeaderSpec& aSpec)
{
    report_header_record_type h{};
    h.Code.setRaw(aSpec.Code);
    h.Title.setText(QString::fromUtf8(aSpec.Title));
    h.PrintDate = aSpec.PrintDate;
    h.PrintTime = aSpec.PrintTime;
    h.PrintAcctNo = aSpec.PrintAcctNo;
    h.DescrWidth = aSpec.DescrWidth;
    h.NCols = aSpec.NCols;
    h.NPeriods = aSpec.NPeriods;
    return h;
}

report_line_record_type emptyLine() { return report_line_record_type{}; }

report_line_record_type accountLine(const char* aAccount, const char* aDescr, uint8_t aOption, uint8_t aPeriod,
                                    const char* aActions)
{
    report_line_record_type l{};
    l.LType = ltACCOUNT;
    // The account goes in as raw bytes, while the description is decoded from UTF-8 first, as it
    // may hold letters such as "š".
    l.aNo.setRaw(aAccount);
    l.aDescr.setText(QString::fromUtf8(aDescr));
    l.PrintOption = aOption;
    l.Period = aPeriod;
    setActions(l, aActions);
    return l;
}

report_line_record_type variableLine(uint8_t aVariable, const char* aDescr, uint8_t aOption, const char* aActions)
{
    report_line_record_type l{};
    l.LType = ltVARIABLE;
    l.vName = aVariable;
    l.vDescr.setText(QString::fromUtf8(aDescr));
    l.PrintOption = aOption;
    setActions(l, aActions);
    return l;
}

report_line_record_type formulaLine(const char* aFormula, const char* aDescr, uint8_t aOption, uint8_t aPeriod,
                                    const char* aActions)
{
    report_line_record_type l{};
    l.LType = ltFORMULA;
    l.FormulaStr.setText(QString::fromUtf8(aFormula));
    l.rDescr.setText(QString::fromUtf8(aDescr));
    l.PrintOption = aOption;
    l.Period = aPeriod;
    setActions(l, aActions);
    return l;
}

report_line_record_type descriptionLine(const char* aDescr, uint8_t aOption)
{
    report_line_record_type l{};
    l.LType = ltDESCRIPTION;
    l.Descr.setText(QString::fromUtf8(aDescr));
    l.PrintOption = aOption;
    return l;
}

report_line_record_type repeatLine(char aChar, uint8_t aCount, uint8_t aOption)
{
    // Character and count are stored as they are; the line has no description and no actions.
    report_line_record_type l{};
    l.LType = ltREPEAT;
    l.rChar = aChar;
    l.rCount = aCount;
    l.PrintOption = aOption;
    return l;
}

report_line_record_type underLine(char aChar)
{
    report_line_record_type l{};
    l.LType = ltULINE;
    l.lChar = aChar;
    return l;
}

report_line_record_type newPageLine(uint16_t aPageNo)
{
    report_line_record_type l{};
    l.LType = ltNEW_PAGE;
    l.PageNo = aPageNo;
    return l;
}

void addReportForm(RunCompany& aCompany, const report_header_record_type& aHeader,
                   const std::vector<report_line_record_type>& aLines)
{
    aCompany.insert(dbRPHD, aHeader);
    for (std::size_t i = 0; i < aLines.size(); ++i) {
        // A copy is changed, so the caller's lines stay as they were and can be stored again under
        // another form's code.
        report_line_record_type l = aLines[i];
        l.No = 0;
        l.Code = aHeader.Code;
        // Numbers start at 0 in the order of the vector, so the position in the vector becomes the
        // order in the form.
        l.LineNo = uint16_t(i);
        aCompany.insert(dbRPLN, l);
    }
}

std::vector<report_line_record_type> allReportLines(RunCompany& aCompany)
{
    std::vector<report_line_record_type> out;
    TVexaBtrieve& f = aCompany.file(dbRPLN);
    // Chosen before the first read, because the walk follows the selected key: by form code, then
    // by line number.
    f.SetKeyNumber(keys::RPLN::CodeLineNo);
    // Each record is copied out of the file's buffer before the next read fills it again.
    for (bool ok = f.FirstRecord(); ok; ok = f.NextRecord())
        out.push_back(*static_cast<const report_line_record_type*>(f.Data()));
    return out;
}

std::vector<report_line_record_type> reportLines(RunCompany& aCompany, const char* aCode)
{
    std::vector<report_line_record_type> out;
    // Goes through the lines of all forms and keeps those whose code matches exactly, so their
    // order stays that of the key. A code without lines gives an empty list.
    for (const report_line_record_type& l : allReportLines(aCompany))
        if (l.Code.raw() == QByteArray(aCode))
            out.push_back(l);
    return out;
}

std::vector<report_header_record_type> reportHeaders(RunCompany& aCompany)
{
    std::vector<report_header_record_type> out;
    TVexaBtrieve& f = aCompany.file(dbRPHD);
    f.SetKeyNumber(keys::RPHD::Code);
    for (bool ok = f.FirstRecord(); ok; ok = f.NextRecord())
        out.push_back(*static_cast<const report_header_record_type*>(f.Data()));
    return out;
}

void standardReportForms(RunCompany& aCompany)
{
    const std::vector<report_line_record_type> kinds = {
        descriptionLine("TURTAS", proCENTERED),
        accountLine("2710", "Bankas", proYES, ppoENDING, "+"),
        accountLine("2711", "Kasa", pro1, ppoBEGINNING, "+"),
        accountLine("27", "Pinigai", proNON_ZERO, ppoTHIS, ".+"),
        underLine('-'),
        variableLine(varA, "Iš viso turto", proYES, "..+"),
        formulaLine("A/B*100", "Dalis", proYES, ppoPC),
        formulaLine("A+100", "Su priedu", proNO, ppoMONEY, ".0"),
        emptyLine(),
        repeatLine('=', 20, proFLUSH_LEFT),
        descriptionLine("Pabaiga", proFLUSH_RIGHT),
        newPageLine(2),
    };
    addReportForm(aCompany,
                  reportHeader({.Code = "VISOS", .Title = "Visos eilutės", .PrintDate = 'T', .PrintAcctNo = 'T'}),
                  kinds);
    std::vector<report_line_record_type> two = kinds;
    // From here the print options vary between the periods: account 2710 and variable A take pro2,
    // account 2711 and the formula A/B*100 take pro1, and account 27 takes proNO while keeping its
    // action on B.
    two[1].PrintOption = pro2;
    two[2].PrintOption = pro1;
    two[3].PrintOption = proNO;
    two[5].PrintOption = pro2;
    two[6].PrintOption = pro1;
    // Date and account numbers stay at the spec's default 'N' here, unlike in the first form.
    addReportForm(aCompany, reportHeader({.Code = "DVI", .Title = "Du laikotarpiai", .NCols = 2, .NPeriods = 2}),
                  two);
}

}  // namespace vxtest
