/*
 * Runs the customer card dialog: it shows one customer record in edit fields, finds records by
 * four keys, saves changes and starts the printed list. The constructor builds the widgets, and
 * CreateForm then opens the files, which must happen before anything uses record(). Data goes from
 * the buffer of ldBtr through SetData into the widgets, and back through GetData, which checks the
 * typed texts before it touches the buffer. When a save changes the customer code,
 * EditSaveInTransaction carries the new code into the other files, and a few flags shared with
 * EditSave and FormCloseQuery let a close request stop that work. Pick lists are laid over the
 * fields: customers while browsing, banks and messages while adding or editing.
 */
#include "ledger/CustomerForm.h"

#include <QApplication>

#include "data/Iban.h"
#include "shell/FieldColour.h"

#include "data/Bank_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/Msg_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_Dsc.h"
#include "ledger/CardRecords.h"
#include "ledger/CountryList.h"
#include "ledger/CustForm.h"
#include "ledger/CustPrnt.h"
#include "ledger/MsgDlg.h"
#include "shell/DialogRegistry.h"
#include "shell/DialogTransaction.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace vx {

// Marks 9 to 14 have a colour of their own. Any other value, including that of an unmarked
// customer, gives black, so the result is a valid colour in every case and can be used directly as
// a text colour.
QColor customerMarkColour(std::uint8_t aMark)
{
    switch (aMark) {
    case 9: return Qt::blue;
    case 10: return Qt::green;  // lime
    case 11: return Qt::cyan;   // aqua
    case 12: return Qt::red;
    case 13: return Qt::magenta;  // fuchsia
    case 14: return Qt::yellow;
    default: return Qt::black;
    }
}

}  // namespace vx

