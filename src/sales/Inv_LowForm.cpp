// The sales invoice dialog base: its boxes, creation, showing a stored invoice, the parties,
// totals and header fields, the additional box, modes, buttons, output keys, refresh
// messages and closing.
#include "sales/Inv_LowForm.h"

#include "data/Msg_Dat.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DocStatus.h"
#include "data/Dedu_Dat.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "data/TaxMode.h"
#include "data/DocumentVatCodes.h"
#include "data/Vexa_Dsc.h"
#include "data/Wage_Utl.h"
#include "data/WaitCursor.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/FieldColour.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/SaveRefusal.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

const QString kCaption = QStringLiteral("Sąskaita");
const QString kSearchHint = QStringLiteral("Paieška, taip pat {F5}, taip pat ieškomo pradžia + {F5}");
// These are lower limits: sbAddClick takes the larger of them and the height the contents need.
constexpr int kFoldedHeight = 12;
constexpr int kUnfoldedHeight = 113;

// Items of the invoice file's description the header shows.
enum InvoiceItem : int { itemInvCode = 1, itemCurrency = 14, itemDueDays = 18, itemAmount = 20, itemAmountPayed = 21,
                         // The numbers are passed to dataToString in SetData, so they have to
                         // match the item order of the invoice description.
                         itemTaxAmnt = 13, itemDiscAmnt = 16 };

// The window-system colour values, blue, green and red bytes from the high end.
QColor windowColour() { return QApplication::palette().color(QPalette::Base); }

QLineEdit* shownEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(80);
    vx::setControlTag(e, vx::tagFixed);
    return e;
}

// The length of 10 suits codes; the discount and VAT correction edits raise it to 20 afterwards. A
// hint, when given, serves as both tool tip and placeholder property.
TLookupEdit* codeEdit(QWidget* parent, const char* name, int aImage, const QString& aHint = {})
{
    auto* e = new TLookupEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(10);
    e->LeftButton()->setVisible(false);
    e->RightButton()->setProperty("ImageIndex", aImage);
    if (!aHint.isEmpty()) {
        e->setToolTip(aHint);
        e->setProperty("TextHint", aHint);
    }
    e->setMinimumWidth(100);
    return e;
}

// AddCodes is read as a run of 10-byte fields, so index 2 starts at byte 20. Index 0 is the
// transporter and 1 to 3 are the notes. A full field has no terminating zero, hence the bounded
// length.
QString addCode(const invoice_header_record_type& h, int aIndex)
{
    const char* p = reinterpret_cast<const char*>(h.AddCodes) + 10 * aIndex;
    return Kbl2String(QByteArray(p, int(strnlen(p, 10)))).trimmed();
}

// Browse mode while the controls are filled, so no change handler marks the record changed.
class Showing {
public:
    // Remembers both values before changing them, and the destructor puts them back on early exits
    // and exceptions as well. Since the old values are restored and not fixed ones, one scope may
    // stand inside another.
    Showing(ld_mode_type& aMode, bool& aShowing) : mode_(aMode), showing_(aShowing), oldMode_(aMode), old_(aShowing)
    {
        mode_ = ldLOOKUP;
        showing_ = true;
    }
    ~Showing() { restore(); }
    void restore()
    {
        mode_ = oldMode_;
        showing_ = old_;
    }

private:
    ld_mode_type& mode_;
    bool& showing_;
    ld_mode_type oldMode_;
    bool old_;
};

}  // namespace

