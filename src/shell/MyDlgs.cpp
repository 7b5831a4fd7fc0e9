/*
 * Builds and runs the modal boxes, pickers and the busy animation of the shell. The fixed-text
 * boxes describe themselves as a StandardBox and go through runStandardBox, while the free-button
 * box and the account chooser split into a builder, which returns the unshown dialog, and a
 * runner, which executes and deletes it. Boxes and pickers ask the hooks of MessageHook.h before
 * they create a widget, so an installed answerer means no window at all. The animation is driven
 * by a timer and therefore moves only while events are being processed.
 */
#include "shell/MyDlgs.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "shell/ButtonImages.h"
#include "shell/MessageHook.h"
#include "shell/MyForms.h"
#include "shell/WindowFront.h"

namespace {

const QString kConfirmCaption = QStringLiteral("Patvirtinkite");

// Within one box each button needs its own standard value, because runStandardBox looks the button
// up by it a second time to widen it.
struct BoxButton {
    QMessageBox::StandardButton standard;
    QString text;       // empty: the builder's own text
    int widthDelta;     // pixels added to the built width
    int result;         // modal result
};

// The callers fill this by position, so a new field belongs at the end and needs a default value.
struct StandardBox {
    QString kind;
    QString caption;
    QMessageBox::Icon icon;
    QList<BoxButton> buttons;
    int closedResult;   // what Esc or the close box answers
    int defaultResult = 0;  // the button Enter presses; 0 the builder's choice
};

QList<int> resultsOf(const StandardBox& box)
{
    QList<int> results;
    for (const auto& b : box.buttons)
        results << b.result;
    return results;
}

// A font is sized either in points or in pixels, and Qt reports -1 for the unit not in use; the
// two branches keep the unit the font already has.
void enlargeFontByOnePoint(QWidget* w)
{
    QFont f = w->font();
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() + 1);
    else if (f.pixelSize() > 0)
        f.setPixelSize(f.pixelSize() + 1);
    w->setFont(f);
}

void centerOnScreen(QWidget* w)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->geometry().center() - w->rect().center());
}

// Returns a modal result, not Qt's own button code, both from the hook and from the real box. The
// kind and the results go to the hook only; the real box takes its look from the icon.
int runStandardBox(const StandardBox& box, const QString& message)
{
    if (const auto answer = vx::answerMessageBox({box.caption, message, box.kind, resultsOf(box)}))
        return *answer;
    QMessageBox dialog(box.icon, box.caption, message + QStringLiteral("  "), QMessageBox::NoButton,
                       vx::messageOwner());
    // Maps the created buttons back to modal results, since clickedButton() hands out a pointer.
    QHash<QAbstractButton*, int> results;
    for (const auto& b : box.buttons) {
        QPushButton* button = dialog.addButton(b.standard);
        if (!b.text.isEmpty())
            button->setText(b.text);
        // With defaultResult 0 this matches no button, as the boxes here use results from 1 up,
        // and Qt picks the default itself.
        if (b.result == box.defaultResult)
            dialog.setDefaultButton(button);
        results.insert(button, b.result);
    }
    enlargeFontByOnePoint(&dialog);
    dialog.adjustSize();
    // Runs after the font has grown, because sizeHint() measures the button's text in its current
    // font.
    for (const auto& b : box.buttons)
        if (b.widthDelta != 0) {
            QAbstractButton* button = dialog.button(b.standard);
            button->setMinimumWidth(button->sizeHint().width() + b.widthDelta);
        }
    centerOnScreen(&dialog);
    dialog.exec();
    // clickedButton() is null when the box was closed without an escape button to stand for it;
    // the lookup then falls back to closedResult.
    return results.value(dialog.clickedButton(), box.closedResult);
}

// For siNone the icon is null and its pixmap empty, so the image label of the custom dialog stays
// blank but keeps its place.
QIcon systemIcon(TSystemIcon icon)
{
    switch (icon) {
    case siInformation: return vx::standardIcon(QStyle::SP_MessageBoxInformation);
    case siWarning: return vx::standardIcon(QStyle::SP_MessageBoxWarning);
    case siError: return vx::standardIcon(QStyle::SP_MessageBoxCritical);
    case siQuestion: return vx::standardIcon(QStyle::SP_MessageBoxQuestion);
    case siNone: break;
    }
    return QIcon();
}