namespace {

// A colour combo item's picture; an invalid colour (no mark) is an empty frame.
QIcon swatch(const QColor& c)
{
    QPixmap p(28, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(Qt::gray);
    painter.setBrush(c.isValid() ? QBrush(c) : QBrush(Qt::NoBrush));
    // The one-pixel outline is drawn on the far edges of the rectangle, so 27 by 11 fills the 28
    // by 12 pixmap exactly. A rectangle of 28 by 12 would lose its right and bottom lines.
    painter.drawRect(0, 0, 27, 11);
    return QIcon(p);
}

// Initialising this constant is what makes the registration call run, before main starts. The name
// is the same string that the constructor hands to TLookupForm, so the two must be changed
// together.
const bool customerFormRegistered = registerDialogClass<TCustomerForm>(QStringLiteral("TCustomerForm"));

}  // namespace

// ---------------------------------------------------------------- TExtentComboBox

TExtentComboBox::TExtentComboBox(QWidget* parent) : TxComboBox(parent) {}

// Replaces the whole list and puts an empty row first, so that index 0 means no choice and the
// passed items start at index 1.
void TExtentComboBox::setItems(const QStringList& aItems)
{
    // clear() and the first addItem() both change the current index. Blocked, they do not reach
    // handlers that would take the refill for a choice by the user.
    const QSignalBlocker block(this);
    clear();
    addItem(QString());
    addItems(aItems);
}

// The row sizes are set before the base call, which lays out and shows the popup, and the popup is
// resized after it, because the base call would set its own width. With an extent of 600 and a
// drop-down width of 256 the rows scroll sideways inside the narrower popup; a drop-down width of
// 0 takes the width of the combo.
void TExtentComboBox::showPopup()
{
    QAbstractItemView* list = view();
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Every row as wide as the extent: the list scrolls sideways over that many pixels.
    if (auto* items = qobject_cast<QStandardItemModel*>(model())) {
        // sizeHintForRow gives -1 when the list has no row 0. The font height plus 2 is then the
        // larger value, so the height stays usable.
        const int rowHeight = std::max(list->sizeHintForRow(0), fontMetrics().height() + 2);
        for (int i = 0; i < items->rowCount(); ++i)
            items->item(i)->setSizeHint(QSize(HorizontalExtent, rowHeight));
    }
    TxComboBox::showPopup();
    QWidget* popup = list->window();
    // If the list does not sit in a popup window of its own, window() of the list is the form
    // itself, and the resize would hit the whole dialog.
    if (popup && popup != window())
        popup->resize(DropDownWidth > 0 ? DropDownWidth : width(), popup->height());
}

// ---------------------------------------------------------------- TCustomerForm

TCustomerForm::TCustomerForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("TCustomerForm"),
                  {bbiFIRST, bbiPREV, bbiADD, bbiEDIT, bbiSAVE, bbiDELETE, bbiNEXT, bbiLAST, bbiPRINT, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Klientai"));
    buildControls();
    ControlsBuilt();
    if (QToolButton* print = Button(bbiPRINT)) {
        print->setToolTip(QStringLiteral("Spausdinti klientų sąrašą"));
        connect(print, &QToolButton::clicked, this, [this] { PrintClick(); });
    }
    PostAfterCreate();
}

TCustomerForm::~TCustomerForm() = default;

// Gives a view into the buffer of ldBtr, not a copy. Any later read through ldBtr changes what the
// reference shows, so a value needed across reads must be copied first. ldBtr must be set, which
// CreateForm does.
customer_record_type& TCustomerForm::record() const
{
    return *static_cast<customer_record_type*>(ldBtr->Data());
}

// Creates the widgets and layouts and connects the buttons and the colour combo. The handlers that
// need open files are connected in CreateForm. Qt parents own all widgets made here, so the member
// pointers are never deleted by hand.
void TCustomerForm::buildControls()
{
    resize(760, 560);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(4, 4, 4, 4);
    // The fields get a container of their own inside the box, because startList puts a pick list
    // into the box and names this one widget as the part to be covered.
    fields_ = new QWidget(box);
    outer->addWidget(fields_);
    auto* grid = new QGridLayout(fields_);
    grid->setContentsMargins(0, 0, 0, 0);

    const auto label = [](const QString& text, QWidget* parent) { return new QLabel(text, parent); };
    // A caption in column aCol and its control after it.
    const auto place = [](QGridLayout* g, int aRow, int aCol, const QString& aCaption, QWidget* w, int aRows = 1,
                          int aCols = 1) {
        // The caption takes one cell and the control starts in the next column, so the spans apply
        // to the control alone. A control placed at column 2 with a span of 3 fills columns 3 to
        // 5.
        g->addWidget(new QLabel(aCaption, g->parentWidget()), aRow, aCol);
        g->addWidget(w, aRow, aCol + 1, aRows, aCols);
    };
    const auto lineEdit = [](QWidget* parent, const char* name, int maxLength) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    const auto lookupEdit = [](QWidget* parent, const char* name, int maxLength, vx::ControlTag tag) {
        auto* e = new TLookupEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        vx::setControlTag(e, tag);
        e->searchOnRight();
        return e;
    };
    const auto amountEdit = [](QWidget* parent, const char* name) {
        auto* e = new TAlignedEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setAlignment(taRightJustify);
        e->setMaxLength(16);
        return e;
    };
    const auto readOnlyFigure = [](QWidget* parent, const char* name) {
        auto* l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(90);
        return l;
    };

    // Identity: the four keys of the file search the register in browsing mode.
    elCode = lookupEdit(fields_, "elCode", 10, vx::tagSearch);
    elCustName = lookupEdit(fields_, "elCustName", 53, vx::tagSearch);
    elRegister = lookupEdit(fields_, "elRegister", 11, vx::tagSearch);
    elProperty = lookupEdit(fields_, "elProperty", 10, vx::tagSearch);
    eVATRegister = lineEdit(fields_, "eVATRegister", 14);
    eContact = lineEdit(fields_, "eContact", 30);
    place(grid, 0, 0, QStringLiteral("Trumpas vardas"), elCode);
    place(grid, 0, 2, QStringLiteral("Pavadinimas"), elCustName, 1, 3);
    place(grid, 1, 0, QStringLiteral("Įmonės kodas"), elRegister);
    place(grid, 1, 2, QStringLiteral("Įmonės PVM kodas"), eVATRegister);
    place(grid, 1, 4, QStringLiteral("Požymis"), elProperty);
    place(grid, 2, 0, QStringLiteral("Ryšys"), eContact, 1, 3);
    for (TLookupEdit* e : {elCode, elRegister, elProperty})
        vx::upperCaseAsTyped(e);

    // Address and contacts.
    auto* address = new QGroupBox(QStringLiteral("Adresas"), fields_);
    auto* a = new QGridLayout(address);
    mAddress = new TxMemo(address);
    mAddress->setObjectName(QStringLiteral("mAddress"));
    // Five lines match the record: three in Location.Address and two more in Address22, which
    // SetData joins into this memo.
    mAddress->NLines = 5;
    mAddress->NSymbs = 40;
    mAddress->setMinimumHeight(5 * mAddress->fontMetrics().lineSpacing() + 12);
    a->addWidget(mAddress, 0, 0, 1, 4);
    // A number as the phone picture shows it may run past 13 characters: the edit takes it whole.
    const int phoneMax = vx::phoneTextMax(int(phone_number_type::Size), 13);
    ePhone = lineEdit(address, "ePhone", phoneMax);
    ePhone2 = lineEdit(address, "ePhone2", phoneMax);
    eFax = lineEdit(address, "eFax", phoneMax);
    eCountry = lineEdit(address, "eCountry", 13);
    place(a, 1, 0, QStringLiteral("Tel."), ePhone);
    a->addWidget(ePhone2, 1, 2, 1, 2);
    place(a, 2, 0, QStringLiteral("Faksas"), eFax);
    place(a, 2, 2, QStringLiteral("Šalis"), eCountry);
    auto* saft = new QGroupBox(QStringLiteral("SAF-T"), address);
    auto* s = new QHBoxLayout(saft);
    eCity = lineEdit(saft, "eCity", 20);
    ePostCode = lineEdit(saft, "ePostCode", 10);
    s->addWidget(label(QStringLiteral("Miestas"), saft));
    s->addWidget(eCity);
    s->addWidget(label(QStringLiteral("Pašto kodas"), saft));
    s->addWidget(ePostCode);
    a->addWidget(saft, 3, 0, 1, 4);
    rzmeILN = lineEdit(address, "rzmeILN", 13);
    // The pattern accepts digits and spaces, and also an empty text, so the field can be cleared.
    // The 13 characters allowed by the length limit include any spaces. The edit is the parent of
    // the validator and deletes it.
    rzmeILN->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), rzmeILN));
    place(a, 4, 0, QStringLiteral("ILN"), rzmeILN);
    grid->addWidget(address, 3, 0, 4, 3);

    // Bank.
    auto* bank = new QGroupBox(QStringLiteral("Bankas"), fields_);
    auto* b = new QGridLayout(bank);
    elBank = lookupEdit(bank, "elBank", 10, vx::tagFilled);
    vx::upperCaseAsTyped(elBank);
    lBankName = new QLabel(bank);
    lBankName->setObjectName(QStringLiteral("lBankName"));
    eBankAcct = lineEdit(bank, "eBankAcct", 20);
    eBankAcct2 = lineEdit(bank, "eBankAcct2", 20);
    // A mistyped IBAN is shown the moment the field is left, not first at the bank.
    for (QLineEdit* account : {eBankAcct, eBankAcct2})
        connect(account, &QLineEdit::editingFinished, this, [account] {
            // Leaving the field with a bad number colours it and sets the tooltip, but does not
            // hold the user there. GetData makes the same test again and stops the save.
            const bool bad = vx::badIban(account->text());
            vx::setFieldColour(account, bad ? vx::kErrorColour : QApplication::palette().color(QPalette::Base));
            account->setToolTip(bad ? vx::BadIban(account->text()).message() : QString());
        });
    // The code is captioned as the bank list's column; the bank's name is shown beside it. The
    // second account's caption tells it from the first.
    place(b, 0, 0, QStringLiteral("Kodas"), elBank);
    b->addWidget(lBankName, 0, 2);
    place(b, 1, 0, QStringLiteral("Sąskaita"), eBankAcct, 1, 2);
    place(b, 2, 0, QStringLiteral("Antra sąskaita"), eBankAcct2, 1, 2);
    b->setColumnStretch(2, 1);  // the name takes the room the code does not need
    grid->addWidget(bank, 3, 3, 1, 3);

    // Credit and the debt over the debt cards.
    auto* credit = new QGroupBox(QStringLiteral("Kreditas"), fields_);
    auto* c = new QGridLayout(credit);
    aeCrLimit = amountEdit(credit, "aeCrLimit");
    sCrBal = readOnlyFigure(credit, "sCrBal");
    sCrLeft = readOnlyFigure(credit, "sCrLeft");
    place(c, 0, 0, QStringLiteral("Limitas"), aeCrLimit);
    place(c, 1, 0, QStringLiteral("Dabar"), sCrBal);
    place(c, 2, 0, QStringLiteral("Liko"), sCrLeft);
    auto* last = new QGroupBox(QStringLiteral("Paskutinis mokėjimas"), credit);
    auto* l = new QGridLayout(last);
    l->setContentsMargins(4, 2, 4, 2);  // two rows beside the three of the credit box
    l->setVerticalSpacing(2);
    sLastPmnAmnt = readOnlyFigure(last, "sLastPmnAmnt");
    sLastPmntDate = readOnlyFigure(last, "sLastPmntDate");
    place(l, 0, 0, QStringLiteral("Suma"), sLastPmnAmnt);
    place(l, 1, 0, QStringLiteral("Data"), sLastPmntDate);
    c->addWidget(last, 0, 2, 3, 1);
    grid->addWidget(credit, 4, 3, 1, 3);

    // Terms.
    auto* terms = new QGroupBox(QStringLiteral("Sąlygos"), fields_);
    auto* t = new QGridLayout(terms);
    aeDiscount = amountEdit(terms, "aeDiscount");
    eTerms = lineEdit(terms, "eTerms", 10);
    elMessage = lookupEdit(terms, "elMessage", 10, vx::tagFilled);
    vx::upperCaseAsTyped(elMessage);
    place(t, 0, 0, QStringLiteral("Nuolaida"), aeDiscount);
    place(t, 0, 2, QStringLiteral("Terminas"), eTerms);
    place(t, 1, 0, QStringLiteral("Pranešimas"), elMessage);
    grid->addWidget(terms, 5, 3, 1, 3);

    // Intrastat defaults.
    auto* intrastat = new QGroupBox(QStringLiteral("Intrastat"), fields_);
    auto* i = new QGridLayout(intrastat);
    const auto combo = [intrastat](const char* name, int maxLength, int extent, int dropDown) {
        auto* cb = new TExtentComboBox(intrastat);
        cb->setObjectName(QLatin1String(name));
        cb->setMaxLength(maxLength);
        cb->HorizontalExtent = extent;
        cb->DropDownWidth = dropDown;
        // The combo is sized for about six characters instead of its longest item, so the long
        // code descriptions do not stretch the group box. The full text is seen in the popup.
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cb->setMinimumContentsLength(6);
        return cb;
    };
    cbCustomsTrans = combo("cbCustomsTrans", 2, 650, 0);
    cbCustomsDelivery = combo("cbCustomsDelivery", 3, 220, 0);
    cbCustomsTransp = combo("cbCustomsTransp", 2, 280, 0);
    cbCustomsSender = combo("cbCustomsSender", 2, 600, 256);
    place(i, 0, 0, QStringLiteral("Sandoris"), cbCustomsTrans);
    place(i, 0, 2, QStringLiteral("Pristatymas"), cbCustomsDelivery);
    place(i, 1, 0, QStringLiteral("Transportas"), cbCustomsTransp);
    place(i, 1, 2, QStringLiteral("Šalis"), cbCustomsSender);
    grid->addWidget(intrastat, 7, 0, 1, 3);

    // Marks.
    auto* marks = new QGroupBox(QStringLiteral("Žymos"), fields_);
    auto* m = new QHBoxLayout(marks);
    ccbColor = new QComboBox(marks);
    ccbColor->setObjectName(QStringLiteral("ccbColor"));
    ccbColor->setToolTip(QStringLiteral("Spalva"));
    // Row 0 is the empty frame for no mark, and rows 1 to 6 get their colour through
    // colourMarkOfIndex. SetData and GetData convert between row and stored mark with the same
    // pair of functions, so the order of the rows cannot be changed here alone.
    ccbColor->addItem(swatch(QColor()), QString());
    for (int index = 1; index <= 6; ++index)
        ccbColor->addItem(swatch(vx::customerMarkColour(vx::colourMarkOfIndex(index))), QString());
    eSort = lineEdit(marks, "eSort", 10);
    m->addWidget(ccbColor);
    m->addWidget(eSort);
    grid->addWidget(marks, 7, 3, 1, 3);
    grid->setRowStretch(8, 1);

    // These four buttons pass the text typed so far as the starting point, together with the file
    // key that belongs to the field.
    connect(elCode->RightButton(), &QAction::triggered, this, [this] { LookupStart(keys::CUST::Code, elCode->text()); });
    connect(elCustName->RightButton(), &QAction::triggered, this, [this] { LookupStart(keys::CUST::Name, elCustName->text()); });
    connect(elRegister->RightButton(), &QAction::triggered, this, [this] { LookupStart(keys::CUST::Register, elRegister->text()); });
    connect(elProperty->RightButton(), &QAction::triggered, this, [this] { LookupStart(keys::CUST::Proprty, elProperty->text()); });
    connect(elBank->RightButton(), &QAction::triggered, this, [this] { sbBankClick(); });
    connect(elMessage->RightButton(), &QAction::triggered, this, [this] { sbMessageClick(); });
    // This signal also comes when code sets the index, and ccbColorChange marks the card as
    // changed. Clear and SetData therefore block the combo and call showNameColour themselves.
    connect(ccbColor, &QComboBox::currentIndexChanged, this, [this] { ccbColorChange(); });
}

