/*
 * Turns ledger entries into rows of a dBase table, and works out the layout of such a table from
 * its bytes. Both directions share one pair of field tables: newGlExchangeHead writes descriptors
 * from them and layoutOf compares a file's descriptors with them. The offsets and lengths that
 * result tell Export where each value goes in a row. exportGlTransactions first obtains a layout
 * and the leading bytes, taken from the old file or built new, then has Export add rows to a
 * temporary file, and commits last. Errors during the run are thrown ahead of the commit.
 */
#include "ledger/TGL2DBF.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/ReadSnapshot.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerReportRows.h"
#include "ledger/RepBal.h"
#include "platform/files/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace vx {

namespace {

constexpr int kHeaderBytes = 32;
constexpr int kDescriptorBytes = 32;
// One byte less than the smallest header with two line groups: 32 + 32 * (5 + 2 * 3) + 1 = 385.
// That is why sizes are compared with <= against it.
constexpr qint64 kSmallestFile = 384;
// 353 bytes; with 32 groups of 25 bytes a row takes 353 + 800 = 1153, which must stay equal to
// kGlExchangeRecordSize.
constexpr int kFixedBytes = 1 + 10 + 8 + 10 + 244 + 80;  // the deletion flag and the five fields
constexpr int kGroupBytes = 10 + 1 + 14;
constexpr char kEndOfDescriptors = 0x0D;
constexpr char kEndOfFile = 0x1A;
// Counted in ten-thousandths, so the largest sum a line can carry is 9999999999,9999.
constexpr int64_t kLargestAmount = 99999999999999;  // fourteen digits

// Order, types and sizes are part of the file format: layoutOf refuses a file that differs, and
// Export::row addresses these fields by index.
const std::array<GlExchangeField, kGlExchangeFixedFields> kFixed{{
    {"JOURNAL", 'C', 10, 0},
    {"DATE", 'D', 8, 0},
    {"PROPERTY", 'C', 10, 0},
    {"DESCRIPTN", 'C', 244, 0},
    {"RESULT", 'C', 80, 0},
}};
// descriptor() overwrites the two zeros after the T, so they must stay at positions 1 and 2 of
// each name.
const std::array<GlExchangeField, 3> kGroup{{
    {"T00ACCOUNT", 'C', 10, 0},
    {"T00DC_FLAG", 'C', 1, 0},
    {"T00AMOUNT", 'N', 14, 4},
}};

// Low byte first. The unsigned casts keep a byte of 0x80 or more from being sign-extended: the
// bytes C1 0C give 0x0CC1, or 3265.
uint16_t word(const QByteArray& aBytes, int aAt)
{
    return uint16_t(uint8_t(aBytes[aAt]) | (uint8_t(aBytes[aAt + 1]) << 8));
}

// Shifts the bytes in from the highest down, in an unsigned value so that filling the top bit is
// well defined. A stored value with that bit set comes out negative, which layoutOf refuses as a
// row count.
int32_t longInt(const QByteArray& aBytes, int aAt)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(aBytes[aAt + i]);
    return int32_t(v);
}

void putWord(QByteArray& aBytes, int aAt, uint16_t aValue)
{
    aBytes[aAt] = char(aValue & 0xFF);
    aBytes[aAt + 1] = char(aValue >> 8);
}

// Inverse of longInt, done by shifts so that the bytes do not depend on the machine's byte order.
QByteArray longIntBytes(int32_t aValue)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((uint32_t(aValue) >> (8 * i)) & 0xFF);
    return b;
}

// Builds one 32-byte field descriptor; aGroup 0 leaves the name as it is, while group 7 turns
// T00ACCOUNT into T07ACCOUNT.
QByteArray descriptor(const GlExchangeField& aField, int aGroup)
{
    QByteArray d(kDescriptorBytes, '\0');
    QByteArray name(aField.Name);
    if (aGroup > 0) {
        const QByteArray number = QByteArray::number(aGroup).rightJustified(2, '0');
        name[1] = number[0];
        name[2] = number[1];
    }
    // The name owns bytes 0 to 10. With at most 10 characters a zero remains after it; a longer
    // name would run into the type at byte 11.
    std::memcpy(d.data(), name.constData(), std::size_t(name.size()));
    d[11] = aField.Type;
    // The length 244 does not fit a signed char, so whoever reads this byte has to go through
    // uint8_t, as layoutOf does.
    d[16] = char(aField.Length);
    d[17] = char(aField.Decimals);
    return d;
}

// The field of a descriptor position (1-based): the fixed ones, then three per group.
const GlExchangeField& fieldAt(int aPosition)
{
    // Position 6 is the account of group 1, and position 10 gives (10 - 5 - 1) % 3 = 1, the side
    // flag of group 2.
    return aPosition <= kGlExchangeFixedFields ? kFixed[std::size_t(aPosition - 1)]
                                               : kGroup[std::size_t((aPosition - kGlExchangeFixedFields - 1) % 3)];
}

