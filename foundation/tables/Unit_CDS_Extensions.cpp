/*
 * Merges one in-memory table into another by a key field, and renders a table as an XHTML page.
 * CDS_MergeFromFile loads a packet into a temporary table and hands it to CDS_Merge, which walks
 * the source rows and has fill copy each one. MergeGuard holds the target's row and filter for the
 * length of that walk. A DataSetError raised on the way ends as error text and a false result.
 */
#include "Unit_CDS_Extensions.h"

#include "ClientDataSet.h"
#include "DataPacketXml.h"
#include "Unit_Log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Does nothing without a log. The routine name brings its own leading and trailing space, since
// the three parts are joined with no separator.
void logLine(QStringList* log, const char16_t* routine, const QString& text)
{
    if (log)
        log->append(LogWriter().Now().toString(u"yyyy.MM.dd hh:mm:ss.zzz"_s) + QString::fromUtf16(routine) + text);
}

// Undoes what a merge did to the target's state, whatever way the merge ends.
class MergeGuard
{
public:
    MergeGuard(ClientDataSet& target, ClientDataSet& source, QStringList* log)
        : m_target(target)
        , m_source(source)
        , m_log(log)
    {
        // Row and filter are read before anything below changes them; the destructor restores from
        // these copies.
        m_bookmark = target.GetBookmark();
        m_filter = target.Filter();
        logLine(log, u" @CDS_Merge ", u"CDS.Full.Filter.Old=["_s + m_filter + u']');
        target.SetLogChanges(false);
        target.DisableControls();
        // The filter goes before the row loop starts, so that the key lookup works on the table
        // without it.
        target.SetFiltered(false);
        target.SetFilter(QString());
        logLine(log, u" @CDS_Merge ", u"CDS.Full.Filter.Deleted"_s);
        source.DisableControls();
    }

    ~MergeGuard()
    {
        try {
            // If fill raises between Edit and Post, the target is still being edited here. Posting
            // keeps the fields copied so far and closes the edit before the filter returns.
            if (m_target.DataSetState() != ClientDataSet::State::Browse)
                m_target.Post();
            m_target.SetFilter(m_filter);
            if (!m_filter.isEmpty())
                m_target.SetFiltered(true);
        } catch (const DataSetError&) {
            // A filter that applied before the merge applies after it; nothing else can fail here.
        }
        // The row is restored after the filter and before the controls are enabled, so views wake
        // up to the final position.
        m_target.GotoBookmark(m_bookmark);
        m_target.EnableControls();
        m_source.EnableControls();
        logLine(m_log, u" @CDS_Merge ", u"Finish"_s);
    }

private:
    ClientDataSet& m_target;
    ClientDataSet& m_source;
    QStringList* m_log;
    ClientDataSet::Bookmark m_bookmark = 0;
    QString m_filter;
};

// Copies the named fields from the source's current row to the target's current row; the caller
// must have positioned both.
void fill(ClientDataSet& target, ClientDataSet& source, const QStringList& names)
{
    target.Edit();
    for (const QString& name : names) {
        const DataField from = source.FieldByName(name);
        // A 64-bit integer travels as text and through FieldByName, which raises when the target
        // lacks the field. The other types go through FindField, so a missing one is passed over.
        if (from.DataType() == FieldType::LargeInt) {
            target.FieldByName(name).SetAsString(from.AsString());
            continue;
        }
        if (DataField to = target.FindField(name))
            to.SetValue(from.Value());
    }
    target.Post();
}

} // namespace

QString DefaultTableAttributes()
{
    return u"style=\"border-collapse: collapse\" align=\"center\" border=\"1\" cellSpacing=\"0\" "
           u"borderColor=\"#000000\" cellPadding=\"2\" width=\"100%\""_s;
}

bool CDS_Merge(
    ClientDataSet* target, ClientDataSet* source, const QString& keyField, QStringList* log, QString& errorText)
{
    errorText.clear();
    logLine(log, u" @CDS_Merge ", u"Start"_s);
    if (!target || !source || !target->Active() || !source->Active()) {
        errorText = u"Ошибка: набор данных не открыт"_s;
        logLine(log, u" @CDS_Merge ", errorText);
        return false;
    }
    try {
        // The guard lives inside the try block, so on an error the target is restored and "Finish"
        // is logged before the handler logs the error.
        MergeGuard guard(*target, *source, log);
        const QStringList names = source->GetFieldNames();
        source->First();
        logLine(log, u" @CDS_Merge ", u"CDS.Path.RecordCount: "_s + QString::number(source->RecordCount()));
        for (; !source->Eof(); source->Next()) {
            const QVariant key = source->FieldByName(keyField).Value();
            // A new key gets an empty posted row, which fill then edits; the key itself arrives
            // with the other source fields. With 7 in the target and source keys 5, 7, 5, the
            // first row is appended, the second updates 7, and the third overwrites the new 5.
            if (!target->Locate(keyField, key)) {
                target->Append();
                target->Post();
            }
            fill(*target, *source, names);
        }
    } catch (const DataSetError& e) {
        errorText = u"Ошибка: "_s + e.message();
        logLine(log, u" @CDS_Merge ", errorText);
        return false;
    }
    return true;
}

