// The two lists of the purchase dialog: product cards for a grid line, and the stored
// purchases by number, date or supplier.
#include "purchases/Prch_Low.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Prod_Dat.h"
#include "data/lBtrErr.h"
#include "shell/Comps.h"
#include "shell/DocumentListStart.h"
#include "shell/LookupListView.h"
#include "shell/RecordBrowser.h"
#include "shell/mmDropDownPanel.h"

#include <QHeaderView>
#include <QLayout>
#include <QToolButton>
#include <cstring>

namespace {

// Units is a share of the base that widthsOf is given, not a pixel count.
struct Column {
    QString Caption;
    int Units;
};

// Multiplies before dividing, so the integer division loses less than a pixel per column. With a
// width of 1146 and a base of 573, a column of 108 units gets 216 pixels.
QList<int> widthsOf(const std::vector<Column>& aColumns, int aWidth, int aBase)
{
    QList<int> out;
    for (const Column& c : aColumns)
        out << aWidth * c.Units / aBase;
    return out;
}

QStringList captionsOf(const std::vector<Column>& aColumns)
{
    QStringList out;
    for (const Column& c : aColumns)
        out << c.Caption;
    return out;
}

// The field that leads the chosen key comes first. Every order must hold the same six columns:
// LookupFromProductSetData fills a fixed array of six texts, and the units add up to the 573 that
// sbProductClick passes as the base.
std::vector<Column> productColumns(int aKey)
{
    const Column acct{QStringLiteral("Sąskaita"), 65}, code{QStringLiteral("Kodas"), 108},
        store{QStringLiteral("Sandėlis"), 80}, qty{QStringLiteral("Kiekis"), 60}, price{QStringLiteral("Kaina"), 60},
        name{QStringLiteral("Pavadinimas"), 200};
    switch (aKey) {
    case 3: return {store, code, acct, qty, price, name};
    case 4: return {name, store, qty, price, acct, code};
    default: return {code, store, acct, qty, price, name};
    }
}

// LookupInvSetData lists its texts in these same orders, in a switch of its own, so a change here
// must be made there too. The units add up to 804 of the base 854 used by LookupStart, which
// leaves some of the width free.
std::vector<Column> purchaseColumns(int aKey)
{
    const Column no{QStringLiteral("Serija ir Nr."), 130}, date{QStringLiteral("Data"), 80},
        reg{QStringLiteral("Reg.Nr."), 70}, b{QStringLiteral("B"), 24}, from{QStringLiteral("Tiekėjas"), 100},
        item{QStringLiteral("Prekės ar paslaugos pavadinimas"), 400};
    switch (aKey) {
    case 3: return {date, reg, b, no, from, item};
    case 5: return {from, no, date, reg, b, item};
    default: return {no, date, reg, b, from, item};
    }
}

}  // namespace

void TPrchFormLow::buildBrowsers()
{
    LookupInv = vx::makeRecordBrowser(this, "LookupInv");
    LookupFromProduct = vx::makeRecordBrowser(this, "LookupFromProductCard");
}

// The list joins the box's layout only when its parent changes, so a repeated call does not add it
// twice. The stretch is set on each call and applies only to a box layout, where it lets the list
// take the spare room.
static void placeInBox(QWidget* gb, TLookupListView* aView)
{
    if (gb && aView->parentWidget() != gb) {
        aView->setParent(gb);
        if (QLayout* layout = gb->layout())
            layout->addWidget(aView);
    }
    if (gb && gb->layout())
        if (auto* box = qobject_cast<QBoxLayout*>(gb->layout()))
            box->setStretchFactor(aView, 1);
}

// The list takes the outer box: the header and grid give way, the totals too for purchases.
vx::PickPlace TPrchFormLow::browserPlace(bool aTotalsToo)
{
    vx::PickPlace place{.Box = gb ? gb : this, .InLayout = true, .Covered = {gbHeader, gbGrid}};
    if (aTotalsToo)
        place.Covered.push_back(gbTotals);
    place.Lay = [this](TLookupListView* aList) { placeInBox(gb, aList); };
    return place;
}

// ---- products --------------------------------------------------------------------------------

