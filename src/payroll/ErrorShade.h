#pragma once
// The error shade of the payroll cards' edits (0xE0E0FA as the system writes it): a code that
// does not exist, a text that does not read. Set in every colour group, so that an edit the
// browsing mode disables shows it too. UI thread only.
class QWidget;

namespace vx {

// Shades aEdit, or gives it its plain base colour again; aStrikeOut strikes its text
// through while it is shaded.
void shadeError(QWidget* aEdit, bool aOn, bool aStrikeOut = false);
bool shadedError(const QWidget* aEdit);

}  // namespace vx