bool CDS_MergeFromFile(
    ClientDataSet* target, const QString& file, const QString& keyField, QStringList* log, QString& errorText)
{
    errorText.clear();
    logLine(log, u" @CDS_MergeFromFile ", u"Start"_s);
    // Checked before the target, so a missing file is the reported error even when the target is
    // null. A directory fails here too.
    if (!QFileInfo(file).isFile()) {
        errorText = u"Не найден файл: "_s + file;
        logLine(log, u" @CDS_MergeFromFile ", errorText);
        return false;
    }
    if (!target) {
        errorText = u"Информация: Не инициализорован основной набор данных (работа без кэширования)"_s;
        logLine(log, u" @CDS_MergeFromFile ", errorText);
        return false;
    }
    bool result = true;
    try {
        // On this path the file becomes the whole content of the target, and keyField plays no
        // part.
        if (!target->Active()) {
            logLine(log, u" @CDS_MergeFromFile ", u"QUICK.PATH.CDS_Full not Active => LoadFromFile("_s + file + u')');
            target->LoadFromFile(file);
            return true;
        }
        logLine(log, u" @CDS_MergeFromFile ", u"Чтение файла: "_s + file);
        auto source = std::make_unique<ClientDataSet>();
        source->LoadFromFile(file);
        // CDS_Merge handles its own dataset errors and sets errorText, so the handler below mainly
        // serves a failed load.
        result = CDS_Merge(target, source.get(), keyField, log, errorText);
        logLine(log, u" @CDS_MergeFromFile ", u"FreeAndNil"_s);
    } catch (const DataSetError& e) {
        errorText = e.message();
        logLine(log, u" @CDS_MergeFromFile ", errorText);
        result = false;
    }
    logLine(log, u" @CDS_MergeFromFile ", u"Finish"_s);
    return result;
}

namespace {

int indexOfNoCase(const QStringList& list, const QString& name)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

bool CDS_ExportToHTML(ClientDataSet* dataset, const QString& file, const TReportSettings& settings, QString& errorText,
    const QStringList& columns, const QStringList& captions)
{
    errorText.clear();
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Removing the old page also tests whether the path can be replaced; if something is still
    // there, the export stops before it touches the dataset.
    if (QFileInfo::exists(file))
        QFile::remove(file);
    if (QFileInfo::exists(file)) {
        errorText = u"Файл уже существует и его не удалось перезаписать: "_s + file;
        return false;
    }
    if (!dataset) {
        errorText = u"При экспорте произошла ошибка:\r\nнабор данных не задан"_s;
        return false;
    }

    dataset->DisableControls();
    try {
        if (!dataset->Active())
            throw DataSetError(u"набор данных закрыт"_s);
        // The list limits the fields only when the flag is set and the list has names; otherwise
        // every field is exported.
        const bool filtered = settings.UseColumnList && !columns.isEmpty();
        std::vector<int> exported;
        QString text;
        text += u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
                u"<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<head><title>"_s
            + settings.Title.toHtmlEscaped() + u"</title>\r\n"_s
            + u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\" /></head><body>\r\n"_s
            + settings.Header + u"\r\n<table "_s
            + (settings.TableAttributes.isEmpty() ? DefaultTableAttributes() : settings.TableAttributes)
            + u" >\r\n<tr>"_s;
        for (int i = 0; i < dataset->FieldCount(); ++i) {
            const QString name = dataset->Field(i).DisplayName();
            // Looked up even without filtering, so captions apply either way. With columns A, B
            // and a single caption "First", A is headed "First" and B keeps its display name.
            // Cells follow the table's field order, not that of the list.
            const int position = indexOfNoCase(columns, name);
            if (filtered && position < 0)
                continue;
            // The data rows reuse these indexes, which keeps the cells under their captions.
            exported.push_back(i);
            const QString caption = position >= 0 && position < captions.size() ? captions[position] : name;
            text += u"<td>"_s + caption.toHtmlEscaped() + u"</td>"_s;
        }
        text += u"</tr>\r\n"_s;

        int number = 0;
        for (dataset->First(); !dataset->Eof(); dataset->Next()) {
            text += u"<tr>"_s;
            for (const int i : exported)
                text += u"<td>"_s + dataset->Field(i).AsString().toHtmlEscaped() + u"</td>"_s;
            text += u"</tr>\r\n"_s;
            ++number;
            if (settings.Progress == u"y"_s && settings.OnProgress)
                settings.OnProgress(number);
        }
        text += u"</table>\r\n"_s + settings.Footer + u"\r\n</body></html>\r\n"_s;

        // False selects windows-1251, which must match the charset named in the page head.
        const QByteArray bytes = DataPacketXml::EncodeText(text, false);
        QSaveFile out(file);
        // QSaveFile puts the page at its path only on commit, so a failed or short write leaves no
        // partial page there.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw DataSetError(out.errorString());
    } catch (const DataSetError& e) {
        // A closed table also ends up here, and it has no first row to go to.
        if (dataset->Active())
            dataset->First();
        dataset->EnableControls();
        errorText = u"При экспорте произошла ошибка:\r\n"_s + e.message();
        return false;
    }
    dataset->First();
    dataset->EnableControls();
    return true;
}
