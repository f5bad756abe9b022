/*
 * Plays the workstation at the other end of an exchange made of files in folders under one root.
 * Setup makes the folders, the signer and the tables about them. ProcessHandOvers answers each
 * packet in CF1 with a packet of results, ProcessRequests answers each request through the handler
 * registered for its code, and Deliver puts a document, its signature and a packet about it into
 * CF2. Accepted and delivered documents go into one journal, kept in memory and on disk. The two
 * modes can make the answers late, refused or missing.
 */
#include "AwpStandin.h"

#include "AppPaths.h"
#include "ClientDataSet.h"
#include "Cp1251.h"
#include "DocKinds.h"
#include "UNIT_XML.h"
#include "Unit_FS.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The real folder of a path that may not exist yet: the nearest existing ancestor made canonical.
QString realPath(const QString& path)
{
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    QStringList rest;
    // Peels missing names off the end until something exists. For root/CF1/new/a.xml without the
    // folder new, rest becomes new, a.xml and info ends at CF1, whose links can then be resolved.
    while (!info.exists() && !info.isRoot() && !info.fileName().isEmpty()) {
        rest.prepend(info.fileName());
        info = QFileInfo(info.absolutePath());
    }
    QString base = info.canonicalFilePath();
    if (base.isEmpty())
        base = info.absoluteFilePath();
    for (const QString& part : rest)
        base += u'/' + part;
    return QDir::cleanPath(base);
}

QString sendTimeText(const QDateTime& moment)
{
    // Written in UTC with no zone mark: 15:04:05 at three hours ahead of UTC ends in T120405.
    return moment.toUTC().toString(u"yyyyMMdd'T'hhmmss"_s);
}

// A participant like `base`, but another person under another number.
AwpStandin::Participant personLike(const AwpStandin::Participant& base, const QString& number, const QString& family,
    const QString& firstName, const QString& secondName, const QString& status)
{
    AwpStandin::Participant p = base;
    p.number = number;
    p.family = family;
    p.firstName = firstName;
    p.secondName = secondName;
    p.status = status;
    return p;
}

// The participant's organisation and its numbers.
void organisation(
    AwpStandin::Participant& p, const QString& name, const QString& inn, const QString& kpp, const QString& ogrn)
{
    p.organization = name;
    p.inn = inn;
    p.kpp = kpp;
    p.ogrn = ogrn;
}

// Where the participant is, and its mail.
void placedIn(AwpStandin::Participant& p, const QString& region, const QString& regionName, const QString& city,
    const QString& email)
{
    p.region = region;
    p.regionName = regionName;
    p.city = city;
    p.email = email;
}

// The order matters: the first participant becomes the author or recipient when a document names
// none, and its name is given to the signer.
std::vector<AwpStandin::Participant> defaultOwn()
{
    AwpStandin::Participant a
        = personLike({}, u"5"_s, u"Иванов"_s, u"Иван"_s, u"Иванович"_s, u"Генеральный директор"_s);
    organisation(a, u"ООО \"Ромашка\""_s, u"7701234567"_s, u"770101001"_s, u"1027700000001"_s);
    placedIn(a, u"77"_s, u"г. Москва"_s, u"Москва"_s, u"romashka@example.ru"_s);
    a.index = u"101000"_s;
    a.street = u"ул. Лесная"_s;
    a.home = u"5"_s;
    a.phone = u"+7 495 000-00-05"_s;
    a.bic = u"044525000"_s;
    a.account = u"40702810000000000005"_s;
    a.bank = u"АО \"Тестовый банк\""_s;
    a.correspondentAccount = u"30101810000000000000"_s;
    AwpStandin::Participant b = personLike(a, u"7"_s, u"Петрова"_s, u"Анна"_s, u"Сергеевна"_s, u"Главный бухгалтер"_s);
    organisation(b, u"ООО \"Василёк\""_s, u"5009876546"_s, u"500901001"_s, u"1025000000002"_s);
    placedIn(b, u"50"_s, u"Московская обл."_s, u"Подольск"_s, u"vasilek@example.ru"_s);
    return {a, b};
}

