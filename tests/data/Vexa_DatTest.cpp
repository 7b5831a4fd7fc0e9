/*
 * Checks the static catalogue of file kinds for agreement with itself, with the named keys and
 * with the record structures, without opening a database file. Loops over db_type test rules that
 * hold for every kind, while tables of expected rows pin down chosen values, captions and sorting
 * weights. The last test derives each segment's position and length from the record types, so a
 * change to a layout or to the catalogue alone makes it fail. The tests share no changing state
 * and can run in any order.
 */
#include "data/Vexa_Dat.h"

#include "data/Acct_Dat.h"
#include "data/Adv_Dat.h"
#include "data/Bank_Dat.h"
#include "data/BkPs_Dat.h"
#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/FAss_Dat.h"
#include "data/Fld_Dat.h"
#include "data/GL_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/Msg_Dat.h"
#include "data/OnAcc_Dat.h"
#include "data/Opf_Dat.h"
#include "data/Pers_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Rate_Dat.h"
#include "data/Rep_Dat.h"
#include "data/Tran_Dat.h"
#include "data/Wage_Dat.h"
#include "data/WayB_Dat.h"
#include "support/PackedField.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>

namespace {

// Name is a counted string: its first byte is the length and the text starts at the second.
// Copying exactly that many bytes keeps trailing blanks and gives an empty array for a length of
// 0. For "Po\xFEymis" the count is 7.
QByteArray caption(const IsamDatIndDescr& d)
{
    return QByteArray(reinterpret_cast<const char*>(d.Name + 1), d.Name[0]);
}

// A kind has a file only with both a code and a record length. dbLOLN has a code but length 0, and
// dbCID has a page size but neither of the two, so both give false.
bool catalogueHasFile(db_type db)
{
    return DbFileCode[db][0] != '\0' && DbRecordLength[db] > 0;
}

}  // namespace

TEST(VexaDat, DbSetHoldsEveryMemberInSevenBytes)
{
    // The members are the first two kinds and one from the last byte of the set, so both ends of
    // the seven bytes are exercised.
    db_set_type s{dbNONE, dbCUST, dbDATE};
    EXPECT_TRUE(s.contains(dbNONE));
    EXPECT_TRUE(s.contains(dbCUST));
    EXPECT_TRUE(s.contains(dbDATE));
    EXPECT_FALSE(s.contains(dbGNRL));
    // Each kind owns the bit at its ordinal: dbNONE is bit 0 and dbCUST bit 1, together 0x03. The
    // next check finds dbDATE in byte 6, which covers the ordinals 48 to 55, at the remainder of
    // its ordinal divided by 8.
    EXPECT_EQ(s.Bits[0], 0x03);
    EXPECT_EQ(s.Bits[6], 1u << (dbDATE % 8));
    // exclude hands the set back, so calls can be chained. Once the last member is gone, the set
    // must equal a default one.
    s.exclude(dbNONE).exclude(dbCUST).exclude(dbDATE);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s, db_set_type{});
}

// Each file's keys are runs of segments ending in one without kfSEG, every segment lies
// inside the record, and the key count agrees with the segment runs.
TEST(VexaDat, SegmentsFormTheCataloguedKeys)
{
    for (int i = 0; i < db_type_count; ++i) {
        const db_type db = db_type(i);
        SCOPED_TRACE(i);
        const IsamDatIndDescrAr segs = DbIndDescr(db);
        // Also holds for kinds without keys, where both sides are 0 and the loop below does
        // nothing.
        ASSERT_EQ(segs.size(), DbSegmentCount(db));
        int keys = 0;
        for (const IsamDatIndDescr& s : segs) {
            // A key is counted at the segment that ends it, so the nine segments of dbGLTH, three
            // of them carrying kfSEG, give six keys.
            if (!(s.Specs.KeyFlags & kfSEG))
                ++keys;
            EXPECT_GE(s.Specs.KeyPosition, 1);
            // Positions count from one, so the last byte of a segment is position + length - 1.
            // The date of dbGLTH at 19 with length 4 ends at byte 22, and that must not pass the
            // record length.
            EXPECT_LE(s.Specs.KeyPosition + s.Specs.KeyLength - 1, DbRecordLength[db]);
            EXPECT_EQ(s.Specs.KeyNumber, 1);
            EXPECT_EQ(s.Specs.ACSNumber, 0);
            // The catalogue keeps this count at 0; in a statistics answer the same member carries
            // the number of distinct values.
            EXPECT_EQ(vxtest::fieldCopy(s.Specs.UniqueKeys), 0);
        }
        // back() may not be called on an empty table, so kinds without segments are left out.
        // Elsewhere the last segment must end its key, or the final key would run past the table.
        if (!segs.empty()) {
            EXPECT_FALSE(segs.back().Specs.KeyFlags & kfSEG);
        }
        EXPECT_EQ(keys, DbKeyCount[db]);
        // Keys without a file to hold them would be a contradiction in the catalogue, so any key
        // count above 0 demands a code and a record length.
        if (DbKeyCount[db] > 0) {
            EXPECT_TRUE(catalogueHasFile(db));
        }
    }
}

