#pragma once
// The chart's tests: a company with its chart files open, and helpers that add one-line
// ledger entries and debt cards and change a stored account.
#include "data/Acct_Dat.h"
#include "data/DcmRound.h"
#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/VxError.h"
#include "support/RunCompany.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace vxtest {

// The message of the failure f raises, "(no error)" when it raises none.
inline QString errorText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vx::Error& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// A company without settings whose chart files ACCT, GLTH, GLTD and DCHD are open.
class AcctFixture : public RunCompany {
public:
    AcctFixture() : RunCompany({.LoadSettings = false, .OpenYears = 0})
    {
        for (db_type db : {dbACCT, dbGLTH, dbGLTD, dbDCHD})
            file(db);
    }

    // Adds a ledger entry of one line on aAccount; returns the header number.
    int32_t addEntry(const char* aAccount, int32_t aDate, char aStatus, char aMode, int64_t aDebit,
                     int64_t aCredit)
    {
        gl_trans_header_record_type h{};
        h.Journal.setRaw("BN");
        h.TransDate = aDate;
        h.Status = aStatus;
        h.Mode = aMode;
        insert(dbGLTH, h);
        const int32_t headerNo = static_cast<gl_trans_header_record_type*>(file(dbGLTH).Data())->HeaderNo;
        addLine(aAccount, headerNo, aStatus, aDebit, aCredit);
        return headerNo;
    }

    void addLine(const char* aAccount, int32_t aHeaderNo, char aStatus, int64_t aDebit, int64_t aCredit)
    {
        trans_detail_record_type l{};
        l.HeaderNo = aHeaderNo;
        l.Account.setRaw(QByteArray(aAccount));
        l.Status = aStatus;
        l.Bal.Debit = aDebit;
        l.Bal.Credit = aCredit;
        insert(dbGLTD, l);
    }

    void addDebtCard(const char* aCtrlAcct, const char* aCustomer)
    {
        drcr_header_record_type d{};
        d._Type = 'A';
        d.CtrlAcct.setRaw(QByteArray(aCtrlAcct));
        d.Code.setRaw(QByteArray(aCustomer));
        insert(dbDCHD, d);
    }

    // Changes the stored account of a code.
    void changeAccount(const char* aCode, const std::function<void(account_record_type&)>& aChange)
    {
        TVexaBtrieve& f = file(dbACCT);
        f.SetKeyNumber(keys::ACCT::Code);
        std::memset(f.Key(), 0, sizeof(TKeyBuff));
        std::memcpy(f.Key(), aCode, std::strlen(aCode));
        if (!f.FindEqualRecord())
            throw std::runtime_error("no such account");
        aChange(*static_cast<account_record_type*>(f.Data()));
        f.UpdateRecord();
    }

    // The accounts' codes in key order.
    QList<QByteArray> codes()
    {
        QList<QByteArray> out;
        TVexaBtrieve& f = file(dbACCT);
        f.SetKeyNumber(keys::ACCT::Code);
        for (bool ok = f.FirstRecord(); ok; ok = f.NextRecord())
            out << static_cast<account_record_type*>(f.Data())->Code.raw();
        return out;
    }

private:
    vx::MoneyDisplayRateScope rate_{0};  // books kept in euros
};

}  // namespace vxtest
