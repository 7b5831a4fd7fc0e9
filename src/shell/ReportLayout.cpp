/*
 * Turns the filled grids into pages of positioned text in a single pass, and collects the
 * plain-text lines beside them. Column widths are measured over the header and body before
 * anything but the first page number is placed, because header, centred title rows and body share
 * them. From then on one vertical position moves down the page: title, header, then body rows,
 * with a new page begun when it reaches the bottom margin or a marker in column 0 asks for it. The
 * text copy is built from the same widths, but in whole blanks and without the landscape spread.
 */
#include "shell/ReportLayout.h"

#include "data/Utils.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstdint>

// ---------------------------------------------------------------------------------
// Measuring

struct FontReportMeasure::Private {
    QFontMetricsF body;
    QFontMetricsF pageNumber;
    int blankCache = -1;
};

QFont FontReportMeasure::pageFont(const QFont& font, double pointSize)
{
    QFont scaled(font);
    // One pixel of this font is one page unit: 10 points give 10 * 2540 / 72 = 353 pixels.
    // Painting must use this same font, or the text would not fit the boxes measured here.
    scaled.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize * 2540.0 / 72.0))));
    scaled.setHintingPreference(QFont::PreferNoHinting);
    scaled.setKerning(false);
    return scaled;
}

// A font whose size was set in pixels reports a point size of -1 and is measured as 10 points.
// PaintReportPage has the same fallback, and the two must stay equal.
FontReportMeasure::FontReportMeasure(const QFont& font)
    : d(new Private{QFontMetricsF(pageFont(font, font.pointSizeF() > 0 ? font.pointSizeF() : 10.0)),
                    QFontMetricsF(pageFont(font, 8.0))})
{
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares it.
FontReportMeasure::~FontReportMeasure() = default;

int FontReportMeasure::textWidth(const QString& text) const
{
    return static_cast<int>(std::lround(d->body.horizontalAdvance(text)));
}

int FontReportMeasure::lineHeight() const { return static_cast<int>(std::lround(d->body.height())); }

int FontReportMeasure::pageNumberWidth(const QString& text) const
{
    return static_cast<int>(std::lround(d->pageNumber.horizontalAdvance(text)));
}

bool ReportWantsThumbnails(const TReportGrids& grids) { return grids.sgReportLines.RowCount() < 1000; }

// ---------------------------------------------------------------------------------
// Layout

namespace {

// Row markers, read from column 0 of a grid. mNewPage, mTitle, mBeg and mEnd must be the whole
// cell; renderBodyRow looks for mCenter, mRight and mRepeat inside it, so those can be combined in
// one cell.
const QString kNewPage = QStringLiteral("mNewPage");
const QString kBeg = QStringLiteral("mBeg");
const QString kEnd = QStringLiteral("mEnd");
const QString kTitle = QStringLiteral("mTitle");
const QString kCenter = QStringLiteral("mCenter");
const QString kRight = QStringLiteral("mRight");
const QString kRepeat = QStringLiteral("mRepeat");

enum class RowMode { Plain, Centre, Repeat };

// Whether every row after aRow is empty: a print that ends each of its documents with a
// break (the pay slips) leaves nothing for a page after the last one.
bool onlyBlankAfter(const TStringGrid& aBody, int aRow)
{
    // Column 0 is checked too, so a later row that holds nothing but a marker still counts as
    // content.
    for (int row = aRow + 1; row < aBody.RowCount(); ++row)
        for (int col = 0; col < aBody.ColCount(); ++col)
            if (!aBody.Cells(col, row).isEmpty())
                return false;
    return true;
}

// Holds references to its inputs and moves its result out of run(), so one object serves one
// layout and must not outlive the arguments.
class Layouter {
public:
    Layouter(const TReportGrids& g, const ReportPaper& p, const ReportMeasure& m, const ReportLayoutHooks& h)
        : g_(g), paper_(p), m_(m), hooks_(h)
    {
        // At least 1: blank_ is a divisor in the blank counts, and a line height of 0 would keep
        // yPos_ from ever reaching the bottom.
        lineHeight_ = std::max(1, m_.lineHeight());
        blank_ = std::max(1, m_.textWidth(QStringLiteral(" ")));
        gap_ = m_.unitsPerInch() / 10;
        left_ = paper_.marginLeft;
        top_ = paper_.marginTop;
        bottom_ = paper_.height - paper_.marginBottom;
    }

    ReportLayout run();

private:
    bool keepGoing() const { return !hooks_.keepGoing || hooks_.keepGoing(); }
    // The last page in the list is the one being filled, so it is not counted.
    int totalPages() const { return static_cast<int>(out_.pages.size()) - 1; }  // completed pages
    ReportPage& page() { return out_.pages.back(); }
    // Whole blanks that fit into the width, rounded down; a negative width, from a text wider than
    // its column, gives 0.
    static int blanksFor(int width, int blank) { return width > 0 ? width / blank : 0; }

    void checkColumns() const;
    bool measureColumns();
    void spreadColumns();
    void renderTitle();
    void renderNewPageHeader();
    bool renderBody();
    void renderBodyRow(int row);

    void beginPage(bool headerFromEvent);
    void newPage(bool headerFromEvent = true);
    void estimatePages(int row);
    void drawCell(int x, int width, int textX, const QString& text);
    // Lays out one centred cell; returns the right edge of its box.
    int centredCell(int x, int colWidth, const QString& text, QString& line);
    void plainCell(int x, int colWidth, const QString& text, QString& line);

    const TReportGrids& g_;
    const ReportPaper& paper_;
    const ReportMeasure& m_;
    const ReportLayoutHooks& hooks_;
    int lineHeight_, blank_, gap_, left_, top_, bottom_;
    // -1 until the first block is placed; whichever of title, header or body comes first sets it
    // to the top margin.
    int yPos_ = -1;
    // Indexed by grid column; the fixed columns keep width 0 and are never drawn.
    std::vector<int> cols_;
    std::vector<int> after_;   // from each column's box to the next column: the gap and its share of the spread
    ReportLayout out_;
};

// cols_ is sized by the body but also indexed by the header's columns, so a difference would read
// past its end or shift the texts.
void Layouter::checkColumns() const
{
    if (g_.sgNewPage.ColCount() != g_.sgReportLines.ColCount())
        throw EReportLayoutError(QStringLiteral("REPORT-> NewPage ColCount <> Lines ColCount"));
    if (g_.sgNewPage.FixedCols != g_.sgReportLines.FixedCols)
        throw EReportLayoutError(QStringLiteral("REPORT-> NewPage FixedCols <> Lines FixedCols"));
}

ReportLayout Layouter::run()
{
    checkColumns();
    // The page must exist before anything is drawn, since page() takes the last one in the list.
    beginPage(false);  // page 1: no page is complete yet, so no header from the event
    if (!measureColumns()) {
        // A stop during measuring leaves one page that carries only its number.
        out_.completed = false;
        return std::move(out_);
    }
    spreadColumns();
    renderTitle();
    renderNewPageHeader();
    if (yPos_ < 0)
        yPos_ = top_;
    out_.completed = renderBody();
    return std::move(out_);
}

// Finds the widest text of every unfixed column, with one blank added so that neighbours do not
// touch. Returns false when the hook stops it.
bool Layouter::measureColumns()
{
    const TStringGrid& body = g_.sgReportLines;
    cols_.assign(static_cast<size_t>(body.ColCount()), 0);
    const auto widen = [&](const TStringGrid& grid, int row) {
        for (int c = body.FixedCols; c < body.ColCount(); ++c)
            cols_[c] = std::max(cols_[c], m_.textWidth(grid.Cells(c, row) + QLatin1Char(' ')));
    };
    widen(body, 0);  // row 0 counts whatever its marker
    for (int row = 1; row < g_.sgNewPage.RowCount(); ++row)
        if (g_.sgNewPage.Cells(0, row) != kCenter)
            widen(g_.sgNewPage, row);
    for (int row = 1; row < body.RowCount(); ++row) {
        if (!keepGoing())
            return false;
        const QString marker = body.Cells(0, row);
        // Repeat rows are filled up to the width later and centred texts may stand out of their
        // column, so neither sets a width. mCenter must be the whole marker here: a row that
        // combines it with other text still widens the columns.
        if (!marker.contains(kRepeat) && marker != kCenter)
            widen(body, row);
    }
    return true;
}

// The spread moves columns, never what is in them: a caption, its rule and its right-aligned
// amounts stay together as the builder measured them. Each column but the last takes a share
// of the spare width after it in proportion to its own width, so a narrow number column stays
// by the name beside it. The plain-text copy keeps the plain gaps.
void Layouter::spreadColumns()
{
    const int first = g_.sgReportLines.FixedCols;
    const int last = static_cast<int>(cols_.size()) - 1;
    after_.assign(cols_.size(), gap_);
    // With a single column there is no gap to widen.
    if (!paper_.landscape || last <= first)
        return;
    // The right edge the table has without the spread; the spare width is what remains from there
    // to the right margin.
    int right = left_ + (last - first) * gap_ + cols_[last];
    std::int64_t widths = 0;
    for (int c = first; c < last; ++c) {
        right += cols_[c];
        widths += cols_[c];
    }
    const int spare = paper_.width - paper_.marginRight - right;
    if (spare <= 0 || widths <= 0)
        return;
    int given = 0;
    for (int c = first; c < last; ++c) {
        // Rounded down: a spare of 100 over three equal columns gives 33 each, and the 1 left over
        // goes into the last gap below. The product is taken in 64 bits.
        const int share = static_cast<int>(spare * std::int64_t{cols_[c]} / widths);
        after_[c] += share;
        given += share;
    }
    after_[last - 1] += spare - given;  // what the rounding left, so the last column ends at the margin
}

// Opens a page and puts its number in the top right corner. With headerFromEvent the continuation
// header is drawn first, at yPos_, which the caller must have set.
void Layouter::beginPage(bool headerFromEvent)
{
    out_.pages.emplace_back();
    if (headerFromEvent && totalPages() > 0)
        renderNewPageHeader();
    // The new page is already in the list, so totalPages() counts those before it and the first
    // page shows StartPageNo itself.
    const QString number = QStringLiteral("Psl. %1").arg(totalPages() + g_.StartPageNo);
    const int w = m_.pageNumberWidth(number);
    const int right = paper_.width - paper_.printerMinRight;
    ReportItem item;
    item.box = QRect(right - w, paper_.printerMinTop, w, lineHeight_);
    item.textX = right - w;
    item.text = number;
    item.pageNumber = true;
    page().items.push_back(std::move(item));
}

void Layouter::newPage(bool headerFromEvent)
{
    // Reset before beginPage, which may draw the header at this position.
    yPos_ = top_;
    beginPage(headerFromEvent);
}

void Layouter::estimatePages(int row)
{
    if (hooks_.pageEstimate)
        hooks_.pageEstimate(totalPages() * g_.sgReportLines.RowCount() / (row + 1) + 1);
}

void Layouter::drawCell(int x, int width, int textX, const QString& text)
{
    // Empty cells make no item; the callers move x on themselves.
    if (text.isEmpty())
        return;
    ReportItem item;
    item.box = QRect(x, yPos_, width, lineHeight_);
    item.textX = textX;
    item.text = text;
    page().items.push_back(std::move(item));
}

int Layouter::centredCell(int x, int colWidth, const QString& text, QString& line)
{
    const int w = m_.textWidth(text);
    int v = colWidth - w;
    int boxWidth = colWidth;
    // A text wider than its column keeps its full width and starts at x. The box grows with it,
    // and the returned edge pushes the next columns right.
    if (v < 0) {
        v = 0;
        boxWidth = w;
    }
    drawCell(x, boxWidth, x + v / 2, text);
    const int before = blanksFor(v / 2, blank_);
    line += QString(before, QLatin1Char(' ')) + text;
    // The blanks after the text are the total less those before it, so the rounding is done once.
    // Column 1000, text 400, gap 254, blank 100: v is 600, 3 blanks go before and 854 / 100 - 3 =
    // 5 after.
    line += QString(std::max(0, (v + gap_) / blank_ - before), QLatin1Char(' '));
    return x + boxWidth;
}

void Layouter::plainCell(int x, int colWidth, const QString& text, QString& line)
{
    drawCell(x, colWidth, x, text);
    line += text + QString(blanksFor(colWidth + gap_ - m_.textWidth(text), blank_), QLatin1Char(' '));
}

void Layouter::renderTitle()
{
    if (!g_.Used[0])
        return;
    const TStringGrid& title = g_.sgTitle;
    // Read before the loop adds rows: the title is drawn again after each mNewPage break, but its
    // copy is taken only the first time.
    const bool wantCopy = out_.TitleList.isEmpty();
    // The title's cells have widths of their own, not the body's, except in centred rows, which
    // stand over the body columns.
    std::vector<int> widths(static_cast<size_t>(title.ColCount()), 0);
    for (int c = title.FixedCols; c < title.ColCount(); ++c)
        for (int row = 0; row < title.RowCount(); ++row)
            widths[c] = std::max(widths[c], m_.textWidth(title.Cells(c, row) + QLatin1Char(' ')));
    if (yPos_ < 0)
        yPos_ = top_;
    for (int row = 0; row < title.RowCount(); ++row) {
        const bool centred = title.FixedCols > 0 && title.Cells(0, row).contains(kCenter);
        int x = left_;
        // A title of one column is centred on the paper, not between the margins, but never starts
        // left of the left margin.
        if (title.ColCount() == 1)
            x = std::max(left_, (paper_.width - m_.textWidth(title.Cells(0, row))) / 2);
        QString copy;
        QString unusedLine;
        for (int c = title.FixedCols; c < title.ColCount(); ++c) {
            const QString text = title.Cells(c, row);
            int right;
            int after = gap_;
            if (centred && c < static_cast<int>(cols_.size())) {
                // An empty cell still takes up its column, so the following texts stay over
                // theirs.
                right = text.isEmpty() ? x + cols_[c] : centredCell(x, cols_[c], text, unusedLine);
                after = after_[c];
            } else {
                drawCell(x, widths[c], x, text);
                right = x + widths[c];
            }
            x = right + after;
            copy += text;
        }
        if (wantCopy)
            out_.TitleList.append(copy);
        yPos_ += lineHeight_;
        if (yPos_ >= bottom_)
            newPage();
    }
}

void Layouter::renderNewPageHeader()
{
    if (!g_.Used[2])
        return;
    const TStringGrid& header = g_.sgNewPage;
    if (yPos_ < 0)
        yPos_ = top_;
    // No row here may start a new page: newPage() comes back to this method through beginPage()
    // and would recurse.
    for (int row = 0; row < header.RowCount(); ++row) {
        const bool centred = header.FixedCols > 0 && header.Cells(0, row).contains(kCenter);
        int x = left_;
        QString line;
        for (int c = header.FixedCols; c < header.ColCount(); ++c) {
            const QString text = header.Cells(c, row);
            const int width = cols_[c];
            int right = x + width;
            if (centred) {
                if (!text.isEmpty())
                    right = centredCell(x, width, text, line);
            } else {
                plainCell(x, width, text, line);
            }
            x = right + after_[c];
        }
        // The header goes into the text copy every time it is drawn, so it is repeated there at
        // each page.
        out_.WordList.append(TrimRightSpaces(line));
        yPos_ += lineHeight_;
    }
}

bool Layouter::renderBody()
{
    const TStringGrid& body = g_.sgReportLines;
    for (int row = 0; row < body.RowCount(); ++row) {
        if (!keepGoing())
            return false;
        const QString marker = body.Cells(0, row);
        if (marker != kTitle) {
            if (marker == kNewPage) {
                // A break with nothing after it ends the report instead of opening an empty page.
                if (onlyBlankAfter(body, row))
                    break;
                // The header is held back here because the title has to come above it; both are
                // then drawn in that order. The marker row itself is not drawn.
                newPage(false);
                renderTitle();
                renderNewPageHeader();
                estimatePages(row);
                continue;
            }
            // Rows from mBeg to mEnd are kept on one page if possible. The count includes both
            // ends: mBeg in row 10 and mEnd in row 13 make 4. Another mBeg before the mEnd means
            // there is no block.
            if (body.FixedCols > 0 && marker == kBeg) {
                int count = 1;
                bool block = false;
                for (int next = row + 1; next < body.RowCount(); ++next) {
                    const QString m = body.Cells(0, next);
                    if (m == kBeg)
                        break;
                    ++count;
                    if (m == kEnd) {
                        block = true;
                        break;
                    }
                }
                // With 4 lines of 500, position 27000 and bottom 28700, the block would end at
                // 29000 and moves to a new page. At the very top it stays, as a new page would
                // give no more room. A block taller than a page is split by the check after each
                // row.
                if (block && yPos_ > top_ && yPos_ + count * lineHeight_ > bottom_) {
                    newPage();
                    estimatePages(row);
                }
            }
        }
        renderBodyRow(row);
        if (yPos_ >= bottom_) {
            newPage();
            estimatePages(row);
        }
    }
    return true;
}

void Layouter::renderBodyRow(int row)
{
    const TStringGrid& body = g_.sgReportLines;
    const QString marker = body.Cells(0, row);
    RowMode mode = RowMode::Plain;
    if (body.FixedCols > 0) {
        // mCenter wins over mRepeat, and mRepeat together with mRight is not repeated but
        // right-aligned once.
        if (marker.contains(kCenter))
            mode = RowMode::Centre;
        else if (marker.contains(kRepeat) && !marker.contains(kRight))
            mode = RowMode::Repeat;
    }
    const bool rowRight = marker.contains(kRight);
    int x = left_;
    int plainX = left_;  // where the cell would stand unspread, for the text copy's blanks
    QString line;
    for (int c = body.FixedCols; c < body.ColCount(); ++c) {
        const QString text = body.Cells(c, row);
        const int width = cols_[c];
        // The declarations have no marker column, so body column c is declared in column c - 1. A
        // right-aligned column stays so whatever the row's mode.
        const bool right = rowRight || (g_.Used[1] && g_.sgHeader.Cells(c - 1, 0).contains(kRight));
        int boxRight = x + width;
        if (right) {
            const int w = m_.textWidth(text);
            drawCell(x, width, x + width - w, text);
            // Width 1000, text 400, gap 254, blank 100: 6 blanks before and 8 - 6 = 2 after. The 8
            // in total are what plainCell would add, so the next column starts alike in the text
            // copy.
            const int before = blanksFor(width - w, blank_);
            line += QString(before, QLatin1Char(' ')) + text;
            line += QString(std::max(0, blanksFor(width + gap_ - w, blank_) - before), QLatin1Char(' '));
        } else if (mode == RowMode::Centre) {
            if (!text.isEmpty())
                boxRight = centredCell(x, width, text, line);
        } else if (mode == RowMode::Repeat) {
            if (!text.isEmpty()) {
                const int w = std::max(1, m_.textWidth(text));
                // Only whole repeats: a text of 70 in a column of 1000 is drawn 14 times and
                // covers 980.
                const QString repeated = text.repeated(width / w);
                drawCell(x, width, x, repeated);
                // Empty cells add nothing to the line, so the first filled one brings the blanks
                // that lead up to its column.
                if (line.isEmpty())
                    line += QString(blanksFor(plainX - left_, blank_), QLatin1Char(' '));
                line += repeated + QString(gap_ / blank_, QLatin1Char(' '));
            }
        } else {
            plainCell(x, width, text, line);
        }
        // Must come before x moves on, since the width of the box is taken from the old x.
        plainX += boxRight - x + gap_;
        x = boxRight + after_[c];
    }
    out_.WordList.append(TrimRightSpaces(line));
    yPos_ += lineHeight_;
}

}  // namespace

// The layouter lives only for this call, so its references to the arguments stay valid.
ReportLayout RenderStringGrid(const TReportGrids& grids, const ReportPaper& paper, const ReportMeasure& measure,
                              const ReportLayoutHooks& hooks)
{
    return Layouter(grids, paper, measure, hooks).run();
}