TEST(VexaDat, CatalogueRowsOfTheFileKinds)
{
    struct Row {
        db_type Db;
        const char* Code;
        db_folder_kind Folder;
        int Page, Rec, Keys;
    };
    // Ordinary files stand beside the special kinds: dbNONE, dbPPK and dbDATE have nothing at all,
    // dbCID has a page size without a file, and dbLOLN has a code and a folder but no record or
    // keys.
    const Row rows[] = {
        {dbNONE, "", db_folder_kind::None, 0, 0, 0},
        {dbCUST, "CUST", db_folder_kind::Company, 4096, 590, 4},
        {dbOPF, "OPF", db_folder_kind::Shared, 4096, 97, 3},
        {dbPRNT, "PRNT", db_folder_kind::Shared, 4096, 203, 1},
        {dbCID, "", db_folder_kind::NoFile, 4096, 0, 0},
        {dbRATE, "RATE", db_folder_kind::Shared, 4096, 424, 2},
        {dbWPLN, "WPLN", db_folder_kind::Company, 1536, 634, 3},
        {dbPPK, "", db_folder_kind::None, 0, 0, 0},
        {dbGNRL, "GNRL", db_folder_kind::Company, 4096, 18, 1},
        {dbLOLN, "LOLN", db_folder_kind::Company, 512, 0, 0},
        {dbDATE, "", db_folder_kind::None, 0, 0, 0},
        {dbBKPS, "BKPS", db_folder_kind::Company, 4096, 160, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Db);
        // Compares the text, not the addresses, so a kind without a file matches the empty string.
        EXPECT_STREQ(DbFileCode[r.Db], r.Code);
        EXPECT_EQ(DbFolderKind[r.Db], r.Folder);
        EXPECT_EQ(DbPageSize[r.Db], r.Page);
        EXPECT_EQ(DbRecordLength[r.Db], r.Rec);
        EXPECT_EQ(DbKeyCount[r.Db], r.Keys);
    }
}

TEST(VexaDat, GlthHasSixKeysOfNineSegmentsEndingInTheDate)
{
    const IsamDatIndDescrAr s = DbIndDescr(dbGLTH);
    ASSERT_EQ(s.size(), 9u);
    ASSERT_EQ(DbKeyCount[dbGLTH], 6);
    // Segments 4, 6 and 8 close the last three keys, each made of two segments: 3 with 4, 5 with
    // 6, and 7 with 8. The same date field ends all three, and the segment before it must carry
    // kfSEG to be joined to it.
    for (int i : {4, 6, 8}) {
        EXPECT_EQ(s[i].Specs.KeyPosition, 19) << i;
        EXPECT_EQ(s[i].Specs.KeyLength, 4);
        EXPECT_EQ(s[i].Specs.KeyFlags, 0x0103);
        EXPECT_EQ(s[i].Specs.ExtendedKey, ktDATE);
        EXPECT_TRUE(s[i - 1].Specs.KeyFlags & kfSEG);
    }
    // Segment 0 is a key of its own with the auto-increment type, so it is checked apart from the
    // date segments.
    EXPECT_EQ(s[0].Specs.KeyFlags, 0x0108);
    EXPECT_EQ(s[0].Specs.ExtendedKey, ktAUTOINC);
}

