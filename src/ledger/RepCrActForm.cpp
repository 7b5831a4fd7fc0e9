// TGlCrossActivityForm: the dialog of the account correspondence report (ledger/RepCrAct.h).
#include "ledger/RepCrAct.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Vexa_DB.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// The constant exists for its initializer, which registers the class during static initialization
// under the same name the constructor hands to the base.
const bool glCrossActivityFormRegistered =
    registerDialogClass<TGlCrossActivityForm>(QStringLiteral("TGlCrossActivityForm"), {.ShowAtOnce = true});

}  // namespace

// The order matters: the tables are opened before the defaults are read from them, the edits exist
// before rangeControls() collects them, and the defaults are shown after ControlsBuilt().
TGlCrossActivityForm::TGlCrossActivityForm(QWidget* aOwner)
    : TBalanceReportForm(aOwner, QStringLiteral("TGlCrossActivityForm"), QStringLiteral("Sąskaitų tarpusavio aktyvumas"),
                         500)
{
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD, dbTRAN});
    const vx::CrossActivityRequest d =
        vx::crossActivityDefaults({Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)}, PeriodDates, TodayDate);
    // F10Click compares against these: it passes the accounts now in the edits together with the
    // two offered here.
    offeredAccounts_ = {d.FrAcct, d.ToAcct};

    elFrAcct = vx::codeEdit(GroupBox1, "elFrAcct", QStringLiteral("Nuo sąskaitos"));
    elToAcct = vx::codeEdit(GroupBox1, "elToAcct", QStringLiteral("Iki sąskaitos"));
    elFrPty = vx::codeEdit(GroupBox1, "elFrPty", QStringLiteral("Nuo požymio"));
    elToPty = vx::codeEdit(GroupBox1, "elToPty", QStringLiteral("Iki požymio"));
    elExcl = vx::codeEdit(GroupBox1, "elExcl", QStringLiteral("Neįtraukti korespondencijų"));
    // The two labels hold the grid cells of the dates; the date editors are built on them further
    // down, once the labels are placed.
    auto* frImage = new QLabel(GroupBox1);
    frImage->setObjectName(QStringLiteral("frImage"));
    auto* toImage = new QLabel(GroupBox1);
    toImage->setObjectName(QStringLiteral("toImage"));
    const std::array<std::pair<QString, QWidget*>, 8> rows{{
        {QStringLiteral("Nuo sąskaitos"), elFrAcct}, {QStringLiteral("Iki"), elToAcct},
        {QStringLiteral("Nuo žurnalo"), elFrJournal}, {QStringLiteral("Iki"), elToJournal},
        {QStringLiteral("Nuo datos"), frImage}, {QStringLiteral("Iki"), toImage},
        {QStringLiteral("Nuo požymio"), elFrPty}, {QStringLiteral("Iki"), elToPty},
    }};
    const char* const labelNames[] = {"lFrAcct", "lToAcct", "lFrJournal", "lToJournal",
                                      "lFrDate", "lToDate", "lFrPty",     "lToPty"};
    // Two pairs to a grid row: i / 2 is the row, and the label column is 0 or 2 with its field to
    // the right. For i = 5 that is row 2, label in column 2 and toImage in column 3.
    for (int i = 0; i < 8; ++i) {
        AddLabel(labelNames[i], rows[std::size_t(i)].first, i / 2, (i % 2) * 2);
        Grid->addWidget(rows[std::size_t(i)].second, i / 2, (i % 2) * 2 + 1);
    }
    Grid->addWidget(vx::optionGroup(GroupBox1, "rgGAcct", QStringLiteral("Įtraukti sąskaitas"),
                                    {QStringLiteral("Detalines"), QStringLiteral("Visas"), QStringLiteral("Sumines")},
                                    rgGAcct),
                    4, 0, 1, 2);
    Grid->addWidget(vx::optionGroup(GroupBox1, "rgBegBal", QStringLiteral("Pradinis likutis"),
                                    {QStringLiteral("Taip"), QStringLiteral("Ne")}, rgBegBal),
                    4, 2, 1, 1);
    Grid->addWidget(vx::optionGroup(GroupBox1, "rgByPage", QStringLiteral("Vieną sąskaitą į psl."),
                                    {QStringLiteral("Ne"), QStringLiteral("Taip")}, rgByPage),
                    4, 3, 1, 1);
    AddLabel("lExcl", QStringLiteral("Neįtraukti korespondencijų"), 5, 0);
    Grid->addWidget(elExcl, 5, 1);
    dtFrDate = new TDemoDate(frImage);
    dtToDate = new TDemoDate(toImage);
    resize(600, 400);

    for (TDemoDate* c : {dtFrDate, dtToDate})
        c->setOnChange([this](QObject*) { dtDateChange(); });
    for (TLookupEdit* e : {elFrAcct, elToAcct})
        vx::onSearch(e, [this, e] { sbAcctClick(e); });
    for (TLookupEdit* e : {elFrPty, elToPty})
        vx::onSearch(e, [this, e] { sbPtyClick(e); });
    vx::onSearch(elExcl, [this] { sbTransClick(); });
    ControlsBuilt();

    rangeControls().show(d);
    ftPtyRtr = {d.FirstPty, d.LastPty};
    // Called by hand so that the proposed dates pass the same check as dates the user enters.
    dtDateChange();
    PostAfterCreate();
}

