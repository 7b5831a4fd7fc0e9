#pragma once
// Small data files for the wrapper tests, created through the real record manager in a
// temporary folder: a fixed-length file with a unique and a duplicate key, and a file
// with variable-length records.
#include "data/lBtrType.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <string>

namespace vxtest {

#pragma pack(push, 1)
struct [[gnu::packed]] TestRecord {
    char Code[10];  // key 1: unique
    char Name[30];  // key 2: duplicates, modifiable
};
#pragma pack(pop)
static_assert(sizeof(TestRecord) == 40);

TKeyDescription keySegment(uint16_t position, uint16_t length, uint16_t flags);
// A create buffer of one-segment keys.
QByteArray createBuffer(uint16_t recordLength, uint16_t fileFlags, std::initializer_list<TKeyDescription> keys);
QByteArray testFileSpec();  // TestRecord, keys Code and Name
QByteArray varFileSpec();   // 18-byte fixed part (16-byte key word), variable-length body

// Creates folder/fileName from spec and returns its path in the stored 8-bit form.
QByteArray createDataFile(const QString& folder, const char* fileName, const QByteArray& spec);

TestRecord testRecord(const char* code, const char* name);
std::string codeOf(const void* record);  // Code up to its first NUL
std::string nameOf(const void* record);
std::string keyText(const void* key, size_t size);  // bytes up to the first NUL

}  // namespace vxtest
