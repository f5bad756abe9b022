/*
 * Turns month numbers, region codes and participant IDs into names for display, from constant
 * tables or from the USERS table of the database. The first lookup that needs USERS reads the
 * whole table into a hash shared by the later lookups; an ID missing from the hash is then queried
 * on its own and added when found. Database errors are logged and end as "not found", so callers
 * cannot tell a failed read from an unknown participant. Reset empties the hash and makes the next
 * lookup read the whole table again.
 */
#include "TLookups.h"

#include "Cp1251.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "Unit_Log.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Month n is at index n - 1, so the order must follow the calendar.
constexpr std::array<const char16_t*, 12> kMonths = {u"Января", u"Февраля", u"Марта", u"Апреля", u"Мая", u"Июня",
    u"Июля", u"Августа", u"Сентября", u"Октября", u"Ноября", u"Декабря"};

// Codes 1-99; null where the code names no region. Codes above 89 are the older second codes of some
// regions.
constexpr std::array<const char16_t*, 100> kRegions = {
    nullptr,
    u"Республика Адыгея",
    u"Республика Башкортостан",
    u"Республика Бурятия",
    u"Республика Алтай",
    u"Республика Дагестан",
    u"Республика Ингушетия",
    u"Кабардино-Балкарская Республика",
    u"Республика Калмыкия",
    u"Карачаево-Черкесская Республика",
    u"Республика Карелия",
    u"Республика Коми",
    u"Республика Марий Эл",
    u"Республика Мордовия",
    u"Республика Саха (Якутия)",
    u"Республика Северная Осетия-Алания",
    u"Республика Татарстан",
    u"Республика Тува",
    u"Удмуртская Республика",
    u"Республика Хакасия",
    u"Чеченская Республика",
    u"Чувашская Республика",
    u"Алтайский край",
    u"Краснодарский край",
    u"Красноярский край",
    u"Приморский край",
    u"Ставропольский край",
    u"Хабаровский край",
    u"Амурская область",
    u"Архангельская область",
    u"Астраханская область",
    u"Белгородская область",
    u"Брянская область",
    u"Владимирская область",
    u"Волгоградская область",
    u"Вологодская область",
    u"Воронежская область",
    u"Ивановская область",
    u"Иркутская область",
    u"Калининградская область",
    u"Калужская область",
    u"Камчатская область",
    u"Кемеровская область",
    u"Кировская область",
    u"Костромская область",
    u"Курганская область",
    u"Курская область",
    u"Ленинградская область",
    u"Липецкая область",
    u"Магаданская область",
    u"Московская область",
    u"Мурманская область",
    u"Нижегородская область",
    u"Новгородская область",
    u"Новосибирская область",
    u"Омская область",
    u"Оренбургская область",
    u"Орловская область",
    u"Пензенская область",
    u"Пермская область",
    u"Псковская область",
    u"Ростовская область",
    u"Рязанская область",
    u"Самарская область",
    u"Саратовская область",
    u"Сахалинская область",
    u"Свердловская область",
    u"Смоленская область",
    u"Тамбовская область",
    u"Тверская область",
    u"Томская область",
    u"Тульская область",
    u"Тюменская область",
    u"Ульяновская область",
    u"Челябинская область",
    u"Читинская область",
    u"Ярославская область",
    u"город Москва",
    u"город Санкт-Петербург",
    u"Еврейская автономная область",
    u"Агинский Бурятский автономный округ",
    u"Коми Пермяцкий автономный округ",
    u"Корякский автономный округ",
    u"Ненецкий автономный округ",
    u"Таймырский (Долгано Ненецкий) автономный округ",
    u"Усть Ордынский Бурятский автономный округ",
    u"Ханты Мансийский автономный округ",
    u"Чукотский автономный округ",
    u"Эвенкийский автономный округ",
    u"Ямало Ненецкий автономный округ",
    u"Московская область",
    nullptr,
    nullptr,
    u"Краснодарский край",
    u"Территории, находящиеся за пределами РФ",
    u"Чеченская Республика",
    u"Свердловская область",
    u"город Москва",
    u"город Санкт-Петербург",
    u"город Москва",
};

// One row of the roaming table. The lookup compares id exactly and Get_Organization passes it an
// upper-cased ID, so an id with lower-case letters would never match there.
struct RoamingEntry
{
    const char16_t* id;
    const char16_t* organization;
};

