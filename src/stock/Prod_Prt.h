#pragma once
// TProdPrintForm ("Atsargų ataskaita"): the stock list at a date (report 1004) over the
// ranges of TProdReportForm, with the sort, the form, the value basis, the rows, the text
// columns and the rounding; the build is vx::buildStockList. The template form and the PDF
// output are not in use yet: their controls stay disabled. UI thread only.
#include "stock/ProdReport.h"
#include "stock/StockList.h"

class QButtonGroup;
class QCheckBox;

class TProdPrintForm : public TProdReportForm {
public:
    explicit TProdPrintForm(QWidget* aOwner);

    void CreateForm() override;
    // Item 4 ticks the name column; item 5 allows only all rows and the standard forms.
    void rgSortClick();
    // The Print button runs every form but the template one (not in use yet); PDF waits for it.
    void rgFormClick();
    void F10Click(bool aPdf) override;
    vx::StockListRequest Request() const;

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
