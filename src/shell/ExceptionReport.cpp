#include "shell/ExceptionReport.h"

#include "data/VxError.h"
#include "shell/MyDlgs.h"

void ShowException(const std::exception& failure)
{
    if (const auto* own = dynamic_cast<const vx::Error*>(&failure))
        ShowError(own->message());
    else
        ShowError(QString::fromLocal8Bit(failure.what()));
}

void ShowUnknownException() { ShowError(QStringLiteral("Nežinoma klaida.")); }
