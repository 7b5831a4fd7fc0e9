// The import of the ledger exchange file: the round trip through the export into an empty
// ledger, how a row's fields are read, what each error mode does with a refused row and
// its RESULT, and the protocol of the registered entries.
#include "ledger/DBF2TGL.h"

#include "data/GL_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "ledger/TGL2DBF.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

using vx::GlImportOnError;
using vx::GlProposal;

// Place of the first row. In a DBF file the header takes 32 bytes, 32 for each field and one
// closing byte, so 3265 = 32 + 101 * 32 + 1.
constexpr int kHead = 3265;
// Length of one row. The line groups start at byte 353 and take 25 bytes each, so there is room
// for (1153 - 353) / 25 = 32 of them.
constexpr int kRecord = 1153;

// Gives the tests an exported file whose bytes they can change. In a row, byte 0 is the deletion
// mark, the date is at 11, the description at 29, RESULT at 273 and the line groups at 353. A
// group holds the account in 10 bytes, the debit or credit flag in one and the amount in 14.
class GlImportTest : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        addStandardLedger();
        path = dir.filePath(QStringLiteral("GL_TRANS.DBF"));
    }
    vx::LedgerReportFiles files() { return {&file(dbACCT), &file(dbGLJL), &file(dbGLTH), &file(dbGLTD)}; }
    void exportAll()
    {
        vx::GlExportRequest r;
        r.From = 20240101;
        r.To = 20251231;
        r.FrJournal = QStringLiteral("BENDR");
        r.ToJournal = QStringLiteral("SU");
        r.Path = path;
        vx::exportGlTransactions(files(), r, 20250101);
    }
    QByteArray bytes() const
    {
        QFile f(path);
        // A file that cannot be opened gives an empty array, so the failure shows in the
        // comparison that follows.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeBytes(const QByteArray& aBytes)
    {
        QFile f(path);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(aBytes);
    }
    // Row r (from 0) of the file, changed by aChange.
    void changeRow(int aRow, const std::function<void(QByteArray&)>& aChange)
    {
        // The row is cut out, changed and put back at the same place. aChange has to keep its
        // length, otherwise all later rows would shift.
        QByteArray b = bytes();
        QByteArray row = b.mid(kHead + kRecord * aRow, kRecord);
        aChange(row);
        b.replace(kHead + kRecord * aRow, kRecord, row);
        writeBytes(b);
    }
    static void put(QByteArray& aRow, int aAt, const QByteArray& aValue, int aLength)
    {
        // Pads with zeros and cuts what is too long, so the field always fills exactly aLength
        // bytes. An empty value therefore clears the field.
        aRow.replace(aAt, aLength, aValue.leftJustified(aLength, '\0', true));
    }
    QString result(int aRow) const
    {
        // RESULT ends at its first zero byte, or takes all 80 bytes when there is none.
        QByteArray r = bytes().mid(kHead + kRecord * aRow + 273, 80);
        return Kbl2String(r.left(r.indexOf('\0') < 0 ? 80 : r.indexOf('\0')));
    }
    // A ledger that takes every entry and keeps what it was given.
    vx::GlImportLedger recorder()
    {
        // Save answers with the count so far, so the entries get the header numbers 1, 2, 3 and so
        // on without touching the ledger files.
        vx::GlImportLedger l;
        l.Save = [this](const GlProposal& p) {
            saved.push_back(p);
            return int32_t(saved.size());
        };
        return l;
    }
    vx::GlImportLedger real()
    {
        // Saves through SaveProposal with main as the window, so entries are checked and written
        // as real ones.
        vx::GlImportLedger l;
        l.Save = [this](const GlProposal& p) { return vx::SaveProposal(&main, p); };
        return l;
    }
    using Content = std::tuple<QString, int32_t, QStringList, std::vector<std::tuple<QString, int64_t, int64_t>>>;
    // Every entry's journal, date, description and lines, in date order.
    std::vector<Content> ledger()
    {
        std::vector<Content> out;
        TVexaBtrieve& glth = file(dbGLTH);
        glth.SetKeyNumber(keys::GLTH::TransDate);
        std::vector<gl_trans_header_record_type> heads;
        // The headers are copied out first, because Data() points at the file's buffer, which the
        // next read overwrites. The header number is left out of the content, as an imported entry
        // may get a new one.
        for (bool found = glth.FirstRecord(); found; found = glth.NextRecord())
            heads.push_back(*static_cast<gl_trans_header_record_type*>(glth.Data()));
        for (const auto& h : heads) {
            // Headers of Mode 'P' are skipped here, which keeps this count equal to the number of
            // rows in the exported file.
            if (h.Mode == 'P')
                continue;
            std::vector<std::tuple<QString, int64_t, int64_t>> lines;
            // The member function needs this-> because the local vector of the same name hides it.
            for (const trans_detail_record_type& l : this->lines(h.HeaderNo))
                lines.emplace_back(l.Account.text().trimmed(), l.Bal.Debit, l.Bal.Credit);
            out.emplace_back(h.Journal.text().trimmed(), h.TransDate,
                             QStringList{h.Description[0].text(), h.Description[1].text(), h.Description[2].text()},
                             lines);
        }
        return out;
    }

    QTemporaryDir dir;
    QString path;
    QWidget main;
    std::vector<GlProposal> saved;
};

