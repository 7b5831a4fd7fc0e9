// TDrCrActivityReportForm: the dialog of the debt activity report (debts/DrCrActv.h).
#include "debts/DrCrActv.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// The constant exists for its initialiser, which registers the dialog under its class name during
// static initialisation.
const bool drCrActivityReportFormRegistered =
    registerDialogClass<TDrCrActivityReportForm>(QStringLiteral("TDrCrActivityReportForm"), {.ShowAtOnce = true});

}  // namespace

TDrCrActivityReportForm::TDrCrActivityReportForm(QWidget* aOwner)
    : TDebtReportForm(aOwner, QStringLiteral("TDrCrActivityReportForm"), QStringLiteral("Skolų aktyvumas"), 122)
{
    const vx::DebtCardRanges ranges = vx::debtCardRanges(*Btr(dbDCHD));
    // Kept beyond the constructor because AddChoices passes the offered code ends along with the
    // current ones.
    offered_ = ranges;
    auto* form = new QFormLayout;
    Fields->addLayout(form);
    // The two labels only hold the places in the row; the date controls are built on them further
    // down.
    auto* frImage = new QLabel(GroupBox1);
    frImage->setObjectName(QStringLiteral("frImage"));
    auto* toImage = new QLabel(GroupBox1);
    toImage->setObjectName(QStringLiteral("toImage"));
    form->addRow(QStringLiteral("Nuo datos"), vx::pairRow(GroupBox1, frImage, toImage, QStringLiteral("Iki")));
    elFrCode = rangeEdit(QStringLiteral("elFrCode"), QStringLiteral("Nuo kodo"), false);
    elToCode = rangeEdit(QStringLiteral("elToCode"), QStringLiteral("Iki"), false);
    elFrAcct = rangeEdit(QStringLiteral("elFrAcct"), QStringLiteral("Nuo sąskaitos"), true);
    elToAcct = rangeEdit(QStringLiteral("elToAcct"), QStringLiteral("Iki"), true);
    form->addRow(QStringLiteral("Nuo kodo"), vx::pairRow(GroupBox1, elFrCode, elToCode, QStringLiteral("Iki")));
    form->addRow(QStringLiteral("Nuo sąskaitos"), vx::pairRow(GroupBox1, elFrAcct, elToAcct, QStringLiteral("Iki")));
    // The order of the choices matters in both groups: Request reads id 1 as grouping by attribute
    // here, and as leaving returned debts out in rgPaid.
    rgSort = vx::addRadioGroup(GroupBox1, form, QStringLiteral("rgSort"), QStringLiteral("Pagal"),
                               {QStringLiteral("Kodą"), QStringLiteral("Kliento požymį")});
    rgPaid = vx::addRadioGroup(GroupBox1, form, QStringLiteral("rgPaid"), QStringLiteral("Grąžintas skolas"),
                               {QStringLiteral("Taip"), QStringLiteral("Ne")});
    auto* print = new QGroupBox(QStringLiteral("Spausdinti"), GroupBox1);
    auto* boxes = new QHBoxLayout(print);
    cbCode = new QCheckBox(QStringLiteral("Kodą"), print);
    cbName = new QCheckBox(QStringLiteral("Pavadinimą"), print);
    cbCode->setChecked(true);
    boxes->addWidget(cbCode);
    boxes->addWidget(cbName);
    form->addRow(print);
    resize(560, 330);

    dtFrDate = new TDemoDate(frImage);
    dtToDate = new TDemoDate(toImage);
    // The start of the period is both the lower limit of the two dates and the initial from-date;
    // the limit is set only if that date is valid.
    const QDate earliest = IntDate2DateTime(PeriodDates.BegDate);
    for (TDemoDate* d : {dtFrDate, dtToDate})
        if (earliest.isValid())
            d->setMinDate(earliest);
    dtFrDate->setDate(earliest);
    dtToDate->setDate(IntDate2DateTime(TodayDate));
    // Connected after the initial dates are set, so setting them does not call the handler; the
    // constructor calls dtDateChange itself once the controls are built.
    for (TDemoDate* d : {dtFrDate, dtToDate})
        d->setOnChange([this](QObject*) { dtDateChange(); });
    elFrCode->setText(ranges.FrCode);
    elToCode->setText(ranges.ToCode);
    elFrAcct->setText(ranges.FrAcct);
    elToAcct->setText(ranges.ToAcct);
    // Read back from the edits instead of taken from ranges, so that if an edit alters the text it
    // is given, this alone does not count as a narrowed account range.
    flAcctFrom_ = elFrAcct->text();
    flAcctTo_ = elToAcct->text();
    ControlsBuilt();
    dtDateChange();
    PostAfterCreate();
}

void TDrCrActivityReportForm::dtDateChange()
{
    // Equal dates are accepted and give a report of a single day. Only a to-date before the
    // from-date colours both fields and disables the report button, and correcting either date
    // undoes both.
    const bool reversed = dtToDate->Date() < dtFrDate->Date();
    const QColor c = reversed ? kDateErrorColor : palette().color(QPalette::Base);
    dtFrDate->setColor(c);
    dtToDate->setColor(c);
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(!reversed);
}

vx::DebtActivityRequest TDrCrActivityReportForm::Request() const
{
    vx::DebtActivityRequest r;
    r.FrDate = DateTime2IntDate(dtFrDate->Date());
    r.ToDate = DateTime2IntDate(dtToDate->Date());
    r.FrCode = elFrCode->text();
    r.ToCode = elToCode->text();
    r.FrAcct = elFrAcct->text();
    r.ToAcct = elToAcct->text();
    // The comparison is by exact text, and one changed end is enough to apply both. Typing the
    // opening text back switches the filter off, and the build then takes a customer's cards on
    // every account.
    r.AccountFilter = elFrAcct->text() != flAcctFrom_ || elToAcct->text() != flAcctTo_;
    r.ByAttribute = rgSort->checkedId() == 1;
    // Anything but the second choice, even no choice at all, keeps the returned debts in, which
    // matches the default of the request.
    r.Returned = rgPaid->checkedId() != 1;
    r.Code = cbCode->isChecked();
    r.Name = cbName->isChecked();
    return r;
}

void TDrCrActivityReportForm::F10Click()
{
    // The choices are copied out once before the run, so the whole build works from one fixed set.
    // The lambda holds this local by reference and must therefore be called before runReport
    // returns.
    const vx::DebtActivityRequest request = Request();
    runReport(vx::kDebtActivityReport, QStringLiteral("Skolininkų (kreditorių) aktyvumo ataskaita"), false,
              [this, &request](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                  return vx::buildDebtActivity(files(), request, aGrids, aHooks);
              });
}

void TDrCrActivityReportForm::AddChoices(vx::ReportChoices& aChoices) const
{
    // The title states a narrowed account range, not the period nor the codes.
    aChoices.word(IntDate2Str4(DateTime2IntDate(dtFrDate->Date())) + u'–' +
                  IntDate2Str4(DateTime2IntDate(dtToDate->Date())));
    // The code range goes in with the ends offered at opening, so a range left as it was can be
    // told from a narrowed one.
    aChoices.range(QStringLiteral("kodai"), elFrCode->text(), elToCode->text(), offered_.FrCode, offered_.ToCode);
    aChoices.option(rgSort);
    aChoices.option(rgPaid);
}
