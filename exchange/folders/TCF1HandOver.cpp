/*
 * Copies an outgoing file into a dated folder and describes it in a one-row packet for the
 * workstation program. CreateCF1 drives the work: it makes the folders, copies the file, and only
 * then has PacketBytes compose the packet, because the row names the copy and not the source. The
 * packet is saved last, when the file it points to is in place. The hooks supply the exchange
 * folder, the packet's number and the request for a later check.
 */
#include "TCF1HandOver.h"

#include "FileModes.h"
#include <QFile>

#include "DataPacketWriter.h"
#include "Unit_FS.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// The first dated folder in which a file of this name does not exist yet.
QString freeCopyPath(const QString& datedFolder, const QString& name)
{
    // The folder gets the number, so the file keeps its name: with "101530/a.xml" taken, the next
    // try is "101530_2/a.xml". Nothing is created here.
    QString path = datedFolder + u'/' + name;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = datedFolder + u'_' + QString::number(n) + u'/' + name;
    return path;
}

} // namespace

TCF1HandOver::TCF1HandOver(Hooks hooks)
    : m_hooks(std::move(hooks))
{
}

void TCF1HandOver::SetHooks(Hooks hooks)
{
    // Replaces the hooks as a whole, a request plugged in by SetCheckRequest included, so that one
    // has to be set after this call.
    m_hooks = std::move(hooks);
}

QDateTime TCF1HandOver::now() const
{
    return m_hooks.now ? m_hooks.now() : QDateTime::currentDateTime();
}

// The system fills only some of the fields; the workstation program expects all of them.
void TCF1HandOver::AddPacketFields(DataPacketWriter& w)
{
    w.addField(u"file_address"_s, u"string"_s, 260);
    w.addField(u"file_address_sig"_s, u"string"_s, 260);
    w.addField(u"file_name"_s, u"string"_s, 255);
    w.addField(u"file_guid"_s, u"string"_s, 36);
    w.addField(u"file_comment"_s, u"string"_s, 150);
    w.addField(u"parent_guid"_s, u"string"_s, 36);
    w.addField(u"parent_type"_s, u"i4"_s);
    w.addField(u"file_sha1"_s, u"string"_s, 40);
    w.addField(u"file_size"_s, u"i4"_s);
    w.addField(u"id_doctype"_s, u"i4"_s);
    w.addField(u"primedoctype"_s, u"i4"_s);
    w.addField(u"use_crypt"_s, u"i4"_s);
    w.addField(u"use_sig"_s, u"i4"_s);
    w.addField(u"use_zip"_s, u"i4"_s);
    w.addField(u"request_sig"_s, u"i4"_s);
    w.addField(u"resultcode"_s, u"i4"_s);
    w.addField(u"resultmsg"_s, u"string"_s, 1000);
    w.addField(u"id_author"_s, u"string"_s, 46);
    w.addField(u"id_recipient"_s, u"string"_s, 46);
    w.addField(u"dt_send"_s, u"dateTime"_s);
    w.addField(u"doc_date"_s, u"date"_s);
    w.addField(u"doc_number"_s, u"string"_s, 50);
    w.addField(u"doc_sum"_s, u"string"_s, 20);
}