// Opens the files and leaves the form in browsing mode with no card shown. A set ldBtr means this
// has been done, so a second call returns at once and does not connect the handlers twice.
void TCustomerForm::CreateForm()
{
    if (ldBtr)
        return;
    TLookupForm::CreateForm();
    // The previous change handlers (changes pending) run first: AssignAllEvents connected them.
    connect(elBank, &QLineEdit::textChanged, this, [this] { elBankChange(); });
    connect(aeCrLimit, &QLineEdit::textChanged, this, [this] { aeCrLimitChange(); });
    // This list has to hold each file that a change of customer code rewrites:
    // EditSaveInTransaction throws when Btr() gives null for one of them.
    OpenBtrs({dbCUST, dbACCT, dbMPTH, dbBANK, dbPDLN, dbINVC, dbWAYB, dbMSG, dbPCHD, dbDCHD, dbDCLN, dbFAHD});
    ldBtr = Btr(dbCUST);
    // A second handle on the customer file for the checks in GetData. Searching through ldBtr
    // instead would overwrite the stored card in its buffer, which GetData still compares and
    // merges with the typed one.
    checkCust_ = std::make_unique<TVexaBtrieve>(dbCUST);
    checkCust_->Open();
    elBank->fBtr = Btr(dbBANK);
    elMessage->fBtr = Btr(dbMSG);
    SetMode(ldLOOKUP);
    fillCombos();
    // The form opens with no current record. ldDataRef of 0 is the sign for this that
    // showCurrentAgain tests later, so it must be set together with ldpNONE.
    Clear();
    ldBtr->ldPosition = ldpNONE;
    ldDataRef = 0;
    SetNavButtons();
    SetData();
}

