#pragma once
// How the audit file's ledger sections read the journal: transaction headers along a key
// from a first value while a condition holds, and a transaction's lines in their order, each
// record handed over as a copy, so that the caller may read other files meanwhile (never the
// headers' own). Nothing is kept: a year of lines costs no memory. UI thread only.
#include "data/GL_Dat.h"
#include "data/Money.h"
#include "data/Vexa_Dat.h"

#include <QString>
#include <functional>
#include <string>

namespace vx::saft {

class SaftRun;

// The headers from the key image of aFrom on key aKey, while aWhile holds.
void WalkSaftHeaders(SaftRun& aRun, TKeyNumber aKey, const gl_trans_header_record_type& aFrom,
                     const std::function<bool(const gl_trans_header_record_type&)>& aWhile,
                     const std::function<void(const gl_trans_header_record_type&)>& aEach);

// The lines of transaction aHeaderNo in key order.
void WalkSaftLines(SaftRun& aRun, std::int32_t aHeaderNo,
                   const std::function<void(const trans_detail_record_type&)>& aEach);

// A code from its 10 stored bytes, as the run's maps keep codes.
code_type StoredSaftCode(const std::string& aBytes);

// Shows aDate as the run's status, formatted only when it differs from the date shown last:
// a walk meets each date many times.
void ShowSaftDate(SaftRun& aRun, std::int32_t aDate);
// Shows any other text (empty to clear the status).
void ShowSaftText(SaftRun& aRun, const QString& aText);

// A line's sides as the file writes them: a negative side is the other side's amount.
DrCr SaftLineSides(const DrCr& aBal);

// The estimated number of headers from aFrom to aTo on key aKey, for a progress bar.
int SaftHeadersBetween(SaftRun& aRun, TKeyNumber aKey, const gl_trans_header_record_type& aFrom,
                       const gl_trans_header_record_type& aTo);

}  // namespace vx::saft
