/*
 * Finds the A1 references in a formula's text and puts changed ones in their place, leaving the
 * rest of the text as it was. One scanner walks the formula, splits off sheet qualifiers, parses
 * each candidate and hands it to a callback; row edits and formula copying differ just in that
 * callback. The row arithmetic works on plain numbers, with 0 standing for a deleted row, and
 * becomes #REF! when it is turned back into text. Lists of areas go through the same path, one
 * area at a time.
 */
#include "platform/workbook/CellRefs.h"

#include <QStringList>

namespace vx::xlsx {

// Letters are digits 1 to 26 in base 26, without a zero: "AB" gives 1 * 26 + 2 = 28. Three letters
// at most keep the number small, and "XFE", 16385, is already past the limit and gives 0. Lower
// case is refused.
int columnNumber(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (const QChar c : letters) {
        if (c < u'A' || c > u'Z')
            return 0;
        n = n * 26 + (c.unicode() - u'A' + 1);
    }
    return n <= kMaxColumn ? n : 0;
}

QString columnLetters(int column)
{
    QString letters;
    // Taking 1 off before each division makes up for the missing zero digit: 28 gives 27 % 26 = 1,
    // "B", then 27 / 26 = 1, "A", so "AB". A column below 1 gives an empty text.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString cellName(int row, int column) { return columnLetters(column) + QString::number(row); }

namespace {

// The two ends of a range must be of the same kind, so "A1:B" is not taken as a range.
enum class EndKind { None, Cell, Row, Column };

// Reads one end of a reference ("$B$3", "B3", "$3", "B") that fills the whole of `s`.
EndKind parseEnd(QStringView s, RefEnd& end)
{
    end = {};
    qsizetype i = 0;
    if (i < s.size() && s[i] == u'$') {
        end.columnFixed = true;
        ++i;
    }
    const qsizetype lettersFrom = i;
    while (i < s.size() && s[i] >= u'A' && s[i] <= u'Z')
        ++i;
    const QStringView letters = s.mid(lettersFrom, i - lettersFrom);
    bool rowFixed = false;
    if (i < s.size() && s[i] == u'$') {
        rowFixed = true;
        ++i;
    }
    const qsizetype digitsFrom = i;
    while (i < s.size() && s[i].isDigit())
        ++i;
    if (i != s.size())
        return EndKind::None;
    const QStringView digits = s.mid(digitsFrom);
    if (!letters.isEmpty()) {
        end.column = columnNumber(letters);
        if (end.column == 0)
            return EndKind::None;
    }
    if (!digits.isEmpty()) {
        // The length test comes before toInt so that a long number cannot overflow; the last row,
        // 1048576, has seven digits. A leading zero makes the text no reference.
        if (digits.size() > 7 || digits[0] == u'0')
            return EndKind::None;
        end.row = digits.toInt();
        if (end.row < 1 || end.row > kMaxRow)
            return EndKind::None;
        end.rowFixed = rowFixed;
    } else if (rowFixed) {
        // A "$" with no digits after it, as in "B$", marks nothing.
        return EndKind::None;
    }
    if (letters.isEmpty() && digits.isEmpty())
        return EndKind::None;
    if (letters.isEmpty()) {
        // "$3": the "$" read as a column mark belongs to the row.
        end.rowFixed = end.columnFixed;
        end.columnFixed = false;
        return EndKind::Row;
    }
    return digits.isEmpty() ? EndKind::Column : EndKind::Cell;
}

// A row or column of 0 is left out, so a whole-column end prints as "$B" and a whole-row end as
// "$3".
QString endText(const RefEnd& e)
{
    QString s;
    if (e.column > 0)
        s += (e.columnFixed ? QStringLiteral("$") : QString()) + columnLetters(e.column);
    if (e.row > 0)
        s += (e.rowFixed ? QStringLiteral("$") : QString()) + QString::number(e.row);
    return s;
}

// "$" counts as part of a name so that "$B$3" is read as one token; ":" and "!" do not, so tokens
// end at them.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c == u'$' || c == u'?';
}

qsizetype nameEnd(const QString& f, qsizetype i)
{
    while (i < f.size() && isNameChar(f[i]))
        ++i;
    return i;
}

// Index after a quoted run starting at `i` (the opening quote); doubled quotes stay inside.
qsizetype quotedEnd(const QString& f, qsizetype i, QChar quote)
{
    for (++i; i < f.size(); ++i) {
        if (f[i] != quote)
            continue;
        if (i + 1 < f.size() && f[i + 1] == quote)
            ++i;
        else
            return i + 1;
    }
    return f.size();
}

// Counts nesting, so a structured reference such as [[#All],[Sum]] is passed as one run. An
// unclosed bracket runs to the end of the text.
qsizetype bracketEnd(const QString& f, qsizetype i)
{
    int depth = 0;
    for (; i < f.size(); ++i) {
        if (f[i] == u'[')
            ++depth;
        else if (f[i] == u']' && --depth == 0)
            return i + 1;
    }
    return f.size();
}

}  // namespace

// row and column are written only on success.
bool parseCellName(QStringView name, int& row, int& column)
{
    RefEnd end;
    if (name.contains(u'$') || parseEnd(name, end) != EndKind::Cell)
        return false;
    row = end.row;
    column = end.column;
    return true;
}

QString refText(const Ref& ref)
{
    return ref.single ? endText(ref.first) : endText(ref.first) + u':' + endText(ref.last);
}

// In SUM('Jan 1'!$B$3:B5), "SUM" parses as a column but is dropped for the "(" after it. The
// quoted text followed by "!" becomes the sheet Jan 1, and $B$3:B5 goes to map as one range. Every
// pass moves i forward, which is what ends the loop.
QString rewriteRefs(const QString& f, const std::function<std::optional<QString>(const Ref&)>& map)
{
    QString out;
    out.reserve(f.size() + 8);
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        if (c == u'"') {
            const qsizetype e = quotedEnd(f, i, u'"');
            out += QStringView(f).mid(i, e - i);
            i = e;
            continue;
        }
        // A sheet qualifier: 'quoted'!, Name!, or [book]Name! of another workbook.
        QString sheet;
        bool external = false;
        qsizetype refStart = i;
        if (c == u'[' || c == u'\'' || isNameChar(c)) {
            qsizetype j = i;
            if (f[j] == u'[') {
                j = bracketEnd(f, j);
                external = true;
            }
            qsizetype e = j;
            if (e < f.size() && f[e] == u'\'')
                e = quotedEnd(f, e, u'\'');
            else
                e = nameEnd(f, e);
            // Only a non-empty name directly before "!" is a qualifier; otherwise refStart stays
            // at i and the same characters are tried as a reference.
            if (e < f.size() && f[e] == u'!' && e > j) {
                sheet = f.mid(j, e - j);
                if (sheet.startsWith(u'\''))
                    sheet = sheet.mid(1, sheet.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                // A colon inside the quotes, as in 'Jan:Mar'!A1, spans several sheets, so no
                // single sheet can be matched.
                external = external || sheet.contains(u':');
                refStart = e + 1;
            } else if (c == u'[' || c == u'\'') {
                // A structured reference or a lone quoted text: nothing to rewrite.
                const qsizetype skip = c == u'[' ? bracketEnd(f, i) : quotedEnd(f, i, u'\'');
                out += QStringView(f).mid(i, skip - i);
                i = skip;
                continue;
            }
        } else {
            out += c;
            ++i;
            continue;
        }
        // The reference itself: one end, or two joined by ":".
        const qsizetype firstEnd = nameEnd(f, refStart);
        Ref ref;
        ref.sheet = sheet;
        ref.external = external;
        EndKind kind = parseEnd(QStringView(f).mid(refStart, firstEnd - refStart), ref.first);
        qsizetype refEnd = firstEnd;
        if (kind != EndKind::None && firstEnd < f.size() && f[firstEnd] == u'(')
            kind = EndKind::None;  // a function such as LOG10(
        if (kind != EndKind::None && firstEnd < f.size() && f[firstEnd] == u':') {
            const qsizetype secondEnd = nameEnd(f, firstEnd + 1);
            if (parseEnd(QStringView(f).mid(firstEnd + 1, secondEnd - firstEnd - 1), ref.last) == kind) {
                ref.single = false;
                refEnd = secondEnd;
            }
        }
        // A lone "B" or "3" is a name or a number; whole columns and rows count only as ranges,
        // such as "B:B" or "3:5".
        if (kind == EndKind::None || (ref.single && kind != EndKind::Cell)) {
            // Not a reference: a name, a number, a function, a qualifier with an error after it.
            const qsizetype e = std::max(firstEnd, refStart + (refStart == i ? 1 : 0));
            out += QStringView(f).mid(i, e - i);
            i = e;
            continue;
        }
        // A second end that did not match may have left values in last; they are overwritten here.
        if (ref.single)
            ref.last = ref.first;
        out += QStringView(f).mid(i, refStart - i);
        const std::optional<QString> replaced = map(ref);
        out += replaced ? *replaced : QStringView(f).mid(refStart, refEnd - refStart).toString();
        i = refEnd;
    }
    return out;
}

int mapRow(const RowEdit& edit, int row)
{
    if (edit.kind == RowEdit::Insert)
        return row > edit.last ? row + edit.count : row;
    if (row < edit.first)
        return row;
    return row > edit.last ? row - edit.shift() : 0;
}

// Expects first <= last. With block 5..5, 3 new rows and growRanges on, the range 2..5 becomes
// 2..8; with it off, it stays 2..5.
bool mapRowRange(const RowEdit& edit, int& first, int& last)
{
    if (edit.kind == RowEdit::Insert) {
        const bool grows = edit.growRanges && last >= edit.first && last <= edit.last;
        first = mapRow(edit, first);
        last = grows ? last + edit.count : mapRow(edit, last);
        return true;
    }
    if (first >= edit.first && last <= edit.last)
        return false;
    // A partly deleted range shrinks to the rows that remain: deleting 5..6 turns 5..8 into 5..6
    // and 3..5 into 3..4.
    first = first < edit.first ? first : (first > edit.last ? first - edit.shift() : edit.first);
    last = last < edit.first ? last : (last > edit.last ? last - edit.shift() : edit.first - 1);
    return true;
}

namespace {

const QString kRefError = QStringLiteral("#REF!");

// A reference without a qualifier belongs to the sheet its formula stands on, which only the
// caller knows. Sheet names match without regard to case.
bool namesSheet(const Ref& ref, const QString& sheetName, bool onEditedSheet)
{
    if (ref.external)
        return false;
    return ref.sheet.isEmpty() ? onEditedSheet : ref.sheet.compare(sheetName, Qt::CaseInsensitive) == 0;
}

// The "$" marks play no part here: rows really change place, so $B$7 moves just as B7 does. A
// single cell goes through mapRow and so never grows into a range.
std::optional<QString> editRef(const Ref& ref, const RowEdit& edit)
{
    if (ref.first.row == 0)
        return std::nullopt;  // whole columns do not name rows
    Ref moved = ref;
    if (ref.single) {
        moved.first.row = moved.last.row = mapRow(edit, ref.first.row);
        if (moved.first.row == 0)
            return kRefError;
    } else {
        // A range may be written bottom first, as B5:B2. mapRowRange gets its rows in order, and
        // the results then go back to the ends they came from, so each end keeps its own column
        // and "$" marks.
        int first = std::min(ref.first.row, ref.last.row);
        int last = std::max(ref.first.row, ref.last.row);
        if (!mapRowRange(edit, first, last))
            return kRefError;
        const bool ordered = ref.first.row <= ref.last.row;
        moved.first.row = ordered ? first : last;
        moved.last.row = ordered ? last : first;
    }
    // An insertion can push a row past the last one of the sheet.
    if (moved.first.row > kMaxRow || moved.last.row > kMaxRow)
        return kRefError;
    return refText(moved);
}

// A row or column of 0 is absent from the reference and stays so. Moving B$3 by 2 rows and 1
// column gives C$3. On false, e may be half changed, so callers must discard it.
bool moveEnd(RefEnd& e, int rows, int columns)
{
    if (e.row > 0) {
        e.row += e.rowFixed ? 0 : rows;
        if (e.row < 1 || e.row > kMaxRow)
            return false;
    }
    if (e.column > 0) {
        e.column += e.columnFixed ? 0 : columns;
        if (e.column < 1 || e.column > kMaxColumn)
            return false;
    }
    return true;
}

}  // namespace

QString editFormulaRows(const QString& formula, const RowEdit& edit, const QString& sheetName, bool onEditedSheet)
{
    return rewriteRefs(formula, [&](const Ref& ref) -> std::optional<QString> {
        if (!namesSheet(ref, sheetName, onEditedSheet))
            return std::nullopt;
        return editRef(ref, edit);
    });
}

QString moveFormula(const QString& formula, int rows, int columns)
{
    return rewriteRefs(formula, [&](const Ref& ref) -> std::optional<QString> {
        if (ref.external)
            return std::nullopt;
        Ref moved = ref;
        // Both ends must stay on the sheet; one that leaves it turns the whole range into #REF!.
        if (!moveEnd(moved.first, rows, columns) || !moveEnd(moved.last, rows, columns))
            return kRefError;
        return refText(moved);
    });
}

QString editRangeList(const QString& ranges, const RowEdit& edit)
{
    QStringList kept;
    for (const QString& part : ranges.split(u' ', Qt::SkipEmptyParts)) {
        // A single cell is an area of one cell here: in a line row it grows over the copies.
        const bool single = !part.contains(u':');
        // With block 5..5, 2 new rows and growRanges on, D5 is passed as D5:D5 and comes back as
        // D5:D7.
        QString edited = editFormulaRows(single ? part + u':' + part : part, edit, QString(), true);
        // An area whose rows are all gone is dropped from the list, not kept as an error.
        if (edited.contains(kRefError))
            continue;
        const QStringList ends = edited.split(u':');
        // Equal ends fold back into one cell, whether it was written so or shrank to it, as A1:A2
        // does when row 2 is deleted.
        kept << (ends.size() == 2 && ends[0] == ends[1] ? ends[0] : edited);
    }
    return kept.join(u' ');
}

}  // namespace vx::xlsx
