#pragma once

#include <QDate>
#include <QLineEdit>

// A date that may be left empty: typed as "dd.mm.yyyy" under a mask whose empty form is "  .  .    ";
// anything that is not a whole valid date reads as no date.
class TDateField : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDateField(QWidget* parent = nullptr);
    QDate date() const;
    void setDate(const QDate& date);
    void clearDate() { setDate({}); }
};
