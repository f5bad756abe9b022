#pragma once

#include "ClientDataSet.h"
#include "DocumentServices.h"
#include "FnsUpd2020.h"
#include "OutgoingFile.h"
#include "PartyRequisites.h"
#include "TDocument.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The assembly of a created 2020 УПД seller title from what its window holds: the checks in their order,
// the record filled from the controls' values, the goods table and the transfer block.

// The in-memory tables of the creation window.
struct TUtdTables
{
    TUtdTables();
    TUtdTables(const TUtdTables&) = delete;
    TUtdTables& operator=(const TUtdTables&) = delete;

    ClientDataSet dsUTD;
    ClientDataSet dsCDS_PaymentDocs;
    ClientDataSet dsBasisForShipmentGoods;
    ClientDataSet dsDocConfirmUpload;
    ClientDataSet dsInfPolFX1;
    ClientDataSet dsExtensionTraceabilitys;
    ClientDataSet dsExtensionIdentificationNumbers;
};

// The values of the window's controls the assembly reads. A date that is not set is a null QDate.
struct TUtdInput
{
    int DocTypeName = 0;
    QString edtDoc_number;
    QDate Doc_date;
    bool chk_Doc_changes = false;
    QString edtDoc_number_correct;
    QDate Doc_date_correct;
    int UTDType = 0;
    QString ID_Sender;
    QString SenderUserStatus;
    QString SenderUserFamily;
    QString SenderUserFName;
    QString SenderUserSName;
    int cmbx_PowersId = 0;
    int cmbx_Signer_IdStatus = 0;
    QString cmbx_Signer_BasisPerson = QStringLiteral("Должностные обязанности");
    QString cmbx_Signer_BasisOrganization;
    QString ID_Recipient;
    QString cmbxContentOperation;
    QDate DateShip;
    bool chkServiceDT = false;
    QDate ServiceDTStart;
    QDate ServiceDTFinish;
    DocKind ParentTypeDoc;
    QString edtParentGUIDDoc;
    QString edtIdFileInfo;
    bool chkGosContract = false;
    QDate GosContractDate;
    QString edtGosContractNumber;
    QString edtSellerPersonalAccountNumber;
    QString edtBudgetClassificationCode;
    QString edtTargetCode;
    QString edtCodeTerritorialBodyFederalTreasury;
    QString edtFederalTreasury;
    QString edtIdGosContract;
    int cmbxFormationCircumstances = 0;
};

// The document kind of DocTypeName: Функция, ПоФактХЖ, НаимДокОпр; and the file-name prefix of UTDType.
struct TUtdKind
{
    QString Функция;
    QString ПоФактХЖ;
    QString НаимДокОпр;
};
TUtdKind UtdKind(int docTypeName);
QString UtdPrefix(int utdType);

// Checks the input and fills the record, dated by the services' clock; a state-procurement refusal is shown
// in a box of its own (`messageBox`). `error` is "Нет информации" until the record is complete and
// empty on success; `input.edtIdFileInfo` is trimmed on the way, as the window's field is.
[[nodiscard]] bool FillData(TNSCHFDOPPR& rec, QString& error, TUtdInput& input, TUtdTables& tables,
    const TParties& parties, const TDocumentServices& services, const std::function<void(const QString&)>& messageBox);
// The goods table from dsUTD and the details tables.
void SetTableItems(TNSCHFDOPPR_InvoiceTable& table, TUtdTables& tables);
// The transfer block.
void SetOnFact3(TNSCHFDOPPR_onFact3& block, const TUtdInput& input, ClientDataSet& bases);

// A parent GUID as the hand-over takes it: empty, or 8-4-4-4-12 hex after trimming (given back trimmed).
[[nodiscard]] bool ParentGuidOf(const QString& typed, QString& guid);

// The create button's road once the window's own date fields are valid: the parent GUID, the record, the
// placeholders left in what the user typed, the file written and checked against its schema, then either
// its hand-over or the saved copy's card for the viewer. Each failure is told in the window's words; the
// window keeps only its dialogs (the repeat question, the save dialog, the viewer, the error box).
class TUtdCreate
{
public:
    // The services are the caller's and outlive the road.
    explicit TUtdCreate(const TDocumentServices& services);
    TUtdCreate(const TUtdCreate&) = delete;
    TUtdCreate& operator=(const TUtdCreate&) = delete;

    // Up to the written, checked file; false when the road stopped (told, the file removed).
    [[nodiscard]] bool Prepare(TUtdInput& input, TUtdTables& tables, const TParties& parties,
        const std::function<void(const QString&)>& messageBox);
    const TNSCHFDOPPR& Record() const { return m_rec; }
    const QString& File() const;

    // Whether this window handed over an invoice of the same number and date, and the question then asked.
    bool HandedBefore() const;
    QString RepeatQuestion() const;
    // Hands the checked file over under the parent typed; the file goes once handed over. False when it
    // stopped (told, the file removed).
    [[nodiscard]] bool HandOver(DocKind parentType);
    // The written file is not wanted (the user declined); it goes.
    void Discard();

    // The saved copy as the viewer shows it: a local draft, view only, of its recognised type; false with
    // the message told when the copy is not a document the program knows.
    [[nodiscard]] bool DraftCard(const QString& saved, TDocument& document) const;

    // A temporary name whose folder the file is written into, under its own name, before it is handed over or
    // saved; GetTmpFileName when not set.
    std::function<QString()> tmpFile;

private:
    const TDocumentServices& m_services;
    TNSCHFDOPPR m_rec;
    QString m_parentGuid;
    std::optional<TOutgoingFile> m_out;
    // Number and date of each invoice handed over (the window is reused between openings).
    QSet<QString> m_handedOver;
};
