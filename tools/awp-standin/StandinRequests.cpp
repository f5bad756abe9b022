// The service requests the stand-in answers, one table entry per request code.

#include "AwpStandin.h"

#include "ClientDataSet.h"
#include "Cp1251.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

using Participant = AwpStandin::Participant;
using Result = AwpStandin::RequestResult;
using Request = AwpStandin::Request;

// Adds a string column to a packet that has no columns created yet: the answers here define every
// column first and call CreateDataSet afterwards. Callers pass a width when 255 does not suit the
// value.
void addText(ClientDataSet& cds, const QString& name, int width = 255)
{
    cds.AddFieldDef(name, FieldType::String, width);
}

// Writes into the current row, so each caller appends a row before its first call.
void set(ClientDataSet& cds, const QString& field, const QString& value)
{
    cds.FieldByName(field).SetAsString(value);
}

// Both sides are upper-cased, so case does not matter, and spaces around the searched part are
// dropped. A blank part is found in every text, so a name search with an empty value returns the
// whole directory.
bool contains(const QString& text, const QString& part)
{
    return Cp1251::upper(text).contains(Cp1251::upper(part.trimmed()));
}

// The operator's answer to a participant search: one row per participant found.
Result answerSearch(AwpStandin& standin, const Request& request, const std::function<bool(const Participant&)>& match)
{
    // The match function is the only thing that differs between the search requests; columns, row
    // filling and result codes are shared here.
    ClientDataSet cds;
    addText(cds, u"CS"_s, 1);
    // Area, Home_Litera, Apartment, Locality, OKPO and CodeGAR have no counterpart in Participant.
    // They are defined so that the packet has the columns, and no row sets them.
    for (const char16_t* name : {u"ID_User", u"UserFullName", u"Organization", u"INN", u"KPP", u"Index", u"Region",
             u"Region_ID", u"Area", u"Street", u"Home", u"Home_Litera", u"Apartment", u"City", u"Locality", u"Phone",
             u"Email", u"OKPO", u"Account_Current", u"Bank_info", u"BIC", u"Account_Correspondent", u"CodeGAR"})
        addText(cds, QString::fromUtf16(name));
    cds.CreateDataSet();
    int found = 0;
    // Only the directory is searched, not the own participants list. Inactive participants are
    // returned too, marked by "0" in CS.
    for (const Participant& p : standin.Directory()) {
        if (!match(p))
            continue;
        ++found;
        cds.Append();
        set(cds, u"CS"_s, p.active ? u"1"_s : u"0"_s);
        set(cds, u"ID_User"_s, p.number);
        set(cds, u"UserFullName"_s, p.fullName());
        set(cds, u"Organization"_s, p.organization);
        set(cds, u"INN"_s, p.inn);
        set(cds, u"KPP"_s, p.kpp);
        set(cds, u"Index"_s, p.index);
        set(cds, u"Region"_s, p.regionName);
        set(cds, u"Region_ID"_s, p.region);
        set(cds, u"Street"_s, p.street);
        set(cds, u"Home"_s, p.home);
        set(cds, u"City"_s, p.city);
        set(cds, u"Phone"_s, p.phone);
        set(cds, u"Email"_s, p.email);
        set(cds, u"Account_Current"_s, p.account);
        set(cds, u"Bank_info"_s, p.bank);
        set(cds, u"BIC"_s, p.bic);
        set(cds, u"Account_Correspondent"_s, p.correspondentAccount);
    }
    // The loop appends row after row without posting, so this call completes the last one. It is
    // also reached when nothing matched.
    cds.Post();
    QString error;
    if (!AwpStandin::SavePacket(cds, request.answerFile, error))
        return {5, error};
    // Finding nobody is still a success: the code is 0 and the answer file exists with columns but
    // no rows. Code 5 is kept for a packet that could not be written.
    return {0, found ? u"Найдено участников: "_s + QString::number(found) : u"Участники не найдены"_s};
}

