#pragma once

#include <QString>
#include <QStringList>

// The print templates loaded at start, one text per template file of the templates folder. The data
// module owns one and reloads it when the simplified-templates option changes.
struct TTemplates
{
    QString Invoice_HTML;
    QString Invoice_HTML_Table;
    QString InvoiceKORSFAKT_HTML;
    QString InvoiceKORSFAKT_HTML_Table;
    QString ACT_HTML;
    QString TORG12_HTML;
    QString TORG12_Table_HTML;
    QString UTD;
    QString UTD_Table;
    QString SCHFDOPPR;
    QString SCHFDOPPR_Table;
    QString KORSCHFDOPPR;
    QString NKORSCHFDOPPR;
    QString TOVTORG;
    QString REZRUISP;

    // Whether the simplified variants were loaded (the last LoadCPL).
    bool Simple = false;

    // The templates folder: the program folder's "Templates/" (found without regard to letter case).
    static QString GetTemplatesDir();

    // The template base names in the order they are loaded.
    static QStringList Names();

    // Every template from base name + ".simple.cpl" when `useSimpleCPL`, else + ".cpl". A file that is
    // missing or unreadable gives an empty text, which FindTemplate reports.
    // Without a TORG-12 row template file the row is cut from the TORG-12 page ("<!--table" ... "table!-->").
    void LoadCPL(bool useSimpleCPL);

    // The text of the template with that base name (case ignored); empty for an unknown name.
    QString byName(const QString& baseName) const;

    // The text of a template a print form needs; false with "Не найден шаблон печатной формы: ..." naming
    // where it was looked for when it has none, so that a form never comes out as a blank page.
    [[nodiscard]] bool FindTemplate(const QString& baseName, QString& text, QString& error) const;

    // The file a print template is read from (base name + ".cpl" or ".simple.cpl"), found as TemplateFile.
    static QString FileOf(const QString& baseName, bool useSimpleCPL);

    // Every read-only file of the templates folder (print forms, statements, protocols) is found here: in
    // the program folder's "Templates/", else in the one beside the executable (QUILLVANE_HOME may hold only
    // the user's data), letter case ignored; the program folder's path when neither holds it.
    static QString TemplateFile(const QString& fileName);
    // The paths a template file was looked for under, joined for an error text.
    static QString SearchedPaths(const QString& fileName);

    // A whole template file as text (windows-1251); empty when it cannot be read.
    static QString ReadTemplateFile(const QString& path);
};
