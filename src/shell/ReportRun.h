#pragma once
// One report run of a dialog into a new viewer: the viewer is made under the report's number
// with the company rows in its title, printed at once with Ctrl held, shown when the build
// listed something, and dropped when it listed nothing (information 1097), was stopped or
// failed. The build reads one snapshot of the store. UI thread only.
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QToolButton;
class QWidget;
class TLookupForm;
class TReportForm;
struct TReportGrids;

namespace vx {

struct RunHooks;

class ReportRun {
public:
    ReportRun(TLookupForm& aDialog, uint16_t aReportNo, const QString& aCaption);
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    TReportForm* viewer() const;
    // aBuild fills the grids and answers the entries listed; without aShow the viewer stays
    // unseen and goes with the run (an output of its own, such as a template workbook).
    void build(const std::function<int(TReportGrids&)>& aBuild, bool aShow = true);
    // Whether build showed the viewer.
    bool shown() const { return shown_; }
    // The word of "nothing found" (the genitive of what the report lists), none by default.
    void setNothingWord(const QString& aWord) { nothingWord_ = aWord; }

private:
    QPointer<TReportForm> viewer_;
    QString nothingWord_;
    bool shown_ = false;
};

// How a dialog runs a report into a new viewer (runDialogReport).
struct DialogReport {
    uint16_t ReportNo = 0;
    QString Caption = {};
    QWidget* Options = nullptr;          // disabled while the build works
    std::vector<QToolButton*> Buttons = {};  // likewise, each given back as it was
    bool PreviewOnly = false;            // never printed at once, Ctrl held or not
    bool ShowViewer = true;              // without it the viewer stays unseen (ReportRun::build)
    bool Stoppable = true;               // a close of the dialog stops the build
    QString ProgressTitle = {};          // the bar's title in place of the build's own
    bool StatusOnBar = false;            // the build's status texts shown on the bar
    bool OnePass = false;                // the build reads each page of the books about once (vx::OnePass)
};

// One report run of a dialog into a new viewer (ReportRun, DialogRun): the build's progress
// goes to the dialog's bar and its transactions are the dialog's; when stoppable, a close of
// the dialog stops the build at its next step, drops the viewer and closes the dialog. True
// when the viewer was shown. The caller checks the right and its browsers first.
bool runDialogReport(TLookupForm& aDialog, const DialogReport& aReport,
                     const std::function<int(TReportGrids&, const RunHooks&)>& aBuild);

}  // namespace vx
