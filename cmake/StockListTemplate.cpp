// Writes the stock list template the program ships, Atsargu_sarasas.xlsx: sheet "Forma" holds
// every section of the template form (the rows per page, the company title, the column
// heads, the heads of a further page, the holding row, the end of a page, the group total
// and the report total in figures and in words with the signatures); sheet "Ataskaita"
// takes the output. Run at build:
//   vx_stocklisttemplate <output file>
#include "TemplateGenerator.h"

#include <initializer_list>

int main(int argc, char** argv)
{
    // A null workbook stands for wrong arguments as well as a workbook that could not be created,
    // so both end with exit code 2; a failed write at the end gives 1.
    lxw_workbook* wb = openGeneratedTemplate(argc, argv, "Atsargų sąrašas");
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
    // Up to three decimals: 1234.5 shows as 1,234.5 here but as 1,234.50 in the money format.
    lxw_format* quantity = addGeneratedFormat(wb, {.border = true, .numFormat = "#,##0.###"});
    lxw_format* money = addGeneratedFormat(wb, {.border = true, .numFormat = "#,##0.00"});
    lxw_format* totalQuantity = addGeneratedFormat(wb, {.bold = true, .numFormat = "#,##0.###"});
    lxw_format* totalMoney = addGeneratedFormat(wb, {.bold = true, .topBorder = true, .numFormat = "#,##0.00"});
    lxw_format* right = addGeneratedFormat(wb, {.align = LXW_ALIGN_RIGHT});
    // Top alignment keeps the label in A21 level with the first line of the words when they wrap
    // beside it.
    lxw_format* words = addGeneratedFormat(wb, {.wrap = true, .verticalAlign = LXW_ALIGN_VERTICAL_TOP});

    const double widths[] = {7, 10, 30, 7, 9, 10, 11};
    // Column widths belong to a sheet, not to its cells, so the output sheet needs the same ones
    // set again to line up with the form.
    for (lxw_col_t c = 0; c < 7; ++c) {
        worksheet_set_column(ws, c, c, widths[c], nullptr);
        worksheet_set_column(out, c, c, widths[c], nullptr);
    }
    // Here r is the row as a spreadsheet shows it, from 1, while c counts from 0: text(14, 4, ...)
    // writes E14. The direct worksheet calls count rows from 0 too, so their row 5 is sheet row 6.
    auto text = [ws](lxw_row_t r, lxw_col_t c, const char* t, lxw_format* f = nullptr) {
        worksheet_write_string(ws, r - 1, c, t, f);
    };
    // One list of headings serves the first page and the further pages, so their columns cannot
    // drift apart. The fixed height leaves room for a wrapped heading.
    auto heads = [&](lxw_row_t r) {
        const char* const names[] = {"Eil. Nr.", "Kodas", "Pavadinimas", "Matas", "Kiekis", "Savikaina", "Suma"};
        for (lxw_col_t c = 0; c < 7; ++c)
            text(r, c, names[c], head);
        worksheet_set_row(ws, r - 1, 27, nullptr);
    };

    text(1, 0, "@NLINES=50", tag);
    text(2, 0, "@TITLE", tag);
    text(3, 0, "@COMPANY.NAME", bold);
    text(3, 5, "Įmonės kodas", right);
    text(3, 6, "@COMPANY.REGISTER");
    text(4, 0, "@COMPANY.ADDRESS1");
    text(4, 5, "Tel.", right);
    text(4, 6, "@COMPANY.PHONE");
    worksheet_set_row(ws, 5, 24, nullptr);
    worksheet_merge_range(ws, 5, 0, 5, 6, "ATSARGŲ SĄRAŠAS", heading);
    worksheet_merge_range(ws, 6, 0, 6, 6, "@LONG_DATE_STRING", centre);

    // From here on a grey tag in column A has a row to itself and its section's cells follow below
    // it. Row numbers are literal, so inserting a row means renumbering the calls after it,
    // zero-based ones included.
    text(8, 0, "@HEADER", tag);
    heads(9);

    text(10, 0, "@NEW_PAGE", tag);
    text(11, 2, "@COMPANY.NAME");
    text(11, 5, "Lapas", right);
    text(11, 6, "@PAGE#");
    heads(12);

    text(13, 0, "@LINES", tag);
    text(14, 0, "@NO", line);
    text(14, 1, "@CODE", line);
    text(14, 2, "@NAME", line);
    text(14, 3, "@MS", line);
    text(14, 4, "@QTY", quantity);
    text(14, 5, "@PURCHASE_PRICE", money);
    text(14, 6, "@AMOUNT", money);

    text(15, 0, "@END_PAGE", tag);
    text(16, 2, "Tęsinys kitame lape");
    text(16, 5, "Lapas", right);
    text(16, 6, "@PAGE#");

    text(17, 0, "@FOOTER", tag);
    text(18, 1, "@STORE");
    text(18, 2, "@CONTROL_ACCOUNT");
    text(18, 3, "Iš viso", right);
    text(18, 4, "@FOOTER.QTY", right);
    text(18, 6, "@SUME", totalMoney);

    text(19, 0, "@CONCLUSION", tag);
    text(20, 2, "VERTĖ IŠ VISO", bold);
    text(20, 4, "@CONCLUSION.QTY", totalQuantity);
    text(20, 6, "@TOTAL", totalMoney);
    text(21, 0, "Žodžiais:", words);
    // Excel does not fit a row's height to wrapped text in merged cells, so row 21 is given its
    // height by hand.
    worksheet_set_row(ws, 20, 30, nullptr);
    worksheet_merge_range(ws, 20, 1, 20, 6, "@WORDS", words);
    text(23, 0, "Vadovas");
    text(23, 2, "@MANAGER");
    text(24, 0, "Vyr. buhalteris");
    text(24, 2, "@ACCOUNTANT");

    for (lxw_worksheet* sheet : {ws, out}) {
        worksheet_set_paper(sheet, 9);  // A4
        // Inches, in the order left, right, top, bottom.
        worksheet_set_margins(sheet, 0.8, 0.4, 0.6, 0.6);
        worksheet_fit_to_pages(sheet, 1, 0);  // as wide as the page, as long as the list
    }
    // libxlsxwriter writes the file here and frees the workbook with its sheets and formats, so an
    // unwritable path shows up at this point and wb must not be used afterwards.
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
