#pragma once

#include "TDocument.h"

#include <QString>
#include <functional>

class TClock;
class TDatabase;

// Export switches: each byte of the flags is one switch.
namespace ExportFlag {
inline constexpr int Signatures = 0x000001; // the document's detached signatures
inline constexpr int Answer = 0x000100; // its answer title or clarification notice
inline constexpr int AnswerSignature = 0x010000; // the answer's detached signature
inline constexpr int All = Signatures | Answer | AnswerSignature;
} // namespace ExportFlag

// The export of a stored document to files: its body, its detached signatures, its answer and the
// answer's signature, from the body cache when it holds them, else from the blobs on the read
// connection. The store owns one and its export calls come here.
class TDocumentExport
{
public:
    // `tempDir` gives the per-run temporary folder, for answers written without a target of their own, and
    // `clock` the clock their names are taken from (the machine's when it gives null).
    TDocumentExport(TDatabase& db, std::function<QString()> tempDir, std::function<const TClock*()> clock);

    [[nodiscard]] bool Q_ExportFile(TDocument& doc, QString& error, int flags);
    [[nodiscard]] bool DB_ExportFile(TDocument& doc, QString& error, int flags);
    [[nodiscard]] bool DB_ExportFileEXT(TDocument& doc, QString& error, int flags);
    [[nodiscard]] bool DB_ExportP7S_File(const QString& fileGuid, const QString& targetFile, QString& signatureFile,
        QString& secondSignatureFile, QString& error);

private:
    enum class ExportVariant { Full, Ext };
    enum class ExportSource { Cache, Database };
    [[nodiscard]] bool exportFrom(
        ExportSource source, TDocument& doc, QString& error, int flags, ExportVariant variant);
    QString answerFilePath(TDocument& doc) const;

    TDatabase& m_db;
    std::function<QString()> m_tempDir;
    std::function<const TClock*()> m_clock;
};
