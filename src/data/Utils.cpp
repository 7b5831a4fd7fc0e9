/*
 * Trims, pads and converts text and numbers, greys button pictures, reads printer margins, and
 * copies, moves or deletes files. The functions are mostly independent; what they share are small
 * local helpers, such as trimBytes for the byte strings and copyPath and movePath for the file
 * operations. ShellFileOperation expands its source into paths, works through them one by one and
 * reports failure as false, whereas ShellCopyFile throws a numbered EVexadorException. The icon
 * cache in SetGreyedGlyph is the only state kept between calls.
 */
#include "data/Utils.h"

#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/WaitCursor.h"
#include "platform/files/OwnerOnly.h"
#include "platform/files/WholeFile.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPageLayout>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace {

bool isSpaceChar(char c) { return c == ' '; }
// Compared as unsigned: where char is signed, a letter byte such as 0xE1 would be negative and be
// trimmed like a blank. Control characters and zero bytes are trimmed too.
bool isTrimmed(char c) { return uint8_t(c) <= uint8_t(' '); }

// The right end is trimmed in either case; aLeft adds the left end. A text of nothing but trimmed
// bytes gives an empty result, because the second loop stops at from.
template <class Pred>
QByteArray trimBytes(const QByteArray& aText, Pred aPred, bool aLeft)
{
    qsizetype from = 0, to = aText.size();
    while (aLeft && from < to && aPred(aText[from]))
        ++from;
    while (to > from && aPred(aText[to - 1]))
        --to;
    return aText.mid(from, to - from);
}

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double aValue) { return int(std::nearbyint(aValue)); }

double millimetresPerUnit(QPageLayout::Unit aUnit)
{
    switch (aUnit) {
    case QPageLayout::Millimeter: return 1.0;
    case QPageLayout::Point: return 25.4 / 72.0;
    case QPageLayout::Inch: return 25.4;
    case QPageLayout::Pica: return 25.4 / 6.0;
    case QPageLayout::Didot: return 0.375;
    case QPageLayout::Cicero: return 4.5;
    }
    return 1.0;
}

fs::path toPath(const QString& aPath) { return fs::path(QFile::encodeName(aPath).toStdString()); }

bool hasWildcard(const QString& aName) { return aName.contains(QLatin1Char('*')) || aName.contains(QLatin1Char('?')); }

