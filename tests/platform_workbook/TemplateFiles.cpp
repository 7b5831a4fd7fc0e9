/*
 * Writes small xlsx files through libxlsxwriter, patches single members of such archives through
 * libzip, and turns the current sheet of an open TemplateWorkbook into text a test can compare. A
 * writer creates the workbook, fills its sheets and closes it; the content reaches the disk at
 * workbook_close(), so the returned path can be opened at once. libxlsxwriter counts rows and
 * columns from 0 while the cell structs count from 1, hence the subtractions of 1.
 */
#include "TemplateFiles.h"

#include <QDir>
#include <QStringList>
#include <QImage>
#include <string>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace vxtest {

namespace {

// The returned array is a temporary that lives to the end of the full expression, so its
// constData() may go straight into a call but must not be stored.
QByteArray utf8(const char* s) { return QByteArray(s); }

}  // namespace

QString writeActTemplate(const QString& folder)
{
    const QString name = folder + QStringLiteral("/aktas.xlsx");
    const QString picture = folder + QStringLiteral("/logo.png");
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    // Saved before the workbook is built, because libxlsxwriter opens the image file itself and
    // needs it on disk by worksheet_insert_image().
    image.save(picture);

    lxw_workbook* wb = workbook_new(name.toUtf8().constData());
    lxw_worksheet* act = workbook_add_worksheet(wb, "Aktas");
    lxw_worksheet* other = workbook_add_worksheet(wb, "Kitas");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "0.00");
    format_set_bold(money);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy/mm/dd");

    worksheet_write_string(act, 0, 0, "Aktas", bold);
    worksheet_write_string(act, 0, 1, "@15", bold);
    worksheet_write_string(act, 1, 0, "Nr.", nullptr);
    worksheet_write_string(act, 1, 1, "Data", nullptr);
    worksheet_write_string(act, 1, 2, "Suma", nullptr);
    worksheet_set_row(act, 2, 30, nullptr);
    worksheet_write_string(act, 2, 0, "@27", nullptr);
    worksheet_write_string(act, 2, 1, "@28", nullptr);
    worksheet_write_number(act, 2, 2, 10.5, money);
    worksheet_merge_range(act, 2, 3, 2, 4, "@29", nullptr);
    worksheet_write_string(act, 3, 1, utf8("Iš viso").constData(), nullptr);
    // libxlsxwriter does not calculate, so the result is passed in: the sum of C3 alone is 10.5.
    worksheet_write_formula_num(act, 3, 2, "=SUM(C3:C3)", money, 10.5);
    worksheet_set_row(act, 4, 24, nullptr);
    worksheet_write_string(act, 4, 0, "Pabaiga", nullptr);
    worksheet_write_boolean(act, 4, 1, 1, nullptr);
    worksheet_write_number(act, 4, 2, 45519, date);  // 2024-08-15
    // The zero ends the list; 4 puts the break between rows 4 and 5.
    lxw_row_t breaks[] = {4, 0};
    worksheet_set_h_pagebreaks(act, breaks);
    worksheet_print_area(act, 0, 0, 4, 4);
    // Left, right, top, bottom in inches; the header and footer distances go in through the option
    // structs below.
    worksheet_set_margins(act, 0.5, 0.6, 0.7, 0.8);
    lxw_header_footer_options header{};
    header.margin = 0.2;
    lxw_header_footer_options footer{};
    footer.margin = 0.25;
    worksheet_set_header_opt(act, "&CAktas", &header);
    worksheet_set_footer_opt(act, "&P", &footer);
    worksheet_set_column(act, 1, 1, 20, nullptr);
    worksheet_insert_image(act, 0, 5, picture.toUtf8().constData());

    worksheet_write_formula_num(other, 0, 0, "=Aktas!C4", nullptr, 10.5);
    worksheet_write_formula_num(other, 1, 0, "='Aktas'!$C$5", nullptr, 45519);
    // EXPECT rather than ASSERT: an ASSERT macro returns without a value and does not compile in a
    // function that returns a QString.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return name;
}