// Participants of other exchange operators that the exchange knows by name.
constexpr RoamingEntry kRoaming[] = {
    {u"2BM-6321124263-771001001-201403260522037021371", u"АО «Лада-Имидж»"},
    {u"TST-7801486900-15871", u"ЗАО \"Рога & Копыта\""},
    {u"2AL-D9EA37AE-CA59-4292-A79B-1FDB2741BA04-00001", u"ЗАО РЕНО РОССИЯ"},
    {u"2BM-7414003633-2012113006003681807830000000000", u"ОАО \"Магнитогорский металлургический комбинат\""},
    {u"2BK-3015076223-1245555555555", u"ООО \"АСД\""},
    {u"2AL-414589C8-E41D-433D-AA87-2C92C34BCA2A-00001", u"ООО \"ВИВАТ ИНТЕЛЛЕКТ\""},
    {u"2BM-9654321785-123456789-201405120944448093024", u"ООО \"Зеленый остров\""},
    {u"2BM-7445047060-2013022203365959956310000000000", u"ООО \"ММК-Информсервис\""},
    {u"2AL-36A0F065-35A4-4B8E-8455-69A1F243A479-00001", u"ООО \"Ниссан Мэнуфэкчуринг РУС\""},
    {u"2BM-7842337791-2012110108102867778430000000000", u"ООО \"Ниссан Мэнуфэкчуринг РУС\""},
    {u"2BE2F68CC6E6CB243B39C774CE4D44B41ED", u"ООО \"Партнер СБиС\""},
    {u"2BM-7743036465-771301001-201407171107051358034", u"ООО \"ПЕРЕДОВЫЕ ПЛАТЕЖНЫЕ РЕШЕНИЯ\""},
    {u"2BM-6673240328-2012052808161579542630000000000", u"ООО \"Сертум-Про\""},
    {u"2AL-AF3728E2-AEE6-4CA4-86C4-B9286914522E-00000", u"ООО \"ТеРоКр\""},
    {u"2BM-7730569353-2012052808400018462630000000000", u"ООО «Автомир-Трейд»"},
    {u"2BM-0262007243-026201001-201404110524149994024", u"ООО «Дон-Экспресс»"},
    {u"2BM-1831014533-2012052808394929582630000000000", u"ООО НПП \"Ижинформпроект\""},
};

// This is the whole ID of the operator itself; an ID that merely begins with these characters does
// not match it in Get_Organization.
const QString kOperatorCode = u"2VQ"_s;

} // namespace

namespace Lookups {

QString MonthNameFromID(const QString& number, bool lowerCase)
{
    if (number.isEmpty())
        return {};
    bool ok = false;
    // Spaces around the number are allowed: " 7 " gives 7 and so "Июля". Text made of spaces alone
    // is not empty, fails the conversion and therefore counts as month 1.
    int month = number.trimmed().toInt(&ok);
    if (!ok)
        month = 1;
    if (month < 1 || month > 12)
        return {};
    const QString name = QString::fromUtf16(kMonths[month - 1]);
    return lowerCase ? Cp1251::lower(name) : name;
}

QString RegionName(int code)
{
    // The index is the code itself, which is why entry 0 is a null filler. The null test comes
    // last, after the range is known to be valid: 77 gives "город Москва", while 91 is in range
    // but null and gives "Регион № 91".
    if (code > 0 && code < int(kRegions.size()) && kRegions[code])
        return QString::fromUtf16(kRegions[code]);
    return u"Регион № "_s + QString::number(code);
}

QString RoamingOrganization(const QString& participantId)
{
    // A linear scan over a short table; an empty result tells Get_Organization to go on to USERS.
    for (const RoamingEntry& entry : kRoaming) {
        if (participantId == QStringView(entry.id))
            return QString::fromUtf16(entry.organization);
    }
    return {};
}

} // namespace Lookups

// ---- TUsersLookup ------------------------------------------------------------------------------------

TUsersLookup::TUsersLookup(FbConnection& connection)
    : m_borrowed(&connection)
{
}

// No connection is opened here. m_borrowed stays null, and load() takes that as the sign to open
// one from m_params.
TUsersLookup::TUsersLookup(const FbConnection::Params& params)
    : m_params(params)
{
}

TUsersLookup::~TUsersLookup() = default;

void TUsersLookup::Reset()
{
    // Both must be reset together: with m_loaded left true, the emptied hash would be refilled one
    // participant and one query at a time.
    m_loaded = false;
    m_users.clear();
}

