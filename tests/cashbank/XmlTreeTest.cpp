// The tree view of an XML document: every node but text, by name, with its type and the
// node itself; a document without content gives none.
#include "cashbank/XmlTree.h"

#include <QApplication>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Lists an item and everything below it, parents before children, with two more spaces per level,
// so one list comparison checks both names and nesting.
QStringList captions(const QTreeWidgetItem* aItem, const QString& aIndent = {})
{
    QStringList out{aIndent + aItem->text(0)};
    for (int i = 0; i < aItem->childCount(); ++i)
        out << captions(aItem->child(i), aIndent + QStringLiteral("  "));
    return out;
}

TEST(XmlTree, ShowsEveryNodeButTextWithItsTypeAndNode)
{
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral("<Document><CstmrCdtTrfInitn><GrpHdr><MsgId>1</MsgId>"
                                              "<!--pastaba--></GrpHdr><PmtInf><![CDATA[x]]></PmtInf>"
                                              "</CstmrCdtTrfInitn></Document>")));
    QTreeWidget tree;
    // An old row put in beforehand: the count of 1 after the call proves that the tree is
    // replaced, not added to.
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("sena")}));
    vx::ShowXmlDocument(doc, &tree);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    const QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(captions(root), (QStringList{"Document", "  CstmrCdtTrfInitn", "    GrpHdr", "      MsgId",
                                           "      #comment", "    PmtInf", "      #cdata-section"}));
    // No wait cursor may be left behind once the tree is built.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    const QTreeWidgetItem* msgId = root->child(0)->child(0)->child(0);
    EXPECT_EQ(msgId->data(0, vx::kXmlImageIndexRole).toInt(), int(QDomNode::ElementNode));
    EXPECT_EQ(root->child(0)->child(0)->child(1)->data(0, vx::kXmlImageIndexRole).toInt(),
              int(QDomNode::CommentNode));
    const QDomNode node = vx::TreeNodeXml(doc, msgId);
    ASSERT_TRUE(node.isElement());
    EXPECT_EQ(node.toElement().text(), QStringLiteral("1"));
    // QDomNode equality means the same underlying node, not equal content, so the item must lead
    // back into doc itself.
    EXPECT_TRUE(node == doc.elementsByTagName(QStringLiteral("MsgId")).at(0));

    // A tree node without a node, and a document without content.
    QTreeWidgetItem bare;
    EXPECT_TRUE(vx::TreeNodeXml(doc, &bare).isNull());
    EXPECT_TRUE(vx::TreeNodeXml(QDomDocument(), msgId).isNull());
    // Emptying the tree deletes its items, so root and msgId must not be used after this call.
    vx::ShowXmlDocument(QDomDocument(), &tree);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

}  // namespace
