/*
 * Builds the purchase register dialog and turns its controls into a run request. The constructor
 * opens the files and lays out the page, then CreateForm checks the first choice of the option
 * groups and lets rgSortClick derive the status ticks from the chosen order. Request copies the
 * controls into a plain struct, and F10Click passes that struct, the dialog's files and
 * runPurchaseRegister to StartRegister. The browse handlers open lists whose rows are filled by
 * callbacks into this dialog. A new option group has to be wired into the constructor, CreateForm,
 * Request and AddChoices alike.
 */
#include "purchases/Rep_Prch.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "ledger/BalanceReportForm.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "purchases/DocBrowserRows.h"
#include "purchases/Rep_PrchReport.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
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
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstddef>
#include <cstring>

namespace {

constexpr uint16_t kListReport = 1047;
constexpr uint16_t kDeductibleReport = 1068;
const QString kPurchasesCaption = QStringLiteral("Įsigijimo sąskaitų ataskaita");

// The call runs during static initialisation, so the dialog is registered under its class name
// before main starts; the constant is there only to carry the call.
const bool reportPurchasesFormRegistered =
    registerDialogClass<TReportPurchasesForm>(QStringLiteral("TReportPurchasesForm"), {.ShowAtOnce = true});

// Width weights: the lists share the options' width.
const TReportInvPrchForm::ListColumn kPurchaseDateColumn{QStringLiteral("Data"), 80},
    kPurchaseNoColumn{QStringLiteral("Nr."), 160}, kSupplierColumn{QStringLiteral("Tiekėjas"), 112}, kPurchaseContentColumn{QStringLiteral("Turinys"), 184};

}  // namespace

