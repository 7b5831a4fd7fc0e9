// The SAF-T account list, its group ranges, the combo's items, keys and the save check.
#include "ledger/SaftClassifier.h"

#include "data/MyErrors.h"
#include "ledger/AcctFixture.h"
#include "support/QtPrint.h"
#include "support/SchemaCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using vxtest::errorText;

// Builds combo items by hand from a text and a selectable flag; the third member is set to 0 in
// each.
std::vector<TSaftComboItem> items(std::initializer_list<std::pair<const char*, bool>> list)
{
    std::vector<TSaftComboItem> out;
    for (const auto& [text, selectable] : list)
        out.push_back({QString::fromLatin1(text), selectable, 0});
    return out;
}

}  // namespace

TEST(SaftAccountsTest, ListHoldsTheClassifierRowsInOrder)
{
    // n counts from 1, as SaftAccountList does; the picks mix headings ('m') and detail rows ('D')
    // from the first entry to number 500.
    struct Row {
        int n;
        const char* code;
        const char16_t* name;
        char kind;
    } rows[] = {
        {1, "1", u"ILGALAIKIS TURTAS", 'm'},
        {2, "11", u"NEMATERIALUS TURTAS", 'm'},
        {4, "1110", u"Plėtros darbų atlikimo savikaina", 'D'},
        {301, "3", u"NUOSAVAS KAPITALAS", 'm'},
        {333, "390", u"Bendra sąskaitų suvestinė", 'D'},
        {335, "4", u"ĮSIPAREIGOJIMAI", 'm'},
        {407, "5", u"PAJAMOS", 'm'},
        {410, "5000", u"Parduotų prekių pajamos", 'D'},
        {434, "6", u"SĄNAUDOS", 'm'},
        {497, "6900", u"Ataskaitinių metų pelno ir panašūs mokesčiai", 'D'},
        {500, "7", u"Kita", 'D'},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        const saft_account_type& e = SaftAccountList(r.n);
        EXPECT_EQ(e.Code, QString::fromLatin1(r.code));
        EXPECT_EQ(e.Name, QString::fromUtf16(r.name));
        EXPECT_EQ(e.Kind, r.kind);
    }
}

TEST(SaftAccountsTest, EveryGroupRangeEndsWithItsDetailKita)
{
    // Checks the first seven ranges only; the two after them are read separately at the end, where
    // range 7 begins inside the list at entry 177.
    for (int g = 0; g < 7; ++g) {
        const saft_group_range_type& r = SaftGroupRanges[g];
        SCOPED_TRACE(r.Group);
        const saft_account_type& last = SaftAccountList(r.Last);
        EXPECT_EQ(last.Kind, 'D');
        EXPECT_EQ(last.Name, QStringLiteral("Kita"));
        // A range of one entry has no heading: it is its own last, detail entry.
        if (r.First != r.Last) {
            EXPECT_EQ(SaftAccountList(r.First).Kind, 'm');  // each class opens with its heading
        }
    }
    for (const char* code : {"129", "13", "209", "304", "403"}) {
        // Counting the matches keeps the check from passing when the code is not in the list at
        // all, and shows that it occurs once.
        int found = 0;
        for (int n = 1; n <= SaftAccountCount; ++n)
            if (SaftAccountList(n).Code == QLatin1String(code)) {
                EXPECT_EQ(SaftAccountList(n).Name, QStringLiteral("Kita")) << code;
                ++found;
            }
        EXPECT_EQ(found, 1) << code;
    }
    EXPECT_EQ(SaftGroupRanges[7].Group, 'r');
    EXPECT_EQ(SaftGroupRanges[7].First, 177);
    EXPECT_EQ(SaftGroupRanges[8].Group, 'i');
}

TEST(SaftAccountsTest, ComboItemsFollowGroupAndType)
{
    // Groups b and K: the empty item and "7" alone.
    for (int g : {5, 6}) {
        const auto list = vx::saftGroupItems(g, true);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].Text, QString());
        EXPECT_TRUE(list[0].Selectable);
        EXPECT_EQ(list[1].Text, QStringLiteral("7"));
        EXPECT_TRUE(list[1].Selectable);
    }
    // A summary account, or no group: the empty item only.
    EXPECT_EQ(vx::saftGroupItems(0, false).size(), 1u);
    EXPECT_EQ(vx::saftGroupItems(-1, true).size(), 1u);

    const auto assets = vx::saftGroupItems(0, true);
    // The empty item plus entries 1 to 300, the heading of class 3 being entry 301; in this group
    // the item index thus equals the list number.
    ASSERT_EQ(assets.size(), 301u);
    EXPECT_EQ(assets[1].Text, QStringLiteral("1"));
    EXPECT_FALSE(assets[1].Selectable);
    EXPECT_EQ(assets[4].Text, QStringLiteral("1110"));
    EXPECT_TRUE(assets[4].Selectable);
    // The code is padded to ten columns: 4 characters and 6 spaces before the name.
    EXPECT_EQ(vx::saftItemListText(assets[4]), QStringLiteral("1110      Plėtros darbų atlikimo savikaina"));
    EXPECT_EQ(vx::saftItemListText(assets[0]), QString());
}

