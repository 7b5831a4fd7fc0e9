// TCreditReportForm: the dialog of the debts report (debts/DrCr_Rep.h).
#include "debts/DrCr_Rep.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The registration runs during static initialisation, and its text is the same name that the
// constructor hands to TDebtReportForm.
const bool creditReportFormRegistered =
    registerDialogClass<TCreditReportForm>(QStringLiteral("TCreditReportForm"), {.ShowAtOnce = true});

// The order matters: Request() reads a yes/no group as true when the checked id is 1, so the "yes"
// caption has to stay second.
const QStringList kNoYes{QStringLiteral("Ne"), QStringLiteral("Taip")};

// Works on a copy of the widget's palette and changes the Base role alone, so the other colours of
// the edit stay as they were.
void colourEdit(QWidget* aEdit, const QColor& aColour)
{
    QPalette p = aEdit->palette();
    p.setColor(QPalette::Base, aColour);
    aEdit->setPalette(p);
}

}  // namespace

TCreditReportForm::TCreditReportForm(QWidget* aOwner)
    : TDebtReportForm(aOwner, QStringLiteral("TCreditReportForm"), QStringLiteral("Skolos"), 182)
{
    const vx::DebtsReportRequest defaults = vx::debtsReportDefaults(files(), TodayDate);
    // Kept for the life of the form, because AddChoices() later passes these offered values next
    // to the current ones.
    offered_ = defaults;

    auto* ranges = new QGridLayout;
    Fields->addLayout(ranges);
    elFrAcct = rangeEdit(QStringLiteral("elFrAcct"), QStringLiteral("Nuo sąskaitos"), true);
    elToAcct = rangeEdit(QStringLiteral("elToAcct"), QStringLiteral("Iki"), true);
    elFrCode = rangeEdit(QStringLiteral("elFrCode"), QStringLiteral("Nuo kodo"), false);
    elToCode = rangeEdit(QStringLiteral("elToCode"), QStringLiteral("Iki"), false);
    elFrPty = vx::codeEdit(GroupBox1, QStringLiteral("elFrPty"), QStringLiteral("Nuo požymio"));
    elToPty = vx::codeEdit(GroupBox1, QStringLiteral("elToPty"), QStringLiteral("Iki"));
    auto* dateImage = new QLabel(GroupBox1);
    dateImage->setObjectName(QStringLiteral("dtImage"));
    eFrDate = new QLineEdit(GroupBox1);
    eFrDate->setObjectName(QStringLiteral("eFrDate"));
    eFrDate->setMaxLength(10);
    eFrDate->setFocusPolicy(Qt::ClickFocus);
    // Label and editor pairs fill a grid of four columns, two pairs to a row. For i = 5 the row is
    // 5 / 2 = 2, the label goes to column 2 and the editor to column 3.
    const std::pair<QString, QWidget*> cells[] = {
        {QStringLiteral("Nuo sąskaitos"), elFrAcct}, {QStringLiteral("Iki"), elToAcct},
        {QStringLiteral("Nuo kodo"), elFrCode},      {QStringLiteral("Iki"), elToCode},
        {QStringLiteral("Nuo požymio"), elFrPty},    {QStringLiteral("Iki"), elToPty},
        {QStringLiteral("Iki datos"), dateImage},    {QStringLiteral("nuo datos"), eFrDate},
    };
    for (int i = 0; i < 8; ++i) {
        ranges->addWidget(new QLabel(cells[i].first, GroupBox1), i / 2, (i % 2) * 2);
        ranges->addWidget(cells[i].second, i / 2, (i % 2) * 2 + 1);
    }
    auto* options = new QHBoxLayout;
    Fields->addLayout(options);
    QFormLayout* columns[2] = {new QFormLayout, new QFormLayout};
    options->addLayout(columns[0]);
    options->addLayout(columns[1]);
    // Request() casts the checked id straight to vx::DebtsOrder, so the captions and the enum must
    // stay in step. The same holds for rgDocs, rgTerm and rgNeg with their enums.
    rgSort = vx::addRadioGroup(GroupBox1, columns[0], QStringLiteral("rgSort"), QStringLiteral("Pagal"),
                               {QStringLiteral("Klientą"), QStringLiteral("Kontr.sąsk."), QStringLiteral("Mums/mūsų"),
                                QStringLiteral("DB/CR"), QStringLiteral("Požymį")});
    rgDocs = vx::addRadioGroup(GroupBox1, columns[0], QStringLiteral("rgDocs"), QStringLiteral("Dokumentus"),
                               {QStringLiteral("Ne"), QStringLiteral("Taip"), QStringLiteral("Be mokėjimų")});
    rgTerm = vx::addRadioGroup(GroupBox1, columns[0], QStringLiteral("rgTerm"), QStringLiteral("Terminas"),
                               {QStringLiteral("Ne"), QStringLiteral("Taip"), QStringLiteral("Visus")});
    rgPaid = vx::addRadioGroup(GroupBox1, columns[1], QStringLiteral("rgPaid"), QStringLiteral("Apmokėtus"), kNoYes);
    rgNull = vx::addRadioGroup(GroupBox1, columns[1], QStringLiteral("rgNull"), QStringLiteral("Nulius"), kNoYes);
    rgNeg = vx::addRadioGroup(GroupBox1, columns[1], QStringLiteral("rgNeg"), QStringLiteral("Neigiamus"),
                              {QStringLiteral("Ne"), QStringLiteral("Taip"), QStringLiteral("Vien")});
    rgMerge = vx::addRadioGroup(GroupBox1, columns[1], QStringLiteral("rgMerge"), QStringLiteral("Sudengti"), kNoYes);
    // Changing the choice toggles two buttons, the one going off and the one coming on. Acting on
    // the second alone runs rgDocsClick() once, when the new choice is already in force.
    connect(rgDocs, &QButtonGroup::idToggled, this, [this](int, bool aOn) {
        if (aOn)
            rgDocsClick();
    });
    // The edit is captured by value, so each search handler keeps its own edit after the loop
    // variable has moved on.
    for (TLookupEdit* e : {elFrPty, elToPty})
        vx::onSearch(e, [this, e] { sbPropertyClick(e); });
    resize(640, 600);
    setMinimumHeight(390);

    dtToDate = new TDemoDate(dateImage);
    // The period's start may not convert to a valid date; the picker then gets no lower limit.
    const QDate earliest = IntDate2DateTime(PeriodDates.BegDate);
    if (earliest.isValid())
        dtToDate->setMinDate(earliest);
    // The date is set before the change handler is attached, so this assignment does not start a
    // check while the form is still being filled.
    dtToDate->setDate(IntDate2DateTime(defaults.ToDate));
    dtToDate->setOnChange([this](QObject*) { dtDateChange(); });
    connect(eFrDate, &QLineEdit::textChanged, this, [this] { dtDateChange(); });
    elFrAcct->setText(defaults.FrAcct);
    elToAcct->setText(defaults.ToAcct);
    elFrCode->setText(defaults.FrCode);
    elToCode->setText(defaults.ToCode);
    elFrPty->setText(defaults.FrPty);
    elToPty->setText(defaults.ToPty);
    ControlsBuilt();
    // The first check is made by hand, after both dates have their starting values, so that
    // colours and the print button agree with them from the start.
    dtDateChange();
    PostAfterCreate();
}

