#include "TArchiveExport.h"

#include "DocKinds.h"
#include "SenderFileNames.h"
#include "TDocumentStore.h"
#include "UNIT_XML.h"
#include "UNIT_Zip.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Signature files this small carry no signature worth packing.
constexpr qint64 kMinSignatureSize = 500;

// An answer title answers the document of the type just below its own.
bool IsAnswerTitle(const TDocument& d)
{
    return !d.PARENTFILEGUID.isEmpty() && d.FILETYPE == DocKinds::BuyerTitleOf(d.PARENTFILETYPE);
}

// The name a listed file takes in the staging folder and in the archive: its base name alone.
QString BaseName(const QString& folder, const QString& fileName)
{
    return QFileInfo(TDocumentStore::ExportTargetPath(folder, fileName)).fileName();
}

} // namespace

TArchiveExport::TArchiveExport(
    TDocumentStore& store, Mode mode, QList<TDocument> rows, QString stagingFolder, QString archive, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_mode(mode)
    , m_rows(std::move(rows))
    , m_staging(WithTrailingSlash(stagingFolder))
    , m_archive(std::move(archive))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &TArchiveExport::Next);
}

TArchiveExport::~TArchiveExport() = default;

void TArchiveExport::SetPrintForms(PrintForms printForms, bool withSignatures)
{
    m_printForms = std::move(printForms);
    m_withSignatures = withSignatures;
}

void TArchiveExport::Start()
{
    m_timer->start();
}

void TArchiveExport::Cancel()
{
    m_cancelled = true;
}

void TArchiveExport::Next()
{
    if (m_finished)
        return;
    if (m_cancelled || m_next >= m_rows.size()) {
        Finish();
        return;
    }
    TDocument row = m_rows[m_next];
    bool async = false;
    switch (m_mode) {
    case Mode::List:
        if (!ExportListRow(row))
            return Finish();
        break;
    case Mode::Single:
        if (!ExportSingleRow(row))
            return Finish();
        break;
    case Mode::Folders:
        ProccessRecord(row, async);
        break;
    }
    if (!async)
        RowDone();
}

void TArchiveExport::RowDone()
{
    ++m_next;
    emit progress(m_next);
    m_timer->start();
}

QString TArchiveExport::Stage(TDocument& row) const
{
    const QString name = BaseName(m_staging, row.FILENAME);
    row.FILEGUID = row.FILEGUID.toUpper();
    row.FilePath = GetFN(m_staging + name);
    return name;
}

bool TArchiveExport::PackStaged(
    bool exported, const QString& error, const QString& name, const QString& path, QString& entry)
{
    if (!exported) {
        m_exportFailed = true;
        m_error = error;
        return false;
    }
    entry = SenderFileNames::ForContent(name, path);
    m_entries.AddFile(path, entry);
    ++m_packed;
    return true;
}

bool TArchiveExport::ExportListRow(TDocument row)
{
    const QString name = Stage(row);
    // The answer is asked for with the body; its copy stays in the staging folder, which goes afterwards.
    row.AnswerFilePath = row.FilePath + u".answer"_s;
    QString error;
    QString entry;
    if (!PackStaged(m_store.DB_ExportFileEXT(row, error, ExportFlag::All), error, name, row.FilePath, entry))
        return false;
    if (QFileInfo::exists(row.FilePath + u".sig"_s))
        m_entries.AddFile(row.FilePath + u".sig"_s, SgnEntryName(entry));
    if (QFileInfo::exists(row.FilePath + u".p7s"_s))
        m_entries.AddFile(row.FilePath + u".p7s"_s, entry + u".p7s"_s);
    return true;
}

bool TArchiveExport::ExportSingleRow(TDocument row)
{
    const QString name = Stage(row);
    QString error;
    QString entry;
    if (!PackStaged(m_store.DB_ExportFile(row, error, ExportFlag::Signatures), error, name, row.FilePath, entry))
        return false;
    for (const QString& ext : {u".sig"_s, u".p7s"_s}) {
        if (QFileInfo::exists(row.FilePath + ext))
            m_entries.AddFile(row.FilePath + ext, entry + ext);
    }
    return true;
}

void TArchiveExport::AddError(const TDocument& document, const QString& error)
{
    m_errorEntries << u"Документ: "_s + document.DOCNAME + u"\r\n"_s + u"Файл: "_s + document.FILENAME + u"\r\n"_s
            + u"Ошибка: "_s + error + u"\r\n"_s;
}