// Esc answers the third button only when there is one; the close box answers 2.
class FreeButtonBox : public QDialog {
public:
    using QDialog::QDialog;
    bool hasCancelButton = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Esc is caught here because QDialog would turn it into reject(), which answers 2. With
        // one or two buttons the key is swallowed and the box stays open.
        if (event->key() == Qt::Key_Escape) {
            if (hasCancelButton)
                done(3);
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void reject() override { done(2); }
};

// Centres on the owner's frame, title bar included. An owner at left 100 and 800 wide puts a
// window 300 wide at 100 + 250 = 350.
void centerOver(QWidget* w, const QWidget* owner)
{
    if (!owner)
        return centerOnScreen(w);
    const QRect o = owner->frameGeometry();
    w->move(o.left() + (o.width() - w->width()) / 2, o.top() + (o.height() - w->height()) / 2);
}

}  // namespace

// Picks the parent for a new box: the active modal window, else the window in front, else a
// visible parentless window. The modal one comes first because it blocks input to windows that are
// not its descendants. The last search skips message boxes, so a notice left open does not become
// the owner. A null result means the box gets no parent.
QWidget* vx::messageOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // A window just opened stands in front before the window system has made it active.
    if (QWidget* front = vx::windowInFront())
        return front;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->parentWidget() && !qobject_cast<QMessageBox*>(w))
            return w;
    return nullptr;
}

namespace {

void moveNotices(const QList<QPointer<QMessageBox>>& aNotices, QWidget* aTarget)
{
    // The pointers are guarded, so a notice closed and deleted in the meantime reads as null and
    // is skipped.
    for (QMessageBox* notice : aNotices) {
        if (!notice)
            continue;
        // Changing the parent hides a widget and resets its position, hence the saved place and
        // the new show(). The window flags are passed along because setParent() without them would
        // turn the notice into an embedded child.
        const QPoint place = notice->pos();
        notice->setParent(aTarget, notice->windowFlags());
        notice->move(place);
        notice->show();
        notice->raise();
    }
}

// Gives the lent notices back when the modal window hides (however it is closed).
class NoticeLoan : public QObject {
public:
    NoticeLoan(QWidget* aOwner, QWidget* aModal, QList<QPointer<QMessageBox>> aNotices)
        : QObject(aModal), owner_(aOwner), notices_(std::move(aNotices))
    {
        aModal->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Hide comes before the modal window is destroyed, which matters because the lent notices
        // are its children and would be deleted with it. Clearing the list makes a later Hide do
        // nothing, and returning false lets the window handle the event as usual.
        if (e->type() == QEvent::Hide && watched == parent()) {
            if (owner_)
                moveNotices(notices_, owner_);
            notices_.clear();
        }
        return false;
    }

private:
    QPointer<QWidget> owner_;
    QList<QPointer<QMessageBox>> notices_;
};

}  // namespace

