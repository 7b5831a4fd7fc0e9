// A company that will not open, reached by its restore: the program starts on the default company
// whose store is damaged past opening (a store file cut at 70 %, or its first page written over;
// on a server folder its settings table dropped behind the program's back), the refusal offers
// the restore, and "Taip" opens the restore window over that company though none is open; the
// archive chosen and run as a person would, the company opens as the archive's books.
#include "maintenance/FileRstr.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "data/Vexa_DB.h"
#include "data/lBtrieve.h"
#include "ledger/OpfRegister.h"
#include "ledger/Opf_Dlg.h"
#include "maintenance/BackupArchive.h"
#include "maintenance/StoreSetups.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "shell/StartUp.h"
#include "shell/main.h"
#include "support/KillRun.h"
#include "support/MessageBoxRecorder.h"
#include "support/Python.h"
#include "support/Screenshots.h"
#include "support/StoreDump.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>

namespace restore_offer_test {

std::string dump() { return vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false}); }

QString schemaOf(const QString& aFolder)
{
    QFile file(aFolder + QStringLiteral("vexador.server"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (line.startsWith(QStringLiteral("schema=")))
            return line.mid(7).trimmed();
    return {};
}

// The damage that stops the opening, behind the program's back.
struct Damage {
    const char* name;
    const char* script;  // python3 over the store file, sys.argv[1]
};

const Damage kDamages[] = {
    {"CutAt70",
     "import sys, sqlite3, os\n"
     "c = sqlite3.connect(sys.argv[1]); c.execute('pragma wal_checkpoint(truncate)'); c.close()\n"
     "os.truncate(sys.argv[1], os.path.getsize(sys.argv[1]) * 7 // 10)\n"},
    {"FirstPageGarbage",
     "import sys, sqlite3, os\n"
     "c = sqlite3.connect(sys.argv[1]); c.execute('pragma wal_checkpoint(truncate)'); c.close()\n"
     "f = open(sys.argv[1], 'r+b'); f.write(os.urandom(4096)); f.close()\n"},
};

class RestoreOffer : public ::testing::TestWithParam<vxtest::Stores> {
protected:
    RestoreOffer() : company(vxtest::companyOn(GetParam())), boxes(company->boxes) {}
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        company->addAccount({.Code = "2410", .Name = "Pirkėjų skolos"});
        QByteArray info = CompanyInfo;
        vx::setCountedTextAt(info, vx::gnrl::CompanyNameAt, vx::gnrl::CompanyNameMax, String2Kbl(QStringLiteral("UAB Knygos")));
        PutGnrl(info);
        company->closeFiles();
        register_(QStringLiteral("FIRMA"));
        vx::WriteBackup({.Archive = ArchiveFolder + QStringLiteral("FIRMA.001"), .CompanyFolder = CompanyFolder,
                         .GeneralFolder = GeneralFolder, .GoOn = {}, .WhileWaiting = {}});
        archived = dump();
        company->addAccount({.Code = "5000", .Name = "Pardavimai"});
        company->closeFiles();
        vxtest::letGoOfCompany();
        folder = CompanyFolder;
    }
    void TearDown() override
    {
        main.reset();
        vx::freeSettingsFile();
    }

    // The company in the register, opened at start.
    void register_(const QString& aCode)
    {
        TVexaBtrieve opf(dbOPF);
        opf.Open();
        vx::OpfRegister reg(opf);
        vx::OpfEdit e{aCode, CompanyFolder, true, 20240101};
        const open_file_record_type r = reg.validate(e, {}, 0);
        std::memcpy(opf.Data(), &r, sizeof r);
        opf.InsertRecord();
        opf.Close();
    }

    void damage(const Damage& aDamage)
    {
        const QString schema = schemaOf(folder);
        if (!schema.isEmpty()) {
            // A server keeps its pages whole: its damage is a table dropped behind the program's back.
            const vxtest::PgServer& pg = vxtest::PgServer::instance();
            const std::string quoted = "\"" + schema.toStdString() + "\"";
            pg.query("DROP TABLE " + quoted + ".r" +
                     pg.query("SELECT id FROM " + quoted + ".vx_catalogue WHERE name='vexagnrl.db'"));
            return;
        }
        ASSERT_EQ(vxtest::runPython(QString::fromUtf8(aDamage.script), {folder + QStringLiteral("vexador.sqlite")}),
                  QString());
    }

    std::unique_ptr<vxtest::RunCompany> company;
    vxtest::MessageBoxRecorder& boxes;  // the company's: every box of the run
    QTemporaryDir settingsDir;
    std::unique_ptr<TMainForm> main;
    std::string archived;
    QString folder;
};

TEST_P(RestoreOffer, RegressACompanyThatWillNotOpenIsRestoredThroughTheRefusalsOffer)
{
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        damage(d);
        main = std::make_unique<TMainForm>();
        vx::installSettingsHooks(*main);
        main->show();
        boxes.clear();
        boxes.queueAnswer(vx::mrYes);  // the refusal's "Atkurti įmonę iš atsarginės kopijos dabar?"
        // Where the restore is not offered the register comes up modally: closed, and told.
        bool registerShown = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&registerShown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                registerShown = true;
                modal->close();
            }
        });
        poll.start();
        ASSERT_TRUE(vx::runStartUp(*main, &d == kDamages));  // the installation made at the first start
        poll.stop();
        vx::closeDescriptionFile();
        EXPECT_FALSE(registerShown) << "the register instead of the restore";
        ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_TRUE(boxes.texts().front().endsWith(QStringLiteral("Atkurti įmonę iš atsarginės kopijos dabar?")))
            << qPrintable(boxes.texts().front());
        EXPECT_TRUE(boxes.texts().front().contains(QDir::toNativeSeparators(QDir(folder).absolutePath())))
            << qPrintable(boxes.texts().front());
        EXPECT_FALSE(vx::companySettingsLoaded());

        QPointer<TFileRestoreForm> form = main->findChild<TFileRestoreForm*>();
        ASSERT_FALSE(form.isNull()) << "no restore window";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form, 60000));
        ASSERT_EQ(form->lvFiles->topLevelItemCount(), 1);
        const QTreeWidgetItem* row = form->lvFiles->topLevelItem(0);
        EXPECT_EQ(row->text(TFileRestoreForm::colFile), ArchiveFolder + QStringLiteral("FIRMA.001"));
        QTest::mouseClick(form->lvFiles->viewport(), Qt::LeftButton, {}, form->lvFiles->visualItemRect(row).center());
        ASSERT_TRUE(form->Button(bbiSAVE)->isEnabled());
        boxes.clear();
        boxes.queueAnswer(vx::mrYes);  // the destructive tools' gate
        QTest::mouseClick(form->Button(bbiSAVE), Qt::LeftButton);
        EXPECT_EQ(form->imSTOP->isVisible(), false) << qPrintable(form->lStatus->text() + u'|' + boxes.texts().join(u'|'));
        vxtest::saveShot(*form, QString::fromLatin1(d.name));

        EXPECT_EQ(dump(), archived);
        EXPECT_TRUE(vx::companySettingsLoaded()) << "the restored company is open";
        EXPECT_EQ(main->windowTitle(), QStringLiteral("UAB Knygos"));
        EXPECT_TRUE(main->action(QStringLiteral("FileBackup"))->isEnabled()) << "the company's work offered again";
        delete form.data();
        main.reset();
        vx::freeSettingsFile();
        TBtrieve().Reset();
        vx::btrLetGoOfStore(folder);
        if (!schemaOf(folder).isEmpty())
            break;  // one damage of a server is enough
    }
}

