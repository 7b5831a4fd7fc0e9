#include "cashbank/CashOrderForm.h"

#include "cashbank/MP_Number.h"
#include "cashbank/MP_Paper.h"
#include "data/Acct_Dat.h"
#include "data/AmountWords.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Pers_Dat.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/lBtrErr.h"
#include "shell/ButtonImages.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QValidator>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// MPTH items the dialogs read and write through the file's description.
enum MpItem : uint8_t {
    itemPersonCode = 5, itemPersonName = 6, itemPayeeCode = 7, itemPayerCode = 10, itemAmount = 13,
    itemDescription = 18, itemDBAccount = 22, itemCode1 = 23, itemCode2 = 24
};

constexpr int kDescriptionWidth = 65;
constexpr int kPersonNameLength = 53;
constexpr int kVoucherPersonLength = 11;  // OnAcc.PersonCode keeps its terminator
constexpr int kPaperRows = 11;

QColor windowColour() { return QApplication::palette().color(QPalette::Base); }

void paint(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, c);
    w->setPalette(pal);
}

// Codes are typed in capitals.
class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = LtUpperCase(input);
        return Acceptable;
    }
};

QString codeAt(const QByteArray& aRecord, int aAt)
{
    QByteArray raw = aRecord.mid(aAt, 10);
    if (const int nul = int(raw.indexOf('\0')); nul >= 0)
        raw.truncate(nul);
    return Kbl2String(raw).trimmed();
}

QString nameAt(const QByteArray& aRecord, int aAt) { return Kbl2String(vx::countedTextAt(aRecord, aAt, 47)); }

// A record of a file by its code on key 1 (NUL-padded to aLength), into aRecord.
template <class R>
bool findByCode(TxBtrieve* aFile, const QString& aCode, int aLength, R& aRecord)
{
    if (!aFile || aCode.isEmpty())
        return false;
    TKeyBuff key{};
    const QByteArray code = String2Kbl(aCode).left(aLength);
    std::memcpy(key, code.constData(), std::size_t(code.size()));
    int32_t ref = 0;
    aFile->FindRecord(keys::First, key, ref, &aRecord);
    return aFile->IsamOK;
}

// The order list's columns: the key's column first after the mark, then the others in order.
enum class ListColumn { Mark, No, Date, Payee, Person, Purpose };

struct ColumnFace {
    ListColumn Column;
    const char16_t* Caption;
    int Width;
};

struct ListFaces {
    std::array<ColumnFace, 6> Columns;  // in the order of key 1
    int ScaleBase;                      // 0: widths in pixels
    bool Mark;
};

const ListFaces kReceiptList{{{{ListColumn::Mark, u" ", 22},
                               {ListColumn::No, u"Nr.", 110},
                               {ListColumn::Date, u"Data", 60},
                               {ListColumn::Payee, u"Priimta iš", 80},
                               {ListColumn::Person, u"Vardas, pavardė", 140},
                               {ListColumn::Purpose, u"Paskirtis", 540}}},
                             622,
                             true};
const ListFaces kExpenseList{{{{ListColumn::Mark, u" ", 22},
                               {ListColumn::No, u"Nr.", 80},
                               {ListColumn::Date, u"Data", 70},
                               {ListColumn::Person, u"Išduota", 120},
                               {ListColumn::Payee, u"Įmonė", 80},
                               {ListColumn::Purpose, u"Paskirtis", 600}}},
                             574,
                             true};
const ListFaces kVoucherList{{{{ListColumn::Mark, u"", 0},
                               {ListColumn::No, u"Nr.", 80},
                               {ListColumn::Date, u"Data", 70},
                               {ListColumn::Payee, u"Priimta iš", 90},
                               {ListColumn::Person, u"Vardas, pavardė", 150},
                               {ListColumn::Purpose, u"Sumokėta už", 520}}},
                             0,
                             false};

const ListFaces& listFaces(TCashOrderForm::Kind aKind)
{
    switch (aKind) {
    case TCashOrderForm::Kind::Receipt: return kReceiptList;
    case TCashOrderForm::Kind::Expense: return kExpenseList;
    case TCashOrderForm::Kind::Voucher: break;
    }
    return kVoucherList;
}

std::vector<ColumnFace> listColumns(TCashOrderForm::Kind aKind, int aKeyNo)
{
    const ListFaces& faces = listFaces(aKind);
    ListColumn first = ListColumn::No;
    switch (aKeyNo) {
    case 2: first = ListColumn::Date; break;
    case 4: first = ListColumn::Payee; break;
    case 5: first = ListColumn::Person; break;
    default: break;
    }
    std::vector<ColumnFace> out;
    if (faces.Mark)
        out.push_back(faces.Columns[0]);
    for (const ColumnFace& c : faces.Columns)
        if (c.Column == first)
            out.push_back(c);
    for (const ColumnFace& c : faces.Columns)
        if (c.Column != first && c.Column != ListColumn::Mark)
            out.push_back(c);
    return out;
}

QString columnText(ListColumn aColumn, const mp_trans_header_record_type& mp)
{
    switch (aColumn) {
    case ListColumn::Mark: return mp.TransNo != 0 ? QStringLiteral("®") : QStringLiteral(" ");
    case ListColumn::No: return mp.Code.text();
    case ListColumn::Date: return IntDate2Str(mp.Date);
    case ListColumn::Payee: return mp.Payee.Code.text();
    case ListColumn::Person: return mp.PersonName.text();
    case ListColumn::Purpose: {
        QStringList lines;
        for (const auto& line : mp.Description)
            if (!line.isEmpty())
                lines << line.text().trimmed();
        return lines.join(u' ');
    }
    }
    return {};
}