// The report of a signature check: one row per signature found beside the file.
Result answerSignatureCheck(AwpStandin& standin, const Request& request)
{
    // The request value is the path of the signed document itself; signature paths are built by
    // adding suffixes to it.
    const QString file = request.value;
    if (!QFileInfo(file).isFile())
        return {1, u"Не найден файл: "_s + file};
    // For "a.xml" the order is "a.xml.sig", "a.xml.p7s", "a.xml [3].sig", "a.xml [4].sig" and so
    // on. The numbered search stops at the first gap, so with [3] and [5] present but no [4], only
    // [3] is checked.
    QStringList signatures;
    for (const QString& suffix : {u".sig"_s, u".p7s"_s}) {
        if (QFileInfo(file + suffix).isFile())
            signatures << file + suffix;
    }
    // Further signatures as the client saves them: " [3].sig", " [4].sig", ...
    for (int n = 3; QFileInfo(file + u" ["_s + QString::number(n) + u"].sig"_s).isFile(); ++n)
        signatures << file + u" ["_s + QString::number(n) + u"].sig"_s;
    // This return comes before the packet is built, so no answer file is written and the client
    // gets only the code and message.
    if (signatures.isEmpty())
        return {1, u"Не найдена подпись к файлу: "_s + file};

    ClientDataSet cds;
    cds.AddFieldDef(u"SignatureStatus"_s, FieldType::Integer);
    cds.AddFieldDef(u"DT_Check"_s, FieldType::DateTime);
    cds.AddFieldDef(u"DT_Signature"_s, FieldType::DateTime);
    for (const char16_t* name : {u"SignerFullName", u"SignerPosition", u"Organization", u"INN", u"FN", u"FN_SIGNATURE",
             u"ResultCheck", u"SignatureComment", u"SerialNumber", u"IssuerName"})
        addText(cds, QString::fromUtf16(name), 1000);
    cds.AddFieldDef(u"NotBefore"_s, FieldType::DateTime);
    cds.AddFieldDef(u"NotAfter"_s, FieldType::DateTime);
    // ENCRYPTED_DIGEST is part of the packet's layout but is not filled below.
    for (const char16_t* name : {u"EMail", u"Signer", u"SignerFullInfo", u"MessageDigest", u"ENCRYPTED_DIGEST"})
        addText(cds, QString::fromUtf16(name), 1000);
    cds.CreateDataSet();
    for (const QString& signature : signatures) {
        // A signature that fails the check does not fail the request. It becomes a row with status
        // 0 and its comment, and the remaining signatures are still checked.
        const StandinSigner::Check check = StandinSigner::Verify(file, signature);
        // The signer is looked up among the participants by name, for the organisation and position.
        const Participant* who = nullptr;
        // The match is on the exact full name, and if several participants share it the last one
        // wins. When nobody matches, the pointer stays null and the participant columns are set to
        // empty strings.
        for (const Participant& p : standin.Directory()) {
            if (p.fullName() == check.signer)
                who = &p;
        }
        cds.Append();
        cds.FieldByName(u"SignatureStatus"_s).SetAsInteger(check.valid ? 1 : 0);
        cds.FieldByName(u"DT_Check"_s).SetAsDateTime(standin.Now());
        cds.FieldByName(u"DT_Signature"_s).SetAsDateTime(check.signingTime.toLocalTime());
        set(cds, u"SignerFullName"_s, check.signer);
        set(cds, u"SignerPosition"_s, who ? who->status : QString());
        set(cds, u"Organization"_s, who ? who->organization : QString());
        set(cds, u"INN"_s, who ? who->inn : QString());
        set(cds, u"FN"_s, file);
        set(cds, u"FN_SIGNATURE"_s, signature);
        set(cds, u"ResultCheck"_s, check.valid ? u"Подпись верна"_s : u"Подпись не верна"_s);
        set(cds, u"SignatureComment"_s, check.comment);
        set(cds, u"SerialNumber"_s, check.serial);
        set(cds, u"IssuerName"_s, check.issuer);
        cds.FieldByName(u"NotBefore"_s).SetAsDateTime(check.notBefore.toLocalTime());
        cds.FieldByName(u"NotAfter"_s).SetAsDateTime(check.notAfter.toLocalTime());
        set(cds, u"EMail"_s, who ? who->email : QString());
        set(cds, u"Signer"_s, check.signer);
        set(cds, u"SignerFullInfo"_s, check.signer + (who ? u", "_s + who->organization : QString()));
        set(cds, u"MessageDigest"_s, check.digest);
    }
    cds.Post();
    QString error;
    if (!AwpStandin::SavePacket(cds, request.answerFile, error))
        return {5, error};
    // The number counts signatures examined, valid or not.
    return {0, u"Проверено подписей: "_s + QString::number(signatures.size())};
}

// Changes of the participants directory: every participant the stand-in knows.
Result answerDirectoryChanges(AwpStandin& standin, const Request& request)
{
    // The request value is not read: the full directory is returned each time, not a difference
    // since an earlier request.
    ClientDataSet cds;
    for (const char16_t* name : {u"u", u"sid", u"f", u"s", u"i", u"k", u"o"})
        addText(cds, QString::fromUtf16(name));
    cds.CreateDataSet();
    for (const Participant& p : standin.Directory()) {
        cds.Append();
        set(cds, u"u"_s, p.number);
        set(cds, u"sid"_s, p.id());
        set(cds, u"f"_s, p.fullName());
        set(cds, u"s"_s, p.status);
        set(cds, u"i"_s, p.inn);
        set(cds, u"k"_s, p.kpp);
        set(cds, u"o"_s, p.organization);
    }
    cds.Post();
    QString error;
    if (!AwpStandin::SavePacket(cds, request.answerFile, error))
        return {5, error};
    return {0, u"Изменений: "_s + QString::number(cds.RecordCount())};
}

