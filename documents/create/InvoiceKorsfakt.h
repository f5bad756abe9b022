#pragma once

#include "CreationEnvironment.h"
#include "FnsUkd501.h"

#include <QDate>
#include <QString>

#include <vector>

// The correction document (УКД) made from a УПД 5.01 the user sent: the window's content as plain data,
// the reading of the source, the recomputation of the rows and the road from the checks to the hand-over.
// The window (TFrm_InvoiceKORSFAKT) shows and edits this data; everything it does with it is here.

// One amount of a row: before, after, the decrease ("_m") and the increase ("_p").
struct TKorsfaktAmount
{
    QString v1;
    QString v2;
    QString m;
    QString p;
};

// One row of CDS_KORSFAKT.
struct TKorsfaktRow
{
    int id = 0;
    QString name;
    QString okei_id1, okei_id2;
    QString okei1, okei2;
    QString count1, count2;
    QString price1, price2;
    QString nds1, nds2;
    TKorsfaktAmount summa_without_nds;
    TKorsfaktAmount excise;
    TKorsfaktAmount summa_nds;
    TKorsfaktAmount summa_product_with_nds;
};

// One row of the basis of the correction.
struct TKorsfaktBasis
{
    QString DocName = QStringLiteral("отсутствует");
    QDate Date;
    QString Number;
    QString Info;
};

// A party's requisites as the window shows them. An entrepreneur of the source is carried as it stands.
struct TKorsfaktParty
{
    QString organization, inn, kpp;
    QString postal_index, region_id, city, settlement, street, home, home_litera, apartment;
    TIndividualEntrepreneur entrepreneur;
};

struct TKorsfaktForm
{
    QString KORSFAKT_Number;
    QDate KORSFAKT_DT;
    QString INV_Number;
    QDate INV_Date;
    int INV_NumberChange = 0;
    QDate INV_DateChange;
    int KORSFAKT_ChangeNumber = 0;
    QDate KORSFAKT_ChangeDT;
    TKorsfaktParty vendor;
    TKorsfaktParty customer;
    QString Signer_Family, Signer_FirstName, Signer_SecondName, Signer_UserStatus;
    QString SID_Sender, SID_Recipient;
    std::vector<TKorsfaktRow> rows;
    std::vector<TKorsfaktBasis> basis;
    QString ContentOperation = QStringLiteral("Предлагаю изменить стоимость");
    QString RequisitesShippingDocuments;
    QString FollowingStatementChangeStatus;
    QString ParentDoc_GUID;
    DocKind ParentDocType;
};

// The items of ContentOperation.
QStringList KorsfaktContentOperations();

// Reads the source into `source` and the form. False with the reader's error when the file cannot be
// read. When the sender is not in the profile the form keeps only its header and no rows; that is
// logged and told ("Чтение профиля"), and the result is still true.
[[nodiscard]] bool ReadFileInvoice(const TDocumentServices& env, const QString& file, DocKind type, TSCHFDOPPR& source,
    TKorsfaktForm& form, QString& error);

// The checks of the create button, in order; on failure the text, the object name of the field to focus,
// the page to show (-1: none; 0 the row page, 1 the basis page, 2 the additional-data page) and the goods
// row to make current (-1: none).
struct TKorsfaktCheck
{
    QString text;
    QString field;
    int page = -1;
    int row = -1;
};

// "Обновить суммы" for one row: the after-values from the after count, price and rate, worked as the УПД
// window works them, then the differences of every amount. A row whose count, price and rate are as before
// keeps its before-values, so it corrects nothing. False, the row as it was, when its count, price or rate
// cannot be computed: `failure` names the row and the field.
[[nodiscard]] bool RefreshKorsfaktRow(TKorsfaktRow& row, TKorsfaktCheck& failure);
// Every row from the first, up to the first that cannot be computed (its index in `failure.row`).
[[nodiscard]] bool RefreshKorsfaktRows(std::vector<TKorsfaktRow>& rows, TKorsfaktCheck& failure);
[[nodiscard]] bool CheckKorsfaktForm(const TKorsfaktForm& form, TKorsfaktCheck& failure);

// The record of the correction document; `now` is local time.
[[nodiscard]] bool Build_KORSCHFDOPPR(const TDocumentServices& env, const TKorsfaktForm& form, const TSCHFDOPPR& source,
    TKORSCHFDOPPR& rec, QString& fileName, QString& error);

// The create button from the recomputation to the hand-over. `send` is "Отправить документ".
enum class TKorsfaktOutcome { Refused, Failed, Previewed, Handed };
struct TKorsfaktResult
{
    TKorsfaktOutcome outcome = TKorsfaktOutcome::Refused;
    TKorsfaktCheck check;
    QString file;
    TCF1Document handed;
};
TKorsfaktResult CreateKorsfakt(const TDocumentServices& env, const TCreationDialogs& dialogs, TKorsfaktForm& form,
    const TSCHFDOPPR& source, bool send);
