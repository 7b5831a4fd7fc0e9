/*
 * Parses package parts into Qt DOM trees, finds and inserts elements by name without regard to
 * their prefix, and turns relationship targets into part names. Parsing is done without namespace
 * processing, so prefixes stay in the tag and attribute names, and the other helpers rely on that.
 */
#include "platform/workbook/XmlParts.h"

#include "platform/workbook/Workbook.h"

#include <QDir>

namespace vx::xlsx {

QDomDocument parsePart(const QByteArray& bytes, const QString& fileName, const QString& partName)
{
    QDomDocument doc;
    QString message;
    int line = 0;
    if (!doc.setContent(bytes, false, &message, &line))
        throw EWorkbookError(QStringLiteral("Failas %1 sugadintas: dalis „%2“ nėra teisingas XML (%3 eilutė).")
                                 .arg(fileName, partName)
                                 .arg(line));
    return doc;
}

QByteArray partBytes(const QDomDocument& doc)
{
    // An indent of -1 adds no whitespace or line breaks, so the text between elements stays as it
    // was parsed.
    QByteArray bytes = doc.toByteArray(-1);
    if (!bytes.startsWith("<?xml"))
        bytes.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    return bytes;
}

QString localName(const QDomElement& e)
{
    // "x:row" has its colon at 1 and gives "row"; a name without a colon is returned whole.
    const QString name = e.tagName();
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

// Looks at direct children and returns a null element when none matches, which callers test with
// isNull().
QDomElement firstChild(const QDomElement& parent, const QString& local)
{
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (localName(c) == local)
            return c;
    return {};
}

std::vector<QDomElement> children(const QDomElement& parent, const QString& local)
{
    // The elements are handles to the nodes of the document, so changing one changes the tree.
    std::vector<QDomElement> found;
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (localName(c) == local)
            found.push_back(c);
    return found;
}

QDomElement createElement(QDomDocument& doc, const QDomElement& parent, const QString& local)
{
    const QString name = parent.tagName();
    const qsizetype colon = name.indexOf(u':');
    return doc.createElement(colon < 0 ? local : name.left(colon + 1) + local);
}

// With the order a, b, c and the children a and c, a missing b has rank 1; c has rank 2, so b goes
// before c. Children not named in the order rank -1 and are passed over. Without a later sibling
// the new element goes last.
QDomElement ensureChild(QDomDocument& doc, QDomElement parent, const QString& local, const QStringList& order)
{
    QDomElement found = firstChild(parent, local);
    if (!found.isNull())
        return found;
    QDomElement made = createElement(doc, parent, local);
    const qsizetype rank = order.indexOf(local);
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const qsizetype other = order.indexOf(localName(c));
        if (other > rank) {
            parent.insertBefore(made, c);
            return made;
        }
    }
    parent.appendChild(made);
    return made;
}

QString relationshipId(const QDomElement& e)
{
    const QDomNamedNodeMap attributes = e.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr a = attributes.item(i).toAttr();
        if (a.name().endsWith(QStringLiteral(":id")))
            return a.value();
    }
    return {};
}

// A leading slash means the package root. Otherwise the target is relative to the folder of
// fromPart: "../media/a.png" seen from "xl/drawings/d.xml" gives "xl/media/a.png".
QString resolveTarget(const QString& fromPart, const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    const qsizetype slash = fromPart.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : fromPart.left(slash + 1);
    return QDir::cleanPath(folder + target);
}

QString relsPartOf(const QString& part)
{
    // Without a slash the folder part is empty, so an empty name gives "_rels/.rels", the
    // relationships of the package itself.
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

}  // namespace vx::xlsx
