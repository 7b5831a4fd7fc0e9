// Writes the social-insurance report template the program ships, SD.xlsx: the insurer's name,
// code, address and phone, the reported period (a year and a quarter, or two dates, each with
// its words beside it), the date of filling, the table of insured persons (a row per person:
// name, personal number, certificate number, insured income, payments and their rate, each
// person's row marked by "@11" in its name cell) and the two rates of the payments. Run at build:
//   vx_sdtemplate <output file>
#include "TemplateGenerator.h"

#include <string>

int main(int argc, char** argv)
{
    lxw_workbook* wb = openGeneratedTemplate(argc, argv, "SD");
    if (!wb)
        return 2;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "SD");
    lxw_format* heading = addGeneratedFormat(wb, {.bold = true, .size = 13, .align = LXW_ALIGN_CENTER});
    lxw_format* bold = addGeneratedFormat(wb, {.bold = true});
    lxw_format* head = addGeneratedFormat(wb, {.bold = true, .border = true, .wrap = true, .align = LXW_ALIGN_CENTER});
    lxw_format* cell = addGeneratedFormat(wb, {.border = true});
    lxw_format* amount = addGeneratedFormat(wb, {.border = true, .numFormat = "#,##0.00"});
    lxw_format* number = addGeneratedFormat(wb, {.border = true, .align = LXW_ALIGN_CENTER});
    lxw_format* centre = addGeneratedFormat(wb, {.align = LXW_ALIGN_CENTER});

    worksheet_set_column(ws, 0, 0, 5, nullptr);
    worksheet_set_column(ws, 1, 2, 16, nullptr);
    worksheet_set_column(ws, 3, 4, 13, nullptr);
    worksheet_set_column(ws, 5, 5, 12, nullptr);
    worksheet_set_column(ws, 6, 9, 12, nullptr);
    auto text = [ws](lxw_row_t r, lxw_col_t c, const char* t, lxw_format* f = nullptr) {
        worksheet_write_string(ws, r - 1, c, t, f);
    };
    text(1, 0, "Draudėjas:");
    text(1, 2, "@01", bold);
    text(2, 0, "Draudėjo kodas:");
    text(2, 2, "@02");
    text(3, 0, "Adresas:");
    text(3, 2, "@03");
    text(4, 0, "Telefonas:");
    text(4, 2, "@04");
    worksheet_merge_range(ws, 5, 0, 5, 9, "APDRAUSTŲJŲ PAJAMOS IR ĮMOKOS", heading);
    // The words after the period are tags too: "metų", "ketvirtis" for a quarter, a dash
    // between two dates otherwise.
    text(7, 0, "Laikotarpis:");
    text(7, 2, "@05", bold);
    text(7, 3, "@08", centre);
    text(7, 4, "@06", bold);
    text(7, 5, "@09");
    text(8, 0, "Užpildymo data:");
    text(8, 2, "@07");
    text(9, 0, "Įmokų tarifai, %: draudėjui");
    text(9, 4, "@21");
    text(9, 5, "apdraustajam");
    text(9, 6, "@22");

    const char* const heads[] = {"Eil. Nr.", "Vardas, pavardė", "", "Asmens kodas", "",
                                 "Pažymėjimo Nr.", "Draudžiamosios pajamos", "", "Įmokos", "Tarifas"};
    for (lxw_col_t c = 0; c < 10; ++c)
        text(11, c, heads[c], head);
    // Each heading over its column and the empty one beside it, on two lines.
    worksheet_set_row(ws, 10, 30, nullptr);
    for (lxw_col_t c : {1, 3, 6})
        worksheet_merge_range(ws, 10, c, 10, lxw_col_t(c + 1), heads[c], head);
    constexpr int kRows = 30;
    for (int i = 0; i < kRows; ++i) {
        const lxw_row_t r = lxw_row_t(12 + i);
        worksheet_write_number(ws, r - 1, 0, i + 1, number);
        text(r, 1, "@11", cell);
        text(r, 2, "", cell);
        text(r, 3, "", cell);
        text(r, 4, "", cell);
        text(r, 5, "", cell);
        worksheet_write_blank(ws, r - 1, 6, amount);
        text(r, 7, "", cell);
        worksheet_write_blank(ws, r - 1, 8, amount);
        text(r, 9, "", number);  // centred: right after the payments' right edge it would run into them
    }
    worksheet_set_paper(ws, 9);  // A4
    worksheet_set_landscape(ws);
    // The head and all thirty rows on one sheet of paper: the table would spill its last rows
    // onto a second page of their own.
    worksheet_fit_to_pages(ws, 1, 1);
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