TEST_F(GlImportTest, ARoundTripIntoAnEmptyLedgerRegistersEveryRowOnce)
{
    exportAll();
    // Must be read before the files are cleared, since it is the only record of what the import
    // has to restore.
    const std::vector<Content> before = ledger();
    const int rows = int(before.size());
    // Keeps the test from passing on an empty or nearly empty export.
    ASSERT_GT(rows, 5);
    // Only headers and lines are emptied. Accounts and journals stay, so the entries can refer to
    // them again.
    clearFile(dbGLTH);
    clearFile(dbGLTD);

    vx::GlImportResult r = vx::importGlExchangeFile(path, GlImportOnError::Skip, real());
    EXPECT_EQ(r.Registered, rows);
    EXPECT_FALSE(r.Stopped);
    for (int i = 0; i < rows; ++i)
        EXPECT_EQ(result(i), QStringLiteral("UŽREGISTRUOTAS ")) << i;
    EXPECT_EQ(ledger(), before);
    EXPECT_EQ(vx::glImportSummary(r), QStringLiteral("Importas užbaigtas. Įregistruota %1 įrašų, ").arg(rows));

    // The first run wrote a RESULT into each row, and a row with a RESULT is passed over. That is
    // why a repeated import registers nothing twice and counts all rows as skipped.
    r = vx::importGlExchangeFile(path, GlImportOnError::Skip, real());
    EXPECT_EQ(r.Registered, 0);
    EXPECT_EQ(ledger(), before);
    EXPECT_EQ(vx::glImportSummary(r),
              QStringLiteral("Importas užbaigtas. Įregistruota 0 įrašų, %1 praleista").arg(rows));

    // The protocol of the first run's entries.
    TReportGrids g;
    vx::fillGlImportProtocol(files(), {vx::importGlExchangeFile(path, GlImportOnError::Skip, real()).HeaderNos}, g);
    EXPECT_TRUE(vxtest::dumpReport(g).contains(QStringLiteral("Įkeltos Operacijos")));
}

TEST_F(GlImportTest, TheProtocolListsEachEntryWithItsLines)
{
    const int32_t h = addEntry({"KASA", 20240620, {{"2710", 12.5, 0}, {"5000", 0, 12.5}}, 'N', "Pardavimas"});
    TReportGrids g;
    vx::fillGlImportProtocol(files(), {h}, g);
    const QString dump = vxtest::dumpReport(g);
    // Compares from the body on, so changes to titles and headings do not break this test.
    const QString body = dump.mid(dump.indexOf(QStringLiteral("[body]")));
    // The entry opens with its journal, number, date and description. Each line then shows the
    // account with its name and the amount in the debit or the credit column, and a row of dashes
    // closes the entry.
    EXPECT_EQ(body.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"[body]", "mBeg | KASA | 4 | 2024.06.20 | Pardavimas",
                           " |  |  | 2710 | Bankas | 12,50",
                           " |  |  | 5000 | Prekių pardavimas |  | 12,50",
                           "mEnd |  |  | " + QStringList{QString(10, u'-'), QString(40, u'-'), QString(12, u'-'),
                                                         QString(12, u'-'), QString(5, u'-'), QString(8, u'-')}
                                                 .join(QStringLiteral(" | "))}));
}

