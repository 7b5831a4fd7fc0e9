#pragma once
// User access passwords as the "PASSWORDS" and "DB PASSWORDS" settings records keep them.
// New and changed passwords are stored as salted slow hashes (Argon2id); entries written
// by earlier versions in the scrambled form still verify and are replaced by a hash when
// they do. Nothing here shows a password or turns a stored one back into text.
#include <QByteArray>
#include <QString>

// The scrambled storage form of earlier versions: two bytes per password byte, the data
// bits at the odd bit positions, random bits at the even ones.
QByteArray ScramblePassword(const QByteArray& password);
// Same length and the same data bits within the first 16 bytes (8 characters).
bool SameScrambledPassword(const QByteArray& a, const QByteArray& b);
// Inverse of ScramblePassword, for reading entries of earlier versions only.
QByteArray UnscramblePassword(const QByteArray& scrambled);

namespace vx {

// The passwords of one settings record's byte image, edited in place. The record's fixed
// part is unchanged (18-byte header, one 17-byte entry per category: a length byte, 0 = no
// password); a hashed entry holds the length 1 and the byte 'H', and its hash string sits
// in a 128-byte slot of the same index after the fixed part (18 + 145 x entries bytes).
class PasswordTable {
public:
    static constexpr int HeaderSize = 18;
    static constexpr int EntrySize = 17;
    static constexpr int HashSlotSize = 128;

    // Grows `record` to hold the hash slots (and sets its in-memory length field).
    PasswordTable(QByteArray& record, int entries);

    static int recordSize(int entries) { return HeaderSize + entries * (EntrySize + HashSlotSize); }

    bool hasPassword(int i) const;
    // Stores the hash of `password` with a fresh salt; an empty password removes it.
    void setPassword(int i, const QString& password);
    // True when `typed` is the password of entry i (compared converted and upper-cased).
    // A matching entry of an earlier version is replaced by its hash; `upgraded` tells the
    // caller that the record changed and should be saved.
    bool checkPassword(int i, const QString& typed, bool* upgraded = nullptr);

private:
    char* entry(int i);
    const char* entry(int i) const;
    char* hashSlot(int i);

    QByteArray& record_;
    int entries_;
};

// The bytes a password is compared as: stored code page, upper case.
QByteArray passwordBytes(const QString& typed);

}  // namespace vx
