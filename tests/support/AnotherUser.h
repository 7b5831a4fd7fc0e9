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
#include <stdexcept>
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

// Another user adds a line to the entry aHeaderNo that credits aAmount (money units) to
// aAccount, and raises the debit of the entry's first line by as much, in a transaction of its
// own: the entry's lines are then the first ones there were and one after all of them.
inline void lineAddedByAnotherUser(int32_t aHeaderNo, const QByteArray& aAccount, int64_t aAmount)
{
    asAnotherUser([&] {
        TVexaBtrieve gltd(dbGLTD);
        gltd.Open();
        gltd.BeginTransaction();
        gltd.SetKeyNumber(keys::GLTD::HeaderNo);
        std::memset(gltd.Key(), 0, sizeof(TKeyBuff));
        std::memcpy(gltd.Key(), &aHeaderNo, sizeof aHeaderNo);
        if (!gltd.FindEqualRecord())
            throw std::logic_error("the entry another user edits has no line");
        trans_detail_record_type d{};
        std::memcpy(&d, gltd.Data(), sizeof d);
        d.Bal.Debit = d.Bal.Debit + aAmount;
        std::memcpy(gltd.Data(), &d, sizeof d);
        gltd.UpdateRecord();
        d.No = 0;
        d.Account.setRaw(aAccount);
        d.Bal.Debit = 0;
        d.Bal.Credit = aAmount;
        std::memcpy(gltd.Data(), &d, sizeof d);
        gltd.InsertRecord();
        gltd.EndTransaction();
    });
}

}  // namespace vxtest
