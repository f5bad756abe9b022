#pragma once

#include "DocumentServices.h"

#include <QString>
#include <QWidget>

class TCloseQuestion;
class TDateField;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
struct TProgramServices;
class TFrm_UsersSearch;
struct TNoticeData;
struct TNoticeFill;

// What the notice windows share: their groups of labelled fields, the sender's, the received document's and the
// signer's fields (each window names and orders them as its own form did), the participant search for the sender,
// the environment the notice is written in.
class TNoticeWindow : public QWidget
{
    Q_OBJECT
public:
    // The window of the object name and title given.
    TNoticeWindow(
        TProgramServices& program, TDocumentServices env, const QString& name, const QString& title, QWidget* parent);
    ~TNoticeWindow() override;

    // The opener's values put into the fields.
    void Fill(const TNoticeFill& fill);

    // sBitBtn2: the participant search, given the sender's ID; on OK the sender's organisation, INN and KPP
    // are taken from the participant chosen.
    void SearchSenderClick();
    // The single search window of the notices, made at first use.
    TFrm_UsersSearch* UsersSearch() const { return m_search; }
    // The file of the last notice written (empty before one is).
    QString LastWritten() const { return m_written; }

    // The participant who sent the document (the notice goes to him) and the participant search under his fields.
    struct TSenderFields
    {
        QLineEdit* ID;
        QLineEdit* Org;
        QLineEdit* INN;
        QLineEdit* KPP;
        QPushButton* search;
    };
    TSenderFields Sender {};
    // The received document: its file and signature, the notice's parent (type, GUID, date) and, where the
    // window asks for it, the name of the file the notice names (else the file itself is named).
    struct TDocumentFields
    {
        QLineEdit* file;
        QLineEdit* signature;
        QLineEdit* guid;
        QSpinBox* type;
        TDateField* date;
        QLineEdit* sourceName;
    };
    TDocumentFields Document {};
    // The own participant and the signing person; the signer choice (btn_SelectSigner) under them.
    struct TSignerFields
    {
        QLineEdit* ID;
        QLineEdit* Org;
        QLineEdit* INN;
        QLineEdit* KPP;
        QLineEdit* Status;
        QLineEdit* Family;
        QLineEdit* FName;
        QLineEdit* SName;
        QPushButton* select;
    };
    TSignerFields Signer {};

protected:
    QGroupBox* Group(const QString& caption, QFormLayout*& form);
    QLineEdit* Edit(QFormLayout* form, const char16_t* name, const QString& label, bool readOnly = false);
    // The group of the sender's four fields, named `prefix` + "ID", "Org", "INN", "KPP", and of the participant
    // search (sBitBtn2) under them, which fills three of them.
    QGroupBox* SenderGroup(const QString& caption, const QString& prefix, const QString& searchCaption);
    // The group of the signer's eight fields, named `prefix` + "ID", "Org", "INN", "KPP", "Status", "Family",
    // "FName", "SName"; `readOnly` locks all but the ID. `form` gets the group's layout for rows of the window's own.
    QGroupBox* SignerGroup(const QString& caption, const QString& prefix, bool readOnly, QFormLayout** form = nullptr);
    // The parent document's type and date.
    QSpinBox* TypeField(QFormLayout* form, const QString& name);
    TDateField* DateField(QFormLayout* form, const QString& name);

    // The fields read back into a notice.
    TNoticeData TakeFields() const;

    TProgramServices& m_program;
    TDocumentServices m_env;
    QString m_written;
    // Filled and sent notices are kept; closed with what was typed since, the window asks.
    TCloseQuestion* m_closeQuestion = nullptr;

private:
    QLineEdit* AddEdit(QFormLayout* form, const QString& name, const QString& label, bool readOnly);
    // A participant's four fields, named `prefix` + "ID", "Org", "INN", "KPP"; `readOnly` locks all but the ID.
    void AddParticipant(QFormLayout* form, const QString& prefix, bool readOnly, QLineEdit*& id,
        QLineEdit*& organization, QLineEdit*& inn, QLineEdit*& kpp);
    void TakeSigner(TNoticeData& data) const;

    TFrm_UsersSearch* m_search = nullptr;
};