void TCustomerForm::fillCombos()
{
    cbCustomsTrans->setItems(vx::intrastatTransactionNatures());
    cbCustomsDelivery->setItems(vx::intrastatDeliveryTerms());
    cbCustomsTransp->setItems(vx::intrastatTransportModes());
    cbCustomsSender->setItems(vx::CountryList());
}

// Adds to the base method what belongs to this form alone: the evaluated figures, the labels and
// the colour. An emptied oldCode also tells EditSaveInTransaction that there is no earlier code to
// replace.
void TCustomerForm::Clear()
{
    TLookupForm::Clear();
    oldCode.clear();
    evalCrBal = evalLastPmnt = 0;
    evalLastPmntDate = 0;
    for (QLabel* figure : {sCrBal, sCrLeft, sLastPmnAmnt, sLastPmntDate, lBankName})
        figure->clear();
    const QSignalBlocker block(ccbColor);
    ccbColor->setCurrentIndex(0);
    showNameColour();
}

// Fills the widgets from the record buffer, evaluates the credit figures anew and sets the buttons
// for the mode. It reads nothing for the card itself, so the caller must first have the wanted
// record in the buffer. Before CreateForm it does nothing.
void TCustomerForm::SetData()
{
    if (!ldBtr)
        return;
    const customer_record_type& c = record();
    // Built at the first call and kept until the program ends, since the field descriptions of the
    // file are the same for each card.
    static const std::unique_ptr<data_descr_type> descr = DataDescrOf(dbCUST);
    // Remembers the code as stored. GetData passes it to the checks of an edit, and
    // EditSaveInTransaction compares it with the new code.
    oldCode = c.Code;
    // Setting the limit text fires aeCrLimitChange while sCrBal still shows the debt of the
    // previous card. The flag keeps that handler out until showCreditBox has written the right
    // figures.
    settingData_ = true;
    {
        // Setting these controls from the record must not look like a change by the user. elBank
        // is left unblocked on purpose of its handler: textChanged runs elBankChange, which shows
        // the bank's name.
        const QSignalBlocker memo(mAddress);
        const QSignalBlocker colour(ccbColor);
        const QSignalBlocker trans(cbCustomsTrans), delivery(cbCustomsDelivery), transp(cbCustomsTransp),
            sender(cbCustomsSender);
        elCode->setText(c.Code.text());
        elCustName->setText(c.Name.text());
        elRegister->setText(c._Register.text());
        elProperty->setText(c.Proprty.text());
        eVATRegister->setText(c.newVATRegisterCode.text());
        eContact->setText(c.Contact.text());
        QStringList lines{c.Location.Address[0].text(), c.Location.Address[1].text(), c.Location.Address[2].text(),
                          c.Address22[0].text(), c.Address22[1].text()};
        // Empty lines are dropped at the end but kept in the middle, so the lines after a gap stay
        // in place. The five lines "A", "", "B", "", "" become three: "A", "", "B".
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        mAddress->setPlainText(lines.join(u'\n'));
        // No number shows empty rather than the bare picture.
        const auto phone = [&](const phone_number_type& aField, int aItem) {
            return aField.isEmpty() ? QString() : vx::dataToString(*descr, &c, aItem);
        };
        ePhone->setText(phone(c.Location.Phone, vx::custPhone));
        ePhone2->setText(phone(c.SecondPhone, vx::custSecondPhone));
        eFax->setText(phone(c.Location.Fax, vx::custFax));
        eCountry->setText(c.Location.Country.text());
        eCity->setText(c.City.text());
        ePostCode->setText(c.PostCode.text());
        QString iln;
        ILN2String(c.ILNcode, iln);
        rzmeILN->setText(iln);
        elBank->setText(c.BankCode.text());
        eBankAcct->setText(c.BankAccount.text());
        eBankAcct2->setText(c.SecondAccount.text());
        aeCrLimit->setText(Money2Text(c.CreditLimit));
        aeDiscount->setText(vx::dataToString(*descr, &c, vx::custDiscount));
        eTerms->setText(c.TermsCode.text());
        elMessage->setText(c.MsgCode.text());
        cbCustomsTrans->setData(c.Customs.Trans.text());
        cbCustomsDelivery->setData(c.Customs.Delivery.text());
        cbCustomsTransp->setData(c.Customs.Transp.text());
        cbCustomsSender->setData(c.Customs.Sender.text());
        ccbColor->setCurrentIndex(vx::colourIndexOfMark(c.Color));
        eSort->setText(c.Sort.text());
    }
    settingData_ = false;
    showNameColour();
    showCreditBox(c);
    if (ldMode == ldLOOKUP) {
        // A card with neither code nor register number counts as no card, so Edit and Delete stay
        // off for it.
        const bool editable = !c.Code.isEmpty() || !c._Register.isEmpty();
        for (TsbName b : {bbiEDIT, bbiDELETE})
            if (QToolButton* button = Button(b))
                button->setEnabled(editable);
    }
    // The list re-reads the card afterwards: never while the card is being edited.
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(ldMode == ldLOOKUP && ldBtr->RecordCount() > 0);
    SetFocusedControl(elCode);
}

