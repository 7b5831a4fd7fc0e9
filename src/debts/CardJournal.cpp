#include "debts/CardJournal.h"

#include "data/Comps.h"
#include "data/GL_Dat.h"
#include "data/MyErrors.h"
#include "data/VxError.h"
#include "ledger/GlLink.h"
#include "shell/MyDlgs.h"

#include <QString>
#include <cstring>
#include <exception>

namespace vx {

void showRegistrationFailure(const EVexadorException& aFailure)
{
    if (aFailure.ErrorCode() == 1052)
        ShowInfo(aFailure.message());
    else
        ShowError(aFailure.message());
}

bool journalEntryExists(TxBtrieve* aGlth, int32_t aHeaderNo)
{
    if (!aGlth || aHeaderNo == 0)
        return false;
    gl_trans_header_record_type h{};
    TKeyBuff key{};
    std::memcpy(key, &aHeaderNo, sizeof aHeaderNo);
    int32_t ref = 0;
    aGlth->FindRecord(keys::GLTH::HeaderNo, key, ref, &h);
    return aGlth->IsamOK;
}

int askKeepingJournalLinks(QWidget* aCard)
{
    return CustomMessageDialog(QStringLiteral("Bus prarastas ryšys su operacijų registravimo žurnalu. Išsaugoti?"),
                               QStringLiteral("Patvirtinkite"), QStringLiteral("&Ne"), QStringLiteral("Grįžti"),
                               QStringLiteral("&Taip"), siQuestion, 3, aCard);
}

void deleteJournalEntries(QWidget* aMainWindow, const std::vector<int32_t>& aHeaderNos)
{
    DeleteTransactions(aMainWindow, aHeaderNos, [](int32_t aHeaderNo, const std::exception& aFailure) {
        const auto* error = dynamic_cast<const Error*>(&aFailure);
        ShowError(QStringLiteral("Nepavyko ištrinti bendrojo žurnalo įrašo Nr. %1: %2")
                      .arg(aHeaderNo)
                      .arg(error ? error->message() : QString::fromUtf8(aFailure.what())));
    });
}

}  // namespace vx