const QString kDebtsCaption = QStringLiteral("Užregistruoti skolose");
const QString kPersonCaption = QStringLiteral("Užregistruoti Atskaitingo asmens kortelėje");
const QString kJournalCaption = QStringLiteral("Užregistruoti bendrajame žurnale");
const QString kBreakJournalCaption = QStringLiteral("Nutraukti ryšį su ORŽ");

}  // namespace

TCashOrderForm::TCashOrderForm(QWidget* aOwner, const QString& aName, Kind aKind)
    : TMpLowForm(aOwner, aName,
                 aKind == Kind::Voucher
                     ? sb_set_type{bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiEDIT, bbiSAVE, bbiREG_GL, bbiDR_CR, bbiON_ACC,
                                   bbiDELETE, bbiNEXT, bbiLAST, bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF, bbiCANCEL,
                                   _bbiEXIT}
                     : sb_set_type{bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiEDIT, bbiSAVE, bbiREG_GL, bbiDR_CR, bbiDELETE,
                                   bbiNEXT, bbiLAST, bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF, bbiCANCEL, _bbiEXIT}),
      kind_(aKind)
{
    mpType = aKind == Kind::Receipt ? motCASH_INCOME : aKind == Kind::Expense ? motCASH_EXPENSE : motRECEIPT;
    setWindowTitle(vx::moneyOrderCaption(mpType));
    buildControls();
    ControlsBuilt();
    Size();
    BackgroundBitmap = vx::cashOrderPaper(windowTitle(), kPaperRows);
    Clear();
    try {
        CheckDbLicence(dbpwDOCUMENTS);
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    PostAfterCreate();
}

TLookupEdit* TCashOrderForm::lookupEdit(const char* aName, int aTag, int aMaxLength, bool aUpper, int aImage)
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
        e->setValidator(new UpperCase(e));
    return e;
}

QLineEdit* TCashOrderForm::shownEdit(const char* aName, int aMaxLength)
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

