// Writes the fixed-asset inventory template the program ships, FA_inventorizacija.xlsx: sheet
// "Forma" holds every section of the template form (the rows per page, the company title, the
// column heads per group and per further page, the asset row, the end of a page with its
// quantity in words, the group's end and the conclusion with the residual value in figures
// and in words and the signatures) and a cell of each placeholder group (dates, company,
// asset, page, totals, accounts); sheet "Ataskaita" takes the output. Run at build:
//   vx_assetinventorytemplate <output file>
#include "TemplateGenerator.h"

#include <initializer_list>

int main(int argc, char** argv)
{
    lxw_workbook* wb = openGeneratedTemplate(argc, argv, "Ilgalaikio turto inventorizacija");
    if (!wb)
        return 2;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Forma");
    lxw_worksheet* out = workbook_add_worksheet(wb, "Ataskaita");

    lxw_format* tag = addGeneratedFormat(wb, {.italic = true, .color = LXW_COLOR_GRAY});
    lxw_format* bold = addGeneratedFormat(wb, {.bold = true});
    lxw_format* heading = addGeneratedFormat(wb, {.bold = true, .size = 14, .align = LXW_ALIGN_CENTER});
    lxw_format* centre = addGeneratedFormat(wb, {.align = LXW_ALIGN_CENTER});
    lxw_format* head =
        addGeneratedFormat(wb, {.bold = true, .border = true, .wrap = true, .align = LXW_ALIGN_CENTER});
    lxw_format* line = addGeneratedFormat(wb, {.border = true});
    lxw_format* money = addGeneratedFormat(wb, {.border = true, .numFormat = "#,##0.00"});
    lxw_format* totalMoney = addGeneratedFormat(wb, {.bold = true, .topBorder = true, .numFormat = "#,##0.00"});
    lxw_format* right = addGeneratedFormat(wb, {.align = LXW_ALIGN_RIGHT});
    lxw_format* words = addGeneratedFormat(wb, {.wrap = true, .verticalAlign = LXW_ALIGN_VERTICAL_TOP});

    const double widths[] = {10, 10, 22, 9, 7, 11, 13, 11};
    for (lxw_col_t c = 0; c < 8; ++c) {
        worksheet_set_column(ws, c, c, widths[c], nullptr);
        worksheet_set_column(out, c, c, widths[c], nullptr);
    }
    auto text = [ws](lxw_row_t r, lxw_col_t c, const char* t, lxw_format* f = nullptr) {
        worksheet_write_string(ws, r - 1, c, t, f);
    };
    // A label longer than its column spans the first two: a filled cell beside it would cut it.
    auto heads = [&](lxw_row_t r) {
        const char* const names[] = {"Eil. Nr.", "Inv. Nr.",    "Pavadinimas", "Įsigyta",
                                     "Kiekis",   "Įsig. vertė", "Nusidėvėjimas", "Likutinė vertė"};
        for (lxw_col_t c = 0; c < 8; ++c)
            text(r, c, names[c], head);
        worksheet_set_row(ws, r - 1, 27, nullptr);
    };

    text(1, 0, "@NLINES=40", tag);
    text(2, 0, "@TITLE", tag);
    text(3, 0, "@COMPANY.NAME", bold);
    text(3, 5, "Įmonės kodas", right);
    text(3, 6, "@COMPANY.REGISTER");
    text(4, 0, "@COMPANY.ADDRESS1");
    worksheet_set_row(ws, 5, 24, nullptr);
    worksheet_merge_range(ws, 5, 0, 5, 7, "ILGALAIKIO TURTO INVENTORIZACIJOS APRAŠAS", heading);
    worksheet_merge_range(ws, 6, 0, 6, 7, "@DATE_STRING", centre);
    text(8, 2, "Data: @DATE");

    text(9, 0, "@HEADER", tag);
    text(10, 0, "Sąskaita");
    text(10, 1, "@LINE.CTRL_ACCT.CODE");
    text(10, 2, "@CONTROL_ACCOUNT", bold);
    text(10, 5, "Atsakingas", right);
    text(10, 6, "@PERSON_NAME");
    heads(11);

    text(12, 0, "@NEW_PAGE", tag);
    text(13, 2, "@COMPANY.NAME");
    text(13, 4, "Perkelta", right);
    text(13, 5, "@PAGE.QUANTITY");
    text(13, 6, "Lapas", right);
    text(13, 7, "@PAGE.#");
    heads(14);

    text(15, 0, "@LINES", tag);
    text(16, 0, "@LINE.#", line);
    text(16, 1, "@LINE.CODE", line);
    text(16, 2, "@LINE.NAME", line);
    text(16, 3, "@LINE.PURCHASE.DATE", line);
    text(16, 4, "@LINE.QUANTITY", line);
    text(16, 5, "@LINE.VALUE", money);
    text(16, 6, "@LINE.DEPR", money);
    text(16, 7, "@LINE.CURR.VALUE", money);

    text(17, 0, "@END_PAGE", tag);
    worksheet_merge_range(ws, 17, 0, 17, 1, "Lapo kiekis", nullptr);
    text(18, 2, "@PAGE.QUANTITY.WORDS");
    text(18, 6, "Lapas", right);
    text(18, 7, "@PAGE.#");

    text(19, 0, "@FOOTER", tag);
    worksheet_merge_range(ws, 19, 0, 19, 1, "Iš viso eilučių", nullptr);
    text(20, 2, "@PAGE.LAST.# (@PAGE.LAST.WORDS)");
    text(20, 5, "@LINE.CTRL_ACCT.NAME", right);

    text(21, 0, "@CONCLUSION", tag);
    text(22, 2, "LIKUTINĖ VERTĖ IŠ VISO", bold);
    text(22, 7, "@TOTAL.MONEY", totalMoney);
    text(23, 0, "Žodžiais:", words);
    worksheet_set_row(ws, 22, 30, nullptr);
    worksheet_merge_range(ws, 22, 1, 22, 7, "@TOTAL.WORDS", words);
    worksheet_merge_range(ws, 23, 0, 23, 1, "Iš viso turto vienetų", nullptr);
    text(24, 2, "@TOTAL.LAST.# @TOTAL.LAST.WORDS");
    text(25, 0, "Vadovas");
    text(25, 2, "@MANAGER");
    text(26, 0, "Vyr. buhalteris");
    text(26, 2, "@ACCOUNTANT");
    text(27, 2, "@DATE_YEAR_AND_MONTH");

    for (lxw_worksheet* sheet : {ws, out}) {
        worksheet_set_paper(sheet, 9);  // A4
        worksheet_set_margins(sheet, 0.8, 0.4, 0.6, 0.6);
        worksheet_fit_to_pages(sheet, 1, 0);
    }
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
