// Where a written file went, as a window's status line tells it.
#include "shell/WrittenFile.h"

#include "shell/Lookup.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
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

// A note too long for the room left of the buttons wraps onto the rows beside the panel where
// the form's fields end above it, clear of the fields and the buttons, cut at the end of its
// last line when even they are too few; a form whose own layout places its fields ends them above
// the rows the note needs; a path wider than the room loses the middle of its folder, never its
// file's name.
TEST(StatusNote, ALongNoteWrapsBesideTheButtonsWhereTheFieldsLeaveRoom)
{
    const QString sentence = QStringLiteral("Žurnalo „NAUJAS“ dar nėra: išsaugojus įrašą jis bus sukurtas (rūšį "
                                            "pasirinkite žemiau).");
    const QString path = QStringLiteral("PDF failas: /a") + QString(200, u'b') + QStringLiteral("/pabaiga.pdf");
    enum Cut { None, AtEnd, InFolder };
    const struct {
        const char* what;
        bool fieldsInLayout;
        QString note;
        int lines;
        Cut cut;
    } cases[] = {
        {"short", false, QStringLiteral("Išsaugota."), 1, None},
        {"sentence", false, sentence, 2, None},
        {"three sentences", false, sentence + u' ' + sentence + u' ' + sentence, 2, AtEnd},
        {"path", false, path, 1, InFolder},
        {"sentence on a laid-out form", true, sentence, 2, None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLookupForm form(nullptr, QStringLiteral("TestNote"),
                         {bbiFIRST, bbiPREV, bbiNEXT, bbiLAST, bbiADD, bbiSAVE, bbiCANCEL, _bbiEXIT});
        auto* fields = new QWidget(&form);
        fields->setObjectName(QStringLiteral("GroupBox1"));
        if (c.fieldsInLayout)
            (new QVBoxLayout(&form))->addWidget(fields);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 60000));
        // Room left of the buttons for about two thirds of the sentence.
        const int sentenceWidth = form.fontMetrics().horizontalAdvance(sentence);
        form.resize(form.NavPanel->width() + 2 * (sentenceWidth * 2 / 3 + 6), 300);
        QApplication::processEvents();
        form.ShowNote(c.note);
        auto* label = form.StatusBar1->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->toolTip(), c.note);
        const QStringList lines = label->text().split(u'\n');
        EXPECT_EQ(lines.size(), c.lines) << label->text().toStdString();
        const QString joined = lines.join(u' ');
        switch (c.cut) {
        case None: EXPECT_EQ(joined, c.note); break;
        case AtEnd:
            EXPECT_TRUE(joined.endsWith(QChar(0x2026)));
            EXPECT_TRUE(c.note.startsWith(joined.chopped(1))) << joined.toStdString();
            break;
        case InFolder:
            EXPECT_EQ(joined, QStringLiteral("PDF failas: …/pabaiga.pdf"));
            break;
        }
        for (const QString& line : lines)
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width()) << line.toStdString();
        EXPECT_LE(lines.size() * label->fontMetrics().lineSpacing(), label->height());
        const QRect shown(label->mapTo(&form, QPoint(0, 0)), label->size());
        EXPECT_FALSE(shown.intersects(form.NavPanel->geometry()));
        if (!c.fieldsInLayout) {
            EXPECT_FALSE(shown.intersects(fields->geometry()));
        }
        EXPECT_EQ(shown.bottom(), form.height() - 1);
    }
}
