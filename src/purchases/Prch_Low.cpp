// The purchase dialog base: its controls, creation, showing a stored purchase, the parties,
// tax-code boxes, dates, status text, buttons, modes and refresh messages.
#include "purchases/Prch_Low.h"

#include "data/Bank_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Money.h"
#include "data/MoneyToCurrency.h"
#include "data/TaxMode.h"
#include "data/DocumentVatCodes.h"
#include "data/Vexa_Dsc.h"
#include "data/Wage_Utl.h"
#include "data/WaitCursor.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "ledger/TaxCodes.h"
#include "purchases/PrchTotals.h"
#include "shell/Comps.h"
#include "shell/FieldColour.h"
#include "shell/FileSelect.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/SaveRefusal.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

// Background of the buyer's code field while a purchase is being edited and the code is known;
// showParty uses it in place of the plain window colour.
const QColor kCream{0xFF, 0xFB, 0xF0};

// Read from the palette at each call rather than kept in a constant, so fields reset to normal
// follow the application's current colours.
QColor windowColor() { return QApplication::palette().color(QPalette::Base); }

// Makes a right-aligned result field that the user cannot type in. The parent owns it, and a width
// of 0 leaves the minimum width as Qt has it.
QLineEdit* shownEdit(QWidget* parent, const char* name, int width = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    vx::setControlTag(e, vx::tagFixed);
    if (width > 0)
        e->setMinimumWidth(width);
    return e;
}

}  // namespace

QString TPrchFormLow::Caption() { return QStringLiteral("Įsigijimo sąskaita"); }

