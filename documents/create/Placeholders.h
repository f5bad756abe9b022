#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The prompts that new rows and choice lists of the creation windows start with ("Введите описание
// товара", "Введите Ваш вариант...", a catalogue entry's "… - введите наименование ..."). Left in place
// they would reach the document as if the user had typed them, so a document holding one is not created.

// Whether the text, as it stands, is one of the prompts.
bool IsPlaceholder(const QString& text);

// One value of the document and where the user finds it ("Товары, строка 2: Наименование").
struct TTypedValue
{
    QString where;
    QString text;
};

// False with the error naming the first prompt left in place and where it is.
[[nodiscard]] bool CheckNoPlaceholders(const std::vector<TTypedValue>& values, QString& error);
