/*
 * Keeps the error mark in the edit itself, as the base colour of its palette and the strike-out of
 * its font; the query only compares that colour, so no separate flag can disagree with what is
 * shown.
 */
#include "payroll/ErrorShade.h"

#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QWidget>

namespace vx {

void shadeError(QWidget* aEdit, bool aOn, bool aStrikeOut)
{
    QPalette pal = aEdit->palette();
    // The plain colour comes from the application's palette for this kind of widget, so unshading
    // needs no saved copy.
    const QPalette plain = QApplication::palette(aEdit);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Base, aOn ? kDateErrorColor : plain.color(g, QPalette::Base));
    aEdit->setPalette(pal);
    QFont font = aEdit->font();
    font.setStrikeOut(aOn && aStrikeOut);
    aEdit->setFont(font);
}

bool shadedError(const QWidget* aEdit) { return aEdit->palette().color(QPalette::Base) == kDateErrorColor; }

}  // namespace vx
