/*
 * Gives store tests a temporary program folder with a connected database, and builders for the
 * records they import. doc() writes a file and fills a record from it, answer() and signature()
 * derive records that point back to a parent, and import() hands one to the store. Results are
 * read back through values() and its short forms on a separate connection, so a test sees what was
 * committed and not what the store's own connection still has pending.
 */
#pragma once

#include "Cp1251.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDatabase.h"
#include "TDocumentStore.h"
#include "TempHome.h"
#include "Unit_FS.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// A program folder of its own with a fresh EDO.FDB, the store on it, and helpers that make document
// files and packet-like records.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace Qt::StringLiterals;
        ASSERT_TRUE(db.Connect(error)) << error.toStdString();
        // The hooks stand in for the running program: the test's own ID, which doc() uses as
        // recipient, and a folder for temporary files inside the home.
        store.SetHooks({[] { return QStringList {u"2VQ100"_s}; }, [this] { return home.path(u"tmp"_s); }, {}});
    }

    // A windows-1251 file in the inbox folder.
    QString writeFile(const QString& name, const QString& text)
    {
        QDir().mkpath(home.path(QStringLiteral("in")));
        const QString path = home.path(QStringLiteral("in/") + name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Cp1251::encode(text));
        return path;
    }

    // Writes the bytes unchanged, without the windows-1251 encoding, so signatures can hold any
    // content or none.
    QString writeBytes(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(home.path(QStringLiteral("in")));
        const QString path = home.path(QStringLiteral("in/") + name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A document as the packet import hands it to the store.
    TDocument doc(int type, const QString& text = QStringLiteral("<Файл/>"), const QString& guid = Get_Guid())
    {
        using namespace Qt::StringLiterals;
        TDocument d;
        DocumentClear(d);
        d.FILEGUID = guid;
        d.FILETYPE = DocKind::FromStored(type);
        d.FILENAME = u"ON_TEST_"_s + guid + u".xml"_s;
        d.FilePath = writeFile(d.FILENAME, text);
        // Size and hash come from the file just written, not from the string. "<Файл/>" takes 7
        // bytes in windows-1251 but would take 11 in UTF-8.
        d.FILESIZE = FSizeX64(d.FilePath);
        d.FILESHA1 = File_SHA1_s(d.FilePath);
        d.ID_AUTHOR = u"2VQ200"_s;
        d.ID_RECIPIENT = u"2VQ100"_s;
        d.ID_STATUS = 2;
        d.DT_SEND = QDateTime(QDate(2021, 2, 1), QTime(10, 15), Qt::UTC);
        d.DT_STATUS = QDateTime(QDate(2021, 2, 1), QTime(10, 16), Qt::UTC);
        return d;
    }

    TDocument answer(const TDocument& parent, int type, const QString& text = QStringLiteral("<Файл/>"))
    {
        TDocument d = doc(type, text);
        d.PARENTFILEGUID = parent.FILEGUID;
        d.PARENTFILETYPE = parent.FILETYPE;
        // An answer travels the other way: a parent from 2VQ200 to 2VQ100 gets an answer from
        // 2VQ100 to 2VQ200.
        d.ID_AUTHOR = parent.ID_RECIPIENT;
        d.ID_RECIPIENT = parent.ID_AUTHOR;
        d.DT_SEND = QDateTime(QDate(2021, 3, 4), QTime(12, 0), Qt::UTC);
        return d;
    }

    TDocument signature(const TDocument& parent, const QByteArray& bytes)
    {
        using namespace Qt::StringLiterals;
        TDocument d = parent;
        d.FILEGUID = Get_Guid();
        d.FILETYPE = DocKind::FromStored(81);
        d.PARENTFILEGUID = parent.FILEGUID;
        d.PARENTFILETYPE = parent.FILETYPE;
        d.SUMMA.clear();
        d.FILENAME = parent.FILENAME + u".sig"_s;
        // Signatures of one document share the same FILENAME, so the GUID is added on disk.
        // Without it a second signature would overwrite the file of the first.
        d.FilePath = writeBytes(d.FILENAME + d.FILEGUID, bytes);
        d.FILESIZE = bytes.size();
        return d;
    }

    // A failed ASSERT leaves this helper but not the calling test, which is marked as failed and
    // runs on.
    void import(TDocument& d) { ASSERT_TRUE(store.DB_ImportFile(d, error)) << error.toStdString(); }

    // Every value of the first row of a query, read on a connection of its own; empty when there is no row.
    QVariantList values(const QString& sql, const QString& guid = {})
    {
        FbConnection c;
        QString e;
        EXPECT_TRUE(c.open(db.Params(), e)) << e.toStdString();
        FbTransaction tr(c, FbTransaction::Mode::ReadOnly);
        EXPECT_TRUE(tr.start(e));
        FbStatement st(c);
        EXPECT_TRUE(st.prepare(tr, sql, e)) << e.toStdString();
        // Bound only when a GUID is passed, so a statement without :GUID works through the same
        // helper.
        if (!guid.isEmpty())
            st.bind(QStringLiteral("GUID"), guid);
        EXPECT_TRUE(st.open(tr, e)) << e.toStdString();
        QVariantList row;
        if (st.next(e)) {
            for (int i = 0; i < st.columnCount(); ++i)
                row << st.value(i);
        }
        return row;
    }

    // One value of a DOCS row (or of any single-row query).
    QVariant scalar(const QString& sql, const QString& guid = {})
    {
        const QVariantList row = values(sql, guid);
        return row.isEmpty() ? QVariant(QStringLiteral("<no row>")) : row.first();
    }

    // A column name cannot be a statement parameter and is joined into the text; the GUID is bound
    // as a value.
    QVariant column(const QString& column, const QString& guid)
    {
        return scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM DOCS WHERE FILEGUID = :GUID"), guid);
    }

    // When there is no row, the text from scalar() does not convert to a number and the count is
    // 0.
    qint64 count(const QString& sql, const QString& guid = {}) { return scalar(sql, guid).toLongLong(); }

    // Runs DDL or DML of the test's own (triggers that force a failure).
    void exec(const QString& sql)
    {
        QString e;
        FbTransaction tr(db.dbMain());
        ASSERT_TRUE(tr.start(e));
        FbStatement st(db.dbMain());
        ASSERT_TRUE(st.prepare(tr, sql, e, FbStatement::Syntax::Raw)) << e.toStdString();
        ASSERT_TRUE(st.execute(tr, e)) << e.toStdString();
        // The commit makes the change visible to values(), which reads on another connection.
        ASSERT_TRUE(tr.commit(e)) << e.toStdString();
    }

    // The name is appended directly, so the storage folder's path has to end with a separator.
    QString cache(const QString& name) const { return TDocumentStore::GetStorageDir() + name; }

    // The order of these members matters: the home exists before the database and the store are
    // built and is removed after both are gone, and the store is constructed on db.
    TempHome home;
    TDatabase db;
    TDocumentStore store {db};
    QString error;
};
