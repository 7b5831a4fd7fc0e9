#include "data/Passwords.h"

#include <gtest/gtest.h>

namespace {

constexpr int kAccessTypes = 8;

// A "PASSWORDS" record as earlier versions stored it: header and eight 17-byte entries.
QByteArray legacyRecord() { return QByteArray(18 + kAccessTypes * 17, '\0'); }

void putLegacyEntry(QByteArray& record, int i, const QString& password)
{
    const QByteArray scrambled = ScramblePassword(vx::passwordBytes(password));
    const int at = 18 + i * 17;
    record[at] = static_cast<char>(scrambled.size());
    record.replace(at + 1, scrambled.size(), scrambled);
}

}  // namespace

TEST(PasswordScramble, DataBitsAtOddPositionsRandomBitsElsewhere)
{
    const QByteArray zeros = ScramblePassword(QByteArray(1, '\0'));
    const QByteArray ones = ScramblePassword(QByteArray(1, '\xFF'));
    ASSERT_EQ(zeros.size(), 2);
    EXPECT_EQ(zeros[0] & 0xAA, 0);
    EXPECT_EQ(ones[0] & 0xAA, 0xAA);
    const QByteArray a = ScramblePassword(QByteArray("\x5A"));
    EXPECT_EQ(a[0] & 0xAA, 0x88);  // low nibble 1010: data bits 3 and 7
    EXPECT_EQ(a[1] & 0xAA, 0x22);  // high nibble 0101: data bits 1 and 5
}

TEST(PasswordScramble, SameFormsDifferButCompareEqual)
{
    const QByteArray password("SLAPTAS");
    const QByteArray first = ScramblePassword(password);
    const QByteArray second = ScramblePassword(password);
    EXPECT_NE(first, second);  // 56 random bits: a repeat would be a broken random source
    EXPECT_TRUE(SameScrambledPassword(first, second));
    EXPECT_EQ(UnscramblePassword(first), password);
    EXPECT_FALSE(SameScrambledPassword(first, ScramblePassword("SLAPTAZ")));
    EXPECT_FALSE(SameScrambledPassword(first, ScramblePassword("SLAPTA")));
    // Only eight characters count.
    EXPECT_TRUE(SameScrambledPassword(ScramblePassword("ABCDEFGHX"), ScramblePassword("ABCDEFGHY")));
}

TEST(PasswordTable, StoresSaltedHashesAndChecksThem)
{
    QByteArray record = legacyRecord();
    vx::PasswordTable table(record, kAccessTypes);
    EXPECT_EQ(record.size(), vx::PasswordTable::recordSize(kAccessTypes));
    EXPECT_EQ(static_cast<unsigned char>(record[16]) | static_cast<unsigned char>(record[17]) << 8, record.size());
    EXPECT_FALSE(table.hasPassword(2));
    EXPECT_FALSE(table.checkPassword(2, QStringLiteral("bet kas")));  // nothing to check against

    table.setPassword(2, QStringLiteral("ąžuolas"));
    table.setPassword(5, QStringLiteral("ĄŽUOLAS"));
    EXPECT_TRUE(table.hasPassword(2));
    EXPECT_TRUE(table.checkPassword(2, QStringLiteral("ĄŽUOLAS")));  // case does not matter
    EXPECT_TRUE(table.checkPassword(5, QStringLiteral("ąžuolas")));
    EXPECT_FALSE(table.checkPassword(2, QStringLiteral("ąžuola")));
    EXPECT_FALSE(table.checkPassword(2, QString()));

    // The same password twice is stored twice differently, and never in the clear.
    const QByteArray slot2 = record.mid(18 + kAccessTypes * 17 + 2 * 128, 128);
    const QByteArray slot5 = record.mid(18 + kAccessTypes * 17 + 5 * 128, 128);
    EXPECT_NE(slot2, slot5);
    EXPECT_FALSE(record.contains(vx::passwordBytes(QStringLiteral("ąžuolas"))));

    table.setPassword(2, QString());
    EXPECT_FALSE(table.hasPassword(2));
    EXPECT_FALSE(table.checkPassword(2, QStringLiteral("ąžuolas")));
    EXPECT_TRUE(table.checkPassword(5, QStringLiteral("ąžuolas")));
}

TEST(PasswordTable, LegacyEntryVerifiesAndIsUpgraded)
{
    QByteArray record = legacyRecord();
    putLegacyEntry(record, 1, QStringLiteral("senas"));
    vx::PasswordTable table(record, kAccessTypes);
    ASSERT_TRUE(table.hasPassword(1));

    bool upgraded = true;
    EXPECT_FALSE(table.checkPassword(1, QStringLiteral("naujas"), &upgraded));
    EXPECT_FALSE(upgraded);
    EXPECT_EQ(record[18 + 17], 10);  // a wrong answer leaves the old entry alone

    EXPECT_TRUE(table.checkPassword(1, QStringLiteral("SENAS"), &upgraded));
    EXPECT_TRUE(upgraded);
    EXPECT_EQ(record[18 + 17], 1);  // now a hashed entry
    EXPECT_TRUE(table.checkPassword(1, QStringLiteral("senas"), &upgraded));
    EXPECT_FALSE(upgraded);
    EXPECT_FALSE(table.checkPassword(1, QStringLiteral("naujas")));
}

TEST(PasswordTable, DamagedEntryNeverMatches)
{
    QByteArray record = legacyRecord();
    record[18] = 3;  // odd length: neither a scrambled nor a hashed entry
    vx::PasswordTable table(record, kAccessTypes);
    EXPECT_TRUE(table.hasPassword(0));
    EXPECT_FALSE(table.checkPassword(0, QStringLiteral("a")));
}
