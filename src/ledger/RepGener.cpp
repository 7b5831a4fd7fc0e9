/*
 * Shows a report form as text for editing and keeps its lines in the table. BuildReportPreview
 * makes two views from the header and the line collection: a list with one row per line, and a
 * sketch of the printed page whose cells are laid out first and turned into padded text last. Two
 * index collections link the rows of both views, with -1 for a row that has no partner.
 * LoadReportLines fills the collection from RPLN in line order, and SaveReportLines writes back
 * only what differs from the stored records.
 */
#include "ledger/RepGener.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Period_Dat.h"
#include "data/SysUtils.h"
#include "data/Vexa_Dat.h"
#include "data/lBtrieve.h"

#include <algorithm>
#include <cstring>

// Row numbers are positions in the collection, so callers must add exactly one entry per row, in
// row order.
void TLineIndexCollection::Add(int32_t aIndex)
{
    auto item = std::make_unique<line_index_class>();
    item->Index = aIndex;
    static_cast<void>(Insert(std::move(item)));
}

int32_t TLineIndexCollection::IndexAt(int32_t aRow) const
{
    // A row out of range gives -1, the same answer as a row without a partner, so callers need a
    // single test.
    return aRow >= 0 && aRow < Count() ? At(aRow)->Index : -1;
}