// The order of building matters: the four boxes must be in the layout before buildBrowsers looks
// up the totals box, and the edits must exist before they are wired, bound to the customer list
// and cleared.
TInvcFormLow::TInvcFormLow(QWidget* aOwner, const QString& aName)
    : TDocFormLow(aOwner, aName,
                {bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiEDIT, bbiALT_EDIT, bbiSAVE, bbiREG_GL, bbiDR_CR, bbiDELETE,
                 bbiNEXT, bbiLAST, bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF, bbiCANCEL, bbiSEND, bbiVIADA, _bbiEXIT}),
      model([this](db_type aDb) -> TVexaBtrieve& {
          // The model takes files by reference and cannot be handed a null one, so a file that is
          // not open raises an error here. That is why the handlers test Btr before they call the
          // model.
          TVexaBtrieve* f = TLookupForm::Btr(aDb);
          if (!f)
              throw vx::AssertionFailure(QStringLiteral("ERROR -> Inv_Low: file not open"));
          return *f;
      })
{
    setWindowTitle(kCaption);
    gbOuter = new QWidget(this);
    gbOuter->setObjectName(QStringLiteral("GroupBox1"));
    auto* v = new QVBoxLayout(gbOuter);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);
    buildHeader(gbOuter);
    buildLines(gbOuter);
    buildAdd(gbOuter);
    buildTotals(gbOuter);
    v->addWidget(gbHeader);
    v->addWidget(gbLines, 1);
    v->addWidget(gbAdd);
    v->addWidget(gbTotals);
    statusText = new QLabel(gbOuter);
    statusText->setObjectName(QStringLiteral("StatusPane0"));
    statusText->setFrameShape(QFrame::StyledPanel);
    statusText->setFrameShadow(QFrame::Sunken);
    statusText->setMinimumHeight(statusText->fontMetrics().height() + 6);
    // EvaluateGLTrans underlines the hot-key letters with tags, which plain text would show
    // literally.
    statusText->setTextFormat(Qt::RichText);
    v->addWidget(statusText);
    buildBrowsers();
    wireButtons();
    for (QGroupBox* box : {gbHeader, gbTotals}) {
        box->setAutoFillBackground(true);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
        box->setPalette(pal);
    }
    // The buyer's right button follows the mode (SetMode); the others always browse customers.
    for (TLookupEdit* e : {elCustomerCode, elTransporter, elDelivery})
        BindCustomerEdit(e);
    ControlsBuilt();
    resize(960, 700);
    setMinimumWidth(NavPanel ? NavPanel->width() + 16 : 640);
    // The additional box starts folded; the line box takes its room.
    sbAddClick();
    // Measured after the additional box has folded and the layout has been activated; taken
    // earlier, the gaps would hold the unfolded heights.
    hGap1 = gbOuter->height() - gbHeader->height() - gbTotals->height() - gbLines->height();
    hGap2 = gbLines->height() - sgLines->height() + 30;
    Clear();
    try {
        PostAfterCreate(dbpwDOCUMENTS);
    } catch (const EVexadorException&) {
        // The prompt has told the user; the window closes before it opens.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

TInvcFormLow::~TInvcFormLow()
{
    // The dialog's own teardown hides it and moves the focus out of a note field, whose
    // handlers would reach this part of the form after it has gone.
    for (TLookupEdit* e : elAdd)
        if (e)
            e->disconnect(this);
}

// Returns the invoice file's live buffer, so a read on that file changes what the reference shows
// and a write through it alters the current record. Without an open file it returns a shared blank
// record that is cleared on each call, so nothing written there lasts.
invoice_header_record_type& TInvcFormLow::CurInvc() const
{
    static invoice_header_record_type none{};
    TVexaBtrieve* f = TLookupForm::Btr(dbINVC);
    return f ? *static_cast<invoice_header_record_type*>(f->Data()) : (none = {});
}

// ---- boxes -------------------------------------------------------------------------------

void TInvcFormLow::buildHeader(QWidget* aParent)
{
    gbHeader = new QGroupBox(aParent);
    gbHeader->setObjectName(QStringLiteral("gbHeader"));
    auto* g = new QGridLayout(gbHeader);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(2);
    auto label = [this](const QString& text) { return new QLabel(text, gbHeader); };

    cbNO = new TxComboBox(gbHeader);
    cbNO->setObjectName(QStringLiteral("cbNO"));
    cbNO->setEditable(true);
    cbNO->setMaxLength(20);
    cbNO->setMinimumWidth(160);
    vx::setControlTag(cbNO, vx::tagSearch);
    auto lookupButton = [this](const char* name) {
        auto* b = new QToolButton(gbHeader);
        b->setObjectName(QLatin1String(name));
        b->setText(QStringLiteral("..."));
        b->setToolTip(kSearchHint);
        return b;
    };
    sbNo = lookupButton("sbNo");
    sbDate = lookupButton("sbDate");
    auto* imDate = new QWidget(gbHeader);
    imDate->setObjectName(QStringLiteral("imDate"));
    // A holder of fixed size: TDemoDate is created inside it further down, and the layout handles
    // the holder instead of the control.
    imDate->setFixedSize(100, 21);

    elCustomerCode = codeEdit(gbHeader, "elCustomerCode", 0);
    elPayeeCode = codeEdit(gbHeader, "elPayeeCode", 0, QStringLiteral("Pirkėjas"));
    // Room for what the cards hold: a name, a 9-11 digit code, a VAT code and an IBAN of 20.
    static constexpr int kFieldWidths[6] = {240, 100, 110, 60, 170, 60};
    // The six labels are name, company code, VAT code, address, account and bank name, in that
    // order. partyRows, the buyer's grid and showParty all address them by index.
    for (auto* fields : {&sCustomer, &sPayee})
        for (int i = 0; i < 6; ++i) {
            QLabel*& l = (*fields)[std::size_t(i)];
            l = new QLabel(gbHeader);
            l->setMinimumWidth(kFieldWidths[i]);
        }

    g->addWidget(label(QStringLiteral("Serija ir Nr.")), 0, 0);
    auto* noRow = new QHBoxLayout;
    noRow->addWidget(cbNO, 1);
    noRow->addWidget(sbNo);
    g->addLayout(noRow, 0, 1);
    g->addWidget(label(QStringLiteral("Data")), 0, 2);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(imDate);
    dateRow->addWidget(sbDate);
    dateRow->addStretch(1);
    g->addLayout(dateRow, 0, 3, 1, 2);
    dtDate = new TDemoDate(imDate);
    if (TMyDateTimePicker* p = dtDate->GetControl()) {
        p->setObjectName(QStringLiteral("dtDate"));
        p->setFixedWidth(100);
    }
    dtDate->setOnChange([this](QObject*) { dtDateChange(); });

    // Takes five grid rows from the given one on: the caption, the code with the name, the two
    // codes, the address and the bank. Starting at row 1 it fills rows 1 to 5.
    auto partyRows = [&](int row, const QString& caption, TLookupEdit* edit, std::array<QLabel*, 6>& f) {
        g->addWidget(label(caption), row, 0, 1, 2);
        g->addWidget(edit, row + 1, 0);
        g->addWidget(f[0], row + 1, 1, 1, 4);
        g->addWidget(label(QStringLiteral("Įm.kodas")), row + 2, 0);
        g->addWidget(f[1], row + 2, 1);
        g->addWidget(label(QStringLiteral("PVM kodas")), row + 2, 2);
        g->addWidget(f[2], row + 2, 3, 1, 2);
        g->addWidget(label(QStringLiteral("Adresas")), row + 3, 0);
        g->addWidget(f[3], row + 3, 1, 1, 4);
        g->addWidget(label(QStringLiteral("A/s")), row + 4, 0);
        g->addWidget(f[4], row + 4, 1, 1, 2);
        g->addWidget(f[5], row + 4, 3, 1, 2);
    };
    partyRows(1, QStringLiteral("Prekių (paslaugų) PARDAVĖJAS"), elCustomerCode, sCustomer);
    // The buyer has a grid of its own across the seller's five rows, so its columns do not have to
    // line up with the seller's.
    auto* buyer = new QGridLayout;
    g->addLayout(buyer, 1, 5, 5, 1);
    {
        buyer->addWidget(label(QStringLiteral("Prekių (paslaugų) PIRKĖJAS")), 0, 0, 1, 2);
        buyer->addWidget(elPayeeCode, 1, 0);
        buyer->addWidget(sPayee[0], 1, 1, 1, 3);
        buyer->addWidget(label(QStringLiteral("Įm.kodas")), 2, 0);
        buyer->addWidget(sPayee[1], 2, 1);
        buyer->addWidget(label(QStringLiteral("PVM kodas")), 2, 2);
        buyer->addWidget(sPayee[2], 2, 3);
        buyer->addWidget(label(QStringLiteral("Adresas")), 3, 0);
        buyer->addWidget(sPayee[3], 3, 1, 1, 3);
        buyer->addWidget(label(QStringLiteral("A/s")), 4, 0);
        buyer->addWidget(sPayee[4], 4, 1, 1, 2);
        buyer->addWidget(sPayee[5], 4, 3);
    }

    gbInvType = new QGroupBox(gbHeader);
    gbInvType->setObjectName(QStringLiteral("rzrgInvType"));
    rzrgInvType = new QButtonGroup(this);
    auto* kinds = new QHBoxLayout(gbInvType);
    kinds->setContentsMargins(6, 2, 6, 2);
    // The button id is the index into InvoiceTypes; SetData turns the stored letter into the same
    // index to check the right button.
    for (int i = 0; i < int(std::size(InvoiceTypes)); ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(InvoiceTypes[i].Caption), gbInvType);
        rzrgInvType->addButton(r, i);
        kinds->addWidget(r);
    }
    g->addWidget(gbInvType, 0, 5);
    g->setColumnStretch(4, 1);
    g->setColumnStretch(5, 1);

    // The invoice kind shares its click handler with the status choices, so a change to
    // rgStatusClick affects both.
    connect(rzrgInvType, &QButtonGroup::idClicked, this, [this] { rgStatusClick(); });
    connect(elCustomerCode, &QLineEdit::textChanged, this, [this] { eCustomerCodeChange(elCustomerCode); });
    connect(elPayeeCode, &QLineEdit::textChanged, this, [this] { ePayeeCodeChange(elPayeeCode); });
    // The mode is read at the moment of the click: browsing lists invoices by buyer, and editing
    // lists customers.
    connect(elPayeeCode->RightButton(), &QAction::triggered, this, [this] {
        if (ldMode == ldLOOKUP)
            sbLookupClick(elPayeeCode);
        else
            sbCustomerClick(elPayeeCode);
    });
    connect(sbNo, &QToolButton::clicked, this, [this] { sbLookupClick(sbNo); });
    connect(sbDate, &QToolButton::clicked, this, [this] { sbLookupClick(sbDate); });
    // The number field goes through cbTaxChange as well, since that handler marks the record
    // changed; it leaves the number itself alone.
    connect(cbNO, &QComboBox::currentTextChanged, this, [this] { cbTaxChange(cbNO); });
}

