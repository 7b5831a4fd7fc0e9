#pragma once
// An XML file's tree view read as its model gives it: the top rows, a row's caption, every
// element's caption in the file's order (opened or not), and the rows below a row with "+" after
// an open one, as the view shows them; and the rows a file's tree must have, made from the file
// with the toolkit's own DOM apart from the program's readers, to compare the view with.
#include <QAbstractItemModel>
#include <QDomDocument>
#include <QFile>
#include <QStringList>
#include <QTreeView>

namespace vxtest {

inline int topRows(const QTreeView* aView) { return aView->model() ? aView->model()->rowCount() : 0; }

inline QModelIndex topRow(const QTreeView* aView) { return aView->model()->index(0, 0); }

inline QString rowText(const QModelIndex& aRow) { return aRow.data(Qt::DisplayRole).toString(); }

// Each element's caption, depth first, whether its branch is open or not.
inline QStringList allRowTexts(const QTreeView* aView, const QModelIndex& aFrom = {})
{
    QStringList texts;
    const QAbstractItemModel* m = aView->model();
    if (!m)
        return texts;
    for (int r = 0; r < m->rowCount(aFrom); ++r) {
        const QModelIndex row = m->index(r, 0, aFrom);
        texts << rowText(row);
        texts += allRowTexts(aView, row);
    }
    return texts;
}

// Every row below aParent, opened or not, a dot for each level below the top.
inline QStringList modelRows(const QAbstractItemModel& aModel, const QModelIndex& aParent = {}, int aLevel = 0)
{
    QStringList rows;
    for (int r = 0; r < aModel.rowCount(aParent); ++r) {
        const QModelIndex row = aModel.index(r, 0, aParent);
        rows << QString(aLevel, QLatin1Char('.')) + row.data().toString();
        rows += modelRows(aModel, row, aLevel + 1);
    }
    return rows;
}

// aRow and everything below it, "+" after an open row, dots for the level.
inline QStringList openedRows(const QTreeView* aView, const QModelIndex& aRow, int aLevel = 0)
{
    QStringList rows{QString(aLevel, QLatin1Char('.')) + rowText(aRow) + (aView->isExpanded(aRow) ? QStringLiteral("+") : QString())};
    for (int r = 0; r < aView->model()->rowCount(aRow); ++r)
        rows += openedRows(aView, aView->model()->index(r, 0, aRow), aLevel + 1);
    return rows;
}

// The rows a person sees when the branches stay as they are: an open row's rows below it, a
// closed one's not; dots for the level, "+" after an open row with rows below it.
inline QStringList visibleRows(const QTreeView* aView, const QModelIndex& aFrom = {}, int aLevel = 0)
{
    QStringList rows;
    const QAbstractItemModel* m = aView->model();
    if (!m)
        return rows;
    for (int r = 0; r < m->rowCount(aFrom); ++r) {
        const QModelIndex row = m->index(r, 0, aFrom);
        const bool open = aView->isExpanded(row) && m->hasChildren(row);
        rows << QString(aLevel, QLatin1Char('.')) + rowText(row) + (open ? QStringLiteral("+") : QString());
        if (open)
            rows += visibleRows(aView, row, aLevel + 1);
    }
    return rows;
}

// Whether every row with rows below it is open.
inline bool openedWhole(const QTreeView* aView, const QModelIndex& aFrom = {})
{
    const QAbstractItemModel* m = aView->model();
    for (int r = 0; r < m->rowCount(aFrom); ++r) {
        const QModelIndex row = m->index(r, 0, aFrom);
        if (m->rowCount(row) > 0 && (!aView->isExpanded(row) || !openedWhole(aView, row)))
            return false;
    }
    return true;
}

namespace xmlrows {

inline void elementRows(const QDomElement& aElement, int aLevel, QStringList& aRows)
{
    QString caption = aElement.localName();
    QString text;
    bool elements = false;
    for (QDomNode n = aElement.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElement())
            elements = true;
        else if (n.isText() || n.isCDATASection())
            text += n.nodeValue();
    }
    if (aElement.attributeNS(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("nil")) ==
        u"true")
        caption += QStringLiteral(" = \"xsi:nil=\"true\"\"");
    else if (!elements && !text.trimmed().isEmpty())
        caption += QStringLiteral(" = \"") + text.trimmed() + QLatin1Char('"');
    aRows << QString(aLevel, QLatin1Char('.')) + caption;
    for (QDomElement c = aElement.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        elementRows(c, aLevel + 1, aRows);
}

}  // namespace xmlrows

// The rows of the file at aPath in modelRows' form: one per element, depth first; its name, with
// = "its text" when it holds text and no element, = "xsi:nil="true"" when it is so marked;
// comments and the texts themselves are no rows. Empty for a file that is no XML.
inline QStringList fileRows(const QString& aPath)
{
    QFile file(aPath);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file, true))
        return {};
    QStringList rows;
    xmlrows::elementRows(doc.documentElement(), 0, rows);
    return rows;
}

}  // namespace vxtest
