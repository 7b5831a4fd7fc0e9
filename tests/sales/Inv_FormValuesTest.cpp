// The values of the invoice template's placeholders: the text forms, and stored invoices
// printed through the dialog with the values the program registers.
#include "InvValuesFixture.h"

#include "data/Acct_Dat.h"
#include "data/DcmRound.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/MyErrors.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "sales/Inv_FormPrint.h"
#include "sales/Inv_FormText.h"

namespace {

using vxtest::InvoiceValues;
using vxtest::InvoiceValuesLine;
using vxtest::text;

// The no-break space (U+00A0) expected before a number that begins with a zero, so "0007" is
// compared as this character plus "0007". An ordinary space in its place would fail every such
// comparison.
const QString nbsp = QString(QChar(0x00A0));

TEST(InvoiceTemplateText, MoneyAmountsPricesAndCurrencyTexts)
{
    // Holds the money display rate at 0 while the test runs, so amounts come out unconverted. With
    // a rate set, as in the euro test further down, 1234500 would not print as 123.45.
    vx::MoneyDisplayRateScope plain(0);
    // Money is kept in ten-thousandths: 1234500 / 10000 = 123.45. Zero gives an empty text here,
    // unlike Float2PrintStr below, which prints "0.00".
    EXPECT_EQ(vx::Money2PrintStr(1234500), "123.45");
    EXPECT_EQ(vx::Money2PrintStr(-1234500), "-123.45");
    EXPECT_EQ(vx::Money2PrintStr(0), "");
    // The first argument is the number of decimals and the second a value in hundredths, which may
    // hold a fraction: 12345.6 / 100 prints as 123.456 with three decimals.
    EXPECT_EQ(vx::Float2PrintStr(2, 12345), "123.45");
    EXPECT_EQ(vx::Float2PrintStr(3, 12345.6), "123.456");
    EXPECT_EQ(vx::Float2PrintStr(2, 0), "0.00");
    // A price is in hundredths as well, but a zero price leaves its place blank.
    EXPECT_EQ(vx::Price2PrintStr(0), "");
    EXPECT_EQ(vx::Price2PrintStr(250), "2.50");
    // Currency texts use a decimal comma, and an amount below one keeps its leading zero and its
    // sign: -5 hundredths is "-0,05".
    EXPECT_EQ(vx::CurrencyPrintStr(12345), "123,45");
    EXPECT_EQ(vx::CurrencyPrintStr(-5), "-0,05");
    EXPECT_EQ(vx::CurrencyPrintStr(123456789), "1234567,89") << "no grouping";
}

TEST(InvoiceTemplateText, PaymentTermEndsByTheCount)
{
    // The ending follows the last digit, except that the teens take the form of 10. So 22 and 122
    // get "DIENAS", while 112 ends in 2 but follows 12 and gets "DIENŲ". Zero days gives no text
    // at all.
    const struct {
        int days;
        const char* text;
    } cases[] = {{0, ""},
                 {1, "APMOKĖTI PER 1 DIENŲ."},
                 {2, "APMOKĖTI PER 2 DIENAS."},
                 {5, "APMOKĖTI PER 5 DIENAS."},
                 {10, "APMOKĖTI PER 10 DIENŲ."},
                 {11, "APMOKĖTI PER 11 DIENŲ."},
                 {19, "APMOKĖTI PER 19 DIENŲ."},
                 {21, "APMOKĖTI PER 21 DIENŲ."},
                 {22, "APMOKĖTI PER 22 DIENAS."},
                 {112, "APMOKĖTI PER 112 DIENŲ."},
                 {122, "APMOKĖTI PER 122 DIENAS."}};
    for (const auto& c : cases)
        EXPECT_EQ(vx::PayInText(c.days), QString::fromUtf8(c.text)) << c.days;
}

TEST(InvoiceTemplateText, InvoiceNumberSplitsAfterItsLastLetter)
{
    // The serial runs through the last letter and the rest is the number, so "A1B\07" keeps its
    // inner digit in the serial. Outer spaces are dropped. Without a letter the serial is empty,
    // and without anything after the letter the number is. Either part that begins with a zero
    // gets the no-break space: "0A12" splits into a marked "0A" and a plain "12", while "-0012"
    // begins with a dash and stays plain.
    const struct {
        const char* number;
        QString serial, no;
    } cases[] = {{"AB-0012", "AB", "-0012"},  {"AB0012", "AB", nbsp + "0012"}, {"0007", "", nbsp + "0007"},
                 {" SF/12 ", "SF", "/12"},   {"ABC", "ABC", ""},               {"A1B\\07", "A1B", "\\07"},
                 {"0A12", nbsp + "0A", "12"}, {"", "", ""}};
    for (const auto& c : cases) {
        QString serial, no;
        vx::SplitInvoiceNumber(QString::fromUtf8(c.number), serial, no);
        EXPECT_EQ(serial, c.serial) << c.number;
        EXPECT_EQ(no, c.no) << c.number;
    }
    // The mark depends on the first character only; the zeros at the end of "7000" do not count.
    EXPECT_EQ(vx::KeepLeadingZero("0007"), nbsp + "0007");
    EXPECT_EQ(vx::KeepLeadingZero("7000"), "7000");
}

TEST(InvoiceTemplateText, ProductCodesASpreadsheetWouldReadAsNumbersKeepTheirText)
{
    // The marker put after a code is 24 spaces and the character U+02CC. It makes the cell a text,
    // with the code itself still readable at its start.
    const QString suffix = QString(24, u' ') + QChar(0x02CC);
    // A leading zero, a dash, a point, an underscore or an exponent form such as "1e5" gets the
    // marker. "4510" does not, as its digits survive being read as a number, and neither do "ABC",
    // "12A" and an empty code.
    const struct {
        const char* code;
        bool marked;
    } cases[] = {{"0451", true}, {"4510", false}, {"A-1", true}, {"1.5", true}, {"AB_2", true},
                 {"1e5", true},  {"ABC", false},  {"", false},   {"12A", false}};
    for (const auto& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(vx::ProductCodeCellText(code, true), c.marked ? code + suffix : code) << c.code;
        // With false as the second argument the code comes back unchanged, whatever its form.
        EXPECT_EQ(vx::ProductCodeCellText(code, false), code) << c.code << " in a PDF";
    }
    // Four characters of code and 25 of marker, so a marked cell holds 29 characters.
    EXPECT_EQ((vx::ProductCodeCellText("0451", true)).size(), 4 + 25);
}

TEST_F(InvoiceValues, TheProgramPrintsWithTheseValues)
{
    const int32_t at = addInvoice({.Code = "N1"});
    TInvcPrtForm* f = open<TInvcPrtForm>();
    ASSERT_TRUE(f->ShowRecordAt(at));
    ASSERT_NE(f->values, nullptr);
    // A null check alone would accept a values object of another class, so the concrete type is
    // checked too.
    EXPECT_NE(dynamic_cast<vx::InvoicePrintValues*>(f->values.get()), nullptr);
    // The same four buttons are disabled in TInvcForm, which has nothing to print with; here the
    // registered values enable them.
    for (TsbName b : {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF})
        EXPECT_TRUE(vxtest::InvoiceForm::enabled(f, b)) << int(b);
}

TEST_F(InvoiceValues, AReturnedInvoiceNegatesItsAmountsButNotWhatWasPaidOrTheDiscount)
{
    // The same amounts are printed under both statuses, so any difference in an amount comes from
    // the status alone. The number changes as well, to cover a number without letters and one with
    // a serial.
    for (const char status : {invsISSUED, invsRETURNED}) {
        SCOPED_TRACE(status);
        invoice_header_record_type h = header(status == invsISSUED ? "0007" : "AB-0012", status);
        // Header amounts are in ten-thousandths: a total of 121, of which 21 is VAT, with 50 paid
        // and a discount of 10.
        h.Amount = 1210000;
        h.Tax.Amnt = 210000;
        h.AmountPayed = 500000;
        h.DiscAmnt = 100000;
        h.DueDays = 22;
        TInvcPrtForm* f = showing(h, {InvoiceValuesLine("4510", 4, 250)});
        // In the results read by cell() a leading "#" stands for a numeric cell and a leading
        // apostrophe for a text cell.
        const QString out = print(f, {text(1, 1, "@TOTAL"), text(1, 2, "@TAX"), text(1, 3, "@WO_TAX_SUME"),
                                      text(1, 4, "@PAYED_AMOUNT"), text(1, 5, "@LOAN"), text(1, 6, "@DISCOUNT_AMOUNT"),
                                      text(2, 1, "@NO"), text(2, 2, "@NUMBER.SERIAL"), text(2, 3, "@NUMBER.NO"),
                                      text(2, 4, "@PAY_IN"), text(2, 5, "@STATUS"), text(2, 6, "@PAYEE.REGISTER"),
                                      text(3, 1, "@PRICE"), text(3, 2, "@AMOUNT"), text(3, 3, "@QTY")});
        const bool g = status == invsRETURNED;
        EXPECT_EQ(cell(out, 1, 1), g ? "#-121" : "#121");
        EXPECT_EQ(cell(out, 1, 2), g ? "#-21" : "#21");
        // The total without tax is 121 - 21 = 100, and it takes the sign of the return like the
        // two amounts it comes from.
        EXPECT_EQ(cell(out, 1, 3), g ? "#-100" : "#100");
        EXPECT_EQ(cell(out, 1, 4), "#50");
        // The part still owed is 121 - 50 = 71. It stays positive for a return, so it must not be
        // worked out from the negated total, which would give -171.
        EXPECT_EQ(cell(out, 1, 5), "#71");
        EXPECT_EQ(cell(out, 1, 6), "#10");
        // "0007" carries the no-break space both as the whole number and as its split part. It has
        // no letter, so its serial cell is empty.
        EXPECT_EQ(cell(out, 2, 1), g ? "'AB-0012" : "'" + nbsp + "0007");
        EXPECT_EQ(cell(out, 2, 2), g ? "'AB" : "");
        EXPECT_EQ(cell(out, 2, 3), g ? "'-0012" : "'" + nbsp + "0007");
        EXPECT_EQ(cell(out, 2, 4), QString::fromUtf8("'APMOKĖTI PER 22 DIENAS."));
        EXPECT_EQ(cell(out, 2, 5), g ? QString::fromUtf8("'GRĄŽINTA") : QString::fromUtf8("'IŠDUOTA"));
        EXPECT_EQ(cell(out, 2, 6), "'300");
        // The price 250 is 2.50 and 4 x 2.50 = 10. A return negates price and amount but leaves
        // the quantity at 4; a negated quantity as well would make the three disagree.
        EXPECT_EQ(cell(out, 3, 1), g ? "#-2.5" : "#2.5");
        EXPECT_EQ(cell(out, 3, 2), g ? "#-10" : "#10");
        EXPECT_EQ(cell(out, 3, 3), "#4");
    }
}

TEST_F(InvoiceValues, ProductCodesInTheWorkbookKeepTheirTextAndLinesAreNumbered)
{
    products.addCard("2010", "0451", "S");
    // The empty record between the two products prints no row but keeps its place in the
    // numbering, so the second printed row is numbered 3.
    TInvcPrtForm* f = showing(header("A1"), {InvoiceValuesLine("0451", 1, 100), invoice_detail_record_type{}, InvoiceValuesLine("4510", 2, 100)});
    const QString out = print(f, {text(1, 1, "@#"), text(1, 2, "@CODE"), text(1, 3, "@STORE"), text(1, 4, "@NAME")});
    EXPECT_EQ(cell(out, 1, 1), "'1");
    // The code reaches the workbook with its marker because of the leading zero, while "4510" two
    // checks below stays as it is.
    EXPECT_EQ(cell(out, 1, 2), "'0451" + QString(24, u' ') + QChar(0x02CC));
    EXPECT_EQ(cell(out, 1, 3), "'S");
    EXPECT_EQ(cell(out, 1, 4), QString::fromUtf8("'Prekė 0451"));
    EXPECT_EQ(cell(out, 2, 1), "'3") << "the empty entry is counted";
    EXPECT_EQ(cell(out, 2, 2), "'4510");
    vx::TemplateWorkbook book(out);
    EXPECT_TRUE(book.style(book.cellStyle(1, 4)).wrapText) << "the name wraps";

    // A PDF keeps the code as it is.
    f->P = f->lnList.At(0);
    // LineValue works on the line that P points to and leaves its text in tmpStr, so P and toPdf
    // are set before the call. The same line that gave a marked code in the workbook now gives
    // plain "0451".
    f->toPdf = true;
    f->values->LineValue(*f, 25);
    EXPECT_EQ(f->tmpStr, "0451");
    f->toPdf = false;
}

TEST_F(InvoiceValues, AlwaysEmptyPlaceholdersAndCopyMark)
{
    TInvcPrtForm* f = showing(header("A1"), {InvoiceValuesLine("4510", 1, 100)});
    const char* empties[] = {"@USER.NAME", "@USER.ADD_ON1", "@USER.ADD_ON4", "@LINE.REVENUE", "@LINE.PRICE_IN_SHOP",
                             "@LINE.PRINT_LABEL", "@PAYEE.ADDRESS6", "@CUSTOMER.ADDRESS6", "@SHIPTO.ADDRESS4",
                             "@SHIPTO.CODE"};
    // The placeholders go into row 1 from column 1 on, and col ends one past the last of them. The
    // invoice has a single line, so no row is repeated and the results are read at the template's
    // own addresses.
    std::vector<vxtest::TemplateCellSpec> cells;
    int col = 1;
    for (const char* e : empties)
        cells.push_back(text(1, col++, e));
    cells.push_back(text(2, 1, "@COPY"));
    cells.push_back(text(3, 1, "@LINE.DENSITY"));
    cells.push_back(text(3, 2, "@LINE.TEMPERATURE"));
    const QString out = print(f, cells);
    // Columns count from 1 and the array from 0, hence c - 1 when the failing placeholder is
    // named.
    for (int c = 1; c < col; ++c)
        EXPECT_EQ(cell(out, 1, c), "") << empties[c - 1];
    // The copy mark stays in the cell as its own text, unlike the placeholders above, which are
    // replaced by nothing.
    EXPECT_EQ(cell(out, 2, 1), "'@COPY");
    EXPECT_EQ(cell(out, 3, 1), "");
    EXPECT_EQ(cell(out, 3, 2), "");
}

// The invoice's own date prints its year in four digits under every tag that names it, the
// short tags as the long ones always did.
TEST_F(InvoiceValues, RegressEveryDateOfTheInvoicePrintsAFourDigitYear)
{
    TInvcPrtForm* f = showing(header("A1"), {InvoiceValuesLine("4510", 1, 100)});
    const struct {
        const char* tag;
        const char* value;
    } cases[] = {
        {"@DATE_STRING", "2024 m. kovo mėn. 10 d."},
        {"@DATE", "2024.03.10"},
        {"@LITHUANIAN_DAY", "2024 m. kovo mėn. 10 d."},
        {"@LONG_DATE_STRING", "2024 m. kovo mėn. 10 d."},
        {"@LONG_DATE", "2024.03.10"},
    };
    std::vector<vxtest::TemplateCellSpec> cells;
    for (int i = 0; i < int(std::size(cases)); ++i)
        cells.push_back(text(1, i + 1, cases[i].tag));
    const QString out = print(f, cells);
    // The dates are expected as text cells, so the workbook shows them exactly as spelled here,
    // whatever its own date format.
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(cell(out, 1, i + 1), "'" + QString::fromUtf8(cases[i].value)) << cases[i].tag;
}

// The dialog keeps the buyer's order number in the records' own code page, and the print
// reads it back so: a Windows-code-page reading turned "Ž" into another letter.
TEST_F(InvoiceValues, TheBuyersOrderNumberPrintsAsTypedInTheDialog)
{
    // The card of the product typed below has to be on file before the dialog looks the code up.
    products.addCard("2010", "A", "", 0, 'F', 'N');
    TInvcForm* d = adding();
    d->cbNO->setEditText(QStringLiteral("U1"));
    d->rzeOrderNumber->setText(QStringLiteral("UŽS-7"));
    d->cbTax->setEditText(QStringLiteral("PVM21"));
    // The arguments are column, row and text: column 0 takes the code, 4 the quantity and 5 the
    // price.
    type(d, 0, 0, QStringLiteral("A"));
    type(d, 4, 0, QStringLiteral("1"));
    type(d, 5, 0, QStringLiteral("1,00"));
    // GetData moves what was typed into the current invoice record, so the order number can be
    // read from CurInvc() only after it.
    ASSERT_NO_THROW(d->GetData());
    invoice_header_record_type h = header("U1");
    // The stored bytes are copied without being decoded, so the print has to read exactly what the
    // dialog wrote. Setting the text anew here would hide a difference in code pages.
    h.ediSoftOrderNo = d->CurInvc().ediSoftOrderNo;
    TInvcPrtForm* f = showing(h, {InvoiceValuesLine("A", 1, 100)});
    const QString out = print(f, {text(1, 1, "@H4")});
    EXPECT_EQ(cell(out, 1, 1), QStringLiteral("'UŽS-7"));  // a text cell
}

// Five lines of three rates, the first appearing second.
std::vector<invoice_detail_record_type> threeRates()
{
    // The last two arguments are the tax code and the VAT of one unit in hundredths. Summed by
    // quantity, PVM9 gives 2 x 90 + 45 = 225, PVM21 gives 210 + 2 x 21 = 252 and PVM5 gives 4 x 5
    // = 20. Together that is 497, or 4.97.
    return {InvoiceValuesLine("A", 2, 1000, "PVM9", 90),  InvoiceValuesLine("B", 1, 1000, "PVM21", 210),
            InvoiceValuesLine("C", 1, 500, "PVM9", 45),   InvoiceValuesLine("D", 4, 100, "PVM5", 5),
            InvoiceValuesLine("E", 2, 100, "PVM21", 21)};
}

TEST_F(InvoiceValues, EachVatRateGetsItsRowWithItsNameAndSummedVat)
{
    invoice_header_record_type h = header("V1");
    // 4.97 in ten-thousandths, the sum of the three rates' VAT.
    h.Tax.Amnt = 49700;
    TInvcPrtForm* f = showing(h, threeRates());
    // The row holding the rate's name is repeated for each further rate, in the order the rates
    // first appear among the lines. A tax cell to the right of the name shows that rate's VAT
    // instead of the invoice's.
    const QString out = print(f, {text(1, 1, "PVM:"), text(1, 2, "@TAX_NAME"), text(1, 3, "@TAX"), text(1, 4, "@TIME"),
                                  text(2, 1, "Pabaiga")});
    EXPECT_EQ(cell(out, 1, 1), "'PVM:");
    EXPECT_EQ(cell(out, 1, 2), "'PVM9");
    EXPECT_EQ(cell(out, 1, 3), "#2.25");
    // The time depends on the clock, so only its length is checked: the apostrophe and five
    // characters.
    EXPECT_EQ(cell(out, 1, 4).size(), 6) << "row r keeps its other values";
    EXPECT_EQ(cell(out, 2, 2), "'PVM21");
    EXPECT_EQ(cell(out, 2, 3), "#2.52");
    EXPECT_EQ(cell(out, 3, 2), "'PVM5");
    EXPECT_EQ(cell(out, 3, 3), "#0.2");
    for (int r : {2, 3})
        for (int c : {1, 4})
            EXPECT_EQ(cell(out, r, c), "") << "an added row holds the rate only: " << r << "," << c;
    // Two rows were added for three rates, so the template's row 2 moves down to row 4.
    EXPECT_EQ(cell(out, 4, 1), "'Pabaiga");
}

TEST_F(InvoiceValues, FiveRatesGiveFiveRowsAndACodeNotInTheFileAnUnknownRate)
{
    // The zero rate is put on file, so it is named and gets its row with #0. NERA is left off the
    // file, and its row shows the name with a blank percentage, yet its VAT of 0.07 is still
    // summed.
    customers.addTaxCode("PVM0", 'P', {"A0*0%"});
    std::vector<invoice_detail_record_type> lines = threeRates();
    lines.push_back(InvoiceValuesLine("F", 1, 100, "PVM0", 0));
    lines.push_back(InvoiceValuesLine("G", 1, 100, "NERA", 7));
    TInvcPrtForm* f = showing(header("V5"), lines);
    const QString out = print(f, {text(1, 1, "@TAX_NAME"), text(1, 2, "@TAX")});
    const char* names[] = {"'PVM9", "'PVM21", "'PVM5", "'PVM0", "'PVM(            %)"};
    const char* amounts[] = {"#2.25", "#2.52", "#0.2", "#0", "#0.07"};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(cell(out, r, 1), names[r - 1]) << r;
        EXPECT_EQ(cell(out, r, 2), amounts[r - 1]) << r;
    }
}