void TInvcFormLow::buildTotals(QWidget* aParent)
{
    gbTotals = new QGroupBox(aParent);
    gbTotals->setObjectName(QStringLiteral("gbTotals"));
    auto* g = new QGridLayout(gbTotals);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(2);
    auto label = [this](const QString& text) { return new QLabel(text, gbTotals); };
    auto dataEdit = [this](const char* name, int width) {
        auto* e = new QLineEdit(gbTotals);
        e->setObjectName(QLatin1String(name));
        e->setAlignment(Qt::AlignRight);
        e->setMinimumWidth(width);
        return e;
    };
    aeSume = shownEdit(gbTotals, "aeSume");
    eDiscount = codeEdit(gbTotals, "eDiscount", 4, QStringLiteral("Nuolaida"));
    // A discount is longer than a code, so the 10 characters set by codeEdit are widened here.
    eDiscount->setMaxLength(20);
    eDiscount->setAlignment(Qt::AlignRight);
    aeDiscountAmount = shownEdit(gbTotals, "aeDiscountAmount");
    cbTax = new TxComboBox(gbTotals);
    cbTax->setObjectName(QStringLiteral("cbTax"));
    cbTax->setEditable(true);
    cbTax->setMaxLength(10);
    cbTax->setMinimumWidth(80);
    aeTaxAmount = shownEdit(gbTotals, "aeTaxAmount");
    eExtraTax = codeEdit(gbTotals, "eExtraTax", 4, QStringLiteral("PVM koregavimas"));
    eExtraTax->setMaxLength(20);
    eExtraTax->setAlignment(Qt::AlignRight);
    aeAmount = dataEdit("aeAmount", 90);
    eCurrency = dataEdit("eCurrency", 40);
    eCurrency->setMaxLength(3);
    cbPayed = new TxComboBox(gbTotals);
    cbPayed->setObjectName(QStringLiteral("cbPayed"));
    cbPayed->setEditable(true);
    cbPayed->setMaxLength(20);
    cbPayed->setMinimumWidth(90);
    niDueDays = new QSpinBox(gbTotals);
    niDueDays->setObjectName(QStringLiteral("niDueDays"));
    // The spin box clamps what it is given, so buyer's terms of 300 days would show as 255.
    niDueDays->setRange(0, 255);

    g->addWidget(label(QStringLiteral("Suma")), 0, 0);  // the lines' sum, named as on the purchase
    g->addWidget(aeSume, 0, 1);
    g->addWidget(label(QStringLiteral("Nuolaida")), 0, 2);
    g->addWidget(eDiscount, 0, 3);
    g->addWidget(aeDiscountAmount, 0, 4);
    g->addWidget(label(QStringLiteral("Mokesčiai")), 1, 0);
    g->addWidget(cbTax, 1, 1);
    g->addWidget(aeTaxAmount, 1, 2);
    g->addWidget(label(QStringLiteral("+/-")), 1, 3, Qt::AlignRight);
    g->addWidget(eExtraTax, 1, 4);
    g->addWidget(label(QStringLiteral("VISO pagal sąskaitą")), 2, 0);
    g->addWidget(aeAmount, 2, 1);
    g->addWidget(eCurrency, 2, 2);
    g->addWidget(label(QStringLiteral("Apmokėta")), 3, 0);
    g->addWidget(cbPayed, 3, 1);
    g->addWidget(label(QStringLiteral("Apmokėti per")), 3, 2);
    g->addWidget(niDueDays, 3, 3);

    gbStatus = new QGroupBox(QStringLiteral("Būvis"), gbTotals);
    gbStatus->setObjectName(QStringLiteral("rgStatus"));
    gbStatus->setToolTip(QStringLiteral("Nedaryti nieko jei \"Paruošta\""));
    rgStatus = new QButtonGroup(this);
    auto* st = new QGridLayout(gbStatus);
    st->setContentsMargins(6, 2, 6, 2);
    st->setVerticalSpacing(0);
    // Choices fill columns of four: index 5 lands in row 1 of column 1. The id is the index into
    // InvoiceStatuses, and syncModel turns it back into the status letter.
    for (int i = 0; i < int(std::size(InvoiceStatuses)); ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(InvoiceStatuses[i].Caption), gbStatus);
        rgStatus->addButton(r, i);
        st->addWidget(r, i % 4, i / 4);
    }
    g->addWidget(gbStatus, 0, 5, 4, 1);
    g->setColumnStretch(6, 1);


    // These signals also fire when the program fills the fields, so the handlers that mark or
    // recalculate test showing_ or the mode themselves.
    connect(rgStatus, &QButtonGroup::idClicked, this, [this] { rgStatusClick(); });
    connect(cbTax, &QComboBox::currentTextChanged, this, [this] { cbTaxChange(cbTax); });
    connect(cbPayed, &QComboBox::currentTextChanged, this, [this] { cbTaxChange(cbPayed); });
    connect(eDiscount, &QLineEdit::textChanged, this, [this] { eDiscountChange(); });
    connect(eExtraTax, &QLineEdit::textChanged, this, [this] { eExtraTaxChange(); });
    connect(aeAmount, &QLineEdit::textChanged, this, [this] { aeAmountChange(); });
    // A currency change reruns the amount check, though only the amount's text is examined there.
    connect(eCurrency, &QLineEdit::textChanged, this, [this] { aeAmountChange(); });
    connect(eDiscount->RightButton(), &QAction::triggered, this, [this] { sbCalcClick(eDiscount); });
    connect(eExtraTax->RightButton(), &QAction::triggered, this, [this] { sbCalcClick(eExtraTax); });
}

