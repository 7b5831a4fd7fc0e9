// File specifications from create buffers, and the one encoder of key byte images.
#include "platform/btrieve/BtrInternal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vx::btr {
namespace {

// Assembled byte by byte, low byte first, so the result does not depend on the host's byte order
// or on alignment: 0x34 0x12 reads as 0x1234.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

constexpr uint32_t kImageHeaderSize = 16;
constexpr uint32_t kSegmentSize = 16;
constexpr uint32_t kAcsSize = 265;
constexpr uint8_t kAcsSignature = 0xAC;
constexpr size_t kMaxKeys = 119;

// Without kfExtType the type byte is ignored and only kfBin decides the kind. With it, the type is
// checked together with its length. Some cases set kind and still refuse the length, so kind
// counts only when kOk is returned.
int16_t segmentKind(uint16_t flags, uint8_t type, uint16_t len, SegKind& kind) {
    if (!(flags & kfExtType)) {
        kind = (flags & kfBin) ? SegKind::Unsigned : SegKind::String;
        return kOk;
    }
    switch (type) {
    case 0: kind = SegKind::String; return kOk;
    case 1:
        kind = SegKind::Integer;
        return (len == 1 || len == 2 || len == 4 || len == 8) ? kOk : kKeyLength;
    case 3: kind = SegKind::Date; return len == 4 ? kOk : kKeyLength;
    case 10: kind = SegKind::LString; return len >= 2 ? kOk : kKeyLength;
    case 11: kind = SegKind::ZString; return kOk;
    case 14: kind = SegKind::Unsigned; return kOk;
    case 15: kind = SegKind::AutoInc; return (len == 2 || len == 4) ? kOk : kKeyLength;
    default: return kKeyType;
    }
}

// Writes the fixed-width image of one segment (inv. 1) at out: seg.len bytes.
[[gnu::always_inline]] inline void encodeSegment(const Segment& seg, const uint8_t* p, const uint8_t* weights,
                                                uint8_t* out) {
    // Weights replace bytes one for one, so they never change a width. Only the three text kinds
    // go through weigh; numbers ignore kfAcs here.
    const bool acs = (seg.flags & kfAcs) && weights;
    auto weigh = [&](size_t n) {
        if (acs)
            for (size_t j = 0; j < n; ++j) out[j] = weights[p[j]];
        else
            std::memcpy(out, p, n);
    };
    switch (seg.kind) {
    case SegKind::String: weigh(seg.len); break;
    case SegKind::ZString: {
        // Text ends at its NUL; zero padding keeps a shorter text before a longer one.
        const size_t n = strnlen(reinterpret_cast<const char*>(p), seg.len);
        // The search for the NUL stops at seg.len, so text that fills its field without one is
        // taken whole and nothing is padded.
        weigh(n);
        std::memset(out + n, 0, seg.len - n);
        break;
    }
    case SegKind::LString: {
        // Padded text first, its length last: embedded zeros still order exactly.
        const size_t n = std::min<size_t>(p[0], seg.len - 1u);
        // The count was capped at seg.len - 1 before this step, so an oversized length byte cannot
        // read past the segment. With seg.len 5, the bytes 3 a b c x become a b c 0 3; the stray x
        // is dropped.
        ++p;
        weigh(n);
        std::memset(out + n, 0, seg.len - 1u - n);
        out[seg.len - 1u] = uint8_t(n);
        break;
    }
    case SegKind::Integer:
    case SegKind::Date:
        // Numbers are stored low byte first; reversing them lets a plain byte comparison order
        // them. A four-byte Integer 1 becomes 80 00 00 01 and -1 becomes 7F FF FF FF.
        for (size_t j = 0; j < seg.len; ++j) out[j] = p[seg.len - 1 - j];
        out[0] ^= 0x80;  // negatives before positives
        break;
    case SegKind::Unsigned:
    case SegKind::AutoInc:
        for (size_t j = 0; j < seg.len; ++j) out[j] = p[seg.len - 1 - j];
        break;
    }
    // Complementing comes last so that it covers padding, length byte and sign bit too; as every
    // image has the same width, this exactly reverses the order.
    if (seg.flags & kfDesc)
        for (size_t j = 0; j < seg.len; ++j) out[j] = uint8_t(~out[j]);
}

// The inverse of encodeSegment for a segment keyDecodable allows. It runs on every entry of a
// key-only walk: one pass over the bytes.
void decodeSegment(const Segment& seg, const uint8_t* in, uint8_t* out) {
    const uint8_t flip = (seg.flags & kfDesc) ? 0xFF : 0x00;
    const size_t n = seg.len;
    switch (seg.kind) {
    case SegKind::String:
        if (!flip)
            std::memcpy(out, in, n);
        else
            for (size_t j = 0; j < n; ++j) out[j] = uint8_t(in[j] ^ flip);
        break;
    case SegKind::Integer:
    case SegKind::Date:
    case SegKind::Unsigned:
    case SegKind::AutoInc:
        if (n == 4) {
            // The common width in one turn of the bytes.
            uint32_t v;
            // Copied through memcpy because a segment may start at an unaligned offset within the
            // image.
            std::memcpy(&v, in, 4);
            v = __builtin_bswap32(v) ^ (flip ? 0xFFFFFFFFu : 0u);
            std::memcpy(out, &v, 4);
        } else {
            for (size_t j = 0; j < n; ++j) out[j] = uint8_t(in[n - 1 - j] ^ flip);
        }
        // The sign bit, turned for the order, is the image's first byte and the value's last.
        if (seg.kind == SegKind::Integer || seg.kind == SegKind::Date) out[n - 1] ^= 0x80;
        break;
    case SegKind::ZString:
    case SegKind::LString: break;  // never decoded (keyDecodable)
    }
}

}  // namespace