// Builds the controls and empties them; files and data come later, in CreateForm. Each step leans
// on the one before: the date setting picks captions inside buildControls, and Clear needs the
// controls to exist.
TPrchFormLow::TPrchFormLow(QWidget* aOwner, const QString& aName)
    : TDocFormLow(aOwner, aName,
                {bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiEDIT, bbiSAVE, bbiREG_GL, bbiDR_CR, bbiON_ACC, bbiDELETE,
                 bbiNEXT, bbiLAST, bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(Caption());
    // Must be read before buildControls, because buildHeader chooses the two date captions from
    // it. dtRcptDateChange later uses the same value to decide which date may not be later, so
    // captions and check agree.
    dateCaptionSetting = vx::purchasesByReceipt();
    buildControls();
    ControlsBuilt();
    resize(900, 640);
    setMinimumWidth(NavPanel ? NavPanel->width() + 16 : 600);
    Clear();
    try {
        PostAfterCreate(dbpwDOCUMENTS);
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        // The constructor is still running here, so close() is queued and runs from the event loop
        // once the object is complete.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

TPrchFormLow::~TPrchFormLow() = default;

// Gives the header record inside the purchase file's own buffer, not a copy: moving that file to
// another record changes what an earlier reference shows, and writing through the reference
// changes the buffer.
purchase_header_record_type& TPrchFormLow::CurPcHd() const
{
    // Stands in while the purchase file is not open. It is blanked again at each such call, so
    // nothing written to it lasts and callers see an empty purchase number.
    static purchase_header_record_type none{};
    TVexaBtrieve* f = Btr(dbPCHD);
    return f ? *static_cast<purchase_header_record_type*>(f->Data()) : (none = {});
}

// ---- controls ----------------------------------------------------------------------------

void TPrchFormLow::buildControls()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);
    // These three calls set gbHeader, gbGrid and gbTotals, which are parented to the form at
    // first. Adding them to the layout below moves them under GroupBox1, so the calls must come
    // before the addWidget lines.
    buildHeader();
    buildGrid();
    buildTotals();
    v->addWidget(gbHeader);
    // The grid alone has a stretch factor, so extra window height goes to the purchase lines and
    // not to the header or totals.
    v->addWidget(gbGrid, 1);
    v->addWidget(gbTotals);
    // The link status line under the totals: the base's status bar belongs to its progress runs.
    statusText = new QLabel(box);
    statusText->setObjectName(QStringLiteral("StatusPane0"));
    statusText->setFrameShape(QFrame::StyledPanel);
    statusText->setFrameShadow(QFrame::Sunken);
    statusText->setMinimumHeight(statusText->fontMetrics().height() + 6);
    v->addWidget(statusText);
    buildBrowsers();

    const QString hints[][2] = {{QStringLiteral("Perkelti į Excel'į"), {}},
                                {QStringLiteral("Perkelti į Excel'į pagal formą"), {}},
                                {QStringLiteral("Perkelti į PDF"), {}},
                                {QStringLiteral("Perkelti į PDF pagal formą"), {}},
                                {QStringLiteral("Užregistruoti bendrajame žurnale"), {}},
                                {QStringLiteral("Užregistruoti skolose"), {}},
                                {QStringLiteral("Užregistruoti Atskaitingo asmens kortelėje"), {}}};
    // Runs parallel to the hints array: the tooltip for buttons[i] is hints[i][0], so a button
    // added or moved here needs the same change there.
    const TsbName buttons[] = {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF, bbiREG_GL, bbiDR_CR, bbiON_ACC};
    for (std::size_t i = 0; i < std::size(buttons); ++i)
        if (QToolButton* b = Button(buttons[i]))
            b->setToolTip(hints[i][0]);
    // Connects a toolbar button to a member function that wants a Sender. The button itself is
    // passed on, and through the handlers reaches PrintForm, which is how one handler can serve
    // both an Excel and a PDF button. Buttons the toolbar lacks are skipped.
    auto wire = [this](TsbName b, auto handler) {
        if (QToolButton* button = Button(b))
            connect(button, &QToolButton::clicked, this, [this, button, handler] { (this->*handler)(button); });
    };
    wire(bbiEXCEL, &TPrchFormLow::CtrlF2Click);
    wire(bbiADOBE, &TPrchFormLow::CtrlF2Click);
    wire(bbiEXCEL_FORM, &TPrchFormLow::ShiftF2Click);
    wire(bbiPDF, &TPrchFormLow::ShiftF2Click);
    if (QToolButton* b = Button(bbiREG_GL))
        connect(b, &QToolButton::clicked, this, [this] { LinkedGlTrans(); });
    if (QToolButton* b = Button(bbiDR_CR))
        connect(b, &QToolButton::clicked, this, [this] { LinkedDrCr(); });
    if (QToolButton* b = Button(bbiON_ACC))
        connect(b, &QToolButton::clicked, this, [this] { LinkedOA(); });
}

QString TPrchFormLow::searchHint() { return QStringLiteral("Paieška, taip pat {F5}, taip pat ieškomo pradžia + {F5}"); }

void TPrchFormLow::buildHeader()
{
    auto* header = new QGroupBox(this);
    gbHeader = header;
    header->setObjectName(QStringLiteral("gbHeader"));
    auto* g = new QGridLayout(header);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(2);
    auto label = [header](const QString& text) { return new QLabel(text, header); };

    cbNO = new TxComboBox(header);
    cbNO->setObjectName(QStringLiteral("cbNO"));
    cbNO->setEditable(true);
    cbNO->setMaxLength(20);
    cbNO->setMinimumWidth(150);
    vx::setControlTag(cbNO, vx::tagSearch);
    sbNo = new QToolButton(header);
    sbNo->setObjectName(QStringLiteral("sbNo"));
    sbNo->setText(QStringLiteral("..."));
    sbDate = new QToolButton(header);
    sbDate->setObjectName(QStringLiteral("sbDate"));
    sbDate->setText(QStringLiteral("..."));
    for (QToolButton* b : {sbNo, sbDate})
        b->setToolTip(searchHint());

    // The setting swaps the two captions, not the fields: with it on, dtDate holds the receipt
    // date and dtRcptDate the issue date.
    lDate = label(dateCaptionSetting ? QStringLiteral("Gavimo data") : QStringLiteral("Išrašymo data"));
    lRcptDate = label(dateCaptionSetting ? QStringLiteral("Išrašymo data") : QStringLiteral("Gavimo data"));
    // An empty widget of fixed size that reserves the grid cell; the date picker is created on top
    // of it further down.
    auto* phDate = new QWidget(header);
    phDate->setObjectName(QStringLiteral("phDate"));
    phDate->setFixedSize(100, 21);
    auto* phRcptDate = new QWidget(header);
    phRcptDate->setObjectName(QStringLiteral("phRcptDate"));
    phRcptDate->setFixedSize(100, 21);

    // Makes a code field for one party. The left button is hidden and the right one starts the
    // search; the ten-character limit is on typed input.
    auto party = [header](const char* name, const QString& hint) {
        auto* e = new TLookupEdit(header);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(10);
        e->setToolTip(hint);
        e->setProperty("TextHint", hint);
        e->LeftButton()->setVisible(false);
        e->RightButton()->setProperty("ImageIndex", 0);
        vx::setControlTag(e, vx::tagFilled);
        e->setMinimumWidth(110);
        return e;
    };
    elFromCode = party("elFromCode", QStringLiteral("Tiekėjas"));
    elSoldToCode = party("elSoldToCode", QStringLiteral("Pirkėjas"));
    // The arrays hold references to member pointers, so the loop fills sFrom and sSoldTo
    // themselves. Labels must exist before partyRows places them in the grid.
    for (auto* fields : {&sFrom, &sSoldTo})
        for (QLabel*& l : *fields) {
            l = new QLabel(header);
            l->setMinimumWidth(60);
        }

    g->addWidget(label(QStringLiteral("Serija ir Nr.")), 0, 0);
    auto* noRow = new QHBoxLayout;
    noRow->addWidget(cbNO, 1);
    noRow->addWidget(sbNo);
    g->addLayout(noRow, 0, 1);
    g->addWidget(lDate, 0, 2);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(phDate);
    dateRow->addWidget(sbDate);
    g->addLayout(dateRow, 0, 3);
    g->addWidget(lRcptDate, 0, 4);
    g->addWidget(phRcptDate, 0, 5);
    // The pickers take their placeholders' cells; the receipt date follows in the tab order.
    dtDate = new TDemoDate(phDate);
    dtRcptDate = new TDemoDate(phRcptDate);
    // GetControl can give null, so the object name and width are set only where there is a real
    // picker to receive them.
    for (auto [d, name] : {std::pair{dtDate, "dtDate"}, std::pair{dtRcptDate, "dtRcptDate"}})
        if (TMyDateTimePicker* p = d->GetControl()) {
            p->setObjectName(QLatin1String(name));
            p->setFixedWidth(100);
        }
    if (dtDate->GetControl() && dtRcptDate->GetControl())
        QWidget::setTabOrder(dtDate->GetControl(), dtRcptDate->GetControl());
    dtDate->setOnChange([this](QObject*) { dtDateChange(); });
    dtRcptDate->setOnChange([this](QObject*) { dtRcptDateChange(); });

    // Lays one party out over three grid rows. The label indexes are fixed by showParty: 0 name, 1
    // company code, 2 VAT code, 3 address, 4 account, 5 bank name. Changing the order here means
    // changing it there.
    auto partyRows = [&](int row, const QString& caption, TLookupEdit* edit, std::array<QLabel*, 6>& f) {
        g->addWidget(label(caption), row, 0);
        g->addWidget(edit, row, 1);
        g->addWidget(f[0], row, 2, 1, 4);
        g->addWidget(label(QStringLiteral("Įm. kodas")), row + 1, 0);
        g->addWidget(f[1], row + 1, 1);
        g->addWidget(label(QStringLiteral("PVM kodas")), row + 1, 2);
        g->addWidget(f[2], row + 1, 3);
        g->addWidget(f[3], row + 1, 4, 1, 2);
        g->addWidget(label(QStringLiteral("A/s")), row + 2, 0);
        g->addWidget(f[4], row + 2, 1, 1, 2);
        g->addWidget(f[5], row + 2, 3, 1, 3);
    };
    partyRows(1, QStringLiteral("Tiekėjas"), elFromCode, sFrom);
    // The supplier takes rows 1 to 3, so the buyer starts at row 4 and ends at row 6. With the
    // number and date row 0 that makes seven rows, the row span given to the invoice kind box
    // below.
    partyRows(4, QStringLiteral("Pirkėjas"), elSoldToCode, sSoldTo);

    gbInvType = new QGroupBox(header);
    gbInvType->setObjectName(QStringLiteral("rgInvType"));
    gbInvType->setToolTip(QStringLiteral("Sąskaitos rūšis: PVM s.-f./ Kvitas/ ne PVM/ Debetinė iš pirkėjo"));
    rgInvType = new QButtonGroup(this);
    auto* kinds = new QVBoxLayout(gbInvType);
    kinds->setContentsMargins(6, 2, 6, 2);
    kinds->setSpacing(0);
    const QString kindNames[] = {QStringLiteral("PVM SF"), QStringLiteral("Kvitas"), QStringLiteral("ne PVM"),
                                 QStringLiteral("Pirkėjo")};
    // The button ids 0 to 3 are the indexes SetData gets from vx::purchaseKindIndex, so the
    // captions must stay in that order.
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(kindNames[i], gbInvType);
        rgInvType->addButton(r, i);
        kinds->addWidget(r);
    }
    g->addWidget(gbInvType, 0, 6, 7, 1);
    g->setColumnStretch(5, 1);
    // idClicked is sent for user clicks and not for setChecked, so SetData can select a kind
    // without running the handler. The status group in buildTotals uses the same handler.
    connect(rgInvType, &QButtonGroup::idClicked, this, [this] { rgStatusClick(); });

    // textChanged also fires when code sets the text, so showParty runs while SetData fills the
    // field; showing_ tells it that this is not a user's change.
    connect(elFromCode, &QLineEdit::textChanged, this, [this] { eCustomerCodeChange(elFromCode); });
    connect(elSoldToCode, &QLineEdit::textChanged, this, [this] { ePayeeCodeChange(elSoldToCode); });
    connect(elFromCode->RightButton(), &QAction::triggered, this, [this] {
        // The mode is tested at the moment of the click, not when connecting. While browsing the
        // button looks for purchases, otherwise it looks for a customer.
        if (ldMode == ldLOOKUP)
            sbLookupClick(elFromCode);
        else
            sbCustomerClick(elFromCode);
    });
    connect(elSoldToCode->RightButton(), &QAction::triggered, this, [this] { sbCustomerClick(elSoldToCode); });
    connect(sbNo, &QToolButton::clicked, this, [this] { sbLookupClick(sbNo); });
    connect(sbDate, &QToolButton::clicked, this, [this] { sbLookupClick(sbDate); });
    // A typed purchase number goes through the tax handler, where a sender other than the two tax
    // boxes only marks the purchase as changed and, while editing, recalculates the totals.
    connect(cbNO, &QComboBox::currentTextChanged, this, [this] { cbTaxChange(cbNO); });
}

