// Writes the cash-order templates the program ships, one kind per run, told by the name of the
// output file: kpo.xlsx the cash receipt order, kio.xlsx the cash disbursement order, ppk.xlsx
// the cash receipt voucher. Their cells hold the print's tags by name. Run at build:
//   vx_<kind>template <output file>
#include "TemplateGenerator.h"

#include <cstring>

namespace {

// Lays out one of three cash documents on a shared frame. The kind is worked out once from the
// output file's name and then steers everything that differs: the title, the sheet name, the
// heading, the number cells and the body. Rows 1 to 6 are common to the kinds apart from the
// heading text and the number row; from row 8 down each kind has its own case in the switch.
// Column widths and page setup are shared, so a change made for one kind alters the others too.
enum class Kind { Receipt, Expense, Voucher };

Kind kindOf(const char* aFile)
{
    const char* slash = std::strrchr(aFile, '/');
    const char* name = slash ? slash + 1 : aFile;
    if (std::strncmp(name, "kio", 3) == 0)
        return Kind::Expense;
    if (std::strncmp(name, "ppk", 3) == 0)
        return Kind::Voucher;
    return Kind::Receipt;
}

}  // namespace

int main(int argc, char** argv)
{
    // The kind is needed before the workbook is opened because the title depends on it. The
    // argument count is checked first so that kindOf never gets a missing argument.
    const Kind kind = argc == 2 ? kindOf(argv[1]) : Kind::Receipt;
    const char* title = kind == Kind::Receipt   ? "Kasos pajamų orderis"
                        : kind == Kind::Expense ? "Kasos išlaidų orderis"
                                                : "Pinigų priėmimo kvitas";
    lxw_workbook* wb = openGeneratedTemplate(argc, argv, title);
    if (!wb)
        return 2;
    lxw_worksheet* ws = workbook_add_worksheet(wb, kind == Kind::Expense ? "KIO" : kind == Kind::Voucher ? "PPK" : "KPO");
    const DocumentFormats fmt = documentFormats(wb, "0.00", true);
    lxw_format* heading = fmt.heading;
    lxw_format* wrapped = addGeneratedFormat(wb, {.wrap = true, .verticalAlign = LXW_ALIGN_VERTICAL_TOP});
    lxw_format* underline = workbook_add_format(wb);
    format_set_bottom(underline, LXW_BORDER_THIN);

    worksheet_set_column(ws, 0, 0, 22, nullptr);
    worksheet_set_column(ws, 1, 1, 4, nullptr);
    worksheet_set_column(ws, 2, 5, 14, nullptr);
    // The narrow column G is used only by the disbursement order, for the "ct." after the cents.
    worksheet_set_column(ws, 6, 6, 5, nullptr);
    worksheet_set_paper(ws, 9);  // A4
    worksheet_fit_to_pages(ws, 1, 0);

    // Rows count from 1 as in Excel, columns from 0: text(8, 2, ...) writes cell C8.
    auto text = [ws](lxw_row_t r, lxw_col_t c, const char* t, lxw_format* f = nullptr) {
        worksheet_write_string(ws, r - 1, c, t, f);
    };
    // Joins columns c1 to c2, both included, within one row, counting as text does: merged(6, 0,
    // 5, ...) covers A6:F6. The library refuses a merge of a single cell, so c1 and c2 must
    // differ.
    auto merged = [ws](lxw_row_t r, lxw_col_t c1, lxw_col_t c2, const char* t, lxw_format* f) {
        worksheet_merge_range(ws, r - 1, c1, r - 1, c2, t, f);
    };

    merged(1, 0, 5, "@PAYER.NAME", fmt.bold);
    text(2, 0, "Įmonės kodas");
    text(2, 2, "@PAYER.REGISTER");
    merged(4, 0, 5,
           kind == Kind::Receipt   ? "KASOS PAJAMŲ ORDERIS"
           : kind == Kind::Expense ? "KASOS IŠLAIDŲ ORDERIS"
                                   : "PINIGŲ PRIĖMIMO KVITAS",
           heading);
    // The disbursement order has a number alone; the other two print a series and a number, which
    // takes four cells, C to F.
    if (kind == Kind::Expense) {
        text(5, 3, "Nr.", fmt.right);
        text(5, 4, "@NO");
    } else {
        text(5, 2, "Serija", fmt.right);
        text(5, 3, "@NUMBER.SERIAL");
        text(5, 4, "Nr.", fmt.right);
        text(5, 5, "@NUMBER.NO");
    }
    merged(6, 0, 5, "@DATE_STRING", fmt.centre);

    // Each case writes its whole body at fixed rows, so inserting a row means shifting the later
    // ones in that case only.
    switch (kind) {
    case Kind::Receipt:
        text(8, 0, "Priimta iš");
        text(8, 2, "@PAYEE.NAME", fmt.bold);
        text(9, 0, "Įmonės kodas");
        text(9, 2, "@PAYEE.REGISTER");
        text(9, 3, "PVM kodas", fmt.right);
        text(9, 4, "@PAYEE.VAT_REGISTER");
        text(10, 0, "Asmuo");
        text(10, 2, "@PERSON_NAME");
        text(11, 0, "Pagrindas");
        merged(11, 2, 5, "@DESCRIPTION01", nullptr);
        merged(12, 0, 5, "@DESCRIPTION02", nullptr);
        text(13, 0, "Korespondentinė sąskaita");
        text(13, 2, "@CONTROL_ACCOUNT");
        text(13, 3, "Kodai", fmt.right);
        text(13, 4, "@CODE1");
        text(13, 5, "@CODE2");
        text(15, 0, "Suma");
        text(15, 2, "@AMOUNT_WHOLE", fmt.bold);
        text(15, 3, "@CURRENCY");
        text(16, 0, "Suma žodžiais");
        merged(16, 2, 5, "@WHOLE_WORDS01", fmt.words);
        text(18, 0, "Vyr. buhalteris");
        text(18, 2, "@ACCOUNTANT", underline);
        text(19, 0, "Pinigus priėmė kasininkas");
        text(19, 2, "@CASHIER", underline);
        break;
    case Kind::Expense:
        text(8, 0, "Išmokėti");
        text(8, 2, "@PERSON_NAME", fmt.bold);
        text(9, 0, "Pareigos");
        text(9, 2, "@PERSON_NOTES");
        text(10, 0, "Gavėjas");
        text(10, 2, "@PAYEE.NAME");
        text(10, 4, "@PAYEE.REGISTER");
        text(11, 0, "Pagrindas");
        merged(11, 2, 5, "@DESCRIPTION1", nullptr);
        merged(12, 2, 5, "@DESCRIPTION2", nullptr);
        merged(13, 2, 5, "@DESCRIPTION3", nullptr);
        text(14, 0, "Korespondentinė sąskaita");
        text(14, 2, "@CONTROL_ACCOUNT");
        text(14, 3, "Kodai", fmt.right);
        text(14, 4, "@CODE1");
        text(14, 5, "@CODE2");
        text(16, 0, "Suma");
        text(16, 2, "@WORDS", fmt.bold);
        text(16, 3, "@CURRENCY");
        text(17, 0, "Suma žodžiais");
        // This merge stops at column E, unlike the amount in words of the other kinds, because F17
        // and G17 hold the cents and their unit. Widening it to column F would overlap the
        // @AMOUNT_2 cell.
        merged(17, 2, 4, "@WHOLE_WORDS", fmt.words);
        text(17, 5, "@AMOUNT_2", fmt.right);
        text(17, 6, "ct.");
        text(19, 0, "Išmokėjo kasininkas");
        text(19, 2, "@CASHIER", underline);
        text(20, 0, "Pinigus gavau");
        text(20, 2, "", underline);
        text(20, 3, "(parašas)");
        break;
    case Kind::Voucher:
        text(8, 0, "Sumokėjo");
        text(8, 2, "@PERSON_NAME", fmt.bold);
        text(9, 0, "Mokėtojas");
        text(9, 2, "@PAYEE.NAME");
        text(9, 4, "@PAYEE.REGISTER");
        text(10, 0, "Už");
        merged(10, 2, 5, "@DESCRIPTION01", nullptr);
        merged(11, 2, 5, "@DESCRIPTION02", nullptr);
        text(13, 0, "Suma");
        text(13, 2, "@AMOUNT_WHOLE", fmt.bold);
        text(13, 3, "@CURRENCY");
        text(14, 0, "Suma žodžiais");
        // Uses the local wrapped format, so long wording breaks into lines and starts at the top
        // of the cell.
        merged(14, 2, 5, "@WHOLE_WORDS01", wrapped);
        text(16, 0, "Atskaitingas asmuo");
        text(16, 2, "@ON_ACCOUNT_NAME");
        text(17, 0, "Pinigus priėmė");
        text(17, 2, "@CASHIER", underline);
        break;
    }
    // The file is written only at this point; a failure to save gives exit code 1, as distinct
    // from 2 for a workbook that never opened.
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
