#include "shell/ReportRun.h"

#include "data/MyErrors.h"
#include "data/ReadSnapshot.h"
#include "shell/Lookup.h"
#include "shell/MyDlgs.h"
#include "shell/MyForms.h"
#include "shell/Report.h"
#include "shell/ReportPreview.h"
#include "shell/Run.h"

#include <QApplication>
#include <QToolButton>
#include <algorithm>
#include <optional>
#include <vector>

namespace vx {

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
        ShowInfo(nothingWord_.isEmpty() ? EVexadorException(1097).message()
                                        : EVexadorException(1097, nothingWord_).message());
        return;
    }
    if (!aShow)
        return;
    viewer_->show();
    shown_ = true;
}

bool runDialogReport(TLookupForm& aDialog, const DialogReport& aReport,
                     const std::function<int(TReportGrids&, const RunHooks&)>& aBuild)
{
    DialogRun run(aDialog, aReport.Options, aReport.Buttons);
    bool shown = false;
    {
        ReportRun report(aDialog, aReport.ReportNo, aReport.Caption);
        if (aReport.PreviewOnly)
            report.viewer()->PrintPreview1->DirectPrint = false;
        RunHooks hooks = run.hooks(aReport.ProgressTitle, aReport.StatusOnBar);
        hooks.beginTransaction = [&aDialog](TBtrieve&) { return dialogRunTransaction(aDialog); };
        QPointer<TReportForm> viewer = report.viewer();
        hooks.stopRequested = {};
        if (aReport.Stoppable)
            hooks.stopRequested = [&aDialog, viewer] { return !aDialog.inProgress || !viewer; };
        // Begun before the build's snapshot, which then reads without the store file's map.
        std::optional<OnePass> pass;
        if (aReport.OnePass)
            pass.emplace();
        // The bar goes before the viewer is shown (a direct print starts from the viewer).
        report.build(
            [&](TReportGrids& aGrids) {
                const int listed = aBuild(aGrids, hooks);
                run.stopProgress();
                return listed;
            },
            aReport.ShowViewer);
        shown = report.shown() && viewer;
    }
    if (run.end() && aReport.Stoppable) {
        aDialog.close();  // the viewer went with the stopped run
        return false;
    }
    return shown;
}

}  // namespace vx
