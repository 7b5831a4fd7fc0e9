/*
 * Edits one line of a product card in a modal form whose visible controls depend on the line's
 * kind. buildControls makes every control once, then showLine reveals and fills those of a
 * movement or of a kit component. From there the change handlers keep the customer's name, the
 * warning colours, the amount and the run button in step with the typing. F10Click reads the
 * controls back into aa.Line and closes the form. Customers are browsed through customerPicker_,
 * component cards through the base form's picker, whose result arrives in the overridden
 * ProductPicked.
 */
#include "stock/ProdLine.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Utl.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "ledger/CustForm.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/NumInput.h"
#include "shell/mmDropDownPanel.h"
#include "stock/CardLines.h"
#include "stock/Prod_Det.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Customer items the browser shows after the code.
constexpr uint8_t kCustomerItems[] = {4, 2, 3, 27, 9};

const QColor kErrorShade(0xFA, 0xE0, 0xE0);  // $E0E0FA

void shade(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

}  // namespace

QString TProdLineEditForm::kindCaption(char aKind)
{
    switch (aKind) {
    case plRECEIPT: return QStringLiteral("Įsigijimas");
    case plFREE_ISSUE: return QStringLiteral("Išdavimas");
    case plFIFO_ISSUE: return QStringLiteral("Išdavimas FIFO");
    case plLIFO_ISSUE: return QStringLiteral("Išdavimas LIFO");
    case plKIT: return QStringLiteral("Komplektacija");
    case plRESERVATION: return QStringLiteral("Rezervavimas (užsakymas)");
    default: return QString();
    }
}

// The order matters: the controls must exist before ControlsBuilt and showLine use them, and the
// buttons are set up before showLine, because dtDateChange may disable the run button again for a
// date outside the open period.
TProdLineEditForm::TProdLineEditForm(QWidget* aOwner, product_line_class_type& aLine, TVexaBtrieve* aCustBtr,
                                     TxBtrieve* aRates)
    : TProdForm(aOwner, QStringLiteral("TProdLineEditForm"), {bbiCOPY, bbiSAVE, bbiCANCEL}),
      aa(aLine),
      custBtr(aCustBtr),
      rates(aRates)
{
    setWindowTitle(QStringLiteral("Gauta/išduota/užsakyta/Komplektacija"));
    setModal(true);
    buildControls();
    ControlsBuilt();
    const auto button = [this](TsbName b, const QString& hint, bool on) {
        QToolButton* t = Button(b);
        if (!t)
            return;
        t->setToolTip(hint);
        t->setEnabled(on);
        // Drops every receiver of the button's click, so the handlers connected below are the ones
        // that run. bbiSAVE gets none back and stays disabled.
        disconnect(t, &QToolButton::clicked, nullptr, nullptr);
        return;
    };
    button(bbiCOPY, QStringLiteral("Vykdyti"), true);
    button(bbiSAVE, QStringLiteral("Pasirinkti"), false);
    button(bbiCANCEL, QStringLiteral("Grįžti"), true);
    connect(Button(bbiCOPY), &QToolButton::clicked, this, [this] { F10Click(); });
    connect(Button(bbiCANCEL), &QToolButton::clicked, this, [this] { EscClick(); });
    ldMode = ldEDIT;
    setWindowTitle(kindCaption(aa.Line._type));
    showLine();
}

TProdLineEditForm::~TProdLineEditForm() = default;

