#pragma once
// What the two transfer dialogs share: the folder and prefix of a set with its listed tables,
// overwrite or append for an export, the pick of a set for an import, the number, date and
// partner ranges with their document lists, and Execute running the transfer run of the
// dialog's kind and mode. Modeless; the purchase and the sales dialog differ in their words,
// their company files and the kind of set each mode reads or writes. UI thread only.
#include "data/DocStatus.h"
#include "maintenance/DocumentTransferFiles.h"
#include "maintenance/DocumentTransferRun.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPointer>
#include <QString>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class TDemoDate;
class TLookupButton;
class TLookupEdit;
class TLookupListView;
struct TActionEntry;

namespace vx {

// The mode an action's argument names ("mIMPORT", "mEXPORT", "mINV2PRCH").
import_export_mode_type importExportMode(const QString& aArgument);

// The words and files that make one of the two dialogs.
struct DocumentTransferSpec {
    QString Name;                  // the class name, for the window's settings
    bool Purchases = true;         // the purchase dialog (else the sales dialog)
    QString ImportCaption, ExportCaption, FromSalesCaption;
    QString PathHint;              // of elPath
    QString FolderTitle;           // of the folder picker
    QString PartnerWord;           // "tiekėjo" or "pirkėjo" in the labels and hints
    QString PartnerColumn;         // "Tiekėjas" or "Pirkėjas" in the document lists
    QString DocumentsWord;         // of message 1020
    const char* NameFields[3];     // the object names of the three name fields
};

class TDocumentTransferForm : public TPookupForm {
    Q_OBJECT
public:
    // In export mode a company without documents of the dialog's kind raises 1020.
    TDocumentTransferForm(QWidget* aOwner, const DocumentTransferSpec& aSpec, import_export_mode_type aMode);
    ~TDocumentTransferForm() override;

    // Execute: the run of the kind and mode over the ranges.
    void F10Click();
    // The folder or the prefix changed, or a run wrote records: the tables listed again.
    void ePathChange();
    void sbPathClick();
    // A row of the list clicked: in an import mode the row's set picked, read and offered.
    void lvFilesClick();
    // The document list of a range field (a range edit's button, F5, a date's button).
    void sbInvoiceClick(QWidget* aSender);
    void LookupFromInvoiceDblClick();
    void LookupFromInvoiceCancelClick();
    void lOwerwriteClick();
    void lPaddClick();

    import_export_mode_type Mode() const { return fMode; }
    TransferKind SetKind() const { return kind_; }
    QToolButton* ExecuteButton() const { return Button(bbiCOPY); }
    bool LookupOpen() const { return picker_.Open(); }
    // The picked set (import modes), its tables open once a pick succeeded.
    DocumentTransferFiles* Set() const { return set_.get(); }
    bool SetOpen() const { return setOpen_; }
    // What the last run wrote: headers, lines and cards.
    int Written = 0;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* lFile = nullptr;
    TLookupEdit* elPath = nullptr;
    QLineEdit* eFile = nullptr;
    QLineEdit *eHdName = nullptr, *eLnName = nullptr, *eProdName = nullptr;
    QTreeWidget* lvFiles = nullptr;
    QGroupBox* gbOverwrite = nullptr;
    QRadioButton *rbOverwrite = nullptr, *rbPadd = nullptr;
    TLookupEdit *elFrInvoice = nullptr, *elToInvoice = nullptr;
    TDemoDate *dtFrDate = nullptr, *dtToDate = nullptr;
    TLookupButton *sbFrDate = nullptr, *sbToDate = nullptr;
    QLabel *lFrCustomer = nullptr, *lToCustomer = nullptr;
    TLookupEdit *elFrCustomer = nullptr, *elToCustomer = nullptr;
    QLabel* imOK = nullptr;
    TLookupListView* LookupFromInvoice = nullptr;
    QPointer<QWidget> Active;  // the field whose document list is open

    // A close asked during a run only stops it; the window closes once the run has ended.
    bool FormCloseQuery() override;

protected:
    bool FormClose() override;

private:
    void CopyStart() override { F10Click(); }
    void buildControls();
    void setCompanyBounds();
    void clearBounds();
    void showBounds(const TransferBounds& aBounds);
    TransferSelection selection() const;
    TransferCompanyFiles companyFiles() const;
    // The header table the range fields browse, and its line table; none before a pick.
    TVexaBtrieve* boundHeaders() const;
    TVexaBtrieve* boundLines() const;
    void documentPicked(int32_t aPosition, TKeyNumber aKey);
    void runTransfer();

    QWidget* page_ = nullptr;  // the fields, covered by a document list
    const DocumentTransferSpec spec_;
    const import_export_mode_type fMode;
    const TransferKind kind_;
    std::unique_ptr<DocumentTransferFiles> set_;
    bool setOpen_ = false;
    vx::RecordPicker picker_{*this, LookupFromInvoice, vx::keptList};
};

}  // namespace vx
