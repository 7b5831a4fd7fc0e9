/*
 * Turns stored values into what both sheet dialogs show, and leads from a sheet to its journal
 * entry and back. The functions keep no state: each works on the form, file or date it is given
 * and on the global period table. Looking up a journal header moves the header file's current
 * record. Only openSheetJournalEntry can lead to a change of the sheet, through the callback it
 * hands to OpenJournalEntry.
 */
#include "payroll/SheetDialog.h"

#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Pers_Dat.h"
#include "data/Vexa_Dat.h"
#include "ledger/LedgerRun.h"
#include "shell/Lookup.h"

#include <QToolButton>
#include <utility>

namespace vx {

QString sheetLinkText(TBtrieve& aHeaders, std::int32_t aTransNo)
{
    if (aTransNo <= 0 || !findEqual(aHeaders, keys::GLTH::HeaderNo, &aTransNo, sizeof aTransNo))
        return {};
    const auto& e = *static_cast<const gl_trans_header_record_type*>(aHeaders.Data());
    QString text = QStringLiteral("UŽREGISTRUOTA ") + e.Journal.text().trimmed() + QStringLiteral(" #") +
                   QString::number(e.TransNo);
    // The lookup goes by HeaderNo, which can differ from the entry's own TransNo: header 120 with
    // TransNo 45 reads "#45/120".
    if (e.TransNo != aTransNo)
        text += QLatin1Char('/') + QString::number(aTransNo);
    return text;
}

QString sheetPeriodName(std::int32_t aDate)
{
    if (aDate == 0)
        return {};
    const std::uint8_t p = PeriodOfDate(aDate);
    // Sixty periods are five rows of twelve, counted from 1: period 14 gives index 13, so row 1,
    // column 1. Anything outside would read past the table.
    if (p < 1 || p > 60)
        return {};
    return PeriodDates.YearPeriods[(p - 1) / 12][(p - 1) % 12].Name.text();
}

void sheetLineButtons(TLookupForm& aForm, bool aSelected, bool aEmpty)
{
    const bool lines = aForm.ldMode != ldLOOKUP && aSelected;
    const std::pair<TsbName, const char*> commands[] = {
        {bbiADD, lines ? "Įterpti eilutę" : "Naujas"},
        {bbiEDIT, lines ? "Redaguoti eilutę" : "Redaguoti"},
        {bbiDELETE, lines ? "Ištrinti eilutę" : "Ištrinti"},
    };
    for (const auto& [b, hint] : commands)
        if (QToolButton* button = aForm.Button(b)) {
            button->setToolTip(QString::fromUtf8(hint));
            // While browsing, only the hints are set here. Otherwise a sheet with lines but none
            // selected has all three buttons off.
            if (aForm.ldMode != ldLOOKUP)
                button->setEnabled(aSelected || (b == bbiADD && aEmpty));
        }
}

void openSheetJournalEntry(TLookupForm& aSheet, std::int32_t aLinked, const std::function<GlProposal()>& aPropose,
                           const std::function<void()>& aClearShown)
{
    constexpr int kTransNoItem = 2;  // of both sheets' field descriptions
    GlProposal proposal;
    // aPropose is called only when no entry is found, so an existing entry opens with an empty
    // proposal.
    if (aLinked == 0 || !findEqual(*aSheet.Btr(dbGLTH), keys::GLTH::HeaderNo, &aLinked, sizeof aLinked))
        proposal = aPropose();
    // Holds references to the sheet and to the caller's aClearShown, so it must not be called
    // after this function has returned.
    const GlSaveLink link = [&aSheet, &aClearShown](std::int32_t aHeaderNo) {
        if (aHeaderNo == 0)
            aClearShown();
        else
            aSheet.SaveLink(kTransNoItem, aHeaderNo, 0, 0, 0, code_type{});
    };
    OpenJournalEntry(&aSheet, aLinked, proposal, link);
}

RecordSearchColumns sheetPersonColumns(int aWidth)
{
    // Titles, widths and the lambda's strings match by position, so a new column needs a place in
    // each.
    return keyOrderColumns({QStringLiteral("Kodas"), QStringLiteral("Kontrolinė"), QStringLiteral("Padalinys"),
                            QStringLiteral("Vardas")},
                           {90, 80, 90, 256}, {0, 1, 2, 3}, aWidth, 800, [](const void* aRecord) {
                               const auto& p = *static_cast<const person_record_type*>(aRecord);
                               return QStringList{p.PersonCode.text().trimmed(), p.ControlAcct.text().trimmed(),
                                                  p.Dept.text().trimmed(), p.Name.text().trimmed()};
                           });
}

}  // namespace vx