// Moves the owner's visible notices under a modal window so that they stay usable while it is
// open, since Qt blocks windows outside the modal one's own family. Call it while the notices
// still belong to aOwner; only its direct children are considered.
void vx::lendNoticesTo(QWidget* aOwner, QWidget* aModal)
{
    if (!aOwner || !aModal)
        return;
    QList<QPointer<QMessageBox>> notices;
    // A modal message box is a question awaiting its own answer and stays put, unless it carries
    // kNoticeProperty.
    for (QMessageBox* notice : aOwner->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
        if (notice->isVisible() && (!notice->isModal() || notice->property(kNoticeProperty).toBool()))
            notices << notice;
    if (notices.isEmpty())
        return;
    moveNotices(notices, aModal);
    // The loan is a child of aModal and is deleted with it, so no pointer to it is kept.
    new NoticeLoan(aOwner, aModal, std::move(notices));
}

void ShowInfo(const QString& message)
{
    runStandardBox({QStringLiteral("info"), QGuiApplication::applicationDisplayName(), QMessageBox::NoIcon,
                    {{QMessageBox::Ok, QString(), 0, vx::mrOk}}, vx::mrOk},
                   message);
}

void ShowError(const QString& message)
{
    runStandardBox({QStringLiteral("error"), QStringLiteral("KLAIDA"), QMessageBox::Critical,
                    {{QMessageBox::Ok, QString(), 0, vx::mrOk}}, vx::mrOk},
                   message);
}

void vx::showMessageBox(const QString& caption, const QString& message)
{
    runStandardBox({QStringLiteral("warning"), caption, QMessageBox::Warning,
                    {{QMessageBox::Ok, QString(), 0, vx::mrOk}}, vx::mrOk},
                   message);
}

int ConfirmYesNo(const QString& message)
{
    return runStandardBox({QStringLiteral("confirmation"), kConfirmCaption, QMessageBox::Question,
                           {{QMessageBox::Yes, QStringLiteral("&Taip"), 0, vx::mrYes},
                            {QMessageBox::No, QStringLiteral("&Ne"), 0, vx::mrNo}},
                           vx::mrNo},
                          message);
}

// Three outcomes: mrYes to go on, mrBackupFirst to make a backup before going on, mrNo to stop.
// The backup itself is left to the caller, and closing the box counts as mrNo.
int ConfirmYesBackupNo(const QString& message)
{
    return runStandardBox({QStringLiteral("confirmation"), kConfirmCaption, QMessageBox::Question,
                           {{QMessageBox::Yes, QStringLiteral("&Taip"), 0, vx::mrYes},
                            {QMessageBox::Save, QStringLiteral("&Pirma atsarginė kopija, tada vykdyti"), 0,
                             vx::mrBackupFirst},
                            {QMessageBox::No, QStringLiteral("&Ne"), 0, vx::mrNo}},
                           vx::mrNo},
                          message);
}

// Here mrYes means that the changes are dropped; closing the box gives mrCancel, which keeps them.
int ConfirmDiscard(const QString& message)
{
    return runStandardBox({QStringLiteral("confirmation"), kConfirmCaption, QMessageBox::Question,
                           {{QMessageBox::Yes, QStringLiteral("&Neišsaugoti"), 10, vx::mrYes},
                            {QMessageBox::Cancel, QStringLiteral("Grįžti"), -10, vx::mrCancel}},
                           vx::mrCancel},
                          message);
}

// As in ConfirmDiscard, mrYes stands for dropping the changes; saving has its own result, mrSave.
// A caller must not read mrYes as consent to save.
int ConfirmSaveOrDiscard(const QString& message)
{
    // Enter keeps what the user confirmed: only the button that says so drops it.
    return runStandardBox({QStringLiteral("confirmation"), kConfirmCaption, QMessageBox::Question,
                           {{QMessageBox::Save, QStringLiteral("&Išsaugoti"), 10, vx::mrSave},
                            {QMessageBox::Discard, QStringLiteral("&Neišsaugoti"), 10, vx::mrYes},
                            {QMessageBox::Cancel, QStringLiteral("Grįžti"), 0, vx::mrCancel}},
                           vx::mrCancel, vx::mrSave},
                          message);
}

// Lays the box out by hand in fixed pixels, with the text wrapped at half the screen's width. The
// result of exec() is the button's number from 1, not a ModalResult. The dialog is returned
// unshown; the caller deletes it, and an Owner destroyed first takes it along.
QDialog* vx::buildCustomMessageDialog(const QString& Msg, const QString& Caption, const QString& Button1,
                                      const QString& Button2, const QString& Button3, TSystemIcon Icon,
                                      int DefaultKind, QWidget* Owner)
{
    auto* form = new FreeButtonBox(Owner);
    form->setWindowTitle(Caption);
    if (Owner)
        form->setFont(Owner->font());
    form->resize(160, 160);
    const QFontMetrics metrics(form->font());
    const int cy = metrics.boundingRect(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")).height();

    auto* image = new QLabel(form);
    image->setObjectName(QStringLiteral("Image"));
    image->setGeometry(20, int(cy * 1.5), 32, 32);
    image->setPixmap(systemIcon(Icon).pixmap(32, 32));

    const QScreen* screen = QGuiApplication::primaryScreen();
    const int maxWidth = screen ? screen->geometry().width() / 2 : 400;
    const QRect textRect = metrics.boundingRect(QRect(0, 0, maxWidth, 0), Qt::TextWordWrap, Msg);
    auto* label = new QLabel(Msg, form);
    label->setObjectName(QStringLiteral("Message"));
    label->setWordWrap(true);
    label->setGeometry(72, image->y(), textRect.width(), textRect.height());
    const int formWidth = label->x() + label->width() + 60;

    // A third text counts only when there is a second one, so the number of buttons and their
    // numbering have no gaps.
    QStringList texts{Button1};
    if (!Button2.isEmpty()) {
        texts << Button2;
        if (!Button3.isEmpty())
            texts << Button3;
    }
    // The buttons start 20 pixels below the lower of text and icon; the + 1 is there because
    // QRect::bottom() is the last row inside the rectangle.
    const int top = std::max(label->geometry().bottom(), image->geometry().bottom()) + 1 + 20;
    const int h = formWidth / 2;
    // Offsets from the form's middle for one, two or three buttons, 60 pixels wide with 8 between
    // them. A text 200 wide gives a form of 72 + 200 + 60 = 332 and a middle of 166, so two
    // buttons stand at 102 and 170.
    static const int lefts[3][3] = {{-30}, {-64, 4}, {-98, -30, 38}};
    QList<QPushButton*> buttons;
    for (int i = 0; i < texts.size(); ++i) {
        auto* button = new QPushButton(texts[i], form);
        button->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        button->setGeometry(h + lefts[texts.size() - 1][i], top, 60, 23);
        // With auto-default on, whichever button has the focus would take over Enter; off, Enter
        // stays with the default button set below.
        button->setAutoDefault(false);
        const int result = i + 1;
        QObject::connect(button, &QPushButton::clicked, form, [form, result] { form->done(result); });
        buttons << button;
    }
    form->hasCancelButton = texts.size() == 3;
    // DefaultKind counts from 1. A value other than 2 or 3, or one beyond the last button, selects
    // the first: 3 with two buttons gives index 0.
    const int defaultIndex = (DefaultKind == 2 || DefaultKind == 3) && DefaultKind <= texts.size() ? DefaultKind - 1 : 0;
    buttons[defaultIndex]->setDefault(true);
    buttons[defaultIndex]->setFocus();

    form->setFixedSize(formWidth, top + 23 + cy);
    centerOver(form, Owner);
    return form;
}

int CustomMessageDialog(const QString& Msg, const QString& Caption, const QString& Button1, const QString& Button2,
                        const QString& Button3, TSystemIcon Icon, int DefaultKind, QWidget* Owner)
{
    // Must follow the builder's rule for which buttons exist, so that the hook is offered the same
    // numbers the real dialog can return for its buttons.
    QList<int> results{1};
    if (!Button2.isEmpty()) {
        results << 2;
        if (!Button3.isEmpty())
            results << 3;
    }
    if (const auto answer = vx::answerMessageBox({Caption, Msg, QStringLiteral("custom"), results}))
        return *answer;
    std::unique_ptr<QDialog> form(
        vx::buildCustomMessageDialog(Msg, Caption, Button1, Button2, Button3, Icon, DefaultKind, Owner));
    return form->exec();
}

// Builds the chooser without running it. The object names matter: ChooseControlAccount finds the
// list by "Accounts" to read the choice.
TOKForm* vx::buildChooseControlAccount(TOKForm* Owner, const QString& Caption, const QString& TextLine, int Index,
                                       const QStringList& Items)
{
    auto* form = new TOKForm(Owner, QString());
    form->setPersistent(false);
    form->setWindowTitle(Caption);
    if (Owner)
        form->setFont(Owner->font());
    const int captionWidth = QFontMetrics(form->font()).horizontalAdvance(Caption);
    // The width grows with the caption: 148 pixels of caption give (148 - 48) * 1.4 + 240 = 380.
    const int width = int(std::lround((captionWidth - 48) * 1.4)) + 240;
    // An optional line of text above the list pushes everything below it down by 24 pixels, so the
    // form's height goes from 104 to 128.
    const int shift = TextLine.isEmpty() ? 0 : 24;
    if (shift) {
        auto* line = new QLabel(TextLine, form);
        line->setObjectName(QStringLiteral("TextLine"));
        line->setGeometry(7, 11, width - 11, 13);
    }
    auto* label = new QLabel(QStringLiteral("Kontrolinė sąskaita"), form);
    label->setGeometry(7, 11 + shift, 90, 13);
    auto* combo = new QComboBox(form);
    combo->setObjectName(QStringLiteral("Accounts"));
    combo->setEditable(false);
    combo->addItems(Items);
    combo->setCurrentIndex(Index);
    combo->setGeometry(103, 8 + shift, 113, 21);
    label->setBuddy(combo);

    const int height = 104 + shift;
    auto* panel = new QFrame(form);
    panel->setFrameShape(QFrame::Box);
    panel->setLineWidth(3);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Inactive, QPalette::Highlight));
    panel->setPalette(pal);
    panel->setGeometry((width - 29) / 2, height - 29 - 8, 29, 29);
    auto* run = new QToolButton(panel);
    run->setObjectName(QStringLiteral("Vykdyti"));
    run->setGeometry(3, 3, 20, 20);
    run->setIcon(vx::standardIcon(QStyle::SP_DialogApplyButton));
    run->setToolTip(QStringLiteral("Vykdyti"));
    QObject::connect(run, &QToolButton::clicked, form, [run] { TOKForm::OKClick(run); });

    form->setFixedSize(width, height);
    centerOver(form, Owner);
    return form;
}

