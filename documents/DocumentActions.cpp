#include "DocumentActions.h"

#include "ClientDataSet.h"
#include "FileModes.h"
#include "HandOverRecords.h"
#include "OutgoingFile.h"
#include "SenderFileNames.h"
#include "TDocumentStore.h"
#include "UNIT_XML.h"
#include "UNIT_Zip.h"
#include "Unit_FS.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace DocumentActions {

// ---- sending a document made here ---------------------------------------------------------------------

bool SentBefore(TDocumentStore& store, const QString& guid, TDocument& sent)
{
    if (!IsValidGuid(guid))
        return false;
    // A send time is any date after the system's zero day.
    const QDateTime zeroDay(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    QString error;
    return store.DB_GetDocumentInfo(guid.toUpper(), sent, error) && sent.DT_SEND.isValid() && sent.DT_SEND > zeroDay;
}

QString SentBeforeText(const TDocument& sent)
{
    return u"Документ: "_s + sent.DOCNAME + u" невозможно отправить, "_s + u"\r\n"_s
        + u"т.к. этот документ уже был отправлен ранее: "_s + sent.DT_SEND.toString(u"dd.MM.yyyy hh:mm:ss"_s)
        + u"\r\n"_s
        + u"проверьте в исходящих документах, если по каким-то причинам Вы не можете его найти, обратитесь в "
          u"тех.поддержку."_s;
}

bool PassesCheck(const TDocumentServices& services, const TDocument& document, QString& error)
{
    TOutgoingFile road(services, {});
    const bool passed = road.WriteAndCheck(TOutgoing::Written(document.FilePath, TSchemaCheck::WhenFns));
    error = passed ? QString() : road.Error();
    return passed;
}

SendResult SendDocument(
    TDocumentStore& store, const TDocumentServices& services, const TDocument& document, QString& message)
{
    message.clear();
    TCF1Document record = HandOverRecords::MadeHere(document);
    TDocument sent;
    if (SentBefore(store, record.FileGUID, sent)) {
        message = SentBeforeText(sent);
        return SendResult::SentBefore;
    }
    TOutgoing outgoing = TOutgoing::Written(record.FileAddress, TSchemaCheck::WhenFns);
    // A file chosen under another name leaves as a copy named "<ИдФайл>.xml", the name it travels under (the
    // copy under "out/" takes the file's own name). The ИдФайл comes from the file: only a plain name is taken.
    const QString& name = record.FileName;
    const bool plain = name.size() > 4 && !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(u'\\');
    if (plain && QFileInfo(record.FileAddress).fileName() != name)
        outgoing.handedOverAs = OwnNamedTempFile({}, name.chopped(4));
    TOutgoingFile road(services, {});
    // The check comes first: a file that fails it is not copied.
    if (!road.WriteAndCheck(outgoing)) {
        message = u"Документ не прошел проверку по схеме и не будет отправлен:\r\n"_s + road.Error();
        return SendResult::Failed;
    }
    if (!road.HandOver(record)) {
        message = u"Задание для АРМ не создано:\r\n"_s + road.Error();
        return SendResult::Failed;
    }
    return SendResult::Handed;
}

// ---- saving the document with its signatures and answer -----------------------------------------------

QString SgnName(const QString& name, const QString& extension)
{
    return QString(name).replace(u".xml"_s, u"SGN"_s) + extension;
}

bool SaveDocumentFiles(
    TDocumentStore& store, TDocument& document, const QString& chosen, QString& warning, QString& select)
{
    warning.clear();
    select.clear();
    QString error;
    if (!store.DB_ExportFile(document, error, ExportFlag::All)) {
        warning = u"Выявлена ошибка при сохранении данных:\r\n"_s + error;
        return false;
    }
    const auto failed = [&](const QString& what, int code, const QString& text, const QString& file) {
        warning = what + u",\r\nпроизошла ошибка ["_s + QString::number(code) + u"] "_s + text;
        select = file;
        return false;
    };
    QString copyError;
    int code = File_Copy(document.FilePath, chosen, &copyError);
    if (code != FileCopy_Done)
        return failed(u"Не удалось скопировать файл"_s, code, copyError, document.FilePath);
    const QString signature = document.FilePath + u".sig"_s;
    // Only the copy under the name the user gave is checked; the ".sgn" one is a courtesy.
    (void)File_Copy(signature, SgnName(chosen, u".sgn"_s));
    code = File_Copy(signature, chosen + u".sig"_s, &copyError);
    if (code != FileCopy_Done)
        return failed(u"Не удалось скопировать файл электронной подписи"_s, code, copyError, signature);
    if (!document.AnswerFilePath.isEmpty() && QFileInfo::exists(document.AnswerFilePath)) {
        QString ident;
        Get_IdentFileName(document.AnswerFilePath, ident);
        // The identifier comes from the answer file: it names a file in the chosen folder and nothing else.
        const QString answer = TDocumentStore::ExportTargetPath(QFileInfo(chosen).path(), ident + u".xml"_s);
        code = File_Copy(document.AnswerFilePath, answer, &copyError);
        if (code != FileCopy_Done)
            return failed(u"Не удалось скопировать файл ответа"_s, code, copyError, document.AnswerFilePath);
        const QString answerSignature = document.AnswerFilePath + u".sig"_s;
        (void)File_Copy(answerSignature, SgnName(answer, u".sgn"_s));
        // An answer may come unsigned; a signature that is there must reach the chosen folder.
        code = File_Copy(answerSignature, answer + u".sig"_s, &copyError);
        if (code != FileCopy_Done && QFileInfo::exists(answerSignature))
            return failed(
                u"Не удалось скопировать файл электронной подписи ответа"_s, code, copyError, answerSignature);
        for (const QString& written : {answer, SgnName(answer, u".sgn"_s), answer + u".sig"_s})
            FileModes::SetUsualMode(written);
    }
    // What the user saves elsewhere is theirs to share: the usual modes, not the program folder's.
    for (const QString& written : {chosen, SgnName(chosen, u".sgn"_s), chosen + u".sig"_s})
        FileModes::SetUsualMode(written);
    return true;
}

// ---- the archive of the linked documents --------------------------------------------------------------

namespace {

bool sameBytes(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.readAll() == fb.readAll();
}

} // namespace

QList<TLinkedDocsArchive::Row> TLinkedDocsArchive::RowsOf(ClientDataSet& linked)
{
    QList<Row> rows;
    if (!linked.Active())
        return rows;
    for (linked.First(); !linked.Eof(); linked.Next()) {
        rows.append({linked.FieldByName(u"FILEGUID"_s).AsString().toUpper(),
            DocKind::FromStored(linked.FieldByName(u"FILETYPE"_s).AsInteger()),
            linked.FieldByName(u"FILENAME"_s).AsString()});
    }
    return rows;
}

TLinkedDocsArchive::TLinkedDocsArchive(
    TDocumentStore& store, QList<Row> rows, QString target, QString workFolder, SignatureNames names)
    : m_store(store)
    , m_rows(std::move(rows))
    , m_target(std::move(target))
    , m_folder(std::move(workFolder))
    , m_signatureNames(names)
{
}

QString TLinkedDocsArchive::UniqueName(const QString& name) const
{
    if (!m_names.contains(name))
        return name;
    const int dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + u" ["_s + QString::number(n) + u']' + extension;
        if (!m_names.contains(candidate))
            return candidate;
    }
}

