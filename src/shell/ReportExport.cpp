/*
 * Turns a filled report into files and proposes their names. The PDF and the line-by-line text
 * document are made from a finished layout, while the workbook and the table document read the
 * grids directly, so those two need no layout. Body grids carry a row marker in column 0, which
 * the exports leave out, so grid column c becomes sheet column c but document table column c - 1.
 * The text export builds one squeeze mask from all body lines before it shortens any of them. Both
 * document exports end in a shared save step, and write failures of the PDF and the documents
 * leave as one exception type.
 */
#include "shell/ReportExport.h"

#include "data/Utils.h"
#include "platform/files/FolderText.h"
#include "platform/files/WholeFile.h"
#include "shell/ReportPainter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>
#include <algorithm>
#include <cmath>

namespace {

const QString kExportError = QStringLiteral("Nepavyko įrašyti failo %1");

// PDF and document failures use the workbook's exception type too, so a caller needs one handler
// for them.
void throwWriteError(const QString& fileName) { throw vx::EWorkbookError(kExportError.arg(fileName)); }

// "Plain numeric notation with '.' as decimal separator": digits, one optional sign
// and point, an optional exponent, nothing around it.
bool readPlainNumber(const QString& text, double& value)
{
    // The pattern is tested before the conversion because QLocale would also accept words such as
    // "inf" and "nan". An overflowing value such as "1e999" passes the pattern but fails the
    // conversion, and so counts as no number.
    static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!plain.match(text).hasMatch())
        return false;
    bool ok = false;
    value = QLocale::c().toDouble(text, &ok);
    return ok;
}

}  // namespace

// Finds the blank columns that all lines share and can lose, leaving one blank before the next
// text. The result is a run of digits: 0 keeps a character, 1 to 9 drops that many. For the single
// line "AB   C" the flags are 001100, cut to 0011 and packed to 002, which gives "AB C".
QString ReportSqueezeMask(const QStringList& lines)
{
    // Each position starts as droppable, and any one line with text there, or just after it, is
    // enough to keep it. Positions past 1024 have no flag, so they are kept.
    QString mask(1024, QLatin1Char('1'));
    int longest = 0;
    for (const QString& line : lines) {
        longest = std::max(longest, static_cast<int>(line.size()));
        // Position i (1-based) stays when the line's character i or i + 1 is no blank. The
        // last character of a line is tested too (what follows the end counts as blank):
        // otherwise a line one shorter than the longest would lose its last character.
        for (int i = 1; i <= line.size() && i <= 1024; ++i)
            if (line[i - 1] != QLatin1Char(' ') || (i < line.size() && line[i] != QLatin1Char(' ')))
                mask[i - 1] = QLatin1Char('0');
    }
    // Flags past the longest line describe no text. With no lines at all the bound of 0 leaves an
    // empty mask, which drops nothing.
    mask.truncate(std::max(0, longest - 1));
    // Keeping is what happens anyway once the mask ends, so closing zeros carry nothing.
    while (mask.endsWith(QLatin1Char('0')))
        mask.chop(1);
    // Packs neighbouring drops into one digit. The index stays put after a merge so the digit can
    // grow further, and a digit stops at 9 to remain one character: twelve drops become 93.
    for (int i = 0; i + 1 < mask.size();) {
        const QChar c = mask[i];
        if (c >= QLatin1Char('1') && c <= QLatin1Char('8') && mask[i + 1] == QLatin1Char('1')) {
            mask[i] = QChar(c.unicode() + 1);
            mask.remove(i + 1, 1);
        } else {
            ++i;
        }
    }
    return mask;
}

// Walks the mask over the line, where pos moves only past kept characters, since a removal brings
// the following text to pos by itself. A line shorter than the mask ends the walk early. Lines
// stay aligned with each other only when they are squeezed by the same mask.
QString SqueezeReportLine(const QString& line, const QString& mask)
{
    QString out = line;
    int pos = 0;  // in `out`
    for (const QChar m : mask) {
        if (pos >= out.size())
            break;
        if (m == QLatin1Char('0'))
            ++pos;
        else
            out.remove(pos, m.digitValue());
    }
    return TrimRightSpaces(out);
}