// The own participants come first and the outsiders after them, so the entry at index m_own.size()
// is the first outsider, here number 10, which Deliver takes as the sender of a document that
// names none.
std::vector<AwpStandin::Participant> defaultDirectory()
{
    std::vector<AwpStandin::Participant> list = defaultOwn();
    AwpStandin::Participant c
        = personLike(list.front(), u"10"_s, u"Смирнов"_s, u"Олег"_s, u"Петрович"_s, u"Директор"_s);
    organisation(c, u"ООО \"Поставщик & Ко\""_s, u"7605016030"_s, u"760501001"_s, u"1027600000010"_s);
    placedIn(c, u"76"_s, u"Ярославская обл."_s, u"Ярославль"_s, u"supplier@example.ru"_s);
    AwpStandin::Participant d
        = personLike(c, u"11"_s, u"Сидоров"_s, u"Пётр"_s, u"Ильич"_s, u"Индивидуальный предприниматель"_s);
    organisation(d, u"ИП Сидоров Пётр Ильич"_s, u"500100732259"_s, QString(), u"304500100000011"_s);
    AwpStandin::Participant e = c;
    e.number = u"12"_s;
    e.organization = u"ООО \"Закрыто\""_s;
    e.inn = u"7700000012"_s;
    e.active = false;
    list.push_back(c);
    list.push_back(d);
    list.push_back(e);
    return list;
}

void addText(ClientDataSet& cds, const QString& name, int width)
{
    cds.AddFieldDef(name, FieldType::String, width);
}

void set(ClientDataSet& cds, const QString& field, const QString& value)
{
    cds.FieldByName(field).SetAsString(value);
}

// The file identifier (ИдФайл) of the document an answer answers, as the answer itself names it. Each kind
// names it under an attribute of its own: the buyer and customer titles by the seller's or executor's file
// (ИдФайлИнфПр, ИдФайлИнфИсп; the legacy TORG-12 and act answers ИдФайлТН, ИдФайлАктИ), the notices and the
// operator's confirmations by the file received or sent (ИмяПостФайла in the older versions, ИмяПолФайла and
// ИмяОтпрФайла in the later ones), the cancellation proposal by the file it proposes to annul (ИмяАнФайла); each
// may carry the extension. Empty for a document that answers nothing.
QString answeredFileId(const QString& file, bool& buyerTitle)
{
    struct Reference
    {
        const char16_t* attribute;
        bool title;
    };
    // The order is the priority: the first attribute with a value ends the search, so a title
    // reference wins over a notice's when a file has both.
    static constexpr Reference kReferences[] = {
        {u"ИдФайлИнфПр", true},
        {u"ИдФайлИнфИсп", true},
        {u"ИдФайлТН", true},
        {u"ИдФайлАктИ", true},
        {u"ИмяПостФайла", false},
        {u"ИмяПолФайла", false},
        {u"ИмяОтпрФайла", false},
        {u"ИмяАнФайла", false},
    };
    QString id;
    buyerTitle = false;
    for (const Reference& r : kReferences) {
        Get_XMLTagValue(file, QString::fromUtf16(r.attribute), 200, id);
        id = id.trimmed();
        if (!id.isEmpty()) {
            buyerTitle = r.title;
            break;
        }
    }
    // The extension goes because findParent takes the name apart without it and adds .xml itself
    // when searching.
    if (id.endsWith(u".xml"_s, Qt::CaseInsensitive))
        id.chop(4);
    return id;
}
} // namespace

QString AwpStandin::Participant::id() const
{
    return u"2VQ"_s + number;
}

QString AwpStandin::Participant::fullName() const
{
    return QStringList {family, firstName, secondName}.join(u' ').simplified();
}

