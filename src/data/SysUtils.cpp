/*
 * Free helper functions over Qt and the C library: they run programs, format dates, numbers and
 * text, turn pictures, unpack resources, read settings bytes and translate system errors. They
 * keep no state between calls. Text bound for stored records or read from them passes through
 * String2Kbl and Kbl2String, as in String2Code and GetCurrencyWords. Failures are told in
 * different ways: RunAndWait returns -1, while ResourceToTempFile and GetUserNameStr throw
 * vx::SystemError.
 */
#include "data/SysUtils.h"

#include "data/Globals.h"
#include "data/KBL.h"
#include "platform/workbook/TemplateWorkbook.h"

#include <QApplication>
#include <QBitmap>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QStyle>
#include <QSysInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace {

// Sizes of the "CURRENCIES" settings record: the settings header, then thirteen entries
// of code (counted, 3), unit word (counted, 11) and cent word (counted, 11).
constexpr int kSettingsHeaderSize = 18;
// Each counted text has a length byte in front: (1 + 3) + (1 + 11) + (1 + 11) = 28, which puts the
// unit word at 4 and the cent word at 16.
constexpr int kCurrencyEntrySize = 28;
constexpr int kCurrencyEntries = 13;
constexpr int kUnitWordOffset = 4;
constexpr int kCentWordOffset = 16;

// Reads a text whose first byte is its length. The length is held to maxLength and to the bytes
// present, so a short record gives a shorter or empty text instead of a read past its end.
QByteArray countedText(const QByteArray& record, int offset, int maxLength)
{
    if (offset >= record.size())
        return {};
    const int length = std::min<int>(static_cast<unsigned char>(record[offset]), maxLength);
    return record.mid(offset + 1, std::min<int>(length, record.size() - offset - 1));
}

// Both sides of a comparison go through this, so letter case and surrounding blanks do not matter.
QByteArray currencyKey(const QByteArray& stored) { return KblUpperCase(stored).trimmed(); }

}  // namespace