// Shows the debt, the credit left and the last payment, worked out from the debt cards and not
// taken from the record. The results also stay in the eval fields, where EditStart compares them
// with the stored figures and GetData passes them on for saving.
void TCustomerForm::showCreditBox(const customer_record_type& c)
{
    // A failed evaluation must not look like a debt to store: the stored figures stand.
    evalCrBal = c.Balance;
    evalLastPmntDate = c.LstPymtDate;
    evalLastPmnt = 0;
    for (QLabel* figure : {sCrBal, sCrLeft, sLastPmnAmnt, sLastPmntDate})
        figure->clear();
    if (c.Code.isEmpty()) {
        evalCrBal = 0;
        evalLastPmntDate = 0;
        return;
    }
    const vx::CreditBalance b = vx::evaluateCreditBalance(*Btr(dbDCHD), *Btr(dbDCLN), *Btr(dbACCT), c.Code);
    evalCrBal = b.Debt;
    evalLastPmntDate = b.LastDate;
    evalLastPmnt = b.LastAmount;
    sCrBal->setText(Money2Text(evalCrBal));
    // A limit of 0 leaves the field empty, as there is nothing to subtract from. With a limit of
    // 500 and a debt of 620 it shows -120, so an exceeded limit appears as a negative amount.
    sCrLeft->setText(c.CreditLimit != 0 ? Money2Text(c.CreditLimit - evalCrBal) : QString());
    sLastPmnAmnt->setText(Money2Text(evalLastPmnt));
    sLastPmntDate->setText(evalLastPmntDate != 0 ? IntDate2Str(evalLastPmntDate) : QString());
}

// Shows the name in the colour now chosen in the combo, not in the stored one, so a new choice is
// seen before the save.
void TCustomerForm::showNameColour()
{
    QPalette p = elCustName->palette();
    p.setColor(QPalette::Text, vx::customerMarkColour(vx::colourMarkOfIndex(ccbColor->currentIndex())));
    elCustName->setPalette(p);
}

// Keeps the credit left in step while the limit is typed. With a shown debt of 250, typing 1000
// gives 750. A text that cannot be read as money leaves the last figure standing.
void TCustomerForm::aeCrLimitChange()
{
    if (settingData_)
        return;
    int32_t error = 0;
    const int64_t limit = Str2Money(aeCrLimit->text(), error);
    if (error != 0)
        return;  // GetData names the wrong text
    int32_t ignored = 0;
    // The debt is read back from the label, where showCreditBox put it. If the label holds no
    // readable amount, the debt counts as 0 and the whole limit is shown as left.
    const int64_t debt = Str2Money(sCrBal->text(), ignored);
    sCrLeft->setText(Money2Text(limit - (ignored == 0 ? debt : 0)));
}

