#include "shell/MyForms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHideEvent>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <cmath>

#include "shell/MessageHook.h"

namespace vx {

namespace {
std::optional<int>& pinnedDpi()
{
    static std::optional<int> dpi;
    return dpi;
}

constexpr int kScreenBottomMargin = 32;  // the task bar's room below a window

QScreen* formScreen(const QWidget* w)
{
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}
}  // namespace

void keepWithinScreen(QWidget& aWindow)
{
    const QScreen* screen = formScreen(&aWindow);
    if (!screen)
        return;
    // The work area, without the panels of the desktop; the frame with its title bar stays in
    // it, so that the window can be grabbed and moved. A window reaching below the area's
    // last 32 pixels goes to its top first, and is made shorter only when that is not enough
    // (the 32 pixels then hold the frame's title bar).
    const QRect area = screen->availableGeometry();
    const QRect frame = aWindow.frameGeometry();
    const int frameWidth = frame.width() - aWindow.width();
    const int limit = area.top() + area.height() - kScreenBottomMargin;
    QPoint place = frame.topLeft();
    if (place.y() < area.top() || place.y() + frame.height() > limit)
        place.setY(area.top());
    if (place.y() + frame.height() > limit)
        aWindow.resize(aWindow.width(), std::max(area.height() - kScreenBottomMargin, aWindow.minimumHeight()));
    if (frame.width() > area.width())
        aWindow.resize(std::max(area.width() - frameWidth, aWindow.minimumWidth()), aWindow.height());
    const int width = aWindow.frameGeometry().width();
    if (place.x() + width > area.left() + area.width())
        place.setX(area.left() + area.width() - width);
    if (place.x() < area.left())
        place.setX(area.left());
    if (place != frame.topLeft())
        aWindow.move(place);
}

int screenPixelsPerInch()
{
    if (pinnedDpi())
        return *pinnedDpi();
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? qRound(s->logicalDotsPerInch()) : 96;
}

void pinScreenPixelsPerInch(std::optional<int> dpi) { pinnedDpi() = dpi; }

QRect rescaleForDpi(const QRect& stored, int storedDpi, int currentDpi)
{
    if (storedDpi <= 0 || storedDpi == currentDpi)
        return stored;
    const int width = int(std::lround(double(currentDpi) * stored.width() * 1.06 / storedDpi));
    const int height = currentDpi * stored.height() / storedDpi;
    return QRect(stored.left(), stored.top(), width, height);
}

// Proportional stretching: the layout recorded at the form's minimum size is scaled
// with the form in the flex directions, fonts with the smaller of the two factors.
class FormResizer : public QObject {
public:
    explicit FormResizer(QWidget* form) : QObject(form), form_(form) {}

    bool flexWidth = false;
    bool flexHeight = false;

    void recordLayout()
    {
        base_ = form_->size();
        items_.clear();
        // A form laid out by Qt's layouts stretches by them; scaling its widgets (and fonts)
        // as well would fight the layout and grow captions past their room. The navigation
        // panel keeps its size and place (the record-dialog base centres it at the bottom).
        if (!form_->layout())
            for (QWidget* w : form_->findChildren<QWidget*>())
                if (!w->isWindow() && !onNavigationPanel(w))
                    items_.append(Item{w, w->geometry(), w->font().pointSizeF()});
        form_->installEventFilter(this);
    }

    void apply()
    {
        if (base_.isEmpty())
            return;
        const double fx = flexWidth ? double(form_->width()) / base_.width() : 1.0;
        const double fy = flexHeight ? double(form_->height()) / base_.height() : 1.0;
        const double ff = std::min(fx, fy);
        for (const Item& item : items_) {
            QWidget* w = item.widget;
            if (!w)
                continue;
            const QRect& g = item.geometry;
            w->setGeometry(int(g.x() * fx), int(g.y() * fy), int(g.width() * fx), int(g.height() * fy));
            if (item.pointSize > 0) {
                QFont f = w->font();
                f.setPointSizeF(item.pointSize * ff);
                w->setFont(f);
            }
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == form_ && event->type() == QEvent::Resize)
            apply();
        return false;
    }

private:
    bool onNavigationPanel(const QWidget* w) const
    {
        for (; w && w != form_; w = w->parentWidget())
            if (w->objectName() == QLatin1String("NavPanel"))
                return true;
        return false;
    }

