/*
 * Opens an .xlsx package, edits its cells, rows, styles and sheets in DOM form, and writes the
 * result as a new package. Impl::open() follows the relationships to the workbook, strings, styles
 * and sheet list, and cell calls then work on the selected sheet. A row edit takes two steps: the
 * sheet changes its own rows, then followRowEdit() carries the same edit to other sheets, defined
 * names, drawings and tables. Dirty marks and the recalculate flag tell save() which parts to
 * write anew; other parts keep the bytes they were read with. Callers count sheets from 1, Impl
 * from 0.
 */
#include "platform/workbook/TemplateWorkbook.h"

#include "platform/workbook/NumberText.h"
#include "platform/workbook/TemplateSheet.h"
#include "platform/workbook/TemplateStyles.h"
#include "platform/workbook/TextFit.h"
#include "platform/workbook/Workbook.h"
#include "platform/workbook/XlsxPackage.h"
#include "platform/workbook/XmlParts.h"

#include <cmath>
#include <vector>

namespace vx {

using namespace xlsx;

namespace {

const QString kNotPackage = QStringLiteral("Failas %1 nėra .xlsx darbaknygė.");
const QString kNoSheet = QStringLiteral("Darbaknygėje %1 nėra %2 lapo.");
const QString kNotWorksheet = QStringLiteral("Darbaknygės %1 lapas „%2“ nėra darbalapis.");
const QString kLastSheet = QStringLiteral("Paskutinio darbaknygės %1 lapo ištrinti negalima.");
const QString kBadCell = QStringLiteral("Neteisingas langelis: eilutė %1, stulpelis %2.");
const QString kBadRows = QStringLiteral("Neteisingos eilutės: %1–%2.");
const QString kBadNumber = QStringLiteral("Langelyje %1 negalima įrašyti skaičiaus %2.");

// These are compared with the end of a relationship's type, since the strict and transitional
// variants of the format differ in what stands before it.
const QString kRelDoc = QStringLiteral("/officeDocument");
const QString kRelWorksheet = QStringLiteral("/worksheet");
const QString kRelStrings = QStringLiteral("/sharedStrings");
const QString kRelStyles = QStringLiteral("/styles");
const QString kRelCalcChain = QStringLiteral("/calcChain");
const QString kRelDrawing = QStringLiteral("/drawing");
const QString kRelTable = QStringLiteral("/table");

const QStringList kWorkbookOrder = {
    QStringLiteral("fileVersion"), QStringLiteral("fileSharing"), QStringLiteral("workbookPr"),
    QStringLiteral("workbookProtection"), QStringLiteral("bookViews"), QStringLiteral("sheets"),
    QStringLiteral("functionGroups"), QStringLiteral("externalReferences"), QStringLiteral("definedNames"),
    QStringLiteral("calcPr"), QStringLiteral("oleSize"), QStringLiteral("customWorkbookViews"),
    QStringLiteral("pivotCaches"), QStringLiteral("smartTagPr"), QStringLiteral("smartTagTypes"),
    QStringLiteral("webPublishing"), QStringLiteral("fileRecoveryPr"), QStringLiteral("webPublishObjects"),
    QStringLiteral("extLst")};
const QStringList kCellOrder = {QStringLiteral("f"), QStringLiteral("v"), QStringLiteral("is"),
                                QStringLiteral("extLst")};

// The text of a shared string or an inline string: its runs joined, phonetic hints left out.
QString runText(const QDomElement& e)
{
    QString text;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString local = localName(c);
        if (local == u"t")
            text += c.text();
        else if (local == u"r")
            text += runText(c);
    }
    return text;
}

// Characters XML cannot carry are written as the _xHHHH_ escapes spreadsheet readers know.
QString escapeControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Tab, line feed and carriage return are legal in XML and pass unchanged. For U+001F,
        // arg() gives _x001f_, toUpper() makes it _X001F_, and the replacement restores the small
        // x: _x001F_.
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            out += QStringLiteral("_x%1_").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper().replace(
                QStringLiteral("_X"), QStringLiteral("_x"));
        else
            out += c;
    }
    return out;
}

bool isOn(const QString& v) { return v == u"1" || v == u"true"; }

struct Relationship {
    QString id, type, target;
};

}  // namespace

struct TemplateWorkbook::Impl {
    struct Sheet {
        QString name, part;
        bool worksheet = false;
        std::unique_ptr<TemplateSheet> dom;  // parsed on first use
    };

