/*
 * Turns a prepared transaction into records of three files: the journal's counter, one header and
 * its lines. Two numbers come out of it: TransNo from the journal's counter for the year, and
 * HeaderNo, read back after the insert, which ties the lines to the header. Nothing is undone here
 * when a step throws; that is left to the caller's transaction.
 */
#include "ledger/GlTransWrite.h"

#include "data/GL_Dat.h"
#include "data/MyErrors.h"

#include <cstring>
#include <stdexcept>

namespace vx {

int32_t RegisterJournalTransaction(TBtrieve& aGljl, const code_type& aJournal, uint8_t aYear, uint8_t aPeriod,
                                   char aNewKind)
{
    // aYear indexes LastTrans, so a value above 4 is stopped before a record is read or changed.
    if (aYear > 4)
        throw std::logic_error("journal counter of no open year");
    if (findEqual(aGljl, keys::GLJL::Code, aJournal.Chars, sizeof aJournal.Chars)) {
        gl_journal_record_type& j = rec<gl_journal_record_type>(aGljl);
        // j lies in the file's own buffer: a counter of 41 becomes 42 there, UpdateRecord stores
        // it and 42 is returned.
        const int32_t transNo = ++j.LastTrans[aYear];
        // Periods count from 1, the marks from 0: period 3 sets Printed[2].
        if (aPeriod != 0)
            j.Printed[aPeriod - 1] = 'N';
        aGljl.UpdateRecord();
        return transNo;
    }
    gl_journal_record_type j{};
    j.Code = aJournal;
    j._type = aNewKind;
    j.LastTrans[aYear] = 1;
    std::memset(j.Printed, 'T', sizeof j.Printed);
    if (aPeriod != 0)
        j.Printed[aPeriod - 1] = 'N';
    std::memcpy(aGljl.Data(), &j, sizeof j);
    aGljl.InsertRecord();
    return 1;
}

int32_t WriteGlTransaction(TBtrieve& aGljl, TBtrieve& aGlth, TBtrieve& aGltd, const NewGlTransaction& aTrans,
                           std::vector<trans_detail_record_type>& aLines, const RunHooks& aHooks)
{
    gl_trans_header_record_type h{};
    h.Journal = aTrans.Journal;
    h.TransNo = RegisterJournalTransaction(aGljl, aTrans.Journal, aTrans.Year, aTrans.Period, aTrans.NewJournalKind);
    h.TransDate = aTrans.Date;
    h.Status = aTrans.Status;
    h.Mode = 'N';
    h.Description[0].setText(aTrans.Description.left(65));
    std::memcpy(aGlth.Data(), &h, sizeof h);
    aGlth.InsertRecord();
    const int32_t headerNo = rec<gl_trans_header_record_type>(aGlth).HeaderNo;
    if (!findEqual(aGlth, keys::GLTH::HeaderNo, &headerNo, sizeof headerNo))
        throw EVexadorException(1052, QStringLiteral("Įrašo #"), QString::number(headerNo));
    // Changes the caller's lines in place: each comes back with its HeaderNo, its Status and the
    // No read from the buffer after its insert.
    for (trans_detail_record_type& l : aLines) {
        l.No = 0;
        l.HeaderNo = headerNo;
        l.Status = aTrans.Status;
        std::memcpy(aGltd.Data(), &l, sizeof l);
        aGltd.InsertRecord();
        l.No = rec<trans_detail_record_type>(aGltd).No;
        aHooks.showStatus(aTrans.StatusText + QString::number(headerNo) + QLatin1Char('.') + QString::number(l.No));
    }
    return headerNo;
}

}  // namespace vx
