#pragma once

#include "DocumentServices.h"
#include "ServicesStub.h"
#include "TCF1HandOver.h"
#include "TDocument.h"
#include "TempHome.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// What the tests of the answers composed as text (the legacy titles, the clarification notice) share.

QString DocData(const QString& name);

extern const QString kTorg;
extern const QString kAct;
extern const QString kGuid;

// A program folder with the published schemas installed under the names the writers look for, a profile, a
// fixed clock and GUID, and a hand-over into its own CF1 folder.
class LegacyAnswers : public ::testing::Test
{
protected:
    void SetUp() override;

    TDocument Card(const QString& fixture, int type);
    static QString Bytes(const QString& file);

    TempHome home;
    TCF1HandOver handOver;
    TServicesStub hooks;
    const TClock clock {QDateTime(QDate(2024, 3, 25), QTime(8, 5, 9), Qt::UTC)};
    TDocumentServices env;
    TUserProfile profile;
    TCF1Document handed;
    QStringList notices;
    QStringList log;
};
