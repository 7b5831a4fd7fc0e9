/*
 * Maps ledger accounts to SAF-T classifier entries and works out their opening and period amounts.
 * The two code tests look at a prefix alone. The class lookup works through the chart file: it
 * takes the classifier code stored on the account, or climbs the parent accounts until a listed
 * code turns up, and throws when neither way leads to an entry. The balance item needs no file,
 * just one account record and two dates, which are first turned into period numbers.
 */
#include "taxreports/SaftAccounts.h"

#include "data/Acct_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/AccountBalance.h"
#include "ledger/RepBal.h"
#include "taxreports/SaftTables.h"

#include <QSet>

namespace vx::saft {

namespace {

QString quoted(const QString& aText) { return u'"' + aText + u'"'; }

// The reference points into the file's own buffer, so it holds only until the file is next moved.
const account_record_type& readAccount(TVexaBtrieve& aAccounts)
{
    return *static_cast<const account_record_type*>(aAccounts.Data());
}

// Periods count from 1 while PeriodAmounts counts from 0, and the range is cut to 1 to 60. A range
// that ends before it starts gives 0, as 1 to 0 does when the selection begins in period 1.
std::int64_t postedIn(const account_record_type& aAccount, int aFirst, int aLast)
{
    std::int64_t sum = 0;
    for (int p = std::max(aFirst, 1); p <= std::min(aLast, 60); ++p)
        sum += aAccount.PeriodAmounts[p - 1];
    return sum;
}

}  // namespace

bool IsFixedAssetAccount(const QString& aSaftCode)
{
    static const QSet<QString> classes = {
        QStringLiteral("111"), QStringLiteral("112"), QStringLiteral("113"), QStringLiteral("114"),
        QStringLiteral("115"), QStringLiteral("121"), QStringLiteral("122"), QStringLiteral("123"),
        QStringLiteral("124"), QStringLiteral("125"), QStringLiteral("127"), QStringLiteral("128"),
    };
    return aSaftCode.size() >= 3 && classes.contains(aSaftCode.left(3));
}

bool IsCashOrBankAccount(const QString& aSaftCode)
{
    const QString head = aSaftCode.left(3);
    return head == QLatin1String("271") || head == QLatin1String("272");
}

int SaftAccountClass(TVexaBtrieve& aAccounts, SaftChart aChart, const QString& aCode)
{
    if (aCode.trimmed().isEmpty())
        return -1;
    if (!repbal::findAccount(aAccounts, String2Code(aCode)))
        throw EVexadorException(1052, QStringLiteral("Nerasta sąskaita \"") + aCode);

    if (aChart == SaftChart::Other) {
        const QString saft = Code2String(readAccount(aAccounts).SAFTAccount);
        if (saft.trimmed().isEmpty())
            throw EVexadorException(1087, QStringLiteral("Sąskaitai ") + quoted(aCode) +
                                              QStringLiteral(" nenurodytas SAF-T klasifikatoriaus atitikmuo"));
        if (const int n = SaftAccountPosition(saft, 'D'); n != 0)
            return n;
        throw EVexadorException(1052, QStringLiteral("Sąskaitos ") + quoted(aCode) + QStringLiteral(" SAF-T sąskaitos ") +
                                          quoted(saft) + QStringLiteral(" nėra SAF-T klasifikatoriuje"));
    }

    // A chart whose parents run in a loop would walk forever; a code met twice ends the walk
    // as a top account would.
    QSet<QString> walked;
    // Kept as a copy, since each step up to a parent reloads the file's buffer.
    account_record_type account = readAccount(aAccounts);
    for (;;) {
        const QString code = Code2String(account.Code);
        if (const int n = SaftAccountPosition(code); n != 0)
            return n;
        // The code goes in before the parent is tested, so an account that is its own parent is
        // caught at once.
        walked.insert(code);
        const QString parent = Code2String(account.Parent);
        if (account.Level <= '1' || walked.contains(parent))
            throw EVexadorException(1052, QStringLiteral("SAF-T sąskaitų plane nėra tokios sąskaitos ") + quoted(aCode));
        if (!repbal::findAccount(aAccounts, account.Parent))
            throw EVexadorException(1052, QStringLiteral("Nerasta suminė sąskaita ") + quoted(parent));
        account = readAccount(aAccounts);
    }
}

account_balance_class_type FillAccountBalanceItem(const account_record_type& aAccount, std::int32_t aFrom,
                                                  std::int32_t aTo)
{
    account_balance_class_type item;
    item.Code = aAccount.Code;
    item.Name = aAccount.Name;
    item.Level = aAccount.Level;
    item.Parent = aAccount.Parent;
    item.AccType = aAccount.AccType;
    item.Group = aAccount.Group;
    const int first = PeriodOfDate(aFrom);
    const int last = PeriodOfDate(aTo);
    // For a selection of periods 4 to 6 the opening is BegBal plus periods 1 to 3, and the period
    // amount is periods 4 to 6, so no period counts twice.
    item.OpeningAmount = aAccount.BegBal + postedIn(aAccount, 1, first - 1);
    item.PeriodAmount = postedIn(aAccount, first, last);
    // The amount keeps its sign: a negative one stays a negative Dr or Cr and is not moved to the
    // other side. A group with neither side leaves both pairs as they were created.
    switch (normalSideOfGroup(aAccount.Group)) {
    case 'D':
        item.OpeningBal.Dr = item.OpeningAmount;
        item.PeriodBal.Dr = item.PeriodAmount;
        break;
    case 'C':
        item.OpeningBal.Cr = item.OpeningAmount;
        item.PeriodBal.Cr = item.PeriodAmount;
        break;
    default: break;
    }
    return item;
}

}  // namespace vx::saft