void TArchiveExport::ProccessRecord(TDocument row, bool& async)
{
    TDocument document = row;
    QString error;
    if (IsAnswerTitle(row)) {
        if (!m_store.DB_GetDocumentInfo(row.PARENTFILEGUID.toUpper(), document, error)) {
            AddError(row, error);
            return;
        }
        // No row is no error of the lookup, but there is nothing to export: the entry names the answer.
        if (document.FILEGUID.isEmpty()) {
            AddError(row,
                u"Документ, на который дан ответ, не найден в базе: PARENTFILEGUID=["_s + row.PARENTFILEGUID.toUpper()
                    + u"]"_s);
            return;
        }
    }
    const QString folder
        = PathDocDir(IsAnswerTitle(document) ? document.DOCNAME : row.DOCNAME, document.FILEGUID.toUpper()) + u'/';
    const QString name = Stage(document);
    document.AnswerFilePath = GetFN(m_staging + name + u".answer"_s);
    if (!m_store.DB_ExportFile(document, error, ExportFlag::All)) {
        AddError(document, error);
        return;
    }
    QString answerFile = document.AnswerFilePath;
    if (row.FILETYPE == DocKinds::SignatureContainer) {
        TDocument own = row;
        (void)Stage(own);
        if (m_store.DB_ExportFile(own, error, 0))
            answerFile = own.FilePath;
    }
    AddFolderEntries(folder, document, answerFile);
    ++m_packed;
    if (!m_printForms)
        return;
    async = true;
    QPointer<TArchiveExport> self(this);
    const DocKind rowType = row.FILETYPE;
    m_printForms(document.FilePath, document, m_withSignatures,
        [self, folder, rowType, document](bool ok, const QStringList& files, const QString& text) {
            if (!self || self->m_finished)
                return;
            if (ok) {
                for (const QString& f : files)
                    self->m_entries.AddFile(f, folder + QFileInfo(f).fileName());
            } else if (rowType != DocKinds::InformalFile) {
                self->AddError(document, text);
            }
            self->RowDone();
        });
}

void TArchiveExport::AddFolderEntries(const QString& folder, const TDocument& document, const QString& answerFile)
{
    const QString file = document.FilePath;
    const QString name = SenderFileNames::ForContent(BaseName(m_staging, document.FILENAME), file);
    m_entries.AddFile(file, folder + name);
    const qint64 sigSize = FSizeX64(file + u".sig"_s);
    if (sigSize > kMinSignatureSize) {
        m_entries.AddFile(file + u".sig"_s, folder + SgnEntryName(name));
        m_entries.AddFile(file + u".sig"_s, folder + QFileInfo(file + u".sig"_s).fileName());
    }
    const qint64 p7sSize = FSizeX64(file + u".p7s"_s);
    if (p7sSize > kMinSignatureSize && p7sSize != sigSize)
        m_entries.AddFile(file + u".p7s"_s, folder + name + u".p7s"_s);

    if (answerFile.isEmpty() || !QFileInfo::exists(answerFile))
        return;
    QString ident;
    Get_IdentFileName(answerFile, ident);
    // The identifier comes from the answer's text: only a base name of it names an entry.
    ident = QFileInfo(TDocumentStore::ExportTargetPath(m_staging, ident)).fileName();
    if (ident.isEmpty() || ident == u"document"_s)
        return;
    m_entries.AddFile(answerFile, folder + ident + u".xml"_s);
    const qint64 answerSig = FSizeX64(answerFile + u".sig"_s);
    if (answerSig > kMinSignatureSize) {
        m_entries.AddFile(answerFile + u".sig"_s, folder + ident + u".xml.sig"_s);
        m_entries.AddFile(answerFile + u".sig"_s, folder + ident + u"SGN.sgn"_s);
    }
    const qint64 answerP7s = FSizeX64(answerFile + u".p7s"_s);
    if (answerP7s > kMinSignatureSize && answerP7s != answerSig) {
        m_entries.AddFile(answerFile + u".p7s"_s, folder + ident + u".xml.p7s"_s);
        m_entries.AddFile(answerFile + u".p7s"_s, folder + ident + u"SGN.p7s"_s);
    }
}

void TArchiveExport::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_timer->stop();
    if (!m_exportFailed) {
        QString message;
        bool packed = false;
        if (m_mode == Mode::Folders) {
            QString error;
            (void)Save_Text(m_entries.Files.join(u"\r\n"_s), m_staging + u"FList.txt"_s, error);
            (void)Save_Text(m_entries.Names.join(u"\r\n"_s), m_staging + u"FListZip.txt"_s, error);
            packed = ZipFilesAndFoldersExt(m_entries.Files, m_entries.Names, m_archive, message, u"Default"_s);
        } else {
            packed
                = ZipFilesAndFolders(m_entries.Files, m_entries.Names, m_archive, message, u"ctMaximum"_s, true, false);
        }
        if (!packed) {
            m_packFailed = true;
            m_error = message;
        }
    }
    // A failed packing leaves the staging folder for the user to look into.
    if (!m_packFailed)
        FullRemoveDir(m_staging, true, false, true);
    emit finished();
}
