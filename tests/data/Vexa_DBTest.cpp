/*
 * Opens, creates and inspects database files in a temporary installation and compares them with
 * the catalogue tables. A file is checked twice, through the wrapper's own accessors and through a
 * raw statistics call whose answer is matched against DbIndDescr and its companions. Old layouts
 * are made by editing the catalogue's create buffer before the table is created; opening such a
 * file must then fail with a message naming its version. Paths come from the globals CompanyFolder
 * and GeneralFolder, so a test that redirects them does so before it builds a TVexaBtrieve.
 */
#include "data/Vexa_DB.h"

#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_Dsc.h"
#include "data/lBtrErr.h"
#include "support/TempInstall.h"
#include "support/CompanyFolders.h"
#include "support/PackedField.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

constexpr uint16_t kOpStat = 15;

// The statistics answer with the length the engine gave, read through the raw call.
struct Stat {
    TBtrieveAlternateFileStat Answer;
    uint32_t Length;
};

Stat rawStat(TBtrieve& f)
{
    Stat s{};
    // The call takes the room in the buffer through this argument and leaves the length of the
    // answer in it, so it has to be set first.
    s.Length = sizeof s.Answer;
    TKeyBuff key{};
    // Key numbers count from one here and from zero in the engine, so 0 turns into -1, which is
    // 255 in an unsigned byte.
    f.BtrieveCallDirect(kOpStat, &s.Answer, s.Length, key, TKeyNumber{0});  // engine key number 255
    return s;
}

bool sameSpec(const TKeyDescription& a, const TKeyDescription& b)
{
    // The statistics answer carries the key's distinct-value count in UniqueKeys.
    return a.KeyPosition == b.KeyPosition && a.KeyLength == b.KeyLength && a.KeyFlags == b.KeyFlags &&
           a.ExtendedKey == b.ExtendedKey && a.NullValue == b.NullValue && a.KeyNumber == b.KeyNumber &&
           a.ACSNumber == b.ACSNumber;
}

// Stores the low byte first, overwriting in place: 590 is 0x024E and becomes 4E 02. The array must
// already reach at + 1.
void put16(QByteArray& b, int at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

class VexaDB : public ::testing::Test {
protected:

    // Creates the catalogue file of aDb from a create buffer changed by aEdit, as an
    // earlier version of the program would have left it.
    void createOld(db_type aDb, const std::function<void(QByteArray&)>& aEdit)
    {
        QByteArray buf = vx::dataFileCreateBuffer(aDb);
        aEdit(buf);
        // A plain TBtrieve takes the edited buffer as it is, whereas TVexaBtrieve would create a
        // missing file in the current catalogue layout.
        TBtrieve f;
        f.SetName(vx::dataFilePath(aDb));
        f.CreateTable(buf.constData(), uint32_t(buf.size()));
    }

    QString path(db_type aDb) const { return Kbl2String(vx::dataFilePath(aDb)); }

    // Members are built in the order declared, and folders_ takes install_ in its initialiser, so
    // install_ has to stay first.
    vxtest::TempInstall install_;
    vxtest::CompanyFolders folders_{install_};

private:
};

}  // namespace

// Construction alone settles the name and the kind; the cursor state stays at ldpNONE until Open.
// A kind without a file, such as dbCASH, gets an empty path.
TEST_F(VexaDB, NamesFollowTheFolderOfTheFile)
{
    EXPECT_EQ(path(dbCUST), install_.company() + QStringLiteral("/vexaCUST.DB"));
    EXPECT_EQ(path(dbRATE), install_.general() + QStringLiteral("/vexaRATE.DB"));
    EXPECT_TRUE(vx::dataFilePath(dbCASH).isEmpty());
    TVexaBtrieve f(dbGLTH);
    EXPECT_EQ(f.Name(), vx::dataFilePath(dbGLTH));
    EXPECT_EQ(f.ldDb, dbGLTH);
    EXPECT_EQ(f.ldPosition, ldpNONE);
    EXPECT_FALSE(f.IsamOK);
    EXPECT_TRUE(f.IsamIgnore.Empty());
    EXPECT_FALSE(f.UseChunkOperation());
}

