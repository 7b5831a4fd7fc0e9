/*
 * Builds and serves the controls that ledger report dialogs have in common. The first functions
 * make the widgets, the chart functions carry an account from the chart of accounts to the edit
 * that waits for it, and the range functions move values between controls and a LedgerRange. Dates
 * are whole numbers in the range and date values in the controls, so they are converted both ways.
 * checkReportDates reports through colours as well as its result, and setReportButtons wires the
 * navigation buttons.
 */
#include "ledger/LedgerReportForm.h"
#include "data/Acct_Dat.h"

#include "data/DUtils.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/ReadSnapshot.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/DialogTransaction.h"
#include "shell/Lookup.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/Report.h"
#include "shell/ReportPreview.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <vector>

namespace vx {

QButtonGroup* addRadioGroup(QWidget* aParent, QFormLayout* aFields, const QString& aName, const QString& aTitle,
                            const QStringList& aItems)
{
    auto* box = new QGroupBox(aTitle, aParent);
    box->setObjectName(aName);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(box);
    group->setObjectName(aName);
    // The id is the index in aItems, so reordering the texts changes what a stored or compared id
    // means.
    for (int i = 0; i < aItems.size(); ++i) {
        auto* b = new QRadioButton(aItems[i], box);
        group->addButton(b, i);
        row->addWidget(b);
    }
    // aItems needs at least one entry, since the button with id 0 must exist here.
    group->button(0)->setChecked(true);
    aFields->addRow(box);
    return group;
}

QWidget* pairRow(QWidget* aParent, QWidget* aLeft, QWidget* aRight, const QString& aMiddle)
{
    auto* w = new QWidget(aParent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(aLeft);
    if (!aMiddle.isEmpty())
        row->addWidget(new QLabel(aMiddle, w));
    row->addWidget(aRight);
    return w;
}

TLookupEdit* codeEdit(QWidget* aParent, const QString& aName, const QString& aHint)
{
    auto* e = new TLookupEdit(aParent);
    e->setObjectName(aName);
    e->setMaxLength(10);
    e->setToolTip(aHint);
    // textEdited comes only from the user's typing, not from setText, so the change made inside
    // does not call this handler again.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& aText) {
        const QString upper = LtUpperCase(aText);
        if (upper != aText) {
            // setText moves the cursor to the end; without putting it back, a letter typed in the
            // middle of a code would throw the user out of place.
            const int at = e->cursorPosition();
            e->setText(upper);
            e->setCursorPosition(at);
        }
    });
    return e;
}

// Walks a copy of the application's widget list, hidden widgets included; aVisit must not delete
// widgets, as later entries would then dangle.
void forEachWidget(const std::function<void(QWidget*)>& aVisit)
{
    for (QWidget* w : QApplication::allWidgets())
        aVisit(w);
}

void askChartFor(QWidget* aDialog, const QString& aText)
{
    if (QWidget* mainForm = mainFormOf(aDialog))
        AskChartForAccount(mainForm, aText);
}

// The event type is checked before the cast to TWindowMessage. The result says only that the event
// was a pick: it is true also when no edit waits or the waiting one is not among aEdits.
bool takeChartPick(QEvent* aEvent, TVexaBtrieve* aAccounts, QLineEdit* aWaiting,
                   std::initializer_list<const QLineEdit*> aEdits,
                   const std::function<bool(const account_record_type&)>& aAccept)
{
    if (aEvent->type() != QEvent::Type(WM_DBPICKED))
        return false;
    const bool named = aEdits.size() == 0 || std::find(aEdits.begin(), aEdits.end(), aWaiting) != aEdits.end();
    if (aWaiting && aAccounts && named)
        TakePickedAccount(*aAccounts, aWaiting, *static_cast<TWindowMessage*>(aEvent), aAccept);
    return true;
}

bool isDetailAccount(const account_record_type& aAccount) { return aAccount.AccType == 'D'; }

void LedgerRangeControls::show(const LedgerRange& aRange) const
{
    FrAcct->setText(aRange.FrAcct);
    ToAcct->setText(aRange.ToAcct);
    FrJournal->setText(aRange.FrJournal);
    ToJournal->setText(aRange.ToJournal);
    From->setDate(IntDate2DateTime(aRange.From));
    To->setDate(IntDate2DateTime(aRange.To));
    FrPty->setText(aRange.FrPty);
    ToPty->setText(aRange.ToPty);
}

// Only the property codes are trimmed here; accounts and journals pass on as typed.
void LedgerRangeControls::read(LedgerRange& aRange) const
{
    aRange.FrAcct = FrAcct->text();
    aRange.ToAcct = ToAcct->text();
    aRange.FrJournal = FrJournal->text();
    aRange.ToJournal = ToJournal->text();
    aRange.FrPty = FrPty->text().trimmed();
    aRange.ToPty = ToPty->text().trimmed();
    aRange.From = DateTime2IntDate(From->Date());
    aRange.To = DateTime2IntDate(To->Date());
}

void LedgerRangeControls::keepUsed(int32_t aFrom, int32_t aTo, const QString& aFrJournal, const QString& aToJournal) const
{
    From->setDate(IntDate2DateTime(aFrom));
    To->setDate(IntDate2DateTime(aTo));
    FrJournal->setText(aFrJournal);
    ToJournal->setText(aToJournal);
}

// Both fields are first set back to the window colour, so marks of an earlier check vanish once
// the dates are right.
bool checkReportDates(TDemoDate* aFrom, TDemoDate* aTo)
{
    const QColor window = QApplication::palette().base().color();
    aFrom->setColor(window);
    aTo->setColor(window);
    bool ok = true;
    TPeriodRange range;
    // Both dates are checked even when the first fails, so the user sees every wrong one at once.
    // The range filled by the call is not used.
    for (TDemoDate* c : {aFrom, aTo})
        if (!IsOpenPeriodDate(DateTime2IntDate(c->Date()), range)) {
            c->setColor(kDateErrorColor);
            ok = false;
        }
    // Equal dates pass, giving a report of one day. With both dates in open periods but in the
    // wrong order, only the from-date is marked.
    if (aTo->Date() < aFrom->Date()) {
        aFrom->setColor(kDateErrorColor);
        ok = false;
    }
    return ok;
}

void setReportButtons(TLookupForm& aDialog, const std::function<void()>& aPrint)
{
    if (QToolButton* print = aDialog.Button(bbiPRINT)) {
        print->setToolTip(QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
        // Drops the connections from this button to the dialog first; otherwise one click would
        // run the earlier handler as well as aPrint.
        print->disconnect(&aDialog);
        QObject::connect(print, &QToolButton::clicked, &aDialog, aPrint);
    }
    if (QToolButton* save = aDialog.Button(bbiSAVE)) {
        save->setToolTip(QStringLiteral("Pasirinkti"));
        save->setEnabled(false);
    }
    if (QToolButton* cancel = aDialog.Button(bbiCANCEL)) {
        cancel->setToolTip(QStringLiteral("Grįžti"));
        cancel->setEnabled(false);
    }
}

}  // namespace vx