QString TLinkedDocsArchive::SignatureName(const QString& name, const QString& extension) const
{
    if (m_signatureNames == SignatureNames::FullName)
        return name + extension;
    return SgnName(name, extension == u".sig"_s ? u".sgn"_s : extension);
}

bool TLinkedDocsArchive::ExportNext(QString& error)
{
    error.clear();
    if (AtEnd())
        return false;
    const Row& row = m_rows[m_next];
    TDocument linked;
    linked.FILEGUID = row.guid;
    linked.FILETYPE = row.type;
    linked.FILENAME = row.fileName;
    // The row's name leads nowhere but into the work folder, and a second row of that name keeps its own
    // file there.
    const QString name = QFileInfo(TDocumentStore::ExportTargetPath(m_folder, row.fileName)).fileName();
    linked.FilePath = TDocumentStore::ExportTargetPath(m_folder, UniqueName(name));
    if (!exportWithSignatures(linked, error))
        return false;
    AddWithSignatures(linked.FilePath, SenderFileNames::ForContent(name, linked.FilePath));
    ++m_next;
    return true;
}

QString TLinkedDocsArchive::Add(const QString& file, const QString& name)
{
    const qsizetype earlier = m_names.indexOf(name);
    if (earlier >= 0 && sameBytes(m_files.at(earlier), file))
        return name;
    const QString unique = UniqueName(name);
    m_files << file;
    m_names << unique;
    return unique;
}

bool TLinkedDocsArchive::exportWithSignatures(TDocument& document, QString& error)
{
    // The store writes the body even when a signature fails and tells that in `error` only: the archive
    // would then hold the document without its signature and still be reported as written.
    return m_store.DB_ExportFile(document, error, ExportFlag::Signatures) && error.isEmpty();
}

bool TLinkedDocsArchive::AddDocument(TDocument& document, QString& error)
{
    if (!exportWithSignatures(document, error))
        return false;
    AddWithSignatures(document.FilePath,
        SenderFileNames::ForContent(
            QFileInfo(TDocumentStore::ExportTargetPath(m_folder, document.FILENAME)).fileName(), document.FilePath));
    return true;
}

void TLinkedDocsArchive::AddWithSignatures(const QString& file, const QString& name)
{
    const QString entry = Add(file, name);
    if (QFileInfo(file + u".sig"_s).isFile())
        Add(file + u".sig"_s, SignatureName(entry, u".sig"_s));
    if (QFileInfo(file + u".p7s"_s).isFile())
        Add(file + u".p7s"_s, SignatureName(entry, u".p7s"_s));
}

void TLinkedDocsArchive::Discard()
{
    FullRemoveDir(m_folder, true, false, true);
}

bool TLinkedDocsArchive::Write(QString& message)
{
    if (!ZipFilesAndFolders(m_files, m_names, m_target, message, u"ctMaximum"_s, true, true))
        return false;
    FileModes::SetUsualMode(m_target);
    FullRemoveDir(m_folder, true, false, true);
    return true;
}

} // namespace DocumentActions
