// The register of companies' rules over a real vexaOPF in a temporary shared folder.
#include "ledger/OpfRegister.h"

#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/NewCompanyMark.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"
#include "platform/files/FolderText.h"
#include "support/CompanyFolders.h"
#include "support/QtPrint.h"
#include "support/TempInstall.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Checks the rules a company's entry must pass before it is stored, against a real register file.
// validate takes the edit, the entry's old code and its position (empty and 0 for a new entry),
// and either returns the record to write or throws with the message for the user. It writes
// nothing itself: add copies the record into the file's buffer and inserts it. The register and
// the tests share one file object, so the position validate leaves behind decides which entry a
// later update would change.
class OpfRegisterTest : public ::testing::Test {
protected:
    void SetUp() override { opf.Open(); }
    void TearDown() override { opf.Close(); }

    vx::OpfEdit edit(const QString& code, const QString& folder, bool isDefault = false)
    {
        return {code, folder, isDefault, 20260105};
    }
    // An entry as the register's save writes it.
    int32_t add(const QString& code, bool isDefault = false)
    {
        // Each code gets a folder of its own under the temporary root, since two entries may not
        // share one.
        vx::OpfEdit e = edit(code, install.root() + QStringLiteral("/") + code, isDefault);
        const open_file_record_type r = reg.validate(e, {}, 0);
        std::memcpy(opf.Data(), &r, sizeof r);
        opf.InsertRecord();
        // The position of the inserted record serves as the entry's identity in later calls to
        // read, validate and otherDefault.
        return opf.Position();
    }
    QStringList codes()
    {
        QStringList out;
        for (const vx::OpfEntry& e : reg.entries())
            out << Kbl2String(e.Record.Name.raw());
        return out;
    }
    // Gives the message of the refusal, or an empty string when nothing was thrown. Exceptions of
    // other types pass through and fail the test.
    QString errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const EVexadorException& e) {
            return e.message();
        }
        return {};
    }

    // Members are built in this order and destroyed in reverse: folders needs install, and reg
    // needs opf.
    vxtest::TempInstall install;
    vxtest::CompanyFolders folders{install};
    TVexaBtrieve opf{dbOPF};
    vx::OpfRegister reg{opf};
};

}  // namespace

TEST_F(OpfRegisterTest, CodeMustBeGivenAndNotRepeated)
{
    vx::OpfEdit empty = edit(QString(), QStringLiteral("/x"));
    EXPECT_EQ(errorOf([&] { reg.validate(empty, {}, 0); }), QStringLiteral("<Kodas> laukas turi būti užpildytas."));

    add(QStringLiteral("UAB1"));
    const int32_t second = add(QStringLiteral("ūkis"));
    vx::OpfEdit again = edit(QStringLiteral("UAB1"), QStringLiteral("/x"));
    EXPECT_EQ(errorOf([&] { reg.validate(again, {}, 0); }), QStringLiteral("Kodas \"UAB1\" kartojasi."));
    // Renaming an entry to another entry's code is refused; keeping its own code is not.
    vx::OpfEdit rename = edit(QStringLiteral("UAB1"), QStringLiteral("/x"));
    // The old code and position say that ūkis is being edited, so UAB1 belongs to a different
    // entry and counts as a repeat.
    EXPECT_EQ(errorOf([&] { reg.validate(rename, String2Kbl(QStringLiteral("ūkis")), second); }),
              QStringLiteral("Kodas \"UAB1\" kartojasi."));
    vx::OpfEdit keep = edit(QStringLiteral("ūkis"), QStringLiteral("/kitas"));
    const open_file_record_type kept = reg.validate(keep, String2Kbl(QStringLiteral("ūkis")), second);
    EXPECT_EQ(Kbl2String(kept.Path.raw()), QStringLiteral("/kitas/"));
    EXPECT_EQ(kept.No, reg.read(second).No);  // the stored entry's number is kept
    // The file is left on the edited entry, so that an update writes that one.
    EXPECT_EQ(opf.Position(), second);
}

TEST_F(OpfRegisterTest, ListIsSortedWithoutRegardToCase)
{
    for (const char* code : {"beta", "ALFA", "Gama", "Aa"})
        add(QString::fromLatin1(code));
    // Plain byte order would give ALFA, Aa, Gama, beta, because capitals sort before small
    // letters.
    EXPECT_EQ(codes(), (QStringList{"Aa", "ALFA", "beta", "Gama"}));
}

TEST_F(OpfRegisterTest, OnlyOneEntryIsTheDefault)
{
    // Position 0 means that no entry is the default.
    EXPECT_EQ(reg.defaultPosition(), 0);
    const int32_t a = add(QStringLiteral("A"), true);
    EXPECT_EQ(reg.read(a).Default, 'T');
    EXPECT_EQ(reg.defaultPosition(), a);
    // A second entry cannot take the flag while the first holds it.
    const int32_t b = add(QStringLiteral("B"), true);
    // The wish for the flag is not an error: validate returns the record with 'N' and the entry is
    // stored without it.
    EXPECT_EQ(reg.read(b).Default, 'N');
    // The argument is the entry to leave out of the search. 0 leaves out none, so A is found;
    // asked for A itself, there is no other.
    EXPECT_TRUE(reg.otherDefault(0));
    EXPECT_TRUE(reg.otherDefault(b));
    EXPECT_FALSE(reg.otherDefault(a));
    vx::OpfEdit own = edit(QStringLiteral("A"), QStringLiteral("/a"), true);
    EXPECT_EQ(reg.validate(own, "A", a).Default, 'T');
}

