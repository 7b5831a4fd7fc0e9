// Writes the invoice template the program ships, Invoice.xlsx: a VAT invoice whose cells
// hold the print's placeholders, each in a cell of its own beside its label, a line block of
// one row with a formula text, the VAT rows with their taxable values and the amount in words. Run at build:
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
    lxw_format* right;
    lxw_format* boldRight;
    lxw_format* value;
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
    f.right = workbook_add_format(wb);
    format_set_align(f.right, LXW_ALIGN_RIGHT);
    f.boldRight = workbook_add_format(wb);
    format_set_bold(f.boldRight);
    format_set_align(f.boldRight, LXW_ALIGN_RIGHT);
    // A long name or address shrinks rather than run into the next column.
    f.value = workbook_add_format(wb);
    format_set_shrink(f.value);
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
    worksheet_set_column(ws, 1, 1, 14, nullptr);
    worksheet_set_column(ws, 2, 2, 30, nullptr);
    worksheet_set_column(ws, 3, 3, 18, nullptr);
    worksheet_set_column(ws, 4, 4, 12, nullptr);
    worksheet_set_column(ws, 5, 5, 17, nullptr);  // "Apmokestinama" whole on its line
    worksheet_set_column(ws, 6, 6, 12, nullptr);

    // The filler replaces a placeholder's whole cell, so every label has a cell of its own.
    worksheet_merge_range(ws, 0, 0, 0, 6, "PVM SĄSKAITA FAKTŪRA", f.title);
    worksheet_write_string(ws, 1, 2, "Serija ir Nr.", f.right);
    worksheet_write_string(ws, 1, 3, "@NO", f.bold);
    worksheet_merge_range(ws, 2, 0, 2, 6, "@LONG_DATE_STRING", f.centre);

    // Seller at the left (labels over A:B, values in C), buyer at the right (labels in D,
    // values over E:G); one address line a row.
    const char* const labels[] = {"Pavadinimas", "Įmonės kodas", "PVM mokėtojo kodas", "Adresas", "", "", "A. s.",
                                  "Bankas"};
    const char* const seller[] = {"@CUSTOMER.NAME",     "@CUSTOMER.REGISTER", "@CUSTOMER.VAT_REGISTER",
                                  "@CUSTOMER.ADDRESS1", "@CUSTOMER.ADDRESS2", "@CUSTOMER.ADDRESS3",
                                  "@CUSTOMER.BANK.ACCOUNT", "@CUSTOMER.BANK.NAME"};
    const char* const buyer[] = {"@PAYEE.NAME",     "@PAYEE.REGISTER", "@PAYEE.VAT_REGISTER",
                                 "@PAYEE.ADDRESS1", "@PAYEE.ADDRESS2", "@PAYEE.ADDRESS3",
                                 "@PAYEE.BANK.ACCOUNT", "@PAYEE.BANK.NAME"};
    worksheet_merge_range(ws, 4, 0, 4, 1, "Pardavėjas", f.bold);
    worksheet_write_string(ws, 4, 3, "Pirkėjas", f.bold);
    for (lxw_row_t i = 0; i < 8; ++i) {
        const lxw_row_t row = 5 + i;
        worksheet_merge_range(ws, row, 0, row, 1, labels[i], nullptr);
        worksheet_write_string(ws, row, 2, seller[i], f.value);
        worksheet_write_string(ws, row, 3, labels[i], nullptr);
        worksheet_merge_range(ws, row, 4, row, 6, buyer[i], f.value);
    }

    const char* const heads[] = {"Eil. Nr.", "Kodas", "Pavadinimas", "Mato vnt.", "Kiekis", "Kaina be PVM", "Suma be PVM"};
    worksheet_set_row(ws, 14, 30, nullptr);
    for (lxw_col_t c = 0; c < 7; ++c)
        worksheet_write_string(ws, 14, c, heads[c], f.head);
    // The line block: row 16, copied once for every further line; its amount a formula text.
    const char* const line[] = {"@#", "@CODE", "@NAME", "@MS", "@QTY", "@WO_TAX_PRICE"};
    for (lxw_col_t c = 0; c < 6; ++c)
        worksheet_write_string(ws, 15, c, line[c], c >= 4 ? f.amount : f.line);
    worksheet_write_string(ws, 15, 6, "=E16*F16", f.amount);

    worksheet_write_string(ws, 16, 5, "Iš viso be PVM", f.right);
    worksheet_write_string(ws, 16, 6, "@WO_TAX_SUME", f.amount);
    // The VAT rows: one a rate (the filler adds the rows), each with its taxable value; the
    // name stands left of the amounts, so that the added rows find their columns.
    worksheet_set_row(ws, 17, 30, nullptr);
    worksheet_write_string(ws, 17, 3, "PVM tarifas", f.head);
    worksheet_write_string(ws, 17, 5, "Apmokestinama vertė", f.head);
    worksheet_write_string(ws, 17, 6, "PVM suma", f.head);
    worksheet_write_string(ws, 18, 3, "@TAX_NAME", f.line);
    worksheet_write_string(ws, 18, 5, "@WO_TAX_SUME", f.amount);
    worksheet_write_string(ws, 18, 6, "@TAX", f.amount);
    worksheet_write_string(ws, 19, 5, "Iš viso su PVM", f.boldRight);
    worksheet_write_string(ws, 19, 6, "@TOTAL", f.amount);

    worksheet_merge_range(ws, 21, 0, 21, 1, "Suma žodžiais:", nullptr);
    worksheet_merge_range(ws, 21, 2, 21, 6, "@WORDS", f.words);
    worksheet_merge_range(ws, 23, 0, 23, 1, "Sąskaitą išrašė:", nullptr);
    worksheet_write_string(ws, 23, 2, "@KEEPER", nullptr);
    worksheet_merge_range(ws, 24, 0, 24, 1, "Prekės priėmė:", nullptr);

    worksheet_set_paper(ws, 9);  // A4
    worksheet_set_margins(ws, 0.6, 0.5, 0.6, 0.6);
    worksheet_fit_to_pages(ws, 1, 0);
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