// Index is both the initial selection and the answer. It is written only after the real dialog
// ends with mrOk; a cancelled choice leaves it alone, and so does an answer from the hook, even
// mrOk.
int ChooseControlAccount(TOKForm* Owner, const QString& Caption, const QString& TextLine, int& Index,
                         const QStringList& Items)
{
    if (const auto answer =
            vx::answerMessageBox({Caption, TextLine, QStringLiteral("choice"), {vx::mrOk, vx::mrCancel}}))
        return *answer == vx::mrOk ? vx::mrOk : vx::mrCancel;
    std::unique_ptr<TOKForm> form(vx::buildChooseControlAccount(Owner, Caption, TextLine, Index, Items));
    if (form->exec() != vx::mrOk)
        return vx::mrCancel;
    Index = form->findChild<QComboBox*>(QStringLiteral("Accounts"))->currentIndex();
    return vx::mrOk;
}

// Blocks the caller for about the given time while the window shows. An answer from the hook skips
// the wait as well as the window, and its value is ignored.
void ShowInfoForSeconds(const QString& message, int seconds)
{
    if (vx::answerMessageBox({QStringLiteral("Info"), message, QStringLiteral("info"), {}}))
        return;
    QWidget window(nullptr, Qt::Dialog);
    window.setWindowTitle(QStringLiteral("Info"));
    window.resize(300, 100);
    auto* text = new QTextEdit(&window);
    text->setReadOnly(true);
    text->setPlainText(message);
    QPalette pal = text->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Inactive, QPalette::Window));
    text->setPalette(pal);
    text->setGeometry(8, 9, 256, 64);
    centerOver(&window, QApplication::activeWindow());
    window.show();
    // A hundred slices of seconds * 10 ms add up to the whole time: 3 seconds are 100 slices of 30
    // ms, plus whatever the events take. Without processEvents() in between the window would not
    // get painted.
    for (int i = 0; i < 100; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(seconds * 10);
    }
}

