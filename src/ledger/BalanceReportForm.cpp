/*
 * Supplies the controls and steps shared by the balance statement dialogs, which add their own
 * F10Click. The constructor creates the options box and the journal edits, and the Add methods
 * place them on the grid rows a dialog chooses. The journal range is filled by
 * ShowWholeJournalRange or picked through sbJournalClick. RunReport then hands the dialog's build
 * function to runDialogReport, together with the choices that AddStatementChoices helped to word.
 */
#include "ledger/BalanceReportForm.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/Lookup.h"
#include "shell/NumInput.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/ReportRun.h"
#include "shell/mmDropDownPanel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

TLookupEdit* journalEdit(QWidget* aParent, const char* aName)
{
    auto* e = new TLookupEdit(aParent);
    e->setObjectName(QLatin1String(aName));
    e->setMaxLength(10);
    return e;
}

}  // namespace

// Each button's id is its index in aItems, so with "Ne" and "Taip" a checked id of 1 means "Taip".
// aItems must not be empty, because button 0 is checked without a test. The button group belongs
// to the box and is deleted with it.
QGroupBox* optionGroup(QWidget* aParent, const char* aName, const QString& aTitle, const QStringList& aItems,
                       QButtonGroup*& aButtons)
{
    auto* box = new QGroupBox(aTitle, aParent);
    box->setObjectName(QLatin1String(aName));
    auto* layout = new QVBoxLayout(box);
    aButtons = new QButtonGroup(box);
    for (int i = 0; i < aItems.size(); ++i) {
        auto* b = new QRadioButton(aItems[i], box);
        aButtons->addButton(b, i);
        layout->addWidget(b);
    }
    aButtons->button(0)->setChecked(true);
    return box;
}