void TCashOrderForm::buildControls()
{
    GroupBox1 = new QWidget(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(GroupBox1);
    g->setContentsMargins(14, 46, 14, 30);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(5);
    auto label = [this](const QString& text) { return new QLabel(text, GroupBox1); };
    const bool receipt = kind_ == Kind::Receipt;
    const bool expense = kind_ == Kind::Expense;
    const bool voucher = kind_ == Kind::Voucher;

    elNo = lookupEdit("elNo", vx::tagSearch, vx::kMoneyNumberLength, true, 0);
    elNo->setToolTip(receipt ? QStringLiteral("Kasos pajamų orderio numeris")
                     : expense ? QStringLiteral("Kasos išlaidų orderio numeris")
                               : QStringLiteral("Pinigų priėmimo kvito numeris"));
    auto* imDate = new QWidget(GroupBox1);
    imDate->setObjectName(QStringLiteral("imDate"));
    sbDate = new TLookupButton(GroupBox1);
    sbDate->setObjectName(QStringLiteral("sbDate"));
    vx::setControlTag(sbDate, vx::tagSearch);
    sbDate->setToolTip(QStringLiteral("Paieška, taip pat {F5}, taip pat ieškomo pradžia + {F5}"));
    sbDate->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowDown));
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(2);
    dateRow->addWidget(imDate, 1);
    dateRow->addWidget(sbDate);
    g->addWidget(label(QStringLiteral("Nr.")), 0, 0);
    g->addWidget(elNo, 0, 1, 1, 2);
    g->addWidget(label(QStringLiteral("Data")), 0, 3, Qt::AlignRight);
    g->addLayout(dateRow, 0, 4);

    elPayerCode = lookupEdit("elPayerCode", vx::tagFilled, 10, true, 0);
    sPayerName = shownEdit("sPayerName");
    g->addWidget(label(expense ? QStringLiteral("Mokėtojas") : QStringLiteral("Gavėjas")), 1, 0);
    g->addWidget(elPayerCode, 1, 1);
    g->addWidget(sPayerName, 1, 2, 1, receipt || voucher ? 2 : 3);
    if (receipt || voucher) {
        sPayerRegister = shownEdit("sPayerRegister", 20);
        g->addWidget(sPayerRegister, 1, 4);
    }

    elPayeeCode = lookupEdit("elPayeeCode", vx::tagSearch, 10, true, 0);
    elPayeeCode->setToolTip(QStringLiteral("Gavėjas (įmonė)"));
    sPayeeName = shownEdit("sPayeeName");
    g->addWidget(label(expense ? QStringLiteral("Išmokėta") : QStringLiteral("Priimta iš")), 2, 0);
    g->addWidget(elPayeeCode, 2, 1);
    g->addWidget(sPayeeName, 2, 2, 1, receipt ? 2 : 3);
    if (receipt) {
        sPayeeRegister = shownEdit("sPayeeRegister", 20);
        g->addWidget(sPayeeRegister, 2, 4);
    }

    elPersonCode = lookupEdit("elPersonCode", vx::tagFilled, 10, true, 0);
    elPersonName = lookupEdit("elPersonName", vx::tagSearch, kPersonNameLength, false, 0);
    if (receipt)
        elPersonName->setToolTip(QStringLiteral("Gavėjo pavadinimas"));
    g->addWidget(label(voucher ? QStringLiteral("Darbuotojas") : QStringLiteral("Asmuo")), 3, 0);
    g->addWidget(elPersonCode, 3, 1);
    if (voucher) {
        sPersonName = shownEdit("sPersonName", kPersonNameLength);
        g->addWidget(sPersonName, 3, 2, 1, 3);
        g->addWidget(label(QStringLiteral("Vardas, pavardė")), 4, 0);
        g->addWidget(elPersonName, 4, 1, 1, 4);
    } else {
        g->addWidget(elPersonName, 3, 2, 1, 3);
    }
    int row = voucher ? 5 : 4;
    if (expense) {
        sPersonNotes = shownEdit("sPersonNotes", kDescriptionWidth);
        g->addWidget(label(QStringLiteral("Pastabos")), row, 0);
        g->addWidget(sPersonNotes, row, 1, 1, 4);
        ++row;
    }

    elAmount = lookupEdit("elAmount", vx::tagData, kPersonNameLength, false, 4);
    if (receipt)
        elAmount->setToolTip(QStringLiteral("Išmokama suma"));
    elAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    eCurrency = new QLineEdit(GroupBox1);
    eCurrency->setObjectName(QStringLiteral("eCurrency"));
    eCurrency->setMaxLength(3);
    eCurrency->setValidator(new UpperCase(eCurrency));
    g->addWidget(label(QStringLiteral("Suma")), row, 0);
    g->addWidget(elAmount, row, 1, 1, 2);
    g->addWidget(label(QStringLiteral("Valiuta")), row, 3, Qt::AlignRight);
    g->addWidget(eCurrency, row, 4);
    ++row;
    sWords = shownEdit("sWords");
    g->addWidget(label(QStringLiteral("Suma žodžiais")), row, 0);
    g->addWidget(sWords, row, 1, 1, 4);
    ++row;

    mDescription = new TxMemo(GroupBox1);
    mDescription->setObjectName(QStringLiteral("mDescription"));
    mDescription->NLines = 2;
    mDescription->NSymbs = kDescriptionWidth;
    mDescription->setFixedHeight(2 * mDescription->fontMetrics().lineSpacing() + 12);
    g->addWidget(label(voucher ? QStringLiteral("Sumokėta už") : QStringLiteral("Paskirtis")), row, 0, Qt::AlignTop);
    g->addWidget(mDescription, row, 1, 1, 4);
    ++row;
    xMemo1 = new TxMemo(GroupBox1);
    xMemo1->setObjectName(QStringLiteral("xMemo1"));
    xMemo1->NLines = 1;
    xMemo1->NSymbs = kDescriptionWidth;
    xMemo1->setFixedHeight(xMemo1->fontMetrics().lineSpacing() + 12);
    xMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->addWidget(label(QStringLiteral("Pastaba")), row, 0);
    g->addWidget(xMemo1, row, 1, 1, 4);
    ++row;

    elCtrlAcct = lookupEdit("elCtrlAcct", vx::tagFilled, 10, true, expense ? 0 : -1);
    elCtrlAcct->setToolTip(QStringLiteral("Debituojama kontrolinė sąskaita"));
    g->addWidget(label(QStringLiteral("Kontrolinė sąskaita")), row, 0);
    g->addWidget(elCtrlAcct, row, 1);
    if (!voucher) {
        eCode1 = new QLineEdit(GroupBox1);
        eCode1->setObjectName(QStringLiteral("eCode1"));
        eCode1->setMaxLength(10);
        eCode2 = new QLineEdit(GroupBox1);
        eCode2->setObjectName(QStringLiteral("eCode2"));
        eCode2->setMaxLength(10);
        auto* codes = new QHBoxLayout;
        codes->addWidget(label(QStringLiteral("Kodai")));
        codes->addWidget(eCode1);
        codes->addWidget(eCode2);
        g->addLayout(codes, row, 2, 1, 3);
    }
    ++row;
    if (receipt) {
        sAccountant = shownEdit("sAccountant");
        sCashier = shownEdit("sCashier");
        g->addWidget(label(QStringLiteral("Vyr. buhalteris")), row, 0);
        g->addWidget(sAccountant, row, 1, 1, 2);
        g->addWidget(label(QStringLiteral("Kasininkas")), row, 3, Qt::AlignRight);
        g->addWidget(sCashier, row, 4);
        ++row;
    }
    sOrderLinks = new QLabel(GroupBox1);
    sOrderLinks->setObjectName(QStringLiteral("sOrderLinks"));
    g->addWidget(sOrderLinks, row, 0, 1, 5);
    g->setRowStretch(row, 1);
    g->setColumnMinimumWidth(1, 100);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);

    dtDate = new TDemoDate(imDate);
    dtDate->GetControl()->setObjectName(QStringLiteral("dtDate"));
    dtDate->GetControl()->setMinimumWidth(dtDate->GetControl()->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 40);
    sbDate->setFocusControl(dtDate->GetControl());

    auto list = [this](const char* aName) {
        auto* l = new TLookupListView(GroupBox1);
        l->setObjectName(QLatin1String(aName));
        l->horizontalHeader()->setSectionsClickable(false);
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        l->hide();
        return l;
    };
    LookupMP = list("LookupMP");
    LookupMP->OnSetData = [this](TLookupListView*, TLookupItem& item) { LookupMPSetData(item); };
    LookupMP->OnCheckData = [this](TLookupListView* l, bool& accept) {
        accept = static_cast<const mp_trans_header_record_type*>(l->File()->Data())->OrderType == mpType;
    };
    LookupMP->OnDblClick = [this](TLookupListView*) { LookupMPDblClick(); };
    LookupMP->OnCancel = [this](TLookupListView*) { LookupMPCancelClick(); };
    LookupFromPerson = list("LookupFromPerson");
    LookupFromPerson->OnSetData = [](TLookupListView* l, TLookupItem& item) {
        const auto& p = *static_cast<const person_record_type*>(l->File()->Data());
        item.Caption = p.PersonCode.text();
        item.SubItems << p.Name.text();
    };
    LookupFromPerson->OnDblClick = [this](TLookupListView*) { LookupFromPersonDblClick(); };
    LookupFromPerson->OnCancel = [this](TLookupListView*) { LookupFromPersonCancelClick(); };

    wireControls();

    const QSize inner = g->minimumSize();
    const int navHeight = NavPanel ? NavPanel->height() : 0;
    const int minWidth = std::max(NavPanel ? NavPanel->width() + 16 : 0, inner.width() + 8);
    setMinimumSize(minWidth, inner.height() + navHeight + 6);
    resize(std::max(minWidth, 680), minimumHeight() + 20);
    if (kind_ != Kind::Receipt)
        setMaximumWidth(minimumWidth());
    if (voucher)
        setMaximumHeight(minimumHeight() + 20);
}

