#pragma once
// The restore offered where a company's opening is refused for what an archive mends (its books
// damaged past opening, or gone): the refusal asks whether to restore the company from its
// archives, and "Taip" leaves the company chosen, not open, for the restore window
// (TMainForm::OpenCompanyRestore), the one window of a company's that works without it open.
// UI thread only.
#include <QString>

#include <exception>

namespace vx {

// Whether aFailure, an opening's, is one that the company's archive mends.
bool restoreMends(const std::exception& aFailure);
// Asks, after the refusal aRefusal, whether to restore the company from its archives.
bool restoreChosen(const QString& aRefusal);

}  // namespace vx
