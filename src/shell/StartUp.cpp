#include "shell/StartUp.h"
#include "platform/files/OwnerOnly.h"

#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>

#include <QThread>
#include <QWidget>
#include <exception>

#include <QFile>
#include <cstring>
#include <memory>

#include "data/CompanyOpening.h"
#include "data/FolderAccess.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/VxError.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Opf_Dat.h"
#include "data/Vexa_DB.h"
#include "data/lBtrieve.h"
#include "shell/ActionTable.h"
#include "shell/DialogRegistry.h"
#include "shell/ExceptionReport.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/RestoreOffer.h"
#include "shell/main.h"

#include <QAction>
#include <QDialog>
#include <QPointer>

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

bool layOutRoot(const QString& root, QString* aFault)
{
    QDir dir(root);
    for (const char* folder : {"SYS", "GENERAL", "ARCHIVE", "SPOOL"})
        if (QString fault = makeFoldersFault(dir.filePath(QLatin1String(folder))); !fault.isEmpty()) {
            if (aFault)
                *aFault = fault;
            return false;
        }
    return true;
}

void warnWhenNoPrinter(const QStringList& printerNames, QWidget* aOwner)
{
    if (!printerNames.isEmpty())
        return;
    const QString text = QStringLiteral("DĖMESIO: neinstaliuotas nei vienas printeris!");
    const QString caption = QGuiApplication::applicationDisplayName();
    if (answerMessageBox({caption, text, QStringLiteral("info"), {mrOk}}))
        return;
    // Owned by the main window: it goes with it, and never keeps the program running alone.
    // The start goes on without waiting for it, but it stays in front of every window the
    // start opens until it is read: a window opened after it no longer hides it.
    auto* box = new QMessageBox(QMessageBox::NoIcon, caption, text + QStringLiteral("  "), QMessageBox::Ok, aOwner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setProperty(kNoticeProperty, true);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    box->raise();
    box->activateWindow();
}

}  // namespace vx

TBtrieve* DescriptionFile = nullptr;

namespace vx {

namespace {
QByteArray descriptionFileName() { return QFile::encodeName(SysFolder + QStringLiteral("vexaSCR.db")); }
}  // namespace

bool descriptionFormatSupported(int32_t aFileVersion) { return ((aFileVersion >> 4) & 0x0F) > 4; }

void openDescriptionFile()
{
    auto file = std::make_unique<TBtrieve>();
    TVersionDescriptor version{};
    file->GetClientVersion(version);  // loads and connects the record manager
    file->SetName(descriptionFileName());
    file->Open();
    delete DescriptionFile;
    DescriptionFile = file.release();
}

// The system reads no records of it: the file marks an installation and carries the
// format version. Records: a 16-byte item name (the key) and 64 bytes of description.
void createDescriptionFile()
{
    constexpr uint16_t kRecordLength = 80;
    QByteArray spec(32, '\0');
    auto put16 = [&spec](int at, uint16_t v) { std::memcpy(spec.data() + at, &v, 2); };
    put16(0, kRecordLength);
    put16(2, 1024);  // page size
    put16(4, 1);     // one key
    TKeyDescription key{};
    key.KeyPosition = 1;
    key.KeyLength = 16;
    key.KeyNumber = 1;
    std::memcpy(spec.data() + 16, &key, sizeof key);
    TBtrieve file;
    file.SetName(descriptionFileName());
    file.CreateTable(spec.constData(), static_cast<uint32_t>(spec.size()));
}

bool descriptionFileUsable(QWidget& aMainWindow)
{
    QString failure = StartUpError;
    if (failure.isEmpty() && (!DescriptionFile || !descriptionFormatSupported(DescriptionFile->FileVersion())))
        failure = QStringLiteral("Nerasta Windows duomenų versija.");
    if (failure.isEmpty())
        return true;
    // The caption names the program, as every other start failure leaves it; the box tells.
    aMainWindow.setWindowTitle(QGuiApplication::applicationDisplayName());
    ShowInfo(failure);
    return false;
}

void closeDescriptionFile()
{
    delete DescriptionFile;
    DescriptionFile = nullptr;
}

}  // namespace vx

namespace vx {

bool chooseDefaultCompany()
{
    open_file_record_type company{};
    try {
        TVexaBtrieve opf(dbOPF);
        opf.Open();
        TKeyBuff key{};
        key[0] = 'T';
        int32_t position = 0;
        opf.FindRecord(keys::OPF::Default, key, position, &company);
        if (!opf.IsamOK) {
            TKeyBuff first{};
            opf.ldPosition = ldpNONE;
            opf.xNextRecord(keys::OPF::Default, first, position, &company);
            if (!opf.IsamOK)
                company = open_file_record_type{};
        }
        opf.Close();
    } catch (const Error& e) {
        // A damaged register is told once, with what to do; the start goes on without a
        // company, and the register's window, which could not read it either, stays shut.
        ShowInfo(DamagedRegisterNotice(e.message()));
        CurrentCompanyCode = code_type{};
        CompanyFolder.clear();
        return false;
    }
    CurrentCompanyCode = company.Name;
    CompanyFolder = Kbl2String(company.Path.raw());
    return true;
}

QString DamagedRegisterNotice(const QString& aFailure)
{
    return QStringLiteral("Nepavyko perskaityti įmonių sąrašo. ") + aFailure +
           QStringLiteral(" Kol sąrašas neatkurtas, įmonės atidaryti negalima: uždarykite programą.");
}

}  // namespace vx