TEST_F(GlImportTest, TheFieldsOfARowAreReadByTheirPlaces)
{
    exportAll();
    changeRow(0, [](QByteArray& r) {
        // The description is split at line ends into at most three parts, so the third keeps the
        // rest: "C\r\nD".
        put(r, 29, "A\r\nB\r\nC\r\nD", 244);
        put(r, 353 + 10, "d", 1);                        // a lower-case debit flag is a credit
        put(r, 353 + 25, QByteArray(), 25);             // an empty group between two
        put(r, 353 + 50, "6000", 10);
        put(r, 353 + 60, "D", 1);
        // Amounts are whole numbers in units of 1/10000, so 1234500 means 123.45. The leading
        // space is accepted.
        put(r, 353 + 61, " 1234500", 14);
    });
    // An asterisk in the first byte marks a row as deleted in a DBF file.
    changeRow(1, [](QByteArray& r) { r[0] = '*'; });
    // Whatever text stands in RESULT, not just the import's own, makes the row count as handled.
    changeRow(2, [](QByteArray& r) { put(r, 273, "  JAU  ", 80); });
    vx::importGlExchangeFile(path, GlImportOnError::Skip, recorder());
    ASSERT_FALSE(saved.empty());
    const GlProposal& p = saved.front();
    EXPECT_EQ(p.DescriptionLines, (QStringList{"A", "B", "C\r\nD"}));
    ASSERT_EQ(p.Lines.size(), 2u);
    // The lower-case flag puts 1000.00, stored as 10000000, on the credit side. The cleared second
    // group is dropped without ending the reading, so the third group becomes Lines[1].
    EXPECT_EQ(p.Lines[0].Credit, 10000000);
    EXPECT_EQ(p.Lines[0].Debit, 0);
    EXPECT_EQ(p.Lines[1].Account, QStringLiteral("6000"));
    EXPECT_EQ(p.Lines[1].Debit, 1234500);
    EXPECT_EQ(int(saved.size()), int(ledger().size()) - 2) << "the deleted row and the row with a result";
    // The passed-over rows are not written to: the deleted one gets no RESULT and the other keeps
    // its text with the spaces.
    EXPECT_EQ(result(1), QString());
    EXPECT_EQ(result(2), QStringLiteral("  JAU  "));
}

TEST_F(GlImportTest, ARefusedRowIsMarkedPassedOverOrEndsTheImportAsChosen)
{
    exportAll();
    // Two different faults in neighbouring rows: an amount with a decimal point, refused with
    // 1086, and a date with letters, refused with 1037.
    changeRow(0, [](QByteArray& r) { put(r, 353 + 11, "123.45", 14); });
    changeRow(1, [](QByteArray& r) { put(r, 11, "2024AB10", 8); });
    // Every import writes into RESULT, so each mode has to start again from this copy. Otherwise
    // the marked rows would be passed over.
    const QByteArray file = bytes();

    vx::GlImportResult r = vx::importGlExchangeFile(path, GlImportOnError::Skip, recorder());
    EXPECT_EQ(result(0), EVexadorException(1086, QStringLiteral("123.45")).message());
    EXPECT_EQ(result(1), EVexadorException(1037, QStringLiteral("2024AB10")).message());
    EXPECT_EQ(result(2), QStringLiteral("UŽREGISTRUOTAS "));
    EXPECT_EQ(r.Registered, r.Rows - 2);

    writeBytes(file);
    saved.clear();
    r = vx::importGlExchangeFile(path, GlImportOnError::Stop, recorder());
    EXPECT_TRUE(r.Stopped);
    EXPECT_EQ(r.Error, result(0));
    EXPECT_EQ(result(1), QString()) << "nothing after the stop";
    // The refused row is the first one, so with Stop no entry reaches the ledger.
    EXPECT_TRUE(saved.empty());

    // "Redaguoti": a cancelled correction leaves the row open, a saved one marks it, a
    // form that went away ends the import.
    writeBytes(file);
    // One answer for each of the two faulty rows, used up from the front. A third call of Correct
    // would find the list empty.
    std::vector<vx::GlWaitOutcome> answers{vx::GlWaitOutcome::Cancelled, vx::GlWaitOutcome::Done};
    QStringList errors;
    vx::GlImportLedger edit = recorder();
    edit.Correct = [&](const GlProposal&, const QString& aError, int32_t& aHeaderNo) {
        errors << aError;
        // 77 cannot come from the recorder, whose numbers start again at 1 after saved was
        // cleared. Found at the front of HeaderNos, it shows that the corrected entry's number is
        // reported.
        aHeaderNo = 77;
        const vx::GlWaitOutcome o = answers.front();
        answers.erase(answers.begin());
        return o;
    };
    r = vx::importGlExchangeFile(path, GlImportOnError::Edit, edit);
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(result(0), QString());
    EXPECT_EQ(result(1), QStringLiteral("UŽREGISTRUOTAS "));
    EXPECT_EQ(r.HeaderNos.front(), 77);
    writeBytes(file);
    // Closed on the first faulty row ends the import, so the second faulty row stays without a
    // RESULT.
    edit.Correct = [](const GlProposal&, const QString&, int32_t&) { return vx::GlWaitOutcome::Closed; };
    r = vx::importGlExchangeFile(path, GlImportOnError::Edit, edit);
    EXPECT_TRUE(r.Stopped);
    EXPECT_EQ(result(1), QString());

    // The real form refuses an unbalanced entry with its own text.
    writeBytes(file);
    // This also replaces the bad "123.45", so the row can be read again. Its first amount no
    // longer matches the other side, and the refusal comes from the saving, not from the reading.
    changeRow(0, [](QByteArray& r) { put(r, 353 + 11, "5", 14); });
    r = vx::importGlExchangeFile(path, GlImportOnError::Skip, real());
    EXPECT_FALSE(result(0).isEmpty());
    EXPECT_NE(result(0), QStringLiteral("UŽREGISTRUOTAS "));
}