    QString fileName;
    XlsxPackage package;
    QString workbookPart, workbookRelsPart;
    QDomDocument workbook, workbookRels, contentTypes;
    // Set when a sheet is deleted or a defined name is rewritten; either way save() must write the
    // workbook part even if it has no calculation chain to drop.
    bool workbookDirty = false;
    bool recalculate = false;  // formulas changed: drop the chain, recalculate on opening
    bool isDate1904 = false;
    // A cell of type "s" stores a position in this list, so the order must stay that of the si
    // elements.
    std::vector<QString> strings;
    QString stylesPart;
    TemplateStyles styles;
    std::vector<Sheet> sheets;
    int current = 0;  // index into sheets
    std::map<QString, QDomDocument> sheetParts;  // drawings and tables moved with their rows

    // Builds a new DOM from the package bytes at each call, so a change lasts only if the caller
    // keeps the document; package itself is not altered.
    QDomDocument parse(const QString& part) const { return parsePart(package.part(part), fileName, part); }

    std::vector<Relationship> relationships(const QDomDocument& rels) const
    {
        std::vector<Relationship> found;
        for (const QDomElement& r : children(rels.documentElement(), QStringLiteral("Relationship")))
            found.push_back({r.attribute(QStringLiteral("Id")), r.attribute(QStringLiteral("Type")),
                             r.attribute(QStringLiteral("Target"))});
        return found;
    }

    void open()
    {
        package = XlsxPackage::read(fileName);
        if (!package.contains(QStringLiteral("_rels/.rels")) || !package.contains(QStringLiteral("[Content_Types].xml")))
            throw EWorkbookError(kNotPackage.arg(fileName));
        // The base is empty because targets in the package's top relationships resolve from its
        // root, while those of the workbook further down resolve from the workbook part.
        for (const Relationship& r : relationships(parse(QStringLiteral("_rels/.rels"))))
            if (r.type.endsWith(kRelDoc))
                workbookPart = resolveTarget(QString(), r.target);
        if (workbookPart.isEmpty() || !package.contains(workbookPart))
            throw EWorkbookError(kNotPackage.arg(fileName));
        workbook = parse(workbookPart);
        contentTypes = parse(QStringLiteral("[Content_Types].xml"));
        workbookRelsPart = relsPartOf(workbookPart);
        workbookRels = parse(workbookRelsPart);
        const QDomElement root = workbook.documentElement();
        isDate1904 = isOn(firstChild(root, QStringLiteral("workbookPr")).attribute(QStringLiteral("date1904")));

        // The workbook lists its sheets in tab order and names their parts by relationship id
        // alone, so the relationships are gathered by id before the sheets are read.
        std::map<QString, Relationship> byId;
        for (const Relationship& r : relationships(workbookRels)) {
            byId[r.id] = r;
            // stylesPart is assigned inside the condition, so it can name a part the package
            // lacks. styles is then left empty, add() raises on it, and it does not become dirty,
            // so save() does not write that part.
            if (r.type.endsWith(kRelStrings))
                readStrings(resolveTarget(workbookPart, r.target));
            else if (r.type.endsWith(kRelStyles) && package.contains(stylesPart = resolveTarget(workbookPart, r.target)))
                styles = TemplateStyles(parse(stylesPart));
        }
        // A sheet with a missing relationship or of another kind, such as a chart sheet, still
        // gets an entry. That keeps positions in sheets equal to positions of the sheet elements,
        // which deleteSheet() and localSheetId count on.
        for (const QDomElement& s : children(firstChild(root, QStringLiteral("sheets")), QStringLiteral("sheet"))) {
            const auto r = byId.find(relationshipId(s));
            Sheet sheet;
            sheet.name = s.attribute(QStringLiteral("name"));
            if (r != byId.end()) {
                sheet.part = resolveTarget(workbookPart, r->second.target);
                sheet.worksheet = r->second.type.endsWith(kRelWorksheet) && package.contains(sheet.part);
            }
            sheets.push_back(std::move(sheet));
        }
        if (sheets.empty())
            throw EWorkbookError(kNotPackage.arg(fileName));
    }

    void readStrings(const QString& part)
    {
        if (!package.contains(part))
            return;
        const QDomDocument doc = parse(part);
        // An si without text still adds an empty string; skipping it would shift the numbers of
        // the strings after it.
        for (const QDomElement& si : children(doc.documentElement(), QStringLiteral("si")))
            strings.push_back(runText(si));
    }

    TemplateSheet& sheetDom(int index)
    {
        Sheet& s = sheets[static_cast<size_t>(index)];
        // Tested on use and not in open(), so a workbook holding a chart sheet can be opened and
        // its other sheets edited.
        if (!s.worksheet)
            throw EWorkbookError(kNotWorksheet.arg(fileName, s.name));
        if (!s.dom)
            s.dom = std::make_unique<TemplateSheet>(parse(s.part));
        // The DOM is held by pointer, so this reference outlives changes to the sheets vector
        // until the sheet itself is deleted. insertRowsFrom() holds two of them at once.
        return *s.dom;
    }
    TemplateSheet& sheet() { return sheetDom(current); }

