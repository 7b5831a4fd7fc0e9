/*
 * Picks both the words and the box for a failure by its dynamic type: an EVexadorNotice is shown
 * as information, everything else as an error. The wording goes through ReportedText, which also
 * writes the log entry for a store failure.
 */
#include "shell/ExceptionReport.h"

#include "data/FaultLog.h"
#include "data/MyErrors.h"
#include "data/VxError.h"
#include "data/lBtrErr.h"
#include "shell/MyDlgs.h"

QString ReportedText(const std::exception& failure)
{
    // The user reads what happened and what to do; the store's own words go to the log.
    if (const auto* store = dynamic_cast<const EBtrieveException*>(&failure))
        vx::logFault(store->technical());
    if (const auto* own = dynamic_cast<const vx::Error*>(&failure))
        return own->message();
    return QString::fromLocal8Bit(failure.what());
}

void ShowException(const std::exception& failure)
{
    const QString text = ReportedText(failure);
    if (dynamic_cast<const EVexadorNotice*>(&failure))
        ShowInfo(text);
    else
        ShowError(text);
}

namespace {
const QString kUnknownFailure = QStringLiteral("Nežinoma klaida.");
}

QString ReportedText(const std::exception_ptr& failure)
{
    try {
        // Only a rethrow reveals the held exception's type; the pointer must not be null.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return ReportedText(e);
    } catch (...) {
        return kUnknownFailure;
    }
}

void ShowUnknownException() { ShowError(kUnknownFailure); }
