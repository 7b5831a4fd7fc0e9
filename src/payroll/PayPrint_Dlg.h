#pragma once
// TPayPrintForm, the choice of a pay sheet's print-outs ("Spausdinti"): the pay sheet, the
// settlement slips or the pay slips, each run by "Vykdyti" while the choice stays open for
// further print-outs. UI thread only.
#include "shell/MyForms.h"

#include <functional>

class QButtonGroup;
class QPushButton;

class TPayPrintForm : public TOKForm {
    Q_OBJECT
public:
    // The items, in their order.
    enum Item { piSheet, piSlips, piPersons, piCashOrders, piTransfers, piCards };

    // aRun runs the chosen item.
    TPayPrintForm(QWidget* aOwner, std::function<void(int aItem)> aRun);
    ~TPayPrintForm() override;

    void F12ProceedClick();

    QButtonGroup* rgPrint = nullptr;
    QPushButton* bbProceed = nullptr;
    QPushButton* bbCancel = nullptr;

private:
    std::function<void(int)> run_;
};
