/*
 * Builds the dialog of the fixed-asset list and turns its controls into a request for
 * vx::fa::buildAssetList. The constructor adds the grouping and the column checks to the controls
 * of the base form and routes the report buttons to F10Click. That method takes a snapshot of the
 * request and the choices and hands the work to the shared report runner.
 */
#include "assets/Fass_Prt.h"

#include "ledger/LedgerReportForm.h"
#include "shell/DialogRegistry.h"
#include "shell/ReportChoices.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QToolButton>

namespace {

// Registers the class under its name during static initialization; the constant exists for that
// effect.
const bool reportFixedAssetsFormRegistered =
    registerDialogClass<TReportFixedAssetsForm>(QStringLiteral("TReportFixedAssetsForm"), {.ShowAtOnce = true});

// The captions "Atsa-" and "kingas" are one word split over two neighbouring columns, so these two
// must stay side by side.
const vx::fa::AssetBrowserColumn kListCode{"Kodas", 90, 2}, kListAcct{"Sąskaita", 70, 1}, kListPerson{"Atsa-", 60, 4},
    kListPersonName{"kingas", 120, 6}, kListName{"Pavadinimas", 88, 3};
// 428 is the sum of the five column widths (90 + 70 + 60 + 120 + 88). Each order lists the same
// five columns and so keeps that width.
const vx::fa::AssetBrowserLayout kListBrowser{428,
                                          {kListAcct, kListCode, kListPerson, kListPersonName, kListName},
                                          {kListCode, kListAcct, kListPerson, kListPersonName, kListName},
                                          {kListPerson, kListPersonName, kListCode, kListAcct, kListName}};

}  // namespace

TReportFixedAssetsForm::TReportFixedAssetsForm(QWidget* aOwner)
    : TFixedAssetsRangeForm(aOwner, QStringLiteral("TReportFixedAssetsForm"), QStringLiteral("Ilgalaikio turto ataskaita"),
                            {dbACCT, dbGLTH, dbGLTD, dbFAHD, dbFALN}, kListBrowser, {bbiSAVE, bbiPRINT, bbiCANCEL})
{
    // The order of the captions fixes the button ids: Request() reads id 1, the second button, as
    // grouping by person.
    rgSort = vx::addRadioGroup(GroupBox1, Fields, QStringLiteral("rgSort"), QStringLiteral("Rūšiuoti pagal"),
                               {QStringLiteral("Sąskaitą"), QStringLiteral("Atsakingą")});
    addChecks(QStringLiteral("Spausdinti"),
              {{&cbPrintCode, "Kodą"}, {&cbPrintStartDate, "Pradžios datą"}, {&cbPrintEndDate, "Pabaigos"}},
              {"cbPrintCode", "cbPrintStartDate", "cbPrintEndDate"});
    setDefaults();
    cbPrintCode->setChecked(true);

    vx::setReportButtons(*this, [this] { F10Click(); });
    ControlsBuilt();
    // The base lights the buttons of a record; a report has none and is always offered.
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(true);
    resize(560, 420);
    PostAfterCreate();
}

TReportFixedAssetsForm::~TReportFixedAssetsForm() = default;

vx::fa::ListRequest TReportFixedAssetsForm::Request() const
{
    vx::fa::ListRequest r;
    // Copies the base part only; the list's own fields are set below.
    static_cast<vx::fa::AssetSelection&>(r) = Selection();
    r.Sort = rgSort->checkedId() == 1 ? vx::fa::ListSort::Person : vx::fa::ListSort::Account;
    r.PrintCode = cbPrintCode->isChecked();
    r.PrintStartDate = cbPrintStartDate->isChecked();
    r.PrintEndDate = cbPrintEndDate->isChecked();
    return r;
}

void TReportFixedAssetsForm::F10Click()
{
    // The licence is asked last, so it is not checked while a run is in progress or the form
    // serves as a lookup.
    if (inProgress || LookupFromFixedAssets || !CheckLicence(pwREPORT))
        return;
    const vx::fa::ListRequest request = Request();
    const vx::fa::ListFiles files{*Btr(dbFAHD), *Btr(dbFALN), *Btr(dbACCT)};
    // The callback holds the request and the files by reference, so it may run only until F10Click
    // returns; the choices are its own copy.
    vx::runDialogReport(*this,
                        {.ReportNo = vx::fa::kAssetListReport,
                         .Caption = QStringLiteral("Ilgalaikis turtas"),
                         .Options = GroupBox1},
                        [&, choices = Choices()](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                            aGrids.Choices = choices;
                            return vx::fa::buildAssetList(request, files, aGrids, aHooks);
                        });
}

void TReportFixedAssetsForm::AddChoices(vx::ReportChoices& aChoices) const { aChoices.option(rgSort); }
