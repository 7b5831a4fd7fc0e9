#include "shell/ToolFrame.h"

#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/RecordBrowser.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

TLookupListView* ToolFrame::addKeptList(const char* aName) const
{
    TLookupListView* list = makeRecordBrowser(Box, aName);
    Column->addWidget(list, 1);
    return list;
}

PickPlace ToolFrame::overPage() const { return {.Box = Box, .InLayout = true, .Covered = {Page}}; }

ToolFrame buildToolFrame(TLookupForm& aDialog, ToolPage aPage, int aPageStretch)
{
    ToolFrame f;
    f.Layout = new QVBoxLayout(&aDialog);
    if (aDialog.NavPanel)
        f.Layout->addWidget(aDialog.NavPanel);
    f.Box = new QGroupBox(&aDialog);
    f.Box->setObjectName(QStringLiteral("GroupBox1"));
    aDialog.gb = f.Box;
    f.Layout->addWidget(f.Box, 1);
    f.Column = new QVBoxLayout(f.Box);
    if (aPage == ToolPage::Page) {
        f.Page = new QWidget(f.Box);
        f.Column->addWidget(f.Page, aPageStretch);
    }
    return f;
}

QGridLayout* toolPageGrid(const ToolFrame& aFrame)
{
    auto* grid = new QGridLayout(aFrame.Page);
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

void setToolButtons(TLookupForm& aDialog, std::optional<bool> aRunEnabled)
{
    if (QToolButton* run = aDialog.Button(bbiCOPY)) {
        if (aRunEnabled)
            run->setEnabled(*aRunEnabled);
        run->setToolTip(QStringLiteral("Vykdyti"));
        run->setShortcut(Qt::Key_F10);
    }
    for (TsbName b : {bbiSAVE, bbiCANCEL})
        if (QToolButton* button = aDialog.Button(b)) {
            button->setEnabled(false);
            button->setToolTip(b == bbiSAVE ? QStringLiteral("Pasirinkti") : QStringLiteral("Grįžti"));
        }
    if (QToolButton* prev = aDialog.Button(bbiPREV))
        prev->setEnabled(false);
}

}  // namespace vx
