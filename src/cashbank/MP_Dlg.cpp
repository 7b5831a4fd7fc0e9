/*
 * Shows and edits one payment order, held in the record that CurMpTh() gives. SetData moves the
 * record into the controls and ReadControls moves the controls back into it, while the change
 * handlers of the two code edits fill in names, accounts and banks. What the user may do follows
 * from ldMode, ldDataRef and the record's status, which SetMpButtons turns into button states
 * after a mode change or a newly shown order. The list of the payee's debts lies over the fields
 * and borrows Save and Cancel while open, so EditSave and EditCancel ask DebtsListOpen first.
 */
#include "cashbank/MP_Dlg.h"

#include "cashbank/MP_Number.h"
#include "cashbank/MP_Paper.h"
#include "cashbank/MoneyDocEdits.h"
#include "data/Bank_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "ledger/LedgerRun.h"
#include "sales/Inv_Low.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/FieldColour.h"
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
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <array>
#include <cstring>
#include <utility>

namespace {

const bool mpThFormRegistered = registerDialogClass<TMpThForm>(QStringLiteral("TMpThForm"), {.ShowAtOnce = true});

constexpr int kOrderPaperRows = 12;
// The checks below compare with this one value only, so any other access state counts as admitted.
constexpr uint8_t kRefused = 1;

const vx::MoneyListFaces kOrderList{{{vx::MoneyListColumn::Mark, u" ", 22},
                                     {vx::MoneyListColumn::No, u"Nr.", 80},
                                     {vx::MoneyListColumn::Date, u"Data", 70},
                                     {vx::MoneyListColumn::Payee, u"Gavėjas", 90},
                                     {vx::MoneyListColumn::Purpose, u"Paskirtis", 373}},
                                    642,
                                    true};

using vx::findByCode;

// A button the toolbar does not have is passed over, so callers need not check for it.
void enable(TLookupForm* f, TsbName b, bool on)
{
    if (QToolButton* button = f->Button(b))
        button->setEnabled(on);
}

}  // namespace

TMpThForm::TMpThForm(QWidget* aOwner)
    : TMoneyOrderForm(aOwner, QStringLiteral("TMpThForm"),
                      {bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiEDIT, bbiSAVE, bbiREG_GL, bbiDR_CR, bbiON_ACC, bbiDELETE,
                       bbiNEXT, bbiLAST, bbiSEND, bbiEXCEL, bbiADOBE, bbiCANCEL, _bbiEXIT},
                      motPAYMENT_ORDER, kOrderList)
{
    buildControls();
    OpenOverPaper(kOrderPaperRows);
}

