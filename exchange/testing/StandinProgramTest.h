#pragma once

#include "AppPaths.h"
#include "AwpStandin.h"
#include "ProgramServices.h"
#include "TNotifier.h"
#include "TempHome.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "Unit_Files.h"

#include <QDateTime>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

// Windows on the stand-in workstation program: a program folder of its own whose ini names the stand-in's
// CF1 folder, the program's services with a data module on them, their messages recorded and dialogs answered by
// the test.
class StandinProgramTest : public ::testing::Test
{
protected:
    // The stand-in set up, the shared fixtures' schemas copied (each `from` to `to` below the program folder),
    // the services and the data module built at `start`.
    void Start(const QDateTime& start, std::initializer_list<std::pair<QString, QString>> schemas = {})
    {
        QString error;
        ASSERT_TRUE(standin.Setup(error)) << error.toStdString();
        ASSERT_TRUE(INI_Write(QStringLiteral("Server"), QStringLiteral("Dir"), standin.CF1Dir(), AppPaths::IniFile()));
        for (const auto& [from, to] : schemas)
            home.copyShared(from, to);
        program = std::make_unique<TProgramServices>(start);
        auto recording = std::make_unique<TRecordingNotifier>();
        notes = recording.get();
        program->Notices.SetNotifier(std::move(recording));
        dm = std::make_unique<TDM>(*program);
    }

    // The stand-in answers each request as soon as it is there.
    void AnswerRequests()
    {
        auto* timer = new QTimer(dm.get());
        QObject::connect(timer, &QTimer::timeout, [this] { standin.ProcessRequests(); });
        timer->start(2);
    }

    TempHome home;
    AwpStandin standin {home.path(QStringLiteral("awp"))};
    // The services, and the data module on them (it goes first).
    std::unique_ptr<TProgramServices> program;
    std::unique_ptr<TDM> dm;
    TRecordingNotifier* notes = nullptr;
    TDialogScript dialogs;
};
