#pragma once

#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TempHome.h"

#include <gtest/gtest.h>

// A database of its own, made empty in a temporary folder for each test, and statements run on it each in
// a transaction of its own.
class FreshDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params.database = home.path(QStringLiteral("EDO.FDB"));
        params.password = QStringLiteral("plumtrove");
        ASSERT_TRUE(db.create(params, error)) << error.toStdString();
    }

    void run(const QString& sql)
    {
        FbTransaction tr(db);
        ASSERT_TRUE(tr.start(error)) << error.toStdString();
        FbStatement st(db);
        ASSERT_TRUE(st.prepare(tr, sql, error)) << error.toStdString();
        ASSERT_TRUE(st.execute(tr, error)) << error.toStdString();
        ASSERT_TRUE(tr.commit(error)) << error.toStdString();
    }

    TempHome home;
    FbConnection::Params params;
    FbConnection db;
    QString error;
};
