#pragma once

#include "DocKinds.h"

#include <QDate>
#include <QPointer>
#include <QString>

struct TProgramServices;
class TFrm_CreateCancel;
class TFrm_CreateNotification;
class TFrm_PRANNUL;

// What the opener of a notice window (the main window's menu, the card of documents without a print
// form) puts into it; the user completes the rest and sends.
struct TNoticeFill
{
    // The participant who sent the document.
    QString senderId;
    QString senderOrganization;
    QString senderInn;
    QString senderKpp;
    // The received document.
    QString file;
    QString signature;
    QString guid;
    DocKind type = DocKinds::InformalFile;
    QDate date;
    QString sourceFileName; // the notice of receipt names it
    // The own participant and the signing person.
    QString signerId;
    QString signerOrganization;
    QString signerInn;
    QString signerKpp;
    QString position;
    QString family;
    QString firstName;
    QString patronymic;
};

// The openers of the two notice windows; each window is made once and reused.
class INoticeWindows
{
public:
    virtual ~INoticeWindows() = default;
    virtual void OpenNotification(const TNoticeFill& fill) = 0;
    virtual void OpenCancel(const TNoticeFill& fill) = 0;
};

// The program's notice windows on the data module: one instance of each, made at first use and gone with
// the application's end (or with this object, whichever comes first).
class TNoticeWindows : public INoticeWindows
{
public:
    explicit TNoticeWindows(TProgramServices& program);
    ~TNoticeWindows() override;
    TNoticeWindows(const TNoticeWindows&) = delete;
    TNoticeWindows& operator=(const TNoticeWindows&) = delete;

    void OpenNotification(const TNoticeFill& fill) override;
    void OpenCancel(const TNoticeFill& fill) override;

    TFrm_CreateNotification& Frm_CreateNotification();
    TFrm_CreateCancel& Frm_CreateCancel();
    TFrm_PRANNUL& Frm_PRANNUL();

private:
    TProgramServices& m_program;
    QPointer<TFrm_CreateNotification> m_notification;
    QPointer<TFrm_CreateCancel> m_cancel;
    QPointer<TFrm_PRANNUL> m_proposal;
};
