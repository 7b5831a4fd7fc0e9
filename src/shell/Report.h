#pragma once
// TReportForm: the report viewer. A report builder fills its four grids with rows of
// text, the viewer lays them out on pages in the report's font and paper (page settings
// kept per report number under "wReport"), previews them with thumbnails, prints a page
// range and exports to a word-processor document, a spreadsheet or a PDF. It opens no
// data file. User-interface thread only.
//
// How a report dialog fills and shows a report:
//   auto* f = new TReportForm(mainWindow, 1049);   // the builder's report number
//   ReportForm = f;                                // the builders' global, see below
//   f->PrintPreview1->DirectPrint = ctrlHeld;      // optional: print without preview
//   f->setWindowTitle(QStringLiteral("Klientai") + " (" + mainWindow->windowTitle() + ")");
//   f->sgTitle.setColCount(1); f->sgTitle.setRowCount(1); f->Used[0] = true;
//   f->WriteReportHeader();                        // company name and address lines
//   f->sgTitle.appendRow({QStringLiteral("KLIENTŲ SĄRAŠAS")});  // own title rows
//   f->sgReportLines.setColCount(1 + dataCols); f->sgReportLines.FixedCols = 1;
//   f->sgReportLines.setRowCount(1); f->Used[3] = true;
//   f->sgNewPage.setColCount(f->sgReportLines.ColCount());   // always, even unused:
//   f->sgNewPage.FixedCols = f->sgReportLines.FixedCols;     // the layout checks both
//   f->sgNewPage.appendRow({"mRepeat", "-", "-"}); f->sgNewPage.appendRow({"", "Kodas", "Pavadinimas"});
//   f->Used[2] = true;                             // the column captions on every page
//   f->sgHeader.setColCount(f->sgReportLines.ColCount() - 1);   // optional declarations:
//   f->sgHeader.setCell(1, 0, "mRight NUMBER0.00"); f->Used[1] = true;  // cell k: column k+1
//   for each line: f->sgReportLines.appendRow({marker, cell1, cell2, ...});
//       markers: "" plain, "mRight", "mCenter", "mRepeat" (rule lines), "mBeg".."mEnd"
//       keep-together blocks, "mNewPage" a forced break, "SORT" the spreadsheet filter
//       on the row above
//   f->show();     // not modal; the layout runs once the window is shown; the form
//                  // deletes itself when closed. If show() throws, delete f.
// Values arrive formatted: the viewer never formats amounts or dates itself.
#include "shell/Lookup.h"
#include "shell/PrntSettings.h"
#include "shell/ReportLayout.h"

#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPrinter;
class QSpinBox;
class QToolButton;
class TNumInp;
class TPrintPreview;
class TThumbnailPreview;

class TReportForm : public TLookupForm {
    Q_OBJECT
public:
    TReportForm(QWidget* aOwner, uint16_t aReportNo);
    ~TReportForm() override;

    // The report model (see ReportLayout.h); builders write these.
    TReportGrids Grids;
    TStringGrid& sgTitle = Grids.sgTitle;
    TStringGrid& sgNewPage = Grids.sgNewPage;
    TStringGrid& sgReportLines = Grids.sgReportLines;
    TStringGrid& sgHeader = Grids.sgHeader;
    std::array<bool, 8>& Used = Grids.Used;
    int& StartPageNo = Grids.StartPageNo;

    uint16_t ReportNo;
    TPrntSettings PrntSettings;
    // Plain-text copies of the last layout, for the word-processor export.
    QStringList WordList;
    QStringList TitleList;

    // Appends the loaded company's name and address lines to sgTitle, column 0.
    void WriteReportHeader();

    // Lays the whole report out again (nothing happens while the preview is busy).
    void RenderStringGrid();
    // The first layout, posted to itself as WM_RENDERREPORT when the form is shown.
    void WMRenderReport();