void TInvcFormLow::buildAdd(QWidget* aParent)
{
    gbAdd = new QGroupBox(QStringLiteral("Papildoma informacija"), aParent);
    gbAdd->setObjectName(QStringLiteral("gbAdd"));
    auto* outer = new QHBoxLayout(gbAdd);
    outer->setContentsMargins(2, 0, 2, 0);
    // The fold button sits outside the body, because it has to stay reachable while the body is
    // hidden.
    sbAdd = new QToolButton(gbAdd);
    sbAdd->setObjectName(QStringLiteral("sbAdd"));
    outer->addWidget(sbAdd, 0, Qt::AlignTop);
    auto* body = new QWidget(gbAdd);
    // AddFolded and sbAddClick find the body by this object name, so renaming it breaks folding
    // without any error.
    body->setObjectName(QStringLiteral("gbAddBody"));
    outer->addWidget(body, 1);
    auto* g = new QGridLayout(body);
    g->setContentsMargins(4, 0, 4, 0);
    g->setVerticalSpacing(2);
    auto label = [body](const QString& text) { return new QLabel(text, body); };
    elTransporter = codeEdit(body, "elTransporter", 0);
    sTransporterName = new QLabel(body);
    elDelivery = codeEdit(body, "elDelivery", 0);
    sDeliveryName = new QLabel(body);
    const char* names[] = {"elAdd2", "elAdd3", "elAdd4"};
    // Edit i holds additional code i + 1 of the header, since code 0 is the transporter. The
    // object names count from 2.
    for (int i = 0; i < 3; ++i) {
        elAdd[std::size_t(i)] = codeEdit(body, names[i], 0);
        sAddNote[std::size_t(i)] = new QLabel(body);
        sAddNote[std::size_t(i)]->setObjectName(QStringLiteral("sAddNote%1").arg(i + 2));
    }
    rzeOrderNumber = new QLineEdit(body);
    rzeOrderNumber->setObjectName(QStringLiteral("rzeOrderNumber"));
    rzeOrderNumber->setMaxLength(20);
    auto* imOrderDate = new QWidget(body);
    imOrderDate->setFixedSize(100, 21);

    g->addWidget(label(QStringLiteral("Prekių (paslaugų) vežėjas")), 0, 0);
    g->addWidget(elTransporter, 0, 1);
    g->addWidget(sTransporterName, 0, 2, 1, 3);
    // The waybill's three notes: codes of the notes list, each note's first line beside it.
    const QString noteLabels[] = {QStringLiteral("Transporto priemonė (užrašo kodas)"),
                                  QStringLiteral("Iškrovimo vieta (užrašo kodas)"),
                                  QStringLiteral("Pakrovimo vieta (užrašo kodas)")};
    for (int i = 0; i < 3; ++i) {
        QLabel* caption = label(noteLabels[i]);
        caption->setBuddy(elAdd[std::size_t(i)]);
        elAdd[std::size_t(i)]->setToolTip(QStringLiteral("Užrašo kodas; sąrašas – mygtukas dešinėje"));
        g->addWidget(caption, 1 + i, 0);
        g->addWidget(elAdd[std::size_t(i)], 1 + i, 1);
        g->addWidget(sAddNote[std::size_t(i)], 1 + i, 2, 1, 3);
    }
    g->addWidget(label(QStringLiteral("Prekių pristatymo vieta")), 4, 0);
    g->addWidget(elDelivery, 4, 1);
    g->addWidget(sDeliveryName, 4, 2, 1, 3);
    g->addWidget(label(QStringLiteral("Užsakymo numeris")), 5, 0);
    g->addWidget(rzeOrderNumber, 5, 1);
    g->addWidget(label(QStringLiteral("Užsakymo data")), 5, 2);
    g->addWidget(imOrderDate, 5, 3);
    g->setColumnStretch(5, 1);
    dtEdiSoftOrderDate = new TDemoDate(imOrderDate);
    if (TMyDateTimePicker* p = dtEdiSoftOrderDate->GetControl()) {
        p->setObjectName(QStringLiteral("dtEdiSoftOrderDate"));
        p->setFixedWidth(100);
    }
    // Setting the date from a record may raise this too, so a change made while showing does not
    // mark the invoice as modified.
    dtEdiSoftOrderDate->setOnChange([this](QObject*) {
        if (!showing_)
            Modified();
    });

    connect(sbAdd, &QToolButton::clicked, this, [this] { sbAddClick(); });
    connect(elTransporter, &QLineEdit::textChanged, this, [this] { eTransporterChange(); });
    connect(elDelivery, &QLineEdit::textChanged, this, [this] { elDeliveryChange(); });
    for (std::size_t i = 0; i < elAdd.size(); ++i) {
        TLookupEdit* e = elAdd[i];
        // A code being typed is looked up once the field is left; one shown or picked at once.
        connect(e, &QLineEdit::textChanged, this, [this, i, e] {
            if (!showing_)
                Modified();
            if (e->hasFocus())
                clearAddNote(i);
            else
                showAddNote(i);
        });
        // While the field has the focus, typing just clears the old note text; the lookup for the
        // typed code happens here.
        connect(e, &QLineEdit::editingFinished, this, [this, i] { showAddNote(i); });
        connect(e->RightButton(), &QAction::triggered, this, [this, e] { sbMessageClick(e); });
    }
    connect(rzeOrderNumber, &QLineEdit::textChanged, this, [this] {
        if (!showing_)
            Modified();
    });
}

void TInvcFormLow::wireButtons()
{
    const struct {
        TsbName Button;
        const char* Hint;
    } hints[] = {{bbiALT_EDIT, "Papildyti"},
                 {bbiEXCEL, "Perkelti į Excel'į"},
                 {bbiEXCEL_FORM, "Perkelti į Excel'į pagal formą"},
                 {bbiADOBE, "Perkelti į PDF"},
                 {bbiPDF, "Perkelti į PDF pagal formą"},
                 {bbiSEND, "Perkelti į ediSoft"},
                 {bbiVIADA, "Perkelti į VIADA"},
                 {bbiREG_GL, "Užregistruoti bendrajame žurnale"},
                 {bbiDR_CR, "Užregistruoti skolose"}};
    // A button may be absent from the panel, so both the hints and the wiring skip null ones.
    for (const auto& h : hints)
        if (QToolButton* b = Button(h.Button))
            b->setToolTip(QString::fromUtf8(h.Hint));
    // The handler receives the button itself, so that handlers serving two buttons can pass it on
    // to PrintForm, which is how spreadsheet and PDF output are told apart.
    auto wire = [this](TsbName aButton, auto aHandler) {
        if (QToolButton* b = Button(aButton))
            connect(b, &QToolButton::clicked, this, [this, b, aHandler] { aHandler(this, b); });
    };
    wire(bbiALT_EDIT, [](TInvcFormLow* f, QObject*) { f->AltF10Click(); });
    wire(bbiEXCEL, [](TInvcFormLow* f, QObject* b) { f->CtrlF2Click(b); });
    wire(bbiADOBE, [](TInvcFormLow* f, QObject* b) { f->CtrlF2Click(b); });
    wire(bbiEXCEL_FORM, [](TInvcFormLow* f, QObject* b) { f->ShiftF2Click(b); });
    wire(bbiPDF, [](TInvcFormLow* f, QObject* b) { f->ShiftF2Click(b); });
    wire(bbiSEND, [](TInvcFormLow* f, QObject*) { f->AltF2Click(); });
    wire(bbiVIADA, [](TInvcFormLow* f, QObject*) { f->AlvF2Click(); });
    wire(bbiREG_GL, [](TInvcFormLow* f, QObject*) { f->LinkedGlTrans(); });
    wire(bbiDR_CR, [](TInvcFormLow* f, QObject*) { f->LinkedDrCr(); });
}

// ---- creation ----------------------------------------------------------------------------

void TInvcFormLow::CreateForm()
{
    const vx::WaitCursor wait;
    TCustForm::CreateForm();
    // Opened before anything else touches them: the recalculations, the browsers and the model's
    // file lookup depend on these files, and the model raises an error for one that is missing.
    OpenBtrs(db_set_type{dbACCT, dbGLTH, dbRATE, dbBANK, dbPDHD, dbPDLN, dbINVC, dbWDED, dbINLN, dbMSG, dbPCHD,
                         dbDCHD, dbDCLN});
    // Without the invoice file creation stops here, and ldBtr stays null, which SetData also
    // checks.
    ldBtr = TLookupForm::Btr(dbINVC);
    if (!ldBtr)
        return;
    ldBtr->SetKeyNumber(keys::INVC::InvCode);
    // The party edits look codes up in the customer file and the note edits in the notes file.
    for (TLookupEdit* e : {elTransporter, elDelivery, elCustomerCode, elPayeeCode})
        e->fBtr = TLookupForm::Btr(dbCUST);
    for (TLookupEdit* e : elAdd) {
        e->fBtr = TLookupForm::Btr(dbMSG);
        vx::upperCaseAsTyped(e);
    }
    SetMode(ldLOOKUP);
    // The code list is filled before SetData, which looks the stored code up in it and shades a
    // code it does not find.
    FillTaxCodes();
    rzrgInvType->button(0)->setChecked(true);
    rgStatus->button(0)->setChecked(true);
    lnList.FirstItem = 0;
    altFlag = false;
    Clear();
    SetNavButtons();
    SetData();
    RestoreColumnWidths();
}