// Reads a 16-byte header, then 16 bytes per segment, key after key, then one collating block if
// any segment asks for it. Everything is gathered in a local spec, so a refused buffer leaves the
// caller's spec untouched.
int16_t parseCreateBuffer(const uint8_t* buf, uint32_t len, FileSpec& spec) {
    if (!buf || len < kImageHeaderSize) return kDataBufferLength;
    FileSpec s;
    s.recordLength = u16(buf);
    s.pageSize = u16(buf + 2);
    const uint16_t keyCount = u16(buf + 4);
    s.fileFlags = u16(buf + 10);
    s.variable = s.fileFlags & 1;
    if (s.pageSize < 512 || s.pageSize > 16384 || s.pageSize % 512) return kPageSize;
    if (s.recordLength == 0 || s.recordLength > kMaxRecord) return kRecordLength;
    if (keyCount > kMaxKeys) return 26;

    uint32_t off = kImageHeaderSize;
    bool anyAcs = false;
    for (uint16_t k = 0; k < keyCount; ++k) {
        Key key;
        uint32_t keyLength = 0;  // wide: six segments of 10 923 bytes must not wrap to 2
        // One turn per segment; kfSegment says that another of the same key follows. The room
        // check precedes every read, so a buffer that ends while the flag is still set is refused.
        for (;;) {
            if (off + kSegmentSize > len) return kDataBufferLength;
            const uint8_t* p = buf + off;
            Segment seg;
            const uint16_t pos1 = u16(p);
            seg.len = u16(p + 2);
            seg.flags = u16(p + 4);
            seg.nullValue = p[11];
            if (seg.len == 0) return kKeyLength;
            // Positions count from 1. Zero must be refused separately, since the subtraction would
            // wrap and could pass. In a 100-byte record a four-byte segment may start at 97 (96 +
            // 4 = 100) but not at 98.
            if (pos1 == 0 || uint32_t(pos1) - 1 + seg.len > s.recordLength) return kKeyPosition;
            seg.pos = uint16_t(pos1 - 1);
            if (int16_t st = segmentKind(seg.flags, p[10], seg.len, seg.kind)) return st;
            anyAcs = anyAcs || (seg.flags & kfAcs);
            // The first segment sets the flags for the whole key. Later ones must agree on kfDup
            // and kfMod, while their kfNull is not looked at.
            if (key.segs.empty()) {
                key.dup = seg.flags & kfDup;
                key.mod = seg.flags & kfMod;
                key.nullable = seg.flags & kfNull;
            } else if (bool(seg.flags & kfDup) != key.dup || bool(seg.flags & kfMod) != key.mod) {
                return kInconsistentFlags;
            }
            key.autoinc = key.autoinc || seg.kind == SegKind::AutoInc;
            keyLength += seg.len;
            key.segs.push_back(seg);
            s.segmentSpecs.append(reinterpret_cast<const char*>(p), kSegmentSize);
            off += kSegmentSize;
            if (!(seg.flags & kfSegment)) break;
        }
        // Tested on the wide sum, before it is narrowed to 16 bits.
        if (keyLength > kMaxKeyLength) return kKeyLength;
        key.length = uint16_t(keyLength);
        // A lone four-byte number can be decoded with one swap and one XOR. For a descending
        // Integer the mask is 0xFFFFFFFF ^ 0x80000000 = 0x7FFFFFFF: value 1 has the image
        // 7FFFFFFE, and the mask turns it back into 1.
        if (key.segs.size() == 1 && key.length == 4) {
            const Segment& seg = key.segs.front();
            const bool isSigned = seg.kind == SegKind::Integer || seg.kind == SegKind::Date;
            key.oneNumber = isSigned || seg.kind == SegKind::Unsigned || seg.kind == SegKind::AutoInc;
            key.numberFlip = ((seg.flags & kfDesc) ? 0xFFFFFFFFu : 0u) ^ (isSigned ? 0x80000000u : 0u);
        }
        // The next number is taken from the highest value: one segment, unique.
        if (key.autoinc && (key.segs.size() != 1 || key.dup)) return kInconsistentFlags;
        s.keys.push_back(std::move(key));
    }
    if (anyAcs) {
        // The block sits right after the last segment and is shared by all keys. It is kept whole,
        // signature included.
        if (off + kAcsSize > len || buf[off] != kAcsSignature) return kBadAltSequence;
        s.acsBlock.assign(reinterpret_cast<const char*>(buf + off), kAcsSize);
    }
    spec = std::move(s);
    return kOk;
}

