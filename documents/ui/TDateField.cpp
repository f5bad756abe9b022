/*
 * Converts between the masked text of a line edit and an optional date.
 */
#include "TDateField.h"

using namespace Qt::StringLiterals;

TDateField::TDateField(QWidget* parent)
    : QLineEdit(parent)
{
    // Each 9 demands a digit; the space after the semicolon is the blank character.
    setInputMask(u"99.99.9999; "_s);
    setMinimumWidth(105);
    setMaximumWidth(130);
}

QDate TDateField::date() const
{
    return QDate::fromString(text(), u"dd.MM.yyyy"_s);
}

void TDateField::setDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString());
}
