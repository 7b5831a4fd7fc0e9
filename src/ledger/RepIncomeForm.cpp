// TIncomeForm: the view of the income statement (ledger/RepIncome.h).
#include "ledger/RepIncome.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/MyDlgs.h"
#include "shell/NumInput.h"
#include "shell/ReportChoices.h"
#include "shell/mmDropDownPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Registration happens as this constant is initialised at start-up; nothing here reads its value.
const bool incomeFormRegistered = registerDialogClass<TIncomeForm>(QStringLiteral("TIncomeForm"), {.ShowAtOnce = true});

}  // namespace

TIncomeForm::TIncomeForm(QWidget* aOwner)
    : TBalanceReportForm(aOwner, QStringLiteral("TIncomeForm"), QStringLiteral("Pelno (nuostolių) ataskaita"), 432)
{
    AddLabel("lFrDate", QStringLiteral("Nuo"), 0, 0);
    QLabel* frImage = AddLabel("frImage", QString(), 0, 1);
    AddLabel("lToDate", QStringLiteral("iki datos"), 0, 2);
    QLabel* toImage = AddLabel("toImage", QString(), 0, 3);
    eToLevel = AddJournalsAndLevel(1, "l2ToJournal");
    AddStatementOptions(3, rgGeneral, rgInactive);
    // Request takes id 1 as the by-journals form and CreateForm checks id 0, so the order of the
    // two captions carries meaning.
    Grid->addWidget(vx::optionGroup(GroupBox1, "rgForm", QStringLiteral("Forma"),
                                    {QStringLiteral("Standartinė"), QStringLiteral("Pagal žurnalus")}, rgForm),
                    3, 3, 1, 1);
    auto* groupBox2 = new QGroupBox(GroupBox1);
    groupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* box2 = new QVBoxLayout(groupBox2);
    cbYear = new QCheckBox(QStringLiteral("Tik nuo metų pradžios"), groupBox2);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    box2->addWidget(cbYear);
    Grid->addWidget(groupBox2, 4, 0, 1, 4);
    resize(620, 340);
    // The date controls are built on the two image labels, so they come after AddLabel has made
    // them.
    dtFrDate = new TDemoDate(frImage);
    dtToDate = new TDemoDate(toImage);
    for (TDemoDate* d : {dtFrDate, dtToDate})
        d->setOnChange([this](QObject*) { dtDateChange(); });
    ControlsBuilt();
    PostAfterCreate();
}

void TIncomeForm::CreateForm()
{
    TPookupForm::CreateForm();
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD});
    int32_t from = 0, to = 0;
    vx::incomeDefaultDates(PeriodDates, TodayDate, from, to);
    dtFrDate->setDate(IntDate2DateTime(from));
    dtDateChange();
    dtToDate->setDate(IntDate2DateTime(to));
    dtDateChange();
    ShowWholeJournalRange();
    eToLevel->setText(QStringLiteral("9"));
    for (QButtonGroup* g : {rgGeneral, rgInactive, rgForm})
        g->button(0)->setChecked(true);
    cbYear->setChecked(false);
    Active = nullptr;
}

void TIncomeForm::dtDateChange() { CheckDates(dtFrDate, dtToDate); }

// Takes the controls as they stand, without checking them; the level text is turned into a level,
// with '9' given as the default, when the report is built.
vx::IncomeRequest TIncomeForm::Request() const
{
    vx::IncomeRequest r;
    r.From = DateTime2IntDate(dtFrDate->Date());
    r.To = DateTime2IntDate(dtToDate->Date());
    r.FrJournal = elFrJournal->text();
    r.ToJournal = elToJournal->text();
    r.ToLevel = eToLevel->text();
    r.Summaries = rgGeneral->checkedId() == 1;
    r.Inactive = rgInactive->checkedId() == 1;
    r.ByJournals = rgForm->checkedId() == 1;
    r.YearStart = cbYear->isChecked();
    return r;
}

void TIncomeForm::F10Click()
{
    // A second click during a run, or one without an open account file, does nothing.
    if (inProgress || !Btr(dbACCT))
        return;
    // Read once before the run and captured by the build, because the run later writes dates and
    // journals back into the same controls.
    const vx::IncomeRequest request = Request();
    // The title states the journals and the period.
    vx::ReportChoices choices;
    AddStatementChoices(choices, eToLevel, rgGeneral, rgInactive);
    choices.option(rgForm);
    // Named in the choices text when ticked; the unticked state adds no word.
    if (cbYear->isChecked())
        choices.word(cbYear->text());
    try {
        RunReport(vx::kIncomeStatementReport, QStringLiteral("Pelnas"),
                  [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                      const vx::IncomeStatement r = vx::buildIncomeStatement(
                          {Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)}, PeriodDates, request, aGrids, aHooks);
                      // The build may have moved the dates to fit and dropped the journal filter.
                      // What it really used goes back to the controls, so dialog and printed title
                      // agree, and ftDate keeps the integer dates. A build that throws leaves the
                      // controls as they were.
                      ftDate = {r.From, r.To};
                      dtFrDate->setDate(IntDate2DateTime(r.From));
                      dtToDate->setDate(IntDate2DateTime(r.To));
                      elFrJournal->setText(r.FrJournal);
                      elToJournal->setText(r.ToJournal);
                      return r.Taken;
                  },
                  choices.text());
    } catch (const EVexadorException& e) {
        // Build errors that come out of RunReport, such as 1052 for a missing account or 1020 for
        // no journals, end in a message here.
        ShowError(e.message());
    }
}