    void checkCell(int row, int col) const
    {
        // Callers with just a row pass column 1, and callers with just a column pass row 1, so one
        // check serves both.
        if (row < 1 || row > kMaxRow || col < 1 || col > kMaxColumn)
            throw EWorkbookError(kBadCell.arg(row).arg(col));
    }
    void checkRows(int first, int last) const
    {
        if (first < 1 || last < first || last > kMaxRow)
            throw EWorkbookError(kBadRows.arg(first).arg(last));
    }

    // A cell ready for a new value: its old value, formula and type gone, its style kept.
    QDomElement clearedCell(int row, int col)
    {
        // Comes before makeCell(), so a place outside the sheet raises without leaving a new cell
        // behind.
        checkCell(row, col);
        TemplateSheet& s = sheet();
        QDomElement c = s.makeCell(row, col);
        // children() hands back a finished list, so removing elements inside the loop does not
        // upset the iteration.
        for (const QString& part : {QStringLiteral("f"), QStringLiteral("v"), QStringLiteral("is")})
            for (const QDomElement& e : children(c, part))
                c.removeChild(e);
        // A cell without a type is a number. If an old "s" stayed, a newly written 7 would be read
        // as shared string number 7. writeText() sets its own type afterwards.
        c.removeAttribute(QStringLiteral("t"));
        s.touch();
        recalculate = true;  // formulas that read the cell show its new value once recalculated
        return c;
    }

    QDomElement addChild(QDomElement& c, const QString& local, const QString& text)
    {
        // The text node is made by the current sheet's document, so the cell must come from that
        // sheet, as those from clearedCell() do.
        QDomDocument& doc = sheet().doc();
        QDomElement e = ensureChild(doc, c, local, kCellOrder);
        e.appendChild(doc.createTextNode(text));
        return e;
    }

    // Everything on every sheet that names rows of the current sheet follows the edit.
    void followRowEdit(const RowEdit& edit)
    {
        const QString name = sheets[static_cast<size_t>(current)].name;
        for (size_t i = 0; i < sheets.size(); ++i) {
            // The current sheet is left out because its own copyRows(), insertRows() or
            // deleteRows() was given the edit just before; applying it again would shift its
            // references twice.
            if (static_cast<int>(i) == current || !sheets[i].worksheet)
                continue;
            // A sheet not parsed yet is loaded only when its bytes contain the name, which spares
            // parsing the others. A parsed sheet is asked regardless, since its DOM may hold
            // formulas that the package bytes do not.
            if (!sheets[i].dom && !package.part(sheets[i].part).contains(name.toUtf8()))
                continue;
            sheetDom(static_cast<int>(i)).followOtherSheet(edit, name);
        }
        for (QDomElement& n : children(firstChild(workbook.documentElement(), QStringLiteral("definedNames")),
                                       QStringLiteral("definedName"))) {
            const QString text = n.text();
            const QString edited = editFormulaRows(text, edit, name, false);
            if (edited == text)
                continue;
            // The text may be split over several nodes, so the children are cleared before one new
            // node goes in. The element itself stays, and with it attributes such as localSheetId.
            while (!n.firstChild().isNull())
                n.removeChild(n.firstChild());
            n.appendChild(workbook.createTextNode(edited));
            workbookDirty = true;
        }
        moveSheetParts(edit);
        recalculate = true;
    }

    // Pictures and shapes anchored below the edit move with their rows, and tables with
    // their ranges (a table ending in a copied line row takes the copies); a part no edit
    // reaches stays byte for byte as it was.
    void moveSheetParts(const RowEdit& edit)
    {
        // Drawings and tables are reached through the sheet's own relationships part; a sheet
        // without one has neither.
        const QString part = sheets[static_cast<size_t>(current)].part;
        const QString rels = relsPartOf(part);
        if (!package.contains(rels))
            return;
        for (const Relationship& r : relationships(parse(rels))) {
            const QString target = resolveTarget(part, r.target);
            const bool drawing = r.type.endsWith(kRelDrawing), table = r.type.endsWith(kRelTable);
            if ((!drawing && !table) || !package.contains(target))
                continue;
            // A part moved by an earlier edit continues from its kept document. Parsing the
            // package bytes again would lose the earlier move, for instance when copyRows() is
            // called twice.
            const bool known = sheetParts.count(target) > 0;
            QDomDocument doc = known ? sheetParts[target] : parse(target);
            const bool moved = drawing ? moveAnchors(doc, edit) : moveTable(doc, edit);
            if (moved || known)
                sheetParts[target] = doc;
        }
    }

