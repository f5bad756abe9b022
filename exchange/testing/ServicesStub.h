#pragma once

#include "DocumentServices.h"

#include <functional>

// The named parts of TDocumentServices answered by hooks of a test: point a part (or all of them, Bind)
// here and set the hooks the test watches. A hook left unset answers as a missing part does.
class TServicesStub : public IUserProfiles, public IHandOver, public IUserNotices
{
public:
    std::function<bool(const QString& id, TUserProfile& profile, QString& error)> profile;
    std::function<bool(const TCF1Document& document, QString& error, QString& cf1File)> handOver;
    std::function<void(const QString& caption, const QString& text, int seconds)> notify;
    std::function<void(const QString& text)> messageWindow;
    std::function<void(const QString& line)> log;

    // Every part of `services` points here.
    void Bind(TDocumentServices& services)
    {
        services.profiles = this;
        services.handOver = this;
        services.notices = this;
    }

    bool UserProfile(const QString& id, TUserProfile& p, QString& error) override
    {
        if (profile)
            return profile(id, p, error);
        TDocumentServices none;
        return AnswerProfile(none, id, p, error);
    }
    bool CreateCF1(const TCF1Document& document, QString& error, QString& cf1File) override
    {
        if (handOver)
            return handOver(document, error, cf1File);
        TDocumentServices none;
        return AnswerHandOver(none, document, error);
    }
    void Show_Inf_Form(const QString& caption, const QString& text, int, int seconds) override
    {
        if (notify)
            notify(caption, text, seconds);
    }
    void ShowMessageFrm(const QString& text) override
    {
        if (messageWindow)
            messageWindow(text);
    }
    void WriteLog(const QString& line) override
    {
        if (log)
            log(line);
    }
};
