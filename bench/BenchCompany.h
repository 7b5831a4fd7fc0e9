#pragma once
// The company of the backup and restore benchmarks: aRecords records of the benchmark layout in
// one file of the company, the shared rate and printer files, and a 100 kB note in the data
// folder; on a store file or, with aServer, a fresh schema of the tests' server for each folder.
#include "BtrieveFill.h"
#include "support/PgServer.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vxbench {

struct BenchCompany {
    std::string root, company, general, archives;
};

inline BenchCompany makeBenchCompany(const char* aPrefix, int aRecords, bool aServer)
{
    BenchCompany c;
    c.root = benchFolder(aPrefix);
    c.company = c.root + "/FIRMA";
    c.general = c.root + "/GENERAL";
    c.archives = c.root + "/ARCHIVE";
    for (const std::string& f : {c.company, c.general, c.archives})
        std::filesystem::create_directory(f);
    if (aServer) {
        vxtest::PgServer& pg = vxtest::PgServer::instance();
        pg.makeServerFolder(c.company, pg.freshSchema());
        pg.makeServerFolder(c.general, pg.freshSchema());
    }
    fillBenchFiles(c.company, {{"vexaBENC.DB", aRecords}}, aServer);
    fillBenchFiles(c.general, {{"vexaRATE.DB", 1000}, {"vexaPRNT.DB", 50}}, aServer);
    QFile notes(QString::fromStdString(c.company + "/Pastabos.txt"));
    if (!notes.open(QIODevice::WriteOnly))
        throw std::runtime_error("notes");
    notes.write(QByteArray(100000, 'x'));
    return c;
}

}  // namespace vxbench
