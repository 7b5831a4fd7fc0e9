/*
 * The dialog of the movement margin report. The constructor opens the files and builds the option
 * groups, CreateForm sets the defaults, and F10Click turns the controls into a request and hands
 * it to vx::buildMovementMargin through RunReport.
 */
#include "stock/ProdAPrf.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/BalanceReportForm.h"
#include "shell/DialogRegistry.h"
#include "shell/MyDlgs.h"
#include "shell/ReportChoices.h"
#include "shell/Run.h"
#include "stock/ProdActv.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>

namespace {

constexpr uint16_t kMarginReport = 1069;

// The variable exists for its initialiser, which registers the form under its class name during
// static initialisation.
const bool prodActProfitFormRegistered =
    registerDialogClass<TProdActProfitForm>(QStringLiteral("TProdActProfitForm"), {.ShowAtOnce = true});

}  // namespace

TProdActProfitForm::TProdActProfitForm(QWidget* aOwner)
    : TProdReportForm(aOwner, QStringLiteral("TProdActProfitForm"), QStringLiteral("Atsargų judėjimo marža"))
{
    OpenBtrs({dbACCT, dbPDLN, dbINVC, dbINLN});
    QWidget* page = Options->parentWidget();
    QGroupBox* sort = vx::optionGroup(page, "rgSort", QStringLiteral("Rūšiuoti pagal"),
                                      {QStringLiteral("Kodą ir sandelį"), QStringLiteral("Sandelį ir kodą"),
                                       QStringLiteral("Pavadinimą"), QStringLiteral("Sąskaitą")},
                                      rgSort);
    QGroupBox* qty = vx::optionGroup(page, "rgQty", QStringLiteral("Sumuoti kiekius"),
                                     {QStringLiteral("Ne"), QStringLiteral("Taip")}, rgQty);
    QGroupBox* columns = vx::textColumnsBox(page, cbProdCode, cbStore, cbName, cbMeasure);
    Options->addWidget(sort, 0, 0);
    Options->addWidget(qty, 0, 1);
    Options->addWidget(columns, 0, 2);
    // Shares the default start date of the stock movement dialog, so both open on the same period.
    UsePeriod(TProdActivityForm::DefaultFromDate(), TodayDate);
    ControlsBuilt();
    resize(640, 480);
    PostAfterCreate();
}

// The base class goes first, then the defaults: code and store order, no quantity totals, and the
// code as the one text column.
void TProdActProfitForm::CreateForm()
{
    TProdReportForm::CreateForm();
    rgSort->button(0)->setChecked(true);
    rgQty->button(0)->setChecked(true);
    cbProdCode->setChecked(true);
    cbStore->setChecked(false);
    cbName->setChecked(false);
    cbMeasure->setChecked(false);
}

vx::MovementMarginRequest TProdActProfitForm::Request() const
{
    vx::MovementMarginRequest r;
    r.Ranges = Ranges();
    r.From = FromDate();
    r.To = ReportDate();
    // The button ids follow MarginSort, so the captions must keep its order: id 2 is Name.
    // checkedId gives -1 when nothing is checked, which becomes CodeStore.
    r.Sort = vx::MarginSort(std::max(0, rgSort->checkedId()));
    r.QuantityTotals = rgQty->checkedId() == 1;
    r.ShowCode = cbProdCode->isChecked();
    r.ShowStore = cbStore->isChecked();
    r.ShowName = cbName->isChecked();
    r.ShowMeasure = cbMeasure->isChecked();
    return r;
}

void TProdActProfitForm::F10Click(bool aPdf)
{
    if (aPdf)
        return;  // no PDF form of this report
    // Copied from the controls once, so the build works on fixed values. The callback below refers
    // to this and to files, both locals, and so may be used only while RunReport is running.
    const vx::MovementMarginRequest request = Request();
    vx::MovementMarginFiles files{Btr(dbPDHD), Btr(dbPDLN), Btr(dbINVC), Btr(dbINLN), {}};
    files.Info = [](const QString& aText) { ShowInfo(aText); };
    RunReport(kMarginReport, QStringLiteral("Atsargų judėjimo maržos ataskaita"),
              [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                  return vx::buildMovementMargin(files, request, aGrids, aHooks);
              });
}

void TProdActProfitForm::AddChoices(vx::ReportChoices& aChoices) const
{
    // The title states no period.
    aChoices.word(IntDate2Str4(FromDate()) + u'–' + IntDate2Str4(ReportDate()));
    // Lists the sort and the quantity choice; the text column boxes are not among the stated
    // choices.
    for (const QButtonGroup* g : {rgSort, rgQty})
        aChoices.option(g);
}
