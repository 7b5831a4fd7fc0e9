// The tree of a large file from outside as a model: its rows are the elements of the loader's
// tree (StatementXml.h) with the captions of the statement's view, in the file's order; a file
// the loader refuses it refuses in the same words; a stop raised by its progress leaves nothing.
#include "cashbank/XmlFileIndex.h"
#include "cashbank/XmlFileModel.h"

#include "cashbank/StatementXml.h"
#include "cashbank/XmlTree.h"
#include "support/FileBytes.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class XmlFileModelTest : public ::testing::Test {
protected:
    QString put(const QString& aName, const QByteArray& aXml)
    {
        const QString path = QDir(dir.path()).filePath(aName);
        vxtest::writeFileBytes(path, aXml);
        return path;
    }
    static vx::statement::XmlFileRules rules(qint64 aLimit = vx::statement::kMaxFileBytes)
    {
        return {QStringLiteral("i.SAF rinkmena"), aLimit};
    }

    QTemporaryDir dir;
};

// Every row below aParent, dots for its level, as the model gives it.
QStringList modelRows(const QAbstractItemModel& aModel, const QModelIndex& aParent = {}, int aLevel = 0)
{
    QStringList rows;
    for (int r = 0; r < aModel.rowCount(aParent); ++r) {
        const QModelIndex row = aModel.index(r, 0, aParent);
        rows << QString(aLevel, QLatin1Char('.')) + row.data().toString();
        rows += modelRows(aModel, row, aLevel + 1);
    }
    return rows;
}

QStringList widgetRows(const QTreeWidgetItem* aItem, int aLevel = 0)
{
    QStringList rows{QString(aLevel, QLatin1Char('.')) + aItem->text(0)};
    for (int i = 0; i < aItem->childCount(); ++i)
        rows += widgetRows(aItem->child(i), aLevel + 1);
    return rows;
}

TEST_F(XmlFileModelTest, RowsAreTheLoadersElementsWithTheStatementViewsCaptions)
{
    // Text only, text with children beside it, nil, blanks, CDATA, the predefined entities,
    // attributes, another namespace, many children of one element.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<x:iSAFFile xmlns:x=\"urn:a\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                     "  <Header a=\"1\"><FileVersion> iSAF1.2 </FileVersion><Empty/><Blank>  \n </Blank></Header>\n"
                     "  <Mixed>before<Inner>į &amp; &lt;ž&gt;</Inner>after</Mixed>\n"
                     "  <VATPointDate xsi:nil=\"true\"/><Nil xsi:nil=\"true\">text</Nil><NotNil xsi:nil=\"false\">t</NotNil>\n"
                     "  <Data><![CDATA[ <raw> ]]></Data>\n  <List>";
    // Texts met again and texts longer than one and two bytes of length say.
    for (int i = 0; i < 300; ++i)
        xml += "<Item><No>" + QByteArray::number(i) + "</No><Kind>" + (i % 3 ? "A" : "BB") + "</Kind></Item>";
    xml += "</List>\n<Long>" + QByteArray(200, 'x') + "</Long><Longer>" + QByteArray(20000, 'y') + "</Longer>"
           "<Again>" + QByteArray(200, 'x') + "</Again>\n</x:iSAFFile>\n";
    const QString path = put(QStringLiteral("a.xml"), xml);

    const std::shared_ptr<const vx::XmlFileIndex> index = vx::XmlFileIndex::read(path, rules());
    vx::XmlFileModel model(index);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTreeWidget loaded;
    vx::ShowStatementTree(vx::statement::loadFile(path, rules()), &loaded, vx::XmlTreeExpand::All);
    ASSERT_EQ(loaded.topLevelItemCount(), 1);
    const QStringList rows = modelRows(model);
    EXPECT_EQ(rows, widgetRows(loaded.topLevelItem(0)));
    EXPECT_EQ(rows.mid(0, 12),
              QStringList({"iSAFFile", ".Header", "..FileVersion = \"iSAF1.2\"", "..Empty", "..Blank", ".Mixed",
                           "..Inner = \"į & <ž>\"", ".VATPointDate = \"xsi:nil=\"true\"\"",
                           ".Nil = \"xsi:nil=\"true\"\"", ".NotNil = \"t\"", ".Data = \"<raw>\"", ".List"}));
    EXPECT_EQ(index->size(), 12u + 900u + 3u);
    // Each row's way back up to its parent and its place there.
    const QModelIndex list = model.index(6, 0, model.index(0, 0));
    const QModelIndex last = model.index(299, 0, list);
    EXPECT_EQ(model.parent(last), list);
    EXPECT_EQ(model.index(0, 0, last).data().toString(), QStringLiteral("No = \"299\""));
    EXPECT_EQ(model.parent(model.index(0, 0, last)), last);
}

// The same refusals as the loader's, word for word, and none of a file it takes.
TEST_F(XmlFileModelTest, AFileIsRefusedAsTheLoaderRefusesIt)
{
    QByteArray deep;
    for (int i = 0; i <= vx::statement::kMaxDepth; ++i)
        deep += "<a>";
    const struct {
        const char* Name;
        QByteArray Xml;
        qint64 Limit;
    } cases[] = {
        {"a DTD", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"y\">]><a/>", vx::statement::kMaxFileBytes},
        {"an entity", "<a>&ext;</a>", vx::statement::kMaxFileBytes},
        {"too deep", deep, vx::statement::kMaxFileBytes},
        {"empty", "", vx::statement::kMaxFileBytes},
        {"blanks only", " \n\t ", vx::statement::kMaxFileBytes},
        {"a declaration only", "<?xml version=\"1.0\"?>", vx::statement::kMaxFileBytes},
        {"broken", "<a>\n<b></a>", vx::statement::kMaxFileBytes},
        {"cut", "<a><b>text", vx::statement::kMaxFileBytes},
        {"two documents", "<a/><b/>", vx::statement::kMaxFileBytes},
        {"over the limit", "<a>0123456789</a>", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = put(QStringLiteral("blogas.xml"), c.Xml);
        QString loader, index;
        try {
            vx::statement::loadFile(path, rules(c.Limit));
        } catch (const EXmlFileError& e) {
            loader = e.message();
        }
        try {
            vx::XmlFileIndex::read(path, rules(c.Limit));
        } catch (const EXmlFileError& e) {
            index = e.message();
        }
        EXPECT_FALSE(loader.isEmpty());
        EXPECT_EQ(index.toStdString(), loader.toStdString());
    }
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("nera.xml"));
    EXPECT_THROW(vx::XmlFileIndex::read(missing, rules()), EXmlFileError);
}

// What the progress raises (a stop) passes through and nothing is given.
TEST_F(XmlFileModelTest, WhatTheProgressRaisesEndsTheRead)
{
    QByteArray xml = "<a>";
    for (int i = 0; i < 10000; ++i)
        xml += "<b>x</b>";
    xml += "</a>";
    const QString path = put(QStringLiteral("a.xml"), xml);
    int reports = 0;
    EXPECT_THROW(vx::XmlFileIndex::read(path, rules(),
                                        [&](qint64 aDone, qint64 aTotal) {
                                            EXPECT_LE(aDone, aTotal);
                                            if (++reports == 2)
                                                throw std::runtime_error("stop");
                                        }),
                 std::runtime_error);
    EXPECT_EQ(reports, 2);
}

}  // namespace
