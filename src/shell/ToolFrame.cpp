/*
 * Builds the common parts of tool dialogs: a frame with a group box and an optional page, groups
 * of check boxes, date rows and the state of the tool buttons. buildToolFrame comes first, because
 * the page grid and the kept lists are placed in the Page, Box and Column it fills. Widgets are
 * created under a Qt parent, which then owns them, and the returned pointers serve for further
 * setup.
 */
#include "shell/ToolFrame.h"

#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/RecordBrowser.h"
#include "shell/mmDropDownPanel.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

TLookupListView* ToolFrame::addKeptList(const char* aName) const
{
    TLookupListView* list = makeRecordBrowser(Box, aName);
    // The list takes stretch 1 below whatever the column already holds, so it shares spare height
    // with the page according to aPageStretch.
    Column->addWidget(list, 1);
    return list;
}

PickPlace ToolFrame::overPage() const { return {.Box = Box, .InLayout = true, .Covered = {Page}}; }

ToolFrame buildToolFrame(TLookupForm& aDialog, ToolPage aPage, int aPageStretch)
{
    ToolFrame f;
    f.Layout = new QVBoxLayout(&aDialog);
    // Added before the box so that the panel stands above it; a dialog without one starts with the
    // box.
    if (aDialog.NavPanel)
        f.Layout->addWidget(aDialog.NavPanel);
    f.Box = new QGroupBox(&aDialog);
    f.Box->setObjectName(QStringLiteral("GroupBox1"));
    // The dialog's own gb points to the same box as the frame.
    aDialog.gb = f.Box;
    f.Layout->addWidget(f.Box, 1);
    f.Column = new QVBoxLayout(f.Box);
    if (aPage == ToolPage::Page) {
        f.Page = new QWidget(f.Box);
        f.Column->addWidget(f.Page, aPageStretch);
    }
    return f;
}

QCheckBox* namedCheck(QWidget* aParent, const char* aName, const QString& aCaption)
{
    auto* c = new QCheckBox(aCaption, aParent);
    c->setObjectName(QLatin1String(aName));
    return c;
}

QGroupBox* checkGroup(QWidget* aParent, const char* aName, const QString& aTitle,
                      const std::vector<QCheckBox*>& aBoxes, int aColumns)
{
    auto* g = new QGroupBox(aTitle, aParent);
    g->setObjectName(QLatin1String(aName));
    auto* grid = new QGridLayout(g);
    for (size_t i = 0; i < aBoxes.size(); ++i) {
        // The group becomes the owner of boxes that were created under another parent.
        aBoxes[i]->setParent(g);
        // Fills row by row: with 2 columns, box 5 lands in row 2, column 1. aColumns must be above
        // 0, as it divides.
        grid->addWidget(aBoxes[i], int(i) / aColumns, int(i) % aColumns);
    }
    return g;
}

QGridLayout* toolPageGrid(const ToolFrame& aFrame)
{
    // Needs a frame built with ToolPage::Page, as the page is created only then.
    auto* grid = new QGridLayout(aFrame.Page);
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

TDemoDate* addDateEdit(QWidget* aParent, QGridLayout* aGrid, int aRow, int aColumn, const char* aImage,
                       const std::function<QToolButton*(QWidget* aBox)>& aButton)
{
    auto* box = new QWidget(aParent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* image = new QLabel(box);
    if (aImage)
        image->setObjectName(QLatin1String(aImage));
    row->addWidget(image, 1);
    if (aButton)
        row->addWidget(aButton(box));
    aGrid->addWidget(box, aRow, aColumn);
    auto* date = new TDemoDate(image);
    // The label holds the place until the date control exists. Swapping it inside the layout keeps
    // the control left of the button, which was added earlier.
    row->replaceWidget(image, date->GetControl());
    return date;
}

QToolButton* dateListButton(QWidget* aBox, const char* aName)
{
    auto* button = new QToolButton(aBox);
    button->setObjectName(QLatin1String(aName));
    button->setText(QStringLiteral("..."));
    button->setToolTip(searchButtonHint());
    return button;
}

DateRow addDateRow(QWidget* aParent, QGridLayout* aGrid, int aRow,
                   const std::function<QToolButton*(QWidget* aBox, const char* aName)>& aButton)
{
    DateRow r;
    aGrid->addWidget(new QLabel(QStringLiteral("Nuo datos"), aParent), aRow, 0);
    // addDateEdit calls this lambda before it returns, so capturing r by reference is sound and
    // FromButton is set along with From. The lambda itself is never empty, so aButton must be
    // callable here, unlike the optional one of addDateEdit.
    r.From = addDateEdit(aParent, aGrid, aRow, 1, "frImage",
                         [&](QWidget* aBox) { return r.FromButton = aButton(aBox, "sbFrDate"); });
    aGrid->addWidget(new QLabel(QStringLiteral("Iki"), aParent), aRow, 2);
    r.To = addDateEdit(aParent, aGrid, aRow, 3, "toImage",
                       [&](QWidget* aBox) { return r.ToButton = aButton(aBox, "sbToDate"); });
    return r;
}

void setToolButtons(TLookupForm& aDialog, std::optional<bool> aRunEnabled)
{
    if (QToolButton* run = aDialog.Button(bbiCOPY)) {
        // Without a value the run button keeps its present state; false still counts as a value
        // and disables it.
        if (aRunEnabled)
            run->setEnabled(*aRunEnabled);
        run->setToolTip(QStringLiteral("Vykdyti"));
        run->setShortcut(Qt::Key_F10);
    }
    // Buttons the dialog does not have come back null and are skipped, here as for the run and
    // previous ones.
    for (TsbName b : {bbiSAVE, bbiCANCEL})
        if (QToolButton* button = aDialog.Button(b)) {
            button->setEnabled(false);
            button->setToolTip(b == bbiSAVE ? QStringLiteral("Pasirinkti") : QStringLiteral("Grįžti"));
        }
    if (QToolButton* prev = aDialog.Button(bbiPREV))
        prev->setEnabled(false);
}

}  // namespace vx
