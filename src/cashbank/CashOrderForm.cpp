/*
 * Runs one form for three kinds of cash order, receipt, expense and voucher, with kind_ choosing
 * the fields, captions, list columns and buttons. The constructor builds and wires the controls;
 * CreateForm then opens the files, hands them to the lookup edits and shows the first state.
 * SetData copies the record in CurMpTh() into the edits, ReadControls copies the edits back on a
 * save, and both SetMode and SetData finish with SetOrderButtons. The change handlers look typed
 * codes up in the customer and staff files and colour the fields. Controls that a kind lacks are
 * not created, so shared code tests them or the kind first.
 */
#include "cashbank/CashOrderForm.h"

#include "cashbank/MP_Number.h"
#include "cashbank/MP_Paper.h"
#include "cashbank/MoneyDocEdits.h"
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
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/Pers_Dat.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/lBtrErr.h"
#include "shell/ButtonImages.h"
#include "shell/Comps.h"
#include "shell/FieldColour.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/RecordBrowser.h"
#include "sales/Inv_Low.h"
#include "shell/SaveRefusal.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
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

constexpr int kPersonNameLength = 53;
constexpr int kPaperRows = 11;

using vx::findByCode;
using vx::windowColour;
void paint(QWidget* w, const QColor& c) { vx::setBaseColour(w, c); }

using vx::settingsCodeAt;

// aAt is an offset into a raw settings record; the text found there is limited to StaffNameMax and
// converted from the KBL encoding for display.
QString nameAt(const QByteArray& aRecord, int aAt) { return Kbl2String(vx::countedTextAt(aRecord, aAt, vx::gnrl::StaffNameMax)); }

using vx::MoneyListColumn;

// Each layout is a function-local static, built on the first call and then shared, so the returned
// reference stays valid for the whole run. The voucher leaves the switch by break and is returned
// at the end, which also gives the function a result for every path.
const vx::MoneyListFaces& listFaces(TCashOrderForm::Kind aKind)
{
    static const vx::MoneyListFaces receipt{{{MoneyListColumn::Mark, u" ", 22},
                                             {MoneyListColumn::No, u"Nr.", 110},
                                             {MoneyListColumn::Date, u"Data", 60},
                                             {MoneyListColumn::Payee, u"Priimta iš", 80},
                                             {MoneyListColumn::Person, u"Vardas, pavardė", 140},
                                             {MoneyListColumn::Purpose, u"Paskirtis", 540}},
                                            622,
                                            true};
    static const vx::MoneyListFaces expense{{{MoneyListColumn::Mark, u" ", 22},
                                             {MoneyListColumn::No, u"Nr.", 80},
                                             {MoneyListColumn::Date, u"Data", 70},
                                             {MoneyListColumn::Person, u"Išduota", 120},
                                             {MoneyListColumn::Payee, u"Įmonė", 80},
                                             {MoneyListColumn::Purpose, u"Paskirtis", 600}},
                                            574,
                                            true};
    // The mark column stays in the voucher's list, with an empty caption and width 0, so it takes
    // no room there.
    static const vx::MoneyListFaces voucher{{{MoneyListColumn::Mark, u"", 0},
                                             {MoneyListColumn::No, u"Nr.", 80},
                                             {MoneyListColumn::Date, u"Data", 70},
                                             {MoneyListColumn::Payee, u"Priimta iš", 90},
                                             {MoneyListColumn::Person, u"Vardas, pavardė", 150},
                                             {MoneyListColumn::Purpose, u"Sumokėta už", 520}},
                                            0,
                                            false};
    switch (aKind) {
    case TCashOrderForm::Kind::Receipt: return receipt;
    case TCashOrderForm::Kind::Expense: return expense;
    case TCashOrderForm::Kind::Voucher: break;
    }
    return voucher;
}

const QString kDebtsCaption = QStringLiteral("Užregistruoti skolose");
const QString kPersonCaption = QStringLiteral("Užregistruoti Atskaitingo asmens kortelėje");
const QString kJournalCaption = QStringLiteral("Užregistruoti bendrajame žurnale");

