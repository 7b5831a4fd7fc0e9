#pragma once
// The system's exception base (vx::Error, declared below the data layer in
// platform/error/Error.h) and the kind of a programming error. Throw the derived kinds,
// never vx::Error directly.
#include "platform/error/Error.h"

namespace vx {

// A programming error (a broken precondition), raised with the system's assertion text.
class AssertionFailure : public Error {
public:
    using Error::Error;
};

}  // namespace vx
