#pragma once

#include "wcthread.h"

#include <QDate>
#include <QDialog>

class QPushButton;
class IUserNotices;
class TClock;
class TDateField;

// "Получение документов": a document report of a period fetched from the maker's report service. "Найти"
// starts the search task; the window keeps what it brought.
class TFrm_SynchronizationQuick : public QDialog
{
    Q_OBJECT
public:
    // `clock` gives the period's dates (today) and outlives the window.
    TFrm_SynchronizationQuick(IUserNotices& notices, const TClock& clock, QWidget* parent = nullptr);
    ~TFrm_SynchronizationQuick() override;

    // The report request for the period; empty with `error` when the service or its token is not set up
    // (a token not of its form is never sent).
    static QString ReportRequestUrl(
        const QString& service, const QString& token, const QDate& start, const QDate& end, QString& error);

    void btnFindClick();
    bool Searching() const { return m_searching; }

    TDateField* StartDT = nullptr;
    TDateField* FinishDT = nullptr;
    QPushButton* btnFind = nullptr;

    // What the last search brought.
    QString ReportFile;
    bool Result = false;
    QString ErrorText;
    QString LogText;

signals:
    void searchFinished();

private:
    IUserNotices& m_notices;
    TWCThread m_tasks;
    TTask tskRelayPanelSearch;
    bool m_searching = false;
};
