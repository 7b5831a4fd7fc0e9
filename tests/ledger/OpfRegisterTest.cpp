// The register of companies' rules over a real vexaOPF in a temporary shared folder.
#include "ledger/OpfRegister.h"

#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "support/BtrieveFault.h"
#include "support/CompanyFolders.h"
#include "support/QtPrint.h"
#include "support/TempInstall.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class OpfRegisterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        opf.Open();
    }
    void TearDown() override { opf.Close(); }

    vx::OpfEdit edit(const QString& code, const QString& folder, bool isDefault = false)
    {
        return {code, folder, isDefault, 20260105};
    }
    int32_t add(const QString& code, bool isDefault = false)
    {
        vx::OpfEdit e = edit(code, install.root() + QStringLiteral("/") + code, isDefault);
        return reg.save(reg.validate(e, {}, 0), 0);
    }
    QStringList codes()
    {
        QStringList out;
        for (const vx::OpfEntry& e : reg.entries())
            out << Kbl2String(e.Record.Name.raw());
        return out;
    }
    QString errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const EVexadorException& e) {
            return e.message();
        }
        return {};
    }

    vxtest::TempInstall install;
    vxtest::CompanyFolders folders{install};
    TVexaBtrieve opf{dbOPF};
    vx::OpfRegister reg{opf};
};

}  // namespace

TEST_F(OpfRegisterTest, AddEditDeleteWithTheCodeChecks)
{
    vx::OpfEdit empty = edit(QString(), QStringLiteral("/x"));
    EXPECT_EQ(errorOf([&] { reg.validate(empty, {}, 0); }), QStringLiteral("<Kodas> laukas turi būti užpildytas."));

    const int32_t first = add(QStringLiteral("UAB1"));
    const int32_t second = add(QStringLiteral("ūkis"));
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("UAB1"), QStringLiteral("ūkis")}));

    vx::OpfEdit again = edit(QStringLiteral("UAB1"), QStringLiteral("/x"));
    EXPECT_EQ(errorOf([&] { reg.validate(again, {}, 0); }), QStringLiteral("Kodas \"UAB1\" kartojasi."));
    // Renaming an entry to another entry's code is refused; keeping its own code is not.
    vx::OpfEdit rename = edit(QStringLiteral("UAB1"), QStringLiteral("/x"));
    EXPECT_EQ(errorOf([&] { reg.validate(rename, String2Kbl(QStringLiteral("ūkis")), second); }),
              QStringLiteral("Kodas \"UAB1\" kartojasi."));
    vx::OpfEdit keep = edit(QStringLiteral("ūkis"), install.root() + QStringLiteral("/kitas"));
    reg.save(reg.validate(keep, String2Kbl(QStringLiteral("ūkis")), second), second);

    // A changed code: the entry is listed once, under its new code, with its number kept.
    const uint16_t number = reg.read(first).No;
    vx::OpfEdit renamed = edit(QStringLiteral("AB2"), install.root() + QStringLiteral("/UAB1"));
    const int32_t at = reg.save(reg.validate(renamed, "UAB1", first), first);
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("AB2"), QStringLiteral("ūkis")}));
    EXPECT_EQ(reg.read(at).No, number);
    EXPECT_EQ(reg.read(at).Date, 20260105);

    reg.remove(at);
    EXPECT_EQ(codes(), QStringList{QStringLiteral("ūkis")});
    EXPECT_EQ(Kbl2String(reg.entries().front().Record.Path.raw()), install.root() + QStringLiteral("/kitas/"));
}

TEST_F(OpfRegisterTest, ListIsSortedWithoutRegardToCase)
{
    for (const char* code : {"beta", "ALFA", "Gama", "Aa"})
        add(QString::fromLatin1(code));
    EXPECT_EQ(codes(), (QStringList{"Aa", "ALFA", "beta", "Gama"}));
}

