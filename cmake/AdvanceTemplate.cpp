// Writes the advance report template the program ships, Avanso_apyskaita.xlsx: the company
// and the person, the period and its balances, the block of money received (its heading and
// five rows below it, dropped when the period has none) with its paid-out line row, the
// block of expense documents with its returned line row, the sums in words and in whole and
// cents parts, and the signatures. Every placeholder is there, most by name, a few by number
// inside a text. Run at build:
//   vx_advancetemplate <output file>
#include "TemplateGenerator.h"

int main(int argc, char** argv)
{
    lxw_workbook* wb = openGeneratedTemplate(argc, argv, "Avanso apyskaita");
    if (!wb)
        return 2;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Apyskaita");

    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* heading = workbook_add_format(wb);
    format_set_bold(heading);
    format_set_font_size(heading, 14);
    format_set_align(heading, LXW_ALIGN_CENTER);
    lxw_format* centre = workbook_add_format(wb);
    format_set_align(centre, LXW_ALIGN_CENTER);
    lxw_format* head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_align(head, LXW_ALIGN_CENTER);
    format_set_text_wrap(head);
    lxw_format* line = workbook_add_format(wb);
    format_set_border(line, LXW_BORDER_THIN);
    lxw_format* amount = workbook_add_format(wb);
    format_set_border(amount, LXW_BORDER_THIN);
    format_set_align(amount, LXW_ALIGN_RIGHT);
    lxw_format* right = workbook_add_format(wb);
    format_set_align(right, LXW_ALIGN_RIGHT);
    lxw_format* words = workbook_add_format(wb);
    format_set_align(words, LXW_ALIGN_VERTICAL_TOP);

    worksheet_set_column(ws, 0, 0, 8, nullptr);
    worksheet_set_column(ws, 1, 1, 12, nullptr);
    worksheet_set_column(ws, 2, 2, 30, nullptr);
    worksheet_set_column(ws, 3, 3, 20, nullptr);
    worksheet_set_column(ws, 4, 5, 13, nullptr);

    auto text = [ws](lxw_row_t r, lxw_col_t c, const char* t, lxw_format* f = nullptr) {
        worksheet_write_string(ws, r - 1, c, t, f);
    };
    text(1, 0, "@COMPANY.NAME", bold);
    text(2, 0, "Įmonės kodas @27");
    text(2, 3, "@COMPANY.ADDRESS");
    worksheet_merge_range(ws, 3, 0, 3, 5, "AVANSO APYSKAITA", heading);
    worksheet_merge_range(ws, 4, 0, 4, 5, "@CURRENT.LONG_DATE_STRING", centre);
    text(6, 0, "Laikotarpis");
    text(6, 1, "@FROM.LONG_DATE");
    text(6, 2, "@FROM.LONG_DATE_STRING");
    text(6, 3, "@TO.LONG_DATE");
    text(6, 4, "@TO.LONG_DATE_STRING");
    text(7, 0, "Sudaryta");
    text(7, 1, "@CURRENT.LONG_DATE");
    text(7, 3, "@CURRENT.LONG_DATE_YEAR", right);
    text(7, 4, "@CURRENT.LONG_DATE_MONTH_STRING");
    text(7, 5, "@CURRENT.LONG_DATE_DAY");
    text(8, 0, "Atskaitingas asmuo");
    text(8, 2, "@PERSON", bold);
    text(8, 3, "Sąskaita");
    text(8, 4, "@CTRL_ACCOUNT");
    text(9, 0, "Padalinys");
    text(9, 2, "@DEPARTMENT");
    text(9, 3, "Pareigos");
    text(9, 4, "@POST");
    text(10, 0, "Specialybė");
    text(10, 2, "@SPRECIALITY");
    text(12, 0, "Likutis laikotarpio pradžioje");
    text(12, 5, "@BEGINNING_BALANCE", right);

    // The money received: six rows from the heading, gone when the period has none.
    text(14, 0, "Įplaukų dokumentų sąrašas:", bold);
    const char* const receivedHeads[] = {"Eil. Nr.", "Data", "Dokumentas", "Pastabos", "", "Suma"};
    for (lxw_col_t c = 0; c < 6; ++c)
        text(15, c, receivedHeads[c], head);
    const char* const receivedLine[] = {"@LINE.#", "@LINE.DATE", "@LINE.DOCUMENT", "@LINE.NOTES", ""};
    for (lxw_col_t c = 0; c < 5; ++c)
        text(16, c, receivedLine[c], line);
    text(16, 5, "@LINE.DB", amount);
    text(17, 4, "Iš viso gauta");
    text(17, 5, "@PERIOD.DB", right);
    text(18, 0, "Žodžiais");
    worksheet_merge_range(ws, 17, 1, 17, 5, "@PERIOD.DEBIT.WORDS1", words);
    text(19, 0, "Iš jų");
    text(19, 1, "@PERIOD.WHOLE_DB", right);
    text(19, 2, "Eur");
    text(19, 3, "@39");  // PERIOD.REST_DB by its number
    text(19, 4, "ct");

    text(21, 0, "Išlaidų dokumentų sąrašas:", bold);
    const char* const spentHeads[] = {"Eil. Nr.", "Data", "Dokumentas ir pastabos", "Suma", "", "Suma, Eur"};
    for (lxw_col_t c = 0; c < 6; ++c)
        text(22, c, spentHeads[c], head);
    const char* const spentLine[] = {"@LINE.#", "@LINE.DATE", "@LINE.DOC_AND_NOTES", "@LINE.AMOUNT", ""};
    for (lxw_col_t c = 0; c < 5; ++c)
        text(23, c, spentLine[c], line);
    text(23, 5, "@LINE.CR", amount);
    text(24, 4, "Iš viso panaudota");
    text(24, 5, "@PERIOD.CR", right);
    text(25, 0, "Žodžiais");
    worksheet_merge_range(ws, 24, 1, 24, 5, "@PERIOD.CREDIT.WORDS1", words);
    text(26, 0, "Iš jų");
    text(26, 1, "@PERIOD.WHOLE_CR", right);
    text(26, 2, "Eur");
    text(26, 3, "@PERIOD.REST_CR");
    text(26, 4, "ct");
    text(28, 0, "Likutis laikotarpio pabaigoje");
    text(28, 5, "@ENDING_BALANCE", right);

    // The sums in words once more, for the copy that goes with the documents.
    text(30, 0, "Gauta");
    worksheet_merge_range(ws, 29, 1, 29, 5, "@PERIOD.DEBIT.WORDS2", words);
    text(31, 0, "Gauta");
    worksheet_merge_range(ws, 30, 1, 30, 5, "Suma: @21", words);
    text(32, 0, "Panaudota");
    worksheet_merge_range(ws, 31, 1, 31, 5, "@PERIOD.CREDIT.WORDS2", words);
    text(33, 0, "Panaudota");
    worksheet_merge_range(ws, 32, 1, 32, 5, "@PERIOD.CREDIT.WORDS3", words);

    text(35, 0, "Patvirtinta");
    text(35, 1, "@TO.LONG_DATE_YEAR", right);
    text(35, 2, "@TO.LONG_DATE_MONTH_STRING");
    text(35, 3, "@TO.LONG_DATE_DAY");
    text(36, 0, "Vadovas");
    text(36, 2, "@MANAGER");
    text(37, 0, "Finansų vadovas");
    text(37, 2, "@ACCOUNTANT");
    text(38, 0, "Atskaitingas asmuo");
    text(38, 2, "Pasirašo @17");

    worksheet_set_paper(ws, 9);  // A4
    worksheet_set_margins(ws, 0.6, 0.5, 0.6, 0.6);
    worksheet_fit_to_pages(ws, 1, 0);
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