void TPrchFormLow::sbProductClick(QObject* Sender)
{
    TVexaBtrieve* cards = Btr(dbPDHD);
    const int row = selRect.top();
    if (!cards || ProductLookupOpen() || PurchaseLookupOpen() || row < 0 || !editing())
        return;
    // productPicked returns to this cell, and LookupFromProductSetLine takes the row to fill from
    // it, because the selection may move while the list is open.
    oldSel = selRect;
    vx::PickRequest r =
        productRequest(Sender, cards, {sgLines->Cells(0, row), sgLines->Cells(1, row), sgLines->Cells(2, row)});
    if (!r.File)
        return;
    const std::vector<Column> columns = productColumns(pKeyNo);
    r.Columns.Captions = captionsOf(columns);
    // 573 is the sum of the units in productColumns, so the six columns share the box's width less
    // 4 pixels.
    r.Columns.Widths = widthsOf(columns, (gb ? gb->width() : width()) - 4, 573);
    r.PickedAt = [this](int32_t aPosition, TKeyNumber aKey) { productPicked(aPosition, aKey); };
    productPicker_.Start(browserPlace(false), "LookupFromProductCard", r);
    // The size limit is lifted only when the list did open.
    if (ProductLookupOpen())
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

namespace vx {

// The card's value on hand is the sum of units x unit cost, in cents like the costs.
double productAverageCost(const product_header_record_type& aCard)
{
    // Zero units give 0 instead of a division by zero. A card with 2 decimals, 250 units and a
    // value of 1000 cents has 2.50 pieces on hand and an average cost of 400 cents.
    return aCard.OnHandUnits == 0 ? 0.0 : aCard.OnHand / Fixed2Float(aCard.Decimal, aCard.OnHandUnits);
}

}  // namespace vx

void TPrchFormLow::LookupFromProductSetData(TLookupItem& aItem)
{
    const auto& c = *static_cast<const product_header_record_type*>(Btr(dbPDHD)->Data());
    const auto units = int32_t(vx::unitsAvailable(c));
    // The price shown is the sale price when the card has one above zero, else the average cost,
    // which is 0 for a card with nothing on hand.
    QString price;
    if (c.UnitSalePrice > 0)
        price = Float2MoneyStr(2, c.UnitSalePrice);
    else
        price = Float2MoneyStr(2, vx::productAverageCost(c));
    QString texts[6];
    // The texts are matched by caption, so they follow whatever order productColumns gives for the
    // current key. A caption that none of the tests names gets the price, so a new column needs a
    // branch of its own.
    const std::vector<Column> columns = productColumns(pKeyNo);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QString& caption = columns[i].Caption;
        if (caption == QStringLiteral("Sąskaita"))
            texts[i] = c.CtrlAcct.text();
        else if (caption == QStringLiteral("Kodas"))
            texts[i] = c.ProdCode.text();
        else if (caption == QStringLiteral("Sandėlis"))
            texts[i] = c.Store.text();
        else if (caption == QStringLiteral("Pavadinimas"))
            texts[i] = c.Name.text();
        else if (caption == QStringLiteral("Kiekis"))
            texts[i] = Fixed2String(c.Decimal, units);
        else
            texts[i] = price;
    }
    aItem.Caption = texts[0];
    for (int i = 1; i < 6; ++i)
        aItem.SubItems << texts[i];
}

bool TPrchFormLow::LookupFromProductCheckData()
{
    return static_cast<const product_header_record_type*>(Btr(dbPDHD)->Data())->Assembly != 'T';
}

// One line only: a purchase line is one card, the list's marks are not taken.
void TPrchFormLow::productPicked(int32_t aPosition, TKeyNumber aKey)
{
    // The card has to be read into the file's buffer first, since LookupFromProductSetLine takes
    // it from there. When the read fails the line stays as it was, but focus and selection are
    // still restored below.
    if (vx::readPicked(*Btr(dbPDHD), aPosition, aKey)) {
        LookupFromProductSetLine();
        ChangesPending = true;
    }
    sgLines->setFocus();
    selRect = oldSel;
    const int row = oldSel.top(), col = oldSel.left();
    if (row >= 0 && col >= 0) {
        // One row down and back by Shift+Tab: from the code this is the price of the row filled.
        const int down = std::min(row + 1, sgLines->rowCount() - 1);
        // On the last row the cursor stays on that row, as there is none below. If the key handler
        // does not take the Shift+Tab, the move is made here by hand: one column left, with column
        // 6 skipped, so 7 leads to 5, and column 0 stays 0.
        sgLines->setCurrentCell(down, col);
        if (!sgLinesKeyDown(Qt::Key_Backtab, Qt::ShiftModifier)) {
            int c = col - 1;
            if (c == 6)
                c = 5;
            sgLines->setCurrentCell(down, std::max(0, c));
        }
    }
    if (ChangesPending)
        Modified();
}

// ---- purchases -------------------------------------------------------------------------------

bool TPrchFormLow::PurchaseLookupOpen() const { return LookupInv && purchasePicker_.Open(); }

