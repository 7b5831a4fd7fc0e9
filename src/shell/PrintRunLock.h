#pragma once
// A template print's hold on its dialog: the print commands and the navigation panel are
// disabled and a busy cursor shown while it runs, and each command gets its own state
// back on every way out, a failure included. UI thread only.
#include "shell/Lookup.h"

#include <QCursor>
#include <initializer_list>
#include <vector>

class PrintRunLock {
public:
    PrintRunLock(TLookupForm& aForm, std::initializer_list<TsbName> aButtons);
    ~PrintRunLock();
    PrintRunLock(const PrintRunLock&) = delete;
    PrintRunLock& operator=(const PrintRunLock&) = delete;

private:
    TLookupForm& form_;
    std::vector<std::pair<TsbName, bool>> buttons_;
    bool navVisible_ = true;
    bool ownCursor_ = false;
    QCursor oldCursor_;
};
