#pragma once

#include "IViewerRoads.h"
#include "NoticeWindows.h"
#include "TDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <set>

// What the card asks of the notice windows, recorded.
class TRecordedNotices : public INoticeWindows
{
public:
    void OpenNotification(const TNoticeFill& fill) override
    {
        opened << QStringLiteral("notification:") + fill.guid;
        fills << fill;
    }
    void OpenCancel(const TNoticeFill& fill) override
    {
        opened << QStringLiteral("cancel:") + fill.guid;
        fills << fill;
    }
    QStringList opened;
    QList<TNoticeFill> fills;
};

// The roads of a viewer, a card or the linked-documents window as a test lays them: only the roads the
// test names are offered, what the window asks is recorded, and each answer is the one the test set. A
// test that wants a road to do more overrides it.
class TViewerRoadsDouble : public IViewerRoads
{
public:
    struct Refusal
    {
        TDocument document;
        QString reason;
    };

    TViewerRoadsDouble() = default;
    explicit TViewerRoadsDouble(std::set<Road> roads)
        : offered(std::move(roads))
    {
    }

    bool Offers(Road road) const override { return offered.contains(road); }

    // No report: the page stays as it is.
    bool SignatureReport(const QString&, const QString&, const QString&, const QString&, QString&, QString&) override
    {
        return false;
    }
    bool KnowsProfile(const QString&, QString& error) override
    {
        ++profileLookups;
        error = profileError;
        return profileKnown;
    }
    bool DocumentView(const QString& file, TDocument& document, QString&) override
    {
        viewed << file;
        viewedGuids << document.FILEGUID;
        return true;
    }
    bool Refuse(const TDocument& document, const QString& reason, QString& error) override
    {
        refusals.append({document, reason});
        if (!refuses)
            error = refusalError;
        return refuses;
    }
    void UpdateStatus(const TDocument& document) override { statuses << document.ID_STATUS; }
    AnswerTitles::TRoad AnswerRoad() override { return answerRoad; }
    bool OpenCorrection(const QString&, DocKind, QString& error) override
    {
        error = correctionError;
        return false;
    }
    void OpenAttachments(const TDocument& document) override { attachmentsOf << document.FILEGUID; }
    void ShowLinkedDocs(const ClientDataSet&, const QString& caption) override { captions << caption; }
    INoticeWindows& NoticeWindows() override { return notices; }
    void CheckSignature(const QString& file, CMSCheckDone done, QWidget*) override
    {
        checked << file;
        done(false, {});
    }

    std::set<Road> offered;
    // KnowsProfile
    bool profileKnown = true;
    QString profileError;
    int profileLookups = 0;
    // DocumentView
    QStringList viewed;
    QStringList viewedGuids;
    // Refuse
    bool refuses = true;
    QString refusalError;
    QList<Refusal> refusals;
    // UpdateStatus
    QList<int> statuses;
    AnswerTitles::TRoad answerRoad;
    QString correctionError;
    QStringList attachmentsOf;
    QStringList captions;
    TRecordedNotices notices;
    QStringList checked;
};
