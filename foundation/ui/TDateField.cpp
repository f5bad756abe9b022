#include "TDateField.h"

#include "Clock.h"
#include "CommitOnPick.h"
#include "Unit_Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

const QString kFormat = u"dd.MM.yyyy"_s;

// A small sheet of a calendar: no icon theme can be relied on.
QIcon calendarIcon()
{
    QPixmap sheet(16, 16);
    sheet.fill(Qt::transparent);
    QPainter p(&sheet);
    p.setPen(QColor(0x44, 0x44, 0x44));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(0xc0, 0x39, 0x2b));
    p.setPen(QColor(0x55, 0x55, 0x55));
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3)
            p.drawPoint(x, y);
    return QIcon(sheet);
}

// The zero date of the stored tables stands for "no date".
bool isNoDate(const QDate& d)
{
    return !d.isValid() || d <= QDate(1899, 12, 30);
}

} // namespace

TDateField::TDateField(const TClock& clock, QWidget* parent)
    : QLineEdit(parent)
    , m_clock(clock)
{
    setInputMask(u"99.99.9999; "_s);
    setMinimumWidth(125);
    setMaximumWidth(150);
    QAction* pick = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    pick->setObjectName(u"calendar"_s);
    pick->setToolTip(u"Выбрать дату в календаре"_s);
    connect(pick, &QAction::triggered, this, &TDateField::ShowCalendar);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (const QDate d = date(); d.isValid() && text() != d.toString(kFormat))
            setDate(d);
    });
}

QDate TDateField::date() const
{
    // A day or a month typed with one digit ("1 .3 .2024") is the date it plainly means.
    QString typed = text();
    typed.remove(u' ');
    const QDate full = QDate::fromString(typed, kFormat);
    return full.isValid() ? full : QDate::fromString(typed, u"d.M.yyyy"_s);
}

void TDateField::setDate(const QDate& date)
{
    setText(isNoDate(date) ? QString() : date.toString(kFormat));
}

QString TDateField::caption() const
{
    if (!m_caption.isEmpty())
        return m_caption;
    return !toolTip().isEmpty() ? toolTip() : objectName();
}

bool TDateField::isBlank() const
{
    QString typed = text();
    typed.remove(u'.');
    return typed.trimmed().isEmpty();
}

void TDateField::setDateRange(const QDate& earliest, const QDate& latest)
{
    m_earliest = earliest;
    m_latest = latest;
    if (m_calendar)
        m_calendar->setDateRange(
            m_earliest.isValid() ? m_earliest : QDate(100, 1, 1), m_latest.isValid() ? m_latest : QDate(9999, 12, 31));
}

bool TDateField::isValidInput() const
{
    if (isBlank())
        return !m_required;
    const QDate d = date();
    return d.isValid() && (!m_earliest.isValid() || d >= m_earliest) && (!m_latest.isValid() || d <= m_latest);
}

void TDateField::focusOutEvent(QFocusEvent* event)
{
    // The mask calls "1 .3 .2026" unfinished; shown in full, it is what the field holds.
    if (const QDate d = date(); d.isValid() && text() != d.toString(kFormat))
        setDate(d);
    QLineEdit::focusOutEvent(event);
}

void TDateField::keyPressEvent(QKeyEvent* event)
{
    // A point typed inside the day or the month ends it: "5." over "15.12.2026" is the 5th. The mask alone
    // would step over the rest of the part and keep what stood there, making it the 55th.
    const QString shown = displayText();
    const int at = cursorPosition();
    const int point = int(shown.indexOf(u'.', at));
    if (event->text() == u"."_s && !hasSelectedText() && at > 0 && point > at && shown.at(at - 1) != u'.')
        setSelection(at, point - at);
    // A digit typed at the start of the day, the month or the year begins that part anew: "1" over the "03"
    // of "15.03.2027" is January, not the 13th month the mask would make of it by keeping the "3". The cursor
    // standing on a point stands before the next part, as the mask writes there.
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0) >= u'0' && typed.at(0) <= u'9' && !hasSelectedText()) {
        const int start = at < shown.size() && shown.at(at) == u'.' ? at + 1 : at;
        const int end = start == 0 || start == 3 ? start + 2 : start == 6 ? int(shown.size()) : -1;
        if (end > start)
            setSelection(start, end - start);
    }
    QLineEdit::keyPressEvent(event);
}

QDate TDateField::Today() const
{
    return m_clock.Today();
}

