#pragma once
// Base of every window: remembers where the user left each window, per form name, in
// the per-user settings store (QSettings, "Kevrolith"/"Vexador", group "<name>/Position"),
// rescales a stored size when the screen DPI changed and keeps a window above the screen
// bottom. A place is written back only after the user moved or resized the window.
// TOKForm adds the OK click of dialogs built in code. Used by every form of the shell.
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

#include "shell/WindowFront.h"

class QSettings;
class QSplitter;

enum stretch_type { strHORIZONTAL = 1, strVERTICAL = 2 };
using stretch_set_type = int;  // or-ed stretch_type members; 0 = no stretching

namespace vx {

// The screen DPI the forms work with: the primary screen's logical DPI unless pinned
// (tests pin it; the empty optional removes the pin).
int screenPixelsPerInch();
void pinScreenPixelsPerInch(std::optional<int> dpi);

// Stored place and size rescaled from storedDpi to currentDpi: the width grows by the
// extra factor 1.06 and is rounded, the height is divided without rounding.
QRect rescaleForDpi(const QRect& stored, int storedDpi, int currentDpi);
// Moves a window, its frame and title bar included, into its screen's work area (made
// smaller only where it cannot fit); a window already inside stays where it is.
void keepWithinScreen(QWidget& aWindow);

// The main window a dialog belongs to (the top of its parents), or none.
QWidget* mainFormOf(QWidget* aDialog);

class FormResizer;

}  // namespace vx

class TPersistentForm : public QDialog {
    Q_OBJECT
public:
    // name is the form's component name: the last level of its settings key.
    explicit TPersistentForm(QWidget* aOwner, const QString& name);
    ~TPersistentForm() override;

    QString ApplicationKey() const;
    stretch_set_type Stretched() const { return fStretched; }
    void SetStretched(stretch_set_type Value);

    // Applies the stored place and size (or the DPI-rescaled design size). Runs by itself
    // before the form is first shown; the main window calls it again after start-up.
    void MoveToPosition();
    // Stores place and size when persistence is on and the user moved or resized.
    void FormClose();

    bool moved() const { return fMoved; }
    void setPersistent(bool on) { fEnabled = on; }

protected:
    // The place of a form's splitter, kept as "Left" under the form's key + "/Splitter": put
    // back when a readable place is stored (a missing or unreadable one changes nothing), and
    // stored when the user moves the splitter.
    void RestoreSplitterPlace(QSplitter* aSplitter);
    void StoreSplitterPlace(const QSplitter* aSplitter);
    // The per-user settings and the form's group within them.
    std::unique_ptr<QSettings> openSettings() const;
    QString settingsGroup() const;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int r) override;

    QString fManufacturer;
    QString fProduct;
    QString fVersion;
    QString fSubKey;
    bool fMoved = false;
    bool fEnabled = true;
    stretch_set_type fStretched = 0;
    vx::FormResizer* FormResizer1 = nullptr;
    int oldWidth = 0, oldHeight = 0;
    int oldMinWidth = 0, oldMaxWidth = 0, oldMinHeight = 0, oldMaxHeight = 0;
    bool oldFlexHeight = false, oldFlexWidth = false;

private:
    void keepAboveScreenBottom();
    void placeBeforeFirstShow();

    bool placed_ = false;
    vx::WindowOpener opener_;  // the window this one was opened from
    bool placing_ = false;  // our own geometry changes are not the user's moves
};

class TOKForm : public TPersistentForm {
    Q_OBJECT
public:
    using TPersistentForm::TPersistentForm;
    // Closes the form with mrOk when Sender is a button on a panel placed on a form.
    static void OKClick(QObject* Sender);
};
