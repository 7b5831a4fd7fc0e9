#include "platform/files/FolderText.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

// A file name is appended to the stored text, so the separator is added once and never to "no
// folder chosen".
TEST(FolderText, TheSeparatorIsAddedOnceAndNeverToNoFolder)
{
    struct Case {
        const char* what;
        QString folder;
        QString stored;
    };
    const Case cases[] = {
        {"no folder", QString(), QString()},
        {"a folder without its separator", QStringLiteral("/books/Įmonė"), QStringLiteral("/books/Įmonė/")},
        {"a folder with it", QStringLiteral("/books/Įmonė/"), QStringLiteral("/books/Įmonė/")},
        {"the root", QStringLiteral("/"), QStringLiteral("/")},
        {"a relative folder", QStringLiteral("duomenys"), QStringLiteral("duomenys/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vx::withTrailingSeparator(c.folder), c.stored);
    }
}