    static bool moveAnchors(QDomDocument& doc, const RowEdit& edit)
    {
        bool moved = false;
        // Both ends are mapped separately, so an anchor that spans the edited rows can grow or
        // shrink with them. Anchors without from and to have no row and are passed over.
        for (QDomElement anchor = doc.documentElement().firstChildElement(); !anchor.isNull();
             anchor = anchor.nextSiblingElement())
            for (const QString& end : {QStringLiteral("from"), QStringLiteral("to")}) {
                QDomElement rowEl = firstChild(firstChild(anchor, end), QStringLiteral("row"));
                if (rowEl.isNull())
                    continue;
                // A stored 9 is row 10; with three rows inserted below row 5 it maps to 13 and is
                // stored as 12. With rows 6 to 8 deleted, an end in row 7 maps to 0, takes row 6
                // and is stored as 5.
                const int row = rowEl.text().toInt() + 1;  // anchors count rows from 0
                int to = mapRow(edit, row);
                if (to == 0)
                    to = edit.first;  // an anchor in deleted rows rests on the row that came up
                if (to == row)
                    continue;
                while (!rowEl.firstChild().isNull())
                    rowEl.removeChild(rowEl.firstChild());
                rowEl.appendChild(doc.createTextNode(QString::number(to - 1)));
                moved = true;
            }
        return moved;
    }

    static bool moveTable(QDomDocument& doc, const RowEdit& edit)
    {
        bool moved = false;
        QDomElement root = doc.documentElement();
        // The table's filter repeats the range in a ref of its own, which has to move together
        // with the table's. A table without a filter gives a null element here, skipped by the
        // test below.
        for (QDomElement e : {root, firstChild(root, QStringLiteral("autoFilter"))}) {
            const QString ref = e.attribute(QStringLiteral("ref"));
            const QString edited = editRangeList(ref, edit);
            // A table whose rows all went keeps its range: a reader refuses a table without one.
            if (e.isNull() || edited.isEmpty() || edited == ref)
                continue;
            e.setAttribute(QStringLiteral("ref"), edited);
            moved = true;
        }
        return moved;
    }

    void removeRelationship(const QString& id)
    {
        for (const QDomElement& r : children(workbookRels.documentElement(), QStringLiteral("Relationship")))
            if (r.attribute(QStringLiteral("Id")) == id)
                workbookRels.documentElement().removeChild(r);
    }

    void removeContentType(const QString& part)
    {
        // Content types name a part with a leading slash, as in /xl/worksheets/sheet2.xml, while
        // names in the package have none.
        for (const QDomElement& o : children(contentTypes.documentElement(), QStringLiteral("Override")))
            if (o.attribute(QStringLiteral("PartName")) == u'/' + part)
                contentTypes.documentElement().removeChild(o);
    }

    void dropCalculationChain(XlsxPackage& out, QDomDocument& rels, QDomDocument& types, QDomDocument& book) const
    {
        // The chain lists the cells that hold formulas and would disagree with the edited sheets.
        // Its part, relationship and content type go together, so nothing is left naming a part
        // that is gone. The documents are save()'s own copies, so the open workbook keeps its
        // state.
        for (const QDomElement& r : children(rels.documentElement(), QStringLiteral("Relationship"))) {
            if (!r.attribute(QStringLiteral("Type")).endsWith(kRelCalcChain))
                continue;
            const QString part = resolveTarget(workbookPart, r.attribute(QStringLiteral("Target")));
            out.removePart(part);
            rels.documentElement().removeChild(r);
            for (const QDomElement& o : children(types.documentElement(), QStringLiteral("Override")))
                if (o.attribute(QStringLiteral("PartName")) == u'/' + part)
                    types.documentElement().removeChild(o);
        }
        // Formula cells can still carry values computed before the edit; this flag makes the
        // reader compute them afresh when it opens the file.
        QDomElement calc = ensureChild(book, book.documentElement(), QStringLiteral("calcPr"), kWorkbookOrder);
        calc.setAttribute(QStringLiteral("fullCalcOnLoad"), 1);
    }
};

TemplateWorkbook::TemplateWorkbook(const QString& fileName) : d(std::make_unique<Impl>())
{
    d->fileName = fileName;
    d->open();
    // open() has made sure there is at least one sheet. The first is parsed at once if it is a
    // worksheet; a chart sheet in front does not stop the file from opening, and raises when its
    // cells are asked for.
    if (d->sheets[0].worksheet)
        d->sheetDom(0);
}

