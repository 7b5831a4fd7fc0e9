#pragma once
// A company with a chart of accounts for the chart's tests: the files ACCT, GLTH, GLTD and
// DCHD open in a temporary installation, and helpers that add accounts, ledger entries and
// debt cards.
#include "data/Acct_Dat.h"
#include "data/DcmRound.h"
#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/VxError.h"
#include "data/Vexa_DB.h"
#include "support/CompanyFolders.h"
#include "support/TempInstall.h"

#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <memory>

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

struct AcctSpec {
    const char* Code;
    char Level;
    const char* Parent;
    char AccType;
    char Group;
    const char* Name = "";
    int64_t CurrentBal = 0;
};

class AcctFixture {
public:
    AcctFixture()
    {
        for (db_type db : {dbACCT, dbGLTH, dbGLTD, dbDCHD}) {
            files_[db] = std::make_unique<TVexaBtrieve>(db);
            files_[db]->Open();
        }
    }

    TVexaBtrieve& file(db_type db) { return *files_.at(db); }

    // Inserts an account; returns its record position.
    int32_t addAccount(const AcctSpec& s)
    {
        account_record_type a{};
        a.Code.setRaw(QByteArray(s.Code));
        a.Name.setText(QString::fromUtf8(s.Name));
        a.Level = s.Level;
        a.Parent.setRaw(QByteArray(s.Parent));
        a.AccType = s.AccType;
        a.Group = s.Group;
        a.Reconcilable = 'N';
        a.CurrentBal = s.CurrentBal;
        return insert(file(dbACCT), a);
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
        insert(file(dbGLTH), h);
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
        insert(file(dbGLTD), l);
    }

    void addDebtCard(const char* aCtrlAcct, const char* aCustomer)
    {
        drcr_header_record_type d{};
        d._Type = 'A';
        d.CtrlAcct.setRaw(QByteArray(aCtrlAcct));
        d.Code.setRaw(QByteArray(aCustomer));
        insert(file(dbDCHD), d);
    }

    // Changes the stored account of a code.
    void changeAccount(const char* aCode, const std::function<void(account_record_type&)>& aChange)
    {
        TVexaBtrieve& f = file(dbACCT);
        f.SetKeyNumber(0);
        std::memset(f.Key(), 0, sizeof(TKeyBuff));
        std::memcpy(f.Key(), aCode, std::strlen(aCode));
        if (!f.FindEqualRecord())
            throw std::runtime_error("no such account");
        aChange(*static_cast<account_record_type*>(f.Data()));
        f.UpdateRecord();
    }

    template <class R>
    static int32_t insert(TBtrieve& f, const R& r)
    {
        std::memcpy(f.Data(), &r, sizeof r);
        f.InsertRecord();
        return f.Position();
    }

    // The accounts' codes in key order.
    QList<QByteArray> codes()
    {
        QList<QByteArray> out;
        TVexaBtrieve& f = file(dbACCT);
        f.SetKeyNumber(0);
        for (bool ok = f.FirstRecord(); ok; ok = f.NextRecord())
            out << static_cast<account_record_type*>(f.Data())->Code.raw();
        return out;
    }

private:
    vx::MoneyDisplayRateScope rate_{0};  // books kept in euros
    TempInstall install_;
    CompanyFolders folders_{install_};
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files_;
};

}  // namespace vxtest
