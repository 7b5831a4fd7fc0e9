#pragma once
// Named readers of the loaded settings records, so that a rule read from a settings byte is
// written once. UI thread only (the loaded settings globals).
#include "data/GnrlLayout.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

struct product_header_record_type;

namespace vx {

// The code field at aAt of a settings record, trimmed; empty when unset.
QString settingCode(const QByteArray& aRecord, int aAt);
// Whether the byte at aAt holds aLetter; false outside the record.
bool settingIs(const QByteArray& aRecord, int aAt, char aLetter);

// "DEFAULT INVOICE" byte 182 'T': reserved units count against the units on hand.
bool reservationsReduceStock();
// A card's units on hand, less the reserved ones when reservations reduce the stock.
int64_t unitsAvailable(const product_header_record_type& aCard);

// "Komplektacijos" 'T': cards may be kits.
bool kitsEnabled();
// "DEFAULT INVOICE" byte 195 'T': cards carry the Viada partner's codes.
bool viadaCodesUsed();
// "DEFAULT PURCHASE" byte 94 'T': cards carry packaging weights.
bool packagingWeights();
// "DEFAULT PRODUCT": a card's write-off method may be changed.
bool methodChangeAllowed();

// "DEFAULT CR MODE": 0 one card, 1 a card per document kind, 2 mixed.
uint8_t drCrMode();
// A name of "DEFAULT MANAGER" (ManagerAt, ChiefAccountantAt, ManagerCashierAt, InvoiceIssuerAt),
// of the loaded settings or of a record in hand; empty while the slot still holds its built-in
// role text ("Direktorius"): a role with no name prints no name.
QString managerName(int aAt);
QString managerName(const QByteArray& aRecord, int aAt);

// The five social-insurance groups of "DEFAULT WAGES2" as the loaded settings hold them, upper
// case; an empty one names no group.
std::array<QByteArray, 5> loadedSocialGroups();

// Where the company settings form keeps a setting: "Paruošimas -> Įmonės nuostatos ->
// Pradiniai duomenys -> <page> -> <caption>".
QString companySettingPath(const QString& aPage, const QString& aCaption);
// Adds aWhat to a proposal's list of missing settings unless it is named there already.
void noteMissing(QStringList& aMissing, const QString& aWhat);
// aCode as it is; an empty one adds the path of the setting it came from to aMissing (once),
// so that a proposal can say which setting would have named the account.
QString notedSetting(const QString& aCode, const QString& aPage, const QString& aCaption, QStringList& aMissing);

}  // namespace vx
