/*
 * Turns OIDs into display text by asking several sources in a fixed order: constant tables,
 * classifier CSV files held as Qt resources, one fixed SHA-1 entry and a list read from a text
 * file. GetOID walks that chain and stops at the first hit, while Get_OID_Name answers from the
 * classifiers alone. The tables are constants and the classifier hash is built once on first use,
 * so both are read without a lock. The file list can be replaced at run time, so a mutex guards
 * it. Until a load has succeeded that list is empty, and an OID unknown to the other sources comes
 * back as it is.
 */
#include "oids.h"

#include "AppPaths.h"
#include "Cp1251.h"
#include "CsvText.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <utility>

using namespace Qt::StringLiterals;

// Resources of a static library are registered by hand, or the linker drops them.
static void initOidResources()
{
    // The macro declares an external function, so it has to be expanded outside a namespace; this
    // helper must not move into the unnamed one below.
    Q_INIT_RESOURCE(oids);
}

namespace {

struct Row
{
    const char16_t* oid;
    const char16_t* name;
};

// Algorithms, the maker's own software, signer roles and common usages.
constexpr Row kNames[] = {
    {u"1.2.643.7.1.1.5.2.1", u"ГОСТ Р 34.12-2015 Кузнечик (CTR-ACPKM)"},
    {u"1.2.643.7.1.1.5.2.2", u"ГОСТ Р 34.12-2015 Кузнечик (CTR-ACPKM) с имитовставкой"},
    {u"1.2.643.7.1.2.5.1.1", u"ГОСТ 28147-89 -  вариант ТК26 Z"},
    {u"1.2.643.7.1.1.5.1.1", u"ГОСТ Р 34.12-2015 Магма (CTR-ACPKM)"},
    {u"1.2.643.7.1.1.5.1.2", u"ГОСТ Р 34.12-2015 Магма (CTR-ACPKM) с имитовставкой"},
    {u"1.2.643.2.2.21", u"ГОСТ 28147-89"},
    {u"1.2.643.2.2.9", u"Функция хэширования ГОСТ Р 34.11-94, длина 256 бит"},
    {u"1.2.840.113549.1.1.5", u"SHA-1 with RSA Encryption"},
    {u"1.2.643.7.1.1.2.2", u"Функция хэширования ГОСТ Р 34.11-2012, длина 256 бит"},
    {u"1.2.643.7.1.1.2.3", u"Функция хэширования ГОСТ Р 34.11-2012, длина 512 бит"},
    {u"1.2.643.7.1.1.1.1", u"Алгоритм ГОСТ Р 34.10-2012 для ключей длины 256 бит"},
    {u"1.2.643.7.1.1.1.2", u"Алгоритм ГОСТ Р 34.10-2012 для ключей длины 512 бит"},
    {u"1.2.643.2.2.99", u"Алгоритм Диффи-Хеллмана на базе потенциальной функции"},
    {u"1.2.643.2.2.98", u"Алгоритм Диффи-Хеллмана на базе эллиптической кривой"},
    {u"1.2.643.7.1.1.6.1", u"Алгоритм Диффи-Хеллмана на базе эллиптической кривой для ключей длины 256 бит"},
    {u"1.2.643.7.1.1.6.2", u"Алгоритм Диффи-Хеллмана на базе эллиптической кривой для ключей длины 512 бит"},
    {u"1.2.643.2.2.4", u"Алгоритм подписи ГОСТ Р 34.10-94"},
    {u"1.2.643.2.2.3", u"Алгоритм подписи ГОСТ Р 34.10-2001"},
    {u"1.2.643.7.1.1.3.2", u"Алгоритм подписи ГОСТ Р 34.10-2012 для ключей длины 256 бит"},
    {u"1.2.643.7.1.1.3.3", u"Алгоритм подписи ГОСТ Р 34.10-2012 для ключей длины 512 бит"},
    {u"1.2.643.2.2.20", u"Алгоритм ГОСТ Р 34.10-94, используемый при экспорте/импорте ключей"},
    {u"1.2.643.2.2.19", u"Алгоритм ГОСТ Р 34.10-2001, используемый при экспорте/импорте ключей"},
    {u"1.2.643.2.59.1", u"Программное обеспечение ООО \"Халворн\""},
    {u"1.2.643.3.131.1044.0.3.1.1", u"Руководитель"},
    {u"1.2.643.3.131.1044.0.3.2.1", u"Главный бухгалтер"},
    {u"1.2.643.3.131.1044.0.3.3.1", u"Руководитель и главный бухгалтер"},
    {u"1.2.643.3.131.1044.0.3.4.1", u"Уполномоченный представитель"},
    {u"1.2.643.3.131.1044.0.3.5.1", u"Индивидуальный предприниматель"},
    {u"1.2.643.3.131.1044.0.3.6.1", u"Ответственный исполнитель"},
    {u"1.3.6.1.5.5.7.48.1", u"Протокол определения состояния сертификата через сеть"},
    {u"1.3.6.1.5.5.7.48.2", u"Поставщик центра сертификации"},
    {u"1.3.6.1.5.5.7.3.1", u"Проверка подлинности сервера"},
    {u"1.3.6.1.5.5.7.3.2", u"Проверка подлинности клиента"},
    {u"1.3.6.1.5.5.7.3.3", u"Подписывание кода"},
    {u"1.3.6.1.5.5.7.3.4", u"Защищенная электронная почта"},
    {u"1.3.6.1.4.1.311.20.2.2", u"Вход со смарт-картой"},
    {u"1.2.643.2.2.34.6", u"Пользователь Центра Регистрации, HTTP, TLS клиент (ООО «КриптоПро»)"},
    {u"1.2.643.2.25.1.3.1", u"Доступ к Услугам Портала Доверенных Услуг"},
};

// Certificate policies of signing systems; only these two of the program's policy OIDs have a title the
// program names, the others fall through to the classifiers and the name file.
constexpr Row kPolicies[] = {
    {u"1.2.643.3.7.3.12",
        u"Подписание документов в рамках электронного документооборота между ФНС России и сторонними организациями"},
    {u"1.2.643.3.7.4.1", u"Подписание документов в рамках корпоративной информационной системы"},
};

// Read by SignatureUsageWord alone; GetOID does not search this table.
constexpr Row kUsages[] = {
    {u"1.2.643.6.3.1.0", u"Создание"},
    {u"1.2.643.6.3.1.1", u"Исправлено"},
    {u"1.2.643.6.3.1.2", u"Ознакомлен"},
    {u"1.2.643.6.3.1.3", u"Согласовано"},
    {u"1.2.643.6.3.1.4", u"Подписано"},
    {u"1.2.643.6.3.1.5", u"Утверждено"},
};

template <std::size_t N> const char16_t* find(const Row (&rows)[N], const QString& oid)
{
    for (const Row& row : rows) {
        // The view's length ends at the literal's terminating zero and the whole text is compared,
        // so 1.2.643.2.2.2 does not match the row 1.2.643.2.2.21.
        if (oid == QStringView(row.oid))
            return row.name;
    }
    return nullptr;
}

// The titles of the compiled-in classifiers, by OID.
const QHash<QString, QString>& classifierTitles()
{
    // The first caller builds the hash, and C++ makes other threads wait for it. It never changes
    // afterwards, so the returned reference needs no lock.
    static const QHash<QString, QString> titles = [] {
        // Has to come before the first ":/oids/" file is opened; otherwise the opens would fail
        // and the hash would stay empty for the rest of the run.
        initOidResources();
        QHash<QString, QString> result;
        const auto load = [&result](const QString& name) {
            QFile file(u":/oids/"_s + name);
            if (!file.open(QIODevice::ReadOnly))
                return;
            const QList<QStringList> rows = ParseCsv(QString::fromUtf8(file.readAll()));
            // The title is the last column of both files; the first row is the header.
            for (qsizetype i = 1; i < rows.size(); ++i) {
                // With a single column the first and last cells would be the same and the OID
                // would become its own title. An empty title is skipped so that the caller's
                // default still applies.
                if (rows[i].size() >= 2 && !rows[i].last().isEmpty())
                    result.insert(rows[i].first(), rows[i].last());
            }
        };
        load(u"oid-common.csv"_s);
        // Loaded second, so its title replaces the one from oid-common.csv when both files list an
        // OID.
        load(u"oid-policies.csv"_s);
        return result;
    }();
    return titles;
}

QMutex g_listLock;
QStringList g_list;

QString withSuffixOf(const QString& name, const QString& oid, bool withSuffix)
{
    return withSuffix ? name + u" ("_s + oid + u')' : name;
}

} // namespace

