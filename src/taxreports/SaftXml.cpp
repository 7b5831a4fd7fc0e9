/*
 * Turns a sequence of element calls into escaped UTF-8 and hands it to the device in large pieces.
 * The stack of open levels drives the output: a level may wait unwritten until an element below it
 * is written, which brings out the waiting ones first. A start tag stays unended until the next
 * call shows whether content follows, so attributes can still join it and an empty element can
 * close in the short form. What is left below a piece's size reaches the device only through
 * flush().
 */
#include "taxreports/SaftXml.h"

#include "taxreports/TaxCheckFeed.h"

#include <QIODevice>

#include <cstring>
#include <utility>

namespace vx::saft {

namespace {

constexpr qsizetype kPiece = 1 << 20;

}  // namespace

SaftXml::SaftXml(QIODevice& aOut) : out_(aOut) { buffer_.reserve(kPiece + 4096); }

void SaftXml::startDocument(const QString& aRoot)
{
    static constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    put(kDeclaration, sizeof kDeclaration - 1);
    start(aRoot);
}

void SaftXml::endDocument()
{
    while (!open_.empty())
        close();
    put("\n", 1);
}

void SaftXml::open(const QString& aName) { open_.push_back({aName, false}); }

void SaftXml::start(const QString& aName)
{
    materialize();
    beginElement(aName);
    open_.push_back({aName, true});
}

void SaftXml::attribute(const QString& aName, const QString& aValue)
{
    // Once content or an end tag has followed, the start tag is finished and the attribute is
    // dropped without a report.
    if (!startTagOpen_)
        return;
    put(" ", 1);
    putName(aName);
    put("=\"", 2);
    putEscaped(aValue, true);
    put("\"", 1);
}

void SaftXml::close()
{
    if (open_.empty())
        return;
    const Level level = std::move(open_.back());
    open_.pop_back();
    // A waiting container ends without output. startTagOpen_ stays as it is, because it belongs to
    // an element further out: after start(A), open(B), close(), A can still take attributes.
    if (!level.Written)
        return;
    // Any child or text would have ended the start tag, so this element is empty.
    if (startTagOpen_) {
        startTagOpen_ = false;
        put("/>", 2);
        return;
    }
    put("</", 2);
    putName(level.Name);
    put(">", 1);
}

void SaftXml::text(const QString& aName, const QString& aValue)
{
    materialize();
    beginElement(aName);
    endStartTag();
    putEscaped(aValue, false);
    put("</", 2);
    putName(aName);
    put(">", 1);
}

void SaftXml::optionalText(const QString& aName, const QString& aValue)
{
    // Returning before text() matters: an empty value must not bring out the containers that wait
    // for a first child.
    if (!aValue.isEmpty())
        text(aName, aValue);
}

void SaftXml::nil(const QString& aName)
{
    materialize();
    beginElement(aName);
    attribute(QStringLiteral("xsi:nil"), QStringLiteral("true"));
    // Cleared by hand, since the short ending replaces the ">" that endStartTag() would add.
    startTagOpen_ = false;
    put("/>", 2);
}

bool SaftXml::flush()
{
    materialize();
    endStartTag();
    pass();
    // Neither flag is ever reset, so after one failure every later flush() gives false too.
    return !refused_ && !invalidText_;
}

void SaftXml::materialize()
{
    // Outermost first, so each parent's start tag precedes its child's; beginElement() ends the
    // parent's tag on the way.
    for (Level& level : open_)
        if (!level.Written) {
            beginElement(level.Name);
            level.Written = true;
        }
}

void SaftXml::endStartTag()
{
    if (startTagOpen_) {
        startTagOpen_ = false;
        put(">", 1);
    }
}

void SaftXml::beginElement(const QString& aName)
{
    endStartTag();
    put("<", 1);
    putName(aName);
    startTagOpen_ = true;
}

void SaftXml::put(const char* aBytes, qsizetype aSize)
{
    buffer_.append(aBytes, aSize);
    if (buffer_.size() >= kPiece)
        pass();
}

void SaftXml::putName(QStringView aName)
{
    const qsizetype at = buffer_.size();
    // Sized for one byte a unit, which holds for ASCII names; any other name is cut off again
    // below and encoded whole.
    buffer_.resize(at + aName.size());
    char* out = buffer_.data() + at;
    bool ascii = true;
    for (const QChar c : aName) {
        ascii = ascii && c.unicode() < 0x80;
        *out++ = char(c.unicode());
    }
    if (!ascii) {
        buffer_.resize(at);
        buffer_.append(aName.toUtf8());
    }
}

// One pass over the UTF-16 text: the characters markup gives a meaning escaped as a general
// stream writer escapes them (in an attribute the white space too, which a parser would
// otherwise fold), the rest encoded as UTF-8 (at most three bytes a unit).
void SaftXml::putEscaped(QStringView aText, bool aAttribute)
{
    const qsizetype at = buffer_.size();
    // Six bytes a unit is the worst case (a quotation mark), so the loop needs no bounds checks.
    // "A<" reserves 12 bytes and uses 5; the rest is cut off at the end.
    buffer_.resize(at + aText.size() * 6);
    char* const begin = buffer_.data() + at;
    char* out = begin;
    const char16_t* p = aText.utf16();
    const char16_t* const end = p + aText.size();
    const auto entity = [&out](const char* aEntity, std::size_t aLength) {
        std::memcpy(out, aEntity, aLength);
        out += aLength;
    };
    for (; p < end; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            switch (c) {
            case u'<': entity("&lt;", 4); break;
            case u'>': entity("&gt;", 4); break;
            case u'&': entity("&amp;", 5); break;
            case u'"': entity("&quot;", 6); break;
            case u'\t': aAttribute ? entity("&#9;", 4) : void(*out++ = '\t'); break;
            case u'\n': aAttribute ? entity("&#10;", 5) : void(*out++ = '\n'); break;
            case u'\r': aAttribute ? entity("&#13;", 5) : void(*out++ = '\r'); break;
            default:
                // A control character is left out of the output and only remembered in the flag.
                if (c < 0x20)
                    invalidText_ = true;
                else
                    *out++ = char(c);
            }
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            // A surrogate pair becomes four bytes: D83D DE00 is U+1F600, written F0 9F 98 80. The
            // extra step skips the low half.
            const char32_t u = QChar::surrogateToUcs4(c, p[1]);
            ++p;
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c) || c >= 0xFFFE) {
            invalidText_ = true;
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    buffer_.resize(at + (out - begin));
    if (buffer_.size() >= kPiece)
        pass();
}

void SaftXml::pass()
{
    if (buffer_.isEmpty())
        return;
    // Taken before the buffer is given away below, when its size would be lost.
    const qsizetype size = buffer_.size();
    passed_ += size;
    // After a refusal the bytes are counted but dropped, so the buffer cannot grow and nothing
    // follows the gap.
    if (refused_) {
        buffer_.resize(0);
        return;
    }
    // The schema check's queue takes the buffer itself: the writer starts a new one.
    if (auto* feeding = dynamic_cast<vx::TaxFeedingDevice*>(&out_)) {
        refused_ = !feeding->writePiece(std::exchange(buffer_, QByteArray()));
        buffer_.reserve(kPiece + 4096);
        return;
    }
    // A write of fewer bytes than given counts as a refusal too.
    refused_ = out_.write(buffer_) != size;
    buffer_.resize(0);
}

}  // namespace vx::saft
