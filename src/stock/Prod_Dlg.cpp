/*
 * Runs the product card dialog: header fields, the card's lines and its totals, filled from the
 * current dbPDHD record. SetData copies the record into the controls, loadLines reads the lines
 * into lnList, and ShowCardLines makes one row per item in the same order, so a row number is also
 * an index into lnList. ldMode separates browsing (ldLOOKUP) from editing; together with iSel and
 * the kit and no-movement choices it decides which buttons work. While settingControls_ is on,
 * markChanged ignores changes made by code. Searches and account picks answer later, so pKeyNo and
 * Active hold what they were started for.
 */
#include "stock/Prod_Dlg.h"

#include "data/Acct_Dat.h"
#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/TaxMode.h"
#include "data/Utils.h"
#include "data/DocumentVatCodes.h"
#include "data/Vexa_Dat.h"
#include "data/lBtrErr.h"
#include "debts/CardBoxes.h"
#include "ledger/AccountPick.h"
#include "ledger/Accounts.h"
#include "ledger/CountryList.h"
#include "shell/ButtonImages.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/RecordBrowser.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/NumInput.h"
#include "stock/CustomsUnits.h"
#include "stock/ProdCardRows.h"
#include "stock/Prod_Copy.h"
#include "stock/Prod_Det.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

using namespace vx::pdhd_item;

constexpr int kLayerRole = Qt::UserRole + 1;  // the row is a computed layer
constexpr int kTransRole = Qt::UserRole + 2;  // the row's line has a journal entry
constexpr int kBrowserBase = 824;             // client width the header browser's widths are for

void setShade(QWidget* w, const QColor& c)
{
    // Works on a copy of the widget's own palette and changes Base alone, the colour edit fields
    // paint behind their text, so the other colours stay.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

// Rows in the list's fixed-pitch font; layers grey, a journal mark on linked lines.
class CardRowDelegate : public QStyledItemDelegate {
public:
    CardRowDelegate(TProductForm* aForm, QObject* aParent) : QStyledItemDelegate(aParent), form_(aForm) {}

    // Draws the whole row itself and does not call the base class. Selection is tested before the
    // layer flag, so a selected row has the highlight colours whatever its kind.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const bool layer = index.data(kLayerRole).toBool();
        p->save();
        QColor back = Qt::white, fore = Qt::black;
        if (selected) {
            back = option.palette.color(QPalette::Highlight);
            fore = option.palette.color(QPalette::HighlightedText);
        } else if (layer) {
            back = option.palette.color(QPalette::Midlight);
            fore = QColor(0x80, 0x80, 0x80);
        }
        p->fillRect(option.rect, back);
        p->setPen(fore);
        p->setFont(option.font);
        p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
        // The mark is drawn after the text, over it, 30 pixels in from the row's left edge.
        // imTrans stays null when the image list is too short, and linked lines then simply show
        // no mark.
        if (index.data(kTransRole).toBool() && !form_->imTrans.isNull())
            p->drawPixmap(option.rect.left() + 30, option.rect.top() + 1, form_->imTrans);
        p->restore();
    }

private:
    // Not owned. The form is read at paint time, so imTrans may be loaded in CreateForm, long
    // after buildControls made this delegate.
    TProductForm* form_;
};

// Makes a titled box of radio buttons whose ids are their positions in aItems. The rest of the
// dialog relies on those ids: kitCard and nonInventory test for id 1, the second button. The group
// is a child of the box and is deleted with it.
QGroupBox* radioGroup(QWidget* aParent, const char* aName, const QString& aTitle, const QStringList& aItems,
                      QButtonGroup*& aGroup)
{
    auto* box = new QGroupBox(aTitle, aParent);
    box->setObjectName(QLatin1String(aName));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(4, 2, 4, 2);
    aGroup = new QButtonGroup(box);
    for (int i = 0; i < aItems.size(); ++i) {
        auto* b = new QRadioButton(aItems[i], box);
        aGroup->addButton(b, i);
        h->addWidget(b);
    }
    return box;
}

// A stored code of a fixed list: its entry, or the code added as typed; none when empty.
void showCode(TxComboBox* aCombo, const uint8_t* aStored, int aLength)
{
    // The first stored byte is the text's length and the text follows it. The length is capped by
    // the field's size, so a stored length of 5 in a 2-byte field reads 2 bytes and not its
    // neighbours.
    const QString code = Kbl2String(QByteArray(reinterpret_cast<const char*>(aStored + 1),
                                               std::min<int>(aStored[0], aLength)));
    if (code.trimmed().isEmpty())
        aCombo->setCurrentIndex(-1);
    else
        aCombo->setData(code);
}

void checkItem(QButtonGroup* aGroup, int aIndex)
{
    // An id without a button changes nothing. setChecked does not send idClicked, so showing a
    // record does not run the handlers that mark the card as changed.
    if (QAbstractButton* b = aGroup->button(aIndex))
        b->setChecked(true);
}

// The constant exists for its initialiser, which registers the class under its name while the
// program's static objects are being set up.
const bool productFormRegistered =
    registerDialogClass<TProductForm>(QStringLiteral("TProductForm"), {.ShowAtOnce = true});

}  // namespace

namespace vx {

QColor productErrorColour() { return QColor(0xFA, 0xE0, 0xE0); }

}  // namespace vx

int32_t TProdTransCollection::Compare(const drcr_trans_class_type* const& aKey1,
                                      const drcr_trans_class_type* const& aKey2) const
{
    // Compared, not subtracted, so numbers far apart cannot overflow into the wrong sign.
    return aKey1->TransNo < aKey2->TransNo ? -1 : aKey1->TransNo > aKey2->TransNo ? 1 : 0;
}

// ---- TProductForm -----------------------------------------------------------------------