// The list is positional, so its order must match the fields of LedgerRangeControls; two swapped
// edits would still compile. It is built anew at each call and holds just pointers, so it must not
// be used before the constructor has made the edits.
vx::LedgerRangeControls TGlCrossActivityForm::rangeControls() const
{
    return {elFrAcct, elToAcct, elFrJournal, elToJournal, elFrPty, elToPty, dtFrDate, dtToDate};
}

vx::CrossActivityRequest TGlCrossActivityForm::Request() const
{
    vx::CrossActivityRequest r;
    rangeControls().read(r);
    // The property bounds offered at creation travel with the request beside the properties read
    // from the edits.
    r.FirstPty = ftPtyRtr[0];
    r.LastPty = ftPtyRtr[1];
    // checkedId() is -1 when no button is checked. The request then falls back to value 0 for the
    // accounts, to counting the opening balance and to no page breaks. Id 1 means "Ne" for the
    // opening balance but "Taip" for the pages, as the two groups list their answers in opposite
    // order.
    r.Include = vx::repbal::IncludeRows(std::max(0, rgGAcct->checkedId()));
    r.Opening = rgBegBal->checkedId() != 1;
    r.ByPage = rgByPage->checkedId() == 1;
    r.Excl = elExcl->text().trimmed();
    return r;
}

void TGlCrossActivityForm::dtDateChange() { CheckDates(dtFrDate, dtToDate); }

// Reads the dialog once, so that the title choices, the scope and the build work from the same
// request. Without the account table it returns quietly.
void TGlCrossActivityForm::F10Click()
{
    if (!Btr(dbACCT))
        return;
    const vx::CrossActivityRequest request = Request();
    // The title states the period, narrowed journals and properties, not the accounts.
    vx::ReportChoices choices;
    choices.range(QStringLiteral("sąskaitos"), elFrAcct->text(), elToAcct->text(), offeredAccounts_[0],
                  offeredAccounts_[1]);
    for (const QButtonGroup* g : {rgGAcct, rgBegBal, rgByPage})
        choices.option(g);
    if (!request.Excl.isEmpty())
        choices.word(QStringLiteral("be ") + request.Excl);
    // The builder captures the locals of this method by reference, so it may be called only before
    // F10Click returns.
    RunReport(vx::kCrossActivityReport, QStringLiteral("Didžiosios knygos sąskaitų tarpusavio aktyvumas"),
              [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                  aGrids.Choices = choices.text();
                  vx::CrossActivityFiles files;
                  // The cast lets the braces fill the four tables of the base part; StdTrans
                  // belongs to the derived struct and is set separately.
                  static_cast<vx::LedgerReportFiles&>(files) = {Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)};
                  files.StdTrans = Btr(dbTRAN);
                  const vx::CrossActivityScope scope = vx::crossActivityScope(files, PeriodDates, request);
                  // The scope may have moved the dates and replaced the journals, so the controls
                  // are given the values the build uses, not those of the request.
                  rangeControls().keepUsed(scope.From, scope.To, scope.FrJournal, scope.ToJournal);
                  return vx::buildCrossActivity(files, PeriodDates, request, scope, aGrids, aHooks);
              });
}

// This only asks; the chosen account comes back as an event, which event() offers to the two
// account edits.
void TGlCrossActivityForm::sbAcctClick(TLookupEdit* aEdit) { vx::askChartForEdit(this, aEdit); }

bool TGlCrossActivityForm::event(QEvent* e)
{
    // The chart's pick first: the base may delete the form (a deferred delete).
    if (vx::takeChartPick(e, Btr(dbACCT), Active, {elFrAcct, elToAcct}, vx::isDetailAccount))
        return true;
    return TPookupForm::event(e);
}

// While one of these lists is up, the journal, property and transaction buttons do nothing, so a
// second list is not opened over the first and Active is not moved to another edit.
bool TGlCrossActivityForm::listShown() const { return LookupFromJournal || LookupProperty || LookupStdTrans; }

void TGlCrossActivityForm::sbJournalClick(TLookupEdit* aEdit)
{
    if (!listShown())
        TBalanceReportForm::sbJournalClick(aEdit);
}

void TGlCrossActivityForm::sbPtyClick(TLookupEdit* aEdit)
{
    if (listShown())
        return;
    Active = aEdit;
    vx::pickLedgerCode(propertyLookup_, *this, vx::LookupOf::Properties, aEdit, GroupBox1, 500);
}

void TGlCrossActivityForm::sbTransClick()
{
    if (listShown())
        return;
    Active = elExcl;
    vx::pickLedgerCode(transLookup_, *this, vx::LookupOf::StdTrans, elExcl, GroupBox1, 500);
}

// Does not ask which list is up: the journal list is cancelled and both pickers are ended in every
// case.
void TGlCrossActivityForm::LookupEndClick()
{
    LookupFromJournalCancelClick();
    propertyLookup_.End();
    transLookup_.End();
}
