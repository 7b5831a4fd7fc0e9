#pragma once
// The print preview of the report viewer and its thumbnail strip. TPrintPreview keeps
// the finished pages of one report (from RenderStringGrid) with their paper and font,
// shows one page at a zoom or fitted to the window, and prints a page range on a
// QPrinter. It lays nothing out itself. TThumbnailPreview shows small pictures of an
// attached preview's pages and turns a click into the preview's current page.
// User-interface thread only.
#include "shell/ReportLayout.h"

#include <QListWidget>
#include <QPointer>
#include <QScrollArea>

class QPrinter;

enum TPreviewState { psEmpty, psReady, psCreating, psPrinting };
enum TZoomState { zsZoomOther, zsZoomToWidth, zsZoomToHeight, zsZoomToFit };

class TPrintPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit TPrintPreview(QWidget* parent = nullptr);

    TPreviewState State() const { return state_; }
    void setState(TPreviewState state) { state_ = state; }
    // A layout or a print runs.
    bool Busy() const { return state_ == psCreating || state_ == psPrinting; }

    // Set by a builder before the viewer is shown: the pages go to the printer and the
    // viewer closes instead of showing them.
    bool DirectPrint = false;

    // Takes the pages of a layout; the current page becomes 1 (0 without pages).
    void setDocument(ReportLayout layout, const ReportPaper& paper, const QFont& font);
    const ReportLayout& Layout() const { return layout_; }
    const ReportPaper& Paper() const { return paper_; }
    const QFont& ReportFont() const { return font_; }

    int TotalPages() const { return static_cast<int>(layout_.pages.size()); }
    int CurrentPage() const { return currentPage_; }
    // Pages count from 1; a number outside 1..TotalPages is ignored.
    void setCurrentPage(int page);

    // Zoom in percent of the page's real size on the screen.
    int Zoom() const { return zoom_; }
    void setZoom(int percent);
    TZoomState ZoomState() const { return zoomState_; }
    void setZoomState(TZoomState state);

    // One page as an image (pages count from 1).
    QImage PageImage(int page, double dotsPerInch) const;

    // Prints pages from..to (counted from 1) as one job named `title`; the printer gets
    // the report's paper. Raises vx::Error when the printer refuses the job.
    void PrintPages(QPrinter& printer, int from, int to, const QString& title);

signals:
    void NewDocument(); // other pages (followed by Change)
    void Change();      // other pages or another current page
    void ZoomChange();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class PageView;
    void applyZoom();

    PageView* view_;
    TPreviewState state_ = psEmpty;
    ReportLayout layout_;
    ReportPaper paper_;
    QFont font_;
    int currentPage_ = 0;
    int zoom_ = 100;
    TZoomState zoomState_ = zsZoomOther;
};

class TThumbnailPreview : public QListWidget {
    Q_OBJECT
public:
    explicit TThumbnailPreview(QWidget* parent = nullptr);

    // Attaches a preview (nullptr detaches): the strip follows its pages and current page.
    void setPrintPreview(TPrintPreview* preview);
    TPrintPreview* PrintPreview() const { return preview_; }

private:
    void rebuild();
    void followCurrentPage();

    QPointer<TPrintPreview> preview_;
};
