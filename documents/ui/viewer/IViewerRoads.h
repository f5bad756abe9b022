#pragma once

#include "AnswerTitles.h"
#include "DocKind.h"
#include "TFrm_CMSCheck.h"

#include <QString>

class ClientDataSet;
class INoticeWindows;
class QWidget;
struct TDocument;

// What a document's viewer, the card of a document without a print form and the linked-documents window
// ask of the rest of the program, each road by its name. The program's document windows answer it
// (TDocumentWindows) and hand it to each of these windows as it is made; a test gives one of its own.
class IViewerRoads
{
public:
    // The roads a window offers a command for.
    enum class Road { SignatureReport, Answer, Refusal, Correction, Attachments };

    virtual ~IViewerRoads() = default;

    // Whether the road leads anywhere; a window leaves out the command of one that does not. The program
    // has every road.
    virtual bool Offers(Road road) const
    {
        (void)road;
        return true;
    }

    // ---- the viewer ---------------------------------------------------------------------------------
    // Replaces the signature block of the page (document, its signature, answer, its signature) by the
    // report of their checks; false when there is none. The error text is not shown.
    [[nodiscard]] virtual bool SignatureReport(const QString& file, const QString& signature, const QString& answerFile,
        const QString& answerSignature, QString& page, QString& error)
        = 0;
    // Whether the workstation's profile holds the participant; false with the reason when it does not.
    [[nodiscard]] virtual bool KnowsProfile(const QString& participantId, QString& error) = 0;
    // Another document in a viewer of its own (the viewing dispatch); false with the reason in `info`.
    [[nodiscard]] virtual bool DocumentView(const QString& file, TDocument& document, QString& info) = 0;
    // Writes, checks and hands over the clarification notice that refuses the document with the reason;
    // false with the error text.
    [[nodiscard]] virtual bool Refuse(const TDocument& document, const QString& reason, QString& error) = 0;
    // The document's status into the store.
    virtual void UpdateStatus(const TDocument& document) = 0;
    // What the answer tabs' roads take from the program (clock, profile, hand-over, messages).
    virtual AnswerTitles::TRoad AnswerRoad() = 0;
    // The correction document's window on the exported source file (path, its kind); false with the
    // reason when the source cannot be read.
    [[nodiscard]] virtual bool OpenCorrection(const QString& file, DocKind type, QString& error) = 0;
    // The informal sending window for files sent as attachments of the document.
    virtual void OpenAttachments(const TDocument& document) = 0;

    // ---- the card -----------------------------------------------------------------------------------
    // The linked-documents window, showing these rows (what the card loaded) under this caption.
    virtual void ShowLinkedDocs(const ClientDataSet& rows, const QString& caption) = 0;
    // The windows of the notice of receipt and of the clarification notice.
    virtual INoticeWindows& NoticeWindows() = 0;
    // The workstation program's check of a file's signature, in its window over `parent`; `done` gets the
    // outcome.
    virtual void CheckSignature(const QString& file, CMSCheckDone done, QWidget* parent) = 0;

protected:
    IViewerRoads() = default;
    IViewerRoads(const IViewerRoads&) = default;
    IViewerRoads& operator=(const IViewerRoads&) = default;
};
