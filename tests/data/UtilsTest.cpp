/*
 * Pins down the results of free helper functions: trimming, padding and searching text, converting
 * numbers with a decimal comma, greying pictures, raising page margins, copying and moving files,
 * and restoring a window. Most cases compare a result with a fixed value, chosen where
 * neighbouring helpers differ or at a limit. The file operations run in a fixture that builds
 * small folder trees in a temporary directory and reads them back afterwards.
 */
#include "data/Utils.h"
#include "data/MyErrors.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPageLayout>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Utils, TrimmingAndPadding)
{
    // TrimRightSpaces and TrimSpacesA remove spaces only, so a tab stops them. TrimA and
    // TrimRightA also remove control characters such as tab, 0x01, CR and LF.
    EXPECT_EQ(TrimRightSpaces(QStringLiteral(" a \t  ")), QStringLiteral(" a \t"));
    EXPECT_EQ(TrimSpacesA(" \ta\t "), QByteArray("\ta\t"));
    EXPECT_EQ(TrimA(" \ta\t\x01 "), QByteArray("a"));
    EXPECT_EQ(TrimRightA(" a\r\n"), QByteArray(" a"));
    EXPECT_EQ(TrimA("   "), QByteArray());
    // Positions count from 1 and the first match wins: "bc" is at 2 and again at 4. That leaves 0
    // free to mean not found, which an empty search text also gives.
    EXPECT_EQ(PosA("bc", "abcbc"), 2);
    EXPECT_EQ(PosA("x", "abc"), 0);
    EXPECT_EQ(PosA("", "abc"), 0);

    EXPECT_EQ(PadRightA("ab", 4), QByteArray("ab  "));
    EXPECT_EQ(PadLeftA("ab", 4), QByteArray("  ab"));
    // Text already longer than the width comes back whole; padding does not cut it.
    EXPECT_EQ(PadRightA("abcdef", 4), QByteArray("abcdef"));
    // Width counts characters and not UTF-8 bytes: "ą" takes two bytes but still gets two spaces
    // to reach 3.
    EXPECT_EQ(PadRight(QStringLiteral("ą"), 3), QStringLiteral("ą  "));
    EXPECT_EQ(PadRightSpaces(QStringLiteral("ą"), 3), QStringLiteral("ą  "));
    EXPECT_EQ(PadRight(QStringLiteral("toolong"), 3), QStringLiteral("toolong"));
    EXPECT_EQ(PadLeft(QStringLiteral("12"), 5), QStringLiteral("   12"));
    EXPECT_EQ(PadLeft(QStringLiteral("123456"), 5), QStringLiteral("123456"));
    EXPECT_EQ(PadRightChar(QStringLiteral("1"), QLatin1Char('*'), 3), QStringLiteral("1**"));
    EXPECT_EQ(PadLeftChar(QStringLiteral("7"), QLatin1Char('0'), 3), QStringLiteral("007"));
}

TEST(Utils, CodeFieldsAsText)
{
    code_type code{};
    // The literal is split because "\xDCB" would be read as a single hexadecimal escape.
    code.setRaw(QByteArray("A\xDC" "B"));
    EXPECT_EQ(Code2String(code), QStringLiteral("AĄB"));
    code.setRaw(QByteArray("0123456789"));
    EXPECT_EQ(Code2String(code), QStringLiteral("0123456789"));  // no zero byte: all ten
}

