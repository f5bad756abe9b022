/*
 * Asks for a period of days and for the position of the piece to take from an item's name. The OK
 * button accepts the dialog after the date fields pass their check; the caller then reads the
 * choice through DateFrom, DateTo and ExtractItemIndex, which work from the widgets' current
 * state.
 */
#include "TFrm_Reports.h"

#include "Clock.h"
#include "TDateField.h"
#include "Unit_Dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrm_Reports::TFrm_Reports(const TClock& clock, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(u"Отчеты"_s);
    setObjectName(u"TFrm_Reports"_s);
    auto* layout = new QVBoxLayout(this);
    LBL_Info = new QLabel(u"Интервал отправки документов"_s, this);
    layout->addWidget(LBL_Info);
    auto* dates = new QHBoxLayout();
    DT1 = new TDateField(clock, this);
    DT2 = new TDateField(clock, this);
    DT1->setDate(clock.Today().addDays(-1));
    DT2->setDate(clock.Today());
    DT1->setCaption(u"Интервал отправки документов с"_s);
    DT2->setCaption(u"Интервал отправки документов по"_s);
    for (TDateField* d : {DT1, DT2})
        d->setRequired(true);
    DT1->setObjectName(u"DT1"_s);
    DT2->setObjectName(u"DT2"_s);
    dates->addWidget(DT1);
    dates->addWidget(new QLabel(u"-"_s, this));
    dates->addWidget(DT2);
    dates->addStretch();
    layout->addLayout(dates);
    layout->addWidget(new QLabel(u"Создание отчета может занять много времени, \r\nнеобходимые документы будут "
                                 "выгружены из базы\r\nи проанализированы. Дождитесь завершения анализа."_s,
        this));
    auto* extract = new QHBoxLayout();
    chkExtract = new QCheckBox(u"Извлечь из названия позицию: "_s, this);
    chkExtract->setChecked(true);
    ExtractItemIDV = new QSpinBox(this);
    // Starting at 1 keeps 0 free as ExtractItemIndex's answer for no extraction.
    ExtractItemIDV->setRange(1, 8);
    ExtractItemIDV->setValue(5);
    extract->addWidget(chkExtract);
    extract->addWidget(ExtractItemIDV);
    extract->addStretch();
    layout->addLayout(extract);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    btnOk = new QPushButton(u"Создать отчет"_s, this);
    btnCancel = new QPushButton(u"Отмена"_s, this);
    btnOk->setDefault(true);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // A failed check shows its text and returns before accept, so the window stays open with the
    // dates as entered.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (QString error; !TDateField::CheckDates(this, error)) {
            Dialogs::Warning(this, error);
            return;
        }
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QDateTime TFrm_Reports::DateFrom() const
{
    return DT1->date().startOfDay();
}

// Gives the first moment of the end day and not its last: 15 March gives 15 March 00:00, the same
// kind of value as DateFrom.
QDateTime TFrm_Reports::DateTo() const
{
    return DT2->date().startOfDay();
}

// With the initial settings this returns 5; clearing the box gives 0, while the number in the spin
// box is kept.
int TFrm_Reports::ExtractItemIndex() const
{
    return chkExtract->isChecked() ? ExtractItemIDV->value() : 0;
}
