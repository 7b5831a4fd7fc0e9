#pragma once
// A field of a packed record (data/Fld_Dat.h) as a plain value, for what takes its argument by
// forwarding or non-const reference (emplace, std::optional's assignment): such a reference
// to the field would be misaligned, which the build refuses. Any unit may include this header.

namespace vx {

template <typename T>
constexpr T byValue(T aField)
{
    return aField;
}

}  // namespace vx