void TCashOrderForm::wireControls()
{
    auto setTip = [this](TsbName b, const QString& hint) {
        if (QToolButton* button = Button(b))
            button->setToolTip(hint);
    };
    setTip(bbiREG_GL, kJournalCaption);
    setTip(bbiDR_CR, kDebtsCaption);
    setTip(bbiON_ACC, kPersonCaption);
    setTip(bbiEXCEL, QStringLiteral("Perkelti į Excel'į"));
    setTip(bbiEXCEL_FORM, QStringLiteral("Perkelti į Excel'į pagal formą"));
    setTip(bbiADOBE, QStringLiteral("Perkelti į PDF"));
    setTip(bbiPDF, QStringLiteral("Perkelti į PDF pagal formą"));

    BindCustomerEdit(elPayerCode);
    elPayeeCode->fBtr = Btr(dbCUST);
    connect(elPayeeCode->RightButton(), &QAction::triggered, this, [this] {
        if (ldMode == ldLOOKUP)
            OpenOrderList(4);
        else
            sbCustomerClick(elPayeeCode);
    });
    connect(elNo->RightButton(), &QAction::triggered, this, [this] { OpenOrderList(1); });
    connect(elPersonName->RightButton(), &QAction::triggered, this, [this] { OpenOrderList(5); });
    connect(elPersonCode->RightButton(), &QAction::triggered, this, [this] { sbPersonClick(); });
    connect(elAmount->RightButton(), &QAction::triggered, this, [this] { sbCalcClick(); });
    if (kind_ == Kind::Expense)
        connect(elCtrlAcct->RightButton(), &QAction::triggered, this, [this] { sbAcctClick(elCtrlAcct); });
    else
        elCtrlAcct->installEventFilter(this);
    connect(sbDate, &QToolButton::clicked, this, [this] {
        if (!sbDate->FocusControl())
            return;
        SetFocusedControl(sbDate->FocusControl());
        OpenOrderList(2);
    });

    connect(elAmount, &QLineEdit::textChanged, this, [this] { aeAmountChange(); });
    connect(eCurrency, &QLineEdit::textChanged, this, [this] { aeAmountChange(); });
    connect(elPayerCode, &QLineEdit::textChanged, this, [this] { ePayerCodeChange(); });
    connect(elPayeeCode, &QLineEdit::textChanged, this, [this] { ePayeeCodeChange(); });
    if (kind_ != Kind::Receipt)
        connect(elPersonCode, &QLineEdit::textChanged, this, [this] { ePersonCodeChange(); });
    dtDate->setOnChange([this](QObject*) { dtDateChange(); });
}

void TCashOrderForm::CreateForm()
{
    TMpLowForm::CreateForm();
    db_set_type files{dbMPTH, dbGLTH, dbOALN, dbPERS, dbDCHD, dbDCLN};
    if (kind_ != Kind::Expense)
        files.include(dbBANK);
    OpenBtrs(files);
    ldBtr = Btr(dbMPTH);
    ldBtr->SetKeyNumber(keys::MPTH::CodeOrderType);
    for (TLookupEdit* e : {elNo, elPersonName})
        e->fBtr = ldBtr;
    sbDate->fBtr = ldBtr;
    elPersonCode->fBtr = Btr(dbPERS);
    elCtrlAcct->fBtr = Btr(dbACCT);
    SetMode(ldLOOKUP);
    Clear();
    SetData();
}

bool TCashOrderForm::euroBooks() const { return LtUpperCase(vx::homeCurrencyCode()).trimmed() == EuroSign; }

void TCashOrderForm::fillStaffNames()
{
    if (!sAccountant)
        return;
    sAccountant->setText(nameAt(DefaultReceipt, vx::gnrl::ReceiptAccountantAt));
    sCashier->setText(nameAt(DefaultReceipt, vx::gnrl::ReceiptCashierAt));
}

