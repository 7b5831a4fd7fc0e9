#pragma once
// TProdPrintForm ("Atsargų ataskaita"): the stock list at a date (report 1004) over the
// ranges of TProdReportForm, with the sort, the form, the value basis, the rows, the text
// columns and the rounding; the build is vx::buildStockList. The template form ("Pagal
// formą") lays the list out by a workbook of the shared folder that the user picks, saved
// as the user's scratch workbook (Print) or a PDF file (PDF) and opened. UI thread only.
#include "stock/ProdReport.h"
#include "stock/StockList.h"

class QButtonGroup;
class QCheckBox;

class TProdPrintForm : public TProdReportForm {
public:
    explicit TProdPrintForm(QWidget* aOwner);

    void CreateForm() override;
    // Item 4 ticks the name column; item 5 allows only all rows and the standard form.
    void rgSortClick();
    // The template form gives Print the template picture and enables PDF; the others give it
    // the report picture and disable PDF.
    void rgFormClick();
    void F10Click(bool aPdf) override;
    vx::StockListRequest Request() const;
    void AddChoices(vx::ReportChoices& aChoices) const override;

    QButtonGroup* rgSort = nullptr;
    QButtonGroup* rgForm = nullptr;
    QButtonGroup* rgCost = nullptr;
    QButtonGroup* rgType = nullptr;
    QButtonGroup* rgRound = nullptr;
    QCheckBox* cbProdCode = nullptr;
    QCheckBox* cbStore = nullptr;
    QCheckBox* cbName = nullptr;
    QCheckBox* cbMeasure = nullptr;
};
