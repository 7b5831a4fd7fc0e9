// The tree of a large file from outside as a model: its rows are the file's elements with their
// captions, in the file's order, whether read from the file or taken from the loader's tree
// (StatementXml.h); a file the loader refuses it refuses in the same words; a stop raised by its
// progress leaves nothing.
#include "cashbank/XmlFileIndex.h"
#include "cashbank/XmlFileModel.h"

#include "cashbank/StatementXml.h"
#include "support/FileBytes.h"
#include "support/XmlViewRows.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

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

TEST_F(XmlFileModelTest, RowsAreTheFilesElementsWithTheirCaptions)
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
    const QStringList rows = vxtest::modelRows(model);
    EXPECT_EQ(rows, vxtest::fileRows(path));
    // Taken from the loader's tree, the same rows.
    const std::shared_ptr<const vx::XmlFileIndex> taken =
        vx::XmlFileIndex::of(*vx::statement::loadFile(path, rules()), QStringLiteral("a.xml"), rules());
    vx::XmlFileModel takenModel(taken);
    EXPECT_EQ(vxtest::modelRows(takenModel), rows);
    EXPECT_EQ(taken->levels(), index->levels());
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
    const auto stopAtTheSecond = [&](qint64 aDone, qint64 aTotal) {
        EXPECT_LE(aDone, aTotal);
        if (++reports == 2)
            throw std::runtime_error("stop");
    };
    EXPECT_THROW(vx::XmlFileIndex::read(path, rules(), stopAtTheSecond), std::runtime_error);
    EXPECT_EQ(reports, 2);
    // Taken from the loader's tree, the same.
    reports = 0;
    const std::unique_ptr<vx::statement::Element> loaded = vx::statement::loadFile(path, rules());
    EXPECT_THROW(vx::XmlFileIndex::of(*loaded, QStringLiteral("a.xml"), rules(), stopAtTheSecond), std::runtime_error);
    EXPECT_EQ(reports, 2);
}

}  // namespace

namespace {

// The levels a view has open: for each level, whether every row there with rows below it is
// open (true), none is (false), or no row there has rows below it (none).
std::vector<std::optional<bool>> openLevels(const QTreeView& aView)
{
    std::vector<std::optional<bool>> levels;
    const QAbstractItemModel* m = aView.model();
    const std::function<void(const QModelIndex&, std::size_t)> walk = [&](const QModelIndex& aRow, std::size_t aLevel) {
        if (m->hasChildren(aRow)) {
            if (levels.size() <= aLevel)
                levels.resize(aLevel + 1);
            const bool open = aView.isExpanded(aRow);
            EXPECT_TRUE(!levels[aLevel] || *levels[aLevel] == open) << "level " << aLevel << " opened in part";
            levels[aLevel] = open;
            for (int r = 0; r < m->rowCount(aRow); ++r)
                walk(m->index(r, 0, aRow), aLevel + 1);
        }
    };
    walk(m->index(0, 0), 0);
    while (!levels.empty() && !levels.back())
        levels.pop_back();
    return levels;
}

}  // namespace

// Each "Atvaizduoti XML" choice opens the levels it names, the document element being level 0,
// but never more rows than are opened at once: a small file as asked, a large one only as far as
// its rows allow, "Visą" then too.
TEST_F(XmlFileModelTest, EachChoiceOpensItsLevelsWithinTheRowsOpenedAtOnce)
{
    const auto file = [&](const QString& aName, int aItems) {
        QByteArray xml = "<a><h><v>1</v></h><list>";
        for (int i = 0; i < aItems; ++i)
            xml += "<item><no>" + QByteArray::number(i) + "</no><part><x>1</x></part></item>";
        return put(aName, xml + "</list></a>");
    };
    const std::shared_ptr<const vx::XmlFileIndex> small = vx::XmlFileIndex::read(file(QStringLiteral("s.xml"), 10), rules());
    // The items' own rows no longer fit, the items do.
    const int many = int(vx::kXmlRowsOpenedAtOnce) / 2;
    const std::shared_ptr<const vx::XmlFileIndex> large = vx::XmlFileIndex::read(file(QStringLiteral("l.xml"), many), rules());
    using E = vx::XmlTreeExpand;
    using L = std::vector<std::optional<bool>>;
    const struct {
        const char* Name;
        std::shared_ptr<const vx::XmlFileIndex> Index;
        vx::XmlTreeExpand Expand;
        L Open;
    } cases[] = {
        {"small, Ne", small, E::None, {false, false, false, false}},
        {"small, iki 1-o lygio", small, E::Level1, {true, true, false, false}},
        {"small, iki 2-o lygio", small, E::Level2, {true, true, true, false}},
        {"small, Visą", small, E::All, {true, true, true, true}},
        {"large, Ne", large, E::None, {false, false, false, false}},
        {"large, iki 1-o lygio", large, E::Level1, {true, true, false, false}},
        {"large, iki 2-o lygio", large, E::Level2, {true, true, false, false}},
        {"large, Visą", large, E::All, {true, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTreeView view;
        vx::ShowXmlIndex(&view, c.Index, c.Expand);
        EXPECT_EQ(openLevels(view), c.Open);
        EXPECT_EQ(view.currentIndex(), view.model()->index(0, 0));
    }
}
