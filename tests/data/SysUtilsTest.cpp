/*
 * Checks a set of helpers for laying out text, indexing dates, naming template fields, finding
 * currency words, starting programs, turning images and measuring a workbook. Tables of cases
 * drive several of the text functions. Other tests touch the system: they write into temporary
 * folders, start the commands true, false and test, or draw on an image and look at its pixels.
 */
#include "data/SysUtils.h"

#include "data/Globals.h"
#include "data/KBL.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"

#include <QColor>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// As std::string a mismatch is printed by gtest as readable text, and the result compares directly
// with UTF-8 literals.
std::string sysUtf8(const QString& s) { return s.toStdString(); }

// A "CURRENCIES" settings record's byte image with the given entries (code, unit, cent).
struct CurrencyEntry {
    int index;  // 0 = the home currency
    const char* code;
    const char* unit;
    const char* cent;
};

QByteArray currenciesRecord(std::initializer_list<CurrencyEntry> entries)
{
    // The header takes 18 bytes and each of the 13 entries 28: a length byte with 3 for the code,
    // then twice a length byte with 11 for the unit and the cent.
    QByteArray record(18 + 13 * 28, '\0');
    auto putCounted = [&](int offset, const QString& text, int max) {
        // Cut after the conversion, because the limit counts stored bytes and the length byte must
        // match what is written.
        const QByteArray bytes = String2Kbl(text).left(max);
        record[offset] = static_cast<char>(bytes.size());
        record.replace(offset + 1, bytes.size(), bytes);
    };
    for (const CurrencyEntry& e : entries) {
        // Entry 2 starts at 18 + 2 * 28 = 74, with its unit at 78 and its cent at 90.
        const int at = 18 + e.index * 28;
        putCounted(at, QString::fromUtf8(e.code), 3);
        putCounted(at + 4, QString::fromUtf8(e.unit), 11);
        putCounted(at + 16, QString::fromUtf8(e.cent), 11);
    }
    return record;
}

}  // namespace

TEST(SysUtils, TemplateFieldNames)
{
    // From 100 on a letter replaces the tens: 105 is A5 and 179 is H9. Numbers outside 0 to 179
    // give the bare sign.
    const std::pair<int, const char*> cases[] = {{0, "@00"},   {5, "@05"},   {99, "@99"}, {100, "@A0"},
                                                 {105, "@A5"}, {179, "@H9"}, {180, "@"},  {-1, "@"}};
    for (const auto& [n, expected] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(sysUtf8(TemplateFieldName(n)), expected);
    }
}

TEST(SysUtils, CenterText)
{
    // Of the 5 spare places 2 go left and 3 right, so an odd one falls on the right.
    EXPECT_EQ(sysUtf8(CenterText(QStringLiteral("abc"), 8)), "  abc   ");
    EXPECT_EQ(sysUtf8(CenterText(QStringLiteral("abc"), u'*', 6)), "*abc**");
    EXPECT_EQ(sysUtf8(CenterText(QStringLiteral("abcdef"), 4)), "abcdef");
    // Width is counted in bytes here. The literal is split because b would otherwise be read as
    // part of the hex escape.
    EXPECT_EQ(CenterTextA(QByteArray("\xDD" "b"), '-', 5), QByteArray("-\xDD" "b--"));
    EXPECT_EQ(CenterTextA(QByteArray("abc"), 3), QByteArray("abc"));
}

TEST(SysUtils, QuarterAndMonthIndices)
{
    // August is in the third quarter: 2024 * 4 + 2 = 8098. As a month it is 2024 * 12 + 7 = 24295.
    EXPECT_EQ(IntDate2Quarter(20240815), 8098);
    EXPECT_EQ(IntDate2MonthIndex(20240815), 24295);
    EXPECT_EQ(IntDate2MonthIndex(20240101), 24288);
    EXPECT_EQ(IntDate2Quarter(20240331), 8096);
    EXPECT_EQ(IntDate2Quarter(20240401), 8097);
}

TEST(SysUtils, SmallConversions)
{
    EXPECT_EQ(sysUtf8(Percent2Str(0.215)), "21,50");
    EXPECT_EQ(sysUtf8(Percent2Str(0)), "0,00");
    EXPECT_EQ(sysUtf8(Percent2Str(-0.5)), "-50,00");
    EXPECT_EQ(sysUtf8(Percent2Str(1234.56789)), "123456,80");  // seven significant digits
    EXPECT_EQ(sysUtf8(RemoveTildes(QStringLiteral("~Failas ~~"))), "Failas ");
    // The high four bits are the major number, written in decimal, and the low four the minor, so
    // A3 gives 10.3.
    EXPECT_EQ(sysUtf8(VersionByte2Str(0x95)), "9.5");
    EXPECT_EQ(sysUtf8(VersionByte2Str(0xA3)), "10.3");
    const char bytes[] = {0, 0, 0, 1};
    EXPECT_TRUE(IsZeroBuffer(bytes, 3));
    EXPECT_FALSE(IsZeroBuffer(bytes, 4));
    // The byte at this address is 1, so true shows that a count of zero or less reads nothing.
    EXPECT_TRUE(IsZeroBuffer(bytes + 3, 0));
    EXPECT_TRUE(IsZeroBuffer(bytes + 3, -2));
}

