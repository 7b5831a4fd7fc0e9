// TTrialBalActivityForm: the dialog of the turnover by periods (ledger/RTrbActv.h).
#include "ledger/RTrbActv.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/FieldColour.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/NumInput.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/ReportRun.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const bool trialBalActivityFormRegistered =
    registerDialogClass<TTrialBalActivityForm>(QStringLiteral("TTrialBalActivityForm"), {.ShowAtOnce = true});

// aMax is set by the caller, and the bounds given here do not replace the handlers' own checks:
// ePeriodChange tests the number against the period file again before it uses it.
TNumInp* numberEdit(QWidget* aParent, const char* aName, int aMax)
{
    auto* e = new TNumInp(aParent);
    e->setObjectName(QLatin1String(aName));
    e->setDatatype(dtWord);
    e->setMin(1);
    e->setMax(aMax);
    return e;
}

QLineEdit* shownEdit(QWidget* aParent, const char* aName)
{
    auto* e = new QLineEdit(aParent);
    e->setObjectName(QLatin1String(aName));
    e->setReadOnly(true);
    return e;
}

}  // namespace

// The order of steps matters. The files are opened before turnoverDefaults reads them, the edits
// exist before their signals are connected, and the default texts are set last, so that the change
// handlers run for them. Setting the texts before the connections would leave periods_ and ftDate
// at 0, and Request() would then ask for period 0.
TTrialBalActivityForm::TTrialBalActivityForm(QWidget* aOwner)
    : TPookupForm(aOwner, QStringLiteral("TTrialBalActivityForm"), {bbiPREV, bbiSAVE, bbiPRINT, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Laikotarpių apyvartos"));
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD});
    // An empty journal or account file raises 1020 here, which leaves the constructor before any
    // edit is built.
    const vx::TurnoverRequest d =
        vx::turnoverDefaults({Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)}, PeriodDates, TodayDate);
    // Kept as the measure of the full account range: F10Click passes these two next to the
    // accounts the user chose. They stay as they were when the dialog opened.
    offeredAccounts_ = {d.FrAcct, d.ToAcct};

    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1 = box;
    layout->addWidget(box, 1);
    auto* fields = new QFormLayout(box);
    // Without periods the upper bound stays 1, so the edit's range of 1 to 1 is still valid.
    // ePeriodChange then refuses that 1 too, since it compares with the real count.
    const int periods = std::max(1, vx::periodCount(PeriodDates));
    eFrPeriod = numberEdit(box, "eFrPeriod", periods);
    eToPeriod = numberEdit(box, "eToPeriod", periods);
    efrName = shownEdit(box, "efrName");
    rzeFrDate = shownEdit(box, "rzeFrDate");
    eToName = shownEdit(box, "eToName");
    rzeToDate = shownEdit(box, "rzeToDate");
    elFrJournal = vx::codeEdit(box, QStringLiteral("elFrJournal"), QStringLiteral("Nuo žurnalo"));
    elToJournal = vx::codeEdit(box, QStringLiteral("elToJournal"), QStringLiteral("Iki žurnalo"));
    elFrAcct = vx::codeEdit(box, QStringLiteral("elFrAcct"), QStringLiteral("Nuo sąskaitos"));
    elToAcct = vx::codeEdit(box, QStringLiteral("elToAcct"), QStringLiteral("Iki sąskaitos"));
    eFrLevel = numberEdit(box, "eFrLevel", 9);
    eToLevel = numberEdit(box, "eToLevel", 9);
    const QString to = QStringLiteral("Iki");
    fields->addRow(QStringLiteral("Nuo laikotarpio"), vx::pairRow(box, eFrPeriod, vx::pairRow(box, efrName, rzeFrDate)));
    fields->addRow(QStringLiteral("Iki laikotarpio"), vx::pairRow(box, eToPeriod, vx::pairRow(box, eToName, rzeToDate)));
    fields->addRow(QStringLiteral("Nuo žurnalo"), vx::pairRow(box, elFrJournal, elToJournal, to));
    fields->addRow(QStringLiteral("Nuo sąskaitos"), vx::pairRow(box, elFrAcct, elToAcct, to));
    fields->addRow(QStringLiteral("Nuo lygio"), vx::pairRow(box, eFrLevel, eToLevel, to));
    rgGeneral = vx::addRadioGroup(box, fields, QStringLiteral("rgGeneral"), QStringLiteral("Įtraukti sąskaitas"),
                                  {QStringLiteral("Detalines"), QStringLiteral("Visas"), QStringLiteral("Sumines")});
    rgDC = vx::addRadioGroup(box, fields, QStringLiteral("rgDC"), QStringLiteral("Forma"),
                             {QStringLiteral("Apyvarta"), QStringLiteral("DR/CR")});
    resize(560, 420);

    // textChanged is sent for setText as well as for typing, so the defaults below and the user's
    // input take the same path through the handlers.
    for (TNumInp* e : {eFrPeriod, eToPeriod})
        connect(e, &QLineEdit::textChanged, this, [this, e] { ePeriodChange(e); });
    for (TNumInp* e : {eFrLevel, eToLevel})
        connect(e, &QLineEdit::textChanged, this, [this] { eLevelChange(); });
    for (TLookupEdit* e : {elFrJournal, elToJournal})
        vx::onSearch(e, [this, e] { sbJournalClick(e); });
    for (TLookupEdit* e : {elFrAcct, elToAcct})
        vx::onSearch(e, [this, e] { sbAcctClick(e); });
    vx::setReportButtons(*this, [this] { F10Click(); });
    ControlsBuilt();

    // These two calls fill periods_, ftDate, and the name and date edits through ePeriodChange;
    // nothing else in the constructor sets them.
    eToPeriod->setText(QString::number(d.ToPeriod));
    eFrPeriod->setText(QString::number(d.FrPeriod));
    elFrJournal->setText(d.FrJournal);
    elToJournal->setText(d.ToJournal);
    elFrAcct->setText(d.FrAcct);
    elToAcct->setText(d.ToAcct);
    // If the to-level is still empty here, eLevelChange sees "" < "1", colours both edits and
    // disables Print. The next line brings "9" < "1", which is false, and undoes both, so the two
    // lines belong together.
    eFrLevel->setText(QStringLiteral("1"));
    eToLevel->setText(QStringLiteral("9"));
    PostAfterCreate();
}