// Returns an empty text when the choice is cancelled. One trailing separator is removed from the
// start folder, so "D:/Data/" opens as "D:/Data".
QString SelectFolder(const QString& Title, const QString& InitialFolder)
{
    if (const auto answer = vx::answerFolderRequest(Title, InitialFolder))
        return *answer;
    QString start = InitialFolder;
    if (start.endsWith(QLatin1Char('/')) || start.endsWith(QLatin1Char('\\')))
        start.chop(1);
    QFileDialog picker(nullptr, Title, start);
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    // The toolkit's own width leaves the list's last column (when each folder changed) a few
    // characters; widened by one such time, with that column taking the room, it reads whole.
    const QString changed =
        QLocale::system().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59)), QLocale::ShortFormat);
    // The sample date has two digits in day, month, hour and minute, so the measured text is a
    // long one even in locales that drop leading zeros.
    picker.resize(picker.width() + picker.fontMetrics().horizontalAdvance(changed), picker.height());
    // The list is looked up by the name the toolkit's own dialog gives it; where it is not found,
    // only this stretching is skipped.
    if (auto* list = picker.findChild<QTreeView*>(QStringLiteral("treeView")))
        list->header()->setStretchLastSection(true);
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return {};
    return picker.selectedFiles().constFirst();
}

QString SelectOpenFile(const QString& Title, const QString& InitialFile, const QString& Filter)
{
    if (const auto answer = vx::answerFileRequest(Title, InitialFile, Filter))
        return *answer;
    return QFileDialog::getOpenFileName(nullptr, Title, InitialFile, Filter);
}

