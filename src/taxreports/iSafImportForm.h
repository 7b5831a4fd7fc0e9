#pragma once
// What the two i.SAF import dialogs share: the issued invoices' import "i.SAF išrašytų
// sąskaitų importas" and the received invoices' "i.SAF gautų sąskaitų importas". The user
// picks a folder and one of its XML files; the file is read (untrusted, into the reader's
// compact form) and shown as a tree, with the read-only extent of its invoices, the
// anonymous-buyer choice (sales) or the new-supplier mark (purchases) and the check of the
// suppliers against their cards. Execute, the import itself, is each side's own; it runs only
// on a file read without a fault and after the user confirmed a backup. Reading writes
// nothing. UI thread only.
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"
#include "shell/Run.h"
#include "taxreports/iSafFileRead.h"

#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeView;
class QTreeWidget;
class TLookupEdit;
class TMyDateTimePicker;
struct iSafImportFiles;
struct iSafImportHooks;

enum class iSafSide { Sales, Purchases };

class TiSAFImportForm : public TPookupForm {
    Q_OBJECT
public:
    // Raises 1087 when neither settings record names the own company, 1052 when its code is
    // no card (the dialog is not made).
    TiSAFImportForm(QWidget* aOwner, const QString& aName, iSafSide aSide);
    ~TiSAFImportForm() override;

    void CreateForm() override;
    // Execute is the panel's copy button.
    void CopyStart() override;
    // Execute ("Vykdyti"): the import of the document read last.
    virtual void OKClick() = 0;

    void sbPathClick();
    // The folder changed: its files listed anew, Execute off, the summary cleared.
    void ePathChange();
    // Reads the file of the selected row.
    void lvFilesClick();
    // Execute's enabling by the backup radio, the file read and the selected row.
    void gbCheckArchiveClick();
    void sbCustomerClick();

    iSafSide Side() const { return side_; }
    // The document read last without a fault, none before.
    const iSafFileContent* Document() const { return document_ ? &*document_ : nullptr; }
    QString StatusText() const;
    QToolButton* ExecuteButton() const { return Button(bbiCOPY); }

    QGroupBox *GroupBox1 = nullptr, *gbFile = nullptr, *gbInvoices = nullptr, *rzrgAnonymous = nullptr,
              *gbCheckArchive = nullptr;
    TLookupEdit *elCustomerCode = nullptr, *elPath = nullptr;
    QTreeWidget* lvFiles = nullptr;
    QTreeView* tvXML = nullptr;
    QLineEdit *rzeFrInvoice = nullptr, *rzeToInvoice = nullptr, *rzeFrCustomer = nullptr, *rzeToCustomer = nullptr;
    TMyDateTimePicker *dtInvcFrDate = nullptr, *dtInvcToDate = nullptr;
    QRadioButton *rzrbNo = nullptr, *rzrbYes = nullptr, *rbArchiveNo = nullptr, *rbArchiveYes = nullptr;
    TLookupListView* LookupFromCustomer = nullptr;
    QLabel* lStatus = nullptr;  // status panel 0: the dialog's messages

    QString custCode;      // the own company's card
    bool errFlag = false;  // the last file was refused

protected:
    bool FormClose() override;
    // Esc stops a file's reading with the dialog left open.
    bool FormKeyDown(QKeyEvent* e) override;
    // aText on the status line, aWhole (aText when empty) in its hint.
    void setStatus(const QString& aText, const QString& aWhole = {});
    // Execute's frame: aStart in status panel 0 and the main box and Execute off while aRun
    // imports the document read last (nothing before any), with a question for each number
    // already stored, the bar stepped by the invoices gone through and the invoices written
    // in groups, each in one transaction of the dialog; then aNone, or the count followed by
    // aDone, or the fault.
    void runImport(const QString& aStart, const QString& aNone, const QString& aDone,
                   const std::function<int(const iSafFileContent&, const iSafImportHooks&)>& aRun);
    // The files of the side's import.
    iSafImportFiles importFiles() const;

private:
    void buildControls();
    void clearSummary();
    void readFile(const QString& aPath);
    void scan();
    bool fileRowReady() const;

    iSafSide side_;
    std::optional<iSafFileContent> document_;
    QString documentPath_;  // the file document_ was read from
    vx::RecordPicker customerPicker_{*this, LookupFromCustomer};
    bool reading_ = false;
    vx::DialogRun* readingRun_ = nullptr;  // the reading of a file, while it goes
    bool choosingFolder_ = false;
};