namespace {

// A text made fit for a file name's words: separators, dots, brackets and control characters
// become blanks, runs of blanks one.
QString fileNameWords(QString text)
{
    // "2024.01.31" becomes "2024 01 31". With dots gone, no part of a title can be taken for a
    // file extension.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || QStringView(u"\"*/:<>?\\|.()").contains(c))
            c = QLatin1Char(' ');
    return text.simplified();
}

bool isRowMarker(const QString& cell)
{
    static const QStringList markers{QStringLiteral("mCenter"), QStringLiteral("mRight"), QStringLiteral("mRepeat"),
                                     QStringLiteral("mBeg"),    QStringLiteral("mEnd"),   QStringLiteral("mNewPage"),
                                     QStringLiteral("SORT")};
    return markers.contains(cell);
}

}  // namespace

// Joins the caption, the title rows that add something and the run's choices into one name without
// path or extension. Caption "Klientai (X)" with title rows "KLIENTAI" and "2024.01.31" gives
// "Klientai 2024 01 31".
QString ReportDocumentName(const QString& caption, const QList<QStringList>& titleRows,
                           const QStringList& aCompanyRows, const QString& aChoices)
{
    // The caption is cut at its first bracket before cleaning, because fileNameWords turns
    // brackets into blanks and the cut could no longer be found.
    QString name = caption;
    const qsizetype paren = name.indexOf(QLatin1Char('('));
    if (paren >= 0)
        name.truncate(paren);
    name = fileNameWords(name);
    if (name.isEmpty())
        name = QStringLiteral("Ataskaita");
    // Company rows are only simplified, not cleaned for file names, because they are compared with
    // title text in that same state; both sides must be prepared alike or the company lines would
    // enter the name.
    QStringList company;
    for (const QString& row : aCompanyRows)
        company << row.simplified();
    for (const QStringList& row : titleRows) {
        QStringList cells;
        for (const QString& cell : row)
            if (!isRowMarker(cell))
                cells << cell;
        const QString text = cells.join(u' ').simplified();
        if (company.contains(text))
            continue;
        const QString words = fileNameWords(text);
        // Rows of rules or punctuation have no letter or digit and are passed over, as are empty
        // rows. The comparison is with the whole name so far, so it drops a title that merely
        // repeats the caption in other letter case.
        const bool saysSomething = std::any_of(words.begin(), words.end(), [](QChar c) { return c.isLetterOrNumber(); });
        if (saysSomething && words.compare(name, Qt::CaseInsensitive) != 0)
            name += u' ' + words;
    }
    const QString choices = fileNameWords(aChoices);
    if (!choices.isEmpty())
        name += u' ' + choices;
    return name;
}

// Decides whether a cell goes out as a number or as text. A comma in the cell or NUMBER in its
// column's declaration makes it a candidate: "12,50€" loses its sign and becomes 12.5. "1049" in
// an undeclared column stays text, and so does a candidate that does not read as a number.
vx::CellValue ReportCellValue(const QString& cellText, const QString& columnDeclaration, bool declarationsUsed,
                              const ReportDateNormaliser& normaliseDate)
{
    QString t = cellText;
    if (t.endsWith(QStringLiteral("€")))
        t.chop(1);
    // A leading apostrophe is the spreadsheet convention for literal text. It also keeps the cell
    // from matching the number pattern below, so "1/2,5" remains text.
    if (t.contains(QLatin1Char('/')) || t.contains(QLatin1Char('*')) || t.startsWith(QLatin1Char('=')))
        t.prepend(QLatin1Char('\''));
    if (t.contains(QLatin1Char(',')) || (declarationsUsed && columnDeclaration.contains(QStringLiteral("NUMBER")))) {
        double value = 0;
        // The text is tried as it stands first, then with commas as points. "1,234.50" fails both
        // ways, as it would hold two points, and stays text.
        if (readPlainNumber(t, value) || readPlainNumber(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), value))
            return value;
        return t;
    }
    // TEXT must be the whole declaration to hold off the date normaliser, whereas NUMBER may
    // follow a marker, as in "mRight NUMBER0.00".
    if (!(declarationsUsed && columnDeclaration == QStringLiteral("TEXT")) && normaliseDate)
        t = normaliseDate(t);
    return t;
}