// Runs at each change of the text, so a half-typed code that matches no bank clears the name until
// the code is complete.
void TCustomerForm::elBankChange()
{
    TVexaBtrieve* banks = Btr(dbBANK);
    const QByteArray code = vx::typedCode(elBank->text());
    // The order matters: the file is tested before it is searched, and the buffer is read below
    // only after findByCode has found a record to put there.
    if (!banks || code.isEmpty() || !vx::findByCode(*banks, keys::BANK::Code, code)) {
        lBankName->clear();
        return;
    }
    lBankName->setText(static_cast<const bank_record_type*>(banks->Data())->Name.text());
}

void TCustomerForm::ccbColorChange()
{
    showNameColour();
    vx::markCardChanged(*this);
}

void TCustomerForm::AddStart()
{
    TLookupForm::AddStart();
    // The base method may leave the mode as it was. The mode, not the call, tells whether adding
    // has begun.
    if (ldMode != ldADD)
        return;
    SetFocusedControl(elCode);
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(false);
}

void TCustomerForm::EditStart()
{
    TLookupForm::EditStart();
    if (ldMode != ldEDIT)
        return;
    // Figures evaluated anew that differ from the stored ones are worth a save.
    const customer_record_type& c = record();
    // The debt cards can have moved on since the card was last saved. If the record holds a
    // balance of 100 and the evaluation gave 80, the card counts as changed although nothing was
    // typed, and a save can store the 80.
    if (c.Balance != evalCrBal || c.LstPymtDate != evalLastPmntDate)
        vx::markCardChanged(*this);
    SetFocusedControl(elCustName);
}

// Turns the step at which readCustomerInput stopped into the field that should get the focus. One
// step covers both amounts, so there the error code decides: 11 means the discount, any other code
// the credit limit.
QWidget* TCustomerForm::controlOfStep(vx::CustomerStep aStep, int aError) const
{
    using S = vx::CustomerStep;
    switch (aStep) {
    case S::Code: return elCode;
    case S::Register: return elRegister;
    case S::Names: return elCustName;
    case S::Iln: return rzmeILN;
    case S::Address: return mAddress;
    case S::Contacts: return eCountry;
    case S::Bank: return elBank;
    case S::Accounts: return aError == 11 ? static_cast<QWidget*>(aeDiscount) : aeCrLimit;
    case S::Message: return elMessage;
    case S::Marks: return ccbColor;
    }
    return elCode;
}

// Collects the typed texts, has them checked and converted into a local record, and writes the
// buffer in its last statement. An exception on the way leaves the buffer with the stored card and
// the focus on the wrong field.
void TCustomerForm::GetData()
{
    ldError = 0;
    vx::CustomerInput in;
    in.Code = elCode->text();
    in.Register = elRegister->text();
    in.Name = elCustName->text();
    in.Property = elProperty->text();
    in.VatCode = eVATRegister->text();
    in.Iln = rzmeILN->text();
    in.Address = mAddress->toPlainText();
    in.Country = eCountry->text();
    in.Contact = eContact->text();
    in.Phone = ePhone->text();
    in.Phone2 = ePhone2->text();
    in.Fax = eFax->text();
    in.City = eCity->text();
    in.PostCode = ePostCode->text();
    in.BankCode = elBank->text();
    in.BankAccount = eBankAcct->text();
    in.SecondAccount = eBankAcct2->text();
    in.CreditLimit = aeCrLimit->text();
    in.Discount = aeDiscount->text();
    in.Terms = eTerms->text();
    in.MsgCode = elMessage->text();
    in.CustomsTrans = cbCustomsTrans->Data();
    in.CustomsDelivery = cbCustomsDelivery->Data();
    in.CustomsTransp = cbCustomsTransp->Data();
    in.CustomsSender = cbCustomsSender->Data();
    in.Color = vx::colourMarkOfIndex(ccbColor->currentIndex());
    in.Sort = eSort->text();

    const bool editing = ldMode == ldEDIT;
    customer_record_type r;
    // Passed to readCustomerInput and read again in the catch block, where it says how far the
    // checks had come.
    vx::CustomerStep step = vx::CustomerStep::Code;
    try {
        // An edit passes the old code and the record's position, and a new card passes an empty
        // code and 0, so the checks can tell the card being edited from another card.
        vx::readCustomerInput(in,
                              {*checkCust_, *Btr(dbBANK), *Btr(dbMSG), editing ? oldCode.text() : QString(),
                               editing ? ldDataRef : 0, {evalCrBal, evalLastPmntDate, evalLastPmnt}, Btr(dbDCHD)},
                              r, step);
    } catch (const EVexadorException& e) {
        ldError = e.ErrorCode();
        SetFocusedControl(controlOfStep(step, e.ErrorCode()));
        throw;
    }
    // A typed account is checked; one stored before (of an older card) does not stop the save.
    const auto typedBadly = [&](QLineEdit* aAccount, const QString& aStored) {
        // While editing, an account equal to the stored one apart from outer spaces skips the
        // test. For a new card the buffer holds no earlier account of its own, so both fields are
        // tested.
        return (!editing || aAccount->text().trimmed() != aStored.trimmed()) && vx::badIban(aAccount->text());
    };
    for (const auto& [account, stored] : {std::pair{eBankAcct, record().BankAccount.text()},
                                          std::pair{eBankAcct2, record().SecondAccount.text()}})
        if (typedBadly(account, stored)) {
            SetFocusedControl(account);
            throw vx::BadIban(account->text());
        }
    // Must come before the assignment below, because it takes from the buffer the stored values
    // that the form does not show.
    if (editing)
        vx::keepStoredCustomerFields(record(), r);
    record() = r;
}

