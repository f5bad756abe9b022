#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class ClientDataSet;
struct TDocument;

// The windows of the documents that the main window opens: the viewers and the card of a document
// without a print form, the linked documents, the creation windows and the notices, and the print
// forms of the folder export. They live with the documents; the program hands them to the main window,
// whose entries stay greyed out while none are handed over.
class IDocumentWindows
{
public:
    virtual ~IDocumentWindows() = default;

    // Shows an exported document through the viewing dispatch; false with the reason in `info`.
    [[nodiscard]] virtual bool DocumentView(const QString& file, TDocument& document, QString& info) = 0;
    // The card of a document the viewers could not show.
    virtual void ShowUnknownTypeCard(const TDocument& document) = 0;
    // The linked-documents window, showing these rows (what Get_LinkedDocs loaded) under this caption.
    virtual void ShowLinkedDocs(const ClientDataSet& rows, const QString& caption) = 0;
    // The one 2020 УПД creation window, and the one TORG-12 and act creation window.
    virtual void ShowUtdCreate() = 0;
    virtual void ShowPrimeDocsCreate() = 0;
    // The notice of receipt and the cancellation proposal for the document.
    virtual void ShowReceiptNotice(const TDocument& document) = 0;
    virtual void ShowCancellationProposal(const TDocument& document) = 0;
    // The HTML page and PDF of an exported document for the folder export; `done` reports them.
    using PrintFormsDone = std::function<void(bool ok, const QStringList& files, const QString& error)>;
    virtual void ExportPrintForms(
        const QString& file, const TDocument& document, bool withSignatures, const PrintFormsDone& done)
        = 0;

protected:
    IDocumentWindows() = default;
    IDocumentWindows(const IDocumentWindows&) = default;
    IDocumentWindows& operator=(const IDocumentWindows&) = default;
};