void TProdLineEditForm::buildControls()
{
    auto* v = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // The base form puts its card browser into gb, so this has to be set before a product edit is
    // clicked.
    gb = GroupBox1;
    v->addWidget(GroupBox1);
    if (NavPanel)
        v->addWidget(NavPanel);
    auto* g = new QGridLayout(GroupBox1);
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, GroupBox1);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto lookup = [this](const char* name, int maxLength) {
        auto* e = new TLookupEdit(GroupBox1);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        e->LeftButton()->setVisible(false);
        e->RightButton()->setProperty("ImageIndex", 0);
        return e;
    };
    lVendor = label("lVendor", QStringLiteral("Tiekėjas"));
    lCtrlAcct = label("lCtrlAcct", QStringLiteral("Kontrolinė sąskaita"));
    lStore = label("lStore", QStringLiteral("Sandėlis"));
    lProdCode = label("lProdCode", QStringLiteral("Kodas"));
    lDate = label("lDate", QStringLiteral("Data"));
    lDoc = label("lDoc", QStringLiteral("Dokumentas"));
    lUnits = label("lUnits", QStringLiteral("Kiekis"));
    lCost = label("lCost", QStringLiteral("Kaina"));
    lNotes = label("lNotes", QStringLiteral("Aprašymas"));
    lAmount = label("lAmount", QStringLiteral("Suma"));
    elVendor = lookup("elVendor", 10);
    sName = label("sName", QString());
    elCtrlAcct = lookup("elCtrlAcct", 10);
    elProdCode = lookup("elProdCode", 13);
    elStore = lookup("elStore", 10);
    // The tag is the number of the card's key and field that sbProductClick browses by; an edit
    // with a tag outside 1 to 4 would not open the browser.
    vx::setControlTag(elCtrlAcct, 1);
    vx::setControlTag(elProdCode, 2);
    vx::setControlTag(elStore, 3);
    for (TLookupEdit* e : {elCtrlAcct, elProdCode, elStore})
        BindProductEdit(e);
    auto* datePlace = new QWidget(GroupBox1);
    datePlace->setObjectName(QStringLiteral("phDate"));
    eDoc = new QLineEdit(GroupBox1);
    eDoc->setObjectName(QStringLiteral("eDoc"));
    eDoc->setMaxLength(20);
    auto* units = new TNumInp(GroupBox1);
    units->setObjectName(QStringLiteral("niUnits"));
    units->setDatatype(dtDouble);
    niUnits = units;
    elCost = lookup("elCost", 53);
    elCost->RightButton()->setProperty("ImageIndex", 4);
    eNotes = new QLineEdit(GroupBox1);
    eNotes->setObjectName(QStringLiteral("eNotes"));
    eNotes->setMaxLength(65);
    aeAmount = new QLineEdit(GroupBox1);
    aeAmount->setObjectName(QStringLiteral("aeAmount"));
    aeAmount->setReadOnly(true);
    aeAmount->setAlignment(Qt::AlignRight);
    vx::setControlTag(aeAmount, vx::tagFixed);

    // row++ stands on the last widget of a grid row. Movement and kit controls have rows of their
    // own (1 and 2 are the kit's, 0, 3 and 6 the movement's, 4 and 5 are shared), and QGridLayout
    // gives a row whose widgets are all hidden no height.
    int row = 0;
    g->addWidget(lVendor, row, 0);
    g->addWidget(elVendor, row, 1);
    g->addWidget(sName, row++, 2, 1, 2);
    g->addWidget(lCtrlAcct, row, 0);
    g->addWidget(elCtrlAcct, row, 1);
    g->addWidget(lStore, row, 2);
    g->addWidget(elStore, row++, 3);
    g->addWidget(lProdCode, row, 0);
    g->addWidget(elProdCode, row++, 1);
    g->addWidget(lDate, row, 0);
    g->addWidget(datePlace, row, 1);
    g->addWidget(lDoc, row, 2);
    g->addWidget(eDoc, row++, 3);
    g->addWidget(lUnits, row, 0);
    g->addWidget(niUnits, row, 1);
    g->addWidget(lCost, row, 2);
    g->addWidget(elCost, row++, 3);
    g->addWidget(lNotes, row, 0);
    g->addWidget(eNotes, row++, 1, 1, 3);
    g->addWidget(lAmount, row, 2);
    g->addWidget(aeAmount, row++, 3);
    g->setColumnStretch(3, 1);
    // The code and date column holds a whole code or date beside its edit's button, however
    // small the window opens.
    const int whole = fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMM")) + 32;
    g->setColumnMinimumWidth(1, whole);
    dtDate = new TDemoDate(datePlace);
    dtDate->GetControl()->setObjectName(QStringLiteral("dtDate"));

    // Connected once all controls exist, because the handlers read several of them. Filling the
    // edits in showLine fires these signals too.
    connect(elVendor->RightButton(), &QAction::triggered, this, [this] { dbCustomerClick(); });
    connect(elVendor, &QLineEdit::textChanged, this, [this] { eVendorChange(); });
    dtDate->setOnChange([this](QObject*) { dtDateChange(); });
    connect(niUnits, &QLineEdit::textChanged, this, [this] { UnitsChange(); });
    connect(elCost, &QLineEdit::textChanged, this, [this] { UnitsChange(); });
    connect(elCost->RightButton(), &QAction::triggered, this, [this] { sbCalcClick(); });
}

// Chooses which half of the record the form works on: CustCode, Date, Doc, Units, Cost and Descr
// for a movement, or the fields starting with Set for a kit component.
bool TProdLineEditForm::stockLine() const { return !vx::isKitLine(aa.Line); }