// Sorts a document code into the journal's three kinds: 1 for invoices, 2 for notices, 3 for every
// code in neither list, unknown ones included.
int JournalKind(DocKind typeCode)
{
    // The stand-in's own lists, not the table's columns: the tests check that the two agree on every kind.
    static constexpr int invoices[] = {DocKinds::OriginalInvoice.code(), DocKinds::OriginalCorrectionInvoice.code(), 3,
        4, 20, 25, 160, 165, 170, 175, 180, 185};
    static constexpr int notices[] = {10, 11, DocKinds::ClarificationNotice.code(),
        DocKinds::CancellationProposal.code(), DocKinds::ReceiptNotice.code()};
    if (std::ranges::find(invoices, typeCode.code()) != std::end(invoices))
        return 1;
    if (std::ranges::find(notices, typeCode.code()) != std::end(notices))
        return 2;
    return 3;
}

// The root is made absolute and ends in a slash, so paths are formed by plain joining and do not
// shift with the working directory. The standard handlers go in first, so a later RegisterRequest
// can replace one.
AwpStandin::AwpStandin(const QString& root)
    : m_root(WithTrailingSlash(QDir(root).absolutePath()))
    , m_own(defaultOwn())
    , m_directory(defaultDirectory())
{
    registerStandardRequests();
}

AwpStandin::~AwpStandin() = default;

QString AwpStandin::CF1Dir() const
{
    return m_root + u"CF1/"_s;
}

QString AwpStandin::CF2Dir() const
{
    return m_root + u"CF2/"_s;
}

QString AwpStandin::RequestsDir() const
{
    return m_root + u"Requests/"_s;
}

void AwpStandin::log(const QString& line) const
{
    if (OnLog)
        OnLog(line);
}

// Makes missing parent folders, then replaces the target in one step, so a reader sees the old
// file or the whole new one. A failure at opening, writing or committing leaves the old file and
// puts the reason into error.
bool AwpStandin::WriteInPlace(const QString& file, const QByteArray& bytes, QString& error)
{
    // QSaveFile writes beside the target and renames it into place on commit.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        error = u"Не удалось записать файл "_s + file + u": "_s + out.errorString();
        return false;
    }
    return true;
}

// Turns an exception from the data set into false and a message, so callers have one kind of
// failure to handle, outside a try block as well.
bool AwpStandin::SavePacket(ClientDataSet& cds, const QString& file, QString& error)
{
    try {
        return WriteInPlace(file, cds.SaveToBytes(ClientDataSet::Format::Xml), error);
    } catch (const DataSetError& e) {
        error = e.message();
        return false;
    }
}

void AwpStandin::DefineDocumentFields(ClientDataSet& cds)
{
    addText(cds, u"dt_send"_s, 20);
    cds.AddFieldDef(u"resultcode"_s, FieldType::Integer);
    addText(cds, u"resultmsg"_s, 1000);
    addText(cds, u"id_author"_s, 46);
    addText(cds, u"id_recipient"_s, 46);
    addText(cds, u"file_address"_s, 260);
    addText(cds, u"file_address_sig"_s, 260);
    addText(cds, u"file_guid"_s, 36);
    addText(cds, u"file_name"_s, 255);
    cds.AddFieldDef(u"primedoctype"_s, FieldType::Integer);
    addText(cds, u"parent_guid"_s, 36);
    cds.AddFieldDef(u"parent_type"_s, FieldType::Integer);
    addText(cds, u"doc_number"_s, 50);
    addText(cds, u"doc_sum"_s, 20);
    cds.AddFieldDef(u"doc_date"_s, FieldType::Date);
}

