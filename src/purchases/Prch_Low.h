#pragma once
// TPrchFormLow, the base of the purchase invoice dialog "Įsigijimo sąskaita": one purchase
// (a PCHD header and its PCLN lines) in memory, shown in the header, the line grid and the
// totals box, browsed in date order and by the purchase browser; the supplier and buyer
// boxes, the tax-code lists, the date rules, the one-line status of the purchase's links
// and the registration buttons. Saving, line editing, totals, registrations and printing
// are the descendants' (the operations below that stay abstract here); until they exist
// their buttons stay disabled. Program callers (the imports) may drive it without input:
// AddStart, fill CurPcHd and lnList, SetData, SetDataLines, RecalcTotal, the party handlers.
// The stored-purchase helpers without widgets (status text, stored totals, the debt line)
// are free functions below, shared with the registers and the benchmarks. UI thread only.
#include "data/Collect.h"
#include "data/DrCr_Dat.h"
#include "data/Prch_Dat.h"
#include "purchases/PrchLines.h"
#include "ledger/DocFormLow.h"
#include "ledger/TaxCodes.h"  // NonPayableTaxGroups
#include "shell/LineGrid.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <map>
#include <utility>
#include <memory>

class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class TDemoDate;
class TLookupEdit;
class TVexaBtrieve;
class TxComboBox;
struct TLookupItem;
struct product_header_record_type;

// The working totals the totals code writes and the save copies into the header.
struct tmp_prch_record_type {
    new_extra_payment_type DiscTakenIntoCost;
    new_extra_payment_type ExtraAmnt;
    new_money_tax_record_type Tax;
    new_extra_payment_type ExtraTax;
    int64_t Amount;
};

enum lnk_drcr_type { drcrVEND, drcrCUST, drcrCROSS };


// No goods, texts, quantity, price, cost, tax code or VAT.
bool IsEmptyPurchaseLine(const purchase_detail_record_type& aLine);

namespace vx {

// The decimals of purchase prices and line sums: the product settings' count, 0 read as 2.
uint8_t purchasePriceDecimals();
// The quantity of a line as shown: decimal comma, trailing zeros and comma dropped.
QString purchaseQuantityText(const purchase_detail_record_type& aLine);
double purchaseLineQuantity(const purchase_detail_record_type& aLine);

// The lines of a stored purchase (PCLN key 2), in line order.
void loadPurchaseLines(TVexaBtrieve& aLines, const long_code_type& aPrchCode, TPrchCollection& aList);

// The totals of a stored purchase as shown without recalculation.
struct StoredPurchaseTotals {
    double Sume = 0;            // cents, each line rounded at price decimals
    double TotalCorrected = 0;  // cents, with ExtraAmnt
    int64_t TaxAmount = 0;      // money, with ExtraTax
    int64_t PayDue = 0;         // money: Amount less the VAT of non-payable groups
};
StoredPurchaseTotals storedPurchaseTotals(const purchase_header_record_type& aHeader, const TPrchCollection& aLines,
                                          TVexaBtrieve& aTaxCodes);

// The files the status text reads.
struct PurchaseLinkFiles {
    TVexaBtrieve& Glth;
    TVexaBtrieve& Oaln;
    TVexaBtrieve& Oahd;
    TVexaBtrieve& Dchd;
    TVexaBtrieve& Dcln;
    TVexaBtrieve& Acct;
};
// The purchase's line in its linked debt card (DebtLinkNo a card position), when there is one.
bool findPurchaseDebtLine(const purchase_header_record_type& aHeader, TVexaBtrieve& aCards, TVexaBtrieve& aLines,
                          drcr_line_record_type& aLine);
// The status text of a stored purchase; aDebtType gets the debt kind of its linked card.
QString purchaseLinkText(const purchase_header_record_type& aHeader, const TPrchCollection& aLines,
                         const PurchaseLinkFiles& aFiles, lnk_drcr_type& aDebtType);
// The status radio's caption of a status letter ("Nežinoma" for another letter).
QString purchaseStatusName(char aStatus);
// The stock part of it: status name, " sandėlyje", the locked, annulled or agreement mark.
QString purchaseStockText(char aStatus, char aMode, bool aHasProducts);
// The journal number the purchase browser shows: TransNo, else the debt line's, else 0.
int32_t purchaseRegNo(const purchase_header_record_type& aHeader, TVexaBtrieve& aCards, TVexaBtrieve& aLines);
// The same for the rows of one browse: each linked card is walked once and its purchase
// lines kept, so a screen of one supplier's purchases costs one walk of the card.
class PurchaseRegNos {
public:
    PurchaseRegNos(TVexaBtrieve& aCards, TVexaBtrieve& aLines) : aCards_(aCards), aLines_(aLines) {}
    int32_t of(const purchase_header_record_type& aHeader);
    void clear() { cards_.clear(); }

private:
    TVexaBtrieve& aCards_;
    TVexaBtrieve& aLines_;
    // Card position -> (purchase number, line date) -> journal number of its first such line.
    std::map<int32_t, std::map<std::pair<QByteArray, int32_t>, int32_t>> cards_;
};

// A card's average cost of the units on hand (OnHand / quantity on hand), cents; 0 without units.
double productAverageCost(const product_header_record_type& aCard);

// The status radio's item for a status letter, and the kind radio's (-1 outside the list).
int purchaseStatusIndex(char aStatus);
int purchaseKindIndex(char aKind);

}  // namespace vx

