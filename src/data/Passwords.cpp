/*
 * Turns typed passwords into comparison bytes and keeps their hashes inside a settings record's
 * byte image. Storing and checking both go through passwordBytes, so a password is converted the
 * same way each time. checkPassword picks the hash or the scrambled comparison by the entry's
 * length and first byte; a scrambled match goes on to setPassword, which rewrites the entry as a
 * hash.
 */
#include "data/Passwords.h"

#include "data/KBL.h"
#include "data/MyErrors.h"

#include <QRandomGenerator>

#include <sodium.h>

#include <cstring>

// setPassword copies HashSlotSize bytes out of a buffer of the library's size, so the two must
// stay equal.
static_assert(crypto_pwhash_STRBYTES == vx::PasswordTable::HashSlotSize);

namespace {

constexpr char kHashedMark = 'H';
constexpr int kNotEnoughMemory = 8;  // numbered error "Neužtenka atminties."

// Data bit k of a nibble goes to bit 2k + 1 of its byte.
unsigned char spreadNibble(unsigned nibble)
{
    // Nibble 5 (0101) becomes 0x22: bit 0 goes to bit 1 and bit 2 to bit 5.
    unsigned out = 0;
    for (int k = 0; k < 4; ++k)
        out |= ((nibble >> k) & 1u) << (2 * k + 1);
    return static_cast<unsigned char>(out);
}

// Reads bits 1, 3, 5 and 7 and ignores the rest, so random bits drop out: 0x22 and 0x77 both give
// 5.
unsigned gatherNibble(unsigned char byte)
{
    unsigned nibble = 0;
    for (int k = 0; k < 4; ++k)
        nibble |= ((byte >> (2 * k + 1)) & 1u) << k;
    return nibble;
}

void ensureSodium()
{
    // The static runs sodium_init once per process and keeps its result, so after a failure every
    // later call throws too.
    static const int ready = sodium_init();
    if (ready < 0)
        throw EVexadorException(kNotEnoughMemory);
}

}  // namespace

QByteArray ScramblePassword(const QByteArray& password)
{
    QByteArray out;
    out.reserve(password.size() * 2);
    for (const char c : password) {
        const auto byte = static_cast<unsigned char>(c);
        // One 32-bit draw serves both bytes; the mask 0x55 keeps just the even positions, which
        // spreadNibble leaves at 0.
        const auto noise = static_cast<unsigned>(QRandomGenerator::global()->generate());
        // The low nibble comes first; UnscramblePassword relies on this order.
        out.append(static_cast<char>(spreadNibble(byte & 0x0F) | (noise & 0x55)));
        out.append(static_cast<char>(spreadNibble(byte >> 4) | ((noise >> 8) & 0x55)));
    }
    return out;
}

bool SameScrambledPassword(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    const qsizetype n = std::min<qsizetype>(a.size(), 16);
    // Two scrambles of one password differ in their random bits, so the mask 0xAA compares the
    // odd, data-carrying positions alone.
    for (qsizetype i = 0; i < n; ++i)
        if ((a[i] & 0xAA) != (b[i] & 0xAA))
            return false;
    return true;
}

QByteArray UnscramblePassword(const QByteArray& scrambled)
{
    QByteArray out;
    // Works in pairs; a last byte without a partner is ignored.
    for (qsizetype i = 0; i + 1 < scrambled.size(); i += 2) {
        const unsigned low = gatherNibble(static_cast<unsigned char>(scrambled[i]));
        const unsigned high = gatherNibble(static_cast<unsigned char>(scrambled[i + 1]));
        out.append(static_cast<char>(low | (high << 4)));
    }
    return out;
}

namespace vx {

QByteArray passwordBytes(const QString& typed) { return KblUpperCase(String2Kbl(typed)); }

// Holds a reference, so the byte array must outlive the table. Existing bytes stay and the added
// ones are zero; three entries need 18 + 3 x 145 = 453 bytes.
PasswordTable::PasswordTable(QByteArray& record, int entries) : record_(record), entries_(entries)
{
    const int size = recordSize(entries);
    if (record_.size() < size)
        record_.append(QByteArray(size - record_.size(), '\0'));
    // In memory a settings record's length field holds its whole size.
    const auto length = static_cast<quint16>(record_.size());
    // The length field is the last two bytes of the 18-byte header.
    std::memcpy(record_.data() + 16, &length, sizeof length);
}

// The index is not checked: i must lie between 0 and entries - 1.
char* PasswordTable::entry(int i) { return record_.data() + HeaderSize + i * EntrySize; }

const char* PasswordTable::entry(int i) const { return record_.constData() + HeaderSize + i * EntrySize; }

// The slots start after the last entry: with three entries slot 0 is at 18 + 51 = 69 and slot 1 at
// 197.
char* PasswordTable::hashSlot(int i)
{
    return record_.data() + HeaderSize + entries_ * EntrySize + i * HashSlotSize;
}

bool PasswordTable::hasPassword(int i) const { return entry(i)[0] != 0; }

void PasswordTable::setPassword(int i, const QString& password)
{
    char* e = entry(i);
    char* slot = hashSlot(i);
    // Clearing both parts first lets an empty password end with length 0 and no hash left behind.
    std::memset(e, 0, EntrySize);
    std::memset(slot, 0, HashSlotSize);
    if (password.isEmpty())
        return;
    ensureSodium();
    const QByteArray bytes = passwordBytes(password);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw EVexadorException(kNotEnoughMemory);
    std::memcpy(slot, hash, HashSlotSize);
    // Length 1 cannot be taken for a scrambled entry, whose length is even.
    e[0] = 1;
    e[1] = kHashedMark;
}

bool PasswordTable::checkPassword(int i, const QString& typed, bool* upgraded)
{
    if (upgraded)
        *upgraded = false;
    const char* e = entry(i);
    const auto length = static_cast<unsigned char>(e[0]);
    if (length == 0 || typed.isEmpty())
        return false;
    const QByteArray bytes = passwordBytes(typed);
    if (length == 1 && e[1] == kHashedMark) {
        ensureSodium();
        char hash[crypto_pwhash_STRBYTES];
        std::memcpy(hash, hashSlot(i), sizeof hash);
        hash[sizeof hash - 1] = '\0';  // a damaged slot never reads past itself
        return crypto_pwhash_str_verify(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
    }
    // An entry of an earlier version: a scrambled form of even length up to 16 bytes.
    if (length % 2 != 0 || length > 16)
        return false;
    const QByteArray stored(e + 1, length);
    // Eight bytes scramble to sixteen, the longest entry accepted above.
    if (!SameScrambledPassword(ScramblePassword(bytes.left(8)), stored))
        return false;
    setPassword(i, typed);
    if (upgraded)
        *upgraded = true;
    return true;
}

}  // namespace vx
