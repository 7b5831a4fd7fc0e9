/*
 * Describes each kind of ledger code list to a RecordPicker and turns the picked record into the
 * text of an edit. pickLedgerCode fills one request with the file, key, start text, columns and
 * pick callback, then hands it over; the picker runs the list from there. Nothing is kept here
 * between calls: what the callback needs travels inside it. Records arrive as untyped pointers, so
 * listOf, the column functions and pickedCode must name the same record type for a kind.
 */
#include "ledger/LedgerCodePick.h"

#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Rep_Dat.h"
#include "data/Tran_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Vexa_DB.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/RecordPicker.h"

#include <QLineEdit>
#include <QPointer>
#include <algorithm>

namespace vx {

namespace {

// The caption is the leading four digits of the begin date of the year's period at index 0, so
// 20250101 gives 2025.
QString yearCaption(int aYear)
{
    int32_t begin = 0, end = 0;
    periodBounds(PeriodDates, periodNumber(PeriodDates, aYear, 0), begin, end);
    return QString::number(begin).left(4);
}

// Builds captions, widths, row filler and hints, which must all run in the same column order. With
// two open years there are four columns: code, kind letter and two counters.
RecordSearchColumns journalColumns(int aWidth, int aBase)
{
    QStringList captions{QStringLiteral("Žurnalas"), QStringLiteral("@")};
    QList<int> widths{aWidth * 90 / aBase, aWidth * 30 / aBase};
    // Kept apart from the captions because journalColumnHints needs the year texts alone.
    QStringList years;
    for (int y = 0; y < openYearCount(PeriodDates); ++y) {
        years << yearCaption(y);
        widths << aWidth * 60 / aBase;
    }
    captions << years;
    return {captions, widths,
            [](const void* aRecord, TLookupItem& aItem) {
        const auto& j = *static_cast<const gl_journal_record_type*>(aRecord);
        aItem.Caption = j.Code.text().trimmed();
        aItem.SubItems << QString(QLatin1Char(j._type));
        // Counts the open years again for each row, so the number of open years must not change
        // while the list is shown.
        for (int y = 0; y < openYearCount(PeriodDates); ++y)
            aItem.SubItems << QString::number(j.LastTrans[y]);
    },
            journalColumnHints(years)};
}

RecordSearchColumns propertyColumns(int aWidth, int aBase)
{
    QList<int> widths;
    // Parts of aBase, not pixels: in a dialog twice as wide as the base, the 70 of the first
    // column becomes 140.
    for (int parts : {70, 90, 70, 60, 600})
        widths << aWidth * parts / aBase;
    return {{QStringLiteral("Požymis"), QStringLiteral("Žurnalas"), QStringLiteral("Data"), QStringLiteral("Įrašo #"),
             QStringLiteral("Turinys")},
            widths, [](const void* aRecord, TLookupItem& aItem) {
        const auto& h = *static_cast<const gl_trans_header_record_type*>(aRecord);
        aItem.Caption = h.Proprty.text().trimmed();
        aItem.SubItems << h.Journal.text().trimmed() << IntDate2Str(h.TransDate) << QString::number(h.TransNo)
                       << h.Description[0].text();
    }};
}

RecordSearchColumns transColumns(int aWidth, int aBase)
{
    QList<int> widths;
    for (int parts : {90, 300, 90})
        widths << aWidth * parts / aBase;
    return {{QStringLiteral("Vardas"), QStringLiteral("Turinys"), QStringLiteral("A1")}, widths,
            [](const void* aRecord, TLookupItem& aItem) {
        // aRecord is untyped; the cast is right only because listOf pairs StdTrans with dbTRAN.
        const auto& t = *static_cast<const trans_record_type*>(aRecord);
        aItem.Caption = t.Code.text().trimmed();
        aItem.SubItems << t.Name.text().trimmed() << t.Accounts[0].Account.text().trimmed();
    }};
}

RecordSearchColumns reportFormColumns(int aWidth, int aBase)
{
    return {{QStringLiteral("Vardas"), QStringLiteral("Pavadinimas")}, {aWidth * 90 / aBase, aWidth * 300 / aBase},
            [](const void* aRecord, TLookupItem& aItem) {
        const auto& h = *static_cast<const report_header_record_type*>(aRecord);
        aItem.Caption = h.Code.text().trimmed();
        aItem.SubItems << h.Title.text().trimmed();
    }};
}

struct ListOf {
    db_type Db;
    TKeyNumber Key;
    const char* Name;
};

// The key decides the order of the rows and also where the start text is looked for, so its
// leading field should be the one pickedCode returns.
ListOf listOf(LookupOf aOf)
{
    switch (aOf) {
    case LookupOf::Journals: return {dbGLJL, keys::GLJL::Code, "LookupFromJournal"};
    case LookupOf::Properties: return {dbGLTH, keys::GLTH::ProprtyTransDate, "LookupProperty"};
    // Falls to the return after the switch, so every path gives a file, also for a value outside
    // the enum.
    case LookupOf::StdTrans: break;
    case LookupOf::ReportForms: return {dbRPHD, keys::RPHD::Code, "LookupForm"};
    }
    return {dbTRAN, keys::TRAN::Code, "LookupStdTrans"};
}

// The code a pick puts into the edit.
QString pickedCode(LookupOf aOf, const void* aRecord)
{
    switch (aOf) {
    case LookupOf::Journals: return static_cast<const gl_journal_record_type*>(aRecord)->Code.text().trimmed();
    case LookupOf::Properties:
        return static_cast<const gl_trans_header_record_type*>(aRecord)->Proprty.text().trimmed();
    // Shares the return after the switch, which reads the record as a standard transaction; a new
    // kind without its own case would be read that way too.
    case LookupOf::StdTrans: break;
    case LookupOf::ReportForms: return static_cast<const report_header_record_type*>(aRecord)->Code.text().trimmed();
    }
    return static_cast<const trans_record_type*>(aRecord)->Code.text().trimmed();
}

}  // namespace

QStringList journalColumnHints(const QStringList& aYears)
{
    // The first two entries belong to the code and kind columns, so the year hints start at index
    // 2: for the years 2025 and 2024 the result has four entries.
    QStringList hints{QString(), QStringLiteral("Žurnalo rūšis: B – bendrasis, K – koregavimų, S – sisteminis")};
    for (const QString& year : aYears)
        hints << QStringLiteral("Paskutinio %1 m. įrašo numeris žurnale").arg(year);
    return hints;
}

void pickLedgerCode(RecordPicker& aPicker, TLookupForm& aForm, LookupOf aOf, QLineEdit* aEdit, QWidget* aBox,
                    int aWidthBase)
{
    const ListOf of = listOf(aOf);
    TVexaBtrieve* file = aForm.Btr(of.Db);
    // Without these checks a second call would start the picker again under an open list, and a
    // null edit would be read for the start text.
    if (!file || aPicker.Open() || !aEdit)
        return;
    // Never below the base, so the columns do not shrink under their base widths in a narrow
    // dialog.
    const int width = std::max(aForm.width(), aWidthBase);
    PickRequest r;
    r.File = file;
    r.Key = of.Key;
    r.Start = aEdit->text();
    switch (aOf) {
    case LookupOf::Journals: r.Columns = journalColumns(width, aWidthBase); break;
    case LookupOf::Properties: r.Columns = propertyColumns(width, aWidthBase); break;
    case LookupOf::StdTrans: r.Columns = transColumns(width, aWidthBase); break;
    case LookupOf::ReportForms: r.Columns = reportFormColumns(width, aWidthBase); break;
    }
    // The picker gives the panel back first: a check run by the new text sets the buttons it decides.
    r.Picked = [aOf, edit = QPointer<QLineEdit>(aEdit)](const void* aRecord) {
        // The callback runs after this function has returned, so it carries the kind by value and
        // the edit in a QPointer; an edit destroyed by then is left out.
        if (edit)
            edit->setText(pickedCode(aOf, aRecord));
    };
    aPicker.Start(aBox, of.Name, r);
}

}  // namespace vx
