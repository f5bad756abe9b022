#pragma once

#include "DocumentServices.h"

#include <QString>
#include <QWidget>

class TDateField;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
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
    // The sender's four fields, named `prefix` + "ID", "Org", "INN", "KPP" and kept in the window's own members,
    // and the participant search (sBitBtn2) under them, which fills three of them.
    struct TSenderSlots
    {
        QLineEdit** id;
        QLineEdit** organization;
        QLineEdit** inn;
        QLineEdit** kpp;
    };
    QPushButton* AddSenderFields(
        QFormLayout* form, const QString& prefix, const TSenderSlots& into, const QString& searchCaption);
    void FillSender(const TNoticeFill& fill) const;
    void TakeSender(TNoticeData& data) const;
    // The own signer's eight fields, named `prefix` + "ID", "Org", "INN", "KPP", "Status", "Family", "FName",
    // "SName" and kept in the window's own members; filled by the opener and written into the notice alike in
    // every window. `readOnly` locks all but the ID. Under them the signer choice (btn_SelectSigner).
    struct TSignerSlots
    {
        QLineEdit** id;
        QLineEdit** organization;
        QLineEdit** inn;
        QLineEdit** kpp;
        QLineEdit** position;
        QLineEdit** family;
        QLineEdit** firstName;
        QLineEdit** patronymic;
    };
    QPushButton* AddSignerFields(QFormLayout* form, const QString& prefix, bool readOnly, const TSignerSlots& into);
    void FillSigner(const TNoticeFill& fill) const;
    void TakeSigner(TNoticeData& data) const;
    // The parent document's type and date.
    QSpinBox* TypeField(QFormLayout* form, const QString& name);
    TDateField* DateField(QFormLayout* form, const QString& name);

    TDM& m_dm;
    TDocumentServices m_env;

private:
    QLineEdit* AddEdit(QFormLayout* form, const QString& name, const QString& label, bool readOnly);

    QLineEdit* m_senderId = nullptr;
    QLineEdit* m_senderOrg = nullptr;
    QLineEdit* m_senderInn = nullptr;
    QLineEdit* m_senderKpp = nullptr;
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
    TSignerFields m_signer {};
    TFrm_UsersSearch* m_search = nullptr;
};