// Runs on every change of the text, half-typed numbers included. Text that is no period of the
// file changes nothing: after 12 is cleared, periods_ still holds 12, and the name and date shown
// are still those of period 12.
void TTrialBalActivityForm::ePeriodChange(TNumInp* aSender)
{
    bool ok = false;
    const int p = aSender->text().trimmed().toInt(&ok);
    if (!ok || p < 1 || p > vx::periodCount(PeriodDates))
        return;
    int32_t begin = 0, end = 0;
    vx::periodBounds(PeriodDates, uint8_t(p), begin, end);
    // A period without an entry gets an empty name; its dates are shown all the same.
    const vx::period_entry_type* e = vx::periodEntry(PeriodDates, uint8_t(p));
    const QString name = e ? e->Name.text() : QString();
    // The from-period gives the first day of the range and the to-period its last, so each side
    // keeps just one of the two bounds.
    if (aSender == eFrPeriod) {
        periods_[0] = p;
        ftDate[0] = begin;
        rzeFrDate->setText(IntDate2Str(begin));
        efrName->setText(name);
    } else {
        periods_[1] = p;
        ftDate[1] = end;
        rzeToDate->setText(IntDate2Str(end));
        eToName->setText(name);
    }
}

// The levels are compared as text, which agrees with number order as long as both are single
// digits from 1 to 9. Equal levels are accepted and select one level.
void TTrialBalActivityForm::eLevelChange()
{
    const bool bad = eToLevel->text() < eFrLevel->text();
    const QColor c = bad ? kDateErrorColor : QApplication::palette().base().color();
    vx::setBaseColour(eFrLevel, c);
    vx::setBaseColour(eToLevel, c);
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(!bad);
}

