#pragma once

#include "DocumentServices.h"

#include <QString>
#include <QWidget>

class QFormLayout;
class QGroupBox;
class QLineEdit;
class TDM;
class TFrm_UsersSearch;
struct TNoticeData;
struct TNoticeFill;

// What the notice windows share: their groups of labelled fields, the signer fields, the participant search for the
// sender, the environment the notice is written in.
class TNoticeWindow : public QWidget
{
    Q_OBJECT
public:
    TNoticeWindow(TDM& dm, TDocumentServices env, QWidget* parent);
    ~TNoticeWindow() override;

    // sBitBtn2: the participant search, given the sender's ID; on OK the sender's organisation, INN and KPP
    // are taken from the participant chosen.
    void SearchSenderClick();
    // The single search window of the notices, made at first use.
    TFrm_UsersSearch* UsersSearch() const { return m_search; }

protected:
    QGroupBox* Group(const QString& caption, QFormLayout*& form);
    QLineEdit* Edit(QFormLayout* form, const char16_t* name, const QString& label, bool readOnly = false);
    // The sender's four fields, the search fills three of them.
    void SetSenderFields(QLineEdit* id, QLineEdit* organization, QLineEdit* inn, QLineEdit* kpp);
    // The own signer's eight fields, filled by the opener and written into the notice alike in every window.
    struct TSignerFields
    {
        QLineEdit* id;
        QLineEdit* organization;
        QLineEdit* inn;
        QLineEdit* kpp;
        QLineEdit* position;
        QLineEdit* family;
        QLineEdit* firstName;
        QLineEdit* patronymic;
    };
    void SetSignerFields(const TSignerFields& fields) { m_signer = fields; }
    void FillSigner(const TNoticeFill& fill) const;
    void TakeSigner(TNoticeData& data) const;

    TDM& m_dm;
    TDocumentServices m_env;

private:
    QLineEdit* m_senderId = nullptr;
    QLineEdit* m_senderOrg = nullptr;
    QLineEdit* m_senderInn = nullptr;
    QLineEdit* m_senderKpp = nullptr;
    TSignerFields m_signer {};
    TFrm_UsersSearch* m_search = nullptr;
};