    // The printer the viewer prints on; tests point it at a PDF file.
    QPrinter& Printer() { return *printer_; }
    // The report font of the page settings.
    QFont ReportFont() const;
    // Paper and margins of the page settings in page units.
    ReportPaper Paper() const;
    // The printer's unprintable margins, the least margins the edits accept.
    TMarginsMm MinimumMargins() const { return minMargins_; }

    // Toolbar and panel handlers.
    void sbPrntSelectClick();
    void cbFontNameChange();
    void niFontSizeChange();
    void tbBoldClick();
    void tbItalicClick();
    void eMarginsChange();
    void cbZoomChange();
    void PrintSpeedButtonClick();
    void sbSaveDefClick();
    void WordSpeedButtonClick();
    void TableSpeedButtonClick();
    void ExcelSpeedButtonClick(bool toPdf);
    void PageNoChange();

    // Page navigation on the panel's buttons.
    bool FirstItem() override;
    bool PrevItem() override;
    bool NextItem() override;
    void LastItem() override;
    // The panel's Cancel stops a running layout.
    void EditCancel() override;
    bool FormCloseQuery() override;
    void SetNavButtons() override;

    // The last export's file.
    QString LastExportFile() const { return lastExport_; }
    // Whether a layout runs now.
    bool LayoutRunning() const { return layoutRunning_; }

    TPrintPreview* PrintPreview1;
    TThumbnailPreview* ThumbnailPreview;
    TNumInp* PageNo;
    QToolButton* sbZoom;
    QComboBox* cbZoom;
    QToolButton* sbPrntSelect;
    QComboBox* cbFontName;
    QSpinBox* niFontSize;
    QToolButton* sbMargin;
    QLineEdit* eMarginLeft;
    QLineEdit* eMarginTop;
    QLineEdit* eMarginRight;
    QLineEdit* eMarginBottom;
    QToolButton* tbBold;
    QToolButton* tbItalic;
    QToolButton* sbPrntPages;
    TNumInp* niFrPage;
    TNumInp* niToPage;
    QToolButton* sbSaveDef;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildToolbar(QWidget* parent);
    void loadToolbar();
    void loadSettings();
    void takePrinterDefaults(bool keepFont);
    void changed();        // settings differ from the stored ones: save enabled, layout again
    void beginDoc();
    void endDoc(bool completed);
    void setExportButtons(bool on);
    void setPageNo(int page);
    void afterPageTurn();
    bool toolbarBusy() const;
    // A written export told in the status line and opened.
    void exported(const QString& file, const QString& what);
    // The export's file: the report named by its caption, title and the run's choices
    // (ReportDocumentName), aWord after them for a second kind of one extension.
    QString exportFileName(const QString& aExtension, const QString& aWord = {}) const;
    // Saves through `write`; a failure offers the save dialog. Empty when nothing was written.
    QString writeExport(const QString& proposed, const QString& filter,
                        const std::function<void(const QString&)>& write);
    void guarded(const std::function<void()>& action);

    std::unique_ptr<QPrinter> printer_;
    TMarginsMm minMargins_;
    bool layoutRunning_ = false;
    bool relayoutWanted_ = false;
    bool loadingToolbar_ = false;
    QString lastExport_;
};

// The viewer the current builder fills; builders use it, nothing else does.
extern QPointer<TReportForm> ReportForm;

namespace vx {

// The save dialog of an export whose file could not be written: gets the proposed file
// and returns the chosen one, empty when cancelled. Tests install one; an empty function
// shows the real dialog.
using ReportSaveAnswerer = std::function<QString(const QString& proposedFile)>;
void setReportSaveAnswerer(ReportSaveAnswerer answerer);

// Makes the printer of every viewer created afterwards (tests: a printer writing a PDF
// file). An empty function gives the system's default printer again.
using ReportPrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
void setReportPrinterFactory(ReportPrinterFactory factory);

// How often (milliseconds) a running layout lets waiting events through, so that Cancel
// and Close reach it; tests set 0 to let them through before every row.
void setReportEventPumpInterval(int milliseconds);

}  // namespace vx
