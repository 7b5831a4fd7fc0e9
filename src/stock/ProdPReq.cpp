/*
 * Collects card ranges, a period and the text columns, and runs the stock requirement report on
 * them. The constructor opens the files and adds its controls to the base form, CreateForm sets
 * the starting ticks, and F10Click passes the request with three of the open files through
 * RunReport to vx::buildStockRequirement.
 */
#include "stock/ProdPReq.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/BalanceReportForm.h"
#include "shell/DialogRegistry.h"
#include "shell/ReportChoices.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QToolButton>

namespace {

constexpr uint16_t kRequirementReport = 1064;

const bool prodRequirementFormRegistered =
    registerDialogClass<TProdRequirementForm>(QStringLiteral("TProdRequirementForm"), {.ShowAtOnce = true});

}  // namespace

TProdRequirementForm::TProdRequirementForm(QWidget* aOwner)
    : TProdReportForm(aOwner, QStringLiteral("TProdRequirementForm"), QStringLiteral("Atsargų poreikio ataskaita"))
{
    OpenBtrs({dbACCT, dbPDLN});
    // RunReport of the base passes this flag on to vx::runDialogReport.
    PreviewOnly = true;
    QWidget* page = Options->parentWidget();
    QGroupBox* sort = vx::optionGroup(page, "rgSort", QStringLiteral("Rūšiuoti pagal"),
                                      {QStringLiteral("Kontr.sąskaitą")}, rgSort);
    QGroupBox* columns = vx::textColumnsBox(page, cbProdCode, cbStore, cbName, cbMeasure);
    Options->addWidget(sort, 0, 0);
    Options->addWidget(columns, 0, 1);
    // Has to come before the limits below: it creates dtFrDate, which they use. Afterwards dtDate
    // is the end of the period.
    UsePeriod(IncIntDate(TodayDate, 1, -1, 0), TodayDate);
    const QDate earliest = IntDate2DateTime(PeriodDates.BegDate);
    // Without a valid begin date both pickers stay without a lower limit.
    if (earliest.isValid()) {
        dtFrDate->setMinDate(earliest);
        dtDate->setMinDate(earliest);
    }
    if (QToolButton* print = PrintButton())
        print->setToolTip(QStringLiteral("Peržiūrėti"));
    ControlsBuilt();
    resize(640, 480);
    PostAfterCreate();
}

void TProdRequirementForm::CreateForm()
{
    TProdReportForm::CreateForm();
    // The group has this one item, so Request carries no sort.
    rgSort->button(0)->setChecked(true);
    cbProdCode->setChecked(true);
    cbName->setChecked(true);
    cbStore->setChecked(false);
    cbMeasure->setChecked(false);
}

vx::StockRequirementRequest TProdRequirementForm::Request() const
{
    vx::StockRequirementRequest r;
    r.Ranges = Ranges();
    r.From = FromDate();
    r.To = ReportDate();
    r.ShowCode = cbProdCode->isChecked();
    r.ShowStore = cbStore->isChecked();
    r.ShowName = cbName->isChecked();
    r.ShowMeasure = cbMeasure->isChecked();
    return r;
}

void TProdRequirementForm::F10Click(bool aPdf)
{
    if (aPdf)
        return;  // no PDF form of this report
    // The controls are read once, before the run; the lambda refers to these locals, so it must
    // not outlive this call.
    const vx::StockRequirementRequest request = Request();
    const vx::StockRequirementFiles files{Btr(dbPDHD), Btr(dbPDLN), Btr(dbACCT)};
    RunReport(kRequirementReport, windowTitle(), [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
        return vx::buildStockRequirement(files, request, aGrids, aHooks);
    });
}

void TProdRequirementForm::AddChoices(vx::ReportChoices& aChoices) const
{
    aChoices.option(rgSort);
}
