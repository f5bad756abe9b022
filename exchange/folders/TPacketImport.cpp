#include "TPacketImport.h"

#include "ClientDataSet.h"
#include "DocKinds.h"
#include "TDocumentStore.h"
#include "UNIT_XML.h"
#include "Unit_Dates.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;

// A wall-clock value as the store keeps it: the same date and time, no zone to move it.
QDateTime wallClock(const QDateTime& dt)
{
    return dt.isValid() ? QDateTime(dt.date(), dt.time(), Qt::UTC) : QDateTime();
}

// An optional field of the current row as text; false, the value untouched, when the packet has none.
bool Get_V(ClientDataSet& ds, const QString& fieldName, QString& value)
{
    const DataField f = ds.FindField(fieldName);
    if (!f)
        return false;
    value = f.AsString();
    return true;
}

bool Get_D(ClientDataSet& ds, const QString& fieldName, QDateTime& value)
{
    const DataField f = ds.FindField(fieldName);
    if (!f)
        return false;
    value = f.AsDateTime();
    return true;
}

QString signatureName(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    const QString lower = name.toLower();
    if (!lower.contains(u".sig"_s) && !lower.contains(u".p7s"_s))
        name += u".sig"_s;
    return name;
}

} // namespace

TPacketImport::TPacketImport(TDocumentStore& store, Hooks hooks)
    : m_store(store)
    , m_hooks(std::move(hooks))
{
}

QDateTime TPacketImport::nowUtc() const
{
    return wallClock(TClock::Of(m_hooks.clock).NowUtc());
}

bool TPacketImport::IsAwaitingAnswerType(DocKind type)
{
    return DocKinds::AwaitsAnswer(type);
}

bool TPacketImport::IsAnswerType(DocKind type)
{
    return DocKinds::RefusalReopensParent(type);
}

QDateTime TPacketImport::ParseSendTime(const QString& text)
{
    QString t = text;
    if (!t.contains(u':') && t.size() == 15)
        t = t.left(11) + u':' + t.mid(11, 2) + u':' + t.mid(13, 2);
    QDateTime dt;
    if (!TryISOStrToDateTime(t, dt))
        return {};
    return wallClock(dt);
}

QString TPacketImport::SignatureGuid(const QString& documentGuid, const QString& signatureSha1)
{
    static const QUuid space(u"6f1c2a4e-93b5-4d1e-8a7c-2b9d0e5f4a31"_s);
    return QUuid::createUuidV5(space, documentGuid.toUpper() + u':' + signatureSha1.toUpper())
        .toString(QUuid::WithoutBraces)
        .toUpper();
}

bool TPacketImport::IsInsideFolders(const QString& path, const QStringList& folders)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // The folder part is resolved even when the file itself is not there (yet).
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (dir.isEmpty())
        return false;
    QString resolved = dir + u'/' + info.fileName();
    if (info.exists()) {
        resolved = info.canonicalFilePath();
        if (resolved.isEmpty())
            return false;
    }
    for (const QString& folder : folders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (!root.isEmpty() && resolved.startsWith(root + u'/'))
            return true;
    }
    return false;
}

TPacketImport::FileCheck TPacketImport::checkFile(const QString& path, const QStringList& folders)
{
    if (!IsInsideFolders(path, folders))
        return FileCheck::Outside;
    quint64 links = 0;
    if (!IsRegularFile(path, &links))
        return FileCheck::NotFound;
    return links > 1 ? FileCheck::Outside : FileCheck::Usable;
}

