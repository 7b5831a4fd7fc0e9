#pragma once
// Small helpers over Qt's DOM for the OOXML parts of a template: parsing a part (a
// part that does not parse is a damaged file, named in the message), element names
// without their prefix, children by name, and putting a new child where the part's
// schema orders it.
#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <vector>

namespace vx::xlsx {

QDomDocument parsePart(const QByteArray& bytes, const QString& fileName, const QString& partName);
QByteArray partBytes(const QDomDocument& doc);

QString localName(const QDomElement& e);
QDomElement firstChild(const QDomElement& parent, const QString& local);
std::vector<QDomElement> children(const QDomElement& parent, const QString& local);
// A new element named like its parent's prefix ("x:row" in a part that writes "x:").
QDomElement createElement(QDomDocument& doc, const QDomElement& parent, const QString& local);
// The child `local`, made and placed by `order` (the schema's sequence) when missing.
QDomElement ensureChild(QDomDocument& doc, QDomElement parent, const QString& local, const QStringList& order);
// The value of the attribute whose name ends in ":id" (a relationship id, "r:id").
QString relationshipId(const QDomElement& e);

// A part name inside the package from a relationship target seen from `fromPart`.
QString resolveTarget(const QString& fromPart, const QString& target);
// The relationships part of a part ("xl/workbook.xml" -> "xl/_rels/workbook.xml.rels").
QString relsPartOf(const QString& part);

}  // namespace vx::xlsx