TBalanceReportForm::TBalanceReportForm(QWidget* aOwner, const QString& aName, const QString& aCaption,
                                       int aBrowserBase)
    : TPookupForm(aOwner, aName, {bbiPREV, bbiSAVE, bbiPRINT, bbiCANCEL, _bbiEXIT}), browserBase_(aBrowserBase)
{
    setWindowTitle(aCaption);
    GroupBox1 = new QWidget(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Grid = new QGridLayout(GroupBox1);
    // The edits exist from here on but have no grid cell until AddJournalsAndLevel places them.
    elFrJournal = journalEdit(GroupBox1, "elFrJournal");
    elToJournal = journalEdit(GroupBox1, "elToJournal");
    for (TLookupEdit* e : {elFrJournal, elToJournal})
        vx::onSearch(e, [this, e] { sbJournalClick(e); });
    // F10Click is pure virtual at this point; wrapped in a lambda it is called only on a click,
    // when the derived dialog is complete.
    vx::setReportButtons(*this, [this] { F10Click(); });
}

QLabel* TBalanceReportForm::AddLabel(const char* aName, const QString& aText, int aRow, int aColumn)
{
    auto* l = new QLabel(aText, GroupBox1);
    l->setObjectName(QLatin1String(aName));
    Grid->addWidget(l, aRow, aColumn);
    return l;
}

// Takes up two grid rows, aRow and aRow + 1, so the next controls belong on aRow + 2 or below. The
// caller keeps the returned edit, which AddStatementChoices needs later.
TNumInp* TBalanceReportForm::AddJournalsAndLevel(int aRow, const char* aToLabel)
{
    AddLabel("lFrJournal", QStringLiteral("Nuo žurnalo"), aRow, 0);
    Grid->addWidget(elFrJournal, aRow, 1);
    AddLabel(aToLabel, QStringLiteral("Iki"), aRow, 2);
    Grid->addWidget(elToJournal, aRow, 3);
    auto* level = new TNumInp(GroupBox1);
    level->setObjectName(QStringLiteral("eToLevel"));
    level->setDatatype(dtWord);
    level->setDecimals(0);
    // One character, so the level is a single digit.
    level->setMaxLength(1);
    AddLabel("lToLevel", QStringLiteral("Spausdinti sąskaitas iki"), aRow + 1, 0);
    Grid->addWidget(level, aRow + 1, 1);
    AddLabel("Label1", QStringLiteral("lygio"), aRow + 1, 2);
    return level;
}

void TBalanceReportForm::AddStatementOptions(int aRow, QButtonGroup*& aGeneral, QButtonGroup*& aInactive)
{
    const QStringList noYes{QStringLiteral("Ne"), QStringLiteral("Taip")};
    Grid->addWidget(optionGroup(GroupBox1, "rgGeneral", QStringLiteral("Įtraukti sumines sąskaitas"), noYes, aGeneral),
                    aRow, 0, 1, 2);
    Grid->addWidget(optionGroup(GroupBox1, "rgInactive", QStringLiteral("Įtraukti neveiklias sąskaitas"), noYes,
                                aInactive),
                    aRow, 2, 1, 1);
    // The inactive accounts' caption is the widest of the row; its column keeps room for it.
    Grid->setColumnMinimumWidth(2, 190);
}

// GLJL must be open already, as its wrapper is used without a test. Only keys are read, and the
// texts come from the key buffer.
void TBalanceReportForm::ShowWholeJournalRange()
{
    TVexaBtrieve& journals = *Btr(dbGLJL);
    TKeyBuff key{};
    journals.FirstKey(keys::GLJL::Code, key);
    if (!journals.IsamOK)
        throw EVexadorException(1020, QStringLiteral("žurnalo"));
    QString text;
    Key2String(dbGLJL, keys::GLJL::Code, key, text);
    elFrJournal->setText(text);
    // Needs no check of its own: the first key was found, so there is a last one. With a single
    // journal both edits show the same code.
    journals.LastKey(keys::GLJL::Code, key);
    Key2String(dbGLJL, keys::GLJL::Code, key, text);
    elToJournal->setText(text);
}

// Nothing here watches the date controls: Print keeps the state of the last call, so a dialog has
// to call this again after a date changes.
void TBalanceReportForm::CheckDates(TDemoDate* aFrom, TDemoDate* aTo)
{
    const bool ok = vx::checkReportDates(aFrom, aTo);
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(ok);
}

void TBalanceReportForm::RunReport(uint16_t aReportNo, const QString& aCaption,
                                   const std::function<int(TReportGrids&, const RunHooks&)>& aBuild,
                                   const QString& aChoices)
{
    // A second start during a running build is dropped silently, before the licence is asked for.
    if (inProgress || !CheckLicence(pwREPORT))
        return;
    // The build function captures by reference, so it is valid only until this call returns.
    runDialogReport(*this,
                    {.ReportNo = aReportNo,
                     .Caption = aCaption,
                     .Options = GroupBox1,
                     .ProgressTitle = QStringLiteral("minutėlę...")},
                    [&](TReportGrids& aGrids, const RunHooks& aHooks) {
                        // Set before aBuild runs, so the grids already carry the choices while
                        // they are filled.
                        aGrids.Choices = aChoices;
                        return aBuild(aGrids, aHooks);
                    });
}

void TBalanceReportForm::AddStatementChoices(ReportChoices& aChoices, const TNumInp* aToLevel,
                                             const QButtonGroup* aGeneral, const QButtonGroup* aInactive) const
{
    // Level 3 is stated as "iki lygio 3"; 9 adds nothing.
    const QString level = aToLevel->text().trimmed();
    if (level != QLatin1String("9"))
        aChoices.word(QStringLiteral("iki lygio ") + level);
    aChoices.option(aGeneral);
    aChoices.option(aInactive);
}

void TBalanceReportForm::sbJournalClick(TLookupEdit* aEdit)
{
    // While a list is open a further click does nothing, so Active stays the edit that list was
    // opened for.
    if (LookupFromJournal)
        return;
    Active = aEdit;
    vx::pickLedgerCode(journalLookup_, *this, vx::LookupOf::Journals, aEdit, GroupBox1, browserBase_);
}

void TBalanceReportForm::LookupFromJournalDblClick() { journalLookup_.DblClick(); }

void TBalanceReportForm::LookupFromJournalCancelClick() { journalLookup_.End(); }

}  // namespace vx
