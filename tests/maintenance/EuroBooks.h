#pragma once
// Books for the tests of the money conversion: kept in litas over 2014 and 2015, a chart of
// every group with the rounding account "3410" of equity, openings and period amounts that
// balance, and unposted, posted and cancelled entries around the euro changeover's cut-off,
// all in whole cents from a seed.
#include "data/Acct_Dat.h"
#include "data/Globals.h"
#include "support/PeriodFixture.h"
#include "support/RunCompany.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vxtest {

inline constexpr double kEuro = 1.0 / 3.4528;
inline constexpr char kRounding[] = "3410";

inline bool creditNormal(char aGroup) { return std::string("KNPl").find(aGroup) != std::string::npos; }

// The files the run converts, made before a test takes its "before": the run makes a
// missing one empty before its transaction.
inline void makeConvertedFiles(RunCompany& aCompany)
{
    for (const db_type d : {dbAVHD, dbAVLN, dbCUST, dbDCHD, dbDCLN, dbFAHD, dbFALN, dbGLJL, dbGLTH, dbGLTD, dbINVC, dbINLN,
                            dbJOB, dbMPTH, dbOAHD, dbOALN, dbPCHD, dbPCLN, dbPDHD, dbPDLN, dbPERS, dbTRAN, dbWAYB, dbWDED,
                            dbWEXT, dbWPHD, dbWPLN, dbRATE})
        aCompany.file(d);
    aCompany.closeFiles();
}

// Books kept in litas in 2014 and 2015 whose openings, period amounts and entries balance.
inline void periods2014(RunCompany& aCompany)
{
    PeriodDates = monthlyPeriods(2014, 2);
    aCompany.savePeriods();
    aCompany.putCurrencies(QStringLiteral("LTL"), {QStringLiteral("USD")});
}

struct GeneratedBooks {
    std::vector<std::pair<std::string, char>> Accounts;  // code, group
};

inline GeneratedBooks generateBooks(RunCompany& aCompany, unsigned aSeed, int aAccounts, int aEntries)
{
    std::mt19937 random(aSeed);
    GeneratedBooks books;
    books.Accounts.push_back({kRounding, 'N'});
    const char groups[] = {'T', 'l', 'N', 'P', 'd', 'b', 'K'};
    for (int i = 0; i < aAccounts; ++i) {
        char code[12];
        std::snprintf(code, sizeof code, "A%03d", i);
        books.Accounts.push_back({code, groups[i % 7]});
    }
    struct Opening {
        std::int64_t BegBal = 0;
        std::int64_t Periods[12] = {};
    };
    std::map<std::string, Opening> chart;
    const auto cents = [&](int aMax) { return std::int64_t(random() % unsigned(aMax) + 1) * 100; };
    const auto any = [&]() -> std::pair<std::string, char>& {
        return books.Accounts[1 + random() % unsigned(aAccounts)];
    };
    // Each amount twice, so that the debit side's total stays the credit side's.
    const auto paired = [&](int aPeriod, std::int64_t aAmount) {
        auto& [a, ga] = any();
        auto& [b, gb] = any();
        const bool sameSide = creditNormal(ga) == creditNormal(gb);
        (aPeriod < 0 ? chart[a].BegBal : chart[a].Periods[aPeriod]) += aAmount;
        (aPeriod < 0 ? chart[b].BegBal : chart[b].Periods[aPeriod]) += sameSide ? -aAmount : aAmount;
    };
    for (int i = 0; i < aAccounts; ++i)
        paired(-1, cents(500000));
    for (int p = 0; p < 12; ++p)
        for (int i = 0; i < aAccounts / 2; ++i)
            paired(p, cents(20000));
    for (const auto& [code, group] : books.Accounts) {
        account_record_type a{};
        a.Code.setRaw(code.c_str());
        a.Level = '1';
        a.AccType = 'D';
        a.Group = group;
        a.Reconcilable = 'N';
        a.BegBal = chart[code].BegBal;
        for (int p = 0; p < 12; ++p)
            a.PeriodAmounts[p] = chart[code].Periods[p];
        aCompany.insert(dbACCT, a);
    }
    const std::int32_t dates[] = {20141105, 20141210, 20141231, 20150105};
    for (int e = 0; e < aEntries; ++e) {
        std::vector<std::tuple<const char*, std::int64_t, std::int64_t>> amounts;
        std::int64_t debits = 0, credits = 0;
        const int n = 2 + int(random() % 4);
        for (int i = 0; i + 1 < n; ++i) {
            const std::int64_t amount = cents(30000);
            const bool debit = random() % 2 == 0;
            amounts.emplace_back(any().first.c_str(), debit ? amount : 0, debit ? 0 : amount);
            (debit ? debits : credits) += amount;
        }
        if (debits != credits)
            amounts.emplace_back(any().first.c_str(), std::max<std::int64_t>(credits - debits, 0),
                                 std::max<std::int64_t>(debits - credits, 0));
        std::vector<Line> lines;
        for (const auto& [code, dr, cr] : amounts)
            lines.push_back({code, double(dr) / 10000.0, double(cr) / 10000.0});
        const unsigned kind = random() % 10;
        aCompany.addTransaction("BENDR", dates[random() % 4], lines, kind == 0 ? 'P' : 'N', kind == 1 ? 'I' : 'N');
    }
    return books;
}

}  // namespace vxtest