void TMpThForm::buildControls()
{
    QGridLayout* g = MakeGroupBox();
    auto label = [this](const QString& text) { return new QLabel(text, GroupBox1); };
    AddNumberAndDate(g, QStringLiteral("Mokėjimo nurodymo numeris"));

    int row = 1;
    struct Side {
        const char* Code;
        const char* Names[4];
    };
    // Lays out two grid rows for one party: code, name and register, then account and bank. It
    // advances the shared row itself, so the payer takes rows 1 and 2, the payee 3 and 4, and the
    // amount starts from 5.
    auto side = [&](const QString& aCaption, const Side& aSide, TLookupEdit*& aEdit,
                    std::array<QLineEdit**, 4> aShown) {
        aEdit = MoneyEdit(aSide.Code, vx::tagFilled, 10, true, 0);
        *aShown[0] = ShownEdit(aSide.Names[0]);
        *aShown[1] = ShownEdit(aSide.Names[1], 20);
        *aShown[2] = ShownEdit(aSide.Names[2], 24);
        *aShown[3] = ShownEdit(aSide.Names[3]);
        g->addWidget(label(aCaption), row, 0);
        g->addWidget(aEdit, row, 1);
        g->addWidget(*aShown[0], row, 2, 1, 2);
        g->addWidget(*aShown[1], row, 4);
        ++row;
        g->addWidget(label(QStringLiteral("Sąskaita")), row, 0);
        g->addWidget(*aShown[2], row, 1, 1, 2);
        g->addWidget(label(QStringLiteral("Bankas")), row, 3, Qt::AlignRight);
        g->addWidget(*aShown[3], row, 4);
        ++row;
    };
    side(QStringLiteral("Mokėtojas"),
         {"elPayerCode", {"sPayerName", "sPayerRegister", "sPayerBankAccount", "sPayerBankName"}}, elPayerCode,
         {&sPayerName, &sPayerRegister, &sPayerBankAccount, &sPayerBankName});
    elPayerCode->setToolTip(QStringLiteral("Mokėtojas"));
    side(QStringLiteral("Gavėjas"),
         {"elPayeeCode", {"sPayeeName", "sPayeeRegister", "sPayeeBankAccount", "sPayeeBankName"}}, elPayeeCode,
         {&sPayeeName, &sPayeeRegister, &sPayeeBankAccount, &sPayeeBankName});
    elPayeeCode->setToolTip(QStringLiteral("Gavėjas (įmonė)"));
    vx::setControlTag(elPayeeCode, vx::tagSearch);

    AddAmountAndWords(g, row);
    elAmount->LeftButton()->setProperty("ImageIndex", 0);
    mDescription = new TxMemo(GroupBox1);
    mDescription->setObjectName(QStringLiteral("mDescription"));
    mDescription->NLines = 3;
    mDescription->NSymbs = vx::kDescriptionLineWidth;
    // Room for the three lines and 12 pixels more: a line spacing of 16 gives 3 * 16 + 12 = 60.
    mDescription->setFixedHeight(3 * mDescription->fontMetrics().lineSpacing() + 12);
    g->addWidget(label(QStringLiteral("Mokėjimo paskirtis")), row, 0, Qt::AlignTop);
    g->addWidget(mDescription, row, 1, 1, 4);
    ++row;
    ePaymentCode = new QLineEdit(GroupBox1);
    ePaymentCode->setObjectName(QStringLiteral("ePaymentCode"));
    ePaymentCode->setMaxLength(10);
    eCustCode = new QLineEdit(GroupBox1);
    eCustCode->setObjectName(QStringLiteral("eCustCode"));
    eCustCode->setMaxLength(20);
    g->addWidget(label(QStringLiteral("Įmokos kodas")), row, 0);
    g->addWidget(ePaymentCode, row, 1);
    g->addWidget(label(QStringLiteral("Mokėtojo kodas gavėjo sistemoje")), row, 2, 1, 2, Qt::AlignRight);
    g->addWidget(eCustCode, row, 4);
    ++row;
    FinishControls(g, row);

    lvDebts = new QTreeWidget(GroupBox1);
    lvDebts->setObjectName(QStringLiteral("lvDebts"));
    lvDebts->setRootIsDecorated(false);
    lvDebts->setHeaderLabels({QStringLiteral("Suma"), QStringLiteral("Dokumentas"), QStringLiteral("Data"),
                              QStringLiteral("Pastabos")});
    // The explicit hide matters beyond looks: DebtsListOpen tests isHidden, so this is what makes
    // the list count as closed from the start.
    lvDebts->hide();
    connect(lvDebts, &QTreeWidget::itemDoubleClicked, this, [this] { lvDebtsTake(); });
    connect(elAmount->LeftButton(), &QAction::triggered, this, [this] { ShowPayeeDebts(); });
    const std::pair<TsbName, void (TMpThForm::*)()> commands[] = {{bbiREG_GL, &TMpThForm::CtrlF10Click},
                                                                  {bbiDR_CR, &TMpThForm::CtrlF9Click},
                                                                  {bbiON_ACC, &TMpThForm::AltF9Click},
                                                                  {bbiSEND, &TMpThForm::AltF2Click}};
    // The member pointer is copied into each lambda, because the loop's binding is gone by the
    // time the button is clicked.
    for (const auto& [b, run] : commands)
        if (QToolButton* button = Button(b))
            connect(button, &QToolButton::clicked, this, [this, run = run] { (this->*run)(); });
    // Both commands share one handler, which gets the button itself as the sender and can tell
    // from it which output is wanted.
    for (TsbName b : {bbiEXCEL, bbiADOBE})
        if (QToolButton* button = Button(b))
            connect(button, &QToolButton::clicked, this, [this, button] { CtrlF2Click(button); });
    // The filter lets eventFilter show the debts button only while the amount has the focus.
    elAmount->installEventFilter(this);

    FitToControls(g, 700);
}