    struct Item {
        QPointer<QWidget> widget;
        QRect geometry;
        qreal pointSize;
    };

    QWidget* form_;
    QSize base_;
    QList<Item> items_;
};

QWidget* mainFormOf(QWidget* aDialog)
{
    QWidget* w = aDialog->parentWidget();
    while (w && w->parentWidget())
        w = w->parentWidget();
    return w;
}

}  // namespace vx

namespace {
const char* const kPlaceValues[] = {"Left", "Top", "Width", "Height"};
constexpr int kDesignDpi = 96;
}  // namespace

TPersistentForm::TPersistentForm(QWidget* aOwner, const QString& name) : QDialog(aOwner)
{
    setObjectName(name);
    fEnabled = true;
    fManufacturer = QStringLiteral("Kevrolith");
    fProduct = QStringLiteral("Vexador");
    fSubKey = name;
}

TPersistentForm::~TPersistentForm()
{
    // A window freed while it is shown (a document's finished registration) hides only in
    // the base destructor, past this class's hide.
    if (isVisible())
        opener_.leaving(this);
}

QString TPersistentForm::ApplicationKey() const
{
    QString key = QStringLiteral("Software");
    if (!fManufacturer.isEmpty())
        key += QLatin1Char('\\') + fManufacturer;
    key += QLatin1Char('\\') + (fProduct.isEmpty() ? QGuiApplication::applicationDisplayName() : fProduct);
    if (!fVersion.isEmpty())
        key += QLatin1Char('\\') + fVersion;
    if (!fSubKey.isEmpty())
        key += QLatin1Char('\\') + fSubKey;
    return key;
}

// The settings store's file stands for the first two key levels, the group for the rest.
std::unique_ptr<QSettings> TPersistentForm::openSettings() const
{
    const QString product = fProduct.isEmpty() ? QGuiApplication::applicationDisplayName() : fProduct;
    return std::make_unique<QSettings>(QSettings::UserScope, fManufacturer, product);
}

QString TPersistentForm::settingsGroup() const
{
    QString group;
    if (!fVersion.isEmpty())
        group += fVersion + QLatin1Char('/');
    if (!fSubKey.isEmpty())
        group += fSubKey + QLatin1Char('/');
    return group + QStringLiteral("Position");
}

namespace {
QString splitterLeftKey(const QString& aGroup) { return aGroup + QStringLiteral("/Splitter/Left"); }
}  // namespace

void TPersistentForm::RestoreSplitterPlace(QSplitter* aSplitter)
{
    bool readable = false;
    const int left = openSettings()->value(splitterLeftKey(settingsGroup())).toInt(&readable);
    if (!readable || left < 0)
        return;
    const QList<int> sizes = aSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total > 0 && left != sizes.value(0))
        aSplitter->setSizes({std::min(left, total), std::max(0, total - left)});
}

void TPersistentForm::StoreSplitterPlace(const QSplitter* aSplitter)
{
    openSettings()->setValue(splitterLeftKey(settingsGroup()), aSplitter->sizes().value(0));
}

void TPersistentForm::MoveToPosition()
{
    if (!fEnabled)
        return;
    const int dpi = vx::screenPixelsPerInch();
    const auto settings = openSettings();
    settings->beginGroup(settingsGroup());
    const bool keyPresent = !settings->childKeys().isEmpty();
    placing_ = true;
    if (keyPresent) {
        int values[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i)
            values[i] = settings->value(QLatin1String(kPlaceValues[i])).toInt(&ok);
        if (ok) {
            const int storedDpi = settings->value(QStringLiteral("PixelsPerInch"), kDesignDpi).toInt();
            const QRect stored(values[0], values[1], values[2], values[3]);
            const QRect place = vx::rescaleForDpi(stored, storedDpi, dpi);
            if (storedDpi != dpi)
                fMoved = true;
            move(place.topLeft());
            resize(place.size());
        }
    } else if (dpi != kDesignDpi) {
        resize(vx::rescaleForDpi(QRect(QPoint(), size()), kDesignDpi, dpi).size());
        fMoved = true;
    }
    placing_ = false;
}