// Saves the card and then reads the outcome from the mode: back in browsing means stored, anything
// else means the edit goes on. SetData at the end makes the new code the remembered one.
void TCustomerForm::EditSave()
{
    if (ldMode == ldLOOKUP)
        return;
    // Both flags may still be set from an earlier attempt that failed, and would then be taken for
    // results of this one.
    codeChanged_ = false;
    closeRequested_ = false;
    try {
        vx::saveMovingCode(*this);  // a changed code: delete and insert
    } catch (...) {
        closeAfterStoppedSave();
        throw;
    }
    if (ldMode != ldLOOKUP)
        return;  // refused or undone: the edit stays as typed
    // Waits until the save is through. codeChanged_ is set inside the transaction, which can still
    // fail after that point.
    if (codeChanged_)
        vx::applyOwnCustomerCode(changedFrom_, record().Code);
    codeChanged_ = false;
    SetData();
}

// Outside a code rewrite the base method decides. During one it refuses the close in every case,
// since the save is still running inside this object, and at most leaves a request to stop.
bool TCustomerForm::FormCloseQuery()
{
    if (!inProgress)
        return TLookupForm::FormCloseQuery();
    // The first question asks whether the user can wait, so Yes keeps the work running. After No,
    // the second question must be answered Yes before anything is stopped.
    if (ConfirmYesNo(QStringLiteral("VYKSTA DUOMENŲ PAKEITIMAI! Ar galite palaukti?")) == vx::mrYes ||
        ConfirmYesNo(QStringLiteral("Ar Jūs įsitikinęs?")) != vx::mrYes)
        return false;
    // The rewrite sees this cleared flag at its next step and gives up. closeRequested_ then lets
    // closeAfterStoppedSave close the form once the save has ended.
    inProgress = false;
    closeRequested_ = true;
    return false;
}

// Called when a save ends with an exception. Without a close request the form stays open with the
// typed data; with one, the close is queued so that it runs after the exception has left EditSave.
void TCustomerForm::closeAfterStoppedSave()
{
    if (!closeRequested_)
        return;
    closeRequested_ = false;
    // After the failure has been shown; the user has already agreed to lose the changes.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before close(), so that the changes of the stopped save no longer count as
            // pending when the close is queried.
            ChangesPending = false;
            close();
        },
        Qt::QueuedConnection);
}

// Carries a changed code into the other files as part of the save. A new card has no old code and
// an unchanged code needs no rewrite, so both return before any progress is shown.
void TCustomerForm::EditSaveInTransaction()
{
    // Copied, because record() refers to the file buffer and the code must stay the same through
    // the whole rewrite.
    const code_type saved = record().Code;
    if (oldCode.isEmpty() || oldCode.raw() == saved.raw())
        return;
    // While the rewrite runs, a close only asks it to stop (FormCloseQuery): the form must
    // outlive the save, and nothing may be written once the transaction is given up.
    struct ProgressScope {
        // The destructor also runs when the rewrite throws. Without it inProgress would stay set,
        // and FormCloseQuery would go on refusing to close the form.
        TCustomerForm& form;
        ~ProgressScope()
        {
            form.inProgress = false;
            form.ProgressStop();
        }
    } progress{*this};
    inProgress = true;
    const auto fileOf = [this](db_type db) -> TxBtrieve& {
        TVexaBtrieve* file = Btr(db);
        if (!file)
            throw vx::AssertionFailure(QStringLiteral("Customer -> EditSaveInTransaction -> file not open"));
        return *file;
    };
    // oldCode keeps the stored code until the commit: a failed save must rewrite again.
    vx::propagateCustomerCode(
        fileOf, oldCode, saved, [this](const QString& text, int max) { ProgressStart(text, max); },
        [this] {
            // The flag is tested after the step, so a close agreed to while the progress is being
            // updated takes effect before the next piece of work.
            ProgressStep(1);
            if (!inProgress)
                vx::DialogTransaction::RaiseClosed();
        });
    // Kept apart from oldCode, which SetData overwrites with the code of the card it shows, while
    // EditSave still needs the previous code.
    changedFrom_ = oldCode;
    codeChanged_ = true;
}

// ---- browsers ----