// Puts each option group on its first choice after the base class has done its part. The group's
// other button goes off by itself, as the groups are exclusive.
void TCreditReportForm::CreateForm()
{
    TDebtReportForm::CreateForm();
    for (QButtonGroup* g : {rgSort, rgDocs, rgPaid, rgNull, rgTerm, rgNeg, rgMerge})
        g->button(0)->setChecked(true);
    // Called directly because a button that was already checked sends no toggle signal, and the
    // state of the "Visus" term would then not be settled.
    rgDocsClick();
}

// Ties the term choice to the document choice: "Visus" can be picked only while documents are
// listed. With "Taip" and "Visus" chosen, switching documents to "Ne" moves the term to "Ne" and
// greys "Visus" out.
void TCreditReportForm::rgDocsClick()
{
    QAbstractButton* all = rgTerm->button(int(vx::DebtsTerm::All));
    const bool withDocs = rgDocs->checkedId() != int(vx::DebtsDocs::No);
    // The choice has to move before the button is disabled, since a disabled button can stay
    // checked and Request() would still read it.
    if (!withDocs && all->isChecked())
        rgTerm->button(int(vx::DebtsTerm::No))->setChecked(true);
    all->setEnabled(withDocs);
}

void TCreditReportForm::dtDateChange()
{
    // Both fields return to the normal colour first, so a corrected date loses its error mark
    // whichever field was edited.
    const QColor normal = palette().color(QPalette::Base);
    dtToDate->setColor(normal);
    colourEdit(eFrDate, normal);
    int errorAt = 0;
    const QString text = eFrDate->text().trimmed();
    // An empty from-date counts as 0, meaning no lower date, and is not an error.
    const int32_t from = text.isEmpty() ? 0 : Str2IntDate(text, errorAt);
    const bool badFrom = errorAt != 0;
    // Text that failed to parse is not compared. Equal dates pass; a from-date of 2 May with a
    // to-date of 1 May marks both fields and disables printing.
    const bool reversed = !badFrom && from != 0 && DateTime2IntDate(dtToDate->Date()) < from;
    if (reversed) {
        dtToDate->setColor(kDateErrorColor);
        colourEdit(eFrDate, kDateErrorColor);
    } else if (badFrom) {
        colourEdit(eFrDate, kDateErrorColor);
    }
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(!reversed && !badFrom);
}

