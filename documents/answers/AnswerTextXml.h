#pragma once

#include <QString>
#include <QStringList>

struct TDocumentServices;

// The answers and the notice composed as text: one element per line, CR LF, leaves self-closed, written in
// windows-1251.
namespace AnswerText {

class TextXml
{
public:
    TextXml();

    void open(const QString& name, const QString& attributes = {});
    void leaf(const QString& name, const QString& attributes = {});
    void text(const QString& name, const QString& content, const QString& attributes = {});
    void close(const QString& name);

    // The text with CR LF after each element, as Cp1251References gives it.
    QString result() const;

private:
    QStringList m_lines;
};

// Characters that windows-1251 lacks as character references: saved as "?" they would change a name inside a
// signed document without a word.
QString Cp1251References(const QString& text);

// An attribute written whatever its value (the schema requires it), escaped.
QString A(const QString& name, const QString& value);
// An attribute written only when its trimmed value is not empty.
QString Tag(const QString& value, const QString& name);
QString Fio(const QString& family, const QString& first, const QString& patronymic);
// ВерсПрог of the answers.
QString ProgramVersion(const TDocumentServices& services);

} // namespace AnswerText

// `name="value" ` with the trimmed value escaped, or nothing for an empty value.
void add_tag(const QString& value, const QString& attributeName, QString& text);