QByteArray TCF1HandOver::PacketBytes(const TCF1Document& doc, const QString& copiedFile)
{
    DataPacketWriter w;
    AddPacketFields(w);
    PacketRow row;
    // The row has an order of its own, not that of the field list: primedoctype stands before
    // parent_guid, and request_sig comes last.
    row.append({u"file_address"_s, copiedFile});
    row.append({u"file_address_sig"_s, copiedFile + u".sig"_s});
    row.append({u"file_name"_s, doc.FileName});
    if (!doc.FileGUID.isEmpty())
        row.append({u"file_guid"_s, doc.FileGUID});
    row.append({u"primedoctype"_s, QString::number(doc.PrimeDocType.code())});
    if (!doc.ParentGUID.isEmpty())
        row.append({u"parent_guid"_s, doc.ParentGUID});
    if (doc.ParentType.code() > 0)
        row.append({u"parent_type"_s, QString::number(doc.ParentType.code())});
    row.append({u"use_sig"_s, u"1"_s});
    if (!doc.IdAuthor.isEmpty())
        row.append({u"id_author"_s, doc.IdAuthor});
    if (!doc.IdRecipient.isEmpty())
        row.append({u"id_recipient"_s, doc.IdRecipient});
    // Number and date go together: a number without a valid date is left out, and so is a date
    // without a number.
    if (!doc.DocNumber.isEmpty() && doc.DocDate.isValid()) {
        row.append({u"doc_number"_s, doc.DocNumber, true});
        row.append({u"doc_date"_s, DataPacketWriter::dateValue(doc.DocDate)});
    }
    if (!doc.DocSum.isEmpty())
        row.append({u"doc_sum"_s, QString(doc.DocSum).replace(u',', u'.')});
    row.append({u"request_sig"_s, QString::number(doc.RequestSig)});
    w.addRow(row);
    return w.bytes();
}

bool TCF1HandOver::CreateCF1(const TCF1Document& doc, QString& ErrorText, QString& CF1FileName)
{
    ErrorText.clear();
    CF1FileName.clear();
    const QString cf1 = WithTrailingSlash(m_hooks.cf1Dir ? m_hooks.cf1Dir() : QString());
    const QString out = cf1 + u"out/"_s;
    // An empty exchange folder is refused first, since "out/" alone would be created under the
    // working directory.
    if (cf1.isEmpty() || !FileModes::MakePathForOthers(out)) {
        ErrorText = u"Не удалось создать папку для сохранения исходящего документа:\r\n"_s + out;
        return false;
    }

    // Read once, so that folder and packet carry the same time: 7 May 2024, 10:15:30.123 gives
    // "2024/05/07/101530" and "20240507101530123.".
    const QDateTime moment = now();
    const QString target
        = freeCopyPath(out + moment.toString(u"yyyy/MM/dd/hhmmss"_s), QFileInfo(doc.FileAddress).fileName());
    // The exchange folders are the workstation program's: what goes there keeps the usual modes.
    FileModes::MakePathForOthers(QFileInfo(target).absolutePath());
    QString why;
    const int code = File_Copy(doc.FileAddress, target, &why);
    if (doc.Private)
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    else
        FileModes::SetUsualMode(target);
    if (code != FileCopy_Done) {
        ErrorText = u"Ошибка при копировании файла ["_s + doc.FileAddress + u"] в "_s + target + u". Код ошибки: "_s
            + QString::number(code) + u' ' + why;
        return false;
    }

    // A packet of the same name may be waiting or already answered; neither may be replaced, so a taken
    // number moves on to the next one.
    const QString stem = cf1 + moment.toString(u"yyyyMMddhhmmsszzz"_s) + u'.';
    const int first = m_hooks.random ? m_hooks.random() : int(QRandomGenerator::global()->bounded(1000));
    // The first thousand tries go through 0..999 once, starting at `first`: 998, 999, 0, 1 and on
    // to 997. From then on `k` itself is the number, 1000 and up, so the search does not circle
    // among taken names.
    for (int k = 0;; ++k) {
        CF1FileName = stem + QString::number(k < 1000 ? (first + k) % 1000 : k) + u".CF1"_s;
        if (!QFileInfo::exists(CF1FileName) && !QFileInfo::exists(CF1FileName + u".ok"_s))
            break;
    }
    // A failed save still sets the mode and asks for the check, and `CF1FileName` keeps the path
    // that was tried. Callers must go by the return value, not by a filled name.
    const bool saved = Save_Bytes(PacketBytes(doc, target), CF1FileName, ErrorText);
    FileModes::SetUsualMode(CF1FileName);
    if (m_hooks.requestCheck)
        m_hooks.requestCheck(kCheckDelayMs);
    return saved;
}
