#pragma once
// The pieces the tax file dialogs (i.SAF, i.VAZ) build their windows from, besides the tool
// frame's: the date edits with their list buttons, the capitals-only range edits, the file box under the page (identifier, file, status), the output folder's
// choice and the written file shown as a tree; and TTaxFileForm, the dialogs' common base with
// the issued invoices' side. UI thread only.
#include "shell/Comps.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"
#include "shell/ToolFrame.h"
#include "taxreports/InvoiceRangeList.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class QWidget;
class TDemoDate;
class TLookupForm;
struct TLookupItem;

namespace vx {

struct RunHooks;

// The dialog's tool frame with a page whose sides stand in a row.
struct TaxFilePage {
    ToolFrame Frame;
    QHBoxLayout* Sides = nullptr;
};
TaxFilePage buildTaxFilePage(TLookupForm& aDialog);
// The written file's tree in the frame's box, under the page and the kept lists.
QTreeView* addXmlTree(const ToolFrame& aFrame);

// A date edit named aName at (aRow, aColumn) of aGrid in the place of the image aImage
// (unnamed when null), wide enough for a date, with the list button aButton in *aLookup
// when aLookup is given.
TDemoDate* taxDateEdit(QWidget* aParent, QGridLayout* aGrid, int aRow, int aColumn, const char* aImage,
                       const char* aName, const char* aButton, QToolButton** aLookup);
// A range edit of aLength that takes capitals only, aHint shown while it is empty.
TLookupEdit* taxRangeEdit(QWidget* aParent, const char* aName, int aLength, const QString& aHint = {});

struct TaxFileBox {
    QGroupBox* Box = nullptr;
    QGridLayout* Grid = nullptr;
    QLineEdit* UniqueId = nullptr;  // row 0, column 1
    TLookupEdit* Path = nullptr;     // row 1, over aPathColumns columns from column 1
    QLabel* Status = nullptr;        // row 2, the whole width
};
// The file box at the end of aLayout: aBeforeId makes what the box's tab order puts before
// the identifier (of aIdLength capitals); the path's button runs aChooseFolder.
TaxFileBox addTaxFileBox(QWidget* aDialog, QVBoxLayout* aLayout, int aIdLength, int aPathColumns,
                         const std::function<void(QGroupBox* aBox)>& aBeforeId,
                         const std::function<void()>& aChooseFolder);

// The folder of aPath chosen anew (aTitle) while the dialog's aBox waits: aPath keeps its
// file name in the chosen folder; a cancel or the same folder changes nothing.
void chooseTaxFileFolder(QWidget* aDialog, QWidget* aBox, bool& aChoosing, QLineEdit* aPath, const QString& aTitle);
// The bounds of the accounting period a tax file's window starts on: today's (aPrevious: the
// one before it, unless today's is the first), or the last one when today lies outside the
// open years.
std::array<int32_t, 2> taxWindowPeriod(bool aPrevious);
// aPath with its extension, if any, replaced by ".XML".
QString withXmlExtension(const QString& aPath);
// The path edit's file with the ".XML" extension, written back into the edit; empty stays
// empty.
QString xmlPathOf(QLineEdit* aPath);
class DialogRun;
// A file's run inside the dialog: aBox is off while aRun works; a stop, or a close asked
// meanwhile, closes the dialog; a failure is shown after aRecheck (the dialog's own message
// also on aStatus when aFailureOnStatus). True when the run ended and the dialog stays.
bool runTaxFile(TLookupForm& aDialog, QWidget* aBox, QLabel* aStatus, bool aFailureOnStatus,
                const std::function<void()>& aRecheck, const std::function<void(DialogRun& aRun)>& aRun);
// The written file as a tree in aTree, which takes the focus; a file that cannot be read is
// shown in the error box. The file is read beside the window with aBox disabled meanwhile (Esc
// or a close stops it, the tree left as it was); false when a close was asked, the dialog closed.
bool showWrittenXml(TLookupForm& aDialog, QWidget* aBox, const QString& aPath, QTreeView* aTree,
                    const QString& aWords);
class XmlFileIndex;
// A tax file's tree for its view, read beside the window under aHooks (a work of its own) in the
// tree loader's rules for aWords ("i.SAF rinkmena"); raises what the reading raised.
std::shared_ptr<const XmlFileIndex> readTaxFileTree(const QString& aPath, const QString& aWords,
                                                    const RunHooks& aHooks, const QString& aTitle = {});

}  // namespace vx