class TPrchFormLow : public TDocFormLow {
    Q_OBJECT
public:
    // The dialog's caption, before the document's number.
    static QString Caption();
    // The line grid's tax column.
    static constexpr int kTaxCol = 7;

    // A refused documents password closes the dialog right after creation.
    explicit TPrchFormLow(QWidget* aOwner, const QString& aName = QStringLiteral("TPrchFormLow"));
    ~TPrchFormLow() override;

    // The operation of the descendants besides the shared ones.
    virtual void LinkedOA() = 0;
    virtual void SelectLine(int aRow) = 0;
    // Totals, VAT and unit costs from lnList, cbTax and the three adjustment edits, into the
    // lines and tmpPrch, and shown; neither saves nor marks a change.
    void RecalcTotal();
    // M (home currency) in the purchase's currency at its date; error 1107 without a rate
    // recorded on exactly that date.
    double MoneyToCurrency(double M);
    // Whether the operation behind an output or registration button exists yet; the
    // buttons stay disabled for those that do not.
    virtual bool Offers(TsbName) const { return false; }

    void CreateForm() override;
    void SetData() override;
    void SetMode(ld_mode_type aMode) override;
    void EditCancel() override;
    void LookupStart(TKeyNumber aKeyNum, const QString& aKey) override;
    void Size() override;

    void SetDataLine(int aRow, const purchase_detail_class_type& aLine);
    void SetDataLines();
    void EvaluateGLTrans();
    void EnableRegButtons();
    void eCustomerCodeChange(QObject* Sender = nullptr);
    void ePayeeCodeChange(QObject* Sender = nullptr);
    void cbTaxChange(QObject* Sender);
    void eExtraAmountChange();
    void aeAmountChange();
    void dtDateChange();
    void dtRcptDateChange();
    void FillTaxLists();
    void CtrlF2Click(QObject* Sender);
    void ShiftF2Click(QObject* Sender);

    // The grid (Prch_Grid.cpp).
    bool sgLinesSelectCell(int aCol, int aRow) override;
    // Tab, Shift+Tab and Shift+F2 before the grid's own handling; true when consumed.
    bool sgLinesKeyDown(int aKey, Qt::KeyboardModifiers aShift) override;
    QChar sgLinesKeyPress(QChar aKey) const;
    void cbItemTaxExit();
    void cbItemTaxChange();
    void sbCalcClick(QObject* Sender) override;
    // The dialog-key rule for Tab: true when consumed.
    bool DialogKey(int aKey, Qt::KeyboardModifiers aShift);
    // The next-control rule: the control to go to from aFrom, nullptr for the usual move.
    QWidget* NextControl(QWidget* aFrom, bool aForward);

