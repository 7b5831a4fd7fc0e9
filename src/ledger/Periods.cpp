/*
 * Shows one open year at a time in the row controls and edits a private PeriodLayout copy of the
 * loaded dates. CreateForm loads the copy and decides whether the first year may still be set up;
 * from then on ShowYear carries the copy into the controls and StoreYear carries them back.
 * StoreYear therefore has to run before the shown year changes, or typed names and statuses are
 * overwritten. Opening a further year alters only the copy; F10Click is what writes it, inside a
 * dialog transaction.
 */
#include "ledger/Periods.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "ledger/PeriodLayout.h"
#include "shell/ActionTable.h"
#include "shell/DialogRegistry.h"
#include "shell/DialogTransaction.h"
#include "shell/Messages.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/NumInput.h"

namespace {

const sb_set_type kPeriodButtons{bbiPREV, bbiSAVE, bbiNEXT, _bbiEXIT};
// The position is the radio button's id and has to match the order of kStatusLetters in
// PeriodLayout.cpp: item 1 is "Aktyvus" here and psACTIVE there. Reordering one list alone would
// store the wrong letters.
const char16_t* const kStatusCaptions[] = {u"Atviras", u"Aktyvus", u"Pabaigtas", u"Sekančių"};
constexpr int kActiveItem = 1;

const bool periodFormRegistered =
    registerDialogClass<TPeriodForm>(QStringLiteral("TPeriodForm"), {.SingleInstance = true});

// The row number is padded to two digits: "s", 3 and "PerNo" give "s03PerNo".
QString periodRowName(const char* prefix, int row, const char* suffix)
{
    return QStringLiteral("%1%2%3").arg(QLatin1String(prefix)).arg(row, 2, 10, QLatin1Char('0')).arg(QLatin1String(suffix));
}

}  // namespace

// Builds the controls around an empty record; CreateForm later replaces it with the loaded dates.
// The event is posted, not sent, so it is delivered from the event loop after construction has
// ended, and Qt deletes it.
TPeriodForm::TPeriodForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("PeriodForm"), kPeriodButtons),
      layout_(std::make_unique<vx::PeriodLayout>(period_dates_record_type{}))
{
    setObjectName(QStringLiteral("PeriodForm"));
    setWindowTitle(QStringLiteral("Laikotarpiai"));
    buildControls();
    setFixedWidth(620);
    resize(620, 520);
    ldMode = ldEDIT;  // the form always edits its copy
    ControlsBuilt();
    QCoreApplication::postEvent(this, new TWindowMessage(WM_AFTERCREATE, 0, 0));
}

TPeriodForm::~TPeriodForm() = default;

