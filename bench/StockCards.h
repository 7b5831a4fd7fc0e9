#pragma once
// A company of product cards for the stock report benchmarks, made once per size and kept for
// the program's run: aCards cards over two control accounts and seven stores, each with 50
// stored lines in January 2024 (25 receipts at one of five costs, 25 issues of 6 units).
#include "CompanyGenerator.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "stock/Prod_Det.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace vxbench {

inline constexpr int kLinesPerCard = 50;

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<TVexaBtrieve> pdhd, pdln, acct;
};

// The date of a card's line n: two lines a day from 2 January 2024, 28 days a month.
inline int32_t lineDate(int n) { return 20240101 + (n / 2 / 28) * 100 + (n / 2) % 28 + 1; }

inline Store& storeOf(int aCards)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    std::unique_ptr<Store>& s = stores[aCards];
    if (s)
        return *s;
    s = std::make_unique<Store>();
    vxbench::openInstallation(s->dir.path() + QStringLiteral("/C") + QString::number(aCards));
    s->pdhd = std::make_unique<TVexaBtrieve>(dbPDHD);
    s->pdln = std::make_unique<TVexaBtrieve>(dbPDLN);
    s->acct = std::make_unique<TVexaBtrieve>(dbACCT);
    for (TVexaBtrieve* f : {s->pdhd.get(), s->pdln.get(), s->acct.get()})
        f->Open();
    static const double costs[] = {150, 162.5, 170, 181.25, 199.99};
    s->pdln->BeginTransaction();
    for (int i = 0; i < aCards; ++i) {
        product_header_record_type c{};
        c.CtrlAcct.setRaw(i % 2 ? "2010" : "2040");
        c.ProdCode.setRaw(QByteArray("P") + QByteArray::number(100000 + i));
        c.Store.setRaw(QByteArray("S") + QByteArray::number(i % 7));
        c.Name.setRaw(QByteArray("Preke ") + QByteArray::number(i * 7919 % 100003));
        c.SaleMethod = plFIFO_ISSUE;
        c.Assembly = 'N';
        c.pType = 'P';
        c.UnitSalePrice = 250;
        // As the program stores a card with its first receipt, so that a report has no date to
        // mend, each in a transaction of its own, before it reads.
        c.FstPrch.Date = lineDate(0);
        std::memcpy(s->pdhd->Data(), &c, sizeof c);
        s->pdhd->InsertRecord();
        for (int n = 0; n < kLinesPerCard; ++n) {
            product_line_record_type l{};
            l.CtrlAcct = c.CtrlAcct;
            l.ProdCode = c.ProdCode;
            l.Store = c.Store;
            l.Date = lineDate(n);
            l.flDate = l.Date;
            l._type = n % 2 ? plFIFO_ISSUE : plRECEIPT;
            l.Units = n % 2 ? 6 : 10;
            l.Cost = costs[(n / 2) % 5];
            std::memcpy(s->pdln->Data(), &l, sizeof l);
            s->pdln->InsertRecord();
        }
    }
    s->pdln->EndTransaction();
    return *s;
}

}  // namespace vxbench
