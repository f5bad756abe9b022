#pragma once

#include "ArchiveEntries.h"
#include "TDocument.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TDocumentStore;
class QTimer;

// The zip exports of the main window: the listed documents (each with its signatures), one document, or
// the list arranged in a folder per document with its answer and print forms. The rows are taken when
// the export starts, so a list reload meanwhile changes nothing. One row is done per timer turn, so the
// window stays live and its cancel button is seen; what was exported before a cancel is still packed.
// Main thread: the store's export routines run on the main connections.
class TArchiveExport : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        List, // the list as it stands: each body with its signatures under their listed names
        Single, // one document with its ".sig" and ".p7s"
        Folders, // a folder per document with the answer and the print forms
    };

    // The print forms of an exported document (the HTML page and its PDF), reported through `done` once
    // both are written, possibly later; a document without a print form reports false with the reason.
    using PrintFormsDone = std::function<void(bool ok, const QStringList& files, const QString& error)>;
    using PrintForms = std::function<void(
        const QString& file, const TDocument& document, bool withSignatures, const PrintFormsDone& done)>;

    TArchiveExport(TDocumentStore& store, Mode mode, QList<TDocument> rows, QString stagingFolder, QString archive,
        QObject* parent = nullptr);
    ~TArchiveExport() override;

    // The folder export's print forms and whether their pages carry the signature check; without a hook no
    // print forms are made.
    void SetPrintForms(PrintForms printForms, bool withSignatures);

    // Starts with the first row; finished() follows once the archive is packed or the export has failed.
    void Start();
    // Ends the export after the row at hand; what was exported is packed.
    void Cancel();

    // ---- the outcome, once finished() has come ------------------------------------------------------
    // The export of a row failed (list and single modes) and nothing was packed.
    bool ExportFailed() const { return m_exportFailed; }
    // Packing failed; the staging folder is kept for the user.
    bool PackFailed() const { return m_packFailed; }
    bool Succeeded() const { return !m_exportFailed && !m_packFailed; }
    // The export's or the packing's error.
    QString ErrorText() const { return m_error; }
    // The folder export's failed documents, each as "Документ: ..\r\nФайл: ..\r\nОшибка: ..\r\n".
    QStringList ErrorEntries() const { return m_errorEntries; }
    const TArchiveEntries& Entries() const { return m_entries; }
    QString StagingFolder() const { return m_staging; }
    QString Archive() const { return m_archive; }
    Mode ExportMode() const { return m_mode; }
    int Done() const { return m_next; }
    int Count() const { return int(m_rows.size()); }
    // Cancelled before its last row: what was exported by then is packed.
    bool Cancelled() const { return m_cancelled && m_next < Count(); }
    // The documents that went into the archive.
    int Packed() const { return m_packed; }

signals:
    void progress(int position);
    void finished();

private:
    void Next();
    // One row of each mode; false ends the export at once.
    bool ExportListRow(TDocument row);
    bool ExportSingleRow(TDocument row);
    // The folder export's row; `async` is set when the print forms report later.
    void ProccessRecord(TDocument row, bool& async);
    void AddFolderEntries(const QString& folder, const TDocument& document, const QString& answerFile);
    void AddError(const TDocument& document, const QString& error);
    void RowDone();
    void Finish();

    TDocumentStore& m_store;
    Mode m_mode;
    QList<TDocument> m_rows;
    QString m_staging;
    QString m_archive;
    PrintForms m_printForms;
    bool m_withSignatures = false;
    TArchiveEntries m_entries;
    QStringList m_errorEntries;
    QString m_error;
    bool m_exportFailed = false;
    bool m_packFailed = false;
    bool m_cancelled = false;
    bool m_finished = false;
    int m_next = 0;
    int m_packed = 0;
    QTimer* m_timer = nullptr;
};
