// Writes the fixed-asset acceptance act the program ships, ITIEAktas.xlsx: the company, the
// order appointing the commission, the asset's data (code, name, account, dates, values, the
// useful life), the commission's members and the signatures, each a cell of one placeholder;
// a second sheet for the user's notes. Run at build:
//   vx_acceptanceacttemplate <output file>
#include "TemplateGenerator.h"

#include <string_view>

// Builds the workbook in one straight pass: sheets, then formats, then cells, then page setup.
// Nothing is calculated here; cells hold fixed labels or @ placeholders as plain strings. The
// label and value pairs in the middle come from a table, the rest from single writes at fixed
// rows, so moving a block means renumbering what follows it. The exit code is 2 when the workbook
// can't be opened, 1 when saving fails and 0 on success.
int main(int argc, char** argv)
{
    lxw_workbook* wb = openGeneratedTemplate(argc, argv, "Ilgalaikio turto priėmimo-perdavimo aktas");
    if (!wb)
        return 2;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Aktas");
    workbook_add_worksheet(wb, "Pastabos");

    lxw_format* bold = addGeneratedFormat(wb, {.bold = true});
    lxw_format* heading = addGeneratedFormat(wb, {.bold = true, .size = 13, .align = LXW_ALIGN_CENTER});
    lxw_format* centre = addGeneratedFormat(wb, {.align = LXW_ALIGN_CENTER});
    lxw_format* label = addGeneratedFormat(wb, {.border = true});
    lxw_format* value = addGeneratedFormat(wb, {.bold = true, .border = true});
    lxw_format* money = addGeneratedFormat(wb, {.bold = true, .border = true, .numFormat = "#,##0.00"});

    worksheet_set_column(ws, 0, 0, 32, nullptr);
    worksheet_set_column(ws, 1, 1, 40, nullptr);
    // Takes the row as Excel shows it, counted from 1, while the column still counts from 0. The
    // merge calls below go straight to the library and count rows from 0: the heading merged at
    // row 2 is Excel row 3, but text(6, ...) writes Excel row 6.
    auto text = [ws](lxw_row_t r, lxw_col_t c, const char* t, lxw_format* f = nullptr) {
        worksheet_write_string(ws, r - 1, c, t, f);
    };

    worksheet_merge_range(ws, 0, 0, 0, 1, "@COMPANY.NAME", centre);
    worksheet_merge_range(ws, 2, 0, 2, 1, "ILGALAIKIO TURTO PRIĖMIMO-PERDAVIMO AKTAS", heading);
    worksheet_merge_range(ws, 3, 0, 3, 1, "@LINE.START.DATE", centre);
    text(6, 0, "Komisija, paskirta įsakymu, data");
    text(6, 1, "@BOARD.DATE_STRING");
    text(7, 0, "Įsakymo Nr.");
    text(7, 1, "@BOARD.ORDER");
    text(8, 0, "patikrino ir priėmė naudoti:", bold);

    const char* const rows[][2] = {{"Inventorinis numeris", "@LINE.CODE"},
                                   {"Pavadinimas", "@LINE.NAME"},
                                   {"Turto grupė (sąskaita)", "@LINE.CTRL_ACCT.NAME"},
                                   {"Įsigijimo dokumentas", "@PURCHASE.DOC"},
                                   {"Įsigijimo data", "@LINE.PURCHASE.DATE"},
                                   {"Naudojimo pradžia", "@LINE.START.DATE"},
                                   {"Nusidėvėjimo pabaiga", "@LINE.END.DATE"},
                                   {"Naudingo tarnavimo laikas, metais", "@YEARS"},
                                   {"Įsigijimo vertė", "@LINE.START.VALUE"},
                                   {"Likvidacinė vertė", "@LINE.END.VALUE"}};
    // The ten pairs fill rows 10 to 19. The commission block starts at the fixed row 22, so a
    // table of more than twelve pairs would run into it.
    lxw_row_t r = 10;
    for (const auto& row : rows) {
        text(r, 0, row[0], label);
        // The tag's ending picks the format: @LINE.START.VALUE and @LINE.END.VALUE get the
        // two-decimal one, while @LINE.END.DATE and @YEARS get the plain one. A number format has
        // no effect on the placeholder text itself, only on a number put in the cell later.
        text(r, 1, row[1], std::string_view(row[1]).ends_with("VALUE") ? money : value);
        ++r;
    }

    text(22, 0, "Komisijos nariai:", bold);
    text(23, 0, "@BOARD.POSITION1");
    text(23, 1, "@BOARD.NAME1");
    text(24, 0, "@BOARD.POSITION2");
    text(24, 1, "@BOARD.NAME2");
    text(25, 0, "@BOARD.POSITION3");
    text(25, 1, "@BOARD.NAME3");
    text(27, 0, "Pasirašo:", bold);
    text(28, 0, "@BOARD.POSITION&NAME1");
    text(29, 0, "@BOARD.POSITION&NAME2");
    text(30, 0, "@BOARD.POSITION&NAME3");
    text(32, 0, "TVIRTINU:", bold);
    text(33, 0, "@MANAGER.POSITION");
    text(33, 1, "@MANAGER.NAME");

    worksheet_set_paper(ws, 9);  // A4
    worksheet_set_margins(ws, 0.8, 0.4, 0.6, 0.6);
    // One page wide; the 0 leaves the number of pages downwards open.
    worksheet_fit_to_pages(ws, 1, 0);  // labels and values on one page, whatever the font's width
    // Closing is what writes the file and frees the workbook, so a full disk or a bad path shows
    // up here.
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