QByteArray readAll(const QString& aFileName)
{
    QFile f(aFileName);
    if (!f.exists())
        throw EVexadorException(2, aFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EVexadorException(5, aFileName);
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EVexadorException(100, aFileName, {}, {}, 0);
    return bytes;
}

// The checks of an existing file on its bytes.
GlExchangeLayout layoutOf(const QByteArray& aBytes, const QString& aFileName)
{
    const qint64 size = aBytes.size();
    if (size <= kSmallestFile)
        throw EVexadorException(1102, QStringLiteral("Failo ") + aFileName + QStringLiteral(" dydis"),
                                QString::number(kSmallestFile));
    GlExchangeLayout l;
    l.Rows = longInt(aBytes, 4);
    l.HeaderSize = word(aBytes, 8);
    l.RecordSize = word(aBytes, 10);
    // This bound comes before the header size is used as an index: the end mark and the
    // descriptors read below then lie within the bytes at hand.
    if (l.HeaderSize <= kSmallestFile || l.HeaderSize > size)
        throw EVexadorException(1144, aFileName);
    // Whole descriptors and their end mark must fill the header exactly: a size off by a byte
    // would read every row, and write its RESULT back, at a shifted place.
    if ((l.HeaderSize - kHeaderBytes - 1) % kDescriptorBytes != 0 || aBytes[l.HeaderSize - 1] != '\x0D')
        throw EVexadorException(1144, aFileName);
    // 33 is the fixed header part plus the end mark. A header of 3265 bytes gives (3232 / 32 - 5)
    // / 3 = 32 groups. Descriptors left over after whole groups, or past group 32, are not looked
    // at.
    l.Groups = std::min(((l.HeaderSize - 33) / kDescriptorBytes - kGlExchangeFixedFields) / 3, kGlExchangeGroups);
    if (l.Groups < 2)
        throw EVexadorException(1102, QStringLiteral("Koresponduojančių sąskaitų skaičius"), QStringLiteral("2"));
    // Byte 0 of a row is the deletion flag, so the first field starts at 1.
    int offset = 1;
    for (int position = 1; position <= kGlExchangeFixedFields + 3 * l.Groups; ++position) {
        const int at = kHeaderBytes + kDescriptorBytes * (position - 1);
        // Type, length and decimals decide; the field names are not compared.
        const GlExchangeField& want = fieldAt(position);
        if (aBytes[at + 11] != want.Type || uint8_t(aBytes[at + 16]) != want.Length ||
            uint8_t(aBytes[at + 17]) != want.Decimals)
            throw EVexadorException(1145, {}, {}, {}, position);
        l.Offsets.push_back(offset);
        l.Lengths.push_back(want.Length);
        offset += want.Length;
    }
    // Rows may be longer than the known fields but not shorter. The product is taken in 64 bits
    // because the row count comes from the file and could overflow an int; the added 1 is the end
    // mark.
    if (l.RecordSize < kFixedBytes + kGroupBytes * l.Groups || l.Rows < 0 ||
        size < qint64(l.HeaderSize) + qint64(l.RecordSize) * l.Rows + 1)
        throw EVexadorException(1146, aFileName);
    return l;
}

// Matches what newGlExchangeHead writes: the fixed fields start at 1, 11, 19, 29 and 273, the
// first group at 353 and the second at 378. Rows stays 0.
GlExchangeLayout newLayout()
{
    GlExchangeLayout l;
    l.HeaderSize = kGlExchangeHeaderSize;
    l.RecordSize = kGlExchangeRecordSize;
    l.Groups = kGlExchangeGroups;
    int offset = 1;
    for (int position = 1; position <= kGlExchangeFixedFields + 3 * kGlExchangeGroups; ++position) {
        l.Offsets.push_back(offset);
        l.Lengths.push_back(fieldAt(position).Length);
        offset += fieldAt(position).Length;
    }
    return l;
}

// A stored amount with all its four decimals, as the field holds it.
QString fourDecimals(int64_t aAmount)
{
    // 50007 becomes "5,0007"; the zero padding keeps the decimals in their places.
    return QStringLiteral("%1,%2").arg(aAmount / 10000).arg(aAmount % 10000, 4, 10, QLatin1Char('0'));
}

// Writes one file per object, since written_ is not reset. It keeps references to the files, the
// request and the hooks, which must outlive it.
class Export {
public:
    // The journal bounds are turned into sort keys here because write() compares the sort key of
    // each entry's journal, not its raw code.
    Export(const LedgerReportFiles& aFiles, const GlExportRequest& aRequest, const RunHooks& aHooks)
        : files_(aFiles), request_(aRequest), hooks_(aHooks),
          journals_{repbal::journalSortKey(codeOfText(aRequest.FrJournal)),
                    repbal::journalSortKey(codeOfText(aRequest.ToJournal))},
          account_(codeOfText(aRequest.WithAcct))
    {
    }

    // The rows of the range after aHead, the end mark and the row count: the file's bytes.
    void write(QFile& aOut, QByteArray aHead, const GlExchangeLayout& aLayout)
    {
        layout_ = aLayout;
        rows_ = aLayout.Rows;
        put(aOut, aHead);
        TVexaBtrieve& glth = *files_.Headers;
        TKeyBuff from{}, to{};
        std::memcpy(from, &request_.From, sizeof request_.From);
        std::memcpy(to, &request_.To, sizeof request_.To);
        // The total covers the whole date range before the journal and account filters, so step()
        // is called for an entry even when it is then skipped.
        hooks_.startProgress(RecordsInKeyRange(glth, keys::GLTH::TransDate, from, to), QStringLiteral("minutėlę..."));
        for (bool found = findGreaterOrEqual(glth, keys::GLTH::TransDate, &request_.From, sizeof request_.From); found;
             found = glth.NextRecord()) {
            const auto h = rec<gl_trans_header_record_type>(glth);
            // The index runs in date order, so the first later date ends the walk.
            if (h.TransDate > request_.To)
                break;
            hooks_.step();
            hooks_.checkStop();
            if (h.Mode == 'P' || !journals_.holds(repbal::journalSortKey(h.Journal)))
                continue;
            const std::vector<trans_detail_record_type> lines = linesOf(h.HeaderNo);
            // One matching line keeps the entry with all its lines. An entry without lines fails
            // this test when an account is given and passes when none is.
            if (!account_.isEmpty() && std::none_of(lines.begin(), lines.end(), [this](const auto& l) {
                    return std::memcmp(l.Account.Chars, account_.Chars, sizeof account_.Chars) == 0;
                }))
                continue;
            hooks_.showStatus((QStringLiteral("Įrašas ") + QString::number(h.HeaderNo) + QLatin1Char('.') +
                               QString::number(lines.empty() ? 0 : lines.back().No) + QLatin1Char(','))
                                  .leftJustified(16));
            put(aOut, row(h, lines));
            ++rows_;
            ++written_;
        }
        put(aOut, QByteArray(1, kEndOfFile));
        // The row count sits at bytes 4 to 7 and is known only now. Until this point the file
        // carries the count from aHead.
        if (!aOut.seek(4))
            throw EVexadorException(101, aOut.fileName(), {}, {}, rows_);
        put(aOut, longIntBytes(rows_));
    }

    int written() const { return written_; }
    int rows() const { return rows_; }

private:
    void put(QFile& aOut, const QByteArray& aBytes)
    {
        if (aOut.write(aBytes) != aBytes.size())
            throw EVexadorException(101, request_.Path, {}, {}, rows_ + 1);
    }

    std::vector<trans_detail_record_type> linesOf(int32_t aHeaderNo)
    {
        std::vector<trans_detail_record_type> out;
        TVexaBtrieve& gltd = *files_.Lines;
        for (bool found = findGreaterOrEqual(gltd, keys::GLTD::HeaderNo, &aHeaderNo, sizeof aHeaderNo); found;
             found = gltd.NextRecord()) {
            const auto& l = rec<trans_detail_record_type>(gltd);
            if (l.HeaderNo != aHeaderNo)
                break;
            out.push_back(l);
        }
        return out;
    }

    // Cuts a value that is too long and leaves the rest of a shorter field as the row was filled,
    // with zero bytes. aField counts from 0.
    void field(QByteArray& aRow, int aField, const QByteArray& aValue) const
    {
        const int length = layout_.Lengths[std::size_t(aField)];
        std::memcpy(aRow.data() + layout_.Offsets[std::size_t(aField)], aValue.constData(),
                    std::size_t(std::min<qsizetype>(aValue.size(), length)));
    }

    QByteArray row(const gl_trans_header_record_type& aHeader, const std::vector<trans_detail_record_type>& aLines)
    {
        QByteArray r(layout_.RecordSize, '\0');
        r[0] = ' ';
        field(r, 0, QByteArray(aHeader.Journal.Chars, sizeof aHeader.Journal.Chars));
        field(r, 1, QByteArray::number(aHeader.TransDate).rightJustified(8, '0'));
        field(r, 2, QByteArray(aHeader.Proprty.Chars, sizeof aHeader.Proprty.Chars));
        QByteArray description = aHeader.Description[0].raw();
        // Empty parts add no line break. The joined text may exceed the field, in which case
        // field() cuts it at 244 bytes.
        for (int k = 1; k < 3; ++k)
            if (const QByteArray more = aHeader.Description[k].raw(); !more.isEmpty())
                description += "\r\n" + more;
        field(r, 3, description);
        // The limit is that of the target file: appending to a file with 2 groups refuses an entry
        // of 3 lines.
        if (int(aLines.size()) > layout_.Groups)
            throw EVexadorException(1105, QStringLiteral("Koresponduojančių sąskaitų skaičius"),
                                    QString::number(layout_.Groups));
        for (std::size_t k = 0; k < aLines.size(); ++k) {
            const trans_detail_record_type& line = aLines[k];
            const int first = kGlExchangeFixedFields + 3 * int(k);
            field(r, first, QByteArray(line.Account.Chars, sizeof line.Account.Chars));
            DrCr pair{line.Bal.Debit, line.Bal.Credit};
            NetDrCr(pair);
            // The side is read after netting; a line that nets to zero goes out as 'C' with amount
            // 0.
            const bool debit = pair.Dr != 0;
            const int64_t amount = debit ? pair.Dr : pair.Cr;
            if (amount > kLargestAmount)
                throw EVexadorException(1017, fourDecimals(amount), QStringLiteral("0"), fourDecimals(kLargestAmount));
            field(r, first + 1, QByteArray(1, debit ? 'D' : 'C'));
            // The stored integer goes out as it is, without a decimal separator: 1,25 is written
            // as 12500.
            field(r, first + 2, QByteArray::number(qint64(amount)));
        }
        return r;
    }

    const LedgerReportFiles& files_;
    const GlExportRequest& request_;
    const RunHooks& hooks_;
    const LedgerBounds journals_;
    const code_type account_;
    GlExchangeLayout layout_;
    int32_t rows_ = 0;
    int written_ = 0;
};

}  // namespace

