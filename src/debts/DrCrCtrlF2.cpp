/*
 * Asks for the options of a debt print-out and hands them back through the caller's variables. The
 * constructor builds the controls, CreateForm sets them from the caller's values, and F10Click
 * alone writes the choices back, so leaving the dialog any other way changes nothing. The
 * variables are held by reference and must outlive the form; those for the term and unpaid choices
 * are only written, as both groups start at "Ne".
 */
#include "debts/DrCrCtrlF2.h"

#include "data/DUtils.h"
#include "ledger/LedgerReportForm.h"
#include "shell/MessageHook.h"
#include "shell/mmDropDownPanel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFormLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TDrCrCtrlF2Form::TDrCrCtrlF2Form(QWidget* aOwner, int32_t& frDate, int32_t& toDate, int& aForm, int& aTerm,
                                 int& aPaid)
    : TLookupForm(aOwner, QStringLiteral("TDrCrCtrlF2Form"), {bbiCOPY}), frDate_(frDate), toDate_(toDate),
      iForm_(aForm), iTerm_(aTerm), iPaid_(aPaid)
{
    setWindowTitle(QStringLiteral("Spausdinti skolas"));
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* fields = new QFormLayout(box);
    rgType = vx::addRadioGroup(box, fields, QStringLiteral("rgType"), QStringLiteral("Rūšis"),
                               {QStringLiteral("Paprasta"), QStringLiteral("Suderinimas"), QStringLiteral("Forma")});
    rgTerm = vx::addRadioGroup(box, fields, QStringLiteral("rgTerm"), QStringLiteral("Terminas"),
                               {QStringLiteral("Ne"), QStringLiteral("Taip")});
    rgNotPaid = vx::addRadioGroup(box, fields, QStringLiteral("rgNotPaid"), QStringLiteral("Tik neapmokėtus"),
                                  {QStringLiteral("Ne"), QStringLiteral("Taip")});
    // The labels show no text; each gives a date editor its parent and a row in the layout.
    auto* frImage = new QLabel(box);
    auto* toImage = new QLabel(box);
    frImage->setMinimumSize(110, 21);
    toImage->setMinimumSize(110, 21);
    fields->addRow(QStringLiteral("Nuo datos"), frImage);
    fields->addRow(QStringLiteral("Iki"), toImage);
    dtFrDate = new TDemoDate(frImage);
    dtToDate = new TDemoDate(toImage);
    connect(rgType, &QButtonGroup::idClicked, this, [this] { CtrlF2rgTypeClick(); });
    if (QToolButton* execute = Button(bbiCOPY)) {
        execute->setToolTip(QStringLiteral("Vykdyti"));
        execute->setEnabled(true);
        // Drops the button's existing connections to this form, so that a click runs F10Click
        // alone.
        execute->disconnect(this);
        connect(execute, &QToolButton::clicked, this, [this] { F10Click(); });
    }
    resize(320, 300);
    ControlsBuilt();
    PostAfterCreate();
}

void TDrCrCtrlF2Form::CreateForm()
{
    TLookupForm::CreateForm();
    // A value outside 0 to 2 has no button and falls back to the first one.
    rgType->button(iForm_ >= 0 && iForm_ <= 2 ? iForm_ : 0)->setChecked(true);
    rgTerm->button(0)->setChecked(true);
    rgNotPaid->button(0)->setChecked(true);
    dtFrDate->setDate(IntDate2DateTime(frDate_));
    dtToDate->setDate(IntDate2DateTime(toDate_));
    // Checking a button in code does not emit idClicked, so the rule for the term is applied here
    // by hand.
    CtrlF2rgTypeClick();
    if (iForm_ > 0)
        rgType->button(0)->setEnabled(false);
    if (QToolButton* execute = Button(bbiCOPY))
        execute->setEnabled(true);
}

void TDrCrCtrlF2Form::CtrlF2rgTypeClick()
{
    const bool plain = rgType->checkedId() == 0;
    rgTerm->button(1)->setEnabled(!plain);
    // Disabling a button leaves it checked; without this step a plain print could still return the
    // term as 1.
    if (plain)
        rgTerm->button(0)->setChecked(true);
}

void TDrCrCtrlF2Form::F10Click()
{
    frDate_ = DateTime2IntDate(dtFrDate->Date());
    toDate_ = DateTime2IntDate(dtToDate->Date());
    iForm_ = rgType->checkedId();
    iTerm_ = rgTerm->checkedId();
    iPaid_ = rgNotPaid->checkedId();
    done(vx::mrOk);
}