TEST_F(VexaDB, CreatesEveryCatalogueFileAsCatalogued)
{
    int created = 0;
    for (int i = 0; i < db_type_count; ++i) {
        const db_type db = db_type(i);
        // Both conditions are needed: dbLOLN has a file code but a record length of 0, so there is
        // nothing to create for it.
        if (DbFileCode[db][0] == '\0' || DbRecordLength[db] == 0)
            continue;
        SCOPED_TRACE(DbFileCode[db]);
        TVexaBtrieve f(db);
        if (db == dbPRNT) {
            // Never opened by the system: the file is made, but it has no field description.
            EXPECT_THROW(f.Open(), EVexadorException);
        } else {
            ASSERT_NO_THROW(f.Open());
            ASSERT_NE(f.DDDPtr, nullptr);
            EXPECT_EQ(f.ldPosition, ldpEMPTY);
        }
        // Holds for dbPRNT as well, because its Open throws with the file already open, and the
        // shape checks below therefore run for it too.
        ASSERT_TRUE(f.Active());
        ++created;
        EXPECT_EQ(f.RecSize(), DbRecordLength[db]);
        EXPECT_EQ(f.KeyCount(), DbKeyCount[db]);

        const Stat s = rawStat(f);
        EXPECT_EQ(s.Answer.RecordLen, DbRecordLength[db]);
        EXPECT_EQ(s.Answer.PageSize, DbPageSize[db]);
        EXPECT_EQ(s.Answer.NumOfIdx, DbKeyCount[db]);
        // Bit 0 of the file flags marks variable-length records, which a catalogue file does not
        // have when Open creates it.
        EXPECT_EQ(s.Answer.FileFlag & 1, 0);
        EXPECT_EQ(vxtest::fieldCopy(s.Answer.NumOfRec), 0);
        const IsamDatIndDescrAr segs = DbIndDescr(db);
        for (std::size_t k = 0; k < segs.size(); ++k)
            EXPECT_TRUE(sameSpec(s.Answer.Keys[k], segs[k].Specs)) << "segment " << k;
        // The answer is a 16-byte file part followed by 16 bytes for each segment. With the four
        // segments of dbCUST that ends at 80, and the 265-byte collating sequence follows there,
        // giving 345 in all.
        const uint32_t specEnd = 16 + 16 * uint32_t(segs.size());
        if (DbUsesAltColSeq(db)) {
            ASSERT_EQ(s.Length, specEnd + sizeof VexaAltColSeq);
            EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&s.Answer) + specEnd, &VexaAltColSeq,
                                  sizeof VexaAltColSeq),
                      0);
        } else {
            EXPECT_EQ(s.Length, specEnd);
        }
    }
    // A fixed total, dbPRNT included, catches a kind that silently falls out through the skip at
    // the top of the loop.
    EXPECT_EQ(created, 37);
    for (db_type db : {dbOPF, dbRATE, dbPRNT})
        EXPECT_TRUE(path(db).startsWith(install_.general())) << db;
}

