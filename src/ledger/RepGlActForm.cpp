// TGlActivityForm: the dialog of the account activity report (ledger/RepGlAct.h).
#include "ledger/RepGlAct.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Vexa_DB.h"
#include "ledger/Accounts.h"
#include "ledger/GlLinkedFiles.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Lookup.h"
#include "shell/Messages.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The constant exists for its initialiser, which registers the class under its name during static
// initialisation.
const bool glActivityFormRegistered =
    registerDialogClass<TGlActivityForm>(QStringLiteral("TGlActivityForm"), {.ShowAtOnce = true});

// Reads a Ne/Taip group, where id 1 is "Taip". With no button checked, checkedId() is -1, which
// also counts as no.
bool yes(const QButtonGroup* aGroup) { return aGroup->checkedId() == 1; }

}  // namespace

// The steps depend on each other: the files are opened before the defaults are read from them, and
// the controls exist before any handler is attached. The account handlers are connected after the
// defaults are shown, so filling the edits does not run the copy rule of eFrAcctChange.
TGlActivityForm::TGlActivityForm(QWidget* aOwner)
    : TPookupForm(aOwner, QStringLiteral("TGlActivityForm"), {bbiPREV, bbiSAVE, bbiPRINT, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Sąskaitų aktyvumas"));
    // The linked files join the four ledger files here because F10Click hands the build a function
    // that fetches any of them through Btr.
    db_set_type used{dbACCT, dbGLJL, dbGLTH, dbGLTD};
    for (const vx::GlLinkFile& f : vx::kGlLinkFiles)
        used.include(f.Db);
    OpenBtrs(used);
    const vx::GlActivityRequest d =
        vx::glActivityDefaults({Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)}, PeriodDates, TodayDate);
    // Kept so that F10Click can pass the accounts offered at the start next to those standing in
    // the edits when it prints.
    offeredAccounts_ = {d.FrAcct, d.ToAcct};

    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    layout->addWidget(GroupBox1, 1);
    auto* fields = new QFormLayout(GroupBox1);
    elFrAcct = vx::codeEdit(GroupBox1, "elFrAcct", QStringLiteral("Nuo sąskaitos"));
    elToAcct = vx::codeEdit(GroupBox1, "elToAcct", QStringLiteral("Iki sąskaitos"));
    elFrJournal = vx::codeEdit(GroupBox1, "elFrJournal", QStringLiteral("Nuo žurnalo"));
    elToJournal = vx::codeEdit(GroupBox1, "elToJournal", QStringLiteral("Iki žurnalo"));
    elFrPty = vx::codeEdit(GroupBox1, "elFrPty", QStringLiteral("Nuo požymio"));
    elToPty = vx::codeEdit(GroupBox1, "elToPty", QStringLiteral("Iki požymio"));
    auto* frImage = new QLabel(GroupBox1);
    frImage->setObjectName(QStringLiteral("frImage"));
    auto* toImage = new QLabel(GroupBox1);
    toImage->setObjectName(QStringLiteral("toImage"));
    const QString to = QStringLiteral("Iki");
    fields->addRow(QStringLiteral("Nuo sąskaitos"), vx::pairRow(GroupBox1, elFrAcct, elToAcct, to));
    fields->addRow(QStringLiteral("Nuo žurnalo"), vx::pairRow(GroupBox1, elFrJournal, elToJournal, to));
    fields->addRow(QStringLiteral("Nuo datos"), vx::pairRow(GroupBox1, frImage, toImage, to));
    fields->addRow(QStringLiteral("Nuo požymio"), vx::pairRow(GroupBox1, elFrPty, elToPty, to));
    const QStringList noYes{QStringLiteral("Ne"), QStringLiteral("Taip")};
    rgSortBy = vx::addRadioGroup(GroupBox1, fields, QStringLiteral("rgSortBy"), QStringLiteral("Sutvarkyti pagal"),
                                 {QStringLiteral("Datą"), QStringLiteral("Žurnalus")});
    rgByDay = vx::addRadioGroup(GroupBox1, fields, QStringLiteral("rgByDay"), QStringLiteral("Likučius kas dieną"), noYes);
    rgCheckLink =
        vx::addRadioGroup(GroupBox1, fields, QStringLiteral("rgCheckLink"), QStringLiteral("Patikrinti ryšį"), noYes);
    rgByPage =
        vx::addRadioGroup(GroupBox1, fields, QStringLiteral("rgByPage"), QStringLiteral("Vieną sąskaitą į psl."), noYes);
    rgNull = vx::addRadioGroup(GroupBox1, fields, QStringLiteral("rgNull"), QStringLiteral("Apyv. kai = 0+Db!Cr"), noYes);
    rgSort = vx::addRadioGroup(GroupBox1, fields, QStringLiteral("rgSort"), QStringLiteral("Rūšiuoti"), noYes);
    // addRadioGroup must keep the button group as a child of its box: the cast gives null for any
    // other parent, and sortRule and Request use the box without a test.
    rgSortBox = qobject_cast<QGroupBox*>(rgSort->parent());
    // The dates are built on the two labels already placed in the form row. Both must exist before
    // a change handler runs, since dtDateChange checks them as a pair.
    dtFrDate = new TDemoDate(frImage);
    dtToDate = new TDemoDate(toImage);
    resize(560, 480);

    for (TDemoDate* c : {dtFrDate, dtToDate})
        c->setOnChange([this](QObject*) { dtDateChange(); });
    for (TLookupEdit* e : {elFrAcct, elToAcct})
        vx::onSearch(e, [this, e] { sbAcctClick(e); });
    for (TLookupEdit* e : {elFrJournal, elToJournal})
        vx::onSearch(e, [this, e] { sbJournalClick(e); });
    for (TLookupEdit* e : {elFrPty, elToPty})
        vx::onSearch(e, [this, e] { sbPtyClick(e); });
    vx::setReportButtons(*this, [this] { F10Click(); });
    ControlsBuilt();

    rangeControls().show(d);
    ftPtyRtr = {d.FirstPty, d.LastPty};
    connect(elFrAcct, &QLineEdit::textChanged, this, [this] { eFrAcctChange(); });
    connect(elToAcct, &QLineEdit::textChanged, this, [this] { eToAcctChange(); });
    // Called by hand for its sortRule, because the defaults were shown before the signals were
    // connected. It also marks the to-account as edited, so the flag is cleared next; otherwise
    // the first from-account typed would not be copied.
    eToAcctChange();
    toAcctChangedFlag = false;
    dtDateChange();
    PostAfterCreate();
}