// Writes title, column captions and body one below the other, with rowOffset holding the rows
// already used. Sheet rows and columns count from 1, grid ones from 0. Declaration k belongs to
// sheet column k + 1, so FixedCols must be at least 1 for the body's lookup at c - 1.
void FillReportWorkbook(vx::Workbook& book, const TReportGrids& g, const ReportSpreadsheetOptions& options)
{
    // The options give millimetres and the book takes inches; the factor is 1 / 25.4, so 25.4 mm
    // becomes 1.
    constexpr double inchPerMm = 0.0393700787401575;
    book.setLandscape(options.landscape);
    book.setMargins(options.marginLeftMm * inchPerMm, options.marginTopMm * inchPerMm,
                    options.marginRightMm * inchPerMm, options.marginBottomMm * inchPerMm, 0, 0);
    const auto writeTitle = [&](bool empty) {
        for (int r = 1; r <= g.sgTitle.RowCount(); ++r)
            for (int c = 1; c <= g.sgTitle.ColCount(); ++c) {
                const QString text = g.sgTitle.Cells(c - 1, r - 1);
                book.writeText(r, c, empty || text == QStringLiteral("mCenter") ? QString() : text);
            }
    };
    int rowOffset = 0;
    if (g.Used[0]) {
        writeTitle(false);
        rowOffset = g.sgTitle.RowCount();
    }
    const TStringGrid& body = g.sgReportLines;
    if (g.Used[1]) {
        const int textFormat = book.addFormat({QStringLiteral("@"), 0});
        for (int k = 0; k < g.sgHeader.ColCount(); ++k)
            if (g.sgHeader.Cells(k, 0) == QStringLiteral("TEXT"))
                book.setColumnFormat(k + 1, textFormat);
    }
    if (g.Used[2]) {
        for (int r = 1; r <= g.sgNewPage.RowCount(); ++r)
            for (int c = body.FixedCols; c < g.sgNewPage.ColCount(); ++c)
                book.writeText(rowOffset + r, c, g.sgNewPage.Cells(c, r - 1));
        rowOffset += g.sgNewPage.RowCount();
    }

    // The body is typed first, then written, as the values of a whole row decide nothing
    // about each other but the filter row depends on the next grid row's marker.
    const int bodyFormat = book.addFormat({QString(), options.bodyFontSize});
    for (int r = 1; r <= body.RowCount(); ++r) {
        for (int c = body.FixedCols; c < body.ColCount(); ++c)
            book.writeValue(rowOffset + r, c,
                            ReportCellValue(body.Cells(c, r - 1), g.sgHeader.Cells(c - 1, 0), g.Used[1],
                                            options.normaliseDate));
        book.setRowFormat(rowOffset + r, bodyFormat);
        // Here r counts from 1 but the grid from 0, so this reads the marker of the row after the
        // one just written, and the filter lands on the row above "SORT".
        if (body.Cells(0, r) == QStringLiteral("SORT"))
            book.setAutoFilter(rowOffset + r, 1, body.ColCount() - 1);
    }

    // Title cells are emptied while the columns are fitted, so long titles do not widen them.
    if (g.Used[0])
        writeTitle(true);
    // Number formats are set before the fitting below, so that they are in place when the columns
    // are measured.
    if (g.Used[1]) {
        for (int k = 0; k < g.sgHeader.ColCount(); ++k) {
            const QString declaration = g.sgHeader.Cells(k, 0);
            const int at = static_cast<int>(declaration.indexOf(QStringLiteral("NUMBER")));
            if (at < 0)
                continue;
            // What follows the six letters of NUMBER is the format itself: "mRight NUMBER0.00"
            // gives "0.00". A bare NUMBER leaves the column's format as it was.
            const QString numberFormat = declaration.mid(at + 6, 255);
            if (numberFormat.isEmpty())
                continue;
            // Starts from the column's present format, so only the number format changes.
            vx::CellFormat f = book.format(book.columnFormat(k + 1));
            f.numberFormat = numberFormat;
            book.setColumnFormat(k + 1, book.addFormat(f));
        }
    }
    book.autoFitColumns(1, body.ColCount() - 1, 1.1);
    if (g.Used[0])
        writeTitle(false);
}