void TPersistentForm::keepAboveScreenBottom()
{
    placing_ = true;
    vx::keepWithinScreen(*this);
    placing_ = false;
}

// The derived form has built its controls and design size by now, which is what the
// stored place replaces.
void TPersistentForm::placeBeforeFirstShow()
{
    if (vx::screenPixelsPerInch() != kDesignDpi)
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    MoveToPosition();
    keepAboveScreenBottom();
    // A size computed only from a DPI change is written back only after the user moves.
    fMoved = false;
    placed_ = true;
}

void TPersistentForm::FormClose()
{
    if (!fEnabled || !fMoved)
        return;
    const auto settings = openSettings();
    settings->beginGroup(settingsGroup());
    settings->setValue(QStringLiteral("Left"), x());
    settings->setValue(QStringLiteral("Top"), y());
    settings->setValue(QStringLiteral("Width"), width());
    settings->setValue(QStringLiteral("Height"), height());
    settings->setValue(QStringLiteral("PixelsPerInch"), vx::screenPixelsPerInch());
    settings->endGroup();
    settings->sync();
    fMoved = false;
}

void TPersistentForm::showEvent(QShowEvent* event)
{
    const bool first = !placed_;
    if (first)
        placeBeforeFirstShow();
    QDialog::showEvent(event);
    // A window opened by the user comes to the front with the focus, even when the window
    // that asked for it (a card opening its report) takes the focus back on its next turn.
    if (first && isWindow()) {
        opener_.shown(this);
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                vx::bringToFront(this);
        });
    }
}

void TPersistentForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (isWindow() && !event->spontaneous())
        opener_.leaving(this);
}

void TPersistentForm::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted())
        FormClose();
}

// accept(), reject() and done() close a dialog without a close event.
void TPersistentForm::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TPersistentForm::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    if (isVisible() && !placing_)
        fMoved = true;
}

void TPersistentForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (isVisible() && !placing_)
        fMoved = true;
}

void TPersistentForm::SetStretched(stretch_set_type Value)
{
    if (Value == fStretched)
        return;
    setUpdatesEnabled(false);
    placing_ = true;
    if (Value & (strHORIZONTAL | strVERTICAL)) {
        oldWidth = width();
        oldHeight = height();
        if (Value & strHORIZONTAL) {
            if (minimumWidth() != 0)
                resize(minimumWidth(), height());
            setMaximumWidth(QWIDGETSIZE_MAX);
        }
        if (Value & strVERTICAL) {
            if (minimumHeight() != 0)
                resize(width(), minimumHeight());
            setMaximumHeight(QWIDGETSIZE_MAX);
        }
        if (!FormResizer1)
            FormResizer1 = new vx::FormResizer(this);
        FormResizer1->flexWidth = Value & strHORIZONTAL;
        FormResizer1->flexHeight = Value & strVERTICAL;
        FormResizer1->recordLayout();
        resize(oldWidth, oldHeight);
        FormResizer1->apply();  // a hidden form gets no resize event
    } else {
        resize(minimumWidth() != 0 ? minimumWidth() : width(), minimumHeight() != 0 ? minimumHeight() : height());
        delete FormResizer1;
        FormResizer1 = nullptr;
    }
    placing_ = false;
    setUpdatesEnabled(true);
    fStretched = Value;
}

void TOKForm::OKClick(QObject* Sender)
{
    auto* button = qobject_cast<QAbstractButton*>(Sender);
    auto* panel = button ? qobject_cast<QFrame*>(button->parent()) : nullptr;
    auto* form = panel ? qobject_cast<QDialog*>(panel->parent()) : nullptr;
    if (form)
        form->done(vx::mrOk);
}
