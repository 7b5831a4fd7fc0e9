// Writes the payment-order template the program ships, "Mokejimo nurodymas.xlsx": the bank
// form on a grid of narrow columns, its labels beside the fixed cells the print writes (the
// number in Y1, the date in AL1, the accounts one character per boxed cell from AD in rows 8
// and 20, the sides, the amount in row 30, the words in J33 and J34, the purpose in O36 to
// O38). Run at build:
//   vx_paymentordertemplate <output file>
#include "TemplateGenerator.h"

int main(int argc, char** argv)
{
    lxw_workbook* wb = openGeneratedTemplate(argc, argv, "Mokėjimo nurodymas");
    if (!wb)
        return 2;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Nurodymas");
    const DocumentFormats fmt = documentFormats(wb, "0.00", true);
    lxw_format* box = addGeneratedFormat(wb, {.border = true, .align = LXW_ALIGN_CENTER});
    lxw_format* small = addGeneratedFormat(wb, {.size = 8});
    lxw_format* field = workbook_add_format(wb);
    format_set_bottom(field, LXW_BORDER_THIN);

    worksheet_set_column(ws, 0, 59, 2.6, nullptr);
    worksheet_set_paper(ws, 9);  // A4
    worksheet_set_landscape(ws);
    worksheet_fit_to_pages(ws, 1, 1);

    auto text = [ws](const char* aCell, const char* t, lxw_format* f = nullptr) {
        worksheet_write_string(ws, lxw_name_to_row(aCell), lxw_name_to_col(aCell), t, f);
    };
    // An empty field the print fills, underlined over aCells ("O10:AF10").
    auto blank = [ws, field](const char* aCells) {
        worksheet_merge_range(ws, lxw_name_to_row(aCells), lxw_name_to_col(aCells), lxw_name_to_row_2(aCells),
                              lxw_name_to_col_2(aCells), "", field);
    };
    // The boxes of an account of up to 24 characters, four to a group.
    auto boxes = [ws, box](int aRow) {
        for (int i = 0; i < 24; ++i)
            worksheet_write_blank(ws, lxw_row_t(aRow - 1), lxw_col_t(29 + i + i / 4), box);
    };

    worksheet_merge_range(ws, 0, 0, 0, 15, "MOKĖJIMO NURODYMAS", fmt.heading);
    text("T1", "Nr.", fmt.right);
    blank("Y1:AF1");
    text("AH1", "Data", fmt.right);
    blank("AL1:AX1");

    text("A6", "MOKĖTOJAS", fmt.bold);
    text("O8", "Mokėtojo sąskaita", small);
    boxes(8);
    text("A10", "Pavadinimas");
    blank("O10:BA10");
    text("A13", "Kodas");
    blank("O13:Z13");
    text("AB13", "Bankas");
    blank("AH13:BA13");
    text("A16", "Mokėtojo kodas gavėjo sistemoje", small);
    blank("AN16:BA16");

    text("A18", "GAVĖJAS", fmt.bold);
    text("O20", "Gavėjo sąskaita", small);
    boxes(20);
    text("A22", "Pavadinimas");
    blank("O22:BA22");
    text("A25", "Kodas");
    blank("O25:Z25");
    text("AB25", "Bankas");
    blank("AH25:BA25");

    text("A30", "Suma");
    blank("K30:X30");
    text("Z30", "Valiuta", fmt.right);
    blank("AE30:AG30");
    text("AI30", "Įmokos kodas");
    blank("AP30:AX30");
    text("A33", "Suma žodžiais");
    blank("J33:BA33");
    blank("J34:BA34");
    text("A36", "Mokėjimo paskirtis");
    blank("O36:BA36");
    blank("O37:BA37");
    blank("O38:BA38");

    text("A42", "Mokėtojo parašas");
    blank("J42:W42");
    text("Z42", "A. V.");
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