// The list starts with an empty entry, so that an invoice can be set to no tax code. The rest
// follow in code order, limited to the ones DocumentVatCodes offers. WMDbChanged runs this again
// when the tax codes change.
void TInvcFormLow::FillTaxCodes()
{
    TVexaBtrieve* codes = TLookupForm::Btr(dbWDED);
    QStringList items{QString()};
    const vx::DocumentVatCodes vat(false);
    if (codes)
        for (bool ok = vx::firstByKey(*codes, keys::WDED::Code); ok; ok = codes->NextRecord()) {
            const auto& d = vx::rec<deduction_record_type>(*codes);
            if (vat.offers(d))
                items << d.Code.text();
        }
    setTaxItems(items);
}

void TInvcFormLow::freeLines() { lnList.FreeAll(); }

// ---- the model ---------------------------------------------------------------------------

void TInvcFormLow::syncModel()
{
    // The model gets a copy of the header, so the entries laid over it below do not reach the
    // file's buffer. Each recalculation calls this first, and the model therefore works on what
    // the controls hold at that moment.
    model.CurInvc = CurInvc();
    model.ldMode = ldMode;
    // The chosen status matters to the sums as well: picking written-off or moved makes RecalcTax
    // drop the tax before anything is saved.
    if (editing()) {
        // What is being entered, not what is stored.
        model.CurInvc.Status = InvoiceLetterOfIndex(InvoiceStatuses, rgStatus->checkedId());
        model.CurInvc.Date = DateTime2IntDate(dtDate->Date());
        model.CurInvc.Currency.setText(eCurrency->text());
    }
    model.DiscountText = eDiscount->text();
    model.TaxText = cbTax->currentText();
    model.ExtraTaxText = eExtraTax->text();
    model.DueDaysText = QString::number(niDueDays->value());
}

// Setting the texts fires change handlers, so showing_ is raised meanwhile. The earlier value is
// put back instead of false, because a caller may already be in the middle of showing.
void TInvcFormLow::showTotals()
{
    const bool was = showing_;
    showing_ = true;
    aeSume->setText(model.SumeText);
    aeDiscountAmount->setText(model.DiscountAmountText);
    aeTaxAmount->setText(model.TaxAmountText);
    aeAmount->setText(model.AmountText);
    showing_ = was;
}

// The first of three steps. Tax is computed on the price after discount, and the totals need both,
// so a discount change has to be followed by RecalcTax and RecalcTotal.
void TInvcFormLow::RecalcDiscount()
{
    if (!TLookupForm::Btr(dbWDED))
        return;
    syncModel();
    model.RecalcDiscount();
}

void TInvcFormLow::RecalcTax()
{
    if (!TLookupForm::Btr(dbWDED))
        return;
    syncModel();
    // Kept on the form because the model only returns the result and does not store it.
    taxCodeFound = model.RecalcTax();
}

// Unlike the two steps before it, this one also writes to the screen, so it comes last.
void TInvcFormLow::RecalcTotal()
{
    if (!TLookupForm::Btr(dbWDED))
        return;
    syncModel();
    model.RecalcTotal();
    showTotals();
}

// ---- showing an invoice ------------------------------------------------------------------

void TInvcFormLow::SetData()
{
    // May be called before the controls exist or when the invoice file did not open; either way
    // there is nothing to fill.
    if (!ldBtr || !cbTax)
        return;
    TCustForm::SetData();
    invoice_header_record_type& h = CurInvc();
    // The number and lock state as they were read, remembered before anything on screen can differ
    // from them.
    oldCode = h.InvCode;
    oldMode = h.Mode;
    // Taken before the scope below switches ldMode to browse, since the end of this method still
    // needs the real mode.
    const bool wasEditing = editing();
    const ld_mode_type mode = ldMode;
    bool kindOutside = false;
    {
        // Inside this block the handlers take the form to be browsing, so filling the fields
        // neither marks a change nor recalculates, and the parties show their stored bank details.
        Showing scope(ldMode, showing_);
        static const std::unique_ptr<data_descr_type> descr = DataDescrOf(dbINVC);
        const QString number = vx::dataToString(*descr, &h, itemInvCode);
        cbNO->setEditText(number);
        niDueDays->setValue(h.DueDays);
        cbPayed->clear();
        cbPayed->setEditText(vx::dataToString(*descr, &h, itemAmountPayed));
        aeAmount->setText(vx::dataToString(*descr, &h, itemAmount));
        aeTaxAmount->setText(vx::dataToString(*descr, &h, itemTaxAmnt));
        aeDiscountAmount->setText(vx::dataToString(*descr, &h, itemDiscAmnt));
        eCurrency->setText(vx::dataToString(*descr, &h, itemCurrency));
        eDiscount->setText(ExtraPayment2String(h.DiscTaken));

        const QString taxCode = h.Tax.Code.text();
        // A code from the list is selected in it. One that is not listed is still shown as text,
        // in the error shade, so that an invoice with an old code stays readable.
        const int taxItem = cbTax->findText(taxCode);
        if (taxItem >= 0) {
            cbTax->setCurrentIndex(taxItem);
            vx::setFieldColour(cbTax, windowColour());
        } else {
            cbTax->setEditText(taxCode);
            vx::setFieldColour(cbTax, taxCode.isEmpty() ? windowColour() : vx::storedColour(kErrorShade));
        }

        dtDate->setDate(IntDate2DateRaw(h.Date));
        // Called directly so that the shade is reset even if setting the date raised no change. In
        // browse mode it does nothing else.
        dtDateChange();

        // A stored kind that is missing from the table still has to check some button. The screen
        // then differs from the record, which the end of this method marks as a change when
        // editing.
        kindOutside = !IsInvoiceLetter(InvoiceTypes, h.InvType);
        rzrgInvType->button(InvoiceLetterIndex(InvoiceTypes, h.InvType))->setChecked(true);

        // The text signal fires only when the text differs, so the handler is also called by hand;
        // without that, two invoices with the same party would keep the first one's stored bank
        // details on screen.
        elCustomerCode->setText(h.Customer.Code.text());
        eCustomerCodeChange(elCustomerCode);
        elPayeeCode->setText(h.Payee.Code.text());
        ePayeeCodeChange(elPayeeCode);
        elTransporter->setText(addCode(h, 0));
        eTransporterChange();
        for (int i = 0; i < 3; ++i)
            elAdd[std::size_t(i)]->setText(addCode(h, i + 1));
        elDelivery->setText(h.ediSoftDeliveryCode.text());
        elDeliveryChange();
        rzeOrderNumber->setText(h.ediSoftOrderNo.text());
        dtEdiSoftOrderDate->setDate(IntDate2DateRaw(h.ediSoftOrderDate));
        setWindowTitle(number.isEmpty() ? kCaption : kCaption + u' ' + number);
    }
    {
        // The scope has ended and ldMode is the real one again, so showing_ alone keeps
        // eExtraTaxChange from marking a change.
        const bool was = showing_;
        showing_ = true;
        eExtraTax->setText(ExtraPayment2String(h.ExtraTax));
        showing_ = was;
    }

    // The lines of the invoice, in line order.
    lnList.FreeAll();
    // Each record is copied into a line object owned by the list. Returning true carries the walk
    // on to the invoice's last line.
    vx::forEachInvoiceLine(*TLookupForm::Btr(dbINLN), h.InvCode, [this](const invoice_detail_record_type& l) {
        lnList.Insert(std::make_unique<invoice_detail_class_type>(l));
        return true;
    });
    SetDataLines();

    syncModel();
    model.RecalcTotal();  // in browse mode it shows the stored totals and the lines' sum
    showTotals();

    {
        // showing_ is raised around the button for the same reason as above: showing the stored
        // status is not the user's choice.
        const bool was = showing_;
        showing_ = true;
        rgStatus->button(InvoiceLetterIndex(InvoiceStatuses, h.Status))->setChecked(true);
        showing_ = was;
    }
    // Starts at 1, since the first status does not depend on the status right. The others need
    // that right, an edit in progress and no supplementing edit.
    for (int i = 1; i < int(std::size(InvoiceStatuses)); ++i)
        rgStatus->button(i)->setEnabled(AccessState[pwINV_STATUS] != 1 && editing() && !altFlag);

    EvaluateGLTrans();
    SetButtons();
    for (QToolButton* b : {sbProdCode, sbProdStore, sbProdName, sbCalc})
        b->setEnabled(false);
    {
        const bool was = showing_;
        showing_ = true;
        // Clearing the combo box drops its list and its text together, so the number is saved and
        // written back.
        const QString number = cbNO->currentText();
        cbNO->clear();
        cbNO->setEditText(number);
        showing_ = was;
    }

    // The box is toggled only when its state does not fit: with codes present and the box folded
    // it opens, and with none and the box open it folds. In the two other cases the comparison
    // fails and it stays.
    bool anyCode = false;
    for (int i = 0; i < 4; ++i)
        anyCode = anyCode || !addCode(h, i).isEmpty();
    if (anyCode == AddFolded())
        sbAddClick();

    if (editing()) {
        SetFocusedControl(cbNO);
    } else {
        // A record without a date shows today's date on screen only; the record keeps 0.
        if (h.Date == 0) {
            const bool was = showing_;
            showing_ = true;
            dtDate->setDate(IntDate2DateRaw(TodayDate));
            showing_ = was;
        }
        // An invisible window cannot take the focus sensibly, so this is left out while the form
        // is still being created.
        if (dtDate->GetControl() && isVisible())
            SetFocusedControl(dtDate->GetControl());
    }
    sgLines->scrollToTop();
    // The kind on screen is not the stored one, so the edit counts as changed from the start.
    if (wasEditing && kindOutside) {
        ldMode = mode;
        Modified();
    }
}