TEST_F(VexaDB, CreateBufferCarriesTheSequenceOnlyWhereASegmentAsks)
{
    const QByteArray cust = vx::dataFileCreateBuffer(dbCUST);
    ASSERT_EQ(cust.size(), 16 + 16 * 4 + 265);
    // Bytes 0 and 1 hold the record length and 2 and 3 the page size, low byte first; byte 4 holds
    // the number of keys, which differs from the number of segments when a key has several.
    EXPECT_EQ(uint8_t(cust[0]) | uint8_t(cust[1]) << 8, 590);
    EXPECT_EQ(uint8_t(cust[2]) | uint8_t(cust[3]) << 8, 4096);
    EXPECT_EQ(uint8_t(cust[4]), 4);
    EXPECT_EQ(cust.mid(6, 10), QByteArray(10, '\0'));
    EXPECT_EQ(uint8_t(cust[16 + 64]), 0xAC);
    EXPECT_EQ(cust.mid(16 + 64 + 1, 8), QByteArray("vexaLIE2"));

    EXPECT_EQ(vx::dataFileCreateBuffer(dbGLTH).size(), 16 + 16 * 9 + 265);
    for (db_type db : {dbGNRL, dbAVHD, dbWPHD, dbWPLN})
        EXPECT_EQ(vx::dataFileCreateBuffer(db).size(), 16 + 16 * int(DbSegmentCount(db))) << db;
    // The second argument asks for variable-length records and shows up as bit 0 of the flags at
    // byte 10; left out, the bit is clear.
    EXPECT_EQ(uint8_t(vx::dataFileCreateBuffer(dbGNRL, true)[10]), 1);
    EXPECT_EQ(uint8_t(vx::dataFileCreateBuffer(dbGNRL)[10]), 0);
}

// The first object lives in its own block, so the file is closed before the second one opens it.
// An empty file opens as ldpEMPTY, one with records as ldpNONE, since no record has been read yet.
TEST_F(VexaDB, CursorStartsEmptyOrUnpositioned)
{
    {
        TVexaBtrieve f(dbCUST);
        f.Open();
        EXPECT_EQ(f.ldPosition, ldpEMPTY);
        std::memcpy(f.Data(), "KLIENTAS", 8);
        f.InsertRecord();
        f.Close();
        EXPECT_EQ(f.DDDPtr, nullptr);
    }
    TVexaBtrieve f(dbCUST);
    f.Open();
    EXPECT_EQ(f.ldPosition, ldpNONE);
    EXPECT_EQ(f.RecordCount(), 1);
    ASSERT_NE(f.DDDPtr, nullptr);
    EXPECT_EQ(f.DDDPtr->Fixed.DB, dbCUST);
    // Equal addresses show that the open file refers to the catalogue's own segment table and
    // holds no copy of it.
    EXPECT_EQ(f.DIDPtr.data(), DbIndDescr(dbCUST).data());
}

