#include "cashbank/XmlTree.h"
#include "data/WaitCursor.h"
#include "shell/BesideRun.h"
#include "shell/ButtonImages.h"

#include <QApplication>
#include <QIcon>
#include <QThread>
#include <QPointer>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

#include "cashbank/StatementXml.h"

Q_DECLARE_METATYPE(QDomNode)
using StatementTreeRoot = std::shared_ptr<const vx::statement::Element>;
Q_DECLARE_METATYPE(StatementTreeRoot)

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

// A row below aParent, else at the top of aTree, else in no view (plain data until it goes
// into one, which any thread may make).
QTreeWidgetItem* makeRow(const Element& aElement, QTreeWidget* aTree, QTreeWidgetItem* aParent, const QIcon& aIcon)
{
    auto* item = aParent ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(aTree);
    item->setText(0, StatementNodeCaption(aElement));
    item->setData(0, kXmlImageIndexRole, int(QDomNode::ElementNode));
    item->setData(0, kElementRole, QVariant::fromValue(quintptr(&aElement)));
    item->setIcon(0, aIcon);
    const bool more = !aElement.Children.empty();
    item->setData(0, kRowsMadeRole, !more);
    item->setChildIndicatorPolicy(more ? QTreeWidgetItem::ShowIndicator
                                       : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return item;
}

void makeChildRows(QTreeWidgetItem* aItem, const QIcon& aIcon)
{
    if (aItem->data(0, kRowsMadeRole).toBool())
        return;
    aItem->setData(0, kRowsMadeRole, true);
    for (const auto& child : elementOf(aItem)->Children)
        makeRow(*child, aItem->treeWidget(), aItem, aIcon);
}

// Makes the rows of aTop's descendants down to aDepth levels below it (the element tree is
// as deep as the reader let it be), so that the view can open them at once: opening row by
// row lays the view out again each time. aEvery is called after each few thousand rows.
void makeRowsTo(QTreeWidgetItem* aTop, int aDepth, const QIcon& aIcon, const std::function<void()>& aEvery)
{
    std::vector<std::pair<QTreeWidgetItem*, int>> pending{{aTop, 0}};
    int made = 0;
    while (!pending.empty()) {
        const auto [item, level] = pending.back();
        pending.pop_back();
        if (level >= aDepth)
            continue;
        makeChildRows(item, aIcon);
        made += item->childCount();
        for (int i = 0; i < item->childCount(); ++i)
            pending.emplace_back(item->child(i), level + 1);
        if (made > 5000) {
            made = 0;
            aEvery();
        }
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

QString StatementNodeCaption(const Element& aElement)
{
    for (const statement::Attribute& a : aElement.Attributes)
        if (a.Name == u"nil" && a.NamespaceUri == kXsiNamespace && a.Value == u"true")
            return aElement.Name + QStringLiteral(" = \"xsi:nil=\"true\"\"");
    if (aElement.Children.empty() && !aElement.Text.isEmpty())
        return aElement.Name + QStringLiteral(" = \"") + aElement.Text + QLatin1Char('"');
    return aElement.Name;
}

void ShowStatementTree(std::shared_ptr<const Element> aRoot, QTreeWidget* aTree, XmlTreeExpand aExpand,
                       const RunHooks& aHooks)
{
    if (!aTree)
        return;
    const WaitCursor busy;
    // The rows go before the tree they point into.
    aTree->clear();
    aTree->setProperty(kTreeProperty, QVariant::fromValue(StatementTreeRoot()));
    if (!aTree->property(kWiredProperty).toBool()) {
        aTree->setProperty(kWiredProperty, true);
        QObject::connect(aTree, &QTreeWidget::itemExpanded, aTree,
                         [](QTreeWidgetItem* item) { makeChildRows(item, iconOf(QDomNode::ElementNode)); });
    }
    if (!aRoot)
        return;
    QPointer<QTreeWidget> tree(aTree);
    // The document element is level 0; a level's rows open to show the next one.
    const int depth = aExpand == XmlTreeExpand::None     ? -1
                      : aExpand == XmlTreeExpand::Level1 ? 1
                      : aExpand == XmlTreeExpand::Level2 ? 2
                                                         : std::numeric_limits<int>::max();
    // The rows are made apart from the view, beside the window when the hooks let the run go
    // there (a stop leaves the view empty); on the window's thread painting goes on meanwhile.
    // The icon comes from the window's thread: a style is not to be asked from another.
    const QIcon icon = iconOf(QDomNode::ElementNode);
    std::unique_ptr<QTreeWidgetItem> top = runBeside<std::unique_ptr<QTreeWidgetItem>>(
        aHooks, {}, [&](BesideWork& aWork) {
            std::unique_ptr<QTreeWidgetItem> made(makeRow(*aRoot, nullptr, nullptr, icon));
            // Rows down to the level below the last one shown, so that each shown row knows it opens.
            if (depth >= 0)
                makeRowsTo(made.get(), depth == std::numeric_limits<int>::max() ? depth : depth + 1, icon, [&] {
                    aWork.checkStop();
                    if (QThread::currentThread() == qApp->thread())
                        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
            return made;
        });
    if (!tree)
        return;
    aTree->setProperty(kTreeProperty, QVariant::fromValue(StatementTreeRoot(aRoot)));
    aTree->addTopLevelItem(top.get());
    QTreeWidgetItem* shown = top.release();
    if (depth >= 0) {
        if (aExpand == XmlTreeExpand::All)
            aTree->expandAll();
        else
            aTree->expandToDepth(depth);
    }
    aTree->scrollToItem(shown);
}

void ShowXmlFile(const QString& aPath, QTreeWidget* aTree, XmlTreeExpand aExpand, const statement::XmlFileRules& aRules)
{
    if (!aTree)
        return;
    QPointer<QTreeWidget> tree(aTree);
    ShowStatementTree(nullptr, aTree, aExpand);
    std::shared_ptr<const Element> root;
    {
        const WaitCursor busy;
        root = statement::loadFile(aPath, aRules, [](qint64, qint64) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    if (tree)
        ShowStatementTree(std::move(root), tree.data(), aExpand);
}

}  // namespace vx
