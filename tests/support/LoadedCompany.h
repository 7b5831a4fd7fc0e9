#pragma once
// An open company for tests of dialogs and runs: the program root, the company and shared
// folders point at a temporary installation, and the company's settings file is made from
// the SYS template and loaded into the settings globals. Everything it changed is put
// back when it goes.
#include "data/Period_Dat.h"
#include "support/TempInstall.h"

#include <QByteArray>
#include <QString>

namespace vxtest {

class LoadedCompany {
public:
    LoadedCompany();
    ~LoadedCompany();
    LoadedCompany(const LoadedCompany&) = delete;
    LoadedCompany& operator=(const LoadedCompany&) = delete;

    const TempInstall& install() const { return install_; }

private:
    TempInstall install_;
    QString root_, company_, general_, currency_;
    double displayRate_;
    period_dates_record_type periods_;
    QByteArray currencies_;
};

}  // namespace vxtest