namespace {

// The pages painted onto aDevice; the painter's end writes the file's last bytes.
void writePdfPages(const ReportLayout& layout, const ReportPaper& paper, const QFont& font, QIODevice& aDevice,
                   const QString& fileName)
{
    QPdfWriter writer(&aDevice);
    // Paper is measured in hundredths of a millimetre: 21000 becomes 210 mm.
    const QSizeF paperMm(paper.width / 100.0, paper.height / 100.0);
    // A landscape report comes laid out on turned paper: the page is taken as it is.
    writer.setPageLayout(QPageLayout(QPageSize(paperMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Vexador"));
    // Declared after the writer, so that when an exception leaves the function the painter is
    // destroyed first, while its device still exists.
    QPainter painter;
    if (!painter.begin(&writer))
        throwWriteError(fileName);
    // Beginning to paint already opens page one, so a new page is asked for only from the second
    // on.
    for (size_t p = 0; p < layout.pages.size(); ++p) {
        if (p > 0 && !writer.newPage())
            throwWriteError(fileName);
        PaintReportPage(painter, layout.pages[p], font, writer.resolution());
    }
    if (!painter.end())
        throwWriteError(fileName);
}

}  // namespace

void WriteReportPdf(const ReportLayout& layout, const ReportPaper& paper, const QFont& font, const QString& fileName)
{
    vx::WholeFile target(fileName);
    if (!target.open())
        throwWriteError(fileName);
    // Throws on failure, so commit is reached only after the painter has ended and the last bytes
    // are out.
    writePdfPages(layout, paper, font, target.device(), fileName);
    if (!target.commit())
        throwWriteError(fileName);
}

namespace {

// Call this after all text is inserted: the font is merged into what the document holds at that
// moment, table cells included. The file is written only once the conversion in memory has
// succeeded.
void saveDocument(QTextDocument& doc, const QFont& font, const QString& fileName)
{
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    QTextCharFormat chars;
    chars.setFont(font);
    all.mergeCharFormat(chars);
    // The document's zip writer closes its device at the end, so it writes into memory first.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&bytes, "odf");
    if (!writer.write(&doc) || !vx::writeWholeFile(fileName, bytes.data()))
        throwWriteError(fileName);
}

}  // namespace

void WriteReportTextDocument(const ReportLayout& layout, const QFont& font, const QString& fileName)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    bool first = true;
    const auto addLine = [&](const QString& text, const QTextBlockFormat& format) {
        // A new document already has one empty block, which the first line takes; inserting one
        // there would leave a blank line on top.
        if (!first)
            cursor.insertBlock();
        first = false;
        cursor.setBlockFormat(format);
        cursor.insertText(TrimRightSpaces(text));
    };
    for (const QString& line : layout.TitleList)
        addLine(line, centred);
    // One mask serves all body lines, which keeps their columns aligned. Titles are centred and go
    // in unsqueezed.
    const QString mask = ReportSqueezeMask(layout.WordList);
    for (const QString& line : layout.WordList)
        addLine(SqueezeReportLine(line, mask), left);
    saveDocument(doc, font, fileName);
}

// Tells whether a row holds anything but blanks and dashes, ignoring the marker in column 0. A
// rule row "mRepeat", "-", "-" does not count, while "-5" does.
bool ReportRowCounts(const TStringGrid& grid, int row)
{
    for (int c = 1; c < grid.ColCount(); ++c)
        if (!QString(grid.Cells(c, row)).replace(QLatin1Char('-'), QLatin1Char(' ')).trimmed().isEmpty())
            return true;
    return false;
}

// Builds a title table and one body table, captions first, straight from the grids. The row list
// points into them, so progressStep must leave the grids unchanged while this runs.
void WriteReportTableDocument(const TReportGrids& g, const QFont& font, const QString& fileName,
                              const std::function<void()>& progressStep)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);

    // Title table: every row of sgTitle but the empty last one builders leave.
    const int titleRows = std::max(1, g.sgTitle.RowCount() - 1);
    QTextTable* title = cursor.insertTable(titleRows, g.sgTitle.ColCount());
    for (int r = 0; r < titleRows; ++r)
        for (int c = 0; c < g.sgTitle.ColCount(); ++c)
            title->cellAt(r, c).firstCursorPosition().insertText(g.sgTitle.Cells(c, r));
    // The cursor must leave the title table first, and the new block is set to the left so the
    // body does not take over the centring.
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    cursor.setBlockFormat(left);

    // Rows are counted first so the body table is made once at its final size.
    std::vector<std::pair<const TStringGrid*, int>> rows;
    for (const TStringGrid* grid : {&g.sgNewPage, &g.sgReportLines})
        for (int r = 0; r < grid->RowCount(); ++r)
            if (ReportRowCounts(*grid, r))
                rows.emplace_back(grid, r);
    // The body grid sets the width for caption rows as well, less its marker column.
    const int cols = std::max(1, g.sgReportLines.ColCount() - 1);
    if (!rows.empty()) {
        QTextTable* table = cursor.insertTable(static_cast<int>(rows.size()), cols);
        for (size_t k = 0; k < rows.size(); ++k)
            for (int c = 1; c <= cols; ++c) {
                table->cellAt(static_cast<int>(k), c - 1)
                    .firstCursorPosition()
                    .insertText(rows[k].first->Cells(c, rows[k].second));
                if (progressStep)
                    progressStep();
            }
    }
    saveDocument(doc, font, fileName);
}
