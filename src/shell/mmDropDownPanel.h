#pragma once
// The date edit of the dialogs: TMyDateTimePicker is a line edit with a calendar pop-up
// that can also be empty (a null date shows no date, only the form to type one in);
// TDemoDate is the hidden wrapper a form creates in place of a placeholder and talks
// to. Focus moves and opening the pop-up never raise OnChange; Delete clears the date.
// Dates are shown by LocaleDateFormat. User-interface thread only.
#include <QColor>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <functional>

class QCalendarWidget;

using TNotifyEvent = std::function<void(QObject* Sender)>;

// The colour that marks a date which failed a check (0xE0E0FA as blue-green-red).
inline const QColor kDateErrorColor{0xFA, 0xE0, 0xE0};

class TMyDateTimePicker : public QLineEdit {
    Q_OBJECT
public:
    explicit TMyDateTimePicker(QWidget* parent = nullptr);

    QDate Date() const { return date_; }
    // Only a different value is taken; a null date shows blanks.
    void SetDate(const QDate& Value);
    QDate MinDate;
    QDate MaxDate;
    void setColor(const QColor& color);
    QColor Color() const;
    // Shown now: the date in the date format, or nothing for an empty date.
    bool showsDate() const { return showsDate_; }
    void DropDown();
    QCalendarWidget* calendar() const { return calendar_; }
    // A date typed in the shown picture or as yyyy-mm-dd, yyyy.mm.dd or yyyymmdd; null otherwise.
    static QDate readDate(const QString& text);
    // The form a date is typed in, as an empty field shows it ("mmmm.mm.dd").
    static QString datePicture();

    TNotifyEvent OnChange;
    TNotifyEvent fOnEnter;
    TNotifyEvent fOnExit;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    static QString dateFormat();
    void showDateFormat();
    bool inRange(const QDate& date) const;
    void typed(const QString& text);
    void picked(const QDate& date);
    void changed();

    QDate date_;
    bool showsDate_ = false;
    bool eFlag = false;    // the picker has the focus
    bool delFlag = false;  // Delete was pressed
    bool complaining_ = false;  // the bad-date message is shown
    bool keepText_ = false;     // the focus comes back to a refused text
    QCalendarWidget* calendar_ = nullptr;
};

class TDemoDate : public QWidget {
    Q_OBJECT
public:
    // Takes the placeholder's parent, tag, left, top and width (height 21); without a
    // placeholder no picker is made and every property reads empty.
    explicit TDemoDate(QWidget* PlaceHolder);

    TMyDateTimePicker* GetControl() const { return fDateTimePicker; }

    QDate Date() const;
    void setDate(const QDate& value);
    QDate MinDate() const;
    void setMinDate(const QDate& value);
    QDate MaxDate() const;
    void setMaxDate(const QDate& value);
    QColor Color() const;
    // The error colour strikes the date through; any other colour removes that.
    void setColor(const QColor& value);
    void setOnChange(TNotifyEvent handler);
    void setOnEnter(TNotifyEvent handler);
    void setOnExit(TNotifyEvent handler);

private:
    QPointer<TMyDateTimePicker> fDateTimePicker;
};
