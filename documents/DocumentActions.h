#pragma once

#include "DocumentServices.h"
#include "TDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

class ClientDataSet;
class TDocumentStore;

// What the document viewer does with its document, apart from the window: the rules and the file work of
// sending a document made here, saving a document with its signatures and answer, and the archive of its
// linked documents. The window asks the user, shows the wait panel and gives the messages.
namespace DocumentActions {

// ---- sending a document made here ---------------------------------------------------------------------

// True when the store holds the document with this GUID with a send time (any moment after the system's
// zero day); `sent` is then its card. A text that is no GUID was never sent.
bool SentBefore(TDocumentStore& store, const QString& guid, TDocument& sent);
// What the user is told about a document sent before.
QString SentBeforeText(const TDocument& sent);
// Whether the file may leave: a recognised FNS file must pass its schema check (an informal one is not
// checked). False with the check's text.
[[nodiscard]] bool PassesCheck(const TDocument& document, QString& error);

enum class SendResult { Handed, SentBefore, Failed };
// Hands the file made here to the workstation program on the road out (HandOverRecords::MadeHere), unless
// the store shows it sent before or the file fails its check. Unless handed, `message` is what the user is
// told.
SendResult SendDocument(
    TDocumentStore& store, const TDocumentServices& services, const TDocument& document, QString& message);

// ---- saving the document with its signatures and answer -----------------------------------------------

// `name` with every ".xml" replaced by "SGN", followed by `extension`: the name a signature is saved under
// beside its document ("doc.xml" -> "docSGN.sgn").
QString SgnName(const QString& name, const QString& extension);

// Makes sure the document, its signature and its answer with signature are on disk, then copies them to
// `chosen`: the document, its signature as SgnName(chosen, ".sgn") and chosen + ".sig", the answer (when
// the card names one) as its ИдФайл + ".xml" in the chosen folder with its signature likewise. The first
// failure ends it: false with the warning the user gets and, when there is one, the file to show in its
// folder.
[[nodiscard]] bool SaveDocumentFiles(
    TDocumentStore& store, TDocument& document, const QString& chosen, QString& warning, QString& select);

// ---- the archive of the linked documents --------------------------------------------------------------

// Built one linked document at a time, so that its worker (TLinkedDocsZipJob) reports and can stop between
// them: every linked document with its signatures into a work folder, then whatever the caller adds (the
// page as PDF, the document shown), then one zip. A linked document that cannot be exported ends it without an archive.
// A row's file name is taken as a base name only. A name already in the archive for other bytes gets
// " [n]" before its last extension, so two rows of one name both arrive; the same bytes under the same
// name are one entry.
class TLinkedDocsArchive
{
public:
    // How a signature beside its document is named in the archive: the viewer's "SGN" names
    // ("doc.xml" -> "docSGN.sgn", "docSGN.p7s") or the document's full name followed by the signature's
    // own extension ("doc.xml.sig", "doc.xml.p7s").
    enum class SignatureNames { Sgn, FullName };

    struct Row
    {
        QString guid;
        DocKind type;
        QString fileName;
    };
    // The rows of the linked-documents list as loaded (FILEGUID, FILETYPE, FILENAME), first to last.
    static QList<Row> RowsOf(ClientDataSet& linked);

    TLinkedDocsArchive(TDocumentStore& store, QList<Row> rows, QString target, QString workFolder,
        SignatureNames names = SignatureNames::Sgn);

    int Count() const { return int(m_rows.size()); }
    int Done() const { return m_next; }
    bool AtEnd() const { return m_next >= Count(); }
    const QString& Target() const { return m_target; }
    const QString& WorkFolder() const { return m_folder; }
    const QStringList& Files() const { return m_files; }
    const QStringList& Names() const { return m_names; }

    // Exports the next linked document with its signatures into the work folder; false with the error
    // text when it or one of its signatures cannot be exported.
    [[nodiscard]] bool ExportNext(QString& error);
    // A file under its name in the archive; the name it got there (see above).
    QString Add(const QString& file, const QString& name);
    // The document shown, exported with its signatures to its own path and added under its name; false
    // with the error text when it or a signature cannot be exported (the archive goes on without it).
    [[nodiscard]] bool AddDocument(TDocument& document, QString& error);
    // Writes the zip; on success the work folder is removed. `message` is the zip's own text.
    [[nodiscard]] bool Write(QString& message);
    // No archive is written: what was exported into the work folder goes.
    void Discard();

    // `name` as it enters the archive: itself while unused, else with " [n]" (n from 2) before its last
    // extension.
    QString UniqueName(const QString& name) const;

private:
    // A document and its signatures out of the store; false when any of them could not be written.
    [[nodiscard]] bool exportWithSignatures(TDocument& document, QString& error);
    void AddWithSignatures(const QString& file, const QString& name);
    QString SignatureName(const QString& name, const QString& extension) const;

    TDocumentStore& m_store;
    QList<Row> m_rows;
    QString m_target;
    QString m_folder;
    QStringList m_files;
    QStringList m_names;
    SignatureNames m_signatureNames;
    int m_next = 0;
};

} // namespace DocumentActions
