// Writes the purchase template the program ships, Purchase.xlsx: a purchase invoice whose
// cells hold the print's placeholders (numbered, a few by their old names as a whole cell),
// the supplier and the buyer, a line row, the totals with the VAT row, the amount in words,
// the payment term and the signatures. Run at build:
//   vx_purchasetemplate <output file>
#include "TemplateGenerator.h"

int main(int argc, char** argv)
{
    lxw_workbook* wb = openGeneratedTemplate(argc, argv, "Pirkimo sąskaita");
    if (!wb)
        return 2;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Pirkimas");

    const DocumentFormats fmt = documentFormats(wb, "0.00", false);

    worksheet_set_column(ws, 0, 0, 5, nullptr);
    worksheet_set_column(ws, 1, 1, 11, nullptr);
    worksheet_set_column(ws, 2, 2, 28, nullptr);
    worksheet_set_column(ws, 3, 3, 7, nullptr);
    worksheet_set_column(ws, 4, 6, 11, nullptr);
    worksheet_set_paper(ws, 9);  // A4
    worksheet_fit_to_pages(ws, 1, 0);

    auto text = [ws](lxw_row_t r, lxw_col_t c, const char* t, lxw_format* f = nullptr) {
        worksheet_write_string(ws, r - 1, c, t, f);
    };
    worksheet_merge_range(ws, 0, 0, 0, 6, "PIRKIMO SĄSKAITA FAKTŪRA", fmt.heading);
    text(2, 2, "Serija", fmt.right);
    text(2, 3, "@78");
    text(2, 4, "Nr.", fmt.right);
    text(2, 5, "@79");
    worksheet_merge_range(ws, 2, 0, 2, 6, "@DATE_STRING", fmt.centre);
    text(3, 5, "Būsena");
    text(3, 6, "@04");

    text(5, 0, "Tiekėjas", fmt.bold);
    text(5, 2, "@VENDOR.NAME", fmt.bold);
    text(6, 0, "Įmonės kodas");
    text(6, 2, "@06");
    text(6, 4, "PVM kodas");
    text(6, 5, "@62");
    text(7, 0, "Adresas");
    text(7, 2, "@07");
    text(8, 2, "@08");
    text(9, 0, "Sąskaita");
    text(9, 2, "@12");
    text(9, 4, "Bankas");
    text(9, 5, "@13");

    text(11, 0, "Pirkėjas", fmt.bold);
    text(11, 2, "@PAYER.NAME", fmt.bold);
    text(12, 0, "Įmonės kodas");
    text(12, 2, "@50");
    text(12, 4, "PVM kodas");
    text(12, 5, "@63");
    text(13, 0, "Adresas");
    text(13, 2, "@16");
    text(14, 2, "@17");

    const char* const heads[] = {"Nr.", "Kodas", "Pavadinimas", "Mato vnt.", "Kiekis", "Kaina", "Suma"};
    for (lxw_col_t c = 0; c < 7; ++c)
        text(16, c, heads[c], fmt.head);
    const char* const lineCells[] = {"@24", "@25", "@27", "@28"};
    for (lxw_col_t c = 0; c < 4; ++c)
        text(17, c, lineCells[c], fmt.line);
    text(17, 4, "@29", fmt.line);
    text(17, 5, "@30", fmt.amount);
    text(17, 6, "@31", fmt.amount);

    text(18, 5, "Suma");
    text(18, 6, "@32", fmt.total);
    text(19, 5, "+/-");
    text(19, 6, "@40", fmt.total);
    text(20, 4, "@33");
    text(20, 6, "@34", fmt.total);
    text(21, 5, "Iš viso");
    text(21, 6, "@TOTAL", fmt.total);

    text(23, 0, "Suma žodžiais:");
    worksheet_merge_range(ws, 22, 2, 22, 6, "@36", fmt.words);
    text(24, 0, "@37");
    text(24, 4, "Apmokėti iki");
    text(24, 5, "@42");

    text(27, 0, "Vadovas");
    text(27, 2, "@38");
    text(28, 0, "Buhalteris");
    text(28, 2, "@39");
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