void TMpThForm::CreateForm()
{
    TMoneyOrderForm::CreateForm();
    // The files have to be open before SetData, which reads the order through dbMPTH.
    OpenOrderFiles(db_set_type{dbMPTH, dbGLTH, dbBANK, dbOAHD, dbOALN, dbDCHD, dbDCLN});
    SetMode(ldLOOKUP);
    Clear();
    SetData();
    // Keeps how much taller the dialog is than its group box at this moment.
    hGap1 = height() - GroupBox1->height();
}

// ---- Modes and buttons -------------------------------------------------------------------

void TMpThForm::SetMode(ld_mode_type aMode)
{
    // The base sets its mode first; SetMpButtons comes last so that this dialog's own button rules
    // have the final word.
    TMoneyOrderForm::SetMode(aMode);
    GroupBox1->update();
    SetMpButtons();
}

void TMpThForm::SetMpButtons()
{
    const mp_trans_header_record_type& mp = CurMpTh();
    // An order counts as shown only when browsing, with a number and with a record reference; a
    // blank record fails on the last two.
    const bool shown = ldMode == ldLOOKUP && !mp.Code.isEmpty() && ldDataRef != 0;
    // A locked order can be neither edited nor deleted, but it can still be copied, since the copy
    // command asks only for a shown order.
    enable(this, bbiEDIT, shown && mp.Status != mpsLOCKED);
    enable(this, bbiDELETE, shown && mp.Status != mpsLOCKED);
    enable(this, bbiCOPY, shown);
    const bool browsing = ldMode == ldLOOKUP;
    enable(this, bbiREG_GL, shown && DbAccessState[dbpwGENERAL_LEDGER] != kRefused);
    enable(this, bbiDR_CR, DebtRegistrationOffered());
    // An order without a number still gets this command when oaLinkNo is set, so an existing link
    // stays within reach.
    enable(this, bbiON_ACC,
           (shown || (browsing && ldDataRef != 0 && mp.oaLinkNo != 0)) && DbAccessState[dbpwPERSONNEL] != kRefused);
    enable(this, bbiSEND, browsing);
    enable(this, bbiEXCEL, shown);
    enable(this, bbiADOBE, shown);
    // Hidden on every pass; the button comes back when the amount gets the focus, or when the
    // payee changes while the amount has it, and only with debtFlag set.
    elAmount->LeftButton()->setVisible(false);
}

bool TMpThForm::DebtRegistrationOffered() const
{
    const mp_trans_header_record_type& mp = CurMpTh();
    // A number or an existing debt link is enough, so a linked order without a number is still
    // offered.
    if (ldMode != ldLOOKUP || ldDataRef == 0 || (mp.Code.isEmpty() && mp.DebtLinkNo == 0))
        return false;
    if (DbAccessState[dbpwCREDITS] == kRefused)
        return false;
    const uint8_t mode = vx::drCrMode();
    // The tests on the mode go from the cheapest on: separate registration refuses outright, mode
    // 0 accepts without reading a card, and only the remaining modes look up the payee's cards.
    if (mode == vx::gnrl::DrCrSeparately)
        return false;
    if (mode == 0)
        return true;
    CustomerDebtCards cards;
    if (!FindCustomerDebtCards(mp.Payee.Code, *Btr(dbDCHD), *Btr(dbACCT), cards))
        return false;
    // A CreditD card is enough by itself. A CreditL card counts only when the settings byte at
    // InterClearingAt is 'T'.
    return cards.CreditD != 0 || (vx::byteAt(DefaultInvoice, vx::gnrl::InterClearingAt) == 'T' && cards.CreditL != 0);
}

// ---- New orders and copies ---------------------------------------------------------------

void TMpThForm::AddStart()
{
    TMoneyOrderForm::AddStart();
    // The base may not have entered the add mode; the defaults below must then not overwrite the
    // order on screen.
    if (ldMode != ldADD)
        return;
    dtDate->setDate(IntDate2DateTime(TodayDate));
    dtDateChange();
    eCurrency->setText(vx::homeCurrencyCode());
    QString number;
    // The number is only a proposal: it goes into the edit, which gets the focus at the end so
    // that the user can change it.
    IncrementNumber(number);
    elNo->setText(number);
    elPayerCode->setText(vx::settingsCodeAt(DefaultMP, vx::gnrl::MpCompanyAt));
    sOrderLinks->clear();
    SetFocusedControl(elNo);
}

