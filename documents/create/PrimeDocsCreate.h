#pragma once

#include "CreationEnvironment.h"
#include "FnsAct.h"
#include "FnsTorg12.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class QTimer;

// The TORG-12 waybill (seller's title) and the act of works (executor's title) made from scratch: the
// window's content as plain data, the checks, the assembly of both titles and the hand-over with the
// attached files. The window (TFrm_UniversalTransferDocument_Create) shows and edits this data.

// One row of CDS_Invoice; numbers are kept as typed, the unit's code as the classifier writes it.
struct TPrimeDocRow
{
    QString name;
    QString okei_id;
    QString okei_name;
    QString count;
    QString price;
    QString nds;
    QString CodeProduct;
    QString Article;
    QDate DT1;
    QDate DT2;
    QString Description;
    QString OffsettingEntryDebit;
    QString OffsettingEntryCredit;
};

// The kinds of DocTypeName, in its order.
enum class TPrimeDocKind { Torg12 = 0, Act = 1 };

struct TPrimeDocForm
{
    TPrimeDocKind kind = TPrimeDocKind::Torg12;
    QString Doc_number;
    QDate Doc_date;
    bool chk_Doc_changes = false;
    QString Doc_number_correct;
    QDate Doc_date_correct;
    QString ID_Sender;
    QString ID_Recipient;
    QString SenderFamily, SenderFirstName, SenderSecondName;
    QString SenderUserStatus;
    QString Signer_OtherInfo;
    // The list indexes of cmbx_PrimeDoc_Signers_PowersID and cmbx_Signer_IdStatus (-1: none) and the texts
    // of the two basis lists.
    int powersIndex = 0;
    int statusIndex = 0;
    QString basisPerson;
    QString basisOrganization;
    // In the order seller, shipper, consignee, buyer.
    TSCHFDOPPR_User seller, shipper, consignee, buyer;
    std::vector<TPrimeDocRow> rows;
    QString ContentOperation;
    QDate CargoReleaseDate;
    DocKind ParentTypeDoc;
    QString ParentGUIDDoc;
    QStringList Files;
};

// The items of the two lists of the bottom panel and of the authority list.
QStringList TorgContentOperations();
QStringList PrimeDocPowers();

// CheckForm: the first failure gives false, its text and the object name of the field to focus.
[[nodiscard]] bool CheckForm(const TPrimeDocForm& form, QString& error, QString* field = nullptr);

// What the act's basis dialog gives back.
struct TActBasisRow
{
    QString Name;
    QString DocNumber;
    QDate DocDate;
    QString Info;
};
struct TActBasis
{
    std::vector<TActBasisRow> rows;
    QString IdGosContract;
    QString TypeOperation;
    QString ContentOperation;
    QDate DT;
};
// Shows the dialog with the document name and the operation header; false when cancelled. `basis` comes
// preset with the dialog's start values.
using TActBasisDialog = std::function<bool(const QString& docName, const QString& title, TActBasis& basis)>;
// The start values of the dialog: one basis row "-" with the information " ", today's transfer date and the
// first operation text.
TActBasis DefaultActBasis(const QDate& today);

// The records as the two roads build them (the act's without its basis, which the dialog adds).
void Create_TOVTORGPR(const TDocumentServices& env, const TPrimeDocForm& form, TTOVTORGPR& rec);
void Create_REZRUISP(const TDocumentServices& env, const TPrimeDocForm& form, TREZRUISP& rec);
// The dialog's answer into the act; false with the text the window shows.
[[nodiscard]] bool Create_BasisForShipmentGoods2TREZRUISP(
    const TActBasisDialog& dialog, const QDate& today, TREZRUISP& rec, QString& error);
// The works of the act, in blocks of equal periods.
void SetTableItems_REZRUISP(const std::vector<TPrimeDocRow>& rows, std::vector<TDescriptionWorkPerformed>& works);

// The document written, checked and handed over: what the attachments then need.
struct TPrimeDocHanded
{
    QString file;
    QString guid;
    DocKind type;
    QString author;
    QString recipient;
};

// TOVTORGPR_Create / REZRUISP_Create: assembly, writing, schema check and the document's hand-over. False
// when it stopped (each failure told as its road says); `handed` is set once the document is handed over.
[[nodiscard]] bool TOVTORGPR_Create(
    const TDocumentServices& env, const TCreationDialogs& dialogs, const TPrimeDocForm& form, TPrimeDocHanded& handed);
[[nodiscard]] bool REZRUISP_Create(const TDocumentServices& env, const TCreationDialogs& dialogs,
    const TPrimeDocForm& form, const TActBasisDialog& dialog, TPrimeDocHanded& handed);

// The attached files after the document, one every 100 ms on a timer. A file that failed is told; when
// more follow the user may stop. Files handed over are remembered, so a second run after a stop or a
// failure sends only the others, under the same parent.
class TAttachmentSender : public QObject
{
    Q_OBJECT
public:
    TAttachmentSender(const TDocumentServices& services, const TCreationDialogs& dialogs, QObject* parent = nullptr);

    // Starts the files of `files` not yet handed over under the document.
    void Start(const TPrimeDocHanded& document, const QStringList& files);
    bool Running() const { return m_running; }
    // The files handed over so far.
    const QSet<QString>& Sent() const { return m_sent; }

    static constexpr int kPauseMs = 100;

signals:
    // The run has ended; `lastSucceeded` when the last hand-over made was a success (the window then
    // closes).
    void finished(bool lastSucceeded);

private:
    void Next();
    void End(bool lastSucceeded);

    const TDocumentServices& m_services;
    const TCreationDialogs& m_dialogs;
    QTimer* m_timer = nullptr;
    TPrimeDocHanded m_document;
    QStringList m_queue;
    QSet<QString> m_sent;
    bool m_running = false;
};
