#pragma once
// The record manager's benchmark file: 100-byte records with three keys (a unique number, a
// case-blind name with duplicates, a date with duplicates), as a create buffer and records.
#include <cstdint>
#include <string>

namespace vxbench {

constexpr uint16_t kBtrRecordLength = 100;

inline std::string le16(uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; }
inline std::string le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

inline std::string btrCreateBuffer() {
    std::string b = le16(kBtrRecordLength) + le16(4096) + le16(3) + std::string(10, '\0');
    auto seg = [](uint16_t pos, uint16_t len, uint16_t flags, uint8_t type) {
        return le16(pos) + le16(len) + le16(flags) + std::string(4, '\0') + char(type) + std::string(3, '\0') +
               char(1) + char(0);
    };
    b += seg(1, 4, 0x0100, 1) + seg(5, 20, 0x0123, 0) + seg(25, 4, 0x0103, 3);
    b += char(0xAC) + std::string("vexaLIE2");
    for (int i = 0; i < 256; ++i) b += char(i >= 'a' && i <= 'z' ? i - 32 : i);
    return b;
}

inline std::string btrRecord(int i) {
    std::string r(kBtrRecordLength, '\0');
    r.replace(0, 4, le32(uint32_t(i)));
    const std::string name = "Vardas" + std::to_string((i * 7919) % 50000);
    r.replace(4, name.size(), name);
    r.replace(24, 4, le32(20200101 + uint32_t(i % 1000)));
    return r;
}

}  // namespace vxbench