// Mind the names: Kind::Receipt is stored as motCASH_INCOME, while motRECEIPT is the type of
// Kind::Voucher. Code that tests an order's type instead of kind_ depends on this pairing.
char typeOf(TCashOrderForm::Kind aKind)
{
    return aKind == TCashOrderForm::Kind::Receipt ? motCASH_INCOME
           : aKind == TCashOrderForm::Kind::Expense ? motCASH_EXPENSE
                                                    : motRECEIPT;
}
const QString kBreakJournalCaption = QStringLiteral("Nutraukti ryšį su ORŽ");

}  // namespace

// The base class gets its buttons, order type and list layout before kind_ is initialised, so the
// helpers take aKind as an argument and must not read the member. Only the voucher's set has
// bbiON_ACC. The paper is opened after the controls are built.
TCashOrderForm::TCashOrderForm(QWidget* aOwner, const QString& aName, Kind aKind)
    : TMoneyOrderForm(aOwner, aName,
                      aKind == Kind::Voucher
                          ? sb_set_type{bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiEDIT, bbiSAVE, bbiREG_GL, bbiDR_CR,
                                        bbiON_ACC, bbiDELETE, bbiNEXT, bbiLAST, bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF,
                                        bbiCANCEL, _bbiEXIT}
                          : sb_set_type{bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiEDIT, bbiSAVE, bbiREG_GL, bbiDR_CR,
                                        bbiDELETE, bbiNEXT, bbiLAST, bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF, bbiCANCEL,
                                        _bbiEXIT},
                      typeOf(aKind), listFaces(aKind)),
      kind_(aKind)
{
    buildControls();
    OpenOverPaper(kPaperRows);
}