// The documents of a period on the operator's side: "number:start:end:invoices:notices:primary".
Result answerPeriodList(AwpStandin& standin, const Request& request)
{
    // For "12:20240101:20240131:1:0:1" the participant is "12", the period is January 2024, and
    // the flags ask for invoices and primary documents but not notices. The expression is static,
    // so it is built once.
    static const QRegularExpression form(u"^(\\d+):(\\d{8}):(\\d{8}):([01]):([01]):([01])$"_s);
    const QRegularExpressionMatch m = form.match(request.value.trimmed());
    if (!m.hasMatch())
        return {1, u"Неверный формат запроса списка документов: "_s + request.value};
    const QDate start = QDate::fromString(m.captured(2), u"yyyyMMdd"_s);
    const QDate end = QDate::fromString(m.captured(3), u"yyyyMMdd"_s);
    const bool kinds[] = {m.captured(4) == u"1"_s, m.captured(5) == u"1"_s, m.captured(6) == u"1"_s};
    ClientDataSet cds;
    addText(cds, u"g"_s, 36);
    cds.AddFieldDef(u"d"_s, FieldType::Date);
    cds.AddFieldDef(u"t"_s, FieldType::Integer);
    cds.CreateDataSet();
    for (const AwpStandin::JournalEntry& e : standin.Journal()) {
        // Both ends of the period are included, and the participant number is compared as text, so
        // leading zeros count. The range test on kind must stay ahead of the array access: kind 2
        // reads kinds[1], while 0 or 4 would read outside the array.
        if (e.participant != m.captured(1) || e.date < start || e.date > end || e.kind < 1 || e.kind > 3
            || !kinds[e.kind - 1])
            continue;
        cds.Append();
        set(cds, u"g"_s, e.guid);
        cds.FieldByName(u"d"_s).SetAsDateTime(QDateTime(e.date, QTime(0, 0)));
        cds.FieldByName(u"t"_s).SetAsInteger(e.kind);
    }
    cds.Post();
    QString error;
    if (!AwpStandin::SavePacket(cds, request.answerFile, error))
        return {5, error};
    return {0, QString()};
}

Result answerInvitation(AwpStandin& standin, const Request& request)
{
    Q_UNUSED(standin);
    try {
        ClientDataSet invite;
        // The request value is a path to the packet. A DataSetError thrown while loading or
        // reading it is caught below and becomes code 1 with its message.
        invite.LoadFromFile(request.value);
        if (invite.IsEmpty())
            return {1, u"Пустая заявка: "_s + request.value};
        // Only the first row is examined; further rows are ignored.
        invite.First();
        if (invite.FieldByName(u"RecipientID"_s).AsString().isEmpty())
            return {1, u"В заявке не указан получатель"_s};
        return {0,
            invite.FieldByName(u"SendDisconnect"_s).AsBoolean() ? u"Отказ в ЭДО передан Оператору ЭДО"_s
                                                                : u"Приглашение передано Оператору ЭДО"_s};
    } catch (const DataSetError& e) {
        return {1, e.message()};
    }
}

} // namespace

// Fills the handler table that Answers() consults. Codes 1 and 3 compare the whole trimmed value,
// while 2 and 4 accept a part of the name in any case.
void AwpStandin::registerStandardRequests()
{
    RegisterRequest(1, [](AwpStandin& s, const Request& r) {
        // The inner function holds the request by reference, which is sound because answerSearch
        // uses it only during this call and does not keep it.
        return answerSearch(s, r, [&](const Participant& p) { return p.inn == r.value.trimmed(); });
    });
    RegisterRequest(2, [](AwpStandin& s, const Request& r) {
        return answerSearch(s, r, [&](const Participant& p) { return contains(p.organization, r.value); });
    });
    RegisterRequest(3, [](AwpStandin& s, const Request& r) {
        return answerSearch(s, r, [&](const Participant& p) { return p.number == r.value.trimmed(); });
    });
    RegisterRequest(4, [](AwpStandin& s, const Request& r) {
        return answerSearch(s, r, [&](const Participant& p) { return contains(p.fullName(), r.value); });
    });
    // Replies with a code and message only, without touching the answer file.
    RegisterRequest(8, [](AwpStandin&, const Request&) { return Result {0, u"Quillvane.АРМ на связи"_s}; });
    RegisterRequest(16, answerSignatureCheck);
    // One day's documents: the stand-in has delivered everything it has already.
    for (const int code : {50, 51, 52})
        RegisterRequest(code, [](AwpStandin&, const Request&) { return Result {0, u"Запрос выполнен"_s}; });
    RegisterRequest(60, answerInvitation);
    RegisterRequest(61, answerPeriodList);
    RegisterRequest(99, answerDirectoryChanges);
}
