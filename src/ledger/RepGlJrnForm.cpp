// TGlJrnForm: the view of the general journal (ledger/RepGlJrn.h).
#include "ledger/RepGlJrn.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Lookup.h"
#include "shell/NumInput.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/ReportRun.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>

namespace {

const bool glJrnFormRegistered =
    registerDialogClass<TGlJrnForm>(QStringLiteral("TGlJrnForm"), {.SingleInstance = true, .ShowAtOnce = true});

// The marks' transaction with the dialog locked: its navigation hidden until the end.
class LockedTransaction : public vx::RunTransaction {
public:
    // The inner transaction has already begun when it arrives, so a failed begin leaves the
    // navigation untouched. Visibility is saved before hiding, for the destructor to restore.
    LockedTransaction(QWidget* aNav, std::unique_ptr<vx::RunTransaction> aInner)
        : nav_(aNav), inner_(std::move(aInner))
    {
        if (nav_) {
            visible_ = nav_->isVisible();
            nav_->setEnabled(false);
            nav_->setVisible(false);
        }
    }
    // The inner transaction ends first, so the buttons return only after the commit or the undo is
    // complete. Being a destructor, it also unlocks the dialog when the marking throws.
    ~LockedTransaction() override
    {
        inner_.reset();  // aborts unless committed
        if (nav_) {
            nav_->setEnabled(true);
            nav_->setVisible(visible_);
        }
    }
    // Commits only; the navigation stays locked until the object is destroyed.
    void Commit() override { inner_->Commit(); }

private:
    // Becomes null if the panel is deleted while the transaction lives, which the destructor tests
    // for.
    QPointer<QWidget> nav_;
    std::unique_ptr<vx::RunTransaction> inner_;
    bool visible_ = false;
};

// For the dates and names of the period page, which e1FrToPeriodChange fills and the user cannot
// type over.
QLineEdit* readOnlyEdit(QWidget* aParent)
{
    auto* e = new QLineEdit(aParent);
    e->setReadOnly(true);
    return e;
}

}  // namespace

