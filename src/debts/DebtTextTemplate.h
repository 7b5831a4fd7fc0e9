#pragma once
// A debt print-out from a text template: the template file (lines in the legacy code page,
// "@WIDTH=" directives that set the line width and are never printed, tag names turned into
// numbers of the same width) and its filling into output rows. A field begins at its "@"
// and is 3 characters wide plus the blanks after the number; a value is cut to it. The
// first line tag on a template line makes it a block, one row per prepared line from F to
// T; tag 40 writes the ending balance in words over as many rows as it needs. Every row
// is right-trimmed. The values come from a DebtTagSource. UI thread only.
#include "data/DrCr_Dat.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class TDrCrLineCollection;

namespace vx {

struct DebtTextTemplate {
    QStringList Lines;  // tags by number
    int Width = 255;
};

// Reads and prepares aFileName. A file that cannot be opened or read raises
// EVexadorException with the system's I/O message number (2 file not found, 3 folder not
// found, 5 no access, ...) and the file's full name.
DebtTextTemplate readDebtTemplate(const QString& aFileName);
// The same from lines already read (Unicode): directives taken out, names made numbers.
DebtTextTemplate debtTemplateOf(const QStringList& aLines);

class DebtTagSource {
public:
    virtual ~DebtTagSource() = default;
    // A header tag's value for a field aWidth wide.
    virtual QString headerValue(int aTag, int aWidth) = 0;
    // A line tag's value: aRowNo counts the block's rows from 1, aRunning is the sum of the
    // rounded nets of the list's lines up to this one.
    virtual QString lineValue(int aTag, int aWidth, const drcr_line_record_type& aLine, int aRowNo,
                              int64_t aRunning) = 0;
    // The ending balance in words (tag 40), before wrapping.
    virtual QString words() = 0;
};

QStringList fillDebtTemplate(const DebtTextTemplate& aTemplate, DebtTagSource& aValues,
                             const TDrCrLineCollection& aLines, int32_t aFrom, int32_t aTo);

}  // namespace vx
