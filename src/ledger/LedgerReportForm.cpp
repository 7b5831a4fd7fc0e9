#include "ledger/LedgerReportForm.h"
#include "data/Acct_Dat.h"

#include "data/DUtils.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/ReadSnapshot.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/DialogTransaction.h"
#include "shell/Lookup.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/Report.h"
#include "shell/ReportPreview.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <vector>

namespace vx {

QButtonGroup* addRadioGroup(QWidget* aParent, QFormLayout* aFields, const QString& aName, const QString& aTitle,
                            const QStringList& aItems)
{
    auto* box = new QGroupBox(aTitle, aParent);
    box->setObjectName(aName);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(box);
    group->setObjectName(aName);
    for (int i = 0; i < aItems.size(); ++i) {
        auto* b = new QRadioButton(aItems[i], box);
        group->addButton(b, i);
        row->addWidget(b);
    }
    group->button(0)->setChecked(true);
    aFields->addRow(box);
    return group;
}

QWidget* pairRow(QWidget* aParent, QWidget* aLeft, QWidget* aRight, const QString& aMiddle)
{
    auto* w = new QWidget(aParent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(aLeft);
    if (!aMiddle.isEmpty())
        row->addWidget(new QLabel(aMiddle, w));
    row->addWidget(aRight);
    return w;
}

TLookupEdit* codeEdit(QWidget* aParent, const QString& aName, const QString& aHint)
{
    auto* e = new TLookupEdit(aParent);
    e->setObjectName(aName);
    e->setMaxLength(10);
    e->setToolTip(aHint);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& aText) {
        const QString upper = LtUpperCase(aText);
        if (upper != aText) {
            const int at = e->cursorPosition();
            e->setText(upper);
            e->setCursorPosition(at);
        }
    });
    return e;
}

void onSearch(TLookupEdit* aEdit, const std::function<void()>& aClick)
{
    aEdit->LeftButton()->setVisible(false);
    aEdit->RightButton()->setProperty("ImageIndex", 0);
    QObject::connect(aEdit->RightButton(), &QAction::triggered, aEdit, aClick);
}

QWidget* mainFormOf(QWidget* aDialog)
{
    QWidget* w = aDialog->parentWidget();
    while (w && w->parentWidget())
        w = w->parentWidget();
    return w;
}

void forEachWidget(const std::function<void(QWidget*)>& aVisit)
{
    for (QWidget* w : QApplication::allWidgets())
        aVisit(w);
}

void askChartFor(QWidget* aDialog, const QString& aText)
{
    if (QWidget* mainForm = mainFormOf(aDialog))
        AskChartForAccount(mainForm, aText);
}

bool takeChartPick(QEvent* aEvent, TVexaBtrieve* aAccounts, QLineEdit* aWaiting,
                   std::initializer_list<const QLineEdit*> aEdits,
                   const std::function<bool(const account_record_type&)>& aAccept)
{
    if (aEvent->type() != QEvent::Type(WM_DBPICKED))
        return false;
    const bool named = aEdits.size() == 0 || std::find(aEdits.begin(), aEdits.end(), aWaiting) != aEdits.end();
    if (aWaiting && aAccounts && named)
        TakePickedAccount(*aAccounts, aWaiting, *static_cast<TWindowMessage*>(aEvent), aAccept);
    return true;
}

bool isDetailAccount(const account_record_type& aAccount) { return aAccount.AccType == 'D'; }

bool checkReportDates(TDemoDate* aFrom, TDemoDate* aTo)
{
    const QColor window = QApplication::palette().base().color();
    aFrom->setColor(window);
    aTo->setColor(window);
    bool ok = true;
    TPeriodRange range;
    for (TDemoDate* c : {aFrom, aTo})
        if (!IsOpenPeriodDate(DateTime2IntDate(c->Date()), range)) {
            c->setColor(kDateErrorColor);
            ok = false;
        }
    if (aTo->Date() < aFrom->Date()) {
        aFrom->setColor(kDateErrorColor);
        ok = false;
    }
    return ok;
}