// Each case changes the length, the key count or a duplicates flag, and Open must throw error 1135
// with the matching version in front. A shape that fits no known version is reported as
// "Nežinoma".
TEST_F(VexaDB, OldLayoutsNameTheirVersion)
{
    // Record length and key count of the catalogue's create buffer, changed in place.
    auto shape = [](uint16_t recLen, int keys = -1) {
        // Captures by value, because the returned function runs after shape has returned and its
        // parameters are gone.
        return [=](QByteArray& b) {
            put16(b, 0, recLen);
            if (keys >= 0) {
                // Keep the first `keys` keys: cut after the segment that ends the last one.
                int seg = 0;
                // Only a segment without kfSEG completes a key, so seg stops one past the last
                // segment kept. For dbCUST with 2 keys, all of one segment, it stops at 2 and the
                // cut falls at byte 48. The count asked for must not exceed the keys present.
                for (int k = 0; k < keys; ++seg)
                    if (!(uint8_t(b[16 + 16 * seg + 4]) & kfSEG))
                        ++k;
                const bool acs = b.size() > 16 + 16 * seg && uint8_t(b[b.size() - 265]) == 0xAC;
                // The sequence block lies behind the last segment, so it is copied before the cut
                // and put back afterwards; byte 4 then gets the new key count to agree with the
                // segments left.
                const QByteArray tail = acs ? b.right(265) : QByteArray();
                b.truncate(16 + 16 * seg);
                b.append(tail);
                put16(b, 4, uint16_t(keys));
            }
        };
    };
    // Sets or clears the duplicates flag of the key that holds the segment at byte aAt of
    // the statistics; the engine wants one flag for all segments of a key.
    auto dupOnKeyAt = [](int aAt, bool aOn) {
        return [=](QByteArray& b) {
            auto flags = [&](int seg) { return uint8_t(b[16 + 16 * seg + 4]); };
            // Byte 48 gives segment (48 - 16) / 16 = 2, which may lie inside a key, so the loop
            // below steps back to the key's first segment.
            int first = (aAt - 16) / 16;
            while (first > 0 && (flags(first - 1) & kfSEG))
                --first;
            for (int seg = first;; ++seg) {
                // Only the kfDUP bit changes; kfSEG survives the write, and the test after it can
                // still find the end of the key.
                b[16 + 16 * seg + 4] = char(aOn ? flags(seg) | kfDUP : flags(seg) & ~kfDUP);
                if (!(flags(seg) & kfSEG))
                    break;
            }
        };
    };
    struct Case {
        const char* Name;
        db_type Db;
        std::function<void(QByteArray&)> Edit;
        QString Version;
    };
    // Several pairs share a record length and differ only in keys or flags: dbPDHD at 330 is
    // version 213 with duplicates allowed on the key at byte 32 and 224 without the change.
    const Case cases[] = {
        {"customers 556", dbCUST, shape(556), QStringLiteral("255")},
        {"customers 282 with 2 keys", dbCUST, shape(282, 2), QStringLiteral("206")},
        {"customers 282 with 4 keys", dbCUST, shape(282), QStringLiteral("Nežinoma")},
        {"customers 600", dbCUST, shape(600), QStringLiteral("Nežinoma")},
        {"products 330 dup", dbPDHD, [&](QByteArray& b) { shape(330)(b); dupOnKeyAt(32, true)(b); },
         QStringLiteral("213")},
        {"products 330", dbPDHD, shape(330), QStringLiteral("224")},
        {"products 329", dbPDHD, shape(329), QStringLiteral("Nežinoma")},
        {"stock lines 135 dup", dbPDLN, [&](QByteArray& b) { shape(135)(b); dupOnKeyAt(48, true)(b); },
         QStringLiteral("213")},
        {"stock lines 135", dbPDLN, shape(135), QStringLiteral("224")},
        {"asset lines 28 dup", dbFALN, [&](QByteArray& b) { shape(28)(b); dupOnKeyAt(48, true)(b); },
         QStringLiteral("213")},
        {"asset lines 28", dbFALN, shape(28), QStringLiteral("255")},
        {"purchases 186", dbPCHD, shape(186), QStringLiteral("224")},
        {"purchases 186 unique dates", dbPCHD, [&](QByteArray& b) { shape(186)(b); dupOnKeyAt(48, false)(b); },
         QStringLiteral("214")},
        {"invoices 1166 with 4 keys", dbINVC, shape(1166), QStringLiteral("211")},
        {"pay codes 235", dbWEXT, shape(235), QStringLiteral("255")},
        {"rates only compared", dbRATE, shape(420), QStringLiteral("Nežinoma")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new installation for each case keeps a file of the same kind from an earlier case from
        // being opened again. The globals must be redirected before createOld, which works out its
        // path from them.
        vxtest::TempInstall other;
        CompanyFolder = other.company() + QLatin1Char('/');
        GeneralFolder = other.general() + QLatin1Char('/');
        createOld(c.Db, c.Edit);
        TVexaBtrieve f(c.Db);
        try {
            f.Open();
            ADD_FAILURE() << "opened";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1135);
            EXPECT_EQ(e.message(), c.Version + QStringLiteral(" duomenų bazės ") + path(c.Db) +
                                       QStringLiteral(" versija."));
        }
        EXPECT_TRUE(f.Active());  // left open for the caller to close
        f.Close();
    }
}

// A record length that differs from the catalogue raises no version error for dbMSG, and RecSize
// then reports the 100 bytes found in the file.
TEST_F(VexaDB, NotesAreNeverChecked)
{
    createOld(dbMSG, [](QByteArray& b) { put16(b, 0, 100); });
    TVexaBtrieve f(dbMSG);
    ASSERT_NO_THROW(f.Open());
    EXPECT_EQ(f.RecSize(), 100);
}

