#include "DocKinds.h"

#include <QStringList>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace DocKinds {

namespace {

bool isOneOf(int value, std::initializer_list<int> list)
{
    for (int v : list) {
        if (v == value)
            return true;
    }
    return false;
}

} // namespace

bool IsParent(int type)
{
    return type <= 191
        && isOneOf(type,
            {1, 2, 3, 4, 20, 21, 23, 25, 26, 28, 30, 33, 50, 58, 80, 160, 161, 163, 165, 166, 168, 170, 171, 173, 175,
                176, 178, 180, 181, 183, 185, 186, 188});
}

ParentStatus ParentStatusFor(int answerType)
{
    if (isOneOf(
            answerType, {22, 24, 27, 29, 31, 34, 51, 59, 162, 164, 167, 169, 172, 174, 177, 179, 182, 184, 187, 189}))
        return ParentStatus::Answered;
    if (isOneOf(answerType, {32, 52, 70}))
        return ParentStatus::Refused;
    if (answerType == 71)
        return ParentStatus::CancellationProposed;
    return ParentStatus::None;
}

bool IsAnswerTo(int answerCode, int parentCode)
{
    return answerCode == parentCode + 1 || answerCode == 70 || answerCode == 71;
}

bool IsAnswer(int type)
{
    switch (type) {
    case 22:
    case 24:
    case 27:
    case 29:
    case 31:
    case 32:
    case 34:
    case 51:
    case 52:
    case 59:
    case 70:
    case 162:
    case 164:
    case 167:
    case 169:
    case 172:
    case 174:
    case 177:
    case 179:
    case 182:
    case 184:
    case 187:
    case 189:
        return true;
    default:
        return false;
    }
}

bool AwaitsAnswer(int type)
{
    return isOneOf(type, {21, 23, 26, 28, 30, 33, 50, 58});
}

bool AwaitsUser(int type)
{
    return isOneOf(type, {21, 23, 26, 28, 30, 33, 50, 58, 80});
}

bool RefusalReopensParent(int type)
{
    return isOneOf(type, {22, 24, 31, 34, 51, 59, 162, 164, 172, 174, 182, 184});
}

bool RestoredAtStart(int type)
{
    return isOneOf(type, {34, 59, 162, 164, 167, 169, 172, 174, 177, 179, 182, 184, 187, 189});
}

bool InvoiceOnly(int type)
{
    switch (type) {
    case 20:
    case 25:
    case 160:
    case 165:
    case 170:
    case 175:
    case 180:
    case 185:
        return true;
    default:
        return false;
    }
}

bool IsListed(int type)
{
    return isOneOf(type,
               {1, 2, 3, 4, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 50, 51, 52, 58, 59, 70, 71, 80,
                   90})
        || (type >= 160 && type <= 164) || (type >= 170 && type <= 174) || (type >= 180 && type <= 184)
        || (type >= 165 && type <= 169) || (type >= 175 && type <= 179) || (type >= 185 && type <= 189);
}

AnswerLookup AnswerLookupFor(int type, bool ext)
{
    if (ext) {
        if (isOneOf(type, {1, 2, 3, 4, 20, 25}))
            return AnswerLookup::Clarification;
        if (isOneOf(type, {21, 23, 26, 28, 30, 33, 50, 58, 161, 163, 171, 173, 181, 183}))
            return AnswerLookup::OwnOrClarification;
        return AnswerLookup::None;
    }
    if (isOneOf(type, {1, 2, 3, 4, 20, 25, 160, 165, 170, 175, 180, 185}))
        return AnswerLookup::Clarification;
    if (isOneOf(type, {21, 23, 26, 28, 30, 33, 50, 58, 161, 163, 166, 168, 171, 173, 176, 178, 181, 183, 186, 188}))
        return AnswerLookup::OwnOrClarification;
    return AnswerLookup::None;
}

Summary SummaryOf(int typeCode)
{
    if (isOneOf(typeCode, {1, 3}))
        return Summary::Invoice;
    if (isOneOf(typeCode, {20, 21, 23, 160, 161, 163, 170, 171, 173, 180, 181, 183}))
        return Summary::UpdSeller;
    if (isOneOf(typeCode, {25, 26, 28, 165, 166, 168, 175, 176, 178, 185, 186, 188}))
        return Summary::UkdSeller;
    if (typeCode == 30)
        return Summary::LegacyAct;
    if (typeCode == 33)
        return Summary::Act501;
    if (typeCode == 50)
        return Summary::LegacyTorg12;
    if (typeCode == 58)
        return Summary::Torg501;
    return Summary::None;
}

Card CardOf(int type)
{
    if (type == 1 || type == 3)
        return Card::Invoice;
    if (type == 2 || type == 4)
        return Card::CorrectionInvoice;
    if (isOneOf(type, {20, 21, 23, 58, 25, 26, 28, 165, 166, 168, 175, 176, 178, 185, 186, 188}))
        return Card::SummaryAndParties;
    if (type == 30 || type == 33)
        return Card::Act;
    if (type == 50)
        return Card::LegacyTorg12;
    if (type == 51)
        return Card::LegacyTorg12Buyer;
    if (isOneOf(type, {160, 161, 163, 170, 171, 173, 180, 181, 183}))
        return Card::Summary;
    return Card::None;
}

