#pragma once

#include <QDate>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <functional>

class QCalendarWidget;
class TClock;

// The one date field of the program's windows: typed as "dd.mm.yyyy" under a mask whose empty form is
// "  .  .    ", or picked from a Russian calendar that opens at the field's date (today when it is empty),
// whatever the desktop's language. A text that is neither empty nor a whole valid date is not taken for
// "no date": the window's check refuses it, naming the field by its caption; so is an empty field that
// must hold a date, and a date outside the field's range.
class TDateField : public QLineEdit
{
    Q_OBJECT
public:
    // `clock` gives the field its today and outlives it.
    explicit TDateField(const TClock& clock, QWidget* parent = nullptr);
    QDate date() const;
    void setDate(const QDate& date);
    void clearDate() { setDate({}); }

    // The label the field goes by in messages ("Дата документа").
    void setCaption(const QString& caption) { m_caption = caption; }
    QString caption() const;
    // Nothing typed.
    bool isBlank() const;
    // A field that must hold a date refuses to stay empty.
    void setRequired(bool required) { m_required = required; }
    // The earliest and latest dates the field takes (either may be left invalid); the calendar offers no other.
    void setDateRange(const QDate& earliest, const QDate& latest);
    // Empty when that is allowed, or a whole valid date within the range.
    bool isValidInput() const;

    // The calendar, made at first use; shown by the field's button.
    QCalendarWidget* Calendar();
    void ShowCalendar();
    // Where the calendar opens when the field is empty: today by the field's clock.
    QDate Today() const;

    // The refusal for this field's text.
    QString InvalidMessage() const;
    // The first visible, enabled date field of `window` holding an invalid text: false with its message,
    // and the field focused.
    [[nodiscard]] static bool CheckDates(QWidget* window, QString& error);

signals:
    // A date picked from the calendar.
    void datePicked(const QDate& date);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const TClock& m_clock;
    QString m_caption;
    QCalendarWidget* m_calendar = nullptr;
    bool m_required = false;
    QDate m_earliest;
    QDate m_latest;
};

// A grid cell holding a date, edited in a TDateField; an invalid text is refused with a message naming
// the column, and the cell keeps its value. A cell whose value is a date gets a date, a text cell gets
// "dd.MM.yyyy".
class TDateDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // `clock` gives the editors their today and outlives the delegate. `dateValues`: the model holds dates
    // (a table's date field), else texts. `refuse` shows the message (a warning box unless a test gives another).
    TDateDelegate(const TClock& clock, QString caption, bool dateValues, QObject* parent,
        std::function<void(const QString&)> refuse = {});

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    const TClock& m_clock;
    QString m_caption;
    bool m_dateValues;
    std::function<void(const QString&)> m_refuse;
};
