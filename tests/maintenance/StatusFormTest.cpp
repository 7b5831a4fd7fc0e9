// The status window on a company kept in a folder's store file and on one kept on the test
// server: its rows in their order, filled once the window shows; a company without fixed assets
// has an empty asset file afterwards, shown with 0 records; a file of an old layout stops the
// filling at its row with error 1135 shown by the global handler; the memory rows in megabytes
// with the locale's thousands separators.
#include "maintenance/FileStat.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Vexa_DB.h"
#include "data/lBtrieve.h"
#include "maintenance/StoreSetups.h"
#include "shell/About.h"
#include "shell/GlobalHandler.h"
#include "shell/Messages.h"
#include "support/RunCompany.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace status_form_test {

using vxtest::Stores;

// Builds a table's full path from its folder kind and file code; a company table of code ACCT
// gives CompanyFolder plus vexaACCT.DB. The parts are joined without a separator, so both folder
// globals must end with one, and since they are read at each call, the company has to be set up
// first.
QString tablePath(db_type aDb)
{
    const QString folder = DbFolderKind[aDb] == db_folder_kind::Shared ? GeneralFolder : CompanyFolder;
    return folder + QStringLiteral("vexa") + QLatin1String(DbFileCode[aDb]) + QStringLiteral(".DB");
}

// Runs each test once per store setup. SetUp prepares the books, a test calls open() to build the
// window, and the rows are then filled either by showing it or by calling CreateForm directly. The
// window is held by a QPointer because closing it may destroy it during the test.
class StatusForm : public ::testing::TestWithParam<Stores> {
protected:
    // Makes the state the tests count on: two accounts, which the chart's row must show as 2, and
    // no fixed asset tables, so that the filling has to make them itself.
    void SetUp() override
    {
        company = vxtest::companyOn(GetParam());
        for (const char* code : {"2410", "5000"})
            company->addAccount({.Code = code, .Name = "Sąskaita"});
        // The fixture lets go of its own files before tables are deleted and the window opens
        // them.
        company->closeFiles();
        for (db_type db : {dbFAHD, dbFALN})
            if (vx::btrFileExists(tablePath(db)))
                vx::btrDeleteFile(tablePath(db));
    }
    // The QPointer is null if the window has already been destroyed, and deleting null does
    // nothing.
    void TearDown() override { delete form.data(); }

    // Builds the window without showing it, so its counts are still empty on return. The memory
    // source is replaced by fixed figures, which lets a test expect exact texts on any computer.
    TStatusForm& open()
    {
        form = new TStatusForm(nullptr);
        form->Memory = [] {
            // Total, free and free virtual memory in bytes: 2 << 30 is 2048 MB, and a shift by 20
            // turns the other two from megabytes into bytes. The quint64 casts are needed because
            // these values don't fit in a 32-bit int.
            return TStatusForm::MemoryFigures{quint64(2) << 30, quint64(1536) << 20, quint64(131000000) << 20};
        };
        return *form;
    }
    // Reads one column from top to bottom: 0 group, 1 label, 2 count, any other number the
    // version.
    QStringList column(int aColumn) const
    {
        QStringList texts;
        for (const vx::DataFileRow& r : form->Rows) {
            switch (aColumn) {
            case 0: texts << r.Group->text(); break;
            case 1: texts << r.Label->text(); break;
            case 2: texts << r.Count->text(); break;
            default: texts << r.Version->text(); break;
            }
        }
        return texts;
    }

    std::unique_ptr<vxtest::RunCompany> company;
    QPointer<TStatusForm> form;
};

