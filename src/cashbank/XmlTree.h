#pragma once
// Tree views of XML. The bank export shows the SEPA file it wrote as a document: one tree
// node per XML node that is not text, captioned with the node's name, its node type as the
// image index, the XML node itself as the tree node's data; the tree is filled on the
// user-interface thread, which keeps painting meanwhile (user input waits until it is
// full). The bank statement import shows the reader's own element tree, so that a file is
// parsed once and only as the reader allows: one row per element; an element holding only
// text shows name = "text", one marked xsi:nil="true" as if it held that text; rows below a
// node are made when it is first opened, so a large file shows at once; the view keeps the
// tree it shows alive.
#include "shell/Run.h"

#include <QDomDocument>
#include <QDomNode>
#include <QString>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

namespace statement {
struct Element;
struct XmlFileRules;
}

// The data roles of a tree node.
inline constexpr int kXmlNodeRole = 0x0100;       // Qt::UserRole: the QDomNode
inline constexpr int kXmlImageIndexRole = 0x0101;  // the node type (QDomNode::NodeType)

// Clears aTree and fills it from the document element, with the busy cursor.
void ShowXmlDocument(const QDomDocument& aDocument, QTreeWidget* aTree);

// Adds aNode below aParent (at the top of aTree for none) and its non-text children below
// it, recursively; gives the new tree node (none when the tree went away meanwhile).
QTreeWidgetItem* AddXmlNode(const QDomNode& aNode, QTreeWidget* aTree, QTreeWidgetItem* aParent);
// The XML node a tree node carries; a null node when the document holds nothing or the
// tree node carries none.
QDomNode TreeNodeXml(const QDomDocument& aDocument, const QTreeWidgetItem* aNode);

// How far the statement's tree is opened: the "Atvaizduoti XML" choices.
enum class XmlTreeExpand { None, Level1, Level2, All };

// Clears aTree and shows aRoot (nothing for none), opened down to aExpand's level (the
// document element is level 0); the first node is scrolled into view. Under hooks that can
// show or stop a run the rows are made beside the window (vx::runBeside) and only put into the
// view on its thread; a stop raises RunStopped with the view left empty.
void ShowStatementTree(std::shared_ptr<const statement::Element> aRoot, QTreeWidget* aTree, XmlTreeExpand aExpand,
                       const RunHooks& aHooks = {});
// A file the program wrote (a tax file), read back into the same view: the rows below a
// node are made when it is first opened, from the file's element tree, so no second copy of
// the document as a DOM is kept. A file that cannot be read raises EXmlFileError naming it in
// aRules' words (the limit is theirs too), with the tree left empty.
void ShowXmlFile(const QString& aPath, QTreeWidget* aTree, XmlTreeExpand aExpand, const statement::XmlFileRules& aRules);
// An element's caption in the statement's view.
QString StatementNodeCaption(const statement::Element& aElement);

}  // namespace vx
