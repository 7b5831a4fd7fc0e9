/*
 * Collects the choices of the acquisition and issue report and runs it. The controls depend on one
 * another: the sort decides the column boxes and whether sums are allowed, sort and sums together
 * decide the weight choices, and the dates with the movement boxes decide whether Print is
 * enabled. CreateForm sets the starting values and then calls those handlers itself, in the order
 * sort, sums, dates. F10Click takes the state of Print as its test of the input, checks the
 * licence for the documents, and sends one request through the base's RunReport to
 * vx::buildPurchaseSale.
 */
#include "stock/ProdPrch.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/BalanceReportForm.h"
#include "ledger/CustForm.h"
#include "ledger/LedgerRun.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/ReportChoices.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"
#include "stock/CustomerCodePick.h"
#include "stock/Prod_Dlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr uint16_t kPurchaseSaleReport = 1024;
const QColor kWarning(250, 224, 224);

const bool prodPurchaseSaleFormRegistered =
    registerDialogClass<TProdPurchaseSaleForm>(QStringLiteral("TProdPurchaseSaleForm"), {.ShowAtOnce = true});

// Looks up the accounting period of today and returns its first day. Period 0 means none was
// found: begin then stays 0 and the begin date of all periods is used.
int32_t periodStartOfToday()
{
    const int32_t today = TodayIntDate();
    const uint8_t period = PeriodOfDate(today);
    int32_t begin = 0, end = 0;
    if (period != 0)
        PeriodBounds(period, begin, end);
    return begin != 0 ? begin : PeriodDates.BegDate;
}

}  // namespace

