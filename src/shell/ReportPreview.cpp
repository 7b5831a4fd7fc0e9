/*
 * Shows one page of a layout at a chosen or fitted zoom, prints a range of pages, and keeps a
 * strip of thumbnails in step with the page shown. The preview owns the layout, paper and font;
 * its inner widget and the strip read them from there. A new document is announced first and the
 * page change after it, so the strip has its rows before it selects one. Page numbers start at 1,
 * and 0 means there is no page.
 */
#include "shell/ReportPreview.h"

#include "shell/ReportPainter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollBar>
#include <cmath>

namespace {

constexpr int kPageMargin = 10;         // pixels of grey around the shown page
constexpr double kThumbnailDpi = 14.0;  // an A4 page is about 115 pixels high

class EReportPrintError : public vx::Error {
public:
    using vx::Error::Error;
};

double screenDpi(const QWidget* w) { return w->logicalDpiX() > 0 ? w->logicalDpiX() : 96.0; }

}  // namespace

// The page itself, sized to the paper at the zoom; the scroll area moves it.
class TPrintPreview::PageView : public QWidget {
public:
    explicit PageView(TPrintPreview* owner) : QWidget(owner), owner_(owner) {}

    // Zoom 150 on a screen of 96 dots per inch gives 144.
    double dotsPerInch() const { return owner_->zoom_ / 100.0 * screenDpi(this); }
    QSize pageSize() const
    {
        const double dpi = dotsPerInch();
        return {static_cast<int>(std::lround(owner_->paper_.width * dpi / 2540.0)),
                static_cast<int>(std::lround(owner_->paper_.height * dpi / 2540.0))};
    }
    void updateSize()
    {
        const QSize page = pageSize();
        resize(page.width() + 2 * kPageMargin, page.height() + 2 * kPageMargin);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        if (owner_->state_ == psEmpty)
            return;
        const QRect page(QPoint(kPageMargin, kPageMargin), pageSize());
        painter.fillRect(page, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(page.adjusted(0, 0, -1, -1));
        if (owner_->currentPage_ < 1 || owner_->currentPage_ > owner_->TotalPages())
            return;
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Moves the origin to the sheet's corner, because item positions are measured from the
        // paper's edge.
        painter.translate(page.topLeft());
        PaintReportPage(painter, owner_->layout_.pages[static_cast<size_t>(owner_->currentPage_ - 1)], owner_->font_,
                        dotsPerInch());
    }

private:
    TPrintPreview* owner_;
};

TPrintPreview::TPrintPreview(QWidget* parent) : QScrollArea(parent), view_(new PageView(this))
{
    setObjectName(QStringLiteral("PrintPreview1"));
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidget(view_);
    view_->updateSize();
}

void TPrintPreview::setDocument(ReportLayout layout, const ReportPaper& paper, const QFont& font)
{
    layout_ = std::move(layout);
    paper_ = paper;
    font_ = font;
    // Set along with the paper before applyZoom(), which needs the paper's size and repaints the
    // view.
    currentPage_ = layout_.pages.empty() ? 0 : 1;
    applyZoom();
    emit NewDocument();
    emit Change();
}

void TPrintPreview::setCurrentPage(int page)
{
    // Ignoring the page already shown also avoids a needless repaint and jump to the top when its
    // thumbnail is chosen.
    if (page < 1 || page > TotalPages() || page == currentPage_)
        return;
    currentPage_ = page;
    view_->update();
    verticalScrollBar()->setValue(0);
    emit Change();
}

void TPrintPreview::setZoom(int percent)
{
    // A zoom given as a number ends the fitting, so later resizes leave it alone.
    zoomState_ = zsZoomOther;
    zoom_ = std::clamp(percent, 5, 800);
    view_->updateSize();
    emit ZoomChange();
}

void TPrintPreview::setZoomState(TZoomState state)
{
    zoomState_ = state;
    applyZoom();
    emit ZoomChange();
}

void TPrintPreview::applyZoom()
{
    if (zoomState_ != zsZoomOther && paper_.width > 0 && paper_.height > 0) {
        const double dpi = screenDpi(this);
        // The grey on both sides plus 2 pixels to spare.
        const double room = 2.0 * kPageMargin + 2;
        const double byWidth = (viewport()->width() - room) * 2540.0 * 100.0 / (paper_.width * dpi);
        const double byHeight = (viewport()->height() - room) * 2540.0 * 100.0 / (paper_.height * dpi);
        double z = zoomState_ == zsZoomToWidth ? byWidth : zoomState_ == zsZoomToHeight ? byHeight
                                                                                        : std::min(byWidth, byHeight);
        // Cut down, not rounded, so the page does not outgrow the room. A viewport 822 wide leaves
        // 800 pixels; for a width of 21000 at 96 dots per inch that is 100.8, so zoom 100.
        zoom_ = std::max(5, static_cast<int>(z));
    }
    view_->updateSize();
}

void TPrintPreview::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    if (zoomState_ != zsZoomOther)
        applyZoom();
}