// ---- Modes and buttons -------------------------------------------------------------------

void TCashOrderForm::SetMode(ld_mode_type aMode)
{
    const bool browsing = aMode == ldLOOKUP;
    // The counterparty searches the orders while browsing and the customers while editing.
    vx::setControlTag(elPayeeCode, browsing ? vx::tagSearch : vx::tagFilled);
    elPayeeCode->fBtr = browsing ? ldBtr : Btr(dbCUST);
    if (kind_ == Kind::Receipt) {
        if (QToolButton* reg = Button(bbiREG_GL)) {
            const bool breaks = aMode == ldEDIT && CurMpTh().TransNo != 0;
            reg->setToolTip(breaks ? kBreakJournalCaption : kJournalCaption);
            SetGreyedGlyph(ImageList1(), ButtonImage(breaks ? bbiDEL_REG_GL : bbiREG_GL), reg);
        }
    }
    TMpLowForm::SetMode(aMode);
    if (kind_ != Kind::Expense) {
        // Its account opens the chart on a click into it: no button says so.
        elCtrlAcct->setEnabled(!browsing);
        paint(elCtrlAcct, browsing ? windowColour() : vx::kKeyFieldColor);
    }
    if (kind_ != Kind::Receipt || browsing)
        GroupBox1->update();
    SetOrderButtons();
}

void TCashOrderForm::SetOrderButtons()
{
    const mp_trans_header_record_type& mp = CurMpTh();
    const bool shown = ldMode == ldLOOKUP && !mp.Code.isEmpty() && ldDataRef != 0;
    const bool open = mp.Status != mpsLOCKED;
    auto enable = [this](TsbName b, bool on) {
        if (QToolButton* button = Button(b))
            button->setEnabled(on);
    };
    bool edit = false;
    if (kind_ == Kind::Voucher) {
        edit = shown && open;
        enable(bbiCOPY, edit);
    } else {
        enable(bbiCOPY, shown);
        edit = shown && open;
    }
    enable(bbiEDIT, edit);
    enable(bbiDELETE, edit);
    // The registrations and the prints come with their own commands; until then they are off.
    for (TsbName b : {bbiREG_GL, bbiDR_CR, bbiON_ACC, bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF})
        enable(b, false);
    if (kind_ != Kind::Voucher)
        if (QToolButton* debts = Button(bbiDR_CR))
            debts->setToolTip(mp.PersonCode.isEmpty() ? kDebtsCaption : kPersonCaption);
}

// ---- New orders and copies ---------------------------------------------------------------

void TCashOrderForm::AddStart()
{
    TMpLowForm::AddStart();
    if (ldMode != ldADD)
        return;
    dtDate->setDate(IntDate2DateTime(TodayDate));
    dtDateChange();
    QString number;
    IncrementNumber(number);
    elNo->setText(number);
    eCurrency->setText(vx::homeCurrencyCode());
    elPayerCode->setText(codeAt(kind_ == Kind::Expense ? DefaultCashOrd : DefaultReceipt,
                                kind_ == Kind::Expense ? vx::gnrl::CashOrdCompanyAt : vx::gnrl::ReceiptCompanyAt));
    if (kind_ != Kind::Voucher)
        SetFocusedControl(elNo);
}

void TCashOrderForm::CopyStart()
{
    // A locked voucher stays as it is: it is not copied.
    if (kind_ == Kind::Voucher && CurMpTh().Status == mpsLOCKED)
        return;
    TMpLowForm::CopyStart();
    if (ldMode != ldADD)
        return;
    const mp_trans_header_record_type& mp = CurMpTh();
    elNo->setText(mp.Code.text());
    elNo->setModified(true);
    dtDate->setDate(IntDate2DateTime(mp.Date));
    dtDateChange();
    sOrderLinks->clear();
    if (kind_ != Kind::Voucher)
        SetFocusedControl(elNo);
}

// ---- Showing an order --------------------------------------------------------------------

void TCashOrderForm::SetData()
{
    TMpLowForm::SetData();
    TVexaBtrieve* mpth = Btr(dbMPTH);
    if (!mpth)
        return;
    mp_trans_header_record_type& mp = CurMpTh();
    oldCode = QByteArray(mp.Code.Chars, sizeof mp.Code.Chars);
    // The change handlers mark nothing while the record is put into the controls.
    struct ModeKept {
        TCashOrderForm& f;
        ld_mode_type mode;
        ~ModeKept() { f.ldMode = mode; }
    } kept{*this, ldMode};
    ldMode = ldLOOKUP;

    if (kind_ == Kind::Expense)
        for (auto& line : mp.Description)
            if (line.Length > kDescriptionWidth)
                line.clear();
    elNo->setText(mp.Code.text());
    const QString line2 = mp.Description[1].text();
    mDescription->setPlainText(line2.isEmpty() ? mp.Description[0].text()
                                               : mp.Description[0].text() + QLatin1Char('\n') + line2);
    xMemo1->setPlainText(mp.Description[2].text());
    QString text;
    Data2String(*mpth, &mp, itemAmount, text);
    elAmount->setText(text);
    eCurrency->setText(kind_ != Kind::Voucher && euroBooks() ? EuroSign : mp.Payer.Currency.text());
    dtDate->setDate(IntDate2DateTime(mp.Date));
    dtDateChange();
    elPayerCode->setText(mp.Payer.Code.text());
    ePayerCodeChange();
    elPayeeCode->setText(mp.Payee.Code.text());
    ePayeeCodeChange();
    elCtrlAcct->setText(mp.DBAccount.text());
    if (eCode1) {
        eCode1->setText(mp.Code1.text());
        eCode2->setText(mp.Code2.text());
    }
    if (kind_ == Kind::Voucher) {
        elPersonName->setText(mp.PersonName.text());
        elPersonCode->setText(mp.OnAcc.PersonCode.text());
        ePersonCodeChange();
    } else {
        elPersonCode->setText(mp.PersonCode.text());
        elPersonName->setText(mp.PersonName.text());
    }
    if (sPersonNotes) {
        person_record_type p{};
        sPersonNotes->setText(findByCode(Btr(dbPERS), mp.PersonCode.text(), 12, p) ? p.Notes.text() : QString());
        ePersonCodeChange();
    }
    fillStaffNames();
    sOrderLinks->clear();
    SetOrderButtons();
}

