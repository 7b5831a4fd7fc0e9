#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLayout>
#include <QStyle>
#include <QTimer>

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/MyErrors.h"
#include "shell/ButtonImages.h"
#include "shell/MyDlgs.h"
#include "data/SystemClock.h"

TMyDateTimePicker::TMyDateTimePicker(QWidget* parent) : QLineEdit(parent)
{
    QAction* drop = addAction(vx::standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("DropDown"));
    connect(drop, &QAction::triggered, this, &TMyDateTimePicker::DropDown);
    connect(this, &QLineEdit::textEdited, this, &TMyDateTimePicker::typed);
    showDateFormat();
}

QString TMyDateTimePicker::dateFormat()
{
    return LocaleDateFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd") : LocaleDateFormat;
}

// Display updates use setText, which raises no edit signal: focus moves never change.
// An empty date stays empty while it is edited too: a day shown on entering it would
// look like a value the field holds, and leaving it would drop that day without a word.
// The form to type it in stands in the field instead, and the calendar opens on today.
void TMyDateTimePicker::showDateFormat()
{
    setPlaceholderText(datePicture());
    if (!date_.isValid()) {
        clear();
        showsDate_ = false;
        return;
    }
    setText(date_.toString(dateFormat()));
    showsDate_ = true;
}

QString TMyDateTimePicker::datePicture()
{
    // The format's letters as a Lithuanian writes a date's form: metai, mėnuo, diena.
    QString picture = dateFormat();
    picture.replace(u'y', u'm').replace(u'M', u'm');
    return picture;
}

void TMyDateTimePicker::SetDate(const QDate& Value)
{
    const QDate value = Value.isValid() ? Value : QDate();
    if (value == date_)
        return;
    date_ = value;
    if (date_.isValid()) {
        showDateFormat();
    } else {
        clear();
        showsDate_ = false;
    }
}

void TMyDateTimePicker::setColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
}

QColor TMyDateTimePicker::Color() const { return palette().color(QPalette::Base); }

void TMyDateTimePicker::changed()
{
    if (OnChange)
        OnChange(this);
}

QDate TMyDateTimePicker::readDate(const QString& text)
{
    const QString t = text.trimmed();
    for (const QString& format : {dateFormat(), QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy.MM.dd"),
                                  QStringLiteral("yyyyMMdd")}) {
        const QDate date = QDate::fromString(t, format);
        if (date.isValid())
            return date;
    }
    // The company's picture with a two-digit year, as its reports print dates: the year
    // goes through the century window. Only a text of the picture's own shape is taken.
    if (t.size() == IntDate2Str(20000101).size()) {
        int errorAt = 0;
        const int32_t date = ShortStr2IntDate(t, errorAt);
        if (errorAt == 0 && date > 0 && IntDate2Str(date) == t)
            return IntDate2DateTime(date);
    }
    return {};
}

bool TMyDateTimePicker::inRange(const QDate& date) const
{
    return date.isValid() && !(MinDate.isValid() && date < MinDate) && !(MaxDate.isValid() && date > MaxDate);
}

void TMyDateTimePicker::typed(const QString& text)
{
    const QDate date = readDate(text);
    if (!inRange(date))
        return;
    if (date != date_) {
        date_ = date;
        changed();
    }
}

void TMyDateTimePicker::picked(const QDate& date)
{
    if (calendar_)
        calendar_->hide();
    const bool differs = date != date_;
    date_ = date;
    showDateFormat();
    if (differs)
        changed();
}

// Opening the pop-up is no change of the date.
void TMyDateTimePicker::DropDown()
{
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        // The system's own language whatever the desktop's locale.
        calendar_->setLocale(QLocale(QLocale::Lithuanian, QLocale::Lithuania));
        calendar_->setFirstDayOfWeek(Qt::Monday);
        connect(calendar_, &QCalendarWidget::clicked, this, &TMyDateTimePicker::picked);
        connect(calendar_, &QCalendarWidget::activated, this, &TMyDateTimePicker::picked);
    }
    calendar_->setDateRange(MinDate.isValid() ? MinDate : QDate(1753, 1, 1),
                            MaxDate.isValid() ? MaxDate : QDate(9999, 12, 31));
    calendar_->setSelectedDate(date_.isValid() ? date_ : vx::currentDate());
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
}

