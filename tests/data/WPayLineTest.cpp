#include "data/Wage_Utl.h"

#include "data/KBL.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Line {
    const char* person;
    const char* dept;
    const char* account;
    QString name;
};

std::unique_ptr<wp_line_class_type> payLine(const Line& l)
{
    auto item = std::make_unique<wp_line_class_type>();
    item->Line.PersonCode.setRaw(l.person);
    item->Line.Dept.setRaw(l.dept);
    item->Line.ControlAcct.setRaw(l.account);
    item->Line.Name.setText(l.name);
    return item;
}

// The person codes in collection order after inserting the lines in the given order.
std::vector<QByteArray> sortedPersons(char mode, const std::vector<Line>& lines)
{
    TWPayLineCollection list(100, 10, mode);
    list.Duplicates = true;
    for (const Line& l : lines)
        EXPECT_EQ(list.Insert(payLine(l)), nullptr);
    std::vector<QByteArray> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.At(i)->Line.PersonCode.raw());
    return out;
}

using Persons = std::vector<QByteArray>;

TEST(WPayLineCollection, SortModes)
{
    const std::vector<Line> lines = {
        {"P5", "AB", "6010", QStringLiteral("Tomas")},   {"P4", "A", "6020", QStringLiteral("Šarūnas")},
        {"P3", "A", "6010", QStringLiteral("saulius")},  {"P2", "AB", "6020", QStringLiteral("Ąžuolas")},
        {"P1", "B", "601", QStringLiteral("Zigmas")},
    };
    const struct {
        char mode;
        Persons order;
    } cases[] = {
        {'\0', {"P2", "P3", "P4", "P5", "P1"}},  // Ą before S, Š between S and T
        {'A', {"P3", "P4", "P2", "P5", "P1"}},   // department A before AB, whatever the names
        {'d', {"P3", "P4", "P2", "P5", "P1"}},
        {'K', {"P1", "P2", "P3", "P4", "P5"}},
        {'S', {"P1", "P3", "P5", "P2", "P4"}},   // account 601 before 6010
    };
    for (const auto& c : cases)
        EXPECT_EQ(sortedPersons(c.mode, lines), c.order) << "mode " << int(c.mode);
}

TEST(WPayLineCollection, EqualKeysGoByPersonCode)
{
    const std::vector<Line> lines = {
        {"B2", "", "", QStringLiteral("Jonas")}, {"a1", "", "", QStringLiteral("JONAS")},
        {"B1", "", "", QStringLiteral("Jonas")},
    };
    EXPECT_EQ(sortedPersons('\0', lines), (Persons{"a1", "B1", "B2"}));

    TWPayLineCollection list(10, 10, '\0');
    EXPECT_EQ(list.Insert(payLine(lines[0])), nullptr);
    // Same name and person code: the same key, so a list without duplicates declines it.
    EXPECT_NE(list.Insert(payLine(lines[0])), nullptr);
    EXPECT_EQ(list.Count(), 1);
}

}  // namespace