TEST_F(VexaDB, PayCodeFileGetsItsSevenDeductionItems)
{
    TVexaBtrieve f(dbWEXT);
    f.Open();
    ASSERT_NE(f.DDDPtr, nullptr);
    // The description of the open file has two items more than the static one from DataDescrOf, so
    // the extra items are reached through DDDPtr.
    EXPECT_EQ(f.DDDPtr->Fixed.NItems, DataDescrOf(dbWEXT)->Fixed.NItems + 2);
    EXPECT_EQ(f.DDDPtr->Items[16].Pos, 173);  // item 17, the seventh code
}

TEST_F(VexaDB, KindWithoutDescriptionStaysOpenWithError1036)
{
    TVexaBtrieve f(dbPRNT);
    try {
        f.Open();
        ADD_FAILURE() << "opened";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1036);
        EXPECT_EQ(e.message(), QStringLiteral("Vidinė sistemos klaida #7, St1=\"Db Resource\"."));
    }
    // The exception leaves the file open without a description, so a caller that catches it has to
    // expect a null DDDPtr.
    EXPECT_TRUE(f.Active());
    EXPECT_EQ(f.DDDPtr, nullptr);
}

TEST_F(VexaDB, NoCompanyNoFileInTheCurrentFolder)
{
    // The test moves into an empty folder, so a file made under a relative name would show up in
    // the listing at the end.
    QTemporaryDir cwd;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    CompanyFolder.clear();
    TVexaBtrieve f(dbCUST);
    EXPECT_TRUE(f.Name().isEmpty());
    try {
        f.Open();
        ADD_FAILURE() << "opened";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1002);
        EXPECT_EQ(e.message(), QStringLiteral("Nepavyko atidaryti failo vexaCUST.DB."));
    }
    EXPECT_FALSE(f.Active());
    EXPECT_TRUE(QDir(cwd.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // Goes back before cwd is destroyed, as a folder that is still current cannot be removed on
    // every platform.
    QDir::setCurrent(saved);
}

TEST_F(VexaDB, MissingFolderReportsTheEngineStatus)
{
    CompanyFolder = install_.root() + QStringLiteral("/NERA/");
    TVexaBtrieve f(dbCUST);
    // An engine failure arrives as EBtrieveException, not EVexadorException, and Open does not
    // make the missing folder.
    EXPECT_THROW(f.Open(), EBtrieveException);
    EXPECT_FALSE(f.Active());
    EXPECT_FALSE(QDir(install_.root() + QStringLiteral("/NERA")).exists());
}

TEST_F(VexaDB, OpenOrCreateDataFileAtAnyPath)
{
    struct Case {
        db_type Db;
        bool Variable;
    };
    for (const Case& c : {Case{dbGNRL, true}, Case{dbINVC, false}}) {
        SCOPED_TRACE(c.Db);
        const QString at = install_.spool() + QStringLiteral("/perkelti") + QString::number(c.Db) + ".DB";
        std::unique_ptr<TxBtrieve> file;
        OpenOrCreateDataFile(c.Db, at, file);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->Active());
        // The file has the shape of the given kind but is not tied to it: ldDb stays dbNONE.
        // Whether records vary in length follows from the kind, as no argument asks for it.
        EXPECT_EQ(file->ldDb, dbNONE);
        EXPECT_EQ(file->VarRec(), c.Variable);
        EXPECT_EQ(file->RecSize(), DbRecordLength[c.Db]);
        EXPECT_EQ(file->KeyCount(), DbKeyCount[c.Db]);
        std::memcpy(file->Data(), "A1", 2);
        file->InsertRecord();
        // Closes the file, so the second call finds it on disk; the count of 1 afterwards shows
        // that the inserted record was kept.
        file.reset();

        OpenOrCreateDataFile(c.Db, at, file);  // exists now: opened, not made again
        EXPECT_EQ(file->RecordCount(), 1);
    }
}
