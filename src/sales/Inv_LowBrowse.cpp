// The three browsers of the invoice dialog, each in the place of the totals box: product
// cards for the grid's rows, the stored invoices by number, date or buyer, and the notes for
// the note-code edits.
#include "sales/Inv_LowForm.h"

#include "data/DocStatus.h"
#include "data/DrCr_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/GL_Dat.h"
#include "data/Globals.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Msg_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_Dsc.h"
#include "ledger/LedgerRun.h"
#include "ledger/MsgDlg.h"
#include "shell/Comps.h"
#include "shell/DocumentListStart.h"
#include "shell/LookupListView.h"
#include "shell/RecordBrowser.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

// The width is used as it stands for product cards and scaled to the window for invoices.
struct Column {
    const char* Caption;
    int Width;
};

QStringList captionsOf(const std::vector<Column>& aColumns)
{
    QStringList out;
    for (const Column& c : aColumns)
        out << QString::fromUtf8(c.Caption);
    return out;
}

// The column the key sorts by comes first. LookupFromProductSetData builds its rows in the same
// three orders, so a change here must be made there too.
std::vector<Column> productColumns(int aKey)
{
    // One setting byte decides whether the seventh column holds the bar code or the shelf; the row
    // builder tests the same byte, which keeps caption and content together.
    const bool barcodes = vx::byteAt(DefaultProduct, vx::gnrl::ShowBarcodesAt) == 'T';
    const Column acct{"Sąskaita", 80}, code{"Kodas", 110}, store{"Sandėlis", 80}, qty{"Kiekis", 60},
        price{"Kaina", 60}, name{"Pavadinimas", 220}, seventh{barcodes ? "Barkodas" : "Skyrelis", 90};
    switch (aKey) {
    case 3: return {store, code, acct, qty, price, name, seventh};
    case 4: return {name, store, qty, price, acct, code, seventh};
    default: return {code, store, acct, qty, price, name, seventh};
    }
}

// Key 2 leads with the date, key 4 with the buyer, and other keys with the number.
// LookupInvSetData must fill its cells in the same order.
std::vector<Column> invoiceColumns(int aKey)
{
    const Column no{"Serija ir Nr.", 160}, date{"Data", 70}, reg{"Reg.Nr.", 60}, b{"B", 24}, buyer{"Pirkėjas", 90},
        item{"Prekės ar paslaugos pavadinimas", 320};
    switch (aKey) {
    case 2: return {date, reg, b, no, buyer, item};
    case 4: return {buyer, no, date, reg, b, item};
    default: return {no, date, reg, b, buyer, item};
    }
}

// The units a card offers: on hand, less the reserved ones when they count.
int32_t offeredUnits(const product_header_record_type& c)
{
    return int32_t(vx::unitsAvailable(c));
}

// A fixed field that is full has no terminating zero, so the length is bounded by the field's
// size.
QString fixedText(const uint8_t* aBytes, int aLen)
{
    const char* p = reinterpret_cast<const char*>(aBytes);
    return Kbl2String(QByteArray(p, int(strnlen(p, std::size_t(aLen))))).trimmed();
}

}  // namespace

void TInvcFormLow::buildBrowsers()
{
    // The totals box must already be in the layout, since its index is where the lists go. Each
    // list is inserted at that same index and pushes the earlier ones down, so all three end up
    // directly above the totals.
    LookupInv = vx::makeRecordBrowser(gbOuter, "LookupInv");
    LookupFromProduct = vx::makeRecordBrowser(gbOuter, "LookupFromProduct");
    LookupFromMsg = vx::makeRecordBrowser(gbOuter, "LookupFromMsg");
    auto* box = static_cast<QVBoxLayout*>(gbOuter->layout());
    const int at = box->indexOf(gbTotals);
    for (TLookupListView* v : {LookupInv, LookupFromProduct, LookupFromMsg})
        box->insertWidget(at, v, 1);
}

// The lists stand in the place of the totals box; the invoice list takes the whole box.
vx::PickPlace TInvcFormLow::browserPlace(bool aWholeBox) const
{
    vx::PickPlace place{.Box = gbOuter, .InLayout = true, .Covered = {gbTotals}};
    if (aWholeBox)
        place.Covered.insert(place.Covered.end(), {gbHeader, gbLines, gbAdd});
    return place;
}

// The three lists cover the same totals box, so the click handlers open one only when none is
// showing.
bool TInvcFormLow::anyLookupOpen() const { return ProductLookupOpen() || InvoiceLookupOpen() || MessageLookupOpen(); }

// ---- products ----------------------------------------------------------------------------

