#pragma once

#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDatabase.h"
#include "TempHome.h"
#include "Unit_FS.h"

#include <QDateTime>
#include <QString>
#include <gtest/gtest.h>

// A program folder of its own with a fresh EDO.FDB and a quick way to put list rows into DOCS.
class DocsTest : public ::testing::Test
{
protected:
    struct Row
    {
        QString guid = Get_Guid();
        QString author = QStringLiteral("2VQ200");
        QString recipient = QStringLiteral("2VQ100");
        QDateTime sent = QDateTime(QDate(2024, 3, 15), QTime(8, 0), Qt::UTC);
        int type = 21;
        int status = 2;
        int folder = 0;
        QString name = QStringLiteral("Документ");
        QString summa = QStringLiteral("100.50");
        QString parent;
        bool unsent = false;
    };

    void SetUp() override { ASSERT_TRUE(db.Connect(error)) << error.toStdString(); }

    void insert(const QList<Row>& rows)
    {
        FbTransaction tr(db.dbMain());
        ASSERT_TRUE(tr.start(error)) << error.toStdString();
        FbStatement st(db.dbMain());
        ASSERT_TRUE(st.prepare(tr,
            QStringLiteral("INSERT INTO DOCS (FILEGUID, DT_SEND, DT_STATUS, ID_STATUS, ID_AUTHOR, ID_RECIPIENT, "
                           "AUTHORORGANIZATION, RECIPIENTORGANIZATION, DOCNAME, DOCNUMBER, FILENAME, FILETYPE, "
                           "PARENTFILEGUID, ID_FOLDER, SUMMA) VALUES (:G, :S, :T, :ST, :A, :R, :AO, :RO, :N, :NUM, "
                           ":F, :TY, :P, :FO, :SU)"),
            error))
            << error.toStdString();
        for (const Row& r : rows) {
            st.bind(QStringLiteral("G"), r.guid);
            st.bind(QStringLiteral("S"), r.unsent ? QVariant() : QVariant(r.sent));
            st.bind(QStringLiteral("T"), r.sent);
            st.bind(QStringLiteral("ST"), r.status);
            st.bind(QStringLiteral("A"), r.author);
            st.bind(QStringLiteral("R"), r.recipient);
            st.bind(QStringLiteral("AO"), QStringLiteral("ООО Отправитель"));
            st.bind(QStringLiteral("RO"), QStringLiteral("ООО Получатель"));
            st.bind(QStringLiteral("N"), r.name);
            st.bind(QStringLiteral("NUM"), QStringLiteral("17"));
            st.bind(QStringLiteral("F"), QStringLiteral("ON_TEST_") + r.guid + QStringLiteral(".xml"));
            st.bind(QStringLiteral("TY"), r.type);
            st.bind(QStringLiteral("P"), r.parent);
            st.bind(QStringLiteral("FO"), r.folder);
            st.bind(QStringLiteral("SU"), r.summa.isEmpty() ? QVariant() : QVariant(r.summa));
            ASSERT_TRUE(st.execute(tr, error)) << error.toStdString();
        }
        ASSERT_TRUE(tr.commit(error)) << error.toStdString();
    }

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
