/*
 * Makes the customers' books for the bank statement benchmarks, writes the statements that refer
 * to them, and sets up the reader that matches the two. The customer's number ties the parts
 * together: its parity decides between buyer and supplier, and the bank account and register code
 * are computed from it both on the cards and in the statement. statementBooks() has to be called
 * before a StatementReading is made, since the constructor of the books is what opens the
 * installation that the reading's tables belong to.
 */
#pragma once
// The books of the bank statement benchmarks: 5 000 customer cards with bank accounts and debt
// cards, the company's own card, and camt.053 statements of any number of entries written once.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "cashbank/BankImpRead.h"
#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/Vexa_DB.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace vxbench {

inline constexpr int kStatementCustomers = 5000;

// The number has 18 digits, so with LT the account has the 20 characters of a Lithuanian IBAN:
// customer 42 gets LT100000000000000042. The cards and the statements both call this, which keeps
// them equal.
inline QString customerIban(int i) { return QStringLiteral("LT%1").arg(100000000000000000LL + i, 18, 10, QChar(u'0')); }

class StatementBooks {
public:
    // The tables are local, so they are gone when the constructor ends and a reading opens its
    // own.
    StatementBooks()
    {
        vxbench::openInstallation(dir_.path());
        TVexaBtrieve cust(dbCUST), acct(dbACCT), dchd(dbDCHD);
        cust.Open();
        acct.Open();
        dchd.Open();
        cust.BeginTransaction();
        vxbench::detail::insertAccount(acct, "2410", 'T');
        vxbench::detail::insertAccount(acct, "4430", 'l');
        customer_record_type own{};
        own.Code.setRaw("IMONE");
        own._Register.setRaw("300000001");
        // The same account as in the statement's header and as the payer in its outgoing entries;
        // it must change in all of them together.
        own.BankAccount.setRaw("LT017300010000000001");
        vxbench::detail::insert(cust, &own);
        for (int i = 0; i < kStatementCustomers; ++i) {
            customer_record_type c{};
            c.Code.setRaw("K" + QByteArray::number(10000 + i));
            c.Name.setRaw("Klientas " + QByteArray::number(i));
            c._Register.setRaw(QByteArray::number(100000000 + i));
            c.BankAccount.setRaw(customerIban(i).toLatin1());
            vxbench::detail::insert(cust, &c);
            drcr_header_record_type h{};
            // Even customers get a debt card on 2410 and odd ones on 4430. statement() uses the
            // same parity, taking even customers as buyers and odd ones as suppliers.
            h._Type = i % 2 ? 'C' : 'D';
            h.CtrlAcct.setRaw(i % 2 ? "4430" : "2410");
            h.Code = c.Code;
            vxbench::detail::insert(dchd, &h);
        }
        cust.EndTransaction();
    }

    // A statement of n entries: buyers paying by account, suppliers paid by code, fees; with
    // aLong each entry on its own line with a remittance text as long as the banks' often are.
    QString statement(int n, bool aLong = false)
    {
        // The name carries both the entry count and the length, so each kind of statement has its
        // own file and a repeated call returns the one already written.
        const QString path = dir_.filePath(QStringLiteral("israsas-%1%2.xml").arg(n).arg(aLong ? "-l" : ""));
        if (QFile::exists(path))
            return path;
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document "
                         "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><GrpHdr><MsgId>M"
                         "</MsgId><CreDtTm>2024-04-01T08:00:00</CreDtTm></GrpHdr><Stmt><Id>S</Id>"
                         "<CreDtTm>2024-04-01T08:00:00</CreDtTm><Acct><Id><IBAN>LT017300010000000001</IBAN></Id></Acct>";
        for (int e = 0; e < n; ++e) {
            // 7919 shares no factor with 5000, so the first 5 000 entries name each customer once,
            // in scattered order: entry 1 names customer 2919 and entry 2 customer 838. An odd
            // entry gives an odd customer, so ten entries make five buyers, four suppliers and one
            // fee.
            const int who = (e * 7919) % kStatementCustomers;
            const bool buyer = who % 2 == 0;
            const bool fee = e % 10 == 9;
            // The amounts run from 10.25 to 1009.25. The days run from 10 to 27, so they have two
            // digits without padding.
            xml += QByteArray(aLong ? "\n" : "") + "<Ntry><Amt Ccy=\"EUR\">" + QByteArray::number(10 + e % 1000) + ".25</Amt><CdtDbtInd>" +
                   (buyer && !fee ? "CRDT" : "DBIT") + "</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>2024-03-" +
                   QByteArray::number(10 + e % 18) + "</Dt></BookgDt><BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>" +
                   (fee ? "MDOP</Cd><SubFmlyCd>FEES" : "RCDT</Cd><SubFmlyCd>ESCT") +
                   "</SubFmlyCd></Fmly></Domn></BkTxCd><NtryDtls><TxDtls><RltdPties>";
            // A fee names only the company's own account. A buyer is known by the bank account of
            // the card, a supplier by the register code, 100000000 plus the customer's number.
            if (fee)
                xml += "<DbtrAcct><Id><IBAN>LT017300010000000001</IBAN></Id></DbtrAcct>";
            else if (buyer)
                xml += "<DbtrAcct><Id><IBAN>" + customerIban(who).toLatin1() + "</IBAN></Id></DbtrAcct>";
            else
                xml += "<DbtrAcct><Id><IBAN>LT017300010000000001</IBAN></Id></DbtrAcct><Cdtr><Id><OrgId><Othr><Id>" +
                       QByteArray::number(100000000 + who) + "</Id></Othr></OrgId></Id></Cdtr>";
            xml += "</RltdPties><RmtInf><Ustrd>Saskaita " + QByteArray::number(e) +
                   (aLong ? " apmokejimas pagal sutarti, prekes ir paslaugos, PVM saskaita faktura" : "") +
                   "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>";
        }
        xml += "</Stmt></BkToCstmrStmt></Document>";
        QFile f(path);
        // A statement that was not taken whole would give a false time, so it stops the benchmark.
        // The file is closed on return, before the caller can open it.
        if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
            throw std::runtime_error("the statement was not written");
        return path;
    }

private:
    QTemporaryDir dir_;
};

// The reader of the books' statements with its files open and the customers' index built.
struct StatementReading {
    // Declared ahead of Reader, so the reader is destroyed before the tables and the index it was
    // given.
    TVexaBtrieve Cust{dbCUST}, Acct{dbACCT}, Dchd{dbDCHD}, Oahd{dbOAHD};
    TBankCustomerCollection Index;
    TBankImportCollection Items;
    std::unique_ptr<TBankStatementReader> Reader;

    StatementReading()
    {
        for (TVexaBtrieve* f : {&Cust, &Acct, &Dchd, &Oahd})
            f->Open();
        // The index is read from the customers' table, so it comes after the opening and before
        // the reader that is given it. This order is why Reader is a pointer set here and not a
        // plain member.
        Index.build(Cust);
        Reader = std::make_unique<TBankStatementReader>(BankImportFiles{Cust, Acct, Dchd, Oahd}, Index,
                                                        BankAccountChoice{});
    }
};

// One set of books per program.
inline StatementBooks& statementBooks()
{
    // Made on the first call and kept until the program ends, when the temporary folder is
    // removed.
    static StatementBooks b;
    return b;
}

}  // namespace vxbench