TProductForm::TProductForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("TProductForm"),
                  {bbiFIRST, bbiPREV, bbiADD, bbiCHILD, bbiCOPY, bbiUP, bbiEDIT, bbiALT_EDIT, bbiORDER, bbiMINUS,
                   bbiSAVE, bbiREG_GL, bbiDELETE, bbiNEXT, bbiLAST, bbiPRINT, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Atsargos"));
    buildControls();
    ControlsBuilt();
    resize(824, 600);
    // The width is at least 824 and grows when the navigation panel with a 16 pixel margin needs
    // more. Minimum and maximum are then made equal; sbProductClick lifts the maximum while its
    // list is open and afterwards restores it from the minimum, so the minimum must keep the
    // intended width.
    setMinimumWidth(std::max(824, NavPanel ? NavPanel->width() + 16 : 0));
    setMaximumWidth(minimumWidth());  // the width is fixed
    Clear();
    try {
        PostAfterCreate(dbpwPRODUCTS);
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        // The close is queued, so it runs from the event loop once the constructor has finished;
        // with this as its context it is dropped if the form is destroyed first.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

TProductForm::~TProductForm()
{
    // The form owns emp while it holds one. FormClose sets the pointer to null after handing the
    // line over or deleting it, so this does not free it a second time.
    delete emp;
    emp = nullptr;
}

product_header_record_type& TProductForm::CurPdHd() const
{
    // Stands in when the file is not open. It is blanked at every such call, because callers get a
    // reference they can write through. With an open file the reference points into the file's
    // record buffer, so its contents change when another record is read there.
    static product_header_record_type none{};
    TVexaBtrieve* f = Btr(dbPDHD);
    return f ? *static_cast<product_header_record_type*>(f->Data()) : (none = {});
}

// Creates and lays out the controls and connects their signals, without touching a file. Files,
// button actions and list contents come in CreateForm, so the handlers connected here have to cope
// with a missing lnList or ldBtr.
void TProductForm::buildControls()
{
    QGridLayout* g = nullptr;
    QVBoxLayout* v = vx::cardBox(this, gbHeader, g);
    QWidget* box = v->parentWidget();
    g->setVerticalSpacing(2);
    const auto lookup = [this](const char* name, int tag, int maxLength) {
        return vx::cardCodeEdit(gbHeader, name, tag, maxLength);
    };
    const auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(gbHeader);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    const auto number = [this](const char* name, TDataType type, int decimals) {
        auto* n = new TNumInp(gbHeader);
        n->setObjectName(QLatin1String(name));
        n->setDatatype(type);
        n->setDecimals(int16_t(decimals));
        return n;
    };
    const auto label = [this](const QString& text) { return new QLabel(text, gbHeader); };
    elCtrlAcct = lookup("elCtrlAcct", vx::tagSearch, 10);
    elProdCode = lookup("elProdCode", vx::tagSearch, 13);
    elStore = lookup("elStore", vx::tagSearch, 10);
    elName = lookup("elName", vx::tagSearch, 53);
    elRevenueAcct = lookup("elRevenueAcct", vx::tagData, 10);
    elExpenseAcct = lookup("elExpenseAcct", vx::tagData, 10);
    eBarCode = edit("eBarCode", 14);
    eStand = edit("eStand", 5);
    eSection = edit("eSection", 5);
    eMeasure = edit("eMeasure", 12);
    niDecimal = number("niDecimal", dtByte, 0);
    niDecimal->setMax(6);
    niWeight = number("niWeight", dtDouble, 3);
    niMin = number("niMin", dtDouble, 0);
    elPrice = lookup("elPrice", vx::tagData, 53);
    elPrice->RightButton()->setProperty("ImageIndex", 4);  // the calculator
    cbTax = new QComboBox(gbHeader);
    cbTax->setObjectName(QStringLiteral("cbTax"));
    // Editable, so that a card's code can be shown even when the list does not offer it.
    cbTax->setEditable(true);
    cbTax->lineEdit()->setMaxLength(10);
    lStand = label(QStringLiteral("Stelažas/Skyrel."));
    lWeight = label(QStringLiteral("Svoris"));

    g->addWidget(label(QStringLiteral("Kontrolinė")), 0, 0);
    g->addWidget(elCtrlAcct, 0, 1);
    g->addWidget(label(QStringLiteral("Kodas")), 0, 2);
    g->addWidget(elProdCode, 0, 3);
    g->addWidget(label(QStringLiteral("Sandėlis")), 0, 4);
    g->addWidget(elStore, 0, 5);
    g->addWidget(label(QStringLiteral("Pavadinimas")), 1, 0);
    g->addWidget(elName, 1, 1, 1, 5);
    g->addWidget(label(QStringLiteral("Pajamos")), 2, 0);
    g->addWidget(elRevenueAcct, 2, 1);
    g->addWidget(label(QStringLiteral("Sąnaudos")), 2, 2);
    g->addWidget(elExpenseAcct, 2, 3);
    g->addWidget(label(QStringLiteral("Barkodas")), 2, 4);
    g->addWidget(eBarCode, 2, 5);
    g->addWidget(lStand, 3, 0);
    auto* stand = new QHBoxLayout;
    stand->addWidget(eStand);
    stand->addWidget(eSection);
    g->addLayout(stand, 3, 1);
    g->addWidget(label(QStringLiteral("Matas")), 3, 2);
    g->addWidget(eMeasure, 3, 3);
    auto* decimals = new QHBoxLayout;
    decimals->addWidget(label(QStringLiteral(",")));
    decimals->addWidget(niDecimal);
    g->addLayout(decimals, 3, 4);
    g->addWidget(lWeight, 4, 0);
    g->addWidget(niWeight, 4, 1);
    g->addWidget(label(QStringLiteral("Min. kiekis")), 4, 2);
    g->addWidget(niMin, 4, 3);
    g->addWidget(label(QStringLiteral("PVM")), 4, 4);
    g->addWidget(cbTax, 4, 5);
    g->addWidget(label(QStringLiteral("(Bazinė) pard.kaina")), 5, 0);
    g->addWidget(elPrice, 5, 1);

    rgSet = radioGroup(gbHeader, "rgSet", QStringLiteral("Komplektas"), {QStringLiteral("Ne"), QStringLiteral("Taip")},
                       bgSet);
    rgNonInventory = radioGroup(gbHeader, "rgNonInventory", QStringLiteral("Be judėjimo"),
                                {QStringLiteral("Ne"), QStringLiteral("Taip")}, bgNonInventory);
    rgMethod = radioGroup(gbHeader, "rgMethod", QStringLiteral("Nurašymas"),
                          {QStringLiteral("FIFO"), QStringLiteral("LIFO"), QStringLiteral("Laisvai")}, bgMethod);
    auto* radios = new QHBoxLayout;
    radios->addWidget(rgSet);
    radios->addWidget(rgNonInventory);
    radios->addWidget(rgMethod);
    g->addLayout(radios, 5, 2, 1, 4);

    auto* intrastat = new QGroupBox(QStringLiteral("Intrastat"), gbHeader);
    intrastat->setObjectName(QStringLiteral("gbIntrastat"));
    auto* i = new QGridLayout(intrastat);
    i->setContentsMargins(4, 2, 4, 2);
    eCustomsCode = new QLineEdit(intrastat);
    eCustomsCode->setObjectName(QStringLiteral("eCustomsCode"));
    eCustomsCode->setMaxLength(18);
    cbCustomsOrigin = new TxComboBox(intrastat);
    cbCustomsOrigin->setObjectName(QStringLiteral("cbCustomsOrigin"));
    cbCustomsOrigin->setMaxLength(2);
    cbCustomsMeasure = new TxComboBox(intrastat);
    cbCustomsMeasure->setObjectName(QStringLiteral("cbCustomsMeasure"));
    cbCustomsMeasure->setMaxLength(3);
    for (QComboBox* c : {static_cast<QComboBox*>(cbCustomsOrigin), static_cast<QComboBox*>(cbCustomsMeasure)}) {
        // Sizes the boxes for about 6 characters instead of their longest entry. Otherwise the
        // list entries would push the fixed-width dialog apart; CreateForm widens the drop-down
        // views instead.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(6);
    }
    niBrutto = new TNumInp(intrastat);
    niBrutto->setObjectName(QStringLiteral("niBrutto"));
    niBrutto->setDatatype(dtDouble);
    niBrutto->setDecimals(3);
    lBrutto = new QLabel(QStringLiteral("Brutto"), intrastat);
    i->addWidget(new QLabel(QStringLiteral("Kodas"), intrastat), 0, 0);
    i->addWidget(eCustomsCode, 0, 1);
    i->addWidget(new QLabel(QStringLiteral("Kilmė"), intrastat), 0, 2);
    i->addWidget(cbCustomsOrigin, 0, 3);
    i->addWidget(new QLabel(QStringLiteral("Matas"), intrastat), 0, 4);
    i->addWidget(cbCustomsMeasure, 0, 5);
    i->addWidget(lBrutto, 0, 6);
    i->addWidget(niBrutto, 0, 7);
    g->addWidget(intrastat, 6, 0, 1, 6);
    g->setColumnStretch(5, 1);
    v->addWidget(gbHeader);

    gbLines = new QGroupBox(box);
    gbLines->setObjectName(QStringLiteral("gbLines"));
    auto* lv = new QVBoxLayout(gbLines);
    lv->setContentsMargins(2, 2, 2, 2);
    lbLines = vx::cardLineList(gbLines);
    lbLines->setItemDelegate(new CardRowDelegate(this, lbLines));
    // Lets the view measure one row and use that size for all. ShowCardLines depends on it when it
    // puts the size hint on the first row alone.
    lbLines->setUniformItemSizes(true);
    // Focus entering and leaving the list reaches lbLinesEnter and lbLinesExit through
    // eventFilter.
    lbLines->installEventFilter(this);
    lv->setSpacing(0);
    lvHeader = new QHeaderView(Qt::Horizontal, gbLines);
    lvHeader->setObjectName(QStringLiteral("lvHeader"));
    // A view does not take ownership of its model, so the header is made the model's parent to
    // have it deleted along with the header.
    lvHeader->setModel(new QStandardItemModel(0, 0, lvHeader));
    lvHeader->setStretchLastSection(true);
    // One line of headings; the list takes the rest of the group's height.
    lvHeader->setFixedHeight(lvHeader->fontMetrics().height() + 8);
    lvHeader->setMinimumSectionSize(1);  // the kind's two marks are narrower than the style's least
    lvHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    showColumnHeadings(false);
    // The headings are a separate widget and do not scroll with the list by themselves; the scroll
    // bar's value is passed on as their offset to keep them above their columns.
    connect(lbLines->horizontalScrollBar(), &QScrollBar::valueChanged, lvHeader, &QHeaderView::setOffset);
    lv->addWidget(lvHeader);
    lv->addWidget(lbLines, 1);
    v->addWidget(gbLines, 1);

    gbTotals = new QGroupBox(box);
    gbTotals->setObjectName(QStringLiteral("gbTotals"));
    auto* t = new QHBoxLayout(gbTotals);
    t->setContentsMargins(4, 2, 4, 2);
    const auto total = [this, t](const char* name, const QString& caption) {
        auto* e = new QLineEdit(gbTotals);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        vx::setControlTag(e, vx::tagFixed);
        t->addWidget(new QLabel(caption, gbTotals));
        t->addWidget(e);
        return e;
    };
    niPurchased = total("niPurchased", QStringLiteral("Gauta"));
    niSold = total("niSold", QStringLiteral("Išduota"));
    niOrdered = total("niOrdered", QStringLiteral("Rezervuota"));
    niOnHandUnits = total("niOnHandUnits", QStringLiteral("Likutis"));
    asOnHand = total("asOnHand", QStringLiteral("Vertė"));
    v->addWidget(gbTotals);

    connect(lbLines, &QListWidget::itemClicked, this, [this] { lbLinesClick(); });
    connect(elProdCode->RightButton(), &QAction::triggered, this, [this] { sbProductClick(2); });
    connect(elStore->RightButton(), &QAction::triggered, this, [this] { sbProductClick(3); });
    connect(elName->RightButton(), &QAction::triggered, this, [this] { sbProductClick(4); });
    // One button, two uses: while browsing it searches the cards by control account, while editing
    // it picks an account from the chart. The mode is read at the click, not when connecting.
    connect(elCtrlAcct->RightButton(), &QAction::triggered, this, [this] {
        if (ldMode == ldLOOKUP)
            sbProductClick(1);
        else
            sbAcctClick(elCtrlAcct);
    });
    connect(elRevenueAcct->RightButton(), &QAction::triggered, this, [this] { sbAcctClick(elRevenueAcct); });
    connect(elExpenseAcct->RightButton(), &QAction::triggered, this, [this] { sbAcctClick(elExpenseAcct); });
    // textEdited reports typing and not setText, so filling the field from a record does not come
    // here.
    for (TLookupEdit* e : {elRevenueAcct, elExpenseAcct})
        connect(e, &QLineEdit::textEdited, this, [this] { AcctChange(); });
    connect(elCtrlAcct, &QLineEdit::textEdited, this, [this] {
        if (ldMode != ldLOOKUP)
            AcctChange();
    });
    connect(elPrice->RightButton(), &QAction::triggered, this, [this] {
        // The record dialog's calculator, as Shift+F2 on the price.
        elPrice->setFocus();
        // The key event is built on the stack and handed straight to FormKeyDown, which therefore
        // has to be done with it before returning.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F2, Qt::ShiftModifier);
        FormKeyDown(&key);
    });
    connect(bgMethod, &QButtonGroup::idClicked, this, [this] { markChanged(); });
    // These two choices decide which line buttons make sense. SetMode is run again with the
    // unchanged mode so that the buttons follow the new choice at once.
    for (QButtonGroup* group : {bgSet, bgNonInventory})
        connect(group, &QButtonGroup::idClicked, this, [this] {
            markChanged();
            SetMode(ldMode);
        });
    // currentIndexChanged is also sent when code changes the entry; markChanged drops those cases
    // by settingControls_ or by the browsing mode.
    for (QComboBox* c : {static_cast<QComboBox*>(cbCustomsOrigin), static_cast<QComboBox*>(cbCustomsMeasure)})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { markChanged(); });
}

void TProductForm::setHint(TsbName b, const QString& aHint)
{
    if (QToolButton* button = Button(b))
        button->setToolTip(aHint);
}

// Second stage of construction: opens the files, sets the browsing mode, shows the current record,
// connects the buttons and fills the lists. The order matters, since SetData returns without doing
// anything until both ldBtr and lnList exist.
void TProductForm::CreateForm()
{
    TLookupForm::CreateForm();
    OpenBtrs(db_set_type{dbCUST, dbACCT, dbGLTH, dbRATE, dbPDHD, dbPDLN, dbINVC, dbWDED, dbINLN, dbPCLN});
    ldBtr = Btr(dbPDHD);
    if (!ldBtr)
        return;
    ldBtr->SetKeyNumber(keys::PDHD::ProdCodeStoreCtrlAcct);
    // elCtrlAcct is left out because its file depends on the mode; setCtrlAcctMode sets it, first
    // through the SetMode call below.
    for (TLookupEdit* e : {elProdCode, elStore, elName})
        e->fBtr = Btr(dbPDHD);
    elRevenueAcct->fBtr = Btr(dbACCT);
    elExpenseAcct->fBtr = Btr(dbACCT);
    SetMode(ldLOOKUP);
    SetNavButtons();
    // Starts with an empty key. loadLines writes the current card's key and decimals into the same
    // list, so the object is made once and reused for the cards shown.
    lnList = std::make_unique<TProdCollection>(10, 10, 0, code_type{}, product_code_type{}, code_type{});
    Clear();
    SetData();

    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(false);
    if (QToolButton* cancel = Button(bbiCANCEL))
        cancel->setEnabled(false);
    setHint(bbiSAVE, QStringLiteral("Išsaugoti"));
    setHint(bbiCANCEL, QStringLiteral("Grįžti"));
    setHint(bbiCHILD, QStringLiteral("Komplektavimas"));
    setHint(bbiUP, QStringLiteral("Įsigijimas (padidėjimas)"));
    setHint(bbiEDIT, QStringLiteral("Redaguoti"));
    setHint(bbiALT_EDIT, QStringLiteral("Dalinai redaguoti eilutę"));
    setHint(bbiORDER, QStringLiteral("Užsakymas (rezervavimas)"));
    setHint(bbiMINUS, QStringLiteral("Nurašymas (sumažėjimas)"));
    setHint(bbiREG_GL, QStringLiteral("Užregistruoti bendrajame žurnale"));
    setHint(bbiDELETE, QStringLiteral("Ištrinti"));
    setHint(bbiPRINT, QStringLiteral("Spausdinti"));
    for (TsbName b : {bbiALT_EDIT, bbiPRINT})
        if (QToolButton* button = Button(b))
            button->setEnabled(false);
    // Connects a button to a member function without arguments, and skips buttons the form does
    // not have. LineEdit takes an argument and so gets its own connection.
    const auto action = [this](TsbName b, void (TProductForm::*aAction)()) {
        if (QToolButton* button = Button(b))
            connect(button, &QToolButton::clicked, this, [this, aAction] { (this->*aAction)(); });
    };
    action(bbiUP, &TProductForm::LinePurchase);
    action(bbiMINUS, &TProductForm::LineTake);
    action(bbiORDER, &TProductForm::LineOrder);
    action(bbiCHILD, &TProductForm::LineSet);
    if (QToolButton* button = Button(bbiALT_EDIT))
        connect(button, &QToolButton::clicked, this, [this] { LineEdit(true); });
    action(bbiREG_GL, &TProductForm::CtrlF10Click);
    action(bbiPRINT, &TProductForm::CtrlF2Click);

    inProgress = false;
    Active = nullptr;
    trnList = std::make_unique<TProdTransCollection>();
    emp = nullptr;

    cbCustomsOrigin->addItems(vx::CountryList());
    cbCustomsOrigin->view()->setMinimumWidth(256);
    cbCustomsMeasure->addItems(vx::CustomsUnitList());
    cbCustomsMeasure->view()->setMinimumWidth(300);
    FillTaxList();
    // Connected after the first filling, and FillTaxList switches settingControls_ on as well, so
    // later refills do not count as a change of the tax code either.
    connect(cbTax, &QComboBox::currentTextChanged, this, [this] { cbTaxChange(); });

    const int dpi = screen() ? int(screen()->logicalDotsPerInch()) : 96;
    // Least row height: 14 pixels at 96 dpi and one more for each further 12 dpi. At 144 dpi this
    // gives 48 / 12 + 14 = 18. ShowCardLines uses the font's height when that is larger.
    itemHeight_ = (dpi - 96) / 12 + 14;
    const QList<QPixmap>& images = ImageList1();
    if (images.size() > 49)
        imTrans = images[49].scaled(8, 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // With packaging weights in use the two weight fields keep their place and their record
    // fields, and only the captions change.
    const bool packaging = vx::packagingWeights();
    lWeight->setText(packaging ? QStringLiteral("Popier.") : QStringLiteral("Svoris"));
    lBrutto->setText(packaging ? QStringLiteral("Plastik.") : QStringLiteral("Brutto"));
    const bool viada = vx::viadaCodesUsed();
    lStand->setText(viada ? QStringLiteral("Viada kodas") : QStringLiteral("Stelažas/Skyrel."));
    // In this setting eStand holds one longer code, so it takes 6 characters and the second field
    // is hidden. SetData tests the same setting to choose which record field goes into eStand.
    eStand->setMaxLength(viada ? 6 : 5);
    eSection->setVisible(!viada);
}

// Rebuilds the list of tax codes from dbWDED and keeps what the box showed. Runs when the form is
// created and again whenever a change of that file is announced.
void TProductForm::FillTaxList()
{
    settingControls_ = true;
    const QString typed = cbTax->currentText();
    cbTax->clear();
    // The empty entry stays first, at index 0, as the choice of no tax code; the real codes
    // therefore start at index 1, which cbTaxChange relies on.
    cbTax->addItem(QString());
    if (TVexaBtrieve* wded = Btr(dbWDED)) {
        deduction_record_type d{};
        TKeyBuff key{};
        int32_t ref = 0;
        const vx::DocumentVatCodes vat(false);
        for (wded->SearchRecord(keys::WDED::Code, key, ref, &d); wded->IsamOK;
             wded->xNextRecord(keys::WDED::Code, key, ref, &d))
            if (vat.offers(d))
                cbTax->addItem(d.Code.text().trimmed());
    }
    // clear has emptied the box, so the earlier text is put back: as a list entry if it is still
    // offered, otherwise as free text, so a refill does not lose the user's code.
    const int at = typed.isEmpty() ? -1 : cbTax->findText(typed);
    if (at >= 0)
        cbTax->setCurrentIndex(at);
    else
        cbTax->setEditText(typed);
    // The flag is a plain switch and not a counter. A call from within another stretch that has it
    // on would turn it off early for the caller, so keep such stretches apart.
    settingControls_ = false;
}

// Empties the controls, the remembered key and the rows. lnList keeps its items, so until SetData
// has run again the rows and lnList need not match.
void TProductForm::Clear()
{
    settingControls_ = true;
    TLookupForm::Clear();
    settingControls_ = false;
    oldProdCode = {};
    oldAcct = {};
    oldStore = {};
    oldDecimal = 0;
    if (lbLines)
        lbLines->clear();
}

// Reads the button and not the record, so a choice that is not yet saved already counts for the
// line buttons.
bool TProductForm::kitCard() const { return bgSet->checkedId() == 1; }
bool TProductForm::nonInventory() const { return bgNonInventory->checkedId() == 1; }

// Shows the current record: controls first, then the selection is dropped, then lines, totals and
// buttons. The selection has to go before loadLines, because iSel is an index into the lines that
// loadLines frees.
void TProductForm::SetData()
{
    if (!ldBtr || !lnList)
        return;
    TLookupForm::SetData();
    product_header_record_type& h = CurPdHd();
    // The key and decimals as read are set aside, because h is the file's own buffer and does not
    // keep the old values once the card is edited.
    oldAcct = h.CtrlAcct;
    oldProdCode = h.ProdCode;
    oldStore = h.Store;
    oldDecimal = h.Decimal;

    settingControls_ = true;
    TVexaBtrieve& f = *Btr(dbPDHD);
    const auto text = [&f, &h](uint8_t aItem) {
        QString s;
        Data2String(f, &h, aItem, s);
        return s;
    };
    elCtrlAcct->setText(text(itemCtrlAcct));
    // Whatever reacts to the code's text sees the browsing mode during this one setText; the real
    // mode is put back directly after.
    const ld_mode_type mode = ldMode;
    ldMode = ldLOOKUP;
    elProdCode->setText(text(itemProdCode));
    ldMode = mode;
    elStore->setText(text(itemStore));
    elName->setText(text(itemName));
    elRevenueAcct->setText(text(itemRevenue));
    elExpenseAcct->setText(text(itemExpense));
    eBarCode->setText(text(itemBarCode));
    if (vx::viadaCodesUsed()) {
        eStand->setText(Code2String(h.ViadaCode));
    } else {
        eStand->setText(text(itemStand));
        eSection->setText(text(itemSection));
    }
    eMeasure->setText(text(itemMeasure));
    niDecimal->setValue(h.Decimal);
    niWeight->setValue(h.Weight);
    // The decimals are set before the value, so that the field takes the value at this card's
    // precision. MinUnits is an integer at the card's decimals: 150 with 2 decimals stands for
    // 1.5.
    niMin->setDecimals(h.Decimal);
    niMin->setValue(Fixed2Float(h.Decimal, h.MinUnits));
    elPrice->setText(text(itemPrice));
    checkItem(bgSet, h.Assembly == 'T' ? 1 : 0);
    const bool noMovement = h.pType == 'N';
    checkItem(bgNonInventory, noMovement ? 1 : 0);
    lbLines->setEnabled(!noMovement);
    // The stored letter is mapped to the button's position in rgMethod (FIFO, LIFO, free choice),
    // which is not the order of the cases here. Changing the order of the buttons means changing
    // these numbers.
    switch (h.SaleMethod) {
    case '-': checkItem(bgMethod, 2); break;
    case 'F': checkItem(bgMethod, 0); break;
    case 'L': checkItem(bgMethod, 1); break;
    default: break;
    }
    eCustomsCode->setText(text(itemCustomsCode));
    showCode(cbCustomsOrigin, h.Customs.Origin, 2);
    showCode(cbCustomsMeasure, h.Customs.Measure, 3);
    niBrutto->setValue(h.Customs.WeightBrutto);

    const QString tax = Code2String(h.TaxCode).trimmed();
    const int at = cbTax->findText(tax);
    if (at >= 0 && !tax.isEmpty()) {
        cbTax->setCurrentIndex(at);
        setShade(cbTax, Qt::white);
    } else {
        // A code the list does not have is still shown, as free text on the error colour. The
        // index is cleared first, so no listed entry remains chosen behind the text.
        cbTax->setCurrentIndex(-1);
        cbTax->setEditText(tax);
        setShade(cbTax, tax.isEmpty() ? QColor(Qt::white) : vx::productErrorColour());
    }
    settingControls_ = false;

    lbLinesExit();
    loadLines();
    if (!h.ProdCode.raw().isEmpty())
        ShowCardLines();
    else
        lbLines->clear();
    // Whether a card has movement can be changed only while editing and only while it has no
    // lines. This comes after loadLines because it needs the new count.
    rgNonInventory->setEnabled(lnList->Count() == 0 && ldMode != ldLOOKUP);

    if (ldMode == ldLOOKUP) {
        const bool hasCode = !h.ProdCode.raw().isEmpty();
        if (QToolButton* print = Button(bbiPRINT))
            print->setEnabled(ldBtr->RecordCount() > 0 && hasCode && lnList->Count() > 0);
        for (TsbName b : {bbiEDIT, bbiDELETE, bbiCOPY})
            if (QToolButton* button = Button(b))
                button->setEnabled(hasCode);
    } else {
        for (TsbName b : {bbiPRINT, bbiDELETE, bbiCOPY})
            if (QToolButton* button = Button(b))
                button->setEnabled(false);
    }
}

// The card's lines by the line key from the card's key while the key matches, then the
// display numbers and the layers.
void TProductForm::loadLines()
{
    const product_header_record_type& h = CurPdHd();
    // The old lines are freed before the early return below, so a card without a code ends up with
    // an empty list and not with the previous card's lines.
    lnList->FreeAll();
    lnList->pcDecimal = h.Decimal;
    lnList->pcCtrlAcct = h.CtrlAcct;
    lnList->pcCode = h.ProdCode;
    lnList->pcStore = h.Store;
    TVexaBtrieve* pdln = Btr(dbPDLN);
    if (!pdln || h.ProdCode.raw().isEmpty())
        return;
    std::vector<std::unique_ptr<product_line_class_type>> lines;
    TKeyBuff key{};
    std::size_t at = 0;
    for (const auto* part : {static_cast<const void*>(&h.CtrlAcct), static_cast<const void*>(&h.ProdCode),
                             static_cast<const void*>(&h.Store)}) {
        // The three fields are copied one behind the other in the order the line key has them. The
        // product code differs in size from the other two, so its address is used to recognise it;
        // CtrlAcct's size serves for Store as well.
        const std::size_t size = part == &h.ProdCode ? sizeof h.ProdCode : sizeof h.CtrlAcct;
        std::memcpy(key + at, part, size);
        at += size;
    }
    product_line_record_type l{};
    int32_t ref = 0;
    // Compares whole fields byte by byte. The key keeps a card's lines together, so the loop can
    // stop at the first line of another card instead of reading on.
    const auto ofCard = [&h](const product_line_record_type& r) {
        return std::memcmp(&r.CtrlAcct, &h.CtrlAcct, sizeof h.CtrlAcct) == 0 &&
               std::memcmp(&r.ProdCode, &h.ProdCode, sizeof h.ProdCode) == 0 &&
               std::memcmp(&r.Store, &h.Store, sizeof h.Store) == 0;
    };
    for (pdln->SearchRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, key, ref, &l); pdln->IsamOK && ofCard(l);
         pdln->xNextRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, key, ref, &l))
        lines.push_back(std::make_unique<product_line_class_type>(l));
    // Handed over in one go: the list is empty here, so AddAll sorts and appends, where adding one
    // by one would shift the list for a long history.
    lnList->AddAll(std::move(lines));
    // Numbers are given while the list holds just the lines read from the file. SetOnHandData
    // comes last because the layers, and their known places, hold only as long as no line is added
    // afterwards.
    lnList->SetRange();
    lnList->SetOnHandData();
}

