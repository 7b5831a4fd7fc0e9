#pragma once
// The customers register of a RunCompany, its files opened on this thread: fixture
// customers, accounts, debt cards and lines, the documents of a customer in every file a code
// change rewrites, and every customer code those documents hold.
#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/FAss_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "data/WayB_Dat.h"
#include "support/RunCompany.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <vector>

namespace vxtest {

constexpr std::int64_t units(std::int64_t n) { return n * 10000; }

class CustomerFiles {
public:
    explicit CustomerFiles(RunCompany& aCompany) : company_(aCompany)
    {
        for (db_type db : {dbCUST, dbBANK, dbMSG, dbACCT, dbDCHD, dbDCLN, dbMPTH, dbINVC, dbPCHD, dbWAYB, dbPDLN,
                           dbFAHD})
            company_.file(db);
    }

    TVexaBtrieve& file(db_type db) { return company_.file(db); }

    template <typename R>
    void insert(db_type db, const R& record)
    {
        company_.insert(db, record);
    }
    // Every record of the file in physical order.
    template <typename R>
    std::vector<R> all(db_type db)
    {
        std::vector<R> out;
        for (bool ok = file(db).StepFirstRecord(); ok; ok = file(db).StepNextRecord())
            out.push_back(*static_cast<const R*>(file(db).Data()));
        return out;
    }

    void addCustomer(const char* aCode, const char* aRegister = "", std::int64_t aLimit = 0)
    {
        customer_record_type c{};
        c.Code.setRaw(aCode);
        c.Name.setText(QStringLiteral("Klientas ") + QString::fromLatin1(aCode));
        c._Register.setRaw(aRegister);
        c.CreditLimit = aLimit;
        insert(dbCUST, c);
    }
    void addCard(char aType, const char* aAccount, const char* aCustomer)
    {
        drcr_header_record_type h{};
        h._Type = aType;
        h.CtrlAcct.setRaw(aAccount);
        h.Code.setRaw(aCustomer);
        insert(dbDCHD, h);
    }
    void addLine(char aType, const char* aAccount, const char* aCustomer, std::uint16_t aLineNo, std::int32_t aDate,
                 std::int64_t aDb, std::int64_t aCr, std::int64_t aDiscount = 0)
    {
        drcr_line_record_type l{};
        l._Type = aType;
        l.CtrlAcct.setRaw(aAccount);
        l.Code.setRaw(aCustomer);
        l.LineNo = aLineNo;
        l.Date = aDate;
        l.DB = aDb;
        l.CR = aCr;
        l.Discount[1] = aDiscount;
        insert(dbDCLN, l);
    }

    // A money order, an invoice, a purchase, a waybill, three stock lines, a customer and a
    // supplier debt card (three lines of one unit on the first, account 2410), an asset card.
    void addDocumentsOf(const char* aWho)
    {
        const QByteArray who(aWho);
        mp_trans_header_record_type mp{};
        mp.Code.setRaw("MP-" + who);
        mp.Payee.Code.setRaw(who);
        insert(dbMPTH, mp);
        invoice_header_record_type inv{};
        inv.InvCode.setRaw("SF-" + who);
        inv.Customer.Code.setRaw(who);
        insert(dbINVC, inv);
        purchase_header_record_type p{};
        p.PrchCode.setRaw("P-" + who);
        p.From.Code.setRaw(who);
        p.SoldTo.Code.setRaw(who);
        insert(dbPCHD, p);
        way_bill_header_record_type w{};
        w.Receiver.Code.setRaw(who);
        w.Transporter.Code.setRaw(who);
        insert(dbWAYB, w);
        for (int i = 0; i < 3; ++i) {
            product_line_record_type l{};
            l.CustCode.setRaw(who);
            insert(dbPDLN, l);
            addLine('C', "2410", aWho, std::uint16_t(i + 1), 20240101 + i, units(1), 0);
        }
        addCard('C', "2410", aWho);
        addCard('D', "4430", aWho);
        fixed_assets_header_record_type fa{};
        fa.Code.setRaw("FA-" + who);
        fa.FromCode.setRaw(who);
        insert(dbFAHD, fa);
    }

    // Every customer code the documents hold, in file order.
    std::vector<QByteArray> documentCodes()
    {
        std::vector<QByteArray> out;
        for (const auto& r : all<mp_trans_header_record_type>(dbMPTH))
            out.insert(out.end(), {r.Payee.Code.raw(), r.Payer.Code.raw()});
        for (const auto& r : all<invoice_header_record_type>(dbINVC))
            out.insert(out.end(), {r.Payee.Code.raw(), r.Customer.Code.raw()});
        for (const auto& r : all<purchase_header_record_type>(dbPCHD))
            out.insert(out.end(), {r.From.Code.raw(), r.SoldTo.Code.raw()});
        for (const auto& r : all<way_bill_header_record_type>(dbWAYB))
            out.insert(out.end(), {r.Customer.Code.raw(), r.Receiver.Code.raw(), r.Transporter.Code.raw()});
        for (const auto& r : all<product_line_record_type>(dbPDLN))
            out.push_back(r.CustCode.raw());
        for (const auto& r : all<drcr_line_record_type>(dbDCLN))
            out.push_back(r.Code.raw());
        for (const auto& r : all<drcr_header_record_type>(dbDCHD))
            out.push_back(r.Code.raw());
        for (const auto& r : all<fixed_assets_header_record_type>(dbFAHD))
            out.push_back(r.FromCode.raw());
        return out;
    }

private:
    RunCompany& company_;
};

}  // namespace vxtest