void TMpThForm::CopyStart()
{
    TMoneyOrderForm::CopyStart();
    if (ldMode != ldADD)
        return;
    // A copy counts as changed from the start, even if the user edits nothing in it.
    ChangesPending = true;
    SetFocusedControl(elNo);
}

// ---- Showing an order --------------------------------------------------------------------

void TMpThForm::SetData()
{
    TMoneyOrderForm::SetData();
    TVexaBtrieve* mpth = Btr(dbMPTH);
    if (!mpth)
        return;
    mp_trans_header_record_type& mp = CurMpTh();
    {
        // The scope ends with this block, so the links and the buttons are set after the filling
        // is over.
        const FillingScope filling(*this);
        QString text;
        Data2String(*mpth, &mp, vx::mpDescription, text);
        mDescription->setPlainText(text);
        ShowOrderHead(true);
        Data2String(*mpth, &mp, vx::mpPaymentCode, text);
        ePaymentCode->setText(text);
        Data2String(*mpth, &mp, vx::mpCustomerCode, text);
        eCustCode->setText(text);
    }
    ShowOrderLinks();
    SetMpButtons();
}

// ---- Saving ------------------------------------------------------------------------------

void TMpThForm::ReadControls()
{
    mp_trans_header_record_type& mp = CurMpTh();
    ReadNumberAndDate();

    customer_record_type c{};
    StoreEdit(elPayerCode, vx::mpPayerCode);
    // The payer's bank code comes from the customer's card. A code that is not found leaves the
    // record's bank code as it was, without an error, unlike the payee's below.
    if (findByCode(Btr(dbCUST), elPayerCode->text().trimmed(), 10, c))
        mp.Payer.BankCode = c.BankCode;
    // The account is taken from the edit on the form, not read again from the card, so the order
    // stores what the user saw.
    StoreText(sPayerBankAccount->text(), vx::mpPayerAccount);

    // The focus moves before the check, so that a refusal leaves the user at the payee's code. The
    // currency and the purpose below are handled the same way.
    SetFocusedControl(elPayeeCode);
    const QString payee = elPayeeCode->text().trimmed();
    StoreText(payee, vx::mpPayeeCode);
    // The lookup has three outcomes: a customer gives its bank code, an empty code passes, and any
    // other code ends the saving with error 1052. ldError is set before the throw.
    if (findByCode(Btr(dbCUST), payee, 10, c)) {
        mp.Payee.BankCode = c.BankCode;
    } else if (!payee.isEmpty()) {
        // A payee is a customer: a code of none would reach the bank file unchecked.
        ldError = 1052;
        throw EVexadorException(1052, QStringLiteral("Kliento"), payee);
    }
    StoreText(sPayeeBankAccount->text(), vx::mpPayeeAccount);

    StoreEdit(eCustCode, vx::mpCustomerCode);
    StoreEdit(elAmount, vx::mpAmount);
    SetFocusedControl(eCurrency);
    mp.Payer.Currency.setText(vx::euroSignBooks() ? QStringLiteral("LT") : LtUpperCase(eCurrency->text()).trimmed());
    SetFocusedControl(mDescription);
    StoreText(mDescription->toPlainText(), vx::mpDescription);
    // Each save sets the status to issued, whatever it was before; SetMpButtons keeps the edit
    // command off for a locked order.
    mp.Status = mpsISSUED;
    StoreEdit(ePaymentCode, vx::mpPaymentCode);
}

void TMpThForm::EditSave()
{
    if (DebtsListOpen()) {
        lvDebtsTake();
        return;
    }
    TMoneyOrderForm::EditSave();
}

void TMpThForm::EditCancel()
{
    if (DebtsListOpen()) {
        lvDebtsClose();
        return;
    }
    TMoneyOrderForm::EditCancel();
}

// ---- Change handlers ---------------------------------------------------------------------