TProdPurchaseSaleForm::TProdPurchaseSaleForm(QWidget* aOwner)
    : TProdReportForm(aOwner, QStringLiteral("TProdPurchaseSaleForm"), QStringLiteral("Atsargų įsigijimas/pardavimas"))
{
    OpenBtrs({dbCUST, dbACCT, dbPDLN, dbINVC, dbWDED, dbINLN, dbPCHD, dbPCLN});
    page_ = Options->parentWidget();
    QWidget* page = page_;

    // The base's report date is the from-date here.
    dtFrDate = dtDate;
    // The label is found by the object name the base constructor gives it; a rename there would
    // leave the old caption standing.
    if (auto* l = page->findChild<QLabel*>(QStringLiteral("lDate")))
        l->setText(QStringLiteral("Nuo datos"));
    auto* dates = new QGridLayout();
    auto* imToDate = new QLabel(page);
    imToDate->setObjectName(QStringLiteral("imToDate"));
    dates->addWidget(new QLabel(QStringLiteral("Iki"), page), 0, 0);
    dates->addWidget(imToDate, 0, 1);
    Options->addLayout(dates, 0, 0, 1, 4);
    // The placeholder label is already in the grid at this point, because the picker takes over
    // its cell.
    dtToDate = new TDemoDate(imToDate);

    // The partners.
    customerPage_ = page;
    LookupFromCustomer = vx::makeCustomerList(*this);
    const auto custEdit = [&](const char* aName) {
        return vx::makeCustomerEdit(page, aName, *Btr(dbCUST), [this](TLookupEdit* e) { sbCustomerClick(e); });
    };
    elFrCust = custEdit("elFrCust");
    elToCust = custEdit("elToCust");
    elWithoutCust = custEdit("elWithoutCust");
    dates->addWidget(new QLabel(QStringLiteral("Nuo kliento"), page), 1, 0);
    dates->addWidget(elFrCust, 1, 1);
    dates->addWidget(new QLabel(QStringLiteral("Iki"), page), 1, 2);
    dates->addWidget(elToCust, 1, 3);
    dates->addWidget(new QLabel(QStringLiteral("Be"), page), 2, 0);
    dates->addWidget(elWithoutCust, 2, 1);

    // The position of a caption is the item number that rgSortClick and Request use, up to 10 for
    // the last. The blank captions at 2, 8 and 10 hold their places so that the numbers after them
    // do not shift; CreateForm disables them.
    QGroupBox* sort = vx::optionGroup(
        page, "rgSort", QStringLiteral("Rūšiuoti pagal"),
        {QStringLiteral("Kodą ir sandėlį"), QStringLiteral("Tiekėją/pirkėją"), QString(), QStringLiteral("Sandėli ir kodą"),
         QStringLiteral("Kontrolinę sąskaitą"), QStringLiteral("Kliento požymį"), QStringLiteral("Požymio paj.sąsk"),
         QStringLiteral("Pajamų sąskaitą"), QStringLiteral(" "), QStringLiteral("Kontr.sąsk (kainas)"), QString()},
        rgSort);
    // The two tax groups list their answers in opposite order: item 0 is "Taip" here and "Ne" for
    // the cost. Request therefore tests this one for != 1 and the other for == 1, and the starting
    // item 0 means sales with tax and cost without.
    QGroupBox* saleTax = vx::optionGroup(page, "rgSaleTax", QStringLiteral("Įplaukos su mokesčiais"),
                                         {QStringLiteral("Taip"), QStringLiteral("Ne")}, rgSaleTax);
    QGroupBox* costTax = vx::optionGroup(page, "rgCostTax", QStringLiteral("Savikaina su mokesčiais"),
                                         {QStringLiteral("Ne"), QStringLiteral("Taip")}, rgCostTax);
    QGroupBox* sum = vx::optionGroup(page, "rgSum", QStringLiteral("Tik sumas"),
                                     {QStringLiteral("Ne"), QStringLiteral("Taip")}, rgSum);
    // Changes just the caption of the group here; Request asks for the setting again and passes it
    // on as Packaging.
    const bool packaging = vx::packagingWeights();
    QGroupBox* weight = vx::optionGroup(page, "rgWeight",
                                        packaging ? QStringLiteral("Pakuotę") : QStringLiteral("Svorius"),
                                        {QStringLiteral("Ne"), QStringLiteral("Ne nulius"), QStringLiteral("Taip")},
                                        rgWeight);
    const auto boxes = [&](const char* aName, const QString& aTitle) {
        auto* g = new QGroupBox(aTitle, page);
        g->setObjectName(QLatin1String(aName));
        new QVBoxLayout(g);
        return g;
    };
    const auto check = [](QGroupBox* aBox, const char* aName, const QString& aCaption) {
        auto* c = new QCheckBox(aCaption, aBox);
        c->setObjectName(QLatin1String(aName));
        aBox->layout()->addWidget(c);
        return c;
    };
    QGroupBox* include = boxes("gbInclude", QStringLiteral("Įtraukti"));
    cbPurchases = check(include, "cbPurchases", QStringLiteral("Įsigijimus"));
    cbSales = check(include, "cbSales", QStringLiteral("Išdavimus"));
    cbOthers = check(include, "cbOthers", QStringLiteral("Kitus"));
    QGroupBox* print = boxes("gbPrint", QStringLiteral("Spausdinti"));
    cbCode = check(print, "cbCode", QStringLiteral("Kodą"));
    cbStore = check(print, "cbStore", QStringLiteral("Sandėlį"));
    cbName = check(print, "cbName", QStringLiteral("Pavadinimą"));
    cbMeasure = check(print, "cbMeasure", QStringLiteral("Matą"));
    cbCtrlAcct = check(print, "cbCtrlAcct", QStringLiteral("Kontr.sąskaitą"));
    cbPC = check(print, "cbPC", QStringLiteral("Pelną %"));

    {
        // The printed columns in two columns keep the dialog low.
        auto* boxesLayout = print->layout();
        auto* grid = new QGridLayout();
        int i = 0;
        for (QCheckBox* c : {cbCode, cbStore, cbName, cbMeasure, cbCtrlAcct, cbPC}) {
            boxesLayout->removeWidget(c);
            // Fills downwards, three to a column: the measure, i = 3, lands in row 0 of column 1,
            // and the profit, i = 5, in row 2 of column 1.
            grid->addWidget(c, i % 3, i / 3);
            ++i;
        }
        static_cast<QVBoxLayout*>(boxesLayout)->addLayout(grid);
    }
    Options->addWidget(sort, 1, 0, 3, 1);
    Options->addWidget(include, 1, 1);
    Options->addWidget(saleTax, 2, 1);
    Options->addWidget(sum, 1, 2);
    Options->addWidget(costTax, 2, 2);
    Options->addWidget(weight, 3, 1);
    Options->addWidget(print, 3, 2);

    // idClicked and clicked follow the user's clicks, not setChecked, so code that changes these
    // controls has to call the handlers itself.
    connect(rgSort, &QButtonGroup::idClicked, this, [this] { rgSortClick(); });
    connect(rgSum, &QButtonGroup::idClicked, this, [this] { rgSumClick(); });
    for (QCheckBox* c : {cbPurchases, cbSales, cbOthers})
        connect(c, &QCheckBox::clicked, this, [this] { cbClick(); });
    dtFrDate->setOnChange([this](QObject*) { cbClick(); });
    dtToDate->setOnChange([this](QObject*) { cbClick(); });
    ControlsBuilt();
    resize(620, 580);
    PostAfterCreate();
}