// Defaulted here because destroying the unique_ptr needs Impl as a complete type.
TemplateWorkbook::~TemplateWorkbook() = default;

QString TemplateWorkbook::fileName() const { return d->fileName; }
bool TemplateWorkbook::date1904() const { return d->isDate1904; }
int TemplateWorkbook::sheetCount() const { return static_cast<int>(d->sheets.size()); }

QString TemplateWorkbook::sheetName(int sheet) const
{
    if (sheet < 1 || sheet > sheetCount())
        throw EWorkbookError(kNoSheet.arg(d->fileName).arg(sheet));
    return d->sheets[static_cast<size_t>(sheet - 1)].name;
}

void TemplateWorkbook::selectSheet(int sheet)
{
    if (sheet < 1 || sheet > sheetCount())
        throw EWorkbookError(kNoSheet.arg(d->fileName).arg(sheet));
    d->current = sheet - 1;
}

int TemplateWorkbook::currentSheet() const { return d->current + 1; }

void TemplateWorkbook::deleteSheet(int sheet)
{
    if (sheet < 1 || sheet > sheetCount())
        throw EWorkbookError(kNoSheet.arg(d->fileName).arg(sheet));
    if (sheetCount() == 1)
        throw EWorkbookError(kLastSheet.arg(d->fileName));
    const int gone = sheet - 1;
    QDomElement root = d->workbook.documentElement();
    QDomElement sheetsEl = firstChild(root, QStringLiteral("sheets"));
    // The element is picked by position, which works because sheets was filled from the same list
    // in the same order.
    const QDomElement entry = children(sheetsEl, QStringLiteral("sheet"))[static_cast<size_t>(gone)];
    d->removeRelationship(relationshipId(entry));
    sheetsEl.removeChild(entry);
    const QString part = d->sheets[static_cast<size_t>(gone)].part;
    // The part name is empty when the sheet's relationship was missing from the workbook; there is
    // then no part to remove.
    if (!part.isEmpty()) {
        d->package.removePart(part);
        d->package.removePart(relsPartOf(part));
        d->removeContentType(part);
    }
    // Names of the sheet go; names of later sheets keep pointing at their own sheet.
    QDomElement names = firstChild(root, QStringLiteral("definedNames"));
    for (QDomElement& n : children(names, QStringLiteral("definedName"))) {
        if (!n.hasAttribute(QStringLiteral("localSheetId")))
            continue;
        // localSheetId counts sheets from 0. With sheet 1 gone, a name local to 1 is removed, one
        // local to 2 becomes local to 1, and one local to 0 stays. A name without the attribute
        // belongs to the whole workbook and is kept.
        const int local = n.attribute(QStringLiteral("localSheetId")).toInt();
        if (local == gone)
            names.removeChild(n);
        else if (local > gone)
            n.setAttribute(QStringLiteral("localSheetId"), local - 1);
    }
    if (!names.isNull() && children(names, QStringLiteral("definedName")).empty())
        root.removeChild(names);
    for (QDomElement& view : children(firstChild(root, QStringLiteral("bookViews")), QStringLiteral("workbookView")))
        for (const QString& attribute : {QStringLiteral("activeTab"), QStringLiteral("firstSheet")})
            if (view.hasAttribute(attribute)) {
                // With tab 1 gone, 2 becomes 1, 1 becomes 0 and 0 stays, so the view does not
                // point past the last tab.
                const int tab = view.attribute(attribute).toInt();
                view.setAttribute(attribute, tab > gone ? tab - 1 : (tab == gone ? 0 : tab));
            }
    // Must come before the next line, where sheetCount() has to be the new count. With three
    // sheets and the last one selected, deleting the first turns current from 2 into 1; deleting
    // the selected last one leaves 2, which is capped to 1.
    d->sheets.erase(d->sheets.begin() + gone);
    d->current = std::min(d->current > gone ? d->current - 1 : d->current, sheetCount() - 1);
    d->workbookDirty = true;
    d->recalculate = true;
}

int TemplateWorkbook::rowCount() const { return d->sheet().lastRow(); }
int TemplateWorkbook::columnCount() const { return d->sheet().lastColumn(); }

