#include "payroll/PayRollReport_Dlg.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Pers_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "ledger/LedgerRunForm.h"
#include "payroll/SheetDialog.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const bool payRollReportFormRegistered =
    registerDialogClass<TPayRollReportForm>(QStringLiteral("TPayRollReportForm"), {.ShowAtOnce = true});

const QString kCaption = QStringLiteral("Darbo užmokesčio suvestinė");
constexpr int kPersonCodeLength = 11;

// The period date of the first or the last pay sheet.
std::int32_t sheetDate(TVexaBtrieve& aSheets, bool aLast)
{
    aSheets.SetKeyNumber(keys::WPHD::PeriodDate);
    if (!(aLast ? aSheets.LastRecord() : aSheets.FirstRecord()))
        return TodayDate;
    return vx::rec<wage_payment_header_record_type>(aSheets).PeriodDate;
}

QString personCode(TVexaBtrieve& aPersons, bool aLast)
{
    aPersons.SetKeyNumber(keys::PERS::PersonCode);
    if (!(aLast ? aPersons.LastRecord() : aPersons.FirstRecord()))
        return {};
    return vx::rec<person_record_type>(aPersons).PersonCode.text().trimmed();
}

}  // namespace

TPayRollReportForm::TPayRollReportForm(QWidget* aOwner)
    : TPookupForm(aOwner, QStringLiteral("TPayRollReportForm"), {bbiPREV, bbiSAVE, bbiPRINT, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(kCaption);
    OpenBtrs({dbPERS, dbWEXT, dbWDED, dbWPHD, dbWPLN});
    TVexaBtrieve& sheets = *Btr(dbWPHD);
    TVexaBtrieve& persons = *Btr(dbPERS);
    if (sheets.RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Darbo užmokesčio žiniaraščio"));
    if (persons.RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("darbuotojo"));

    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    layout->addWidget(GroupBox1, 1);
    auto* fields = new QFormLayout(GroupBox1);
    const auto dateRow = [&](const QString& aLabel, const char* aImage, const char* aPeriod, QLabel*& aName) {
        auto* image = new QLabel(GroupBox1);
        image->setObjectName(QLatin1String(aImage));
        aName = new QLabel(GroupBox1);
        aName->setObjectName(QLatin1String(aPeriod));
        aName->setMinimumWidth(160);
        fields->addRow(aLabel, vx::pairRow(GroupBox1, image, aName));
        return new TDemoDate(image);
    };
    dtFrDate = dateRow(QStringLiteral("Nuo"), "frImage", "sFrPeriod", sFrPeriod);
    dtToDate = dateRow(QStringLiteral("Iki"), "toImage", "sToPeriod", sToPeriod);
    const auto codeRow = [&](const QString& aLabel, const char* aEdit, const QString& aHint, const char* aNameLabel,
                             QLabel*& aName) {
        TLookupEdit* e = vx::codeEdit(GroupBox1, QLatin1String(aEdit), aHint);
        e->setMaxLength(kPersonCodeLength);
        aName = new QLabel(GroupBox1);
        aName->setObjectName(QLatin1String(aNameLabel));
        aName->setMinimumWidth(160);
        fields->addRow(aLabel, vx::pairRow(GroupBox1, e, aName));
        return e;
    };
    elFrPersonCode = codeRow(QStringLiteral("Nuo darbuotojo"), "elFrPersonCode", QStringLiteral("Nuo darbuotojo kodo"),
                             "sFrName", sFrName);
    elToPersonCode = codeRow(QStringLiteral("Iki darbuotojo"), "elToPersonCode", QStringLiteral("Iki darbuotojo kodo"),
                             "sToName", sToName);
    rgType = vx::addRadioGroup(GroupBox1, fields, QStringLiteral("rgType"), QStringLiteral("Rūšis"),
                               {QStringLiteral("Sumas"), QStringLiteral("Pagal mėnesius"), QStringLiteral("Žiniaraštis"),
                                QStringLiteral("Mėnesinis")});
    for (TLookupEdit* e : {elFrPersonCode, elToPersonCode}) {
        vx::onSearch(e, [this, e] { sbPersonClick(e); });
        connect(e, &QLineEdit::textChanged, this, [this, e] { eCodeChange(e); });
    }
    dtFrDate->setOnChange([this](QObject*) { dtFrDateChange(); });
    dtToDate->setOnChange([this](QObject*) { dtToDateChange(); });
    vx::setReportButtons(*this, [this] { F10Click(); });
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(true);
    ControlsBuilt();
    resize(500, 300);

    dtFrDate->setDate(IntDate2DateTime(sheetDate(sheets, false)));
    dtToDate->setDate(IntDate2DateTime(sheetDate(sheets, true)));
    elFrPersonCode->setText(personCode(persons, false));
    elToPersonCode->setText(personCode(persons, true));
    dtFrDateChange();
    dtToDateChange();
    eCodeChange(elFrPersonCode);
    eCodeChange(elToPersonCode);
    PostAfterCreate();
}

void TPayRollReportForm::dtFrDateChange() { sFrPeriod->setText(vx::sheetPeriodName(vx::dateOf(dtFrDate->GetControl()))); }

void TPayRollReportForm::dtToDateChange() { sToPeriod->setText(vx::sheetPeriodName(vx::dateOf(dtToDate->GetControl()))); }

void TPayRollReportForm::eCodeChange(TLookupEdit* aEdit)
{
    QLabel* name = aEdit == elFrPersonCode ? sFrName : sToName;
    if (!name)
        return;  // the labels are being made
    person_code_type code{};
    code.setText(aEdit->text().trimmed());
    TVexaBtrieve& persons = *Btr(dbPERS);
    const bool found = !code.isEmpty() && vx::findEqual(persons, keys::PERS::PersonCode, code.Chars, sizeof code.Chars);
    name->setText(found ? vx::rec<person_record_type>(persons).Name.text() : QString());
    vx::TLedgerRunForm::ColourField(aEdit, found);
}

void TPayRollReportForm::sbPersonClick(TLookupEdit* aEdit)
{
    if (inProgress)
        return;
    vx::PickRequest r;
    r.File = Btr(dbPERS);
    r.Key = keys::PERS::PersonCode;
    r.Start = aEdit->text();
    r.Columns = vx::keyOrderColumns(
        {QStringLiteral("Kodas"), QStringLiteral("Padalinys"), QStringLiteral("Vardas"), QStringLiteral("Sąskaita")},
        {80, 90, 220, 70}, {0, 1, 2, 3}, contentsRect().width(), 492, [](const void* aRecord) {
            const auto& p = *static_cast<const person_record_type*>(aRecord);
            return QStringList{p.PersonCode.text().trimmed(), p.Dept.text().trimmed(), p.Name.text(),
                               p.ControlAcct.text().trimmed()};
        });
    r.Picked = [aEdit](const void* aRecord) {
        aEdit->setText(static_cast<const person_record_type*>(aRecord)->PersonCode.text().trimmed());
    };
    pick_.Start(GroupBox1, "LookupPerson", r);
}

vx::PayReportRequest TPayRollReportForm::Request() const
{
    vx::PayReportRequest r;
    r.FrDate = vx::dateOf(dtFrDate->GetControl());
    r.ToDate = vx::dateOf(dtToDate->GetControl());
    r.Persons = vx::PersonRange::of(elFrPersonCode->text(), elToPersonCode->text());
    r.Type = vx::PayReportType(std::max(0, rgType->checkedId()));
    r.SortMode = PaySortMode();
    r.Columns = vx::PaySheetColumns::loaded();
    QByteArray managers;
    GetGnrl("DEFAULT MANAGER", 274, managers);
    r.FinanceManager = Kbl2String(vx::countedTextAt(managers, vx::gnrl::ChiefAccountantAt, vx::gnrl::ManagerNameMax));
    return r;
}

void TPayRollReportForm::F10Click()
{
    if (inProgress || pick_.Open() || !CheckLicence(pwREPORT))
        return;
    const vx::PayReportRequest request = Request();
    const vx::PayReportFiles files{*Btr(dbPERS), *Btr(dbWEXT), *Btr(dbWDED), *Btr(dbWPHD), *Btr(dbWPLN)};
    vx::runDialogReport(*this,
                        {.ReportNo = vx::kPayRollReport,
                         .Caption = kCaption,
                         .Options = GroupBox1,
                         .Buttons = {Button(bbiPRINT)}},
                        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                            return vx::buildPayRollReport(files, request, aGrids, aHooks);
                        });
}