void TInvcFormLow::sbProductClick(QObject* Sender)
{
    TVexaBtrieve* cards = TLookupForm::Btr(dbPDHD);
    if (!cards || anyLookupOpen() || !editing())
        return;
    // A negative top means no row is selected at the moment; the row remembered last is used, and
    // if there is none either, nothing opens.
    if (selRect.top() < 0)
        selRect = oldSel;
    int row = selRect.top();
    if (row < 0)
        return;
    // productsPicked starts filling from this remembered row, whatever happens to selRect while
    // the list is open.
    oldSel = selRect;
    auto cells = [this](int r) {
        return std::array<QString, 3>{sgLines->Cells(0, r), sgLines->Cells(1, r), sgLines->Cells(2, r)};
    };
    std::array<QString, 3> start = cells(row);
    // On a blank row the search starts from the product in the row above, so the list opens near
    // the last one entered.
    if (start[0].isEmpty() && start[1].isEmpty() && start[2].isEmpty() && row > 0)
        start = cells(row - 1);
    vx::PickRequest r = productRequest(Sender, cards, start);
    if (!r.File)
        return;
    // pKeyNo picks the column order here and again for each row in LookupFromProductSetData, so it
    // has to stay the same while the list is open.
    const std::vector<Column> columns = productColumns(pKeyNo);
    r.Columns.Captions = captionsOf(columns);
    for (const Column& c : columns)
        r.Columns.Widths << c.Width;
    r.PickedMany = [this](const std::vector<int32_t>& aPositions, TKeyNumber aKey) { productsPicked(aPositions, aKey); };
    productPicker_.Start(browserPlace(false), "LookupFromProduct", r);
    // Cards without stock are left out: an empty list must say so, or it looks like no cards.
    if (LookupFromProduct->RecList().empty() && vx::byteAt(DefaultInvoice, vx::gnrl::NullQuantitiesAt) != 'T')
        statusText->setText(EmptyProductListNotice());
}

QString TInvcFormLow::EmptyProductListNotice()
{
    return QStringLiteral("Sąraše rodomos tik prekės, kurių yra sandėlyje. Prekes be likučio rodo nuostata "
                          "Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> Sąskaita -> Nuliniai likučiai.");
}

void TInvcFormLow::LookupFromProductSetData(TLookupItem& aItem)
{
    const auto& c = *static_cast<const product_header_record_type*>(TLookupForm::Btr(dbPDHD)->Data());
    static const std::unique_ptr<data_descr_type> descr = DataDescrOf(dbPDHD);
    QString price;
    // A card without a sale price shows its average stock value per unit instead: stock worth 5000
    // over 10 units gives 500. Zero units would divide by zero, so they show 0.
    if (c.UnitSalePrice > 0)
        price = Float2MoneyStr(SalePriceDecimals, c.UnitSalePrice);
    else
        price = Float2MoneyStr(2, c.OnHandUnits == 0 ? 0.0 : c.OnHand / Fixed2Float(c.Decimal, c.OnHandUnits));
    const QString seventh = vx::byteAt(DefaultProduct, vx::gnrl::ShowBarcodesAt) == 'T'
                                ? c.BarCode.text()
                                : fixedText(c.StandCode, 5) + fixedText(c.SectionCode, 5);
    const QString acct = c.CtrlAcct.text(), code = c.ProdCode.text(), store = c.Store.text(),
                  qty = Fixed2String(c.Decimal, offeredUnits(c)), name = c.Name.text();
    QStringList row;
    switch (pKeyNo) {
    case 3: row = {store, code, acct, qty, price, name, seventh}; break;
    case 4: row = {name, store, qty, price, acct, code, seventh}; break;
    default: row = {code, store, acct, qty, price, name, seventh}; break;
    }
    // The first cell is the item's caption and the rest are its sub-items, so the row must be in
    // its final order before it is split.
    aItem.Caption = row.takeFirst();
    aItem.SubItems = row;
}

// Decides whether a card is listed. On a returned invoice goods come in, so stock does not matter
// and just kits are left out. Otherwise kits depend on their own setting, and other cards need
// available units unless cards without stock are switched on.
bool TInvcFormLow::LookupFromProductCheckData()
{
    const auto& c = *static_cast<const product_header_record_type*>(TLookupForm::Btr(dbPDHD)->Data());
    const bool kit = c.Assembly == 'T';
    // Either the stored status or the one chosen on screen is enough, so the list follows a choice
    // that is not saved yet.
    if (CurInvc().Status == invsRETURNED || rgStatus->checkedId() == InvoiceLetterIndex(InvoiceStatuses, invsRETURNED))
        return !kit;
    if (kit)
        return vx::byteAt(DefaultInvoice, vx::gnrl::KitsAt) != 'N';
    return vx::byteAt(DefaultInvoice, vx::gnrl::NullQuantitiesAt) == 'T' || offeredUnits(c) > 0;
}

