/*
 * Keeps a hand-edited directory of recipients in a table that the caller owns, and reads and
 * writes it as one local file. Load fills the table and remembers in m_unreadable whether the file
 * could be parsed; SaveLocalRecipients looks at that flag before it writes, so the two must work
 * on the same object. Adding a row and changing its mark both go through post(), which stamps the
 * dates. Deleting, marking and choosing a row save the whole directory at once, while a newly
 * added row stays in memory until a later save.
 */
#include "TLocalRecipients.h"

#include "AppPaths.h"
#include "ClientDataSet.h"
#include "TUsersSearch.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// CreateTable adds the fields in this order. The third value is the size of a string field and is
// 0 for dates and integers. Load recognises the current layout by the presence of BIC, so that
// field must stay in the list, or every file would be taken for the older layout.
constexpr FieldSpec kFields[] = {
    {u"UserSID", FieldType::String, 46},
    {u"Family", FieldType::String, 60},
    {u"FName", FieldType::String, 60},
    {u"Patronymic", FieldType::String, 60},
    {u"UserStatus", FieldType::String, 128},
    {u"Organization", FieldType::String, 128},
    {u"INN", FieldType::String, 12},
    {u"KPP", FieldType::String, 9},
    {u"Index", FieldType::String, 6},
    {u"Region", FieldType::String, 2},
    {u"RegionName", FieldType::String, 128},
    {u"City", FieldType::String, 128},
    {u"Locality", FieldType::String, 128},
    {u"Street", FieldType::String, 50},
    {u"Home", FieldType::String, 20},
    {u"HomeLitera", FieldType::String, 20},
    {u"Area", FieldType::String, 50},
    {u"Email", FieldType::String, 128},
    {u"Phone", FieldType::String, 128},
    {u"DT_Add", FieldType::DateTime, 0},
    {u"DT_Change", FieldType::DateTime, 0},
    {u"Comment", FieldType::String, 500},
    {u"ID_Status", FieldType::Integer, 0},
    {u"HomeApartment", FieldType::String, 20},
    {u"BIC", FieldType::String, 9},
    {u"Account_Current", FieldType::String, 20},
    {u"BankName", FieldType::String, 1000},
    {u"Account_Correspondent", FieldType::String, 20},
    {u"OKPO", FieldType::String, 10},
    {u"CodeGAR", FieldType::String, 36},
};

} // namespace

TLocalRecipients::TLocalRecipients(ClientDataSet& table, const TClock& clock)
    : m_table(table)
    , m_clock(clock)
{
}

QString TLocalRecipients::Get_LocalRecipientsFileName()
{
    return AppPaths::ProgramDir() + u"LocalRecipients"_s;
}

void TLocalRecipients::CreateTable(ClientDataSet& table)
{
    table.Close();
    // Without clearing, a second call would add the same fields to the definitions already there.
    table.ClearFieldDefs();
    for (const FieldSpec& f : kFields)
        table.AddFieldDef(QString::fromUtf16(f.name), f.type, f.size);
    table.CreateDataSet();
}

void TLocalRecipients::BeforePost(ClientDataSet& table, const QDateTime& now)
{
    // Both fields are looked up with FindField, so a table that lacks one of them is still posted,
    // just without that stamp. A DT_Add that already has a value is kept.
    DataField added = table.FindField(u"DT_Add"_s);
    if (added && added.IsNull())
        added.SetAsDateTime(now);
    if (DataField changed = table.FindField(u"DT_Change"_s))
        changed.SetAsDateTime(now);
}

void TLocalRecipients::post()
{
    BeforePost(m_table, m_clock.Now());
    m_table.Post();
}

bool TLocalRecipients::Load(QString& error)
{
    error.clear();
    const QString file = Get_LocalRecipientsFileName();
    // A missing file counts as success, as on a first start; neither the table nor m_unreadable is
    // touched.
    if (!QFileInfo::exists(file))
        return true;
    try {
        // The file is parsed into a temporary table first, because its layout has to be known
        // before the rows go into m_table. A parse error here also leaves the rows in m_table as
        // they were.
        ClientDataSet stored;
        stored.LoadFromFile(file);
        if (!stored.FindField(u"BIC"_s)) {
            // The older layout: its rows come over field by field into the current one.
            if (!m_table.Active())
                CreateTable(m_table);
            m_table.AppendFieldsOf(stored);
            m_table.First();
            m_table.MergeChangeLog();
        } else {
            m_table.LoadFromFile(file);
        }
        m_unreadable = false;
    } catch (const DataSetError& e) {
        // After a failed read the caller still gets an open table to work with; one that was
        // already open keeps its contents.
        if (!m_table.Active())
            CreateTable(m_table);
        m_unreadable = true;
        error = u"Не удалось прочитать справочник получателей: "_s + file + u"\r\n"_s + e.message();
        XLog(error);
        return false;
    }
    return true;
}