TReportPurchasesForm::TReportPurchasesForm(QWidget* aOwner)
    : TReportInvPrchForm(aOwner, QStringLiteral("TReportPurchasesForm"),
                         {bbiPREV, bbiSAVE, bbiPRINT, bbiABBY, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(kPurchasesCaption);
    // The files must be opened before the next line dereferences Btr(dbPCHD); the page, the range
    // defaults and the purchase list all work on that same handle.
    OpenBtrs({dbCUST, dbACCT, dbGLTH, dbGLTD, dbWDED, dbPCHD, dbPCLN});
    TVexaBtrieve& purchases = *Btr(dbPCHD);
    QGridLayout* grid = BuildRegisterPage(purchases, QStringLiteral("Įsigijimo sąskaitos"));
    int line = 0;
    std::tie(elFrInvoice, elToInvoice) =
        AddRangeRow(grid, line, QStringLiteral("Nuo sąskaitos"), "elFrInvoice", "elToInvoice", 20);
    std::tie(elFrStore, elToStore) = AddRangeRow(grid, line, QStringLiteral("Nuo sandėlio"), "elFrStore", "elToStore", 10);
    AddDateRow(grid, line);
    std::tie(elfrCustomer, elToCustomer) =
        AddRangeRow(grid, line, QStringLiteral("Nuo tiekėjo"), "elfrCustomer", "elToCustomer", 10);
    std::tie(elFrPty, elToPty) = AddRangeRow(grid, line, QStringLiteral("Nuo požymio"), "elFrPty", "elToPty", 10);

    auto* options = new QGridLayout();
    // The nested grid spans all four columns of the page. Inside it the order and status boxes are
    // two rows high, and the four small groups stand in pairs in columns 2 and 3.
    grid->addLayout(options, line++, 0, 1, 4);
    // Request casts the checked id straight to PrchSort, so the captions must stay in the order of
    // that enum.
    options->addWidget(vx::optionGroup(page_, "rgSort", QStringLiteral("Rūšiuoti pagal"),
                                       {QStringLiteral("Datą"), QStringLiteral("Tiekėją"), QStringLiteral("Sandėlį"),
                                        QStringLiteral("Prekę"), QStringLiteral("Požymį")},
                                       rgSort),
                       0, 0, 2, 1);
    gbStatus = new QGroupBox(QStringLiteral("Įtraukti būvį"), page_);
    gbStatus->setObjectName(QStringLiteral("gbStatus"));
    auto* boxes = new QVBoxLayout(gbStatus);
    // The layout is installed on gbStatus, so a box added to it becomes a child of gbStatus and Qt
    // deletes it with the group.
    const auto check = [&](const char* aName, const QString& aCaption) {
        QCheckBox* c = vx::namedCheck(gbStatus, aName, aCaption);
        boxes->addWidget(c);
        return c;
    };
    // In the report's status test these boxes stand for the letters P, G, N, A and K; cbNot takes
    // the purchases of status G whose Mode is P, which cbOpen then does not cover.
    cbForward = check("cbForward", QStringLiteral("Paruošta"));
    cbOpen = check("cbOpen", QStringLiteral("Gauta"));
    cbReturned = check("cbReturned", QStringLiteral("Grąžinta"));
    cbClosed = check("cbClosed", QStringLiteral("Apmokėta"));
    cbMoved = check("cbMoved", QStringLiteral("Įkelta"));
    cbNot = check("cbNot", QStringLiteral("(NE)gauta"));
    options->addWidget(gbStatus, 0, 1, 2, 1);
    // "Taip" is the second caption and so has id 1, the value Request tests for in the groups
    // built from this list.
    const QStringList noYes = {QStringLiteral("Ne"), QStringLiteral("Taip")};
    options->addWidget(vx::optionGroup(page_, "rgTax", QStringLiteral("Be PVM"), noYes, rgTax), 0, 2);
    options->addWidget(vx::optionGroup(page_, "rgForm", QStringLiteral("Forma"),
                                       {QStringLiteral("Sąrašas"), QStringLiteral("Įskaita")}, rgForm),
                       1, 2);
    options->addWidget(vx::optionGroup(page_, "rgGl", QStringLiteral("Tik užreg. ORŽ"), noYes, rgGl), 0, 3);
    options->addWidget(vx::optionGroup(page_, "rgWOSum", QStringLiteral("Be sumų"), noYes, rgWOSum), 1, 3);
    FinishRegisterPage(grid, line, vx::purchaseEFormRegister(), purchases);

    // Defaults (the sort key's part comes with CreateForm).
    SetRangeDefaults(purchases, {keys::PCHD::FromCodeStatus, 6, keys::PCHD::PrchCode, keys::PCHD::Date,
                                 offsetof(purchase_header_record_type, Date)});
    if (elFrPty->text().isEmpty())
        elFrPty->setPlaceholderText(QStringLiteral("Nuo požymio"));

    // One handler serves both ways of starting a run; the flag tells whether the e-form button was
    // pressed.
    SetRegisterButtons([this](bool aEForm) { F10Click(aEForm); });
    ControlsBuilt();
    resize(700, 560);
    PostAfterCreate();
}

TReportPurchasesForm::~TReportPurchasesForm() = default;

void TReportPurchasesForm::CreateForm()
{
    // The base part comes first, then the first button of the five groups is checked. Checking a
    // button from code does not emit clicked(), so rgSortClick is called by hand, and only after
    // the loop because it reads the checked order.
    TReportInvPrchForm::CreateForm();
    for (QButtonGroup* g : {rgSort, rgTax, rgForm, rgGl, rgWOSum})
        g->button(0)->setChecked(true);
    rgSortClick();
    dtDateChange();
}


void TReportPurchasesForm::rgSortClick()
{
    // Picking an order overwrites the ticks the user has set. By date or supplier all six statuses
    // are ticked; by store, for example, only cbOpen, cbReturned and cbClosed are, and the result
    // then goes through KeepOfferedStatus. The store range is switched on for the store and
    // product orders alone.
    const int sort = rgSort->checkedId();
    const bool all = sort == rep_prch::psDate || sort == rep_prch::psSupplier;
    cbForward->setChecked(all);
    cbOpen->setChecked(true);
    cbReturned->setChecked(true);
    cbClosed->setChecked(true);
    cbMoved->setChecked(all);
    cbNot->setChecked(all);
    KeepOfferedStatus({cbForward, cbOpen, cbReturned, cbClosed, cbMoved, cbNot});
    setStoreRange(sort == rep_prch::psStore || sort == rep_prch::psProduct);
    // The date colouring depends on the order as well, so it is refreshed with it.
    dtDateChange();
}

void TReportPurchasesForm::dtDateChange()
{
    // The product order lists products, not documents: the form has no place for them.
    colourDates(rgSort->checkedId() != rep_prch::psProduct);
}

rep_prch::PurchaseRegisterRequest TReportPurchasesForm::Request() const
{
    rep_prch::PurchaseRegisterRequest r;
    fillRanges(r);
    // checkedId() is -1 when no button is checked; max() turns that into 0, the first order,
    // instead of casting a value outside the enum.
    r.Sort = rep_prch::PrchSort(std::max(0, rgSort->checkedId()));
    // The array is read by the status box enum in the report, so the boxes must be listed in that
    // enum's order, with cbNot last.
    r.Status = {cbForward->isChecked(), cbOpen->isChecked(), cbReturned->isChecked(),
                cbClosed->isChecked(),  cbMoved->isChecked(), cbNot->isChecked()};
    r.WithoutVat = rgTax->checkedId() == 1;
    r.Deductible = rgForm->checkedId() == 1;
    r.OnlyGl = rgGl->checkedId() == 1;
    r.WithoutSums = rgWOSum->checkedId() == 1;
    return r;
}

void TReportPurchasesForm::F10Click(bool aEForm)
{
    // The controls are read once, so the report number chosen below and the run itself rest on the
    // same Deductible value: 1068 for the "Įskaita" form, 1047 for the plain list.
    const rep_prch::PurchaseRegisterRequest request = Request();
    const rep_prch::PurchaseRegisterFiles files{Btr(dbPCHD), Btr(dbPCLN), Btr(dbCUST), Btr(dbWDED), Btr(dbPDHD)};
    StartRegister(aEForm, request, files, &rep_prch::runPurchaseRegister, DefaultPurchase,
                  request.Deductible ? kDeductibleReport : kListReport, kPurchasesCaption,
                  vx::purchaseEFormRegister());
}

// ---- browsers ---------------------------------------------------------------------------

void TReportPurchasesForm::sbInvoiceClick(QWidget* aSender)
{
    OpenRegisterDocuments(aSender, dbPCHD, keys::PCHD::Date, sizeof(purchase_header_record_type),
                          offsetof(purchase_header_record_type, Date), {{{3, 3}, {1, 1}, {5, 6}}},
                          listColumns({kPurchaseDateColumn, kPurchaseNoColumn, kSupplierColumn, kPurchaseContentColumn},
                                      [this](const void*, TLookupItem& item) { LookupFromInvoiceSetData(item); },
                                      GroupBox1->contentsRect().width()));
}

void TReportPurchasesForm::LookupFromInvoiceSetData(TLookupItem& aItem)
{
    // The row is built from the dialog's own purchase handle under the key the list currently
    // uses, so that handle must stand on the record being shown.
    vx::purchaseBrowserRow(*Btr(dbPCHD), *Btr(dbPCLN), TKeyNumber(uint8_t(iKeyNo)), aItem);
}

void TReportPurchasesForm::sbPropertyClick(TLookupEdit* aSender)
{
    StartPropertyList(aSender, listColumns({{QStringLiteral("Požymis"), 120},
                                            {QStringLiteral("Vardas"), 120},
                                            {QStringLiteral("Pavadinimas"), 276}},
                                           [this](const void*, TLookupItem& item) { LookupFromCustomerSetData(item); },
                                           GroupBox1->contentsRect().width()));
}

void TReportPurchasesForm::LookupFromCustomerSetData(TLookupItem& aItem) { propertyRow(aItem, false); }

void TReportPurchasesForm::AddChoices(vx::ReportChoices& aChoices) const
{
    TReportInvPrchForm::AddChoices(aChoices);
    // These are the same five groups that CreateForm presets; the base class has already added its
    // own choices.
    for (const QButtonGroup* g : {rgSort, rgTax, rgForm, rgGl, rgWOSum})
        aChoices.option(g);
}
