#pragma once
// What every generator of a shipped spreadsheet template shares: it is run at build as
//   <generator> <output file>
// and writes a file that is the same from build to build. Header only: each generator is a
// small program of its own.
#include <cstdint>
#include <cstdio>
#include <xlsxwriter.h>

// A cell format described in one line: what is not given stays as the workbook's default.
struct GeneratedFormat {
    bool bold = false, italic = false, border = false, wrap = false, topBorder = false;
    double size = 0;
    uint8_t align = LXW_ALIGN_NONE, verticalAlign = LXW_ALIGN_NONE;
    const char* numFormat = nullptr;
    lxw_color_t color = LXW_COLOR_BLACK;
};

inline lxw_format* addGeneratedFormat(lxw_workbook* aWorkbook, const GeneratedFormat& aSpec)
{
    lxw_format* f = workbook_add_format(aWorkbook);
    if (aSpec.bold)
        format_set_bold(f);
    if (aSpec.italic)
        format_set_italic(f);
    if (aSpec.border)
        format_set_border(f, LXW_BORDER_THIN);
    if (aSpec.topBorder)
        format_set_top(f, LXW_BORDER_THIN);
    if (aSpec.wrap)
        format_set_text_wrap(f);
    if (aSpec.size > 0)
        format_set_font_size(f, aSpec.size);
    if (aSpec.align != LXW_ALIGN_NONE)
        format_set_align(f, aSpec.align);
    if (aSpec.verticalAlign != LXW_ALIGN_NONE)
        format_set_align(f, aSpec.verticalAlign);
    if (aSpec.numFormat)
        format_set_num_format(f, aSpec.numFormat);
    if (aSpec.color != LXW_COLOR_BLACK)
        format_set_font_color(f, aSpec.color);
    return f;
}

// The workbook at argv[1] with the title and a fixed creation time; nullptr (after a usage
// line) when the arguments are wrong or the file cannot be made.
inline lxw_workbook* openGeneratedTemplate(int argc, char** argv, const char* aTitle)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return nullptr;
    }
    lxw_workbook* wb = workbook_new(argv[1]);
    if (!wb)
        return nullptr;
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(aTitle);
    properties.created = 946684800;  // 2000-01-01
    workbook_set_properties(wb, &properties);
    return wb;
}

// The formats the document templates share: a centred 14-point heading, centred and bold
// texts, bordered bold column heads, bordered line cells, bordered amounts and plain
// totals in aAmountFormat, right-aligned labels and top-aligned words.
struct DocumentFormats {
    lxw_format* heading;
    lxw_format* centre;
    lxw_format* bold;
    lxw_format* head;
    lxw_format* line;
    lxw_format* amount;
    lxw_format* total;
    lxw_format* right;
    lxw_format* words;
};

inline DocumentFormats documentFormats(lxw_workbook* wb, const char* aAmountFormat, bool aBoldTotal)
{
    DocumentFormats f{};
    f.heading = workbook_add_format(wb);
    format_set_bold(f.heading);
    format_set_font_size(f.heading, 14);
    format_set_align(f.heading, LXW_ALIGN_CENTER);
    f.centre = workbook_add_format(wb);
    format_set_align(f.centre, LXW_ALIGN_CENTER);
    f.bold = workbook_add_format(wb);
    format_set_bold(f.bold);
    f.head = workbook_add_format(wb);
    format_set_bold(f.head);
    format_set_border(f.head, LXW_BORDER_THIN);
    format_set_align(f.head, LXW_ALIGN_CENTER);
    f.line = workbook_add_format(wb);
    format_set_border(f.line, LXW_BORDER_THIN);
    f.amount = workbook_add_format(wb);
    format_set_border(f.amount, LXW_BORDER_THIN);
    format_set_num_format(f.amount, aAmountFormat);
    f.total = workbook_add_format(wb);
    if (aBoldTotal)
        format_set_bold(f.total);
    format_set_num_format(f.total, aAmountFormat);
    f.right = workbook_add_format(wb);
    format_set_align(f.right, LXW_ALIGN_RIGHT);
    f.words = workbook_add_format(wb);
    format_set_align(f.words, LXW_ALIGN_VERTICAL_TOP);
    return f;
}