void TPrchFormLow::buildTotals()
{
    auto* totals = new QGroupBox(this);
    gbTotals = totals;
    totals->setObjectName(QStringLiteral("gbTotals"));
    auto* g = new QGridLayout(totals);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(2);
    auto label = [totals](const QString& text) { return new QLabel(text, totals); };
    auto dataEdit = [totals](const char* name) {
        auto* e = new QLineEdit(totals);
        e->setObjectName(QLatin1String(name));
        e->setAlignment(Qt::AlignRight);
        e->setMinimumWidth(70);
        return e;
    };
    aeSume = shownEdit(totals, "aeSume", 70);
    eExtraAmount = dataEdit("eExtraAmount");
    aeTotalCorrected = shownEdit(totals, "aeTotalCorrected", 70);
    eDiscTakenIntoCost = dataEdit("eDiscTakenIntoCost");
    cbTax = new TxComboBox(totals);
    cbTax->setObjectName(QStringLiteral("cbTax"));
    cbTax->setEditable(true);
    cbTax->setMaxLength(10);
    cbTax->setMinimumWidth(70);
    aeTaxAmount = shownEdit(totals, "aeTaxAmount", 70);
    eExtraTax = new TLookupEdit(totals);
    eExtraTax->setObjectName(QStringLiteral("eExtraTax"));
    eExtraTax->setToolTip(QStringLiteral("PVM koregavimas"));
    eExtraTax->setProperty("TextHint", QStringLiteral("PVM koregavimas"));
    eExtraTax->LeftButton()->setVisible(false);
    eExtraTax->RightButton()->setProperty("ImageIndex", 4);
    eExtraTax->setAlignment(Qt::AlignRight);
    eExtraTax->setMinimumWidth(70);
    aeAmount = dataEdit("aeAmount");
    aePayed = dataEdit("aePayed");
    niDueDays = new QSpinBox(totals);
    niDueDays->setObjectName(QStringLiteral("niDueDays"));
    // The spin box clamps whatever it is given to this range, so payment terms of 300 days set by
    // showParty would show as 255.
    niDueDays->setRange(0, 255);
    niDueDays->setMinimumWidth(60);
    aePayDue = shownEdit(totals, "aePayDue", 70);
    eCurrency = dataEdit("eCurrency");
    eCurrency->setMaxLength(3);
    eCurrency->setMinimumWidth(50);

    g->addWidget(label(QStringLiteral("Suma")), 0, 0);
    g->addWidget(aeSume, 0, 1);
    g->addWidget(label(QStringLiteral("+/-")), 0, 2);
    g->addWidget(eExtraAmount, 0, 3);
    g->addWidget(aeTotalCorrected, 0, 4);
    g->addWidget(label(QStringLiteral("+Savikainą+")), 0, 5);
    g->addWidget(eDiscTakenIntoCost, 0, 6);
    g->addWidget(label(QStringLiteral("Mokesčiai")), 1, 0);
    g->addWidget(cbTax, 1, 1);
    g->addWidget(aeTaxAmount, 1, 2, 1, 2);
    g->addWidget(label(QStringLiteral("Priedas")), 1, 4);
    g->addWidget(eExtraTax, 1, 5, 1, 2);
    g->addWidget(label(QStringLiteral("VISO pagal sąskaitą")), 2, 0);
    g->addWidget(aeAmount, 2, 1);
    g->addWidget(label(QStringLiteral("Apmokėta")), 2, 2);
    g->addWidget(aePayed, 2, 3);
    g->addWidget(label(QStringLiteral("Apmokėti per")), 2, 4);
    g->addWidget(niDueDays, 2, 5);
    g->addWidget(eCurrency, 2, 6);
    g->addWidget(label(QStringLiteral("Mokėtina")), 3, 0);
    g->addWidget(aePayDue, 3, 1);

    gbStatus = new QGroupBox(QStringLiteral("Būvis"), totals);
    gbStatus->setObjectName(QStringLiteral("rgStatus"));
    rgStatus = new QButtonGroup(this);
    auto* st = new QGridLayout(gbStatus);
    st->setContentsMargins(6, 2, 6, 2);
    st->setVerticalSpacing(0);
    const QString names[] = {QStringLiteral("Paruošta"), QStringLiteral("Gauta"), QStringLiteral("Apmokėta"),
                             QStringLiteral("Gražinta"), QStringLiteral("Įkelta")};
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(names[i], gbStatus);
        rgStatus->addButton(r, i);
        // Fills downwards, three to a column: i = 2 lands in row 2 of column 0, i = 3 in row 0 of
        // column 1 and i = 4 in row 1 of column 1.
        st->addWidget(r, i % 3, i / 3);
    }
    g->addWidget(gbStatus, 0, 7, 4, 1);
    g->setColumnStretch(8, 1);
    connect(rgStatus, &QButtonGroup::idClicked, this, [this] { rgStatusClick(); });

    connect(cbTax, &QComboBox::currentTextChanged, this, [this] { cbTaxChange(cbTax); });
    // RecalcTotal reads the three fields together, so one handler serves them and needs no sender.
    // The cast gives the list a single element type.
    for (QLineEdit* e : {eExtraAmount, eDiscTakenIntoCost, static_cast<QLineEdit*>(eExtraTax)})
        connect(e, &QLineEdit::textChanged, this, [this] { eExtraAmountChange(); });
    // A typed invoice total is only checked for being a valid amount; it does not start a
    // recalculation, which would overwrite it.
    connect(aeAmount, &QLineEdit::textChanged, this, [this] { aeAmountChange(); });
    connect(eExtraTax->RightButton(), &QAction::triggered, this, [this] { sbCalcClick(eExtraTax); });
}

