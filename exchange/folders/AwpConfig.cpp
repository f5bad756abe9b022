/*
 * Reads the workstation's users and configuration files into two client data sets and answers
 * folder and participant questions from them. Load_Config goes through Load_AWP_Files twice, first
 * for the local copy and then for the workstation folder, so the second pass updates what the
 * first one put in memory. After the users file is read, rows with a bad ID_User are dropped and
 * the quoted ID list is rebuilt, in that order. The folder getters read the configuration set at
 * each call and fall back to the defaults. The stamp taken by Load_Config is what FilesChanged
 * compares with.
 */
#include "AwpConfig.h"

#include "AppPaths.h"
#include "ClientDataSetModel.h"
#include "Unit_CDS_Extensions.h"
#include "Unit_FS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Tells whether two paths lead to one folder, with symbolic links resolved. canonicalFilePath() is
// empty for a path that does not exist, so the absolute path stands in for it then.
bool sameFolder(const QString& a, const QString& b)
{
    auto normal = [](const QString& folder) {
        const QFileInfo info(folder);
        const QString canonical = info.canonicalFilePath();
        return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    };
    return normal(a) == normal(b);
}

// Empty text does not match, so a participant without an ID is treated as invalid too.
bool allDigits(const QString& text)
{
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    return digits.match(text).hasMatch();
}

} // namespace

QString AwpConfig::DefaultCF1Dir()
{
    return AppPaths::FromWindowsDefault(u"C:\\Monitoring\\CF1\\"_s);
}

QString AwpConfig::DefaultCF2Dir()
{
    return AppPaths::FromWindowsDefault(u"C:\\Monitoring\\CF2\\"_s);
}

QString AwpConfig::DefaultRequestsDir()
{
    return AppPaths::FromWindowsDefault(u"C:\\Monitoring\\Requests\\"_s);
}

QString AwpConfig::LocalCopyDir()
{
    return AppPaths::ProgramSubdir(u"config"_s);
}

AwpConfig::AwpConfig(LogFn log)
    : m_log(std::move(log))
{
}

// False with an empty `errorText` means that a file was absent from `dir`; false with a text means
// that one could not be read. Whatever was loaded by then stays in use.
bool AwpConfig::Load_Config(QString& dir, QString& errorText)
{
    errorText.clear();
    // Taken before reading, so a file written meanwhile is read again at the next turn.
    m_stamp = FilesStamp(dir.isEmpty() ? DefaultCF1Dir() : dir);
    const QString local = LocalCopyDir();
    // A copy written before the users file carried "OGRN" is of an older layout: it goes, and the
    // workstation folder's file replaces it.
    const QString localUsers = AppPaths::FindNoCase(local, QString::fromUtf16(UsersFileName));
    QFile users(localUsers);
    // The check is a plain byte search, so the packet need not be parsed to tell its layout. The
    // file is closed before removal because Windows refuses to delete an open one.
    if (!users.open(QIODevice::ReadOnly) || !users.readAll().contains("OGRN")) {
        users.close();
        QFile::remove(localUsers);
    }
    try {
        // The result is ignored: with no copy yet, as on a first start, the workstation folder
        // alone supplies the data.
        Load_AWP_Files(local);
    } catch (const DataSetError& e) {
        // The copy is rewritten from the workstation folder below when that one loads.
        if (m_log)
            m_log(u"Ошибка чтения локальной копии конфигурации Quillvane.АРМ: "_s + e.message());
    }

    if (dir.isEmpty())
        dir = DefaultCF1Dir();
    try {
        return Load_AWP_Files(dir);
    } catch (const DataSetError& e) {
        errorText = e.message();
        if (m_log)
            m_log(u"Ошибка чтения конфигурации Quillvane.АРМ: "_s + e.message());
        return false;
    }
}

