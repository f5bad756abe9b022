/*
 * Turns numeric document codes into the Russian wording the print forms show. The signer and goods
 * tables share one bounds-checked lookup, while the currency and region texts are built directly.
 * No state is kept, so calls may come in any order.
 */
#include "PrintTexts.h"

#include <array>

using namespace Qt::StringLiterals;

namespace PrintTexts {

namespace {
// `first` is the code of the table's first entry, which lets tables starting at 0 and at 1 share
// this lookup. With first = 1 and N = 4, status 4 gives at = 3, the last text; status 0 gives -1
// and status 5 gives 4, both outside the table and answered with an empty text.
template <std::size_t N> QString pick(const std::array<const char16_t*, N>& table, int index, int first)
{
    const int at = index - first;
    if (at < 0 || at >= static_cast<int>(N))
        return {};
    return QString::fromUtf16(table[static_cast<std::size_t>(at)]);
}
} // namespace

int CodeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString Get_OKB(const QString& currencyCode)
{
    bool ok = false;
    const int code = currencyCode.trimmed().toInt(&ok);
    // The comparison is numeric, so " 643 " and "0643" match too.
    if (ok && code == 643)
        return u"Российский рубль"_s;
    return u"- - -"_s;
}

QString Get_StatusID(int status)
{
    static constexpr std::array<const char16_t*, 4> texts = {
        u"работник организации",
        u"работник организации - составителя информации",
        u"работник иной уполномоченной организации",
        u"уполномоченное физическое лицо (в том числе ИП)",
    };
    return pick(texts, status, 1);
}

QString Get_PowersId(int powers)
{
    static constexpr std::array<const char16_t*, 7> texts = {
        u"лицо, ответственное за подписание счетов-фактур",
        u"лицо, совершившее сделку, операцию",
        u"лицо, совершившее сделку, операцию и ответственное за ее оформление",
        u"лицо, ответственное за оформление свершившегося события",
        u"лицо, совершившее сделку, операцию и ответственное за подписание счетов-фактур",
        u"лицо, совершившее сделку, операцию и ответственное за ее оформление и за подписание счетов-фактур",
        u"лицо, ответственное за оформление свершившегося события и за подписание счетов-фактур",
    };
    // Code 0 is a real entry here, unlike in the tables that start at 1.
    return pick(texts, powers, 0);
}

QString GetExtensionTypeX(int kind)
{
    static constexpr std::array<const char16_t*, 5> texts = {
        u"имущество",
        u"работа",
        u"услуга",
        u"имущественные права",
        u"иное",
    };
    return pick(texts, kind, 1);
}

QString Get_RegionName(int region)
{
    return u"код региона: "_s + QString::number(region);
}

QString Get_RegionName(const QString& regionCode)
{
    return Get_RegionName(CodeNumber(regionCode));
}

} // namespace PrintTexts