// A page number out of range gives a null image.
QImage TPrintPreview::PageImage(int page, double dotsPerInch) const
{
    if (page < 1 || page > TotalPages())
        return {};
    return RenderReportPage(layout_.pages[static_cast<size_t>(page - 1)], paper_, font_, dotsPerInch);
}

// Prints pages from..to, both included. A range outside the document prints nothing and raises no
// error; a failure of the printer raises EReportPrintError.
void TPrintPreview::PrintPages(QPrinter& printer, int from, int to, const QString& title)
{
    if (from < 1 || to > TotalPages() || from > to)
        return;
    const bool landscape = paper_.width > paper_.height;
    // The size is given upright and the turn by the orientation: paper of 29700 by 21000 becomes
    // 210 by 297 mm, landscape.
    const QSizeF portraitMm(std::min(paper_.width, paper_.height) / 100.0,
                            std::max(paper_.width, paper_.height) / 100.0);
    printer.setFullPage(true);  // page units are measured from the paper's corner
    printer.setPageLayout(QPageLayout(QPageSize(portraitMm, QPageSize::Millimeter),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    printer.setDocName(title);
    const TPreviewState previous = state_;
    state_ = psPrinting;
    QPainter painter;
    const bool begun = painter.begin(&printer);
    bool ok = begun;
    for (int p = from; ok && p <= to; ++p) {
        // begin() has already opened the first sheet, so only the later ones need newPage().
        if (p > from)
            ok = printer.newPage();
        if (ok)
            PaintReportPage(painter, layout_.pages[static_cast<size_t>(p - 1)], font_, printer.resolution());
    }
    if (begun)
        ok = painter.end() && ok;
    // Restored before the throw, so a failed print does not leave the preview in the printing
    // state.
    state_ = previous;
    if (!ok)
        throw EReportPrintError(QStringLiteral("Nepavyko išspausdinti ataskaitos „%1“").arg(title));
}

// ---------------------------------------------------------------------------------

TThumbnailPreview::TThumbnailPreview(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("ThumbnailPreview"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSpacing(4);
    setIconSize(QSize(90, 120));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when nothing is selected, which must not turn pages.
        if (preview_ && row >= 0)
            preview_->setCurrentPage(row + 1);
    });
}

// Ties the strip to a preview, letting go of the one before; null leaves it empty.
void TThumbnailPreview::setPrintPreview(TPrintPreview* preview)
{
    if (preview_)
        disconnect(preview_, nullptr, this, nullptr);
    preview_ = preview;
    clear();
    if (preview_) {
        connect(preview_, &TPrintPreview::NewDocument, this, &TThumbnailPreview::rebuild);
        connect(preview_, &TPrintPreview::Change, this, &TThumbnailPreview::followCurrentPage);
        rebuild();
        followCurrentPage();
    }
}

void TThumbnailPreview::rebuild()
{
    // Clearing and filling the list can change its current row, and that signal would turn the
    // preview's page.
    const QSignalBlocker block(this);
    clear();
    const ReportPaper& paper = preview_->Paper();
    const double longest = std::max(paper.width, paper.height);
    // The longer side of the paper gets the icon's height: 120 pixels for 29700 units is about
    // 10.3 dots per inch.
    const double dpi = longest > 0 ? iconSize().height() * 2540.0 / longest : kThumbnailDpi;
    for (int p = 1; p <= preview_->TotalPages(); ++p) {
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(preview_->PageImage(p, dpi))), QString::number(p));
        item->setTextAlignment(Qt::AlignHCenter);
        addItem(item);
    }
}

void TThumbnailPreview::followCurrentPage()
{
    // Blocked so that following the preview does not send the page back to it. Without a document
    // the row becomes -1, which selects nothing.
    const QSignalBlocker block(this);
    setCurrentRow(preview_->CurrentPage() - 1);
}
