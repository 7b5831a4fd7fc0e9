#pragma once
// A field of a packed record as a value of its own. GoogleTest's checks and the standard
// containers take their arguments by reference, and a reference must not bind to a field
// that the packed layout leaves misaligned: pass the field through this copy instead.
namespace vxtest {

template <typename T>
constexpr T fieldCopy(T aField)
{
    return aField;
}

}  // namespace vxtest
