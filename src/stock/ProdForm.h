#pragma once
// TProdForm: the record-dialog base of every dialog that asks for product cards (the stock
// reports, the card's line editor, the invoice registers, the stock tools). A product edit
// of a descendant (TLookupEdit whose Tag is the card field it holds: 1 control account,
// 2 product code, 3 store, 4 name) opens one browser over the card file with its right
// button: on the key of that field, from the edit's text, with the field's column first. The
// pick writes that field of the chosen card into the edit. While the browser is open it
// covers the form's group box and owns the navigation panel. A descendant writes no lookup
// code: it binds its edits. UI thread only.
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

class QLineEdit;
class TVexaBtrieve;
class TLookupEdit;
class TLookupListView;
struct TLookupItem;

namespace vx {

// The browser's columns for an edit's Tag, left to right ("Sąskaita", "Kodas", "Sandėlis",
// "Pavadinimas" in the key's order), with their widths; empty for another Tag.
QStringList productLookupCaptions(int aTag);
QList<int> productLookupWidths(int aTag);
// A card's row of that browser: its fields in the columns' order.
void productLookupRow(TVexaBtrieve& aCards, const void* aCard, int aTag, TLookupItem& aItem);

}  // namespace vx

class TProdForm : public TLookupForm {
    Q_OBJECT
public:
    TProdForm(QWidget* aOwner, const QString& name, sb_set_type aUsedBtns);
    ~TProdForm() override;

    // A product edit of the descendant: its right button (the search image) runs
    // sbProductClick. Give it its Tag first.
    void BindProductEdit(TLookupEdit* aEdit);
    // Product edits of Tag aTag whose browser stands in the place of aPage, the dialog's
    // inputs: the page is hidden while the browser is open and shown again after it. Call
    // once, for all such edits.
    void BindProductEditsOverPage(std::initializer_list<TLookupEdit*> aEdits, int aTag, QWidget* aPage);
    // Opens the browser for a TLookupEdit of Tag 1 to 4; anything else does nothing.
    void sbProductClick(QObject* Sender);
    // Closes the browser and gives the navigation panel and the size back.
    void LookupFromProductEnd();
    void LookupFromProductCancelClick();
    // Takes the chosen card (the selected row, else the top one) into the edit; a card that
    // cannot be read back empties it. The browser is closed whatever happens.
    void LookupFromProductDblClick();
    bool ProductLookupOpen() const;

    TLookupListView* LookupFromProduct = nullptr;  // made with the form, shown only while browsing
    QPointer<QLineEdit> Active;                    // the edit that opened the browser
    QString tmpStr;                                // the search text, then the text written back
    int pKeyNo = 0;                                // the browse's card key, 1..4
    int pNo = 0;                                   // the card field written back, as pKeyNo

protected:
    // The cards the browser offers; every card when not set.
    std::function<bool(const void* aCard)> ProductAccept;
    // A step run each time the browser went, picked or not.
    void AfterProductList(std::function<void()> aStep);
    // The pick, once the browser went: the card at aPosition (0 when no row was chosen) on
    // aKey gives the edit its field.
    virtual void ProductPicked(int32_t aPosition, TKeyNumber aKey);

private:
    std::vector<std::function<void()>> afterProductList_;
    vx::RecordPicker productPicker_{*this, LookupFromProduct, vx::keptList};
};