TEST(SaftAccountsTest, SaveCheckRefusesHeadingsAndForeignCodes)
{
    // The check works against the items offered for the account's group, not the whole classifier,
    // so the same code can pass for one group and be refused for another.
    const auto list = vx::saftGroupItems(0, true);
    EXPECT_EQ(errorText([&] { vx::checkSaftChoice(list, QString()); }), QStringLiteral("(no error)"));
    EXPECT_EQ(errorText([&] { vx::checkSaftChoice(list, QStringLiteral("1110")); }), QStringLiteral("(no error)"));
    // 111 is among the items but not selectable, so its message differs from that of a code
    // outside the items.
    EXPECT_EQ(errorText([&] { vx::checkSaftChoice(list, QStringLiteral("111")); }),
              QStringLiteral("Sąskaita SAF-T->\"111\" ne Detalinė."));
    // 5000 is a detail entry of the classifier (number 410) but not of group 0, and is reported as
    // unknown.
    EXPECT_EQ(errorText([&] { vx::checkSaftChoice(list, QStringLiteral("5000")); }),
              QStringLiteral("Sąskaita SAF-T->\"5000\" ne ne viena iš i.MAS Sąskaitų klasifikatoriaus."));
    try {
        // The list here is the empty item alone; FAIL catches a check that accepts the code
        // without throwing.
        vx::checkSaftChoice(vx::saftGroupItems(0, false), QStringLiteral("1110"));
        FAIL() << "a summary account takes no SAF-T code";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1093);
    }
}

TEST(SaftAccountsTest, KeysStepOverHeadings)
{
    // Both steps return an index: the given one leaves the key to act normally, another is the
    // item to jump to, and -1 means there is nowhere to go.
    const auto assets = vx::saftGroupItems(0, true);
    // Down on the empty item lands on the first detail entry below the headings 1, 11, 111.
    EXPECT_EQ(vx::saftStepDown(assets, 0), 4);
    // A selectable neighbour: the key acts normally.
    EXPECT_EQ(vx::saftStepDown(assets, 4), 4);
    EXPECT_EQ(vx::saftStepUp(assets, 0), 0);
    // Up over the headings reaches the empty item.
    EXPECT_EQ(vx::saftStepUp(assets, 4), 0);

    // Without an empty item at the top, the search upward from index 2 passes 11 and 1 and runs
    // out.
    const auto noneAbove = items({{"1", false}, {"11", false}, {"1110", true}, {"118", false}});
    EXPECT_EQ(vx::saftStepUp(noneAbove, 2), -1);    // beep, stays
    EXPECT_EQ(vx::saftStepDown(noneAbove, 2), -1);  // only a heading below
}

TEST(SaftAccountsTest, NamesFileRowsMatchTheNextEntryOfTheirCode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.tsv"));
    const auto write = [&](const QByteArray& text) {
        // WriteOnly truncates, so each call replaces the former content.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // "16110" occurs twice in the list: the second row of it names the second entry;
    // "99999" is no code of the list and is left out.
    write("code\tname\n1110\tPirmas\n99999\tNėra\n16110\tAntras\n16110\tTrečias\n");
    QStringList names;
    vx::loadSaftNames(path, names);
    ASSERT_EQ(names.size(), SaftAccountCount);
    QList<int> at16110;
    for (int n = 1; n <= SaftAccountCount; ++n)
        if (SaftAccountList(n).Code == QLatin1String("16110"))
            at16110 << n;
    ASSERT_EQ(at16110.size(), 2);
    // names counts from 0 and the list from 1: entry 4, code 1110, is names[3].
    EXPECT_EQ(names[3], QStringLiteral("Pirmas"));
    EXPECT_EQ(names[at16110[0] - 1], QStringLiteral("Antras"));
    EXPECT_EQ(names[at16110[1] - 1], QStringLiteral("Trečias"));
    // Four rows, one of them dropped, leave three names; the other entries stay empty.
    EXPECT_EQ(names.count(QString()), SaftAccountCount - 3);

    write("code\tname\n1110\n");
    const QString bad = errorText([&] { vx::loadSaftNames(path, names); });
    EXPECT_TRUE(bad.contains(QStringLiteral("eilutė 2"))) << qPrintable(bad);
    EXPECT_TRUE(bad.contains(QStringLiteral("names.tsv"))) << qPrintable(bad);
    write("kodas\tpavadinimas\n");
    EXPECT_TRUE(errorText([&] { vx::loadSaftNames(path, names); }).contains(QStringLiteral("antraštė")));
}

TEST(SaftAccountsTest, ShippedNamesAreTheReferenceFile)
{
    // Stops if the variable is set, since the checks are about the file used without it.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("VEXADOR_SAFT_NAMES"));
    // The marker tells an unreadable file from an empty one; the assertion on it below keeps two
    // missing files from comparing equal.
    const auto bytes = [](const QString& aPath) {
        QFile f(aPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const QByteArray reference = bytes(vxtest::sharedDataPath(QStringLiteral("saft_accounts.tsv")));
    ASSERT_NE(reference, QByteArray("(none)"));
    // The program's own copy, not one found beside it.
    EXPECT_TRUE(vx::SaftNamesFile().startsWith(u':')) << qPrintable(vx::SaftNamesFile());
    // Compared inside EXPECT_TRUE, so a mismatch does not print both files.
    EXPECT_TRUE(bytes(vx::SaftNamesFile()) == reference);
    // Read as the program does: the names the description quotes, and a code the file lacks
    // without one.
    const std::pair<int, const char*> named[] = {{4, "Plėtros darbų atlikimo savikaina"},
                                                 {228, "Pirkėjų skolų vertė"},
                                                 {378, "Skolos tiekėjams už prekes ir paslaugas"}};
    for (const auto& [n, name] : named)
        EXPECT_EQ(SaftAccountList(n).Name, QString::fromUtf8(name)) << n;
    int unnamed = 0;
    for (int n = 1; n <= SaftAccountCount; ++n)
        unnamed += SaftAccountList(n).Name.isEmpty();
    // Each empty name has added 1; from 1 to 149 entries may lack one.
    EXPECT_LT(unnamed, 150);
    EXPECT_GT(unnamed, 0);
}
