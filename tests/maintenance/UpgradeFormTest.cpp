// The re-creation window as the user meets it: its caption, hints and one row per file; the
// destructive tools' gate whose "Ne" changes nothing; a run that fills the rows of the tables it
// re-created and leaves the row of a table that is not there empty.
#include "maintenance/FileUpgr.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/lBtrieve.h"
#include "maintenance/ConvertDataFile.h"
#include "shell/MessageHook.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace upgrade_form_test {

// Each test gets a fresh company and an unshown window. answer() stands in for the user at the
// message boxes and collects their texts in shown, while dump() taken before and after a run tells
// whether the company's store was changed.
class UpgradeForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* code : {"2410", "5000"})
            company.addAccount({.Code = code, .Name = "Sąskaita"});
        company.closeFiles();
        // Leaves one table out, so that a run meets a file that is not there.
        if (vx::btrFileExists(CompanyFolder + QStringLiteral("vexaWAYB.DB")))
            vx::btrDeleteFile(CompanyFolder + QStringLiteral("vexaWAYB.DB"));
        form = new TUpgradeForm(nullptr);
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it is removed before the fixture goes.
        vx::setMessageBoxAnswerer({});
        delete form.data();
    }
    static std::string dump() { return vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false}); }
    // Answers every box with aGate until it is called again. The texts pile up in shown across
    // calls and are not cleared.
    void answer(int aGate)
    {
        vx::setMessageBoxAnswerer([this, aGate](const vx::MessageBoxRequest& r) {
            shown << r.text;
            return aGate;
        });
    }

    vxtest::RunCompany company;
    QPointer<TUpgradeForm> form;
    QStringList shown;
};

TEST_F(UpgradeForm, TheWindowNamesTheCurrentFormatAndHasARowPerFile)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Konvertuoti į dabartinį formatą"));
    const QString warning = QStringLiteral("DĖMESIO: visi duomenų failai bus perrašyti dabartiniu formatu.");
    EXPECT_EQ(form->toolTip(), warning);
    EXPECT_EQ(form->Button(bbiCOPY)->toolTip(), QStringLiteral("Konvertuoti"));
    EXPECT_EQ(form->Button(bbiCANCEL)->toolTip(), QStringLiteral("Grįžti"));
    EXPECT_EQ(form->Button(bbiSTOP)->toolTip(), warning);
    EXPECT_TRUE(form->Button(bbiSTOP)->isEnabled());
    EXPECT_EQ(form->Row(dbGNRL).Label->text(), QStringLiteral("Nuostatos"));
    EXPECT_EQ(form->Row(dbOPF).Label->text(), QStringLiteral("Įmonės"));
    EXPECT_EQ(form->Row(dbACCT).Label->text(), QStringLiteral("ORŽ sąskaitos"));
    // Row() throws for a table without a row instead of making one.
    EXPECT_THROW(form->Row(dbPRNT), std::out_of_range) << "the printer settings have no row";
}

TEST_F(UpgradeForm, TheGatesNoChangesNothingAndTheRunFillsTheRows)
{
    const std::string before = dump();
    answer(vx::mrNo);
    form->Button(bbiCOPY)->click();
    // Exactly one text: the gate asked once and the refused run showed nothing more. This has to
    // be checked before the second run adds its own texts.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Šis veiksmas pakeis įmonės duomenis. Ar Jūs įsitikinęs?")});
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(form->Row(dbACCT).empty());

    answer(vx::mrYes);
    // click() returns only after the run has ended, so the rows can be read at once.
    form->Button(bbiCOPY)->click();
    EXPECT_EQ(form->Row(dbACCT).Count->text(), QStringLiteral("2"));
    EXPECT_EQ(form->Row(dbACCT).Version->text(), QStringLiteral("9.0"));
    EXPECT_FALSE(form->Row(dbGNRL).empty());
    EXPECT_TRUE(form->Row(dbWAYB).empty()) << "a table that is not there";
    // The table as it was before the run stays beside the new one under the extension OLD.
    EXPECT_TRUE(vx::btrFileExists(CompanyFolder + QStringLiteral("vexaACCT.OLD")));
    EXPECT_FALSE(form->inProgress);
    // The settings must be open again after the run, because the rest of the program reads them
    // through this global.
    ASSERT_NE(SettingsFile, nullptr);
    EXPECT_TRUE(SettingsFile->Active());
    form->Button(bbiCANCEL)->click();
    EXPECT_FALSE(form && form->isVisible());
}

TEST_F(UpgradeForm, ACloseAskedDuringTheRunUndoesItWholeAndClosesTheWindow)
{
    const std::string before = dump();
    // The shared folder has a store of its own, so the undo is checked there as well as in the
    // company's.
    const std::string beforeShared = vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false});
    answer(vx::mrYes);
    form->show();
    // Delivered while the run shows its progress.
    QTimer::singleShot(0, form, [this] { form->close(); });
    // The close asked by the timer arrives inside this call, when the run lets events through. The
    // window may therefore be hidden or destroyed on return, and both are accepted.
    form->Button(bbiCOPY)->click();
    EXPECT_TRUE(!form || !form->isVisible()) << "closed once the run has ended";
    // Equal dumps show that tables already re-created before the close were put back too.
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false}), beforeShared);
    ASSERT_NE(SettingsFile, nullptr);
    EXPECT_TRUE(SettingsFile->Active());
}

}  // namespace upgrade_form_test
