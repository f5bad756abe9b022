#pragma once

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TClock;
class TDateField;

// "Отчеты": the period of the pairs report of waybills and invoices, and which piece of each item text
// the second report keeps.
class TFrm_Reports : public QDialog
{
    Q_OBJECT
public:
    // `clock` gives the dates the window starts with (yesterday and today) and outlives the window.
    explicit TFrm_Reports(const TClock& clock, QWidget* parent = nullptr);

    QLabel* LBL_Info = nullptr;
    TDateField* DT1 = nullptr;
    TDateField* DT2 = nullptr;
    QCheckBox* chkExtract = nullptr;
    QSpinBox* ExtractItemIDV = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    QDateTime DateFrom() const;
    QDateTime DateTo() const;
    // The piece of the item text to keep, 0 for none.
    int ExtractItemIndex() const;
};