TProdPurchaseSaleForm::~TProdPurchaseSaleForm() = default;

void TProdPurchaseSaleForm::CreateForm()
{
    TProdReportForm::CreateForm();
    elFr[vx::prCode]->setMaxLength(13);
    elFrCust->clear();
    elWithoutCust->clear();
    TVexaBtrieve& customers = *Btr(dbCUST);
    customers.SetKeyNumber(keys::CUST::Code);
    // An empty customer file leaves the end of the range empty.
    offeredToCust_ =
        customers.LastRecord() ? vx::rec<customer_record_type>(customers).Code.text().trimmed() : QString();
    elToCust->setText(offeredToCust_);
    dtFrDate->setDate(IntDate2DateTime(periodStartOfToday()));
    dtToDate->setDate(IntDate2DateTime(TodayIntDate()));
    for (QButtonGroup* g : {rgSort, rgSaleTax, rgCostTax, rgSum, rgWeight})
        g->button(0)->setChecked(true);
    // These are the items with blank captions, kept as placeholders in the sort list.
    for (int i : {2, 8, 10})
        rgSort->button(i)->setEnabled(false);
    for (QCheckBox* c : {cbPurchases, cbSales, cbOthers, cbCode})
        c->setChecked(true);
    for (QCheckBox* c : {cbStore, cbName, cbMeasure, cbCtrlAcct, cbPC})
        c->setChecked(false);
    // Runs after the groups stand at item 0, since the handlers work from the checked items.
    // rgSortClick goes on to rgSumClick, so the weight choices are settled here too.
    rgSortClick();
    cbClick();
    FormShow();
}

void TProdPurchaseSaleForm::FormShow()
{
    for (int i = 0; i <= 2; ++i)
        rgSort->button(i)->setMinimumWidth(100);
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("rgWeight")))
        box->setMinimumWidth(184);
}

// Items 0 to 3 tick the code, tick the store for item 3 alone and clear the account; for a higher
// item the boxes stay as they were.
void TProdPurchaseSaleForm::rgSortClick()
{
    const int item = rgSort->checkedId();
    if (item >= 0 && item <= 3) {
        cbCode->setChecked(true);
        cbStore->setChecked(item == 3);
        cbCtrlAcct->setChecked(false);
    }
    rgSum->button(0)->setEnabled(true);
    rgSum->button(1)->setEnabled(vx::purchaseSaleSumsAllowed(item));
    // Disabling a button does not uncheck it, so a "Taip" chosen under the previous sort is moved
    // back to "Ne" here.
    if (!vx::purchaseSaleSumsAllowed(item))
        rgSum->button(0)->setChecked(true);
    // The weight choices depend on the sort as well as on the sums, so they are worked out again
    // even when the sums did not change.
    rgSumClick();
}

void TProdPurchaseSaleForm::rgSumClick()
{
    // For example, going from item 0 with sums and weight 2 to item 3 makes this false: weight
    // items 1 and 2 are disabled and item 0 is checked, so Request sends no stale choice.
    const bool all = rgSort->checkedId() == 0 && rgSum->checkedId() == 1;
    rgWeight->button(1)->setEnabled(all);
    rgWeight->button(2)->setEnabled(all);
    if (!all)
        rgWeight->button(0)->setChecked(true);
}

// Equal dates are accepted, which allows a report on one day. Both pickers change colour together,
// and Print needs at least one movement box as well as dates in order.
void TProdPurchaseSaleForm::cbClick()
{
    const bool backwards = DateTime2IntDate(dtToDate->Date()) < DateTime2IntDate(dtFrDate->Date());
    for (TDemoDate* d : {dtFrDate, dtToDate})
        d->setColor(backwards ? kWarning : QColor(Qt::white));
    const bool any = cbPurchases->isChecked() || cbSales->isChecked() || cbOthers->isChecked();
    if (QToolButton* print = PrintButton())
        print->setEnabled(any && !backwards);
}