TEST_F(InvoiceValues, WithTheTaxCellLeftOfTheNameTheAddedRowsGetNamesOnly)
{
    invoice_header_record_type h = header("V2");
    h.Tax.Amnt = 49700;
    TInvcPrtForm* f = showing(h, threeRates());
    // With the tax cell left of the name, row 1 shows the header's 4.97 and not the 2.25 of PVM9,
    // and the added rows leave that column empty.
    const QString out = print(f, {text(1, 1, "@TAX"), text(1, 2, "@TAX_NAME")});
    EXPECT_EQ(cell(out, 1, 1), "#4.97") << "the invoice's VAT";
    EXPECT_EQ(cell(out, 1, 2), "'PVM9");
    EXPECT_EQ(cell(out, 2, 1), "");
    EXPECT_EQ(cell(out, 2, 2), "'PVM21");
    EXPECT_EQ(cell(out, 3, 1), "");
    EXPECT_EQ(cell(out, 3, 2), "'PVM5");
}

TEST_F(InvoiceValues, OneRateIsNamedInItsCell)
{
    // A code on file is named. One that is not gives the blank percentage if the invoice has VAT
    // and nothing if it has none, and lines without a code give nothing even with VAT.
    const struct {
        const char* code;
        int64_t vat;
        const char* text;
    } cases[] = {{"PVM21", 2100, "'PVM21"}, {"NERA", 2100, "'PVM(            %)"}, {"NERA", 0, ""}, {"", 2100, ""}};
    int k = 0;
    for (const auto& c : cases) {
        invoice_header_record_type h = header(("R" + std::to_string(++k)).c_str());
        // Only the header's VAT differs between the two NERA cases; their lines carry the same
        // VAT, so it is the header that decides whether an unknown rate is shown.
        h.Tax.Amnt = c.vat;
        TInvcPrtForm* f = showing(h, {InvoiceValuesLine("A", 1, 1000, c.code, 21), InvoiceValuesLine("B", 1, 100, c.code, 0)});
        const QString out = print(f, {text(1, 1, "@TAX_NAME"), text(2, 1, "x")});
        EXPECT_EQ(cell(out, 1, 1), QString::fromUtf8(c.text)) << c.code << " " << c.vat;
        // The text in row 2 would move down if the single rate, shared by two lines, were given
        // more than one row.
        EXPECT_EQ(cell(out, 2, 1), "'x") << "no row added";
    }
}

