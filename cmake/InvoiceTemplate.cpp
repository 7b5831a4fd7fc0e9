// Writes the invoice template the program ships, Invoice.xlsx: a VAT invoice whose cells
// hold the print's placeholders (by name as a whole cell, by code inside a text), a line
// block of one row with a formula text, the VAT row and the amount in words. Run at build:
//   vx_invoicetemplate <output file>
#include "TemplateGenerator.h"

namespace {

struct Formats {
    lxw_format* title;
    lxw_format* centre;
    lxw_format* bold;
    lxw_format* head;
    lxw_format* line;
    lxw_format* amount;
    lxw_format* words;
};

Formats makeFormats(lxw_workbook* wb)
{
    Formats f{};
    f.title = workbook_add_format(wb);
    format_set_bold(f.title);
    format_set_font_size(f.title, 14);
    format_set_align(f.title, LXW_ALIGN_CENTER);
    f.centre = workbook_add_format(wb);
    format_set_align(f.centre, LXW_ALIGN_CENTER);
    f.bold = workbook_add_format(wb);
    format_set_bold(f.bold);
    f.head = workbook_add_format(wb);
    format_set_bold(f.head);
    format_set_border(f.head, LXW_BORDER_THIN);
    format_set_text_wrap(f.head);
    format_set_align(f.head, LXW_ALIGN_CENTER);
    format_set_align(f.head, LXW_ALIGN_VERTICAL_CENTER);
    f.line = workbook_add_format(wb);
    format_set_border(f.line, LXW_BORDER_THIN);
    f.amount = workbook_add_format(wb);
    format_set_border(f.amount, LXW_BORDER_THIN);
    format_set_num_format(f.amount, "0.00");
    f.words = workbook_add_format(wb);
    format_set_text_wrap(f.words);
    format_set_align(f.words, LXW_ALIGN_VERTICAL_TOP);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    lxw_workbook* wb = openGeneratedTemplate(argc, argv, "PVM sąskaita faktūra");
    if (!wb)
        return 2;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sąskaita");
    const Formats f = makeFormats(wb);

    worksheet_set_column(ws, 0, 0, 5, nullptr);
    worksheet_set_column(ws, 1, 1, 12, nullptr);
    worksheet_set_column(ws, 2, 2, 34, nullptr);
    worksheet_set_column(ws, 3, 3, 8, nullptr);
    worksheet_set_column(ws, 4, 6, 12, nullptr);

    worksheet_merge_range(ws, 0, 0, 0, 6, "PVM SĄSKAITA FAKTŪRA", f.title);
    worksheet_merge_range(ws, 1, 0, 1, 6, "Serija ir Nr. @01", f.centre);
    worksheet_merge_range(ws, 2, 0, 2, 6, "@DATE_STRING", f.centre);

    // Seller at the left (@06 register, @C6 VAT code, @12 bank account), buyer at the right
    // (@50, @C7, @21).
    const char* const seller[] = {"Pardavėjas", "@CUSTOMER.NAME", "Įmonės kodas @06", "PVM mokėtojo kodas @C6",
                                  "@CUSTOMER.ADDRESS1", "@CUSTOMER.ADDRESS2", "A. s. @12", "@CUSTOMER.BANK.NAME"};
    const char* const buyer[] = {"Pirkėjas", "@PAYEE.NAME", "Įmonės kodas @50", "PVM mokėtojo kodas @C7",
                                 "@PAYEE.ADDRESS1", "@PAYEE.ADDRESS2", "A. s. @21", "@PAYEE.BANK.NAME"};
    for (lxw_row_t i = 0; i < 8; ++i) {
        worksheet_write_string(ws, 4 + i, 0, seller[i], i == 0 ? f.bold : nullptr);
        worksheet_write_string(ws, 4 + i, 4, buyer[i], i == 0 ? f.bold : nullptr);
    }

    const char* const heads[] = {"Eil. Nr.", "Kodas", "Pavadinimas", "Mato vnt.", "Kiekis", "Kaina be PVM", "Suma be PVM"};
    worksheet_set_row(ws, 13, 30, nullptr);
    for (lxw_col_t c = 0; c < 7; ++c)
        worksheet_write_string(ws, 13, c, heads[c], f.head);
    // The line block: row 15, copied once for every further line; its amount a formula text.
    const char* const line[] = {"@#", "@CODE", "@NAME", "@MS", "@QTY", "@WO_TAX_PRICE"};
    for (lxw_col_t c = 0; c < 6; ++c)
        worksheet_write_string(ws, 14, c, line[c], c >= 4 ? f.amount : f.line);
    worksheet_write_string(ws, 14, 6, "=E15*F15", f.amount);

    worksheet_write_string(ws, 15, 5, "Iš viso be PVM", nullptr);
    worksheet_write_string(ws, 15, 6, "@WO_TAX_SUME", f.amount);
    worksheet_write_string(ws, 16, 5, "@TAX_NAME", nullptr);
    worksheet_write_string(ws, 16, 6, "@TAX", f.amount);
    worksheet_write_string(ws, 17, 5, "Iš viso su PVM", f.bold);
    worksheet_write_string(ws, 17, 6, "@TOTAL", f.amount);

    worksheet_write_string(ws, 19, 0, "Suma žodžiais:", nullptr);
    worksheet_merge_range(ws, 19, 2, 19, 6, "@WORDS", f.words);
    worksheet_write_string(ws, 21, 0, "Sąskaitą išrašė: @38", nullptr);
    worksheet_write_string(ws, 22, 0, "Prekes priėmė:", nullptr);

    worksheet_set_paper(ws, 9);  // A4
    worksheet_set_margins(ws, 0.6, 0.5, 0.6, 0.6);
    worksheet_fit_to_pages(ws, 1, 0);
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