namespace vx {

namespace {

QString companyCaption()
{
    const QString name = Kbl2String(countedTextAt(CompanyInfo, gnrl::CompanyNameAt, gnrl::CompanyNameMax));
    return name.isEmpty() ? QGuiApplication::applicationDisplayName() : name;
}
}  // namespace

void installSettingsHooks(TMainForm& aMainForm)
{
    QPointer<TMainForm> window(&aMainForm);
    GnrlLoadHooks hooks;
    // Called by every load that opened a company: the ribbon offers the company's work again.
    hooks.SetMainCaption = [window](const QString& aCaption) {
        if (window) {
            window->SetCaption(aCaption);
            window->UpdateActions();
        }
    };
    hooks.EnableAction = [window](const QString& aAction, bool aEnabled) {
        const TActionEntry* entry = FindMainAction(aAction);
        QAction* action = window ? window->action(aAction) : nullptr;
        if (entry && action)
            action->setEnabled(aEnabled && RegisteredDialog(entry->opens));
    };
    // The loader resets the password states itself; the shell keeps no copy of them.
    setGnrlLoadHooks(std::move(hooks));
    TLookupListView::setLatestDocumentSetting(
        [] { return byteAt(DefaultInvoice, gnrl::LatestDocumentFirstAt) == 'T'; });
}

namespace {
bool startUpRestoreChosen = false;  // the refusal's restore was taken: the restore window, not the register
}  // namespace

bool loadCompanySettings()
{
    StartUpError.clear();
    startUpRestoreChosen = false;
    // An empty register names no folder: nothing is opened (or made) anywhere, and the
    // register lets the user make the first company.
    if (CompanyFolder.isEmpty())
        return false;
    bool offered = false;  // the failure told with the restore's question
    try {
        vx::companyOpening(CompanyFolder);
        LoadGnrlSettings();
        const QString readOnly = readOnlyFolderNotice(CompanyFolder);
        if (!readOnly.isEmpty())
            ShowInfo(readOnly);
        return true;
    } catch (const Error& e) {
        StartUpError = e.message();
        offered = restoreMends(e);
        startUpRestoreChosen = offered && restoreChosen(StartUpError);
    } catch (const std::exception& e) {
        StartUpError = QString::fromLocal8Bit(e.what());
    }
    // The caption keeps naming the program or the company: the box tells the failure.
    if (!offered)
        ShowInfo(StartUpError);
    return false;
}

void showCompanyRegister(TMainForm& aMainForm)
{
    const TActionEntry* entry = FindMainAction(QStringLiteral("OpenFile"));
    const TDialogRegistration* registration = entry ? RegisteredDialog(entry->opens) : nullptr;
    if (!registration)
        return;
    QWidget* created = nullptr;
    try {
        created = registration->create(&aMainForm, *entry);
    } catch (const std::exception& failure) {
        ShowException(failure);
        return;
    }
    auto* dialog = qobject_cast<QDialog*>(created);
    if (!dialog) {
        delete created;
        return;
    }
    dialog->setProperty("vxDialogClass", entry->opens);
    aMainForm.tmpForm = dialog;
    lendNoticesTo(&aMainForm, dialog);
    dialog->raise();
    dialog->activateWindow();
    QPointer<QDialog> guard(dialog);
    dialog->exec();
    delete guard.data();  // freed when it closes (exec may have done it already)
}

bool runStartUp(TMainForm& aMainForm, bool aFreshInstallation)
{
    runStartUpThread(aMainForm, [aFreshInstallation] {
        if (aFreshInstallation)
            createDescriptionFile();
        openDescriptionFile();
    });
    if (!descriptionFileUsable(aMainForm))
        return false;
    const bool registerReadable = chooseDefaultCompany();
    installSettingsHooks(aMainForm);
    if (!loadCompanySettings()) {
        aMainForm.UpdateActions();  // no company: only what works without one
        if (!(startUpRestoreChosen && aMainForm.OpenCompanyRestore()) && registerReadable)
            showCompanyRegister(aMainForm);
    }
    aMainForm.SetCaption(companyCaption());
    aMainForm.raise();
    aMainForm.activateWindow();
    aMainForm.update();
    return true;
}

}  // namespace vx