// ---- creation ----------------------------------------------------------------------------

void TPrchFormLow::CreateForm()
{
    // Opens the files and shows the first state of the form. The order matters: files before any
    // Btr call, tax lists and the line collection before SetData.
    const vx::WaitCursor wait;
    TCustForm::CreateForm();
    OpenBtrs(db_set_type{dbACCT, dbGLTH, dbRATE, dbBANK, dbPDHD, dbPDLN, dbOAHD, dbOALN, dbWDED, dbPCHD, dbPCLN,
                         dbDCHD, dbDCLN});
    ldBtr = Btr(dbPCHD);
    // Moving through purchases then follows the date key.
    ldBtr->SetKeyNumber(keys::PCHD::Date);
    // The customer search of the party edits is wired in buildHeader: the supplier's button
    // browses purchases while browsing.
    elFromCode->fBtr = Btr(dbCUST);
    elSoldToCode->fBtr = Btr(dbCUST);
    Clear();
    // Also points elFromCode at the purchase file, replacing the customer file assigned above,
    // while the buyer's field stays on customers.
    SetMode(ldLOOKUP);
    SetNavButtons();
    // Has to come before SetData, which looks the stored tax code up in cbTax and colours it as an
    // error when the list does not hold it.
    FillTaxLists();
    if (QAbstractButton* b = rgInvType->button(0))
        b->setChecked(true);
    if (QAbstractButton* b = rgStatus->button(0))
        b->setChecked(true);
    // SetData, EvaluateGLTrans and RecalcTotal return at once while this is null, so calls that
    // arrive before this point do nothing.
    lnList = std::make_unique<TPrchCollection>(10, 10);
    SetData();
    oldSel = QRect(-1, -1, 0, 0);
    RestoreColumnWidths();
}

