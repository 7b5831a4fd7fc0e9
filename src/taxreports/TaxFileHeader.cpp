/*
 * Produces the values that the tax file headers carry: a local timestamp, a shortened version text
 * and a registration number read from the own company's card.
 */
#include "taxreports/TaxFileHeader.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/SystemClock.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "shell/About.h"
#include "taxreports/iSafValues.h"

#include <QDateTime>
#include <cstring>

QString TaxFileDateCreated()
{
    // The pattern writes no zone offset, so the time must be made local first.
    return vx::currentDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString TaxFileSoftwareVersion()
{
    QString version = ProgramVersionText();
    // The caption with its final space is 18 characters long.
    if (version.startsWith(QLatin1String("Programos versija ")))
        version.remove(0, 18);
    return version.left(24);
}

QString OwnTaxRegistrationNumber(TVexaBtrieve& aCustomers)
{
    const QString own = vx::ownCompanyCode();
    customer_record_type card{};
    if (!vx::findByCode(aCustomers, keys::CUST::Code, String2Code(own).raw()))
        throw EVexadorException(1052, QStringLiteral("Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys"), own);
    std::memcpy(&card, aCustomers.Data(), sizeof card);
    QByteArray vat = card.newVATRegisterCode.raw();
    // Puts LT over the first two characters, whatever country they named; card is a copy, so the
    // stored record keeps its own.
    vat.replace(0, 2, "LT");
    card.newVATRegisterCode.setRaw(vat);
    const QString number = PartnerRegistrationNumber(card, true);
    if (number.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Kliento ") + own + QStringLiteral(" įmonės kodas"));
    return number;
}