void TPeriodForm::buildControls()
{
    auto* group = new QWidget(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Pradžios data"), group));
    eBegDate = new TNumInp(group);
    eBegDate->setObjectName(QStringLiteral("eBegDate"));
    eBegDate->setDatatype(dtWord);
    eBegDate->setDecimals(0);
    eBegDate->setMin(vx::kFirstPeriodYear);
    eBegDate->setMax(vx::kLastPeriodYear);
    eBegDate->setMaximumWidth(60);
    eBegDate->setEmptyAllowed(true);
    // textEdited fires for the user's typing but not for text set by code, unlike textChanged.
    connect(eBegDate, &QLineEdit::textEdited, this, [this] { eBegDateChange(); });
    head->addWidget(eBegDate);
    head->addWidget(new QLabel(QStringLiteral(".01.01"), group));
    head->addSpacing(24);
    head->addWidget(new QLabel(QStringLiteral("Laikotarpių skaičius"), group));
    eNPeriods = new QLineEdit(QStringLiteral("12"), group);
    eNPeriods->setObjectName(QStringLiteral("eNPeriods"));
    eNPeriods->setReadOnly(true);
    eNPeriods->setMaximumWidth(40);
    vx::setControlTag(eNPeriods, vx::tagFixed);
    head->addWidget(eNPeriods);
    head->addStretch();
    layout->addLayout(head);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    // The other columns explain themselves by what they show; a bare count does not.
    auto* countHeading = new QLabel(QStringLiteral("Operacijų"), group);
    countHeading->setObjectName(QStringLiteral("lPerNTrans"));
    grid->addWidget(countHeading, 0, 4, Qt::AlignRight);
    for (int i = 0; i < int(Rows.size()); ++i) {
        const int n = i + 1;
        Row& r = Rows[i];
        r.PerNo = new QLabel(group);
        r.PerNo->setObjectName(periodRowName("s", n, "PerNo"));
        r.PerNo->setFont(QFont(QStringLiteral("monospace")));
        r.PerName = new QLineEdit(group);
        r.PerName->setObjectName(periodRowName("e", n, "PerName"));
        r.PerName->setMaxLength(15);
        connect(r.PerName, &QLineEdit::textEdited, this, [this] { markChanged(); });
        r.PerBegDate = new QLabel(group);
        r.PerBegDate->setObjectName(periodRowName("s", n, "PerBegDate"));
        r.PerStatusBox = new QWidget(group);
        r.PerStatusBox->setObjectName(periodRowName("rg", n, "PerStatus"));
        auto* radios = new QHBoxLayout(r.PerStatusBox);
        radios->setContentsMargins(0, 0, 0, 0);
        r.PerStatus = new QButtonGroup(r.PerStatusBox);
        for (int item = 0; item < 4; ++item) {
            auto* radio = new QRadioButton(QString::fromUtf16(kStatusCaptions[item]), r.PerStatusBox);
            r.PerStatus->addButton(radio, item);
            radios->addWidget(radio);
        }
        // idClicked reports clicks, not the setChecked calls ShowYear makes, so filling the rows
        // does not count as an edit.
        connect(r.PerStatus, &QButtonGroup::idClicked, this, [this] { markChanged(); });
        r.PerNTrans = new QLabel(group);
        r.PerNTrans->setObjectName(periodRowName("e", n, "PerNTrans"));
        r.PerNTrans->setFont(QFont(QStringLiteral("monospace")));
        grid->addWidget(r.PerNo, i + 1, 0);
        grid->addWidget(r.PerName, i + 1, 1);
        grid->addWidget(r.PerBegDate, i + 1, 2);
        grid->addWidget(r.PerStatusBox, i + 1, 3);
        grid->addWidget(r.PerNTrans, i + 1, 4);
    }
    layout->addLayout(grid);
    layout->addStretch();
    Button(bbiPREV)->setToolTip(QStringLiteral("Ankstesni metai"));
    Button(bbiNEXT)->setToolTip(QStringLiteral("Sekantys metai"));
    QFont small(QStringLiteral("Tahoma"));
    small.setPointSize(7);
    for (TsbName b : {bbiPREV, bbiNEXT})
        Button(b)->setFont(small);
}

// Fills the form once; created_ makes a repeated call return at once. The files are opened first
// because the account count and the search for a posted transaction decide settingUp_, and that in
// turn decides what the rows and the save button allow. The pending flag is cleared after the
// fill, so a freshly opened form has nothing to save.
void TPeriodForm::CreateForm()
{
    if (created_)
        return;
    created_ = true;
    OpenBtrs(db_set_type{dbACCT, dbGLTH});
    // The loaded record is corrected first, so the copy starts from sound February ends.
    for (const QString& message : vx::PeriodLayout::checkFebruary(PeriodDates))
        ShowInfo(message);
    *layout_ = vx::PeriodLayout(PeriodDates);
    const bool hasAccounts = Btr(dbACCT)->RecordCount() > 0;
    settingUp_ = !vx::PeriodLayout::inUse(PeriodDates, hasAccounts, vx::hasPostedTransaction(*Btr(dbGLTH)));
    showing_ = true;
    // A company without a first year yet shows the field empty: no year is an error before
    // the user sets one up.
    const int first = layout_->firstYear();
    if (first >= vx::kFirstPeriodYear && first <= vx::kLastPeriodYear)
        eBegDate->setValue(first);
    else
        eBegDate->clear();
    showing_ = false;
    eBegDate->setEnabled(settingUp_);
    layout_->currYear = 0;
    ShowYear();
    setSaveHint();
    ChangesPending = false;
    Button(bbiSAVE)->setEnabled(false);
    TLookupForm::CreateForm();
}

void TPeriodForm::setSaveHint()
{
    Button(bbiSAVE)->setToolTip(settingUp_ ? QStringLiteral("Vykdyti") : QStringLiteral("Išsaugoti"));
}

// The one place that flags an edit by the user; it ignores calls made while ShowYear or CreateForm
// is filling controls.
void TPeriodForm::markChanged()
{
    if (showing_)
        return;
    ChangesPending = true;
    Button(bbiSAVE)->setEnabled(true);
}

// During set-up the names are locked and only the row marked active keeps its status group
// enabled; afterwards names and groups are enabled in every row. ShowYear calls this after
// checking the radio buttons, since it reads them.
void TPeriodForm::setRowsEnabled()
{
    for (Row& r : Rows) {
        const bool active = r.PerStatus->checkedId() == kActiveItem;
        r.PerNo->setEnabled(false);
        r.PerBegDate->setEnabled(false);
        r.PerNTrans->setEnabled(false);
        r.PerName->setEnabled(!settingUp_);
        r.PerStatusBox->setEnabled(!settingUp_ || active);
    }
}

// The buttons carry the years they lead to: with first year 2024 and currYear 1 they read 2024 and
// 2026. At either end the button is disabled and its text emptied.
void TPeriodForm::setYearButtons()
{
    const int shown = layout_->firstYear() + layout_->currYear;
    Button(bbiPREV)->setEnabled(layout_->currYear > 0);
    Button(bbiPREV)->setText(layout_->currYear > 0 ? QString::number(shown - 1) : QString());
    Button(bbiNEXT)->setEnabled(layout_->currYear < vx::kMaxOpenYears - 1);
    Button(bbiNEXT)->setText(layout_->currYear < vx::kMaxOpenYears - 1 ? QString::number(shown + 1) : QString());
}

// Rebuilds every row from the copy, overwriting what the controls held. Rows beyond the year's
// period count are hidden. showing_ is set for the whole fill and cleared at the end, so calls do
// not nest.
void TPeriodForm::ShowYear()
{
    showing_ = true;
    const std::vector<vx::PeriodRow> rows = layout_->rows();
    TVexaBtrieve* headers = Btr(dbGLTH);
    QLineEdit* focus = nullptr;
    for (int i = 0; i < int(Rows.size()); ++i) {
        Row& r = Rows[i];
        const bool shown = i < int(rows.size());
        for (QWidget* w : {static_cast<QWidget*>(r.PerNo), static_cast<QWidget*>(r.PerName),
                           static_cast<QWidget*>(r.PerBegDate), r.PerStatusBox, static_cast<QWidget*>(r.PerNTrans)})
            w->setVisible(shown);
        if (!shown)
            continue;
        const vx::PeriodRow& row = rows[i];
        r.PerNo->setText(QStringLiteral("%1").arg(row.Number, 2));
        r.PerName->setText(row.Name);
        // PerBegDate displays the period's end date, not its first day.
        r.PerBegDate->setText(IntDate2Str4(row.EndDate));
        r.PerStatus->button(vx::periodItemOfStatus(row.Status))->setChecked(true);
        // Only open and active periods can be switched, and only between those two items. Periods
        // with another letter, such as closed ones or those of a next year, have all four buttons
        // disabled.
        const bool switchable = row.Status == psACTIVE || row.Status == 'v';
        for (int item = 0; item < 4; ++item)
            r.PerStatus->button(item)->setEnabled(switchable && item <= kActiveItem);
        // Counts from the first to the last day of the period, for example 20240201 to 20240229,
        // and shows 0 when the header file is not available.
        const int32_t count =
            headers ? vx::countTransactions(*headers, layout_->periodBegin(row.Number), row.EndDate) : 0;
        r.PerNTrans->setText(QStringLiteral("%1").arg(count, 5));
        // The cursor goes to the active period's name; the first row takes it when no later row is
        // active.
        if (i > 0 && row.Status == psACTIVE)
            focus = r.PerName;
    }
    setRowsEnabled();
    (focus ? focus : Rows[0].PerName)->setFocus();
    setYearButtons();
    showing_ = false;
}

void TPeriodForm::StoreYear()
{
    std::vector<vx::PeriodRowEdit> edits;
    // checkedId is -1 when no button is checked, which is raised to item 0, an open period. Hidden
    // rows are passed as well; storeYear cuts the list at the year's period count.
    for (const Row& r : Rows)
        edits.push_back({r.PerName->text(), vx::periodStatusOfItem(std::max(0, r.PerStatus->checkedId()))});
    layout_->storeYear(edits);
}

void TPeriodForm::eBegDateChange()
{
    // Waits for the fourth digit, so that half-typed years never reach the layout. A full year
    // moves the start to January 1 and recounts the transactions for the new dates.
    if (showing_ || eBegDate->text().size() != 4)
        return;
    layout_->setFirstYear(eBegDate->text().toInt());
    ShowYear();
    markChanged();
}

// Carries out the set-up of the first year and saves it. An empty field raises 1087 and a year out
// of range 1017; both are shown and leave the form in set-up mode.
void TPeriodForm::F101Click()
{
    try {
        if (eBegDate->text().trimmed().isEmpty())
            throw EVexadorException(1087, QStringLiteral("Pradžios data"));
        layout_->setUp(eBegDate->text().toInt());
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        return;
    }
    // Cleared before ShowYear, which enables the rows according to it. ShowYear in turn has to run
    // before F10Click: setUp sets only the start and the count, and the end dates enter the copy
    // when StoreYear takes the freshly shown rows back.
    settingUp_ = false;
    eBegDate->setEnabled(false);
    setSaveHint();
    layout_->currYear = 0;
    ShowYear();
    ChangesPending = true;
    Button(bbiSAVE)->setEnabled(true);
    // "Vykdyti" carries the set-up out: the months are stored at once, so that leaving the
    // form after it loses nothing and asks nothing.
    F10Click();
}

// Takes the shown rows into the copy and writes the whole record. gb is disabled while this runs
// and enabled again on each way out. A program error is shown and the changes stay pending for
// another try; other exceptions travel on.
void TPeriodForm::F10Click()
{
    CheckLicence(pwEDIT);
    if (gb)
        gb->setEnabled(false);
    try {
        StoreYear();
        // Being local to the try block, the transaction object is destroyed before a handler runs,
        // so the message appears after it has ended.
        vx::DialogTransaction tx(*this);
        vx::savePeriodDates(layout_->Copy);
        tx.Commit();
    } catch (const EVexadorException& e) {
        if (gb)
            gb->setEnabled(true);
        ShowError(e.message());
        return;
    } catch (...) {
        if (gb)
            gb->setEnabled(true);
        throw;
    }
    if (gb)
        gb->setEnabled(true);
    ChangesPending = false;
    Button(bbiSAVE)->setEnabled(false);
}

void TPeriodForm::EditSave()
{
    if (settingUp_)
        F101Click();
    else
        F10Click();
}

void TPeriodForm::NextButtonClick()
{
    if (layout_->currYear >= vx::kMaxOpenYears - 1)
        return;
    // Stored before anything else because addYear copies names from the first year: a name just
    // typed there reaches the new year too. A No to the question leaves the edits in the copy and
    // the same year on display.
    StoreYear();
    const int next = layout_->currYear + 1;
    // nextYearSetUp looks at the year after currYear, so currYear may move on only after this
    // test. From first year 2024 with currYear 0, the question names 2025.
    if (!layout_->nextYearSetUp()) {
        const QString question = QStringLiteral("Pradėti %1 metus").arg(layout_->firstYear() + next);
        if (ConfirmYesNo(question) != vx::mrYes)
            return;
        CheckLicence(pwEDIT);
        layout_->addYear(next);
        markChanged();
    }
    layout_->currYear = next;
    ShowYear();
}

void TPeriodForm::PrevButtonClick()
{
    if (layout_->currYear <= 0)
        return;
    // Has to come before the decrement, since storeYear writes into the year currYear points to.
    StoreYear();
    --layout_->currYear;
    ShowYear();
}

// Answers true even when the year did not change, at the last open year or after a No.
bool TPeriodForm::NextItem()
{
    NextButtonClick();
    return true;
}

bool TPeriodForm::PrevItem()
{
    PrevButtonClick();
    return true;
}