TEST_F(InvoiceValues, ALineWithoutACardHasNoCardValuesAndAddsNothingToTheirTotals)
{
    // Only the first line's product gets a card. The second line names "4510", which is not on
    // file.
    product_header_record_type c = vxtest::productCard("2010", "0451", "S");
    c.Weight = 1.5;
    c.Customs.WeightBrutto = 2;
    c.UnitSalePrice = 300;
    c.BarCode.setRaw("4770001");
    // Just the two letters are copied, without a terminating zero.
    std::memcpy(c.Customs.Origin, "LT", 2);
    products.addCard(c);
    TInvcPrtForm* f = showing(header("W1"), {InvoiceValuesLine("0451", 2, 250), InvoiceValuesLine("4510", 3, 100)});
    const char* lineNames[] = {"@LINE.WEIGHT", "@CUSTOMS.BRUTTO", "@LINE.SALE_PRICE", "@LINE.SALE_AMOUNT", "@LINE.DISC%",
                               "@LINE.BARCODE", "@LINE.CUSTOMS.ORIGIN", "@LINE.WO_TAX_SALE_PRICE"};
    std::vector<vxtest::TemplateCellSpec> cells;
    for (int i = 0; i < 8; ++i)
        cells.push_back(text(1, i + 1, lineNames[i]));
    cells.push_back(text(3, 1, "@WEIGHT_TOTAL"));
    cells.push_back(text(3, 2, "@CUSTOMS.TOTAL.BRUTTO"));
    cells.push_back(text(3, 3, "@SALE_TOTAL"));
    const QString out = print(f, cells);
    // Two units of the card weigh 2 x 1.5 = 3,0 net and 2 x 2 = 4,0 gross, and cost 2 x 3.00 = 6
    // at the card's price. Sold at 2.50 instead of 3.00, the discount is 0.50 / 3.00 = 16,67
    // percent. The bar code's second apostrophe belongs to its text; the first is the text cell's
    // mark.
    const char* withCard[] = {"'3,0", "'4,0", "#3", "#6", "'16,67", "''4770001", "'LT", "#3"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cell(out, 1, i + 1), QString::fromUtf8(withCard[i])) << lineNames[i];
        EXPECT_EQ(cell(out, 2, i + 1), "") << lineNames[i] << " without a card";
    }
    // The second invoice line added a row, so the totals of template row 3 are read in row 4. They
    // equal the first line's figures, though the second line sells three units.
    EXPECT_EQ(cell(out, 4, 1), "'3.00");
    EXPECT_EQ(cell(out, 4, 2), "'4.00");
    EXPECT_EQ(cell(out, 4, 3), "#6");
}