// The named keys stand beside the segment tables: each file's last named key is the
// catalogue's last key, and every file with keys has its names.
TEST(VexaDat, NamedKeysEndAtEachFilesLastKey)
{
    // One row for each file with keys, holding the last key named for it. When a key is appended
    // to the catalogue, its name has to be added and entered here, or the number falls short of
    // DbKeyCount.
    const struct {
        db_type db;
        TKeyNumber last;
    } files[] = {
        {dbPRNT, keys::PRNT::PrinterName},
        {dbCUST, keys::CUST::Proprty},
        {dbACCT, keys::ACCT::Level},
        {dbGLJL, keys::GLJL::Code},
        {dbGLTH, keys::GLTH::ProprtyTransDate},
        {dbGLTD, keys::GLTD::AccountStatus},
        {dbOPF, keys::OPF::Default},
        {dbRATE, keys::RATE::TargetDate},
        {dbMPTH, keys::MPTH::PersonNameOrderType},
        {dbBANK, keys::BANK::Name},
        {dbRPHD, keys::RPHD::Title},
        {dbRPLN, keys::RPLN::CodeLineNo},
        {dbPDHD, keys::PDHD::Name},
        {dbPDLN, keys::PDLN::CustCode},
        {dbFAHD, keys::FAHD::PersonName},
        {dbFALN, keys::FALN::TransNo},
        {dbTRAN, keys::TRAN::Name},
        {dbOAHD, keys::OAHD::Name},
        {dbOALN, keys::OALN::TransNo},
        {dbINVC, keys::INVC::PayeeCodeStatus},
        {dbWAYB, keys::WAYB::TransporterCode},
        {dbPERS, keys::PERS::Name},
        {dbJOB, keys::JOB::Name},
        {dbWEXT, keys::WEXT::Name},
        {dbWDED, keys::WDED::Name},
        {dbAVHD, keys::AVHD::TransNo},
        {dbAVLN, keys::AVLN::PeriodDatePersonCode},
        {dbWPHD, keys::WPHD::TransNo},
        {dbWPLN, keys::WPLN::PeriodDateLineNo},
        {dbINLN, keys::INLN::InvCodeLineNo},
        {dbMSG, keys::MSG::Warning},
        {dbPCHD, keys::PCHD::FromCodeStatus},
        {dbPCLN, keys::PCLN::PrchCodeLineNo},
        {dbDCHD, keys::DCHD::Balance},
        {dbDCLN, keys::DCLN::TransNo},
        {dbGNRL, keys::GNRL::KeyWord},
        {dbBKPS, keys::BKPS::EntryKey},
    };
    std::set<int> named;
    for (const auto& f : files) {
        SCOPED_TRACE(DbFileCode[f.db]);
        // number() counts from one and engineIndex() from zero, so the sixth and last key of
        // dbGLTH has number 6 and engine index 5.
        EXPECT_EQ(f.last.number(), DbKeyCount[f.db]);
        EXPECT_EQ(f.last.engineIndex(), DbKeyCount[f.db] - 1);
        named.insert(f.db);
    }
    // Looks from the other side: a kind that has keys in the catalogue but no row in the table
    // above fails here, so a new file cannot be forgotten.
    for (int d = 0; d < db_type_count; ++d) {
        if (DbKeyCount[d] > 0) {
            EXPECT_TRUE(named.count(d)) << DbFileCode[d] << " has keys without names";
        }
    }
}