vx::PurchaseSaleRequest TProdPurchaseSaleForm::Request() const
{
    vx::PurchaseSaleRequest r;
    r.Ranges = Ranges();
    r.FrCust = elFrCust->text();
    r.ToCust = elToCust->text();
    r.WithoutCust = elWithoutCust->text();
    r.FrDate = DateTime2IntDate(dtFrDate->Date());
    r.ToDate = DateTime2IntDate(dtToDate->Date());
    // checkedId is -1 when no item is checked; max maps that to item 0, here and for the weights.
    r.SortItem = std::max(0, rgSort->checkedId());
    r.Sums = rgSum->checkedId() == 1;
    r.Purchases = cbPurchases->isChecked();
    r.Sales = cbSales->isChecked();
    r.Others = cbOthers->isChecked();
    r.SaleTax = rgSaleTax->checkedId() != 1;
    r.CostTax = rgCostTax->checkedId() == 1;
    r.Weights = vx::WeightRows(std::max(0, rgWeight->checkedId()));
    r.Packaging = vx::packagingWeights();
    r.ShowCode = cbCode->isChecked();
    r.ShowStore = cbStore->isChecked();
    r.ShowName = cbName->isChecked();
    r.ShowMeasure = cbMeasure->isChecked();
    r.ShowCtrlAcct = cbCtrlAcct->isChecked();
    r.ShowPercent = cbPC->isChecked();
    return r;
}

void TProdPurchaseSaleForm::F10Click(bool aPdf)
{
    // Tested before the licence check, so that a call during a run returns without asking for
    // anything.
    if (aPdf || inProgress)
        return;
    // cbClick keeps the button disabled while the dates are reversed or no movement box is ticked,
    // so this stops the same input when the method is called without a click on Print. A form
    // without the button passes.
    if (QToolButton* print = PrintButton(); print && !print->isEnabled())
        return;
    // The amounts come from the documents: their area is asked for like their own dialogs ask.
    try {
        CheckDbLicence(dbpwDOCUMENTS);
    } catch (const EVexadorException& e) {
        // The refusal is shown to the user and the run ends here, before the request is built.
        ShowError(e.message());
        return;
    }
    const vx::PurchaseSaleRequest request = Request();
    // The build lambda uses files and request by reference, so both have to live until RunReport
    // returns.
    vx::PurchaseSaleFiles files{Btr(dbPDHD),  Btr(dbPDLN), Btr(dbCUST),  Btr(dbACCT), Btr(dbINVC),
                                Btr(dbINLN),  Btr(dbPCHD), Btr(dbPCLN), Btr(dbWDED), {}};
    files.Info = [](const QString& aText) { ShowInfo(aText); };
    RunReport(kPurchaseSaleReport,
              QStringLiteral("Atsargų įsigijimo (išdavimo) ataskaita"),
              [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                  return vx::buildPurchaseSale(files, request, aGrids, aHooks);
              });
}

void TProdPurchaseSaleForm::sbCustomerClick(TLookupEdit* aEdit) { vx::pickCustomerCode(customers_, *this, customerPage_, *Btr(dbCUST), 544, aEdit); }

void TProdPurchaseSaleForm::LookupFromCustomerDblClick() { customers_.DblClick(); }

void TProdPurchaseSaleForm::LookupFromCustomerEnd() { customers_.End(); }

void TProdPurchaseSaleForm::AddChoices(vx::ReportChoices& aChoices) const
{
    aChoices.range(QStringLiteral("klientai"), elFrCust->text(), elToCust->text(), QString(), offeredToCust_);
    // The left out partner is mentioned just when one was entered; blanks count as none.
    if (!elWithoutCust->text().trimmed().isEmpty())
        aChoices.word(QStringLiteral("be ") + elWithoutCust->text().trimmed());
    for (const QButtonGroup* g : {rgSort, rgSaleTax, rgCostTax, rgSum, rgWeight})
        aChoices.option(g);
    // The true beside each box is the state CreateForm gives it.
    aChoices.checks(QStringLiteral("Įtraukti"), {{cbPurchases, true}, {cbSales, true}, {cbOthers, true}});
}
