#pragma once
// The working days the stock tests date their movements on, one after another.
#include <cstdint>

namespace vxtest {

inline constexpr int32_t d1 = 20240102, d2 = 20240103, d3 = 20240104, d4 = 20240105;

}  // namespace vxtest
