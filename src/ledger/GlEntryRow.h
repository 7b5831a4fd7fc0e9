#pragma once
// A journal entry as the entry browsers show it: date, header number, journal, number, the
// mark ("P" cancelled, else "U" posted, else empty), property and the description's lines
// joined by spaces.
#include <QStringList>

struct gl_trans_header_record_type;

namespace vx {

struct GlEntryCells {
    QString Date, HeaderNo, Journal, Number, Mark, Property, Text;
};

GlEntryCells glEntryCells(const gl_trans_header_record_type& aHeader);

}  // namespace vx
