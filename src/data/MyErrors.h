#pragma once
// EVexadorException: the system's numbered error. The code picks a Lithuanian text from
// a fixed table, and up to three text values and one number fill its placeholders. The
// message is built once, in the constructor, and never fails: an unknown code gets a
// generic text, code 0 an empty one. Raised by every area for a broken rule.
#include "data/VxError.h"

#include <cstdint>

class EVexadorException : public vx::Error {
public:
    explicit EVexadorException(int32_t aErrorCode, const QString& aS1 = {}, const QString& aS2 = {},
                               const QString& aS3 = {}, int32_t aNo = 0);

    int32_t ErrorCode() const noexcept { return fErrorCode; }

private:
    int32_t fErrorCode;
};

// A numbered message that ends what was started without anything being wrong: a window
// opened on an empty file has nothing to work on. Shown as information, not as an error.
class EVexadorNotice : public EVexadorException {
public:
    using EVexadorException::EVexadorException;
};

namespace vx {

// The message EVexadorException carries for these arguments.
QString numberedErrorMessage(int32_t aErrorCode, const QString& aS1, const QString& aS2, const QString& aS3,
                             int32_t aNo);

}  // namespace vx
