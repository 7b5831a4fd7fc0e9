// TGlAcctJrnForm: the view of the account journal (ledger/RepAccGl.h).
#include "ledger/RepAccGl.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerReportRows.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Lookup.h"
#include "shell/Messages.h"
#include "shell/NumInput.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/ReportRun.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {


// The constant exists for its initialiser, which registers the form under its class name while the
// program's statics are set up; nothing reads the value afterwards.
const bool glAcctJrnFormRegistered =
    registerDialogClass<TGlAcctJrnForm>(QStringLiteral("TGlAcctJrnForm"), {.SingleInstance = true, .ShowAtOnce = true});

}  // namespace

TGlAcctJrnForm::TGlAcctJrnForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TGlAcctJrnForm"), QStringLiteral("Sąskaitų žurnalas"),
                     {bbiPREV, bbiSAVE, bbiPRINT, bbiCANCEL, _bbiEXIT}, bbiPRINT)
{
    // Opening comes first because the next statements already dereference Btr(dbACCT) and
    // Btr(dbGLJL).
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD});
    const vx::LedgerCodeRange accounts = vx::detailAccountRange(*Btr(dbACCT));
    accounts_ = accounts;
    // An empty journal file ends the construction here, before any field is made. The defaults
    // further down need a first and a last journal code.
    if (Btr(dbGLJL)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("žurnalo"));
    setMinimumSize(480, 480);

    elFrAcct = vx::codeEdit(GroupBox1, QStringLiteral("elFrAcct"), QStringLiteral("Nuo sąskaitos"));
    elToAcct = vx::codeEdit(GroupBox1, QStringLiteral("elToAcct"), QStringLiteral("Iki sąskaitos"));
    elFrJournal = vx::codeEdit(GroupBox1, QStringLiteral("elFrJournal"), QStringLiteral("Nuo žurnalo"));
    elToJournal = vx::codeEdit(GroupBox1, QStringLiteral("elToJournal"), QStringLiteral("Iki žurnalo"));
    dtFrDate = new TMyDateTimePicker(GroupBox1);
    dtFrDate->setObjectName(QStringLiteral("dtFrDate"));
    dtToDate = new TMyDateTimePicker(GroupBox1);
    dtToDate->setObjectName(QStringLiteral("dtToDate"));
    elFrPty = vx::codeEdit(GroupBox1, QStringLiteral("elFrPty"), QStringLiteral("Nuo požymio"));
    elToPty = vx::codeEdit(GroupBox1, QStringLiteral("elToPty"), QStringLiteral("Iki požymio"));
    Fields->addRow(QStringLiteral("Nuo sąskaitos"), vx::pairRow(GroupBox1, elFrAcct, elToAcct, QStringLiteral("Iki")));
    Fields->addRow(QStringLiteral("Nuo žurnalo"), vx::pairRow(GroupBox1, elFrJournal, elToJournal, QStringLiteral("Iki")));
    Fields->addRow(QStringLiteral("Nuo datos"), vx::pairRow(GroupBox1, dtFrDate, dtToDate, QStringLiteral("Iki")));
    Fields->addRow(QStringLiteral("Nuo požymio"), vx::pairRow(GroupBox1, elFrPty, elToPty, QStringLiteral("Iki")));
    rgSortBy = vx::addRadioGroup(GroupBox1, Fields, QStringLiteral("rgSortBy"), QStringLiteral("Sutvarkyti pagal"),
                                 {QStringLiteral("Irašus"), QStringLiteral("Žurnalus ir datas"), QStringLiteral("Datas")});
    rgForm = vx::addRadioGroup(GroupBox1, Fields, QStringLiteral("rgForm"), QStringLiteral("Forma"),
                               {QStringLiteral("Žurnalas"), QStringLiteral("Kas dieną"), QStringLiteral("Kasos knyga"),
                                QStringLiteral("Trumpa kasa")});
    rgDrCr = vx::addRadioGroup(GroupBox1, Fields, QStringLiteral("rgDrCr"), QStringLiteral("Atrinkti"),
                               {QStringLiteral("Visus"), QStringLiteral("Debetai"), QStringLiteral("Kreditai")});
    eTitle = new QLineEdit(QStringLiteral("Sąskaitų žurnalas"), GroupBox1);
    eTitle->setObjectName(QStringLiteral("eTitle"));
    Fields->addRow(QStringLiteral("Pavadinimas"), eTitle);
    niPageNo = new TNumInp(GroupBox1);
    niPageNo->setObjectName(QStringLiteral("niPageNo"));
    niPageNo->setDatatype(dtWord);
    niPageNo->setMin(1);
    niPageNo->setMax(32767);
    niPageNo->setValue(1);
    niPageNo->setToolTip(QStringLiteral("Pradinis puslapio numeris"));
    Fields->addRow(QStringLiteral("Pradinis psl. #"), niPageNo);
    // Each handler captures its edit by value. A captured reference to the loop variable would
    // dangle once the loop is over, and the search would not know which field to fill.
    for (TLookupEdit* e : {elFrAcct, elToAcct})
        vx::onSearch(e, [this, e] { sbAcctClick(e); });
    for (TLookupEdit* e : {elFrJournal, elToJournal})
        vx::onSearch(e, [this, e] { sbJournalClick(e); });
    for (TLookupEdit* e : {elFrPty, elToPty})
        vx::onSearch(e, [this, e] { sbPtyClick(e); });
    ControlsBuilt();

    // The defaults are filled in before the change handlers are connected below, so setting them
    // does not start a check each time; the single Valid() at the end covers them all.
    elFrAcct->setText(accounts.First);
    elToAcct->setText(accounts.Last);
    // The full range is kept as well as shown: Request() passes it on, and F10Click() measures the
    // typed bounds against it to see whether the journals are narrowed.
    journals_ = vx::journalCodeRange(*Btr(dbGLJL));
    elFrJournal->setText(journals_.First);
    elToJournal->setText(journals_.Last);
    properties_ = vx::propertyCodeRange(*Btr(dbGLTH));
    elFrPty->setText(properties_.First);
    elToPty->setText(properties_.Last);

    // From the first period after the closed ones of the first year; to the end of today's.
    const int firstYearPeriods = vx::periodsInYear(PeriodDates, 0);
    // The walk goes down from the first year's last period and stops just above the highest
    // finished one. With twelve periods of which 1 to 3 are finished, n falls from 12 to 4, since
    // entry 3 is the first finished one met. With none finished it ends at 1, and with all twelve
    // finished it stops at once at 12.
    int n = std::max(1, firstYearPeriods);
    while (n > 1) {
        const vx::period_entry_type* e = vx::periodEntry(PeriodDates, uint8_t(n - 1));
        if (e && e->Status == psFINISHED)
            break;
        --n;
    }
    int32_t begin = 0, end = 0;
    vx::periodBounds(PeriodDates, uint8_t(n), begin, end);
    dtFrDate->SetDate(IntDate2DateTime(begin));
    // Zero means that today lies in no defined period; the upper date then falls back to the end
    // of the first year's last period.
    int today = PeriodOfDate(TodayDate);
    if (today == 0)
        today = std::max(1, firstYearPeriods);
    vx::periodBounds(PeriodDates, uint8_t(today), begin, end);
    dtToDate->SetDate(IntDate2DateTime(end));

    dtFrDate->OnChange = [this](QObject*) { Valid(); };
    dtToDate->OnChange = [this](QObject*) { Valid(); };
    // Only the fields that Valid() reads are connected. The journal and property bounds have no
    // influence on whether the report may run.
    connect(elFrAcct, &QLineEdit::textChanged, this, [this] { Valid(); });
    connect(elToAcct, &QLineEdit::textChanged, this, [this] { Valid(); });
    connect(rgForm, &QButtonGroup::idClicked, this, [this] { rgFormClick(); });
    Valid();
}