void TPrchFormLow::FillTaxLists()
{
    // Rebuilds the tax code choices of the totals and of the grid's editor from the deduction
    // file, in code order, keeping what the grid editor had selected if it is still offered.
    TVexaBtrieve* codes = Btr(dbWDED);
    // The first item is blank, so that no tax code can be chosen; it is also the fallback index 0
    // below.
    QStringList items{QString()};
    if (codes) {
        const vx::DocumentVatCodes vat(true);
        for (bool ok = vx::firstByKey(*codes, keys::WDED::Code); ok; ok = codes->NextRecord()) {
            const auto& d = vx::rec<deduction_record_type>(*codes);
            if (vat.offers(d))
                items << d.Code.text();
        }
    }
    setTaxItems(items);
    // Clearing and refilling the box changes its current text, and cbTaxChange would take that for
    // a user's edit. The old flag is put back at the end because the caller may already have
    // raised it.
    const bool was = showing_;
    showing_ = true;
    const QString itemText = cbItemTax ? cbItemTax->currentText() : QString();
    if (cbItemTax) {
        cbItemTax->clear();
        cbItemTax->addItems(items);
        // findText gives -1 for a code that is no longer offered, and max turns that into 0, the
        // blank item.
        cbItemTax->setCurrentIndex(std::max(0, cbItemTax->findText(itemText)));
    }
    showing_ = was;
}

void TPrchFormLow::freeLines()
{
    if (lnList)
        lnList->FreeAll();
}

// ---- showing a purchase --------------------------------------------------------------------

void TPrchFormLow::SetData()
{
    // Shows the record now in the purchase file's buffer: header fields first, then parties,
    // lines, totals and buttons. It reads the buffer without positioning the file, so the caller
    // must have the wanted record there.
    if (!lnList || !ldBtr)
        return;
    const ld_mode_type mode = ldMode;
    // Taken before ldMode is overwritten below; the invoice kind needs to know whether the form
    // was really being edited.
    const bool wasEditing = editing();
    // The destructor puts mode and flag back on the way out, also when a file call throws, so the
    // form cannot stay stuck in browse mode with change handling switched off.
    struct RestoreMode {
        TPrchFormLow* f;
        ld_mode_type mode;
        bool showing;
        ~RestoreMode()
        {
            f->ldMode = mode;
            f->showing_ = showing;
        }
    } restore{this, mode, showing_};
    // Handlers called while the header is filled must act as in browsing: showParty then shows the
    // stored bank account and leaves the stored due days alone, and dtDateChange does not copy its
    // date over the receipt date.
    ldMode = ldLOOKUP;
    showing_ = true;

    purchase_header_record_type& h = CurPcHd();
    oldCode = h.PrchCode;
    const QString number = h.PrchCode.text();
    cbNO->setEditText(number);
    setWindowTitle(number.isEmpty() ? Caption() : Caption() + u' ' + number);
    niDueDays->setValue(h.DueDays);
    aePayed->setText(Money2Text(h.AmountPayed));
    aeAmount->setText(Money2Text(h.Amount));

    const QString taxCode = h.Tax.Code.text();
    // A stored code missing from the list is still shown, as free text on the error colour. An
    // empty code is never an error.
    const int taxItem = cbTax->findText(taxCode);
    if (taxItem >= 0) {
        cbTax->setCurrentIndex(taxItem);
        vx::setFieldColour(cbTax, windowColor());
    } else {
        cbTax->setEditText(taxCode);
        vx::setFieldColour(cbTax, taxCode.isEmpty() ? windowColor() : vx::kErrorColour);
    }

    eExtraAmount->setText(ExtraPayment2String(h.ExtraAmnt));
    eDiscTakenIntoCost->setText(ExtraPayment2String(h.DiscTakenIntoCost));
    eExtraTax->setText(ExtraPayment2String(h.ExtraTax));
    QString currency = h.Currency.text();
    // A purchase without a currency is shown in the home currency, except when that is the euro:
    // then the field stays blank.
    if (currency.isEmpty() && vx::homeCurrencyCode() != EuroSign)
        currency = vx::homeCurrencyCode();
    eCurrency->setText(currency);

    // A zero date means none is stored and shows as today. A missing receipt date takes the date
    // just set in dtDate, so dtDate must be filled first.
    dtDate->setDate(h.Date != 0 ? IntDate2DateRaw(h.Date) : IntDate2DateRaw(TodayIntDate()));
    dtDateChange();
    dtRcptDate->setDate(h.RcptDate != 0 ? IntDate2DateRaw(h.RcptDate) : dtDate->Date());
    dtRcptDateChange();

    const int kind = vx::purchaseKindIndex(h.InvType);
    if (kind >= 0) {
        rgInvType->button(kind)->setChecked(true);
    } else if (wasEditing) {
        rgInvType->button(0)->setChecked(true);
    } else {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for a moment to show an unknown kind with nothing selected.
        rgInvType->setExclusive(false);
        for (QAbstractButton* b : rgInvType->buttons())
            b->setChecked(false);
        rgInvType->setExclusive(true);
    }

    elFromCode->setText(h.From.Code.text());
    // Called directly because setText sends no signal when the code is the same as before, and the
    // next purchase of the same supplier may still hold another account or bank.
    eCustomerCodeChange(elFromCode);
    elSoldToCode->setText(h.SoldTo.Code.text());
    ePayeeCodeChange(elSoldToCode);
    // The real mode returns before the lines are shown; from here on the link text and the buttons
    // depend on whether the user is browsing or editing.
    ldMode = mode;

    // The lines must be loaded before the totals below, which are worked out from the header and
    // this list together.
    vx::loadPurchaseLines(*Btr(dbPCLN), h.PrchCode, *lnList);
    SetDataLines();

    const uint8_t decimals = vx::purchasePriceDecimals();
    const vx::StoredPurchaseTotals totals = vx::storedPurchaseTotals(h, *lnList, *Btr(dbWDED));
    aeSume->setText(Float2MoneyStr(decimals, totals.Sume));
    aeTotalCorrected->setText(Float2MoneyStr(2, totals.TotalCorrected));
    aeTaxAmount->setText(Money2Text(totals.TaxAmount));
    aeAmount->setText(Money2Text(h.Amount));
    aePayDue->setText(Money2Text(totals.PayDue));

    rgStatus->button(vx::purchaseStatusIndex(h.Status))->setChecked(true);
    EvaluateGLTrans();

    const bool browsing = ldMode == ldLOOKUP && !number.isEmpty();
    auto enable = [this](TsbName b, bool on) {
        if (QToolButton* button = Button(b))
            button->setEnabled(on);
    };
    // A header with Mode 'U' can be neither edited nor deleted, but it can still be copied and
    // printed.
    enable(bbiEDIT, browsing && h.Mode != 'U');
    enable(bbiDELETE, browsing && h.Mode != 'U');
    enable(bbiCOPY, browsing);
    const bool print = browsing && spreadsheetOffered();
    enable(bbiEXCEL, print);
    enable(bbiEXCEL_FORM, print);
    enable(bbiADOBE, print);
    enable(bbiPDF, print);
    EnableRegButtons();

    for (QToolButton* b : {sbProdCode, sbProdStore, sbProdName, sbCalc})
        b->setEnabled(false);
    // Clearing the drop-down items also clears the edit text, so the number has to be written
    // again.
    cbNO->clear();
    cbNO->setEditText(number);
    sgLines->scrollToTop();
    if (wasEditing && kind < 0) {
        // A kind outside the list becomes the first one, and that is a change.
        ldMode = mode;
        // The change must be recorded as a real one, so the flag is lowered before Modified.
        // RestoreMode sets it back to the caller's value on return.
        showing_ = false;
        Modified();
    }
}