// Each heading spans its columns of the fixed-pitch rows, drawn 2 pixels in from the list's frame.
void TProductForm::showColumnHeadings(bool aKitCard)
{
    const QList<vx::ProductCardColumn> columns = vx::productCardColumns(aKitCard);
    auto* model = static_cast<QStandardItemModel*>(lvHeader->model());
    model->setColumnCount(int(columns.size()));
    const QFontMetrics fm(lbLines->font());
    // Measured from the row's start, so that the widths' roundings do not add up.
    const auto at = [&fm](int aChars) { return fm.horizontalAdvance(QString(aChars, u'0')); };
    int start = 0;
    for (int i = 0; i < int(columns.size()); ++i) {
        model->setHeaderData(i, Qt::Horizontal, columns[i].Caption);
        // A width is the difference between two distances from the row's start: after a
        // 10-character column, a 5-character one gets at(15) - at(10). The first section also
        // covers the list's frame and the 2 pixels the delegate leaves before the text.
        if (columns[i].Chars > 0)
            lvHeader->resizeSection(i, at(start + columns[i].Chars) - at(start) + (i == 0 ? lbLines->frameWidth() + 2 : 0));
        start += columns[i].Chars;
    }
}

// Rebuilds the rows and totals from lnList, which must already have its layers. While editing it
// also locks the choices that may not change once a card has lines.
void TProductForm::ShowCardLines()
{
    if (!lnList)
        return;
    const product_header_record_type& h = CurPdHd();
    showColumnHeadings(h.Assembly == 'T');
    // One text per item of lnList in list order; the loop below pairs them by counting, so both
    // must have the same length.
    const QStringList rows = vx::productCardRows(*lnList);
    lbLines->setUpdatesEnabled(false);
    lbLines->clear();
    qsizetype widest = 0;
    for (const QString& r : rows)
        widest = std::max(widest, r.size());
    int i = 0;
    for (const product_line_class_type* item : *lnList) {
        auto* row = new QListWidgetItem(rows[i++]);
        row->setData(kLayerRole, vx::isLayerLine(item->Line));
        row->setData(kTransRole, item->Line.TransNo != 0);
        lbLines->addItem(row);
    }
    // The rows share one size (the font has a fixed pitch): the first row's size is the
    // widest text's, so that the list scrolls across all of every row.
    if (QListWidgetItem* first = lbLines->item(0)) {
        const QFontMetrics fm(lbLines->font());
        first->setSizeHint(QSize(fm.horizontalAdvance(QString(widest, u'0')) + 4, std::max(itemHeight_, fm.height())));
    }
    // Scrolls to the last lines and then takes the selection and the current row away again, so
    // the end of the history is in view but no line counts as chosen.
    if (lbLines->count() > 0) {
        lbLines->setCurrentRow(lbLines->count() - 1);
        lbLines->scrollToBottom();
        lbLines->clearSelection();
        lbLines->setCurrentRow(-1);
    }
    lbLines->setUpdatesEnabled(true);

    const vx::ProductCardTotals t = vx::productCardTotals(*lnList, h.Assembly == 'T');
    niPurchased->setText(t.Purchased);
    niSold->setText(t.Sold);
    niOrdered->setText(t.Ordered);
    niOnHandUnits->setText(t.OnHandUnitsText);
    asOnHand->setText(t.OnHandText);
    // The units stored in the card's header are checked against those recomputed from the lines;
    // kit cards are left out. A difference colours the field, and while editing it also marks the
    // card as changed, so that it can be saved without another edit.
    const bool disagrees = !t.Kit && t.OnHandUnits != h.OnHandUnits;
    setShade(niOnHandUnits, disagrees ? vx::productErrorColour() : QColor(Qt::white));
    if (disagrees && ldMode != ldLOOKUP)
        markChanged();
    if (ldMode != ldLOOKUP) {
        const bool hasLines = lnList->Count() > 0;
        if (vx::kitsEnabled())
            rgSet->setEnabled(!hasLines);
        // The method can be changed while the card has no lines, or at any time when
        // methodChangeAllowed says so. SetMode applies the same condition; keep the two alike.
        rgMethod->setEnabled(!(hasLines && !vx::methodChangeAllowed()));
    }
}

