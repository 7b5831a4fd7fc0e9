#pragma once
// The tree view of a document the program made. The bank export shows the SEPA file it wrote:
// one tree node per XML node that is not text, captioned with the node's name, its node type as
// the image index, the XML node itself as the tree node's data; the tree is filled on the
// user-interface thread, which keeps painting meanwhile (user input waits until it is full).
// Files read back or from outside are shown by XmlFileModel.h, with the same roles.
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

// Adds aNode below aParent (at the top of aTree for none) and its non-text children below
// it, recursively; gives the new tree node (none when the tree went away meanwhile).
QTreeWidgetItem* AddXmlNode(const QDomNode& aNode, QTreeWidget* aTree, QTreeWidgetItem* aParent);
// The XML node a tree node carries; a null node when the document holds nothing or the
// tree node carries none.
QDomNode TreeNodeXml(const QDomDocument& aDocument, const QTreeWidgetItem* aNode);

}  // namespace vx
