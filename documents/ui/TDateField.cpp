#include "TDateField.h"

using namespace Qt::StringLiterals;

namespace {
// The lowest date stands for none; it is shown as a blank.
const QDate kNone(1899, 12, 30);
} // namespace

TDateField::TDateField(QWidget* parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(u"dd.MM.yyyy"_s);
    setMinimumDate(kNone);
    setSpecialValueText(u" "_s);
    setDate(kNone);
}

QDate TDateField::Date() const
{
    return date() == kNone ? QDate() : date();
}

void TDateField::SetDate(const QDate& value)
{
    setDate(value.isValid() ? value : kNone);
}