// ---- Saving ------------------------------------------------------------------------------

void TCashOrderForm::GetData()
{
    try {
        readControls();
    } catch (...) {
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(false);
        throw;
    }
}

void TCashOrderForm::readControls()
{
    ldError = 0;
    TVexaBtrieve& mpth = *Btr(dbMPTH);
    mp_trans_header_record_type& mp = CurMpTh();
    auto store = [&mpth, &mp](const QString& aText, uint8_t aItem) { String2Data(aText, mpth, aItem, &mp); };
    mp.OrderType = mpType;

    SetFocusedControl(elNo);
    const QString number = TrimRightSpaces(elNo->text()).left(vx::kMoneyNumberLength);
    if (number.trimmed().isEmpty()) {
        ldError = 1087;
        throw EVexadorException(1087, QStringLiteral("Nr."));
    }
    const QByteArray code = String2Kbl(number).leftJustified(sizeof mp.Code.Chars, '\0', true);
    if (code != oldCode) {
        TKeyBuff key{};
        std::memcpy(key, code.constData(), std::size_t(code.size()));
        key[sizeof mp.Code.Chars] = uint8_t(mpType);
        std::vector<uint8_t> found(mpth.RecSize());
        const ld_position_type position = mpth.ldPosition;
        int32_t ref = 0;
        mpth.FindRecord(keys::MPTH::CodeOrderType, key, ref, found.data());
        const bool taken = mpth.IsamOK;
        if (ldDataRef != 0) {
            try {
                TKeyBuff back{};
                int32_t at = ldDataRef;
                mpth.xGetRecord(mpth.KeyNumber(), back, at, found.data());
            } catch (const EBtrieveException& e) {
                if (e.ErrorCode() != vxbtr::kInvalidAddress)
                    throw;
            }
        }
        mpth.ldPosition = position;
        if (taken) {
            ldError = 1094;
            throw EVexadorException(1094, QStringLiteral("Nr. \"") + number + QLatin1Char('"'));
        }
    }
    mp.Code.setRaw(String2Kbl(number));

    SetFocusedControl(dtDate);
    mp.Date = DateTime2IntDate(dtDate->Date());
    TPeriodRange range;
    if (!IsOpenPeriodDate(mp.Date, range)) {
        ldError = 1104;
        throw EVexadorException(1104, IntDate2Str(mp.Date),
                                QLatin1Char('[') + IntDate2Str(range.First) + QLatin1Char(',') + IntDate2Str(range.Last) +
                                    QLatin1Char(']'));
    }

    SetFocusedControl(elPayerCode);
    store(elPayerCode->text(), itemPayerCode);
    SetFocusedControl(elPayeeCode);
    store(elPayeeCode->text(), itemPayeeCode);
    // A counterparty is a customer: a code of none would start debt cards of nobody.
    customer_record_type c{};
    const QString payee = elPayeeCode->text().trimmed();
    if (!payee.isEmpty() && !findByCode(Btr(dbCUST), payee, 10, c)) {
        ldError = 1052;
        throw EVexadorException(1052, QStringLiteral("Kliento"), payee);
    }
    if (kind_ == Kind::Receipt) {
        SetFocusedControl(elPersonCode);
        store(elPersonCode->text(), itemPersonCode);
    }
    if (kind_ != Kind::Expense) {
        SetFocusedControl(elPersonName);
        store(elPersonName->text(), itemPersonName);
    }
    SetFocusedControl(elAmount);
    store(elAmount->text(), itemAmount);

    SetFocusedControl(eCurrency);
    const QString currency = LtUpperCase(eCurrency->text()).trimmed();
    mp.Payer.Currency.setText(kind_ != Kind::Voucher && euroBooks() ? QStringLiteral("LT") : currency);

    SetFocusedControl(mDescription);
    store(mDescription->toPlainText(), itemDescription);
    mp.Description[2].setRaw(String2Kbl(xMemo1->toPlainText()).left(kDescriptionWidth));

    SetFocusedControl(elCtrlAcct);
    const QString account = elCtrlAcct->text().trimmed();
    account_record_type a{};
    if (!account.isEmpty() && !findByCode(Btr(dbACCT), account, 10, a)) {
        ldError = 1052;
        throw EVexadorException(1052, QStringLiteral("sąskaitos"), account);
    }
    store(account, itemDBAccount);

    if (eCode1) {
        SetFocusedControl(eCode1);
        store(eCode1->text(), itemCode1);
        SetFocusedControl(eCode2);
        store(eCode2->text(), itemCode2);
    }
    switch (kind_) {
    case Kind::Receipt: fillStaffNames(); break;
    case Kind::Expense:
        SetFocusedControl(elPersonCode);
        store(elPersonCode->text(), itemPersonCode);
        SetFocusedControl(elPersonName);
        store(elPersonName->text(), itemPersonName);
        break;
    case Kind::Voucher:
        SetFocusedControl(elPersonCode);
        mp.OnAcc.PersonCode.setRaw(String2Kbl(elPersonCode->text()).left(kVoucherPersonLength));
        break;
    }
}

