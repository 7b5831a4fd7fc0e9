#pragma once
// TPrchPrtForm, the purchase dialog the main window opens. For now it browses the stored
// purchases only: saving, line editing, registrations and the spreadsheet print come with
// the descendants of the purchase base, and their buttons stay disabled until then.
#include "purchases/Prch_Low.h"

class TPrchPrtForm : public TPrchFormLow {
    Q_OBJECT
public:
    explicit TPrchPrtForm(QWidget* aOwner);

    void LookupFromProductSetLine() override {}
    void LinkedGlTrans() override {}
    void LinkedDrCr() override {}
    void LinkedOA() override {}
    void PrintForm(QObject*, const QString&) override {}
    void SelectLine(int) override {}
};