// The paths a source names: itself, or the matches of its wildcard name.
QList<QString> expandSource(const QString& aSource)
{
    const QFileInfo info(aSource);
    // Only the last part of the path may hold a wildcard. A plain name is returned without
    // checking that it exists; ShellFileOperation does that.
    if (!hasWildcard(info.fileName()))
        return {aSource};
    // As on the shell, "*.*" also matches names without a dot.
    const QString pattern = info.fileName() == QLatin1String("*.*") ? QStringLiteral("*") : info.fileName();
    QList<QString> paths;
    // Hidden and system entries are included. "." and ".." must stay out, or an operation on "*"
    // would reach the folder itself and its parent.
    const QDir dir = info.dir();
    for (const QFileInfo& match :
         dir.entryInfoList({pattern}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        paths.append(match.filePath());
    return paths;
}

// A file, or a folder with everything in it, copied as this program makes files and folders.
bool copyPath(const fs::path& aFrom, const fs::path& aTo)
{
    const QString from = QFile::decodeName(aFrom.c_str()), to = QFile::decodeName(aTo.c_str());
    // isDir follows links, so a link to a folder is copied as a folder with its contents.
    if (!QFileInfo(from).isDir())
        return vx::copyWholeFile(from, to);
    if (!vx::makeFolders(to))
        return false;
    // In the loop the recursive call stands before "&& ok", so the remaining entries are still
    // copied after one has failed, and the failure is kept.
    bool ok = true;
    for (const QFileInfo& entry :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        ok = copyPath(aFrom / toPath(entry.fileName()), aTo / toPath(entry.fileName())) && ok;
    return ok;
}

// Tries a rename first and falls back to copying after any rename error. The source is removed
// only once the whole copy has succeeded; after an incomplete copy it stays whole, and what was
// already copied stays at the target.
bool movePath(const fs::path& aFrom, const fs::path& aTo)
{
    std::error_code ec;
    fs::rename(aFrom, aTo, ec);
    if (!ec)
        return true;
    // Another file system: copy, then remove what was copied.
    if (!copyPath(aFrom, aTo))
        return false;
    fs::remove_all(aFrom, ec);
    return !ec;
}

}  // namespace

QString TrimRightSpaces(const QString& aText)
{
    qsizetype to = aText.size();
    while (to > 0 && aText[to - 1] == QLatin1Char(' '))
        --to;
    return aText.left(to);
}

QByteArray TrimSpacesA(const QByteArray& aText) { return trimBytes(aText, isSpaceChar, true); }
QByteArray TrimA(const QByteArray& aText) { return trimBytes(aText, isTrimmed, true); }
QByteArray TrimRightA(const QByteArray& aText) { return trimBytes(aText, isTrimmed, false); }

// Positions count from 1, and 0 means not found: "b" in "abc" gives 2. An empty aSub is answered
// with 0 here, since indexOf would find it at the start.
int PosA(const QByteArray& aSub, const QByteArray& aText)
{
    return aSub.isEmpty() ? 0 : int(aText.indexOf(aSub) + 1);
}

// The padding functions do not cut: a text already longer than aWidth comes back whole.
QByteArray PadRightA(const QByteArray& aText, int aWidth) { return aText.leftJustified(aWidth, ' '); }
QByteArray PadLeftA(const QByteArray& aText, int aWidth) { return aText.rightJustified(aWidth, ' '); }
QString PadRight(const QString& aText, int aWidth) { return PadRightChar(aText, QLatin1Char(' '), aWidth); }
QString PadRightSpaces(const QString& aText, int aWidth) { return PadRight(aText, aWidth); }
QString Quoted(const QString& aText) { return QLatin1Char('"') + aText + QLatin1Char('"'); }
QString PadLeft(const QString& aText, int aWidth) { return PadLeftChar(aText, QLatin1Char(' '), aWidth); }
QString PadRightChar(const QString& aText, QChar aChar, int aWidth) { return aText.leftJustified(aWidth, aChar); }
QString PadLeftChar(const QString& aText, QChar aChar, int aWidth) { return aText.rightJustified(aWidth, aChar); }

QString Code2String(const code_type& aCode) { return Kbl2String(aCode.raw()); }

// Writes about aDigits significant digits with a decimal comma. For 1234.5 and 12 digits the
// exponent is 3, which leaves 9 decimals, "1234.500000000", shortened to "1234,5".
QString Float2StrDigits(int aDigits, double aValue)
{
    const QString exponentForm = QString::number(aValue, 'e', 14);
    // Clamping at 0 gives values below 1 the full aDigits decimals; clamping at aDigits leaves
    // large values without decimals but with all their whole digits: 1234567.8 at 6 digits gives
    // "1234568".
    const int exponent = std::clamp(exponentForm.mid(exponentForm.indexOf(QLatin1Char('e')) + 1).toInt(), 0,
                                    std::max(aDigits, 0));
    QString text = QString::number(aValue, 'f', std::max(aDigits - exponent, 0));
    const qsizetype comma = text.indexOf(QLatin1Char('.'));
    if (comma >= 0) {
        text[comma] = QLatin1Char(',');
        if (exponent < aDigits) {
            qsizetype end = text.size();
            // Stops two places after the comma, so one decimal always remains: 5 becomes "5,0".
            while (end > comma + 2 && text[end - 1] == QLatin1Char('0'))
                --end;
            text.truncate(end);
        }
    }
    return text.trimmed();
}

QString Float2Str(double aValue) { return Float2StrDigits(12, aValue); }
QString Float2Str6(double aValue) { return Float2StrDigits(6, aValue); }

double Str2Float(const QString& aText, const QLocale& aLocale)
{
    QLocale locale(aLocale);
    // With group separators accepted, a locale that groups by points would read "1.234" as 1234.
    // Rejected here, the text is tried again below as "1,234" and read as 1.234.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double first = locale.toDouble(aText.trimmed(), &ok);
    if (ok)
        return first;
    QString other = aText.trimmed();
    // Swaps in one direction only. A text with both signs, such as "1.234,5", becomes "1,234,5"
    // and fails again, so it ends in error 106, as does an empty text.
    if (other.contains(QLatin1Char('.')))
        other.replace(QLatin1Char('.'), QLatin1Char(','));
    else
        other.replace(QLatin1Char(','), QLatin1Char('.'));
    const double second = locale.toDouble(other, &ok);
    if (!ok)
        throw EVexadorException(106, aText);
    return second;
}

bool ForceForegroundWindow(QWidget* aWidget)
{
    if (!aWidget)
        return false;
    QWidget* window = aWidget->window();
    if (window->isMinimized())
        window->showNormal();
    if (window->isActiveWindow())
        return true;
    window->raise();
    window->activateWindow();
    // Activation is a request to the window system, which may grant it later or not at all; false
    // therefore does not rule out that the window comes to the front afterwards.
    return window->isActiveWindow();
}

void GreyBitmap(QImage& aImage)
{
    if (aImage.isNull())
        return;
    // A format with plain, unmultiplied alpha, so that the colours can be replaced while each
    // pixel keeps its transparency.
    aImage = aImage.convertToFormat(QImage::Format_ARGB32);
    const auto luminance = [](QRgb p) {
        return int(std::nearbyint(0.3 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p)));
    };
    // The first pass finds the darkest and lightest luminance. Transparent pixels count as well: a
    // cleared one is black with alpha 0 and pulls low down to 0.
    int low = 255, high = 0;
    for (int y = 0; y < aImage.height(); ++y)
        for (int x = 0; x < aImage.width(); ++x) {
            const int l = luminance(aImage.pixel(x, y));
            low = std::min(low, l);
            high = std::max(high, l);
        }
    // A picture whose darkest pixel is above 190 is light enough and only loses its colour. high
    // != low also keeps the division below from dividing by zero.
    const bool lighten = low <= 190 && high != low;
    for (int y = 0; y < aImage.height(); ++y)
        for (int x = 0; x < aImage.width(); ++x) {
            const QRgb p = aImage.pixel(x, y);
            int l = luminance(p);
            // Clamped: with little contrast the lightening would leave the byte range.
            if (lighten)
                l = std::clamp(int(std::nearbyint(255 - double(high - 191) / (high - low) * (255 - l))), 0, 255);
            aImage.setPixel(x, y, qRgba(l, l, l, qAlpha(p)));
        }
}

void SetGreyedGlyph(const QList<QPixmap>& aImages, int aIndex, QAbstractButton* aButton)
{
    if (!aButton)
        return;
    const QSize size(std::max(aButton->width() - 3, 1), std::max(aButton->height() - 3, 1));
    // A wrong index or a null picture is not an error: the button gets a transparent icon of the
    // same size.
    const bool pictured = aIndex >= 0 && aIndex < aImages.size() && !aImages[aIndex].isNull();
    // Every record window's buttons show the same few pictures at one size: each picture and
    // size is scaled and greyed once (a pixmap's cache key names its pixels).
    static std::map<std::tuple<qint64, int, int>, QIcon> made;
    // Blank icons share picture key 0 and differ by size only. Entries are not removed, so the map
    // grows with each new picture and size.
    const auto key = std::make_tuple(pictured ? aImages[aIndex].cacheKey() : qint64(0), size.width(), size.height());
    auto it = made.find(key);
    if (it == made.end()) {
        QPixmap normal(size);
        normal.fill(Qt::transparent);
        if (pictured)
            normal = aImages[aIndex].scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage grey = normal.toImage();
        GreyBitmap(grey);
        QIcon icon;
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(grey), QIcon::Disabled);
        it = made.emplace(key, icon).first;
    }
    aButton->setIcon(it->second);
    aButton->setIconSize(size);
    aButton->setText(QString());
}

