#pragma once
// A cash order as its spreadsheet template prints it: tags named by the whole cell text
// ("@DATE") turned into their numbers first, then every cell holding a numbered tag
// ("@03", anywhere in the text) gets the value of the highest one it holds in place of
// its whole text. A cell with "@" but no tag keeps its text. Reads the dialog's files;
// writes nothing in them. UI thread only.
#include "shell/TemplateFiller.h"

#include <QString>

class TCashOrderForm;

namespace vx {

class TemplateWorkbook;

// Fills sheet 1 of aBook with the order shown in aForm, by the tags of its kind.
void fillCashOrderTemplate(TCashOrderForm& aForm, TemplateWorkbook& aBook, const TemplateProgress& aProgress = {});

// The longest run of whole words from the start of aText that fits aPixels when set in
// the font, and the rest.
struct DescriptionSplit {
    QString first, rest;
};
DescriptionSplit splitByWidth(const QString& aText, const QString& aFont, double aPoints, bool aBold,
                              bool aItalic, int aPixels);

}  // namespace vx