// Returns the program's exit code, or -1 when it could not be started or ended abnormally; a
// program that itself exits with -1 looks the same to the caller.
int RunAndWait(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return -1;
    // Keep painting while the program runs, but take no input meanwhile.
    while (!process.waitForFinished(50) && process.state() != QProcess::NotRunning) {
        // Handling events may itself notice the end of the program; waitForFinished then returns
        // false, and the state test in the loop condition is what ends the loop.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

bool ProgIDExists(const QString& programName)
{
    return !programName.isEmpty() && !QStandardPaths::findExecutable(programName).isEmpty();
}

// A count of zero or less gives true.
bool IsZeroBuffer(const void* buffer, std::ptrdiff_t count)
{
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    for (std::ptrdiff_t i = 0; i < count; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Numbers months without a gap between years, so differences count months: 20240315 gives 2024 *
// 12 + 3 - 1 = 24290.
std::int32_t IntDate2MonthIndex(std::int32_t date) { return (date / 10000) * 12 + (date / 100) % 100 - 1; }

// Works because the month index of a January is a multiple of 12: 24290 / 3 = 8096, which is 2024
// * 4, the first quarter.
std::int32_t IntDate2Quarter(std::int32_t date) { return IntDate2MonthIndex(date) / 3; }

QString Percent2Str(double x)
{
    // Seven significant digits, then two decimals, the decimal comma.
    double v = x * 100;
    // Zero and non-finite values have no usable logarithm and skip the rounding. For x =
    // 0.12345678, v is 12.345678, magnitude 2 and scale 10^5, so v becomes 12.34568 and the text
    // "12,35".
    if (v != 0 && std::isfinite(v)) {
        const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
        const double scale = std::pow(10.0, 7 - magnitude);
        v = std::nearbyint(v * scale) / scale;
    }
    QString text = QString::number(v, 'f', 2);
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0)
        text[point] = u',';
    return text;
}

namespace {

// (width - length) div 2 fill characters in front, the rest behind.
template <typename Text, typename Fill>
Text centred(const Text& text, Fill fill, int width)
{
    // Text that is too long is returned whole, not cut.
    if (text.size() >= width)
        return text;
    // An odd fill character goes behind: four letters in width 7 get one in front and two behind.
    const int before = (width - static_cast<int>(text.size())) / 2;
    const Text out = Text(before, fill) + text;
    return out + Text(width - out.size(), fill);
}

}  // namespace

QString CenterText(const QString& text, QChar fill, int width) { return centred(text, fill, width); }

QString CenterText(const QString& text, int width) { return CenterText(text, u' ', width); }

QByteArray CenterTextA(const QByteArray& text, char fill, int width) { return centred(text, fill, width); }

QByteArray CenterTextA(const QByteArray& text, int width) { return CenterTextA(text, ' ', width); }

// Splits off one line; firstLine and rest together are always the whole text. A line break stays
// at the front of rest, so a caller that loops must drop it before the next call.
void WrapAtWidth(const QString& text, int width, QString& firstLine, QString& rest)
{
    const qsizetype limit = std::max(width, 0);
    qsizetype length = text.size();
    const qsizetype lineBreak = text.indexOf(QStringLiteral("\r\n"));
    if (lineBreak >= 0 && lineBreak <= limit) {
        length = lineBreak;
    } else if (text.size() > limit) {
        auto breaksAfter = [](QChar c) { return c == u' ' || c == u'\t' || c == u'-'; };
        length = limit;  // a word longer than the line is cut
        // A break character just past the limit lets the line use its full width: "one two three"
        // at 7 gives "one two" and " three". Otherwise the cut goes after the last break character
        // inside: at 8, "one two " and "three".
        if (!breaksAfter(text[limit])) {
            for (qsizetype i = limit - 1; i > 0; --i)
                if (breaksAfter(text[i])) {
                    length = i + 1;
                    break;
                }
        }
    }
    // firstLine is written while text is still needed, so the two must not be the same object.
    firstLine = text.left(length);
    rest = text.mid(length);
}

QString RemoveTildes(const QString& text)
{
    QString out = text;
    out.remove(u'~');
    return out;
}

// The cut to the code's size comes after the conversion, so it counts stored bytes.
code_type String2Code(const QString& text)
{
    code_type code{};
    code.clear();
    if (!text.isEmpty())
        code.setRaw(String2Kbl(text).left(static_cast<qsizetype>(code_type::Size)));
    return code;
}

QString TemplateFieldName(int n)
{
    if (n >= 0 && n <= 99)
        return QStringLiteral("@%1").arg(n, 2, 10, QChar(u'0'));
    // Letters carry the tens above 99 and keep the name at three characters: 137 gives "@D7", 179
    // gives "@H9". Numbers outside 0 to 179 give a bare "@".
    if (n >= 100 && n <= 179)
        return QStringLiteral("@") + QChar(u'A' + (n - 100) / 10) + QChar(u'0' + n % 10);
    return QStringLiteral("@");
}

QString VersionByte2Str(std::uint8_t version)
{
    // High four bits before the point, low four after it, both in decimal: 0x1A gives "1.10".
    return QStringLiteral("%1.%2").arg(version >> 4).arg(version & 0x0F);
}

QIcon Bitmap2Icon(const QImage& bitmap)
{
    if (bitmap.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(bitmap);
    // The mask colour is taken from the bottom-left pixel; the null test above keeps this read
    // inside the picture.
    const QRgb transparent = bitmap.pixel(0, bitmap.height() - 1);
    pixmap.setMask(QBitmap::fromImage(bitmap.createMaskFromColor(transparent, Qt::MaskInColor)));
    const int size = QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize) : 32;
    return QIcon(pixmap.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void RotateBitmap(const QImage& source, QImage& dest, int angle)
{
    // src keeps its own hold on the pixels, so dest may be the same object as source.
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width();
    const int h = src.height();
    // The remainder of a negative number is negative in C++; adding 360 brings -90 to 270.
    const int turn = ((angle % 360) + 360) % 360;
    if (turn == 90 || turn == 270) {
        dest = QImage(h, w, QImage::Format_ARGB32);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                // 90: row r becomes column r read from the bottom; 270 the mirror order.
                if (turn == 90)
                    dest.setPixel(r, w - 1 - c, src.pixel(c, r));
                else
                    dest.setPixel(h - 1 - r, c, src.pixel(c, r));
            }
        return;
    }
    // Other angles, 0 and 180 included, keep the size of the image passed in dest and overwrite
    // its content; a null dest takes the source's size.
    if (dest.isNull())
        dest = QImage(w, h, QImage::Format_ARGB32);
    else
        dest = dest.convertToFormat(QImage::Format_ARGB32);
    const double radians = angle * M_PI / 180;
    const double cosA = std::cos(radians);
    const double sinA = std::sin(radians);
    const double cxDest = (dest.width() - 1) / 2.0;
    const double cyDest = (dest.height() - 1) / 2.0;
    const double cxSrc = (w - 1) / 2.0;
    const double cySrc = (h - 1) / 2.0;
    // Walks the target and looks up the source pixel for each point, so rounding leaves no holes.
    // Points that fall outside the source become grey.
    for (int y = 0; y < dest.height(); ++y)
        for (int x = 0; x < dest.width(); ++x) {
            const double dx = x - cxDest;
            const double dy = y - cyDest;
            const int sx = static_cast<int>(std::lround(cxSrc + dx * cosA + dy * sinA));
            const int sy = static_cast<int>(std::lround(cySrc - dx * sinA + dy * cosA));
            const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
            dest.setPixel(x, y, inside ? src.pixel(sx, sy) : qRgb(192, 192, 192));
        }
}

void DrawRotatedText(const QString& text, int orientation, QPainter& painter, bool embossed, int offset,
                     const QRect& rect)
{
    painter.save();
    // With the origin at the centre of rect, the text box is laid out around zero and turns about
    // that centre. offset acts after the turn: it shifts the text right for orientation 0 and left
    // otherwise.
    painter.translate(rect.center());
    painter.rotate(orientation == 0 ? -90 : 90);
    const QFontMetrics metrics(painter.font());
    const QRect box(-metrics.horizontalAdvance(text) / 2, -metrics.height() / 2 + offset,
                    metrics.horizontalAdvance(text), metrics.height());
    const QPalette palette = QApplication::palette();
    if (embossed) {
        painter.setPen(palette.color(QPalette::Light));
        // The light copy, one pixel off, must be drawn first so that the dark text covers it.
        painter.drawText(box.translated(1, 1), Qt::AlignCenter, text);
        painter.setPen(palette.color(QPalette::Dark));
    }
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

QString ResourceToTempFile(const QString& name, const QString& type)
{
    QFile resource(QStringLiteral(":/%1/%2").arg(type, name));
    if (!resource.open(QIODevice::ReadOnly))
        throw vx::SystemError(resource.errorString());
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/~XXXXXX"));
    // The file has to outlive this object; the caller owns it and must delete it. For the same
    // reason a failed write below removes it by hand.
    file.setAutoRemove(false);
    if (!file.open())
        throw vx::SystemError(file.errorString());
    const QByteArray data = resource.readAll();
    if (file.write(data) != data.size() || !file.flush()) {
        const QString failure = file.errorString();
        file.remove();
        throw vx::SystemError(failure);
    }
    return file.fileName();
}

void GetCurrencyWords(const QString& code, const QByteArray& currenciesRecord, QString& unitWord,
                      QString& centWord)
{
    const QByteArray key = currencyKey(String2Kbl(code));
    auto entryAt = [&](int i) { return kSettingsHeaderSize + i * kCurrencyEntrySize; };
    // Entry 0 is the fallback and is not compared. The loop does not stop at a match, so the last
    // of several equal codes wins.
    int chosen = 0;
    for (int i = 1; i < kCurrencyEntries; ++i)
        if (currencyKey(countedText(currenciesRecord, entryAt(i), 3)) == key)
            chosen = i;
    unitWord = Kbl2String(countedText(currenciesRecord, entryAt(chosen) + kUnitWordOffset, 11));
    centWord = Kbl2String(countedText(currenciesRecord, entryAt(chosen) + kCentWordOffset, 11));
}

bool IsWow64()
{
    // True only for a 32-bit build on a 64-bit processor.
    return QSysInfo::WordSize == 32 && QSysInfo::currentCpuArchitecture().contains(QStringLiteral("64"));
}

QString GetOsName()
{
    const QString caption = QSysInfo::prettyProductName().trimmed();
    const QString version = QSysInfo::kernelVersion().trimmed();
    if (caption.isEmpty())
        return QSysInfo::kernelType() + u' ' + version;
    return version.isEmpty() ? caption : caption + QStringLiteral(", version ") + version;
}

QString GetOsVersionText() { return GetOsName(); }

QString GetComputerNameStr() { return QSysInfo::machineHostName(); }

QString GetUserNameStr()
{
    // getpwuid can return null without setting errno when there is no such user; clearing it first
    // tells that case apart, which is then reported as ENOENT.
    errno = 0;
    const passwd* entry = getpwuid(geteuid());
    if (entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    const int failure = errno;
    throw vx::SystemError(QString::fromLocal8Bit(std::strerror(failure != 0 ? failure : ENOENT)));
}

// Replaces characters one for one, so the length stays: "A/1..2" becomes "A_1__2". Empty text
// gives "_", so the part is never empty.
QString DocumentFileNamePart(const QString& aText)
{
    QString safe = aText;
    for (QChar& c : safe)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\<>:\"|?*").contains(c))
            c = u'_';
    while (safe.contains(QStringLiteral("..")))
        safe.replace(QStringLiteral(".."), QStringLiteral("__"));
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

// Measures sheet 1, then selects the caller's sheet again.
void XlsTemplateSize(vx::TemplateWorkbook& workbook, int& Rows, int& Columns)
{
    const int current = workbook.currentSheet();
    workbook.selectSheet(1);
    Rows = workbook.rowCount();
    Columns = workbook.columnCount();
    workbook.selectSheet(current);
}

// Turns an errno value into an I/O result number. A missing file gives 2 if its folder exists and
// 3 if not; errors without a case of their own give 101 when writing, otherwise 100.
int ioResultOf(int aErrno, const QString& aFileName, bool aWriting)
{
    switch (aErrno) {
    case ENOENT: return QFileInfo(aFileName).absoluteDir().exists() ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case EROFS: return 150;
    default: return aWriting ? 101 : 100;
    }
}
