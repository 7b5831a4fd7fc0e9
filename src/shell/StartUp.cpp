#include "shell/StartUp.h"

#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>

#include "shell/MessageHook.h"

namespace vx {

bool layOutRoot(const QString& root)
{
    QDir dir(root);
    for (const char* folder : {"SYS", "GENERAL", "ARCHIVE", "SPOOL"})
        if (!dir.mkpath(QLatin1String(folder)))
            return false;
    return true;
}

void warnWhenNoPrinter(const QStringList& printerNames)
{
    if (!printerNames.isEmpty())
        return;
    const QString text = QStringLiteral("DĖMESIO: neinstaliuotas nei vienas printeris!");
    const QString caption = QGuiApplication::applicationDisplayName();
    if (answerMessageBox({caption, text, QStringLiteral("info"), {mrOk}}))
        return;
    auto* box = new QMessageBox(QMessageBox::NoIcon, caption, text + QStringLiteral("  "), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

}  // namespace vx