TemplateCell TemplateWorkbook::cell(int row, int col) const
{
    d->checkCell(row, col);
    TemplateCell cell;
    const QDomElement c = d->sheet().cellElement(row, col);
    if (c.isNull())
        return cell;
    cell.style = c.attribute(QStringLiteral("s"), QStringLiteral("0")).toInt();
    cell.formula = firstChild(c, QStringLiteral("f")).text();
    const QString type = c.attribute(QStringLiteral("t"), QStringLiteral("n"));
    const QDomElement v = firstChild(c, QStringLiteral("v"));
    // An inline string keeps its text in "is" and has no "v", so it must be handled before the
    // test for a missing value.
    if (type == u"inlineStr") {
        cell.kind = TemplateCell::Text;
        cell.text = runText(firstChild(c, QStringLiteral("is")));
    } else if (v.isNull()) {
        // A cell with just a style, or a formula with no stored result, ends here: its style and
        // formula are filled in, its kind is not set.
        return cell;
    } else if (type == u"s") {
        const int index = v.text().toInt();
        cell.kind = TemplateCell::Text;
        // A number outside the list leaves an empty text, and the cell still counts as Text.
        if (index >= 0 && index < static_cast<int>(d->strings.size()))
            cell.text = d->strings[static_cast<size_t>(index)];
    } else if (type == u"str" || type == u"d") {
        cell.kind = TemplateCell::Text;
        cell.text = v.text();
    } else if (type == u"b") {
        cell.kind = TemplateCell::Boolean;
        cell.number = v.text().trimmed() == u"1" ? 1 : 0;
    } else if (type == u"e") {
        cell.kind = TemplateCell::Error;
        cell.text = v.text();
    } else {
        cell.kind = TemplateCell::Number;
        cell.number = v.text().toDouble();
    }
    return cell;
}

QString TemplateWorkbook::cellText(int row, int col) const
{
    const TemplateCell c = cell(row, col);
    switch (c.kind) {
    case TemplateCell::Number:
        // Gives the fewest digits that read back as the same double, so 0.1 comes out as 0.1 and
        // not with a tail of rounding digits.
        return QString::number(c.number, 'g', QLocale::FloatingPointShortest);
    case TemplateCell::Boolean:
        return c.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TemplateCell::Empty:
        return {};
    default:
        return c.text;
    }
}

QString TemplateWorkbook::shownText(int row, int col) const
{
    const TemplateCell c = cell(row, col);
    // Dates are plain numbers with a date format, so they take the path below, where the
    // workbook's date system decides which day a serial means.
    if (c.kind != TemplateCell::Number)
        return cellText(row, col);
    return formatNumber(c.number, d->styles.style(c.style).numberFormat, d->isDate1904);
}

void TemplateWorkbook::writeText(int row, int col, const QString& text)
{
    // Clearing comes before the test for empty text, so writing an empty string empties the cell
    // and keeps its style.
    QDomElement c = d->clearedCell(row, col);
    if (text.isEmpty())
        return;
    // A new text is an inline string: the shared strings other cells use stay numbered as they are.
    c.setAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
    QDomDocument& doc = d->sheet().doc();
    QDomElement is = ensureChild(doc, c, QStringLiteral("is"), kCellOrder);
    QDomElement t = createElement(doc, is, QStringLiteral("t"));
    // Without this mark a reader may drop spaces at the ends of the text or treat line breaks as
    // mere layout.
    if (text.trimmed() != text || text.contains(u'\n'))
        t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    t.appendChild(doc.createTextNode(escapeControls(text)));
    is.appendChild(t);
}

