#include "shell/Lookup.h"

#include "data/Vexa_Dsc.h"
#include "data/lBtrErr.h"
#include "shell/DialogTransaction.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"

#include <QByteArray>
#include <cstring>
#include <optional>

namespace {

constexpr int kLinkCodeCoNo = 29;      // the caller whose link also carries a code
constexpr int kLinkCodeOffset = 249;   // where that code sits in the record

// A link item of a file's field description: byte offset and length (at most 4 bytes).
struct LinkItem {
    int offset;
    int length;
};

LinkItem linkItem(const TVexaBtrieve& file, int item)
{
    const data_descr_type* d = file.DDDPtr.get();
    if (!d || item < 1 || item > data_items_max)
        throw vx::AssertionFailure(QStringLiteral("LOOKUP.SaveLink -> item %1").arg(item));
    const data_item_type& it = d->Items[item - 1];
    if (it.Pos < 1 || it.Len < 1 || it.Len > 4 || it.Pos - 1 + it.Len > file.RecSize())
        throw vx::AssertionFailure(QStringLiteral("LOOKUP.SaveLink -> item %1").arg(item));
    return {it.Pos - 1, it.Len};
}

bool linkDiffers(const uint8_t* record, const LinkItem& item, int32_t value)
{
    return std::memcmp(record + item.offset, &value, item.length) != 0;  // little-endian records
}

void putLink(uint8_t* record, const LinkItem& item, int32_t value)
{
    std::memcpy(record + item.offset, &value, item.length);
}

// The key that holds a link uniquely, or none for a file without one.
std::optional<TKeyNumber> uniqueLinkKey(db_type db)
{
    switch (db) {
    case dbMPTH: return keys::MPTH::TransNo;
    case dbINVC: return keys::INVC::TransNo;
    case dbFAHD: return keys::FAHD::TransNo;
    default: return std::nullopt;
    }
}

}  // namespace

// The number is held by another record: that record loses its link, the current one is
// positioned and filled again for the next try. False when there is none to take it from.
bool TLookupForm::takeOverLink(int ThNo, int32_t TransNo, int CoNo)
{
    auto& file = dynamic_cast<TVexaBtrieve&>(*ldBtr);
    const std::optional<TKeyNumber> key = uniqueLinkKey(file.ldDb);
    if (!key)
        return false;
    const LinkItem item = linkItem(file, ThNo);
    auto* record = static_cast<uint8_t*>(file.Data());
    const QByteArray current(reinterpret_cast<const char*>(record), file.RecSize());
    std::memset(tmpKey, 0, sizeof tmpKey);
    std::memcpy(tmpKey, &TransNo, sizeof TransNo);
    int32_t other = 0;
    file.FindRecord(*key, tmpKey, other, record);
    if (!file.IsamOK) {
        std::memcpy(record, current.constData(), current.size());
        return false;
    }
    putLink(record, item, 0);
    if (CoNo == kLinkCodeCoNo)
        std::memset(record + kLinkCodeOffset, 0, int(code_type::Size));
    file.UpdateRecord();
    file.GetDirect(ldDataRef);
    std::memcpy(record, current.constData(), current.size());
    return true;
}

void TLookupForm::SaveLink(int ThNo, int32_t TransNo, int DhNo, int32_t DcHdRecNo, int CoNo, const code_type& Code,
                           int MkNo, int32_t Mark)
{
    auto* file = dynamic_cast<TVexaBtrieve*>(ldBtr);
    if (!file || !file->Data() || ldDataRef == 0)
        throw vx::AssertionFailure(QStringLiteral("LOOKUP.SaveLink -> Data=NIL"));
    auto* record = static_cast<uint8_t*>(file->Data());
    const bool withCode = CoNo == kLinkCodeCoNo && kLinkCodeOffset + int(code_type::Size) <= file->RecSize();
    auto differs = [&](const uint8_t* r) {
        return (ThNo != 0 && linkDiffers(r, linkItem(*file, ThNo), TransNo)) ||
               (DhNo != 0 && linkDiffers(r, linkItem(*file, DhNo), DcHdRecNo)) ||
               (MkNo != 0 && linkDiffers(r, linkItem(*file, MkNo), Mark)) ||
               (withCode && std::memcmp(r + kLinkCodeOffset, Code.Chars, int(code_type::Size)) != 0);
    };
    auto apply = [&](uint8_t* r) {
        if (ThNo != 0)
            putLink(r, linkItem(*file, ThNo), TransNo);
        if (DhNo != 0)
            putLink(r, linkItem(*file, DhNo), DcHdRecNo);
        if (MkNo != 0)
            putLink(r, linkItem(*file, MkNo), Mark);
        if (withCode)
            std::memcpy(r + kLinkCodeOffset, Code.Chars, int(code_type::Size));
    };
    if (!differs(record))
        return;
    CheckLicence(pwEDIT);
    vx::DialogTransaction::RequireFree(*this);
    const QByteArray kept(reinterpret_cast<const char*>(record), file->RecSize());
    auto putBack = [&] { std::memcpy(record, kept.constData(), kept.size()); };
    const bool joined = vx::JoinedSave::Running(*this);
    // Every question is asked with the transaction ended: a taken link is taken over in a
    // transaction of its own once the user agreed.
    for (bool takeOver = false;;) {
        try {
            vx::DialogTransaction tx(*this);
            bool deleted = false;
            bool modified = false;
            CheckModified(deleted, modified);
            if (deleted) {
                tx.Abort();
                putBack();
                // Inside another form's save the message waits for the guest's own flow after it.
                if (joined)
                    vx::JoinedSave::Defer();
                else
                    ShowError(QStringLiteral("Šį dokumentą jau ištrynė kitas vartotojas, todėl ryšys neišsaugotas."));
                return;
            }
            // The link goes onto the record as it is stored, so that no other change is overwritten.
            file->GetDirect(ldDataRef);
            apply(record);
            // None to take from: the holder let it go meanwhile, or the duplicate is not a link's.
            const bool tookOver = takeOver && takeOverLink(ThNo, TransNo, CoNo);
            try {
                file->UpdateRecord();
                tx.Commit();
                return;
            } catch (const EBtrieveException& e) {
                if (e.ErrorCode() != vxbtr::kDuplicateKey)
                    throw;
            }
            tx.Abort();
            putBack();
            if (takeOver && !tookOver)
                return;
        } catch (...) {
            putBack();
            throw;
        }
        // Inside another form's save the question is asked by the guest's own flow after it.
        if (joined) {
            vx::JoinedSave::Defer();
            return;
        }
        if (ConfirmYesNo(QStringLiteral("Ankstesnis ryšys bus ištrintas. Ar jūs įsitikinęs")) != vx::mrYes)
            return;
        takeOver = true;
    }
}