// May be called again: the signer is opened once, while the journal is read anew and both tables
// are rewritten. Signing and delivery call it themselves when there is no signer yet.
bool AwpStandin::Setup(QString& error)
{
    for (const QString& folder : {CF1Dir(), CF2Dir(), RequestsDir(), m_root + u"standin/"_s}) {
        if (!QDir().mkpath(folder)) {
            error = u"Не удалось создать папку "_s + folder;
            return false;
        }
    }
    if (!m_signer) {
        const QString signerName = m_own.empty() ? u"Quillvane.АРМ"_s : m_own.front().fullName();
        m_signer = StandinSigner::Open(m_root + u"standin/"_s, signerName, error);
        if (!m_signer)
            return false;
    }
    loadJournal();

    try {
        ClientDataSet config;
        addText(config, u"Dir_CF"_s, 260);
        addText(config, u"Dir_CF2"_s, 260);
        addText(config, u"Dir_Requests"_s, 260);
        addText(config, u"Operator"_s, 10);
        config.CreateDataSet();
        config.Append();
        set(config, u"Dir_CF"_s, CF1Dir());
        set(config, u"Dir_CF2"_s, CF2Dir());
        set(config, u"Dir_Requests"_s, RequestsDir());
        set(config, u"Operator"_s, u"2VQ"_s);
        config.Post();
        if (!SavePacket(config, CF1Dir() + u"Quillvane.AWP.Config.xml"_s, error))
            return false;

        ClientDataSet users;
        for (const char16_t* name : {u"ID_User", u"UserFamily", u"UserFName", u"UserSName"})
            addText(users, QString::fromUtf16(name), 60);
        addText(users, u"UserStatus"_s, 128);
        addText(users, u"Organization"_s, 128);
        addText(users, u"INN"_s, 12);
        addText(users, u"KPP"_s, 9);
        addText(users, u"UserFullName"_s, 200);
        addText(users, u"OGRN"_s, 15);
        users.CreateDataSet();
        for (const Participant& p : m_own) {
            users.Append();
            set(users, u"ID_User"_s, p.number);
            set(users, u"UserFamily"_s, p.family);
            set(users, u"UserFName"_s, p.firstName);
            set(users, u"UserSName"_s, p.secondName);
            set(users, u"UserStatus"_s, p.status);
            set(users, u"Organization"_s, p.organization);
            set(users, u"INN"_s, p.inn);
            set(users, u"KPP"_s, p.kpp);
            set(users, u"UserFullName"_s, p.fullName());
            set(users, u"OGRN"_s, p.ogrn);
        }
        users.Post();
        return SavePacket(users, CF1Dir() + u"Quillvane.AWP.Users.xml"_s, error);
    } catch (const DataSetError& e) {
        error = e.message();
        return false;
    }
}

void AwpStandin::SetRunning(bool running)
{
    const QString marker = CF1Dir() + u"AWP_run"_s;
    if (running) {
        QString error;
        if (!WriteInPlace(marker, QByteArray("Quillvane.AWP stand-in\r\n"), error))
            log(error);
    } else {
        QFile::remove(marker);
    }
}

// lateTurns counts only in the Late mode, okCode and okMessage only in OkOnly; the rest of the
// time they are stored and not looked at.
void AwpStandin::SetRequestMode(RequestMode mode, int lateTurns, int okCode, const QString& okMessage)
{
    m_requestMode = mode;
    m_lateTurns = lateTurns;
    m_okOnly = {okCode, okMessage};
}

void AwpStandin::SetHandOverMode(HandOverMode mode, const QString& refusalMessage)
{
    m_mode = mode;
    m_refusal = refusalMessage;
}

// Both paths are made real first, so a link or .. that leads out of the folder is noticed. The
// slash after the folder keeps CF10 from passing for CF1, and it means the folder does not count
// as inside itself.
bool AwpStandin::insideFolder(const QString& path, const QString& folder) const
{
    const QString base = realPath(folder) + u'/';
    return realPath(path).startsWith(base);
}

bool AwpStandin::insideRoot(const QString& path) const
{
    return insideFolder(path, m_root);
}

bool AwpStandin::signInto(const QString& file, const QString& signatureFile, QString& error)
{
    if (!m_signer && !Setup(error))
        return false;
    const QByteArray signature = m_signer->SignFile(file, error);
    return !signature.isEmpty() && WriteInPlace(signatureFile, signature, error);
}

// Hand-overs come first, so a request answered in the same turn already finds their documents in
// the journal.
int AwpStandin::ProcessOnce()
{
    return ProcessHandOvers() + ProcessRequests();
}

