#pragma once

#include "ClientDataSet.h"
#include "TDocument.h"

#include <QWidget>

#include <map>
#include <memory>

class IViewerRoads;
class QLineEdit;
class QPushButton;
class QVariant;
struct TProgramServices;
class TTask;
class TWCThread;

// "Информация о документе": the card of a document that has no print form (an informal file, a kind the
// viewing dispatch does not show). One window for the run; the opener replaces Document, calls UpdateInf
// and shows it; closing hides it.
class TFrm_DocViewerUnknownType : public QWidget
{
    Q_OBJECT
public:
    // The linked documents, the notice windows and the signature checks go through `roads`.
    TFrm_DocViewerUnknownType(TProgramServices& program, IViewerRoads& roads, QWidget* parent = nullptr);
    ~TFrm_DocViewerUnknownType() override;

    // The card's document: FilePath is the exported file, its signatures lie beside it.
    TDocument Document;
    void UpdateInf();

    void SaveDocumentClick(); // sBitBtn1 "Сохранить документ ..."
    void OpenDocumentClick(); // sBitBtn2 "Открыть документ ..."
    void LinkedDocsClick(); // sBitBtn3 "Связанные документы"
    void CheckSignatureClick(); // sBitBtn4 "Проверить подпись"
    void SendNotificationClick(); // sBitBtn5 "Отправить извещение"
    void SendRefusalClick(); // sBitBtn6 "Отправить отказ"
    void SignDocumentClick(); // sBitBtn7 "Подписать документ"
    void CheckAnswerClick(); // sBitBtn8 "Проверить ответ"

    // The read-only fields by name ("D_DT_SEND", "D_FILENAME", ...).
    QString FieldText(const QString& name) const;
    bool WaitShown() const;
    bool LinkedDocsLoading() const;
    // The documents linked to the card's document, as its task last loaded them.
    const ClientDataSet& LinkedDocs() const { return m_linked; }

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // The linked-documents task has ended (window shown or its failure told).
    void linkedDocsLoaded();
    // A signature check has ended.
    void checkFinished();

private:
    void TaskGetLinkedDocsFinish(const QVariant& result);
    void OpenNotice(bool clarification);
    void CheckSignature(const QString& file);

    TProgramServices& m_program;
    IViewerRoads& m_roads;
    ClientDataSet m_linked;
    std::map<QString, QLineEdit*> m_fields;
    QWidget* PanelWait = nullptr;
    std::unique_ptr<TWCThread> m_thread;
    TTask* TaskGetLinkedDocs = nullptr;
    bool m_placed = false;
};