// For the other movement kinds the cost is neither shown nor read, and F10Click keeps the stored
// one.
bool TProdLineEditForm::costShown() const
{
    return vx::isReceiptLine(aa.Line) || aa.Line._type == plFREE_ISSUE;
}

// The quantity is a fixed-point integer, so text and number must be converted with the same
// decimals. A movement and a kit component keep theirs in different fields.
uint8_t TProdLineEditForm::unitsDecimals() const
{
    return stockLine() ? aa.Line.tmpDecimal : aa.Line.SetDecimal;
}

int32_t TProdLineEditForm::typedDate() const { return DateTime2IntDate(dtDate->Date()); }

// Fills the controls from the line. The visibility is set first for both kinds, so a control of
// the other kind never shows.
void TProdLineEditForm::showLine()
{
    const product_line_record_type& l = aa.Line;
    const bool stock = stockLine();
    for (QWidget* w : std::initializer_list<QWidget*>{lVendor, elVendor, sName, lDate, dtDate->GetControl(), lDoc, eDoc})
        w->setVisible(stock);
    for (QWidget* w : std::initializer_list<QWidget*>{lCtrlAcct, elCtrlAcct, lStore, elStore, lProdCode, elProdCode})
        w->setVisible(!stock);
    const bool cost = stock && costShown();
    for (QWidget* w : std::initializer_list<QWidget*>{lCost, elCost, lAmount, aeAmount})
        w->setVisible(cost);
    niUnits->setDecimals(unitsDecimals());
    if (stock) {
        elVendor->setText(Code2String(l.CustCode).trimmed());
        dtDate->setDate(IntDate2DateTime(l.Date));
        eDoc->setText(Kbl2String(l.Doc.Code.raw()).trimmed());
        niUnits->setText(Fixed2String(l.tmpDecimal, l.Units));
        if (cost)
            elCost->setText(Float2MoneyStr(PurchasePriceDecimals, l.Cost));
        eNotes->setText(l.Descr.text());
        // Called outright because setText emits textChanged only when the text differs: an empty
        // customer in a fresh edit would fire nothing. dtDateChange also sets the run button's
        // first state for a movement; a kit line has no date and keeps the button enabled.
        eVendorChange();
        dtDateChange();
    } else {
        elProdCode->setText(Kbl2String(l.SetProdCode.raw()));
        elStore->setText(Code2String(l.SetStore).trimmed());
        elCtrlAcct->setText(Code2String(l.SetCtrlAcct).trimmed());
        niUnits->setText(Fixed2String(l.SetDecimal, l.SetUnits));
        eNotes->setText(l.SetDescr.text());
        elProdCode->setFocus();
    }
    // Filling elVendor has set this flag through eVendorChange; it is cleared so that it stands
    // for changes made after the line was shown.
    vendorModified_ = false;
    // Comes last, when quantity, cost and date are all in place for the amount.
    UnitsChange();
}

// An empty override, so a changed edit sets off nothing here; the run button follows dtDateChange
// and the customer browser instead.
void TProdLineEditForm::AnyEditChanged(QObject*) {}

// Leaves the dialog open, since done is not called, and puts the focus on the control to correct
// after the message.
void TProdLineEditForm::refuse(QWidget* aControl, const QString& aMessage)
{
    ShowError(aMessage);
    SetFocusedControl(aControl);
}

