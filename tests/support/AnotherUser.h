#pragma once
// Work of another user of the same books while the test's own run goes: aWork runs on a
// thread of its own, which the record manager serves as a client of its own, and is waited
// for; what it raises is raised again here. File wrappers for it are made inside aWork (the
// test's own carry the test thread's client).
#include "data/GL_Dat.h"
#include "data/Vexa_DB.h"

#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace vxtest {

inline void asAnotherUser(const std::function<void()>& aWork)
{
    std::exception_ptr failure;
    std::thread user([&] {
        try {
            aWork();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    user.join();
    if (failure)
        std::rethrow_exception(failure);
}

// An unposted entry that another user saves in a transaction of its own: each line an
// account and its amount in money units, a debit when positive, a credit when negative.
inline void entrySavedByAnotherUser(const char* aJournal, int32_t aTransNo, int32_t aDate,
                                    const std::vector<std::pair<QByteArray, int64_t>>& aLines)
{
    asAnotherUser([&] {
        TVexaBtrieve glth(dbGLTH), gltd(dbGLTD);
        glth.Open();
        gltd.Open();
        glth.BeginTransaction();
        gl_trans_header_record_type h{};
        h.Journal.setRaw(aJournal);
        h.TransNo = aTransNo;
        h.TransDate = aDate;
        h.Status = 'N';
        h.Mode = 'N';
        std::memcpy(glth.Data(), &h, sizeof h);
        glth.InsertRecord();
        const int32_t headerNo = static_cast<const gl_trans_header_record_type*>(glth.Data())->HeaderNo;
        for (const auto& [account, amount] : aLines) {
            trans_detail_record_type d{};
            d.HeaderNo = headerNo;
            d.Account.setRaw(account);
            d.Status = 'N';
            (amount >= 0 ? d.Bal.Debit : d.Bal.Credit) = amount >= 0 ? amount : -amount;
            std::memcpy(gltd.Data(), &d, sizeof d);
            gltd.InsertRecord();
        }
        glth.EndTransaction();
    });
}

}  // namespace vxtest
