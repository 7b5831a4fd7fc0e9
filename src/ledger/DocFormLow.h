#pragma once
// TDocFormLow, what the two document dialogs with a line grid (the sales invoice and the
// purchase) share between the party form and their own: the grid's cell choice, focus and
// search buttons, the calculator, the change mark, the error shade, the tax-code list, the
// edit switch of the grid and the answers of the linked journal, debt and on-account forms.
// The record types, columns past the sum and what a cell means are the descendants'. UI
// thread only.
#include "ledger/CustForm.h"
#include "shell/LineGrid.h"
#include "shell/RecordPicker.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class TDemoDate;
class TEmiStringGrid;
class TLookupEdit;
class TLookupListView;
class TxComboBox;
struct TLookupItem;

class TDocFormLow : public TCustForm {
    Q_OBJECT
public:
    // The line grid's price and sum columns.
    static constexpr int kPriceCol = 5;
    static constexpr int kSumCol = 6;

    TDocFormLow(QWidget* aOwner, const QString& aName, sb_set_type aUsedBtns);
    ~TDocFormLow() override;

    // The operations of the descendants; GetDataLine's base marks a change.
    virtual void LookupFromProductSetLine() = 0;
    virtual void GetDataLine(int aCol, int aRow, const QString& aText);
    virtual void LinkedGlTrans() = 0;
    virtual void LinkedDrCr() = 0;
    virtual void PrintForm(QObject* Sender, const QString& aTemplate) = 0;

    void Clear() override;

    // The grid: a cell may be chosen (false leaves the choice where it was), the search of
    // a column, the calculator of the price cell or an edit, and the keys before the
    // grid's own handling (true when consumed).
    virtual bool sgLinesSelectCell(int aCol, int aRow) = 0;
    virtual void sbProductClick(QObject* Sender) = 0;
    virtual void sbCalcClick(QObject* Sender) = 0;
    virtual bool sgLinesKeyDown(int aKey, Qt::KeyboardModifiers aShift) = 0;
    void sgLinesEnter();
    void sgLinesExit();
    void sgLinesSetEditText(int aCol, int aRow, const QString& aText);
    // The calculator on aValue (units); true on OK. Tests answer it through `calculator`.
    bool Calculator(double& aValue);
    std::function<bool(double&)> calculator;

    // The product browser over the grid: a row of the card in ldBtr's buffer, whether that
    // card may fill a line.
    virtual void LookupFromProductSetData(TLookupItem& aItem) = 0;
    virtual bool LookupFromProductCheckData() = 0;
    bool ProductLookupOpen() const;
    void LookupFromProductDblClick();
    void LookupFromProductCancelClick();
    void LookupFromProductEnd();

    void rgStatusClick();
    void Modified();  // a change while adding or editing: pending and Save enabled
    // A control in the error shade, or back in the window colour.
    void Shade(QWidget* aControl, bool aError);
    bool editing() const { return ldMode == ldADD || ldMode == ldEDIT; }

    long_code_type oldCode{};
    // The linked forms, each answering by its file's message with its tag; the invoice has
    // no on-account form, so its oaForm stays empty.
    QPointer<QWidget> glForm;
    QPointer<QWidget> dcForm;
    QPointer<QWidget> oaForm;
    bool opDone = false;
    bool opCanceled = false;
    bool opDestroyed = false;
    QRect oldSel{-1, -1, 0, 0};  // left column, top row; width/height 1 per cell
    QRect selRect{-1, -1, 0, 0};
    int pKeyNo = 2;

    // Controls.
    QWidget* gridHeader = nullptr;
    TxComboBox* cbNO = nullptr;
    QToolButton* sbNo = nullptr;
    QToolButton* sbDate = nullptr;
    TDemoDate* dtDate = nullptr;
    QGroupBox* gbInvType = nullptr;
    QGroupBox* gbStatus = nullptr;
    QButtonGroup* rgStatus = nullptr;
    TEmiStringGrid* sgLines = nullptr;
    QToolButton* sbProdCode = nullptr;
    QToolButton* sbProdStore = nullptr;
    QToolButton* sbProdName = nullptr;
    QToolButton* sbCalc = nullptr;
    QLineEdit* aeSume = nullptr;
    TxComboBox* cbTax = nullptr;
    QLineEdit* aeTaxAmount = nullptr;
    TLookupEdit* eExtraTax = nullptr;
    QLineEdit* aeAmount = nullptr;
    QLineEdit* eCurrency = nullptr;
    QSpinBox* niDueDays = nullptr;
    QLabel* statusText = nullptr;  // the first status pane
    TLookupListView* LookupInv = nullptr;
    TLookupListView* LookupFromProduct = nullptr;

protected:
    bool event(QEvent* e) override;
    // A linked form still open waits for its answer: the dialog stays.
    bool FormClose() override;
    // Whether a file message answers one of the linked forms.
    bool linkedForm(const TWindowMessage& m) const;

    // The lines in memory emptied (Clear and a closing dialog).
    virtual void freeLines() = 0;
    vx::LineGridButtons lineButtons() const;
    virtual void setSearchButtons(int aCol);
    // What choosing a cell by entering the grid adds to setSearchButtons.
    virtual void cellEntered(int aCol, int aRow);
    // The grid's focus leaving.
    virtual void linesLeft();
    // The grid's choice, edits and buttons wired. aRecheckPrevious: a refused cell goes
    // back to the previous one only where that may still be chosen (the invoice's lines
    // before an appending edit's first may not).
    void wireLineGrid(bool aRecheckPrevious);
    // F5 presses the search button of the chosen column; true when there is one.
    bool pressLineSearch();
    // The grid's focus and keys from the event filter; true when a key was consumed.
    bool lineGridEvent(QEvent* e);
    // The product list's request from the search button Sender on a line's code, store and
    // name cells, pKeyNo set to its key (a short code or store padded to its segment, as the
    // list reads the text segment by segment); its File empty for another sender.
    vx::PickRequest productRequest(QObject* Sender, TVexaBtrieve* aCards, const std::array<QString, 3>& aCells);
    // The document picked in a document list shown, on the list's key.
    void showPickedDocument(int32_t aPosition, TKeyNumber aKey);
    // cbTax's items replaced, its text kept, no change marked.
    void setTaxItems(const QStringList& aItems);
    // The grid and the calculator open to editing or shut; the status box's sheet while
    // browsing is aBrowseStatusSheet.
    void setLinesEditable(bool aEdit, const QString& aBrowseStatusSheet);

    bool showing_ = false;  // SetData fills the controls
    vx::RecordPicker productPicker_{*this, LookupFromProduct, vx::keptList};
};
