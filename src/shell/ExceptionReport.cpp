#include "shell/ExceptionReport.h"

#include "data/FaultLog.h"
#include "data/MyErrors.h"
#include "data/VxError.h"
#include "data/lBtrErr.h"
#include "shell/MyDlgs.h"

void ShowException(const std::exception& failure)
{
    // The user reads what happened and what to do; the store's own words go to the log.
    if (const auto* store = dynamic_cast<const EBtrieveException*>(&failure))
        vx::logFault(store->technical());
    if (const auto* notice = dynamic_cast<const EVexadorNotice*>(&failure))
        ShowInfo(notice->message());
    else if (const auto* own = dynamic_cast<const vx::Error*>(&failure))
        ShowError(own->message());
    else
        ShowError(QString::fromLocal8Bit(failure.what()));
}

void ShowUnknownException() { ShowError(QStringLiteral("Nežinoma klaida.")); }
