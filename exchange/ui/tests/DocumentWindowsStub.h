/*
 * Stands in for the program's document windows, so that a test can see which window was asked for
 * and with what, without opening one. Each method of the interface forwards its arguments to the
 * hook of the same name, if the test has set one.
 */
#pragma once

#include "ClientDataSet.h"
#include "IDocumentWindows.h"
#include "TDocument.h"

#include <functional>

// Document windows a test answers for: each call goes to its hook, a call without one does nothing (and
// a view without one fails).
struct TDocumentWindowsStub : IDocumentWindows
{
    // The document and the text come by reference, so a hook can fill them in for the caller as a
    // real view would.
    std::function<bool(const QString& file, TDocument& document, QString& info)> documentView;
    std::function<void(const TDocument& document)> showUnknownTypeCard;
    std::function<void(const ClientDataSet& rows, const QString& caption)> showLinkedDocs;
    std::function<void()> showUtdCreate;
    std::function<void()> showPrimeDocsCreate;
    std::function<void(const TDocument& document)> showReceiptNotice;
    std::function<void(const TDocument& document)> showCancellationProposal;
    // A hook set here takes over the duty to call done; the stub no longer does it.
    std::function<void(const QString& file, const TDocument& document, bool withSignatures, const PrintFormsDone& done)>
        exportPrintForms;

    bool DocumentView(const QString& file, TDocument& document, QString& info) override
    {
        // The hook is tested first because calling an empty std::function throws. Without one the
        // result is false, and document and info stay untouched.
        return documentView && documentView(file, document, info);
    }
    void ShowUnknownTypeCard(const TDocument& document) override
    {
        if (showUnknownTypeCard)
            showUnknownTypeCard(document);
    }
    void ShowLinkedDocs(const ClientDataSet& rows, const QString& caption) override
    {
        if (showLinkedDocs)
            showLinkedDocs(rows, caption);
    }
    void ShowUtdCreate() override
    {
        if (showUtdCreate)
            showUtdCreate();
    }
    void ShowPrimeDocsCreate() override
    {
        if (showPrimeDocsCreate)
            showPrimeDocsCreate();
    }
    void ShowReceiptNotice(const TDocument& document) override
    {
        if (showReceiptNotice)
            showReceiptNotice(document);
    }
    void ShowCancellationProposal(const TDocument& document) override
    {
        if (showCancellationProposal)
            showCancellationProposal(document);
    }
    void ExportPrintForms(
        const QString& file, const TDocument& document, bool withSignatures, const PrintFormsDone& done) override
    {
        // Without a hook, done is still called, at once and with a failure, before this method
        // returns. A caller that waits for the end of the export would otherwise wait forever.
        if (exportPrintForms)
            exportPrintForms(file, document, withSignatures, done);
        else
            done(false, {}, {});
    }
};