// Looks the code up by key, which moves the position of the shared accounts file. The record is
// read only after a successful find, so an unknown code gives false without touching stale data.
bool TGlAcctJrnForm::isDetailAccount(const QString& aCode) const
{
    const code_type code = vx::codeOfText(aCode);
    TVexaBtrieve& accounts = *Btr(dbACCT);
    return vx::findEqual(accounts, keys::ACCT::Code, code.Chars, sizeof code.Chars) &&
           vx::rec<account_record_type>(accounts).AccType == 'D';
}

// Colours the fields and enables the run button from one set of tests. The lower account has to be
// an existing detail account, while the upper one may also be blank. Equal dates count as ordered,
// so a report of one day is allowed.
void TGlAcctJrnForm::Valid()
{
    // A call that comes before these fields exist is ignored.
    if (!elFrAcct || !elToAcct || !dtFrDate || !dtToDate)
        return;
    const bool from = isDetailAccount(elFrAcct->text());
    const bool to = elToAcct->text().trimmed().isEmpty() || isDetailAccount(elToAcct->text());
    ColourField(elFrAcct, from);
    ColourField(elToAcct, to);
    const bool ordered = dtToDate->Date() >= dtFrDate->Date();
    const QColor c = ordered ? QApplication::palette().base().color() : vx::kPinkColor;
    dtFrDate->setColor(c);
    dtToDate->setColor(c);
    if (RunButton())
        RunButton()->setEnabled(from && to && ordered);
}

// Choosing either cash form checks the date order at once; choosing another form leaves the order
// as it is. F10Click() settles the order again, because the user can still change it after this
// click.
void TGlAcctJrnForm::rgFormClick()
{
    const auto form = vx::AccountJournalForm(rgForm->checkedId());
    if (form == vx::AccountJournalForm::CashBook || form == vx::AccountJournalForm::ShortCash)
        rgSortBy->button(int(vx::JournalOrder::Date))->setChecked(true);
}