TEST(Utils, NumbersToText)
{
    struct Case {
        int digits;
        double value;
        const char* text;
    };
    // A whole number gets ",0" unless its integer part has more digits than the limit: with 6,
    // 999999 gives "999999,0" but 1234567 gives "1234567". With 2, 1234.5 is rounded to "1235" and
    // keeps its size, while 1.25 still shows both decimals.
    const Case cases[] = {
        {6, 12.5, "12,5"},          {6, 12, "12,0"},         {6, 0.001234, "0,001234"},
        {6, 1234567, "1234567"},    {6, 0, "0,0"},           {6, -12.5, "-12,5"},
        {6, 999999, "999999,0"},      {6, 21, "21,0"},         {2, 1234.5, "1235"},
        {2, 1.25, "1,25"},          {12, 0.1, "0,1"},        {12, 3.4528, "3,4528"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Float2StrDigits(c.digits, c.value), QLatin1String(c.text));
    }
    EXPECT_EQ(Float2Str6(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(Float2Str(3.4528), QStringLiteral("3,4528"));
    EXPECT_FALSE(Float2StrDigits(2, 1234.5).contains(QLatin1Char(',')));
}

TEST(Utils, TextToNumbersWithEitherSeparator)
{
    const QLocale comma(QLocale::Lithuanian, QLocale::Lithuania);
    const QLocale dot = QLocale::c();
    // The point is taken as a decimal separator even in a locale that writes a comma, and the
    // comma even in the C locale.
    EXPECT_DOUBLE_EQ(Str2Float(QStringLiteral("1.5"), comma), 1.5);
    EXPECT_DOUBLE_EQ(Str2Float(QStringLiteral("1,5"), comma), 1.5);
    EXPECT_DOUBLE_EQ(Str2Float(QStringLiteral("1,5"), dot), 1.5);
    EXPECT_DOUBLE_EQ(Str2Float(QStringLiteral(" -2.25 "), dot), -2.25);
    EXPECT_DOUBLE_EQ(Str2Float(QStringLiteral("12"), dot), 12.0);
    // A text with both separators is refused and not read as thousands grouping, and an empty text
    // is an error and not zero.
    for (const QString& bad : {QStringLiteral("abc"), QStringLiteral("1.234,5"), QString()}) {
        SCOPED_TRACE(bad.toStdString());
        try {
            Str2Float(bad, dot);
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 106);
            EXPECT_EQ(e.message(), QStringLiteral("Neteisingas skaičius %1.").arg(bad));
        }
    }
}

TEST(Utils, GreyPictures)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(255, 255, 255, 128));
    image.setPixel(2, 0, qRgba(255, 0, 0, 255));
    GreyBitmap(image);
    // min 0, max 255: 255 - 64/255 * (255 - L)
    EXPECT_EQ(image.pixel(0, 0), qRgba(191, 191, 191, 255));
    // White stays at 255 because 255 - L is 0, and the alpha of 128 is carried over unchanged.
    EXPECT_EQ(image.pixel(1, 0), qRgba(255, 255, 255, 128));
    EXPECT_EQ(qRed(image.pixel(2, 0)), 210);  // L = 76: 255 - 64/255 * 179 = 210.07

    QImage flat(2, 2, QImage::Format_ARGB32);
    // With the usual luma weights this colour gives 0.299 * 10 + 0.587 * 200 + 0.114 * 30 = 123.8,
    // rounded to 124.
    flat.fill(qRgb(10, 200, 30));
    GreyBitmap(flat);
    EXPECT_EQ(flat.pixel(1, 1), qRgb(124, 124, 124));  // one luminance: only made grey

    QImage dark(2, 1, QImage::Format_ARGB32);
    dark.setPixel(0, 0, qRgb(0, 0, 0));
    dark.setPixel(1, 0, qRgb(100, 100, 100));
    GreyBitmap(dark);
    EXPECT_EQ(dark.pixel(0, 0), qRgb(255, 255, 255));  // beyond the byte range: clamped
    EXPECT_EQ(dark.pixel(1, 0), qRgb(255, 255, 255));
}

TEST(Utils, GreyedGlyphOnAButton)
{
    // The caption is there to be cleared: setting the glyph must leave the button with an icon
    // alone.
    QPushButton button(QStringLiteral("Vykdyti"));
    button.resize(20, 20);
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    SetGreyedGlyph({picture}, 0, &button);
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_EQ(button.iconSize(), QSize(17, 17));
    // The picture is plain red, so equal red, green and blue in the disabled icon can only come
    // from greying.
    const QImage disabled = button.icon().pixmap(QSize(17, 17), QIcon::Disabled).toImage();
    ASSERT_FALSE(disabled.isNull());
    const QRgb p = disabled.pixel(8, 8);
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qGreen(p), qBlue(p));
    // Another picture at the same place and size is its own glyph, not the one made before.
    QPushButton other;
    other.resize(20, 20);
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    SetGreyedGlyph({blue}, 0, &other);
    EXPECT_EQ(other.icon().pixmap(QSize(17, 17)).toImage().pixel(8, 8), qRgb(0, 0, 255));
    // Checked after the second button got its glyph, to show that the first one's icon was not
    // replaced by it.
    EXPECT_EQ(button.icon().pixmap(QSize(17, 17)).toImage().pixel(8, 8), qRgb(255, 0, 0));
}

TEST(Utils, PrinterMargins)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Impossible start values, so that a top or left margin the call failed to write is caught
    // below.
    int top = -1, bottom = -1, left = -1, right = -1;
    GetPrinterMargins(printer, top, bottom, left, right);
    EXPECT_GE(top, 0);
    EXPECT_GE(left, 0);
    // Clamping only raises a margin to the printer's minimum. The -4 must become the left minimum,
    // which is at least 0, while 30 stays unless the printer needs more at the top.
    int t = 30, b = 0, l = -4, r = 12;
    ClampToPrinterMargins(printer, t, b, l, r);
    EXPECT_EQ(t, std::max(30, top));
    EXPECT_EQ(b, std::max(0, bottom));
    EXPECT_EQ(l, std::max(-4, left));
    EXPECT_EQ(r, std::max(12, right));
}

