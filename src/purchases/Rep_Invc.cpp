/*
 * Builds and runs the dialog of the sales invoice register, on top of the shared register page in
 * TReportInvPrchForm. The constructor opens the data files and lays out the controls, and
 * CreateForm then sets their starting state. From there rgSortClick keeps the status, sums and
 * debts choices consistent with the chosen sort. F10Click copies the controls into a
 * SalesRegisterRequest and hands it, with the open files, to StartRegister for either the report
 * or the e-form. The remaining methods fill the rows of the lookup lists and describe the chosen
 * options.
 */
#include "purchases/Rep_Invc.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/BalanceReportForm.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "purchases/DocBrowserRows.h"
#include "purchases/InvoiceChecks.h"
#include "purchases/Rep_InvcReport.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/ToolFrame.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstddef>
#include <cstring>

namespace {

const QString kCaption = QStringLiteral("Sąskaitų ataskaita");

// The variable exists only for its initializer, which registers the dialog class during static
// initialization, so the form can be known by its name without a direct call from here.
const bool reportInvoicesFormRegistered =
    registerDialogClass<TReportInvoicesForm>(QStringLiteral("TReportInvoicesForm"), {.ShowAtOnce = true});

const TReportInvPrchForm::ListColumn kDateColumn{QStringLiteral("Data"), 70}, kNoColumn{QStringLiteral("Nr."), 100},
    kBuyerColumn{QStringLiteral("Pirkėjas"), 92}, kContentColumn{QStringLiteral("Turinys"), 200};

}  // namespace

