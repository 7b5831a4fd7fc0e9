/*
 * Gathers the choices for one printing of a report form and starts the run. The constructor opens
 * the tables, builds the fields and sets their defaults; after that each change of the code or the
 * dates goes through eFormCodeOrDateChange, which looks the form up and decides whether the run
 * button is enabled. F10Click takes one snapshot of the fields with Request(), describes it for
 * the pages and passes it to runReportForm with the open tables. Dates that the run moved come
 * back into the edits.
 */
#include "ledger/RepGenPrForm.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/RepGlJrn.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Lookup.h"
#include "shell/MyDlgs.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/ReportRun.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The initialiser registers the class under its name at program start; the constant itself is not
// read afterwards.
const bool repGenPrintFormRegistered =
    registerDialogClass<TRepGenPrintForm>(QStringLiteral("TRepGenPrintForm"), {.ShowAtOnce = true});

}  // namespace

TRepGenPrintForm::TRepGenPrintForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TRepGenPrintForm"), QStringLiteral("Ataskaitų generatorius"),
                     {bbiPREV, bbiSAVE, bbiPRINT, bbiCANCEL, _bbiEXIT}, bbiPRINT)
{
    // Opened first, because the journal check below and the form lookup read these tables and
    // F10Click hands them to the run.
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD, dbRPHD, dbRPLN});
    // Thrown before any control is built, so without a journal no dialog object comes to exist.
    if (Btr(dbGLJL)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("žurnalo"));
    setMinimumSize(440, 400);  // the fields above a panel of the lists' buttons too

    elFormCode = vx::codeEdit(GroupBox1, QStringLiteral("elFormCode"), QStringLiteral("Forma"));
    elFormCode->setPlaceholderText(QStringLiteral("Formos trumpas pavadinimas (kodas)"));
    sFormName = new QLineEdit(GroupBox1);
    sFormName->setObjectName(QStringLiteral("sFormName"));
    sFormName->setReadOnly(true);
    Fields->addRow(QStringLiteral("Forma"), vx::pairRow(GroupBox1, elFormCode, sFormName));
    dtFrDate = new TMyDateTimePicker(GroupBox1);
    dtFrDate->setObjectName(QStringLiteral("dtFrDate"));
    dtToDate = new TMyDateTimePicker(GroupBox1);
    dtToDate->setObjectName(QStringLiteral("dtToDate"));
    Fields->addRow(QStringLiteral("Nuo"), vx::pairRow(GroupBox1, dtFrDate, dtToDate, QStringLiteral("IKI datos")));
    elFrJournal = vx::codeEdit(GroupBox1, QStringLiteral("elFrJournal"), QStringLiteral("Nuo žurnalo"));
    elFrJournal->setPlaceholderText(QStringLiteral("Nuo žurnalo"));
    elToJournal = vx::codeEdit(GroupBox1, QStringLiteral("elToJournal"), QStringLiteral("Iki"));
    elToJournal->setPlaceholderText(QStringLiteral("Iki žurnalo"));
    Fields->addRow(QStringLiteral("Nuo žurnalo"), vx::pairRow(GroupBox1, elFrJournal, elToJournal, QStringLiteral("Iki")));
    // Request() reads the checked id: 1 is "Ne" here but "Taip" in rgRound below, so changing the
    // order of the texts turns the meaning round.
    rgThis = vx::addRadioGroup(GroupBox1, Fields, QStringLiteral("rgThis"), QStringLiteral("Kaupiamoji"),
                               {QStringLiteral("Taip"), QStringLiteral("Ne")});
    rgRound = vx::addRadioGroup(GroupBox1, Fields, QStringLiteral("rgRound"), QStringLiteral("Apvalinti"),
                                {QStringLiteral("Ne"), QStringLiteral("Taip")});
    cbYear = new QCheckBox(QStringLiteral("Tik nuo metų pradžios"), GroupBox1);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    Fields->addRow(cbYear);
    vx::onSearch(elFormCode, [this] { sbFormClick(); });
    for (TLookupEdit* e : {elFrJournal, elToJournal})
        vx::onSearch(e, [this, e] { sbJournalClick(e); });
    ControlsBuilt();
    if (QToolButton* run = RunButton())
        run->setToolTip(QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));

    const vx::LedgerCodeRange journals = vx::journalCodeRange(*Btr(dbGLJL));
    // Kept for F10Click, which passes the full range along with the chosen one.
    journals_ = journals;
    elFrJournal->setText(journals.First);
    elToJournal->setText(journals.Last);
    dtFrDate->SetDate(IntDate2DateTime(PeriodDates.BegDate));
    dtToDate->SetDate(IntDate2DateTime(TodayDate));
    // The handlers are attached only after the default dates are set, so filling the fields does
    // not run the check; the call below runs it once. The code is still empty then, so the run
    // button starts disabled.
    dtFrDate->OnChange = [this](QObject*) { eFormCodeOrDateChange(); };
    dtToDate->OnChange = [this](QObject*) { eFormCodeOrDateChange(); };
    connect(elFormCode, &QLineEdit::textChanged, this, [this] { eFormCodeOrDateChange(); });
    eFormCodeOrDateChange();
}