TEST_F(InvoiceValues, AKitCostsWhatItsComponentLinesCostAndNothingPerUnitWithoutAQuantity)
{
    // The last argument 'T' makes the card a kit.
    products.addCard("2010", "KIT", "S", 0, 'F', 'T');
    products.addCard("2010", "K1", "S");
    products.addCard("2010", "K2", "S");
    products.addCard("2010", "KIT0", "S", 0, 'F', 'T');
    // The order of the lines matters: components follow their kit, and a kit's sum ends at the
    // next kit, so KIT does not take in the lines after KIT0. The last argument is the unit cost
    // in hundredths.
    TInvcPrtForm* f = showing(header("K1"), {InvoiceValuesLine("KIT", 2, 1000), InvoiceValuesLine("K1", 4, 0, "", 0, 150),
                                             InvoiceValuesLine("K2", 2, 0, "", 0, 25), InvoiceValuesLine("KIT0", 0, 0),
                                             InvoiceValuesLine("K1", 1, 0, "", 0, 150), InvoiceValuesLine("NERA", 1, 0, "", 0, 999),
                                             InvoiceValuesLine("K2", 1, 0, "", 0, 25)});
    const QString out = print(f, {text(1, 1, "@LINE.SET.AMOUNT"), text(1, 2, "@LINE.SET.COST"), text(1, 3, "@COST_AMOUNT")});
    EXPECT_EQ(cell(out, 1, 1), "#6.5") << "4 x 1.50 + 2 x 0.25";
    // The kit's cost is shared out over its own quantity: 6.50 / 2 = 3.25.
    EXPECT_EQ(cell(out, 1, 2), "#3.25");
    EXPECT_EQ(cell(out, 2, 1), "") << "a component is no kit";
    // K1 adds 1 x 1.50. The line NERA has no card and ends the sum, so the K2 line after it is
    // left out, which would have made 1.75.
    EXPECT_EQ(cell(out, 4, 1), "#1.5") << "the sum stops at the line without a card";
    EXPECT_EQ(cell(out, 4, 2), "") << "no quantity, no cost per unit";
    // The plain cost placeholder gives the component line its own cost, 4 x 1.50.
    EXPECT_EQ(cell(out, 2, 3), "#6");
}