// One button answers for the whole group: SetData and SetMode apply this result to both Excel
// buttons and both PDF buttons.
bool TPrchFormLow::spreadsheetOffered() const { return Offers(bbiEXCEL); }

// Decides which linked records can be opened for the purchase in the buffer. SetData and SetMode
// both call it, since either the record or the mode may have changed.
void TPrchFormLow::EnableRegButtons()
{
    const purchase_header_record_type& h = CurPcHd();
    const bool browse = ldMode == ldLOOKUP;
    const bool browsing = browse && !h.PrchCode.isEmpty();
    const bool glRefused = DbAccessState[dbpwGENERAL_LEDGER] == 1;
    auto enable = [this](TsbName b, bool on) {
        // A button the form does not offer stays disabled whatever the record says.
        if (QToolButton* button = Button(b))
            button->setEnabled(on && Offers(b));
    };
    // With Status 'P' the ledger button needs an existing transaction: TransNo 0 disables it,
    // TransNo 15 enables it. Other statuses do not need one, but an access state of 1 for the
    // ledger disables it in each case.
    enable(bbiREG_GL, browsing && !(h.TransNo == 0 && h.Status == 'P') && !glRefused);
    enable(bbiDR_CR, browsing && h.Status != 'K' && h.Status != 'P');
    // A nonzero oaLinkNo is enough while browsing, even if the purchase number is empty; a paid
    // amount counts only together with a number.
    enable(bbiON_ACC, (browsing && h.AmountPayed != 0) || (browse && h.oaLinkNo != 0));
}

void TPrchFormLow::EvaluateGLTrans()
{
    // The status line describes stored links, so it keeps its last text during editing. Past this
    // test the files below must be open, and CreateForm opens them before it creates lnList.
    if (editing() || !lnList || !statusText)
        return;
    const vx::PurchaseLinkFiles files{*Btr(dbGLTH), *Btr(dbOALN), *Btr(dbOAHD),
                                      *Btr(dbDCHD), *Btr(dbDCLN), *Btr(dbACCT)};
    statusText->setText(vx::purchaseLinkText(CurPcHd(), *lnList, files, debtType));
}

// ---- parties -------------------------------------------------------------------------------

