#pragma once
// TSheetLinesForm, the sheet dialog over a list of its lines: the hooks of TSheetForm that
// only reach into the list, the same for the pay and the advance sheet. Item holds the line
// record in Line; Collection is the sorted list of them. UI thread only.
#include "data/MyErrors.h"
#include "data/Pers_Dat.h"
#include "payroll/SheetForm.h"
#include "payroll/SheetLineList.h"

#include <QString>
#include <memory>
#include <vector>

template <class Item, class Collection>
class TSheetLinesForm : public TSheetForm {
public:
    using Line = decltype(Item::Line);

    TSheetLinesForm(QWidget* aOwner, const QString& aName, sb_set_type aButtons)
        : TSheetForm(aOwner, aName, aButtons), lnList_(std::make_unique<Collection>(99999, 16))
    {
    }

    void Clear() override
    {
        TSheetForm::Clear();
        lnList_->FreeAll();
    }

    // The sheet's lines in its order.
    std::vector<Line> Lines() const { return vx::linesOf<Line>(*lnList_); }

protected:
    int lineCount() const override { return lnList_->Count(); }
    QString lineCode(int aLine) const override
    {
        const person_code_type code = lnList_->At(aLine)->Line.PersonCode;
        return code.text();
    }
    bool hasLineOf(const person_record_type& aPerson) const override
    {
        return vx::hasPersonLine(*lnList_, aPerson.PersonCode);
    }
    void removeLine(int aLine) override { lnList_->AtFree(aLine); }

    // The list holds aLines (aRefusal raised at a line it refuses), shown.
    void setLines(const std::vector<Line>& aLines, const char* aRefusal)
    {
        vx::refillLines<Item>(*lnList_, aLines, aRefusal);
        showSheet();
    }
    // aItem, the line of aCode, into the list (aRefusal raised when it is refused); answers its
    // index once the lines were numbered again.
    int insertPersonLine(std::unique_ptr<Item> aItem, const person_code_type& aCode, const char* aRefusal)
    {
        if (lnList_->Insert(std::move(aItem)))
            throw EVexadorException(1133, QString::fromLatin1(aRefusal));
        return vx::renumberLines(*lnList_, aCode);
    }

    std::unique_ptr<Collection> lnList_;
};