void TPrchFormLow::sbLookupClick(QObject* Sender)
{
    TVexaBtrieve* purchases = Btr(dbPCHD);
    if (!purchases || PurchaseLookupOpen() || ProductLookupOpen())
        return;
    const vx::DocumentListStart start = vx::documentListStart(Sender, sbNo, cbNO, sbDate, dtDate, elFromCode);
    // The control that was clicked decides the key. pcKeyNo must be set before LookupStart,
    // because LookupInvSetData reads it to order the texts of each row.
    switch (start.From) {
    case vx::DocumentListFrom::Number: pcKeyNo = 1; break;
    case vx::DocumentListFrom::Date: pcKeyNo = 3; break;
    case vx::DocumentListFrom::Party: pcKeyNo = 5; break;
    case vx::DocumentListFrom::None: return;
    }
    LookupStart(TKeyNumber(uint8_t(pcKeyNo)), start.Key);
}

// aKeyNum picks the captions and pcKeyNo the texts of the rows, so both must name the same key or
// the columns show the wrong fields.
void TPrchFormLow::LookupStart(TKeyNumber aKeyNum, const QString& aKey)
{
    TVexaBtrieve* purchases = Btr(dbPCHD);
    if (!purchases || PurchaseLookupOpen())
        return;
    // One object gives the register numbers for all rows while the list is open; afterPurchaseList
    // drops it on a pick and on a cancel.
    regNos = std::make_unique<vx::PurchaseRegNos>(*Btr(dbDCHD), *Btr(dbDCLN));
    const std::vector<Column> columns = purchaseColumns(aKeyNum.number());
    vx::PickRequest r;
    r.File = purchases;
    r.Key = aKeyNum;
    r.Start = aKey;
    r.Columns = {captionsOf(columns), widthsOf(columns, contentsRect().width(), 854),
                 [this](const void*, TLookupItem& aItem) { LookupInvSetData(aItem); }};
    // The list is wound up before the picked purchase is shown. In the other order, RereadPosition
    // would run after the new document is already in the dialog.
    r.PickedAt = [this](int32_t aPosition, TKeyNumber aKey) {
        afterPurchaseList();
        showPickedDocument(aPosition, aKey);
    };
    r.Cancelled = [this] { afterPurchaseList(); };
    purchasePicker_.Start(browserPlace(true), "LookupInv", r);
    if (PurchaseLookupOpen())
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// The list walks the same purchase file that the dialog uses, so the position of the dialog's own
// record has to be restored. With ldDataRef 0 there is no stored record to go back to.
void TPrchFormLow::afterPurchaseList()
{
    regNos.reset();
    if (ldDataRef != 0)
        RereadPosition();
}

void TPrchFormLow::LookupInvSetData(TLookupItem& aItem)
{
    TVexaBtrieve* purchases = Btr(dbPCHD);
    // A copy, so the row does not depend on the file's buffer while the lines and the register
    // number are looked up.
    const purchase_header_record_type h = *static_cast<const purchase_header_record_type*>(purchases->Data());
    QString item;
    TVexaBtrieve& lines = *Btr(dbPCLN);
    TKeyBuff key{};
    std::memcpy(key, h.PrchCode.Chars, sizeof h.PrchCode.Chars);
    purchase_detail_record_type line{};
    int32_t ref = 0;
    // The rest of the key is zero, so the search lands on the purchase's first line. It may also
    // land on a line of the next purchase, hence the comparison of the codes; a purchase without
    // lines shows an empty name.
    lines.SearchRecord(keys::PCLN::PrchCodeLineNo, key, ref, &line);
    if (lines.IsamOK && std::memcmp(line.PrchCode.Chars, h.PrchCode.Chars, sizeof h.PrchCode.Chars) == 0)
        item = line.ItemName.text();
    const QString no = h.PrchCode.text(), date = IntDate2Str(h.Date),
                  reg = QString::number(regNos ? regNos->of(h) : vx::purchaseRegNo(h, *Btr(dbDCHD), *Btr(dbDCLN))),
                  b = h.Status == 'N' ? QStringLiteral("R") : QString(QChar::fromLatin1(h.Status)).trimmed(),
                  from = h.From.Code.text();
    QStringList row;
    // An unknown key leaves the item untouched: takeFirst below needs a row that is not empty.
    switch (pcKeyNo) {
    case 1: row = {no, date, reg, b, from, item}; break;
    case 3: row = {date, reg, b, no, from, item}; break;
    case 5: row = {from, no, date, reg, b, item}; break;
    default: return;
    }
    aItem.Caption = row.takeFirst();
    aItem.SubItems = row;
}

void TPrchFormLow::LookupInvDblClick() { purchasePicker_.DblClick(); }

void TPrchFormLow::LookupInvCancelClick() { LookupEnd(); }

void TPrchFormLow::LookupEnd() { purchasePicker_.End(); }
