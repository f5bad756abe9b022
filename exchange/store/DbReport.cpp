/*
 * Builds an HTML report on the database from a statement kept in a template file. GetReportDB
 * fills the document types into the statement, has the store run it into an in-memory table and
 * exports that table between a header and a footer. The caller's maintenance flag stays raised
 * from the start until the function returns.
 */
#include "DbReport.h"

#include "AppPaths.h"
#include "ClientDataSet.h"
#include "DocKinds.h"
#include "IUserNotices.h"
#include "TDatabase.h"
#include "TDocumentStore.h"
#include "TTemplates.h"
#include "Unit_CDS_Extensions.h"
#include "Unit_FS.h"

using namespace Qt::StringLiterals;

namespace {

// Clears the maintenance mark on every way out.
struct MaintenanceMark
{
    // The mark is a plain flag, not a count: if two holders overlapped, the first to finish would
    // clear it for both.
    explicit MaintenanceMark(std::atomic<bool>& active)
        : m_active(active)
    {
        m_active = true;
    }
    ~MaintenanceMark() { m_active = false; }
    std::atomic<bool>& m_active;
};

} // namespace

bool GetReportDB(TDocumentStore& store, std::atomic<bool>& maintenanceActive, IUserNotices& notices,
    QString& reportFile, QString& errorText, const TClock& clock)
{
    errorText.clear();
    // It has to be a named object: an unnamed temporary would be destroyed at the end of this
    // statement and lower the flag before the query runs.
    const MaintenanceMark mark(maintenanceActive);
    const QDateTime started = clock.Now();
    TReportSettings settings;
    settings.Title = u"Отчет по базе ЭДО"_s;
    settings.TableAttributes = u"style=\"border-collapse: collapse\" align=\"center\" border=\"1\" cellSpacing=\"0\" "
                               u"borderColor=\"#000000\" cellPadding=\"2\" width=\"450\""_s;
    settings.Header = u"Quillvane.ЭДО<br>Версия программы: "_s + FileVersion() + u"<br>"_s + u"Размер базы данных: "_s
        + QString::number(FSize_Mb(TDatabase::Get_DB_FileName())) + u" Мб<br><br>"_s
        + u"<div align=center>Детализация</div>"_s;
    ClientDataSet table;
    DefineFields(table, {{u"Info", FieldType::String, 100}, {u"Count", FieldType::Integer}});

    QString statement = Get_Text(TTemplates::TemplateFile(u"DBR.cpl"_s)).trimmed();
    // Documents are counted as the list shows them: a detached signature is a row, not a document.
    statement.replace(u"#DOCUMENT_TYPES#"_s, DocKinds::CodeList(DocKinds::IsListed));
    // Tested before the store is called, so an empty statement never reaches the database.
    if (statement.isEmpty()) {
        errorText = u"Отсутствует файл с шаблоном для генерации отчета"_s;
        notices.Show_Inf_Form(u"Ошибка"_s, errorText, 0, 15);
        return false;
    }
    if (!store.QueryToCDS(statement, table, errorText)) {
        notices.Show_Inf_Form(u"Ошибка"_s, errorText, 0, 15);
        return false;
    }
    // The default path is written back through the reference, so the caller learns where the page
    // went.
    if (reportFile.isEmpty())
        reportFile = AppPaths::ProgramDir() + u"DB.Report.html"_s;
    const QString format = u"dd.MM.yyyy hh:mm:ss"_s;
    // The second moment is taken after the query but before the page is written, so the difference
    // covers the query and not the export.
    settings.Footer = started.toString(format) + u" - запуск создания отчета"_s + u"<br>"_s
        + clock.Now().toString(format) + u" - создан отчет"_s;
    return CDS_ExportToHTML(
        &table, reportFile, settings, errorText, {u"Info"_s, u"Count"_s}, {u"Информация"_s, u"Данных"_s});
}
