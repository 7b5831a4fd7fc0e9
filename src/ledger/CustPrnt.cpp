#include "ledger/CustPrnt.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/CustForm.h"
#include "shell/ReportLayout.h"

#include <array>
#include <cstring>

namespace {

// The four ranges by CUST key (1 code, 2 name, 3 registration code, 4 property) and the
// characters of each that count.
constexpr std::array<int, 4> kBoundLength = {10, 53, 11, 10};

QByteArray boundOf(uint8_t key, const QString& text, bool upper)
{
    const int len = kBoundLength[key - 1];
    if (text.isEmpty())
        return QByteArray(len, upper ? char(0xFF) : '\0');
    TKeyBuff buf;
    String2Key(dbCUST, key, text, buf);
    QByteArray sort;
    Key2SortString(dbCUST, key, buf, sort);
    return sort.left(len);
}

QByteArray fieldSortString(uint8_t key, const customer_record_type& c)
{
    TKeyBuff buf;
    Record2Key(dbCUST, &c, key, buf);
    QByteArray sort;
    Key2SortString(dbCUST, key, buf, sort);
    return sort.left(kBoundLength[key - 1]);
}

QString keyText(TVexaBtrieve& cust, uint8_t key, bool last)
{
    TKeyBuff buf{};
    if (last)
        cust.LastKey(key, buf);
    else
        cust.FirstKey(key, buf);
    if (!cust.IsamOK)
        return {};
    QString text;
    Key2String(dbCUST, key, buf, text);
    return text.trimmed();
}

const QString kRule[] = {QString(8, u'-'), QString(8, u'-'), QString(20, u'-'), QString(8, u'-'),
                         QString(9, u'-'), QString(10, u'-'), QString(20, u'-'), QString(20, u'-')};

}  // namespace

namespace vx {

CustomerListRequest customerListDefaults(TVexaBtrieve& aCust)
{
    if (aCust.RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Kliento"));
    CustomerListRequest r;
    r.Code = {keyText(aCust, 1, false), keyText(aCust, 1, true)};
    r.Name = {keyText(aCust, 2, false), keyText(aCust, 2, true)};
    r.Register = {QString(), keyText(aCust, 3, true)};
    r.Property = {QString(), keyText(aCust, 4, true)};
    return r;
}

int buildCustomerList(TVexaBtrieve& aCust, const CustomerListRequest& aRequest, TReportGrids& g,
                      const std::function<bool()>& aCancelled, const std::function<void(int)>& aProgressStart,
                      const std::function<void()>& aProgressStep)
{
    const CustomerListRange* ranges[] = {&aRequest.Code, &aRequest.Name, &aRequest.Register, &aRequest.Property};
    const uint8_t sortKey = uint8_t(aRequest.Sort >= 0 && aRequest.Sort <= 3 ? aRequest.Sort + 1 : 1);
    std::array<QByteArray, 4> from, to;
    for (uint8_t k = 1; k <= 4; ++k) {
        from[k - 1] = boundOf(k, ranges[k - 1]->From, false);
        to[k - 1] = boundOf(k, ranges[k - 1]->To, true);
    }

    g.sgTitle.clear();
    g.sgTitle.setRowCount(1);
    g.sgTitle.setColCount(1);
    g.sgTitle.appendRow({Kbl2String(KblUpperCase(String2Kbl(QStringLiteral("Klientai"))))});
    g.sgNewPage.clear();
    g.sgNewPage.setRowCount(1);
    g.sgNewPage.setColCount(9);
    QStringList rule{QString()}, captions{QString()};
    for (const QString& r : kRule)
        rule << r;
    captions << QStringLiteral("Klientas") << QStringLiteral("Požymis") << QStringLiteral("Pavadinimas")
             << QStringLiteral("Įm.kodas") << QStringLiteral("PVM kodas") << QStringLiteral("Tel.")
             << QStringLiteral("Adresas") << QStringLiteral("Sąskaita");
    g.sgNewPage.appendRow(rule);
    g.sgNewPage.appendRow(captions);
    g.sgNewPage.appendRow(rule);
    g.sgReportLines.clear();
    g.sgReportLines.setRowCount(1);
    g.sgReportLines.setColCount(9);
    g.sgReportLines.FixedCols = 1;
    g.Used[0] = g.Used[1] = g.Used[2] = true;

    TKeyBuff start{}, end{};
    if (!ranges[sortKey - 1]->From.isEmpty())
        String2Key(dbCUST, sortKey, ranges[sortKey - 1]->From, start);
    if (ranges[sortKey - 1]->To.isEmpty())
        std::memset(end, 0xFF, sizeof end);
    else
        String2Key(dbCUST, sortKey, ranges[sortKey - 1]->To, end);
    if (aProgressStart)
        aProgressStart(RecordsInKeyRange(aCust, sortKey, start, end));

    customer_record_type c{};
    TKeyBuff key;
    std::memcpy(key, start, sizeof key);
    int32_t ref = 0;
    int rows = 0;
    // The search falls back to the record before the start: the range test skips it.
    for (aCust.SearchRecord(sortKey, key, ref, &c); aCust.IsamOK; aCust.xNextRecord(sortKey, key, ref, &c)) {
        if (aCancelled && aCancelled())
            return -1;
        if (aProgressStep)
            aProgressStep();
        bool inside = true, past = false;
        for (uint8_t k = 1; k <= 4 && inside; ++k) {
            const QByteArray s = fieldSortString(k, c);
            if (s < from[k - 1])
                inside = false;
            else if (s > to[k - 1]) {
                inside = false;
                past = k == sortKey;
            }
        }
        if (past)
            break;
        if (!inside)
            continue;
        const QStringList cols = customerColumnTexts(c);
        g.sgReportLines.appendRow({QString(), cols[0], cols[1], cols[2], cols[3], cols[4], cols[5], cols[6],
                                   c.BankAccount.text()});
        ++rows;
    }
    return rows;
}

}  // namespace vx
