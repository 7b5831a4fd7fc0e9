#pragma once
// TInvcPrtForm, the invoice dialog the main window opens: TInvcForm with the print from a
// spreadsheet template. PrintForm fills the template's "@" placeholders with the values of
// vx::InvoiceTemplateValues (header placeholders once per cell, line placeholders once per
// invoice line in a row of the line block, which grows by copies of its last row), turns
// the template's formula texts into formulas and saves the workbook as the user's scratch
// workbook or converts it to a PDF named after the invoice, then opens the file. While a
// run works the dialog cannot be closed and its navigation and print buttons are off; a
// failure anywhere saves and opens nothing. UI thread only.
#include "sales/Inv_Dlg.h"
#include "sales/Inv_FormValues.h"
#include "shell/TemplateFiller.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace vx {
class TemplateWorkbook;
}

class TInvcPrtForm : public TInvcForm, public vx::TagCellValue {
    Q_OBJECT
public:
    explicit TInvcPrtForm(QWidget* aOwner, const QString& aName = QStringLiteral("TInvcPrtForm"));
    ~TInvcPrtForm() override;

    // Prints the current invoice with the template frmStr: Excel buttons give the scratch
    // workbook, PDF buttons the PDF file; any other sender fills the template only.
    void PrintForm(QObject* Sender, const QString& frmStr) override;
    bool Offers(TsbName b) const override;

    // 1 "A", 26 "Z", 27 "AA"; 0 or less "".
    static QString ColumnLetters(int n);
    // A copy of row aRow right below it, with the row's height and format; the formula
    // texts of the copy and of the rows below follow (every reference to aRow or a row
    // below it moves down, references above stay). R grows by one.
    void InsertTemplateRow(int aRow);
    // aCopies copies at once, as many InsertTemplateRow calls on the rows just inserted
    // would give.
    void InsertTemplateRows(int aRow, int aCopies);
    // Writes tmpStr into the cell at Row, Col with wrapping on and fits the row's height.
    void WriteWrappedCell();
    // The template's formula texts (cells that began with "=" before any value was
    // written) become formulas, the first "," of each read as ".".
    void ActivateFormulas();
    // The acquisition date (n 80) or document (n 81) of the invoice's first line, found
    // once per run.
    void FirstLineAcquisition(int n, QString& S);

    // What a run and the placeholder values share; trusted only while a run works. The cell
    // worked on is the TagCellValue, its text not the edit text of the invoice dialog.
    using vx::TagCellValue::tmpStr;
    QString pDateStr;
    QString pDocStr;
    bool prchFlag = false;
    vx::TemplateWorkbook* Xls = nullptr;
    int R = 0, C = 0;  // the used rows and columns
    int FirstLineRow = 0, LastLineRow = 0;
    bool toPdf = false;  // the run ends in a PDF file
    // The values printed; tests plug in their own.
    std::unique_ptr<vx::InvoiceTemplateValues> values;

protected:
    bool FormClose() override;
    void done(int r) override;

private:
    class RunLock;
    void markFormulaTexts();
    void fill();
    void headerValues(vx::TemplateFiller& aFiller);
    void lineValues(vx::TemplateFiller& aFiller, const vx::LineBlock& aBlock);
    void output(QObject* Sender);
    // The invoice as its printed files are named: "Sąskaita" and its number.
    QString printDocument() const;
    bool isFormulaText(int aRow, int aCol) const;

    bool printing_ = false;
    // Per row (index row - 1), the columns whose cells held a formula text in the template.
    std::vector<std::vector<int>> formulaTexts_;
};
