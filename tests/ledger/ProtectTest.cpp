// Locking of primary documents over a real company: letters per file, skipped letters,
// the messages per kind, a stop and a failure in the middle.
#include "ledger/Protect.h"

#include "support/RunCompany.h"
#include "data/DocStatus.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/Prch_Dat.h"
#include "data/WayB_Dat.h"
#include "support/BtrieveFault.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {

// Locks primary documents in four files and checks the letter each record ends up with. The
// helpers store records holding little more than a date and a letter, ProtectDocuments() runs over
// them, and letters() then gives one character per record, so a whole file is compared as a short
// string. Storing order matters, since it fixes each document's place in that string.
class Locking : public vxtest::RunCompanyTest {
protected:
    void order(char kind, const char* code, int32_t date, char status)
    {
        // Fields not set below stay zero.
        mp_trans_header_record_type m{};
        m.OrderType = kind;
        m.Code.setRaw(QByteArray(code));
        m.Date = date;
        m.Status = status;
        insertRecord(dbMPTH, &m);
    }
    void invoice(const char* code, int32_t date, char mode)
    {
        invoice_header_record_type i{};
        i.InvCode.setRaw(QByteArray(code));
        i.Date = date;
        i.Mode = mode;
        insertRecord(dbINVC, &i);
    }
    void purchase(const char* code, int32_t date, char mode)
    {
        purchase_header_record_type p{};
        p.PrchCode.setRaw(QByteArray(code));
        p.Date = date;
        p.Mode = mode;
        insertRecord(dbPCHD, &p);
    }
    void waybill(int32_t date, char status)
    {
        way_bill_header_record_type w{};
        w.Date = date;
        w.Status = status;
        insertRecord(dbWAYB, &w);
    }
    // The lock letters of a file in physical order.
    QByteArray letters(db_type db)
    {
        QByteArray out;
        for (const QByteArray& r : records(db)) {
            // The letter sits in Status for orders and waybills and in Mode for invoices and
            // purchases. Any other file would be read as waybills, so a new one needs its own
            // case.
            switch (db) {
            case dbMPTH: out += reinterpret_cast<const mp_trans_header_record_type*>(r.constData())->Status; break;
            case dbINVC: out += reinterpret_cast<const invoice_header_record_type*>(r.constData())->Mode; break;
            case dbPCHD: out += reinterpret_cast<const purchase_header_record_type*>(r.constData())->Mode; break;
            default: out += reinterpret_cast<const way_bill_header_record_type*>(r.constData())->Status; break;
            }
        }
        return out;
    }
};

TEST_F(Locking, EachFileGetsItsLetterUpToTheEndOfThePeriodAndFinalDocumentsKeepTheirs)
{
    order('R', "K1", 20240301, 'N');
    order('B', "M1", 20240331, 'P');
    order('C', "I1", 20240320, 'A');
    order('R', "K2", 20240401, 'N');  // after the period
    invoice("S1", 20240302, 'N');
    invoice("S2", 20240303, 'n');
    invoice("S3", 20240402, 'N');
    purchase("P1", 20240302, 'N');
    purchase("P2", 20240303, 'a');
    waybill(20240302, 'N');
    waybill(20240303, 'P');

    vx::ProtectOptions o;
    o.ToDate = 20240315;  // the middle of March locks up to its last day
    o.All = true;
    const vx::ProtectResult r = vx::ProtectDocuments(o);

    EXPECT_EQ(r.ToDate, 20240331);
    // One document from each file: K1, S1, P1 and the first waybill. Those that already had
    // another letter, or are dated in April, are not counted.
    EXPECT_EQ(r.Total, 4);
    // K1 goes from N to A, M1 keeps P, I1 had A already, and K2 of 1 April keeps N.
    EXPECT_EQ(letters(dbMPTH), "APAN");
    EXPECT_EQ(letters(dbINVC), "UnN");
    EXPECT_EQ(letters(dbPCHD), "Ua");
    EXPECT_EQ(letters(dbWAYB), "vP");
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(Locking, ASecondRunReports1097ForEveryTickedKind)
{
    order('C', "I1", 20240110, 'N');
    order('R', "K1", 20240111, 'N');
    vx::ProtectOptions o;
    o.ToDate = 20240131;
    o.OrderKinds = {'C', 'R'};
    EXPECT_EQ(vx::ProtectDocuments(o).Total, 2);
    EXPECT_TRUE(boxes.shown().isEmpty());

    // The documents exist but are locked by now, so each ticked kind gets its own message, in
    // contrast to a kind that has no documents at all.
    EXPECT_EQ(vx::ProtectDocuments(o).Total, 0);
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("Nerasta nei vieno Kasos išlaidų orderio įrašo, tenkinančio sąlygą."),
                           QStringLiteral("Nerasta nei vieno Kasos pajamų orderio įrašo, tenkinančio sąlygą.")}));

    boxes.clear();
    // Clears the ticked kinds, leaving All by itself. The one message then has an empty place
    // where the kind's name would stand, hence the two spaces.
    o = {};
    o.ToDate = 20240131;
    o.All = true;  // only the summary reports
    EXPECT_EQ(vx::ProtectDocuments(o).Outcome, vx::RunOutcome::Nothing);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
}