void TPrchFormLow::showParty(TLookupEdit* aEdit, const r255_doc_customer_record_type& aStored,
                             std::array<QLabel*, 6>& aFields, bool aBuyer)
{
    if (!aEdit || !Btr(dbCUST))
        return;
    // showing_ separates a code typed by the user from one filled in by SetData, which must not
    // mark the purchase as changed.
    if (editing() && !showing_)
        Modified();
    TVexaBtrieve& customers = *Btr(dbCUST);
    const QString text = aEdit->text();
    customer_record_type c{};
    // An empty code is not searched for and counts as not found.
    const bool found = !text.isEmpty() && vx::findByCode(customers, keys::CUST::Code, String2Kbl(text));
    if (found) {
        c = vx::rec<customer_record_type>(customers);
        vx::setFieldColour(aEdit, aBuyer && editing() ? kCream : windowColor());
    } else if (editing() || !text.isEmpty()) {
        vx::setFieldColour(aEdit, vx::kErrorColour);
        vx::disableSave(*this);
    }
    // Built at the first call and kept for the life of the program, so both parties share one
    // field description.
    static const std::unique_ptr<data_descr_type> descr = DataDescrOf(dbCUST);
    aFields[0]->setText(found ? c.Name.text() : QString());
    aFields[1]->setText(found ? vx::dataToString(*descr, &c, vx::custRegister) : QString());
    aFields[2]->setText(found ? vx::dataToString(*descr, &c, vx::custVatCode) : QString());
    aFields[3]->setText(found ? vx::dataToString(*descr, &c, vx::custAddress) : QString());
    // A stored purchase shows the account saved with it, even if the customer's record has changed
    // since. During editing the customer's present account is shown.
    if (editing())
        aFields[4]->setText(found ? vx::dataToString(*descr, &c, vx::custBankAccount) : QString());
    else
        aFields[4]->setText(aStored._Account.text());
    // Follows the same rule as the account: the customer's bank while editing, the stored one
    // otherwise.
    const code_type bank = editing() && found ? c.BankCode : aStored.BankCode;
    QString bankName;
    // The bank name also needs the customer to be found, so an unknown party shows no bank even if
    // the purchase stores a bank code.
    if (!text.isEmpty() && found && !bank.isEmpty() && Btr(dbBANK) &&
        vx::findByCode(*Btr(dbBANK), keys::BANK::Code, bank.raw()))
        bankName = vx::rec<bank_record_type>(*Btr(dbBANK)).Name.text();
    aFields[5]->setText(bankName);
    // Choosing a buyer sets the payment period from that customer's terms. A plain number is used
    // as days, so "14" gives 14, while "14 d." does not convert and gives 0. The supplier has no
    // influence here.
    if (aBuyer && editing() && found) {
        const QString terms = c.TermsCode.text();
        bool ok = false;
        const int days = terms.trimmed().toInt(&ok);
        niDueDays->setValue(ok ? days : 0);
    }
}

void TPrchFormLow::eCustomerCodeChange(QObject*) { showParty(elFromCode, CurPcHd().From, sFrom, false); }

void TPrchFormLow::ePayeeCodeChange(QObject*) { showParty(elSoldToCode, CurPcHd().SoldTo, sSoldTo, true); }

// ---- tax codes, adjustments, dates ----------------------------------------------------------

void TPrchFormLow::cbTaxChange(QObject* Sender)
{
    // SetData and FillTaxLists change these boxes themselves; without this test, merely showing a
    // purchase would mark it as changed.
    if (showing_)
        return;
    Modified();
    if (Sender == cbTax)
        vx::setFieldColour(cbTax, windowColor());
    // Only the two tax boxes hold tax codes. The test also makes the cast safe to apply, since the
    // purchase number box reaches this handler as well.
    if (Sender == cbTax || Sender == cbItemTax) {
        auto* box = static_cast<QComboBox*>(Sender);
        const QString text = box->currentText();
        // An empty text means no tax code and is accepted without a search; other text must match
        // a code in the deduction file.
        if (!text.isEmpty() && Btr(dbWDED) && !vx::findByCode(*Btr(dbWDED), keys::WDED::Code, String2Kbl(text)))
            vx::setFieldColour(box, vx::kErrorColour);
    }
    // Runs before RecalcTotal, which works from lnList, so that whatever it changes in the lines
    // is already counted.
    if (Sender == cbItemTax)
        cbItemTaxChange();
    if (editing())
        RecalcTotal();
}

void TPrchFormLow::RecalcTotal()
{
    // Works from the texts on the form and the lines in lnList, not from the stored header, so
    // totals follow unsaved input. SetData uses storedPurchaseTotals for the stored figures
    // instead.
    if (!lnList || !Btr(dbWDED))
        return;
    vx::TaxCodes codes(*Btr(dbWDED));
    const vx::PurchaseTotalTexts texts{cbTax->currentText(), eExtraAmount->text(), eDiscTakenIntoCost->text(),
                                       eExtraTax->text()};
    const vx::PurchaseTotals t = vx::recalcPurchaseTotals(*lnList, texts, codes, tmpPrch);
    // The earlier value is kept and restored, not simply cleared, so a call made while a purchase
    // is being shown does not lower the flag too soon.
    const bool was = showing_;
    showing_ = true;
    aeSume->setText(Float2MoneyStr(vx::purchasePriceDecimals(), t.Sume));
    aeTotalCorrected->setText(Float2MoneyStr(2, t.TotalCorrected));
    aeTaxAmount->setText(Money2Text(t.TaxAmount));
    aeAmount->setText(Money2Text(t.Amount));
    aePayDue->setText(Money2Text(t.PayDue));
    showing_ = was;
}

// Uses the currency and date of the header in the file buffer, not the text in eCurrency or the
// date picker, and takes the rate from the rate file.
double TPrchFormLow::MoneyToCurrency(double M)
{
    const purchase_header_record_type& h = CurPcHd();
    vx::RateFileRecords rates(*Btr(dbRATE));
    return vx::moneyToCurrency(M, h.Currency.text(), h.Date, rates);
}

void TPrchFormLow::eExtraAmountChange()
{
    // SetData fills these fields too, and outside editing there is nothing to recalculate.
    if (showing_ || !editing())
        return;
    Modified();
    RecalcTotal();
}

