/*
 * Forms the common part of the pay report dialogs: a date range and a person range, each field
 * paired with a label that names its value. The constructor opens the files, refuses to go on
 * without pay sheets or persons, and lays out the rows. FieldsBuilt() must be called afterwards,
 * since it connects the handlers and fills the fields with the widest range the files hold. From
 * then on a change of a field refreshes its label, and the accessors read the fields as they stand
 * at the call. Lookups, the default range and the person list share the same open person file.
 */
#include "payroll/PayReportDialog.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Pers_Dat.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Dat.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "ledger/LedgerRunForm.h"
#include "payroll/SheetDialog.h"
#include "shell/Comps.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/ReportChoices.h"
#include "shell/mmDropDownPanel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

constexpr int kPersonCodeLength = 11;

// Switching to the period date key makes the first and last records the earliest and latest
// sheets. If no record can be read, today's date stands in, so the date field still gets a value.
std::int32_t sheetDate(TVexaBtrieve& aSheets, bool aLast)
{
    aSheets.SetKeyNumber(keys::WPHD::PeriodDate);
    if (!(aLast ? aSheets.LastRecord() : aSheets.FirstRecord()))
        return TodayDate;
    return rec<wage_payment_header_record_type>(aSheets).PeriodDate;
}

// The lowest or highest code in key order, or an empty text when no record can be read.
QString personCode(TVexaBtrieve& aPersons, bool aLast)
{
    aPersons.SetKeyNumber(keys::PERS::PersonCode);
    if (!(aLast ? aPersons.LastRecord() : aPersons.FirstRecord()))
        return {};
    return rec<person_record_type>(aPersons).PersonCode.text().trimmed();
}

}  // namespace

