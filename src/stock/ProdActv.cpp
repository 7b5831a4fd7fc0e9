/*
 * The dialog of the stock movement report, by cards or by document, at cost or sales value. It
 * follows the pattern of the margin dialog: the constructor builds the controls, CreateForm sets
 * the defaults, Request reads them into one structure, and F10Click passes that to
 * vx::buildStockMovement through RunReport. It also supplies the default start date used by both
 * dialogs.
 */
#include "stock/ProdActv.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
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

constexpr uint16_t kMovementReport = 1003;

// Kept for its initialiser, which registers the form by name before any code asks for it through
// this file's variable.
const bool prodActivityFormRegistered =
    registerDialogClass<TProdActivityForm>(QStringLiteral("TProdActivityForm"), {.ShowAtOnce = true});

}  // namespace

// The first day of the accounting period that holds today. When today lies in none, the last
// defined period is used: with 12 periods defined, the report starts at the beginning of the 12th.
int32_t TProdActivityForm::DefaultFromDate()
{
    int period = PeriodOfDate(TodayDate);
    // Periods count from 1, so 0 stands for no period and the number of periods is also the number
    // of the last one.
    if (period == 0)
        period = vx::periodCount(PeriodDates);
    if (period == 0)
        return TodayDate;  // no period defined: the period is today alone
    int32_t begin = 0, end = 0;
    // Gives both bounds, but the end is not needed: the report runs up to today by default.
    PeriodBounds(uint8_t(period), begin, end);
    return begin;
}

TProdActivityForm::TProdActivityForm(QWidget* aOwner)
    : TProdReportForm(aOwner, QStringLiteral("TProdActivityForm"), QStringLiteral("Atsargų judėjimas"))
{
    OpenBtrs({dbCUST, dbACCT, dbPDLN});
    QWidget* page = Options->parentWidget();
    // The order of the captions is the order of vx::MovementSort, as Request casts the button id
    // to it.
    QGroupBox* sort = vx::optionGroup(page, "rgSort", QStringLiteral("Rūšiuoti pagal"),
                                      {QStringLiteral("Kodą ir sandėlį"), QStringLiteral("Sandėlį+kodą"),
                                       QStringLiteral("Pavadinimą"), QStringLiteral("Sąskaitą"),
                                       QStringLiteral("Dokumentą")},
                                      rgSort);
    QGroupBox* cost = vx::optionGroup(page, "rgCost", QStringLiteral("Vertė"),
                                      {QStringLiteral("Savikaina"), QStringLiteral("Pardavimo")}, rgCost);
    QGroupBox* sume = vx::optionGroup(page, "rgSume", QStringLiteral("Prekės"),
                                      {QStringLiteral("Taip"), QStringLiteral("Tik sumas")}, rgSume);
    QGroupBox* qty = vx::optionGroup(page, "rgQty", QStringLiteral("Sumuoti kiekius"),
                                     {QStringLiteral("Ne"), QStringLiteral("Taip")}, rgQty);
    QGroupBox* columns = vx::textColumnsBox(page, cbProdCode, cbStore, cbName, cbMeasure);
    Options->addWidget(sort, 0, 0, 2, 1);
    Options->addWidget(cost, 0, 1);
    Options->addWidget(sume, 1, 1);
    Options->addWidget(qty, 0, 2);
    Options->addWidget(columns, 0, 3, 2, 1);
    UsePeriod(DefaultFromDate(), TodayDate);
    // The button may be missing, so it is checked before its hint is set.
    if (QToolButton* print = PrintButton())
        print->setToolTip(QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
    ControlsBuilt();
    resize(720, 560);
    PostAfterCreate();
}

// Defaults after the base class has set its own: the first button of each group, that is code and
// store order, cost, goods listed and no quantity totals, with the code and name columns shown.
void TProdActivityForm::CreateForm()
{
    TProdReportForm::CreateForm();
    for (QButtonGroup* g : {rgSort, rgCost, rgSume, rgQty})
        g->button(0)->setChecked(true);
    cbProdCode->setChecked(true);
    cbName->setChecked(true);
    cbStore->setChecked(false);
    cbMeasure->setChecked(false);
}

vx::StockMovementRequest TProdActivityForm::Request() const
{
    vx::StockMovementRequest r;
    r.Ranges = Ranges();
    r.From = FromDate();
    r.To = ReportDate();
    // With nothing checked checkedId is -1, and max turns that into the first order instead of a
    // value outside the enum.
    r.Sort = vx::MovementSort(std::max(0, rgSort->checkedId()));
    // In these two-way groups button 1 is the special case, so an unchecked group reads as false:
    // cost, goods listed, quantities not summed.
    r.SaleBasis = rgCost->checkedId() == 1;
    r.TotalsOnly = rgSume->checkedId() == 1;
    r.QuantityTotals = rgQty->checkedId() == 1;
    r.ShowCode = cbProdCode->isChecked();
    r.ShowStore = cbStore->isChecked();
    r.ShowName = cbName->isChecked();
    r.ShowMeasure = cbMeasure->isChecked();
    return r;
}

void TProdActivityForm::F10Click(bool aPdf)
{
    if (aPdf)
        return;  // no PDF form of this report
    // Read once before the run. The callback captures this and files by reference, so it must not
    // be kept after RunReport returns.
    const vx::StockMovementRequest request = Request();
    const vx::StockMovementFiles files{Btr(dbPDHD), Btr(dbPDLN), Btr(dbACCT)};
    RunReport(kMovementReport, QStringLiteral("Atsargų judėjimo ataskaita"),
              [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                  return vx::buildStockMovement(files, request, aGrids, aHooks);
              });
}

void TProdActivityForm::AddChoices(vx::ReportChoices& aChoices) const
{
    // The title states no period.
    aChoices.word(IntDate2Str4(FromDate()) + u'–' + IntDate2Str4(ReportDate()));
    // The four button groups are stated; which text columns are shown is not.
    for (const QButtonGroup* g : {rgSort, rgCost, rgSume, rgQty})
        aChoices.option(g);
}
