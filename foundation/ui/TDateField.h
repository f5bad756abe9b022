#pragma once

#include <QDate>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <functional>

class QCalendarWidget;

// The one date field of the creation and answer windows: typed as "dd.mm.yyyy" under a mask whose empty
// form is "  .  .    ", or picked from a Russian calendar that opens at the field's date (today when it
// is empty). A text that is neither empty nor a whole valid date is not taken for "no date": the window's
// check refuses it, naming the field by its caption.
class TDateField : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDateField(QWidget* parent = nullptr);
    QDate date() const;
    void setDate(const QDate& date);
    void clearDate() { setDate({}); }

    // The label the field goes by in messages ("Дата документа").
    void setCaption(const QString& caption) { m_caption = caption; }
    QString caption() const;
    // Nothing typed.
    bool isBlank() const;
    // Empty, or a whole valid date.
    bool isValidInput() const { return isBlank() || date().isValid(); }

    // The calendar, made at first use; shown by the field's button.
    QCalendarWidget* Calendar();
    void ShowCalendar();
    // Where the calendar opens when the field is empty; today unless a test says otherwise.
    static void SetToday(std::function<QDate()> today);
    static QDate Today();

    // The refusal for this field's text.
    QString InvalidMessage() const;
    // The first visible, enabled date field of `window` holding an invalid text: false with its message,
    // and the field focused.
    [[nodiscard]] static bool CheckDates(QWidget* window, QString& error);

signals:
    // A date picked from the calendar.
    void datePicked(const QDate& date);

private:
    QString m_caption;
    QCalendarWidget* m_calendar = nullptr;
};

// A grid cell holding a date, edited in a TDateField; an invalid text is refused with a message naming
// the column, and the cell keeps its value. A cell whose value is a date gets a date, a text cell gets
// "dd.MM.yyyy".
class TDateDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // `dateValues`: the model holds dates (a table's date field), else texts. `refuse` shows the message
    // (a warning box unless a test gives another).
    TDateDelegate(QString caption, bool dateValues, QObject* parent, std::function<void(const QString&)> refuse = {});

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
    QString m_caption;
    bool m_dateValues;
    std::function<void(const QString&)> m_refuse;
};
