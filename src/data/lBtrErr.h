#pragma once
// EBtrieveException: a non-zero record-manager status (vxbtr::Status) with its text, number and the file
// it concerns. The message is fixed at construction: status text, " (#status) -> ",
// the whole path in quotes, a full stop. Raised by the file wrappers only.
#include "data/VxError.h"
#include "platform/btrieve/btrieve.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class EBtrieveException : public vx::Error {
public:
    // aFileName: the file's path in the stored 8-bit code page.
    EBtrieveException(const QByteArray& aFileName, int32_t aErrorCode);

    int32_t ErrorCode() const { return FErrorCode; }

private:
    int32_t FErrorCode;
};

namespace vx {
// The status text that opens the message; table texts carry a trailing blank, the
// special texts do not, a status in no table gives an empty text.
QString btrieveStatusText(int32_t status);
}  // namespace vx