vx::DebtsReportRequest TCreditReportForm::Request() const
{
    vx::DebtsReportRequest r;
    r.FrAcct = elFrAcct->text();
    r.ToAcct = elToAcct->text();
    r.FrCode = elFrCode->text();
    r.ToCode = elToCode->text();
    r.FrPty = elFrPty->text();
    r.ToPty = elToPty->text();
    r.ToDate = DateTime2IntDate(dtToDate->Date());
    // The parser needs this out argument, but it is not read here; dtDateChange() is what judges
    // the text.
    int errorAt = 0;
    const QString from = eFrDate->text().trimmed();
    r.FrDate = from.isEmpty() ? 0 : Str2IntDate(from, errorAt);
    // A group with nothing checked reports -1, which is raised to 0 so that the casts below get
    // the first choice.
    auto chosen = [](const QButtonGroup* g) { return std::max(0, g->checkedId()); };
    r.Order = vx::DebtsOrder(chosen(rgSort));
    r.Docs = vx::DebtsDocs(chosen(rgDocs));
    r.Paid = chosen(rgPaid) == 1;
    r.Nulls = chosen(rgNull) == 1;
    r.Term = vx::DebtsTerm(chosen(rgTerm));
    r.Negatives = vx::DebtsNegatives(chosen(rgNeg));
    r.Merge = chosen(rgMerge) == 1;
    return r;
}

void TCreditReportForm::F10Click()
{
    if (!vx::toDateGiven(*this, dtToDate))
        return;
    // One snapshot of the controls serves the whole run. The lambda borrows it by reference, so
    // the build has to finish before this method returns.
    const vx::DebtsReportRequest request = Request();
    runReport(vx::kDebtsReport, QStringLiteral("Skolos įmonei"), true,
              [this, &request](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                  return vx::buildDebtsReport(files(), request, aGrids, aHooks);
              });
}

void TCreditReportForm::sbPropertyClick(TLookupEdit* aEdit)
{
    // No second list is opened over an open one, nor while a report is being built.
    if (lookupOpen() || inProgress)
        return;
    // Both attribute edits share this method, so the one that asked is remembered for the Picked
    // handler.
    Active = aEdit;
    // The column widths are shares of 464: 90 + 90 + 284. At a width of 928 they become 180, 180
    // and 568, and a narrower box still gets the full 464.
    const int w = std::max(GroupBox1->width(), 464);
    vx::PickRequest r;
    r.File = Btr(dbCUST);
    r.Key = keys::CUST::Proprty;
    r.Start = aEdit->text();
    r.Columns = {{QStringLiteral("Požymis"), QStringLiteral("Vardas"), QStringLiteral("Pavadinimas")},
                 {w * 90 / 464, w * 90 / 464, w * 284 / 464},
                 [](const void* aRecord, TLookupItem& item) {
                     const auto& c = *static_cast<const customer_record_type*>(aRecord);
                     item.Caption = c.Proprty.text();
                     item.SubItems << c.Code.text() << c.Name.text();
                 }};
    r.Picked = [this](const void* aRecord) {
        if (Active)
            Active->setText(static_cast<const customer_record_type*>(aRecord)->Proprty.text());
    };
    pickOther("LookupFromCustomer", r);
}

void TCreditReportForm::AddChoices(vx::ReportChoices& aChoices) const
{
    // The title states the date alone.
    aChoices.range(QStringLiteral("sąskaitos"), elFrAcct->text(), elToAcct->text(), offered_.FrAcct, offered_.ToAcct);
    aChoices.range(QStringLiteral("kodai"), elFrCode->text(), elToCode->text(), offered_.FrCode, offered_.ToCode);
    aChoices.range(QStringLiteral("požymiai"), elFrPty->text(), elToPty->text(), offered_.FrPty, offered_.ToPty);
    // The from-date is given as typed, trimmed but not reformatted, and is left out when empty.
    if (!eFrDate->text().trimmed().isEmpty())
        aChoices.word(QStringLiteral("nuo ") + eFrDate->text().trimmed());
    for (const QButtonGroup* g : {rgSort, rgDocs, rgPaid, rgNull, rgTerm, rgNeg, rgMerge})
        aChoices.option(g);
}