// The controls are matched by position, and many share a type, so a swapped pair would still
// compile.
vx::LedgerRangeControls TGlActivityForm::rangeControls() const
{
    return {elFrAcct, elToAcct, elFrJournal, elToJournal, elFrPty, elToPty, dtFrDate, dtToDate};
}

// Takes a snapshot of the controls. FirstPty and LastPty come from the defaults saved by the
// constructor, not from the edits, so they stay the same when the user narrows the range.
vx::GlActivityRequest TGlActivityForm::Request() const
{
    vx::GlActivityRequest r;
    rangeControls().read(r);
    r.FirstPty = ftPtyRtr[0];
    r.LastPty = ftPtyRtr[1];
    // The radio id is the enumerator's value. An unchecked group gives -1, which max turns into 0,
    // the first order.
    r.SortBy = vx::ActivityOrder(std::max(0, rgSortBy->checkedId()));
    r.ByDay = yes(rgByDay);
    r.CheckLink = yes(rgCheckLink);
    r.ByPage = yes(rgByPage);
    r.Null = yes(rgNull);
    // isEnabled() is also false while an enclosing widget is disabled, so a request taken at such
    // a time would lose the sort.
    r.Sort = yes(rgSort) && rgSortBox->isEnabled();
    return r;
}

// Sorting is offered for a single account only. The raw texts are compared: 2411 to 2411 enables
// the box, while 2411 to 2412 disables it and puts the choice back to "Ne".
void TGlActivityForm::sortRule()
{
    const bool same = elFrAcct->text() == elToAcct->text();
    rgSortBox->setEnabled(same);
    if (!same)
        rgSort->button(0)->setChecked(true);
}

