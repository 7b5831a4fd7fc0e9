#pragma once
// The three ways the maintenance tests keep a company and its shared folder: both in store files,
// both on the tests' server, and the company on the server beside a shared store file (its
// transactions then commit on each store apart).
#include "support/PgServer.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vxtest {

struct Stores {
    const char* name;
    bool companyOnServer;
    bool sharedOnServer;
};

inline auto storeSetups()
{
    return ::testing::Values(Stores{"Folder", false, false}, Stores{"Server", true, true},
                             Stores{"ServerCompanyFolderShared", true, false});
}

inline std::string storeSetupName(const ::testing::TestParamInfo<Stores>& aInfo) { return aInfo.param.name; }

// The test company kept as aStores says.
inline std::unique_ptr<RunCompany> companyOn(const Stores& aStores)
{
    auto company = std::make_unique<RunCompany>(CompanySetup{.OnServer = aStores.companyOnServer});
    if (aStores.sharedOnServer) {
        const PgServer& server = PgServer::instance();
        server.makeServerFolder(company->install.general().toStdString(), server.freshSchema());
    }
    return company;
}

}  // namespace vxtest
