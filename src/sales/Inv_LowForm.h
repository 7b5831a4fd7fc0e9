#pragma once
// TInvcFormLow, the base of the sales invoice dialog "Sąskaita": one invoice (an INVC header
// and its INLN lines) shown in the header, the line grid, the totals and the additional box,
// browsed by number; the invoice, product and notes browsers; the modes with line-append,
// the buttons by status and rights, the splitters of the grid kept per user and the answers
// of the linked journal and debt forms. The totals, VAT and party texts come from the
// widget-free vx::InvoiceModel. Numbering, saving, the links and printing are the
// descendants': their buttons stay disabled until an operation exists (Offers). The form is
// the invoice the stock routines work on. The terminal import drives a form that is never
// shown through Create, SetDataLines, RecalcTax, RecalcTotal and the party handlers. UI
// thread only.
#include "ledger/DocFormLow.h"
#include "sales/Inv_Low.h"
#include "shell/LineGrid.h"
#include "stock/InvoiceStockForm.h"
#include "stock/StockWarnings.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
class TxComboBox;
struct TLookupItem;

namespace vx {

// The marker objects of the grid's cells: blue bold, red bold.
enum InvoiceCellKind : int { cellPlain = 0, cellMarked = 1, cellBelowCost = 2 };

// The grid row's text of a line, columns 0 to 6.
std::array<QString, 7> invoiceLineTexts(const invoice_detail_record_type& aLine);
// The price is red in browse mode: the unit revenue is below the unit cost, except on a
// written-off, locked, repriced or moved invoice.
bool invoiceLineBelowCost(const invoice_detail_record_type& aLine, char aStatus);
// A colour as the settings store it, red in the lowest byte.
QColor storedColour(uint32_t aValue);

}  // namespace vx

class TInvcFormLow : public TDocFormLow, public vx::InvoiceStockForm {
    Q_OBJECT
public:

    // A refused documents password closes the dialog right after creation.
    // The line grid's quantity column.
    static constexpr int kQuantityCol = 4;

    explicit TInvcFormLow(QWidget* aOwner, const QString& aName = QStringLiteral("TInvcFormLow"));
    ~TInvcFormLow() override;

    void SelectLine(int32_t aRow) override = 0;
    // Whether the operation behind an output or link button exists yet; the buttons stay
    // disabled for those that do not.
    virtual bool Offers(TsbName b) const { return b == bbiSEND || b == bbiVIADA; }

    void CreateForm() override;
    void SetData() override;
    void SetMode(ld_mode_type aMode) override;
    void EditStart() override;
    void EditCancel() override;
    void LookupStart(TKeyNumber aKeyNum, const QString& aKey) override;
    void Size() override;

    // What the stock routines take.
    TInvCollection& InvoiceLines() override { return model.lnList; }
    TVexaBtrieve* Btr(db_type aDb) const override { return TLookupForm::Btr(aDb); }
    bool InTransaction() const override { return inTransaction; }
    void SetDataLine(int32_t aRow, invoice_detail_class_type& aLine) override;
    void SetDataLines() override;
    void RecalcDiscount() override;
    // Also notes in taxCodeFound whether the header's or a line's tax code is known.
    void RecalcTax() override;
    void RecalcTotal() override;
    vx::StockWarnings& Warnings() override { return warnings; }

    void SetButtons();
    void EvaluateGLTrans();
    void AltF10Click();
    void CtrlF2Click(QObject* Sender);
    void ShiftF2Click(QObject* Sender);
    // The EDI export dialog of the invoice shown, owned by this form and shown without
    // waiting: ediSoft (Alt+F2), Viada.
    void AltF2Click();
    void AlvF2Click();
    void eCustomerCodeChange(QObject* Sender = nullptr);
    void ePayeeCodeChange(QObject* Sender = nullptr);
    void eTransporterChange();
    void elDeliveryChange();
    // The note of a waybill code beside it; a code of no note is marked.
    void showAddNote(std::size_t aIndex);
    void clearAddNote(std::size_t aIndex);
    void cbTaxChange(QObject* Sender);
    void eDiscountChange();
    void eExtraTaxChange();
    void aeAmountChange();
    void dtDateChange();
    void sbAddClick();
    void FillTaxCodes();
    bool AddFolded() const;
    // A template of the shared folder; tests answer it through `pickTemplate`.
    std::function<QString()> pickTemplate;

