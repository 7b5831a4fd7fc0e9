// Writes the debt reconciliation act the program ships, AktasDelSkoluSuderinimo.xlsx: the
// company and the customer, the period, the opening balance, one line row that the act
// repeats for every debt line, the turnover, the ending balance on its side and in words,
// and the signatures. Every tag fills its whole cell. Run at build:
//   vx_debtacttemplate <output file>
#include "TemplateGenerator.h"

int main(int argc, char** argv)
{
    lxw_workbook* wb = openGeneratedTemplate(argc, argv, "Skolų suderinimo aktas");
    if (!wb)
        return 2;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Aktas");

    const DocumentFormats formats = documentFormats(wb, "#,##0.00", true);
    lxw_format* const heading = formats.heading;
    lxw_format* const centre = formats.centre;
    lxw_format* const bold = formats.bold;
    lxw_format* const head = formats.head;
    lxw_format* const line = formats.line;
    lxw_format* const amount = formats.amount;
    lxw_format* const total = formats.total;
    lxw_format* const words = formats.words;

    worksheet_set_column(ws, 0, 0, 6, nullptr);
    worksheet_set_column(ws, 1, 1, 12, nullptr);
    worksheet_set_column(ws, 2, 2, 24, nullptr);
    worksheet_set_column(ws, 3, 5, 14, nullptr);

    worksheet_merge_range(ws, 0, 0, 0, 5, "SKOLŲ SUDERINIMO AKTAS", heading);
    worksheet_merge_range(ws, 1, 0, 1, 5, "@CURRENT.DATE_STRING", centre);

    // The company at the left, the customer at the right.
    const char* const company[] = {"@COMPANY.NAME", "@COMPANY.REGISTER", "@COMPANY.ADDRESS1", "@COMPANY.ADDRESS2"};
    const char* const customer[] = {"@CUSTOMER.NAME", "@CUSTOMER.REGISTER", "@CUSTOMER.ADDRESS1",
                                    "@CUSTOMER.ADDRESS2"};
    worksheet_write_string(ws, 3, 1, "Įmonė", bold);
    worksheet_write_string(ws, 3, 4, "Klientas", bold);
    for (lxw_row_t i = 0; i < 4; ++i) {
        worksheet_write_string(ws, 4 + i, 1, company[i], nullptr);
        worksheet_write_string(ws, 4 + i, 4, customer[i], nullptr);
    }

    worksheet_write_string(ws, 9, 0, "Laikotarpis nuo", nullptr);
    worksheet_write_string(ws, 9, 2, "@FROM.DATE", nullptr);
    worksheet_write_string(ws, 9, 3, "iki", centre);
    worksheet_write_string(ws, 9, 4, "@TO.DATE", nullptr);
    worksheet_write_string(ws, 10, 0, "Likutis laikotarpio pradžioje", nullptr);
    worksheet_write_string(ws, 10, 5, "@BEGINNING_BALANCE", total);

    const char* const heads[] = {"Nr.", "Data", "Dokumentas", "Debetas", "Kreditas", "Likutis"};
    for (lxw_col_t c = 0; c < 6; ++c)
        worksheet_write_string(ws, 12, c, heads[c], head);
    // The line row, repeated once for every debt line of the period.
    const char* const lineTags[] = {"@LINE.#", "@LINE.DATE", "@LINE.DOCUMENT", "@LINE.DB.AMOUNT", "@LINE.CR.AMOUNT",
                                    "@LINE.CURRENT.AMOUNT"};
    for (lxw_col_t c = 0; c < 6; ++c)
        worksheet_write_string(ws, 13, c, lineTags[c], c >= 3 ? amount : line);

    worksheet_write_string(ws, 14, 2, "Apyvarta", bold);
    worksheet_write_string(ws, 14, 3, "@PERIOD.DB.AMOUNT", total);
    worksheet_write_string(ws, 14, 4, "@PERIOD.CR.AMOUNT", total);
    worksheet_write_string(ws, 16, 0, "Likutis laikotarpio pabaigoje:", bold);
    worksheet_write_string(ws, 17, 0, "klientas skolingas mums", nullptr);
    worksheet_write_string(ws, 17, 5, "@ENDING_BALANCE.DB", total);
    worksheet_write_string(ws, 18, 0, "mes skolingi klientui", nullptr);
    worksheet_write_string(ws, 18, 5, "@ENDING_BALANCE.CR", total);
    worksheet_write_string(ws, 19, 0, "Suma žodžiais:", nullptr);
    worksheet_merge_range(ws, 19, 2, 19, 5, "@ENDING_BALANCE.WORDS", words);

    worksheet_write_string(ws, 21, 0, "Prašome patikrinti ir, sutinkant, pasirašyti vieną akto egzempliorių grąžinti mums.",
                           nullptr);
    worksheet_write_string(ws, 23, 1, "@COMPANY.MANAGER", nullptr);
    worksheet_write_string(ws, 23, 4, "@CUSTOMER.CONTACT", nullptr);
    worksheet_write_string(ws, 24, 1, "(parašas)", nullptr);
    worksheet_write_string(ws, 24, 4, "(parašas)", nullptr);

    worksheet_set_paper(ws, 9);  // A4
    worksheet_set_margins(ws, 0.6, 0.5, 0.6, 0.6);
    worksheet_fit_to_pages(ws, 1, 0);
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