TGlJrnForm::TGlJrnForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TGlJrnForm"), QStringLiteral("Bendrasis Žurnalas"),
                     {bbiPREV, bbiSAVE, bbiPRINT, bbiCANCEL, _bbiEXIT}, bbiPRINT)
{
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD});
    // Thrown before any control of this class is built; as it leaves a constructor, no dialog
    // object remains.
    if (Btr(dbGLJL)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("žurnalo"));

    // The captions must keep the order of JournalOrder, because Request casts the checked id
    // straight to it: 0 Entries, 1 JournalDate, 2 Date.
    rgSortBy = vx::addRadioGroup(GroupBox1, Fields, QStringLiteral("rgSortBy"), QStringLiteral("Sutvarkyti pagal"),
                                 {QStringLiteral("Įrašus"), QStringLiteral("Žurnalus ir datą"), QStringLiteral("Datą")});

    PageControl1 = new QTabWidget(GroupBox1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::West);
    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto* form1 = new QFormLayout(page1);
    e1FrToPeriod = new TNumInp(page1);
    e1FrToPeriod->setObjectName(QStringLiteral("e1FrToPeriod"));
    e1FrToPeriod->setDatatype(dtWord);
    e1FrToPeriod->setDigits(2);
    e1FrToPeriod->setMin(1);
    // Just the limit of the input field; e1FrToPeriodChange tests the number against the periods
    // that really exist.
    e1FrToPeriod->setMax(60);
    e1FrDate = readOnlyEdit(page1);
    e1ToDate = readOnlyEdit(page1);
    e1FrName = readOnlyEdit(page1);
    e1ToName = readOnlyEdit(page1);
    form1->addRow(QStringLiteral("Laikotarpis"), e1FrToPeriod);
    form1->addRow(QStringLiteral("Nuo datos"), vx::pairRow(page1, e1FrDate, e1FrName));
    form1->addRow(QStringLiteral("Iki datos"), vx::pairRow(page1, e1ToDate, e1ToName));

    auto* page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    auto* form2 = new QFormLayout(page2);
    el2FrJournal = vx::codeEdit(page2, QStringLiteral("el2FrJournal"), QStringLiteral("Nuo žurnalo"));
    el2ToJournal = vx::codeEdit(page2, QStringLiteral("el2ToJournal"), QStringLiteral("Iki žurnalo"));
    el2FrPty = vx::codeEdit(page2, QStringLiteral("el2FrPty"), QStringLiteral("Nuo požymio"));
    el2ToPty = vx::codeEdit(page2, QStringLiteral("el2ToPty"), QStringLiteral("Iki požymio"));
    dt2FrDate = new TMyDateTimePicker(page2);
    dt2FrDate->setObjectName(QStringLiteral("dt2FrDate"));
    dt2ToDate = new TMyDateTimePicker(page2);
    dt2ToDate->setObjectName(QStringLiteral("dt2ToDate"));
    form2->addRow(QStringLiteral("Nuo žurnalo"), vx::pairRow(page2, el2FrJournal, el2ToJournal, QStringLiteral("Iki")));
    form2->addRow(QStringLiteral("Nuo požymio"), vx::pairRow(page2, el2FrPty, el2ToPty, QStringLiteral("Iki")));
    form2->addRow(QStringLiteral("Nuo datos"), vx::pairRow(page2, dt2FrDate, dt2ToDate, QStringLiteral("Iki")));
    PageControl1->addTab(page1, QStringLiteral("Neužfiksuotus"));
    PageControl1->addTab(page2, QStringLiteral("Ataskaitą"));
    // Opens on the range page. Request tells the pages apart by index, 0 being the unposted one,
    // so the order of the addTab calls matters.
    PageControl1->setCurrentIndex(1);
    Fields->addRow(PageControl1);
    for (TLookupEdit* e : {el2FrJournal, el2ToJournal})
        vx::onSearch(e, [this, e] { sbJournalClick(e); });
    for (TLookupEdit* e : {el2FrPty, el2ToPty})
        vx::onSearch(e, [this, e] { sbPtyClick(e); });
    ControlsBuilt();

    const vx::LedgerCodeRange journals = vx::journalCodeRange(*Btr(dbGLJL));
    // Kept in a member, unlike the journals, because Request later passes these ends along for the
    // title.
    properties_ = vx::propertyCodeRange(*Btr(dbGLTH));
    el2FrJournal->setText(journals.First);
    el2ToJournal->setText(journals.Last);
    el2FrPty->setText(properties_.First);
    el2ToPty->setText(properties_.Last);

    // Period 0 means that today lies in none of the periods; the dialog then starts with the
    // first.
    int period = PeriodOfDate(TodayDate);
    if (period == 0)
        period = 1;
    int32_t begin = 0, end = 0;
    PeriodBounds(uint8_t(period), begin, end);
    dt2FrDate->SetDate(IntDate2DateTime(begin));
    dt2ToDate->SetDate(IntDate2DateTime(end));
    // Attached after the starting dates are set, so setting them does not run the handler;
    // dt2FrToDateChange is called once by hand below.
    dt2FrDate->OnChange = [this](QObject*) { dt2FrToDateChange(); };
    dt2ToDate->OnChange = [this](QObject*) { dt2FrToDateChange(); };
    connect(e1FrToPeriod, &QLineEdit::textChanged, this, [this] { e1FrToPeriodChange(); });
    e1FrToPeriod->setValue(period);
    // setValue reaches the handler only if the text changes, so this call makes sure the dates are
    // filled. Running it twice gives the same result.
    e1FrToPeriodChange();
    dt2FrToDateChange();
    // Done last, when the size hint covers all the controls. The width is fixed through equal
    // minimum and maximum, so startLookup can lift the maximum alone.
    setFixedHeight(sizeHint().height());
    setMinimumWidth(sizeHint().width());
    setMaximumWidth(minimumWidth());
}

// While either list is open a new request is dropped, so the open list and its edit are not
// disturbed.
void TGlJrnForm::startLookup(vx::RecordPicker& aLookup, vx::LookupOf aOf, TLookupEdit* aEdit)
{
    if (LookupFromJournal || LookupProperty)
        return;
    vx::pickLedgerCode(aLookup, *this, aOf, aEdit, GroupBox1, 416);
    // The list may widen the dialog; its end gives the fixed width back.
    setMaximumWidth(QWIDGETSIZE_MAX);
}

void TGlJrnForm::sbJournalClick(TLookupEdit* aEdit) { startLookup(journalLookup_, vx::LookupOf::Journals, aEdit); }

void TGlJrnForm::sbPtyClick(TLookupEdit* aEdit) { startLookup(propertyLookup_, vx::LookupOf::Properties, aEdit); }

// The order must match the members of LedgerReportFiles: accounts, journals, headers, lines.
vx::LedgerReportFiles TGlJrnForm::files() const
{
    return {Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)};
}

