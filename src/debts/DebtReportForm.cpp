/*
 * Gives the debt report dialogs their common frame and puts every build behind the same checks.
 * The constructor opens the files and makes the options box; the search button of a range edit
 * leads to sbCodeClick, which chooses the card key from the edit and starts a picker that writes
 * the chosen code back. runReport passes a dialog's own build function to runDialogReport with the
 * text of its choices. An open browser or a running build stops both another card browser and
 * another build.
 */
#include "debts/DebtReportForm.h"

#include "data/DrCr_Dat.h"
#include "data/MyErrors.h"
#include "debts/DrCrLookup.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

QString cardText(TVexaBtrieve& aCards, TKeyNumber aKey, bool aLast, bool aAccount)
{
    // The key is left switched and the file left on the record read; a failed read gives an empty
    // text.
    aCards.SetKeyNumber(aKey);
    if (!(aLast ? aCards.LastRecord() : aCards.FirstRecord()))
        return {};
    const auto& card = rec<drcr_header_record_type>(aCards);
    return (aAccount ? card.CtrlAcct : card.Code).text();
}

}  // namespace

DebtCardRanges debtCardRanges(TVexaBtrieve& aCards)
{
    if (aCards.RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Skolos"));
    // The ends of a key bound only the part it starts with, so accounts are read on the
    // account-first key and codes on the code-first one.
    return {cardText(aCards, keys::DCHD::CtrlAcctCodeType, false, true),
            cardText(aCards, keys::DCHD::CtrlAcctCodeType, true, true),
            cardText(aCards, keys::DCHD::CodeCtrlAcctType, false, false),
            cardText(aCards, keys::DCHD::CodeCtrlAcctType, true, false)};
}

TDebtReportForm::TDebtReportForm(QWidget* aOwner, const QString& aName, const QString& aCaption, int aNameRatio,
                                 const db_set_type& aFiles)
    : TPookupForm(aOwner, aName, {bbiSAVE, bbiPRINT, bbiCANCEL}), nameRatio_(aNameRatio)
{
    setWindowTitle(aCaption);
    OpenBtrs(aFiles);
    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    layout->addWidget(GroupBox1, 1);
    Fields = new QVBoxLayout(GroupBox1);
    // F10Click is pure virtual here; the lambda puts the call off until a button is used, when the
    // derived dialog exists.
    vx::setReportButtons(*this, [this] { F10Click(); });
}

bool toDateGiven(TLookupForm& aDialog, TDemoDate* aToDate)
{
    // A null edit passes as given, so a dialog without this date is not held back.
    if (!aToDate || aToDate->Date().isValid())
        return true;
    aToDate->setColor(kDateErrorColor);
    ShowError(EVexadorException(1087, QStringLiteral("Iki datos")).message());
    if (aToDate->GetControl())
        aDialog.SetFocusedControl(aToDate->GetControl());
    return false;
}

DebtReportFiles TDebtReportForm::files() const
{
    // The values are matched to the struct's members by position, so this order must follow the
    // declaration.
    return {Btr(dbCUST), Btr(dbACCT), Btr(dbDCHD), Btr(dbDCLN), Btr(dbINVC), Btr(dbPCHD)};
}

TLookupEdit* TDebtReportForm::rangeEdit(const QString& aName, const QString& aHint, bool aByAccount)
{
    TLookupEdit* e = codeEdit(GroupBox1, aName, aHint);
    // sbCodeClick reads this property back under the same name to choose the key.
    e->setProperty("byAccount", aByAccount);
    vx::onSearch(e, [this, e] { sbCodeClick(e); });
    return e;
}

// Rests on both pointers being null while no browser is shown.
bool TDebtReportForm::lookupOpen() const { return LookupFromDrCr || OtherLookup; }

void TDebtReportForm::sbCodeClick(TLookupEdit* aEdit)
{
    if (lookupOpen() || inProgress)
        return;
    Active = aEdit;
    sKeyNo = aEdit->property("byAccount").toBool() ? keys::DCHD::CtrlAcctCodeType : keys::DCHD::CodeCtrlAcctType;
    // The width is that of the options box, but at least 276 + nameRatio_: with a ratio of 100, a
    // box 300 wide gives 376. The callback tests Active because a QPointer turns null when its
    // edit is destroyed.
    cardPicker_.Start(GroupBox1, "LookupFromDrCr",
                      debtCardPick(*Btr(dbDCHD), *Btr(dbCUST), sKeyNo, aEdit->text(),
                                   std::max(GroupBox1->width(), 276 + nameRatio_), nameRatio_,
                                   [this](const QString& aCode) {
                                       if (Active)
                                           Active->setText(aCode);
                                   }));
}

void TDebtReportForm::pickOther(const char* aName, const PickRequest& aRequest)
{
    otherPicker_.Start(GroupBox1, aName, aRequest);
}

void TDebtReportForm::LookupDblClick()
{
    cardPicker_.DblClick();
    otherPicker_.DblClick();
}

void TDebtReportForm::LookupCancelClick()
{
    cardPicker_.End();
    otherPicker_.End();
}

void TDebtReportForm::runReport(uint16_t aReportNo, const QString& aCaption, bool aStoppable,
                                const std::function<int(TReportGrids&, const RunHooks&)>& aBuild)
{
    // The licence is checked last, so a call refused for a running build or an open browser never
    // gets to it.
    if (inProgress || lookupOpen() || !CheckLicence(pwREPORT))
        return;
    // aBuild is captured by reference, so the lambda must not be kept beyond this call; the
    // choices are read before the build starts and copied in.
    runDialogReport(*this,
                    {.ReportNo = aReportNo,
                     .Caption = aCaption,
                     .Options = GroupBox1,
                     .Stoppable = aStoppable,
                     .StatusOnBar = true},
                    [&aBuild, choices = choicesText()](TReportGrids& aGrids, const RunHooks& aHooks) {
                        aGrids.Choices = choices;
                        return aBuild(aGrids, aHooks);
                    });
}

QString TDebtReportForm::choicesText() const
{
    ReportChoices choices;
    AddChoices(choices);
    return choices.text();
}

void TDebtReportForm::AddChoices(ReportChoices&) const {}

}  // namespace vx