// One frame of a four-phase cycle: the right edge runs out to the width, the left edge follows
// until the bar is empty, the left edge returns to 0, then the right edge does. Each edge is
// clamped before the phase changes, which keeps 0 <= left <= right <= width. With width 100 and
// step 8, right goes 96, then 104 is cut to 100 and phase 1 begins.
void vx::AnimationBand::advance()
{
    switch (phase) {
    case 0:
        right += step;
        if (right > width) {
            right = width;
            phase = 1;
        }
        break;
    case 1:
        left += step;
        if (left >= right) {
            left = right;
            phase = 2;
        }
        break;
    case 2:
        left -= step;
        if (left < 1) {
            left = 0;
            phase = 3;
        }
        break;
    default:
        right -= step;
        if (right < 1) {
            right = 0;
            phase = 0;
        }
        break;
    }
}

namespace {
// Holds a reference to the animation's band, not a copy, so each repaint shows the current edges;
// the widget must therefore be gone before the TAnimationThread that owns the band. Mouse events
// pass through to what lies beneath.
class BandWidget : public QWidget {
public:
    BandWidget(QWidget* parent, const vx::AnimationBand& band, QColor bk, QColor fg)
        : QWidget(parent), band_(band), bk_(bk), fg_(fg)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), bk_);
        if (band_.right > band_.left)
            p.fillRect(QRect(band_.left, 0, band_.right - band_.left, height()), fg_);
    }

private:
    const vx::AnimationBand& band_;
    QColor bk_, fg_;
};
}  // namespace

// Despite the name no thread is started: a timer on the creating thread advances the band, so a
// busy caller has to let events through for the bar to move.
TAnimationThread::TAnimationThread(QWidget* PaintSurface, const QRect& PaintRect, const QColor& bkColor,
                                   const QColor& barColor, int Interval)
    : FWnd(PaintSurface), FPaintRect(PaintRect), FbkColor(bkColor), FfgColor(barColor), FInterval(Interval),
      band_(PaintRect.width())
{
    overlay_ = new BandWidget(PaintSurface, band_, bkColor, barColor);
    overlay_->setGeometry(PaintRect);
    overlay_->show();
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &TAnimationThread::frame);
    timer_->start(Interval);
}

// The overlay is a child of the paint surface, which deletes it when destroyed, so it is deleted
// here only while the surface exists. After Terminate() the pointer is null and the delete does
// nothing.
TAnimationThread::~TAnimationThread()
{
    if (FWnd)
        delete overlay_;
}

void TAnimationThread::frame()
{
    band_.advance();
    if (FWnd)
        overlay_->update();
}

// Stops the timer first so that no further frame touches the overlay, then repaints the surface it
// covered. Deletion is deferred to the event loop; an owner may still delete the object at once,
// as ProgressStop does, since Qt discards the pending request with it.
void TAnimationThread::Terminate()
{
    timer_->stop();
    if (FWnd) {
        delete overlay_;
        FWnd->update();
    }
    overlay_ = nullptr;
    deleteLater();
}

// Meant to be called often from a long loop: calls less than 25 ms after the last pass return at
// once, and the first one goes through. User input is held back in the queue, so a click cannot
// start another action in the middle of the loop. The clock is shared by all callers and restarts
// after the events are done.
void TAnimationThread::Pump()
{
    static QElapsedTimer sinceLast;
    constexpr int kFrameMs = 25;
    if (sinceLast.isValid() && sinceLast.elapsed() < kFrameMs)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sinceLast.start();
}

namespace vx {

// Marks a form as waiting for a folder choice for as long as the scope lives: flag set, box
// disabled, form slightly transparent. The form, the box and the flag must outlive it.
FolderChoiceScope::FolderChoiceScope(QWidget* aForm, QWidget* aBox, bool& aChoosing)
    : form_(aForm), box_(aBox), choosing_(aChoosing)
{
    choosing_ = true;
    box_->setEnabled(false);
    form_->setWindowOpacity(0.8);
}

// Runs on every way out of the block, early returns included. It sets fixed values instead of
// restoring earlier ones, so the box ends up enabled and the form opaque whatever they were
// before.
FolderChoiceScope::~FolderChoiceScope()
{
    form_->setWindowOpacity(1.0);
    box_->setEnabled(true);
    choosing_ = false;
}

}  // namespace vx
