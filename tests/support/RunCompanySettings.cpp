// RunCompany's settings records: each goes through PutGnrl and is loaded back with the rest.
#include "support/RunCompany.h"

#include "data/Gnrl_Dat.h"
#include "data/KBL.h"

#include <stdexcept>

namespace vxtest {

namespace {

// Overwrites exactly ten bytes, so the offsets behind them hold: "BENDR" is filled up with five
// zero bytes and a longer code is cut to ten.
void putCode(QByteArray& aRecord, int aAt, const char* aCode)
{
    const QByteArray code(aCode);
    aRecord.replace(aAt, 10, code.leftJustified(10, '\0', true));
}

}  // namespace

// Reads the record, lets aChange edit the bytes in place and stores it again, so bytes the change
// leaves alone keep their values. The settings are then loaded again, unless holdReload_ puts that
// off to the caller.
void RunCompany::changeSettings(const char* aKeyWord, const std::function<void(QByteArray&)>& aChange)
{
    if (!settingsLoaded_)
        throw std::logic_error("settings records need a company whose settings are loaded");
    const uint16_t size = vx::gnrlRecordSize(aKeyWord);
    if (size == 0)
        throw std::logic_error("not a settings record the load knows");
    QByteArray record;
    GetGnrl(aKeyWord, size, record);
    aChange(record);
    // PutGnrl() is given no keyword, just the record, so a change must leave the record's own
    // identification intact.
    PutGnrl(record);
    if (!holdReload_)
        LoadGnrlSettings();
}

void RunCompany::putCompanyName(const QString& aName)
{
    changeSettings("COMPANY", [&](QByteArray& r) {
        vx::setCountedTextAt(r, vx::gnrl::CompanyNameAt, 40, String2Kbl(aName));
    });
}

void RunCompany::putCurrencies(const QString& aHome, const QStringList& aOthers)
{
    // The home currency takes one entry itself, hence >= and not >.
    if (aOthers.size() >= vx::gnrl::CurrencyEntries)
        throw std::logic_error("more currencies than the record holds");
    changeSettings("CURRENCIES", [&](QByteArray& r) {
        const QStringList codes = QStringList{aHome} + aOthers;
        // Every entry is cleared before it is filled, so codes from an earlier, longer list do not
        // linger. The home currency is always entry 0.
        for (int i = 0; i < vx::gnrl::CurrencyEntries; ++i) {
            const int at = vx::gnrl::CurrencyEntryAt + i * vx::gnrl::CurrencyEntrySize;
            r.replace(at, vx::gnrl::CurrencyEntrySize, QByteArray(vx::gnrl::CurrencyEntrySize, '\0'));
            if (i < codes.size())
                vx::setCountedTextAt(r, at + vx::gnrl::CurrencyCodeOffset, 3, String2Kbl(codes[i]));
        }
        // The names of unit and cent go into entry 0 only; for any other home currency they stay
        // cleared.
        if (aHome == QLatin1String("EUR") || aHome == QStringLiteral("€")) {
            vx::setCountedTextAt(r, vx::gnrl::CurrencyEntryAt + vx::gnrl::CurrencyUnitOffset, 11, "euras");
            vx::setCountedTextAt(r, vx::gnrl::CurrencyEntryAt + vx::gnrl::CurrencyCentOffset, 11, "centas");
        }
    });
}

void RunCompany::putCredit(const CreditSettings& aCredit)
{
    changeSettings("DEFAULT CREDIT", [&](QByteArray& r) {
        // The two flags run opposite ways: Netted is stored as 'N' when true, Exchanged as 'T'.
        r[18] = aCredit.Netted ? 'N' : 'T';
        r[19] = aCredit.Exchanged ? 'T' : 'N';
        // Pair k starts at 20 * k, journal first and transaction ten bytes on: pair 1 at 20 and
        // 30, pair 4 at 80 and 90.
        for (int k = 1; k <= 4; ++k) {
            putCode(r, 20 * k, aCredit.Entries[std::size_t(k - 1)].Journal);
            putCode(r, 20 * k + 10, aCredit.Entries[std::size_t(k - 1)].Tran);
        }
        r[vx::gnrl::CurrencyRecurringAt] = aCredit.CurrencyMode ? 'T' : 'N';
    });
}

void RunCompany::putOwnCompany(const char* aCustomer)
{
    changeSettings("DEFAULT INVOICE", [&](QByteArray& r) { putCode(r, 18, aCustomer); });
}

void RunCompany::putAnyDate(bool aAnyDate)
{
    changeSettings("DEFAULT AUTHORIZE", [&](QByteArray& r) { r[vx::gnrl::AnyDateAt] = aAnyDate ? 'T' : 'N'; });
}

}  // namespace vxtest
