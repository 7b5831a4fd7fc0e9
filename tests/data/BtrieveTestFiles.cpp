/*
 * Makes the wrapper tests' data files from create buffers, and fills and reads their records.
 * keySegment describes one key, createBuffer lays the keys behind a header, and the finished spec
 * goes to createDataFile, which has the record manager create the file. The text helpers work on
 * fixed-width fields, which have no terminator when full.
 */
#include "data/BtrieveTestFiles.h"

#include "data/lBtrieve.h"

#include <QFile>

#include <cstring>

namespace vxtest {

TKeyDescription keySegment(uint16_t position, uint16_t length, uint16_t flags)
{
    TKeyDescription k{};
    k.KeyPosition = position;
    k.KeyLength = length;
    k.KeyFlags = flags;
    k.KeyNumber = 1;
    return k;
}

QByteArray createBuffer(uint16_t recordLength, uint16_t fileFlags, std::initializer_list<TKeyDescription> keys)
{
    // A 16-byte header is followed by one 16-byte slot per key, so two keys take 48 bytes. Bytes
    // not written below stay zero.
    QByteArray b(16 + 16 * static_cast<int>(keys.size()), '\0');
    auto put16 = [&](int at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
    put16(0, recordLength);
    put16(2, 1024);
    put16(4, static_cast<uint16_t>(keys.size()));
    put16(10, fileFlags);
    int at = 16;
    for (const TKeyDescription& k : keys) {
        std::memcpy(b.data() + at, &k, sizeof k);
        at += 16;
    }
    return b;
}

QByteArray testFileSpec()
{
    // Key positions count from 1: Code takes bytes 1 to 10 and Name 11 to 40.
    return createBuffer(sizeof(TestRecord), 0, {keySegment(1, 10, 0), keySegment(11, 30, 0x0003)});
}

QByteArray varFileSpec() { return createBuffer(18, 1, {keySegment(1, 16, 0)}); }

QByteArray createDataFile(const QString& folder, const char* fileName, const QByteArray& spec)
{
    TBtrieve file;
    file.SetName(QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(fileName)));
    file.CreateTable(spec.constData(), static_cast<uint32_t>(spec.size()));
    return file.Name();
}

TestRecord testRecord(const char* code, const char* name)
{
    TestRecord r{};
    // The length is capped at the field: a ten-letter code fills it with no NUL, and a longer one
    // is cut.
    std::memcpy(r.Code, code, strnlen(code, sizeof r.Code));
    std::memcpy(r.Name, name, strnlen(name, sizeof r.Name));
    return r;
}

std::string keyText(const void* key, size_t size)
{
    const char* p = static_cast<const char*>(key);
    return std::string(p, strnlen(p, size));
}

std::string codeOf(const void* record) { return keyText(static_cast<const TestRecord*>(record)->Code, 10); }
std::string nameOf(const void* record) { return keyText(static_cast<const TestRecord*>(record)->Name, 30); }

}  // namespace vxtest
