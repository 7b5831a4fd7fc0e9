#pragma once
// The frame of a tool dialog (an export, an import, a register, a check): the navigation
// panel over the group box "GroupBox1", the dialog's gb. The box's column holds the page of
// the dialog's parameters and the lists the dialog keeps, each standing in the page's place
// while it picks. UI thread only.
#include "shell/RecordPicker.h"

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QToolButton;
class TDemoDate;
class QVBoxLayout;
class TLookupForm;

namespace vx {

struct ToolFrame {
    QVBoxLayout* Layout = nullptr;  // the dialog's own column, the panel first
    QGroupBox* Box = nullptr;
    QVBoxLayout* Column = nullptr;  // the box's
    QWidget* Page = nullptr;        // none in a frame without a page

    // A kept list (vx::makeRecordBrowser) at the column's end, taking the page's room.
    TLookupListView* addKeptList(const char* aName) const;
    // Where the kept lists pick: in the page's place.
    PickPlace overPage() const;
};

// The page takes aPageStretch of the box's column; with no page the column is the dialog's
// to fill.
enum class ToolPage { None, Page };
ToolFrame buildToolFrame(TLookupForm& aDialog, ToolPage aPage = ToolPage::Page, int aPageStretch = 1);

// The page's grid, without margins.
QGridLayout* toolPageGrid(const ToolFrame& aFrame);

// A date edit in a box of aParent at (aRow, aColumn) of aGrid, in the place of a placeholder
// image named aImage (unnamed when null), with the button aButton makes in the box on its right (none when not
// given).
TDemoDate* addDateEdit(QWidget* aParent, QGridLayout* aGrid, int aRow, int aColumn, const char* aImage,
                       const std::function<QToolButton*(QWidget* aBox)>& aButton = {});
// The list button of such a date: "..." with the search hint.
QToolButton* dateListButton(QWidget* aBox, const char* aName);

// The row "Nuo datos" [date] "Iki" [date] at aRow of aGrid (columns 0 to 3), the dates in the
// places of the images "frImage" and "toImage", each with the button aButton makes on its right,
// named "sbFrDate" and "sbToDate".
struct DateRow {
    TDemoDate *From = nullptr, *To = nullptr;
    QToolButton *FromButton = nullptr, *ToButton = nullptr;
};
DateRow addDateRow(QWidget* aParent, QGridLayout* aGrid, int aRow,
                   const std::function<QToolButton*(QWidget* aBox, const char* aName)>& aButton);

// A check box named aName.
QCheckBox* namedCheck(QWidget* aParent, const char* aName, const QString& aCaption);
// aBoxes moved into a group titled aTitle, aColumns to a row.
QGroupBox* checkGroup(QWidget* aParent, const char* aName, const QString& aTitle,
                      const std::vector<QCheckBox*>& aBoxes, int aColumns);

// The panel's buttons of a tool: Copy runs ("Vykdyti", F10; enabled or not when aRunEnabled
// says so), Save and Cancel wait disabled for a list ("Pasirinkti", "Grįžti"), Prev is off.
void setToolButtons(TLookupForm& aDialog, std::optional<bool> aRunEnabled);

}  // namespace vx
