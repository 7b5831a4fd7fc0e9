#include "cashbank/XmlTree.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <limits>

#include "cashbank/StatementXml.h"

Q_DECLARE_METATYPE(QDomNode)
using StatementTreeRoot = std::shared_ptr<const vx::statement::Element>;
Q_DECLARE_METATYPE(StatementTreeRoot)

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

// ---- the statement's view

using statement::Element;

constexpr int kRowsMadeRole = 0x0102;  // the rows below the node exist
constexpr int kElementRole = 0x0103;   // the Element the row shows, as quintptr
constexpr char kTreeProperty[] = "vxStatementTree";
constexpr char kWiredProperty[] = "vxStatementRowsOnExpand";
const QString kXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

const Element* elementOf(const QTreeWidgetItem* aItem)
{
    return reinterpret_cast<const Element*>(aItem->data(0, kElementRole).value<quintptr>());
}

QTreeWidgetItem* makeRow(const Element& aElement, QTreeWidget* aTree, QTreeWidgetItem* aParent)
{
    auto* item = aParent ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(aTree);
    item->setText(0, StatementNodeCaption(aElement));
    item->setData(0, kXmlImageIndexRole, int(QDomNode::ElementNode));
    item->setData(0, kElementRole, QVariant::fromValue(quintptr(&aElement)));
    item->setIcon(0, iconOf(QDomNode::ElementNode));
    const bool more = !aElement.Children.empty();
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
    for (const auto& child : elementOf(aItem)->Children)
        makeRow(*child, aItem->treeWidget(), aItem);
}

// Opens aItem and its descendants down to aDepth levels below aLevel; the reader's depth
// limit bounds the recursion.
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

QString StatementNodeCaption(const Element& aElement)
{
    for (const statement::Attribute& a : aElement.Attributes)
        if (a.Name == u"nil" && a.NamespaceUri == kXsiNamespace && a.Value == u"true")
            return aElement.Name + QStringLiteral(" = \"xsi:nil=\"true\"\"");
    if (aElement.Children.empty() && !aElement.Text.isEmpty())
        return aElement.Name + QStringLiteral(" = \"") + aElement.Text + QLatin1Char('"');
    return aElement.Name;
}

void ShowStatementTree(std::shared_ptr<const Element> aRoot, QTreeWidget* aTree, XmlTreeExpand aExpand)
{
    if (!aTree)
        return;
    BusyCursor busy;
    // The rows go before the tree they point into.
    aTree->clear();
    aTree->setProperty(kTreeProperty, QVariant::fromValue(StatementTreeRoot(aRoot)));
    if (!aTree->property(kWiredProperty).toBool()) {
        aTree->setProperty(kWiredProperty, true);
        QObject::connect(aTree, &QTreeWidget::itemExpanded, aTree, [](QTreeWidgetItem* item) { makeChildRows(item); });
    }
    if (!aRoot)
        return;
    QTreeWidgetItem* top = makeRow(*aRoot, aTree, nullptr);
    switch (aExpand) {
    case XmlTreeExpand::None: break;
    case XmlTreeExpand::Level1: expandTo(top, 0, 1); break;
    case XmlTreeExpand::Level2: expandTo(top, 0, 2); break;
    case XmlTreeExpand::All: expandTo(top, 0, std::numeric_limits<int>::max() - 1); break;
    }
    aTree->scrollToItem(top);
}

void ShowXmlFile(const QString& aPath, QTreeWidget* aTree, XmlTreeExpand aExpand)
{
    if (!aTree)
        return;
    QPointer<QTreeWidget> tree(aTree);
    ShowStatementTree(nullptr, aTree, aExpand);
    std::shared_ptr<const Element> root;
    {
        BusyCursor busy;
        root = statement::loadFile(aPath, [](qint64, qint64) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    if (tree)
        ShowStatementTree(std::move(root), tree.data(), aExpand);
}

}  // namespace vx
