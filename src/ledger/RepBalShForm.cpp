// TBalSheetForm: the view of the balance sheet (ledger/RepBalSh.h).
#include "ledger/RepBalSh.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/MyDlgs.h"
#include "shell/NumInput.h"
#include "shell/ReportChoices.h"
#include "shell/mmDropDownPanel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Initialising this constant is what registers the form under its class name; nothing in the file
// reads the value.
const bool balSheetFormRegistered =
    registerDialogClass<TBalSheetForm>(QStringLiteral("TBalSheetForm"), {.ShowAtOnce = true});

// The digit count limits the entry twice: as the numeric format and as the maximum text length, so
// an edit for 2 digits takes no third character.
TNumInp* digitsEdit(QWidget* aParent, const char* aName, int aDigits)
{
    auto* e = new TNumInp(aParent);
    e->setObjectName(QLatin1String(aName));
    e->setDatatype(dtWord);
    e->setDecimals(0);
    e->setDigits(int16_t(aDigits));
    e->setMaxLength(aDigits);
    return e;
}

// Without a focus policy the field is passed over by Tab and by clicks, so the period number stays
// the field to type in.
QLineEdit* shownText(QWidget* aParent, const char* aName)
{
    auto* e = new QLineEdit(aParent);
    e->setObjectName(QLatin1String(aName));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

}  // namespace

TBalSheetForm::TBalSheetForm(QWidget* aOwner)
    : TBalanceReportForm(aOwner, QStringLiteral("TBalSheetForm"), QStringLiteral("Balansas"), 358)
{
    ePeriod = digitsEdit(GroupBox1, "ePeriod", 2);
    eName = shownText(GroupBox1, "eName");
    rzeToDate = shownText(GroupBox1, "rzeToDate");
    AddLabel("lPeriod", QStringLiteral("Laikotarpis"), 0, 0);
    Grid->addWidget(ePeriod, 0, 1);
    Grid->addWidget(eName, 0, 2);
    Grid->addWidget(rzeToDate, 0, 3);
    eToLevel = AddJournalsAndLevel(1, "lToJournal");
    AddStatementOptions(3, rgGeneral, rgInactive);
    Grid->addWidget(vx::optionGroup(GroupBox1, "rgNewPage", QStringLiteral("Skolas į naują psl."),
                                    {QStringLiteral("Ne"), QStringLiteral("Taip")}, rgNewPage),
                    3, 3, 1, 1);
    resize(620, 300);
    // Both typing and a setText reach ePeriodChange(), so the name and date edits must exist
    // before this connection.
    connect(ePeriod, &QLineEdit::textChanged, this, [this] { ePeriodChange(); });
    ControlsBuilt();
    PostAfterCreate();
}

void TBalSheetForm::CreateForm()
{
    // Names TPookupForm itself, so a CreateForm() of the class between would not run here.
    TPookupForm::CreateForm();
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD});
    const int periods = vx::periodCount(PeriodDates);
    // Period 0 is enterable just for a user with the any-date right; others start at 1.
    ePeriod->setMin(vx::anyDateAuthorized() ? 0 : 1);
    // Keeps the range valid when no period is defined: with 0 periods the maximum is still 1.
    ePeriod->setMax(std::max(periods, 1));
    int period = PeriodOfDate(TodayDate);
    // Falls back to the last period when today lies in none or beyond the defined ones: with 12
    // periods, both 0 and 14 become 12.
    if (period == 0 || period > periods)
        period = periods;
    ePeriod->setText(QString::number(period));
    // Called directly because QLineEdit sends no textChanged when the new text equals the old one.
    ePeriodChange();
    ShowWholeJournalRange();
    eToLevel->setText(QStringLiteral("9"));
    for (QButtonGroup* g : {rgGeneral, rgInactive, rgNewPage})
        g->button(0)->setChecked(true);
    Active = nullptr;
}

void TBalSheetForm::ePeriodChange()
{
    // Takes the form's own base colour again, which undoes a colour left on the edit by an earlier
    // check.
    QPalette p = ePeriod->palette();
    p.setColor(QPalette::Base, palette().color(QPalette::Base));
    ePeriod->setPalette(p);
    bool ok = false;
    const int n = ePeriod->text().trimmed().toInt(&ok);
    // The range is tested before the cast to uint8_t; otherwise 300 would wrap to 44 and find the
    // wrong period. A text that is no number, or a number outside 1 to the period count, gives
    // null, and the shown name and date stay as they were.
    const vx::period_entry_type* entry =
        ok && n >= 1 && n <= vx::periodCount(PeriodDates) ? vx::periodEntry(PeriodDates, uint8_t(n)) : nullptr;
    if (!entry)
        return;
    toDate = vx::balanceSheetDate(PeriodDates, n);
    rzeToDate->setText(IntDate2Str(toDate));
    eName->setText(entry->Name.text());
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(true);
}

vx::BalanceSheetRequest TBalSheetForm::Request() const
{
    vx::BalanceSheetRequest r;
    bool ok = false;
    r.Period = ePeriod->text().trimmed().toInt(&ok);
    // An empty text fails toInt() as well, so it ends here with error 11 and no report starts.
    if (!ok)
        throw EVexadorException(11, ePeriod->text());
    r.FrJournal = elFrJournal->text();
    r.ToJournal = elToJournal->text();
    r.ToLevel = eToLevel->text();
    r.Summaries = rgGeneral->checkedId() == 1;
    r.Inactive = rgInactive->checkedId() == 1;
    r.NewPage = rgNewPage->checkedId() == 1;
    return r;
}

void TBalSheetForm::F10Click()
{
    if (inProgress || !Btr(dbACCT))
        return;
    // Read once before the run, so the range check and the builder work on the same values.
    const vx::BalanceSheetRequest request = Request();
    if (!ePeriod->Valid(request.Period))
        return;  // the edit told its range
    // The title states the journals and the date.
    vx::ReportChoices choices;
    AddStatementChoices(choices, eToLevel, rgGeneral, rgInactive);
    choices.option(rgNewPage);
    // The builder captures the request by reference and must therefore be run before F10Click()
    // returns. It answers 1 when the balance sheet has something to show and 0 otherwise.
    RunReport(
        vx::kBalanceSheetReport, QStringLiteral("Balansas"),
        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
            return vx::buildBalanceSheet({Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)}, PeriodDates, request,
                                         aGrids, aHooks, [](const QString& aMessage) { ShowInfo(aMessage); })
                       .shows()
                       ? 1
                       : 0;
        },
        choices.text());
}
