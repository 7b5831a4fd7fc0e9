#pragma once
// The choice of an export into files that may stand already: overwrite them ("Perrašyti") or
// append to them ("Papildyti"), and beside it the mark shown once the files are written.
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QWidget;

namespace vx {

struct OverwriteChoice {
    QHBoxLayout* Row = nullptr;  // for the page's layout
    QGroupBox* Box = nullptr;
    QRadioButton* Overwrite = nullptr;
    QRadioButton* Append = nullptr;
    QLabel* Written = nullptr;  // hidden
};

OverwriteChoice makeOverwriteChoice(QWidget* aPage);

}  // namespace vx