void TProductForm::markChanged()
{
    // The common gate for change signals: changes made by code and anything that happens while
    // browsing are dropped, so ChangesPending and the save button follow from edits alone.
    if (settingControls_ || ldMode == ldLOOKUP)
        return;
    ChangesPending = true;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(true);
}

void TProductForm::lbLinesClick()
{
    if (!lnList)
        return;
    // The row number is used as an index into lnList below. With unequal counts a click could act
    // on the wrong line, so this stops with an error instead.
    if (lbLines->count() != lnList->Count())
        throw EAssertionFailed(QStringLiteral("PROD_DLG->lbLinesClick ERROR: lbLines.Count<>lnList.Count"));
    const int row = lbLines->currentRow();
    // A layer is computed and not stored, so it cannot be chosen for editing or deleting; a click
    // on one clears the selection, as does any click while browsing.
    if (ldMode == ldLOOKUP || row < 0 || vx::isLayerLine(lnList->Line(row))) {
        lbLines->clearSelection();
        iSel = -1;
        LineSelect(false);
        return;
    }
    iSel = row;
    LineSelect(true);
}

void TProductForm::lbLinesEnter()
{
    if (iSel >= 0 && iSel < lbLines->count())
        lbLines->setCurrentRow(iSel);
    // While browsing, Delete is meant for the whole card. It is off as long as the list has the
    // focus, and lbLinesExit turns it on again if the card has a code.
    if (ldMode == ldLOOKUP)
        if (QToolButton* del = Button(bbiDELETE))
            del->setEnabled(false);
}

