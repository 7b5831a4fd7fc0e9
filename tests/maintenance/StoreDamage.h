#pragma once
// Real damage of a folder's store file for the salvage tests: every fourth leaf page of the named
// tables overwritten (or only the last one, which holds the table's end), then every record SQLite itself can still read of them, each by its
// address, so that a test knows what a salvage can keep apart from the program's own reading.
// The company's settings are closed and loaded again around it. Also what a salvage must leave
// possible: the company saved in an archive and copied whole.
#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "maintenance/BackupArchive.h"
#include "maintenance/CompanyCopy.h"
#include "support/Python.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace vxtest {

struct DamagedTables {
    int Leaves = 0;  // the tables' leaf pages before the damage
    std::map<QString, std::vector<QByteArray>> Readable;  // by table name ("vexainvc.db")
};

enum class DamagedLeaves { EveryFourth, Last };

inline DamagedTables damageLeavesAndRead(const QString& aFolder, const QStringList& aTables,
                                         DamagedLeaves aWhich = DamagedLeaves::EveryFourth)
{
    static const char kScript[] = R"(
import sys, sqlite3
store, which, names = sys.argv[1], sys.argv[2], sys.argv[3:]
c = sqlite3.connect(store)
c.execute('PRAGMA wal_checkpoint(TRUNCATE)')
size = c.execute('PRAGMA page_size').fetchone()[0]
tables = {n: 'r%d' % c.execute('SELECT id FROM vx_catalogue WHERE name=?', (n,)).fetchone()[0] for n in names}
leaves = {n: [r[0] for r in c.execute("SELECT pageno FROM dbstat WHERE name=? AND pagetype='leaf' ORDER BY pageno", (t,))]
          for n, t in tables.items()}
last = {n: c.execute('SELECT seq FROM sqlite_sequence WHERE name=?', (t,)).fetchone()[0] for n, t in tables.items()}
c.close()
with open(store, 'r+b') as f:
    for n in names:
        for page in (leaves[n][::4] if which == 'every4' else leaves[n][-1:]):
            f.seek((page - 1) * size)
            f.write(bytes([0xA5]) * size)
c = sqlite3.connect(store)
for n, t in tables.items():
    print(n, 'leaves', len(leaves[n]))
    for i in range(1, last[n] + 1):
        try:
            row = c.execute('SELECT rec FROM %s WHERE id=?' % t, (i,)).fetchone()
        except sqlite3.DatabaseError:
            continue
        if row:
            print(n, i, row[0].hex())
)";
    if (SettingsFile)
        SettingsFile->Close();
    vx::btrLetGoOfStore(aFolder);
    const QString out =
        runPython(QString::fromLatin1(kScript),
                  QStringList{aFolder + QStringLiteral("vexador.sqlite"),
                              aWhich == DamagedLeaves::Last ? QStringLiteral("last") : QStringLiteral("every4")} +
                      aTables);
    LoadGnrlSettings();
    DamagedTables d;
    for (const QString& row : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = row.split(u' ');
        if (f.size() != 3)
            continue;
        if (f[1] == QLatin1String("leaves"))
            d.Leaves += f[2].toInt();
        else
            d.Readable[f[0]].push_back(QByteArray::fromHex(f[2].toLatin1()));
    }
    return d;
}

// The company of aFolder saved in an archive and copied whole into the new folder aCopy; raises
// what either raises.
inline void backUpAndCopy(const QString& aFolder, const QString& aCopy)
{
    QTemporaryDir archives;
    vx::WriteBackup({.Archive = archives.filePath(QStringLiteral("FIRMA.001")), .CompanyFolder = aFolder,
                     .GeneralFolder = GeneralFolder, .GoOn = {}, .WhileWaiting = {}});
    QDir().mkpath(aCopy);
    vx::CompanyCopyRun all;
    all.From = aFolder;
    all.To = aCopy;
    all.All = true;
    vx::CopyCompany(all);
}

}  // namespace vxtest