// Rows are counted by hand: the head takes rows 0 to 3, the voucher also row 4, and from there row
// moves on past each block that the kind has. A new line has to advance row, or the next block
// lands on top of it.
void TCashOrderForm::buildControls()
{
    QGridLayout* g = MakeGroupBox();
    auto label = [this](const QString& text) { return new QLabel(text, GroupBox1); };
    const bool receipt = kind_ == Kind::Receipt;
    const bool expense = kind_ == Kind::Expense;
    const bool voucher = kind_ == Kind::Voucher;

    AddNumberAndDate(g, receipt   ? QStringLiteral("Kasos pajamų orderio numeris")
                        : expense ? QStringLiteral("Kasos išlaidų orderio numeris")
                                  : QStringLiteral("Pinigų priėmimo kvito numeris"));

    elPayerCode = MoneyEdit("elPayerCode", vx::tagFilled, 10, true, 0);
    sPayerName = ShownEdit("sPayerName");
    g->addWidget(label(expense ? QStringLiteral("Mokėtojas") : QStringLiteral("Gavėjas")), 1, 0);
    g->addWidget(elPayerCode, 1, 1);
    // The name covers two columns where a register number follows in column 4 and three where none
    // does, so the right edge stays the same in all kinds.
    g->addWidget(sPayerName, 1, 2, 1, receipt || voucher ? 2 : 3);
    if (receipt || voucher) {
        sPayerRegister = ShownEdit("sPayerRegister", 20);
        g->addWidget(sPayerRegister, 1, 4);
    }

    elPayeeCode = MoneyEdit("elPayeeCode", vx::tagSearch, 10, true, 0);
    elPayeeCode->setToolTip(QStringLiteral("Gavėjas (įmonė)"));
    sPayeeName = ShownEdit("sPayeeName");
    g->addWidget(label(expense ? QStringLiteral("Išmokėta") : QStringLiteral("Priimta iš")), 2, 0);
    g->addWidget(elPayeeCode, 2, 1);
    g->addWidget(sPayeeName, 2, 2, 1, receipt ? 2 : 3);
    if (receipt) {
        sPayeeRegister = ShownEdit("sPayeeRegister", 20);
        g->addWidget(sPayeeRegister, 2, 4);
    }

    elPersonCode = MoneyEdit("elPersonCode", vx::tagFilled, 10, true, 0);
    elPersonName = MoneyEdit("elPersonName", vx::tagSearch, kPersonNameLength, false, 0);
    if (receipt)
        elPersonName->setToolTip(QStringLiteral("Gavėjo pavadinimas"));
    g->addWidget(label(voucher ? QStringLiteral("Darbuotojas") : QStringLiteral("Asmuo")), 3, 0);
    g->addWidget(elPersonCode, 3, 1);
    // The voucher keeps two names apart: sPersonName shows the staff file's name for the code, and
    // elPersonName is the text typed and stored with the order. The other kinds have only the
    // second, beside the code.
    if (voucher) {
        sPersonName = ShownEdit("sPersonName", kPersonNameLength);
        g->addWidget(sPersonName, 3, 2, 1, 3);
        g->addWidget(label(QStringLiteral("Vardas, pavardė")), 4, 0);
        g->addWidget(elPersonName, 4, 1, 1, 4);
    } else {
        g->addWidget(elPersonName, 3, 2, 1, 3);
    }
    int row = voucher ? 5 : 4;
    if (expense) {
        sPersonNotes = ShownEdit("sPersonNotes", vx::kDescriptionLineWidth);
        g->addWidget(label(QStringLiteral("Pastabos")), row, 0);
        g->addWidget(sPersonNotes, row, 1, 1, 4);
        ++row;
    }

    AddAmountAndWords(g, row);
    if (receipt)
        elAmount->setToolTip(QStringLiteral("Išmokama suma"));

    mDescription = new TxMemo(GroupBox1);
    mDescription->setObjectName(QStringLiteral("mDescription"));
    mDescription->NLines = 2;
    mDescription->NSymbs = vx::kDescriptionLineWidth;
    // Room for the two lines of text that NLines allows plus 12 pixels around them; the height
    // follows the font.
    mDescription->setFixedHeight(2 * mDescription->fontMetrics().lineSpacing() + 12);
    g->addWidget(label(voucher ? QStringLiteral("Sumokėta už") : QStringLiteral("Paskirtis")), row, 0, Qt::AlignTop);
    g->addWidget(mDescription, row, 1, 1, 4);
    ++row;
    xMemo1 = new TxMemo(GroupBox1);
    xMemo1->setObjectName(QStringLiteral("xMemo1"));
    xMemo1->NLines = 1;
    xMemo1->NSymbs = vx::kDescriptionLineWidth;
    xMemo1->setFixedHeight(xMemo1->fontMetrics().lineSpacing() + 12);
    xMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->addWidget(label(QStringLiteral("Pastaba")), row, 0);
    g->addWidget(xMemo1, row, 1, 1, 4);
    ++row;

    elCtrlAcct = MoneyEdit("elCtrlAcct", vx::tagFilled, 10, true, 0);
    elCtrlAcct->setToolTip(QStringLiteral("Debituojama kontrolinė sąskaita"));
    g->addWidget(label(QStringLiteral("Kontrolinė sąskaita")), row, 0);
    g->addWidget(elCtrlAcct, row, 1);
    // The voucher has no code fields. SetData and ReadControls test eCode1 alone before using
    // both, so the two have to be created together.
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
    // sAccountant and sCashier also go together: fillStaffNames tests only the first.
    if (receipt) {
        sAccountant = ShownEdit("sAccountant");
        sCashier = ShownEdit("sCashier");
        g->addWidget(label(QStringLiteral("Vyr. buhalteris")), row, 0);
        g->addWidget(sAccountant, row, 1, 1, 2);
        g->addWidget(label(QStringLiteral("Kasininkas")), row, 3, Qt::AlignRight);
        g->addWidget(sCashier, row, 4);
        ++row;
    }
    FinishControls(g, row);

    LookupFromPerson = vx::makeRecordBrowser(GroupBox1, "LookupFromPerson");

    // The connections use the controls directly, so this has to follow their creation.
    wireControls();

    FitToControls(g, 680);
    // The receipt form can be widened. The other two are held at their minimum width, and the
    // voucher may grow by just 20 pixels in height; both limits are taken from the minimum size,
    // so FitToControls comes first.
    if (kind_ != Kind::Receipt)
        setMaximumWidth(minimumWidth());
    if (voucher)
        setMaximumHeight(minimumHeight() + 20);
}