// The users file comes first and takes effect by itself: with the configuration file missing, the
// participants are still refreshed, but the result is false and the local copy is not rewritten.
bool AwpConfig::Load_AWP_Files(const QString& folder)
{
    const QString dir = WithTrailingSlash(folder);
    const QString usersFile = AppPaths::FindNoCase(dir, QString::fromUtf16(UsersFileName));
    if (!QFileInfo(usersFile).isFile())
        return false;
    // Only the first load fills the set outright; later ones merge into it by ID_User. A failed
    // merge is logged and the load goes on with the rows in memory.
    if (!m_users.Active()) {
        m_users.LoadFromFile(usersFile);
    } else {
        QString mergeError;
        if (!CDS_MergeFromFile(&m_users, usersFile, u"ID_User"_s, nullptr, mergeError) && m_log)
            m_log(u"Ошибка обновления списка участников из "_s + usersFile + u": "_s + mergeError);
    }
    // Dropping has to precede the rebuild, which quotes each ID_User without checking it.
    dropInvalidUsers();
    rebuildIdUsers();

    const QString configFile = AppPaths::FindNoCase(dir, QString::fromUtf16(ConfigFileName));
    if (!QFileInfo(configFile).isFile())
        return false;
    m_config.LoadFromFile(configFile);

    const QString local = LocalCopyDir();
    // Loading from the copy itself must not write the files back over their own source.
    if (!sameFolder(dir, local)) {
        // The copy only has to be good enough to start without the workstation folder; a failure to
        // write it changes nothing else.
        try {
            QDir().mkpath(local);
            m_users.SaveToFile(local + QString::fromUtf16(UsersFileName), ClientDataSet::Format::XmlUtf8);
            m_config.SaveToFile(local + QString::fromUtf16(ConfigFileName), ClientDataSet::Format::XmlUtf8);
        } catch (const DataSetError& e) {
            if (m_log)
                m_log(u"Не удалось сохранить локальную копию конфигурации Quillvane.АРМ: "_s + e.message());
        }
    }
    return true;
}

void AwpConfig::dropInvalidUsers()
{
    // ID_User becomes part of the participant IDs that the document list puts into its statements; a
    // value that is not a number is never let that far.
    const DataField id = m_users.FindField(u"ID_User"_s);
    if (!id) {
        if (m_log)
            m_log(u"В списке участников Quillvane.АРМ нет поля ID_User"_s);
        return;
    }
    const auto mark = m_users.GetBookmark();
    m_users.DisableControls();
    m_users.First();
    while (!m_users.Eof()) {
        const QString value = id.AsString();
        if (allDigits(value)) {
            m_users.Next();
            continue;
        }
        if (m_log)
            m_log(u"Участник Quillvane.АРМ с недопустимым идентификатором пропущен: ["_s + value + u']');
        // No Next() after a deletion: the row that becomes current has not been tested yet, and
        // stepping on would skip it. An emptied set has no row left to read, hence the break.
        m_users.Delete();
        if (m_users.IsEmpty())
            break;
    }
    m_users.GotoBookmark(mark);
    m_users.EnableControls();
}

// Each row is put in front of the list: ID_User 12 followed by 7 gives '2vq7','2vq12'. Without the
// field or without rows the list is empty.
void AwpConfig::rebuildIdUsers()
{
    QString list;
    const DataField id = m_users.FindField(u"ID_User"_s);
    const int field = id ? id.Index() : -1;
    for (int row = 0; field >= 0 && row < m_users.RecordCount(); ++row) {
        const QString item = u"'2VQ"_s + m_users.TextAt(row, field) + u'\'';
        list = list.isEmpty() ? item : item + u',' + list;
    }
    m_idUsers = list.toLower();
}

