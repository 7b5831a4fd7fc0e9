/*
 * Carries what the money order dialogs have in common: making the controls, moving the order head
 * between record and edits, live checks of amount and date, and the lists of stored orders shown
 * inside the form. The group box is made first, then the rows, and the handlers are connected
 * last, when the edits they use exist. The current order record is the shared state: showing
 * copies it into the edits, reading copies them back, and a list choice replaces it. Browsing or
 * editing mode decides what the payee button searches and how a date is judged.
 */
#include "cashbank/MoneyOrderForm.h"
#include "shell/ButtonImages.h"

#include "cashbank/MP_Number.h"
#include "cashbank/MP_Paper.h"
#include "cashbank/MoneyDocEdits.h"
#include "cashbank/MoneyLinks.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Money.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "shell/Comps.h"
#include "shell/FieldColour.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/RecordBrowser.h"
#include "shell/SaveRefusal.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QSignalBlocker>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <cstring>

namespace {

using vx::MoneyListColumn;
using vx::MoneyListColumnFace;

// The key's column first after the mark, then the others in the order of key 1.
std::vector<MoneyListColumnFace> listColumns(const vx::MoneyListFaces& aFaces, int aKeyNo)
{
    // Keys without a case here, such as key 1, lead with the number.
    MoneyListColumn first = MoneyListColumn::No;
    switch (aKeyNo) {
    case 2: first = MoneyListColumn::Date; break;
    case 4: first = MoneyListColumn::Payee; break;
    case 5: first = MoneyListColumn::Person; break;
    default: break;
    }
    std::vector<MoneyListColumnFace> out;
    // Relies on the mark being the first of the faces. The last loop leaves it out, so it neither
    // appears twice nor without the flag. Mark, No, Date, Payee on key 2 becomes Mark, Date, No,
    // Payee.
    if (aFaces.Mark && !aFaces.Columns.empty())
        out.push_back(aFaces.Columns.front());
    for (const MoneyListColumnFace& c : aFaces.Columns)
        if (c.Column == first)
            out.push_back(c);
    for (const MoneyListColumnFace& c : aFaces.Columns)
        if (c.Column != first && c.Column != MoneyListColumn::Mark)
            out.push_back(c);
    return out;
}

QString columnText(MoneyListColumn aColumn, const mp_trans_header_record_type& mp)
{
    switch (aColumn) {
    // The mark shows that the order carries a journal entry number.
    case MoneyListColumn::Mark: return mp.TransNo != 0 ? QStringLiteral("®") : QStringLiteral(" ");
    case MoneyListColumn::No: return mp.Code.text();
    case MoneyListColumn::Date: return IntDate2Str(mp.Date);
    case MoneyListColumn::Payee: return mp.Payee.Code.text();
    case MoneyListColumn::Person: return mp.PersonName.text();
    case MoneyListColumn::Purpose: {
        QStringList lines;
        for (const auto& line : mp.Description)
            if (!line.isEmpty())
                lines << line.text().trimmed();
        return lines.join(u' ');
    }
    }
    return {};
}

}  // namespace

TMoneyOrderForm::TMoneyOrderForm(QWidget* aOwner, const QString& aName, sb_set_type aUsedBtns, char aType,
                                 vx::MoneyListFaces aFaces)
    : TMpLowForm(aOwner, aName, aUsedBtns), faces_(std::move(aFaces))
{
    mpType = aType;
    // The title is also the caption OpenOverPaper draws on the sheet, so it must be set before
    // that.
    setWindowTitle(vx::moneyOrderCaption(mpType));
}

QString TMoneyOrderForm::PrintDocument() const
{
    return vx::moneyOrderCaption(mpType) + u' ' + CurMpTh().Code.text().trimmed();
}

