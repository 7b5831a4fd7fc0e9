/*
 * Reads cell styles out of the stylesheet DOM and appends new ones to it. A style index is a
 * position among the xf elements of cellXfs; style(), font() and add() resolve it against the
 * present list, so an entry must not be moved or removed while cells refer to it. Number formats
 * pass through a map from id to code, filled on construction: formatCode() reads it one way, and
 * formatId() searches it the other way and registers a new numFmt when nothing fits. add() joins
 * the two sides by cloning a base xf and remembering the result under its inputs.
 */
#include "platform/workbook/TemplateStyles.h"

#include "platform/workbook/NumberText.h"
#include "platform/workbook/Workbook.h"
#include "platform/workbook/XmlParts.h"

namespace vx::xlsx {

namespace {

// The format fixes the sequence of a stylesheet's children, so a numFmts element that has to be
// created must go before fonts, not at the end.
const QStringList kStyleSheetOrder = {QStringLiteral("numFmts"), QStringLiteral("fonts"),
                                      QStringLiteral("fills"), QStringLiteral("borders"),
                                      QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs"),
                                      QStringLiteral("cellStyles"), QStringLiteral("dxfs"),
                                      QStringLiteral("tableStyles"), QStringLiteral("colors"),
                                      QStringLiteral("extLst")};
const QStringList kXfOrder = {QStringLiteral("alignment"), QStringLiteral("protection"), QStringLiteral("extLst")};

// A missing attribute, or a null element, yields an empty string and so reads as off; style()
// relies on this for an xf without an alignment.
bool flag(const QDomElement& e, const QString& name)
{
    const QString v = e.attribute(name);
    return v == u"1" || v == u"true";
}

// Off is stored as no attribute at all, which lets add() tell by hasAttributes() whether an
// alignment still says something.
void setFlag(QDomElement& e, const QString& name, bool on)
{
    if (on)
        e.setAttribute(name, QStringLiteral("1"));
    else
        e.removeAttribute(name);
}

}  // namespace

// QDomElement is a handle into the tree, so what add() appends through cellXfs_ shows up in doc().
// Without a numFmts element custom_ stays empty.
TemplateStyles::TemplateStyles(QDomDocument doc) : doc_(std::move(doc))
{
    const QDomElement root = doc_.documentElement();
    cellXfs_ = firstChild(root, QStringLiteral("cellXfs"));
    for (const QDomElement& f : children(firstChild(root, QStringLiteral("numFmts")), QStringLiteral("numFmt")))
        custom_[f.attribute(QStringLiteral("numFmtId")).toInt()] = f.attribute(QStringLiteral("formatCode"));
}

int TemplateStyles::count() const
{
    return static_cast<int>(children(cellXfs_, QStringLiteral("xf")).size());
}

// The workbook's own code wins over a built-in one with the same id, and an id known to neither
// reads as General.
QString TemplateStyles::formatCode(int id) const
{
    const auto it = custom_.find(id);
    if (it != custom_.end())
        return it->second;
    const QString builtin = builtinNumberFormat(id);
    return builtin.isEmpty() ? QStringLiteral("General") : builtin;
}

int TemplateStyles::formatId(const QString& code)
{
    for (const auto& [id, c] : custom_)
        if (c == code)
            return id;
    // Ids 14 and 22 show the reader's locale, not their stored code: never chosen for a code.
    for (int id = 0; id < 50; ++id)
        if (id != 14 && id != 22 && builtinNumberFormat(id) == code)
            return id;
    // The map is sorted, so rbegin() has the highest id in use. With no own formats the first new
    // id is 164; with a highest id of 170 it is 171.
    const int id = std::max(163, custom_.empty() ? 0 : custom_.rbegin()->first) + 1;
    QDomElement formats = ensureChild(doc_, doc_.documentElement(), QStringLiteral("numFmts"), kStyleSheetOrder);
    QDomElement f = createElement(doc_, formats, QStringLiteral("numFmt"));
    f.setAttribute(QStringLiteral("numFmtId"), id);
    f.setAttribute(QStringLiteral("formatCode"), code);
    formats.appendChild(f);
    formats.setAttribute(QStringLiteral("count"), static_cast<int>(children(formats, QStringLiteral("numFmt")).size()));
    custom_[id] = code;
    return id;
}

CellStyle TemplateStyles::style(int index) const
{
    const std::vector<QDomElement> xfs = children(cellXfs_, QStringLiteral("xf"));
    CellStyle s;
    // An index outside the list gives the default style instead of an error.
    if (index < 0 || index >= static_cast<int>(xfs.size()))
        return s;
    const QDomElement& xf = xfs[static_cast<size_t>(index)];
    s.numberFormat = formatCode(xf.attribute(QStringLiteral("numFmtId"), QStringLiteral("0")).toInt());
    const QDomElement alignment = firstChild(xf, QStringLiteral("alignment"));
    s.wrapText = flag(alignment, QStringLiteral("wrapText"));
    s.shrinkToFit = flag(alignment, QStringLiteral("shrinkToFit"));
    s.horizontal = alignment.attribute(QStringLiteral("horizontal"));
    return s;
}

CellFont TemplateStyles::font(int index) const
{
    const std::vector<QDomElement> xfs = children(cellXfs_, QStringLiteral("xf"));
    const std::vector<QDomElement> fonts = children(firstChild(doc_.documentElement(), QStringLiteral("fonts")),
                                                    QStringLiteral("font"));
    // An index outside the list falls back to font 0; a font id outside the fonts gives the
    // default CellFont.
    int id = 0;
    if (index >= 0 && index < static_cast<int>(xfs.size()))
        id = xfs[static_cast<size_t>(index)].attribute(QStringLiteral("fontId"), QStringLiteral("0")).toInt();
    CellFont f;
    if (id < 0 || id >= static_cast<int>(fonts.size()))
        return f;
    const QDomElement& e = fonts[static_cast<size_t>(id)];
    if (const QDomElement name = firstChild(e, QStringLiteral("name")); name.hasAttribute(QStringLiteral("val")))
        f.name = name.attribute(QStringLiteral("val"));
    if (const QDomElement size = firstChild(e, QStringLiteral("sz")); size.hasAttribute(QStringLiteral("val")))
        f.size = size.attribute(QStringLiteral("val")).toDouble();
    // <b/> alone is on; val="0" or "false" switches it off.
    auto on = [&e](const QString& tag) {
        const QDomElement x = firstChild(e, tag);
        return !x.isNull() && (!x.hasAttribute(QStringLiteral("val")) || flag(x, QStringLiteral("val")));
    };
    f.bold = on(QStringLiteral("b"));
    f.italic = on(QStringLiteral("i"));
    return f;
}

int TemplateStyles::add(int base, const CellStyle& changed)
{
    if (cellXfs_.isNull())
        throw EWorkbookError(QStringLiteral("Darbaknygė neturi langelių stilių."));
    // The base belongs to the key because two bases given the same changes still differ in what is
    // cloned from them, such as font, fill and border.
    const auto key = std::make_tuple(base, changed.numberFormat, changed.wrapText, changed.shrinkToFit,
                                     changed.horizontal);
    if (const auto it = added_.find(key); it != added_.end())
        return it->second;
    const std::vector<QDomElement> xfs = children(cellXfs_, QStringLiteral("xf"));
    QDomElement xf = base >= 0 && base < static_cast<int>(xfs.size())
                         ? xfs[static_cast<size_t>(base)].cloneNode(true).toElement()
                         : createElement(doc_, cellXfs_, QStringLiteral("xf"));
    const int id = formatId(changed.numberFormat.isEmpty() ? QStringLiteral("General") : changed.numberFormat);
    xf.setAttribute(QStringLiteral("numFmtId"), id);
    setFlag(xf, QStringLiteral("applyNumberFormat"), id != 0);
    QDomElement alignment = ensureChild(doc_, xf, QStringLiteral("alignment"), kXfOrder);
    setFlag(alignment, QStringLiteral("wrapText"), changed.wrapText);
    setFlag(alignment, QStringLiteral("shrinkToFit"), changed.shrinkToFit);
    if (changed.horizontal.isEmpty())
        alignment.removeAttribute(QStringLiteral("horizontal"));
    else
        alignment.setAttribute(QStringLiteral("horizontal"), changed.horizontal);
    // An alignment without attributes is dropped. It then has no parent, so the comparison below
    // turns applyAlignment off.
    if (!alignment.hasAttributes())
        xf.removeChild(alignment);
    setFlag(xf, QStringLiteral("applyAlignment"), alignment.parentNode() == xf);
    cellXfs_.appendChild(xf);
    // xfs was listed before the append, so its size is the new entry's position: with 12 styles
    // there, the new index is 12 and the count becomes 13.
    const int index = static_cast<int>(xfs.size());
    cellXfs_.setAttribute(QStringLiteral("count"), index + 1);
    added_[key] = index;
    dirty_ = true;
    return index;
}

}  // namespace vx::xlsx
