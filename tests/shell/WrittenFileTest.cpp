// Where a written file went, as a window's status line tells it.
#include "shell/WrittenFile.h"

#include "shell/Lookup.h"

#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(WrittenFile, SizesInBytesKilobytesAndMegabytesWithTheDecimalComma)
{
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1,0 kB"}, {1536, "1,5 kB"}, {1024 * 1024 - 1, "1024,0 kB"},
        {1024 * 1024, "1,0 MB"}, {qint64(5.25 * 1024 * 1024), "5,3 MB"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FileSizeText(bytes), QString::fromUtf8(text)) << bytes;
}

TEST(WrittenFile, TheNoteNamesThePathAndTheSizeOfWhatIsThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FIRMA.001"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'x'));
    f.close();
    EXPECT_EQ(WrittenFileNote(QStringLiteral("Archyvas"), path, true),
              QStringLiteral("Archyvas: ") + path + QStringLiteral(" (2,0 kB)"));
    EXPECT_EQ(WrittenFileNote(QStringLiteral("PDF failas"), path), QStringLiteral("PDF failas: ") + path);
}

// The note stays through a later progress and comes back after it; the bar's own title is
// not left in place of it.
TEST(WrittenFile, TheNoteOutlivesAProgressAndGoesWhenCleared)
{
    TLookupForm form(nullptr, QStringLiteral("TestNote"), {bbiSAVE, bbiCANCEL, _bbiEXIT});
    form.resize(600, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 60000));
    EXPECT_FALSE(form.StatusBar1->isVisible());
    TellWrittenFile(form, QStringLiteral("PDF failas"), QStringLiteral("/tmp/a.pdf"));
    auto* label = form.StatusBar1->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(form.StatusBar1->isVisible());
    EXPECT_TRUE(form.StatusBar1->isEnabled());
    EXPECT_EQ(label->text(), QStringLiteral("PDF failas: /tmp/a.pdf"));
    EXPECT_FALSE(form.fPB->isVisible());

    form.ProgressStart(QStringLiteral("minutėlę..."), 10);
    EXPECT_TRUE(form.fPB->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("minutėlę..."));
    form.ProgressStop();
    EXPECT_TRUE(form.StatusBar1->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("PDF failas: /tmp/a.pdf"));

    // A long path loses its start, whole in the hint.
    const QString longPath = QStringLiteral("/a") + QString(300, u'b') + QStringLiteral("/pabaiga.pdf");
    TellWrittenFile(form, QStringLiteral("PDF failas"), longPath);
    EXPECT_EQ(label->toolTip(), QStringLiteral("PDF failas: ") + longPath);
    EXPECT_TRUE(label->text().contains(QChar(0x2026)));
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("pabaiga.pdf")));

    form.ShowNote({});
    EXPECT_FALSE(form.StatusBar1->isVisible());
}
