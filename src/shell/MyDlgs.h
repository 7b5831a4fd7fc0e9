#pragma once
// The system's small modal dialogs (information, error, confirmations, a box with free
// buttons, the control-account chooser, the folder chooser) and the progress animation
// of the record dialogs. Every box asks vx::answerMessageBox() (shell/MessageHook.h)
// first and is shown only when no answerer is installed. User-interface thread only.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;
class QTimer;
class TOKForm;

// The system icon a free-button box shows.
enum TSystemIcon { siNone, siInformation, siWarning, siError, siQuestion };

void ShowInfo(const QString& message);
void ShowError(const QString& message);                // caption "KLAIDA"
int ConfirmYesNo(const QString& message);              // mrYes or mrNo
// As ConfirmYesNo with a third answer between them: mrBackupFirst.
int ConfirmYesBackupNo(const QString& message);
int ConfirmDiscard(const QString& message);            // mrYes = discard, mrCancel = go back
// As ConfirmDiscard with the save first and the default: mrSave, mrYes = discard, mrCancel.
int ConfirmSaveOrDiscard(const QString& message);
// Result 1, 2 or 3: the button pressed (3, when it exists, also answers Esc).
int CustomMessageDialog(const QString& Msg, const QString& Caption, const QString& Button1,
                        const QString& Button2, const QString& Button3, TSystemIcon Icon, int DefaultKind,
                        QWidget* Owner);
// Result 1 writes the chosen index back; 2 when the chooser is closed otherwise. An
// answerer's mrOk keeps the preselected index.
int ChooseControlAccount(TOKForm* Owner, const QString& Caption, const QString& TextLine, int& Index,
                         const QStringList& Items);
void ShowInfoForSeconds(const QString& message, int seconds);
// The chosen folder, or an empty text when the user cancels.
QString SelectFolder(const QString& Title, const QString& InitialFolder);
// The chosen existing file, or an empty text when the user cancels.
QString SelectOpenFile(const QString& Title, const QString& InitialFile, const QString& Filter);

namespace vx {

// A dialog while its folder picker is open: its group box disabled, the window translucent
// and aChoosing set (the dialog refuses to close meanwhile); all undone on every way out.
class FolderChoiceScope {
public:
    FolderChoiceScope(QWidget* aForm, QWidget* aBox, bool& aChoosing);
    ~FolderChoiceScope();
    FolderChoiceScope(const FolderChoiceScope&) = delete;
    FolderChoiceScope& operator=(const FolderChoiceScope&) = delete;

private:
    QWidget* form_;
    QWidget* box_;
    bool& choosing_;
};

// A warning box with one OK button and the given caption.
void showMessageBox(const QString& caption, const QString& message);

// The window a message box belongs to now: the modal window when one is shown, else the
// active window, else the program's first visible top-level window; none before any.
// A box parented to it stays in front of it and is answerable.
QWidget* messageOwner();
// The property that marks a modal notice: a box shown without waiting for its answer.
inline constexpr char kNoticeProperty[] = "vxNotice";
// Lends the notices (non-modal boxes and marked ones) open over `aOwner` to `aModal`, a window about to be shown modally,
// which would leave them behind it and unanswerable; they go back to `aOwner` when
// `aModal` hides.
void lendNoticesTo(QWidget* aOwner, QWidget* aModal);

// The forms behind CustomMessageDialog and ChooseControlAccount, built but not shown.
QDialog* buildCustomMessageDialog(const QString& Msg, const QString& Caption, const QString& Button1,
                                  const QString& Button2, const QString& Button3, TSystemIcon Icon,
                                  int DefaultKind, QWidget* Owner);
TOKForm* buildChooseControlAccount(TOKForm* Owner, const QString& Caption, const QString& TextLine, int Index,
                                   const QStringList& Items);

// One frame of the indeterminate progress band over a rectangle of the given width: the
// right edge runs out, the left edge follows, then both come back.
struct AnimationBand {
    explicit AnimationBand(int width) : width(width), step(width / 50) {}
    void advance();

    int width;
    int step;
    int left = 0;
    int right = 0;
    int phase = 0;
};

}  // namespace vx

// Animates the progress band on a rectangle of a widget. Widgets are painted on the
// user-interface thread only, so a long task on that thread calls Pump() in its loop;
// the band then moves every Interval milliseconds. Terminate() ends the animation and
// frees it.
class TAnimationThread : public QObject {
    Q_OBJECT
public:
    TAnimationThread(QWidget* PaintSurface, const QRect& PaintRect, const QColor& bkColor, const QColor& barColor,
                     int Interval);
    ~TAnimationThread() override;

    void Terminate();
    const vx::AnimationBand& band() const { return band_; }
    // Lets the event loop run when at least one frame interval has passed since the last time.
    static void Pump();

private:
    void frame();

    QPointer<QWidget> FWnd;
    QRect FPaintRect;
    QColor FbkColor;
    QColor FfgColor;
    int FInterval;
    vx::AnimationBand band_;
    QWidget* overlay_ = nullptr;
    QTimer* timer_ = nullptr;
};
