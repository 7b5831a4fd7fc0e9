#include "support/TempInstall.h"

#include "support/PgServer.h"

#include "data/NewCompanyMark.h"

#include <cstdlib>
#include <string>

#include <QDir>
#include <stdexcept>

namespace vxtest {

// A short name: the register of companies holds a folder of 79 characters at most, and a test's
// companies sit under this root.
TempInstall::TempInstall(const QString& companyFolderName)
    : dir_(QDir::tempPath() + QStringLiteral("/vx-XXXXXX")), companyName_(companyFolderName)
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary installation folder");
    QDir root(dir_.path());
    for (const QString& sub : {QStringLiteral("SYS"), QStringLiteral("GENERAL"), QStringLiteral("ARCHIVE"),
                               QStringLiteral("SPOOL"), companyName_}) {
        if (!root.mkpath(sub))
            throw std::runtime_error("cannot create a folder of the temporary installation");
    }
    // Registered as the register makes a company: its first opening makes its books.
    if (!vx::markNewCompany(company()))
        throw std::runtime_error("cannot mark the company folder of the temporary installation");
    // A run with VX_TEST_STORE=server keeps the company's and the shared folder's files on the
    // test server: the same cases then run over the server store.
    const char* store = std::getenv("VX_TEST_STORE");
    if (store && std::string(store) == "server") {
        const PgServer& server = PgServer::instance();
        for (const QString& folder : {company(), general(), sys()})
            server.makeServerFolder(folder.toStdString(), server.freshSchema());
    }
}

}  // namespace vxtest
