#include "TTemplates.h"

#include "AppPaths.h"
#include "Unit_FS.h"
#include "eso.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {
struct Slot
{
    const char16_t* name;
    QString TTemplates::*field;
};

// The load order of the data module.
constexpr std::array<Slot, 15> kSlots = {{
    {u"Invoice_HTML", &TTemplates::Invoice_HTML},
    {u"Invoice_HTML_Table", &TTemplates::Invoice_HTML_Table},
    {u"InvoiceKORSFAKT_HTML", &TTemplates::InvoiceKORSFAKT_HTML},
    {u"InvoiceKORSFAKT_HTML_Table", &TTemplates::InvoiceKORSFAKT_HTML_Table},
    {u"ACT_HTML", &TTemplates::ACT_HTML},
    {u"TORG12_HTML", &TTemplates::TORG12_HTML},
    {u"TORG12_Table_HTML", &TTemplates::TORG12_Table_HTML},
    {u"UTD", &TTemplates::UTD},
    {u"UTD_Table", &TTemplates::UTD_Table},
    {u"SCHFDOPPR", &TTemplates::SCHFDOPPR},
    {u"SCHFDOPPR_Table", &TTemplates::SCHFDOPPR_Table},
    {u"TOVTORG", &TTemplates::TOVTORG},
    {u"REZRUISP", &TTemplates::REZRUISP},
    {u"KORSCHFDOPPR", &TTemplates::KORSCHFDOPPR},
    {u"NKORSCHFDOPPR", &TTemplates::NKORSCHFDOPPR},
}};
} // namespace

QString TTemplates::GetTemplatesDir()
{
    return AppPaths::ProgramSubdir(u"Templates"_s);
}

QStringList TTemplates::Names()
{
    QStringList names;
    for (const Slot& slot : kSlots)
        names.append(QString::fromUtf16(slot.name));
    return names;
}

QString TTemplates::FileOf(const QString& baseName, bool useSimpleCPL)
{
    return TemplateFile(baseName + (useSimpleCPL ? u".simple.cpl"_s : u".cpl"_s));
}

QString TTemplates::TemplateFile(const QString& fileName)
{
    return AppPaths::ResourceFile(u"Templates"_s, fileName);
}

QString TTemplates::SearchedPaths(const QString& fileName)
{
    QStringList places;
    for (const QString& dir : AppPaths::ResourceDirs(u"Templates"_s))
        places.append(dir + fileName);
    return places.join(u", "_s);
}

QString TTemplates::ReadTemplateFile(const QString& path)
{
    return Get_Text(path);
}

void TTemplates::LoadCPL(bool useSimpleCPL)
{
    Simple = useSimpleCPL;
    for (const Slot& slot : kSlots)
        this->*slot.field = ReadTemplateFile(FileOf(QString::fromUtf16(slot.name), useSimpleCPL));
    // A TORG-12 page may carry its goods row inside itself; it is cut here once, so that every page
    // of the run renders with the same row and no renderer writes into the loaded templates.
    if (TORG12_Table_HTML.isEmpty())
        TORG12_Table_HTML = CopyStrBetween(TORG12_HTML, u"<!--table"_s, u"table!-->"_s);
}

QString TTemplates::byName(const QString& baseName) const
{
    for (const Slot& slot : kSlots) {
        if (baseName.compare(QString::fromUtf16(slot.name), Qt::CaseInsensitive) == 0)
            return this->*slot.field;
    }
    return {};
}

bool TTemplates::FindTemplate(const QString& baseName, QString& text, QString& error) const
{
    text = byName(baseName);
    if (!text.isEmpty())
        return true;
    error = u"Не найден шаблон печатной формы: "_s + SearchedPaths(baseName + (Simple ? u".simple.cpl"_s : u".cpl"_s));
    return false;
}
