#pragma once
// Page layout of a report: turns the four string grids a report builder filled into
// pages of positioned text, plus the plain-text copies that the exports use. It needs
// no window and no printer: text is measured through a ReportMeasure, positions are
// in page units (hundredths of a millimetre). The viewer, printing and the tests all
// use this one layout; painting the pages is ReportPainter's job.
#include "data/VxError.h"
#include "shell/StringGrid.h"

#include <QFont>
#include <QRect>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// What a builder fills. Used[0] title block in sgTitle, Used[1] column declarations in
// sgHeader, Used[2] continuation header in sgNewPage; the other flags mean nothing here.
struct TReportGrids {
    TStringGrid sgTitle;
    TStringGrid sgNewPage;
    TStringGrid sgReportLines;
    TStringGrid sgHeader;
    std::array<bool, 8> Used{};
    int StartPageNo = 1;
    // What the run was given that the title rows do not state (vx::ReportChoices): it goes
    // into the names of the viewer's files, never onto the page.
    QString Choices;

    // The body's columns and the page heads' alike, which the layout requires.
    void setLineColumns(int aCount, int aFixed = 1)
    {
        for (TStringGrid* g : {&sgNewPage, &sgReportLines}) {
            g->setColCount(aCount);
            g->FixedCols = aFixed;
        }
    }
};

// Text metrics in page units for the report font.
class ReportMeasure {
public:
    virtual ~ReportMeasure() = default;
    virtual int textWidth(const QString& text) const = 0;
    virtual int lineHeight() const = 0;                                 // height of "?"
    virtual int unitsPerInch() const = 0;                               // of the canvas font
    virtual int pageNumberWidth(const QString& text) const = 0;         // in the 8-point font
};

// Measures with a real font scaled to page units (2540 per inch), unhinted, so the
// result does not depend on the screen.
class FontReportMeasure : public ReportMeasure {
public:
    explicit FontReportMeasure(const QFont& font);
    ~FontReportMeasure() override;
    int textWidth(const QString& text) const override;
    int lineHeight() const override;
    int unitsPerInch() const override { return 2540; }
    int pageNumberWidth(const QString& text) const override;

    // The report font at page scale, for painting what was measured.
    static QFont pageFont(const QFont& font, double pointSize);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Paper and margins in page units. The right margin never cuts the body: columns that do
// not fit run on past it. On a landscape page, turned for its width, a table narrower than
// the margins leave is spread to the right margin: the spare width goes into the gaps
// between its columns, the font and each column's width kept (portrait pages keep the
// measured widths).
struct ReportPaper {
    int width = 21000;
    int height = 29700;
    int marginLeft = 1000;
    int marginTop = 1000;
    int marginRight = 1000;
    int marginBottom = 1000;
    bool landscape = false;
    int printerMinRight = 0;   // the page number's distances from the edges (the printer's unprintable margins)
    int printerMinTop = 0;
};

struct ReportItem {
    QRect box;                 // clip box of the text
    int textX = 0;             // where the text starts (may lie left of the box: clipped)
    QString text;
    bool pageNumber = false;   // drawn in the 8-point font
};

struct ReportPage {
    std::vector<ReportItem> items;
};

struct ReportLayout {
    std::vector<ReportPage> pages;
    QStringList WordList;      // laid-out body and header lines, trailing blanks removed
    QStringList TitleList;     // title rows, cells joined
    bool completed = true;     // false when stopped by Cancel: the pages so far are kept
};

struct ReportLayoutHooks {
    std::function<bool()> keepGoing;         // asked before each row; false stops the layout
    std::function<void(int)> pageEstimate;   // after every page the body starts
};

// Raised for a report whose continuation header and body disagree in their columns.
class EReportLayoutError : public vx::Error {
public:
    using vx::Error::Error;
};

ReportLayout RenderStringGrid(const TReportGrids& grids, const ReportPaper& paper, const ReportMeasure& measure,
                              const ReportLayoutHooks& hooks = {});

// Thumbnails cost a picture per page: only reports below 1000 body rows get them.
bool ReportWantsThumbnails(const TReportGrids& grids);
