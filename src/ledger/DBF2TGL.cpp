/*
 * Turns the open rows of a fixed-width exchange file into journal proposals, passes them to the
 * caller's ledger functions and writes the outcome back into the same row. An Import object walks
 * the records in file order: take() parses one row, then registered() or refused() settles it, all
 * sharing one open file and one growing result. The entry must be saved before its row is marked,
 * since the mark is what keeps a later run from taking the row again. The protocol is built
 * afterwards from the collected header numbers, by reading the saved headers and lines back from
 * the ledger files.
 */
#include "ledger/DBF2TGL.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerReportRows.h"
#include "ledger/RepBal.h"
#include "ledger/TGL2DBF.h"
#include "shell/ReportLayout.h"
#include "shell/StringGrid.h"

#include <QFile>
#include <cstring>

namespace vx {

namespace {

// The built-in positions of a row's fields.
constexpr int kJournalPos = 1;
// Offsets count from the record's first byte, the deletion mark, so the fields start at 1. The
// later fields lie back to back: 29 + 244 = 273 for the result, 273 + 80 = 353 for the first
// group.
constexpr int kDatePos = 11;
constexpr int kPropertyPos = 19;
constexpr int kDescriptionPos = 29;
constexpr int kDescriptionLength = 244;
constexpr int kResultPos = 273;
constexpr int kResultLength = 80;
constexpr int kGroupsPos = 353;
// A group is a 10-byte account, the side letter at +10 and a 14-byte amount at +11, 25 bytes in
// all; group k starts at 353 + 25 * k.
constexpr int kGroupLength = 25;
constexpr int kLineLength = 65;

const QString kRegistered = QStringLiteral("UŽREGISTRUOTAS ");

// A code field: its bytes without the trailing blanks, as text.
QString codeText(const QByteArray& aRow, int aAt)
{
    // The cut at the zero byte comes first, so that blanks standing before it become trailing ones
    // and are removed too.
    QByteArray b = aRow.mid(aAt, 10);
    const qsizetype end = b.indexOf('\0');
    if (end >= 0)
        b.truncate(end);
    while (b.endsWith(' '))
        b.chop(1);
    return Kbl2String(b);
}

// Only checks that the field is a number: "20240131" gives 20240131, while a blank or non-numeric
// field raises 1037, which take() handles as a refusal of the row.
int32_t dateOf(const QByteArray& aRow)
{
    const QByteArray text = aRow.mid(kDatePos, 8);
    bool ok = false;
    const int32_t date = text.trimmed().toInt(&ok);
    if (!ok)
        throw EVexadorException(1037, Kbl2String(text));
    return date;
}

// Line 1 before the first line break, line 2 up to the second, line 3 all the rest.
QStringList descriptionOf(const QByteArray& aRow)
{
    QByteArray b = aRow.mid(kDescriptionPos, kDescriptionLength);
    const qsizetype end = b.indexOf('\0');
    if (end >= 0)
        b.truncate(end);
    // The cast matters: national letters above 127 could be negative as plain char and would then
    // be stripped along with blanks and line breaks.
    while (!b.isEmpty() && uint8_t(b.back()) < 33)
        b.chop(1);
    QList<QByteArray> lines;
    // At most two cuts, so "a\r\nb\r\nc\r\nd" gives "a", "b" and "c\r\nd".
    for (int k = 0; k < 2; ++k) {
        const qsizetype at = b.indexOf("\r\n");
        if (at < 0)
            break;
        lines << b.left(at);
        b = b.mid(at + 2);
    }
    lines << b;
    QStringList out;
    for (const QByteArray& line : lines)
        out << Kbl2String(line.left(kLineLength));
    // Together with the two cuts above, this makes the answer exactly three lines, even for a
    // blank description.
    while (out.size() < 3)
        out << QString();
    return out;
}

// An error text counts as a result just as a registration does, so a refused row that was marked
// is not tried again until its RESULT field is emptied.
bool hasResult(const QByteArray& aRow) { return !TrimA(aRow.mid(kResultPos, kResultLength)).isEmpty(); }

// The stored money value of an AMOUNT: digits only (a point or a sign would be read wrong).
int64_t amountOf(const QByteArray& aField)
{
    // A blank amount is 0. Signs are tested separately because toLongLong would accept them;
    // "1250" gives 1250, while "12.50" or "-5" raises 1086.
    const QByteArray text = TrimA(aField);
    if (text.isEmpty())
        return 0;
    bool ok = !text.startsWith('+') && !text.startsWith('-');
    const qlonglong value = ok ? text.toLongLong(&ok) : 0;
    if (!ok)
        throw EVexadorException(1086, Kbl2String(text));
    return value;
}

// Good for one run, as the result accumulates in the object. The path, ledger and hooks are held
// by reference and must outlive it.
class Import {
public:
    Import(const QString& aPath, GlImportOnError aMode, const GlImportLedger& aLedger, const RunHooks& aHooks)
        : path_(aPath), mode_(aMode), ledger_(aLedger), hooks_(aHooks)
    {
    }

