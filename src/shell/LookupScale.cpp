#include "shell/LookupScale.h"

#include "data/Data_Utl.h"
#include "data/TxBtrieve.h"

#include <algorithm>
#include <random>

namespace {

// 64 records put a share within about 6 % of the truth: a scroll bar's thumb, not a count.
constexpr size_t kSample = 64;
// Positions of deleted records are gaps; past this many tries the sample is what it is.
constexpr int kProbes = 4 * static_cast<int>(kSample);

bool before(const TLookupScale::Entry& a, const QByteArray& sort, int32_t position)
{
    return a.sort < sort || (a.sort == sort && a.position < position);
}

}  // namespace

void TLookupScale::build(TxBtrieve& file, TKeyNumber keyNo)
{
    sample_.clear();
    built_ = true;
    if (!file.StepLastRecord())
        return;
    const int32_t last = file.Position();
    if (last <= 0)
        return;
    const db_type db = file.ldDb;
    const int keyLength = KeyLength(db, keyNo);
    // Seeded by the file's last position: the same file gives the same thumb.
    std::minstd_rand random(static_cast<uint32_t>(last));
    for (int probe = 0; probe < kProbes && sample_.size() < kSample; ++probe) {
        const int32_t at = 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(last));
        int32_t ref = at;
        TKeyBuff key{};
        file.SearchRecord(keyNo, key, ref, file.Data());
        if (!file.IsamOK || ref != at)
            continue;  // no record there: the search fell back to a key
        Entry entry;
        Record2Key(db, file.Data(), keyNo, key);
        entry.key = QByteArray(reinterpret_cast<const char*>(key), keyLength);
        Key2SortString(db, keyNo, key, entry.sort);
        entry.position = at;
        sample_.push_back(std::move(entry));
    }
    std::sort(sample_.begin(), sample_.end(),
              [](const Entry& a, const Entry& b) { return before(a, b.sort, b.position); });
}

double TLookupScale::shareBefore(TxBtrieve& file, TKeyNumber keyNo, int32_t position) const
{
    if (sample_.empty())
        return 0;
    TKeyBuff key{};
    Record2Key(file.ldDb, file.Data(), keyNo, key);
    QByteArray sort;
    Key2SortString(file.ldDb, keyNo, key, sort);
    const auto it = std::lower_bound(sample_.begin(), sample_.end(), sort, [position](const Entry& e, const QByteArray& s) {
        return before(e, s, position);
    });
    return static_cast<double>(it - sample_.begin()) / static_cast<double>(sample_.size());
}

const TLookupScale::Entry* TLookupScale::at(double share) const
{
    if (sample_.empty())
        return nullptr;
    // The inverse of shareBefore: entry i lies at the share i / size.
    const double clamped = std::clamp(share, 0.0, 1.0);
    const auto i = static_cast<size_t>(clamped * static_cast<double>(sample_.size()));
    return &sample_[std::min(i, sample_.size() - 1)];
}