void TCashOrderForm::wireControls()
{
    connect(elPersonName->RightButton(), &QAction::triggered, this, [this] { OpenOrderList(5); });
    connect(elPersonCode->RightButton(), &QAction::triggered, this, [this] { sbPersonClick(); });
    // The chart opens on a request, the button or F5, in every kind of order: opened by a
    // click into the field it lay over the form the user had come to type in.
    connect(elCtrlAcct->RightButton(), &QAction::triggered, this, [this] { sbAcctClick(elCtrlAcct); });
    // In a receipt order a typed person code is not looked up, and the name beside it stays as the
    // user wrote it.
    if (kind_ != Kind::Receipt)
        connect(elPersonCode, &QLineEdit::textChanged, this, [this] { ePersonCodeChange(); });
    // A kind whose button set lacks b is skipped, so the same list of commands serves all three;
    // bbiON_ACC, for one, is connected only in a voucher.
    const auto command = [this](TsbName b, auto aRun) {
        if (QToolButton* button = Button(b))
            connect(button, &QToolButton::clicked, this, aRun);
    };
    // One button has two jobs, chosen by the mode at the time of the click: CtrlF10Click while
    // browsing, CtrlF10_2Click otherwise. SetMode changes the receipt's glyph and hint to match.
    command(bbiREG_GL, [this] {
        if (ldMode == ldLOOKUP)
            CtrlF10Click();
        else
            CtrlF10_2Click();
    });
    command(bbiDR_CR, [this] { CtrlF9Click(); });
    command(bbiON_ACC, [this] { AltF9Click(); });
    // The handler is given the button that was pressed, which is how it can tell the two outputs
    // of a pair apart.
    for (TsbName b : {bbiEXCEL, bbiADOBE})
        if (QToolButton* button = Button(b))
            connect(button, &QToolButton::clicked, this, [this, button] { CtrlF2Click(button); });
    for (TsbName b : {bbiEXCEL_FORM, bbiPDF})
        if (QToolButton* button = Button(b))
            connect(button, &QToolButton::clicked, this, [this, button] { ShiftF2Click(button); });
}

void TCashOrderForm::CreateForm()
{
    TMoneyOrderForm::CreateForm();
    db_set_type files{dbMPTH, dbGLTH, dbOALN, dbPERS, dbDCHD, dbDCLN};
    if (kind_ != Kind::Expense)
        files.include(dbBANK);
    // Files first, since Btr() is asked for them in the next lines; then the mode, and the data
    // last, because SetData looks codes up in these files and sets buttons by the mode.
    OpenOrderFiles(files);
    // The name edit searches the orders' own file, as names are typed into orders freely, while
    // the code edit searches the staff file.
    elPersonName->fBtr = ldBtr;
    elPersonCode->fBtr = Btr(dbPERS);
    elCtrlAcct->fBtr = Btr(dbACCT);
    SetMode(ldLOOKUP);
    Clear();
    SetData();
}

bool TCashOrderForm::euroBooks() const { return vx::euroSignBooks(); }

void TCashOrderForm::fillStaffNames()
{
    // The names come from the receipt settings in DefaultReceipt, not from the order, so an old
    // order shows the present accountant and cashier. Only a receipt form has the fields; for the
    // other kinds the call does nothing.
    if (!sAccountant)
        return;
    sAccountant->setText(nameAt(DefaultReceipt, vx::gnrl::ReceiptAccountantAt));
    sCashier->setText(nameAt(DefaultReceipt, vx::gnrl::ReceiptCashierAt));
}

// ---- Modes and buttons -------------------------------------------------------------------

void TCashOrderForm::SetMode(ld_mode_type aMode)
{
    const bool browsing = aMode == ldLOOKUP;
    if (kind_ == Kind::Receipt) {
        if (QToolButton* reg = Button(bbiREG_GL)) {
            // Judged by aMode, because the base class is told of the new mode only further down.
            // An order being edited that already has a journal entry (TransNo not 0) gets the
            // button that breaks the link; otherwise the button registers.
            const bool breaks = aMode == ldEDIT && CurMpTh().TransNo != 0;
            reg->setToolTip(breaks ? kBreakJournalCaption : kJournalCaption);
            SetGreyedGlyph(ImageList1(), ButtonImage(breaks ? bbiDEL_REG_GL : bbiREG_GL), reg);
        }
    }
    TMoneyOrderForm::SetMode(aMode);
    if (kind_ != Kind::Expense) {
        // Its account opens the chart on a click into it: no button says so.
        elCtrlAcct->setEnabled(!browsing);
        paint(elCtrlAcct, browsing ? windowColour() : vx::kKeyFieldColor);
    }
    if (kind_ != Kind::Receipt || browsing)
        GroupBox1->update();
    // Has to come after the base call, as it reads ldMode.
    SetOrderButtons();
}