// The periods come from periods_, the last valid numbers, and not from the texts of the edits. The
// other ranges are read from the edits as they stand.
vx::TurnoverRequest TTrialBalActivityForm::Request() const
{
    vx::TurnoverRequest r;
    r.FrPeriod = periods_[0];
    r.ToPeriod = periods_[1];
    r.FrJournal = elFrJournal->text();
    r.ToJournal = elToJournal->text();
    r.FrAcct = elFrAcct->text();
    r.ToAcct = elToAcct->text();
    r.FrLevel = eFrLevel->text();
    r.ToLevel = eToLevel->text();
    // checkedId() is -1 when no button is checked; max turns that into 0, the first enumerator.
    // The casts rely on button ids that match the enumerator values: for the form, 0 is Turnover
    // and 1 is DebitCredit.
    r.Include = vx::repbal::IncludeRows(std::max(0, rgGeneral->checkedId()));
    r.Form = vx::TurnoverForm(std::max(0, rgDC->checkedId()));
    return r;
}

// The request is read once, before the run, so title, build and grids work from the same values
// even though the journal edits are rewritten during the run. The callback holds references to
// these locals and has to run before this method returns.
void TTrialBalActivityForm::F10Click()
{
    // inProgress keeps a second click from starting another build while one is running.
    if (inProgress || !CheckLicence(pwREPORT))
        return;
    const vx::TurnoverRequest request = Request();
    // The title states narrowed journals alone.
    vx::ReportChoices choices;
    // The periods are put into the title for every run; the ranges below are passed together with
    // the full range they are measured against.
    choices.word(QStringLiteral("laikotarpiai ") + QString::number(request.FrPeriod) + u'–' +
                 QString::number(request.ToPeriod));
    choices.range(QStringLiteral("sąskaitos"), request.FrAcct, request.ToAcct, offeredAccounts_[0], offeredAccounts_[1]);
    choices.range(QStringLiteral("lygiai"), request.FrLevel, request.ToLevel, QStringLiteral("1"), QStringLiteral("9"));
    choices.option(rgGeneral);
    choices.option(rgDC);
    vx::runDialogReport(
        *this, {.ReportNo = vx::kTurnoverReport, .Caption = QStringLiteral("Apyvartos"), .Options = GroupBox1},
        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
            aGrids.Choices = choices.text();
            const vx::TrialBalanceFiles files{Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)};
            const vx::Turnover t = vx::buildTurnover(files, PeriodDates, request, aHooks, [](const QString& aText) {
                ShowInfo(EVexadorException(1094, aText, QString()).message());
            });
            // Shows the journals the build worked with. The request has been copied by now, so
            // this affects the next run and not this one.
            elFrJournal->setText(t.FrJournal);
            elToJournal->setText(t.ToJournal);
            ftDate = {t.From, t.To};
            if (t.Taken > 0)
                vx::fillTurnover(t, request, *Btr(dbACCT), PeriodDates, aGrids);
            return t.Taken;
        });
}

void TTrialBalActivityForm::sbJournalClick(TLookupEdit* aEdit)
{
    Active = aEdit;
    vx::pickLedgerCode(journalLookup_, *this, vx::LookupOf::Journals, aEdit, GroupBox1, 376);
}

void TTrialBalActivityForm::LookupFromJournalDblClick() { journalLookup_.DblClick(); }

void TTrialBalActivityForm::LookupFromJournalCancelClick() { journalLookup_.End(); }

// This just asks the chart; the picked account arrives later as an event, which event() handles.
void TTrialBalActivityForm::sbAcctClick(TLookupEdit* aEdit) { vx::askChartForEdit(this, aEdit); }

bool TTrialBalActivityForm::event(QEvent* e)
{
    // The chart's pick first: the base may delete the form (a deferred delete).
    if (vx::takeChartPick(e, Btr(dbACCT), Active, {elFrAcct, elToAcct}))
        return true;
    return TPookupForm::event(e);
}
