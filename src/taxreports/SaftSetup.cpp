#include "taxreports/SaftSetup.h"

#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Money.h"
#include "data/ReadSnapshot.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "ledger/RepBal.h"
#include "ledger/SaftClassifier.h"
#include "shell/Run.h"
#include "taxreports/SaftValues.h"

#include <QDir>
#include <QRandomGenerator>

#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace vx::saft {

namespace {

std::unique_ptr<QRandomGenerator>& seededNames()
{
    static std::unique_ptr<QRandomGenerator> generator;
    return generator;
}

}  // namespace

SaftPeriod SaftDefaultSelection()
{
    const int32_t from = PeriodDates.BegDate;
    return {from, from / 10000 * 10000 + 1231};
}

bool SaftChartHoldsClassifier(TVexaBtrieve& aAccounts)
{
    for (int n = 1; n <= SaftAccountCount; ++n)
        if (!vx::repbal::findAccount(aAccounts, String2Code(SaftAccountList(n).Code)))
            return false;
    return true;
}

QString SaftDefaultFileName(const QString& aFolder, const QString& aOwnCompanyCode)
{
    QRandomGenerator* generator = seededNames() ? seededNames().get() : QRandomGenerator::global();
    const int digits = int(generator->bounded(9999));
    return QDir(aFolder).filePath(QStringLiteral("SAF-T_") + SaftEntityId(aOwnCompanyCode.trimmed()) +
                                  QStringLiteral("%1.xml").arg(digits, 4, 10, QLatin1Char('0')));
}

void seedSaftFileNames(std::optional<quint32> aSeed)
{
    seededNames() = aSeed ? std::make_unique<QRandomGenerator>(*aSeed) : nullptr;
}

QString SaftRevenueHint(TVexaBtrieve& aLines, TVexaBtrieve& aHeaders, const vx::RunHooks& aHooks)
{
    // One state of the books, read under one hold of the store.
    const vx::ReadSnapshot snapshot;
    // The entries of the open years' 31 Decembers, whose lines are then read by entry: the
    // closings are few beside the revenue lines of all the years, and an entry's lines lie
    // together in the store where the revenue account's lie spread over it.
    std::vector<std::pair<int32_t, uint8_t>> closings;  // HeaderNo, open year
    const int firstYear = PeriodDates.BegDate / 10000;
    for (int y = firstYear; y <= firstYear + 5; ++y) {
        const int32_t yearEnd = y * 10000 + 1231;
        const uint8_t year = PeriodYearIndex(yearEnd);
        if (year == NoPeriodYear)
            continue;
        for (bool found = vx::findGreaterOrEqual(aHeaders, keys::GLTH::TransDate, &yearEnd, sizeof yearEnd); found;
             found = aHeaders.NextRecord()) {
            const auto& header = *static_cast<const gl_trans_header_record_type*>(aHeaders.Data());
            if (header.TransDate != yearEnd)
                break;
            if (header.Mode != 'P')
                closings.emplace_back(header.HeaderNo, year);
        }
    }

    // The revenue accounts as the account key orders them: from "5" up to the first code
    // from "6" on (below "6" digits and letters alike sort by their first byte).
    TKeyBuff fromKey{};
    const code_type from = String2Code(QStringLiteral("5"));
    std::memcpy(fromKey, from.Chars, sizeof from.Chars);
    QByteArray fromSort;
    Key2SortString(dbGLTD, keys::GLTD::Account, fromKey, fromSort);
    const auto revenue = [&fromSort](const trans_detail_record_type& aLine) {
        return uint8_t(aLine.Account.Chars[0]) < '6' &&
               !(vx::recordKeySort(dbGLTD, keys::GLTD::Account, &aLine, int(sizeof(TKeyBuff))) < fromSort);
    };

    std::array<vx::DrCr, 5> years{};
    aHooks.startProgress(int(closings.size()), QStringLiteral("Įplaukos->"));
    for (const auto& [headerNo, year] : closings) {
        aHooks.step();
        if (year >= years.size())
            continue;
        for (bool found = vx::findEqual(aLines, keys::GLTD::HeaderNo, &headerNo, sizeof headerNo); found;
             found = aLines.NextRecord()) {
            const auto& line = *static_cast<const trans_detail_record_type*>(aLines.Data());
            if (line.HeaderNo != headerNo)
                break;
            if (line.Status != 'N' || !revenue(line))
                continue;
            years[year].Dr += line.Bal.Debit;
            years[year].Cr += line.Bal.Credit;
        }
    }
    aHooks.stopProgress();
    QString hint;
    for (std::size_t i = 0; i < years.size(); ++i)
        if (const int64_t net = years[i].Cr - years[i].Dr; net != 0)
            hint += QString::number(firstYear + int(i)) + QStringLiteral("->") + Money2Text(net) + QStringLiteral(";  ");
    return hint;
}

}  // namespace vx::saft