TEST(VexaDat, SegmentsNeedNotFollowRecordOrder)
{
    const IsamDatIndDescrAr m = DbIndDescr(dbMPTH);
    // The first segment covers bytes 2 to 22 and the second byte 1, so this key compares a later
    // field before an earlier one. The order of segments decides how the file is sorted, and they
    // must not be rearranged to follow the record.
    EXPECT_EQ(m[0].Specs.KeyPosition, 2);
    EXPECT_EQ(m[0].Specs.KeyLength, 21);
    EXPECT_EQ(m[0].Specs.KeyFlags, 0x0132);
    EXPECT_EQ(m[0].Specs.ExtendedKey, ktZSTRING);
    EXPECT_EQ(m[1].Specs.KeyPosition, 1);
    EXPECT_EQ(m[1].Specs.KeyLength, 1);
    EXPECT_EQ(m[1].Specs.KeyFlags, 0x0102);

    const IsamDatIndDescrAr r = DbIndDescr(dbRATE);
    EXPECT_EQ(r[0].Specs.KeyFlags, 0x0140);  // newest rates first
    EXPECT_EQ(r[0].Specs.ExtendedKey, ktDATE);
    EXPECT_EQ(r[1].Specs.ExtendedKey, ktLSTRING);

    // A string segment without the type flag keeps the type byte it was given.
    const IsamDatIndDescrAr a = DbIndDescr(dbAVLN);
    // The 0x0100 bit, present in the other flags checked here, is missing, yet the type is still
    // stored as ktZSTRING. Code that reads ExtendedKey alone would not notice the difference.
    EXPECT_EQ(a[5].Specs.KeyFlags, 0x0022);
    EXPECT_EQ(a[5].Specs.ExtendedKey, ktZSTRING);
}

TEST(VexaDat, CaptionsAreWindows1257CountedTexts)
{
    struct Case {
        db_type Db;
        int Segment;
        QByteArray Bytes;
    };
    // The bytes are compared as stored, with the tildes and the blank at the end of the dbPDHD
    // caption. A hex escape in a literal runs on while hex digits follow, so a caption with a
    // digit or a letter from a to f right after an escape has to be split into two literals.
    const Case cases[] = {
        {dbCUST, 3, QByteArray("Po\xFEymis")},
        {dbACCT, 0, QByteArray("~S~\xE0skaita")},
        {dbGLJL, 0, QByteArray("\xDEurnalas")},
        {dbGLTD, 3, QByteArray("S\xE0skaita ir b\xFBvis")},
        {dbMPTH, 4, QByteArray("\xC1ra\xF0o #")},
        {dbMPTH, 5, QByteArray("~G~AV\xCBJAS")},
        {dbPDHD, 0, QByteArray("Kontrolin\xEB ~s~\xE0skaita ")},
        {dbGNRL, 0, QByteArray("Rakta\xFEodis")},
        {dbGLTH, 4, QByteArray()},
        {dbDCLN, 2, QByteArray("K~o~ntrolin\xEBs s\xE0skaitos")},
        {dbPRNT, 0, QByteArray("~P~rinteris")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Db);
        // Reads the segment by its index within the file. Segment 4 of dbGLTH has no caption,
        // which covers a count of 0.
        EXPECT_EQ(caption(DbIndDescr(c.Db)[c.Segment]), c.Bytes);
    }
}

TEST(VexaDat, AlternateSequenceOnlyWhereASegmentAsksForIt)
{
    // The request is made by single segments but answered for the whole file, and it decides
    // whether the 265-byte sequence is appended to the create buffer. For these four kinds the
    // buffer ends right after the segments.
    for (db_type db : {dbGNRL, dbAVHD, dbWPHD, dbWPLN})
        EXPECT_FALSE(DbUsesAltColSeq(db)) << db;
    for (db_type db : {dbCUST, dbACCT, dbGLTH, dbGLTD, dbRATE, dbMPTH, dbPRNT, dbAVLN, dbDCLN})
        EXPECT_TRUE(DbUsesAltColSeq(db)) << db;
}

