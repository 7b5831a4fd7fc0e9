#pragma once
// The invoice print's tests: templates written by the tests, a small table of placeholder
// values plugged into the dialog, the spool folder the program's start gives, an opener that
// only records, and a dump of a saved workbook (value, kind, style, row height) read back
// with the workbook layer.
#include "InvoiceFormFixture.h"

#include "sales/Inv_Form.h"

#include <QStringList>
#include <functional>
#include <map>
#include <variant>

namespace vxtest {

// A cell of a test template: a text, a number or a real formula (with its stored result).
struct TemplateCellSpec {
    int Row, Col;
    std::variant<QString, double> Value;
    QString Formula = {};
};
TemplateCellSpec text(int aRow, int aCol, const char* aText);
TemplateCellSpec number(int aRow, int aCol, double aValue);
TemplateCellSpec formula(int aRow, int aCol, const char* aFormula, double aResult);

// Writes the template; aHeights gives rows their own height in points.
QString writeInvoiceTemplate(const QString& aFile, const std::vector<TemplateCellSpec>& aCells,
                             const std::map<int, double>& aHeights = {});

// One line per used row: "<row>[ h<points>]: <col><kind><value>[/s<style>] ...", kinds ' text,
// # number, = formula; empty cells left out.
QString dumpWorkbook(const QString& aFile);
// The cell's text in the dump's form ("'Prekė", "#3", "=E13*F13", "" when empty).
QString dumpCell(const QString& aFile, int aRow, int aCol);

// Placeholder values: header values by number (a text or a number), line values of a few
// line placeholders from the line (27 the name, 29 the units, 30 the price in currency
// units, 31 units times price), every other placeholder an empty text.
class TableValues : public vx::InvoiceTemplateValues {
public:
    void StartRun(TInvcPrtForm&) override { ++runs; }
    void HeaderValue(TInvcPrtForm& aForm, int n) override;
    void LineValue(TInvcPrtForm& aForm, int n) override;

    std::map<int, std::variant<QString, double>> header;
    // Called after the table's value; may replace it, write the cell, add rows or raise.
    std::function<void(TInvcPrtForm&, int)> onHeader;
    int runs = 0;
    std::vector<int> headerRows;  // the row of every header value asked
};

class InvoicePrint : public InvoiceForm {
protected:
    InvoicePrint();
    ~InvoicePrint() override;

    // The dialog showing a stored invoice, with a TableValues plugged in.
    TInvcPrtForm* printing(const InvoiceSpec& aSpec, const std::vector<InvoiceLineRow>& aLines);
    // Prints to the invoice's workbook and gives its name.
    QString printWorkbook(TInvcPrtForm* aForm, const QString& aTemplate);
    // The shown invoice's print file of the extension.
    static QString invoiceFile(TInvcPrtForm* aForm, const char* aExtension);
    QString templatePath(const char* aName) const { return install.spool() + u'/' + QString::fromUtf8(aName); }

    QStringList opened;
    TableValues* table = nullptr;
};

// n lines named "Prekė 1" ... with 1, 2, 3 ... units at 2,50 each.
std::vector<InvoiceLineRow> numberedLines(int aCount);

}  // namespace vxtest
