#pragma once
// The installation's settings of the debt-reporting service: its base URL, a QSettings
// value without a built-in default, and the company's access key, kept only in the
// desktop's secret store (QtKeychain), never in a settings file. Tests put a store of
// their own behind the same interface. UI thread only.
#include <QString>
#include <QUrl>
#include <memory>

namespace vx {

// The settings key of the base URL (per-user store, falling back to the system-wide one).
inline const QString kDebtServiceUrlSetting = QStringLiteral("eBuhalteris/Adresas");

// The base URL from the settings; raises EDebtServiceError when none is set, or when it is
// not https (plain http is let through for a loopback address only).
QUrl debtServiceUrl();

// Where the access key is kept.
class DebtServiceKeyStore {
public:
    virtual ~DebtServiceKeyStore() = default;
    // The stored key, empty when none is stored; EDebtServiceError when the store fails.
    virtual QString read() = 0;
    virtual void write(const QString& aKey) = 0;
};

// The store in use: the desktop's secret store unless one was put in its place.
DebtServiceKeyStore& debtServiceKeys();
// Puts aStore in place (nullptr: the desktop's again) and returns the one it replaces.
std::unique_ptr<DebtServiceKeyStore> replaceDebtServiceKeys(std::unique_ptr<DebtServiceKeyStore> aStore);

// Whether a typed key has the form of an access key: 50 letters and digits.
bool isDebtServiceKey(const QString& aKey);

}  // namespace vx