    // The grid (Inv_LowGrid.cpp).
    bool sgLinesSelectCell(int aCol, int aRow) override;
    // Tab, Shift+Tab and Shift+F2 before the grid's own handling; true when consumed.
    bool sgLinesKeyDown(int aKey, Qt::KeyboardModifiers aShift) override;
    QChar sgLinesKeyPress(QChar aKey) const;
    void sbCalcClick(QObject* Sender) override;
    void SplitterMoved(int aSplitter);
    void RestoreColumnWidths();
    int CellKind(int aCol, int aRow) const;

    // The browsers (Inv_LowBrowse.cpp).
    // The product list at the line's code, store or name; an empty one says why on the status line.
    void sbProductClick(QObject* Sender) override;
    static QString EmptyProductListNotice();
    void LookupFromProductSetData(TLookupItem& aItem) override;
    bool LookupFromProductCheckData() override;
    void sbLookupClick(QObject* Sender);
    void LookupInvSetData(TLookupItem& aItem);
    void LookupInvDblClick();
    void LookupEnd();
    bool InvoiceLookupOpen() const;
    void sbMessageClick(QObject* Sender);
    void LookupFromMsgData(TLookupItem& aItem);
    void LookupFromMsgDblClick();
    void LookupFromMsgEnd();
    bool MessageLookupOpen() const;

    invoice_header_record_type& CurInvc() const;

    vx::InvoiceModel model;
    TInvCollection& lnList = model.lnList;
    invoice_detail_class_type* P = nullptr;
    invoice_header_record_type oldInvc{};
    double oldCost = 0;
    char oldMode = 0;
    bool altFlag = false;
    bool taxCodeFound = false;
    int sKeyNo = 1;
    int hGap1 = -1, hGap2 = -1;
    std::array<QFrame*, 6> sp{};
    std::array<QLabel*, 7> pn{};
    vx::StockWarnings warnings;

    // Controls.
    QWidget* gbOuter = nullptr;
    QGroupBox* gbHeader = nullptr;
    QGroupBox* gbLines = nullptr;
    QGroupBox* gbTotals = nullptr;
    QGroupBox* gbAdd = nullptr;
    QButtonGroup* rzrgInvType = nullptr;
    TLookupEdit* elCustomerCode = nullptr;
    TLookupEdit* elPayeeCode = nullptr;
    std::array<QLabel*, 6> sCustomer{};  // name, register, VAT code, address, bank account, bank name
    std::array<QLabel*, 6> sPayee{};
    TLookupEdit* eDiscount = nullptr;
    QLineEdit* aeDiscountAmount = nullptr;
    TxComboBox* cbPayed = nullptr;
    QToolButton* sbAdd = nullptr;
    TLookupEdit* elTransporter = nullptr;
    QLabel* sTransporterName = nullptr;
    std::array<TLookupEdit*, 3> elAdd{};  // elAdd2, elAdd3, elAdd4: the waybill's note codes
    std::array<QLabel*, 3> sAddNote{};    // each note's first line
    TLookupEdit* elDelivery = nullptr;
    QLabel* sDeliveryName = nullptr;
    QLineEdit* rzeOrderNumber = nullptr;
    TDemoDate* dtEdiSoftOrderDate = nullptr;
    TLookupListView* LookupFromMsg = nullptr;

protected:
    void WMDbChanged(const TWindowMessage& m) override;
    bool FormKeyDown(QKeyEvent* e) override;
    bool eventFilter(QObject* aWatched, QEvent* e) override;
    void freeLines() override;

private:
    void buildHeader(QWidget* aParent);
    void buildLines(QWidget* aParent);
    void buildTotals(QWidget* aParent);
    void buildAdd(QWidget* aParent);
    void buildBrowsers();
    void wireButtons();
    void layOutColumnHeader();
    void fitColumnsToPanels();
    void showParty(const PartyView& aView, TLookupEdit* aEdit, std::array<QLabel*, 6>& aFields);
    void showTotals();
    void syncModel();
    void showNamedCustomer(TLookupEdit* aEdit, QLabel* aName, bool aLookEmpty);
    vx::PickPlace browserPlace(bool aWholeBox) const;
    bool anyLookupOpen() const;
    void productsPicked(const std::vector<int32_t>& aPositions, TKeyNumber aKey);

    QPointer<QLineEdit> msgEdit_;
    bool msgModified_ = false;
    vx::RecordPicker invoicePicker_{*this, LookupInv, vx::keptList};
    vx::RecordPicker notePicker_{*this, LookupFromMsg, vx::keptList};
};
