#pragma once
// A template workbook laid out in row sections, as the lists made "by form" use it. Sheet 1 is
// the template: the first cell of a row marks where a section starts (TITLE, HEADER,
// NEW_PAGE, LINES, END_PAGE, FOOTER, CONCLUSION; the first marker the text holds decides,
// rows before any marker are TITLE's, a marker may come again) and "@NLINES=" sets the rows
// per page (kDefaultPageLength when the rest is no integer). The other rows are the
// sections' rows; their text cells with "@" hold the document's tags. Each section written
// is a run of copies of its rows with the tags' values, kept in memory until finish() puts
// them on sheet 2 at once (with sheet 1's column widths and the page breaks) and deletes the
// template sheet. UI thread only.
#include "shell/Run.h"

#include <QString>
#include <array>
#include <functional>
#include <variant>
#include <vector>

namespace vx {

class TemplateWorkbook;

class SectionTemplate {
public:
    enum Section { Title, Header, NewPage, Lines, EndPage, Footer, Conclusion, SectionCount };
    static constexpr int kDefaultPageLength = 36;

    // Whether the first column of aBook's sheet 1 marks a section or sets the page length:
    // a workbook laid out for a list, not a one-document form. Leaves sheet 1 selected.
    static bool laidOutInSections(TemplateWorkbook& aBook);

    using Value = std::variant<QString, double>;  // a text cell, or a number cell
    // The tags a cell's text holds, in the order they are evaluated: the last one shows.
    using TagsOf = std::function<std::vector<int>(const QString& aText)>;
    using ValueOf = std::function<Value(int aTag)>;

    // Reads the sections of sheet 1 (the bar runs over its rows). A workbook of fewer than
    // two sheets raises EWorkbookError naming the file, before anything is written.
    // aTitleOnPage: the TITLE rows count among the first page's rows.
    SectionTemplate(TemplateWorkbook& aBook, const TagsOf& aTagsOf, const RunHooks& aHooks, bool aTitleOnPage);

    int pageLength() const { return pageLength_; }  // 0 when the template sets none
    int rowCount(Section aSection) const { return int(sections_[std::size_t(aSection)].size()); }
    int page() const { return page_; }
    int pageRows() const { return pageRows_; }
    int columns() const { return columns_; }

    // The section's rows, each tag of a row's cells evaluated by aValue in turn.
    void write(Section aSection, const ValueOf& aValue);
    // The page ends: the next row written starts a new page, numbered one more.
    void breakPage();
    // The rows written go to sheet 2, the template sheet is deleted.
    void finish();

private:
    struct TagCell {
        int Col;
        std::vector<int> Tags;
    };
    struct TemplateRow {
        int RowNo;
        std::vector<TagCell> Cells;
    };
    struct OutputRow {
        int From;
        std::vector<std::pair<int, Value>> Values;
    };

    TemplateWorkbook& book_;
    const RunHooks hooks_;
    const bool titleOnPage_;
    std::array<std::vector<TemplateRow>, SectionCount> sections_;
    int pageLength_ = 0;
    int columns_ = 0;
    std::vector<OutputRow> output_;
    std::vector<int> breaks_;  // output rows that start a page
    bool breakPending_ = false;
    int page_ = 1;
    int pageRows_ = 0;
};

}  // namespace vx
