// TDrCrAgingReportForm: the dialog of the debt ageing report (debts/DrCr_Age.h).
#include "debts/DrCr_Age.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/NumInput.h"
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

// The initialiser runs before main, so the dialog can be asked for by its class name without any
// other set-up call; the constant itself is not read in this unit.
const bool drCrAgingReportFormRegistered =
    registerDialogClass<TDrCrAgingReportForm>(QStringLiteral("TDrCrAgingReportForm"), {.ShowAtOnce = true});

}  // namespace

TDrCrAgingReportForm::TDrCrAgingReportForm(QWidget* aOwner)
    : TDebtReportForm(aOwner, QStringLiteral("TDrCrAgingReportForm"), QStringLiteral("Skolų senumas"), 122)
{
    const vx::DebtCardRanges ranges = vx::debtCardRanges(*Btr(dbDCHD));
    // The ranges are used twice: offered_ stays as the baseline that Request and AddChoices
    // compare with, while the same texts fill the four edits further down and may be changed by
    // the user.
    offered_ = ranges;
    auto* form = new QFormLayout;
    Fields->addLayout(form);
    auto* dateImage = new QLabel(GroupBox1);
    dateImage->setObjectName(QStringLiteral("dtImage"));
    form->addRow(QStringLiteral("Iki datos"), dateImage);
    elFrCode = rangeEdit(QStringLiteral("elFrCode"), QStringLiteral("Nuo kodo"), false);
    elToCode = rangeEdit(QStringLiteral("elToCode"), QStringLiteral("Iki"), false);
    elFrAcct = rangeEdit(QStringLiteral("elFrAcct"), QStringLiteral("Nuo sąskaitos"), true);
    elToAcct = rangeEdit(QStringLiteral("elToAcct"), QStringLiteral("Iki"), true);
    form->addRow(QStringLiteral("Nuo kodo"), vx::pairRow(GroupBox1, elFrCode, elToCode, QStringLiteral("Iki")));
    form->addRow(QStringLiteral("Nuo sąskaitos"), vx::pairRow(GroupBox1, elFrAcct, elToAcct, QStringLiteral("Iki")));
    auto* days = new QWidget(GroupBox1);
    auto* daysRow = new QHBoxLayout(days);
    daysRow->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < niAging.size(); ++i) {
        auto* n = new TNumInp(days);
        // Object names count from 1 and the array from 0, so niAging[0] is the control "niAging1".
        n->setObjectName(QStringLiteral("niAging%1").arg(i + 1));
        n->setDatatype(dtInteger);
        // Whole days from 0 to 32767: even the four widths together, at most 131068, fit an int.
        n->setMin(0);
        n->setMax(32767);
        n->setValue(7);
        niAging[i] = n;
        daysRow->addWidget(n);
    }
    form->addRow(QStringLiteral("Senėjimas"), days);
    rgTerm = vx::addRadioGroup(GroupBox1, form, QStringLiteral("rgTerm"), QStringLiteral("Terminas"),
                               {QStringLiteral("Ne"), QStringLiteral("Taip")});
    auto* debtor = new QGroupBox(QStringLiteral("Skolininko"), GroupBox1);
    auto* boxes = new QHBoxLayout(debtor);
    cbName = new QCheckBox(QStringLiteral("Vardas"), debtor);
    cbAddress = new QCheckBox(QStringLiteral("Adresas"), debtor);
    cbPhone = new QCheckBox(QStringLiteral("Telefonas"), debtor);
    for (QCheckBox* c : {cbName, cbAddress, cbPhone}) {
        c->setChecked(true);
        boxes->addWidget(c);
    }
    form->addRow(debtor);
    resize(560, 330);

    dtToDate = new TDemoDate(dateImage);
    // Without a valid start of the period the date gets no lower bound here.
    const QDate earliest = IntDate2DateTime(PeriodDates.BegDate);
    if (earliest.isValid())
        dtToDate->setMinDate(earliest);
    dtToDate->setDate(IntDate2DateTime(TodayDate));
    // The handler is attached after the first date is set, so that value cannot call dtDateChange
    // on a half-built dialog; the constructor makes the call itself near its end.
    dtToDate->setOnChange([this](QObject*) { dtDateChange(); });
    elFrCode->setText(ranges.FrCode);
    elToCode->setText(ranges.ToCode);
    elFrAcct->setText(ranges.FrAcct);
    elToAcct->setText(ranges.ToAcct);
    // The baseline is read back from the controls rather than repeated as 7, so it follows the
    // values set above if those are changed.
    for (std::size_t i = 0; i < niAging.size(); ++i)
        offeredDays_[i] = int(niAging[i]->Value());
    ControlsBuilt();
    dtDateChange();
    PostAfterCreate();
}

void TDrCrAgingReportForm::dtDateChange()
{
    dtToDate->setColor(palette().color(QPalette::Base));
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(true);
}

vx::DebtAgingRequest TDrCrAgingReportForm::Request() const
{
    vx::DebtAgingRequest r;
    r.FrCode = elFrCode->text();
    r.ToCode = elToCode->text();
    r.FrAcct = elFrAcct->text();
    r.ToAcct = elToAcct->text();
    r.ToDate = DateTime2IntDate(dtToDate->Date());
    for (std::size_t i = 0; i < niAging.size(); ++i)
        r.Days[i] = int(niAging[i]->Value());
    // With no button checked the group answers -1, which counts as "Ne".
    r.Term = rgTerm->checkedId() == 1;
    r.Name = cbName->isChecked();
    r.Address = cbAddress->isChecked();
    r.Phone = cbPhone->isChecked();
    // One changed end is enough. Had the dialog opened with 100 to 200, then 100 to 150 sets the
    // flag and typing 200 again takes it away.
    r.AccountLine = elFrAcct->text() != offered_.FrAcct || elToAcct->text() != offered_.ToAcct;
    return r;
}

void TDrCrAgingReportForm::F10Click()
{
    if (!vx::toDateGiven(*this, dtToDate))
        return;
    // The choices are read once, before the run. The builder holds them by reference, so runReport
    // has to be done with it before this method returns.
    const vx::DebtAgingRequest request = Request();
    runReport(vx::kDebtAgingReport, QStringLiteral("Skolų senumo ataskaita"), true,
              [this, &request](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                  return vx::buildDebtAging(files(), request, aGrids, aHooks);
              });
}

void TDrCrAgingReportForm::AddChoices(vx::ReportChoices& aChoices) const
{
    // The title states a narrowed account range, not the date nor the codes.
    aChoices.word(IntDate2Str4(DateTime2IntDate(dtToDate->Date())));
    aChoices.range(QStringLiteral("kodai"), elFrCode->text(), elToCode->text(), offered_.FrCode, offered_.ToCode);
    QStringList days;
    bool changed = false;
    // All four widths are collected although one change is enough to state them: 7, 7, 14, 7 gives
    // "senėjimas 7 7 14 7", and untouched widths add no word.
    for (std::size_t i = 0; i < niAging.size(); ++i) {
        days << QString::number(int(niAging[i]->Value()));
        changed = changed || int(niAging[i]->Value()) != offeredDays_[i];
    }
    if (changed)
        aChoices.word(QStringLiteral("senėjimas ") + days.join(u' '));
    aChoices.option(rgTerm);
}