// Each card picked fills a line from the row the list was opened on down.
void TInvcFormLow::productsPicked(const std::vector<int32_t>& aPositions, TKeyNumber aKey)
{
    TVexaBtrieve* cards = TLookupForm::Btr(dbPDHD);
    int filled = 0;
    // Filling begins on the row the list was opened on. Opened on row 3 with three cards picked,
    // rows 3, 4 and 5 are filled and the cursor ends on row 6. A card that cannot be read does not
    // move the row on, so it leaves no gap.
    selRect = oldSel;
    const QRect start = oldSel;
    for (int32_t position : aPositions) {
        if (!vx::readPicked(*cards, position, aKey))
            continue;  // a card another user removed meanwhile
        // oldSel is set to the row to fill before the line is written, and both rectangles then
        // move down together.
        oldSel = selRect;
        LookupFromProductSetLine();
        ChangesPending = true;
        ++filled;
        selRect.translate(0, 1);
        oldSel.translate(0, 1);
    }
    sgLines->setFocus();
    // From the row the list was opened on, Down to the row after the last line filled.
    if (start.top() >= 0) {
        // The cursor goes back to the first filled row and walks down by real key events, so the
        // grid's own key handling runs for every row passed.
        sgLines->setCurrentCell(start.top(), std::max(0, start.left()));
        for (int i = 0; i < filled; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(sgLines, &down);
        }
    }
    if (ChangesPending)
        Modified();
}

// ---- invoices ----------------------------------------------------------------------------

bool TInvcFormLow::InvoiceLookupOpen() const { return LookupInv && invoicePicker_.Open(); }

void TInvcFormLow::sbLookupClick(QObject* Sender)
{
    if (!TLookupForm::Btr(dbINVC) || anyLookupOpen())
        return;
    // The control that was clicked decides the sort key and the starting text: the number gives
    // key 1, the date key 2, the buyer key 4. A sender that fits none of them opens nothing.
    const vx::DocumentListStart start = vx::documentListStart(Sender, sbNo, cbNO, sbDate, dtDate, elPayeeCode);
    switch (start.From) {
    case vx::DocumentListFrom::Number: sKeyNo = 1; break;
    case vx::DocumentListFrom::Date: sKeyNo = 2; break;
    case vx::DocumentListFrom::Party: sKeyNo = 4; break;
    case vx::DocumentListFrom::None: return;
    }
    LookupStart(TKeyNumber(uint8_t(sKeyNo)), start.Key);
}

void TInvcFormLow::LookupStart(TKeyNumber aKeyNum, const QString& aKey)
{
    TVexaBtrieve* invoices = TLookupForm::Btr(dbINVC);
    if (!invoices || InvoiceLookupOpen())
        return;
    // Kept for LookupInvSetData, which arranges each row by it.
    sKeyNo = aKeyNum.number();
    const std::vector<Column> columns = invoiceColumns(sKeyNo);
    vx::PickRequest r;
    r.File = invoices;
    r.Key = aKeyNum;
    r.Start = aKey;
    r.Columns = {captionsOf(columns), {}, [this](const void*, TLookupItem& aItem) { LookupInvSetData(aItem); }};
    // Widths are given for a window 784 wide and scaled to the present one: at 1568 the number
    // column grows from 160 to 320.
    for (const Column& c : columns)
        r.Columns.Widths << contentsRect().width() * c.Width / 784;
    r.PickedAt = [this](int32_t aPosition, TKeyNumber aKey) { showPickedDocument(aPosition, aKey); };
    // Scrolling the list moves the invoice file away from the invoice on screen, so a cancel reads
    // that one again. With ldDataRef 0 there is none to go back to.
    r.Cancelled = [this] {
        if (ldDataRef != 0)
            RereadPosition();
    };
    invoicePicker_.Start(browserPlace(true), "LookupInv", r);
}