// Checks run in the order quantity, date, cost for a movement, and quantity, card for a kit
// component. The first failure reports itself through refuse and returns, so one message is shown
// at a time. For a movement the results wait in locals until all checks have passed.
void TProdLineEditForm::F10Click()
{
    product_line_record_type& l = aa.Line;
    int32_t units = 0;
    try {
        units = String2Fixed(unitsDecimals(), niUnits->text());
    } catch (const EVexadorException& e) {
        refuse(niUnits, e.message());
        return;
    }
    // Zero is refused as well as a negative quantity.
    if (units <= 0) {
        refuse(niUnits, EVexadorException(1102, QStringLiteral("Kiekis ") + niUnits->text(), QStringLiteral("0"))
                            .message());
        return;
    }
    if (stockLine()) {
        const int32_t date = typedDate();
        // IsOpenPeriodDate fills the range, which the refusal quotes as [first,last].
        TPeriodRange range;
        if (!IsOpenPeriodDate(date, range)) {
            refuse(dtDate->GetControl(),
                   EVexadorException(1104, IntDate2Str4(date),
                                     QLatin1Char('[') + IntDate2Str4(range.First) + QLatin1Char(',') +
                                         IntDate2Str4(range.Last) + QLatin1Char(']'))
                       .message());
            return;
        }
        // Starts from the stored cost, so a FIFO or LIFO issue or a reservation is written back
        // with the cost it had.
        double cost = l.Cost;
        if (costShown()) {
            try {
                // Thrown inside the try so that a missing rate file is refused at elCost just like
                // a cost that cannot be read.
                if (!rates)
                    throw EVexadorException(1107, QString());
                vx::RateFileRecords r(*rates);
                // The date decides the rate, so it is checked before the cost is converted.
                cost = Str2HomeAmount(elCost->text(), date, r);
            } catch (const EVexadorException& e) {
                refuse(elCost, e.message());
                return;
            }
        }
        l.CustCode = String2Code(elVendor->text().trimmed());
        l.Date = date;
        l.Doc.Code.setText(eDoc->text());
        l.Units = units;
        l.Cost = cost;
        l.Descr.setText(eNotes->text().left(65));
        done(vx::mrOk);
        return;
    }
    product_code_type code{};
    code.setText(elProdCode->text().trimmed().left(13));
    const code_type store = String2Code(elStore->text().trimmed());
    const code_type acct = String2Code(elCtrlAcct->text().trimmed());
    TVexaBtrieve* cards = Btr(dbPDHD);
    // The three parts together must name an existing card. A successful find leaves that card in
    // the file's buffer, from which it is read below.
    if (!cards || !vx::findCard(*cards, acct, code, store)) {
        refuse(elProdCode,
               EVexadorException(1052, QStringLiteral("Atsargų kortelės"), vx::cardText(acct, code, store)).message());
        return;
    }
    const auto& card = *static_cast<const product_header_record_type*>(cards->Data());
    l.SetProdCode = code;
    l.SetStore = store;
    l.SetCtrlAcct = acct;
    l.SetDecimal = card.Decimal;
    try {
        // The quantity is read a second time because the check at the top used the decimals of the
        // component the line held before; the card found now may have others. Its decimals are
        // stored beside the quantity.
        l.SetUnits = String2Fixed(card.Decimal, niUnits->text());
    } catch (const EVexadorException& e) {
        refuse(niUnits, e.message());
        return;
    }
    l.SetDescr.setText(eNotes->text().left(65));
    done(vx::mrOk);
}

void TProdLineEditForm::EscClick() { done(vx::mrCancel); }

// ---- customers -------------------------------------------------------------------------

void TProdLineEditForm::dbCustomerClick()
{
    // A list that already exists means the customers are being browsed, so a second click is
    // ignored.
    if (!custBtr || LookupFromCustomer)
        return;
    vx::PickRequest r;
    r.File = custBtr;
    r.Key = keys::First;
    r.Start = elVendor->text();
    // Seven captions for seven cells: the code, the five items of kCustomerItems and the address.
    // A change to that array needs the same change here.
    r.Columns = {{QStringLiteral("Kodas"), QStringLiteral("Pavadinimas"), QStringLiteral(""), QStringLiteral(""),
                  QStringLiteral(""), QStringLiteral(""), QStringLiteral("Adresas")},
                 {},
                 [this](const void*, TLookupItem& item) { LookupFromCustomerData(item); }};
    // Enables the run button after the browser when the customer has changed since the line was
    // shown. It does not look at the date, but F10Click checks the period again.
    const auto copyButton = [this] {
        if (vendorModified_)
            if (QToolButton* run = Button(bbiCOPY))
                run->setEnabled(true);
    };
    // A row that GetShown does not find empties the edit.
    r.PickedAt = [this, copyButton](int32_t aPosition, TKeyNumber) {
        const bool found = custBtr->GetShown(aPosition);
        elVendor->setText(found ? Code2String(static_cast<const customer_record_type*>(custBtr->Data())->Code).trimmed()
                                : QString());
        // Set before copyButton, which does nothing while the flag is false.
        vendorModified_ = true;
        copyButton();
        // Called outright, as picking the code already typed emits no textChanged.
        eVendorChange();
    };
    r.Cancelled = copyButton;
    // Over the whole box.
    vx::PickPlace place{GroupBox1, true, {}, [this](TLookupListView* aList) {
                            aList->horizontalHeader()->setSectionsClickable(false);
                            if (QLayout* layout = GroupBox1->layout())
                                static_cast<QGridLayout*>(layout)->addWidget(aList, 0, 0, -1, -1);
                            aList->raise();
                        }};
    customerPicker_.Start(place, "LookupFromCustomer", r);
}

