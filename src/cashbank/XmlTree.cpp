#include "cashbank/XmlTree.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <limits>

Q_DECLARE_METATYPE(QDomNode)

namespace vx {

namespace {

// Restores the cursor on every way out.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QIcon iconOf(QDomNode::NodeType aType)
{
    QStyle* style = QApplication::style();
    switch (aType) {
    case QDomNode::ElementNode: return style->standardIcon(QStyle::SP_DirIcon);
    case QDomNode::AttributeNode: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    default: return style->standardIcon(QStyle::SP_FileIcon);
    }
}

constexpr int kRowsMadeRole = 0x0102;  // the rows below the node exist

bool shownInCaptionedView(const QDomNode& aNode)
{
    return aNode.nodeType() != QDomNode::TextNode && aNode.nodeType() != QDomNode::CommentNode;
}

bool hasShownChildren(const QDomNode& aNode)
{
    for (QDomNode child = aNode.firstChild(); !child.isNull(); child = child.nextSibling())
        if (shownInCaptionedView(child))
            return true;
    return false;
}

QTreeWidgetItem* makeRow(const QDomNode& aNode, QTreeWidget* aTree, QTreeWidgetItem* aParent)
{
    auto* item = aParent ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(aTree);
    item->setText(0, XmlNodeCaption(aNode));
    item->setData(0, kXmlImageIndexRole, int(aNode.nodeType()));
    item->setData(0, kXmlNodeRole, QVariant::fromValue(aNode));
    item->setIcon(0, iconOf(aNode.nodeType()));
    const bool more = hasShownChildren(aNode);
    item->setData(0, kRowsMadeRole, !more);
    item->setChildIndicatorPolicy(more ? QTreeWidgetItem::ShowIndicator
                                       : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return item;
}

void makeChildRows(QTreeWidgetItem* aItem)
{
    if (aItem->data(0, kRowsMadeRole).toBool())
        return;
    aItem->setData(0, kRowsMadeRole, true);
    const QDomNode node = aItem->data(0, kXmlNodeRole).value<QDomNode>();
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        if (shownInCaptionedView(child))
            makeRow(child, aItem->treeWidget(), aItem);
}

// Opens aItem and its descendants down to aDepth levels below aLevel.
void expandTo(QTreeWidgetItem* aItem, int aLevel, int aDepth)
{
    if (aLevel > aDepth)
        return;
    makeChildRows(aItem);
    if (aItem->childCount() > 0)
        aItem->setExpanded(true);
    for (int i = 0; i < aItem->childCount(); ++i)
        expandTo(aItem->child(i), aLevel + 1, aDepth);
}

}  // namespace

QString XmlNodeCaption(const QDomNode& aNode)
{
    const QString name = aNode.nodeName();
    if (!aNode.isElement())
        return name;
    const QDomElement e = aNode.toElement();
    if (e.attribute(QStringLiteral("xsi:nil")) == QLatin1String("true"))
        return name + QStringLiteral(" = \"xsi:nil=\"true\"\"");
    bool textOnly = !e.firstChild().isNull();
    for (QDomNode child = e.firstChild(); textOnly && !child.isNull(); child = child.nextSibling())
        textOnly = child.isText();  // CDATA sections are text nodes too
    return textOnly ? name + QStringLiteral(" = \"") + e.text() + QLatin1Char('"') : name;
}

void ShowXmlDocument(const QDomDocument& aDocument, QTreeWidget* aTree, XmlTreeExpand aExpand)
{
    if (!aTree)
        return;
    aTree->clear();
    BusyCursor busy;
    if (!aTree->property("vxRowsOnExpand").toBool()) {
        aTree->setProperty("vxRowsOnExpand", true);
        QObject::connect(aTree, &QTreeWidget::itemExpanded, aTree, [](QTreeWidgetItem* item) { makeChildRows(item); });
    }
    const QDomElement root = aDocument.documentElement();
    if (root.isNull())
        return;
    QTreeWidgetItem* top = makeRow(root, aTree, nullptr);
    switch (aExpand) {
    case XmlTreeExpand::None: break;
    case XmlTreeExpand::Level1: expandTo(top, 0, 1); break;
    case XmlTreeExpand::Level2: expandTo(top, 0, 2); break;
    case XmlTreeExpand::All: expandTo(top, 0, std::numeric_limits<int>::max() - 1); break;
    }
    aTree->scrollToItem(top);
}

void ShowXmlDocument(const QDomDocument& aDocument, QTreeWidget* aTree)
{
    if (!aTree)
        return;
    aTree->clear();
    BusyCursor busy;
    const QDomElement root = aDocument.documentElement();
    if (!root.isNull())
        AddXmlNode(root, aTree, nullptr);
}

QTreeWidgetItem* AddXmlNode(const QDomNode& aNode, QTreeWidget* aTree, QTreeWidgetItem* aParent)
{
    QPointer<QTreeWidget> tree(aTree);
    // Painting goes on while a large document is shown; input that could close the window
    // under the fill waits until it is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!tree)
        return nullptr;
    auto* item = aParent ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(tree.data());
    item->setText(0, aNode.nodeName());
    item->setData(0, kXmlImageIndexRole, int(aNode.nodeType()));
    item->setData(0, kXmlNodeRole, QVariant::fromValue(aNode));
    item->setIcon(0, iconOf(aNode.nodeType()));
    for (QDomNode child = aNode.firstChild(); !child.isNull(); child = child.nextSibling())
        if (child.nodeType() != QDomNode::TextNode && !AddXmlNode(child, tree.data(), item))
            return nullptr;
    return item;
}

QDomNode TreeNodeXml(const QDomDocument& aDocument, const QTreeWidgetItem* aNode)
{
    if (aDocument.documentElement().isNull() || !aNode)
        return {};
    const QVariant data = aNode->data(0, kXmlNodeRole);
    return data.canConvert<QDomNode>() ? data.value<QDomNode>() : QDomNode();
}

}  // namespace vx
