/*
 * Turns made ledger entries into hledger journal text and asks the hledger program for balances to
 * compare with. The journal is filtered, sorted by date and written to a file; a later balance
 * call runs hledger on that path and parses its CSV. Amounts leave as four-decimal text and come
 * back as integer money units, so both directions must agree on the scale of 10000.
 */
#include "support/LedgerReference.h"


#include <QDate>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <stdexcept>

namespace vxtest {

namespace {

// Mode 'N' always qualifies and 'v' only with Posted set; an entry of another mode is left out.
bool inJournal(const MadeEntry& e) { return e.Mode == 'N' || (e.Mode == 'v' && e.Posted); }

QString isoDate(int32_t aDate)
{
    // 20240615 splits into 2024, 6 and 15, giving "2024-06-15".
    return QDate(aDate / 10000, aDate / 100 % 100, aDate % 100).toString(Qt::ISODate);
}

// Money units as hledger reads them: "-1250.5000".
QString amountOf(int64_t aMoney)
{
    // The sign is handled apart because division drops it for small amounts: -50 has whole part 0
    // and must read "-0.0050".
    const int64_t magnitude = aMoney < 0 ? -aMoney : aMoney;
    return QStringLiteral("%1%2.%3")
        .arg(aMoney < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

// "-1250.5000" back to money units.
int64_t moneyOf(const QString& aText)
{
    bool ok = false;
    const double units = aText.toDouble(&ok);
    if (!ok)
        throw std::runtime_error("hledger gave an amount that is not a number: " + aText.toStdString());
    return RunCompany::money(units);
}

}  // namespace

QString hledgerJournal(const std::vector<MadeEntry>& aEntries)
{
    std::vector<const MadeEntry*> taken;
    for (const MadeEntry& e : aEntries)
        if (inJournal(e))
            taken.push_back(&e);
    // Entries of one date keep the order they had in aEntries.
    std::stable_sort(taken.begin(), taken.end(), [](const MadeEntry* a, const MadeEntry* b) { return a->Date < b->Date; });
    QString out;
    for (const MadeEntry* e : taken) {
        out += QStringLiteral("%1 %2 %3\n").arg(isoDate(e->Date), QString::fromLatin1(e->Journal)).arg(e->TransNo);
        // hledger ends an account name at two or more spaces, so the gap before the amount must
        // stay that wide.
        for (const Line& l : e->Lines)
            out += QStringLiteral("    %1    %2\n")
                       .arg(QString::fromLatin1(l.Account), amountOf(RunCompany::money(l.Debit) - RunCompany::money(l.Credit)));
        out += QLatin1Char('\n');
    }
    return out;
}

void writeHledgerJournal(const std::vector<MadeEntry>& aEntries, const QString& aPath)
{
    QFile f(aPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(hledgerJournal(aEntries).toUtf8()) < 0)
        throw std::runtime_error("cannot write the hledger journal " + aPath.toStdString());
}

AccountTotals hledgerBalance(const QString& aPath, int32_t aFrom, int32_t aTo)
{
    QProcess p;
    // hledger's -e date is exclusive, so an aTo of 20240630 is passed as 2024-07-01 to include the
    // last day.
    const QString dayAfter = QDate(aTo / 10000, aTo / 100 % 100, aTo % 100).addDays(1).toString(Qt::ISODate);
    p.start(QStringLiteral("hledger"), {QStringLiteral("-f"), aPath, QStringLiteral("balance"), QStringLiteral("--flat"),
                                        QStringLiteral("--no-total"), QStringLiteral("-O"), QStringLiteral("csv"),
                                        QStringLiteral("-b"), isoDate(aFrom), QStringLiteral("-e"), dayAfter});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("hledger failed: " + p.errorString().toStdString() + " "
                                 + p.readAllStandardError().toStdString());
    AccountTotals totals;
    const QList<QByteArray> rows = p.readAllStandardOutput().split('\n');
    for (qsizetype i = 1; i < rows.size(); ++i) {  // row 0 names the columns
        const QByteArray row = rows[i].trimmed();
        if (row.isEmpty())
            continue;
        const QList<QByteArray> cells = row.split(',');
        if (cells.size() != 2)
            throw std::runtime_error("hledger gave a row of another shape: " + row.toStdString());
        auto unquoted = [](const QByteArray& c) { return QString::fromUtf8(c).remove(QLatin1Char('"')); };
        totals[unquoted(cells[0]).toUtf8()] = moneyOf(unquoted(cells[1]));
    }
    return totals;
}

}  // namespace vxtest
