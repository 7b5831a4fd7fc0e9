// The shared part of the invoice and purchase dialogs; see DocFormLow.h.
#include "ledger/DocFormLow.h"

#include "shell/Calc.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "shell/FieldColour.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

TDocFormLow::TDocFormLow(QWidget* aOwner, const QString& aName, sb_set_type aUsedBtns)
    : TCustForm(aOwner, aName, aUsedBtns)
{
}

TDocFormLow::~TDocFormLow() = default;

// Ignores the cell and its text and only records that something changed.
void TDocFormLow::GetDataLine(int, int, const QString&) { Modified(); }

// Callable from any handler: outside editing it does nothing, so browsing never leaves changes
// pending through it.
void TDocFormLow::Modified()
{
    if (!editing())
        return;
    ChangesPending = true;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(true);
}

void TDocFormLow::Shade(QWidget* aControl, bool aError)
{
    vx::setFieldColour(aControl, aError ? vx::kErrorColour : QApplication::palette().color(QPalette::Base));
}

void TDocFormLow::rgStatusClick()
{
    if (!showing_)
        Modified();
}

// showing_ is put back to its earlier value, not to false, because Clear may run inside a fill
// that still needs it. With it set, blanking the cells does not reach the edit handler. The null
// tests let Clear run before the grid and status text exist.
void TDocFormLow::Clear()
{
    const bool was = showing_;
    showing_ = true;
    TCustForm::Clear();
    oldCode = {};
    if (sgLines)
        for (int r = 0; r < sgLines->rowCount(); ++r)
            for (int c = 0; c < sgLines->columnCount(); ++c)
                sgLines->setCells(c, r, QString());
    freeLines();
    if (statusText)
        statusText->clear();
    showing_ = was;
}

void TDocFormLow::setTaxItems(const QStringList& aItems)
{
    const bool was = showing_;
    showing_ = true;
    // Clearing the list loses the current text, so it is kept and set again. An editable box takes
    // it back even if the new list lacks it; a fixed one only if an item matches.
    const QString text = cbTax->currentText();
    cbTax->clear();
    cbTax->addItems(aItems);
    cbTax->setCurrentText(text);
    showing_ = was;
}

// ---- the grid ----------------------------------------------------------------------------

vx::LineGridButtons TDocFormLow::lineButtons() const { return {sbProdCode, sbProdStore, sbProdName, sbCalc}; }

void TDocFormLow::setSearchButtons(int aCol) { lineButtons().enableFor(aCol, kPriceCol); }

void TDocFormLow::cellEntered(int aCol, int) { setSearchButtons(aCol); }

// Connects the grid and its buttons. With aRecheckPrevious the cell being left must itself still
// be selectable before the cursor may return to it.
void TDocFormLow::wireLineGrid(bool aRecheckPrevious)
{
    connect(sgLines, &QTableWidget::currentCellChanged, this,
            [this, aRecheckPrevious](int row, int col, int prevRow, int prevCol) {
                // Row or column is -1 when the current cell is taken away, as setLinesEditable
                // does on leaving editing.
                if (row < 0 || col < 0 || showing_)
                    return;
                // Qt has already moved when this signal comes, so a refused cell is undone
                // afterwards: going from row 2, column 1 to a refused column 3 returns to column
                // 1. Outside editing, or with no usable previous cell, no cell stays current. The
                // blocker keeps the move back from entering this handler again.
                if (!sgLinesSelectCell(col, row)) {
                    const QSignalBlocker block(sgLines);
                    if (prevRow >= 0 && prevCol >= 0 && editing() &&
                        (!aRecheckPrevious || sgLinesSelectCell(prevCol, prevRow)))
                        sgLines->setCurrentCell(prevRow, prevCol);
                    else
                        sgLines->setCurrentItem(nullptr);
                    sgLines->clearSelection();
                }
            });
    connect(sgLines, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!showing_ && editing())
            sgLinesSetEditText(item->column(), item->row(), item->text());
    });
    connect(sbProdCode, &QToolButton::clicked, this, [this] { sbProductClick(sbProdCode); });
    connect(sbProdStore, &QToolButton::clicked, this, [this] { sbProductClick(sbProdStore); });
    connect(sbProdName, &QToolButton::clicked, this, [this] { sbProductClick(sbProdName); });
    connect(sbCalc, &QToolButton::clicked, this, [this] { sbCalcClick(sbCalc); });
}

// Runs when the grid gets the focus. Delete is enabled only for that time, and selRect holds the
// cell as x = column, y = row, one by one in size.
void TDocFormLow::sgLinesEnter()
{
    if (!editing())
        return;
    if (QToolButton* del = Button(bbiDELETE))
        del->setEnabled(true);
    const int row = sgLines->currentRow(), col = sgLines->currentColumn();
    selRect = QRect(col, row, 1, 1);
    cellEntered(col, row);
    sgLines->viewport()->update();
}

// Keeps the cell being left in oldSel before selRect is reset to its "no cell" value. The search
// buttons are switched off in every mode, delete only while editing.
void TDocFormLow::sgLinesExit()
{
    oldSel = QRect(sgLines->currentColumn(), sgLines->currentRow(), 1, 1);
    if (editing())
        if (QToolButton* del = Button(bbiDELETE))
            del->setEnabled(false);
    selRect = QRect(-1, -1, 0, 0);
    lineButtons().disable();
}

void TDocFormLow::linesLeft() { sgLinesExit(); }