QString Get_OID_Name(const QString& oid, const QString& defaultName)
{
    const QHash<QString, QString>& titles = classifierTitles();
    const auto it = titles.constFind(oid);
    return it == titles.constEnd() ? defaultName : it.value();
}

bool LoadOID_List(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Decoding and trimming work on a local list, so readers are held up only for the move below.
    // An empty file leaves no line that can match, which clears the names.
    QStringList lines = Cp1251::decode(in.readAll()).split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    QMutexLocker lock(&g_listLock);
    g_list = std::move(lines);
    return true;
}

void Init_OIDS()
{
    (void)LoadOID_List(AppPaths::ExeSibling(u".oids.txt"_s));
}

QString GetOID(const QString& oid, bool withSuffix)
{
    // Without this exit the search key below would be a bare "=", which a line starting with that
    // sign would match.
    if (oid.isEmpty())
        return {};
    if (const char16_t* name = find(kNames, oid))
        return withSuffixOf(QString::fromUtf16(name), oid, withSuffix);
    if (const char16_t* name = find(kPolicies, oid))
        return withSuffixOf(QString::fromUtf16(name), oid, withSuffix);
    // The OID doubles as the default, so getting it back means that the classifiers hold no title.
    const QString registered = Get_OID_Name(oid, oid);
    if (registered != oid)
        return withSuffixOf(registered, oid, withSuffix);
    if (oid == u"1.3.14.3.2.26"_s)
        return withSuffixOf(u"SHA-1"_s, oid, withSuffix);
    // A line answers only its whole OID: "11.2.3=" is not the line of 1.2.3.
    const QString key = oid + u'=';
    // Held during the whole scan, because LoadOID_List may replace the list from another thread.
    // The first matching line wins.
    QMutexLocker lock(&g_listLock);
    for (const QString& line : std::as_const(g_list)) {
        if (line.startsWith(key))
            return withSuffixOf(line.mid(key.size()), oid, withSuffix);
    }
    // No suffix here, even when asked for, or the text would read "1.2.3 (1.2.3)".
    return oid;
}

QString SignatureUsageWord(const QString& usage)
{
    if (const char16_t* word = find(kUsages, usage))
        return QString::fromUtf16(word);
    return usage;
}