TEST_F(InvoiceValues, ExchangeTotalConvertsAForeignInvoiceAtTheRateOfItsDate)
{
    // The rate dates from 1 March and the invoice from 10 March, so a rate holds until a later one
    // replaces it. 125 USD / 1.25 = 100.
    customers.addRate(20240301, {{"USD", 1.25f}});
    invoice_header_record_type h = header("X1");
    h.Currency.setRaw("USD");
    h.Amount = 1250000;
    TInvcPrtForm* f = showing(h);
    const QString out = print(f, {text(1, 1, "@EXCHANGE.TOTAL"), text(1, 2, "@CURRENCY.CODE")});
    EXPECT_EQ(cell(out, 1, 1), "#100");
    EXPECT_EQ(cell(out, 1, 2), "'USD");

    h = header("X2");
    h.Currency.setRaw("GBP");
    h.Amount = 1250000;
    f = showing(h);
    // Emptied after the first print, so the last check of this test proves that the failed one
    // opened no workbook.
    opened.clear();
    try {
        print(f, {text(1, 1, "@EXCHANGE.TOTAL")});
        ADD_FAILURE() << "no GBP rate";
    } catch (const EVexadorException& e) {
        // A currency without a rate has to stop the print with an error naming the currency, not
        // print an unconverted amount.
        EXPECT_EQ(e.ErrorCode(), 1107);
        EXPECT_TRUE(e.message().contains("\"GBP\"")) << e.message().toStdString();
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(InvoiceValues, CurrencyAmountsInHomeMoney)
{
    customers.addRate(20240301, {{"USD", 1.25f}});
    TInvcPrtForm* f = showing(header("X3"));
    // 12.50 / 1.25 = 10, which is 100000 in ten-thousandths. Small letters, outer spaces and a
    // decimal comma are accepted.
    EXPECT_EQ(vx::CurrencyAmount2Home(*f, "USD 12.50", 20240310), 100000);
    EXPECT_EQ(vx::CurrencyAmount2Home(*f, " usd 12,50 ", 20240310), 100000);
    // Without a currency code the amount is taken as home money and not converted, and a code
    // without an amount counts as zero.
    EXPECT_EQ(vx::CurrencyAmount2Home(*f, "12.50", 20240310), 125000);
    EXPECT_EQ(vx::CurrencyAmount2Home(*f, "USD", 20240310), 0);
    // 29 February is the day before the only rate on file, and a later rate must not be used for
    // an earlier date.
    EXPECT_THROW(vx::CurrencyAmount2Home(*f, "USD 12.50", 20240229), EVexadorException) << "before the rate";
    try {
        vx::CurrencyAmount2Home(*f, "USD 1x2", 20240310);
        ADD_FAILURE() << "a bad amount";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 106);
    }
}

TEST_F(InvoiceValues, TheBuyersDebtCountsItsDebitAndLoanCards)
{
    // Debit cards add to the debt, loan cards reduce it and the invoice's own amount is added: 100
    // - 30 + 12 = 82. The card of the other buyer would show as another 1000.
    customers.addCard('D', "2410", "PIRK", "", vxtest::units(100));
    customers.addCard('L', "4430", "PIRK", "", vxtest::units(30));
    customers.addCard('D', "2410", "KITAS", "", vxtest::units(1000));
    invoice_header_record_type h = header("D1");
    h.Amount = vxtest::units(12);
    const QString out = print(showing(h), {text(1, 1, "@PAYEE.DEBT")});
    EXPECT_EQ(cell(out, 1, 1), "#82");
}

TEST_F(InvoiceValues, WhereTheGoodsOfALineCameFrom)
{
    const product_header_record_type card = products.addCard("2010", "P1", "S");
    // stockLine only builds the record, so the batch text can be set before it is inserted;
    // addLine below writes its record at once.
    product_line_record_type receipt = vxtest::stockLine(card, {.Kind = '+', .Date = 20240301, .Units = 10, .Cost = 100,
                                                                .Doc = "PIR-1", .DocDb = dbPCHD});
    receipt.Descr.setText(QStringLiteral("Partija 7"));
    insert(dbPDLN, receipt);
    products.addLine(card, {.Kind = '+', .Date = 20240320, .Units = 5, .Cost = 120, .Doc = "PIR-2", .DocDb = dbPCHD});
    // The issue names invoice I1 as its document and 1 March as its layer date, which ties the two
    // units to receipt PIR-1.
    products.addLine(card, {.Kind = 'F', .Date = 20240310, .Units = -2, .Cost = 100, .Doc = "I1", .LayerDate = 20240301});
    changeSettings("DEFAULT PRODUCT", [](QByteArray& r) {
        // The record may be shorter than 26 bytes. It is lengthened with zeros first, as writing
        // index 25 beyond its end would not be valid.
        if (r.size() <= 25)
            r.resize(26, '\0');
        r[25] = 'T';
    });
    const std::vector<vxtest::TemplateCellSpec> cells = {
        text(1, 1, "@PURCHASE.DATE"), text(1, 2, "@PURCHASE.DOC"), text(2, 1, "@LINE.PURCHASE.DATE"),
        text(2, 2, "@LINE.PURCHASE.DOC"), text(2, 3, "@PRODUCT_NOTES")};
    {
        // Invoice I1 has its issue among the stock lines, so both pairs of placeholders lead
        // through the layer date to the same receipt. The batch text comes from that receipt too.
        const QString out = print(showing(header("I1", invsISSUED), {InvoiceValuesLine("P1", 2, 500)}), cells);
        EXPECT_EQ(cell(out, 1, 1), "'2024.03.01");
        EXPECT_EQ(cell(out, 1, 2), "'PIR-1");
        EXPECT_EQ(cell(out, 2, 1), "'2024.03.01");
        EXPECT_EQ(cell(out, 2, 2), "'PIR-1");
        EXPECT_EQ(cell(out, 2, 3), "'Partija 7");
    }
    {
        // P9 has no issue in stock, so the two pairs differ: the plain ones stop at the invoice
        // date, 10 March, while those of the line also see the receipt of 20 March.
        const QString out = print(showing(header("P9", invsPREPARED), {InvoiceValuesLine("P1", 2, 500)}), cells);
        EXPECT_EQ(cell(out, 1, 1), "'2024.03.01") << "the latest receipt up to the invoice date";
        EXPECT_EQ(cell(out, 1, 2), "'PIR-1");
        EXPECT_EQ(cell(out, 2, 1), "'2024.03.20") << "the card's latest receipt";
        EXPECT_EQ(cell(out, 2, 2), "'PIR-2");
        EXPECT_EQ(cell(out, 2, 3), "") << "not issued by this invoice";
    }
}

TEST_F(InvoiceValues, BooksInLitasShownInEurosSpellInEurosAndGiveTheStoredLitas)
{
    // Choosing the euro for books kept in litas sets a display rate, and the assertion below makes
    // sure of it. Without a rate the two kinds of total would be equal and the test would show
    // nothing.
    putCurrencies(QStringLiteral("€"), {QStringLiteral("USD")});
    ASSERT_NE(MoneyDisplayRate, 0);
    invoice_header_record_type h = header("E1");
    h.Amount = 3452800;  // 345.28 LTL, 100 EUR
    const QString out = print(showing(h), {text(1, 1, "@WORDS"), text(1, 2, "@TOTAL, EUR"), text(1, 3, "@WORDS, EUR"),
                                           text(1, 4, "@CURRENCY.CODE"), text(1, 5, "@TOTAL")});
    EXPECT_EQ(cell(out, 1, 1), QString::fromUtf8("'Vienas šimtas eurų 00 centų"));
    // Despite the name of its tag this cell holds the amount before conversion, and the words
    // beside it spell that amount in litas.
    EXPECT_EQ(cell(out, 1, 2), "#345.28") << "the stored litas";
    EXPECT_EQ(cell(out, 1, 3), QString::fromUtf8("'Trys šimtai keturiasdešimt penki litai 28 centai"));
    EXPECT_EQ(cell(out, 1, 4), "'EUR");
    EXPECT_EQ(cell(out, 1, 5), "#100") << "shown in euros";
    // The stored amounts need printing without the rate, so it has to be in force again
    // afterwards, or later amounts would show in litas.
    EXPECT_NE(MoneyDisplayRate, 0) << "the display rate is back";
}

TEST_F(InvoiceValues, ACreditCardCountsByItsAccountsGroup)
{
    // Credit cards have no side of their own. An account of group 'T' adds its card to the debt
    // and one of group 'K' takes it off. Account 9999 is not put on file, and its large amount
    // would be plain to see in the result.
    account_record_type a{};
    a.Code.setRaw("2420");
    a.Group = 'T';
    insert(dbACCT, a);
    a.Code.setRaw("4420");
    a.Group = 'K';
    insert(dbACCT, a);
    customers.addCard('C', "2420", "PIRK", "", vxtest::units(50));
    customers.addCard('C', "4420", "PIRK", "", vxtest::units(8));
    customers.addCard('C', "9999", "PIRK", "", vxtest::units(1000));
    invoice_header_record_type h = header("D2");
    h.Amount = vxtest::units(10);
    EXPECT_EQ(cell(print(showing(h), {text(1, 1, "@PAYEE.DEBT")}), 1, 1), "#52") << "10 + 50 - 8, the card without an account counts nothing";
}

}  // namespace