TEST_F(OpfRegisterTest, OnlyOneEntryIsTheDefault)
{
    const int32_t a = add(QStringLiteral("A"), true);
    EXPECT_EQ(reg.read(a).Default, 'T');
    EXPECT_EQ(reg.defaultPosition(), a);
    // A second entry cannot take the flag while the first holds it.
    const int32_t b = add(QStringLiteral("B"), true);
    EXPECT_EQ(reg.read(b).Default, 'N');
    EXPECT_TRUE(reg.otherDefault(0));
    EXPECT_TRUE(reg.otherDefault(b));
    EXPECT_FALSE(reg.otherDefault(a));
    // The default entry gives it up; then another may take it.
    vx::OpfEdit off = edit(QStringLiteral("A"), QStringLiteral("/a"), false);
    reg.save(reg.validate(off, "A", a), a);
    EXPECT_EQ(reg.defaultPosition(), 0);
    vx::OpfEdit on = edit(QStringLiteral("B"), install.root() + QStringLiteral("/B"), true);
    reg.save(reg.validate(on, "B", b), b);
    EXPECT_EQ(reg.read(b).Default, 'T');
    EXPECT_EQ(reg.read(a).Default, 'N');
}

TEST_F(OpfRegisterTest, FolderGetsItsSeparatorAndIsCreatedWithItsParents)
{
    const QString typed = install.root() + QStringLiteral("/įmonės/2026/uab");
    vx::OpfEdit e = edit(QStringLiteral("UAB"), typed);
    const open_file_record_type r = reg.validate(e, {}, 0);
    EXPECT_EQ(e.Folder, typed + QLatin1Char('/'));
    EXPECT_EQ(Kbl2String(r.Path.raw()), typed + QLatin1Char('/'));
    EXPECT_FALSE(QDir(typed).exists());
    reg.save(r, 0);
    vx::createCompanyFolder(r);
    EXPECT_TRUE(QDir(typed).exists());
    // The settings and data files are made when the company is first opened.
    EXPECT_TRUE(QDir(typed).isEmpty());
}

TEST_F(OpfRegisterTest, FolderLongerThanItsFieldIsRefused)
{
    vx::OpfEdit e = edit(QStringLiteral("UAB"), QStringLiteral("/") + QString(79, QLatin1Char('k')));
    EXPECT_EQ(errorOf([&] { reg.validate(e, {}, 0); }), QStringLiteral("Reikšmė 81 už intervalo [1, 79] ribų."));
}

TEST_F(OpfRegisterTest, FolderThatCannotBeMadeIsReported)
{
    QFile blocker(install.root() + QStringLiteral("/failas"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    vx::OpfEdit e = edit(QStringLiteral("UAB"), blocker.fileName() + QStringLiteral("/uab"));
    EXPECT_THROW(vx::createCompanyFolder(reg.validate(e, {}, 0)), vx::FolderNotCreated);
}

TEST_F(OpfRegisterTest, FailedWriteLeavesTheRegisterAsItWas)
{
    const int32_t a = add(QStringLiteral("A"));
    struct Case {
        const char* fault;
        bool isNew;
    } cases[] = {{"insert:1:ioerr", true}, {"commit:1:full", true}, {"update:1:ioerr", false},
                 {"commit:1:ioerr", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        vx::OpfEdit e = edit(c.isNew ? QStringLiteral("B") : QStringLiteral("C"), install.root() + QStringLiteral("/n"));
        const open_file_record_type r = reg.validate(e, c.isNew ? QByteArray() : QByteArray("A"), c.isNew ? 0 : a);
        {
            vxtest::BtrieveFault fault(c.fault);
            EXPECT_THROW(reg.save(r, c.isNew ? 0 : a), EBtrieveException);
        }
        EXPECT_EQ(codes(), QStringList{QStringLiteral("A")});
    }
    {
        vxtest::BtrieveFault fault("delete:1:ioerr");
        EXPECT_THROW(reg.remove(a), EBtrieveException);
    }
    EXPECT_EQ(codes(), QStringList{QStringLiteral("A")});
}