void TPrchFormLow::aeAmountChange()
{
    int32_t errorPos = 0;
    // Only the error position matters here: nonzero means the text is not a valid amount. The
    // parsed value is dropped.
    Str2Money(aeAmount->text(), errorPos);
    if (errorPos != 0) {
        vx::setFieldColour(aeAmount, vx::kErrorColour);
        vx::disableSave(*this);
    } else {
        vx::setFieldColour(aeAmount, windowColor());
    }
}

void TPrchFormLow::dtDateChange()
{
    // The change is reported only when it comes from the user, not while SetData fills the date.
    if (!showing_)
        AnyEditChanged(dtDate->GetControl());
    // A stored purchase may well lie in a closed period, so the period is checked only during
    // editing.
    if (!editing()) {
        dtDate->setColor(windowColor());
        return;
    }
    TPeriodRange range;
    if (IsOpenPeriodDate(DateTime2IntDate(dtDate->Date()), range)) {
        dtDate->setColor(windowColor());
        // The second date follows the first at each accepted change: moving dtDate from the 5th to
        // the 9th also sets dtRcptDate to the 9th. A differing second date therefore has to be
        // entered after the first. A date in a closed period is not copied.
        dtRcptDate->setDate(dtDate->Date());
        dtRcptDateChange();
    } else {
        dtDate->setColor(vx::kErrorColour);
        vx::disableSave(*this);
    }
}

void TPrchFormLow::dtRcptDateChange()
{
    const QDate first = dtDate->Date(), second = dtRcptDate->Date();
    // Goods may not be received before the invoice is issued. With the setting on, the first field
    // is the receipt: receipt on the 10th and issue on the 12th is broken. With it off, the first
    // is the issue: issue on the 10th and receipt on the 8th is broken. Equal dates pass.
    const bool broken = dateCaptionSetting ? second > first : second < first;
    QPalette pal = lRcptDate->palette();
    if (broken) {
        dtRcptDate->setColor(vx::kErrorColour);
        pal.setColor(QPalette::WindowText, Qt::red);
        // While browsing, a wrong order is only coloured.
        if (editing())
            vx::disableSave(*this);
    } else {
        dtRcptDate->setColor(windowColor());
        // Takes the application's text colour instead of a fixed black, undoing the red set for an
        // earlier wrong order.
        pal.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    }
    lRcptDate->setPalette(pal);
}

// ---- modes, outputs, refresh, close ---------------------------------------------------------

void TPrchFormLow::SetMode(ld_mode_type aMode)
{
    // The tags and the search file are set before the base SetMode runs; the edit tag 1 is put on
    // only after it, so these blocks cannot be merged.
    vx::setControlTag(elSoldToCode, vx::tagFilled);
    const bool browse = aMode == ldLOOKUP;
    vx::setControlTag(elFromCode, browse ? vx::tagSearch : vx::tagFilled);
    // While browsing, the supplier field searches purchases; in the other modes it searches
    // customers, to fill the code in.
    elFromCode->fBtr = browse ? Btr(dbPCHD) : Btr(dbCUST);
    TCustForm::SetMode(aMode);
    // An empty purchase number means no record is shown, so there is nothing to print.
    const bool browsing = browse && !CurPcHd().PrchCode.isEmpty();
    for (TsbName b : {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF})
        if (QToolButton* button = Button(b))
            button->setEnabled(browsing && spreadsheetOffered());
    EnableRegButtons();
    if (!browse) {
        // Tag 1: the customer search writes the code back.
        vx::setControlTag(elFromCode, 1);
        vx::setControlTag(elSoldToCode, 1);
    }
    setLinesEditable(!browse, QString());
    niDueDays->setEnabled(!browse);
    for (QAbstractButton* b : rgStatus->buttons())
        b->setEnabled(!browse);
    for (QAbstractButton* b : rgInvType->buttons())
        b->setEnabled(!browse);
    // Moves the focus to the date at each mode change.
    if (dtDate->GetControl())
        SetFocusedControl(dtDate->GetControl());
}

void TPrchFormLow::EditCancel()
{
    // The tax box lies over the grid and would stay visible after the edited lines are gone, so it
    // is hidden before the base cancels.
    if (cbItemTax)
        cbItemTax->hide();
    TCustForm::EditCancel();
}

// Prints with the standard form. The name is joined directly to GeneralFolder, so that must end
// with a separator.
void TPrchFormLow::CtrlF2Click(QObject* Sender) { PrintForm(Sender, GeneralFolder + QStringLiteral("Purchase.xlsx")); }

void TPrchFormLow::ShiftF2Click(QObject* Sender)
{
    const QString file = PickFile(this, GeneralFolder, QStringLiteral("*.xlsx"));
    // An empty name means no file was picked, and then nothing is printed.
    if (!file.isEmpty())
        PrintForm(Sender, file);
}

void TPrchFormLow::WMDbChanged(const TWindowMessage& m)
{
    TCustForm::WMDbChanged(m);
    // The low byte of WParam tells which file changed; higher bits are masked off, so 0x0203 is
    // read as 3.
    const auto kind = static_cast<uint8_t>(m.WParam & 0xFF);
    switch (kind) {
    case dbCUST: eCustomerCodeChange(elFromCode); break;
    case dbWDED:
        // The lists are refilled first, so the codes now in the boxes are checked against the
        // changed file.
        FillTaxLists();
        cbTaxChange(cbTax);
        cbTaxChange(cbItemTax);
        break;
    case dbGNRL:
        // Reloading during editing would overwrite what the user has typed, so changed general
        // settings are shown only while browsing.
        if (ldMode == ldLOOKUP)
            SetData();
        break;
    default: break;
    }
    if (linkedForm(m))
        opDone = true;
}