void TDocFormLow::sgLinesSetEditText(int aCol, int aRow, const QString& aText) { GetDataLine(aCol, aRow, aText); }

// Presses whichever search button the current column has enabled. False means there was none and
// nothing was done.
bool TDocFormLow::pressLineSearch()
{
    QToolButton* search = lineButtons().enabledSearch();
    if (search)
        sbProductClick(search);
    return search != nullptr;
}

bool TDocFormLow::Calculator(double& aValue) { return vx::calculate(this, aValue, calculator); }

// Focus changes are only noted and give false; for a key the result is whatever sgLinesKeyDown
// answers.
bool TDocFormLow::lineGridEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::FocusIn: sgLinesEnter(); break;
    case QEvent::FocusOut: linesLeft(); break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        return sgLinesKeyDown(k->key(), k->modifiers());
    }
    default: break;
    }
    return false;
}

// Browsing also drops the current cell, so no editor stays open over lines that may no longer
// change. The status box takes the caller's style sheet then, and a shaded background in editing.
void TDocFormLow::setLinesEditable(bool aEdit, const QString& aBrowseStatusSheet)
{
    if (aEdit) {
        sgLines->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
        selRect = QRect(-1, -1, 0, 0);
        sbCalc->setVisible(true);
        gbStatus->setStyleSheet(QStringLiteral("QGroupBox { background: palette(alternate-base); }"));
    } else {
        sgLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
        sgLines->setCurrentIndex(QModelIndex());  // leaves the editor
        sgLines->clearFocus();
        sbCalc->setVisible(false);
        gbStatus->setStyleSheet(aBrowseStatusSheet);
    }
}

// ---- the lists ---------------------------------------------------------------------------

bool TDocFormLow::ProductLookupOpen() const { return LookupFromProduct && productPicker_.Open(); }

void TDocFormLow::LookupFromProductDblClick() { productPicker_.DblClick(); }

void TDocFormLow::LookupFromProductCancelClick() { LookupFromProductEnd(); }

void TDocFormLow::LookupFromProductEnd() { productPicker_.End(); }

// Each button picks a key and a start value for it. Two-part keys need the first part at its full
// width: code "AB" becomes AB, twelve zero characters, then the store, and a longer code is cut to
// 14. The store key does the same with 10. Any other sender gets a request with no file set and
// leaves pKeyNo alone.
vx::PickRequest TDocFormLow::productRequest(QObject* Sender, TVexaBtrieve* aCards, const std::array<QString, 3>& aCells)
{
    vx::PickRequest r;
    const auto& [code, store, name] = aCells;
    if (Sender == sbProdCode) {
        pKeyNo = 2;
        r.Start = code.left(14).leftJustified(14, QChar(0)) + store;
    } else if (Sender == sbProdStore) {
        pKeyNo = 3;
        r.Start = store.left(10).leftJustified(10, QChar(0)) + code;
    } else if (Sender == sbProdName) {
        pKeyNo = 4;
        r.Start = name;
    } else {
        return r;
    }
    r.File = aCards;
    r.Key = TKeyNumber(uint8_t(pKeyNo));
    r.Columns.Row = [this](const void*, TLookupItem& aItem) { LookupFromProductSetData(aItem); };
    r.Accept = [this](const void*) { return LookupFromProductCheckData(); };
    r.Cancelled = [this] { sgLines->setFocus(); };
    return r;
}

// Position 0 means nothing was picked. The key is set before the record is shown, and the
// navigation buttons are refreshed only if it could be shown.
void TDocFormLow::showPickedDocument(int32_t aPosition, TKeyNumber aKey)
{
    if (aPosition == 0)
        return;
    ldBtr->SetKeyNumber(aKey);
    if (ShowRecordAt(aPosition))
        SetNavButtons();
}

// ---- the linked forms --------------------------------------------------------------------

bool TDocFormLow::linkedForm(const TWindowMessage& m) const
{
    // The low byte of WParam is the file kind and the low 16 bits of LParam the form's tag. The
    // form's own tag is masked alike, so 0x12345 answers to 0x2345. Kind and tag must both fit,
    // and a form already gone does not answer.
    const auto kind = static_cast<uint8_t>(m.WParam & 0xFF);
    const int tag = int(m.LParam & 0xFFFF);
    auto answers = [tag](const QPointer<QWidget>& aForm) { return aForm && tag == (vx::controlTag(aForm) & 0xFFFF); };
    return (kind == dbGLTH && answers(glForm)) || (kind == dbDCHD && answers(dcForm)) ||
           (kind == dbOAHD && answers(oaForm));
}

bool TDocFormLow::event(QEvent* e)
{
    const int type = int(e->type());
    if (type == WM_DBCANCELED || type == WM_DBCLOSED) {
        // The base handles the message first and its answer is returned unchanged; the flag is
        // only an addition for messages from this dialog's own linked forms.
        const bool handled = TCustForm::event(e);
        if (linkedForm(*static_cast<const TWindowMessage*>(e)))
            (type == WM_DBCANCELED ? opCanceled : opDestroyed) = true;
        return handled;
    }
    return TCustForm::event(e);
}

// Refuses while a linked form is open. The lines are freed only after the base has agreed, so a
// refused close leaves the document whole.
bool TDocFormLow::FormClose()
{
    if (glForm || dcForm || oaForm)
        return false;
    if (!TCustForm::FormClose())
        return false;
    freeLines();
    return true;
}
