/*
 * Exercises the steps of a program start: laying out the root folders, warning about printers,
 * running a worker while the window's caption grows, opening the description file and choosing the
 * default company. The steps hand their results on through globals: StartUpError carries a
 * worker's failure to the check that shows it, and CurrentCompanyCode and CompanyFolder hold the
 * chosen company. The two fixtures therefore start the program on a temporary installation before
 * a test touches any store. Where message boxes matter, a recorder usually collects their texts,
 * so a test can compare both the wording and the number of boxes.
 */
#include "shell/StartUp.h"

#include "data/FolderAccess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QEvent>
#include <QSemaphore>
#include <QThread>

#include "data/Globals.h"
#include "data/MyErrors.h"
#include "data/Opf_Dat.h"
#include "data/Vexa_DB.h"
#include "data/lBtrieve.h"
#include <QFileInfo>
#include <cstring>
#include "shell/ProgramStart.h"
#include "support/ProgramStarted.h"
#include "support/SettingsGuard.h"
#include "support/TempInstall.h"
#include "support/MessageBoxRecorder.h"

TEST(StartUpSteps, FreshRootGetsItsFolders)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/VEXADOR");
    ASSERT_TRUE(vx::layOutRoot(root));
    for (const char* folder : {"SYS", "GENERAL", "ARCHIVE", "SPOOL"})
        EXPECT_TRUE(QDir(root).exists(QLatin1String(folder))) << folder;
    EXPECT_TRUE(vx::layOutRoot(root));  // an existing root is left as it is
}

// "Nepavyko sukurti katalogo …/VEXADOR" said neither why nor what to do: the start names
// the system's reason and the next step, and does not start.
TEST(StartUpSteps, RegressARootThatCannotBeMadeSaysWhyAndWhatToDo)
{
    QTemporaryDir dir;
    // A plain file stands where the parent folder should be, so making the root fails whatever
    // rights the tests run with.
    QFile blocker(dir.path() + QStringLiteral("/programos"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString root = blocker.fileName() + QStringLiteral("/VEXADOR");
    vxtest::MessageBoxRecorder boxes;
    EXPECT_FALSE(vx::startProgram({.Arguments = {}, .Root = root}).Started);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Nepavyko sukurti programos katalogo %1: %2 yra failas, ne katalogas. Pervardykite ar "
                                         "pašalinkite tą failą arba nurodykite kitą katalogą. Programos katalogą galima "
                                         "nurodyti aplinkos kintamuoju VEXADOR_ROOT.")
                              .arg(root, blocker.fileName())});
    EXPECT_FALSE(QFileInfo(root).exists());
}

TEST(StartUpSteps, NoPrinterWarningOnlyWithoutPrinters)
{
    vxtest::MessageBoxRecorder boxes;
    // One printer in the list keeps the call silent. The recorder keeps collecting, so the single
    // text expected after the second call also shows that the first added none.
    vx::warnWhenNoPrinter({QStringLiteral("Kasos")}, nullptr);
    EXPECT_TRUE(boxes.shown().isEmpty());
    vx::warnWhenNoPrinter({}, nullptr);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("DĖMESIO: neinstaliuotas nei vienas printeris!")});
}

TEST(StartUpSteps, RealNoPrinterWarningDoesNotWait)
{
    // No recorder is set up here, so a real box opens and has to be found among the application's
    // windows.
    vx::warnWhenNoPrinter({}, nullptr);
    QWidget* box = nullptr;
    // The call hands back no pointer, so the box is recognised by being visible, by its caption
    // and by its class name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QGuiApplication::applicationDisplayName() &&
            w->inherits("QMessageBox"))
            box = w;
    ASSERT_NE(box, nullptr);
    // Shown without waiting (the call is back), and in front of what the start opens next.
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), box);
    // Left open, the modal box would stay in front of the windows of later tests.
    box->close();
}

// Lets a worker go on once the window's caption has changed twice.
class CaptionSteps : public QObject {
public:
    // Starts with nothing to acquire; the window's thread releases it and the worker waits on it.
    QSemaphore Twice;

protected:
    bool eventFilter(QObject*, QEvent* aEvent) override
    {
        // Other events leave the count alone, because the increment is reached only for a title
        // change. Testing for exactly 2 releases the semaphore once, however many changes follow.
        if (aEvent->type() == QEvent::WindowTitleChange && ++steps_ == 2)
            Twice.release();
        // False lets the window go on to handle the event itself.
        return false;
    }

private:
    int steps_ = 0;
};