namespace vx {

namespace {

// The list row adds up to the 77 dashes of lineListHeader: 10 + 1 + 33 + 1 + 8, then six action
// cells of 4. Changing a width means changing the header texts and the fixed rows in lineListRow
// too.
constexpr int kDataWidth = 10;
constexpr int kDescrWidth = 33;
constexpr int kCodeWidth = 8;
constexpr int kUnderlineWidth = 12;

// Cuts first and pads after, so the result is exactly aWidth characters whatever the input.
QString fit(const QString& aText, int aWidth) { return aText.left(aWidth).leftJustified(aWidth, QLatin1Char(' ')); }

// A text that is too long still loses its end, not its beginning; only the padding goes to the
// left.
QString fitRight(const QString& aText, int aWidth) { return aText.left(aWidth).rightJustified(aWidth, QLatin1Char(' ')); }

QString centred(const QString& aText, int aWidth) { return CenterText(aText, aWidth).left(aWidth); }

bool twoPeriods(const report_header_record_type& aHeader) { return aHeader.NPeriods == 2; }

// A stored character as typed: 0 is none.
QString ansiChar(char aChar) { return aChar == 0 ? QString() : Ansi2String(QByteArray(1, aChar)); }

QString repeated(char aChar, int aCount)
{
    const QString c = ansiChar(aChar);
    return c.isEmpty() || aCount <= 0 ? QString() : c.repeated(aCount);
}

// Each variable takes 4 characters whether or not it has an action, which keeps the columns under
// the letters of the header.
QString actionCells(const report_line_record_type& aLine, bool aShown)
{
    QString cells;
    for (int v = 0; v < kReportVariables; ++v) {
        const char action = aLine.ActionOnVars[v];
        if (!aShown || action == 0)
            cells += QStringLiteral("|   ");
        else
            cells += QStringLiteral("| ") + Kbl2String(QByteArray(1, action)) + QLatin1Char(' ');
    }
    return cells;
}

// A formula set to proNO is left out, so it falls under the ordinary option rules.
bool percentFormula(const report_line_record_type& aLine)
{
    return aLine.LType == ltFORMULA && aLine.Period == ppoPC && aLine.PrintOption != proNO;
}

QString lineDescription(const report_line_record_type& aLine)
{
    switch (aLine.LType) {
    case ltACCOUNT: return aLine.aDescr.text();
    case ltVARIABLE: return aLine.vDescr.text();
    case ltFORMULA: return aLine.rDescr.text();
    default: return QString();
    }
}

// The value column of the first period group a line prints in.
int printColumn(const report_header_record_type& aHeader, const report_line_record_type& aLine)
{
    // Column 0 holds the row marker, so the description is in column 1, or in 2 behind the account
    // number, and the values start after it. With account numbers, pro3 gives 2 + 3 = 5; options
    // that name no column use the first value column.
    const int a = aHeader.PrintAcctNo == 'T' ? 2 : 1;
    switch (aLine.PrintOption) {
    case pro2: return a + 2;
    case pro3: return a + 3;
    case pro4: return a + 4;
    default: return a + 1;
    }
}

// The clamp keeps the grid at 1 to 4 value columns per group even when the stored number is
// outside that range.
int headerCols(const report_header_record_type& aHeader) { return std::clamp<int>(aHeader.NCols, 1, 4); }

}  // namespace

QString printOptionName(uint8_t aOption)
{
    switch (aOption) {
    case proYES: return QStringLiteral("Taip");
    case proNO: return QStringLiteral("Ne");
    case proNON_ZERO: return QStringLiteral("Nenulius");
    case proFLUSH_LEFT: return QStringLiteral("Kairėje");
    case proFLUSH_RIGHT: return QStringLiteral("Dešinėje");
    case proCENTERED: return QStringLiteral("Centre");
    case pro1:
    case pro2:
    case pro3:
    // Relies on pro1 to pro4 being consecutive: pro3 gives "<3>".
    case pro4: return QStringLiteral("<%1>").arg(aOption - pro1 + 1);
    default: return QString();
    }
}

QString periodTag(uint8_t aPeriod)
{
    switch (aPeriod) {
    case ppoBOTH: return QStringLiteral("*>");
    case ppoBEGINNING: return QStringLiteral(",Pr>");
    case ppoTHIS: return QStringLiteral(",Šį>");
    case ppoENDING: return QStringLiteral(",Pb>");
    case ppoMONEY: return QStringLiteral(">");
    case ppoPC: return QStringLiteral(",%>");
    default: return QString();
    }
}

QString periodPrintCode(const report_line_record_type& aLine)
{
    const QString tag = periodTag(aLine.Period);
    switch (aLine.PrintOption) {
    // The tag's first character is the separator after a column number and is dropped here: ",Pr>"
    // becomes "<Pr>", while pro2 keeps it and gives "<2,Pr>".
    case proYES: return QLatin1Char('<') + tag.mid(1);
    case proNO: return QStringLiteral("Ne");
    // The not-equal mark in two characters keeps the column as wide as the other codes.
    case proNON_ZERO: return QStringLiteral("<!=0") + tag;
    case pro1:
    case pro2:
    case pro3:
    case pro4: return QStringLiteral("<%1").arg(aLine.PrintOption - pro1 + 1) + tag;
    default: return printOptionName(aLine.PrintOption);
    }
}

// Tells whether the option fits the form's columns. lineListRow only marks a misfit; the line is
// still listed.
bool CheckPrintOption(const report_header_record_type& aHeader, const report_line_record_type& aLine)
{
    const int n = aHeader.NCols;
    const uint8_t o = aLine.PrintOption;
    // A column beyond the form's own is refused: with two columns, pro3 and pro4.
    if ((n == 1 && o >= pro2 && o <= pro4) || (n == 2 && (o == pro3 || o == pro4)) || (n == 3 && o == pro4))
        return false;
    if ((aLine.LType == ltACCOUNT && !twoPeriods(aHeader)) || percentFormula(aLine)) {
        // With several columns such a line must name one of them or not print: for three columns
        // pro1 to pro3 or proNO pass, proYES does not.
        if (n >= 2 && n <= 4)
            return o == proNO || (o >= pro1 && o < pro1 + n);
        // With a single column there is nothing to name, so even pro1 is refused here.
        return o == proYES || o == proNO || o == proNON_ZERO;
    }
    return true;
}

// BuildReportPreview counts these rows as kLineListHeaderRows, so adding or removing one shifts
// the row links unless the constant follows.
QStringList lineListHeader()
{
    const QString dashes(77, QLatin1Char('-'));
    return {dashes,
            QStringLiteral(" Duomenys | Aprašymas                       | Spaus- | Veiksmai su kintam.   "),
            QStringLiteral("          |                                 | dinti  | A | B | C | D | E | F "), dashes};
}

QString lineListRow(const report_header_record_type& aHeader, const report_line_record_type& aLine)
{
    QString data, descr, code;
    bool actions = true;
    switch (aLine.LType) {
    case ltEMPTY:
        return fit(QStringLiteral("Tuščia"), kDataWidth) +
               QStringLiteral("|                                 |        |   |   |   |   |   |  ");
    case ltNEW_PAGE:
        return fit(QStringLiteral("Naujas psl"), kDataWidth) + QLatin1Char('|') +
               QLatin1Char(' ') + fit(QString::number(aLine.PageNo), kDescrWidth - 1) +
               QStringLiteral("|        |   |   |   |   |   |");
    case ltACCOUNT:
        data = aLine.aNo.text();
        descr = aLine.aDescr.text();
        // A two-period form prints the line in both groups, so the period tag is left out.
        code = twoPeriods(aHeader) ? printOptionName(aLine.PrintOption) : periodPrintCode(aLine);
        break;
    case ltVARIABLE:
        // The name is an offset from 'A', so 2 shows as C; a value above varF shows as "?". The
        // blanks on both sides fill the column of 10.
        data = QStringLiteral("    ") + (aLine.vName <= varF ? QChar(u'A' + aLine.vName) : QChar(u'?')) +
               QStringLiteral("     ");
        descr = aLine.vDescr.text();
        // Indentation is given up before text is cut: 35 characters with 3 leading spaces lose 2
        // of them and fit the 33.
        while (descr.size() > kDescrWidth && descr.startsWith(QLatin1Char(' ')))
            descr.remove(0, 1);
        code = printOptionName(aLine.PrintOption);
        break;
    case ltFORMULA:
        data = centred(aLine.FormulaStr.text(), kDataWidth);
        descr = aLine.rDescr.text();
        code = percentFormula(aLine) ? periodPrintCode(aLine) : printOptionName(aLine.PrintOption);
        break;
    case ltDESCRIPTION:
        data = QStringLiteral("Aprašymas");
        descr = aLine.Descr.text();
        // Alignment is shown inside the 33 characters of the column; the later fit() only pads or
        // cuts on the right.
        descr = aLine.PrintOption == proFLUSH_RIGHT ? fitRight(descr, kDescrWidth)
                : aLine.PrintOption == proCENTERED  ? centred(descr, kDescrWidth)
                                                    : descr;
        code = printOptionName(aLine.PrintOption);
        actions = false;
        break;
    case ltREPEAT:
        data = QStringLiteral("Kartoti");
        descr = repeated(aLine.rChar, aLine.rCount);
        code = printOptionName(aLine.PrintOption);
        actions = false;
        break;
    case ltULINE:
        data = QStringLiteral("Pabraukti");
        descr = repeated(aLine.lChar, kUnderlineWidth);
        code = QStringLiteral("Taip");
        actions = false;
        break;
    default: break;
    }
    const bool valueLine = aLine.LType == ltACCOUNT || aLine.LType == ltVARIABLE || aLine.LType == ltFORMULA;
    // A "?" in place of the bar marks a value line whose print option does not suit the form;
    // other line types are not checked.
    const QChar separator = valueLine && !CheckPrintOption(aHeader, aLine) ? QLatin1Char('?') : QLatin1Char('|');
    return fit(data, kDataWidth) + QLatin1Char('|') + fit(descr, kDescrWidth) + separator + centred(code, kCodeWidth) +
           actionCells(aLine, actions);
}

// The sample span runs from the beginning date of the current periods to today; the dialog's run
// takes its title data from here too.
PreviewContext currentPreviewContext()
{
    PreviewContext c;
    c.CompanyLines = companyTitleLines();
    c.BegDate = PeriodDates.BegDate;
    c.Today = TodayIntDate();
    c.Time = NowHHMM();
    return c;
}

int previewColumns(const report_header_record_type& aHeader)
{
    const int a = aHeader.PrintAcctNo == 'T' ? 2 : 1;
    // Marker, optional account number, description, then the value columns once per period group:
    // with account numbers, 3 columns and two periods, 2 + 1 + 6 = 9.
    return a + 1 + headerCols(aHeader) * (twoPeriods(aHeader) ? 2 : 1);
}

std::vector<PreviewRow> BuildPreviewTitle(const report_header_record_type& aHeader, const PreviewContext& aContext)
{
    const int c = previewColumns(aHeader);
    const int a = aHeader.PrintAcctNo == 'T' ? 2 : 1;
    const int n = headerCols(aHeader);
    std::vector<PreviewRow> rows;
    // Only one cell is filled besides the marker; sketchText uses the marker to place the row.
    const auto row = [&](const QString& aMarker, int aColumn, const QString& aText) {
        PreviewRow r(c);
        r[0] = aMarker;
        r[aColumn] = aText;
        rows.push_back(r);
    };
    if (aHeader.PrintDate == 'T')
        row(QString(), 1, QStringLiteral("Data:   ") + IntDate2Str4(aContext.Today));
    if (aHeader.PrintTime == 'T')
        row(QString(), 1, QStringLiteral("Laikas: ") + aContext.Time);
    for (const QString& line : aContext.CompanyLines)
        row(QStringLiteral("mCenter"), a, line);
    row(QStringLiteral("mCenter"), a, aHeader.Title.text());
    if (!twoPeriods(aHeader)) {
        row(QStringLiteral("mCenter"), a,
            QStringLiteral("NUO") + IntDate2Str4(aContext.BegDate) + QStringLiteral("    ") + QStringLiteral("IKI") +
                IntDate2Str4(aContext.Today));
    } else {
        PreviewRow r(c);
        // Each date stands over the middle column of its group, the later span first. For 3
        // columns without account numbers c is 8: the groups are columns 2 to 4 and 5 to 7, and
        // the dates go to 3 and 6. An even number takes the column left of the middle.
        r[c - n / 2 - 1] = IntDate2Str4(aContext.BegDate);
        r[c - n / 2 - n - 1] = IntDate2Str4(aContext.Today);
        rows.push_back(r);
    }
    return rows;
}

namespace {

// The sketch row of one line; false for a line that prints no row.
bool gridRow(const report_header_record_type& aHeader, const report_line_record_type& aLine, PreviewRow& aRow)
{
    const int c = previewColumns(aHeader);
    const int a = aHeader.PrintAcctNo == 'T' ? 2 : 1;
    const int n = headerCols(aHeader);
    aRow = PreviewRow(c);
    // Writes the same text into each period group, n columns apart. The bound is needed because an
    // option may name a column the form lacks: pro4 in a one-period form of two columns without
    // account numbers gives 5, while the grid ends at 3.
    const auto inGroups = [&](int aColumn, const QString& aText) {
        for (int g = 0; g < (twoPeriods(aHeader) ? 2 : 1); ++g)
            if (aColumn + g * n < c)
                aRow[aColumn + g * n] = aText;
    };
    switch (aLine.LType) {
    case ltEMPTY: return true;
    case ltDESCRIPTION:
        aRow[1] = aLine.Descr.text();
        if (aLine.PrintOption == proFLUSH_LEFT)
            aRow[0] = QStringLiteral("mLeft");
        else if (aLine.PrintOption == proFLUSH_RIGHT)
            aRow[0] = QStringLiteral("mRight");
        else if (aLine.PrintOption == proCENTERED)
            aRow[0] = QStringLiteral("mCenter");
        return true;
    case ltREPEAT:
        aRow[0] = QStringLiteral("mRepeat");
        // Each cell gets the whole repeated text, but sketchText uses only its first character and
        // fills the column width with it.
        for (int k = 1; k < c; ++k)
            aRow[k] = repeated(aLine.rChar, aLine.rCount);
        return true;
    case ltULINE: inGroups(printColumn(aHeader, aLine), repeated(aLine.lChar, kUnderlineWidth)); return true;
    case ltNEW_PAGE: aRow[0] = QStringLiteral("mNewPage"); return true;
    case ltACCOUNT:
    case ltVARIABLE:
    case ltFORMULA:
        // The line stays in the list but gets no sketch row, and BuildReportPreview links it to
        // -1.
        if (aLine.PrintOption == proNO)
            return false;
        if (aLine.LType == ltACCOUNT && a == 2)
            aRow[1] = aLine.aNo.text();
        aRow[a] = lineDescription(aLine);
        // The figures are placeholders that show position and kind; nothing is calculated for the
        // sketch.
        inGroups(printColumn(aHeader, aLine),
                 aLine.LType == ltFORMULA && aLine.Period == ppoPC ? QStringLiteral("0.00%") : QStringLiteral("0.0"));
        return true;
    default: return false;
    }
}

// The text rows of the sketch: columns as wide as their longest cell (repeat rows left out).
QStringList sketchText(const std::vector<PreviewRow>& aTitle, const std::vector<PreviewRow>& aGrid, int aColumns)
{
    // Entry 0 stays 0: the marker column is neither measured nor printed.
    std::vector<int> widths(std::size_t(aColumns), 0);
    const auto measure = [&](const PreviewRow& r) {
        for (int k = 1; k < aColumns; ++k)
            widths[std::size_t(k)] = std::max<int>(widths[std::size_t(k)], int(r.value(k).size()));
    };
    for (const PreviewRow& r : aTitle)
        measure(r);
    for (const PreviewRow& r : aGrid)
        if (r.value(0) != QLatin1String("mRepeat"))
            measure(r);
    int total = 0;
    // The extra 1 is the space that padded() puts after each column, so total is the full width of
    // a padded row.
    for (int k = 1; k < aColumns; ++k)
        total += widths[std::size_t(k)] + 1;

    const auto padded = [&](const PreviewRow& r) {
        QString s;
        for (int k = 1; k < aColumns; ++k)
            s += fit(r.value(k), widths[std::size_t(k)]) + QLatin1Char(' ');
        return s;
    };
    const auto leading = [](int aCount) { return QString(std::max(0, aCount), QLatin1Char(' ')); };
    QStringList out;
    for (const PreviewRow& r : aTitle) {
        if (r.value(0) == QLatin1String("mCenter")) {
            // The padding is trimmed off first, so the text itself is centred over the whole
            // width: 20 characters in a total of 60 get 20 spaces in front. A text wider than the
            // total gets none.
            const QString t = padded(r).trimmed();
            out << leading((total - int(t.size())) / 2) + t;
        } else {
            out << padded(r);
        }
    }
    for (const PreviewRow& r : aGrid) {
        const QString marker = r.value(0);
        // The cells are joined without padding, so the shift depends on the length of the text and
        // not on the column widths.
        if (marker == QLatin1String("mRight")) {
            QString s;
            for (int k = 1; k < aColumns; ++k)
                s += r.value(k) + QLatin1Char(' ');
            out << leading(total - int(s.size())) + s;
        } else if (marker == QLatin1String("mRepeat")) {
            const QString first = r.value(1).left(1);
            // Without a repeat character the row is filled with spaces but keeps its width.
            const QChar fill = first.isEmpty() ? QLatin1Char(' ') : first[0];
            QString s;
            for (int k = 1; k < aColumns; ++k)
                s += QString(widths[std::size_t(k)], fill) + QLatin1Char(' ');
            out << s;
        } else {
            out << padded(r);
        }
    }
    return out;
}

}  // namespace

// Rebuilds everything in aPreview, so the same object can be used again after each edit. Both link
// collections are indexed by text row, header and title rows included.
void BuildReportPreview(const report_header_record_type& aHeader, const TReportLineCollection& aLines,
                        const PreviewContext& aContext, ReportPreview& aPreview)
{
    aPreview.Lines = lineListHeader();
    aPreview.Title = BuildPreviewTitle(aHeader, aContext);
    aPreview.Grid.clear();
    aPreview.Line2Report.FreeAll();
    aPreview.Report2Line.FreeAll();
    for (int r = 0; r < kLineListHeaderRows; ++r)
        aPreview.Line2Report.Add(-1);
    for (std::size_t r = 0; r < aPreview.Title.size(); ++r)
        aPreview.Report2Line.Add(-1);
    const int titleRows = int(aPreview.Title.size());
    for (int i = 0; i < aLines.Count(); ++i) {
        const report_line_record_type& line = aLines.At(i)->Line;
        aPreview.Lines << lineListRow(aHeader, line);
        PreviewRow row;
        if (gridRow(aHeader, line, row)) {
            aPreview.Line2Report.Add(titleRows + int(aPreview.Grid.size()));
            aPreview.Report2Line.Add(kLineListHeaderRows + i);
            aPreview.Grid.push_back(row);
        } else {
            aPreview.Line2Report.Add(-1);
        }
    }
    // sketchText gives one text row for each title and grid row in the same order, which the links
    // above depend on.
    aPreview.Report = sketchText(aPreview.Title, aPreview.Grid, previewColumns(aHeader));
    // The sketch ends in an empty row that belongs to no line.
    aPreview.Report << QString();
    aPreview.Report2Line.Add(-1);
}

namespace {

// The code goes in at its full stored width, followed by the bytes of the line number, in the
// layout of the CodeLineNo key.
QByteArray lineKey(const code_type& aCode, uint16_t aLineNo)
{
    QByteArray key(aCode.Chars, sizeof aCode.Chars);
    key.append(reinterpret_cast<const char*>(&aLineNo), sizeof aLineNo);
    return key;
}

bool findLineByNo(TBtrieve& aLines, int32_t aNo)
{
    // Switches the table to the No key, so a walk along another key cannot simply go on after this
    // call.
    aLines.SetKeyNumber(keys::RPLN::No);
    std::memset(aLines.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(aLines.Key(), &aNo, sizeof aNo);
    return aLines.FindEqualRecord();
}

}  // namespace

// Appends to aList without clearing it. Line number 0 is the lowest possible, so the search lands
// on the form's first line, or on a later code when the form has none.
void LoadReportLines(TBtrieve& aLines, const code_type& aCode, TReportLineCollection& aList)
{
    aLines.SetKeyNumber(keys::RPLN::CodeLineNo);
    const QByteArray key = lineKey(aCode, 0);
    std::memset(aLines.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(aLines.Key(), key.constData(), size_t(key.size()));
    for (bool ok = aLines.FindGreaterOrEqualRecord(); ok; ok = aLines.NextRecord()) {
        const auto& stored = *static_cast<const report_line_record_type*>(aLines.Data());
        // The key is ordered by code first, so the first foreign code ends the form's lines.
        if (!vx::sameBytes(stored.Code, aCode))
            break;
        auto item = std::make_unique<report_line_class_type>();
        // Copied, because the next read reuses the table's record buffer.
        item->Line = stored;
        static_cast<void>(aList.Insert(std::move(item)));
    }
}

void SaveReportLines(TBtrieve& aLines, const code_type& aCode, const code_type& aOldCode,
                     const TReportLineCollection& aList)
{
    // Work on copies: a failed save leaves the editor's lines as the user made them.
    std::vector<report_line_record_type> wanted;
    wanted.reserve(std::size_t(aList.Count()));
    for (int i = 0; i < aList.Count(); ++i) {
        report_line_record_type l = aList.At(i)->Line;
        l.Code = aCode;
        // Line numbers are given anew from the position in the list, so moving a line is saved as
        // a change.
        l.LineNo = uint16_t(i);
        wanted.push_back(l);
    }
    std::vector<report_line_record_type> stored;
    // An empty old code means that nothing is stored yet. After a change of code no record
    // matches, since the wanted lines carry the new one, and all lines are written again.
    if (!aOldCode.isEmpty()) {
        TReportLineCollection old;
        LoadReportLines(aLines, aOldCode, old);
        for (const report_line_class_type* l : old)
            stored.push_back(l->Line);
    }
    for (auto w = wanted.begin(); w != wanted.end();) {
        const auto same = std::find_if(stored.begin(), stored.end(), [&](const report_line_record_type& s) {
            // The whole record is compared, including code, line number and No, so any changed
            // field makes the line a new record.
            return std::memcmp(&s, &*w, sizeof s) == 0;
        });
        if (same == stored.end()) {
            ++w;
            continue;
        }
        stored.erase(same);
        // erase() returns the next element, so the loop advances only on the other path. At the
        // end, stored holds the records to delete and wanted those to insert.
        w = wanted.erase(w);
    }
    // Deleting comes before inserting, so a changed line never stands beside its old record under
    // the same code and line number. A record that is no longer found is passed over.
    for (const report_line_record_type& s : stored)
        if (findLineByNo(aLines, s.No))
            aLines.DeleteRecord();
    for (report_line_record_type& w : wanted) {
        // The old number is not carried over: a changed line goes in as a new record.
        w.No = 0;
        std::memcpy(aLines.Data(), &w, sizeof w);
        aLines.InsertRecord();
    }
}

// Finds each line by its No, not by code and position, so lines reordered in the list still delete
// the right records. The list itself is left as it is.
void DeleteReportLines(TBtrieve& aLines, const TReportLineCollection& aList)
{
    for (const report_line_class_type* l : aList)
        if (findLineByNo(aLines, l->Line.No))
            aLines.DeleteRecord();
}

}  // namespace vx