bool TMpThForm::customerChange(TLookupEdit* aCode, QLineEdit* aName, QLineEdit* aRegister, QLineEdit* aAccount,
                               QLineEdit* aBankName, bool aPayee)
{
    // Browsing and editing differ twice below: in whether an empty code is an error, and in where
    // the account and the bank come from.
    const bool browsing = ldMode == ldLOOKUP;
    const QColor modeColour = browsing ? vx::kKeyFieldColor : vx::windowColour();
    customer_record_type c{};
    const QString text = aCode->text();
    const bool found = findByCode(Btr(dbCUST), text, 10, c);
    if (found) {
        vx::setBaseColour(aCode, modeColour);
    } else if (!browsing || !text.isEmpty()) {
        // Reached by a code that names no customer, and while editing by an empty one that finds
        // none. Save is only turned off here; a code that is found does not turn it on again in
        // this method.
        vx::setBaseColour(aCode, kDateErrorColor);
        enable(this, bbiSAVE, false);
    } else if (aPayee) {
        vx::setBaseColour(aCode, modeColour);
    }
    aName->setText(found ? c.Name.text() : QString());
    aRegister->setText(found ? c._Register.text() : QString());
    // Browsing shows what the order keeps; editing takes the customer's card.
    const mp_trans_header_record_type& mp = CurMpTh();
    // Both stay empty when editing with an unknown code, so the previous customer's account and
    // bank do not remain on the form.
    QString account, bankCode;
    if (browsing) {
        account = aPayee ? mp.Payee._Account.text() : mp.Payer._Account.text();
        bankCode = aPayee ? mp.Payee.BankCode.text() : mp.Payer.BankCode.text();
    } else if (found) {
        account = c.BankAccount.text();
        bankCode = c.BankCode.text();
    }
    aAccount->setText(account);
    bank_record_type b{};
    // Only the bank's name is shown; a bank code without a record gives an empty name and no
    // error.
    aBankName->setText(findByCode(Btr(dbBANK), bankCode, 10, b) ? b.Name.text() : QString());
    return found;
}

void TMpThForm::ePayerCodeChange()
{
    customerChange(elPayerCode, sPayerName, sPayerRegister, sPayerBankAccount, sPayerBankName, false);
}

void TMpThForm::ePayeeCodeChange()
{
    const bool found =
        customerChange(elPayeeCode, sPayeeName, sPayeeRegister, sPayeeBankAccount, sPayeeBankName, true);
    // Cleared first, so any step that fails below leaves the debts button off for the new payee.
    debtFlag = false;
    CustomerDebtCards cards;
    code_type code;
    code.setText(elPayeeCode->text().left(10));
    // The order of the conditions matters: the card is found first, then read into the file's
    // record, and only then does the next line look at its balance. A balance of 0 or less offers
    // nothing.
    if (found && FindCustomerDebtCards(code, *Btr(dbDCHD), *Btr(dbACCT), cards) && cards.CreditD != 0 &&
        vx::readDebtCardAt(*Btr(dbDCHD), cards.CreditD))
        debtFlag = vx::rec<drcr_header_record_type>(*Btr(dbDCHD)).Balance > 0;
    // A change of payee while the amount has the focus would bring no focus event, so the button
    // is updated here as well.
    elAmount->LeftButton()->setVisible(debtFlag && elAmount->hasFocus());
}

bool TMpThForm::eventFilter(QObject* watched, QEvent* e)
{
    // The event is only watched, not consumed: it goes on to the base filter in either case.
    if (watched == elAmount && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        const bool in = e->type() == QEvent::FocusIn;
        elAmount->LeftButton()->setVisible(debtFlag && in);
    }
    return TMoneyOrderForm::eventFilter(watched, e);
}

// ---- The payee's open debts --------------------------------------------------------------

bool TMpThForm::DebtsListOpen() const { return !lvDebts->isHidden(); }