void TInvcFormLow::LookupInvSetData(TLookupItem& aItem)
{
    // Copied by value, so the row is built from one header whatever the lookups below do to file
    // buffers.
    const invoice_header_record_type h = *static_cast<const invoice_header_record_type*>(TLookupForm::Btr(dbINVC)->Data());
    QString name;
    // The callback stops after one line, so the list shows the name of the invoice's first item.
    vx::forEachInvoiceLine(*TLookupForm::Btr(dbINLN), h.InvCode, [&name](const invoice_detail_record_type& l) {
        name = l.Item.Name.text();
        return false;
    });
    // The invoice's own journal number comes first. Without one, the number is taken from the
    // linked debt line, provided the journal still holds an entry under it; otherwise 0 is shown.
    int32_t reg = h.TransNo;
    if (reg == 0 && h.LinkedCredit.HdRecNo != 0 && h.LinkedCredit.LnRecNo != 0) {
        TVexaBtrieve& debtLines = *TLookupForm::Btr(dbDCLN);
        const int32_t no = h.LinkedCredit.LnRecNo;
        if (vx::findEqual(debtLines, keys::DCLN::No, &no, sizeof no)) {
            const int32_t transNo = vx::rec<drcr_line_record_type>(debtLines).TransNo;
            if (transNo != 0 && vx::findEqual(*TLookupForm::Btr(dbGLTH), keys::GLTH::HeaderNo, &transNo, sizeof transNo))
                reg = transNo;
        }
    }
    const QString no = h.InvCode.text(), date = IntDate2Str(h.Date), regText = QString::number(reg),
                  b = QString(QChar::fromLatin1(h.Status)).trimmed(), buyer = h.Payee.Code.text();
    QStringList row;
    switch (sKeyNo) {
    case 2: row = {date, regText, b, no, buyer, name}; break;
    case 4: row = {buyer, no, date, regText, b, name}; break;
    default: row = {no, date, regText, b, buyer, name}; break;
    }
    aItem.Caption = row.takeFirst();
    aItem.SubItems = row;
}

void TInvcFormLow::LookupInvDblClick() { invoicePicker_.DblClick(); }

void TInvcFormLow::LookupEnd() { invoicePicker_.End(); }

// ---- notes -------------------------------------------------------------------------------

bool TInvcFormLow::MessageLookupOpen() const { return LookupFromMsg && notePicker_.Open(); }

void TInvcFormLow::sbMessageClick(QObject* Sender)
{
    auto* edit = qobject_cast<QLineEdit*>(Sender);
    TVexaBtrieve* notes = TLookupForm::Btr(dbMSG);
    if (!edit || !notes || anyLookupOpen())
        return;
    if (notes->RecordCount() == 0) {
        // An empty list offers nothing: the notes window opens on a new note instead.
        ShowNote(QStringLiteral("Užrašų dar nėra: įveskite naują lange „Užrašai“ ir vėl spauskite šį mygtuką."));
        vx::openNotesForNewNote(parentWidget());
        return;
    }
    // Both callbacks below work on this remembered edit, because the picker has no link to the
    // field that opened it.
    msgEdit_ = edit;
    msgModified_ = false;
    edit->setFocus();
    vx::PickRequest r;
    r.File = notes;
    r.Key = keys::MSG::Code;
    r.Start = edit->text();
    r.Columns = {{QStringLiteral("Kodas"), QStringLiteral("Rodyti"), QStringLiteral("Tekstas")},
                 {90, 110, 400},
                 [this](const void*, TLookupItem& aItem) { LookupFromMsgData(aItem); }};
    // The note is read again by position when picked, and one that can no longer be read changes
    // nothing.
    r.PickedAt = [this, notes](int32_t aPosition, TKeyNumber aKey) {
        if (!msgEdit_ || !vx::readPicked(*notes, aPosition, aKey))
            return;
        msgEdit_->setText(static_cast<const message_record_type*>(notes->Data())->Code.text());
        msgEdit_->setModified(true);
        msgModified_ = true;
        ChangesPending = editing();
    };
    // Modified() waits until the list has closed and runs only after a pick. The focus returns to
    // the note field in either case.
    r.Closed = [this] {
        if (msgModified_)
            Modified();
        if (msgEdit_)
            msgEdit_->setFocus();
    };
    notePicker_.Start(browserPlace(false), "LookupFromMsg", r);
}

void TInvcFormLow::LookupFromMsgData(TLookupItem& aItem)
{
    // Only the first description line fits the row; the note's other lines are not shown.
    const auto& m = *static_cast<const message_record_type*>(TLookupForm::Btr(dbMSG)->Data());
    aItem.Caption = m.Code.text();
    aItem.SubItems = {vx::warningName(m.Warning), m.Description[0].text()};
}

void TInvcFormLow::LookupFromMsgDblClick() { notePicker_.DblClick(); }

void TInvcFormLow::LookupFromMsgEnd() { notePicker_.End(); }