// ---- Change handlers ---------------------------------------------------------------------

void TCashOrderForm::aeAmountChange()
{
    int32_t error = 0;
    int64_t amount = Str2Money(elAmount->text(), error);
    if (error != 0) {
        paint(elAmount, kDateErrorColor);
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(false);
        sWords->clear();
        return;
    }
    paint(elAmount, windowColour());
    QString unit, cent;
    if (kind_ != Kind::Voucher && euroBooks()) {
        amount = vx::roundedToCents(amount);
        unit = QStringLiteral("euras");
        cent = QStringLiteral("centas");
    } else {
        GetCurrencyWords(eCurrency->text(), Currencies, unit, cent);
    }
    QString words = Amount2WordsLt(unit, cent, amount).trimmed();
    if (!words.isEmpty())
        words = LtUpperCase(words.left(1)) + words.mid(1);
    sWords->setText(words);
}

void TCashOrderForm::dtDateChange()
{
    AnyEditChanged(dtDate->GetControl());
    TPeriodRange range;
    if (ldMode == ldLOOKUP || IsOpenPeriodDate(DateTime2IntDate(dtDate->Date()), range)) {
        dtDate->setColor(ldMode == ldLOOKUP ? vx::kKeyFieldColor : windowColour());
        return;
    }
    dtDate->setColor(kDateErrorColor);
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(false);
}

void TCashOrderForm::customerChange(TLookupEdit* aCode, QLineEdit* aName, QLineEdit* aRegister, bool aPayee)
{
    customer_record_type c{};
    const QString text = aCode->text();
    if (findByCode(Btr(dbCUST), text, 10, c)) {
        const bool filled = aPayee || ldMode != ldLOOKUP;
        paint(aCode, aPayee && filled ? vx::kKeyFieldColor : windowColour());
        aName->setText(c.Name.text());
        if (aRegister)
            aRegister->setText(c._Register.text());
        return;
    }
    if (ldMode != ldLOOKUP || !text.isEmpty()) {
        paint(aCode, kDateErrorColor);
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(false);
    } else {
        paint(aCode, aPayee ? vx::kKeyFieldColor : windowColour());
    }
    aName->clear();
    if (aRegister)
        aRegister->clear();
}

void TCashOrderForm::ePayerCodeChange()
{
    customerChange(elPayerCode, sPayerName, sPayerRegister, false);
    fillStaffNames();
}

void TCashOrderForm::ePayeeCodeChange() { customerChange(elPayeeCode, sPayeeName, sPayeeRegister, true); }

void TCashOrderForm::ePersonCodeChange()
{
    person_record_type p{};
    const QString code = elPersonCode->text();
    const bool found = findByCode(Btr(dbPERS), code, 12, p);
    paint(elPersonCode, !code.isEmpty() && !found ? kDateErrorColor : vx::kKeyFieldColor);
    const bool editing = ldMode != ldLOOKUP;
    if (kind_ == Kind::Expense) {
        if (!editing)
            return;
        elPersonName->setText(found ? p.Name.text() : QString());
        sPersonNotes->setText(found ? p.Notes.text() : QString());
    } else if (kind_ == Kind::Voucher) {
        sPersonName->setText(found ? p.Name.text() : QString());
        if (!editing)
            return;
    } else {
        return;
    }
    elPersonCode->setModified(true);
    elPersonName->setModified(true);
    AnyEditChanged(elPersonName);
}

void TCashOrderForm::sbCalcClick()
{
    if (!SetFocusedControl(elAmount))
        return;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_F2, Qt::ShiftModifier);
        QCoreApplication::sendEvent(elAmount, &key);
    }
}

void TCashOrderForm::WMDbChanged(const TWindowMessage& m)
{
    TMpLowForm::WMDbChanged(m);
    if ((m.WParam & 0xFF) == dbGNRL)
        fillStaffNames();
}

bool TCashOrderForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == elCtrlAcct && e->type() == QEvent::MouseButtonPress && ldMode != ldLOOKUP)
        sbAcctClick(elCtrlAcct);
    return TMpLowForm::eventFilter(watched, e);
}

// ---- The lists inside the form -----------------------------------------------------------

void TCashOrderForm::resizeEvent(QResizeEvent* e)
{
    TMpLowForm::resizeEvent(e);
    for (TLookupListView* list : {LookupMP, LookupFromPerson})
        if (list && list->browsing())
            fitList(list);
}

bool TCashOrderForm::OrderListOpen() const { return LookupMP->browsing(); }
bool TCashOrderForm::PersonListOpen() const { return LookupFromPerson->browsing(); }

void TCashOrderForm::fitList(TLookupListView* aList) { aList->setGeometry(GroupBox1->rect().adjusted(2, 2, -2, -2)); }

