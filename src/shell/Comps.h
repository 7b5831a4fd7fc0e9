#pragma once
// The small controls the dialogs place on their forms: edits that know their search
// file, an aligned edit, a combo whose value is a code cut from its item text, a memo of
// fixed lines and columns, a titled grid with per-cell colours, and a few controls that
// fix a drawing detail. The combo, the grids and the memo keep Ctrl+Enter (the record
// dialogs' save key) away from their own Enter handling. User-interface thread only.
#include "data/VxError.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

class TxBtrieve;

// A programming assertion of the controls: a caller broke a rule of their use.
class EAssertionFailed : public vx::Error {
public:
    using vx::Error::Error;
};

namespace vx {

// The shade of an edit whose value failed a check (0xE0E0FA as the system writes it, blue
// byte first).
inline const QColor kErrorColour{0xFA, 0xE0, 0xE0};

// Any key pressed while Ctrl is held sets the flag, any key released while Ctrl is held
// clears it; a typed line feed or carriage return while it is set is swallowed.
struct CtrlEnterRule {
    bool ctrlFlag = false;
    // True when the press is to be swallowed.
    bool pressed(const QKeyEvent* event);
    void released(const QKeyEvent* event);
};

}  // namespace vx

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A button of an edit that shows only once something answers its press: a button that
// does nothing is never seen, whatever the dialog asks of its visibility before that.
class TEditButton : public QAction {
public:
    TEditButton(const QIcon& aIcon, QObject* aParent);
    // What the dialog asks; shown once answered. Calls through QAction are seen too.
    void setVisible(bool aVisible);
    // The edit's own button connects to the press as well: that answers nothing.
    void forgetConnections();
    // Kept hidden only because nothing answers its press: the dialog wants it shown.
    bool unanswered() const { return wanted_ && !answered_; }

protected:
    void connectNotify(const QMetaMethod& aSignal) override;

private:
    void visibilityAsked();
    void showAsAsked();

    bool answered_ = false;  // something is connected to its press
    bool wanted_ = true;     // the visibility the dialog asked for last
    bool shown_ = true;      // the visibility it has now
    bool own_ = false;       // the change under way is its own
};

// An edit with a left and a right image button; the record dialogs give the buttons
// their roles (search, calculator) by the control's tag.
class TLookupEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TLookupEdit(QWidget* parent = nullptr);
    TEditButton* LeftButton() const { return left_; }
    TEditButton* RightButton() const { return right_; }
    // The right button searches (image 0; F5 too), the left one is not used.
    void searchOnRight();

    TxBtrieve* fBtr = nullptr;               // the file its search button searches
    std::function<void()> foldEditChanged;   // the change handler the record dialog saved

private:
    TEditButton* left_;
    TEditButton* right_;
};

class TLookupButton : public QToolButton {
    Q_OBJECT
public:
    explicit TLookupButton(QWidget* parent = nullptr);
    QWidget* FocusControl() const { return fFocusControl; }
    void setFocusControl(QWidget* control) { fFocusControl = control; }

    TxBtrieve* fBtr = nullptr;

private:
    QWidget* fFocusControl = nullptr;
};

class TAlignedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TAlignedEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment value);

    std::function<void()> oldEditChanged;

private:
    TAlignment alignment_ = taLeftJustify;
};

// Items are a code of MaxLength characters followed by a description; Data is the code.
class TxComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TxComboBox(QWidget* parent = nullptr);
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int n);
    // Raises EAssertionFailed when MaxLength is not above 0.
    QString Data() const;
    void setData(const QString& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    int maxLength_ = 0;
    vx::CtrlEnterRule rule_;
};

// A block of at most NLines lines of at most NSymbs characters each.
class TxMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TxMemo(QWidget* parent = nullptr);
    int32_t NLines = 0;
    int32_t NSymbs = 0;
    QStringList Lines() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool refuses(const QKeyEvent* event);
    void moveCaretForRefusedEnter();
    void reflowAfterPaste();

    bool ctrlFlag = false;
};

enum TCellAlignment {
    caTopLeft, caTopCenter, caTopRight, caMiddleLeft, caCenter, caMiddleRight, caBottomLeft, caBottomCenter,
    caBottomRight
};
enum TCellColor { ccDefault, ccUserPrice, ccLessThanCost };

// What a form may attach to a grid cell to remember how to colour it.
struct TEmiStringGridObject {
    TCellColor CellColor = ccDefault;
    int Item = 0;
};

enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = int;
// (Sender, aRow, aCol, aState, Alignment, brush colour, font): may change the last three.
using TColorEvent = std::function<void(QObject* Sender, int aRow, int aCol, TGridDrawState aState,
                                       TCellAlignment& Alignment, QColor& aBrush, QFont& aFont)>;

// A string grid whose first FixedRows rows and FixedCols columns are titles. Cells are
// addressed (col, row) with the title row and column counted.
class TEmiStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TEmiStringGrid(QWidget* parent = nullptr);

    int RowCount() const { return rowCount(); }
    void setRowCount(int n) { QTableWidget::setRowCount(n); }
    int ColCount() const { return columnCount(); }
    void setColCount(int n) { setColumnCount(n); }
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int n);
    int Row() const { return currentRow(); }
    void setRow(int row);
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);

    QStringList RowTitles() const { return rowTitles_; }
    void setRowTitles(const QStringList& titles);
    QStringList ColTitles() const { return colTitles_; }
    void setColTitles(const QStringList& titles);
    TCellAlignment DefaultCellsAlignment() const { return alignment_; }
    void setDefaultCellsAlignment(TCellAlignment value);
    TColorEvent OnGetCellColor;

    void AppendRow();
    void InsertRow(int aRow);
    void DeleteRow(int aRow);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void emptyRow(int row);
    void styleFixedCells();

    int fixedRows_ = 1;
    int fixedCols_ = 1;
    QStringList rowTitles_;
    QStringList colTitles_;
    TCellAlignment alignment_ = caTopLeft;
    vx::CtrlEnterRule rule_;
};

// A key and value grid.
class TCtrlValueListEditor : public QTableWidget {
    Q_OBJECT
public:
    explicit TCtrlValueListEditor(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    vx::CtrlEnterRule rule_;
};

// A tab page with its own background; the invalid colour (the default) stands for the
// button face and paints like a plain page.
class TColorTabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TColorTabSheet(QWidget* parent = nullptr) : QWidget(parent) {}
    QColor Color() const { return color_; }
    void setColor(const QColor& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// A group box that lets its parent's background show through.
class TTransparentGroupbox : public QGroupBox {
    Q_OBJECT
public:
    explicit TTransparentGroupbox(QWidget* parent = nullptr);
};

// Qt clears the hot look of these when the mouse leaves and scrolls trees horizontally
// by itself; the names stay so that forms place the system's controls.
class TxUpDown : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
};

class TxTreeView : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
};
