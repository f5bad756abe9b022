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
// CF1 folder, a data module with the program's services on it, its messages recorded and dialogs answered by
// the test.
class StandinProgramTest : public ::testing::Test
{
protected:
    // The stand-in set up, the shared fixtures' schemas copied (each `from` to `to` below the program folder),
    // the data module started at `start`.
    void Start(const QDateTime& start, std::initializer_list<std::pair<QString, QString>> schemas = {})
    {
        QString error;
        ASSERT_TRUE(standin.Setup(error)) << error.toStdString();
        ASSERT_TRUE(INI_Write(QStringLiteral("Server"), QStringLiteral("Dir"), standin.CF1Dir(), AppPaths::IniFile()));
        for (const auto& [from, to] : schemas)
            home.copyShared(from, to);
        dm = std::make_unique<TDM>(nullptr, start);
        program = std::make_unique<TProgramServices>(*dm);
        auto recording = std::make_unique<TRecordingNotifier>();
        notes = recording.get();
        dm->SetNotifier(std::move(recording));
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
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TProgramServices> program;
    TRecordingNotifier* notes = nullptr;
    TDialogScript dialogs;
};