void TCashOrderForm::SetOrderButtons()
{
    const mp_trans_header_record_type& mp = CurMpTh();
    const bool browsing = ldMode == ldLOOKUP;
    // An order counts as shown only while browsing, with a number and a stored position; a cleared
    // card fails both of the last two tests and gets no commands that need an order.
    const bool shown = browsing && !mp.Code.isEmpty() && ldDataRef != 0;
    const bool open = mp.Status != mpsLOCKED;
    auto enable = [this](TsbName b, bool on) {
        if (QToolButton* button = Button(b))
            button->setEnabled(on);
    };
    auto refused = [](db_access_type aArea) { return DbAccessState[aArea] == kAccessRefused; };
    // A counterparty whose cards cannot be classed (that routine says why) has no debt card.
    auto cardsFound = [this, &mp] {
        CustomerDebtCards cards;
        return Btr(dbDCHD) && Btr(dbACCT) && FindCustomerDebtCards(mp.Payee.Code, *Btr(dbDCHD), *Btr(dbACCT), cards);
    };
    bool edit = false;
    // A locked voucher can be neither copied nor edited, in step with CopyStart. A locked receipt
    // or expense order can still be copied, but not edited or deleted.
    if (kind_ == Kind::Voucher) {
        edit = shown && open;
        enable(bbiCOPY, edit);
    } else {
        enable(bbiCOPY, shown);
        edit = shown && open;
    }
    enable(bbiEDIT, edit);
    enable(bbiDELETE, edit);
    // The extra case is the receipt in editing with a journal entry, where the button breaks the
    // link. A refused ledger password turns the button off in both cases.
    enable(bbiREG_GL, !refused(dbpwGENERAL_LEDGER) &&
                          (shown || (kind_ == Kind::Receipt && ldMode == ldEDIT && mp.TransNo != 0)));
    if (kind_ == Kind::Voucher) {
        // cardsFound reads the debt files, so it stands to the right of && and runs only when the
        // button could be enabled at all.
        const bool debts = (shown || (browsing && mp.DebtLinkNo != 0)) && !refused(dbpwCREDITS);
        enable(bbiDR_CR, debts && cardsFound());
        enable(bbiON_ACC, (shown || (browsing && mp.oaLinkNo != 0)) && !refused(dbpwPERSONNEL));
    } else if (!mp.PersonCode.isEmpty()) {
        // With a person on the order the same button opens the person's card, so the personnel
        // password and oaLinkNo decide here instead of the debts password and DebtLinkNo.
        enable(bbiDR_CR, (shown || (browsing && mp.oaLinkNo != 0)) && !refused(dbpwPERSONNEL));
    } else {
        bool debts = shown && !refused(dbpwCREDITS);
        if (debts && kind_ == Kind::Receipt)
            debts = cardsFound();
        // A link already made keeps the button alive: a receipt with DebtLinkNo 57 whose cards
        // cannot be found has debts false, yet the button stays on so the link can be opened. An
        // expense order is not checked for cards here.
        enable(bbiDR_CR, (debts || (browsing && mp.DebtLinkNo != 0)) && !refused(dbpwCREDITS));
    }
    for (TsbName b : {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF})
        enable(b, shown);
    if (kind_ != Kind::Voucher)
        if (QToolButton* debts = Button(bbiDR_CR))
            debts->setToolTip(mp.PersonCode.isEmpty() ? kDebtsCaption : kPersonCaption);
}

// ---- New orders and copies ---------------------------------------------------------------