void TCustomerForm::startList(vx::RecordPicker& aPicker, const char* aName, const vx::PickRequest& aRequest)
{
    // The list goes into the layout of the box and covers the fields, which stay built underneath
    // with their contents.
    aPicker.Start(vx::PickPlace{.Box = fields_->parentWidget(), .InLayout = true, .Covered = {fields_}}, aName,
                  aRequest);
    if (aPicker.Open()) {
        // While a list is shown the window may be widened.
        setMinimumSize((NavPanel ? NavPanel->width() : 0) + 16, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

// Opens the customer list on the given key, starting from the typed text. It does nothing while a
// card is being edited, while a list is open, or for a key that has no columns defined.
void TCustomerForm::LookupStart(TKeyNumber aKeyNum, const QString& aKey)
{
    const std::vector<vx::CustomerColumnSpec> columns = vx::customerLookupColumns(aKeyNum.number());
    if (ldMode != ldLOOKUP || !ldBtr || columns.empty() || customerList_.Open())
        return;
    sKeyNo = aKeyNum.number();
    QStringList captions;
    QList<int> widths;
    const int client = width();
    for (const vx::CustomerColumnSpec& c : columns) {
        captions << c.Caption;
        widths << vx::customerColumnWidth(c.BaseWidth, client, 650);
    }
    captions << QStringLiteral("Sąskaita");
    widths << vx::customerColumnWidth(120, client, 650);
    vx::PickRequest r;
    r.File = ldBtr;
    r.Key = aKeyNum;
    r.Start = aKey;
    // The columns are captured by value because the list calls this after LookupStart has
    // returned. The first column becomes the caption and the others sub-items, with the account
    // added last to match its heading: three columns give four headings and four cells.
    r.Columns = {captions, widths, [columns](const void* aRecord, TLookupItem& item) {
                     const auto& c = *static_cast<const customer_record_type*>(aRecord);
                     const QStringList texts = vx::customerColumnTexts(c);
                     item.Caption = texts.value(int(columns.front().Column));
                     item.SubItems.clear();
                     for (std::size_t i = 1; i < columns.size(); ++i)
                         item.SubItems << texts.value(int(columns[i].Column));
                     item.SubItems << c.BankAccount.text();
                 }};
    // If the chosen record can no longer be shown, the card from before the list comes back, the
    // same as after a cancel.
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) {
        if (!ShowRecordAt(aPosition))
            showCurrentAgain();
    };
    r.Cancelled = [this] { showCurrentAgain(); };
    startList(customerList_, "LookupCustomer", r);
}

// Brings back the card that was current before a customer list opened. The buffer has to be put
// right first, as SetData shows whatever it holds.
void TCustomerForm::showCurrentAgain()
{
    // The browser read its rows into the record buffer: with no record current before it
    // opened, the card must show no record, not the last row read.
    if (ldDataRef == 0) {
        Clear();
        ldBtr->ldPosition = ldpNONE;
    } else {
        RereadPosition();
    }
    SetData();
    SetNavButtons();
}

// Common part of the bank and message lists: it lets the user pick a code and puts it into the
// given field. It works while adding or editing, the opposite of LookupStart, and lets one of the
// two lists be open at a time.
void TCustomerForm::openCodeBrowser(vx::RecordPicker& aPicker, const char* aName, TVexaBtrieve* aFile,
                                    TLookupEdit* aEdit, const QStringList& aCaptions, const QList<int>& aWidths,
                                    std::function<void(const void*, TLookupItem&)> aRow)
{
    if (ldMode == ldLOOKUP || !aFile || bankList_.Open() || noteList_.Open())
        return;
    vx::PickRequest r;
    r.File = aFile;
    r.Key = keys::First;
    r.Start = aEdit->text();
    r.Columns = {aCaptions, aWidths, std::move(aRow)};
    r.PickedAt = [this, aFile, aEdit](int32_t aPosition, TKeyNumber) {
        QString code;
        // The record is read again at the chosen position. If that fails, the code stays empty and
        // the field is cleared.
        if (aFile->GetShown(aPosition))
            code = static_cast<const code_type*>(aFile->Data())->text();  // both files keep the code first
        // The code is a string of its own by now, which matters for the bank field: setting its
        // text runs elBankChange, which searches the same file and changes its buffer.
        aEdit->setText(code);
        // setText clears the modified flag of a line edit, so it is set again to let the picked
        // code count as typed.
        aEdit->setModified(true);
        vx::markCardChanged(*this);
        aEdit->setFocus();
    };
    r.Cancelled = [this, aEdit] {
        // A cancel changes nothing in the field, but text typed before the list was opened must
        // still count as a change.
        if (aEdit->isModified())
            vx::markCardChanged(*this);
    };
    startList(aPicker, aName, r);
}

void TCustomerForm::sbBankClick()
{
    // Captions, widths and the cells filled per row must agree in number and order: here two of
    // each, the code as caption and the name as its one sub-item.
    openCodeBrowser(bankList_, "LookupFromBank", Btr(dbBANK), elBank,
                    {QStringLiteral("Kodas"), QStringLiteral("Pavadinimas")}, {70, 150},
                    [](const void* aRecord, TLookupItem& item) {
                        const auto& b = *static_cast<const bank_record_type*>(aRecord);
                        item.Caption = b.Code.text();
                        item.SubItems = {b.Name.text()};
                    });
}

void TCustomerForm::sbMessageClick()
{
    openCodeBrowser(noteList_, "LookupFromMsg", Btr(dbMSG), elMessage,
                    {QStringLiteral("Vardas"), QStringLiteral("Rūšis"), QStringLiteral("Turinys")}, {60, 75, 500},
                    [](const void* aRecord, TLookupItem& item) {
                        vx::fillNoteRow(*static_cast<const message_record_type*>(aRecord), item);
                    });
}

void TCustomerForm::PrintClick()
{
    // Printing ends with a fresh read and SetData, which would replace anything typed, so it is
    // refused outside browsing mode.
    if (ldMode != ldLOOKUP || !gb)
        return;
    // The box is disabled during the print and enabled again on both ways out. The exception is
    // passed on, so the caller still learns of the failure.
    gb->setEnabled(false);
    try {
        vx::RunCustomerPrint(this);  // modal; an empty register raises 1020
    } catch (...) {
        gb->setEnabled(true);
        throw;
    }
    gb->setEnabled(true);
    // The card is read again before it is shown, so that SetData does not depend on what the
    // buffer holds after the print.
    RereadPosition();
    SetData();
}
