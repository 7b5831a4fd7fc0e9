/*
 * Scans XML text once, without parsing it, for a tag with too many attributes. XmlUnits settles
 * the width and byte order from the first bytes and then serves the text unit by unit; the scan
 * steps over comments, character data and instructions, and counts equals signs inside the other
 * tags. One line counter runs through both the skipping and the counting.
 */
#include "maintenance/XmlTagWidth.h"

#include <cstring>

namespace vx {

namespace {

// The file's text as code units of one width and order.
class XmlUnits {
public:
    // Only a pointer into aXml is kept, so the array must outlive this object unchanged.
    explicit XmlUnits(const QByteArray& aXml) : data_(reinterpret_cast<const unsigned char*>(aXml.constData()))
    {
        const qsizetype n = aXml.size();
        const auto starts = [&](const char* aBytes, qsizetype aLength) {
            return n >= aLength && std::memcmp(data_, aBytes, std::size_t(aLength)) == 0;
        };
        // The four-byte patterns have to be tried first: FF FE 00 00 also begins with the two-byte
        // mark FF FE.
        if (starts("\x00\x00\xFE\xFF", 4) || starts("\x00\x00\x00<", 4)) {
            width_ = 4;
            big_ = true;
        } else if (starts("\xFF\xFE\x00\x00", 4) || starts("<\x00\x00\x00", 4)) {
            width_ = 4;
        } else if (starts("\xFE\xFF", 2) || starts("\x00<", 2)) {
            width_ = 2;
            big_ = true;
        } else if (starts("\xFF\xFE", 2) || starts("<\x00", 2)) {
            width_ = 2;
        }
        // Bytes at the end that do not fill a unit are dropped: 7 bytes of width 2 give 3 units.
        size_ = n / width_;
    }
    qsizetype size() const { return size_; }
    char32_t at(qsizetype aIndex) const
    {
        const unsigned char* p = data_ + aIndex * width_;
        char32_t u = 0;
        // The lowest byte comes first: big-endian 00 3C takes p[1] = 3C, then p[0] = 00 shifted by
        // 8, giving "<".
        for (int b = 0; b < width_; ++b)
            u |= char32_t(p[big_ ? width_ - 1 - b : b]) << (8 * b);
        return u;
    }
    // Whether the units from aIndex spell aText (ASCII).
    bool spells(qsizetype aIndex, const char* aText) const
    {
        for (qsizetype i = 0; aText[i] != '\0'; ++i)
            if (aIndex + i >= size_ || at(aIndex + i) != char32_t(static_cast<unsigned char>(aText[i])))
                return false;
        return true;
    }

private:
    const unsigned char* data_;
    int width_ = 1;
    bool big_ = false;
    qsizetype size_ = 0;
};

}  // namespace

int overwideTagLine(const QByteArray& aXml, int aLimit)
{
    const XmlUnits text(aXml);
    const qsizetype n = text.size();
    int line = 1;
    // Passes over the units up to and past aEnd, counting the lines it crosses.
    const auto skipPast = [&](qsizetype aFrom, const char* aEnd) {
        qsizetype i = aFrom;
        while (i < n && !text.spells(i, aEnd)) {
            line += text.at(i) == U'\n';
            ++i;
        }
        // Without the end mark this lies past n, which ends the caller's loop.
        return i + qsizetype(std::strlen(aEnd));
    };
    qsizetype i = 0;
    while (i < n) {
        const char32_t u = text.at(i);
        if (u != U'<') {
            line += u == U'\n';
            ++i;
            continue;
        }
        if (text.spells(i, "<!--")) {
            i = skipPast(i + 4, "-->");
        } else if (text.spells(i, "<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
        } else if (text.spells(i, "<?")) {
            i = skipPast(i + 2, "?>");
        } else {
            // A start tag, an end tag or a declaration: each "=" outside quotes is one attribute.
            const int tagLine = line;
            int attributes = 0;
            char32_t quote = 0;
            for (++i; i < n; ++i) {
                const char32_t c = text.at(i);
                line += c == U'\n';
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if (c == U'"' || c == U'\'') {
                    quote = c;
                } else if (c == U'=') {
                    // With a limit of 2 the third equals sign answers, with the line of the tag's
                    // "<".
                    if (++attributes > aLimit)
                        return tagLine;
                } else if (c == U'>') {
                    ++i;
                    break;
                }
            }
        }
    }
    return 0;
}

}  // namespace vx
