/*
 * Builds a header's panels and splitters and keeps panel widths, splitter places and grid columns
 * in step. The panel widths are the source: layOut() positions everything from them and
 * fitColumns() passes them to the grid, so a width change needs both. A drag first moves just the
 * splitter's frame and reports its number; splitterMoved() then reads that place back as a panel
 * width, lays out again and stores the places.
 */
#include "shell/SplitterHeader.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

namespace vx {

// Only views of the caller's arrays are kept, so the arrays must outlive this object.
SplitterHeader::SplitterHeader(std::span<QLabel* const> aPanels, std::span<QFrame* const> aSplitters, Look aLook)
    : panels_(aPanels), splitters_(aSplitters), look_(aLook)
{
}

// aCaptions and aWidths must be at least as long as aPanels, whose size drives the loop. The
// header widget owns the panels as their parent.
void SplitterHeader::makePanels(QWidget* aHeader, std::span<const QString> aCaptions, std::span<const int> aWidths,
                                int aHeight, std::span<QLabel*> aPanels)
{
    for (std::size_t i = 0; i < aPanels.size(); ++i) {
        auto* p = new QLabel(aCaptions[i], aHeader);
        p->setObjectName(QStringLiteral("Panel") + QString::number(i + 1));
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Raised);
        p->setAlignment(Qt::AlignCenter);
        p->resize(aWidths[i], aHeight);
        aPanels[i] = p;
    }
}

QToolButton* SplitterHeader::panelButton(QLabel* aPanel, const char* aName, const QString& aText, const QString& aHint)
{
    aPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    aPanel->setIndent(4);
    auto* b = new QToolButton(aPanel);
    b->setObjectName(QLatin1String(aName));
    b->setText(aText);
    b->setToolTip(aHint);
    b->setEnabled(false);
    b->setFixedSize(b->sizeHint());
    return b;
}

int SplitterHeader::fitToButton(QWidget* aHeader, std::span<QLabel* const> aPanels, const QToolButton* aButton,
                                int aLeast)
{
    // Two pixels more than the button, because layOut() puts it at y = 1: one pixel stays free
    // above and one below.
    const int height = std::max(aLeast, aButton->height() + 2);
    aHeader->setFixedHeight(height);
    for (QLabel* p : aPanels)
        p->resize(p->width(), height);
    return height;
}

void SplitterHeader::makeSplitters(QWidget* aHeader, int aWidth, int aHeight, QObject* aFilter,
                                   std::span<QFrame*> aSplitters)
{
    for (std::size_t i = 0; i < aSplitters.size(); ++i) {
        auto* s = new QFrame(aHeader);
        s->setObjectName(QStringLiteral("Splitter") + QString::number(i + 1));
        s->setCursor(Qt::SplitHCursor);
        s->resize(aWidth, aHeight);
        s->installEventFilter(aFilter);
        aSplitters[i] = s;
    }
}

// Panels 50, 30 and 40 wide with splitters of 2 land at 0, 52 and 84, the splitters at 50 and 82.
void SplitterHeader::layOut() const
{
    int left = 0;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        QLabel* p = panels_[i];
        p->move(left, 0);
        left += p->width();
        if (QToolButton* b = p->findChild<QToolButton*>())
            b->move(p->width() - b->width() - 2, 1);
        if (i < splitters_.size()) {
            splitters_[i]->move(left, 0);
            left += look_.SplitterWidth;
        }
    }
}

void SplitterHeader::fitColumns(QTableWidget& aGrid) const
{
    // Relies on there being one panel more than splitters: back() is then the panel of the last
    // column, the one without a splitter.
    for (std::size_t i = 0; i < splitters_.size(); ++i)
        aGrid.setColumnWidth(int(i), panels_[i]->width() + look_.SplitterWidth);
    aGrid.setColumnWidth(int(splitters_.size()), panels_.back()->width() + 1);
}

// Panel i takes the room from the end of the panels before it up to splitter i.
int SplitterHeader::panelWidthFor(int aSplitter, int aLeft) const
{
    // With a first panel of 50 and splitters of 2, splitter 2 at 100 gives panel 2 a width of 100
    // - 52 = 48. A place left of the panel's start gives a negative difference, which the minimum
    // width replaces.
    int before = 0;
    for (int j = 0; j < aSplitter - 1; ++j)
        before += panels_[std::size_t(j)]->width() + look_.SplitterWidth;
    return std::max(look_.MinPanelWidth, aLeft - before);
}

QString SplitterHeader::placeKey(const QString& aGroup, int aSplitter)
{
    return aGroup + QStringLiteral("/Splitter") + QString::number(aSplitter) + QStringLiteral("/Left");
}

void SplitterHeader::restore(QSettings& aSettings, const QString& aGroup, QTableWidget& aGrid) const
{
    // Goes from left to right because each width is worked out from the panels before it, which
    // must already have their restored widths.
    for (int i = 1; i <= int(splitters_.size()); ++i) {
        bool readable = false;
        const int left = aSettings.value(placeKey(aGroup, i)).toInt(&readable);
        // A missing, non-numeric or non-positive place leaves the panel's width alone.
        if (!readable || left <= 0 || left == splitters_[std::size_t(i - 1)]->x())
            continue;
        QLabel* p = panels_[std::size_t(i - 1)];
        p->resize(panelWidthFor(i, left), p->height());
        layOut();
    }
    fitColumns(aGrid);
}

void SplitterHeader::splitterMoved(int aSplitter, QSettings& aSettings, const QString& aGroup,
                                   QTableWidget& aGrid) const
{
    if (aSplitter < 1 || aSplitter > int(splitters_.size()))
        return;
    QLabel* p = panels_[std::size_t(aSplitter - 1)];
    p->resize(panelWidthFor(aSplitter, splitters_[std::size_t(aSplitter - 1)]->x()), p->height());
    layOut();
    fitColumns(aGrid);
    // Read after layOut(), so the kept places have the minimum width applied and are not the raw
    // drop position.
    for (int i = 1; i <= int(splitters_.size()); ++i)
        aSettings.setValue(placeKey(aGroup, i), splitters_[std::size_t(i - 1)]->x());
}

bool SplitterHeader::dragged(QObject* aWatched, QEvent* aEvent, const std::function<void(int)>& aMoved) const
{
    const auto at = std::find(splitters_.begin(), splitters_.end(), aWatched);
    if (at == splitters_.end() || aEvent->type() != QEvent::MouseMove)
        return false;
    auto* m = static_cast<QMouseEvent*>(aEvent);
    // A move without the left button is consumed too but shifts nothing. The mouse position is
    // relative to the splitter, so it is mapped to the header first, and the splitter stops at the
    // left edge.
    if (m->buttons() & Qt::LeftButton) {
        QFrame* s = *at;
        s->move(std::max(0, s->mapToParent(m->position().toPoint()).x()), 0);
        aMoved(int(at - splitters_.begin()) + 1);
    }
    return true;
}

}  // namespace vx