// Runs while browsing only, as the summary describes stored links and not what is being typed.
void TInvcFormLow::EvaluateGLTrans()
{
    if (editing() || !statusText || !TLookupForm::Btr(dbGLTH))
        return;
    syncModel();
    model.EvaluateGLTrans();
    // The hot-key marks "~X~" show as underlined letters.
    QString shown = model.StatusText.toHtmlEscaped();
    // The text is escaped before the marks are replaced; the other way round, the inserted tags
    // would be escaped and shown. A mark such as ~R~ becomes an underlined R.
    shown.replace(QRegularExpression(QStringLiteral("~([^~])~")), QStringLiteral("<u>\\1</u>"));
    statusText->setText(shown);
}

// ---- parties and header fields -----------------------------------------------------------

void TInvcFormLow::showParty(const PartyView& aView, TLookupEdit* aEdit, std::array<QLabel*, 6>& aFields)
{
    aFields[0]->setText(aView.Name);
    aFields[1]->setText(aView.Register);
    aFields[2]->setText(aView.VatRegister);
    aFields[3]->setText(aView.Address);
    aFields[4]->setText(aView.BankAccount);
    aFields[5]->setText(aView.BankName);
    // The shade shows in both modes, but Save is blocked only while editing.
    if (aView.Shaded) {
        vx::setFieldColour(aEdit, vx::storedColour(kErrorShade));
        if (editing())
            vx::disableSave(*this);
    } else {
        vx::setFieldColour(aEdit, windowColour());
    }
    // The model raises Changed on each party lookup made while editing. It is used up here, so
    // that one lookup does not mark a later one.
    if (model.Changed && !showing_)
        Modified();
    model.Changed = false;
}

void TInvcFormLow::eCustomerCodeChange(QObject*)
{
    if (!TLookupForm::Btr(dbCUST))
        return;
    syncModel();
    showParty(model.eCustomerCodeChange(elCustomerCode->text()), elCustomerCode, sCustomer);
}

// The buyer needs the debt card file besides the customers, because the model's debt check may
// read it.
void TInvcFormLow::ePayeeCodeChange(QObject*)
{
    if (!TLookupForm::Btr(dbCUST) || !TLookupForm::Btr(dbDCHD))
        return;
    syncModel();
    const PartyView view = model.ePayeeCodeChange(elPayeeCode->text(), elCustomerCode->text());
    showParty(view, elPayeeCode, sPayee);
    if (editing() && view.Found) {
        const bool was = showing_;
        // The discount text is set silently here, and the three steps then run once at the end
        // instead of once per field.
        showing_ = true;
        bool ok = false;
        // Terms that are not a number count as 0 days.
        const int days = model.DueDaysText.trimmed().toInt(&ok);
        niDueDays->setValue(ok ? days : 0);
        eDiscount->setText(model.DiscountText);
        // Clearing the combo box wipes the amount typed as well, so it is kept and put back unless
        // the debt list brings its own text.
        const QString payed = cbPayed->currentText();
        cbPayed->clear();
        if (model.Payed.DropDown)
            cbPayed->addItems(model.Payed.Items);
        cbPayed->setEditText(model.Payed.DropDown ? model.Payed.Text : payed);
        vx::setFieldColour(cbPayed, model.Payed.Shaded ? vx::storedColour(kErrorShade) : windowColour());
        showing_ = was;
        // Left out when the caller is already showing, since the fields would then be recalculated
        // while half filled.
        if (!showing_) {
            RecalcDiscount();
            RecalcTax();
            RecalcTotal();
        }
    }
}

// Shows the customer's name beside the code and shades a code that is not found. An empty code
// ends with no name and the plain colour whichever value aLookEmpty has; the flag only decides
// whether it takes the early way out.
void TInvcFormLow::showNamedCustomer(TLookupEdit* aEdit, QLabel* aName, bool aLookEmpty)
{
    if (!showing_)
        Modified();
    TVexaBtrieve* customers = TLookupForm::Btr(dbCUST);
    const QString text = aEdit->text();
    if (!customers || (text.isEmpty() && !aLookEmpty)) {
        aName->clear();
        vx::setFieldColour(aEdit, windowColour());
        return;
    }
    if (!text.isEmpty() && vx::findByCode(*customers, keys::CUST::Code, String2Kbl(text))) {
        vx::setFieldColour(aEdit, windowColour());
        aName->setText(vx::rec<customer_record_type>(*customers).Name.text());
    } else if (!text.isEmpty()) {
        vx::setFieldColour(aEdit, vx::storedColour(kErrorShade));
        aName->clear();
        // An unknown code blocks Save only while editing with the box unfolded, where the shaded
        // field can be seen.
        if (!AddFolded() && editing())
            vx::disableSave(*this);
    } else {
        vx::setFieldColour(aEdit, windowColour());
        aName->clear();
    }
}