TEST(VexaDat, CollatingSequenceBlock)
{
    // One signature byte, eight bytes of name and 256 weights make 265. The block is written to
    // the create buffer as raw memory, so padding inside the structure would shift the weights;
    // the check stops the build in that case.
    static_assert(sizeof VexaAltColSeq == 265);
    EXPECT_EQ(VexaAltColSeq.Signature, 0xAC);
    EXPECT_EQ(std::memcmp(VexaAltColSeq.Name, "vexaLIE2", 8), 0);
    const std::uint8_t* w = VexaAltColSeq.Weights;
    // In ASCII a capital lies 32 below its small letter, as 'a' is 97 and 'A' is 65. Equal weights
    // make keys that use the sequence ignore case.
    for (int c = 'a'; c <= 'z'; ++c)
        EXPECT_EQ(w[c], w[c - 32]) << char(c);
    // Each Lithuanian letter (stored page, both cases) sorts right after its base letter.
    struct Letter {
        std::uint8_t Upper, Lower, Weight;
        char After, Before;
    };
    // These are codes of the stored page, not the Windows-1257 codes of the captions: 0xDE sorts
    // after C here, while in a caption it is Ž. After and Before name the plain characters on
    // either side; the last row uses '[' because no letter follows Z.
    const Letter letters[] = {
        {0xDC, 0xDD, 0x43, 'A', 'B'}, {0xDE, 0xDF, 0x49, 'C', 'D'}, {0xF0, 0xF1, 0x4F, 'E', 'F'},
        {0xF2, 0xF3, 0x51, 'E', 'F'}, {0xF4, 0xF5, 0x5B, 'I', 'J'}, {0xF6, 0xF7, 0x73, 'S', 'T'},
        {0xF8, 0xF9, 0x79, 'U', 'V'}, {0xFA, 0xFB, 0x7B, 'U', 'V'}, {0xFC, 0xFD, 0x85, 'Z', '['},
    };
    for (const Letter& l : letters) {
        SCOPED_TRACE(int(l.Upper));
        EXPECT_EQ(w[l.Upper], l.Weight);
        EXPECT_EQ(w[l.Lower], l.Weight);
        // Strictly greater and strictly less, so an accented letter never counts as equal to its
        // base letter. Both cases share one weight, so testing the capital is enough.
        EXPECT_GT(w[l.Upper], w[std::uint8_t(l.After)]);
        EXPECT_LT(w[l.Upper], w[std::uint8_t(l.Before)]);
    }
    // The loop only places both letters between E and F, so their order among themselves, 0x4F
    // before 0x51, needs its own check. The same goes for the two letters after U.
    EXPECT_LT(w[0xF0], w[0xF2]);  // Ę before Ė
    EXPECT_LT(w[0xF8], w[0xFA]);  // Ų before Ū
    EXPECT_EQ(w[std::uint8_t('Y')], 0x5D);  // Y between Į and J
    // Y takes the Lithuanian place: 0x5B for Į, then 0x5D for Y, then J. It does not stand beside
    // X as in the English alphabet.
    EXPECT_LT(w[0xF4], w[std::uint8_t('Y')]);
    EXPECT_LT(w[std::uint8_t('Y')], w[std::uint8_t('J')]);
    EXPECT_EQ(w[0x80], w[0xA0]);
    // The highest byte keeps the highest possible weight, so no character sorts after it.
    EXPECT_EQ(w[0xFF], 0xFF);
}