void TProductForm::lbLinesExit()
{
    lbLines->clearSelection();
    LineSelect(false);
    iSel = -1;
    if (ldMode == ldLOOKUP)
        if (QToolButton* del = Button(bbiDELETE))
            del->setEnabled(!CurPdHd().ProdCode.raw().isEmpty());
}

// Sets the line buttons for a chosen line or for none; while browsing it leaves them alone. With
// Sel true, iSel must already be set, because the kind of that line is looked at.
void TProductForm::LineSelect(bool Sel)
{
    if (ldMode == ldLOOKUP || !lnList)
        return;
    const auto enable = [this](std::initializer_list<TsbName> bs, bool on) {
        for (TsbName b : bs)
            if (QToolButton* button = Button(b))
                button->setEnabled(on);
    };
    if (Sel) {
        if (kitCard()) {
            enable({bbiCHILD}, true);
            enable({bbiUP, bbiORDER, bbiMINUS, bbiALT_EDIT, bbiREG_GL}, false);
        } else {
            enable({bbiUP, bbiORDER, bbiMINUS, bbiALT_EDIT}, true);
            enable({bbiCHILD}, false);
            // Only a movement can be registered in the journal, so reservations and layers are
            // ruled out. The range check comes first, since Line must not be asked for an index
            // outside the list.
            const bool movement = iSel >= 0 && iSel < lnList->Count() && !vx::isLayerLine(lnList->Line(iSel)) &&
                                  !vx::isReservationLine(lnList->Line(iSel));
            enable({bbiREG_GL}, movement);
        }
        setHint(bbiEDIT, QStringLiteral("Redaguoti eilutę"));
        setHint(bbiDELETE, QStringLiteral("Ištrinti eilutę"));
        enable({bbiEDIT, bbiDELETE}, true);
    } else {
        // With nothing chosen, a receipt can be entered only on a card without lines, as its first
        // one.
        enable({bbiUP}, lnList->Count() == 0);
        enable({bbiORDER, bbiMINUS, bbiCHILD, bbiALT_EDIT, bbiREG_GL}, false);
        setHint(bbiEDIT, QStringLiteral("Redaguoti"));
        setHint(bbiDELETE, QStringLiteral("Ištrinti"));
        enable({bbiEDIT, bbiDELETE}, false);
    }
    // Has to stay last: it takes back what the branches above enabled, because a card without
    // movement gets no new lines.
    if (nonInventory())
        enable({bbiUP, bbiORDER, bbiCHILD, bbiMINUS}, false);
}