// Takes the value from the first configuration row, matching the field name in any letter case.
// The fallback serves an unloaded or empty set, a missing field and an empty value; it is returned
// as passed, with no slash added.
QString AwpConfig::folderValue(const QString& field, const QString& fallback) const
{
    if (!m_config.Active() || m_config.RecordCount() == 0)
        return fallback;
    const auto& defs = m_config.FieldDefs();
    for (int i = 0; i < int(defs.size()); ++i) {
        if (defs[i].name.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        // A configuration written on the workstation's old platform names drive folders; they become
        // the same folders under the user's home.
        const QString value = AppPaths::FromWindowsDefault(m_config.TextAt(0, i).trimmed());
        return value.isEmpty() ? fallback : WithTrailingSlash(value);
    }
    return fallback;
}

// The folder named inside the configuration may differ from the one Load_Config read the files
// from.
QString AwpConfig::Get_CF1Dir() const
{
    return folderValue(u"Dir_CF"_s, DefaultCF1Dir());
}

QString AwpConfig::Get_CF2Dir() const
{
    return folderValue(u"Dir_CF2"_s, DefaultCF2Dir());
}

QString AwpConfig::Get_AWP_Dir_Requests() const
{
    return folderValue(u"Dir_Requests"_s, DefaultRequestsDir());
}

QString AwpConfig::FilesStamp(const QString& dir)
{
    QString stamp;
    for (const char16_t* name : {UsersFileName, ConfigFileName}) {
        const QFileInfo info(AppPaths::FindNoCase(WithTrailingSlash(dir), QString::fromUtf16(name)));
        // A missing file still leaves its mark, so the two positions stay distinct: a users file
        // of 2048 bytes written at millisecond 5000, with no configuration file, gives
        // "2048@5000;-;".
        stamp += info.isFile()
            ? QString::number(info.size()) + u'@' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u';'
            : u"-;"_s;
    }
    return stamp;
}

bool AwpConfig::AwpRunning() const
{
    return QFileInfo(AppPaths::FindNoCase(Get_CF1Dir(), QString::fromUtf16(RunMarkerName))).isFile();
}

bool AwpConfig::CheckAWP_Run(IUserNotices& notices) const
{
    if (AwpRunning())
        return true;
    notices.Show_Inf_Form(
        QString(), u"В Quillvane.АРМ - не включен мониторинг. Запустите АРМ и включите обмен"_s, 0, 5);
    return false;
}

// An empty `dir` has to resolve as it does in Load_Config, or the stamps of two folders would be
// compared. Before the first Load_Config the kept stamp is empty, so the answer is true.
bool AwpConfig::FilesChanged(const QString& dir) const
{
    return FilesStamp(dir.isEmpty() ? DefaultCF1Dir() : dir) != m_stamp;
}

QList<TOwnUser> AwpConfig::OwnUsers() const
{
    QList<TOwnUser> rows;
    if (!m_users.Active())
        return rows;
    // Field positions by name; the list's field set is whatever the workstation program wrote.
    const QStringList names = m_users.GetFieldNames();
    const auto column = [&names](const QString& name) {
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    const int id = column(u"ID_User"_s), family = column(u"UserFamily"_s), first = column(u"UserFName"_s),
              patronymic = column(u"UserSName"_s), full = column(u"UserFullName"_s), position = column(u"UserStatus"_s),
              organization = column(u"Organization"_s), inn = column(u"INN"_s), kpp = column(u"KPP"_s);
    for (int row = 0; row < m_users.RecordCount(); ++row) {
        // A column the file does not have has the index -1 and yields empty text, so the
        // participant is still listed.
        const auto text = [&](int c) { return c < 0 ? QString() : m_users.TextAt(row, c); };
        // The values fill TOwnUser by position. All are strings, so a changed order would still
        // compile and put them in the wrong members.
        rows.append({text(id), text(family), text(first), text(patronymic), text(full), text(position),
            text(organization), text(inn), text(kpp)});
    }
    return rows;
}

std::optional<TOwnUser> AwpConfig::OwnUser(const QString& participantId) const
{
    // Upper case comes first because remove() is case-sensitive: "2vq15" and "15" both become
    // "15". The first row with that number wins.
    const QString number = participantId.toUpper().remove(u"2VQ"_s).trimmed();
    if (number.isEmpty())
        return std::nullopt;
    for (const TOwnUser& user : OwnUsers()) {
        if (user.ID.trimmed().compare(number, Qt::CaseInsensitive) == 0)
            return user;
    }
    return std::nullopt;
}

// The model works on the live set, not on a snapshot like OwnUsers(), so this object must outlive
// it.
QAbstractItemModel* AwpConfig::OwnUsersModel(QObject* parent)
{
    return new ClientDataSetModel(&m_users, parent);
}

// A row out of range counts as success with nothing removed. When saving fails, the row is already
// gone from memory; the workstation folder's own file is not touched.
bool AwpConfig::RemoveOwnUser(int row, QString& error)
{
    error.clear();
    if (!m_users.Active() || row < 0 || row >= m_users.RecordCount())
        return true;
    // Model rows count from 0 and record numbers from 1, so row 0 is record 1.
    m_users.SetRecNo(row + 1);
    m_users.Delete();
    // Folds the deletion into the data, so the saved packet carries no change log with the removed
    // row.
    m_users.MergeChangeLog();
    try {
        const QString local = LocalCopyDir();
        QDir().mkpath(local);
        m_users.SaveToFile(local + QString::fromUtf16(UsersFileName), ClientDataSet::Format::XmlUtf8);
    } catch (const DataSetError& e) {
        error = e.message();
        return false;
    }
    return true;
}
