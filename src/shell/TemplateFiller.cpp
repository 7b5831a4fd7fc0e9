/*
 * Turns tag names in a sheet into codes and hands the cells holding "@" to the caller's callbacks.
 * TemplateTags does the matching on plain text, TagCellValue carries one cell's value to the
 * sheet, and TemplateFiller walks the rows. Where a template uses names, namesToCodes has to run
 * first, because the other passes recognise codes only. The passes share the caller's row count by
 * reference, so rows added or deleted in one are seen by the next.
 */
#include "shell/TemplateFiller.h"

#include "data/SysUtils.h"
#include "platform/workbook/TemplateWorkbook.h"

#include <algorithm>

namespace vx {

TemplateTags::TemplateTags(std::vector<QString> aNames, std::vector<int> aLineTags)
    : names_(std::move(aNames)), lineTags_(std::move(aLineTags))
{
    codes_.reserve(names_.size());
    for (int n = 1; n <= count(); ++n)
        codes_.push_back(TemplateFieldName(n));
}

bool TemplateTags::isLine(int n) const { return std::find(lineTags_.begin(), lineTags_.end(), n) != lineTags_.end(); }

int TemplateTags::named(const QString& aText) const
{
    if (!aText.startsWith(u'@'))
        return 0;
    // The rest of the text must equal a name exactly: another case or a trailing space makes it a
    // different name.
    const QStringView name = QStringView(aText).mid(1);
    for (int n = 1; n <= count(); ++n)
        if (name == names_[size_t(n - 1)])
            return n;
    return 0;
}

std::vector<int> TemplateTags::held(const QString& aText) const
{
    std::vector<int> found;
    if (!aText.contains(u'@'))
        return found;
    for (int n = 1; n <= count(); ++n)
        if (aText.contains(codes_[size_t(n - 1)]))
            found.push_back(n);
    return found;
}

std::vector<int> TemplateTags::heldLines(const QString& aText) const
{
    std::vector<int> found;
    if (!aText.contains(u'@'))
        return found;
    // Line tags index codes_ unchecked, so each must lie between 1 and count().
    for (const int n : lineTags_)
        if (aText.contains(codes_[size_t(n - 1)]))
            found.push_back(n);
    return found;
}

void TagCellValue::startCell(const TagCell& aCell)
{
    Row = aCell.row;
    Col = aCell.col;
    // Both values are dropped, since a number left from the cell before would win over this cell's
    // text in writeCell.
    tmpStr.clear();
    tmpNumber.reset();
    cellWritten = false;
}

void TagCellValue::writeCell(TemplateWorkbook& aBook) const
{
    if (cellWritten)
        return;
    if (tmpNumber)
        aBook.writeNumber(Row, Col, *tmpNumber);
    else
        aBook.writeText(Row, Col, tmpStr);
}

TemplateFiller::TemplateFiller(TemplateWorkbook& aBook, const TemplateTags& aTags, int& aRows, int aColumns,
                               Cells aCells, TemplateProgress aProgress)
    : book_(aBook), tags_(aTags), rows_(aRows), columns_(aColumns), cells_(aCells), progress_(std::move(aProgress))
{
}

QString TemplateFiller::tagText(int aRow, int aCol) const
{
    const TemplateCell cell = book_.cell(aRow, aCol);
    // A formula can have a text result, so the kind alone does not keep formulas out; under
    // Cells::Texts the formula string does.
    if (cell.kind != TemplateCell::Text || (cells_ == Cells::Texts && !cell.formula.isEmpty()))
        return {};
    return cell.text;
}

void TemplateFiller::eachTagCell(int aRow, const std::function<void(int, const QString&)>& aVisit) const
{
    for (int c = 1; c <= columns_; ++c)
        if (const QString text = tagText(aRow, c); text.contains(u'@'))
            aVisit(c, text);
}

TemplateFiller::~TemplateFiller()
{
    // Several passes may each have started progress; it is stopped once, and not at all when none
    // began.
    if (started_ && progress_.stop)
        progress_.stop();
}

void TemplateFiller::start(int aSteps)
{
    started_ = true;
    if (progress_.start)
        progress_.start(aSteps);
}

void TemplateFiller::step(int aSteps) const
{
    if (progress_.step)
        progress_.step(aSteps);
}

void TemplateFiller::namesToCodes(const std::function<void(const TagCell&)>& aAfter)
{
    // The total is fixed here while the loop rereads rows_: 20 rows by 10 columns announce 200
    // steps, and two rows added on the way make it 220.
    start(rows_ * columns_);
    for (int r = 1; r <= rows_; ++r, step(columns_))
        eachTagCell(r, [&](int c, const QString& text) {
            TagCell cell{r, c, text, {}};
            if (const int n = tags_.named(text); n > 0) {
                cell.text = tags_.code(n);
                book_.writeText(r, c, cell.text);
            }
            if (aAfter) {
                // Tags are looked up after the replacement, so a cell that held a name reaches
                // aAfter with its code and that tag.
                cell.tags = tags_.held(cell.text);
                aAfter(cell);
            }
        });
}

void TemplateFiller::fillHeader(const std::function<void(const TagCell&)>& aFill)
{
    start(rows_ * columns_);
    for (int r = 1; r <= rows_; ++r, step(columns_))
        eachTagCell(r, [&](int c, const QString& text) { aFill(TagCell{r, c, text, tags_.held(text)}); });
}

LineBlock TemplateFiller::lineBlock() const
{
    LineBlock block;
    for (int r = 1; r <= rows_; ++r) {
        bool line = false;
        eachTagCell(r, [&](int, const QString& text) { line = line || !tags_.heldLines(text).empty(); });
        if (!line)
            continue;
        // Rows count from 1, so 0 can mean that no line row has been found yet. Rows between the
        // first and last match belong to the block even without a line tag: matches in rows 5 and
        // 7 give 5 to 7.
        if (block.first == 0)
            block.first = r;
        block.last = r;
    }
    return block;
}

void TemplateFiller::clearTags(int aRow)
{
    eachTagCell(aRow, [&](int c, const QString&) { book_.writeText(aRow, c, QString()); });
}

void TemplateFiller::fillLineBlock(LineBlock aBlock, int aLines,
                                   const std::function<void(int, const TagCell&)>& aFill, NoLines aNoLines)
{
    if (!aBlock)
        return;
    if (aLines == 0 && aNoLines == NoLines::DeleteRows) {
        book_.deleteRows(aBlock.first, aBlock.last);
        // Both corners are deleted, so a block of rows 10 to 12 takes 3 off the count.
        rows_ -= aBlock.last - aBlock.first + 1;
        return;
    }
    // n lines give n - 1 copies of the block's last row, whatever the block's height.
    if (aLines > 1) {
        // A copyRows set by the document adds its copies to the row count itself; only the
        // filler's own copying counts them here, or they would be counted twice.
        if (copyRows) {
            copyRows(aBlock.last, aLines - 1);
        } else {
            book_.copyRows(aBlock.last, aBlock.last, aLines - 1);
            rows_ += aLines - 1;
        }
        // With a block of rows 10 to 11 and 3 lines, two copies of row 11 move the end to 13. The
        // lines then fill rows 10, 11 and 12, and row 13 is left for the clearing loop.
        aBlock.last += aLines - 1;
    }
    start(aLines * columns_);
    for (int k = 0; k < aLines; ++k, step(columns_)) {
        const int r = aBlock.first + k;
        eachTagCell(r, [&](int c, const QString& text) { aFill(k, TagCell{r, c, text, tags_.heldLines(text)}); });
    }
    // With no lines this starts at the block's first row and clears all of it; a block one row
    // high has nothing left over once it has a line.
    for (int r = aBlock.first + aLines; r <= aBlock.last; ++r)
        clearTags(r);
}

}  // namespace vx