// Text that names no existing period changes nothing, so the last accepted dates and names stay.
// With twelve periods, an empty field, 0 and 13 all return early, while 3 fills the bounds of
// period 3.
void TGlJrnForm::e1FrToPeriodChange()
{
    bool ok = false;
    const int p = e1FrToPeriod->text().trimmed().toInt(&ok);
    // The range is tested before the cast to uint8_t; cast first, 257 would become period 1.
    const vx::period_entry_type* e = ok && p >= 1 && p <= vx::periodCount(PeriodDates)
                                         ? vx::periodEntry(PeriodDates, uint8_t(p))
                                         : nullptr;
    if (!e)
        return;
    vx::periodBounds(PeriodDates, uint8_t(p), period1From_, period1To_);
    e1FrDate->setText(IntDate2Str(period1From_));
    e1ToDate->setText(IntDate2Str(period1To_));
    // The page covers a single period, so both ends carry the same name.
    e1FrName->setText(e->Name.text());
    e1ToName->setText(e->Name.text());
}

void TGlJrnForm::dt2FrToDateChange() { Refresh(); }

// Equal dates are in order and give a one-day report. With the dates reversed, both pickers are
// tinted and the run button is disabled until they are put right. The first test lets a call that
// comes before the pickers exist pass.
void TGlJrnForm::Refresh()
{
    if (!dt2FrDate || !dt2ToDate)
        return;
    const bool ordered = dt2ToDate->Date() >= dt2FrDate->Date();
    const QColor c = ordered ? QApplication::palette().base().color() : QColor(0xFA, 0xE0, 0xE0);
    dt2FrDate->setColor(c);
    dt2ToDate->setColor(c);
    if (RunButton())
        RunButton()->setEnabled(ordered);
}

// Builds the request from the page on show; on the unposted page this reads the files and can
// throw 1020. With no order checked, the id -1 is raised to 0, Entries.
vx::GeneralJournalRequest TGlJrnForm::Request() const
{
    const auto order = vx::JournalOrder(std::max(0, rgSortBy->checkedId()));
    if (PageControl1->currentIndex() == 0) {
        bool ok = false;
        const int p = e1FrToPeriod->text().trimmed().toInt(&ok);
        vx::GeneralJournalRequest r = vx::unpostedJournalRequest(files(), PeriodDates, ok ? p : 0, order);
        // The dates on display replace those worked out from the number, so the listing agrees
        // with what the page shows.
        r.FromDate = period1From_;
        r.ToDate = period1To_;
        return r;
    }
    vx::GeneralJournalRequest r;
    r.Order = order;
    r.FromJournal = el2FrJournal->text().trimmed();
    r.ToJournal = el2ToJournal->text().trimmed();
    r.FromProperty = el2FrPty->text().trimmed();
    r.ToProperty = el2ToPty->text().trimmed();
    // These ends were read when the dialog was created, whereas the unposted page reads the file
    // anew for each request.
    r.FirstProperty = properties_.First;
    r.LastProperty = properties_.Last;
    r.FromDate = DateTime2IntDate(dt2FrDate->Date());
    r.ToDate = DateTime2IntDate(dt2ToDate->Date());
    return r;
}

void TGlJrnForm::F10Click()
{
    if (!CheckLicence(pwREPORT))
        return;
    vx::ReportRun report(*this, vx::kGeneralJournalReport, QStringLiteral("Bendrasis žurnalas"));
    // The lambda refers to the local report, so Run must be done with it before F10Click returns.
    // Request is called inside, so its 1020 is raised within Run.
    Run(QStringLiteral("Bendrasis žurnalas"), [this, &report] {
        const vx::GeneralJournalRequest request = Request();
        // The title states the period, the journals and the properties, not the entries not yet
        // posted nor the order.
        vx::ReportChoices choices;
        if (request.Unposted)
            choices.word(PageControl1->tabText(0));
        choices.option(rgSortBy);
        report.viewer()->Grids.Choices = choices.text();
        vx::RunHooks hooks = Hooks();
        // Wraps the hook so that the marking runs with the navigation locked. The capture copies
        // the earlier function before hooks is overwritten; reading it through hooks would make
        // the new function call itself. begin(aFile) is evaluated before the lock is constructed.
        hooks.beginTransaction = [this, begin = hooks.beginTransaction](TBtrieve& aFile)
            -> std::unique_ptr<vx::RunTransaction> { return std::make_unique<LockedTransaction>(NavPanel, begin(aFile)); };
        // The number of transactions listed is handed back to the report run; it is 0 when nothing
        // matched, and then no journal has been marked.
        report.build([&](TReportGrids& aGrids) {
            return vx::runGeneralJournal(files(), PeriodDates, request, aGrids, hooks);
        });
    });
}

// During the marking, the query of TPookupForm is called by name to step past the one of
// TLedgerRunForm; at other times the latter decides.
bool TGlJrnForm::FormCloseQuery()
{
    if (inTransaction)
        return TPookupForm::FormCloseQuery();
    return TLedgerRunForm::FormCloseQuery();
}
