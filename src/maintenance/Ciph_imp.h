#pragma once
// TCipherLabImportForm ("CipherLab duomenų įkėlimas"): a barcode terminal's data file shown and
// its receipts and issues turned into purchases and sales invoices. It writes nothing itself:
// each ticked document opens in the ordinary purchase or invoice form, filled in add mode, and
// the import waits (the program stays usable) until the user saved, cancelled or closed it, then
// goes on with the next. All documents are made from the file before the first form opens. A
// close during a run closes the open form and ends the run after it. Modeless; not created
// without stock cards (1020). UI thread only.
#include "maintenance/CipherLabDocuments.h"
#include "maintenance/CipherLabTerminalFile.h"
#include "stock/ProdForm.h"

#include <QPointer>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTreeWidget;
class TEmiStringGrid;
class TInvcForm;
class TPrchForm;

class TCipherLabImportForm : public TProdForm {
    Q_OBJECT
public:
    explicit TCipherLabImportForm(QWidget* aOwner);
    ~TCipherLabImportForm() override;

    // The matching files of the folder, name start and extension.
    void ePathChange();
    void sbPathClick();
    // The selected file into the grid and the two document lists; a file that cannot be read
    // leaves both empty.
    void lvFilesClick();
    // "Vykdyti" is enabled while a document is ticked (and no run goes).
    void clbClickCheck();
    // The ticked purchases, then the ticked invoices, each in its form in turn.
    void F10Click();
    QString FilePattern() const;

    QGroupBox* GroupBox1 = nullptr;
    QTreeWidget* lvFiles = nullptr;
    TLookupEdit* ePath = nullptr;
    QLineEdit* eFile = nullptr;
    QLineEdit* eDatName = nullptr;
    TEmiStringGrid* EmiStringGrid1 = nullptr;
    QComboBox* cbStore = nullptr;
    QListWidget* clbPurchases = nullptr;
    QListWidget* clbInvoices = nullptr;
    QLabel* imOK = nullptr;

    std::unique_ptr<TCipherCollection> prodList;
    QPointer<TPrchForm> pcForm;
    QPointer<TInvcForm> ivForm;
    bool opDone = false;
    bool opCanceled = false;
    bool opDestroyed = false;

protected:
    // During a run: the open document form is asked to close and the run ends after it.
    bool FormClose() override;

private:
    void CopyStart() override;
    // False when the run is to end (the program or the dialog closing, a form gone at once).
    bool runDocument(const vx::CipherDocument& aDocument, QListWidgetItem* aItem);
    void fillPurchase(TPrchForm& aForm, const vx::CipherDocument& aDocument);
    void fillInvoice(TInvcForm& aForm, const vx::CipherDocument& aDocument);

    vx::CipherTerminalData data_;  // the file shown
    bool closeAsked_ = false;      // a close came during the run
};