TReportInvoicesForm::TReportInvoicesForm(QWidget* aOwner)
    : TReportInvPrchForm(aOwner, QStringLiteral("TReportInvoicesForm"),
                         {bbiPREV, bbiSAVE, bbiPRINT, bbiABBY, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(kCaption);
    // The files are opened before any control is built, because the next line dereferences the
    // invoice file and the page builder, the range defaults and the row lists all work on it.
    OpenBtrs({dbCUST, dbACCT, dbGLTH, dbGLTD, dbINVC, dbWDED, dbINLN, dbDCHD, dbDCLN});
    TVexaBtrieve& invoices = *Btr(dbINVC);
    QGridLayout* grid = BuildRegisterPage(invoices, QStringLiteral("Sąskaitos"));
    int line = 0;
    std::tie(elFrInvoice, elToInvoice) =
        AddRangeRow(grid, line, QStringLiteral("Nuo sąskaitos"), "elFrInvoice", "elToInvoice", 20);
    std::tie(elFrStore, elToStore) = AddRangeRow(grid, line, QStringLiteral("Nuo sandėlio"), "elFrStore", "elToStore", 10);
    std::tie(elFrPty, elToPty) = AddRangeRow(grid, line, QStringLiteral("Nuo požymio"), "elFrPty", "elToPty", 10);
    AddDateRow(grid, line);
    std::tie(elfrCustomer, elToCustomer) =
        AddRangeRow(grid, line, QStringLiteral("Nuo pirkėjo"), "elfrCustomer", "elToCustomer", 10);

    // Creates an empty titled box and gives it its vertical layout. The layout has to be set here,
    // because the callers add their check boxes through layout(), which would be null on a bare
    // QGroupBox.
    const auto boxGroup = [&](const char* aName, const QString& aTitle) {
        auto* g = new QGroupBox(aTitle, page_);
        g->setObjectName(QLatin1String(aName));
        new QVBoxLayout(g);
        return g;
    };
    const auto check = [](QGroupBox* aGroup, const char* aName, const QString& aCaption) {
        QCheckBox* c = vx::namedCheck(aGroup, aName, aCaption);
        aGroup->layout()->addWidget(c);
        return c;
    };
    // The options sit in a nested grid of four rows: the sort and status boxes span all four in
    // columns 0 and 1, column 2 holds one box in each row, and column 3 holds two boxes of two
    // rows each. A further box in column 2 would need the spans of the others widened.
    auto* options = new QGridLayout();
    grid->addLayout(options, line++, 0, 1, 4);
    options->addWidget(vx::optionGroup(page_, "rgSort", QStringLiteral("Rūšiuoti pagal"),
                                       {QStringLiteral("Datą"), QStringLiteral("Pirkėją"), QStringLiteral("Sandėlį"),
                                        QStringLiteral("Eilės Nr."), QStringLiteral("Pajamas"),
                                        QStringLiteral("Dienas"), QStringLiteral("Požymį"),
                                        QStringLiteral("Kont.sąsk"), QStringLiteral("Pož+sąsk"),
                                        QStringLiteral("Žurnalą"), QStringLiteral("Prekę")},
                                       rgSort),
                       0, 0, 4, 1);
    gbStatus = boxGroup("gbStatus", QStringLiteral("Įtraukti būvį"));
    // The helper receives the addresses of the members, so the check box pointers are set here and
    // must not be used earlier. Request and rgSortClick list the boxes in this same order.
    for (QCheckBox* c : vx::invoiceStatusChecks(gbStatus, "cb",
                                                {&cbForward, &cbOpen, &cbReturned, &cbClosed, &cbMoved, &cbOrdered,
                                                 &cbWrittenOff, &cbMovedWithPrice}))
        gbStatus->layout()->addWidget(c);
    options->addWidget(gbStatus, 0, 1, 4, 1);
    const QStringList noYes = {QStringLiteral("Ne"), QStringLiteral("Taip")};
    options->addWidget(vx::optionGroup(page_, "rgSum", QStringLiteral("Tik sumas"), noYes, rgSum), 0, 2);
    gbDel = boxGroup("gbDel", QStringLiteral("Anuliuotas"));
    cbDelNo = check(gbDel, "cbDelNo", QStringLiteral("Ne"));
    cbDelYes = check(gbDel, "cbDelYes", QStringLiteral("Taip"));
    options->addWidget(gbDel, 1, 2);
    options->addWidget(vx::optionGroup(page_, "rgGl", QStringLiteral("Tik užregistruotas ORŽ"), noYes, rgGl), 2, 2);
    options->addWidget(vx::optionGroup(page_, "rgCr", QStringLiteral("Tik skolas"), noYes, rgCr), 3, 2);
    gbPrint = boxGroup("gbPrint", QStringLiteral("Spausdinti"));
    cbPrintCost = check(gbPrint, "cbPrintCost", QStringLiteral("Savikainą"));
    cbPrintProfit = check(gbPrint, "cbPrintProfit", QStringLiteral("Pelną"));
    cbPrintPc = check(gbPrint, "cbPrintPc", QStringLiteral("Pelno %"));
    cbPrintTransporter = check(gbPrint, "cbPrintTransporter", QStringLiteral("Vežėją"));
    options->addWidget(gbPrint, 0, 3, 2, 1);
    gbInvcType = boxGroup("gbInvcType", QStringLiteral("Įtraukti rūšį"));
    for (QCheckBox* c : vx::invoiceKindChecks(gbInvcType, {&cbInvcTax, &cbInvcEmbarq, &cbInvcNoTax}))
        gbInvcType->layout()->addWidget(c);
    options->addWidget(gbInvcType, 2, 3, 2, 1);
    // The same e-form register is passed again in F10Click; the two calls must agree, or the page
    // would be set up for one form and the file written for another.
    FinishRegisterPage(grid, line, vx::salesEFormRegister(), invoices);

    // Defaults (the sort key's part comes with CreateForm).
    SetRangeDefaults(invoices, {keys::INVC::PayeeCodeStatus, 5, keys::INVC::InvCode, keys::INVC::Date,
                                offsetof(invoice_header_record_type, Date)});

    SetRegisterButtons([this](bool aEForm) { F10Click(aEForm); });
    // The pointer is tested because a form may have no preview button.
    if (QToolButton* preview = PreviewButton())
        preview->setToolTip(QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
    ControlsBuilt();
    resize(760, 600);
    PostAfterCreate();
}

TReportInvoicesForm::~TReportInvoicesForm() = default;

// Sets the starting state. The option groups are reset first and rgSortClick runs after them,
// because it derives the statuses, the sums choice and the debts choice from the checked sort. It
// is called directly since setChecked does not emit Qt's clicked signal.
void TReportInvoicesForm::CreateForm()
{
    TReportInvPrchForm::CreateForm();
    rgSort->button(rep_invc::isDate)->setChecked(true);
    for (QButtonGroup* g : {rgSum, rgGl, rgCr})
        g->button(0)->setChecked(true);
    for (QCheckBox* c : {cbDelNo, cbInvcTax, cbInvcEmbarq, cbInvcNoTax})
        c->setChecked(true);
    rgSortClick();
    dtDateChange();
}


// Applies what the chosen sort allows. All eight status boxes are rewritten on each call, so ticks
// the user made by hand are lost when the sort changes. Sorting by buyer or number ticks all of
// them; by date only open, closed and returned; by revenue only open and closed.
void TReportInvoicesForm::rgSortClick()
{
    using namespace rep_invc;
    const int sort = rgSort->checkedId();
    const bool all = sort == isBuyer || sort == isNumber;
    const bool revenue = sort == isRevenue;
    for (QCheckBox* c : {cbForward, cbMoved, cbOrdered, cbWrittenOff, cbMovedWithPrice})
        c->setChecked(all);
    cbOpen->setChecked(true);
    cbClosed->setChecked(true);
    cbReturned->setChecked(!revenue);
    // Runs after the ticks are set, so that nothing above overwrites its result.
    KeepOfferedStatus({cbForward, cbOpen, cbReturned, cbClosed, cbMoved, cbOrdered, cbWrittenOff, cbMovedWithPrice});

    setStoreRange(sort == isStore || sort == isAccount || sort == isPropertyAccount || sort == isProduct);

    // Sorts by account, property with account, or product give sums only, so "No" is disabled and
    // "Yes" checked. Buyer offers both and keeps the current choice: going from account to buyer
    // leaves "Yes" checked, while going from account to date checks "No" and disables "Yes".
    const bool sumsOnly = sort == isAccount || sort == isPropertyAccount || sort == isProduct;
    rgSum->button(0)->setEnabled(!sumsOnly);
    rgSum->button(1)->setEnabled(sort == isBuyer || sumsOnly);
    if (sumsOnly)
        rgSum->button(1)->setChecked(true);
    else if (sort != isBuyer)
        rgSum->button(0)->setChecked(true);

    // Debts only can be chosen just with the revenue sort. Leaving that sort also moves the check
    // back to "No"; disabling the button alone would leave it checked, and Request would still
    // read it as set.
    rgCr->button(1)->setEnabled(revenue);
    if (!revenue)
        rgCr->button(0)->setChecked(true);
    dtDateChange();
}

void TReportInvoicesForm::dtDateChange() { colourDates(true); }

// Takes a copy of the controls' state, so the run works from values and not from the widgets.
rep_invc::SalesRegisterRequest TReportInvoicesForm::Request() const
{
    rep_invc::SalesRegisterRequest r;
    fillRanges(r);
    // checkedId returns -1 when no button is checked; the max turns that into 0, so the cast does
    // not yield a sort outside the enumeration.
    r.Sort = rep_invc::InvcSort(std::max(0, rgSort->checkedId()));
    // The values are matched by position, so the order must follow the fields of Status; a swapped
    // pair would still compile and select the wrong invoices.
    r.Status = {cbForward->isChecked(), cbOpen->isChecked(),      cbReturned->isChecked(),
                cbClosed->isChecked(),  cbMoved->isChecked(),     cbOrdered->isChecked(),
                cbWrittenOff->isChecked(), cbMovedWithPrice->isChecked()};
    r.OnlySums = rgSum->checkedId() == 1;
    r.DelNo = cbDelNo->isChecked();
    r.DelYes = cbDelYes->isChecked();
    r.OnlyGl = rgGl->checkedId() == 1;
    r.OnlyDebts = rgCr->checkedId() == 1;
    r.PrintCost = cbPrintCost->isChecked();
    r.PrintProfit = cbPrintProfit->isChecked();
    r.PrintPc = cbPrintPc->isChecked();
    r.PrintTransporter = cbPrintTransporter->isChecked();
    r.KindTax = cbInvcTax->isChecked();
    r.KindWaybill = cbInvcEmbarq->isChecked();
    r.KindNoTax = cbInvcNoTax->isChecked();
    return r;
}

// Starts the register, with aEForm choosing the e-form instead of the report. The selection is
// read from the controls at this moment, so later changes on the page do not reach the request.
void TReportInvoicesForm::F10Click(bool aEForm)
{
    // The files are also matched by position, and Btr returns the same type for each, so the
    // compiler would not notice a wrong order.
    const rep_invc::SalesRegisterFiles files{Btr(dbINVC), Btr(dbINLN), Btr(dbCUST), Btr(dbWDED), Btr(dbPDHD),
                                             Btr(dbACCT), Btr(dbGLTH), Btr(dbGLTD), Btr(dbDCHD), Btr(dbDCLN)};
    StartRegister(aEForm, Request(), files, &rep_invc::runSalesRegister, DefaultInvoice,
                  rep_invc::kSalesRegisterReport, kCaption, vx::salesEFormRegister());
}

// ---- browsers ---------------------------------------------------------------------------

void TReportInvoicesForm::sbInvoiceClick(QWidget* aSender)
{
    // The record length and the place of the date are taken from the structure itself, so they
    // follow a change in its layout. The row callback ignores the record pointer it is given and
    // builds the row through the open file objects.
    OpenRegisterDocuments(aSender, dbINVC, keys::INVC::Date, sizeof(invoice_header_record_type),
                          offsetof(invoice_header_record_type, Date), {{{2, 5}, {1, 1}, {4, 5}}},
                          listColumns({kDateColumn, kNoColumn, kBuyerColumn, kContentColumn},
                                      [this](const void*, TLookupItem& item) { LookupFromInvoiceSetData(item); }));
}

void TReportInvoicesForm::LookupFromInvoiceSetData(TLookupItem& aItem)
{
    // The row depends on the key the list is currently read by, so iKeyNo is passed along as the
    // key number.
    vx::invoiceBrowserRow(*Btr(dbINVC), *Btr(dbINLN), TKeyNumber(uint8_t(iKeyNo)), aItem);
}

void TReportInvoicesForm::sbPropertyClick(TLookupEdit* aSender)
{
    StartPropertyList(aSender, listColumns({{QStringLiteral("Požymis"), 80},
                                            {QStringLiteral("Kodas"), 92},
                                            {QStringLiteral("Pavadinimas"), 290}},
                                           [this](const void*, TLookupItem& item) { LookupFromCustomerSetData(item); }));
}

void TReportInvoicesForm::LookupFromCustomerSetData(TLookupItem& aItem) { propertyRow(aItem, true); }

// Adds this form's choices after those of the base class. The defaults given here repeat the
// starting state from CreateForm: date sort, "No" for deleted and all three invoice kinds ticked.
// A default changed in one place has to be changed in the other.
void TReportInvoicesForm::AddChoices(vx::ReportChoices& aChoices) const
{
    TReportInvPrchForm::AddChoices(aChoices);
    aChoices.option(rgSort, rep_invc::isDate);
    for (const QButtonGroup* g : {rgSum, rgGl, rgCr})
        aChoices.option(g);
    aChoices.checks(gbDel->title(), {{cbDelNo, true}, {cbDelYes, false}});
    aChoices.checks(gbInvcType->title(), {{cbInvcTax, true}, {cbInvcEmbarq, true}, {cbInvcNoTax, true}});
}