int AwpStandin::ProcessHandOvers()
{
    if (m_mode == HandOverMode::Silent)
        return 0;
    int handled = 0;
    // The list is taken once and sorted by name; packets that arrive meanwhile wait for the next
    // turn. A name must end in .CF1 to match, so answers ending in .ok and set-aside .bad files
    // are passed over.
    const QStringList packets = QDir(CF1Dir()).entryList({u"*.CF1"_s}, QDir::Files, QDir::Name);
    for (const QString& name : packets) {
        if (handleHandOver(CF1Dir() + name))
            ++handled;
    }
    return handled;
}

// Answers one packet: every document in it gets a record in out with a result code, refused ones
// too, and the whole is saved as one .ok file. False means that no answer was written and the
// packet is not counted.
bool AwpStandin::handleHandOver(const QString& packet)
{
    ClientDataSet in;
    try {
        in.LoadFromFile(packet);
    } catch (const DataSetError& e) {
        log(u"Пакет не прочитан, отложен как .bad: "_s + e.message());
        // Under the new name it no longer matches the pattern; otherwise the same unreadable
        // packet would be tried on every turn.
        QFile::rename(packet, packet + u".bad"_s);
        return false;
    }

    ClientDataSet out;
    DefineDocumentFields(out);
    out.CreateDataSet();
    const QDateTime now = Now();
    try {
        for (in.First(); !in.Eof(); in.Next()) {
            // A column the packet does not have reads as empty, so a shorter layout is still
            // accepted.
            auto text = [&](const QString& field) {
                const DataField f = in.FindField(field);
                return f ? f.AsString() : QString();
            };
            const QString file = text(u"file_address"_s);
            QString signature = text(u"file_address_sig"_s);
            if (signature.isEmpty())
                signature = file + u".sig"_s;
            QString author = text(u"id_author"_s);
            if (author.isEmpty() && !m_own.empty())
                author = m_own.front().id();

            int code = 0;
            QString message = u"Документ отправлен"_s;
            // The place is checked before everything else, because the document is read and the
            // signature written at paths that the packet supplies. The modes come after the
            // checks: a missing file gives 4 even when refusals are switched on, and only a
            // document that passes all of it is signed.
            if (!insideFolder(file, CF1Dir()) || !insideFolder(signature, CF1Dir())) {
                code = 3;
                message = u"Отказ: файл документа или подписи вне папки обмена: "_s + file;
            } else if (!QFileInfo(file).isFile()) {
                code = 4;
                message = u"Отказ: не найден файл документа: "_s + file;
            } else if (m_mode == HandOverMode::Refused) {
                code = 1;
                message = m_refusal.isEmpty() ? u"Отказ: документ не прошёл проверку Оператора ЭДО"_s : m_refusal;
            } else if (m_mode == HandOverMode::Duplicate) {
                code = 2;
                message = u"Отказ: дублирование - документ с этим идентификатором уже был отправлен"_s;
            } else {
                QString error;
                // The signature is made here and put where the packet asked, by default beside the
                // document with .sig added; 5 reports that it could not be made or written.
                if (!signInto(file, signature, error)) {
                    code = 5;
                    message = u"Отказ: "_s + error;
                }
            }

            out.Append();
            set(out, u"dt_send"_s, sendTimeText(now));
            out.FieldByName(u"resultcode"_s).SetAsInteger(code);
            set(out, u"resultmsg"_s, message);
            set(out, u"id_author"_s, author);
            set(out, u"id_recipient"_s, text(u"id_recipient"_s));
            set(out, u"file_address"_s, file);
            set(out, u"file_address_sig"_s, signature);
            set(out, u"file_guid"_s, text(u"file_guid"_s));
            set(out, u"file_name"_s, text(u"file_name"_s));
            for (const QString& field : {u"primedoctype"_s, u"parent_type"_s}) {
                const DataField f = in.FindField(field);
                out.FieldByName(field).SetAsInteger(f ? f.AsInteger() : 0);
            }
            set(out, u"parent_guid"_s, text(u"parent_guid"_s));
            set(out, u"doc_number"_s, text(u"doc_number"_s));
            set(out, u"doc_sum"_s, text(u"doc_sum"_s));
            if (const DataField date = in.FindField(u"doc_date"_s); date && !date.IsNull())
                out.FieldByName(u"doc_date"_s).SetAsDateTime(date.AsDateTime());
            out.Post();
            log(u"Передача "_s + QFileInfo(packet).fileName() + u": "_s + QString::number(code) + u' ' + message);

            // Only accepted documents are journaled. The identifier is upper case as in Deliver,
            // and the participant is kept as the bare number: 2vq5 becomes 2VQ5 and then 5, which
            // is why toUpper comes before remove.
            if (code == 0) {
                JournalEntry entry;
                entry.guid = text(u"file_guid"_s).toUpper();
                entry.date = now.date();
                const DataField type = in.FindField(u"primedoctype"_s);
                entry.kind = JournalKind(DocKind::FromStored(type ? type.AsInteger() : 0));
                entry.participant = author.toUpper().remove(u"2VQ"_s);
                AddToJournal(entry);
            }
        }
    } catch (const DataSetError& e) {
        log(u"Пакет не обработан, отложен как .bad: "_s + e.message());
        QFile::rename(packet, packet + u".bad"_s);
        return false;
    }
    QString error;
    // The packet is deleted only after its answer is on disk; when saving fails it stays and is
    // taken again on the next turn.
    if (!SavePacket(out, packet + u".ok"_s, error)) {
        log(error);
        return false;
    }
    QFile::remove(packet);
    return true;
}