TEST_F(GlImportTest, AFileOfNoRowsOrAnotherLayoutIsNotImported)
{
    vx::GlExportRequest none;
    // A single day without entries, so the export writes a proper header followed by no rows. The
    // import answers that with 1097.
    none.From = none.To = 20240301;
    none.FrJournal = QStringLiteral("BENDR");
    none.ToJournal = QStringLiteral("SU");
    none.Path = path;
    vx::exportGlTransactions(files(), none, 20250101);
    // Turns the outcome into a number: the error code of the refusal, or 0 when the import goes
    // through.
    auto code = [this] {
        try {
            vx::importGlExchangeFile(path, GlImportOnError::Skip, recorder());
        } catch (const EVexadorException& e) {
            return e.ErrorCode();
        }
        return 0;
    };
    EXPECT_EQ(code(), 1097);
    // Long enough to be read as a header but filled with blanks, it is refused by its content with
    // 1102.
    writeBytes(QByteArray(384, ' '));
    EXPECT_EQ(code(), 1102);
    EXPECT_TRUE(saved.empty());

    // A header one byte short would read the rows at a shifted place and write each RESULT
    // into the middle of another row.
    exportAll();
    QByteArray shifted = bytes();
    // Bytes 8 and 9 of a DBF header hold its length, low byte first. 3264 is 0x0CC0, so they
    // become 0xC0 and 0x0C.
    shifted[8] = char((kHead - 1) & 0xFF);
    shifted[9] = char((kHead - 1) >> 8);
    writeBytes(shifted);
    EXPECT_EQ(code(), 1144);
    EXPECT_TRUE(saved.empty());
    // The refusal has to come before anything is written, so the file must still match byte for
    // byte.
    EXPECT_EQ(bytes(), shifted);
}

// ---- the dialog ----

TEST_F(GlImportTest, TheDialogImportsByTheModeChosenAndShowsTheProtocol)
{
    // The dialog is looked up by its name, so it has to be registered under exactly this one.
    ASSERT_NE(RegisteredDialog(QStringLiteral("TDBF2TGlForm")), nullptr);
    exportAll();
    const int rows = int(ledger().size());
    auto* f = new TDBF2TGlForm(&main);
    // Delivers the events already posted to the form, so that whatever its start-up has put off is
    // done before the fields are read.
    QCoreApplication::sendPostedEvents(f);
    EXPECT_TRUE(f->elFromPath->text().endsWith(QStringLiteral("GL_TRANS.DBF")));
    EXPECT_EQ(f->rgOnError->checkedId(), 0);

    // Only one answer is queued, so the second click finds none and counts as a cancelled choice,
    // which must leave the path alone.
    boxes.queueFile(path);
    f->sbFromPathClick();
    EXPECT_EQ(f->elFromPath->text(), path);
    f->sbFromPathClick();  // cancelled
    EXPECT_EQ(f->elFromPath->text(), path);

    f->rgOnError->button(1)->setChecked(true);
    f->F10Click();
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("Importas užbaigtas. Įregistruota %1 įrašų, ").arg(rows));
    // The protocol opens as a child of main, which is how it is found. It is deleted after the
    // checks, so the search after the second run cannot find this old one.
    const QList<TReportForm*> viewers = main.findChildren<TReportForm*>();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_EQ(viewers.front()->ReportNo, 1036);
    qDeleteAll(viewers);

    // Again: nothing left to register, no protocol.
    f->F10Click();
    EXPECT_EQ(f->StatusText()->text(),
              QStringLiteral("Importas užbaigtas. Įregistruota 0 įrašų, %1 praleista").arg(rows));
    EXPECT_TRUE(main.findChildren<TReportForm*>().isEmpty());

    // Ten bytes are too few even for the start of a header. The dialog reports this in a message
    // box naming the 384 bytes, and the boxes are cleared first so that only this message is
    // counted.
    writeBytes(QByteArray(10, 'x'));
    boxes.clear();
    f->F10Click();
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("384")));
    // Deleted by hand while main still exists, which also takes it off the list of main's
    // children.
    delete f;
}

}  // namespace
