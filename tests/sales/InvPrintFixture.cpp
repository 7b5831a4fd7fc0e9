/*
 * Builds invoice templates, prints them through the dialog and turns the saved workbooks into text
 * that a test can compare. A template is written as plain values first and reopened for its
 * formulas and row heights. For printing, a stored invoice is shown in the dialog with a
 * TableValues in place, which answers the placeholders and notes what was asked. The dump
 * functions then read the result back from disk, while the opener installed by the fixture records
 * file names instead of starting a program.
 */
#include "InvPrintFixture.h"

#include "data/DocumentFile.h"

#include "data/Globals.h"
#include "data/SysUtils.h"
#include "platform/workbook/CellRefs.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "shell/ShellOpen.h"

namespace vxtest {

TemplateCellSpec text(int aRow, int aCol, const char* aText) { return {aRow, aCol, QString::fromUtf8(aText)}; }
TemplateCellSpec number(int aRow, int aCol, double aValue) { return {aRow, aCol, aValue}; }
TemplateCellSpec formula(int aRow, int aCol, const char* aFormula, double aResult)
{
    // Value carries the stored result and Formula the expression, so the first pass of
    // writeInvoiceTemplate can treat this cell as a plain number.
    return {aRow, aCol, aResult, QString::fromUtf8(aFormula)};
}

QString writeInvoiceTemplate(const QString& aFile, const std::vector<TemplateCellSpec>& aCells,
                             const std::map<int, double>& aHeights)
{
    vx::Workbook plain;
    for (const TemplateCellSpec& c : aCells)
        plain.writeValue(c.Row, c.Col, std::holds_alternative<QString>(c.Value) ? vx::CellValue(std::get<QString>(c.Value))
                                                                               : vx::CellValue(std::get<double>(c.Value)));
    plain.save(aFile);
    vx::TemplateWorkbook book(aFile);
    // The formulas go in only now, over cells that already hold their results from the first pass.
    for (const TemplateCellSpec& c : aCells)
        if (!c.Formula.isEmpty())
            book.writeFormula(c.Row, c.Col, c.Formula);
    for (const auto& [row, points] : aHeights)
        book.setRowHeight(row, points);
    book.save(aFile);
    return aFile;
}

namespace {

QString cellDump(const vx::TemplateWorkbook& aBook, int aRow, int aCol)
{
    const vx::TemplateCell c = aBook.cell(aRow, aCol);
    // The formula is tested before the kind, so a formula cell is dumped as its expression and not
    // as its stored result.
    if (!c.formula.isEmpty())
        return u'=' + c.formula;
    switch (c.kind) {
    case vx::TemplateCell::Text:
        return u'\'' + c.text;
    case vx::TemplateCell::Number:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 comes out as 0.3.
        return u'#' + QString::number(c.number, 'g', 15);
    case vx::TemplateCell::Empty:
        return {};
    default:
        return u'?' + aBook.cellText(aRow, aCol);
    }
}

}  // namespace

QString dumpWorkbook(const QString& aFile)
{
    vx::TemplateWorkbook book(aFile);
    QStringList rows;
    const double plainHeight = 15;
    for (int r = 1; r <= book.rowCount(); ++r) {
        QString line = QString::number(r);
        // Only a height other than 15 is printed. A row of 30 points with a styled text in column
        // B reads "2 h30: B'Prekė/s4".
        if (book.rowHeight(r) != plainHeight)
            line += QStringLiteral(" h") + QString::number(book.rowHeight(r));
        line += u':';
        for (int c = 1; c <= book.columnCount(); ++c) {
            const QString value = cellDump(book, r, c);
            // An empty cell is skipped together with its style, but a row without any value still
            // gives its number and colon.
            if (value.isEmpty())
                continue;
            line += u' ' + vx::xlsx::columnLetters(c) + value;
            if (const int style = book.cellStyle(r, c); style != 0)
                line += QStringLiteral("/s") + QString::number(style);
        }
        rows << line;
    }
    return rows.join(u'\n');
}

QString dumpCell(const QString& aFile, int aRow, int aCol)
{
    vx::TemplateWorkbook book(aFile);
    return cellDump(book, aRow, aCol);
}

void TableValues::HeaderValue(TInvcPrtForm& aForm, int n)
{
    // The row is noted before onHeader runs, since that hook may add rows.
    headerRows.push_back(aForm.Row);
    const auto it = header.find(n);
    if (it == header.end()) {
        aForm.tmpStr.clear();
    } else if (const QString* t = std::get_if<QString>(&it->second)) {
        aForm.tmpStr = *t;
    } else {
        aForm.tmpNumber = std::get<double>(it->second);
        aForm.tmpStr = QString::number(*aForm.tmpNumber);
    }
    if (onHeader)
        onHeader(aForm, n);
}

void TableValues::LineValue(TInvcPrtForm& aForm, int n)
{
    const invoice_detail_record_type& l = aForm.P->Line;
    aForm.tmpStr.clear();
    switch (n) {
    case 27:
        aForm.tmpStr = l.Item.Name.text();
        break;
    case 29:
        aForm.tmpNumber = l.Item.Units;
        break;
    case 30:
        // Prices are stored in hundredths: 250 stands for 2.50.
        aForm.tmpNumber = l.UnitSale.Price / 100;
        break;
    case 31:
        aForm.tmpNumber = l.Item.Units * l.UnitSale.Price / 100;
        break;
    default:
        break;
    }
}

InvoicePrint::InvoicePrint()
{
    vx::setShellOpener([this](const QString& aFile) {
        opened << aFile;
        return true;
    });
}

InvoicePrint::~InvoicePrint()
{
    // The opener captures this fixture, so it must be taken off before the fixture is gone.
    vx::setShellOpener({});
}

TInvcPrtForm* InvoicePrint::printing(const InvoiceSpec& aSpec, const std::vector<InvoiceLineRow>& aLines)
{
    const int32_t at = addInvoice(aSpec, aLines);
    TInvcPrtForm* f = open<TInvcPrtForm>();
    auto values = std::make_unique<TableValues>();
    // The form owns the values; table is a plain pointer to them and is valid only as long as the
    // form keeps them.
    table = values.get();
    f->values = std::move(values);
    EXPECT_TRUE(f->ShowRecordAt(at));
    return f;
}

QString InvoicePrint::printWorkbook(TInvcPrtForm* aForm, const QString& aTemplate)
{
    aForm->PrintForm(aForm->Button(bbiEXCEL), aTemplate);
    return invoiceFile(aForm, "xlsx");
}

QString InvoicePrint::invoiceFile(TInvcPrtForm* aForm, const char* aExtension)
{
    return DocumentFileName(QStringLiteral("Sąskaita ") + aForm->CurInvc().InvCode.text().trimmed(),
                            QString::fromLatin1(aExtension));
}

std::vector<InvoiceLineRow> numberedLines(int aCount)
{
    // Static, so that the characters handed out by c_str still exist after the return.
    static std::vector<std::string> names;
    while (int(names.size()) < aCount)
        names.push_back("Prekė " + std::to_string(names.size() + 1));
    std::vector<InvoiceLineRow> lines;
    for (int i = 0; i < aCount; ++i)
        lines.push_back({.ProdCode = "", .Units = i + 1, .Price = 250, .Name = names[size_t(i)].c_str()});
    return lines;
}

}  // namespace vxtest