PairSide PairSideOf(int type)
{
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 20:
    case 21:
    case 25:
    case 26:
    case 160:
    case 161:
        return PairSide::Invoice;
    case 50:
    case 58:
        return PairSide::Waybill;
    default:
        return PairSide::None;
    }
}

Icon IconOf(int t)
{
    if (t >= 1 && t <= 4)
        return Icon::Invoice;
    if ((t >= 20 && t <= 24) || (t >= 160 && t <= 164) || (t >= 170 && t <= 174) || (t >= 180 && t <= 184))
        return Icon::Upd;
    if ((t >= 25 && t <= 29) || (t >= 165 && t <= 169) || (t >= 175 && t <= 179) || (t >= 185 && t <= 189))
        return Icon::Ukd;
    if (t >= 30 && t <= 34)
        return Icon::Act;
    if ((t >= 50 && t <= 52) || t == 58 || t == 59)
        return Icon::Torg;
    if (t == 70 || t == 71 || t == 82 || t == 10 || t == 11)
        return Icon::Notice;
    if (t == 81 || t == 90)
        return Icon::Signature;
    if (t == 80)
        return Icon::Informal;
    return Icon::None;
}

QString CardName(int type)
{
    struct Kind
    {
        std::initializer_list<int> types;
        const char16_t* name;
    };
    static const Kind kinds[] = {
        {{1}, u"Счет-фактура"},
        {{2}, u"Кор.счет-фактура"},
        {{3}, u"Испр.Счет-фактура"},
        {{4}, u"ИКор.Счет-фактура"},
        {{20, 160, 170, 180}, u"УПД (Счет-фактура)"},
        {{21, 161, 171, 181}, u"УПД (Продавец)"},
        {{22, 162, 172, 182}, u"УПД (Покупатель)"},
        {{23, 163, 173, 183}, u"УПД (ДОП.Продавец)"},
        {{24, 164, 174, 184}, u"УПД (ДОП.Покупатель)"},
        {{25, 165, 175, 185}, u"УКД(КСЧФ)"},
        {{26, 166, 176, 186}, u"УКД(КСЧФДИС.Продавец)"},
        {{27, 167, 177, 187}, u"УКД(КСЧФДИС.Покупатель)"},
        {{28, 168, 178, 188}, u"УКД(ДИС.Продавец)"},
        {{29, 169, 179, 189}, u"УКД(ДИС.Покупатель)"},
        {{30, 33}, u"АКТ"},
        {{31, 34}, u"АКТ (Заказчик)"},
        {{32}, u"АКТ. Уведомление об уточнении"},
        {{50}, u"ТОРГ-12"},
        {{51}, u"ТОРГ-12 (Покупатель)"},
        {{52}, u"ТОРГ-12. Уведомление об уточнении"},
        {{58}, u"Тов.накладная (Продавец)"},
        {{59}, u"Тов.накладная (Покупатель)"},
        {{70}, u"Уведомление об уточнении"},
        {{71}, u"Предложение об аннулировании"},
    };
    for (const Kind& kind : kinds) {
        if (isOneOf(type, kind.types))
            return QString::fromUtf16(kind.name);
    }
    return {};
}

QString Title(int type)
{
    switch (type) {
    case 1:
        return u"Счёт-фактура"_s;
    case 2:
        return u"Корректировочный счёт-фактура"_s;
    case 3:
        return u"Исправленный счёт-фактура"_s;
    case 4:
        return u"Исправленный Кор.Счёт-фактура"_s;
    case 20:
        return u"УПД.Счёт-фактура"_s;
    case 21:
        return u"УПД.Счёт-фактура и первичный документ"_s;
    case 23:
        return u"УПД.Первичный документ"_s;
    case 25:
        return u"УКД.Кор.Счёт-фактура"_s;
    case 26:
        return u"УКД.Кор.Счёт-фактура и первичный документ"_s;
    case 28:
        return u"УКД.Кор.Первичный документ"_s;
    case 30:
    case 33:
        return u"АКТ"_s;
    case 50:
        return u"ТОРГ-12"_s;
    case 58:
        return u"Товарная накладная"_s;
    default:
        return {};
    }
}

QString KindWord(int type)
{
    if (isOneOf(type, {20, 160, 170, 180}))
        return u"Счёт-фактура"_s;
    if ((type >= 21 && type <= 24) || isOneOf(type, {161, 163, 171, 173, 181, 183}))
        return u"УПД"_s;
    if (type == 25)
        return u"Кор.счёт-фактура"_s;
    if (type >= 26 && type <= 29)
        return u"УКД"_s;
    if (type >= 30 && type <= 34)
        return u"АКТ"_s;
    if (type >= 50 && type <= 59)
        return u"Товарная накладная"_s;
    if (type == 165)
        return u"КСчФ"_s;
    if (type == 175)
        return u"КСчФ.Прослеживаемость"_s;
    if (type == 185)
        return u"КСчФ.Маркировка"_s;
    return {};
}

QString CodeList(bool (*is)(int code))
{
    QStringList codes;
    for (int code = 0; code <= 255; ++code) {
        if (is(code))
            codes << QString::number(code);
    }
    return codes.join(u", "_s);
}

} // namespace DocKinds