void setReportButtons(TLookupForm& aDialog, const std::function<void()>& aPrint)
{
    if (QToolButton* print = aDialog.Button(bbiPRINT)) {
        print->setToolTip(QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
        print->disconnect(&aDialog);
        QObject::connect(print, &QToolButton::clicked, &aDialog, aPrint);
    }
    if (QToolButton* save = aDialog.Button(bbiSAVE)) {
        save->setToolTip(QStringLiteral("Pasirinkti"));
        save->setEnabled(false);
    }
    if (QToolButton* cancel = aDialog.Button(bbiCANCEL)) {
        cancel->setToolTip(QStringLiteral("Grįžti"));
        cancel->setEnabled(false);
    }
}

namespace {

class DialogRunTransaction : public RunTransaction {
public:
    explicit DialogRunTransaction(TLookupForm& aForm) : transaction_(aForm) {}
    void Commit() override { transaction_.Commit(); }

private:
    DialogTransaction transaction_;
};

}  // namespace

std::unique_ptr<RunTransaction> dialogRunTransaction(TLookupForm& aDialog)
{
    return std::make_unique<DialogRunTransaction>(aDialog);
}

ReportRun::ReportRun(TLookupForm& aDialog, uint16_t aReportNo, const QString& aCaption)
{
    QWidget* mainForm = mainFormOf(&aDialog);
    viewer_ = new TReportForm(mainForm, aReportNo);
    ReportForm = viewer_;
    viewer_->PrintPreview1->DirectPrint = aDialog.ctrlFlag ||
                                          (QApplication::keyboardModifiers() & Qt::ControlModifier);
    viewer_->setWindowTitle(aCaption + QStringLiteral(" (") + (mainForm ? mainForm->windowTitle() : QString()) +
                            QLatin1Char(')'));
    viewer_->sgTitle.setColCount(1);
    viewer_->sgTitle.setRowCount(1);
    viewer_->Used[0] = true;
    viewer_->WriteReportHeader();
}

TReportForm* ReportRun::viewer() const { return viewer_; }

ReportRun::~ReportRun()
{
    if (!shown_)
        delete viewer_.data();
}

void ReportRun::build(const std::function<int(TReportGrids&)>& aBuild, bool aShow)
{
    int listed = 0;
    try {
        // One state of the books for the whole build, read under one hold of the store.
        ReadSnapshot snapshot;
        listed = aBuild(viewer_->Grids);
    } catch (const RunStopped&) {
        return;  // the user closed the dialog: nothing to show
    }
    if (!viewer_)
        return;
    if (listed == 0) {
        ShowInfo(EVexadorException(1097).message());
        return;
    }
    if (!aShow)
        return;
    viewer_->show();
    shown_ = true;
}

bool runDialogReport(TLookupForm& aDialog, QWidget* aOptions, std::initializer_list<QToolButton*> aButtons,
                     uint16_t aReportNo, const QString& aCaption, bool aPreviewOnly,
                     const std::function<int(TReportGrids&, const RunHooks&)>& aBuild, bool aShowViewer)
{
    std::vector<std::pair<QToolButton*, bool>> buttons;
    for (QToolButton* b : aButtons)
        if (b)
            buttons.emplace_back(b, b->isEnabled());
    bool progressShown = false;
    const auto end = [&] {
        aDialog.inProgress = false;
        if (progressShown)
            aDialog.ProgressStop();
        aOptions->setEnabled(true);
        for (const auto& [button, enabled] : buttons)
            button->setEnabled(enabled);
    };
    aOptions->setEnabled(false);
    for (const auto& b : buttons)
        b.first->setEnabled(false);
    aDialog.inProgress = true;
    bool shown = false;
    try {
        ReportRun report(aDialog, aReportNo, aCaption);
        if (aPreviewOnly)
            report.viewer()->PrintPreview1->DirectPrint = false;
        RunHooks hooks;
        hooks.progressStart = [&aDialog, &progressShown](int aMaximum, const QString& aTitle) {
            if (progressShown)
                aDialog.ProgressStop();
            aDialog.ProgressStart(aTitle, std::max(aMaximum, 1));
            progressShown = true;
        };
        hooks.progressStep = [&aDialog] { aDialog.ProgressStep(1); };
        hooks.beginTransaction = [&aDialog](TBtrieve&) { return dialogRunTransaction(aDialog); };
        QPointer<TReportForm> viewer = report.viewer();
        hooks.stopRequested = [&aDialog, viewer] { return !aDialog.inProgress || !viewer; };
        report.build([&](TReportGrids& aGrids) { return aBuild(aGrids, hooks); }, aShowViewer);
        shown = report.shown() && viewer;
    } catch (...) {
        end();
        throw;
    }
    const bool stopped = !aDialog.inProgress;
    end();
    if (stopped) {
        aDialog.close();  // the viewer went with the stopped run
        return false;
    }
    return shown;
}

}  // namespace vx