void TRepGenPrintForm::sbFormClick()
{
    // Nothing happens while the journal list is up, so the two lists are not open together;
    // sbJournalClick holds the same rule the other way round.
    if (!LookupFromJournal)
        vx::pickLedgerCode(formLookup_, *this, vx::LookupOf::ReportForms, elFormCode, GroupBox1, 474);
}

void TRepGenPrintForm::sbJournalClick(TLookupEdit* aEdit)
{
    if (!LookupForm)
        vx::pickLedgerCode(journalLookup_, *this, vx::LookupOf::Journals, aEdit, GroupBox1, 474);
}

void TRepGenPrintForm::eFormCodeOrDateChange()
{
    if (!elFormCode || !dtFrDate || !dtToDate)
        return;
    const QString code = elFormCode->text().trimmed();
    bool found = false;
    // An empty code skips the search and counts as not found.
    if (!code.isEmpty() && vx::findByCode(*Btr(dbRPHD), keys::RPHD::Code, String2Kbl(code))) {
        found = true;
        // The title is read from the table's record buffer, which holds the form just found, so no
        // other read of RPHD may come between.
        sFormName->setText(static_cast<const report_header_record_type*>(Btr(dbRPHD)->Data())->Title.text());
    } else {
        sFormName->clear();
    }
    // Equal dates are in order: a span of one day can be run.
    const bool ordered = dtToDate->Date() >= dtFrDate->Date();
    const QColor c = ordered ? QApplication::palette().base().color() : vx::kPinkColor;
    dtFrDate->setColor(c);
    dtToDate->setColor(c);
    if (RunButton())
        RunButton()->setEnabled(found && ordered);
}

// Trims the code just as eFormCodeOrDateChange does, so the form that was looked up is the one
// requested.
vx::ReportFormRequest TRepGenPrintForm::Request() const
{
    vx::ReportFormRequest r;
    r.Code = elFormCode->text().trimmed();
    r.From = DateTime2IntDate(dtFrDate->Date());
    r.To = DateTime2IntDate(dtToDate->Date());
    r.FrJournal = elFrJournal->text().trimmed();
    r.ToJournal = elToJournal->text().trimmed();
    // With no button checked, checkedId() is -1: the report is then cumulative and not rounded.
    r.Cumulative = rgThis->checkedId() != 1;
    r.Round = rgRound->checkedId() == 1;
    r.YearStart = cbYear->isChecked();
    return r;
}

void TRepGenPrintForm::F10Click()
{
    if (!CheckLicence(pwREPORT))
        return;
    // Taken once, so the choices text, the run and the date comparison afterwards all use the same
    // values.
    const vx::ReportFormRequest request = Request();
    vx::ReportRun report(*this, vx::kReportFormsReport, QStringLiteral("Ataskaitų Generatorius: Spausdinti"));
    // The title holds the company and the print stamps; the form, its period and its journals
    // go on the pages.
    vx::ReportChoices choices;
    choices.word(request.Code);
    choices.word(IntDate2Str4(request.From) + u'–' + IntDate2Str4(request.To));
    choices.range(QStringLiteral("žurnalai"), request.FrJournal, request.ToJournal, journals_.First, journals_.Last);
    choices.option(rgThis);
    choices.option(rgRound);
    if (request.YearStart)
        choices.word(cbYear->text());
    report.viewer()->Grids.Choices = choices.text();
    // The lambdas hold report and request by reference, so they may run only while this call
    // lasts.
    Run(QStringLiteral("Ataskaitų generatorius"), [this, &report, &request] {
        report.build([&](TReportGrids& aGrids) {
            const vx::ReportFormResult r =
                vx::runReportForm({Btr(dbRPHD), Btr(dbRPLN), Btr(dbACCT), Btr(dbGLTH), Btr(dbGLTD)}, PeriodDates,
                                  request, vx::currentPreviewContext(), aGrids, Hooks(),
                                  [](const QString& aText) { ShowInfo(aText); });
            // Written back only when the run moved the date, so an unmoved edit is left alone.
            if (r.From != request.From)
                dtFrDate->SetDate(IntDate2DateTime(r.From));
            if (r.To != request.To)
                dtToDate->SetDate(IntDate2DateTime(r.To));
            return r.Count;
        });
    });
}
