// The file picker over a folder of its own: what a mask lists and in which order, hidden
// files and folders left out, the click, the double click and a mask changed after a click.
#include "shell/FileSelect.h"

#include "shell/MessageHook.h"
#include "support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class FileSelect : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The closing slash belongs to the prefix that listed() cuts off, leaving bare file names.
        folder = dir.path() + u'/';
        // The names mix cases to show that a mask ignores them; the hidden file and the folder
        // made below both fit *.frm and must still not appear.
        for (const char* name : {"remind.frm", "RECONCIL.FRM", "Akt.Frm", ".hidden.frm", "Purchase.xls"}) {
            QFile f(folder + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // 2048 bytes are what the size column shows as 2.
            f.write(QByteArray(2048, 'x'));
        }
        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("folder.frm")));
        form = new TFileSelectForm(nullptr);
        form->archStr = folder;
    }
    // The pointer is null if SetUp stopped before making the form, and deleting null does nothing.
    void TearDown() override { delete form.data(); }

    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < form->lvFiles->topLevelItemCount(); ++i)
            names << form->lvFiles->topLevelItem(i)->text(0).mid(folder.size());
        return names;
    }
    bool okEnabled() const { return form->Button(bbiSAVE)->isEnabled(); }
    void click(int aRow)
    {
        form->lvFiles->setCurrentItem(form->lvFiles->topLevelItem(aRow));
        // Making a row current is not a click, so the handler is called by hand.
        form->lvFilesClick();
    }

    QTemporaryDir dir;
    QString folder;
    QPointer<TFileSelectForm> form;
};

TEST_F(FileSelect, TheMaskListsMatchingFilesInTheOrderOfTheirFullNames)
{
    EXPECT_EQ(form->windowTitle(), "Pasirinkite");
    form->eName->setText(QStringLiteral("*.FRM"));
    EXPECT_EQ(listed(), (QStringList{"Akt.Frm", "RECONCIL.FRM", "remind.frm"}));
    const QTreeWidgetItem* row = form->lvFiles->topLevelItem(0);
    EXPECT_EQ(row->text(0), folder + "Akt.Frm");
    EXPECT_EQ(row->text(2), "2");
    EXPECT_FALSE(row->text(1).isEmpty());
    // Filling the list chooses nothing; OK waits for a click.
    EXPECT_FALSE(okEnabled());
}

TEST_F(FileSelect, NoMatchLeavesTheListEmptyAndOkDisabled)
{
    form->eName->setText(QStringLiteral("*.DOC"));
    EXPECT_TRUE(listed().isEmpty());
    // A click with no row under it must not enable OK.
    form->lvFilesClick();
    EXPECT_FALSE(okEnabled());
    form->eName->setText(QStringLiteral("../*.xls"));  // a mask names files, never another folder
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(FileSelect, AReadOnlyTemplateIsOffered)
{
    QFile readOnly(folder + QStringLiteral("Sablonas.XLS"));
    ASSERT_TRUE(readOnly.open(QIODevice::WriteOnly));
    readOnly.close();
    // Nobody may write the file now, yet it can be read, and that is enough to be listed.
    ASSERT_TRUE(readOnly.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    form->eName->setText(QStringLiteral("*.xls"));
    EXPECT_EQ(listed(), (QStringList{"Purchase.xls", "Sablonas.XLS"}));
}

TEST_F(FileSelect, AClickChoosesTheFileAndAChangedMaskKeepsIt)
{
    form->eName->setText(QStringLiteral("*.frm"));
    // Row 2 is remind.frm, the third in the order checked above.
    click(2);
    EXPECT_EQ(form->sFileName->text(), folder + "remind.frm");
    EXPECT_TRUE(okEnabled());
    form->eName->setText(QStringLiteral("*.xls"));
    EXPECT_EQ(listed(), QStringList{"Purchase.xls"});
    // The choice is kept apart from the list: the new mask no longer shows the file, but its name
    // and OK stay.
    EXPECT_EQ(form->sFileName->text(), folder + "remind.frm");
    EXPECT_TRUE(okEnabled());
}

TEST_F(FileSelect, ADoubleClickReturnsTheFileAtOnce)
{
    form->eName->setText(QStringLiteral("*.FRM"));
    // Queued beforehand because exec() blocks; the lambda runs inside its event loop, and the
    // double click is what ends it.
    QTimer::singleShot(0, form, [this] {
        form->lvFiles->setCurrentItem(form->lvFiles->topLevelItem(1));
        form->lvFilesDblClick();
    });
    EXPECT_EQ(form->exec(), vx::mrOk);
    // exec() closes the form without destroying it, so the chosen name can still be read.
    EXPECT_EQ(form->sFileName->text(), folder + "RECONCIL.FRM");
}

TEST_F(FileSelect, CancelReturnsNoFile)
{
    form->eName->setText(QStringLiteral("*.FRM"));
    QTimer::singleShot(0, form, [this] { form->Button(bbiCANCEL)->click(); });
    // Any code but mrOk will do, as callers take a file on mrOk.
    EXPECT_NE(form->exec(), vx::mrOk);
}

}  // namespace
