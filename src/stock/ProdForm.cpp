/*
 * Fills a dialog's edits from one shared browser over the product card file. An edit's button
 * leads to sbProductClick, which notes the edit, its text and its tag in the form's fields and
 * starts productPicker_ with the key, columns and row builder of that tag. The pick comes back
 * through ProductPicked, which reads the card at the chosen position and writes one of its fields
 * into the noted edit. Those fields carry the state from click to pick, so they must not change
 * while the browser is open.
 */
#include "stock/ProdForm.h"

#include "data/Data_Utl.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/RecordBrowser.h"

#include <QAction>
#include <QLayout>
#include <array>

namespace {

// The card's first four fields, as the browser's columns name them.
enum Column { colAcct, colCode, colStore, colName };

// The enum value indexes the captions, the widths and the row's texts alike, which keeps the
// columns in step. Tag 2 gives 1, 2, 0, 3: widths 132, 90, 80, 260. Tag 4 falls to default, and so
// would a tag out of range, so validTag has to be asked first.
std::array<Column, 4> columnsOf(int aTag)
{
    switch (aTag) {
    case 1: return {colAcct, colCode, colStore, colName};
    case 2: return {colCode, colStore, colAcct, colName};
    case 3: return {colStore, colCode, colAcct, colName};
    default: return {colName, colAcct, colStore, colCode};
    }
}

bool validTag(int aTag) { return aTag >= 1 && aTag <= 4; }

}  // namespace

namespace vx {

QStringList productLookupCaptions(int aTag)
{
    if (!validTag(aTag))
        return {};
    static const QString captions[] = {QStringLiteral("Sąskaita"), QStringLiteral("Kodas"),
                                       QStringLiteral("Sandėlis"), QStringLiteral("Pavadinimas")};
    QStringList out;
    for (Column c : columnsOf(aTag))
        out << captions[c];
    return out;
}

QList<int> productLookupWidths(int aTag)
{
    if (!validTag(aTag))
        return {};
    static const int widths[] = {80, 132, 90, 260};
    QList<int> out;
    for (Column c : columnsOf(aTag))
        out << widths[c];
    return out;
}

void productLookupRow(TVexaBtrieve& aCards, const void* aCard, int aTag, TLookupItem& aItem)
{
    // Card items count from 1 and the enum from 0, hence item - 1.
    QString texts[4];
    for (uint8_t item = 1; item <= 4; ++item)
        Data2String(aCards, aCard, item, texts[item - 1]);
    const std::array<Column, 4> order = columnsOf(aTag);
    aItem.Caption = texts[order[0]];
    for (std::size_t i = 1; i < order.size(); ++i)
        aItem.SubItems << texts[order[i]];
}

}  // namespace vx

TProdForm::TProdForm(QWidget* aOwner, const QString& name, sb_set_type aUsedBtns)
    : TLookupForm(aOwner, name, aUsedBtns)
{
    OpenBtrs(db_set_type{dbPDHD});
    Active = nullptr;
    // The group box does not exist yet: the browser moves into it when it opens.
    LookupFromProduct = vx::makeRecordBrowser(this, "LookupFromProduct");
}

TProdForm::~TProdForm()
{
    // Deleted here while productPicker_, a member, still exists; the widget also leaves its
    // parent's child list, so Qt does not delete it again.
    delete LookupFromProduct;
    LookupFromProduct = nullptr;
}

void TProdForm::BindProductEdit(TLookupEdit* aEdit)
{
    aEdit->fBtr = Btr(dbPDHD);
    aEdit->LeftButton()->setVisible(false);
    aEdit->RightButton()->setProperty("ImageIndex", 0);
    connect(aEdit->RightButton(), &QAction::triggered, this, [this, aEdit] { sbProductClick(aEdit); });
}

void TProdForm::BindProductEditsOverPage(std::initializer_list<TLookupEdit*> aEdits, int aTag, QWidget* aPage)
{
    for (TLookupEdit* e : aEdits) {
        vx::setControlTag(e, aTag);
        BindProductEdit(e);
        // Connected after BindProductEdit, and Qt calls slots in the order of connection, so
        // sbProductClick has already run here. The test keeps the page visible when that click was
        // refused and no browser opened.
        connect(e->RightButton(), &QAction::triggered, aPage, [this, aPage] {
            if (ProductLookupOpen())
                aPage->hide();
        });
    }
    AfterProductList([aPage] { aPage->show(); });
}

void TProdForm::AfterProductList(std::function<void()> aStep) { afterProductList_.push_back(std::move(aStep)); }

bool TProdForm::ProductLookupOpen() const { return LookupFromProduct && productPicker_.Open(); }

void TProdForm::sbProductClick(QObject* Sender)
{
    // The checks come before any field is set: a click during a browse would otherwise redirect
    // Active and pNo under the pending pick.
    auto* edit = qobject_cast<TLookupEdit*>(Sender);
    TVexaBtrieve* cards = Btr(dbPDHD);
    if (!edit || !cards || ProductLookupOpen() || !validTag(vx::controlTag(edit)))
        return;
    Active = edit;
    tmpStr = edit->text();
    pKeyNo = pNo = vx::controlTag(edit);
    if (gb && LookupFromProduct->parentWidget() != gb) {
        LookupFromProduct->setParent(gb);
        if (QLayout* layout = gb->layout())
            layout->addWidget(LookupFromProduct);
    }
    vx::PickRequest r;
    r.File = cards;
    r.Key = TKeyNumber(uint8_t(pKeyNo));
    r.Start = tmpStr;
    // The row builder reads pKeyNo at each call, not a copy taken now.
    r.Columns = {vx::productLookupCaptions(pKeyNo), vx::productLookupWidths(pKeyNo),
                 [this, cards](const void* aRecord, TLookupItem& aItem) {
                     vx::productLookupRow(*cards, aRecord, pKeyNo, aItem);
                 }};
    if (ProductAccept)
        r.Accept = ProductAccept;
    r.PickedAt = [this](int32_t aPosition, TKeyNumber aKey) { ProductPicked(aPosition, aKey); };
    r.Closed = [this] {
        for (const std::function<void()>& step : afterProductList_)
            step();
    };
    // The browser stays in the box's layout from the first open on.
    productPicker_.Start(vx::PickPlace{.Box = this, .InLayout = true}, "LookupFromProduct", r);
    setMinimumSize(NavPanel ? NavPanel->width() + 16 : 16, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TProdForm::LookupFromProductDblClick() { productPicker_.DblClick(); }

void TProdForm::ProductPicked(int32_t position, TKeyNumber aKey)
{
    TVexaBtrieve* cards = Btr(dbPDHD);
    if (position == 0)
        return;  // no row: the edit stays as it was
    // Cleared before the read, so a failed read writes an empty text instead of the search text.
    tmpStr.clear();
    if (vx::readPicked(*cards, position, aKey))
        Data2String(*cards, cards->Data(), uint8_t(pNo), tmpStr);
    if (Active) {
        Active->setText(tmpStr);
        // setText resets Qt's modified flag, so it is set again afterwards. In ldLOOKUP mode a
        // pick does not count as a change.
        if (ldMode != ldLOOKUP) {
            Active->setModified(true);
            ChangesPending = true;
        }
    }
}

void TProdForm::LookupFromProductCancelClick() { LookupFromProductEnd(); }

void TProdForm::LookupFromProductEnd() { productPicker_.End(); }