void TMpThForm::ShowPayeeDebts()
{
    // The order list, the customer lookup and this list exclude one another; a second call while
    // the list is open does nothing.
    if (DebtsListOpen() || OrderListOpen() || CustomerLookupOpen())
        return;
    TVexaBtrieve& cards = *Btr(dbDCHD);
    CustomerDebtCards found;
    code_type code;
    code.setText(elPayeeCode->text().left(10));
    // The cards are searched afresh instead of relying on debtFlag, so the method holds its own
    // conditions however it is called.
    if (!FindCustomerDebtCards(code, cards, *Btr(dbACCT), found) || found.CreditD == 0 ||
        !vx::readDebtCardAt(cards, found.CreditD))
        return;
    // A copy, not a reference: the card stays the same whatever is read through the file
    // afterwards.
    const drcr_header_record_type card = vx::rec<drcr_header_record_type>(cards);
    if (card.Balance <= 0)
        return;
    // An account that cannot be used is reported to the user through this callback, as message
    // 1052 with its code.
    Debts = vx::payeeOpenDebts(*Btr(dbDCLN), *Btr(dbACCT), card, [](const QString& aAccount) {
        ShowError(EVexadorException(1052, QStringLiteral("sąskaitos"), aAccount).message());
    });
    if (Debts.Rows.empty())
        return;
    lvDebts->clear();
    // Rows are added in the order of Debts.Rows, and lvDebtsTake relies on that to find the row
    // again by its index.
    for (const vx::PayeeDebtRow& r : Debts.Rows) {
        auto* item = new QTreeWidgetItem(lvDebts, {Money2Text(r.Amount), r.Document,
                                                   r.Date != 0 ? IntDate2Str(r.Date) : QString(), r.Notes});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    }
    fitDebts();
    lvDebts->show();
    lvDebts->raise();
    // Selects the last row, so Save has a row to take at once.
    lvDebts->setCurrentItem(lvDebts->topLevelItem(lvDebts->topLevelItemCount() - 1));
    // Save takes the row and Cancel goes back while the list is open (EditSave, EditCancel).
    SaveButtonsAndSize();
    // This comes after SaveButtonsAndSize, so the usual hints and states are already kept when
    // they are replaced; lvDebtsClose restores them.
    for (auto [b, hint] : {std::pair{bbiSAVE, QStringLiteral("Pasirinkti")}, std::pair{bbiCANCEL, QStringLiteral("Grįžti")}})
        if (QToolButton* button = Button(b)) {
            button->setToolTip(hint);
            button->setEnabled(true);
        }
    lvDebts->setFocus();
}

void TMpThForm::lvDebtsTake()
{
    if (!DebtsListOpen())
        return;
    // The row's position in the list is its index in Debts.Rows, so sorting the list would take
    // the wrong debt. With no current row the index is -1, and the list closes without a change.
    const int row = lvDebts->currentItem() ? lvDebts->indexOfTopLevelItem(lvDebts->currentItem()) : -1;
    if (row >= 0 && row < int(Debts.Rows.size())) {
        const vx::PayeeDebtRow& r = Debts.Rows[std::size_t(row)];
        elAmount->setText(Money2Text(r.Amount));
        // The purpose is extended, not replaced: "Payment" and the document "AB 15" become
        // "Payment AB 15". Taking a second debt adds its document too, while the amount is
        // overwritten.
        mDescription->setPlainText(mDescription->toPlainText() + QLatin1Char(' ') + r.Document);
    }
    lvDebtsClose();
}

void TMpThForm::lvDebtsClose()
{
    if (!DebtsListOpen())
        return;
    lvDebts->hide();
    lvDebts->clear();
    // The counterpart of SaveButtonsAndSize in ShowPayeeDebts. The check above keeps it from
    // running without that call.
    RestoreButtonsAndSize();
    GroupBox1->update();
}

// ---- Sizes --------------------------------------------------------------------------------

void TMpThForm::resizeEvent(QResizeEvent* e)
{
    TMoneyOrderForm::resizeEvent(e);
    fitDebts();
}

void TMpThForm::fitDebts()
{
    // A resize can arrive before buildControls has made the list.
    if (!lvDebts)
        return;
    const QRect inside = GroupBox1->rect().adjusted(2, 2, -2, -2);
    lvDebts->setGeometry(inside);
    constexpr std::array<int, 4> widths{100, 120, 80, 335};
    // The widths are shares of their sum, 100 + 120 + 80 + 335 = 635. An inner width of 1270
    // doubles them; 700 gives 110, 132, 88 and 369, which is 699, because each division rounds
    // down.
    for (int i = 0; i < 4; ++i)
        lvDebts->setColumnWidth(i, widths[std::size_t(i)] * inside.width() / 635);
}
