#include "taxreports/SaftTables.h"

#include "ledger/SaftClassifier.h"

int SaftAccountPosition(const QString& aCode, char aKind)
{
    for (int n = 1; n <= SaftAccountCount; ++n) {
        const saft_account_type& entry = SaftAccountList(n);
        if (entry.Code == aCode && (aKind == 0 || entry.Kind == aKind))
            return n;
    }
    return 0;
}

QString SaftAccountType(int aPosition)
{
    // From the last range down: 'r' (short-term assets) lies inside 'T' and must win there.
    for (int row = SaftGroupRangeCount - 1; row >= 0; --row) {
        const saft_group_range_type& range = SaftGroupRanges[row];
        if (aPosition >= range.First && aPosition <= range.Last)
            return QString::fromLatin1(range.AccountType);
    }
    return QStringLiteral("KT");
}
