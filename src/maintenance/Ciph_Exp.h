#pragma once
// TCipherLabExportForm ("Atsargų likučių eksportas į CipherLab"): writes the stock list of the
// cards within four ranges for a barcode terminal (CipherLabStockFile). Modeless; stays open
// after a run and can run again. Not created without stock cards (1020). UI thread only.
#include "maintenance/CipherLabStockFile.h"
#include "stock/ProdForm.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

class TCipherLabExportForm : public TProdForm {
    Q_OBJECT
public:
    explicit TCipherLabExportForm(QWidget* aOwner);
    ~TCipherLabExportForm() override;

    // The export; the count of lines written is kept in Written.
    void F10Click();
    // The file of the chosen name in lvFiles, and the choice of overwrite or append while it exists.
    void ePathChange();
    void sbPathClick();
    void lOwerwriteClick();
    void lPaddClick();
    // The product lookup's filter: kit cards are hidden while production is off.
    void LookupFromProductCheckData(bool& aAccept);
    vx::CipherLabExportRequest Request() const;
    QString FileName() const;

    QGroupBox* GroupBox1 = nullptr;
    TLookupEdit *elFrCtrlAcct = nullptr, *elToCtrlAcct = nullptr;
    TLookupEdit *elFrProdCode = nullptr, *elToProdCode = nullptr;
    TLookupEdit *elFrStore = nullptr, *elToStore = nullptr;
    TLookupEdit *elFrName = nullptr, *elToName = nullptr;
    QGroupBox* rgNull = nullptr;
    QRadioButton *rbNullYes = nullptr, *rbNullNo = nullptr;
    TLookupEdit* elPath = nullptr;
    QLineEdit* eFile = nullptr;
    QLineEdit* eProdName = nullptr;
    QTreeWidget* lvFiles = nullptr;
    QGroupBox* gbOverwrite = nullptr;
    QRadioButton *rbOverwrite = nullptr, *rbPadd = nullptr;
    QLabel* imOK = nullptr;
    int Written = 0;

private:
    void CopyStart() override { F10Click(); }
    QWidget* page_ = nullptr;
};
