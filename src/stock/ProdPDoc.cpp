/*
 * Lets the user choose card, customer and period ranges, a sort and the printed columns, and runs
 * the sales report on them. The constructor builds the controls on the page of the base form,
 * CreateForm fills in the starting values, and a click on a sort item resets the column boxes.
 * F10Click turns the controls into one request and passes it, with the open data files, through
 * the base's RunReport to vx::buildSaleDocs. The last customer code, read in CreateForm, is kept
 * so that AddChoices can pass it along with the chosen range.
 */
#include "stock/ProdPDoc.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Vexa_DB.h"
#include "ledger/BalanceReportForm.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/MyDlgs.h"
#include "shell/ReportChoices.h"
#include "shell/Run.h"
#include "stock/CustomerCodePick.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr uint16_t kSaleDocsReport = 1052;

const bool prodSaleDocsFormRegistered =
    registerDialogClass<TProdSaleDocsForm>(QStringLiteral("TProdSaleDocsForm"), {.ShowAtOnce = true});

}  // namespace

int32_t TProdSaleDocsForm::DefaultFromDate()
{
    const uint8_t period = PeriodOfDate(TodayDate);
    // begin stays 0 when today has no period, because PeriodBounds is then not called; the zero is
    // what selects PeriodDates.BegDate below.
    int32_t begin = 0, end = 0;
    if (period != 0)
        PeriodBounds(period, begin, end);
    return begin != 0 ? begin : PeriodDates.BegDate;
}