void TGlActivityForm::eFrAcctChange()
{
    if (!toAcctChangedFlag) {
        // Without the blocker the copy would fire eToAcctChange and set the flag after one
        // keystroke. Typing 2, 24, 241 would then leave the to-account at 2 instead of following
        // to 241.
        const QSignalBlocker detached(elToAcct);
        elToAcct->setText(elFrAcct->text());
    }
    sortRule();
}

// Once the to-account has changed through its signal, the from-account no longer overwrites it.
void TGlActivityForm::eToAcctChange()
{
    toAcctChangedFlag = true;
    sortRule();
}

void TGlActivityForm::dtDateChange()
{
    const bool ok = vx::checkReportDates(dtFrDate, dtToDate);
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(ok);
}

void TGlActivityForm::F10Click()
{
    // inProgress is tested first, so a second press during a run returns without asking about the
    // licence.
    if (inProgress || !CheckLicence(pwREPORT))
        return;
    // Read once, so that the scope and the build work from the same request even if the controls
    // change meanwhile.
    vx::GlActivityRequest request = Request();
    // The title states the period, narrowed journals and properties, not the accounts.
    vx::ReportChoices choices;
    choices.range(QStringLiteral("sąskaitos"), elFrAcct->text(), elToAcct->text(), offeredAccounts_[0],
                  offeredAccounts_[1]);
    for (const QButtonGroup* g : {rgSortBy, rgByDay, rgCheckLink, rgByPage, rgNull, rgSort})
        choices.option(g);
    // The lambda holds the local request and choices by reference, so it must not be called after
    // F10Click returns.
    vx::runDialogReport(
        *this,
        {.ReportNo = vx::kAccountActivityReport,
         .Caption = QStringLiteral("Didžiosios knygos sąskaitų aktyvumas"),
         .Options = GroupBox1},
        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
            aGrids.Choices = choices.text();
            const vx::LedgerReportFiles files{Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)};
            const vx::GlActivityScope scope = vx::glActivityScope(files, PeriodDates, request);
            // The scope is worked out before the build, and its accounts and journals go to the
            // range controls first.
            rangeControls().keepUsed(scope.From, scope.To, scope.FrJournal, scope.ToJournal);
            vx::GlActivityFiles all;
            // Assigns just the base part of the larger structure; Linked is not covered by it and
            // is set separately.
            static_cast<vx::LedgerReportFiles&>(all) = files;
            all.Linked = [this](db_type aDb) { return Btr(aDb); };
            return vx::buildGlActivity(all, PeriodDates, request, scope, aGrids, aHooks).Printed;
        });
}

void TGlActivityForm::sbAcctClick(TLookupEdit* aEdit) { vx::askChartForEdit(this, aEdit); }

// A chart pick that is taken ends here and does not reach the base class.
bool TGlActivityForm::event(QEvent* e)
{
    // The chart's pick first: the base may delete the form (a deferred delete).
    if (vx::takeChartPick(e, Btr(dbACCT), Active, {elFrAcct, elToAcct}, vx::isDetailAccount))
        return true;
    return TPookupForm::event(e);
}

// One list at a time: while either pointer is set, a further request is dropped. Active changes
// only after that test, so the open list keeps the edit it was opened for.
void TGlActivityForm::startLookup(vx::RecordPicker& aLookup, vx::LookupOf aOf, TLookupEdit* aEdit)
{
    if (LookupFromJournal || LookupProperty)
        return;
    Active = aEdit;
    vx::pickLedgerCode(aLookup, *this, aOf, aEdit, GroupBox1, 500);
}

void TGlActivityForm::sbJournalClick(TLookupEdit* aEdit) { startLookup(journalLookup_, vx::LookupOf::Journals, aEdit); }

void TGlActivityForm::sbPtyClick(TLookupEdit* aEdit) { startLookup(propertyLookup_, vx::LookupOf::Properties, aEdit); }

void TGlActivityForm::LookupFromJournalDblClick() { journalLookup_.DblClick(); }

void TGlActivityForm::LookupPropertyDblClick() { propertyLookup_.DblClick(); }

// At most one list is open, so at least one of these calls reaches a picker without a list.
void TGlActivityForm::LookupEndClick()
{
    journalLookup_.End();
    propertyLookup_.End();
}
