/*
 * Turns a transaction header into the display texts of one browser row, reading no file and
 * leaving the header unchanged.
 */
#include "ledger/GlEntryRow.h"

#include "data/DUtils.h"
#include "data/GL_Dat.h"

namespace vx {

GlEntryCells glEntryCells(const gl_trans_header_record_type& aHeader)
{
    GlEntryCells c;
    // Mode is tested before Status, so an entry with Mode 'P' and Status 'I' shows only "P".
    if (aHeader.Mode == 'P')
        c.Mark = QStringLiteral("P");
    else if (aHeader.Status == 'I')
        c.Mark = QStringLiteral("U");
    QStringList lines;
    for (const auto& line : aHeader.Description)
        if (!line.isEmpty())
            lines << line.text();
    c.Date = IntDate2Str(aHeader.TransDate);
    c.HeaderNo = QString::number(aHeader.HeaderNo);
    c.Journal = aHeader.Journal.text();
    c.Number = QString::number(aHeader.TransNo);
    c.Property = aHeader.Proprty.text();
    c.Text = lines.join(QLatin1Char(' '));
    return c;
}

}  // namespace vx
