#pragma once
// A company for the money documents' registrations: the standard ledger, orders made with
// their links and read back as stored, the dialogs opened as the main window opens them.
#include "data/GL_Dat.h"
#include "data/MP_Dat.h"
#include "shell/Messages.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace vxtest {

class MoneyLinksCompany : public RunCompanyTest {
protected:
    explicit MoneyLinksCompany(const CompanySetup& aSetup = {}) : RunCompanyTest(aSetup) {}

    template <class F>
    F* open()
    {
        auto* f = new F(&main_);
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        return f;
    }
    // The order of aSpec, its other fields (links, accounts, persons) set by aMore.
    int32_t order(const MoneyDocSpec& aSpec, const std::function<void(mp_trans_header_record_type&)>& aMore = {})
    {
        const int32_t at = docs.addMoneyDocument(aSpec);
        if (aMore) {
            file(dbMPTH).GetDirect(at);
            aMore(*static_cast<mp_trans_header_record_type*>(file(dbMPTH).Data()));
            file(dbMPTH).UpdateRecord();
        }
        return at;
    }
    mp_trans_header_record_type stored(int32_t aAt)
    {
        file(dbMPTH).GetDirect(aAt);
        return *static_cast<const mp_trans_header_record_type*>(file(dbMPTH).Data());
    }
    int32_t newestHeaderNo()
    {
        int32_t no = 0;
        for (bool ok = file(dbGLTH).StepFirstRecord(); ok; ok = file(dbGLTH).StepNextRecord())
            no = std::max(no, static_cast<const gl_trans_header_record_type*>(file(dbGLTH).Data())->HeaderNo);
        return no;
    }

    CustomerFiles docs{*this};
    QWidget main_;
};

}  // namespace vxtest
