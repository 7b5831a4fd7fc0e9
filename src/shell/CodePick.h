#pragma once
// The pick list of a code field: laid over a box of the dialog like the record search, it
// lists another file of the dialog on one key from a typed start, only the records the
// caller accepts; Save ("Pasirinkti") or a double click hands the chosen record to the
// caller, Cancel ("Grįžti") hands nothing. Either way the panel and the size come back and
// the dialog's own record is left alone. UI thread only.
#include "shell/RecordSearch.h"

#include <functional>

class TxBtrieve;

namespace vx {

struct CodePickRequest {
    TxBtrieve* File = nullptr;
    TKeyNumber Key{1};
    QString Start;
    RecordSearchColumns Columns;
    std::function<bool(const void* aRecord)> Accept{};     // every record when not set
    std::function<void(const void* aRecord)> Picked{};     // the chosen record, as the file holds it
    std::function<void()> Closed{};                        // after the list went, picked or not
};

class CodePick {
public:
    // aList: the dialog's member that points at the list while it is shown (null otherwise).
    CodePick(TLookupForm& aForm, TLookupListView*& aList);
    CodePick(const CodePick&) = delete;
    CodePick& operator=(const CodePick&) = delete;

    // Nothing while a list is shown or without a file.
    void Start(QWidget* aBox, const char* aName, const CodePickRequest& aRequest);
    void DblClick();
    void End();
    bool Open() const { return list_ != nullptr; }

private:
    void close(bool aPick);

    TLookupForm& form_;
    TLookupListView*& list_;
    CodePickRequest request_;
};

}  // namespace vx