TEST(StartUpSteps, CaptionGrowsWhileTheWorkerRuns)
{
    QWidget window;
    // Set before the filter is installed, so this first caption is not counted as a step.
    window.setWindowTitle(QStringLiteral("minutėlę..."));
    CaptionSteps caption;
    window.installEventFilter(&caption);
    bool ranElsewhere = false;
    bool grown = false;
    // The lambda writes to locals by reference, and they are read right after the call, so the
    // call must not return before the worker has ended. It must also keep changing the caption
    // meanwhile, or the worker would wait out its full minute.
    vx::runStartUpThread(window, [&] {
        ranElsewhere = QThread::currentThread() != QCoreApplication::instance()->thread();
        // The worker ends only after two caption steps, however the machine schedules them.
        grown = caption.Twice.tryAcquire(1, 60000);
    });
    EXPECT_TRUE(ranElsewhere);
    EXPECT_TRUE(grown) << "the caption did not grow while the worker ran";
    // The caption began with three dots and two steps add one each, which makes five. Only the
    // start is compared, since more steps may have happened before the worker ended.
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("minutėlę.....")));
    EXPECT_TRUE(StartUpError.isEmpty());
}

TEST(StartUpSteps, WorkerFailureLandsInStartUpError)
{
    vxtest::MessageBoxRecorder boxes;
    QWidget window;
    // The exception is thrown on the worker's side, and its message has to arrive in StartUpError
    // without a box being shown.
    vx::runStartUpThread(window, [] { throw EVexadorException(1135); });
    EXPECT_EQ(StartUpError, EVexadorException(1135).message());
    EXPECT_TRUE(boxes.shown().isEmpty());
    // A run that succeeds clears the error left by the run before it.
    vx::runStartUpThread(window, [] {});
    EXPECT_TRUE(StartUpError.isEmpty());
}

