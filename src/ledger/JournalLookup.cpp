/*
 * Lets the user choose a ledger code from a list laid over a dialog and puts it into an edit.
 * Start takes the file and key for the kind of list, builds the columns and hooks the callbacks;
 * DblClick reads the chosen record by its position and ends the list. The dialog's list pointer,
 * held by reference, is the shared state that tells whether a list is shown. The kind also fixes
 * the record type, so listOf, the column functions and DblClick must agree on it.
 */
#include "ledger/JournalLookup.h"

#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Rep_Dat.h"
#include "data/Tran_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Vexa_DB.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/RecordSearch.h"

#include <QLineEdit>
#include <algorithm>
#include <optional>

namespace vx {

namespace {

// Takes the first four digits of the date on which the year's period at index 0 begins: a begin of
// 20240101 gives 2024.
QString yearCaption(int aYear)
{
    int32_t begin = 0, end = 0;
    periodBounds(PeriodDates, periodNumber(PeriodDates, aYear, 0), begin, end);
    return QString::number(begin).left(4);
}

// Widths are shares of aBase scaled to aWidth, multiplied before the whole-number division so that
// little is lost: 90 of a base of 600 becomes 135 in a width of 900.
void journalColumns(TLookupListView& aList, int aWidth, int aBase)
{
    QStringList captions{QStringLiteral("Žurnalas"), QStringLiteral("@")};
    QList<int> widths{aWidth * 90 / aBase, aWidth * 30 / aBase};
    // The row callback below loops over the same count of open years, which keeps each counter
    // under its caption.
    for (int y = 0; y < openYearCount(PeriodDates); ++y) {
        captions << yearCaption(y);
        widths << aWidth * 60 / aBase;
    }
    aList.setColumns(captions, widths);
    aList.OnSetData = [](TLookupListView* aView, TLookupItem& aItem) {
        const auto& j = *static_cast<const gl_journal_record_type*>(aView->File()->Data());
        aItem.Caption = j.Code.text().trimmed();
        aItem.SubItems << QString(QLatin1Char(j._type));
        for (int y = 0; y < openYearCount(PeriodDates); ++y)
            aItem.SubItems << QString::number(j.LastTrans[y]);
    };
}

void propertyColumns(TLookupListView& aList, int aWidth, int aBase)
{
    QList<int> widths;
    // The parts stand in the order of the captions below; a new column needs an entry in both and
    // a cell in the callback.
    for (int parts : {70, 90, 70, 60, 600})
        widths << aWidth * parts / aBase;
    aList.setColumns({QStringLiteral("Požymis"), QStringLiteral("Žurnalas"), QStringLiteral("Data"),
                      QStringLiteral("Įrašo #"), QStringLiteral("Turinys")},
                     widths);
    aList.OnSetData = [](TLookupListView* aView, TLookupItem& aItem) {
        // The cast holds only while the list stands on the GL header file, the one listOf gives
        // for Properties.
        const auto& h = *static_cast<const gl_trans_header_record_type*>(aView->File()->Data());
        aItem.Caption = h.Proprty.text().trimmed();
        aItem.SubItems << h.Journal.text().trimmed() << IntDate2Str(h.TransDate) << QString::number(h.TransNo)
                       << h.Description[0].text();
    };
}

void transColumns(TLookupListView& aList, int aWidth, int aBase)
{
    QList<int> widths;
    for (int parts : {90, 300, 90})
        widths << aWidth * parts / aBase;
    aList.setColumns({QStringLiteral("Vardas"), QStringLiteral("Turinys"), QStringLiteral("A1")}, widths);
    aList.OnSetData = [](TLookupListView* aView, TLookupItem& aItem) {
        const auto& t = *static_cast<const trans_record_type*>(aView->File()->Data());
        aItem.Caption = t.Code.text().trimmed();
        // Of the accounts of a standard transaction only the first is shown, under A1.
        aItem.SubItems << t.Name.text().trimmed() << t.Accounts[0].Account.text().trimmed();
    };
}

void reportFormColumns(TLookupListView& aList, int aWidth, int aBase)
{
    aList.setColumns({QStringLiteral("Vardas"), QStringLiteral("Pavadinimas")}, {aWidth * 90 / aBase, aWidth * 300 / aBase});
    aList.OnSetData = [](TLookupListView* aView, TLookupItem& aItem) {
        const auto& h = *static_cast<const report_header_record_type*>(aView->File()->Data());
        aItem.Caption = h.Code.text().trimmed();
        aItem.SubItems << h.Title.text().trimmed();
    };
}

struct ListOf {
    db_type Db;
    TKeyNumber Key;
    const char* Name;
};

ListOf listOf(LookupOf aOf)
{
    switch (aOf) {
    case LookupOf::Journals: return {dbGLJL, keys::GLJL::Code, "LookupFromJournal"};
    case LookupOf::Properties: return {dbGLTH, keys::GLTH::ProprtyTransDate, "LookupProperty"};
    // Leaves the switch for the return below it, which also serves a value outside the enum.
    case LookupOf::StdTrans: break;
    case LookupOf::ReportForms: return {dbRPHD, keys::RPHD::Code, "LookupForm"};
    }
    return {dbTRAN, keys::TRAN::Code, "LookupStdTrans"};
}

}  // namespace

JournalLookup::JournalLookup(TLookupForm& aForm, LookupOf aOf, TLookupListView*& aList)
    : form_(aForm), of_(aOf), list_(aList)
{
}

void JournalLookup::Start(QLineEdit* aEdit, QWidget* aBox, int aWidthBase)
{
    const ListOf of = listOf(of_);
    TVexaBtrieve* file = form_.Btr(of.Db);
    // A second call while a list is shown must stop here, or it would replace list_ and the edit
    // that the shown list is to fill.
    if (!file || list_ || !aEdit)
        return;
    edit_ = aEdit;
    auto* list = new TLookupListView(aBox);
    list->setObjectName(QLatin1String(of.Name));
    list_ = list;
    // A dialog narrower than the base still gets the base widths: with a base of 600 and a width
    // of 500, a part of 90 stays 90.
    const int width = std::max(form_.width(), aWidthBase);
    switch (of_) {
    case LookupOf::Journals: journalColumns(*list, width, aWidthBase); break;
    case LookupOf::Properties: propertyColumns(*list, width, aWidthBase); break;
    case LookupOf::StdTrans: transColumns(*list, width, aWidthBase); break;
    case LookupOf::ReportForms: reportFormColumns(*list, width, aWidthBase); break;
    }
    // Both callbacks hold this, so the lookup object must outlive the list.
    list->OnDblClick = [this](TLookupListView*) { DblClick(); };
    list->OnCancel = [this](TLookupListView*) { End(); };
    showSearchList(form_, aBox, list);
    list->LookupStart(file, of.Key, aEdit->text(), 0);
    list->setFocus();
}

void JournalLookup::DblClick()
{
    if (!list_)
        return;
    // Stays unset when no row can be read. That differs from a picked text that is empty, which
    // does replace the text of the edit.
    std::optional<QString> picked;
    const int32_t pos = list_->chosenPosition();
    TVexaBtrieve* file = form_.Btr(listOf(of_).Db);
    // The list gives only a position; the record is read by it here, and its text is copied out
    // before End closes the list.
    if (pos != 0 && file && file->GetDirect(pos)) {
        switch (of_) {
        case LookupOf::Journals:
            picked = static_cast<const gl_journal_record_type*>(file->Data())->Code.text().trimmed();
            break;
        case LookupOf::Properties:
            picked = static_cast<const gl_trans_header_record_type*>(file->Data())->Proprty.text().trimmed();
            break;
        case LookupOf::StdTrans:
            picked = static_cast<const trans_record_type*>(file->Data())->Code.text().trimmed();
            break;
        case LookupOf::ReportForms:
            picked = static_cast<const report_header_record_type*>(file->Data())->Code.text().trimmed();
            break;
        }
    }
    // The panel first: a check run by the new text then sets the buttons it decides.
    End();
    // edit_ is a QPointer, so an edit destroyed in the meantime counts as null and is skipped.
    if (picked && edit_)
        edit_->setText(*picked);
}

void JournalLookup::End()
{
    if (list_)
        closeSearchList(form_, list_);
}

}  // namespace vx