// The catalogue's segments and the record layouts are written apart; each segment must be
// exactly the field it names: position = offset + 1, length = the field's size.
TEST(VexaDat, EverySegmentIsTheFieldItNames)
{
    // One expected segment. Pos and Len come from the record structure, and Field is text used
    // only to name the row when a check fails.
    struct Row {
        db_type Db;
        std::size_t Segment;
        std::size_t Pos;
        std::size_t Len;
        const char* Field;
    };
// Turns a record field into a row. offsetof counts from zero and key positions from one, hence the
// + 1: OrderType in dbMPTH has offset 0 and position 1. The null pointer is never followed, as
// sizeof does not evaluate its operand. Nested fields such as Payee.Code pass through both parts
// unchanged.
#define SEG(db, record, segment, field) \
    Row{db, segment, offsetof(record, field) + 1, sizeof(static_cast<record*>(nullptr)->field), #field}
    // Segments are numbered from 0 within each file, through all its keys. A field that serves
    // several segments has a row for each, as TransDate does four times in dbGLTH. When a segment
    // is inserted, the rows after it in that file have to be renumbered.
    const Row rows[] = {
        SEG(dbCUST, customer_record_type, 0, Code),
        SEG(dbCUST, customer_record_type, 1, Name),
        SEG(dbCUST, customer_record_type, 2, _Register),
        SEG(dbCUST, customer_record_type, 3, Proprty),
        SEG(dbACCT, account_record_type, 0, Code),
        SEG(dbACCT, account_record_type, 1, Name),
        SEG(dbACCT, account_record_type, 2, Level),
        SEG(dbGLJL, gl_journal_record_type, 0, Code),
        SEG(dbGLTH, gl_trans_header_record_type, 0, HeaderNo),
        SEG(dbGLTH, gl_trans_header_record_type, 1, Journal),
        SEG(dbGLTH, gl_trans_header_record_type, 2, TransDate),
        SEG(dbGLTH, gl_trans_header_record_type, 3, Status),
        SEG(dbGLTH, gl_trans_header_record_type, 4, TransDate),
        SEG(dbGLTH, gl_trans_header_record_type, 5, Journal),
        SEG(dbGLTH, gl_trans_header_record_type, 6, TransDate),
        SEG(dbGLTH, gl_trans_header_record_type, 7, Proprty),
        SEG(dbGLTH, gl_trans_header_record_type, 8, TransDate),
        SEG(dbGLTD, trans_detail_record_type, 0, No),
        SEG(dbGLTD, trans_detail_record_type, 1, HeaderNo),
        SEG(dbGLTD, trans_detail_record_type, 2, Account),
        SEG(dbGLTD, trans_detail_record_type, 3, Account),
        SEG(dbGLTD, trans_detail_record_type, 4, Status),
        SEG(dbOPF, open_file_record_type, 0, No),
        SEG(dbOPF, open_file_record_type, 1, Name),
        SEG(dbOPF, open_file_record_type, 2, Default),
        SEG(dbRATE, currency_rates_record_type, 0, Date),
        SEG(dbRATE, currency_rates_record_type, 1, _Target),
        SEG(dbRATE, currency_rates_record_type, 2, Date),
        SEG(dbMPTH, mp_trans_header_record_type, 0, Code),
        SEG(dbMPTH, mp_trans_header_record_type, 1, OrderType),
        SEG(dbMPTH, mp_trans_header_record_type, 2, Date),
        SEG(dbMPTH, mp_trans_header_record_type, 3, OrderType),
        SEG(dbMPTH, mp_trans_header_record_type, 4, TransNo),
        SEG(dbMPTH, mp_trans_header_record_type, 5, Payee.Code),
        SEG(dbMPTH, mp_trans_header_record_type, 6, OrderType),
        SEG(dbMPTH, mp_trans_header_record_type, 7, PersonName),
        SEG(dbMPTH, mp_trans_header_record_type, 8, OrderType),
        SEG(dbBANK, bank_record_type, 0, Code),
        SEG(dbBANK, bank_record_type, 1, Name),
        SEG(dbRPHD, report_header_record_type, 0, Code),
        SEG(dbRPHD, report_header_record_type, 1, Title),
        SEG(dbRPLN, report_line_record_type, 0, No),
        SEG(dbRPLN, report_line_record_type, 1, Code),
        SEG(dbRPLN, report_line_record_type, 2, LineNo),
        SEG(dbPDHD, product_header_record_type, 0, CtrlAcct),
        SEG(dbPDHD, product_header_record_type, 1, ProdCode),
        SEG(dbPDHD, product_header_record_type, 2, Store),
        SEG(dbPDHD, product_header_record_type, 3, ProdCode),
        SEG(dbPDHD, product_header_record_type, 4, Store),
        SEG(dbPDHD, product_header_record_type, 5, CtrlAcct),
        SEG(dbPDHD, product_header_record_type, 6, Store),
        SEG(dbPDHD, product_header_record_type, 7, ProdCode),
        SEG(dbPDHD, product_header_record_type, 8, CtrlAcct),
        SEG(dbPDHD, product_header_record_type, 9, Name),
        SEG(dbPDLN, product_line_record_type, 0, No),
        SEG(dbPDLN, product_line_record_type, 1, CtrlAcct),
        SEG(dbPDLN, product_line_record_type, 2, ProdCode),
        SEG(dbPDLN, product_line_record_type, 3, Store),
        SEG(dbPDLN, product_line_record_type, 4, Date),
        SEG(dbPDLN, product_line_record_type, 5, No),
        SEG(dbPDLN, product_line_record_type, 6, TransNo),
        SEG(dbPDLN, product_line_record_type, 7, CustCode),
        SEG(dbFAHD, fixed_assets_header_record_type, 0, ControlAccount),
        SEG(dbFAHD, fixed_assets_header_record_type, 1, Code),
        SEG(dbFAHD, fixed_assets_header_record_type, 2, Code),
        SEG(dbFAHD, fixed_assets_header_record_type, 3, ItemName),
        SEG(dbFAHD, fixed_assets_header_record_type, 4, PersonCode),
        SEG(dbFAHD, fixed_assets_header_record_type, 5, Code),
        SEG(dbFAHD, fixed_assets_header_record_type, 6, TransNo),
        SEG(dbFAHD, fixed_assets_header_record_type, 7, PersonName),
        SEG(dbFALN, fixed_assets_line_record_type, 0, No),
        SEG(dbFALN, fixed_assets_line_record_type, 1, Code),
        SEG(dbFALN, fixed_assets_line_record_type, 2, Year),
        SEG(dbFALN, fixed_assets_line_record_type, 3, Month),
        SEG(dbFALN, fixed_assets_line_record_type, 4, TransNo),
        SEG(dbTRAN, trans_record_type, 0, Code),
        SEG(dbTRAN, trans_record_type, 1, Name),
        SEG(dbOAHD, on_account_header_record_type, 0, ControlAcct),
        SEG(dbOAHD, on_account_header_record_type, 1, PersonCode),
        SEG(dbOAHD, on_account_header_record_type, 2, PersonCode),
        SEG(dbOAHD, on_account_header_record_type, 3, Balance),
        SEG(dbOAHD, on_account_header_record_type, 4, Name),
        SEG(dbOALN, on_account_line_record_type, 0, No),
        SEG(dbOALN, on_account_line_record_type, 1, PersonCode),
        SEG(dbOALN, on_account_line_record_type, 2, LineNo),
        SEG(dbOALN, on_account_line_record_type, 3, TransNo),
        SEG(dbINVC, invoice_header_record_type, 0, InvCode),
        SEG(dbINVC, invoice_header_record_type, 1, Date),
        SEG(dbINVC, invoice_header_record_type, 2, TransNo),
        SEG(dbINVC, invoice_header_record_type, 3, Payee.Code),
        SEG(dbINVC, invoice_header_record_type, 4, Status),
        SEG(dbWAYB, way_bill_header_record_type, 0, No),
        SEG(dbWAYB, way_bill_header_record_type, 1, Date),
        SEG(dbWAYB, way_bill_header_record_type, 2, TransNo),
        SEG(dbWAYB, way_bill_header_record_type, 3, Receiver.Code),
        SEG(dbWAYB, way_bill_header_record_type, 4, Transporter.Code),
        SEG(dbPERS, person_record_type, 0, PersonCode),
        SEG(dbPERS, person_record_type, 1, ControlAcct),
        SEG(dbPERS, person_record_type, 2, Name),
        SEG(dbPERS, person_record_type, 3, Dept),
        SEG(dbPERS, person_record_type, 4, Name),
        SEG(dbJOB, job_record_type, 0, Code),
        SEG(dbJOB, job_record_type, 1, Name),
        SEG(dbWEXT, extra_payment_record_type, 0, GroupCode),
        SEG(dbWEXT, extra_payment_record_type, 1, Code),
        SEG(dbWEXT, extra_payment_record_type, 2, Name),
        SEG(dbWDED, deduction_record_type, 0, GroupCode),
        SEG(dbWDED, deduction_record_type, 1, Code),
        SEG(dbWDED, deduction_record_type, 2, Name),
        SEG(dbAVHD, advance_header_record_type, 0, PeriodDate),
        SEG(dbAVHD, advance_header_record_type, 1, TransNo),
        SEG(dbAVLN, advance_line_record_type, 0, No),
        SEG(dbAVLN, advance_line_record_type, 1, PeriodDate),
        SEG(dbAVLN, advance_line_record_type, 2, PeriodDate),
        SEG(dbAVLN, advance_line_record_type, 3, LineNo),
        SEG(dbAVLN, advance_line_record_type, 4, PeriodDate),
        SEG(dbAVLN, advance_line_record_type, 5, PersonCode),
        SEG(dbWPHD, wage_payment_header_record_type, 0, PeriodDate),
        SEG(dbWPHD, wage_payment_header_record_type, 1, TransNo),
        SEG(dbWPLN, wage_payment_line_record_type, 0, No),
        SEG(dbWPLN, wage_payment_line_record_type, 1, PeriodDate),
        SEG(dbWPLN, wage_payment_line_record_type, 2, PeriodDate),
        SEG(dbWPLN, wage_payment_line_record_type, 3, LineNo),
        SEG(dbINLN, invoice_detail_record_type, 0, No),
        SEG(dbINLN, invoice_detail_record_type, 1, InvCode),
        SEG(dbINLN, invoice_detail_record_type, 2, LineNo),
        SEG(dbMSG, message_record_type, 0, Code),
        SEG(dbMSG, message_record_type, 1, Warning),
        SEG(dbPCHD, purchase_header_record_type, 0, PrchCode),
        SEG(dbPCHD, purchase_header_record_type, 1, Group),
        SEG(dbPCHD, purchase_header_record_type, 2, Date),
        SEG(dbPCHD, purchase_header_record_type, 3, TransNo),
        SEG(dbPCHD, purchase_header_record_type, 4, From.Code),
        SEG(dbPCHD, purchase_header_record_type, 5, Status),
        SEG(dbPCLN, purchase_detail_record_type, 0, No),
        SEG(dbPCLN, purchase_detail_record_type, 1, PrchCode),
        SEG(dbPCLN, purchase_detail_record_type, 2, LineNo),
        SEG(dbDCHD, drcr_header_record_type, 0, CtrlAcct),
        SEG(dbDCHD, drcr_header_record_type, 1, Code),
        SEG(dbDCHD, drcr_header_record_type, 2, _Type),
        SEG(dbDCHD, drcr_header_record_type, 3, Code),
        SEG(dbDCHD, drcr_header_record_type, 4, CtrlAcct),
        SEG(dbDCHD, drcr_header_record_type, 5, _Type),
        SEG(dbDCHD, drcr_header_record_type, 6, Balance),
        SEG(dbDCLN, drcr_line_record_type, 0, No),
        SEG(dbDCLN, drcr_line_record_type, 1, Code),
        SEG(dbDCLN, drcr_line_record_type, 2, CtrlAcct),
        SEG(dbDCLN, drcr_line_record_type, 3, _Type),
        SEG(dbDCLN, drcr_line_record_type, 4, LineNo),
        SEG(dbDCLN, drcr_line_record_type, 5, Date),
        SEG(dbDCLN, drcr_line_record_type, 6, TransNo),
        SEG(dbGNRL, general_record_type, 0, KeyWord),
        SEG(dbBKPS, bank_posted_record_type, 0, EntryKey),
    };
#undef SEG
    // Counts the rows seen for each kind, starting from zero, so that the loop at the end can tell
    // whether a segment was left out of the table.
    std::size_t counted[db_type_count] = {};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << int(r.Db) << " segment " << r.Segment << " " << r.Field);
        const IsamDatIndDescrAr segs = DbIndDescr(r.Db);
        // Ends the test at once when a row names a segment the file does not have, because the
        // lines below would index past the table.
        ASSERT_LT(r.Segment, segs.size());
        EXPECT_EQ(segs[r.Segment].Specs.KeyPosition, r.Pos);
        EXPECT_EQ(segs[r.Segment].Specs.KeyLength, r.Len);
        ++counted[r.Db];
    }
    for (int i = 0; i < db_type_count; ++i) {
        if (i != dbPRNT) {  // the printer file has no declared layout
            // Every segment of a file needs its row, so a segment added to the catalogue without
            // one fails here. Kinds without segments pass with 0 on both sides.
            EXPECT_EQ(counted[i], DbSegmentCount(db_type(i))) << i;
        }
    }
}
