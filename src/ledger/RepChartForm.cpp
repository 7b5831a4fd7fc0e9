// TChartForm: the dialog of the chart of accounts report (ledger/RepChart.h).
#include "ledger/RepChart.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Lookup.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/NumInput.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/ReportRun.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The registration is a side effect of initialising this constant, which is not used otherwise.
const bool chartFormRegistered = registerDialogClass<TChartForm>(QStringLiteral("TChartForm"), {.ShowAtOnce = true});

}  // namespace

TChartForm::TChartForm(QWidget* aOwner)
    : TPookupForm(aOwner, QStringLiteral("TChartForm"), {bbiSAVE, bbiPRINT, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Sąskaitų planas"));
    // Must come before chartDefaults(), which reads these files and throws 1020 for an empty
    // chart; the dialog is then not created.
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD});
    const vx::ChartRequest d = vx::chartDefaults({Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)}, TodayDate);
    // Kept so that F10Click() can tell a narrowed account range from the one first offered.
    offeredAccounts_ = {d.FrAcct, d.ToAcct};

    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1 = box;
    layout->addWidget(box, 1);
    auto* fields = new QFormLayout(box);
    elFrAcct = vx::codeEdit(box, QStringLiteral("elFrAcct"), QStringLiteral("Nuo sąskaitos"));
    elToAcct = vx::codeEdit(box, QStringLiteral("elToAcct"), QStringLiteral("Iki sąskaitos"));
    eToLevel = new TNumInp(box);
    eToLevel->setObjectName(QStringLiteral("eToLevel"));
    eToLevel->setDatatype(dtWord);
    eToLevel->setMin(1);
    eToLevel->setMax(9);
    // The label is placed in the form row and later handed to TDemoDate, which is built on it.
    auto* imDate = new QLabel(box);
    imDate->setObjectName(QStringLiteral("imDate"));
    cbBalance = new QCheckBox(box);
    cbBalance->setObjectName(QStringLiteral("cbBalance"));
    fields->addRow(QStringLiteral("Nuo sąskaitos"), vx::pairRow(box, elFrAcct, elToAcct, QStringLiteral("Iki")));
    fields->addRow(QStringLiteral("Iki lygio"), eToLevel);
    fields->addRow(QStringLiteral("Likutis datai"), vx::pairRow(box, imDate, cbBalance));
    rgUsed = vx::addRadioGroup(box, fields, QStringLiteral("rgUsed"), QStringLiteral("Tik panaudotas sąskaitas"),
                               {QStringLiteral("Ne"), QStringLiteral("Taip")});
    dtBalDate = new TDemoDate(imDate);
    resize(480, 300);

    for (TLookupEdit* e : {elFrAcct, elToAcct})
        vx::onSearch(e, [this, e] { sbAcctClick(e); });
    // idClicked comes from a user's click and not from setChecked(), which is why
    // PresetUsedAccounts() calls rgUsedClick() itself.
    connect(rgUsed, &QButtonGroup::idClicked, this, [this] { rgUsedClick(); });
    vx::setReportButtons(*this, [this] { F10Click(); });
    ControlsBuilt();

    // The defaults read before the controls existed are put into them now.
    elFrAcct->setText(d.FrAcct);
    elToAcct->setText(d.ToAcct);
    eToLevel->setText(QStringLiteral("9"));
    dtBalDate->setDate(IntDate2DateTime(d.BalDate));
    PostAfterCreate();
}

// Going back to "Ne" changes nothing: the balance tick, level and date set by "Taip" stay for the
// user to alter.
void TChartForm::rgUsedClick()
{
    if (rgUsed->checkedId() != 1)
        return;
    cbBalance->setChecked(true);
    eToLevel->setText(QStringLiteral("9"));
    dtBalDate->setDate(IntDate2DateTime(PeriodDates.BegDate));
}

// Checking the button sends no idClicked, so the handler is called by hand to set the balance,
// level and date before the dialog appears.
void TChartForm::PresetUsedAccounts()
{
    rgUsed->button(1)->setChecked(true);
    rgUsedClick();
    show();
}

vx::ChartRequest TChartForm::Request() const
{
    vx::ChartRequest r;
    r.FrAcct = elFrAcct->text();
    r.ToAcct = elToAcct->text();
    r.ToLevel = eToLevel->text();
    r.Balance = cbBalance->isChecked();
    r.BalDate = DateTime2IntDate(dtBalDate->Date());
    // Button 1 is "Taip"; button 0, or none checked, means the full chart.
    r.Used = rgUsed->checkedId() == 1;
    return r;
}

void TChartForm::F10Click()
{
    // Prevents a second run while one is in progress, and ends quietly when the licence check
    // fails.
    if (inProgress || !CheckLicence(pwREPORT))
        return;
    const vx::ChartRequest request = Request();
    // The title states none of the choices.
    vx::ReportChoices choices;
    // The offered first and last accounts are passed along so that the range can be compared with
    // them.
    choices.range(QStringLiteral("sąskaitos"), request.FrAcct, request.ToAcct, offeredAccounts_[0], offeredAccounts_[1]);
    // Level 9 is the default and is left unsaid, so the choices name a level only when it differs.
    if (request.ToLevel.trimmed() != QLatin1String("9"))
        choices.word(QStringLiteral("iki lygio ") + request.ToLevel.trimmed());
    if (request.Balance)
        choices.word(QStringLiteral("likutis ") + IntDate2Str4(request.BalDate));
    choices.option(rgUsed);
    // The builder works with references to the request and choices of this call, so it has to
    // finish before F10Click() returns.
    vx::runDialogReport(
        *this, {.ReportNo = vx::kChartReport, .Caption = QStringLiteral("Sąskaitų planas"), .Options = GroupBox1},
        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
            aGrids.Choices = choices.text();
            vx::ChartHooks hooks;
            hooks.Run = aHooks;
            // A loop in the chart is shown as the text of error 1094 and not thrown, so the notice
            // itself does not end the build.
            hooks.Loop = [](const QString& aCode) { ShowInfo(EVexadorException(1094, aCode, QString()).message()); };
            const vx::Chart chart =
                vx::buildChart({Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)}, PeriodDates, request, hooks);
            // Printing goes on with the same request and progress hooks, and reads the accounts
            // through the file the build has used.
            return vx::fillChart(chart, request, *Btr(dbACCT), aGrids, hooks.Run);
        });
}

void TChartForm::sbAcctClick(TLookupEdit* aEdit) { vx::askChartForEdit(this, aEdit); }

bool TChartForm::event(QEvent* e)
{
    // The chart's pick first: the base may delete the form (a deferred delete).
    if (vx::takeChartPick(e, Btr(dbACCT), Active))
        return true;
    return TPookupForm::event(e);
}
