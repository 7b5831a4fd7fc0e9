#pragma once
// TProductRestoreForm ("Prekių kodų atstatymas"): the recovery of missing product cards. With
// the code edit empty the run button lists the product keys that purchase and sales invoice
// lines use without a card ("Dingusių atsargų ataskaita", report 1049) into the report, the
// text box and the pick list; with a key "code|store|account" in it the button rebuilds that
// key's card from its lines and, with "Atstatyti", writes it. The run itself is ProdFindRun.
// UI thread only.
#include "stock/ProdForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QStatusBar;
class TDemoDate;

class TProductRestoreForm : public TProdForm {
    Q_OBJECT
public:
    explicit TProductRestoreForm(QWidget* aOwner);
    ~TProductRestoreForm() override;

    // The search or the rebuild, as the code edit says.
    void F10Click();
    // The chosen pick-list item into the code edit.
    void ComboBox1Select();
    void ComboBox1DblClick() { ComboBox1Select(); }

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* eProdCode = nullptr;
    TDemoDate* dtFrDate = nullptr;
    QCheckBox* cbRestore = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
};