// Looks the trimmed code up in the notes and shows the note's first line. An unknown code is
// shaded but does not block Save, unlike an unknown party.
void TInvcFormLow::showAddNote(std::size_t aIndex)
{
    TLookupEdit* edit = elAdd[aIndex];
    QLabel* note = sAddNote[aIndex];
    TVexaBtrieve* notes = TLookupForm::Btr(dbMSG);
    const QString code = edit->text().trimmed();
    if (!notes || code.isEmpty()) {
        clearAddNote(aIndex);
        return;
    }
    if (vx::findByCode(*notes, keys::MSG::Code, String2Kbl(code))) {
        vx::setFieldColour(edit, windowColour());
        note->setText(vx::rec<message_record_type>(*notes).Description[0].text());
    } else {
        // A car number typed here is no note: say so where the user looks.
        vx::setFieldColour(edit, vx::storedColour(kErrorShade));
        note->setText(QStringLiteral("Nėra tokio užrašo"));
    }
}

void TInvcFormLow::clearAddNote(std::size_t aIndex)
{
    sAddNote[aIndex]->clear();
    vx::setFieldColour(elAdd[aIndex], windowColour());
}

void TInvcFormLow::eTransporterChange() { showNamedCustomer(elTransporter, sTransporterName, true); }

void TInvcFormLow::elDeliveryChange() { showNamedCustomer(elDelivery, sDeliveryName, false); }

// Serves the number, tax and paid fields alike, so the tax code is checked again whichever of them
// changed.
void TInvcFormLow::cbTaxChange(QObject* Sender)
{
    if (showing_)
        return;
    if (editing())
        Modified();
    const QString text = cbTax->currentText();
    // An unknown code is shaded only; it does not block Save here, and RecalcTax treats it as no
    // code found.
    const bool unknown = !text.isEmpty() && TLookupForm::Btr(dbWDED) &&
                         !vx::findByCode(*TLookupForm::Btr(dbWDED), keys::WDED::Code, String2Kbl(text));
    vx::setFieldColour(cbTax, unknown ? vx::storedColour(kErrorShade) : windowColour());
    Q_UNUSED(Sender);
    if (editing()) {
        RecalcTax();
        RecalcTotal();
    }
}

// The whole chain runs, because a new discount changes the price that the tax is computed on.
void TInvcFormLow::eDiscountChange()
{
    if (showing_ || !editing())
        return;
    Modified();
    RecalcDiscount();
    RecalcTax();
    RecalcTotal();
}

void TInvcFormLow::eExtraTaxChange()
{
    if (showing_ || !editing())
        return;
    Modified();
    RecalcTax();
    RecalcTotal();
}

// Runs while showing as well, since it only checks that the text is a valid amount. A good text
// clears the shade but does not enable Save by itself.
void TInvcFormLow::aeAmountChange()
{
    int32_t errorPos = 0;
    Str2Money(aeAmount->text(), errorPos);
    if (errorPos != 0) {
        vx::setFieldColour(aeAmount, vx::storedColour(kErrorShade));
        vx::disableSave(*this);
    } else {
        vx::setFieldColour(aeAmount, windowColour());
    }
}

// The date already stored on the invoice is accepted even if its period has closed since. A new
// date must fall in an open period, otherwise it is shaded and Save is blocked; an empty date
// passes this check.
void TInvcFormLow::dtDateChange()
{
    if (!editing()) {
        dtDate->setColor(windowColour());
        return;
    }
    if (!showing_)
        Modified();
    const int32_t date = DateTime2IntDate(dtDate->Date());
    TPeriodRange range;
    if (date == CurInvc().Date) {
        dtDate->setColor(windowColour());
    } else if (date != 0 && !IsOpenPeriodDate(date, range)) {
        dtDate->setColor(vx::storedColour(kErrorShade));
        vx::disableSave(*this);
    } else {
        dtDate->setColor(windowColour());
    }
}

// isHidden tells whether the body was hidden explicitly. isVisible would also be false while the
// window itself is not shown yet, as when the constructor folds the box.
bool TInvcFormLow::AddFolded() const
{
    const QWidget* body = gbAdd->findChild<QWidget*>(QStringLiteral("gbAddBody"));
    return body && body->isHidden();
}

// Switches between folded and unfolded, so a caller that wants a certain state must compare with
// AddFolded first, as SetData does.
void TInvcFormLow::sbAddClick()
{
    QWidget* body = gbAdd->findChild<QWidget*>(QStringLiteral("gbAddBody"));
    const bool fold = !AddFolded();
    gbAdd->setTitle(fold ? QString() : QStringLiteral("Papildoma informacija"));
    if (body)
        body->setVisible(!fold);
    // The strip keeps room for its button; the box at least its contents.
    gbAdd->setMinimumHeight(0);
    // The fixed height from the previous call is lifted first, and the need is measured after the
    // title and body have changed, so it belongs to the new state.
    gbAdd->setMaximumHeight(QWIDGETSIZE_MAX);
    const int need = gbAdd->minimumSizeHint().height();
    // The larger figure wins: if the button alone needs 30, the folded strip is 30 high and not
    // 12.
    gbAdd->setFixedHeight(std::max(fold ? kFoldedHeight : kUnfoldedHeight, need));
    sbAdd->setProperty("ImageIndex", fold ? 3 : 7);
    sbAdd->setText(fold ? QStringLiteral("+") : QStringLiteral("-"));
    // Applied at once instead of on the next event, because the constructor measures box heights
    // right after the call.
    if (gbOuter && gbOuter->layout())
        gbOuter->layout()->activate();
}

// ---- modes and buttons -------------------------------------------------------------------

void TInvcFormLow::SetMode(ld_mode_type aMode)
{
    const bool browse = aMode == ldLOOKUP;
    // The base class goes first; the tags and enabled states below then override what it set.
    TCustForm::SetMode(aMode);
    // Browsing, the buyer's button browses invoices by buyer and the parties search by name.
    for (TLookupEdit* e : {elCustomerCode, elPayeeCode, elTransporter})
        vx::setControlTag(e, browse ? 2 : 1);
    vx::setControlTag(elDelivery, 1);
    // Its tag names the customer search by code, which the mode change leaves enabled as it
    // was: the place is typed while adding or editing only.
    elDelivery->setEnabled(!browse);
    // The invoice's status box is shaded while browsing too, the purchase's is not. A stored
    // invoice's state is read, not chosen: its choices keep the text colour while they are
    // grey to the mouse, so that the state does not fade into the shaded box.
    setLinesEditable(!browse, QStringLiteral("QGroupBox { background: palette(midlight); } "
                                             "QRadioButton:disabled { color: palette(window-text); }"));
    niDueDays->setEnabled(!browse);
    for (QAbstractButton* b : rzrgInvType->buttons())
        b->setEnabled(!browse);
    // The first status can be chosen by whoever may edit, the others only with the right to change
    // the status.
    for (QAbstractButton* b : rgStatus->buttons())
        b->setEnabled(!browse && (rgStatus->id(b) == 0 || AccessState[pwINV_STATUS] != 1));
    // Last, because the buttons depend on the new mode.
    SetButtons();
}