void TCashOrderForm::AddStart()
{
    TMoneyOrderForm::AddStart();
    // The base class may not have entered the add mode; filling the edits then would write over
    // the order being shown.
    if (ldMode != ldADD)
        return;
    dtDate->setDate(IntDate2DateTime(TodayDate));
    dtDateChange();
    QString number;
    IncrementNumber(number);
    elNo->setText(number);
    eCurrency->setText(vx::homeCurrencyCode());
    // The company proposed as payer comes from the cash order settings for an expense order and
    // from the receipt settings for the other two kinds.
    elPayerCode->setText(settingsCodeAt(kind_ == Kind::Expense ? DefaultCashOrd : DefaultReceipt,
                                kind_ == Kind::Expense ? vx::gnrl::CashOrdCompanyAt : vx::gnrl::ReceiptCompanyAt));
    if (kind_ != Kind::Voucher)
        SetFocusedControl(elNo);
}

void TCashOrderForm::CopyStart()
{
    // A locked voucher stays as it is: it is not copied.
    if (kind_ == Kind::Voucher && CurMpTh().Status == mpsLOCKED)
        return;
    TMoneyOrderForm::CopyStart();
    if (ldMode == ldADD && kind_ != Kind::Voucher)
        SetFocusedControl(elNo);
}

// ---- Showing an order --------------------------------------------------------------------

void TCashOrderForm::SetData()
{
    TMoneyOrderForm::SetData();
    TVexaBtrieve* mpth = Btr(dbMPTH);
    if (!mpth)
        return;
    mp_trans_header_record_type& mp = CurMpTh();
    const FillingScope filling(*this);

    // An expense line whose stored length exceeds the permitted width is emptied in the record
    // itself, not only on screen, so everything that reads the order afterwards finds it empty.
    if (kind_ == Kind::Expense)
        for (auto& line : mp.Description)
            if (line.Length > vx::kDescriptionLineWidth)
                line.clear();
    // The record's first two description lines share one memo. The line break is added only when
    // the second has text, so a single line is shown without a blank one after it; the third line
    // has its own memo.
    const QString line2 = mp.Description[1].text();
    mDescription->setPlainText(line2.isEmpty() ? mp.Description[0].text()
                                               : mp.Description[0].text() + QLatin1Char('\n') + line2);
    xMemo1->setPlainText(mp.Description[2].text());
    ShowOrderHead(kind_ != Kind::Voucher);
    elCtrlAcct->setText(mp.DBAccount.text());
    if (eCode1) {
        eCode1->setText(mp.Code1.text());
        eCode2->setText(mp.Code2.text());
    }
    if (kind_ == Kind::Voucher) {
        elPersonName->setText(mp.PersonName.text());
        elPersonCode->setText(mp.OnAcc.PersonCode.text());
        // Called directly because Qt sends no textChanged when the new text equals the old, as
        // with two orders in a row for one person. sPersonName is refreshed either way.
        ePersonCodeChange();
    } else {
        elPersonCode->setText(mp.PersonCode.text());
        elPersonName->setText(mp.PersonName.text());
    }
    if (sPersonNotes) {
        // The notes are not part of the order: they are read from the staff file each time, and an
        // unknown person shows none.
        person_record_type p{};
        sPersonNotes->setText(findByCode(Btr(dbPERS), mp.PersonCode.text(), 12, p) ? p.Notes.text() : QString());
        ePersonCodeChange();
    }
    fillStaffNames();
    ShowOrderLinks();
    SetOrderButtons();
    // Left to the end, so that the question comes up over an order fully shown.
    offerPendingDebtLine();
}

// ---- Saving ------------------------------------------------------------------------------

void TCashOrderForm::EditSave()
{
    // While this is set, offerPendingDebtLine asks nothing. It is cleared on an exception too;
    // otherwise one refused save would silence the question from then on.
    saving_ = true;
    try {
        TMoneyOrderForm::EditSave();
    } catch (...) {
        saving_ = false;
        throw;
    }
    saving_ = false;
    // Its user has just saved it: the registration is theirs to start.
    if (ldMode == ldLOOKUP)
        offeredAt_ = ldDataRef;
}