TPayReportDialog::TPayReportDialog(QWidget* aOwner, const QString& aName, const QString& aCaption,
                                   sb_set_type aButtons, const db_set_type& aFiles, const QList<int>& aBrowser,
                                   int aBase, const QStringList& aHints)
    : TPookupForm(aOwner, aName, aButtons), browser_(aBrowser), base_(aBase)
{
    setWindowTitle(aCaption);
    // The files must be open before Btr() is used below. Both emptiness checks come before the
    // controls are built, and a throw here means that the dialog is never constructed.
    OpenBtrs(aFiles);
    if (Btr(dbWPHD)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Darbo užmokesčio žiniaraščio"));
    if (Btr(dbPERS)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("darbuotojo"));

    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    layout->addWidget(GroupBox1, 1);
    Fields = new QFormLayout(GroupBox1);
    // aLabel is a reference to the caller's member, such as sFrPeriod, which is set here so that
    // the change handlers can later write to it.
    const auto withName = [this](QWidget* aField, const char* aName, QLabel*& aLabel) {
        aLabel = new QLabel(GroupBox1);
        aLabel->setObjectName(QLatin1String(aName));
        aLabel->setMinimumWidth(160);
        return pairRow(GroupBox1, aField, aLabel);
    };
    const auto dateRow = [&](const QString& aLabel, const char* aImage, const char* aPeriod, QLabel*& aName) {
        auto* image = new QLabel(GroupBox1);
        image->setObjectName(QLatin1String(aImage));
        Fields->addRow(aLabel, withName(image, aPeriod, aName));
        return new TDemoDate(image);
    };
    dtFrDate = dateRow(QStringLiteral("Nuo"), "frImage", "sFrPeriod", sFrPeriod);
    dtToDate = dateRow(QStringLiteral("Iki"), "toImage", "sToPeriod", sToPeriod);
    const auto codeRow = [&](const QString& aLabel, const char* aEdit, const QString& aHint, const char* aName,
                             QLabel*& aNameLabel) {
        TLookupEdit* e = codeEdit(GroupBox1, QLatin1String(aEdit), aHint);
        e->setMaxLength(kPersonCodeLength);
        Fields->addRow(aLabel, withName(e, aName, aNameLabel));
        return e;
    };
    // value() returns an empty text when the list is too short, so a caller may pass fewer than
    // two hints.
    elFrPersonCode = codeRow(QStringLiteral("Nuo darbuotojo"), "elFrPersonCode", aHints.value(0), "sFrName", sFrName);
    elToPersonCode = codeRow(QStringLiteral("Iki darbuotojo"), "elToPersonCode", aHints.value(1), "sToName", sToName);
}

// Call once, after the constructor: a second call would connect the text handlers again. The
// handlers are set before the first values, so those values pass through the same path as the
// user's input.
void TPayReportDialog::FieldsBuilt()
{
    for (TLookupEdit* e : {elFrPersonCode, elToPersonCode}) {
        onSearch(e, [this, e] { sbPersonClick(e); });
        connect(e, &QLineEdit::textChanged, this, [this, e] { eCodeChange(e); });
    }
    dtFrDate->setOnChange([this](QObject*) { dtFrDateChange(); });
    dtToDate->setOnChange([this](QObject*) { dtToDateChange(); });
    ControlsBuilt();
    TVexaBtrieve& sheets = *Btr(dbWPHD);
    TVexaBtrieve& persons = *Btr(dbPERS);
    dtFrDate->setDate(IntDate2DateTime(sheetDate(sheets, false)));
    dtToDate->setDate(IntDate2DateTime(sheetDate(sheets, true)));
    elFrPersonCode->setText(personCode(persons, false));
    elToPersonCode->setText(personCode(persons, true));
    // Read back from the fields rather than from the file, so the offered codes are exactly what
    // the fields hold, including a cut by the maximum length.
    offeredFrPerson_ = elFrPersonCode->text();
    offeredToPerson_ = elToPersonCode->text();
    // Called directly because textChanged is not emitted when setText() leaves the text as it was,
    // for example an empty code in an empty field; the labels and colours would then stay unset.
    dtFrDateChange();
    dtToDateChange();
    eCodeChange(elFrPersonCode);
    eCodeChange(elToPersonCode);
    PostAfterCreate();
}

void TPayReportDialog::dtFrDateChange() { sFrPeriod->setText(sheetPeriodName(FrDate())); }

void TPayReportDialog::dtToDateChange() { sToPeriod->setText(sheetPeriodName(ToDate())); }

void TPayReportDialog::eCodeChange(TLookupEdit* aEdit)
{
    QLabel* name = aEdit == elFrPersonCode ? sFrName : sToName;
    if (!name)
        return;  // the labels are being made
    person_code_type code{};
    code.setText(aEdit->text().trimmed());
    TVexaBtrieve& persons = *Btr(dbPERS);
    // An empty code is not looked up and counts as not found, which clears the name. The record is
    // read below only after a successful search, as the file is otherwise not on the person
    // wanted.
    const bool found = !code.isEmpty() && findEqual(persons, keys::PERS::PersonCode, code.Chars, sizeof code.Chars);
    name->setText(found ? rec<person_record_type>(persons).Name.text() : QString());
    TLedgerRunForm::ColourField(aEdit, found);
}

void TPayReportDialog::sbPersonClick(TLookupEdit* aEdit)
{
    if (inProgress)
        return;
    PickRequest r;
    r.File = Btr(dbPERS);
    r.Key = keys::PERS::PersonCode;
    r.Start = aEdit->text();
    // The captions and the texts returned by the lambda must keep the same order: code,
    // department, name, account.
    r.Columns = keyOrderColumns(
        {QStringLiteral("Kodas"), QStringLiteral("Padalinys"), QStringLiteral("Vardas"), QStringLiteral("Sąskaita")},
        browser_, {0, 1, 2, 3}, contentsRect().width(), base_, [](const void* aRecord) {
            const auto& p = *static_cast<const person_record_type*>(aRecord);
            return QStringList{p.PersonCode.text().trimmed(), p.Dept.text().trimmed(), p.Name.text(),
                               p.ControlAcct.text().trimmed()};
        });
    // Setting the text emits textChanged when the code differs, so eCodeChange() fills in the name
    // and colour without a call here.
    r.Picked = [aEdit](const void* aRecord) {
        aEdit->setText(static_cast<const person_record_type*>(aRecord)->PersonCode.text().trimmed());
    };
    pick_.Start(GroupBox1, "LookupPerson", r);
}

std::int32_t TPayReportDialog::FrDate() const { return dateOf(dtFrDate->GetControl()); }

std::int32_t TPayReportDialog::ToDate() const { return dateOf(dtToDate->GetControl()); }

// Passes the codes now in the fields together with those first offered, which are empty until
// FieldsBuilt() has run.
void TPayReportDialog::AddPersonChoices(ReportChoices& aChoices) const
{
    aChoices.range(QStringLiteral("darbuotojai"), elFrPersonCode->text(), elToPersonCode->text(), offeredFrPerson_,
                   offeredToPerson_);
}

// Built anew from the fields at each call, so a range taken earlier does not follow later edits.
PersonRange TPayReportDialog::Persons() const { return PersonRange::of(elFrPersonCode->text(), elToPersonCode->text()); }

}  // namespace vx