// Collects the fields into a plain request, with the codes trimmed and the dates turned into the
// integer form that the ledger files use. The full journal and property ranges go along with the
// typed ones.
vx::AccountJournalRequest TGlAcctJrnForm::Request() const
{
    vx::AccountJournalRequest r;
    r.FromAccount = elFrAcct->text().trimmed();
    r.ToAccount = elToAcct->text().trimmed();
    r.FromJournal = elFrJournal->text().trimmed();
    r.ToJournal = elToJournal->text().trimmed();
    r.FirstJournal = journals_.First;
    r.LastJournal = journals_.Last;
    r.FromProperty = elFrPty->text().trimmed();
    r.ToProperty = elToPty->text().trimmed();
    r.FirstProperty = properties_.First;
    r.LastProperty = properties_.Last;
    r.FromDate = DateTime2IntDate(dtFrDate->Date());
    r.ToDate = DateTime2IntDate(dtToDate->Date());
    // checkedId() is -1 when no button of a group is checked; the lower limit of 0 turns that into
    // the first choice instead of a value outside the enumeration.
    r.Order = vx::JournalOrder(std::max(0, rgSortBy->checkedId()));
    r.Form = vx::AccountJournalForm(std::max(0, rgForm->checkedId()));
    r.Select = vx::DrCrSelection(std::max(0, rgDrCr->checkedId()));
    r.Title = eTitle->text();
    return r;
}

// Takes a request from the fields, settles its order and journals, writes both back to the dialog,
// and only then describes and builds the report. The printed choices are read from the radio
// groups, so the groups must be corrected before that.
void TGlAcctJrnForm::F10Click()
{
    if (!CheckLicence(pwREPORT))
        return;
    vx::AccountJournalRequest request = Request();
    // The forms other than the journal run in date order, and the dialog shows it.
    request.Order = vx::accountJournalOrder(request.Form, request.Order);
    rgSortBy->button(int(request.Order))->setChecked(true);
    // When the journals are not narrowed, the edits and the request both get the file's first and
    // last codes, so the screen and the report state the same range.
    if (!vx::journalsNarrowed(request.FromJournal, request.ToJournal, journals_)) {
        elFrJournal->setText(journals_.First);
        elToJournal->setText(journals_.Last);
        request.FromJournal = journals_.First;
        request.ToJournal = journals_.Last;
    }
    vx::ReportRun report(*this, vx::kAccountJournalReport, request.Title);
    // The title states its name, narrowed journals and properties and, but for the cash book,
    // the period.
    vx::ReportChoices choices;
    choices.range(QStringLiteral("sąskaitos"), request.FromAccount, request.ToAccount, accounts_.First, accounts_.Last);
    if (request.Form == vx::AccountJournalForm::CashBook)
        choices.word(IntDate2Str4(request.FromDate) + u'–' + IntDate2Str4(request.ToDate));
    for (const QButtonGroup* g : {rgSortBy, rgForm, rgDrCr})
        choices.option(g);
    report.viewer()->Grids.Choices = choices.text();
    bool ok = false;
    const int page = niPageNo->text().trimmed().toInt(&ok);
    // A blank, unreadable, zero or negative page number starts the report at page 1.
    report.viewer()->StartPageNo = ok && page > 0 ? page : 1;
    // The callback holds references to report and request, which live in this call, so Run has to
    // be done with it before F10Click() returns.
    Run(request.Title, [this, &report, &request] {
        report.build([&](TReportGrids& aGrids) {
            return vx::buildAccountJournal({Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)}, PeriodDates, request,
                                           aGrids, Hooks());
        });
    });
}

// Does nothing while LookupFromJournal or LookupProperty is set, so a second search cannot start
// over one that is still open.
void TGlAcctJrnForm::startLookup(vx::RecordPicker& aLookup, vx::LookupOf aOf, TLookupEdit* aEdit)
{
    if (!LookupFromJournal && !LookupProperty)
        vx::pickLedgerCode(aLookup, *this, aOf, aEdit, GroupBox1, 440);
}

// The account picked in the chart comes back as an event, which event() below hands to
// takeChartPick.
void TGlAcctJrnForm::sbAcctClick(TLookupEdit* aEdit) { vx::askChartForEdit(this, aEdit); }

// A pick that is taken ends the handling here and does not reach the base class.
bool TGlAcctJrnForm::event(QEvent* e)
{
    // The chart's pick first: the base may delete the form (a deferred delete).
    if (vx::takeChartPick(e, Btr(dbACCT), Active, {}, vx::isDetailAccount))
        return true;
    return TLedgerRunForm::event(e);
}