int AwpStandin::ProcessRequests()
{
    int handled = 0;
    const QStringList requests = QDir(RequestsDir()).entryList({u"*.AWPR1"_s}, QDir::Files, QDir::Name);
    for (const QString& name : requests) {
        if (m_requestMode == RequestMode::Silent)
            continue;
        // The count is read before it is raised: with lateTurns at 2 the first two turns see 0 and
        // 1 and pass, and the third sees 2 and answers.
        if (m_requestMode == RequestMode::Late && m_held[name]++ < m_lateTurns)
            continue;
        // Forgotten once answered, so a later request under the same name waits its full turns
        // again.
        m_held.erase(name);
        handleRequest(RequestsDir() + name);
        ++handled;
    }
    return handled;
}

void AwpStandin::handleRequest(const QString& requestFile)
{
    QString error;
    // The .work file stands beside the request while it is handled and is removed last, after the
    // .ok answer has been written.
    const QString work = requestFile + u".work"_s;
    if (!WriteInPlace(work, QByteArray("work\r\n"), error))
        log(error);

    RequestResult result;
    Request request;
    request.requestFile = requestFile;
    // A DataSetError in here, from the reading or from a handler, becomes result 2, so the request
    // still gets its .ok file.
    try {
        ClientDataSet in;
        in.LoadFromFile(requestFile);
        in.First();
        request.code = in.FieldByName(u"Report_ID"_s).AsInteger();
        request.value = in.FieldByName(u"Value"_s).AsString();
        request.answerFile = in.FieldByName(u"SaveToFile"_s).AsString();
        // The path comes from the request, so one outside the requests folder is turned down
        // before any handler runs. An empty path is let through to the handler.
        if (!request.answerFile.isEmpty() && !insideFolder(request.answerFile, RequestsDir())) {
            result = {3, u"Файл ответа вне папки запросов: "_s + request.answerFile};
        } else {
            const auto handler = m_handlers.find(request.code);
            // OkOnly comes before the search for a handler: the set result is given even to an
            // unknown code, and no handler runs.
            if (m_requestMode == RequestMode::OkOnly)
                result = m_okOnly;
            else if (handler == m_handlers.end())
                result = {1, u"Неизвестный код запроса: "_s + QString::number(request.code)};
            else
                result = handler->second(*this, request);
        }
    } catch (const DataSetError& e) {
        result = {2, u"Запрос не прочитан: "_s + e.message()};
    }
    log(u"Запрос "_s + QFileInfo(requestFile).fileName() + u" (код "_s + QString::number(request.code) + u"): "_s
        + QString::number(result.code) + u' ' + result.message);

    // The request is taken: the client reads the missing request file as "the workstation had it".
    QFile::remove(requestFile);
    ClientDataSet ok;
    ok.AddFieldDef(u"ResultCode"_s, FieldType::Integer);
    addText(ok, u"ResultMsg"_s, 1000);
    ok.CreateDataSet();
    ok.Append();
    ok.FieldByName(u"ResultCode"_s).SetAsInteger(result.code);
    set(ok, u"ResultMsg"_s, result.message);
    ok.Post();
    if (!SavePacket(ok, requestFile + u".ok"_s, error))
        log(error);
    QFile::remove(work);
}