bool TLocalRecipients::SaveLocalRecipients(QString& error)
{
    error.clear();
    const QString file = Get_LocalRecipientsFileName();
    if (m_unreadable) {
        QString aside;
        // If the rename fails, nothing is written and m_unreadable stays true, so the next save
        // tries the rename again before it touches the file.
        if (!PutAside(file, aside)) {
            error = u"Справочник получателей не сохранен: не удалось переименовать непрочитанный файл "_s + file;
            XLog(error);
            return false;
        }
        if (!aside.isEmpty())
            XLog(u"Непрочитанный справочник получателей сохранен как "_s + aside);
    }
    // Cleared before the write: the unreadable file is out of the way by now, and a later save
    // must not move aside a file that this object wrote itself.
    m_unreadable = false;
    try {
        m_table.MergeChangeLog();
        m_table.SaveToFile(file, ClientDataSet::Format::XmlUtf8);
    } catch (const DataSetError& e) {
        error = e.message();
        XLog(u"Ошибка при сохранении справочника получателей: "_s + error);
        return false;
    }
    return true;
}

void TLocalRecipients::Add()
{
    if (!m_table.Active())
        CreateTable(m_table);
    m_table.Append();
    // 2 is one of the values CycleMark steps through, so the first click on the mark of a new row
    // gives 4.
    m_table.FieldByName(u"ID_Status"_s).SetAsInteger(2);
    // Set here, so BeforePost finds DT_Add filled and adds only DT_Change, from a second reading
    // of the clock.
    m_table.FieldByName(u"DT_Add"_s).SetAsDateTime(m_clock.Now());
    m_table.FieldByName(u"UserSid"_s).SetAsString(u"Укажите"_s);
    m_table.FieldByName(u"Family"_s).SetAsString(u"-"_s);
    m_table.FieldByName(u"FName"_s).SetAsString(u"-"_s);
    m_table.FieldByName(u"Region"_s).SetAsString(u"01"_s);
    m_table.FieldByName(u"INN"_s).SetAsString(u"1234567890"_s);
    m_table.FieldByName(u"KPP"_s).SetAsString(u"123456789"_s);
    m_table.FieldByName(u"Organization"_s).SetAsString(u"Введите наименование"_s);
    post();
}

bool TLocalRecipients::DeleteCurrent(QString& error)
{
    error.clear();
    if (!m_table.Active() || m_table.IsEmpty())
        return true;
    // The row leaves the table before the save. If the save fails, the result is false but the row
    // is already gone from memory.
    m_table.Delete();
    return SaveLocalRecipients(error);
}

bool TLocalRecipients::CycleMark(QString& error)
{
    error.clear();
    if (!m_table.Active() || m_table.IsEmpty())
        return true;
    DataField mark = m_table.FieldByName(u"ID_Status"_s);
    const int value = mark.AsInteger();
    // A value outside the cycle keeps its number: 3 stays 3. The row is still posted and saved, so
    // its DT_Change moves even then.
    int next = value;
    if (value == 0 || value == 6)
        next = 2;
    else if (value == 2)
        next = 4;
    else if (value == 4)
        next = 6;
    m_table.Edit();
    mark.SetAsInteger(next);
    post();
    return SaveLocalRecipients(error);
}

bool TLocalRecipients::SelectCurrent(TSelectedUser& user, QString& error)
{
    user.Clear();
    // The edits are kept before the choice; a save that fails is logged there and does not stop the choice.
    (void)SaveLocalRecipients(error);
    // False means there is no row to choose. A failed save can leave text in error while the
    // result is true, so callers must not take a filled error for a failed choice.
    if (!m_table.Active() || m_table.IsEmpty())
        return false;
    // A plain number gets the operator's prefix, "123" becoming "2VQ123"; other text, such as the
    // placeholder that Add writes, passes unchanged.
    user.ID = ParticipantIdFromNumber(FieldText(m_table, u"UserSID"_s));
    user.FullName = FieldText(m_table, u"Family"_s).trimmed() + u' ' + FieldText(m_table, u"FName"_s).trimmed() + u' '
        + FieldText(m_table, u"Patronymic"_s).trimmed();
    user.Organization = FieldText(m_table, u"Organization"_s);
    user.INN = FieldText(m_table, u"INN"_s);
    user.KPP = FieldText(m_table, u"KPP"_s);
    user.Index = FieldText(m_table, u"Index"_s);
    user.RegionName = FieldText(m_table, u"RegionName"_s);
    // In this table Region holds the code and RegionName the name. A code typed as "1" comes out
    // as "01".
    user.RegionCode = TwoDigitRegionCode(FieldText(m_table, u"Region"_s));
    user.Area = FieldText(m_table, u"Area"_s);
    user.Street = FieldText(m_table, u"Street"_s);
    user.House = FieldText(m_table, u"Home"_s);
    user.Building = FieldText(m_table, u"HomeLitera"_s);
    user.Apartment = FieldText(m_table, u"HomeApartment"_s);
    user.City = FieldText(m_table, u"City"_s);
    user.Locality = FieldText(m_table, u"Locality"_s);
    user.Phone = FieldText(m_table, u"Phone"_s);
    user.Email = FieldText(m_table, u"Email"_s);
    user.OKPO = FieldText(m_table, u"OKPO"_s);
    user.Account = FieldText(m_table, u"Account_Current"_s);
    user.Bank = FieldText(m_table, u"BankName"_s);
    user.BIC = FieldText(m_table, u"BIC"_s);
    user.CorrespondentAccount = FieldText(m_table, u"Account_Correspondent"_s);
    user.CodeGAR = FieldText(m_table, u"CodeGAR"_s);
    return true;
}