QCalendarWidget* TDateField::Calendar()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setObjectName(u"calendarPopup"_s);
        m_calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setGridVisible(true);
        setDateRange(m_earliest, m_latest);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate& picked) {
            setDate(picked);
            m_calendar->hide();
            setFocus();
            emit datePicked(picked);
            emit editingFinished();
        });
        connect(m_calendar, &QCalendarWidget::activated, m_calendar, &QCalendarWidget::clicked);
    }
    return m_calendar;
}

void TDateField::ShowCalendar()
{
    QCalendarWidget* calendar = Calendar();
    QDate shown = date().isValid() ? date() : Today();
    if (m_latest.isValid() && shown > m_latest)
        shown = m_latest;
    if (m_earliest.isValid() && shown < m_earliest)
        shown = m_earliest;
    calendar->setSelectedDate(shown);
    calendar->setCurrentPage(shown.year(), shown.month());
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
    calendar->setFocus();
}

QString TDateField::InvalidMessage() const
{
    const QString field = u"в поле \""_s + caption() + u'"';
    if (isBlank())
        return u"Не указана дата "_s + field;
    if (const QDate d = date(); d.isValid()) {
        QString range;
        if (m_earliest.isValid())
            range += u" не ранее "_s + m_earliest.toString(kFormat);
        if (m_latest.isValid())
            range += u" не позднее "_s + m_latest.toString(kFormat);
        return u"Дата "_s + field + u": "_s + d.toString(kFormat) + u"\r\nУкажите дату"_s + range;
    }
    return u"Неверная дата "_s + field + u": "_s + displayText().trimmed()
        + u"\r\nУкажите дату в виде ДД.ММ.ГГГГ или выберите её в календаре"_s;
}

bool TDateField::CheckDates(QWidget* window, QString& error)
{
    for (TDateField* field : window->findChildren<TDateField*>()) {
        if (!field->isEnabled() || !field->isVisibleTo(window) || field->isValidInput())
            continue;
        error = field->InvalidMessage();
        field->setFocus();
        return false;
    }
    return true;
}

// ---- the grid cell ----------------------------------------------------------------------------------

TDateDelegate::TDateDelegate(
    const TClock& clock, QString caption, bool dateValues, QObject* parent, std::function<void(const QString&)> refuse)
    : QStyledItemDelegate(parent)
    , m_clock(clock)
    , m_caption(std::move(caption))
    , m_dateValues(dateValues)
    , m_refuse(std::move(refuse))
{
}

QWidget* TDateDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* field = new TDateField(m_clock, parent);
    field->setCaption(m_caption);
    field->setMaximumWidth(QWIDGETSIZE_MAX);
    CommitOnPick(this, field, &TDateField::datePicked);
    return field;
}

void TDateDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* field = static_cast<TDateField*>(editor);
    const QVariant value = index.data(Qt::EditRole);
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        field->setDate(value.toDate());
    else
        field->setDate(QDate::fromString(value.toString().trimmed(), kFormat));
}

void TDateDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto* field = static_cast<TDateField*>(editor);
    if (!field->isValidInput()) {
        const QString message = field->InvalidMessage();
        if (m_refuse)
            m_refuse(message);
        else
            Dialogs::OpenWarning(editor->window(), message);
        return;
    }
    const QDate date = field->date();
    if (m_dateValues)
        model->setData(index, date.isValid() ? QVariant(date) : QVariant(), Qt::EditRole);
    else
        model->setData(index, date.isValid() ? date.toString(kFormat) : QString(), Qt::EditRole);
}

bool TDateDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* field = qobject_cast<TDateField*>(object);
    bool leaving = false;
    bool enter = false;
    if (field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        leaving = enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
    } else if (field && event->type() == QEvent::FocusOut) {
        // Focus that went to the field's own calendar has not left the cell.
        leaving = true;
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            leaving = leaving && w != field;
    }
    if (leaving) {
        // The base class takes a text only when it fills the mask, and drops any other without a word when
        // the cell is left (or ignores Enter): "1 .3 .2026" would vanish. A date goes in its full form, which
        // the base class then takes; any other text goes through setModelData here, which refuses it with
        // its message and keeps the cell's value (or empties the cell when nothing is typed).
        if (const QDate d = field->date(); d.isValid()) {
            field->setDate(d);
        } else if (!field->hasAcceptableInput()) {
            emit commitData(field);
            if (enter) {
                emit closeEditor(field, QAbstractItemDelegate::SubmitModelCache);
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

QString TDateDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
        const QDate d = value.toDate();
        return isNoDate(d) ? QString() : d.toString(kFormat);
    }
    return QStyledItemDelegate::displayText(value, locale);
}