void TemplateWorkbook::writeNumber(int row, int col, double value)
{
    // Infinity and NaN have no form in a cell value. The test precedes clearedCell(), so a refused
    // number leaves the old content in place.
    if (!std::isfinite(value))
        throw EWorkbookError(kBadNumber.arg(cellName(row, col)).arg(value));
    QDomElement c = d->clearedCell(row, col);
    d->addChild(c, QStringLiteral("v"), QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void TemplateWorkbook::writeDate(int row, int col, const QDate& date)
{
    // Just the serial is stored; the cell shows as a date only if its style has a date format. The
    // 1900 and 1904 systems lie 1462 days apart, so the workbook's own setting has to be passed.
    writeNumber(row, col, dateSerial(date, d->isDate1904));
}

void TemplateWorkbook::writeFormula(int row, int col, const QString& formula)
{
    QDomElement c = d->clearedCell(row, col);
    // The file stores formulas without the equals sign: =SUM(A1:A3) becomes SUM(A1:A3). No result
    // is stored, so cell() reports the formula without a value.
    d->addChild(c, QStringLiteral("f"), formula.startsWith(u'=') ? formula.mid(1) : formula);
    d->recalculate = true;
}

int TemplateWorkbook::cellStyle(int row, int col) const { return cell(row, col).style; }

CellStyle TemplateWorkbook::style(int index) const { return d->styles.style(index); }

int TemplateWorkbook::addStyle(int base, const CellStyle& changed) { return d->styles.add(base, changed); }

void TemplateWorkbook::setCellStyle(int row, int col, int style)
{
    d->checkCell(row, col);
    // Style 0 is accepted even when the workbook has no styles, because a cell without an "s"
    // attribute has it anyway.
    if (style < 0 || style >= std::max(1, d->styles.count()))
        throw EWorkbookError(QStringLiteral("Darbaknygėje %1 nėra %2 stiliaus.").arg(d->fileName).arg(style));
    TemplateSheet& s = d->sheet();
    QDomElement c = s.makeCell(row, col);
    if (style == 0)
        c.removeAttribute(QStringLiteral("s"));
    else
        c.setAttribute(QStringLiteral("s"), style);
    s.touch();
}

CellFont TemplateWorkbook::cellFont(int row, int col) const { return d->styles.font(cellStyle(row, col)); }

CellArea TemplateWorkbook::mergedArea(int row, int col) const
{
    d->checkCell(row, col);
    return d->sheet().mergedArea(row, col);
}

double TemplateWorkbook::rowHeight(int row) const
{
    d->checkCell(row, 1);
    return d->sheet().rowHeight(row);
}

void TemplateWorkbook::setRowHeight(int row, double points)
{
    d->checkCell(row, 1);
    TemplateSheet& s = d->sheet();
    QDomElement r = s.makeRow(row);
    r.setAttribute(QStringLiteral("ht"), QString::number(points, 'g', QLocale::FloatingPointShortest));
    // Marks the height as set by hand, so that a reader does not fit the row to its content;
    // autoFitRow() takes the mark off again.
    r.setAttribute(QStringLiteral("customHeight"), 1);
    s.touch();
}

void TemplateWorkbook::autoFitRow(int row)
{
    d->checkCell(row, 1);
    TemplateSheet& s = d->sheet();
    QDomElement r = s.rowElement(row);
    if (r.isNull())
        return;
    int lines = 1;
    for (QDomElement c = r.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        // cellRow is there because cellPlace() fills both numbers; the loop already knows its row
        // and uses just the column.
        int cellRow = 0, col = 0;
        if (localName(c) != u"c" || !cellPlace(c, cellRow, col) || !holdsValue(c))
            continue;
        // Text without wrapping stays on one line whatever its length, so it cannot raise the
        // count. What is measured is the text as formatted, over the full width of a merged range.
        if (d->styles.style(c.attribute(QStringLiteral("s"), QStringLiteral("0")).toInt()).wrapText)
            lines = std::max(lines, wrappedLineCount(shownText(row, col), s.textWidth(row, col)));
    }
    // Readers keep a stored height as it is, so the fitted height is stored, not left to them.
    const double lineHeight = s.defaultRowHeight();
    r.removeAttribute(QStringLiteral("customHeight"));
    // Three lines at a default height of 15 points store 45. With a single line the stored height
    // is removed and the sheet's default applies again.
    if (lines > 1)
        r.setAttribute(QStringLiteral("ht"), QString::number(lines * lineHeight, 'g', QLocale::FloatingPointShortest));
    else
        r.removeAttribute(QStringLiteral("ht"));
    s.touch();
}

void TemplateWorkbook::copyRows(int first, int last, int copies)
{
    d->checkRows(first, last);
    if (copies < 1)
        return;
    // Counted in 64 bits because rows times copies can exceed an int; after the limit check below
    // the cast back to int fits. Rows 5 to 6 copied three times add 6 rows, which become 7 to 12,
    // and the old row 7 moves to 13.
    const qint64 added = qint64(last - first + 1) * copies;
    if (d->sheet().lastRow() + added > kMaxRow)
        throw EWorkbookError(kBadRows.arg(first).arg(last + added));
    const QString name = d->sheets[static_cast<size_t>(d->current)].name;
    d->sheet().copyRows(first, last, copies, name);
    d->followRowEdit({RowEdit::Insert, first, last, static_cast<int>(added), true});
}

void TemplateWorkbook::insertRowsFrom(int fromSheet, const std::vector<int>& rows, int at)
{
    if (fromSheet < 1 || fromSheet > sheetCount())
        throw EWorkbookError(kNoSheet.arg(d->fileName).arg(fromSheet));
    d->checkCell(at, 1);
    if (rows.empty())
        return;
    TemplateSheet& source = d->sheetDom(fromSheet - 1);
    const std::multimap<int, QString> merges = source.singleRowMerges();
    std::vector<TemplateSheet::ForeignRow> copies;
    copies.reserve(rows.size());
    for (const int r : rows) {
        d->checkCell(r, 1);
        // A row without an element still takes its place and is inserted as a blank one. The same
        // row may be listed more than once and in whatever order; the copies follow the order of
        // the list.
        TemplateSheet::ForeignRow row{source.rowElement(r), r, {}};
        for (auto [m, end] = merges.equal_range(r); m != end; ++m)
            row.merges << m->second;
        copies.push_back(std::move(row));
    }
    TemplateSheet& target = d->sheet();
    const qint64 added = static_cast<qint64>(rows.size());
    // Inserting below the used rows counts from the row before "at": with the last value in row
    // 10, "at" 20 and three rows, the end is 19 + 3 = 22.
    if (std::max(target.lastRow(), at - 1) + added > kMaxRow)
        throw EWorkbookError(kBadRows.arg(at).arg(at + added - 1));
    const QString name = d->sheets[static_cast<size_t>(d->current)].name;
    // A sheet taking copies of its own rows: they are cloned before the edit moves them.
    if (&source == &target)
        for (TemplateSheet::ForeignRow& row : copies)
            if (!row.row.isNull())
                row.row = row.row.cloneNode(true).toElement();
    target.insertRows(copies, at, name);
    // The edit is put as an insertion below row at - 1. For "at" 5 and two rows that is below row
    // 4, so the old row 5 becomes 7; for "at" 1 it is below row 0.
    d->followRowEdit({RowEdit::Insert, at - 1, at - 1, static_cast<int>(added), false});
}

void TemplateWorkbook::deleteRows(int first, int last)
{
    d->checkRows(first, last);
    const QString name = d->sheets[static_cast<size_t>(d->current)].name;
    d->sheet().deleteRows(first, last, name);
    d->followRowEdit({RowEdit::Delete, first, last, 0, false});
}

bool TemplateWorkbook::rowBreak(int row) const { return d->sheet().rowBreak(row); }

void TemplateWorkbook::setRowBreak(int row, bool on)
{
    d->checkCell(row, 1);
    d->sheet().setRowBreak(row, on);
}

void TemplateWorkbook::addRowBreaks(const std::vector<int>& rows)
{
    // The whole list is checked first, so one bad row raises before a single break has been added.
    for (const int row : rows)
        d->checkCell(row, 1);
    d->sheet().addRowBreaks(rows);
}

double TemplateWorkbook::columnWidth(int col) const
{
    d->checkCell(1, col);
    return d->sheet().columnWidth(col);
}

void TemplateWorkbook::setColumnWidth(int col, double characters)
{
    d->checkCell(1, col);
    d->sheet().setColumnWidth(col, characters);
}

PageMargins TemplateWorkbook::margins() const { return d->sheet().margins(); }
void TemplateWorkbook::setMargins(const PageMargins& margins) { d->sheet().setMargins(margins); }

void TemplateWorkbook::save(const QString& fileName) const
{
    // The edited parts go into a copy of the package, so the workbook can be edited further and
    // saved again, under another name too.
    XlsxPackage out = d->package;
    for (Impl::Sheet& s : d->sheets)
        if (s.dom && s.dom->dirty())
            out.setPart(s.part, s.dom->bytes());
    if (d->styles.dirty())
        out.setPart(d->stylesPart, partBytes(d->styles.doc()));
    for (const auto& [part, doc] : d->sheetParts)
        out.setPart(part, partBytes(doc));
    // Copying a QDomDocument shares its tree, so deep clones are needed to keep the removal of the
    // calculation chain out of the open workbook.
    QDomDocument book = d->workbook.cloneNode(true).toDocument();
    QDomDocument rels = d->workbookRels.cloneNode(true).toDocument();
    QDomDocument types = d->contentTypes.cloneNode(true).toDocument();
    if (d->recalculate)
        d->dropCalculationChain(out, rels, types, book);
    // The three parts are written together because deleting a sheet or dropping the chain touches
    // the relationships and content types as well as the workbook.
    if (d->recalculate || d->workbookDirty) {
        out.setPart(d->workbookPart, partBytes(book));
        out.setPart(d->workbookRelsPart, partBytes(rels));
        out.setPart(QStringLiteral("[Content_Types].xml"), partBytes(types));
    }
    out.write(fileName);
}

void TemplateWorkbook::writeWrappedText(int row, int col, const QString& text)
{
    // The wrapped style starts from the one the cell has, so its font, fill and number format
    // remain. The height is fitted last, as autoFitRow() measures the stored text and counts just
    // the cells whose style wraps.
    const int base = cellStyle(row, col);
    CellStyle wrapped = style(base);
    wrapped.wrapText = true;
    setCellStyle(row, col, addStyle(base, wrapped));
    writeText(row, col, text);
    autoFitRow(row);
}

}  // namespace vx