const std::array<GlExchangeField, kGlExchangeFixedFields>& glExchangeFixedFields() { return kFixed; }

const std::array<GlExchangeField, 3>& glExchangeGroupFields() { return kGroup; }

QByteArray newGlExchangeHead(int32_t aRows, int32_t aToday)
{
    QByteArray head(kHeaderBytes, '\0');
    head[0] = 3;
    // 20240315 gives the bytes 24, 3 and 15.
    head[1] = char((aToday / 10000) % 100);
    head[2] = char((aToday / 100) % 100);
    head[3] = char(aToday % 100);
    head.replace(4, 4, longIntBytes(aRows));
    putWord(head, 8, kGlExchangeHeaderSize);
    putWord(head, 10, kGlExchangeRecordSize);
    for (const GlExchangeField& f : kFixed)
        head += descriptor(f, 0);
    for (int k = 1; k <= kGlExchangeGroups; ++k)
        for (const GlExchangeField& f : kGroup)
            head += descriptor(f, k);
    head += kEndOfDescriptors;
    return head;
}

bool ValidateGlExchangeFile(const QString& aFileName)
{
    layoutOf(readAll(aFileName), aFileName);
    return true;
}

GlExchangeLayout readGlExchangeLayout(const QString& aFileName) { return layoutOf(readAll(aFileName), aFileName); }

