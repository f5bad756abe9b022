#pragma once

#include "DataModuleFixture.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDatabase.h"
#include "TempHome.h"

#include <QDateTime>
#include <QString>
#include <gtest/gtest.h>

// A program folder of its own with a fresh EDO.FDB and a quick way to put list rows into DOCS.
class DocsTest : public ::testing::Test
{
protected:
    using Row = DocsRow;

    void SetUp() override { ASSERT_TRUE(db.Connect(error)) << error.toStdString(); }

    void insert(const QList<Row>& rows) { InsertDocsRows(db, rows); }

    // `count` inbox rows sent a minute apart, the newest last.
    QList<Row> inbox(int count, const QDateTime& first = QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC))
    {
        QList<Row> rows;
        for (int i = 0; i < count; ++i) {
            Row r;
            r.sent = first.addSecs(60 * i);
            rows << r;
        }
        return rows;
    }

    TempHome home;
    TDatabase db;
    QString error;
};