QString writeSumsTemplate(const QString& folder)
{
    const QString name = folder + QStringLiteral("/sumos.xlsx");
    lxw_workbook* wb = workbook_new(name.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sumos");
    // Row indexes 2, 3, 4 are B3, B4, B5, holding 1, 2, 3, which gives the 6 stored with both
    // totals; the empty B2 adds nothing.
    for (int i = 0; i < 3; ++i)
        worksheet_write_number(ws, static_cast<lxw_row_t>(2 + i), 1, i + 1, nullptr);
    worksheet_write_formula_num(ws, 5, 1, "=SUM(B3:B5)", nullptr, 6);
    worksheet_write_formula_num(ws, 6, 1, "=SUM($B$3:$B$5)+B2", nullptr, 6);
    const QString picture = folder + QStringLiteral("/zenklas.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(picture);
    worksheet_insert_image(ws, 8, 2, picture.toUtf8().constData());  // C9, below the totals
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return name;
}

QString writeCellsTemplate(const QString& file, const std::vector<SheetCell>& cells,
                           const std::map<int, double>& heights, const SheetLayout& layout)
{
    lxw_workbook* wb = workbook_new(file.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Aktas");
    std::map<std::string, lxw_format*> formats;
    for (const auto& [row, points] : heights)
        worksheet_set_row(ws, static_cast<lxw_row_t>(row - 1), points, nullptr);
    for (const auto& [col, width] : layout.widths)
        worksheet_set_column(ws, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1), width, nullptr);
    // Merges are made before the cells are written, so that a text for the top left cell goes in
    // over the empty string given here.
    for (const char* range : layout.merges) {
        const QStringList ends = QString::fromLatin1(range).split(u':');
        lxw_row_t r1 = 0, r2 = 0;
        lxw_col_t c1 = 0, c2 = 0;
        // Reads a place such as "B2" into indexes from 0, taking letters as base 26 digits with A
        // as 1: B gives index 1, AA gives 1 * 26 + 1 = 27 and index 26. It expects capital letters
        // followed by the row, without dollar signs.
        auto place = [](const QString& name, lxw_row_t& r, lxw_col_t& c) {
            qsizetype i = 0;
            int col = 0;
            while (i < name.size() && name[i].isLetter())
                col = col * 26 + (name[i++].toLatin1() - 'A' + 1);
            c = static_cast<lxw_col_t>(col - 1);
            r = static_cast<lxw_row_t>(name.mid(i).toInt() - 1);
        };
        place(ends.value(0), r1, c1);
        place(ends.value(1), r2, c2);
        worksheet_merge_range(ws, r1, c1, r2, c2, "", nullptr);
    }
    for (const SheetCell& c : cells) {
        lxw_format* format = nullptr;
        // Without any of these the cell keeps the null format, the workbook's default. A size
        // alone does not count: it takes effect only together with a font name.
        if (c.format || c.font || c.bold || c.italic) {
            // Cells with the same look share one format. The bars keep a number format from
            // running into a font name: "0.00" in bold with no font and size 11 gives
            // "0.00||11.000000b".
            const std::string key = std::string(c.format ? c.format : "") + '|' + (c.font ? c.font : "") + '|' +
                                    std::to_string(c.size) + (c.bold ? "b" : "") + (c.italic ? "i" : "");
            lxw_format*& f = formats[key];
            if (!f) {
                f = workbook_add_format(wb);
                if (c.format)
                    format_set_num_format(f, c.format);
                if (c.font) {
                    format_set_font_name(f, c.font);
                    format_set_font_size(f, c.size);
                }
                if (c.bold)
                    format_set_bold(f);
                if (c.italic)
                    format_set_italic(f);
            }
            format = f;
        }
        const auto row = static_cast<lxw_row_t>(c.row - 1);
        const auto col = static_cast<lxw_col_t>(c.col - 1);
        if (const QString* text = std::get_if<QString>(&c.value))
            worksheet_write_string(ws, row, col, text->toUtf8().constData(), format);
        else
            worksheet_write_number(ws, row, col, std::get<double>(c.value), format);
    }
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return file;
}

// Returns void because the ASSERT macros need it; a failure ends this function but not the calling
// test, which goes on.
void putZipMember(const QString& archive, const QString& member, const QByteArray& bytes)
{
    int error = 0;
    zip_t* zip = zip_open(archive.toUtf8().constData(), ZIP_CREATE, &error);
    ASSERT_NE(zip, nullptr);
    // libzip copies the buffer only at close; keep it alive until then.
    static std::vector<QByteArray> kept;
    kept.push_back(bytes);
    // The final 0 tells libzip not to free the buffer, which stays with the list above. Growing
    // that list moves the QByteArray objects but not the bytes they point to, so earlier pointers
    // hold.
    zip_source_t* source = zip_source_buffer(zip, kept.back().constData(), kept.back().size(), 0);
    ASSERT_GE(zip_file_add(zip, member.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(zip), 0);
}

QString writeTableTemplate(const QString& folder)
{
    const QString name = folder + QStringLiteral("/sarasas.xlsx");
    lxw_workbook* wb = workbook_new(name.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, utf8("Sąrašas").constData());
    worksheet_add_table(ws, 1, 0, 3, 1, nullptr);
    worksheet_write_number(ws, 2, 0, 1, nullptr);
    worksheet_write_number(ws, 2, 1, 5, nullptr);
    worksheet_write_string(ws, 3, 0, "@27", nullptr);
    worksheet_write_string(ws, 3, 1, "@32", nullptr);
    worksheet_write_string(ws, 5, 0, "Pabaiga", nullptr);
    lxw_format* red = workbook_add_format(wb);
    format_set_font_color(red, LXW_COLOR_RED);
    lxw_conditional_format big{};
    big.type = LXW_CONDITIONAL_TYPE_CELL;
    big.criteria = LXW_CONDITIONAL_CRITERIA_GREATER_THAN;
    big.value = 100;
    big.format = red;
    // Covers B3:B4, both lines, while the validation below covers B4 alone, so a test can tell
    // whether each range grows from its own start.
    worksheet_conditional_format_range(ws, 2, 1, 3, 1, &big);
    lxw_data_validation amount{};
    amount.validate = LXW_VALIDATION_TYPE_DECIMAL;
    amount.criteria = LXW_VALIDATION_CRITERIA_BETWEEN;
    amount.minimum_number = 0;
    amount.maximum_number = 1000000;
    worksheet_data_validation_range(ws, 3, 1, 3, 1, &amount);
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return name;
}

QString writeFormTemplate(const QString& aFile, const std::vector<FormCell>& aCells,
                          const std::map<int, double>& aHeights, bool aOutputSheet)
{
    lxw_workbook* wb = workbook_new(aFile.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Forma");
    lxw_worksheet* out = aOutputSheet ? workbook_add_worksheet(wb, "Ataskaita") : nullptr;
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "0.00");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    for (const auto& [row, height] : aHeights)
        worksheet_set_row(ws, lxw_row_t(row - 1), height, nullptr);
    worksheet_set_column(ws, 2, 2, 25, nullptr);
    // Money cells are written as text too: the 0.00 format has no effect until a number replaces
    // the text.
    for (const FormCell& c : aCells)
        worksheet_write_string(ws, lxw_row_t(c.row - 1), lxw_col_t(c.col - 1), c.text,
                               c.look == FormCell::Money ? money : c.look == FormCell::Bold ? bold : nullptr);
    if (out)
        worksheet_write_string(out, 0, 0, "Lapo 2 tekstas", nullptr);
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return aFile;
}

// Row 3 of the "Aktas" template comes out as "3[30]: A=@27 B=@28 C=#10.5{0.00} D=@29". A row
// without values still gives its number and a colon, and a formula cell shows its value, not its
// formula.
QString dumpSheet(const vx::TemplateWorkbook& aBook)
{
    QString s;
    const double plain = 15;
    for (int r = 1; r <= aBook.rowCount(); ++r) {
        s += QString::number(r);
        if (aBook.rowHeight(r) != plain)
            s += u'[' + QString::number(aBook.rowHeight(r)) + u']';
        s += u':';
        for (int c = 1; c <= aBook.columnCount(); ++c) {
            const vx::TemplateCell cell = aBook.cell(r, c);
            if (cell.kind == vx::TemplateCell::Empty)
                continue;
            // One letter per column, so this holds for columns 1 to 26: column 3 gives 'A' + 3 -
            // 1, which is C.
            s += u' ' + QString(QChar(u'A' + c - 1)) + u'=';
            // The # tells the number 5 from the text "5". QString::number() keeps six significant
            // digits, so 1234567 appears as 1.23457e+06.
            s += cell.kind == vx::TemplateCell::Number ? u'#' + QString::number(cell.number) : cell.text;
            if (const QString f = aBook.style(cell.style).numberFormat; f != QStringLiteral("General"))
                s += u'{' + f + u'}';
        }
        s += u'\n';
    }
    s += QStringLiteral("breaks:");
    for (int r = 1; r <= aBook.rowCount(); ++r)
        if (aBook.rowBreak(r))
            s += u' ' + QString::number(r);
    return s + u'\n';
}

}  // namespace vxtest