GlExportResult exportGlTransactions(const LedgerReportFiles& aFiles, const GlExportRequest& aRequest,
                                    int32_t aToday, const RunHooks& aHooks, const GlExportOpen& aOpen)
{
    QByteArray head;
    GlExchangeLayout layout;
    if (aRequest.Append) {
        // The old file is checked and its rows are held in memory before the temporary file is
        // opened, so a refused file leaves nothing to undo.
        const QByteArray old = readAll(aRequest.Path);
        layout = layoutOf(old, aRequest.Path);
        // The old rows stay; the old end mark and anything after it go.
        head = old.left(layout.HeaderSize + qsizetype(layout.RecordSize) * layout.Rows);
    } else {
        layout = newLayout();
        head = newGlExchangeHead(0, aToday);
    }

    WholeFile out(aRequest.Path, aOpen);
    if (!out.open())
        throw EVexadorException(5, out.tempPath());
    Export run(aFiles, aRequest, aHooks);
    {
        // The books as they stood when the export began, however long the file takes.
        ReadSnapshot snapshot;
        run.write(out.device(), head, layout);
    }
    // Thrown before the commit, so an append without new rows does not replace the file. A new
    // file without rows is still committed.
    if (aRequest.Append && run.written() == 0)
        throw EVexadorException(1097);
    if (!out.commit())
        throw out.renameFailed() ? EVexadorException(5, aRequest.Path)
                                 : EVexadorException(101, aRequest.Path, {}, {}, run.rows());
    return {run.written(), run.rows()};
}

}  // namespace vx
