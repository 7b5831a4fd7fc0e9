/*
 * Supplies the debt-reporting dialog with the service address from the user's settings and the
 * access key from the desktop's keychain. Keychain jobs are asynchronous, so read and write run
 * them through runJob, which waits in a local event loop. The store sits behind an interface in a
 * single replaceable slot, and the desktop one is created when the slot is found empty.
 */
#include "debts/DrCreBuhKey.h"

#include "debts/DrCreBuh.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QSettings>
#include <qt6keychain/keychain.h>

namespace vx {

namespace {

const QString kKeychainService = QStringLiteral("Vexador eBuhalteris");
const QString kKeychainEntry = QStringLiteral("Raktas");

// Runs a keychain job to its end in a local loop; false with the store's reason on failure.
bool runJob(QKeychain::Job& aJob)
{
    // The jobs live on the caller's stack and are asked for their error and text after they
    // finish, so they must not delete themselves as they would by default.
    aJob.setAutoDelete(false);
    aJob.setKey(kKeychainEntry);
    bool done = false;
    QEventLoop loop;
    QObject::connect(&aJob, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    aJob.start();
    // A job may finish inside start. The quit would then come before exec and have no effect, and
    // the loop would wait for a signal already sent.
    if (!done)
        loop.exec();
    return aJob.error() == QKeychain::NoError;
}

class DesktopKeyStore : public DebtServiceKeyStore {
public:
    QString read() override
    {
        QKeychain::ReadPasswordJob job(kKeychainService);
        if (runJob(job))
            return job.textData();
        // A missing entry is no failure: the empty key tells the dialog to let the user type one.
        if (job.error() == QKeychain::EntryNotFound)
            return {};
        throw EDebtServiceError(QStringLiteral("Nepavyko perskaityti eBuhalteris rakto iš slaptažodžių saugyklos: ") +
                                job.errorString());
    }
    void write(const QString& aKey) override
    {
        QKeychain::WritePasswordJob job(kKeychainService);
        job.setTextData(aKey);
        if (!runJob(job))
            throw EDebtServiceError(QStringLiteral("Nepavyko įrašyti eBuhalteris rakto į slaptažodžių saugyklą: ") +
                                    job.errorString());
    }
};

std::unique_ptr<DebtServiceKeyStore>& currentStore()
{
    static std::unique_ptr<DebtServiceKeyStore> store;
    return store;
}

}  // namespace

QUrl debtServiceUrl()
{
    const QSettings settings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
    const QString text = settings.value(kDebtServiceUrlSetting).toString().trimmed();
    if (text.isEmpty())
        throw EDebtServiceError(QStringLiteral("Nenurodytas eBuhalteris paslaugos adresas (nustatymas „") +
                                kDebtServiceUrlSetting + QStringLiteral("“)."));
    const QUrl url(text, QUrl::StrictMode);
    const bool loopback = QHostAddress(url.host()).isLoopback();
    if (!url.isValid() || url.host().isEmpty() ||
        !(url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && loopback)))
        throw EDebtServiceError(QStringLiteral("eBuhalteris paslaugos adresas turi prasidėti „https://“: ") + text);
    return url;
}

DebtServiceKeyStore& debtServiceKeys()
{
    std::unique_ptr<DebtServiceKeyStore>& store = currentStore();
    if (!store)
        store = std::make_unique<DesktopKeyStore>();
    return *store;
}

std::unique_ptr<DebtServiceKeyStore> replaceDebtServiceKeys(std::unique_ptr<DebtServiceKeyStore> aStore)
{
    // Moving out empties the slot and hands ownership to the caller. A reference got earlier from
    // debtServiceKeys stays valid only as long as the caller keeps the returned store.
    std::unique_ptr<DebtServiceKeyStore> old = std::move(currentStore());
    currentStore() = std::move(aStore);
    return old;
}

bool isDebtServiceKey(const QString& aKey)
{
    if (aKey.size() != 50)
        return false;
    // Compares with the ASCII ranges on purpose: a letter such as ą counts as a letter in Unicode
    // but is refused here.
    for (const QChar c : aKey)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

}  // namespace vx