void AwpStandin::RegisterRequest(int code, RequestHandler handler)
{
    m_handlers[code] = std::move(handler);
}

bool AwpStandin::Deliver(
    const QStringList& files, const QString& from, const QString& to, QStringList* packets, QString& error)
{
    if (!m_signer && !Setup(error))
        return false;
    for (const QString& source : files) {
        if (!QFileInfo(source).isFile()) {
            error = u"Не найден файл: "_s + source;
            return false;
        }
        QString sender;
        QString recipient;
        QString date;
        QString guid;
        // The file name may carry sender, recipient, date and identifier. If it does not, a new
        // identifier is made; from and to, when given, win over the name, and the defaults come
        // last.
        const bool named = Get_USERS_FromFileName(source, sender, recipient, date, guid);
        if (!named)
            guid = Get_Guid();
        if (!from.isEmpty())
            sender = from;
        if (!to.isEmpty())
            recipient = to;
        // The first outsider in the directory; the size check keeps the index in range when the
        // directory holds nobody but the own participants.
        if (sender.isEmpty() && m_directory.size() > m_own.size())
            sender = m_directory[m_own.size()].id();
        if (recipient.isEmpty() && !m_own.empty())
            recipient = m_own.front().id();
        const DocKind type = Get_PrimeDocType(source, DocKinds::InformalFile);
        QString parentGuid;
        DocKind parentType;
        findParent(source, type, parentGuid, parentType);

        const QDateTime now = Now();
        // The time goes down to the millisecond, and the growing number keeps apart two files
        // delivered within the same one.
        const QString stamp = now.toString(u"yyyyMMddhhmmsszzz"_s) + u'_' + QString::number(++m_sequence);
        // Each document has a folder of its own, so it can keep its file name, which findParent
        // later searches for, without colliding with an earlier delivery.
        const QString target = CF2Dir() + u"in/"_s + stamp + u'/' + QFileInfo(source).fileName();
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            error = u"Не удалось прочитать файл "_s + source + u": "_s + in.errorString();
            return false;
        }
        // The document and its signature are in place before the packet is written, so whoever
        // picks up the packet finds the files it names.
        if (!WriteInPlace(target, in.readAll(), error) || !signInto(target, target + u".sig"_s, error))
            return false;

        ClientDataSet packet;
        DefineDocumentFields(packet);
        packet.CreateDataSet();
        packet.Append();
        set(packet, u"dt_send"_s, sendTimeText(now));
        packet.FieldByName(u"resultcode"_s).SetAsInteger(0);
        set(packet, u"id_author"_s, sender);
        set(packet, u"id_recipient"_s, recipient);
        set(packet, u"file_address"_s, target);
        set(packet, u"file_address_sig"_s, target + u".sig"_s);
        set(packet, u"file_guid"_s, guid.toUpper());
        set(packet, u"file_name"_s, QFileInfo(source).fileName());
        packet.FieldByName(u"primedoctype"_s).SetAsInteger(type.code());
        set(packet, u"parent_guid"_s, parentGuid);
        packet.FieldByName(u"parent_type"_s).SetAsInteger(parentType.code());
        packet.Post();
        const QString packetFile = CF2Dir() + stamp + u".CF2"_s;
        if (!SavePacket(packet, packetFile, error))
            return false;
        if (packets)
            packets->append(packetFile);
        log(u"Входящий документ "_s + QFileInfo(source).fileName() + u" (тип "_s + QString::number(type.code())
            + u") -> "_s + packetFile);

        JournalEntry entry;
        entry.guid = guid.toUpper();
        entry.date = now.date();
        entry.kind = JournalKind(type);
        entry.participant = recipient.toUpper().remove(u"2VQ"_s);
        AddToJournal(entry);
    }
    return true;
}

