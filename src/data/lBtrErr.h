#pragma once
// EBtrieveException: a non-zero record-manager status (vxbtr::Status) and the file it concerns.
// The message, fixed at construction, says in the user's words what happened to which real
// file or folder (the folder's store file, not the table) and what to do; the technical text
// (status text, " (#status) -> ", the table's whole path in quotes, a full stop) is for the
// fault log, written when the failure is shown. Raised by the file wrappers only.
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
    const QString& technical() const { return FTechnical; }

private:
    int32_t FErrorCode;
    QString FTechnical;
};

namespace vx {
// The status text that opens the message; table texts carry a trailing blank, the
// special texts do not, a status in no table gives an empty text.
QString btrieveStatusText(int32_t status);
}  // namespace vx
