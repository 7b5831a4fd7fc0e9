#pragma once
// What every generator of a shipped spreadsheet template shares: it is run at build as
//   <generator> <output file>
// and writes a file that is the same from build to build. Header only: each generator is a
// small program of its own.
#include <cstdio>
#include <xlsxwriter.h>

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
