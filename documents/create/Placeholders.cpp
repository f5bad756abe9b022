/*
 * Compares typed values with a fixed list of prompts, ignoring outer blanks. CheckNoPlaceholders
 * goes through its values in order and words the message for the first hit.
 */
#include "Placeholders.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList& prompts()
{
    static const QStringList texts = {
        u"Введите описание товара"_s,
        u"введите ..."_s,
        u"введите идентификатор"_s,
        u"Введите номер"_s,
        u"Введите наименование"_s,
        u"Введите значение"_s,
        u"Введите Ваш вариант..."_s,
        u"ваш вариант основания полномочий (доверия)"_s,
        u"введите информацию..."_s,
        u"Содержание операции - ваш вариант"_s,
        u"Укажите Ваш вариант"_s,
    };
    return texts;
}

} // namespace

bool IsPlaceholder(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The beginning of a catalogue entry varies, so its ending alone is compared, and here letter
    // case counts.
    if (t.endsWith(u" - введите наименование ..."_s))
        return true;
    // The whole text must equal a prompt: "ВВЕДИТЕ НОМЕР" is caught, "Введите номер 5" passes.
    for (const QString& p : prompts()) {
        if (t.compare(p, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool CheckNoPlaceholders(const std::vector<TTypedValue>& values, QString& error)
{
    error.clear();
    for (const TTypedValue& v : values) {
        if (IsPlaceholder(v.text)) {
            error = u"Документ не создан: в поле «"_s + v.where + u"» осталась подсказка \""_s + v.text.trimmed()
                + u"\".\r\nЗамените её своим текстом или очистите поле."_s;
            return false;
        }
    }
    return true;
}