TEST_P(StatusForm, TheRowsAreFilledOnceTheWindowShowsAndAMissingAssetFileIsMadeEmpty)
{
    open();
    // A header file and its line file share their label, each with its part.
    const QStringList labels{"–", "General", "DB", "ORŽ sąskaitos", "Valiutų kursai", "ORŽ įrašai (antraštės)",
                             "ORŽ įrašai (eilutės)", "Žurnalai", "Ataskaitos (antraštės)", "Ataskaitos (eilutės)",
                             "Stand.operacijos", "Atsargos (antraštės)", "Atsargos (eilutės)", "Bankai",
                             "Ilgalaikis turtas (antraštės)", "Ilgalaikis turtas (eilutės)", "Klientai",
                             "Sąskaitos (antraštės)", "Sąskaitos (eilutės)", "Banko/kasos dok.",
                             "Atsiskaitymai (antraštės)", "Atsiskaitymai (eilutės)", "Gabenimo važt.",
                             "Skolos (antraštės)", "Skolos (eilutės)", "Užrašai", "Įsigijimo sąsk. (antraštės)",
                             "Įsigijimo sąsk. (eilutės)", "Atskaitymai", "Darbuotojai", "Pareigybės",
                             "Avansų žiniar. (antraštės)", "Avansų žiniar. (eilutės)", "Atlyginimų žin. (antraštės)",
                             "Atlyginimų žin. (eilutės)", "Išmokos"};
    EXPECT_EQ(column(1), labels);
    // All 36 rows start as Data, then the exceptions are set by zero-based index. Row 1 is
    // labelled General and yet belongs to the Data group.
    QStringList groups(36, QStringLiteral("Data"));
    groups[0] = QStringLiteral("Sys");
    groups[2] = groups[4] = QStringLiteral("General");
    EXPECT_EQ(column(0), groups);
    // The columns have their headings, and each label names its file in its hint.
    QStringList heads;
    // A heading that isn't found is skipped, so it shows up as a shorter list in the comparison
    // instead of a null dereference.
    for (int c = 0; c < 4; ++c)
        if (const auto* head = form->findChild<QLabel*>(QStringLiteral("lHead%1").arg(c)))
            heads << head->text();
    EXPECT_EQ(heads, (QStringList{"Grupė", "Duomenys", "Įrašų", "Versija"}));
    EXPECT_EQ(form->Rows.at(5).Label->toolTip(), QStringLiteral("vexaGLTH.DB"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Būvis"));
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), QStringLiteral("Tęsti"));
    EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
    EXPECT_TRUE(form->Rows.at(3).empty()) << "nothing counted before the window shows";

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, 60000));
    // Delivers what is still posted after the window is exposed, so that the filling is done
    // before the counts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Rows.at(3).Count->text(), QStringLiteral("2")) << "the chart's two accounts";
    EXPECT_EQ(form->Rows.at(3).Version->text(), QStringLiteral("9.0"));
    // Compared with the open settings file itself, since the number of settings records is not
    // fixed by this test.
    EXPECT_EQ(form->Rows.at(1).Count->text(), QString::number(SettingsFile->RecordCount()));
    // The header and line tables deleted in SetUp. A count of 0 with a version tells a table that
    // was made empty from a row that was passed over, which would have no texts.
    for (int row : {14, 15}) {
        EXPECT_EQ(form->Rows.at(row).Count->text(), QStringLiteral("0")) << row;
        EXPECT_EQ(form->Rows.at(row).Version->text(), QStringLiteral("9.0")) << row;
    }
    EXPECT_TRUE(vx::btrFileExists(tablePath(dbFAHD)));
    EXPECT_TRUE(vx::btrFileExists(tablePath(dbFALN)));
    // The last row being filled shows that the filling ran to its end.
    EXPECT_FALSE(form->Rows.at(35).empty());

    form->Button(bbiSAVE)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(!form || !form->isVisible()) << "Tęsti closes the window";
}

TEST_P(StatusForm, AFileOfAnOldLayoutStopsTheFillingAtItsRow)
{
    // The chart of accounts as an earlier version made it: 502-byte records.
    vx::btrDeleteFile(tablePath(dbACCT));
    // Starts from the current layout's description and changes only the record length, held in the
    // first two bytes with the low byte first: 502 is 0xF6 (246) and then 1, as 1 * 256 + 246 =
    // 502.
    QByteArray spec = vx::dataFileCreateBuffer(dbACCT);
    spec[0] = char(502 & 0xFF);
    spec[1] = char(502 >> 8);
    TBtrieve old;
    old.SetName(String2Kbl(tablePath(dbACCT)));
    old.CreateTable(spec.constData(), uint32_t(spec.size()));

    open();
    // The filling posted by the constructor is taken off the queue, so that it runs only through
    // the direct call below, where its exception is caught and shown and false is answered.
    QCoreApplication::removePostedEvents(form, WM_AFTERCREATE);
    EXPECT_FALSE(vx::notifyCatching([this] {
        form->CreateForm();
        return true;
    }));
    ASSERT_EQ(company->boxes.shown().size(), 1);
    EXPECT_TRUE(company->boxes.texts().value(0).contains(QStringLiteral("255"))) << qPrintable(company->boxes.texts().value(0));
    EXPECT_FALSE(form->Rows.at(2).empty()) << "the rows before it";
    // The chart is row 3 and rows are filled in order, so the error leaves it and everything after
    // it empty, the memory figures included.
    for (int row = 3; row < form->Rows.size(); ++row)
        EXPECT_TRUE(form->Rows.at(row).empty()) << row;
    EXPECT_TRUE(form->eRAM->text().isEmpty());
}

TEST_P(StatusForm, MemoryIsShownInMegabytesWithTheLocalesSeparators)
{
    // A default-constructed QLocale copies the current default, which is global to the process and
    // must be put back for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    open();
    QCoreApplication::removePostedEvents(form, WM_AFTERCREATE);
    form->CreateForm();
    EXPECT_EQ(form->eRAM->text(), QStringLiteral("2,048 MB"));
    EXPECT_EQ(form->eFree->text(), QStringLiteral("1,536 MB"));
    EXPECT_EQ(form->eFreeVirtual->text(), QStringLiteral("131,000,000 MB"));
    // 2048.5 MB in bytes, which must not round up to 2,049.
    EXPECT_EQ(vx::MemoryText((quint64(2) << 30) + (quint64(1) << 19)), QStringLiteral("2,048 MB"))
        << "the fraction of a megabyte dropped";
    QLocale::setDefault(saved);

    // The computer's own figures.
    EXPECT_GT(AvailablePhysicalMemory(), 0u);
    EXPECT_LE(AvailablePhysicalMemory(), TotalPhysicalMemory());
    EXPECT_GT(AvailableVirtualMemory(), 0u);
    // The bound is 128 TiB; the fixed figure of 131,000,000 MB used above is about 125 TiB, just
    // under it.
    EXPECT_LT(AvailableVirtualMemory(), quint64(1) << 47);
}

// Only two of the setups are listed here; the server company beside a shared store file is not
// run.
INSTANTIATE_TEST_SUITE_P(Stores, StatusForm,
                         ::testing::Values(Stores{"Folder", false, false}, Stores{"Server", true, true}),
                         vxtest::storeSetupName);

}  // namespace status_form_test