// Gives each test an empty directory of its own and helpers that take paths relative to it.
// QTemporaryDir removes the directory when the fixture is destroyed.
class Files : public ::testing::Test {
protected:
    QString path(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
    void write(const QString& rel, const QByteArray& content) const
    {
        // Opening a QFile for writing does not create missing folders, so they are made first.
        QDir().mkpath(QFileInfo(path(rel)).absolutePath());
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read(const QString& rel) const
    {
        QFile f(path(rel));
        // The marker keeps a missing file apart from an empty one, which would read as an empty
        // array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir dir;
};

TEST_F(Files, CopyEverythingIntoANewFolderReplacingFiles)
{
    write(QStringLiteral("from/a.txt"), "A");
    // A name without a dot must still match "*.*", as it does on Windows.
    write(QStringLiteral("from/NODOT"), "N");
    write(QStringLiteral("from/sub/b.txt"), "B");
    write(QStringLiteral("to/a.txt"), "old");
    EXPECT_TRUE(ShellFileOperation(nullptr, FO_COPY, path(QStringLiteral("from/*.*")), path(QStringLiteral("to"))));
    EXPECT_EQ(read(QStringLiteral("to/a.txt")), "A");
    EXPECT_EQ(read(QStringLiteral("to/NODOT")), "N");
    EXPECT_EQ(read(QStringLiteral("to/sub/b.txt")), "B");
    // Neither "new" nor "deep" exists yet, so the copy has to make both levels.
    EXPECT_TRUE(
        ShellFileOperation(nullptr, FO_COPY, path(QStringLiteral("from/*.*")), path(QStringLiteral("new/deep"))));
    EXPECT_EQ(read(QStringLiteral("new/deep/sub/b.txt")), "B");
    EXPECT_EQ(read(QStringLiteral("from/a.txt")), "A");
}

TEST_F(Files, MoveRenameAndDelete)
{
    write(QStringLiteral("a.txt"), "A");
    write(QStringLiteral("folder/keep"), "K");
    // The target is an existing folder, so the file goes into it under its own name. The rename
    // below names the full new path instead.
    EXPECT_TRUE(ShellFileOperation(nullptr, FO_MOVE, path(QStringLiteral("a.txt")), path(QStringLiteral("folder"))));
    EXPECT_EQ(read(QStringLiteral("folder/a.txt")), "A");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.txt"))));
    EXPECT_TRUE(ShellFileOperation(nullptr, FO_RENAME, path(QStringLiteral("folder/a.txt")),
                                   path(QStringLiteral("folder/b.txt"))));
    EXPECT_EQ(read(QStringLiteral("folder/b.txt")), "A");
    // The folder still holds "keep" and "b.txt", so the delete has to be recursive.
    EXPECT_TRUE(ShellFileOperation(nullptr, FO_DELETE, path(QStringLiteral("folder")), QString()));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("folder"))));
    // A missing source gives false and no exception, both for a single name and for a pattern in a
    // folder that does not exist.
    EXPECT_FALSE(ShellFileOperation(nullptr, FO_COPY, path(QStringLiteral("missing.txt")), path(QStringLiteral("x"))));
    EXPECT_FALSE(ShellFileOperation(nullptr, FO_COPY, path(QStringLiteral("none/*.*")), path(QStringLiteral("x"))));
}

TEST_F(Files, CopyOneFileMakingItsFolder)
{
    write(QStringLiteral("src.db"), "data");
    write(QStringLiteral("out/dst.db"), "old");
    EXPECT_TRUE(ShellCopyFile(path(QStringLiteral("src.db")), path(QStringLiteral("out/dst.db"))));
    EXPECT_EQ(read(QStringLiteral("out/dst.db")), "data");
    EXPECT_TRUE(ShellCopyFile(path(QStringLiteral("src.db")), path(QStringLiteral("made/here/dst.db"))));
    EXPECT_EQ(read(QStringLiteral("made/here/dst.db")), "data");
    try {
        // Unlike ShellFileOperation, this function raises for a missing source, with the full path
        // in the message.
        ShellCopyFile(path(QStringLiteral("nope.db")), path(QStringLiteral("out/x.db")));
        ADD_FAILURE() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Failas %1 nerastas.").arg(path(QStringLiteral("nope.db"))));
    }
}

TEST(Utils, ForegroundWindow)
{
    EXPECT_FALSE(ForceForegroundWindow(nullptr));
    QWidget window;
    window.show();
    window.showMinimized();
    // The returned value is not checked; what counts here is that the window is no longer
    // minimized.
    ForceForegroundWindow(&window);
    EXPECT_FALSE(window.isMinimized());
}

}  // namespace