void TInvcFormLow::SetButtons()
{
    const invoice_header_record_type& h = CurInvc();
    // An empty number means no invoice is shown, and the buttons governed here then go grey even
    // while browsing.
    const bool browse = ldMode == ldLOOKUP && !h.InvCode.isEmpty();
    auto enable = [this](TsbName b, bool on) {
        if (QToolButton* button = Button(b))
            button->setEnabled(on);
    };
    // Without the status right, only a prepared invoice may be edited.
    const bool statusRefused = h.Status != invsPREPARED && AccessState[pwINV_STATUS] == 1;
    const bool edit = browse && h.Mode != invLOCKED && !statusRefused;
    enable(bbiEDIT, edit);
    // Supplementing adds lines after the stored ones, so there must be at least one.
    enable(bbiALT_EDIT, edit && lnList.Count() > 0);
    enable(bbiCOPY, browse);
    enable(bbiDELETE, browse && h.Mode != invLOCKED && Offers(bbiDELETE));
    // A prepared invoice without a journal number has nothing to register or open. One with a
    // number keeps the button even if it is back to prepared.
    enable(bbiREG_GL, browse && !(h.TransNo == 0 && h.Status == invsPREPARED) &&
                          DbAccessState[dbpwGENERAL_LEDGER] != 1 && Offers(bbiREG_GL));
    // These four statuses leave no debt behind, so the debt button stays grey for them.
    const bool noDebt = h.Status == invsWRITTEN_OFF || h.Status == invsPREPARED || h.Status == invsORDERED ||
                        h.Status == invsMOVED;
    enable(bbiDR_CR, browse && !noDebt && DbAccessState[dbpwCREDITS] != 1 && Offers(bbiDR_CR));
    // No installed spreadsheet program is needed here: the workbook is written by the program.
    for (TsbName b : {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF, bbiSEND, bbiVIADA})
        enable(b, browse && Offers(b));
}

void TInvcFormLow::EditStart()
{
    const invoice_header_record_type& h = CurInvc();
    // An invoice past the prepared state needs the status right. Error 1025 is the refusal and
    // simply leaves the form browsing; other errors go on to the caller.
    if (h.Status != invsPREPARED) {
        try {
            CheckLicence(pwINV_STATUS);
        } catch (const EVexadorException& e) {
            if (e.ErrorCode() != 1025)
                throw;
            altFlag = false;
            SetButtons();
            return;
        }
    }
    // Keeps blank rows below the lines for new entries. With 40 lines and 64 rows, 71 reaches the
    // row count, so the grid grows to 103.
    const int lines = lnList.Count();
    if (lines + 31 >= sgLines->rowCount())
        sgLines->setRowCount(lines + 63);
    lnList.FirstItem = altFlag ? lines : 0;
    TCustForm::EditStart();
    // The base class may decline the edit, and then both settings made for it are taken back.
    if (!editing()) {
        altFlag = false;
        lnList.FirstItem = 0;
        return;
    }
    {
        // The cell moves without signals, so the grid's handlers do not react; for that reason
        // selRect is set by hand right after.
        const QSignalBlocker block(sgLines);
        sgLines->setCurrentCell(lnList.FirstItem, 0);
    }
    selRect = QRect(0, lnList.FirstItem, 1, 1);
    const QString currency = Kbl2String(vx::countedTextAt(DefaultInvoice, vx::gnrl::InvoiceCurrencyAt, 3));
    // An invoice without a currency takes the one from the settings. It is set silently, so Save
    // is enabled here by hand.
    if (CurInvc().Currency.isEmpty() && !currency.isEmpty()) {
        const bool was = showing_;
        showing_ = true;
        eCurrency->setText(currency);
        showing_ = was;
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(true);
    }
    // The purchase cost of the lines before the edit, units times unit cost, gathered now because
    // the lines are about to change.
    oldCost = 0;
    for (const invoice_detail_class_type* l : lnList)
        oldCost += double(l->Line.Item.Units) * l->Line.Prch.UnitCost;
    // A full copy, since CurInvc() refers to the live file buffer.
    oldInvc = CurInvc();
    if (altFlag)
        for (QAbstractButton* b : rgStatus->buttons())
            b->setEnabled(false);
    // A supplementing edit leaves the status alone, so the box is locked; EditCancel unlocks it.
    gbStatus->setEnabled(!altFlag);
    sgLines->viewport()->update();
}

void TInvcFormLow::AltF10Click()
{
    // The flag is set before EditStart, which reads it to choose the first editable line. A
    // prepared invoice gets an ordinary edit, as its lines may still be changed freely.
    altFlag = CurInvc().Status != invsPREPARED;
    EditStart();
}

void TInvcFormLow::EditCancel()
{
    // The base class restores the record first; then the settings made by EditStart are undone, so
    // the next ordinary edit does not start behind the stored lines.
    TCustForm::EditCancel();
    altFlag = false;
    lnList.FirstItem = 0;
    gbStatus->setEnabled(true);
    sgLines->viewport()->update();
}

// ---- outputs, messages, closing ----------------------------------------------------------

void TInvcFormLow::CtrlF2Click(QObject* Sender)
{
    // Uses the standard form from the general folder. Sender goes along because two output buttons
    // share this handler.
    PrintForm(Sender, GeneralFolder + QStringLiteral("Invoice.xlsx"));
}

void TInvcFormLow::ShiftF2Click(QObject* Sender)
{
    // When pickTemplate is set it supplies the file in place of the dialog. An empty name means
    // the choice was cancelled, and nothing is printed.
    const QString file = pickTemplate ? pickTemplate()
                                      : QFileDialog::getOpenFileName(this, QString(), GeneralFolder,
                                                                     QStringLiteral("*.xlsx (*.xlsx *.XLSX)"));
    if (!file.isEmpty())
        PrintForm(Sender, file);
}

void TInvcFormLow::WMDbChanged(const TWindowMessage& m)
{
    TCustForm::WMDbChanged(m);
    // The low byte names the file that changed. New settings reload the invoice only while
    // browsing, since a reload during an edit would overwrite what has been typed; the tax code
    // list is refilled in either mode.
    const auto kind = static_cast<uint8_t>(m.WParam & 0xFF);
    if (kind == dbGNRL && ldMode == ldLOOKUP)
        SetData();
    else if (kind == dbWDED)
        FillTaxCodes();
    if (linkedForm(m))
        opDone = true;
}

bool TInvcFormLow::FormKeyDown(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers();
    // Tested before the mode, so Alt+F10 is taken here even while editing, whereas the F2
    // combinations work only while browsing.
    if (e->key() == Qt::Key_F10 && (mods & Qt::AltModifier)) {
        ClickNavButton(bbiALT_EDIT);
        return true;
    }
    if (e->key() == Qt::Key_F2 && ldMode == ldLOOKUP) {
        // Ctrl is tested before Shift, and Shift before Alt, so Ctrl+Shift+F2 acts as Ctrl+F2.
        // Plain F2 is left to the base class.
        if (mods & Qt::ControlModifier)
            ClickNavButton(bbiEXCEL);
        else if (mods & Qt::ShiftModifier)
            ClickNavButton(bbiEXCEL_FORM);
        else if (mods & Qt::AltModifier)
            ClickNavButton(bbiSEND);
        else
            return TCustForm::FormKeyDown(e);
        return true;
    }
    return TCustForm::FormKeyDown(e);
}

void TInvcFormLow::Size() { TCustForm::Size(); }
