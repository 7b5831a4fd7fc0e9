#include "shell/StartUp.h"

#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>

#include <QThread>
#include <QWidget>
#include <exception>

#include "data/VxError.h"
#include "shell/MessageHook.h"

QString StartUpError;

namespace vx {

void runStartUpThread(QWidget& aWindow, const std::function<void()>& aOpen)
{
    StartUpError.clear();
    QString failure;  // written by the worker, read only after it finished
    std::unique_ptr<QThread> worker(QThread::create([&aOpen, &failure] {
        try {
            aOpen();
        } catch (const vx::Error& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            failure = QStringLiteral("Nežinoma klaida.");
        }
    }));
    worker->start();
    constexpr int kCaptionStepMs = 250;
    while (!worker->wait(QDeadlineTimer(kCaptionStepMs))) {
        QCoreApplication::processEvents();
        aWindow.setWindowTitle(aWindow.windowTitle() + QLatin1Char('.'));
    }
    StartUpError = failure;
}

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