// The same field searches the product cards while browsing and names an account while editing, so
// its file and its tag change together.
void TProductForm::setCtrlAcctMode(bool aBrowsing)
{
    vx::setControlTag(elCtrlAcct, aBrowsing ? vx::tagSearch : vx::tagFilled);
    elCtrlAcct->fBtr = aBrowsing ? Btr(dbPDHD) : Btr(dbACCT);
}

void TProductForm::SetMode(ld_mode_type aMode)
{
    const bool browsing = aMode == ldLOOKUP;
    // Done before the base class's SetMode, so that the field's tag and file already fit the new
    // mode when that runs.
    setCtrlAcctMode(browsing);
    TLookupForm::SetMode(aMode);
    const auto enable = [this](std::initializer_list<TsbName> bs, bool on) {
        for (TsbName b : bs)
            if (QToolButton* button = Button(b))
                button->setEnabled(on);
    };
    // CreateForm calls this before lnList exists, hence the test for null.
    const bool hasLines = lnList && lnList->Count() > 0;
    if (browsing) {
        enable({bbiUP, bbiORDER, bbiCHILD, bbiALT_EDIT, bbiMINUS, bbiREG_GL}, false);
        enable({bbiEDIT}, ldBtr && ldBtr->RecordCount() > 0);
        elPrice->RightButton()->setVisible(false);
        return;
    }
    const bool sel = iSel >= 0;
    if (kitCard()) {
        enable({bbiCHILD}, true);
        enable({bbiUP, bbiORDER, bbiALT_EDIT, bbiMINUS, bbiREG_GL}, false);
    } else {
        // With no line chosen a receipt is still possible on an empty card, but the other line
        // actions need a chosen line. A kit card has the component button instead of these.
        enable({bbiUP}, sel || !hasLines);
        enable({bbiMINUS, bbiREG_GL, bbiORDER, bbiALT_EDIT}, sel && hasLines);
        enable({bbiCHILD}, false);
    }
    enable({bbiEDIT}, sel);
    rgNonInventory->setEnabled(!hasLines);
    if (!vx::kitsEnabled())
        rgSet->setEnabled(false);
    rgMethod->setEnabled(!(hasLines && !vx::methodChangeAllowed()));
    elPrice->RightButton()->setVisible(true);
    // As in LineSelect, this comes after the other enabling so that it has the last word.
    if (nonInventory())
        enable({bbiUP, bbiORDER, bbiCHILD, bbiMINUS}, false);
}

