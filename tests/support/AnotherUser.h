#pragma once
// Work of another user of the same books while the test's own run goes: aWork runs on a
// thread of its own, which the record manager serves as a client of its own, and is waited
// for; what it raises is raised again here. File wrappers for it are made inside aWork (the
// test's own carry the test thread's client).
#include <exception>
#include <functional>
#include <thread>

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

}  // namespace vxtest