// A tax file dialog over issued invoices (INVC): their date window with its list buttons, the
// number and buyer ranges with their list, the kinds and statuses taken, the file's
// identifier, path, status and tree. The dialog lays these out and says when Execute may run.
class TTaxFileForm : public TPookupForm {
public:
    using TPookupForm::TPookupForm;

    void CreateForm() override;
    // Execute is the panel's copy button.
    void CopyStart() override;
    // Execute ("Vykdyti").
    virtual void OKClick() = 0;
    // Whether Execute may run; called by every box, date and identifier change.
    virtual void cbPrchTaxClick() = 0;
    virtual void DateChanged(TDemoDate* aSender) = 0;

    // The issued invoices' list, opened from a date button or a range edit.
    void sbInvoiceClick(QWidget* aSender);
    void LookupFromInvoiceSetData(TLookupItem& aItem);
    void LookupFromInvoiceDblClick();
    void LookupFromInvoiceEnd();

    QToolButton* ExecuteButton() const { return Button(bbiCOPY); }

    QGroupBox *GroupBox1 = nullptr, *gbInvoices = nullptr, *gbFile = nullptr;
    TDemoDate *dtInvcFrDate = nullptr, *dtInvcToDate = nullptr;
    QToolButton *sbInvcFrDate = nullptr, *sbInvcToDate = nullptr;
    TLookupEdit *elFrInvoice = nullptr, *elToInvoice = nullptr, *elFrCustomer = nullptr, *elToCustomer = nullptr;
    QCheckBox *cbInvcTax = nullptr, *cbInvcEmbarq = nullptr, *cbInvcNoTax = nullptr;
    QCheckBox *cbInvcForward = nullptr, *cbInvcOpen = nullptr, *cbInvcReturned = nullptr, *cbInvcClosed = nullptr,
              *cbInvcMoved = nullptr, *cbInvcOrdered = nullptr, *cbInvcWrittenOff = nullptr,
              *cbInvcMovedWithPrice = nullptr;
    QLineEdit* rzeUniqueId = nullptr;
    TLookupEdit* elPath = nullptr;
    QLabel* lStatus = nullptr;  // the run's messages
    QTreeView* tvXML = nullptr;
    TLookupListView* LookupFromInvoice = nullptr;
    vx::RecordPicker invoicePicker_{*this, LookupFromInvoice, vx::keptList};

    QPointer<QWidget> Active;  // the control the open lookup writes back to
    vx::InvoiceRangeKey invoiceKey_;

protected:
    bool FormClose() override;
    virtual bool browsing() const;

    // The frame with its page; GroupBox1 and the page are the dialog's.
    vx::TaxFilePage buildPage();
    // The issued side's kinds ("PVM", "Važtar.", "ne PVM") and statuses, in aParent.
    void makeIssuedChecks(QWidget* aParent);
    // The file box's identifier, path and status taken as the dialog's.
    void takeFileBox(const vx::TaxFileBox& aFile);
    // The issued side's handlers: its boxes and dates recheck, its edits and date buttons open
    // the invoice list.
    void connectIssuedSide();
    // The number and buyer ranges from the invoices' first and last keys.
    void setIssuedRanges();
    template <class Request>
    void fillIssued(Request& aRequest) const;
    void chooseFolder(const QString& aTitle);
    // A list over the page; after it went Execute's enabling runs again, then aPicked has the
    // pick (0 when no row was chosen).
    void startList(vx::RecordPicker& aPicker, vx::PickRequest aRequest, std::function<void(int32_t aPosition)> aPicked);

    QWidget* page_ = nullptr;  // hidden while a lookup list is open
    QLabel *lInvcFr_ = nullptr, *lInvcTo_ = nullptr;
    std::vector<QCheckBox*> invcKinds_, invcStatus_;
    bool choosingFolder_ = false;

private:
    // The chosen invoice's date or field into the control that opened the list.
    void invoicePicked(int32_t position);
    vx::InvoiceRangeControls invoiceControls() const;
};

template <class Request>
void TTaxFileForm::fillIssued(Request& aRequest) const
{
    aRequest.FrInvoice = elFrInvoice->text();
    aRequest.ToInvoice = elToInvoice->text();
    aRequest.FrCustomer = elFrCustomer->text();
    aRequest.ToCustomer = elToCustomer->text();
    aRequest.InvcTax = cbInvcTax->isChecked();
    aRequest.InvcWaybill = cbInvcEmbarq->isChecked();
    aRequest.InvcNoTax = cbInvcNoTax->isChecked();
    for (size_t i = 0; i < invcStatus_.size(); ++i)
        aRequest.InvcStatus[i] = invcStatus_[i]->isChecked();
}
