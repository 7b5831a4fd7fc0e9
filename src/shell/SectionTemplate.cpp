/*
 * Fills a workbook whose first sheet is a template, divided into sections by marker texts in
 * column 1, and whose second sheet takes the result. The constructor sorts the template's rows
 * into sections, write queues a section's rows with their values, and breakPage asks for a page
 * break before the next queued row. The queue stays in memory until finish puts it into the book.
 * Call finish once and last, because it deletes the template sheet.
 */
#include "shell/SectionTemplate.h"

#include "data/SysUtils.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/Run.h"

#include <algorithm>

namespace vx {

namespace {

const QString kPageLengthTag = QStringLiteral("@NLINES=");
const std::array<QString, SectionTemplate::SectionCount> kSectionTags = {
    QStringLiteral("@TITLE"),    QStringLiteral("@HEADER"), QStringLiteral("@NEW_PAGE"),  QStringLiteral("@LINES"),
    QStringLiteral("@END_PAGE"), QStringLiteral("@FOOTER"), QStringLiteral("@CONCLUSION")};

bool marksSection(const QString& aText)
{
    return aText.contains(kPageLengthTag) ||
           std::any_of(kSectionTags.begin(), kSectionTags.end(), [&](const QString& t) { return aText.contains(t); });
}

}  // namespace

bool SectionTemplate::laidOutInSections(TemplateWorkbook& aBook)
{
    aBook.selectSheet(1);
    int rows = 0, columns = 0;
    XlsTemplateSize(aBook, rows, columns);
    for (int r = 1; r <= rows; ++r)
        if (marksSection(aBook.cellText(r, 1)))
            return true;
    return false;
}

SectionTemplate::SectionTemplate(TemplateWorkbook& aBook, const TagsOf& aTagsOf, const RunHooks& aHooks,
                                 bool aTitleOnPage)
    : book_(aBook), hooks_(aHooks), titleOnPage_(aTitleOnPage)
{
    if (book_.sheetCount() < 2)
        book_.selectSheet(2);  // the layer's message names the file and the missing sheet
    int rows = 0;
    XlsTemplateSize(book_, rows, columns_);
    book_.selectSheet(1);
    hooks_.startProgress(rows, QStringLiteral("minutėlę..."));
    // Rows above the first section marker count as Title.
    int section = Title;
    for (int r = 1; r <= rows; ++r) {
        hooks_.step();
        const QString marker = book_.cellText(r, 1);
        // The number follows the tag, blanks allowed: "@NLINES= 40" gives 40, and text that is no
        // number gives kDefaultPageLength. The row itself joins no section, and the current
        // section goes on.
        if (const qsizetype at = marker.indexOf(kPageLengthTag); at >= 0) {
            bool number = false;
            pageLength_ = marker.mid(at + kPageLengthTag.size()).trimmed().toInt(&number);
            if (!number)
                pageLength_ = kDefaultPageLength;
            continue;
        }
        const auto tag = std::find_if(kSectionTags.begin(), kSectionTags.end(),
                                      [&](const QString& t) { return marker.contains(t); });
        if (tag != kSectionTags.end()) {
            // The tag's place in kSectionTags is the section number, so that table must keep the
            // order of the Section values that write uses as an index.
            section = int(tag - kSectionTags.begin());
            continue;
        }
        TemplateRow row{r, {}};
        for (int c = 1; c <= columns_; ++c) {
            const TemplateCell cell = book_.cell(r, c);
            if (cell.kind != TemplateCell::Text || !cell.text.contains(u'@'))
                continue;
            std::vector<int> tags = aTagsOf(cell.text);
            if (!tags.empty())
                row.Cells.push_back({c, std::move(tags)});
        }
        // Rows without tag cells are kept too, since their fixed texts belong in the output.
        sections_[std::size_t(section)].push_back(std::move(row));
    }
    // Widths belong to a sheet's columns, not to its rows, so they are carried over separately,
    // switching sheets for each column.
    for (int c = 1; c <= columns_; ++c) {
        book_.selectSheet(1);
        const double width = book_.columnWidth(c);
        book_.selectSheet(2);
        book_.setColumnWidth(c, width);
    }
}

void SectionTemplate::write(Section aSection, const ValueOf& aValue)
{
    for (const TemplateRow& row : sections_[std::size_t(aSection)]) {
        OutputRow out{row.RowNo, {}};
        // The break is recorded only when a row follows, so a breakPage at the very end leaves
        // none. With 40 rows queued it is noted as 41, the row about to be added.
        if (breakPending_) {
            breaks_.push_back(int(output_.size()) + 1);
            breakPending_ = false;
        }
        if (titleOnPage_ || aSection != Title)
            ++pageRows_;
        for (const TagCell& cell : row.Cells) {
            // Each tag of the cell is asked for in order, but only the last one's value is
            // written. The constructor keeps no cell with an empty tag list, so back() is valid
            // here.
            for (std::size_t k = 0; k + 1 < cell.Tags.size(); ++k)
                aValue(cell.Tags[k]);
            out.Values.emplace_back(cell.Col, aValue(cell.Tags.back()));
        }
        output_.push_back(std::move(out));
    }
}

void SectionTemplate::breakPage()
{
    breakPending_ = true;
    ++page_;
    pageRows_ = 0;
}

void SectionTemplate::finish()
{
    book_.selectSheet(2);
    std::vector<int> from;
    from.reserve(output_.size());
    for (const OutputRow& row : output_)
        from.push_back(row.From);
    book_.insertRowsFrom(1, from, 1);
    hooks_.startProgress(int(output_.size()), QStringLiteral("minutėlę..."));
    // The copies hold the template's own texts; only the tag cells take their values.
    for (std::size_t i = 0; i < output_.size(); ++i) {
        hooks_.step();
        const int r = int(i) + 1;
        for (const auto& [col, v] : output_[i].Values) {
            if (const double* number = std::get_if<double>(&v))
                book_.writeNumber(r, col, *number);
            else
                book_.writeText(r, col, std::get<QString>(v));
        }
    }
    std::vector<int> after;
    // A break before row r is passed on as one after row r - 1, so 41 becomes 40. One before row 1
    // is dropped, as no row precedes it.
    for (const int r : breaks_)
        if (r > 1)
            after.push_back(r - 1);
    book_.addRowBreaks(after);
    book_.deleteSheet(1);
}

}  // namespace vx
