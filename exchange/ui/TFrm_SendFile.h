#pragma once

#include "TInformalSend.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
struct TProgramServices;
class TDateField;
class TFrm_SelectUser;
class TFrm_UsersSearch;
struct TDocument;

// "Отправка произвольных документов": a main file and additional files handed to the workstation program
// from an own participant to another, alone or attached to a document. The window is one for the whole
// run (Instance), shown without blocking from the main menu and from the document viewer.
class TFrm_SendFile : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_SendFile(TProgramServices& program, QWidget* parent = nullptr);
    ~TFrm_SendFile() override;

    // The one window of the run, made at first use; it goes with the data module.
    static TFrm_SendFile& Instance(TProgramServices& program);
    // Shows the window for attachments to the document: the document as parent, and the own participant of
    // the document as sender and its partner as recipient.
    static TFrm_SendFile& OpenForDocument(TProgramServices& program, const TDocument& document);

    // Set by the opener before showing: the parent document (0 and empty for none).
    DocKind ParentDocType;
    QString ParentDocGUID;

    // Runs the selection windows; tests answer in the user's place.
    std::function<int(QDialog& dialog)> ExecDialog;

    // ---- controls -----------------------------------------------------------------------------------
    QLineEdit* Doc_Sender = nullptr;
    QLineEdit* Doc_Recipient = nullptr;
    QLineEdit* MainFile = nullptr;
    QListWidget* Files = nullptr;
    QLabel* ParentDocInfo = nullptr;
    QLineEdit* edtDocNumber = nullptr;
    QLineEdit* edtDocSum = nullptr;
    TDateField* edtDocDate = nullptr;
    QCheckBox* chk_request_sig = nullptr;
    QProgressBar* PB = nullptr;
    QPushButton* btnSend = nullptr;

    // ---- handlers ------------------------------------------------------------------------------------
    void SenderSelectClick();
    void RecipientSelectClick();
    void MainFileSelectClick();
    void FilesAddClick();
    void FilesDeleteClick();
    void ClearDocInfoClick();
    void btnSendClick();
    // The participant IDs are kept in the fields' hints; the text is what the user reads.
    void SetSender(const QString& id, const QString& text);
    void SetRecipient(const QString& id, const QString& text);
    void Reset();
    bool Sending() const;
    TInformalSend& Sender() { return m_send; }

signals:
    // A press of "Отправить" has ended (everything went, or the window waits for another try).
    void sendFinished();

private:
    TInformalParcel Parcel() const;
    void SendNext();
    void EndSending();
    int exec(QDialog& dialog);

    TProgramServices& m_program;
    TInformalSend m_send;
    TFrm_SelectUser* m_selectUser = nullptr;
    TFrm_UsersSearch* m_usersSearch = nullptr;
    QTimer* m_step = nullptr;
    TInformalParcel m_parcel;
    int m_next = -1;
    bool m_lastFailed = false;
};
