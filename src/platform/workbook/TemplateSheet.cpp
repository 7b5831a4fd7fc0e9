/*
 * Holds one worksheet part as a DOM tree and edits it in place: rows, cells, merges, page breaks,
 * column widths and margins. rows_ maps row numbers to the row elements of the same tree, so
 * index() must rebuild it after rows are renumbered, added in bulk or removed. The row operations
 * share one order: formulas and ranges are edited while the rows still have their old numbers,
 * then shiftRowNumbers() moves the rows, then new ones fill the gap. The constructor first gives
 * rows and cells explicit places and unfolds shared formulas, which the later edits rely on.
 * bytes() writes the tree out.
 */
#include "platform/workbook/TemplateSheet.h"

#include "platform/workbook/XmlParts.h"

#include <algorithm>
#include <map>

namespace vx::xlsx {

namespace {

// The child order that the worksheet schema prescribes. ensure() passes it on for placing a new
// element, so the sequence matters and a new name must go in at its schema position.
const QStringList kWorksheetOrder = {
    QStringLiteral("sheetPr"), QStringLiteral("dimension"), QStringLiteral("sheetViews"),
    QStringLiteral("sheetFormatPr"), QStringLiteral("cols"), QStringLiteral("sheetData"),
    QStringLiteral("sheetCalcPr"), QStringLiteral("sheetProtection"), QStringLiteral("protectedRanges"),
    QStringLiteral("scenarios"), QStringLiteral("autoFilter"), QStringLiteral("sortState"),
    QStringLiteral("dataConsolidate"), QStringLiteral("customSheetViews"), QStringLiteral("mergeCells"),
    QStringLiteral("phoneticPr"), QStringLiteral("conditionalFormatting"), QStringLiteral("dataValidations"),
    QStringLiteral("hyperlinks"), QStringLiteral("printOptions"), QStringLiteral("pageMargins"),
    QStringLiteral("pageSetup"), QStringLiteral("headerFooter"), QStringLiteral("rowBreaks"),
    QStringLiteral("colBreaks"), QStringLiteral("customProperties"), QStringLiteral("cellWatches"),
    QStringLiteral("ignoredErrors"), QStringLiteral("smartTags"), QStringLiteral("drawing"),
    QStringLiteral("legacyDrawing"), QStringLiteral("legacyDrawingHF"), QStringLiteral("picture"),
    QStringLiteral("oleObjects"), QStringLiteral("controls"), QStringLiteral("webPublishItems"),
    QStringLiteral("tableParts"), QStringLiteral("extLst")};

// On a row this attribute holds the number, on a cell the full name such as "B7", so both must
// change when a row moves.
const QString kR = QStringLiteral("r");

// Removes the existing child nodes first, since the text may be split over several of them.
void setText(QDomElement& e, const QString& text)
{
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    e.appendChild(e.ownerDocument().createTextNode(text));
}

// The column is taken from the old name; a cell whose name cannot be read is left as it is.
void setCellRow(QDomElement& c, int row)
{
    int oldRow = 0, col = 0;
    if (cellPlace(c, oldRow, col))
        c.setAttribute(kR, cellName(row, col));
}

// Keeps the row's number and its cells' names in step. rows_ still has the old key afterwards, so
// the caller has to run index().
void setRowNumber(QDomElement& rowEl, int row)
{
    rowEl.setAttribute(kR, row);
    for (QDomElement c = rowEl.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (localName(c) == u"c")
            setCellRow(c, row);
}

// The formula elements of a row's cells.
template <typename F>
void forEachFormula(const QDomElement& rowEl, F&& visit)
{
    // Visits the first formula element of each cell; other children of the row, such as an
    // extension list, are passed over.
    for (QDomElement c = rowEl.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (localName(c) == u"c")
            if (QDomElement f = firstChild(c, QStringLiteral("f")); !f.isNull())
                visit(f);
}

// Applies one edit to a formula's text and to its range. A shared formula's follower has no text
// of its own, so an empty text is not passed to the edit.
void editFormulaElement(QDomElement& f, const std::function<QString(const QString&)>& edit)
{
    const QString text = f.text();
    if (!text.isEmpty()) {
        const QString edited = edit(text);
        if (edited != text) {
            setText(f, edited);
            // The value last calculated belongs to the old references.
            QDomElement c = f.parentNode().toElement();
            for (const QDomElement& v : children(c, QStringLiteral("v")))
                c.removeChild(v);
            // The type attribute describes the value just removed, so it goes too.
            c.removeAttribute(QStringLiteral("t"));
        }
    }
    // The range of an array or shared formula has to move with its cell even where the text did
    // not change.
    if (f.hasAttribute(QStringLiteral("ref")))
        f.setAttribute(QStringLiteral("ref"), edit(f.attribute(QStringLiteral("ref"))));
}

void updateCount(QDomElement& parent, const QString& local, const QString& attribute = QStringLiteral("count"))
{
    parent.setAttribute(attribute, static_cast<int>(children(parent, local).size()));
}

// Accepts both spellings of one cell, "B2" and "B2:B2".
bool isSingleCell(const QString& range)
{
    const QStringList ends = range.split(u':');
    return ends.size() == 1 || ends[0] == ends[1];
}

}  // namespace

bool cellPlace(const QDomElement& c, int& row, int& col)
{
    return parseCellName(c.attribute(kR), row, col);
}

// A cell that only carries a style holds no value. An inline string and a formula without a stored
// result both count as one.
bool holdsValue(const QDomElement& c)
{
    return !firstChild(c, QStringLiteral("v")).isNull() || !firstChild(c, QStringLiteral("is")).isNull() ||
           !firstChild(c, QStringLiteral("f")).isNull();
}

// Takes over the parsed part and brings it into the form the other methods expect. The steps build
// on each other: places first, then the index made from them, then the formulas found through the
// index.
TemplateSheet::TemplateSheet(QDomDocument doc) : doc_(std::move(doc))
{
    root_ = doc_.documentElement();
    sheetData_ = ensure(QStringLiteral("sheetData"));
    // Writers may leave "r" out; give every row and cell its place once.
    int lastRowSeen = 0;
    for (QDomElement rowEl = sheetData_.firstChildElement(); !rowEl.isNull(); rowEl = rowEl.nextSiblingElement()) {
        if (localName(rowEl) != u"row")
            continue;
        // A row without a number follows the one before it: after row 5 it becomes 6.
        const int r = rowEl.hasAttribute(kR) ? rowEl.attribute(kR).toInt() : lastRowSeen + 1;
        rowEl.setAttribute(kR, r);
        lastRowSeen = r;
        int lastCol = 0;
        for (QDomElement c = rowEl.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (localName(c) != u"c")
                continue;
            int cr = 0, cc = 0;
            // A cell without a name stands right of the one before it: after column 3 it gets
            // column 4. The assignment inside the call also keeps that column for the next cell.
            if (!cellPlace(c, cr, cc))
                c.setAttribute(kR, cellName(r, cc = lastCol + 1));
            lastCol = cc;
        }
    }
    index();
    expandSharedFormulas();
}

// The map holds handles to the tree's own nodes, not copies, so a change made through it changes
// the sheet. If two rows carry the same number, the later one is the one found.
void TemplateSheet::index()
{
    rows_.clear();
    for (QDomElement rowEl = sheetData_.firstChildElement(); !rowEl.isNull(); rowEl = rowEl.nextSiblingElement())
        if (localName(rowEl) == u"row")
            rows_[rowEl.attribute(kR).toInt()] = rowEl;
}

// Gives each cell of a shared formula its own text, so that later edits can treat cells one by
// one. The cell with the text is the master; others with the same "si" get that text moved by
// their distance from it: master C2 with "A2*B2" gives "A5*B5" in C5. rows_ runs in ascending
// order, so a master is met before the cells below it.
void TemplateSheet::expandSharedFormulas()
{
    struct Master { int row, col; QString text; };
    std::map<QString, Master> masters;
    for (auto& [r, rowEl] : rows_) {
        forEachFormula(rowEl, [&](QDomElement& f) {
            if (f.attribute(QStringLiteral("t")) != u"shared")
                return;
            int row = 0, col = 0;
            cellPlace(f.parentNode().toElement(), row, col);
            const QString si = f.attribute(QStringLiteral("si"));
            if (!f.text().isEmpty()) {
                masters[si] = {row, col, f.text()};
            } else if (const auto m = masters.find(si); m != masters.end()) {
                setText(f, moveFormula(m->second.text, row - m->second.row, col - m->second.col));
            } else {
                // With no master met so far there is no text to derive, so the cell keeps its
                // shared marks.
                return;
            }
            f.removeAttribute(QStringLiteral("t"));
            f.removeAttribute(QStringLiteral("si"));
            f.removeAttribute(QStringLiteral("ref"));
        });
    }
}

QDomElement TemplateSheet::child(const QString& local) const { return firstChild(root_, local); }

// Unlike child(), this adds the element when it is absent. Callers that may end up with nothing to
// put in it remove it again.
QDomElement TemplateSheet::ensure(const QString& local) { return ensureChild(doc_, root_, local, kWorksheetOrder); }

// Rows that the part does not list give a null element; a blank row need not be present.
QDomElement TemplateSheet::rowElement(int row) const
{
    const auto it = rows_.find(row);
    return it == rows_.end() ? QDomElement() : it->second;
}

// Gives the existing row or creates it in ascending position, which the format requires. The new
// row enters rows_ at once, so no index() is needed.
QDomElement TemplateSheet::makeRow(int row)
{
    if (QDomElement found = rowElement(row); !found.isNull())
        return found;
    QDomElement rowEl = createElement(doc_, sheetData_, QStringLiteral("row"));
    rowEl.setAttribute(kR, row);
    const auto after = rows_.upper_bound(row);
    if (after == rows_.end())
        sheetData_.appendChild(rowEl);
    else
        sheetData_.insertBefore(rowEl, after->second);
    rows_[row] = rowEl;
    return rowEl;
}

// Compares columns only, since the row is already chosen. A missing row gives a null element
// without children, and so a null cell.
QDomElement TemplateSheet::cellElement(int row, int col) const
{
    const QDomElement rowEl = rowElement(row);
    for (QDomElement c = rowEl.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        int r = 0, cc = 0;
        if (localName(c) == u"c" && cellPlace(c, r, cc) && cc == col)
            return c;
    }
    return {};
}

// Gives the existing cell or creates one, with its row if need be. Cells must stand in ascending
// column order, so the new one goes before the first cell with a higher column.
QDomElement TemplateSheet::makeCell(int row, int col)
{
    if (QDomElement found = cellElement(row, col); !found.isNull())
        return found;
    QDomElement rowEl = makeRow(row);
    // The span hint would no longer hold; readers work without it.
    rowEl.removeAttribute(QStringLiteral("spans"));
    QDomElement c = createElement(doc_, rowEl, QStringLiteral("c"));
    c.setAttribute(kR, cellName(row, col));
    // A cell with no style of its own shows its row's style, else its column's.
    if (rowEl.attribute(QStringLiteral("customFormat")) == u"1" && rowEl.hasAttribute(QStringLiteral("s"))) {
        c.setAttribute(QStringLiteral("s"), rowEl.attribute(QStringLiteral("s")));
    } else {
        for (const QDomElement& colEl : children(child(QStringLiteral("cols")), QStringLiteral("col")))
            if (colEl.attribute(QStringLiteral("min")).toInt() <= col &&
                colEl.attribute(QStringLiteral("max")).toInt() >= col && colEl.hasAttribute(QStringLiteral("style")))
                c.setAttribute(QStringLiteral("s"), colEl.attribute(QStringLiteral("style")));
    }
    for (QDomElement other = rowEl.firstChildElement(); !other.isNull(); other = other.nextSiblingElement()) {
        int r = 0, cc = 0;
        if (localName(other) == u"c" && cellPlace(other, r, cc) && cc > col) {
            rowEl.insertBefore(c, other);
            return c;
        }
    }
    // Cells go before a row's extension list.
    const QDomElement ext = firstChild(rowEl, QStringLiteral("extLst"));
    if (ext.isNull())
        rowEl.appendChild(c);
    else
        rowEl.insertBefore(c, ext);
    return c;
}

// Searches from the bottom and stops at the first row with a value; rows that are only formatted
// do not count. A sheet without values gives 0.
int TemplateSheet::lastRow() const
{
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
        for (QDomElement c = it->second.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            if (localName(c) == u"c" && holdsValue(c))
                return it->first;
    return 0;
}

// The widest row can be anywhere, so this one cannot stop early. As in lastRow(), styled empty
// cells do not count, and 0 means no values.
int TemplateSheet::lastColumn() const
{
    int last = 0;
    for (const auto& [r, rowEl] : rows_)
        for (QDomElement c = rowEl.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            int row = 0, col = 0;
            if (localName(c) == u"c" && holdsValue(c) && cellPlace(c, row, col))
                last = std::max(last, col);
        }
    return last;
}

// Formulas in the rows of `inside` get that edit, the others get `outside`. The choice goes by the
// row's old number, so this has to run before shiftRowNumbers().
void TemplateSheet::editFormulas(const RowEdit& outside, const RowEdit& inside, const QString& sheetName)
{
    for (auto& [r, rowEl] : rows_) {
        const bool inBlock = r >= inside.first && r <= inside.last;
        const RowEdit& edit = inBlock ? inside : outside;
        forEachFormula(rowEl, [&](QDomElement& f) {
            editFormulaElement(f, [&](const QString& text) { return editFormulaRows(text, edit, sheetName, true); });
        });
    }
}

// Called for a sheet whose own rows stay put while those of `sheetName` move. Only a text with "!"
// names a sheet, so plain references and the formula's own range are left alone, and dirty_ is set
// only when a formula really changed.
void TemplateSheet::followOtherSheet(const RowEdit& edit, const QString& sheetName)
{
    for (auto& [r, rowEl] : rows_)
        forEachFormula(rowEl, [&](QDomElement& f) {
            const QString before = f.text();
            editFormulaElement(f, [&](const QString& text) {
                return text.contains(u'!') ? editFormulaRows(text, edit, sheetName, false) : text;
            });
            if (f.text() != before)
                dirty_ = true;
        });
}

// Renumbering changes the elements but not the keys of rows_, so the loop is not disturbed;
// index() then brings the keys up to date. A result of 0 marks a deleted row and is skipped.
void TemplateSheet::shiftRowNumbers(const RowEdit& edit)
{
    for (auto& [r, rowEl] : rows_) {
        const int moved = mapRow(edit, r);
        if (moved != r && moved != 0)
            setRowNumber(rowEl, moved);
    }
    index();
}

// Moves the merged ranges with their rows. On an insert, a merge lying wholly inside the block is
// repeated for each copy: with block 5 to 6 and two copies, "A5:B5" also gives "A7:B7" and
// "A9:B9". insertRows() passes 0 copies, so such a merge just stays.
void TemplateSheet::editMerges(const RowEdit& edit, int copies)
{
    QDomElement merges = child(QStringLiteral("mergeCells"));
    if (merges.isNull())
        return;
    const int height = edit.last - edit.first + 1;
    for (QDomElement& m : children(merges, QStringLiteral("mergeCell"))) {
        const QString ref = m.attribute(QStringLiteral("ref"));
        int r1 = 0, r2 = 0;
        const QStringList ends = ref.split(u':');
        int c = 0;
        const bool parsed = ends.size() == 2 && parseCellName(ends[0], r1, c) && parseCellName(ends[1], r2, c);
        if (edit.kind == RowEdit::Insert && parsed && r1 >= edit.first && r2 <= edit.last) {
            QDomNode before = m.nextSibling();
            for (int i = 1; i <= copies; ++i) {
                QDomElement copy = m.cloneNode(true).toElement();
                copy.setAttribute(QStringLiteral("ref"), moveFormula(ref, i * height, 0));
                merges.insertBefore(copy, before);
            }
            continue;
        }
        // Growth is switched off because a merge ending in the block would otherwise stretch over
        // the copied rows and swallow their cells.
        RowEdit plain = edit;
        plain.growRanges = false;
        const QString edited = editRangeList(ref, plain);
        // Deleting rows can leave a merge with one cell, for instance A5:A6 without row 6, and
        // that is no merge any more.
        if (edited.isEmpty() || isSingleCell(edited))
            merges.removeChild(m);
        else
            m.setAttribute(QStringLiteral("ref"), edited);
    }
    // The schema does not allow an empty mergeCells element, so the element goes with its last
    // merge.
    if (children(merges, QStringLiteral("mergeCell")).empty())
        root_.removeChild(merges);
    else
        updateCount(merges, QStringLiteral("mergeCell"));
}

// A break's "id" is the row it comes after. With block 5 to 6 and two copies, count is 4: a break
// after 6 moves to 10, one after 5 stays. On a delete, mapRow() gives 0 for a row that is gone and
// the break goes with it.
void TemplateSheet::editBreaks(const RowEdit& edit)
{
    QDomElement breaks = child(QStringLiteral("rowBreaks"));
    if (breaks.isNull())
        return;
    for (QDomElement& b : children(breaks, QStringLiteral("brk"))) {
        const int after = b.attribute(QStringLiteral("id")).toInt();
        int moved = after;
        if (edit.kind == RowEdit::Insert)
            moved = after >= edit.last ? after + edit.count : after;  // a break closing the block closes its copies
        else
            moved = mapRow(edit, after);
        if (moved == 0)
            breaks.removeChild(b);
        else
            b.setAttribute(QStringLiteral("id"), moved);
    }
    updateCount(breaks, QStringLiteral("brk"));
    updateCount(breaks, QStringLiteral("brk"), QStringLiteral("manualBreakCount"));
}

namespace {

// Moves the range list `attribute` of each `local` child of `parent`; a child left with
// no range goes. Gives the children kept.
std::vector<QDomElement> editRanged(QDomElement parent, const QString& local, const QString& attribute,
                                    const RowEdit& edit)
{
    std::vector<QDomElement> kept;
    // children() gives a separate list, so removing an element from the parent does not upset the
    // loop.
    for (QDomElement& e : children(parent, local)) {
        const QString ranges = editRangeList(e.attribute(attribute), edit);
        if (ranges.isEmpty()) {
            parent.removeChild(e);
        } else {
            e.setAttribute(attribute, ranges);
            kept.push_back(e);
        }
    }
    return kept;
}

}  // namespace

// Moves the ranges kept in attributes and the formulas of conditional formats and validations. The
// two edits differ in growth: formats and validations use `edit`, while filters, hyperlinks and
// the formulas inside rules use `plain` and do not stretch over copies.
void TemplateSheet::editRangeAttributes(const RowEdit& edit)
{
    RowEdit plain = edit;
    plain.growRanges = false;
    const auto editFormulaChildren = [&](const QDomElement& parent) {
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (localName(e).startsWith(QStringLiteral("formula")))
                if (const QString t = e.text(), edited = editFormulaRows(t, plain, QString(), true); edited != t)
                    setText(e, edited);
    };
    // Conditional formats and validations of a line row reach over its copies.
    for (const QDomElement& cf : editRanged(root_, QStringLiteral("conditionalFormatting"), QStringLiteral("sqref"), edit))
        for (const QDomElement& rule : children(cf, QStringLiteral("cfRule")))
            editFormulaChildren(rule);
    editRanged(root_, QStringLiteral("autoFilter"), QStringLiteral("ref"), plain);
    const auto editList = [&](const QString& listName, const QString& local, const QString& attribute,
                              const RowEdit& how) {
        QDomElement list = child(listName);
        if (list.isNull())
            return;
        for (const QDomElement& e : editRanged(list, local, attribute, how))
            editFormulaChildren(e);
        // A list without entries is removed. The count is refreshed only where the element has
        // one, because hyperlinks has no such attribute in the schema.
        if (children(list, local).empty())
            root_.removeChild(list);
        else if (list.hasAttribute(QStringLiteral("count")))
            updateCount(list, local);
    };
    editList(QStringLiteral("dataValidations"), QStringLiteral("dataValidation"), QStringLiteral("sqref"), edit);
    editList(QStringLiteral("hyperlinks"), QStringLiteral("hyperlink"), QStringLiteral("ref"), plain);
}

// Repeats the block `first` to `last` directly below itself. With rows 5 to 6 and two copies,
// height is 2 and four rows are added: row 5 appears again as 7 and 9, row 6 as 8 and 10. Rows of
// the block that the part does not list stay absent in the copies.
void TemplateSheet::copyRows(int first, int last, int copies, const QString& sheetName)
{
    const int height = last - first + 1;
    // Outside the block, a range over it may grow to take in the copies, as a total below the
    // lines needs. Inside it growth is off, so a line's formula keeps to its own rows and its
    // copies can be moved from it.
    RowEdit outside{RowEdit::Insert, first, last, height * copies, true};
    RowEdit inside = outside;
    inside.growRanges = false;
    editFormulas(outside, inside, sheetName);
    editMerges(outside, copies);
    editBreaks(outside);
    editRangeAttributes(outside);

    // The handles are gathered before the shift. The block's own rows keep their numbers, so the
    // stored ones still hold when the copies are numbered.
    std::vector<std::pair<int, QDomElement>> block;
    for (auto it = rows_.lower_bound(first); it != rows_.end() && it->first <= last; ++it)
        block.emplace_back(it->first, it->second);
    shiftRowNumbers(outside);

    const auto below = rows_.upper_bound(last);
    // After the shift the first row below the block is already past the gap. Inserting each copy
    // before it, in rising order, keeps the rows sorted.
    const QDomElement before = below == rows_.end() ? QDomElement() : below->second;
    for (int i = 1; i <= copies; ++i)
        for (const auto& [r, rowEl] : block) {
            QDomElement copy = rowEl.cloneNode(true).toElement();
            setRowNumber(copy, r + i * height);
            // The clone carries the formulas as already edited for the insert, so only the
            // distance to its original is added here. Where that changes the text, the stored
            // value is dropped as well.
            forEachFormula(copy, [&](QDomElement& f) {
                editFormulaElement(f, [&](const QString& text) { return moveFormula(text, i * height, 0); });
            });
            if (before.isNull())
                sheetData_.appendChild(copy);
            else
                sheetData_.insertBefore(copy, before);
        }
    index();
    dirty_ = true;
}

// Puts rows from another sheet in front of row `at`. The existing content is moved first, then
// each source row gets its target number, and its formulas and merges move by the same distance.
void TemplateSheet::insertRows(const std::vector<ForeignRow>& rows, int at, const QString& sheetName)
{
    const int count = static_cast<int>(rows.size());
    if (count == 0)
        return;
    // Everything from `at` down moves; what stands above it stays, a range ending there included.
    const RowEdit edit{RowEdit::Insert, at - 1, at - 1, count, false};
    editFormulas(edit, edit, sheetName);
    editMerges(edit, 0);
    editRangeAttributes(edit);
    // editBreaks() is not used here: the edit's block is row at - 1, and it would move a break
    // after that row down too. A break directly above the new rows has to stay where it is.
    if (QDomElement breaks = child(QStringLiteral("rowBreaks")); !breaks.isNull())
        for (QDomElement& b : children(breaks, QStringLiteral("brk")))
            if (const int after = b.attribute(QStringLiteral("id")).toInt(); after >= at)
                b.setAttribute(QStringLiteral("id"), after + count);
    shiftRowNumbers(edit);

    const auto below = rows_.lower_bound(at);
    // The old rows from `at` down have moved, so this finds the first of them, or none when the
    // rows go at the end.
    const QDomElement before = below == rows_.end() ? QDomElement() : below->second;
    QDomElement merges;
    for (int i = 0; i < count; ++i) {
        const ForeignRow& source = rows[static_cast<size_t>(i)];
        const int target = at + i;
        // Merges are added only now, after editMerges(), so the new ones are not shifted a second
        // time. The element is fetched on first need, which avoids leaving an empty one. A range
        // "A12:C12" from row 12 put at row 20 moves by 8 to "A20:C20".
        for (const QString& range : source.merges) {
            if (merges.isNull())
                merges = ensure(QStringLiteral("mergeCells"));
            QDomElement m = createElement(doc_, merges, QStringLiteral("mergeCell"));
            m.setAttribute(QStringLiteral("ref"), moveFormula(range, target - source.from, 0));
            merges.appendChild(m);
        }
        // A source row without an element is a blank one: it takes up its place and its merges
        // count, but nothing is written for it.
        if (source.row.isNull())
            continue;
        // A node belongs to its document, so the foreign row has to be imported before it can be
        // placed in this tree.
        QDomElement copy = doc_.importNode(source.row, true).toElement();
        setRowNumber(copy, target);
        forEachFormula(copy, [&](QDomElement& f) {
            editFormulaElement(f, [&](const QString& text) { return moveFormula(text, target - source.from, 0); });
        });
        if (before.isNull())
            sheetData_.appendChild(copy);
        else
            sheetData_.insertBefore(copy, before);
    }
    if (!merges.isNull())
        updateCount(merges, QStringLiteral("mergeCell"));
    index();
    dirty_ = true;
}

// Gives the merges that lie in one row, keyed by that row; one row can have several. Merges over
// more rows are left out, since they cannot travel with a single row.
std::multimap<int, QString> TemplateSheet::singleRowMerges() const
{
    std::multimap<int, QString> found;
    for (const QDomElement& m : children(child(QStringLiteral("mergeCells")), QStringLiteral("mergeCell"))) {
        const QString ref = m.attribute(QStringLiteral("ref"));
        const QStringList ends = ref.split(u':');
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        if (ends.size() == 2 && parseCellName(ends[0], r1, c1) && parseCellName(ends[1], r2, c2) && r1 == r2)
            found.emplace(r1, ref);
    }
    return found;
}

// The rows are taken out and the index rebuilt before the formulas are edited, so no work goes
// into formulas that are leaving. The rows below keep their old numbers until shiftRowNumbers(),
// as the other edits need them.
void TemplateSheet::deleteRows(int first, int last, const QString& sheetName)
{
    const RowEdit edit{RowEdit::Delete, first, last, 0, false};
    for (auto it = rows_.lower_bound(first); it != rows_.end() && it->first <= last; ++it)
        sheetData_.removeChild(it->second);
    index();
    editFormulas(edit, edit, sheetName);
    editMerges(edit, 0);
    editBreaks(edit);
    editRangeAttributes(edit);
    shiftRowNumbers(edit);
    dirty_ = true;
}

// A row without its own "ht", or not listed at all, has the sheet's default height.
double TemplateSheet::rowHeight(int row) const
{
    const QDomElement rowEl = rowElement(row);
    if (rowEl.hasAttribute(QStringLiteral("ht")))
        return rowEl.attribute(QStringLiteral("ht")).toDouble();
    return defaultRowHeight();
}

// Falls back to 15 when the attribute or the whole sheetFormatPr element is absent.
double TemplateSheet::defaultRowHeight() const
{
    const QDomElement format = child(QStringLiteral("sheetFormatPr"));
    return format.attribute(QStringLiteral("defaultRowHeight"), QStringLiteral("15")).toDouble();
}

// Tells whether a page break comes after `row`, that is, between it and the next.
bool TemplateSheet::rowBreak(int row) const
{
    for (const QDomElement& b : children(child(QStringLiteral("rowBreaks")), QStringLiteral("brk")))
        if (b.attribute(QStringLiteral("id")).toInt() == row)
            return true;
    return false;
}

// Returns early when nothing would change, which keeps dirty_ as it was and prevents a second
// break after the same row.
void TemplateSheet::setRowBreak(int row, bool on)
{
    if (rowBreak(row) == on)
        return;
    dirty_ = true;
    QDomElement breaks = ensure(QStringLiteral("rowBreaks"));
    const std::vector<QDomElement> all = children(breaks, QStringLiteral("brk"));
    if (on) {
        QDomElement b = createElement(doc_, breaks, QStringLiteral("brk"));
        b.setAttribute(QStringLiteral("id"), row);
        // The "max" attribute counts columns from zero, so the last one is kMaxColumn - 1 and the
        // break runs across the sheet.
        b.setAttribute(QStringLiteral("max"), kMaxColumn - 1);
        b.setAttribute(QStringLiteral("man"), 1);
        // Keeps the list in ascending row order by inserting before the first later break.
        const auto next = std::find_if(all.begin(), all.end(), [&](const QDomElement& e) {
            return e.attribute(QStringLiteral("id")).toInt() > row;
        });
        if (next == all.end())
            breaks.appendChild(b);
        else
            breaks.insertBefore(b, *next);
    } else {
        for (const QDomElement& b : all)
            if (b.attribute(QStringLiteral("id")).toInt() == row)
                breaks.removeChild(b);
    }
    // Taking away the last break removes the element too, so no empty list is written.
    if (children(breaks, QStringLiteral("brk")).empty()) {
        root_.removeChild(breaks);
        return;
    }
    updateCount(breaks, QStringLiteral("brk"));
    updateCount(breaks, QStringLiteral("brk"), QStringLiteral("manualBreakCount"));
}

// Collects the existing breaks by row, adds the missing ones and puts the list back in order. Rows
// repeated in `rows` or already broken are skipped.
void TemplateSheet::addRowBreaks(const std::vector<int>& rows)
{
    // One rebuild of the list however many breaks come: each alone would search it again.
    std::map<int, QDomElement> byRow;
    if (const QDomElement breaks = child(QStringLiteral("rowBreaks")); !breaks.isNull())
        for (const QDomElement& b : children(breaks, QStringLiteral("brk")))
            byRow.emplace(b.attribute(QStringLiteral("id")).toInt(), b);
    const std::size_t before = byRow.size();
    QDomElement breaks = ensure(QStringLiteral("rowBreaks"));
    for (const int row : rows) {
        if (byRow.count(row))
            continue;
        QDomElement b = createElement(doc_, breaks, QStringLiteral("brk"));
        b.setAttribute(QStringLiteral("id"), row);
        b.setAttribute(QStringLiteral("max"), kMaxColumn - 1);
        b.setAttribute(QStringLiteral("man"), 1);
        byRow.emplace(row, b);
    }
    // Nothing was added. If there were no breaks before either, the element that ensure() may just
    // have made is removed, and dirty_ stays untouched.
    if (byRow.size() == before) {
        if (before == 0)
            root_.removeChild(breaks);
        return;
    }
    dirty_ = true;
    // The map runs in ascending row order, so appending each break in turn sorts the element: 10
    // and 40 with a new 25 end as 10, 25, 40.
    for (const auto& [row, b] : byRow) {
        (void)row;
        breaks.appendChild(b);  // moves a break already there into its place
    }
    updateCount(breaks, QStringLiteral("brk"));
    updateCount(breaks, QStringLiteral("brk"), QStringLiteral("manualBreakCount"));
}

// One "col" element covers a span of columns, from "min" to "max" inclusive. Without a width
// there, the sheet's default applies, and with nothing set at all the result is 8.43.
double TemplateSheet::columnWidth(int col) const
{
    for (const QDomElement& c : children(child(QStringLiteral("cols")), QStringLiteral("col")))
        if (c.attribute(QStringLiteral("min")).toInt() <= col && c.attribute(QStringLiteral("max")).toInt() >= col &&
            c.hasAttribute(QStringLiteral("width")))
            return c.attribute(QStringLiteral("width")).toDouble();
    const QDomElement format = child(QStringLiteral("sheetFormatPr"));
    if (format.hasAttribute(QStringLiteral("defaultColWidth")))
        return format.attribute(QStringLiteral("defaultColWidth")).toDouble();
    return format.attribute(QStringLiteral("baseColWidth"), QStringLiteral("8")).toDouble() + 0.43;
}

// Gives the merged range that contains the cell, whichever of its cells is asked for, or an area
// of just that cell when it is not merged.
CellArea TemplateSheet::mergedArea(int row, int col) const
{
    for (const QDomElement& m : children(child(QStringLiteral("mergeCells")), QStringLiteral("mergeCell"))) {
        const QStringList ends = m.attribute(QStringLiteral("ref")).split(u':');
        CellArea a;
        if (ends.size() == 2 && parseCellName(ends[0], a.firstRow, a.firstCol) &&
            parseCellName(ends[1], a.lastRow, a.lastCol) && a.firstRow <= row && row <= a.lastRow &&
            a.firstCol <= col && col <= a.lastCol)
            return a;
    }
    return {row, col, row, col};
}

// The width open to the text of a cell: the sum over a merge's columns, but only for its top left
// cell, where the text of a merge stands. With another cell the width of its own column is
// returned.
double TemplateSheet::textWidth(int row, int col) const
{
    int lastCol = col;
    for (const QDomElement& m : children(child(QStringLiteral("mergeCells")), QStringLiteral("mergeCell"))) {
        const QStringList ends = m.attribute(QStringLiteral("ref")).split(u':');
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        if (ends.size() == 2 && parseCellName(ends[0], r1, c1) && parseCellName(ends[1], r2, c2) && r1 == row &&
            c1 == col)
            lastCol = c2;
    }
    double width = 0;
    for (int c = col; c <= lastCol; ++c)
        width += columnWidth(c);
    return width;
}

// Sets the width of one column and leaves its neighbours as they are. In a span of 2 to 6, column
// 4 gives three elements: 2 to 3, 4, and 5 to 6. The outer two are cloned before the middle one is
// changed, so they keep the old width and style.
void TemplateSheet::setColumnWidth(int col, double characters)
{
    dirty_ = true;
    QDomElement cols = ensure(QStringLiteral("cols"));
    QDomElement own;
    for (QDomElement& c : children(cols, QStringLiteral("col"))) {
        const int min = c.attribute(QStringLiteral("min")).toInt(), max = c.attribute(QStringLiteral("max")).toInt();
        if (min > col || max < col)
            continue;
        // Split the span so that only this column changes.
        if (min < col) {
            QDomElement left = c.cloneNode(true).toElement();
            left.setAttribute(QStringLiteral("max"), col - 1);
            cols.insertBefore(left, c);
        }
        if (max > col) {
            QDomElement right = c.cloneNode(true).toElement();
            right.setAttribute(QStringLiteral("min"), col + 1);
            cols.insertAfter(right, c);
        }
        c.setAttribute(QStringLiteral("min"), col);
        c.setAttribute(QStringLiteral("max"), col);
        own = c;
        // Spans do not overlap in a valid sheet, so the first match is the only one.
        break;
    }
    // No span covers the column, so a new element goes in before the first span that starts later,
    // which keeps the list ascending.
    if (own.isNull()) {
        own = createElement(doc_, cols, QStringLiteral("col"));
        own.setAttribute(QStringLiteral("min"), col);
        own.setAttribute(QStringLiteral("max"), col);
        QDomElement next;
        for (const QDomElement& c : children(cols, QStringLiteral("col")))
            if (next.isNull() && c.attribute(QStringLiteral("min")).toInt() > col)
                next = c;
        if (next.isNull())
            cols.appendChild(own);
        else
            cols.insertBefore(own, next);
    }
    // The shortest form that reads back as the same number, so 9.1 is written as "9.1" and not
    // with a tail of binary digits.
    own.setAttribute(QStringLiteral("width"), QString::number(characters, 'g', QLocale::FloatingPointShortest));
    own.setAttribute(QStringLiteral("customWidth"), 1);
}

// An attribute that is absent leaves the value PageMargins starts with, and so does a missing
// pageMargins element.
PageMargins TemplateSheet::margins() const
{
    PageMargins m;
    const QDomElement e = child(QStringLiteral("pageMargins"));
    const auto read = [&](const char* name, double& value) {
        if (e.hasAttribute(QLatin1String(name)))
            value = e.attribute(QLatin1String(name)).toDouble();
    };
    read("left", m.left);
    read("right", m.right);
    read("top", m.top);
    read("bottom", m.bottom);
    read("header", m.header);
    read("footer", m.footer);
    return m;
}

// Writes the complete set each time, because the schema requires each of these attributes on the
// element.
void TemplateSheet::setMargins(const PageMargins& m)
{
    dirty_ = true;
    QDomElement e = ensure(QStringLiteral("pageMargins"));
    const auto write = [&](const char* name, double value) {
        e.setAttribute(QLatin1String(name), QString::number(value, 'g', QLocale::FloatingPointShortest));
    };
    write("left", m.left);
    write("right", m.right);
    write("top", m.top);
    write("bottom", m.bottom);
    write("header", m.header);
    write("footer", m.footer);
}

// Recomputes the used range, which row and column edits leave out of date, and then serialises the
// tree. Styled empty cells count here, unlike in lastRow().
QByteArray TemplateSheet::bytes()
{
    int minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
    for (const auto& [r, rowEl] : rows_)
        for (QDomElement c = rowEl.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            int row = 0, col = 0;
            if (localName(c) != u"c" || !cellPlace(c, row, col))
                continue;
            // Rows and columns count from 1, so 0 can stand for "none seen yet".
            minRow = minRow == 0 ? row : std::min(minRow, row);
            minCol = minCol == 0 ? col : std::min(minCol, col);
            maxRow = std::max(maxRow, row);
            maxCol = std::max(maxCol, col);
        }
    QDomElement dimension = ensure(QStringLiteral("dimension"));
    // Cells B2 and D7 as the corners give "B2:D7", a single cell gives just "B2", and a sheet
    // without cells gives "A1".
    dimension.setAttribute(QStringLiteral("ref"), maxRow == 0 ? QStringLiteral("A1")
                                                 : minRow == maxRow && minCol == maxCol
                                                     ? cellName(minRow, minCol)
                                                     : cellName(minRow, minCol) + u':' + cellName(maxRow, maxCol));
    return partBytes(doc_);
}

}  // namespace vx::xlsx
