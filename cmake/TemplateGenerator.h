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
