#pragma once

#include <QDate>
#include <QString>

class TDM;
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
    int type = 80;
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

// The program's notice windows on the data module.
class TNoticeWindows : public INoticeWindows
{
public:
    explicit TNoticeWindows(TDM& dm);
    void OpenNotification(const TNoticeFill& fill) override;
    void OpenCancel(const TNoticeFill& fill) override;

private:
    TDM& m_dm;
};

// The one instance of each window, made at first use and gone with the application.
TFrm_CreateNotification& Frm_CreateNotification(TDM& dm);
TFrm_CreateCancel& Frm_CreateCancel(TDM& dm);
TFrm_PRANNUL& Frm_PRANNUL(TDM& dm);