void TProductForm::cbTaxChange()
{
    if (settingControls_)
        return;
    if (ldMode != ldLOOKUP)
        AnyEditChanged(cbTax);
    const QString typed = cbTax->currentText().trimmed();
    // Index 0 is the empty entry, so a real code is found at 1 or higher. findText compares the
    // exact text by default, so a code typed in another letter case counts as unknown. An empty
    // box is accepted.
    const bool known = typed.isEmpty() || cbTax->findText(typed) > 0;
    setShade(cbTax, known ? QColor(Qt::white) : vx::productErrorColour());
}

// ---- the header searches ---------------------------------------------------------------

void TProductForm::sbProductClick(int aKeyNo)
{
    // Does nothing while a list is already open. Key 1 works only when browsing, because while
    // editing the account button opens the chart instead.
    if (!ldBtr || LookupProduct || aKeyNo < 1 || aKeyNo > 4 || (aKeyNo == 1 && ldMode != ldLOOKUP))
        return;
    pKeyNo = aKeyNo;
    // Fills a text with zero characters up to its fixed width, so that the next part of the key
    // starts at its proper place: "AB" at width 10 becomes AB and 8 zeros. Longer text is cut, so
    // the fill count cannot be negative.
    const auto padded = [](const QString& aText, int aWidth) {
        QString s = aText.left(aWidth);
        return s + QString(aWidth - s.size(), QChar(0));
    };
    const QString acct = padded(elCtrlAcct->text(), 10), code = padded(elProdCode->text(), 14),
                  store = padded(elStore->text(), 10);
    QString start;
    // The parts follow the order of the chosen key. The captions below and the row in
    // LookupProductSetData repeat that order in switches of their own, and the three must be
    // changed together.
    switch (aKeyNo) {
    case 1: start = acct + code + store; break;
    case 2: start = code + store + acct; break;
    case 3: start = store + code + acct; break;
    default: start = elName->text(); break;
    }
    const QString a = QStringLiteral("Sąskaita"), c = QStringLiteral("Kodas"), s = QStringLiteral("Sandėlis"),
                  q = QStringLiteral("Kiekis"), p = QStringLiteral("Kaina"), n = QStringLiteral("Pavadinimas");
    QStringList captions;
    switch (aKeyNo) {
    case 1: captions = {a, c, s, q, p, n}; break;
    case 2: captions = {c, s, a, q, p, n}; break;
    case 3: captions = {s, c, a, q, p, n}; break;
    default: captions = {n, s, q, p, a, c}; break;
    }
    QList<int> widths;
    for (const QString& caption : captions) {
        const int base = caption == a ? 70 : caption == c ? 110 : caption == s ? 90 : caption == q ? 60
                       : caption == p ? 70 : 320;
        // Widths are given for a client width of 824 and scaled to the actual one, multiplying
        // first to keep the integer division exact: 110 at width 1030 gives 113300 / 824 = 137.
        widths << base * width() / kBrowserBase;
    }
    // The list may widen the dialog; its end gives the fixed width back and reads the card again.
    const auto afterBrowse = [this] {
        setMaximumWidth(minimumWidth());
        RereadPosition();
    };
    vx::PickRequest r;
    r.File = ldBtr;
    r.Key = TKeyNumber(uint8_t(aKeyNo));
    r.Start = start;
    r.Columns = {captions, widths, [this](const void*, TLookupItem& item) { LookupProductSetData(item); }};
    // afterBrowse is captured by value, since this callback runs after the function has returned.
    // It runs before the picked record is shown, because it rereads the old position; position 0
    // means nothing to show.
    r.PickedAt = [this, afterBrowse](int32_t aPosition, TKeyNumber aKey) {
        afterBrowse();
        if (aPosition != 0)
            vx::showBrowsedRecord(*this, aKey, aPosition);
    };
    r.Cancelled = afterBrowse;
    vx::PickPlace place{gb ? gb : this, true, {gbLines, gbTotals}, [this](TLookupListView* aList) {
                            if (QLayout* layout = gb ? gb->layout() : nullptr)
                                layout->addWidget(aList);
                            // The upper limit is lifted so that the list can make the dialog
                            // wider; afterBrowse sets it back.
                            setMaximumWidth(QWIDGETSIZE_MAX);
                        }};
    cardBrowser_.Start(place, "LookupProduct", r);
}

