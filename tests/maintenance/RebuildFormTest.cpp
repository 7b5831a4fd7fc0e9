// The salvage dialog as its user works it: Execute needs "Taip" and a ticked box, "Ne" colours
// the backup answer; a run over the invoices asks the pair's question, rewrites both tables and
// shows the result on the last line under the run's caption; a close asked during the run swaps
// nothing, leaves the new tables and closes the window; a company kept on a server is not
// salvaged and says so.
#include "maintenance/Rebuild.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "maintenance/SalvageHeaderLine.h"
#include "maintenance/ToolRuns.h"
#include "shell/DialogRegistry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace rebuild_form_test {

QString table(const char* aPrefix, db_type aDb) { return vx::salvageTableName(CompanyFolder, aPrefix, aDb); }

class RebuildFormFixture {
protected:
    RebuildFormFixture() { main_.setWindowTitle(QStringLiteral("UAB Bandymas")); }

    void invoices(vxtest::RunCompany& aCompany)
    {
        for (const char* code : {"A1", "A2"}) {
            invoice_header_record_type h{};
            h.InvCode.setRaw(code);
            aCompany.insert(dbINVC, h);
            invoice_detail_record_type l{};
            l.InvCode.setRaw(code);
            l.LineNo = 1;
            aCompany.insert(dbINLN, l);
        }
    }
    TRebuildForm& open()
    {
        form = new TRebuildForm(&main_);
        form->setWindowFlag(Qt::Window);
        form->show();
        return *form;
    }
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

    QWidget main_;
    QPointer<TRebuildForm> form;
};

class RebuildForm : public vxtest::RunCompanyTest, public RebuildFormFixture {
protected:
    void SetUp() override { invoices(*this); }
    void TearDown() override { delete form.data(); }
};

TEST_F(RebuildForm, ExecuteNeedsTaipAndATickedBox)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TRebuildForm")), nullptr);
    TRebuildForm& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Duomenų restauravimas"));
    EXPECT_EQ(f.CheckArchive->objectName(), QStringLiteral("rgCheckArchive"));
    EXPECT_FALSE(f.Button(bbiSAVE)->isEnabled());
    EXPECT_FALSE(f.Button(bbiCANCEL)->isEnabled());
    EXPECT_FALSE(f.cbGL->isChecked());
    for (QCheckBox* c : f.cbPairs)
        EXPECT_FALSE(c->isChecked()) << qPrintable(c->text());
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
    click(f.rbArchiveYes);
    EXPECT_FALSE(f.ExecuteButton()->isEnabled()) << "no box ticked";
    click(f.cbPairs[3]);
    EXPECT_TRUE(f.ExecuteButton()->isEnabled());
    click(f.rbArchiveNo);
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
    EXPECT_EQ(f.CheckArchive->palette().color(QPalette::Window), QColor(0xFA, 0xE0, 0xE0));
    click(f.cbPairs[3]);
    click(f.rbArchiveYes);
    EXPECT_FALSE(f.ExecuteButton()->isEnabled()) << "the box unticked again";
}

TEST_F(RebuildForm, ARunOverTheInvoicesRewritesThemAndShowsTheResult)
{
    closeFiles();
    TRebuildForm& f = open();
    click(f.cbPairs[0]);
    click(f.rbArchiveYes);
    QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    EXPECT_EQ(vxtest::shownBesideGate(boxes),
              QStringList{QStringLiteral("Įrašai patikrinti - klaidų nerasta. Perrašyti duomenų bazę?")});
    EXPECT_EQ(boxes.texts().count(vxtest::destructiveGateQuestion()), 1);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Atstatome duomenis (UAB Bandymas)"));
    EXPECT_EQ(f.StatusLineText(7), QStringLiteral("Restauravimas užbaigtas. Atstatyta 2 įrašų, 2 įrašų eilučių, "));
    EXPECT_EQ(f.StatusLineText(2), QStringLiteral("Užregistruota: 2, užrašyta: 2"));
    EXPECT_EQ(f.StatusLineText(4), QStringLiteral("Užregistruota: 2, užrašyta: 2"));
    EXPECT_TRUE(vx::btrFileExists(table("old", dbINVC)));
    EXPECT_TRUE(vx::btrFileExists(table("old", dbINLN)));
    EXPECT_FALSE(f.inProgress);
    EXPECT_TRUE(f.GroupBox1->isEnabled());
}

TEST_F(RebuildForm, ACloseDuringTheRunSwapsNothingAndClosesTheWindow)
{
    closeFiles();
    const std::string before = vxtest::companyDump(*this);
    TRebuildForm& f = open();
    click(f.cbPairs[0]);
    click(f.rbArchiveYes);
    // Asked while the pair's question is up: the copy sees it at its first record.
    boxes.whileShown = [this] {
        if (boxes.shown().size() == 2)
            QTimer::singleShot(0, form.data(), [this] { form->close(); });
    };
    QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    boxes.whileShown = nullptr;
    EXPECT_TRUE(form.isNull() || !form->isVisible()) << "the window closed";
    EXPECT_FALSE(vx::btrFileExists(table("old", dbINVC)));
    EXPECT_TRUE(vx::btrFileExists(table("new", dbINVC)));
    EXPECT_TRUE(vx::btrFileExists(table("new", dbINLN)));
    for (const char* file : {"newinvc.db", "newinln.db"})
        EXPECT_NE(vxtest::companyDump(*this).find(file), std::string::npos);
    const std::string after = vxtest::companyDump(*this);
    // The live tables as they were: only the new ones more.
    for (db_type db : {dbINVC, dbINLN}) {
        const std::string name = "vexa" + QString::fromLatin1(DbFileCode[db]).toLower().toStdString();
        const auto cut = [&](const std::string& d) {
            const size_t at = d.find(name);
            return at == std::string::npos ? std::string() : d.substr(at, d.find("\n\n", at) - at);
        };
        EXPECT_EQ(cut(after), cut(before)) << name;
    }
}

class RebuildOnServer : public ::testing::Test, public vxtest::RunCompany, public RebuildFormFixture {
protected:
    RebuildOnServer() : vxtest::RunCompany(vxtest::CompanySetup{.OnServer = true}) {}
    void SetUp() override { invoices(*this); }
    void TearDown() override { delete form.data(); }
};

TEST_F(RebuildOnServer, IsNotSalvagedAndSaysSo)
{
    const std::string before = vxtest::companyDump(*this);
    TRebuildForm& f = open();
    EXPECT_EQ(f.StatusLineText(7), QStringLiteral("Serveryje laikomų įmonės duomenų restauruoti nereikia. Patikrinkite "
                                                  "žurnalus arba grąžinkite duomenis iš kopijos."));
    click(f.cbPairs[0]);
    click(f.rbArchiveYes);
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
    f.F10Click();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(vxtest::companyDump(*this), before);
}

}  // namespace rebuild_form_test