bool TUsersLookup::load(const QString& id, User* user)
{
    // A borrowed connection that is not open counts as "not found" and, unlike the other failures,
    // is not logged. The connection is neither opened nor closed here, as it belongs to the
    // caller.
    if (m_borrowed)
        return m_borrowed->isOpen() && read(*m_borrowed, id, user);
    // Lives for this one read; read() has finished with its statement and transaction before this
    // object goes out of scope.
    FbConnection own;
    QString error;
    if (!own.open(m_params, error)) {
        XLog(u"Справочник участников: "_s + error);
        return false;
    }
    return read(own, id, user);
}

bool TUsersLookup::read(FbConnection& db, const QString& id, User* user)
{
    QString error;
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    FbStatement st(db);
    // An empty id selects every row, any other id one participant. The column order matters, as
    // the loop below reads the values by position: 0 is the key, and 1 to 3 fill User in the order
    // of its members.
    const QString sql = u"SELECT ID_USER, INN, KPP, ORGANIZATION FROM USERS"_s
        + (id.isEmpty() ? QString() : u" WHERE ID_USER = :ID_USER"_s);
    // The || stops at the first failure, so error holds the text of the step that failed.
    if (!tr.start(error) || !st.prepare(tr, sql, error)) {
        XLog(u"Справочник участников: "_s + error);
        return false;
    }
    if (!id.isEmpty())
        st.bind(u"ID_USER"_s, id);
    if (!st.open(tr, error)) {
        XLog(u"Справочник участников: "_s + error);
        return false;
    }
    // Stays false in a read of the whole table, even a successful one; the result has a meaning
    // only when an id was asked for.
    bool found = false;
    while (st.next(error)) {
        const User row {st.value(1).toString(), st.value(2).toString(), st.value(3).toString()};
        const QString key = st.value(0).toString();
        // Rows of both kinds of read are remembered, so a participant found by its own query is
        // served from memory next time. A later change of that row in the database is not seen
        // until Reset.
        m_users.insert(key, row);
        if (!id.isEmpty() && key == id) {
            found = true;
            if (user)
                *user = row;
        }
    }
    // next() also ends the loop when it fails, so the error text tells a failure from the end of
    // the rows. Rows read before the failure stay in the hash and can still be found.
    if (!error.isEmpty())
        XLog(u"Справочник участников: "_s + error);
    return found;
}

bool TUsersLookup::find(const QString& id, User& user)
{
    if (!m_loaded) {
        // Set before the read and whatever its outcome: after a failed read the whole table is not
        // tried again on each lookup, and IDs missing from the hash go to the single query below.
        m_loaded = true;
        load(QString(), nullptr);
    }
    const auto it = m_users.constFind(id);
    if (it != m_users.cend()) {
        user = *it;
        return true;
    }
    // No participant has an empty ID; asking the table for one would read all of it again.
    if (id.isEmpty())
        return false;
    // Written since the table was read: the row is read again on its own.
    return load(id, &user);
}

void TUsersLookup::Get_Organization(const QString& participantId, QString& name)
{
    // Upper-cased once for all three sources. The hash and the SQL comparison are exact, so an ID
    // stored in USERS with lower-case letters is not found.
    const QString id = participantId.toUpper();
    if (id.compare(kOperatorCode, Qt::CaseInsensitive) == 0) {
        name = u"Оператор ЭДО"_s;
        return;
    }
    const QString roaming = Lookups::RoamingOrganization(id);
    if (!roaming.isEmpty()) {
        name = roaming;
        return;
    }
    // The dash remains only when no row is found; a row with an empty organisation gives an empty
    // name.
    name = u"-"_s;
    User user;
    if (find(id, user))
        name = user.organization;
}

bool TUsersLookup::GetUserInfoBySID(
    const QString& participantId, QString& inn, QString& kpp, QString& organization, QString& error)
{
    inn.clear();
    kpp.clear();
    organization.clear();
    error.clear();
    User user;
    // The roaming table and the operator's own code are not consulted here, so an ID that
    // Get_Organization can name may still give false.
    if (!find(participantId.toUpper(), user))
        return false;
    inn = user.inn;
    kpp = user.kpp;
    organization = user.organization;
    // A row without an INN gives false although kpp and organization have been filled from it.
    return !inn.isEmpty();
}
