#pragma once
// TiVAZSendForm ("Važtaraščiai ---> i.VAZ"): the i.VAZ export. The user sets the date window
// of the issued waybills (INVC), their number and buyer ranges, the kinds and statuses taken,
// the date and time of dispatch, the file identifier and the output file. Execute writes the
// checked file (iVazWriter) and shows it as a tree read back from the file. Writes no record.
// UI thread only.
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"
#include "taxreports/InvoiceRangeList.h"

#include <QPointer>
#include <functional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QToolButton;
class QTreeWidget;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
struct TLookupItem;
struct iVazRequest;

// The file identifier: the window's end in the company's date picture and a random tail.
struct TiVAZ_unique_Id {
    QString Date, Rndm;
    QString joined() const { return Date + Rndm; }
};

// The date as the identifier takes it: the company's picture without its dots.
QString iVazDateOf(int32_t aDate);
// "0000" to "0998": the last four digits of 10000 + aNumber (aNumber 0 to 998).
QString iVazRandomPart(int aNumber);
// A typed identifier split from its end: up to four trailing digits, then up to six, each
// run ending at a non-digit; the rest is dropped.
TiVAZ_unique_Id SplitTypedIVazId(const QString& aText);
// The file name of an identifier: "iVAZ_" + aId with its 7th character replaced by "_" + ".XML".
QString iVazFileName(const QString& aId);

class TiVAZSendForm : public TPookupForm {
    Q_OBJECT
public:
    explicit TiVAZSendForm(QWidget* aOwner);
    ~TiVAZSendForm() override;

    // The random tail of a new identifier, 0 to 998; tests put a seeded one in its place.
    static std::function<int()> RandomNumber;

    void CreateForm() override;
    void CopyStart() override;
    // Execute ("Vykdyti").
    void OKClick();
    void cbPrchTaxClick();
    void rzcbInvcDateClick();
    void DateChanged(TDemoDate* aSender);
    // aTyped: the user typed in the edit (the identifier is split again).
    void rzeUniqueIdChange(bool aTyped);
    void sbPathClick();
    void sbInvoiceClick(QWidget* aSender);
    void LookupFromInvoiceSetData(TLookupItem& aItem);
    void LookupFromInvoiceDblClick();
    void LookupFromInvoiceEnd();

    iVazRequest Request() const;
    QToolButton* ExecuteButton() const { return Button(bbiCOPY); }

    QGroupBox *GroupBox1 = nullptr, *gbInvoices = nullptr, *gbFile = nullptr;
    TDemoDate *dtInvcFrDate = nullptr, *dtInvcToDate = nullptr, *rzdtDateOfDispatch = nullptr;
    QTimeEdit* rzdtTimeOfDispatch = nullptr;
    QToolButton *sbInvcFrDate = nullptr, *sbInvcToDate = nullptr;
    TLookupEdit *elFrInvoice = nullptr, *elToInvoice = nullptr, *elFrCustomer = nullptr, *elToCustomer = nullptr;
    QCheckBox *cbInvcTax = nullptr, *cbInvcEmbarq = nullptr, *cbInvcNoTax = nullptr;
    QCheckBox *cbInvcForward = nullptr, *cbInvcOpen = nullptr, *cbInvcReturned = nullptr, *cbInvcClosed = nullptr,
              *cbInvcMoved = nullptr, *cbInvcOrdered = nullptr, *cbInvcWrittenOff = nullptr,
              *cbInvcMovedWithPrice = nullptr;
    QLineEdit* rzeUniqueId = nullptr;
    TLookupEdit* elPath = nullptr;
    QLabel* lStatus = nullptr;  // the run's messages
    QTreeWidget* tvXML = nullptr;
    TLookupListView* LookupFromInvoice = nullptr;
    vx::RecordPicker invoicePicker_{*this, LookupFromInvoice, vx::keptList};

    TiVAZ_unique_Id UniqueId;
    QPointer<QWidget> Active;  // the control the open lookup writes back to
    vx::InvoiceRangeKey invoiceKey_;

protected:
    bool FormClose() override;

private:
    void buildControls();
    void setDefaults();
    bool browsing() const;
    bool idValid() const;
    // The chosen invoice's date or field into the control that opened the list.
    void invoicePicked(int32_t position);
    vx::InvoiceRangeControls invoiceControls() const;

    QWidget* page_ = nullptr;  // hidden while the lookup list is open
    QLabel *lInvcFr_ = nullptr, *lInvcTo_ = nullptr;
    std::vector<QCheckBox*> kinds_, statuses_;
    bool choosingFolder_ = false;
};