TEST_F(OpfRegisterTest, FolderGetsItsSeparatorAndIsCreatedWithItsParents)
{
    const QString typed = install.root() + QStringLiteral("/i/26/uab");  // short: the register holds 79 characters
    vx::OpfEdit e = edit(QStringLiteral("UAB"), typed);
    const open_file_record_type r = reg.validate(e, {}, 0);
    // validate also completes the folder in the edit passed to it, so the caller sees the same
    // path as the record holds.
    EXPECT_EQ(e.Folder, typed + QLatin1Char('/'));
    EXPECT_EQ(Kbl2String(r.Path.raw()), typed + QLatin1Char('/'));
    // Validation leaves the disk alone; the folder appears only with the separate call below.
    EXPECT_FALSE(QDir(typed).exists());
    vx::createCompanyFolder(Kbl2String(r.Path.raw()), true);
    EXPECT_TRUE(QDir(typed).exists());
    // The settings and data files are made when the company is first opened, which the mark allows.
    EXPECT_TRUE(QDir(typed).isEmpty());
    // The mark is found by the path without its closing separator, although the folder was created
    // from the path with one.
    EXPECT_TRUE(vx::newCompanyMarked(typed));
}

TEST_F(OpfRegisterTest, FolderLongerThanItsFieldIsRefused)
{
    // The field's 79 characters hold a folder whole, its separator included.
    const QString whole = QStringLiteral("/") + QString(77, QLatin1Char('k'));
    vx::OpfEdit fits = edit(QStringLiteral("UAB"), whole);
    EXPECT_EQ(Kbl2String(reg.validate(fits, {}, 0).Path.raw()), whole + QLatin1Char('/'));

    // One slash and 79 letters are 80 characters, and the separator makes 81, the count the
    // message gives.
    const QString longer = QStringLiteral("/") + QString(79, QLatin1Char('k'));
    vx::OpfEdit e = edit(QStringLiteral("UAB"), longer);
    try {
        reg.validate(e, {}, 0);
        ADD_FAILURE() << "a folder of 81 characters is taken";
    } catch (const vx::FolderTooLong& refused) {
        EXPECT_EQ(refused.message(), QStringLiteral("Katalogo kelias %1/ per ilgas (ženklų: 81): įmonių sąraše telpa ne "
                                                    "ilgesnis kaip 79 ženklų kelias. Nurodykite katalogą trumpesniu "
                                                    "keliu.")
                                         .arg(longer));
    }
}

TEST_F(OpfRegisterTest, FolderThatCannotBeMadeIsReported)
{
    // An ordinary file stands where a parent folder would have to be, so creation fails whatever
    // the user's permissions are.
    QFile blocker(install.root() + QStringLiteral("/failas"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    vx::OpfEdit e = edit(QStringLiteral("UAB"), blocker.fileName() + QStringLiteral("/uab"));
    EXPECT_THROW(vx::createCompanyFolder(Kbl2String(reg.validate(e, {}, 0).Path.raw()), true), vx::FolderNotCreated);
}

TEST_F(OpfRegisterTest, AFolderAnotherEntryKeepsItsBooksInIsRefusedNamingThatCompany)
{
    const int32_t first = add(QStringLiteral("PIRMA"));
    const QString folder = install.root() + QStringLiteral("/PIRMA");
    // add only writes the record, so the folder is made here to give the link below a real target.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(folder, install.root() + QStringLiteral("/nuoroda")));
    const QString refusal = QStringLiteral("Kataloge %1 jau laikomi įmonės \"PIRMA\" duomenys. Kiekviena įmonė turi "
                                           "turėti savo katalogą: nurodykite kitą (naują arba tuščią) katalogą.");
    // Four spellings of one folder: as stored but for the separator, with the separator, by way of
    // "..", and through a symbolic link. Comparing the texts alone would miss the last two.
    for (const QString& same : {folder, folder + QLatin1Char('/'), install.root() + QStringLiteral("/x/../PIRMA"),
                                install.root() + QStringLiteral("/nuoroda")}) {
        SCOPED_TRACE(same.toStdString());
        vx::OpfEdit e = edit(QStringLiteral("ANTRA"), same);
        try {
            reg.validate(e, {}, 0);
            ADD_FAILURE() << "a shared folder was taken";
        } catch (const vx::FolderShared& refused) {
            // The message shows the folder as it was typed, with its separator, and not the path
            // it resolves to.
            EXPECT_EQ(refused.message(), refusal.arg(vx::withTrailingSeparator(same)));
        }
    }
    // The entry itself keeps its folder; a folder of its own beside it is taken.
    vx::OpfEdit own = edit(QStringLiteral("PIRMA"), folder);
    EXPECT_NO_THROW(reg.validate(own, String2Kbl(QStringLiteral("PIRMA")), first));
    // This folder is PIRMAA, whose name begins with the other's: a shared beginning does not make
    // two folders the same.
    vx::OpfEdit beside = edit(QStringLiteral("ANTRA"), folder + QStringLiteral("A"));
    EXPECT_NO_THROW(reg.validate(beside, {}, 0));
}

TEST_F(OpfRegisterTest, ANewEntryIsOfferedAFolderOfItsOwnUnderTheRoot)
{
    EXPECT_EQ(vx::offeredCompanyFolder(QStringLiteral("UAB")), HomeFolder + QStringLiteral("UAB/"));
    // Characters that would split or break a path become underscores, so the code yields a single
    // folder name.
    EXPECT_EQ(vx::offeredCompanyFolder(QStringLiteral("A/B:C")), HomeFolder + QStringLiteral("A_B_C/"));
    // Left as it is, ".." would lead to the parent of the root instead of a folder under it.
    EXPECT_EQ(vx::offeredCompanyFolder(QStringLiteral("..")), HomeFolder + QStringLiteral("__/"));
    EXPECT_NE(vx::offeredCompanyFolder(QStringLiteral("ANTRA")), vx::offeredCompanyFolder(QStringLiteral("PIRMA")));
}
