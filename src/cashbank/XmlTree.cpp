#include "cashbank/XmlTree.h"
#include "data/WaitCursor.h"
#include "shell/ButtonImages.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPointer>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItem>

Q_DECLARE_METATYPE(QDomNode)

namespace vx {

namespace {

// One icon per node type, shared by every row: a style's icon made anew for each row of a
// large document costs its pixmaps each time.
QIcon iconOf(QDomNode::NodeType aType)
{
    switch (aType) {
    case QDomNode::ElementNode: return vx::standardIcon(QStyle::SP_DirIcon);
    case QDomNode::AttributeNode: return vx::standardIcon(QStyle::SP_FileDialogDetailedView);
    default: return vx::standardIcon(QStyle::SP_FileIcon);
    }
}

}  // namespace

void ShowXmlDocument(const QDomDocument& aDocument, QTreeWidget* aTree)
{
    if (!aTree)
        return;
    aTree->clear();
    const WaitCursor busy;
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