bool TPacketImport::AnaliseCFRecords(ClientDataSet& ds, QString& ErrorText, QString& UserText)
{
    ErrorText.clear();
    UserText.clear();
    m_describedFile.clear();
    m_storeFailures.clear();
    m_stopped = false;
    const QStringList folders = m_hooks.exchangeFolders ? m_hooks.exchangeFolders() : QStringList();
    bool result = true;
    QStringList errors;

    ds.First();
    const int count = ds.RecordCount();
    for (int row = 0; row < count; ++row, ds.Next()) {
        if (m_hooks.terminated && m_hooks.terminated()) {
            m_stopped = true;
            result = false;
            break;
        }
        TDocument doc;
        DocumentClear(doc);

        QString sendText;
        if (!Get_V(ds, u"dt_send"_s, sendText)) {
            doc.DT_SEND = nowUtc();
        } else {
            doc.DT_SEND = ParseSendTime(sendText);
            if (!doc.DT_SEND.isValid()) {
                QDateTime typed;
                Get_D(ds, u"dt_send"_s, typed); // raises for a value that is no date
                doc.DT_SEND = wallClock(typed);
            }
        }
        doc.DT_STATUS = nowUtc();
        doc.ID_STATUS = DocStatus::Stored;
        const QString resultMsg = ds.FieldByName(u"resultmsg"_s).AsString();
        doc.STATUS = resultMsg;
        const DataField resultCode = ds.FieldByName(u"resultcode"_s);
        const QString resultText = resultCode.AsString();
        if (!resultText.isEmpty())
            resultCode.AsInteger(); // a code that is no number ends the packet's import
        doc.ID_AUTHOR = ds.FieldByName(u"id_author"_s).AsString();
        doc.ID_RECIPIENT = ds.FieldByName(u"id_recipient"_s).AsString();
        doc.FilePath = ds.FieldByName(u"file_address"_s).AsString();
        doc.FILEGUID = ds.FieldByName(u"file_guid"_s).AsString().toUpper();
        doc.FILENAME = ds.FieldByName(u"file_name"_s).AsString();
        const DocKind primeDocType = DocKind::FromStored(ds.FieldByName(u"primedoctype"_s).AsInteger());
        // A file outside the exchange folders is never opened, not even to be measured; nor is anything
        // but a regular file (a FIFO's open would never return). A second hard link makes a file of
        // elsewhere look as if it lay in the folder: it counts as outside.
        const FileCheck docCheck = checkFile(doc.FilePath, folders);
        const bool usable = docCheck == FileCheck::Usable;
        // Its SHA-1 is the store's to measure, on the body's one way into the blob.
        if (usable)
            doc.FILESIZE = FSizeX64(doc.FilePath);
        doc.FILETYPE = primeDocType != DocKinds::None
            ? primeDocType
            : (usable ? Get_PrimeDocType(doc.FilePath, DocKinds::None) : DocKinds::None);
        doc.PARENTFILEGUID = ds.FieldByName(u"parent_guid"_s).AsString().toUpper();
        doc.PARENTFILETYPE = DocKind::FromStored(ds.FieldByName(u"parent_type"_s).AsInteger());
        doc.ID_FOLDER = 0;
        if (IsAwaitingAnswerType(doc.FILETYPE))
            doc.ID_STATUS = DocStatus::AwaitingAnswer;
        Get_V(ds, u"doc_number"_s, doc.DOCNUMBER);
        Get_V(ds, u"doc_sum"_s, doc.SUMMA);
        QDateTime docDate;
        if (Get_D(ds, u"doc_date"_s, docDate) && docDate.isValid())
            doc.DocDateText = docDate.toString(u"dd.MM.yyyy"_s);

        if (!resultText.isEmpty() && resultText != u"0"_s) {
            XLog(resultMsg);
            UserText += resultMsg + kCrLf + kCrLf + u"Техническая информация:"_s + kCrLf + u"Файл: "_s + kCrLf
                + doc.FILENAME + kCrLf + u"Расположение: "_s + kCrLf + doc.FilePath + kCrLf + u"Отправитель: "_s
                + doc.ID_AUTHOR + kCrLf + u"Получатель: "_s + doc.ID_RECIPIENT + kCrLf;
            m_describedFile = docCheck != FileCheck::Outside ? doc.FilePath : QString();
            if (IsAnswerType(doc.FILETYPE) && !doc.PARENTFILEGUID.isEmpty()) {
                QString statusError;
                if (!m_store.DB_DocumentSetStatus(
                        doc.PARENTFILEGUID, DocStatus::AwaitingAnswer, statusError, QDateTime()))
                    XLog(statusError, u"Errors"_s);
            }
            continue;
        }

        const QString sigPath = ds.FieldByName(u"file_address_sig"_s).AsString();
        if (m_hooks.keepStored && m_hooks.keepStored(doc.FILEGUID))
            continue;
        // A signature that is no regular file is as good as none: the document goes without it.
        const FileCheck sigCheck = sigPath.isEmpty() ? FileCheck::NotFound : checkFile(sigPath, folders);
        QString error;
        bool stored = false;
        bool refusedByStore = false;
        if (docCheck == FileCheck::Outside) {
            error = u"Файл документа находится вне папок обмена: FILEGUID="_s + doc.FILEGUID + u" Файл ["_s
                + doc.FilePath + u"]"_s;
        } else if (docCheck == FileCheck::NotFound) {
            error = u"Не найден файл документа: FILEGUID="_s + doc.FILEGUID + u" Файл ["_s + doc.FilePath + u"]"_s;
        } else if (sigCheck == FileCheck::Outside) {
            error = u"Файл подписи находится вне папок обмена: FILEGUID="_s + doc.FILEGUID + u" Файл ["_s + sigPath
                + u"]"_s;
        } else if (sigCheck == FileCheck::Usable) {
            TDocument sig = doc;
            sig.SUMMA.clear();
            sig.FILETYPE = DocKinds::DetachedSignature;
            sig.FilePath = sigPath;
            sig.FILENAME = signatureName(sigPath);
            sig.FILESHA1 = File_SHA1_s(sigPath);
            sig.FILESIZE = FSizeX64(sigPath);
            sig.FILEGUID = SignatureGuid(doc.FILEGUID, sig.FILESHA1);
            sig.PARENTFILEGUID = doc.FILEGUID;
            sig.PARENTFILETYPE = primeDocType;
            stored = m_store.DB_ImportFile(doc, sig, error);
            refusedByStore = !stored && m_store.LastImportRefused();
        } else {
            stored = m_store.DB_ImportFile(doc, error);
            refusedByStore = !stored && m_store.LastImportRefused();
        }
        if (refusedByStore) {
            // The stored document stays; reading the packet again would be refused the same way, so the
            // row is told to the user and the packet is done with.
            UserText += error + kCrLf;
            m_describedFile = doc.FilePath;
        } else if (!stored) {
            // The refusals above go to "Errors" with the packet's read error, once however often the
            // packet is read again.
            errors << error;
            result = false;
            m_storeFailures.append({docCheck != FileCheck::Outside ? doc.FilePath : QString(), doc.FILENAME, error});
        }
    }
    ErrorText = errors.join(kCrLf);
    return result;
}