// Finds what the document answers: the identifier comes from the file name in its reference, the
// type from a file of that name anywhere under the root. With no reference, or one that cannot be
// taken apart, the identifier is empty and the type None; a known identifier may still go with the
// type None.
void AwpStandin::findParent(const QString& source, DocKind type, QString& guid, DocKind& parentType) const
{
    guid.clear();
    parentType = DocKinds::None;
    bool buyerTitle = false;
    const QString id = answeredFileId(source, buyerTitle);
    if (id.isEmpty())
        return;
    QString sender, recipient, date;
    if (!Get_USERS_FromFileName(id, sender, recipient, date, guid)) {
        guid.clear();
        return;
    }
    guid = guid.toUpper();
    // As the workstation program does: the parent's type is that of the file it handled under that name,
    // delivered or handed over. A buyer title whose seller title it never saw still answers the title one
    // below its own, as every answer title does.
    QDirIterator it(m_root, {id + u".xml"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString candidate = it.next();
        // A source lying under the root must not be taken for its own parent.
        if (QFileInfo(candidate).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
            continue;
        parentType = Get_PrimeDocType(candidate, DocKinds::None);
        if (parentType != DocKinds::None)
            return;
    }
    // Both must hold: the reference was of the title sort and the document itself is a buyer
    // title. Otherwise the type stays None.
    if (buyerTitle && DocKinds::RoleOf(type) == DocKinds::Role::BuyerTitle)
        parentType = DocKinds::AnsweredTitleOf(type);
}

// The whole journal is rewritten for every entry, so the file does not wait for an orderly
// shutdown.
void AwpStandin::AddToJournal(const JournalEntry& entry)
{
    m_journal.push_back(entry);
    saveJournal();
}

void AwpStandin::loadJournal()
{
    m_journal.clear();
    const QString file = m_root + u"standin/journal.xml"_s;
    // No file yet is the normal state of a fresh root and means an empty journal.
    if (!QFileInfo::exists(file))
        return;
    try {
        ClientDataSet cds;
        cds.LoadFromFile(file);
        for (cds.First(); !cds.Eof(); cds.Next()) {
            JournalEntry e;
            e.guid = cds.FieldByName(u"g"_s).AsString();
            e.date = cds.FieldByName(u"d"_s).AsDateTime().date();
            e.kind = cds.FieldByName(u"t"_s).AsInteger();
            e.participant = cds.FieldByName(u"u"_s).AsString();
            m_journal.push_back(e);
        }
    } catch (const DataSetError& e) {
        log(u"Журнал документов не прочитан: "_s + e.message());
    }
}

// The column names and types must match those loadJournal reads. Failures are logged and not
// returned: the entry stays in memory and the exchange goes on.
void AwpStandin::saveJournal()
{
    try {
        ClientDataSet cds;
        addText(cds, u"g"_s, 36);
        cds.AddFieldDef(u"d"_s, FieldType::Date);
        cds.AddFieldDef(u"t"_s, FieldType::Integer);
        addText(cds, u"u"_s, 46);
        cds.CreateDataSet();
        for (const JournalEntry& e : m_journal) {
            cds.Append();
            set(cds, u"g"_s, e.guid);
            cds.FieldByName(u"d"_s).SetAsDateTime(QDateTime(e.date, QTime(0, 0)));
            cds.FieldByName(u"t"_s).SetAsInteger(e.kind);
            set(cds, u"u"_s, e.participant);
        }
        cds.Post();
        QString error;
        if (!WriteInPlace(m_root + u"standin/journal.xml"_s, cds.SaveToBytes(ClientDataSet::Format::XmlUtf8), error))
            log(error);
    } catch (const DataSetError& e) {
        log(u"Журнал документов не сохранён: "_s + e.message());
    }
}
