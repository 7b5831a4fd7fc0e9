#pragma once
// The "@" tags of a spreadsheet template and the passes that fill them, shared by every print
// made from a template. Each document has its own tag table: tag n (from 1) is written "@"
// and its name filling a cell, or as its code (TemplateFieldName(n): "@07", "@A5") anywhere
// in a text. The passes walk the current sheet: names become codes, the cells outside the
// line block take their values, the line block stands once per line. Which value a cell
// takes, and how it is written, stays the document's: a pass hands it each cell that holds
// "@" with the tags its text holds. UI thread only.
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vx {

class TemplateWorkbook;

// Progress of a fill: a pass of aSteps steps begins, then aSteps more steps are done; stop
// when the filler that started a pass goes, on every way out.
struct TemplateProgress {
    std::function<void(int aSteps)> start;
    std::function<void(int aSteps)> step;
    std::function<void()> stop;
};

class TemplateTags {
public:
    // aNames[n - 1] names tag n; aLineTags are the tags a line block fills, in the order a
    // line cell is matched against them.
    explicit TemplateTags(std::vector<QString> aNames, std::vector<int> aLineTags = {});
    template <size_t N, size_t L = 0>
    explicit TemplateTags(const std::array<const char*, N>& aNames, const std::array<int, L>& aLineTags = {})
        : TemplateTags(std::vector<QString>(aNames.begin(), aNames.end()),
                       std::vector<int>(aLineTags.begin(), aLineTags.end()))
    {
    }

    int count() const { return int(names_.size()); }
    const QString& name(int n) const { return names_.at(size_t(n - 1)); }  // n from 1 to count()
    const QString& code(int n) const { return codes_.at(size_t(n - 1)); }
    const std::vector<int>& lineTags() const { return lineTags_; }
    bool isLine(int n) const;

    // The tag that aText names as a whole ("@" and the name; the first of equal names); 0 when none.
    int named(const QString& aText) const;
    // The tags whose codes aText holds, in number order.
    std::vector<int> held(const QString& aText) const;
    // The line tags whose codes aText holds, in lineTags() order.
    std::vector<int> heldLines(const QString& aText) const;

private:
    std::vector<QString> names_, codes_;
    std::vector<int> lineTags_;
};

// A cell that holds "@", and the tags its text holds (the last of them is the one a cell of a
// single value shows).
struct TagCell {
    int row = 0, col = 0;
    QString text;
    std::vector<int> tags;
    int last() const { return tags.empty() ? 0 : tags.back(); }
};

// The cell a document's values work on and the value it is to get: a text, or a number.
// A value that writes its cell itself (a wrapped text, rows of its own) says so in cellWritten.
struct TagCellValue {
    int Row = 0, Col = 0;
    QString tmpStr;
    std::optional<double> tmpNumber;
    bool cellWritten = false;

    // At aCell, with no value yet.
    void startCell(const TagCell& aCell);
    // The number when there is one, else the text; nothing once the value wrote the cell.
    void writeCell(TemplateWorkbook& aBook) const;
};

// The rows of a line block, corners included; first 0: the template has none.
struct LineBlock {
    int first = 0, last = 0;
    explicit operator bool() const { return first > 0; }
};

class TemplateFiller {
public:
    // Which cells are read for tags: text values only (never numbers, dates or formulas), or
    // the texts that formulas gave as well.
    enum class Cells { Texts, TextsAndResults };
    // What a line block without lines becomes.
    enum class NoLines { ClearTags, DeleteRows };

    // The passes walk rows 1..aRows and columns 1..aColumns of the workbook's current sheet.
    // aRows is the caller's and read afresh for every row: a fill that adds rows below the
    // row it is at adds them to aRows, and the walk goes on over them; the line copies and
    // deletions of fillLineBlock change it themselves.
    TemplateFiller(TemplateWorkbook& aBook, const TemplateTags& aTags, int& aRows, int aColumns,
                   Cells aCells = Cells::Texts, TemplateProgress aProgress = {});
    ~TemplateFiller();
    TemplateFiller(const TemplateFiller&) = delete;
    TemplateFiller& operator=(const TemplateFiller&) = delete;

    // Copies the block's last row aCopies times right below it and counts them in the rows,
    // for a document that copies more with its rows (formula texts, heights); unset, the
    // filler copies with TemplateWorkbook::copyRows.
    std::function<void(int aRow, int aCopies)> copyRows;

    // A cell whose whole text names a tag gets that tag's code; aAfter sees every cell that
    // holds "@" as it then stands.
    void namesToCodes(const std::function<void(const TagCell&)>& aAfter = {});
    // aFill for every cell that holds "@", row by row, with the tags it holds in number order.
    void fillHeader(const std::function<void(const TagCell&)>& aFill);
    // The first and the last row that hold a line tag's code.
    LineBlock lineBlock() const;
    // The block made to stand for aLines lines: aLines - 1 copies of its last row go below
    // it, then aFill(k, cell) for every cell holding "@" of row block.first + k, k from 0,
    // with the line tags it holds in their order. Rows of the block that no line reaches
    // lose their "@" cells' texts; a block without lines does so whole, or goes.
    void fillLineBlock(LineBlock aBlock, int aLines, const std::function<void(int aLine, const TagCell&)>& aFill,
                       NoLines aNoLines = NoLines::ClearTags);

    // The text of a cell that may hold a tag; empty for any other cell.
    QString tagText(int aRow, int aCol) const;

private:
    void eachTagCell(int aRow, const std::function<void(int aCol, const QString& aText)>& aVisit) const;
    void clearTags(int aRow);
    void start(int aSteps);
    void step(int aSteps) const;

    TemplateWorkbook& book_;
    const TemplateTags& tags_;
    int& rows_;
    const int columns_;
    const Cells cells_;
    const TemplateProgress progress_;
    bool started_ = false;
};

}  // namespace vx