TEST(SysUtils, String2Code)
{
    const code_type empty = String2Code(QString());
    EXPECT_TRUE(IsZeroBuffer(empty.Chars, 10));
    const code_type cut = String2Code(QStringLiteral("ABCDEFGHIJKL"));
    EXPECT_EQ(QByteArray(cut.Chars, 10), QByteArray("ABCDEFGHIJ"));
    const code_type letters = String2Code(QStringLiteral("Šuo"));
    // Š is one byte in the stored character set, and raw() leaves out the unused places of the
    // code.
    EXPECT_EQ(letters.raw(), QByteArray("\xF6uo"));
}

TEST(SysUtils, WrapAtWidth)
{
    struct Case {
        const char* name;
        const char* text;
        int width;
        const char* first;
        const char* rest;
    };
    // In these cases first and rest joined give back the whole text, blanks and breaks included.
    // Width 8 covers "vienas d" and goes back to the blank, while width 10 ends exactly on one.
    const Case cases[] = {
        {"fits", "trumpas", 10, "trumpas", ""},
        {"breaks after the last blank", "vienas du trys", 8, "vienas ", "du trys"},
        {"a blank at the width ends the line", "vienas du trys", 10, "vienas du ", "trys"},
        {"breaks after a hyphen", "pirma-antra dalis", 8, "pirma-", "antra dalis"},
        {"blank just past the width", "abcd efgh", 4, "abcd", " efgh"},
        {"a long word is cut", "abcdefghij", 4, "abcd", "efghij"},
        {"an existing break stays with the rest", "ab\r\ncd ef", 6, "ab", "\r\ncd ef"},
        {"tab is a break", "ab\tcdefgh", 5, "ab\t", "cdefgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString first;
        QString rest;
        WrapAtWidth(QString::fromUtf8(c.text), c.width, first, rest);
        EXPECT_EQ(sysUtf8(first), c.first);
        EXPECT_EQ(sysUtf8(rest), c.rest);
    }
}

TEST(SysUtils, CurrencyWords)
{
    // Entries not listed here stay zero, which means empty texts.
    const QByteArray record = currenciesRecord({{0, "EUR", "euras", "centas"},
                                                {2, "USD", "doleris", "centas"},
                                                {5, "gbp", "svaras", "pensas"},
                                                {7, "GBP", "šilingas", "pensas"}});
    struct Case {
        const char* code;
        const char* unit;
        const char* cent;
    };
    const Case cases[] = {
        {"PLN", "euras", "centas"},      // no entry: the home currency
        {"usd ", "doleris", "centas"},   // upper-cased and trimmed
        {"GBP", "šilingas", "pensas"},  // the last matching entry wins
        {"EUR", "euras", "centas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QString unit;
        QString cent;
        GetCurrencyWords(QString::fromUtf8(c.code), record, unit, cent);
        EXPECT_EQ(sysUtf8(unit), c.unit);
        EXPECT_EQ(sysUtf8(cent), c.cent);
    }
}

TEST(SysUtils, RunAndWait)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // -1 means the program could not be started; 0 and 1 below are exit codes of programs that
    // ran.
    EXPECT_EQ(RunAndWait(QStringLiteral("/nonexistent/program"), {}, folder.path()), -1);
    EXPECT_EQ(RunAndWait(QStringLiteral("true"), {}, folder.path()), 0);
    EXPECT_EQ(RunAndWait(QStringLiteral("false"), {}, folder.path()), 1);
    // Runs in the folder given, with the arguments as they are (no interpreter).
    const QStringList marker{QStringLiteral("-f"), QStringLiteral("a b;c")};
    // The file doesn't exist yet, so test -f answers 1, and 0 once it is created. The name is
    // relative, so the answer depends on the working folder, and a shell would have split it at
    // the blank and the semicolon.
    EXPECT_EQ(RunAndWait(QStringLiteral("test"), marker, folder.path()), 1);
    QFile file(folder.filePath(QStringLiteral("a b;c")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(RunAndWait(QStringLiteral("test"), marker, folder.path()), 0);
    EXPECT_TRUE(ProgIDExists(QStringLiteral("true")));
    EXPECT_FALSE(ProgIDExists(QStringLiteral("no-such-program-here")));
}

TEST(SysUtils, RotateBitmap)
{
    // Red comes from the column and green from the row, so the six pixels all differ and a
    // misplaced one is noticed.
    QImage source(3, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixel(x, y, qRgb(10 * x, 100 * y, 0));
    QImage dest;
    // The turn is counter-clockwise: the top left pixel ends at the bottom left. The null
    // destination gets its size from the call, with width and height swapped.
    RotateBitmap(source, dest, 90);
    ASSERT_EQ(dest.size(), QSize(2, 3));
    // Row r of the source is column r of the result, read from the bottom.
    EXPECT_EQ(dest.pixel(0, 2), source.pixel(0, 0));
    EXPECT_EQ(dest.pixel(1, 0), source.pixel(2, 1));
    // Three quarter turns equal one clockwise, so the top left pixel ends at the top right.
    RotateBitmap(source, dest, 270);
    ASSERT_EQ(dest.size(), QSize(2, 3));
    EXPECT_EQ(dest.pixel(1, 0), source.pixel(0, 0));
    EXPECT_EQ(dest.pixel(0, 2), source.pixel(2, 1));

    QImage turned;
    RotateBitmap(source, turned, 180);
    ASSERT_EQ(turned.size(), source.size());
    EXPECT_EQ(turned.pixel(0, 0), source.pixel(2, 1));
    QImage wide(9, 9, QImage::Format_ARGB32);
    RotateBitmap(source, wide, 45);
    EXPECT_EQ(wide.pixel(0, 0), qRgb(192, 192, 192));  // no source pixel there
}

TEST(SysUtils, Bitmap2IconMasksTheBottomLeftColour)
{
    QImage bitmap(2, 2, QImage::Format_RGB32);
    bitmap.fill(Qt::blue);
    // The bottom left pixel is the one red one, so red must become transparent while blue stays
    // opaque.
    bitmap.setPixel(0, 1, qRgb(255, 0, 0));
    const QIcon icon = Bitmap2Icon(bitmap);
    const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    const int w = image.width();
    const int h = image.height();
    // The icon may be scaled, so the points are taken an eighth in from the corners and from the
    // real size: at 32 by 32 they are (4, 27) and (27, 4).
    EXPECT_EQ(qAlpha(image.pixel(w / 8, h - 1 - h / 8)), 0);
    EXPECT_EQ(qAlpha(image.pixel(w - 1 - w / 8, h / 8)), 255);
}

TEST(SysUtils, DrawRotatedTextRunsUpTheRect)
{
    QImage canvas(60, 200, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is read back.
        QPainter painter(&canvas);
        painter.setPen(Qt::black);
        DrawRotatedText(QStringLiteral("VERTIKALUS"), 0, painter, false, 0, canvas.rect());
    }
    // Finds the box around the dark pixels. The limits start inside out, so bottom is still -1
    // when no dark pixel is found.
    int top = canvas.height();
    int bottom = -1;
    int left = canvas.width();
    int right = -1;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qGray(canvas.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0) << "nothing was drawn";
    // A level caption would be wider than high, so a box over twice as high as wide shows that the
    // text was turned.
    EXPECT_GT(bottom - top, 2 * (right - left));  // the caption stands on its end
}

TEST(SysUtils, SystemFacts)
{
    EXPECT_FALSE(GetOsName().isEmpty());
    EXPECT_EQ(GetOsVersionText(), GetOsName());
    EXPECT_FALSE(GetUserNameStr().isEmpty());
    // An unknown resource must throw instead of returning the name of a file that wasn't written.
    EXPECT_THROW(ResourceToTempFile(QStringLiteral("no-such"), QStringLiteral("ANICURSOR")), vx::SystemError);
}

TEST(SysUtils, XlsTemplateSizeIsTheUsedExtentOfTheFirstSheet)
{
    QTemporaryDir dir;
    const QString name = dir.path() + QStringLiteral("/forma.xlsx");
    vx::Workbook plain;
    // Cells are given as row and column counted from 1, so the number at (5, 4) sets the expected
    // size of 5 rows and 4 columns.
    plain.writeText(3, 2, QStringLiteral("@15"));
    plain.writeNumber(5, 4, 1.5);
    plain.writeText(7, 6, QString());  // a blank cell holds no value
    plain.save(name);
    vx::TemplateWorkbook book(name);
    int rows = 0, columns = 0;
    XlsTemplateSize(book, rows, columns);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(columns, 4);
    // Measuring must leave the first sheet current.
    EXPECT_EQ(book.currentSheet(), 1);
}
