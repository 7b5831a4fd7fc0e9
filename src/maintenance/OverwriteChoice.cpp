/*
 * Builds the two radio buttons and the result mark on an export's page and returns pointers to
 * them; it checks neither button itself.
 */
#include "maintenance/OverwriteChoice.h"
#include "shell/RunMark.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>

namespace vx {

OverwriteChoice makeOverwriteChoice(QWidget* aPage)
{
    OverwriteChoice c;
    // The row has no parent yet, so it belongs to the caller until added to a layout of the page.
    c.Row = new QHBoxLayout;
    c.Box = new QGroupBox(aPage);
    c.Box->setObjectName(QStringLiteral("gbOverwrite"));
    auto* choices = new QHBoxLayout(c.Box);
    c.Overwrite = new QRadioButton(QStringLiteral("Perrašyti"), c.Box);
    c.Overwrite->setObjectName(QStringLiteral("rbOverwrite"));
    c.Append = new QRadioButton(QStringLiteral("Papildyti"), c.Box);
    c.Append->setObjectName(QStringLiteral("rbPadd"));
    choices->addWidget(c.Overwrite);
    choices->addWidget(c.Append);
    c.Row->addWidget(c.Box, 1);
    c.Written = vx::runMark(aPage, "imOK", QStyle::SP_DialogApplyButton, false, vx::kSmallRunMark);
    c.Row->addWidget(c.Written);
    return c;
}

}  // namespace vx
