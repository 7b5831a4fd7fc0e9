/*
 * Lets the user choose the months, persons and layout of the payroll summary and starts its build.
 * The constructor adds the layout choice to the range fields of the shared pay-report dialog.
 * Print leads to F10Click, which gathers the choices in a Request and hands the files and the
 * builder to the common report runner.
 */
#include "payroll/PayRollReport_Dlg.h"

#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "ledger/LedgerReportForm.h"
#include "shell/DialogRegistry.h"
#include "shell/ReportChoices.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QToolButton>

namespace {

const bool payRollReportFormRegistered =
    registerDialogClass<TPayRollReportForm>(QStringLiteral("TPayRollReportForm"), {.ShowAtOnce = true});

const QString kCaption = QStringLiteral("Darbo užmokesčio suvestinė");

}  // namespace

TPayRollReportForm::TPayRollReportForm(QWidget* aOwner)
    : TPayReportDialog(aOwner, QStringLiteral("TPayRollReportForm"), kCaption,
                       {bbiPREV, bbiSAVE, bbiPRINT, bbiCANCEL, _bbiEXIT}, {dbPERS, dbWEXT, dbWDED, dbWPHD, dbWPLN},
                       {80, 90, 220, 70}, 492, {QStringLiteral("Nuo darbuotojo kodo"), QStringLiteral("Iki darbuotojo kodo")})
{
    // The captions must keep the order of vx::PayReportType, because Request casts the checked id
    // straight to that enum, where 2, for example, is Sheet.
    rgType = vx::addRadioGroup(GroupBox1, Fields, QStringLiteral("rgType"), QStringLiteral("Rūšis"),
                               {QStringLiteral("Sumas"), QStringLiteral("Pagal mėnesius"), QStringLiteral("Žiniaraštis"),
                                QStringLiteral("Mėnesinis")});
    vx::setReportButtons(*this, [this] { F10Click(); });
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(true);
    resize(500, 300);
    FieldsBuilt();
}

vx::PayReportRequest TPayRollReportForm::Request() const
{
    vx::PayReportRequest r;
    r.FrDate = FrDate();
    r.ToDate = ToDate();
    r.Persons = Persons();
    // checkedId is -1 while no button is checked; max lifts that to 0, which is Sums, so the cast
    // gets no negative value.
    r.Type = vx::PayReportType(std::max(0, rgType->checkedId()));
    r.SortMode = PaySortMode();
    r.Columns = vx::PaySheetColumns::loaded();
    QByteArray managers;
    GetGnrl("DEFAULT MANAGER", 274, managers);
    r.FinanceManager = vx::managerName(managers, vx::gnrl::ChiefAccountantAt);
    return r;
}

void TPayRollReportForm::F10Click()
{
    if (inProgress || Picking() || !CheckLicence(pwREPORT))
        return;
    // Read once before the run, so a field changed during the build cannot alter the report
    // halfway.
    const vx::PayReportRequest request = Request();
    // The title states the months alone.
    vx::ReportChoices choices;
    AddPersonChoices(choices);
    choices.option(rgType);
    const vx::PayReportFiles files{*Btr(dbPERS), *Btr(dbWEXT), *Btr(dbWDED), *Btr(dbWPHD), *Btr(dbWPLN)};
    // The build function borrows request, files and choices by reference from this call, so it
    // must not be kept for use after F10Click returns.
    vx::runDialogReport(*this,
                        {.ReportNo = vx::kPayRollReport,
                         .Caption = kCaption,
                         .Options = GroupBox1,
                         .Buttons = {Button(bbiPRINT)}},
                        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                            aGrids.Choices = choices.text();
                            return vx::buildPayRollReport(files, request, aGrids, aHooks);
                        });
}