void TProdLineEditForm::LookupFromCustomerData(TLookupItem& aItem)
{
    // Reads the customer from the file's buffer, so the row's record has to be the current one
    // when this is called.
    const auto& c = *static_cast<const customer_record_type*>(custBtr->Data());
    aItem.Caption = Code2String(c.Code).trimmed();
    for (uint8_t item : kCustomerItems) {
        QString text;
        Data2String(*custBtr, &c, item, text);
        aItem.SubItems << text;
    }
    aItem.SubItems << vx::customerAddressText(c).trimmed();
}

void TProdLineEditForm::LookupFromCustomerDblClick() { customerPicker_.DblClick(); }

void TProdLineEditForm::LookupFromCustomerCancelClick() { customerPicker_.End(); }

void TProdLineEditForm::LookupFromCustomerEnd() { customerPicker_.End(); }

// Runs on each change of the text and looks the code up at once. An empty code counts as valid and
// shows no name. The shade is a warning alone: F10Click writes the code whether it was found or
// not.
void TProdLineEditForm::eVendorChange()
{
    vendorModified_ = true;
    const code_type code = String2Code(elVendor->text().trimmed());
    if (code.raw().isEmpty() || !custBtr) {
        shade(elVendor, Qt::white);
        sName->clear();
        return;
    }
    // The search reads into a local record, and the name is taken from there once IsamOK confirms
    // the find.
    customer_record_type c{};
    TKeyBuff key{};
    std::memcpy(key, code.Chars, sizeof code.Chars);
    int32_t ref = 0;
    custBtr->FindRecord(keys::First, key, ref, &c);
    if (custBtr->IsamOK) {
        shade(elVendor, Qt::white);
        sName->setText(c.Name.text().trimmed());
    } else {
        shade(elVendor, kErrorShade);
        sName->clear();
    }
}

// Colours the date and allows the run button by the same period test that F10Click makes, so a
// closed date shows while it is being typed.
void TProdLineEditForm::dtDateChange()
{
    TPeriodRange range;
    const bool open = IsOpenPeriodDate(typedDate(), range);
    dtDate->setColor(open ? QColor(Qt::white) : kErrorShade);
    if (QToolButton* run = Button(bbiCOPY))
        run->setEnabled(open);
}

// Shows quantity times cost in the home currency at the typed date: 3 units at 2.50 give 7.50.
// Kinds without a visible cost show nothing.
void TProdLineEditForm::UnitsChange()
{
    if (!aeAmount)
        return;
    if (!stockLine() || !costShown()) {
        aeAmount->clear();
        return;
    }
    try {
        const double units = Fixed2Float(unitsDecimals(), String2Fixed(unitsDecimals(), niUnits->text()));
        if (!rates)
            throw EVexadorException(1107, QString());
        vx::RateFileRecords r(*rates);
        aeAmount->setText(Float2MoneyStr(2, units * Str2HomeAmount(elCost->text(), typedDate(), r)));
    } catch (const EVexadorException&) {
        aeAmount->clear();
    }
}

// Acts as if Shift+F2 had been pressed in the cost edit. The focus moves there first, and the
// handler is called directly, so the event may live on the stack.
void TProdLineEditForm::sbCalcClick()
{
    elCost->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F2, Qt::ShiftModifier);
    FormKeyDown(&key);
}

// Replaces the base's handling: one pick fills the whole key of the component, whichever of the
// three edits opened the browser. Unlike in the base, choosing no row empties the edits instead of
// leaving them.
void TProdLineEditForm::ProductPicked(int32_t position, TKeyNumber aKey)
{
    TVexaBtrieve* cards = Btr(dbPDHD);
    bool read = false;
    if (position != 0) {
        TKeyBuff key{};
        int32_t ref = position;
        try {
            cards->xGetRecord(aKey, key, ref, cards->Data());
            read = cards->IsamOK;
        } catch (const EBtrieveException& e) {
            // An invalid address means the card is no longer at that position, which is treated
            // like no pick; any other error goes on to the caller.
            if (e.ErrorCode() != vxbtr::kInvalidAddress)
                throw;
        }
    }
    if (!read) {
        for (TLookupEdit* e : {elProdCode, elStore, elCtrlAcct})
            e->clear();
        return;
    }
    const auto& c = *static_cast<const product_header_record_type*>(cards->Data());
    elProdCode->setText(Kbl2String(c.ProdCode.raw()));
    elStore->setText(Code2String(c.Store).trimmed());
    elCtrlAcct->setText(Code2String(c.CtrlAcct).trimmed());
    // The card's name replaces the description for a kit component; a movement keeps its own text.
    if (vx::isKitLine(aa.Line))
        eNotes->setText(c.Name.text().trimmed());
}