// With src.packed the segments lie end to end in src.bytes; otherwise each is read at its record
// position. The source must cover those bytes, as no length is passed to check.
bool encodeKey(const FileSpec& spec, const Key& key, const SegmentSource& src, std::string& image) {
    if (key.nullable) {
        bool allNull = true;
        size_t off = 0;
        // A key is null only if every byte of every segment equals that segment's nullValue. With
        // two blank-null segments, a blank first and a filled second still give an image.
        for (size_t i = 0; i < key.segs.size() && allNull; ++i) {
            const Segment& seg = key.segs[i];
            const uint8_t* p = src.bytes + (src.packed ? off : seg.pos);
            off += seg.len;
            for (size_t j = 0; j < seg.len; ++j)
                if (p[j] != seg.nullValue) { allNull = false; break; }
        }
        if (allNull) {
            image.clear();
            return false;  // inv. 2
        }
    }
    const uint8_t* weights = spec.acsBlock.empty() ? nullptr : spec.weights();
    // The segments write every byte: an image of the key's length is overwritten as it stands.
    if (image.size() != key.length) image.resize(key.length);
    auto* out = reinterpret_cast<uint8_t*>(image.data());
    size_t off = 0;
    for (const Segment& seg : key.segs) {
        // The output is packed in either case, so a segment has the same offset in the image as in
        // a packed key; decodeKey relies on this.
        encodeSegment(seg, src.bytes + (src.packed ? off : seg.pos), weights, out + off);
        off += seg.len;
    }
    return true;
}

// Refuses keys whose image loses information: the text kinds drop bytes beyond their end, and
// weights may map different bytes to one. Without a collating block kfAcs had no effect on
// encoding, so it does not matter here.
bool keyDecodable(const FileSpec& spec, const Key& key) {
    for (const Segment& seg : key.segs) {
        if (seg.kind == SegKind::ZString || seg.kind == SegKind::LString) return false;
        if ((seg.flags & kfAcs) && !spec.acsBlock.empty()) return false;
    }
    return true;
}

void decodeKey(const Key& key, const std::string& image, uint8_t* out) {
    const auto* in = reinterpret_cast<const uint8_t*>(image.data());
    if (key.oneNumber) {
        uint32_t v;
        std::memcpy(&v, in, 4);
        v = __builtin_bswap32(v) ^ key.numberFlip;
        std::memcpy(out, &v, 4);
        return;
    }
    size_t off = 0;
    for (const Segment& seg : key.segs) {
        decodeSegment(seg, in + off, out + off);
        off += seg.len;
    }
}

// Collects the key's raw bytes from a record in the packed layout that encodeKey reads when
// src.packed is set.
void keyValueOf(const Key& key, const std::string& rec, std::string& out) {
    if (out.size() != key.length) out.resize(key.length);
    size_t off = 0;
    for (const Segment& seg : key.segs) {
        // Bytes past a short record's end are zeros.
        const size_t n = seg.pos < rec.size() ? std::min<size_t>(seg.len, rec.size() - seg.pos) : 0;
        // A segment at position 8 of length 4 in a 10-byte record copies two bytes and zeroes two.
        if (n) std::memcpy(out.data() + off, rec.data() + seg.pos, n);
        if (n < seg.len) std::memset(out.data() + off + n, 0, seg.len - n);
        off += seg.len;
    }
}

// The order is part of the result, since verification compares the whole list: fixed columns, all
// key images, then the values. Value columns keep their key's number, so keys without one leave
// gaps.
std::vector<std::string> recordTableColumns(const FileSpec& spec, bool withValues) {
    std::vector<std::string> names{"id", "ver", "rec"};
    for (size_t k = 0; k < spec.keys.size(); ++k) names.push_back(keyImageColumn(k));
    if (withValues)
        for (size_t k = 0; k < spec.keys.size(); ++k)
            if (keepsKeyValue(spec, spec.keys[k])) names.push_back(keyValueColumn(k));
    return names;
}

}  // namespace vx::btr
