/*
 * Guards the link between a card's lines and their journal entries while a card is edited,
 * cancelled or tidied up. A cancel asks about touched links, then hands back the entry numbers,
 * and the caller passes them to the deletion afterwards. Nothing here deletes during the cancel
 * itself.
 */
#include "debts/CardJournal.h"

#include "data/GL_Dat.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"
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
    // The key is the number's raw bytes; the record goes into a local and just the file's success
    // flag is used.
    std::memcpy(key, &aHeaderNo, sizeof aHeaderNo);
    int32_t ref = 0;
    aGlth->FindRecord(keys::GLTH::HeaderNo, key, ref, &h);
    return aGlth->IsamOK;
}

LinkLossAnswer askKeepingJournalLinks(QWidget* aCard)
{
    // The dialog's answer is cast straight to the enum, so the button order and the enum's values
    // 1, 2, 3 must change together.
    return LinkLossAnswer(CustomMessageDialog(
        QStringLiteral("Bus prarastas ryšys su operacijų registravimo žurnalu. Išsaugoti?"), QStringLiteral("Patvirtinkite"),
        QStringLiteral("&Ne"), QStringLiteral("Grįžti"), QStringLiteral("&Taip"), siQuestion, 3, aCard));
}

std::optional<std::vector<int32_t>> cancelLinkedCardEdit(QWidget* aCard, const LinkedCardCancel& aSteps)
{
    if (aSteps.LinksTouched) {
        switch (askKeepingJournalLinks(aCard)) {
        case LinkLossAnswer::Save:
            aSteps.Save();
            return std::nullopt;
        case LinkLossAnswer::Cancel:
            break;
        case LinkLossAnswer::KeepEditing:
        default:
            return std::nullopt;
        }
    }
    // Collected before the cancel, which may drop the edit's lines; a refused cancel discards the
    // list, so no entry is deleted.
    std::vector<int32_t> entries = aSteps.EntriesOfEdit();
    if (!aSteps.CancelEdit())
        return std::nullopt;
    return entries;
}

void deleteJournalEntries(QWidget* aMainWindow, const std::vector<int32_t>& aHeaderNos)
{
    DeleteTransactions(aMainWindow, aHeaderNos, [](int32_t aHeaderNo, const std::exception& aFailure) {
        // Error carries its text as a QString; other exceptions give what(), read as UTF-8.
        const auto* error = dynamic_cast<const Error*>(&aFailure);
        ShowError(QStringLiteral("Nepavyko ištrinti bendrojo žurnalo įrašo Nr. %1: %2")
                      .arg(aHeaderNo)
                      .arg(error ? error->message() : QString::fromUtf8(aFailure.what())));
    });
}

}  // namespace vx