void TCashOrderForm::ReadControls()
{
    mp_trans_header_record_type& mp = CurMpTh();
    ReadNumberAndDate();

    StoreEdit(elPayerCode, vx::mpPayerCode);
    StoreEdit(elPayeeCode, vx::mpPayeeCode);
    // A counterparty that is no customer is stored as typed: the field's colour has shown it,
    // and the debt registration finds no card for it.
    if (kind_ == Kind::Receipt)
        StoreEdit(elPersonCode, vx::mpPersonCode);
    if (kind_ != Kind::Expense)
        StoreEdit(elPersonName, vx::mpPersonName);
    StoreEdit(elAmount, vx::mpAmount);

    SetFocusedControl(eCurrency);
    const QString currency = LtUpperCase(eCurrency->text()).trimmed();
    // Receipt and expense orders in euro books are stored with the code LT whatever the edit
    // shows. A voucher keeps what was typed, trimmed and in capitals: "eur" becomes "EUR".
    mp.Payer.Currency.setText(kind_ != Kind::Voucher && euroBooks() ? QStringLiteral("LT") : currency);

    SetFocusedControl(mDescription);
    StoreText(mDescription->toPlainText(), vx::mpDescription);
    // Cut after the conversion, so the limit counts the stored KBL bytes and not the characters
    // typed.
    mp.Description[2].setRaw(String2Kbl(xMemo1->toPlainText()).left(vx::kDescriptionLineWidth));

    // The focus moves before the check, so a refused account leaves the user in the field to
    // correct. An empty account passes; one that is not in the chart ends the save with error
    // 1052, before the codes and the debt mark are read.
    SetFocusedControl(elCtrlAcct);
    const QString account = elCtrlAcct->text().trimmed();
    account_record_type a{};
    if (!account.isEmpty() && !findByCode(Btr(dbACCT), account, 10, a)) {
        ldError = 1052;
        throw EVexadorException(1052, QStringLiteral("sąskaitos"), account);
    }
    StoreText(account, vx::mpDBAccount);

    if (eCode1) {
        StoreEdit(eCode1, vx::mpCode1);
        StoreEdit(eCode2, vx::mpCode2);
    }
    // The debt check after this switch looks at mp.PersonCode, so an expense order's person has to
    // be stored by then; otherwise an order for a person could be marked as waiting for a debt
    // line.
    switch (kind_) {
    case Kind::Receipt: fillStaffNames(); break;
    case Kind::Expense:
        StoreEdit(elPersonCode, vx::mpPersonCode);
        StoreEdit(elPersonName, vx::mpPersonName);
        break;
    case Kind::Voucher:
        SetFocusedControl(elPersonCode);
        mp.OnAcc.PersonCode.setRaw(String2Kbl(elPersonCode->text()).left(kVoucherPersonLength));
        break;
    }
    // Saved with the order, so that no kill leaves it without its debt line and without the
    // mark that the line is still to be made.
    mp.DebtPending = debtLineCalledFor() ? kDebtPending : 0;
}

// ---- Change handlers ---------------------------------------------------------------------