void TCashOrderForm::openList(TLookupListView* aList)
{
    fitList(aList);
    aList->show();
    aList->raise();
    SaveButtonsAndSize();
    SetLookupButtons(aList);
    setMinimumSize(NavPanel ? NavPanel->width() + 16 : 16, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TCashOrderForm::closeList(TLookupListView* aList)
{
    aList->LookupEnd();
    aList->hide();
    RestoreButtonsAndSize();
    GroupBox1->update();
}

void TCashOrderForm::OpenOrderList(int aKeyNo)
{
    if (!ldBtr || ldMode != ldLOOKUP || OrderListOpen() || PersonListOpen())
        return;
    QString start;
    switch (aKeyNo) {
    case 1: start = elNo->text().left(kind_ == Kind::Voucher ? elNo->text().size() : vx::kMoneyNumberLength); break;
    case 2: {
        const int32_t date = DateTime2IntDate(dtDate->Date());
        start = Ansi2String(QByteArray(reinterpret_cast<const char*>(&date), sizeof date));
        break;
    }
    case 4: start = elPayeeCode->text().left(kind_ == Kind::Voucher ? elPayeeCode->text().size() : 10); break;
    case 5: start = elPersonName->text().left(kind_ == Kind::Expense ? kPersonNameLength : elPersonName->text().size()); break;
    default: return;
    }
    sKeyNo = aKeyNo;
    const ListFaces& faces = listFaces(kind_);
    QStringList captions;
    QList<int> widths;
    for (const ColumnFace& c : listColumns(kind_, aKeyNo)) {
        captions << QString::fromUtf16(c.Caption);
        widths << (faces.ScaleBase > 0 ? c.Width * width() / faces.ScaleBase : c.Width);
    }
    LookupMP->setColumns(captions, widths);
    listPosition_ = ldBtr->ldPosition;
    openList(LookupMP);
    LookupMP->LookupStart(ldBtr, TKeyNumber(uint8_t(aKeyNo)), start, 0);
}

void TCashOrderForm::LookupMPSetData(TLookupItem& aItem) const
{
    const auto& mp = *static_cast<const mp_trans_header_record_type*>(LookupMP->File()->Data());
    bool first = true;
    for (const ColumnFace& c : listColumns(kind_, sKeyNo)) {
        if (first)
            aItem.Caption = columnText(c.Column, mp);
        else
            aItem.SubItems << columnText(c.Column, mp);
        first = false;
    }
}

void TCashOrderForm::LookupMPDblClick()
{
    if (!OrderListOpen())
        return;
    int32_t position = LookupMP->chosenPosition();
    if (position == 0)
        return;
    closeList(LookupMP);
    // Navigation goes on along the list's key from the chosen order.
    const TKeyNumber key{uint8_t(sKeyNo)};
    ldBtr->SetKeyNumber(key);
    TKeyBuff buffer{};
    ldBtr->xGetRecord(key, buffer, position, ldBtr->Data());
    if (!ldBtr->IsamOK) {
        ldBtr->ldPosition = listPosition_;
        RereadPosition();
        SetData();
        return;
    }
    ldDataRef = position;
    ldBtr->ldPosition = ldpMIDDLE;
    SetData();
    SetNavButtons();
}

void TCashOrderForm::LookupMPCancelClick()
{
    if (!OrderListOpen())
        return;
    closeList(LookupMP);
    ldBtr->ldPosition = listPosition_;
    if (ldDataRef == 0 || ldBtr->ldPosition == ldpNONE || ldBtr->ldPosition == ldpEMPTY)
        std::memset(ldBtr->Data(), 0, ldBtr->RecSize());
    else
        RereadPosition();
    SetData();
}

void TCashOrderForm::sbPersonClick()
{
    TVexaBtrieve* pers = Btr(dbPERS);
    if (!pers || OrderListOpen() || PersonListOpen())
        return;
    LookupFromPerson->setColumns({QStringLiteral("Kodas"), QStringLiteral("Vardas, pavardė")},
                                 {110, std::max(200, GroupBox1->width() - 140)});
    openList(LookupFromPerson);
    LookupFromPerson->LookupStart(pers, keys::PERS::PersonCode, elPersonCode->text(), 0);
}

void TCashOrderForm::LookupFromPersonDblClick()
{
    if (!PersonListOpen())
        return;
    int32_t position = LookupFromPerson->chosenPosition();
    LookupFromPersonCancelClick();
    person_record_type p{};
    bool found = false;
    if (position != 0) {
        try {
            TKeyBuff key{};
            Btr(dbPERS)->xGetRecord(keys::PERS::PersonCode, key, position, &p);
            found = Btr(dbPERS)->IsamOK;
        } catch (const EBtrieveException& e) {
            if (e.ErrorCode() != vxbtr::kInvalidAddress)
                throw;
        }
    }
    elPersonCode->setText(found ? p.PersonCode.text() : QString());
    elPersonName->setText(found ? p.Name.text() : QString());
    if (sPersonNotes)
        sPersonNotes->setText(found ? p.Notes.text() : QString());
    elPersonCode->setModified(true);
    elPersonName->setModified(true);
    AnyEditChanged(elPersonName);
}

void TCashOrderForm::LookupFromPersonCancelClick()
{
    if (!PersonListOpen())
        return;
    closeList(LookupFromPerson);
    if (ldMode != ldLOOKUP && elCtrlAcct->isModified())
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(true);
}