TEST_F(Locking, AKindWithoutDocumentsGives1052NamingIt)
{
    // An order of another kind, so the file is not empty and the message must come from looking
    // for kind R. It is not ticked and keeps its N.
    order('C', "I1", 20240110, 'N');
    vx::ProtectOptions o;
    o.ToDate = 20240131;
    o.OrderKinds = {'R'};
    vx::ProtectDocuments(o);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Kasos pajamų orderio  nėra duomenų bazėje.")});
    EXPECT_EQ(letters(dbMPTH), "N");
}

TEST_F(Locking, AStopKeepsWhatWasLockedAndAFailureKeepsTheFileAsItWas)
{
    for (int d = 1; d <= 4; ++d)
        invoice(QByteArray("S" + QByteArray::number(d)).constData(), 20240100 + d, 'N');
    for (int d = 1; d <= 3; ++d)
        waybill(20240100 + d, 'N');

    vx::ProtectOptions o;
    o.ToDate = 20240131;
    o.Invoices = true;
    o.Waybills = true;
    int steps = 0;
    vx::RunHooks hooks;
    hooks.progressStep = [&] { ++steps; };
    // Stops after two steps, which are the first two invoices. They stay locked, while the other
    // two and all the waybills are not reached.
    hooks.stopRequested = [&] { return steps >= 2; };
    EXPECT_EQ(vx::ProtectDocuments(o, hooks).Outcome, vx::RunOutcome::Stopped);
    EXPECT_EQ(letters(dbINVC), "UUNN");
    EXPECT_EQ(letters(dbWAYB), "NNN");

    {
        // The run picks up the two invoices left, updates 1 and 2, then the waybills, updates 3
        // and 4. The failure takes back the first waybill too, but not the invoices, whose file
        // was finished before.
        vxtest::BtrieveFault fault("update:4:ioerr");  // the second waybill, after two invoices
        EXPECT_THROW(vx::ProtectDocuments(o), vx::Error);
    }
    EXPECT_EQ(letters(dbINVC), "UUUU");
    EXPECT_EQ(letters(dbWAYB), "NNN");
}

TEST_F(Locking, ARefusedPostingRightSkipsTheFile)
{
    invoice("S1", 20240101, 'N');
    vx::ProtectOptions o;
    o.ToDate = 20240131;
    o.Invoices = true;
    // The third argument is asked for the right to post. When it answers false the run goes on
    // without an error and locks nothing.
    EXPECT_EQ(vx::ProtectDocuments(o, {}, [] { return false; }).Total, 0);
    EXPECT_EQ(letters(dbINVC), "N");
}

}  // namespace