    // The product browser (Prch_Browse.cpp).
    void sbProductClick(QObject* Sender) override;
    void LookupFromProductSetData(TLookupItem& aItem) override;
    bool LookupFromProductCheckData() override;
    // The purchase browser.
    void sbLookupClick(QObject* Sender);
    void LookupInvSetData(TLookupItem& aItem);
    void LookupInvDblClick();
    void LookupInvCancelClick();
    void LookupEnd();
    bool PurchaseLookupOpen() const;
    // The column layout.
    void SplitterMoved(int aSplitter);
    void RestoreColumnWidths();

    purchase_header_record_type& CurPcHd() const;

    std::unique_ptr<TPrchCollection> lnList;
    purchase_detail_class_type* P = nullptr;
    tmp_prch_record_type tmpPrch{};
    purchase_header_record_type oldPrch{};
    lnk_drcr_type debtType = drcrVEND;
    int pcKeyNo = 3;
    int hGap1 = 0, hGap2 = 0, wGap2 = 0;
    std::array<QFrame*, 7> sp{};
    std::array<QLabel*, 8> pn{};
    bool dateCaptionSetting = false;  // "DEFAULT PURCHASE" byte 95

    // Controls.
    QWidget* gbHeader = nullptr;
    QWidget* gbGrid = nullptr;
    QWidget* gbTotals = nullptr;
    QLabel* lDate = nullptr;
    QLabel* lRcptDate = nullptr;
    TDemoDate* dtRcptDate = nullptr;
    TLookupEdit* elFromCode = nullptr;
    TLookupEdit* elSoldToCode = nullptr;
    std::array<QLabel*, 6> sFrom{};    // name, register, VAT code, address, bank account, bank name
    std::array<QLabel*, 6> sSoldTo{};
    QButtonGroup* rgInvType = nullptr;
    TxComboBox* cbItemTax = nullptr;
    QLineEdit* eExtraAmount = nullptr;
    QLineEdit* aeTotalCorrected = nullptr;
    QLineEdit* eDiscTakenIntoCost = nullptr;
    QLineEdit* aePayed = nullptr;
    QLineEdit* aePayDue = nullptr;
    std::unique_ptr<vx::PurchaseRegNos> regNos;  // the purchase browser's, for one browse

protected:
    // A grid cell written without reading it back into its line.
    void SetCellQuietly(int aCol, int aRow, const QString& aText);
    void WMDbChanged(const TWindowMessage& m) override;
    bool eventFilter(QObject* aWatched, QEvent* e) override;
    void freeLines() override;
    void setSearchButtons(int aCol) override;
    // The tax column's box opens over its cell.
    void cellEntered(int aCol, int aRow) override;
    // Focus going to that box stays in the lines.
    void linesLeft() override;
    // The next-control rule for Enter and Tab moves, and the tax-code box's Tab.
    bool focusNextPrevChild(bool aNext) override;

private:
    void buildControls();
    void buildHeader();
    void buildGrid();
    // The hint of the dialog's list buttons.
    static QString searchHint();
    void buildTotals();
    void buildBrowsers();
    void layOutColumnHeader();
    void fitColumnsToPanels();
    void openItemTaxBox(int aCol, int aRow);
    vx::PickPlace browserPlace(bool aTotalsToo);
    void productPicked(int32_t aPosition, TKeyNumber aKey);
    void afterPurchaseList();
    bool spreadsheetOffered() const;
    void showParty(TLookupEdit* aEdit, const r255_doc_customer_record_type& aStored, std::array<QLabel*, 6>& aFields,
                   bool aBuyer);

    vx::RecordPicker purchasePicker_{*this, LookupInv, vx::keptList};
};