void TMoneyOrderForm::OpenOverPaper(int aPaperRows)
{
    ControlsBuilt();
    Size();
    BackgroundBitmap = vx::cashOrderPaper(windowTitle(), aPaperRows);
    Clear();
    try {
        CheckDbLicence(dbpwDOCUMENTS);
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        // Queued, so the window closes only after this call has returned to the event loop. The
        // steps after creation are left out.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    PostAfterCreate();
}

void TMoneyOrderForm::OpenOrderFiles(const db_set_type& aFiles)
{
    OpenBtrs(aFiles);
    // dbMPTH has to be among aFiles and the number and date controls must exist already, since all
    // of them are used at once below.
    ldBtr = Btr(dbMPTH);
    ldBtr->SetKeyNumber(keys::MPTH::CodeOrderType);
    elNo->fBtr = ldBtr;
    sbDate->fBtr = ldBtr;
    // The navigation follows the file now open: the stored orders are reached from the start.
    SetNavButtons();
}

// Makes the parent of the other controls, so it has to run before any helper that creates an edit
// or a label.
QGridLayout* TMoneyOrderForm::MakeGroupBox()
{
    GroupBox1 = new QWidget(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(GroupBox1);
    g->setContentsMargins(14, 46, 14, 30);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(5);
    return g;
}

// A negative aImage hides the right button, for an edit with nothing to look up; the left one is
// hidden in either case.
TLookupEdit* TMoneyOrderForm::MoneyEdit(const char* aName, int aTag, int aMaxLength, bool aUpper, int aImage)
{
    auto* e = new TLookupEdit(GroupBox1);
    e->setObjectName(QLatin1String(aName));
    vx::setControlTag(e, aTag);
    e->setMaxLength(aMaxLength);
    e->LeftButton()->setVisible(false);
    if (aImage >= 0)
        e->RightButton()->setProperty("ImageIndex", aImage);
    else
        e->RightButton()->setVisible(false);
    if (aUpper)
        e->setValidator(new vx::UpperCaseValidator(e));
    return e;
}

// For values the program shows and the user cannot enter or tab into. Without a positive
// aMaxLength the edit keeps its default limit.
QLineEdit* TMoneyOrderForm::ShownEdit(const char* aName, int aMaxLength)
{
    auto* e = new QLineEdit(GroupBox1);
    e->setObjectName(QLatin1String(aName));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    vx::setControlTag(e, vx::tagFixed);
    if (aMaxLength > 0)
        e->setMaxLength(aMaxLength);
    return e;
}

void TMoneyOrderForm::AddNumberAndDate(QGridLayout* aGrid, const QString& aHint)
{
    elNo = MoneyEdit("elNo", vx::tagSearch, vx::kMoneyNumberLength, true, 0);
    elNo->setToolTip(aHint);
    // Only a place holder: the date control itself is put inside it by FinishControls.
    datePlace_ = new QWidget(GroupBox1);
    datePlace_->setObjectName(QStringLiteral("imDate"));
    sbDate = new TLookupButton(GroupBox1);
    sbDate->setObjectName(QStringLiteral("sbDate"));
    vx::setControlTag(sbDate, vx::tagSearch);
    sbDate->setToolTip(QStringLiteral("Paieška, taip pat {F5}, taip pat ieškomo pradžia + {F5}"));
    sbDate->setIcon(vx::standardIcon(QStyle::SP_ArrowDown));
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(2);
    dateRow->addWidget(datePlace_, 1);
    dateRow->addWidget(sbDate);
    aGrid->addWidget(new QLabel(QStringLiteral("Nr."), GroupBox1), 0, 0);
    aGrid->addWidget(elNo, 0, 1, 1, 2);
    aGrid->addWidget(new QLabel(QStringLiteral("Data"), GroupBox1), 0, 3, Qt::AlignRight);
    aGrid->addLayout(dateRow, 0, 4);
}

// Takes two grid rows and moves aRow past them, so the caller goes on at the next free row.
void TMoneyOrderForm::AddAmountAndWords(QGridLayout* aGrid, int& aRow)
{
    elAmount = MoneyEdit("elAmount", vx::tagData, 53, false, 4);
    elAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    eCurrency = new QLineEdit(GroupBox1);
    eCurrency->setObjectName(QStringLiteral("eCurrency"));
    eCurrency->setMaxLength(3);
    eCurrency->setValidator(new vx::UpperCaseValidator(eCurrency));
    aGrid->addWidget(new QLabel(QStringLiteral("Suma"), GroupBox1), aRow, 0);
    aGrid->addWidget(elAmount, aRow, 1, 1, 2);
    aGrid->addWidget(new QLabel(QStringLiteral("Valiuta"), GroupBox1), aRow, 3, Qt::AlignRight);
    aGrid->addWidget(eCurrency, aRow, 4);
    ++aRow;
    sWords = ShownEdit("sWords");
    aGrid->addWidget(new QLabel(QStringLiteral("Suma žodžiais"), GroupBox1), aRow, 0);
    aGrid->addWidget(sWords, aRow, 1, 1, 4);
    ++aRow;
}

// Has to run after the number, date, amount and both code edits are made, because it connects to
// them without checking that they exist. aRow is the row below the last one used.
void TMoneyOrderForm::FinishControls(QGridLayout* aGrid, int aRow)
{
    sOrderLinks = new QLabel(GroupBox1);
    sOrderLinks->setObjectName(QStringLiteral("sOrderLinks"));
    aGrid->addWidget(sOrderLinks, aRow, 0, 1, 5);
    aGrid->setRowStretch(aRow, 1);
    aGrid->setColumnMinimumWidth(1, 100);
    aGrid->setColumnStretch(2, 1);
    aGrid->setColumnStretch(4, 1);

    // Needs the place made by AddNumberAndDate.
    dtDate = new TDemoDate(datePlace_);
    dtDate->GetControl()->setObjectName(QStringLiteral("dtDate"));
    dtDate->GetControl()->setMinimumWidth(
        dtDate->GetControl()->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 40);
    // Ties the search button to the date control, which did not exist yet when the button was
    // made; its click handler does nothing without it.
    sbDate->setFocusControl(dtDate->GetControl());

    LookupMP = vx::makeRecordBrowser(GroupBox1, "LookupMP");

    const std::pair<TsbName, QString> tips[] = {
        {bbiREG_GL, QStringLiteral("Užregistruoti bendrajame žurnale")},
        {bbiDR_CR, QStringLiteral("Užregistruoti skolose")},
        {bbiON_ACC, QStringLiteral("Užregistruoti Atskaitingo asmens kortelėje")},
        {bbiSEND, QStringLiteral("Paruošti failą importui į e-Banko programą")},
        {bbiEXCEL, QStringLiteral("Perkelti į Excel'į")},
        {bbiEXCEL_FORM, QStringLiteral("Perkelti į Excel'į pagal formą")},
        {bbiADOBE, QStringLiteral("Perkelti į PDF")},
        {bbiPDF, QStringLiteral("Perkelti į PDF pagal formą")}};
    for (const auto& [b, hint] : tips)
        if (QToolButton* button = Button(b))
            button->setToolTip(hint);

    BindCustomerEdit(elPayerCode);
    elPayeeCode->fBtr = Btr(dbCUST);
    connect(elPayeeCode->RightButton(), &QAction::triggered, this, [this] {
        // The mode is read at the click, so one button serves both searches: the orders by payee
        // while browsing, the customers while editing.
        if (ldMode == ldLOOKUP)
            OpenOrderList(4);
        else
            sbCustomerClick(elPayeeCode);
    });
    connect(elNo->RightButton(), &QAction::triggered, this, [this] { OpenOrderList(1); });
    connect(elAmount->RightButton(), &QAction::triggered, this, [this] { sbCalcClick(); });
    connect(sbDate, &QToolButton::clicked, this, [this] {
        if (!sbDate->FocusControl())
            return;
        // The focus moves to the date first, so the list is opened from the field it searches by.
        SetFocusedControl(sbDate->FocusControl());
        OpenOrderList(2);
    });
    connect(elAmount, &QLineEdit::textChanged, this, [this] { aeAmountChange(); });
    connect(eCurrency, &QLineEdit::textChanged, this, [this] { aeAmountChange(); });
    connect(elPayerCode, &QLineEdit::textChanged, this, [this] { ePayerCodeChange(); });
    connect(elPayeeCode, &QLineEdit::textChanged, this, [this] { ePayeeCodeChange(); });
    dtDate->setOnChange([this](QObject*) { dtDateChange(); });
}

void TMoneyOrderForm::FitToControls(QGridLayout* aGrid, int aWidth)
{
    const QSize inner = aGrid->minimumSize();
    const int navHeight = NavPanel ? NavPanel->height() : 0;
    // Keeps the window from becoming narrower than the navigation panel: a panel 600 wide over a
    // grid 500 wide gives max(616, 508) = 616.
    const int minWidth = std::max(NavPanel ? NavPanel->width() + 16 : 0, inner.width() + 8);
    setMinimumSize(minWidth, inner.height() + navHeight + 6);
    resize(std::max(minWidth, aWidth), minimumHeight() + 20);
}

// ---- Modes, copies, saving ---------------------------------------------------------------

void TMoneyOrderForm::SetMode(ld_mode_type aMode)
{
    // The payee searches the orders while browsing and the customers while editing.
    const bool browsing = aMode == ldLOOKUP;
    if (elPayeeCode) {
        // Tag and file change together, so that the field is never marked for one search while
        // pointing at the file of the other.
        vx::setControlTag(elPayeeCode, browsing ? vx::tagSearch : vx::tagFilled);
        elPayeeCode->fBtr = browsing ? ldBtr : Btr(dbCUST);
    }
    TMpLowForm::SetMode(aMode);
}

void TMoneyOrderForm::CopyStart()
{
    TMpLowForm::CopyStart();
    // The base may not have gone into adding; then no copy was begun and the edits stay as they
    // are.
    if (ldMode != ldADD)
        return;
    const mp_trans_header_record_type& mp = CurMpTh();
    elNo->setText(mp.Code.text());
    // setText clears the modified flag, so it is set again for the copied number to count as
    // entered.
    elNo->setModified(true);
    dtDate->setDate(IntDate2DateTime(mp.Date));
    dtDateChange();
    // The label may still name the links of the order copied from.
    sOrderLinks->clear();
}

void TMoneyOrderForm::StoreText(const QString& aText, uint8_t aItem)
{
    String2Data(aText, *Btr(dbMPTH), aItem, &CurMpTh());
}

void TMoneyOrderForm::StoreEdit(QLineEdit* aEdit, uint8_t aItem)
{
    // Focus goes first, so that if storing throws, the cursor stands on the field concerned.
    SetFocusedControl(aEdit);
    StoreText(aEdit->text(), aItem);
}

void TMoneyOrderForm::GetData()
{
    try {
        ReadControls();
    } catch (...) {
        // Any failure while reading the controls switches saving off and then travels on to the
        // caller unchanged.
        vx::disableSave(*this);
        throw;
    }
}

void TMoneyOrderForm::ShowOrderHead(bool aEuroSign)
{
    mp_trans_header_record_type& mp = CurMpTh();
    // The whole field is kept as raw bytes, padding included, not as trimmed text.
    oldCode = QByteArray(mp.Code.Chars, sizeof mp.Code.Chars);
    elNo->setText(mp.Code.text());
    QString text;
    Data2String(*Btr(dbMPTH), &mp, vx::mpAmount, text);
    elAmount->setText(text);
    // The record's currency is replaced on screen only; the record itself is not touched.
    eCurrency->setText(aEuroSign && vx::euroSignBooks() ? EuroSign : mp.Payer.Currency.text());
    dtDate->setDate(IntDate2DateTime(mp.Date));
    dtDateChange();
    elPayerCode->setText(mp.Payer.Code.text());
    // Called by hand because textChanged stays silent when the next order has the same code as the
    // one shown before.
    ePayerCodeChange();
    elPayeeCode->setText(mp.Payee.Code.text());
    ePayeeCodeChange();
}

// Goes number first, then date, and sets the focus before each check so that a refusal finds the
// cursor on the field it is about.
void TMoneyOrderForm::ReadNumberAndDate()
{
    ldError = 0;
    mp_trans_header_record_type& mp = CurMpTh();
    mp.OrderType = mpType;
    SetFocusedControl(elNo);
    // Blanks on the right go before the cut to 20 characters, so they do not use up the length.
    // The check and the record then both get the stored form.
    const QString number = vx::moneyStoredNumber(TrimRightSpaces(elNo->text()).left(vx::kMoneyNumberLength));
    CheckNumber(number);
    mp.Code.setRaw(String2Kbl(number));
    if (elNo->text() != number) {
        // Signals are held back so that this correction does not run the handlers of a typed
        // change.
        const QSignalBlocker quiet(elNo);
        elNo->setText(number);  // shown as it is stored
    }
    SetFocusedControl(dtDate);
    mp.Date = DateTime2IntDate(dtDate->Date());
    CheckOpenDate(mp.Date);
}

// ---- Change handlers ---------------------------------------------------------------------

bool TMoneyOrderForm::EuroWords() const { return vx::euroSignBooks(); }

void TMoneyOrderForm::aeAmountChange()
{
    QString words;
    // Runs on a change of amount or currency alike. A text that is no amount colours the edit,
    // blocks saving and clears the words, so that no words of an earlier amount stay beside it.
    if (!vx::amountInWords(elAmount->text(), eCurrency->text(), EuroWords(), words)) {
        vx::setBaseColour(elAmount, kDateErrorColor);
        vx::disableSave(*this);
        sWords->clear();
        return;
    }
    vx::setBaseColour(elAmount, vx::windowColour());
    sWords->setText(words);
}

void TMoneyOrderForm::dtDateChange()
{
    AnyEditChanged(dtDate->GetControl());
    TPeriodRange range;
    // While browsing the date is only something to search for, so a closed period is no error and
    // the field has the key colour.
    if (ldMode == ldLOOKUP || IsOpenPeriodDate(DateTime2IntDate(dtDate->Date()), range)) {
        dtDate->setColor(ldMode == ldLOOKUP ? vx::kKeyFieldColor : vx::windowColour());
        return;
    }
    dtDate->setColor(kDateErrorColor);
    // Comes after AnyEditChanged, so the closed period has the last word on the save button.
    vx::disableSave(*this);
}

void TMoneyOrderForm::sbCalcClick()
{
    if (!SetFocusedControl(elAmount))
        return;
    // Plays Shift+F2 into the amount edit, press and release, so the button takes the same way as
    // the keyboard. The edit must accept the focus first.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_F2, Qt::ShiftModifier);
        QCoreApplication::sendEvent(elAmount, &key);
    }
}

void TMoneyOrderForm::ShowOrderLinks()
{
    // Links are shown only while browsing.
    if (ldMode != ldLOOKUP || !sOrderLinks)
        return;
    TVexaBtrieve* headers = Btr(dbGLTH);
    TVexaBtrieve* lines = Btr(dbDCLN);
    // The entry and debt files are passed on by reference and so must be open, and an order must
    // be current; the two person files may be null.
    if (!headers || !lines || ldDataRef == 0 || CurMpTh().Code.isEmpty()) {
        sOrderLinks->clear();
        return;
    }
    sOrderLinks->setText(OrderLinksText({*headers, *lines, Btr(dbOALN), Btr(dbOAHD)}));
    sOrderLinks->repaint();
}

// ---- The lists inside the form -----------------------------------------------------------

bool TMoneyOrderForm::OrderListOpen() const { return orderPicker_.Open(); }

vx::PickPlace TMoneyOrderForm::listPlace()
{
    vx::PickPlace place = vx::overBox(GroupBox1);
    // The box's own Lay is copied into the capture before being replaced, and runs first. Then the
    // size limits set for the controls are loosened: the window may shrink in height but not below
    // the navigation panel's width.
    place.Lay = [this, over = place.Lay](TLookupListView* aList) {
        over(aList);
        setMinimumSize(NavPanel ? NavPanel->width() + 16 : 16, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    };
    return place;
}

QString TMoneyOrderForm::OrderListStart(int aKeyNo) const
{
    switch (aKeyNo) {
    case 1: return elNo->text().left(vx::kMoneyNumberLength);
    case 2: {
        const int32_t date = DateTime2IntDate(dtDate->Date());
        // The date key is searched by its four raw bytes, so they are carried as text instead of a
        // written date.
        return Ansi2String(QByteArray(reinterpret_cast<const char*>(&date), sizeof date));
    }
    case 4: return elPayeeCode->text().left(10);
    default: return {};
    }
}

void TMoneyOrderForm::OpenOrderList(int aKeyNo)
{
    // Keys 1, 2, 4 and 5 have a list; 3 is turned away.
    if (!ldBtr || ldMode != ldLOOKUP || aKeyNo < 1 || aKeyNo > 5 || aKeyNo == 3)
        return;
    // Only one list at a time may browse inside the form.
    for (auto* list : findChildren<TLookupListView*>())
        if (list->browsing())
            return;
    const QString start = OrderListStart(aKeyNo);
    // Set before the list starts, because the row filler and orderPicked both read the key from
    // here.
    sKeyNo = aKeyNo;
    QStringList captions;
    QList<int> widths;
    for (const MoneyListColumnFace& c : listColumns(faces_, aKeyNo)) {
        captions << QString::fromUtf16(c.Caption);
        // Widths grow with the window: 80 on a ScaleBase of 400 becomes 120 in a window 600 wide.
        // Without a base they are used as given.
        widths << (faces_.ScaleBase > 0 ? c.Width * width() / faces_.ScaleBase : c.Width);
    }
    // Remembered for a cancelled list or a choice that cannot be read.
    listPosition_ = ldBtr->ldPosition;
    vx::PickRequest r;
    r.File = ldBtr;
    r.Key = TKeyNumber(uint8_t(aKeyNo));
    r.Start = start;
    r.Columns = {captions, widths, [this](const void* aRecord, TLookupItem& aItem) { LookupMPSetData(aRecord, aItem); }};
    // The file holds all order types together, so orders of other types are kept out of this
    // dialog's list.
    r.Accept = [this](const void* aRecord) {
        return static_cast<const mp_trans_header_record_type*>(aRecord)->OrderType == mpType;
    };
    r.NeedsChoice = true;
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) { orderPicked(aPosition); };
    r.Cancelled = [this] { orderListCancelled(); };
    r.Closed = [this] { GroupBox1->update(); };
    orderPicker_.Start(listPlace(), "LookupMP", r);
}

void TMoneyOrderForm::LookupMPSetData(const void* aRecord, TLookupItem& aItem) const
{
    const auto& mp = *static_cast<const mp_trans_header_record_type*>(aRecord);
    bool first = true;
    // Uses the same column order as the captions in OpenOrderList, so each value falls under its
    // heading. The first column goes into Caption, the rest into SubItems.
    for (const MoneyListColumnFace& c : listColumns(faces_, sKeyNo)) {
        if (first)
            aItem.Caption = columnText(c.Column, mp);
        else
            aItem.SubItems << columnText(c.Column, mp);
        first = false;
    }
}

void TMoneyOrderForm::LookupMPDblClick() { orderPicker_.DblClick(); }

void TMoneyOrderForm::LookupMPCancelClick() { orderPicker_.End(); }

void TMoneyOrderForm::orderPicked(int32_t position)
{
    // Navigation goes on along the list's key from the chosen order.
    const TKeyNumber key{uint8_t(sKeyNo)};
    ldBtr->SetKeyNumber(key);
    TKeyBuff buffer{};
    ldBtr->xGetRecord(key, buffer, position, ldBtr->Data());
    if (!ldBtr->IsamOK) {
        // The chosen order could not be read: the former position is restored and that order read
        // and shown again.
        ldBtr->ldPosition = listPosition_;
        RereadPosition();
        SetData();
        return;
    }
    ldDataRef = position;
    // The order was reached by its position and not by stepping, so it is taken as having
    // neighbours on both sides before the buttons are set.
    ldBtr->ldPosition = ldpMIDDLE;
    SetData();
    SetNavButtons();
}

void TMoneyOrderForm::orderListCancelled()
{
    ldBtr->ldPosition = listPosition_;
    // With no order to return to, the buffer is zeroed so that SetData shows an empty form and not
    // a leftover record.
    if (ldDataRef == 0 || ldBtr->ldPosition == ldpNONE || ldBtr->ldPosition == ldpEMPTY)
        std::memset(ldBtr->Data(), 0, ldBtr->RecSize());
    else
        RereadPosition();
    SetData();
}
