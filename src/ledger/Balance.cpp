/*
 * Works out the balances of the ticked rows, all at one date. CreateForm opens the files and fills
 * in the date and the codes, cbAcctClick decides whether Execute can be pressed, and F10Click does
 * the computing. A pick from the chart makes a round trip: sbAcctClick remembers the edit in
 * Active and sends the request, and the answer comes back through event to WMDbPicked. With cbAuto
 * ticked, a pick or a journal change also ends in F10Click.
 */
#include "ledger/Balance.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "ledger/AccountBalance.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Lookup.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

const bool balanceFormRegistered = registerDialogClass<TBalanceForm>(QStringLiteral("TBalanceForm"));

// Numbers the controls as the rows are labelled: row 0 gives "1", row 8 gives "9", and row 9 gives
// 10 % 10, so "0".
QString rowName(const char* prefix, int row) { return QLatin1String(prefix) + QString::number((row + 1) % 10); }

}  // namespace

TBalanceForm::TBalanceForm(QWidget* aOwner) : TLookupForm(aOwner, QStringLiteral("TBalanceForm"), {bbiCOPY, _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Likučiai"));
    // The base places the group box above the navigation panel.
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(box);
    // A filled result is a bare amount: its heading says what it is.
    auto* resultHeading = new QLabel(QStringLiteral("Likutis"), box);
    resultHeading->setObjectName(QStringLiteral("lAcctResult"));
    grid->addWidget(resultHeading, 0, 2, Qt::AlignRight | Qt::AlignBottom);
    for (int r = 0; r < kRows; ++r) {
        cbAcct[r] = new QCheckBox(QString::number((r + 1) % 10), box);
        cbAcct[r]->setObjectName(rowName("cbAcct", r));
        elAcct[r] = new TLookupEdit(box);
        elAcct[r]->setObjectName(rowName("elAcct", r));
        elAcct[r]->setMaxLength(10);
        sAcct[r] = new QLineEdit(box);
        sAcct[r]->setObjectName(rowName("sAcct", r));
        sAcct[r]->setReadOnly(true);
        sAcct[r]->setAlignment(Qt::AlignRight);
        grid->addWidget(cbAcct[r], r + 1, 0);
        grid->addWidget(elAcct[r], r + 1, 1);
        grid->addWidget(sAcct[r], r + 1, 2);
        connect(cbAcct[r], &QCheckBox::clicked, this, [this] { cbAcctClick(); });
        // setText moves the cursor to the end, so its place is saved and put back. It does not
        // emit textEdited, so the handler does not call itself.
        connect(elAcct[r], &QLineEdit::textEdited, elAcct[r], [e = elAcct[r]](const QString& t) {
            const int at = e->cursorPosition();
            e->setText(LtUpperCase(t));
            e->setCursorPosition(at);
        });
        vx::onSearch(elAcct[r], [this, r] { sbAcctClick(r); });
    }
    cbAuto = new QCheckBox(QStringLiteral("Automatiškai perskaičiuoti "), box);
    cbAuto->setObjectName(QStringLiteral("cbAuto"));
    connect(cbAuto, &QCheckBox::clicked, this, [this] { cbAcctClick(); });
    grid->addWidget(cbAuto, kRows + 1, 0, 1, 2);
    auto* toImage = new QLabel(box);
    toImage->setObjectName(QStringLiteral("toImage"));
    grid->addWidget(toImage, kRows + 1, 2);
    resize(360, 420);
    dtDate = new TDemoDate(toImage);
    if (QToolButton* execute = Button(bbiCOPY)) {
        execute->setToolTip(QStringLiteral("Vykdyti"));
        // The copy button serves as Execute here: its existing connections to this form are
        // dropped first, otherwise a click would run those handlers as well as F10Click.
        execute->disconnect(this);
        connect(execute, &QToolButton::clicked, this, [this] { F10Click(); });
    }
    ControlsBuilt();
    // Posted, not sent: the event is delivered from the event loop, after the constructors have
    // finished. The queue owns the event and deletes it.
    QCoreApplication::postEvent(this, new TWindowMessage(WM_AFTERCREATE, 0, 0));
}

void TBalanceForm::CreateForm()
{
    TLookupForm::CreateForm();
    OpenBtrs({dbACCT, dbGLTH, dbGLTD});
    cbAuto->setChecked(false);
    // The TransDate key puts the latest date last. Without a transaction the answer is 0 and the
    // date control keeps its own date.
    if (const int32_t latest = lastTransactionDate(keys::GLTH::TransDate); latest > 0)
        dtDate->setDate(IntDate2DateTime(latest));
    for (int r = 0; r < kRows; ++r) {
        code_type code{};
        // Every settings global holds its whole record, so the ten codes are always there.
        std::memcpy(code.Chars, SpecialAccounts.constData() + vx::gnrl::SpecialAccountsAt + r * int(sizeof code.Chars),
                    sizeof code.Chars);
        elAcct[r]->setText(Kbl2String(code.raw()));
        sAcct[r]->clear();
    }
    Active = nullptr;
    cbAcctClick();
    cbAuto->setFocus();
}

void TBalanceForm::cbAcctClick()
{
    bool any = false;
    for (int r = 0; r < kRows && !any; ++r) {
        if (!cbAcct[r]->isChecked())
            continue;
        // Blanks alone count as no account. setChecked does not emit clicked, so unticking here
        // does not re-enter this method.
        if (elAcct[r]->text().trimmed().isEmpty())
            cbAcct[r]->setChecked(false);
        else
            any = true;
    }
    if (QToolButton* execute = Button(bbiCOPY))
        execute->setEnabled(any);
}

void TBalanceForm::F10Click()
{
    if (!Btr(dbACCT))
        return;
    const vx::BalanceFiles files{Btr(dbACCT), Btr(dbGLTH), Btr(dbGLTD)};
    const int32_t date = DateTime2IntDate(dtDate->Date());
    for (int r = 0; r < kRows; ++r) {
        if (!cbAcct[r]->isChecked())
            continue;
        const std::optional<int64_t> balance = vx::accountBalanceAt(files, PeriodDates, elAcct[r]->text(), date);
        if (balance)
            sAcct[r]->setText(Money2Text(*balance));
    }
}

void TBalanceForm::sbAcctClick(int aRow)
{
    // Clears Active in all balance forms, this one included, so that at most one edit among them
    // waits for the chart's answer.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* other = qobject_cast<TBalanceForm*>(w))
            other->Active = nullptr;
    Active = elAcct[aRow];
    if (parentWidget())
        vx::AskChartForAccount(parentWidget(), Active->text());
}

bool TBalanceForm::event(QEvent* e)
{
    const bool handled = TLookupForm::event(e);
    if (e->type() == QEvent::Type(WM_DBPICKED)) {
        const auto* m = static_cast<TWindowMessage*>(e);
        if (Active && m->WParam == dbACCT)
            WMDbPicked(m->LParam);
        // A pick message counts as handled even when no edit waits or it concerns another file.
        return true;
    }
    return handled;
}

void TBalanceForm::WMDbPicked(std::intptr_t aPosition)
{
    Active->setEnabled(false);
    // Position 0 means nothing was picked, and the edit keeps its text. An account whose AccType
    // is not 'D' leaves it unchanged too.
    if (aPosition != 0) {
        TVexaBtrieve* accounts = Btr(dbACCT);
        if (accounts && accounts->GetDirect(int32_t(aPosition))) {
            const auto* account = static_cast<const account_record_type*>(accounts->Data());
            if (account->AccType == 'D')
                Active->setText(Kbl2String(account->Code.raw()));
        }
    }
    Active->setEnabled(true);
    // Setting the text from code does not run this check, and it has to come before the recompute,
    // which reads the ticks.
    cbAcctClick();
    if (aPosition != 0 && cbAuto->isChecked())
        F10Click();
}

void TBalanceForm::WMDbChanged(const TWindowMessage& m)
{
    TLookupForm::WMDbChanged(m);
    if ((m.WParam & 0xFF) != dbGLTH || !cbAuto->isChecked())
        return;
    // Unlike CreateForm this takes the highest HeaderNo, not the latest date, so a new transaction
    // dated before the others moves the date back to its own.
    if (const int32_t latest = lastTransactionDate(keys::GLTH::HeaderNo); latest > 0)
        dtDate->setDate(IntDate2DateTime(latest));
    F10Click();
}

// Reads the last header in the order of the given key and answers its date, or 0 when the file or
// a record is missing. The GLTH wrapper is left on that key and record.
int32_t TBalanceForm::lastTransactionDate(TKeyNumber aKeyNumber)
{
    TVexaBtrieve* headers = Btr(dbGLTH);
    if (!headers)
        return 0;
    headers->SetKeyNumber(aKeyNumber);
    if (!headers->LastRecord())
        return 0;
    return static_cast<const gl_trans_header_record_type*>(headers->Data())->TransDate;
}