void TCashOrderForm::customerChange(TLookupEdit* aCode, QLineEdit* aName, QLineEdit* aRegister, bool aPayee)
{
    // Shared by payer and payee; aPayee only chooses the colour of a good code, and aRegister may
    // be null where the kind shows no register number.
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
    // An unknown code is painted as an error and blocks the save, and so is an empty one while
    // editing. Only an empty code in browsing is normal, as on a cleared card.
    if (ldMode != ldLOOKUP || !text.isEmpty()) {
        paint(aCode, kDateErrorColor);
        vx::disableSave(*this);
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
    // An empty code is no error here, since an order need not name a person; only a code missing
    // from the staff file gets the error colour.
    paint(elPersonCode, !code.isEmpty() && !found ? kDateErrorColor : vx::kKeyFieldColor);
    const bool editing = ldMode != ldLOOKUP;
    if (kind_ == Kind::Expense) {
        // While browsing, the name stored with the order must stay on show even if the staff file
        // now has another. In editing, a new code replaces the name and the notes, and an unknown
        // one clears them.
        if (!editing)
            return;
        elPersonName->setText(found ? p.Name.text() : QString());
        sPersonNotes->setText(found ? p.Notes.text() : QString());
    } else if (kind_ == Kind::Voucher) {
        // The staff name follows the code in every mode, but the voucher's own elPersonName is
        // left as typed.
        sPersonName->setText(found ? p.Name.text() : QString());
        if (!editing)
            return;
    } else {
        return;
    }
    // setText clears a line edit's modified flag, so both edits are marked by hand before the form
    // is told of the change.
    elPersonCode->setModified(true);
    elPersonName->setModified(true);
    AnyEditChanged(elPersonName);
}

void TCashOrderForm::WMDbChanged(const TWindowMessage& m)
{
    TMoneyOrderForm::WMDbChanged(m);
    // The low byte of WParam carries the file number. A change in the settings file may have
    // brought new staff names, so they are read again.
    if ((m.WParam & 0xFF) == dbGNRL)
        fillStaffNames();
}

// ---- The lists inside the form -----------------------------------------------------------

bool TCashOrderForm::PersonListOpen() const { return personPicker_.Open(); }

// The same test by which ReadControls stores LT as the currency; the two should change together.
bool TCashOrderForm::EuroWords() const { return kind_ != Kind::Voucher && euroBooks(); }

QString TCashOrderForm::OrderListStart(int aKeyNo) const
{
    // Key 5 is the person's name, the key that the name edit's button opens. An expense order cuts
    // the starting text to 53 characters; for the other kinds left() with the full size returns
    // the whole text.
    if (aKeyNo == 5)
        return elPersonName->text().left(kind_ == Kind::Expense ? kPersonNameLength : elPersonName->text().size());
    return TMoneyOrderForm::OrderListStart(aKeyNo);
}

void TCashOrderForm::sbPersonClick()
{
    TVexaBtrieve* pers = Btr(dbPERS);
    // Only one list may lie over the form at a time, so an open order list or person list makes
    // the click do nothing.
    if (!pers || OrderListOpen() || PersonListOpen())
        return;
    vx::PickRequest r;
    r.File = pers;
    r.Key = keys::PERS::PersonCode;
    r.Start = elPersonCode->text();
    r.Columns = {{QStringLiteral("Kodas"), QStringLiteral("Vardas, pavardė")},
                 {110, std::max(200, GroupBox1->width() - 140)},
                 [](const void* aRecord, TLookupItem& item) {
                     // The picker hands over untyped record memory; the cast holds only because
                     // r.File is the staff file.
                     const auto& p = *static_cast<const person_record_type*>(aRecord);
                     item.Caption = p.PersonCode.text();
                     item.SubItems << p.Name.text();
                 }};
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) {
        // Save is settled first, then the edits are filled. A cancelled list does only the first
        // and leaves the person as it was.
        personListClosed();
        personPicked(aPosition);
    };
    r.Cancelled = [this] { personListClosed(); };
    r.Closed = [this] { GroupBox1->update(); };
    personPicker_.Start(listPlace(), "LookupFromPerson", r);
}

void TCashOrderForm::LookupFromPersonDblClick() { personPicker_.DblClick(); }

void TCashOrderForm::LookupFromPersonCancelClick() { personPicker_.End(); }

void TCashOrderForm::personPicked(int32_t position)
{
    person_record_type p{};
    bool found = false;
    // Position 0 means nothing was picked, and found stays false, so the code, the name and any
    // notes are cleared below.
    if (position != 0) {
        try {
            TKeyBuff key{};
            Btr(dbPERS)->xGetRecord(keys::PERS::PersonCode, key, position, &p);
            found = Btr(dbPERS)->IsamOK;
        } catch (const EBtrieveException& e) {
            // The record may have been deleted while the list was open; its address is then
            // invalid and the pick counts as not found. Any other file error goes on to the
            // caller.
            if (e.ErrorCode() != vxbtr::kInvalidAddress)
                throw;
        }
    }
    // In expense orders and vouchers setting the code also runs ePersonCodeChange. The name is
    // still set here, since that handler leaves a voucher's elPersonName alone and is not
    // connected in a receipt.
    elPersonCode->setText(found ? p.PersonCode.text() : QString());
    elPersonName->setText(found ? p.Name.text() : QString());
    if (sPersonNotes)
        sPersonNotes->setText(found ? p.Notes.text() : QString());
    elPersonCode->setModified(true);
    elPersonName->setModified(true);
    AnyEditChanged(elPersonName);
}

void TCashOrderForm::personListClosed()
{
    // Save comes back on after the list only in editing and only if the control account has been
    // changed; otherwise the button stays as it is.
    if (ldMode != ldLOOKUP && elCtrlAcct->isModified())
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(true);
}