    GlImportResult run()
    {
        const GlExchangeLayout layout = readGlExchangeLayout(path_);
        result_.Rows = layout.Rows;
        file_.setFileName(path_);
        if (!file_.open(QIODevice::ReadWrite))
            throw EVexadorException(5, path_);
        if (layout.Rows == 0)
            throw EVexadorException(1097);
        hooks_.startProgress(layout.Rows, QStringLiteral("minutėlę..."));
        // A stop is asked for before a row is touched, so it cannot fall between saving an entry
        // and marking its row.
        for (int r = 1; r <= layout.Rows && !result_.Stopped; ++r) {
            hooks_.step();
            hooks_.checkStop();
            // The position is computed afresh for each row because mark() moves it within the
            // shared file. With a 500-byte header and 400-byte records, row 3 starts at 500 + 400
            // * 2 = 1300.
            const qint64 at = layout.HeaderSize + qint64(layout.RecordSize) * (r - 1);
            if (!file_.seek(at))
                throw EVexadorException(100, path_, {}, {}, r);
            const QByteArray row = file_.read(layout.RecordSize);
            if (row.size() != layout.RecordSize)
                throw EVexadorException(100, path_, {}, {}, r);
            take(row, at, r, layout.Groups);
        }
        return result_;
    }

private:
    void take(const QByteArray& aRow, qint64 aAt, int aRow_, int aGroups)
    {
        // An asterisk is the dBase mark of a deleted record; such a row is passed over without a
        // result being written.
        if (aRow[0] == '*')
            return;
        GlProposal p;
        int32_t headerNo = 0;
        try {
            p.Journal = codeText(aRow, kJournalPos);
            p.TransDate = dateOf(aRow);
            p.Proprty = codeText(aRow, kPropertyPos);
            p.DescriptionLines = descriptionOf(aRow);
            if (hasResult(aRow))
                return;
            for (int k = 0; k < aGroups; ++k) {
                const int g = kGroupsPos + kGroupLength * k;
                GlProposalLine line;
                line.Account = codeText(aRow, g);
                // A group without an account is skipped before its amount is parsed, and the
                // groups after it are still read.
                if (line.Account.isEmpty())
                    continue;
                const int64_t amount = amountOf(aRow.mid(g + 11, 14));
                (aRow[g + 10] == 'D' ? line.Debit : line.Credit) = amount;
                p.Lines.push_back(line);
            }
            headerNo = ledger_.Save(p);
        } catch (const EVexadorException& e) {
            refused(p, e.message(), aAt, aRow_);
            return;
        }
        // Stands outside the try block on purpose: a failed mark (101) must end the import, not be
        // taken for a refusal of an entry that is already saved.
        registered(headerNo, aAt, aRow_);
    }

    // In Edit mode no error text is written: a saved correction is marked as registered, a
    // cancelled one leaves the row open, and any other ending stops the import. The other two
    // modes write the error into the row, Stop then ending the loop as well.
    void refused(const GlProposal& aProposal, const QString& aError, qint64 aAt, int aRow)
    {
        hooks_.showStatus(aError);
        if (mode_ == GlImportOnError::Edit) {
            int32_t headerNo = 0;
            switch (ledger_.Correct(aProposal, aError, headerNo)) {
            case GlWaitOutcome::Done: registered(headerNo, aAt, aRow); return;
            case GlWaitOutcome::Cancelled: return;  // the row stays open for the next run
            case GlWaitOutcome::Closed:
            case GlWaitOutcome::Terminated: break;
            }
            result_.Stopped = true;
            result_.Error = aError;
            return;
        }
        mark(aError, aAt, aRow);
        if (mode_ == GlImportOnError::Stop) {
            result_.Stopped = true;
            result_.Error = aError;
        }
    }

    void registered(int32_t aHeaderNo, qint64 aAt, int aRow)
    {
        ++result_.Registered;
        result_.HeaderNos.push_back(aHeaderNo);
        mark(kRegistered, aAt, aRow);
    }

    void mark(const QString& aText, qint64 aAt, int aRow)
    {
        // The text is cut by bytes and padded with zeros to the full 80, so nothing of a longer
        // earlier text remains. The flush hands each mark to the system before the next row is
        // taken.
        QByteArray field = String2Kbl(aText).left(kResultLength);
        field.append(QByteArray(kResultLength - field.size(), '\0'));
        if (!file_.seek(aAt + kResultPos) || file_.write(field) != kResultLength || !file_.flush())
            throw EVexadorException(101, path_, {}, {}, aRow);
    }

