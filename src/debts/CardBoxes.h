#pragma once
// What the debt card and product card dialogs build alike: the card's box with its header
// group, the header's code edits and the list of the card's lines. UI thread only.
class QGridLayout;
class QGroupBox;
class QListWidget;
class QVBoxLayout;
class QWidget;
class TLookupEdit;

namespace vx {

// The card's box "GroupBox1" over aForm and its header group "gbHeader" at its top; aRows
// gets the header's grid, aBox's layout is returned.
QVBoxLayout* cardBox(QWidget* aForm, QGroupBox*& aHeader, QGridLayout*& aRows);
// A code edit of the header: aTag names what it searches, its right button the search image
// and no left button.
TLookupEdit* cardCodeEdit(QWidget* aParent, const char* aName, int aTag, int aMaxLength);
// The card's lines "lbLines": a row a line in the fixed-pitch font, one chosen at a time.
QListWidget* cardLineList(QWidget* aParent);

}  // namespace vx