TEST(DescriptionFileTest, FormatVersionAboveFourIsNeeded)
{
    // The boundary lies between 0x4F and 0x50: the high hex digit has to be at least 5, so 0x4F is
    // refused despite its highest possible low digit.
    struct Case {
        int32_t version;
        bool supported;
    } cases[] = {{0x00, false}, {0x40, false}, {0x4F, false}, {0x50, true}, {0x90, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(vx::descriptionFormatSupported(c.version), c.supported);
    }
}

namespace {
class DescriptionFileStart : public ::testing::Test {
protected:
    void SetUp() override { vxtest::startProgramOn(install.root()); }
    // Runs before the members are destroyed, so the description file is closed while the temporary
    // installation still exists.
    void TearDown() override { vx::closeDescriptionFile(); }
    vxtest::SettingsGuard settings_;
    vxtest::TempInstall install;
    vxtest::MessageBoxRecorder boxes;
    QWidget window;
};
}  // namespace

// The failure went into the main window's caption as well as its box.
TEST_F(DescriptionFileStart, MissingFileIsShownAndEndsTheStart)
{
    window.setWindowTitle(QStringLiteral("minutėlę..."));
    // Nothing has created the file in this installation, so opening it fails inside the worker and
    // the reason is left in StartUpError.
    vx::runStartUpThread(window, vx::openDescriptionFile);
    ASSERT_FALSE(StartUpError.isEmpty());
    // This check, not the worker run, shows the stored error: it opens one box with that text,
    // puts the application's name back in the caption and returns false.
    EXPECT_FALSE(vx::descriptionFileUsable(window));
    EXPECT_EQ(window.windowTitle(), QGuiApplication::applicationDisplayName());
    EXPECT_EQ(boxes.texts(), QStringList{StartUpError});
}

TEST_F(DescriptionFileStart, FreshInstallationCreatesAnUsableFile)
{
    // Creating has to come before opening, and both run in one worker, so a failure in either
    // would end up in StartUpError.
    vx::runStartUpThread(window, [] {
        vx::createDescriptionFile();
        vx::openDescriptionFile();
    });
    EXPECT_TRUE(StartUpError.isEmpty()) << StartUpError.toStdString();
    // Asserted because the next line dereferences the pointer.
    ASSERT_NE(DescriptionFile, nullptr);
    EXPECT_TRUE(DescriptionFile->Active());
    EXPECT_TRUE(vx::descriptionFileUsable(window));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

namespace {
class DefaultCompany : public ::testing::Test {
protected:
    void SetUp() override { vxtest::startProgramOn(install.root()); }
    // Inserts one company into the register, opening and closing it each time. The record starts
    // zeroed and the name is copied without a terminator, so the unused bytes of Name stay zero;
    // the name must fit the field, as its length is not checked.
    void add(const char* name, char isDefault, const char* folder)
    {
        TVexaBtrieve opf(dbOPF);
        opf.Open();
        open_file_record_type r{};
        std::memcpy(&r.Name, name, std::strlen(name));
        // 'T' marks the default company and 'N' an ordinary one.
        r.Default = isDefault;
        r.Path.setRaw(QByteArray(folder));
        std::memcpy(opf.Data(), &r, sizeof r);
        opf.InsertRecord();
        opf.Close();
    }
    // Takes the ten raw bytes of the code, not stopping at a zero, so padding can be compared too.
    static QByteArray code() { return QByteArray(reinterpret_cast<const char*>(&CurrentCompanyCode), 10); }

    vxtest::SettingsGuard settings_;
    vxtest::TempInstall install;
    vxtest::MessageBoxRecorder boxes;
};
}  // namespace

TEST_F(DefaultCompany, MarkedCompanyIsTaken)
{
    add("UAB1", 'N', "/d/uab1/");
    // The marked company is added second, so simply taking the first record would fail the test.
    add("UAB2", 'T', "/d/uab2/");
    vx::chooseDefaultCompany();
    EXPECT_EQ(code().left(4), QByteArray("UAB2"));
    EXPECT_EQ(CompanyFolder, QStringLiteral("/d/uab2/"));
}

TEST_F(DefaultCompany, WithoutAMarkTheFirstByTheDefaultKeyIsTaken)
{
    add("PIRMA", 'N', "/d/pirma/");
    // ANTRA sorts before PIRMA by name but is added later, so the expected PIRMA shows that the
    // choice does not follow the alphabet.
    add("ANTRA", 'N', "/d/antra/");
    vx::chooseDefaultCompany();
    EXPECT_EQ(code().left(5), QByteArray("PIRMA"));
    EXPECT_EQ(CompanyFolder, QStringLiteral("/d/pirma/"));
}

TEST_F(DefaultCompany, EmptyRegisterGivesABlankCodeAndNoFolder)
{
    // A leftover value is planted so that the test can tell a cleared folder from one that was
    // never touched.
    CompanyFolder = QStringLiteral("/stale/");
    vx::chooseDefaultCompany();
    EXPECT_EQ(code(), QByteArray(10, '\0'));
    EXPECT_TRUE(CompanyFolder.isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(DefaultCompany, ADamagedRegisterIsNamedWithWhatToDoAndNoCompanyIsChosen)
{
    // A marked company is there to be found, so an empty result below comes from the damage and
    // not from an empty register.
    add("UAB1", 'T', "/d/uab1/");
    // Every file of the register's folder overwritten: the store under it is no store any more.
    const QDir general(install.general());
    for (const QString& name : general.entryList(QDir::Files)) {
        QFile f(general.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    vx::chooseDefaultCompany();
    EXPECT_TRUE(CompanyFolder.isEmpty());
    // Exactly one box is expected, and the assertion also protects the call to first() below.
    ASSERT_EQ(boxes.texts().size(), 1);
    const QString text = boxes.texts().first();
    EXPECT_TRUE(text.contains(QStringLiteral("sugadintas")) && text.contains(QStringLiteral("iš atsarginės kopijos")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(QDir(install.general()).absolutePath()))) << qPrintable(text);
}

TEST_F(DefaultCompany, CompanyWhoseFolderIsGoneIsNamedAndNotMadeAnew)
{
    const QString gone = install.root() + QStringLiteral("/PERVADINTA/");
    add("UAB1", 'T', gone.toLocal8Bit().constData());
    vx::chooseDefaultCompany();
    // The missing folder makes loading fail. One box in total is expected from choosing and
    // loading together, and the folder must not be created on the way.
    EXPECT_FALSE(vx::loadCompanySettings());
    const QString message = QStringLiteral("Katalogas %1 nerastas.").arg(QDir::toNativeSeparators(gone));
    EXPECT_EQ(boxes.texts(), QStringList{message});
    EXPECT_FALSE(QDir(gone).exists());
}

TEST_F(DefaultCompany, AFolderThatCannotBeWrittenIsNamedWhenTheCompanyOpens)
{
    // The tests run with every right on their own folders; the kernel's own tree takes no files.
    EXPECT_EQ(vx::readOnlyFolderNotice(QStringLiteral("/proc")),
              QStringLiteral("Į įmonės katalogą \"/proc\" rašyti negalima: duomenis galima peržiūrėti, bet pakeitimų "
                             "išsaugoti nepavyks. Leiskite rašyti į šį katalogą arba perkelkite įmonę į katalogą, į "
                             "kurį rašyti galima."));
    // A writable folder and an empty path both give an empty notice, meaning there is nothing to
    // report.
    EXPECT_EQ(vx::readOnlyFolderNotice(install.root()), QString());
    EXPECT_EQ(vx::readOnlyFolderNotice(QString()), QString());
    // Names beginning with a dot count as hidden, so without QDir::Hidden a leftover probe file
    // would go unnoticed.
    EXPECT_TRUE(QDir(install.root()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".vexador-")).isEmpty())
        << "the probe leaves nothing behind";
}