void GetPrinterMargins(const QPrinter& aPrinter, int& aTop, int& aBottom, int& aLeft, int& aRight)
{
    if (!aPrinter.isValid())
        throw EPrinter(QStringLiteral("Invalid Printer"));
    const QPageLayout layout = aPrinter.pageLayout();
    const QMarginsF minimum = layout.minimumMargins();
    // The layout gives its margins in its own unit, the callers get whole millimetres: 18 points
    // are 6.35 mm and come out as 6.
    const double mm = millimetresPerUnit(layout.units());
    aTop = roundHalfEven(minimum.top() * mm);
    aBottom = roundHalfEven(minimum.bottom() * mm);
    aLeft = roundHalfEven(minimum.left() * mm);
    aRight = roundHalfEven(minimum.right() * mm);
}

void GetPrinterMargins(int& aTop, int& aBottom, int& aLeft, int& aRight)
{
    // A QPrinter made without arguments stands for the system's default printer.
    const QPrinter printer;
    GetPrinterMargins(printer, aTop, aBottom, aLeft, aRight);
}

void ClampToPrinterMargins(const QPrinter& aPrinter, int& aTop, int& aBottom, int& aLeft, int& aRight)
{
    // Read into locals first, so the caller's margins are unchanged if the printer is invalid and
    // the call throws. Margins are only ever raised: with a minimum of 6, a 3 becomes 6 and a 10
    // stays.
    int top = 0, bottom = 0, left = 0, right = 0;
    GetPrinterMargins(aPrinter, top, bottom, left, right);
    aTop = std::max(aTop, top);
    aBottom = std::max(aBottom, bottom);
    aLeft = std::max(aLeft, left);
    aRight = std::max(aRight, right);
}