void TMyDateTimePicker::focusInEvent(QFocusEvent* event)
{
    eFlag = true;
    if (!keepText_)
        showDateFormat();
    if (fOnEnter)
        fOnEnter(this);
    QLineEdit::focusInEvent(event);
    // The whole date is selected, so that typing replaces it; after a click the press
    // itself places the cursor first, hence the deferred selection.
    if (!keepText_ && event->reason() != Qt::PopupFocusReason)
        QTimer::singleShot(0, this, [this] {
            if (hasFocus())
                selectAll();
        });
}

void TMyDateTimePicker::focusOutEvent(QFocusEvent* event)
{
    // The calendar pop-up takes the focus while it is open.
    // A typed text that is no date is said, and the user stays to mend it: snapping back to
    // the old date would lose the typing without a word. A window change (the message box
    // itself) is no leaving.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !complaining_ &&
        !text().trimmed().isEmpty() && !inRange(readDate(text()))) {
        complaining_ = true;
        ShowError(EVexadorException(1037, text().trimmed(), dateFormat()).message());
        complaining_ = false;
        QLineEdit::focusOutEvent(event);
        keepText_ = true;
        setFocus(Qt::OtherFocusReason);
        keepText_ = false;
        selectAll();
        return;
    }
    if (reason != Qt::PopupFocusReason) {
        eFlag = false;
        showDateFormat();
        if (fOnExit)
            fOnExit(this);
    }
    QLineEdit::focusOutEvent(event);
}

void TMyDateTimePicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        delFlag = true;
        return;
    }
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)))
        return DropDown();
    QLineEdit::keyPressEvent(event);
}

void TMyDateTimePicker::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && delFlag) {
        delFlag = false;
        const bool hadDate = date_.isValid();
        date_ = QDate();
        clear();
        showsDate_ = false;
        // Clearing is the user's change of the date.
        if (hadDate)
            changed();
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

TDemoDate::TDemoDate(QWidget* PlaceHolder) : QWidget(PlaceHolder ? PlaceHolder->parentWidget() : nullptr)
{
    hide();
    if (!PlaceHolder)
        return;
    QWidget* parent = PlaceHolder->parentWidget();
    fDateTimePicker = new TMyDateTimePicker(parent);
    fDateTimePicker->setProperty("Tag", PlaceHolder->property("Tag"));
    fDateTimePicker->setGeometry(PlaceHolder->x(), PlaceHolder->y(), PlaceHolder->width(), 21);
    // A placeholder in a layout has no place of its own yet: the picker takes its cell, so
    // that it never lies over the controls beside it. The placeholder itself is not shown.
    if (QLayout* layout = parent ? parent->layout() : nullptr)
        delete layout->replaceWidget(PlaceHolder, fDateTimePicker);
    PlaceHolder->hide();
}

QDate TDemoDate::Date() const { return fDateTimePicker ? fDateTimePicker->Date() : QDate(); }

void TDemoDate::setDate(const QDate& value)
{
    if (fDateTimePicker)
        fDateTimePicker->SetDate(value);
}

QDate TDemoDate::MinDate() const { return fDateTimePicker ? fDateTimePicker->MinDate : QDate(); }

void TDemoDate::setMinDate(const QDate& value)
{
    if (fDateTimePicker)
        fDateTimePicker->MinDate = value;
}

QDate TDemoDate::MaxDate() const { return fDateTimePicker ? fDateTimePicker->MaxDate : QDate(); }

void TDemoDate::setMaxDate(const QDate& value)
{
    if (fDateTimePicker)
        fDateTimePicker->MaxDate = value;
}

QColor TDemoDate::Color() const { return fDateTimePicker ? fDateTimePicker->Color() : QColor(); }

void TDemoDate::setColor(const QColor& value)
{
    if (!fDateTimePicker)
        return;
    fDateTimePicker->setColor(value);
    QFont font = fDateTimePicker->font();
    font.setStrikeOut(value == kDateErrorColor);
    fDateTimePicker->setFont(font);
}

void TDemoDate::setOnChange(TNotifyEvent handler)
{
    if (fDateTimePicker)
        fDateTimePicker->OnChange = std::move(handler);
}

void TDemoDate::setOnEnter(TNotifyEvent handler)
{
    if (fDateTimePicker)
        fDateTimePicker->fOnEnter = std::move(handler);
}

void TDemoDate::setOnExit(TNotifyEvent handler)
{
    if (fDateTimePicker)
        fDateTimePicker->fOnExit = std::move(handler);
}