    const QString& path_;
    const GlImportOnError mode_;
    const GlImportLedger& ledger_;
    const RunHooks& hooks_;
    QFile file_;
    GlImportResult result_;
};

}  // namespace

GlImportResult importGlExchangeFile(const QString& aPath, GlImportOnError aMode, const GlImportLedger& aLedger,
                                    const RunHooks& aHooks)
{
    return Import(aPath, aMode, aLedger, aHooks).run();
}

// The second number covers every row not registered in this run, including deleted rows and those
// that already had a result: 10 rows with 7 registered reads 7 and 3.
QString glImportSummary(const GlImportResult& aResult)
{
    QString text = QStringLiteral("Importas užbaigtas. Įregistruota ") + QString::number(aResult.Registered) +
                   QStringLiteral(" įrašų, ");
    if (aResult.Registered != aResult.Rows)
        text += QString::number(aResult.Rows - aResult.Registered) + QStringLiteral(" praleista");
    return text;
}

// Each entry becomes a block from an "mBeg" row to an "mEnd" row in column 0, with the
// description's further lines and the account lines between them.
void fillGlImportProtocol(const LedgerReportFiles& aFiles, const std::vector<int32_t>& aHeaderNos,
                          TReportGrids& aGrids)
{
    aGrids.sgTitle.setColCount(1);
    aGrids.sgTitle.appendRow({QStringLiteral("Įkeltos Operacijos")});
    startJournalGrids(aGrids, 9,
                      {{QString(), QString(), QStringLiteral("Įrašo"), QStringLiteral("Data /"),
                        QStringLiteral("Aprašymas")},
                       {QString(), QStringLiteral("Žurnalas"), QStringLiteral("nr."), QStringLiteral("Sąskaita"),
                        QString(), QStringLiteral("Debetai"), QStringLiteral("Kreditai"), QStringLiteral("Perk."),
                        QStringLiteral("Tipas")},
                       {QString(), dashes(10), dashes(9), dashes(8), dashes(40), dashes(12), dashes(12), dashes(5),
                        dashes(8)}});
    TStringGrid& body = aGrids.sgReportLines;
    TVexaBtrieve& glth = *aFiles.Headers;
    TVexaBtrieve& gltd = *aFiles.Lines;
    TVexaBtrieve& acct = *aFiles.Accounts;
    for (const int32_t headerNo : aHeaderNos) {
        if (!findEqual(glth, keys::GLTH::HeaderNo, &headerNo, sizeof headerNo))
            continue;  // deleted meanwhile
        const auto h = rec<gl_trans_header_record_type>(glth);
        QStringList head(9, QString());
        head[0] = QStringLiteral("mBeg");
        head[1] = h.Journal.text().trimmed();
        head[2] = QString::number(h.TransNo);
        head[3] = IntDate2Str4(h.TransDate);
        head[4] = h.Description[0].text();
        head[7] = h.Status == 'I' ? QStringLiteral("Taip") : QString();
        head[8] = glModeText(h.Mode);
        body.appendRow(head);
        for (int k = 1; k < 3; ++k)
            if (!h.Description[k].text().isEmpty()) {
                QStringList more(9, QString());
                more[4] = h.Description[k].text();
                body.appendRow(more);
            }
        // Starts at the first line whose header number is not smaller and walks on in key order,
        // so the change of number ends the entry; an entry without lines simply prints none.
        for (bool found = findGreaterOrEqual(gltd, keys::GLTD::HeaderNo, &headerNo, sizeof headerNo); found;
             found = gltd.NextRecord()) {
            const auto line = rec<trans_detail_record_type>(gltd);
            if (line.HeaderNo != headerNo)
                break;
            if (!repbal::findAccount(acct, line.Account))
                throw EVexadorException(1052, QStringLiteral("Sąskaita"), Code2String(line.Account));
            const auto& a = rec<account_record_type>(acct);
            QStringList r(9, QString());
            r[3] = Code2String(line.Account);
            r[4] = a.Name.text().trimmed();
            DrCr2Strings(DrCr{line.Bal.Debit, line.Bal.Credit}, a.Group, r[5], r[6]);
            r[7] = line.Status == 'I' ? QStringLiteral("&Taip") : QString();
            r[8] = glModeText(h.Mode);
            body.appendRow(r);
        }
        body.appendRow({QStringLiteral("mEnd"), QString(), QString(), dashes(10), dashes(40), dashes(12), dashes(12),
                        dashes(5), dashes(8)});
    }
}

}  // namespace vx