void TProductForm::LookupProductSetData(TLookupItem& aItem)
{
    TVexaBtrieve& f = *Btr(dbPDHD);
    // The record comes from the list's own file object. The form's dbPDHD file serves only to turn
    // fields into text, so the card shown behind the list is not what gets listed.
    const auto& h = *static_cast<const product_header_record_type*>(LookupProduct->File()->Data());
    QString texts[4];
    // Items 1 to 4 are account, code, store and name, in the order in which they are taken from
    // texts below.
    for (uint8_t item = 1; item <= 4; ++item)
        Data2String(f, &h, item, texts[item - 1]);
    const int32_t units = vx::clampUnits(vx::unitsAvailable(h));
    const QString quantity = Fixed2String(h.Decimal, units);
    QString price;
    // Without a sale price the average cost of the units on hand is shown. A value of 1500 for 300
    // units at 2 decimals gives 1500 / 3 = 500; with no units the result is 0, which avoids a
    // division by zero.
    if (h.UnitSalePrice > 0) {
        Data2String(f, &h, itemPrice, price);
    } else {
        const double onHand = Fixed2Float(h.Decimal, h.OnHandUnits);
        price = Float2MoneyStr(2, onHand != 0 ? h.OnHand / onHand : 0);
    }
    const QString& a = texts[0];
    const QString& c = texts[1];
    const QString& s = texts[2];
    const QString& n = texts[3];
    QStringList row;
    switch (pKeyNo) {
    case 1: row = {a, c, s, quantity, price, n}; break;
    case 2: row = {c, s, a, quantity, price, n}; break;
    case 3: row = {s, c, a, quantity, price, n}; break;
    default: row = {n, s, quantity, price, a, c}; break;
    }
    // takeFirst removes the first cell from row, so the five that remain become the sub-items and
    // none is shown twice.
    aItem.Caption = row.takeFirst();
    aItem.SubItems = row;
}

void TProductForm::LookupProductDblClick() { cardBrowser_.DblClick(); }

void TProductForm::LookupProductCancelClick() { cardBrowser_.End(); }

void TProductForm::LookupProductEnd() { cardBrowser_.End(); }

// ---- accounts and messages -------------------------------------------------------------

void TProductForm::sbAcctClick(TLookupEdit* aEdit)
{
    aEdit->setFocus();
    // The chart answers later through event and accountPicked, which learn from Active which of
    // the three fields asked.
    Active = aEdit;
    tmpStr = aEdit->text();
    vx::AskChartForAccount(parentWidget(), tmpStr);
}

void TProductForm::accountPicked(int32_t aPosition)
{
    TLookupEdit* edit = Active;
    // Each field accepts its own set of account groups. The letters are compared with their case,
    // so "KTb" and "KTB" would be different sets.
    const QString groups = edit == elCtrlAcct ? QStringLiteral("KTb") : edit == elRevenueAcct ? QStringLiteral("KPb")
                                                                                                : QStringLiteral("Kbd");
    const auto fits = [&groups](const account_record_type& a) {
        return a.AccType == 'D' && groups.contains(QLatin1Char(a.Group));
    };
    // A pick that is not taken over returns None, and the card is then not marked as changed.
    if (vx::takeAccountAt(Btr(dbACCT), edit, aPosition, fits) != vx::AccountPick::None)
        AcctChange();
}

void TProductForm::AcctChange() { markChanged(); }

bool TProductForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lbLines && e->type() == QEvent::FocusIn)
        lbLinesEnter();
    else if (watched == lbLines && e->type() == QEvent::FocusOut)
        lbLinesExit();
    // The focus events are only watched and not consumed; the base class still handles them, so
    // the list keeps its normal focus behaviour.
    return TLookupForm::eventFilter(watched, e);
}

bool TProductForm::event(QEvent* e)
{
    if (vx::chartPick(e, [this](int32_t aPosition) { accountPicked(aPosition); }))
        return true;
    const int type = int(e->type());
    if (type == WM_DBCANCELED || type == WM_DBCLOSED) {
        // The base class handles the message first, and its result is returned unchanged; the
        // flags set below do not affect who else sees the message.
        const bool handled = TLookupForm::event(e);
        const auto* m = static_cast<const TWindowMessage*>(e);
        // Picks out the end of the journal form this dialog opened. The message carries the tag in
        // 16 bits, so only the low halves are compared: a tag of 0x12345 matches 0x2345. Tag 0
        // means that no such form is awaited.
        if ((m->WParam & 0xFF) == dbGLTH && glFormTag != 0 && (m->LParam & 0xFFFF) == (glFormTag & 0xFFFF)) {
            if (type == WM_DBCANCELED)
                opCanceled = true;
            else
                opDestroyed = true;
        }
        return handled;
    }
    return TLookupForm::event(e);
}

void TProductForm::WMDbChanged(const TWindowMessage& m)
{
    TLookupForm::WMDbChanged(m);
    const int db = int(m.WParam & 0xFF);
    if (db == dbWDED)
        FillTaxList();
    // The journal file has changed through the form this dialog is waiting for, recognised by its
    // tag as in event: the entry counts as done.
    if (db == dbGLTH && glFormTag != 0 && (m.LParam & 0xFFFF) == (glFormTag & 0xFFFF))
        opDone = true;
}

bool TProductForm::FormClose()
{
    // While an operation is running emp is left alone, and the base class alone answers the
    // request to close.
    if (inProgress)
        return TLookupForm::FormClose();
    // A line still held by the form must not be lost or leaked. In edit mode it goes back into
    // lnList, which then owns it; in other modes, or without a list, it is deleted.
    if (emp) {
        if (lnMode == pdlnEDIT && lnList)
            lnList->Add(std::unique_ptr<product_line_class_type>(emp));
        else
            delete emp;
        // Needed after both branches: the destructor also deletes emp, and after Add the line
        // belongs to the list, which would then hold a freed object.
        emp = nullptr;
    }
    return TLookupForm::FormClose();
}