// The offer declined at start, the register comes up; the company chosen there is refused again
// and its restore taken there, the register then closed: the restore window over it as before.
TEST_P(RestoreOffer, RegressTheRegisterOffersTheRestoreOfACompanyThatWillNotOpen)
{
    damage(kDamages[0]);
    main = std::make_unique<TMainForm>();
    vx::installSettingsHooks(*main);
    main->show();
    boxes.clear();
    boxes.queueAnswer(vx::mrNo);   // not at start
    boxes.queueAnswer(vx::mrYes);  // but from the register
    bool registerShown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&registerShown, &poll] {
        auto* form = dynamic_cast<TOpfForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        poll.stop();
        registerShown = true;
        QTreeWidgetItem* row = form->LvFileLookup->topLevelItem(0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(0), QStringLiteral("FIRMA"));
        form->LvFileLookup->setCurrentItem(row);
        QTest::mouseClick(form->Button(bbiSAVE), Qt::LeftButton);
    });
    poll.start();
    ASSERT_TRUE(vx::runStartUp(*main, true));
    poll.stop();
    vx::closeDescriptionFile();
    EXPECT_TRUE(registerShown);
    ASSERT_EQ(boxes.texts().size(), 2) << qPrintable(boxes.texts().join(u'|'));
    for (const QString& text : boxes.texts())
        EXPECT_TRUE(text.endsWith(QStringLiteral("Atkurti įmonę iš atsarginės kopijos dabar?"))) << qPrintable(text);
    QTRY_VERIFY_WITH_TIMEOUT(main->findChild<TFileRestoreForm*>() != nullptr, 60000);
    QPointer<TFileRestoreForm> form = main->findChild<TFileRestoreForm*>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, 60000));
    ASSERT_EQ(form->lvFiles->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = form->lvFiles->topLevelItem(0);
    QTest::mouseClick(form->lvFiles->viewport(), Qt::LeftButton, {}, form->lvFiles->visualItemRect(row).center());
    boxes.queueAnswer(vx::mrYes);  // the destructive tools' gate
    QTest::mouseClick(form->Button(bbiSAVE), Qt::LeftButton);
    vxtest::saveShot(*main, QStringLiteral("restored"));
    EXPECT_EQ(dump(), archived);
    EXPECT_TRUE(vx::companySettingsLoaded()) << "the restored company is open";
    EXPECT_EQ(main->windowTitle(), QStringLiteral("UAB Knygos"));
    delete form.data();
}

INSTANTIATE_TEST_SUITE_P(Stores, RestoreOffer, vxtest::storeSetups(), vxtest::storeSetupName);

}  // namespace restore_offer_test