TProdSaleDocsForm::TProdSaleDocsForm(QWidget* aOwner)
    : TProdReportForm(aOwner, QStringLiteral("TProdSaleDocsForm"),
                      QStringLiteral("Prekių pardavimas (su įsig. dokumentais)"))
{
    OpenBtrs({dbCUST, dbACCT, dbPDLN, dbINVC, dbWDED, dbINLN, dbPCHD});
    QWidget* page = Options->parentWidget();
    customerPage_ = page;
    LookupFromCustomer = vx::makeCustomerList(*this);
    const auto open = [this](TLookupEdit* e) { sbCustomerClick(e); };
    elFrCust = vx::makeCustomerEdit(page, "elFrCust", *Btr(dbCUST), open);
    elToCust = vx::makeCustomerEdit(page, "elToCust", *Btr(dbCUST), open);
    auto* cust = new QGridLayout();
    cust->addWidget(new QLabel(QStringLiteral("Nuo kliento"), page), 0, 0);
    cust->addWidget(elFrCust, 0, 1);
    cust->addWidget(new QLabel(QStringLiteral("Iki"), page), 0, 2);
    cust->addWidget(elToCust, 0, 3);
    Options->addLayout(cust, 0, 0, 1, 2);

    QGroupBox* sort = vx::optionGroup(page, "rgSort", QStringLiteral("Rūšiuoti pagal"),
                                      {QStringLiteral("Kontr.sąskaitą"), QStringLiteral("Kodą ir sandėlį"),
                                       QStringLiteral("Sandėli ir kodą"), QStringLiteral("Įsigijimą")},
                                      rgSort);
    QGroupBox* columns = vx::textColumnsBox(page, cbProdCode, cbStore, cbName, cbMeasure);
    auto* boxes = static_cast<QVBoxLayout*>(columns->layout());
    cbCtrlAcct = new QCheckBox(QStringLiteral("Kontr.sąskaitą"), columns);
    cbCtrlAcct->setObjectName(QStringLiteral("cbCtrlAcct"));
    // textColumnsBox lays its boxes out as code 0, store 1, name 2, measure 3 in a QVBoxLayout, so
    // index 2 puts the account between store and name; the cast above relies on that layout type.
    boxes->insertWidget(2, cbCtrlAcct);
    cbPC = new QCheckBox(QStringLiteral("Pelną (%)"), columns);
    cbPC->setObjectName(QStringLiteral("cbPC"));
    boxes->addWidget(cbPC);
    Options->addWidget(sort, 1, 0);
    Options->addWidget(columns, 1, 1);
    connect(rgSort, &QButtonGroup::idClicked, this, [this] { rgSortClick(); });
    // Creates the from-date picker of the base; until this call FromDate would return 0.
    UsePeriod(DefaultFromDate(), TodayDate);
    if (QToolButton* print = PrintButton())
        print->setToolTip(QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
    ControlsBuilt();
    resize(640, 560);
    PostAfterCreate();
}

TProdSaleDocsForm::~TProdSaleDocsForm() = default;

void TProdSaleDocsForm::CreateForm()
{
    TProdReportForm::CreateForm();
    elFrCust->clear();
    TVexaBtrieve& customers = *Btr(dbCUST);
    customers.SetKeyNumber(keys::CUST::Code);
    offeredToCust_ =
        customers.LastRecord() ? vx::rec<customer_record_type>(customers).Code.text().trimmed() : QString();
    elToCust->setText(offeredToCust_);
    // setChecked does not emit idClicked, so rgSortClick does not run here and the column boxes
    // are set by hand below, to the code off and store on state.
    rgSort->button(1)->setChecked(true);
    for (QCheckBox* c : {cbProdCode, cbCtrlAcct, cbName, cbMeasure, cbPC})
        c->setChecked(false);
    cbStore->setChecked(true);
}

// Overwrites the user's ticks: StoreCode shows the code without the store, Acquisition shows both,
// and other sorts show the store without the code. The account box is cleared, so it has to be
// ticked after the sort is chosen.
void TProdSaleDocsForm::rgSortClick()
{
    const auto sort = vx::SaleDocsSort(rgSort->checkedId());
    const bool code = sort == vx::SaleDocsSort::StoreCode || sort == vx::SaleDocsSort::Acquisition;
    const bool store = sort != vx::SaleDocsSort::StoreCode;
    cbProdCode->setChecked(code);
    cbStore->setChecked(store);
    cbCtrlAcct->setChecked(false);
}

vx::SaleDocsRequest TProdSaleDocsForm::Request() const
{
    vx::SaleDocsRequest r;
    r.Ranges = Ranges();
    r.FrCust = elFrCust->text();
    r.ToCust = elToCust->text();
    r.From = FromDate();
    r.To = ReportDate();
    // checkedId is -1 while no item is checked; max turns that into item 0.
    r.Sort = vx::SaleDocsSort(std::max(0, rgSort->checkedId()));
    r.ShowCode = cbProdCode->isChecked();
    r.ShowStore = cbStore->isChecked();
    r.ShowCtrlAcct = cbCtrlAcct->isChecked();
    r.ShowName = cbName->isChecked();
    r.ShowMeasure = cbMeasure->isChecked();
    r.ShowPercent = cbPC->isChecked();
    return r;
}

void TProdSaleDocsForm::F10Click(bool aPdf)
{
    if (aPdf)
        return;  // no PDF form of this report
    const vx::SaleDocsRequest request = Request();
    // The lambda below holds files and request by reference, so the build has to finish before
    // this method returns.
    vx::SaleDocsFiles files{Btr(dbPDHD), Btr(dbPDLN), Btr(dbINVC), Btr(dbINLN), Btr(dbPCHD), Btr(dbWDED), {}};
    files.Info = [](const QString& aText) { ShowInfo(aText); };
    RunReport(kSaleDocsReport, QStringLiteral("Prekių pardavimo (su įsig.dokumentais) ataskaita"),
              [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                  return vx::buildSaleDocs(files, request, aGrids, aHooks);
              });
}

void TProdSaleDocsForm::sbCustomerClick(TLookupEdit* aEdit) { vx::pickCustomerCode(customers_, *this, customerPage_, *Btr(dbCUST), 584, aEdit); }

void TProdSaleDocsForm::LookupFromCustomerDblClick() { customers_.DblClick(); }

void TProdSaleDocsForm::LookupFromCustomerCancelClick() { customers_.End(); }

void TProdSaleDocsForm::LookupFromCustomerEnd() { customers_.End(); }

void TProdSaleDocsForm::AddChoices(vx::ReportChoices& aChoices) const
{
    // The title states no period.
    aChoices.word(IntDate2Str4(FromDate()) + u'–' + IntDate2Str4(ReportDate()));
    aChoices.range(QStringLiteral("klientai"), elFrCust->text(), elToCust->text(), QString(), offeredToCust_);
    aChoices.option(rgSort, 1);
}
