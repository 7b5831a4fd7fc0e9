// The payroll's value rules: what each payment kind counts in, the captions of the letters,
// the empty date and no date, days worked kept within a month.
#include "data/PayValues.h"

#include "data/Data_Utl.h"
#include "data/Pers_Dat.h"
#include "data/Vexa_Dsc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace vx::pay;

TEST(PayValues, EachPaymentKindCountsInItsBases)
{
    struct Row {
        char Kind;
        const char* Caption;
        bool NetBase, EmployerBase;
    };
    const Row rows[] = {
        {'U', "Užmokestis", true, true},   {'K', "Kompensacija", true, false}, {'S', "SODRA", true, true},
        {'A', "Atskaitymas", false, false}, {'B', "Be SODRA", true, false},    {'N', "Ne darbo", false, true},
        {'I', "Išmoka", false, false},
    };
    QByteArray order;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Kind);
        order += r.Kind;
        EXPECT_EQ(paymentKindCaption(r.Kind), QString::fromUtf8(r.Caption));
        EXPECT_EQ(countsInNetBase(r.Kind), r.NetBase);
        EXPECT_EQ(countsInEmployerTaxBase(r.Kind), r.EmployerBase);
    }
    // Fails when a kind is added, removed or moved in paymentKinds and the table doesn't follow,
    // so no kind goes unchecked.
    EXPECT_EQ(order, QByteArray(paymentKinds));
    EXPECT_EQ(paymentKindCaption('X'), QString());
    // Kinds are case-sensitive: U has a caption, u has none.
    EXPECT_EQ(paymentKindCaption('u'), QString());
}

TEST(PayValues, LettersHaveTheirCaptions)
{
    const std::pair<char, const char*> groups[] = {{'N', "Nepriklauso"}, {'L', "Ligos"}, {'A', "Atostogų"},
                                                   {'D', "Darbo užm."}, {'\0', ""}};
    for (const auto& [letter, caption] : groups)
        EXPECT_EQ(averageGroupCaption(letter), QString::fromUtf8(caption)) << letter;
    // Case matters here too: a has a caption, while A gives an empty text.
    const std::pair<char, const char*> statuses[] = {{'V', "Vedęs"}, {'N', "Ne"}, {'I', "Išsisk."}, {'a', "Našl."},
                                                     {'A', ""}};
    for (const auto& [letter, caption] : statuses)
        EXPECT_EQ(familyStatusCaption(letter), QString::fromUtf8(caption)) << letter;
    EXPECT_EQ(QByteArray(averageGroups), QByteArray("NLAD"));
    EXPECT_EQ(QByteArray(familyStatuses), QByteArray("VNIa"));
}

TEST(PayValues, AnEmptyDateIsStoredAsTheEditsDayZeroAndEveryEarlierDateIsNoDate)
{
    // An invalid QDate has no year, month or day to pack, so it gets a fixed value; a valid one
    // becomes 2024 * 10000 + 2 * 100 + 29.
    EXPECT_EQ(storedDate(QDate()), 18991230);
    EXPECT_EQ(storedDate(QDate(2024, 2, 29)), 20240229);
    // Dates compare as plain numbers: 18991230 is the last that means no date and 18991231 the
    // first real one.
    const std::pair<std::int32_t, bool> dates[] = {{-1, true},       {0, true},         {18991230, true},
                                                   {18991231, false}, {19000101, false}, {20240630, false}};
    for (const auto& [date, none] : dates)
        EXPECT_EQ(isNoDate(date), none) << date;
}

TEST(PayValues, DaysWorkedOutsideAMonthAreStoredAsZero)
{
    // Both ends, 0 and 31, are valid, and 31.01 becomes 0 rather than 31. NaN fails every ordered
    // comparison, so a check that merely rejects values below 0 or above 31 would let it through.
    const std::pair<float, float> days[] = {{-0.01f, 0},  {0, 0},      {20.25f, 20.25f},
                                            {31, 31},     {31.01f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& [typed, stored] : days)
        EXPECT_EQ(storedDaysWorked(typed), stored) << typed;

    // The person's item as the card and the import write it.
    const std::unique_ptr<data_descr_type> persons = DataDescrOf(dbPERS);
    // The same record serves all three texts, so the last case shows that a refused -3 replaces
    // the 22.5 stored before it instead of leaving it.
    person_record_type p{};
    for (const auto& [text, stored] : std::vector<std::pair<QString, float>>{{"40", 0}, {"22,5", 22.5f}, {"-3", 0}}) {
        vx::stringToData(text, *persons, items::PERS::DaysWorked, &p);
        EXPECT_EQ(p.DaysWorked, stored) << text.toStdString();
    }
}

}  // namespace
