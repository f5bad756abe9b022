#pragma once

#include <QDate>
#include <QDateEdit>

// A date edit that can also hold no date (shown blank): the forms' "date 0".
class TDateField : public QDateEdit
{
    Q_OBJECT
public:
    explicit TDateField(QWidget* parent = nullptr);

    // Invalid while no date is set.
    QDate Date() const;
    void SetDate(const QDate& date);
};