void ClampToPrinterMargins(int& aTop, int& aBottom, int& aLeft, int& aRight)
{
    const QPrinter printer;
    ClampToPrinterMargins(printer, aTop, aBottom, aLeft, aRight);
}

bool ShellFileOperation(QWidget* /*aOwner*/, int aOperation, const QString& aSource, const QString& aTarget)
{
    const vx::WaitCursor cursor;
    const bool many = hasWildcard(QFileInfo(aSource).fileName());
    const QList<QString> sources = expandSource(aSource);
    // exists() follows links and is false for a link whose target is gone; the isSymLink test
    // still lets such a link be moved or deleted.
    if (sources.isEmpty() || (!many && !QFileInfo::exists(aSource) && !QFileInfo(aSource).isSymLink()))
        return false;
    std::error_code ec;
    const fs::path target = toPath(aTarget);
    // Several sources, or one source with an existing folder as target, go into the folder under
    // their own names; otherwise the target is the new name itself.
    const bool intoFolder = many || fs::is_directory(target, ec);
    if ((aOperation == FO_COPY || aOperation == FO_MOVE) && many && !fs::is_directory(target, ec) &&
        !vx::makeFolders(aTarget))
        return false;
    // One failed source does not stop the others; the result is true only if all of them
    // succeeded.
    bool ok = true;
    for (const QString& source : sources) {
        const fs::path from = toPath(source);
        const fs::path to = intoFolder ? target / from.filename() : target;
        switch (aOperation) {
        case FO_COPY: ok = copyPath(from, to) && ok; break;
        case FO_MOVE: ok = movePath(from, to) && ok; break;
        case FO_DELETE: fs::remove_all(from, ec); ok = !ec && ok; break;
        // Uses the target as given, even if it is an existing folder, where copy and move would go
        // inside it.
        case FO_RENAME: fs::rename(from, target, ec); ok = !ec && ok; break;
        default: return false;
        }
    }
    return ok;
}

// Returns true or throws: 2 when the source is not a file (a folder included), 1096 when the
// target's folder cannot be made, 240 when the copy fails.
bool ShellCopyFile(const QString& aSource, const QString& aTarget)
{
    if (!QFileInfo(aSource).isFile())
        throw EVexadorException(2, aSource);
    // The absolute path gives a bare file name a folder too, the current one.
    const QString folder = QFileInfo(aTarget).absolutePath();
    if (!vx::makeFolders(folder))
        throw EVexadorException(1096, folder);
    // Receives the cause from copyWholeFile, which the exception carries on beside the target's
    // name.
    int error = 0;
    if (!vx::copyWholeFile(aSource, aTarget, &error))
        throw EVexadorException(240, aTarget, {}, {}, error);
    return true;
}
