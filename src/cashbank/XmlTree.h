#pragma once
// A tree view of an XML document: one tree node per XML node that is not text, captioned
// with the node's name, its node type as the image index, the XML node itself as the tree
// node's data. Used by the bank export (the SEPA file) and the bank statement import to
// show what was written or read. The tree is filled on the user-interface thread, which
// keeps painting meanwhile (user input waits until the tree is full). The statement import's
// view makes a node's rows only when the node is first expanded, so a large file shows at
// once, and captions an element of text alone with its text.
#include <QDomDocument>
#include <QDomNode>

class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

// The data roles of a tree node.
inline constexpr int kXmlNodeRole = 0x0100;       // Qt::UserRole: the QDomNode
inline constexpr int kXmlImageIndexRole = 0x0101;  // the node type (QDomNode::NodeType)

// Clears aTree and fills it from the document element, with the busy cursor.
void ShowXmlDocument(const QDomDocument& aDocument, QTreeWidget* aTree);

// How far a captioned tree is opened: the "Atvaizduoti XML" choices.
enum class XmlTreeExpand { None, Level1, Level2, All };

// The captioned view: comments left out; an element holding only text shows
// name = "text", one marked xsi:nil="true" as if it held that text. Rows below a node are
// made when the node is first expanded; aExpand opens the nodes down to its level (the
// document element is level 0). The first node is scrolled into view.
void ShowXmlDocument(const QDomDocument& aDocument, QTreeWidget* aTree, XmlTreeExpand aExpand);
// A node's caption in the captioned view.
QString XmlNodeCaption(const QDomNode& aNode);
// Adds aNode below aParent (at the top of aTree for none) and its non-text children below
// it, recursively; gives the new tree node (none when the tree went away meanwhile).
QTreeWidgetItem* AddXmlNode(const QDomNode& aNode, QTreeWidget* aTree, QTreeWidgetItem* aParent);
// The XML node a tree node carries; a null node when the document holds nothing or the
// tree node carries none.
QDomNode TreeNodeXml(const QDomDocument& aDocument, const QTreeWidgetItem* aNode);

}  // namespace vx
