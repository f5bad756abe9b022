#pragma once

#include "Cp1251.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "RunLock.h"
#include "TDocGridModel.h"
#include "TFrm_Exchange.h"
#include "TNotifier.h"
#include "TempHome.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The main window on a program folder of its own: an open database with rows put straight into DOCS (or
// stored with their files where a test opens or exports them), messages recorded, dialogs answered by
// the test. The own participant is 2VQ100.
class MainWindowTest : public ::testing::Test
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
        QString parent;
        QString viewed = QStringLiteral(" ");
        QString statusText;
        bool unsent = false;
    };

    void SetUp() override
    {
        dm = std::make_unique<TDM>();
        dm->TM_OnStart.stop();
        dm->IDUsers = QStringLiteral("'2vq100'");
        auto recorder = std::make_unique<TRecordingNotifier>();
        notes = recorder.get();
        dm->SetNotifier(std::move(recorder));
        QString error;
        ASSERT_TRUE(dm->Database.Connect(error)) << error.toStdString();
        window = std::make_unique<TFrm_Exchange>(*dm, TRunLock());
    }

    void TearDown() override
    {
        // A job or a load still running ends before the data module goes.
        WaitFor([this] { return !window->OpenRunning() && !dm->DocumentListRunning() && !window->SearchRunning(); });
        window.reset();
        dm.reset();
    }

    void insert(const QList<Row>& rows)
    {
        QString error;
        FbTransaction tr(dm->Database.dbMain());
        ASSERT_TRUE(tr.start(error)) << error.toStdString();
        FbStatement st(dm->Database.dbMain());
        ASSERT_TRUE(st.prepare(tr,
            QStringLiteral("INSERT INTO DOCS (FILEGUID, DT_SEND, DT_STATUS, ID_STATUS, ID_AUTHOR, ID_RECIPIENT, "
                           "AUTHORORGANIZATION, RECIPIENTORGANIZATION, DOCNAME, DOCNUMBER, FILENAME, FILETYPE, "
                           "PARENTFILEGUID, ID_FOLDER, SUMMA, USERVIEWDOC, STATUS) VALUES (:G, :S, :T, :ST, :A, :R, "
                           ":AO, :RO, :N, :NUM, :F, :TY, :P, :FO, :SU, :V, :STT)"),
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
            st.bind(QStringLiteral("SU"), QStringLiteral("100.50"));
            st.bind(QStringLiteral("V"), r.viewed);
            st.bind(QStringLiteral("STT"), r.statusText);
            ASSERT_TRUE(st.execute(tr, error)) << error.toStdString();
        }
        ASSERT_TRUE(tr.commit(error)) << error.toStdString();
    }

    // Stores a document with its file (and a detached signature) as the incoming road does.
    TDocument store(const QString& text, int type = 21, const QString& guid = Get_Guid())
    {
        TDocument d;
        DocumentClear(d);
        d.FILEGUID = guid;
        d.FILETYPE = type;
        d.FILENAME = QStringLiteral("ON_TEST_") + guid + QStringLiteral(".xml");
        d.FilePath = write(QStringLiteral("in/") + d.FILENAME, Cp1251::encode(text));
        d.FILESIZE = FSizeX64(d.FilePath);
        d.ID_AUTHOR = QStringLiteral("2VQ200");
        d.ID_RECIPIENT = QStringLiteral("2VQ100");
        d.ID_STATUS = 2;
        d.DT_SEND = QDateTime(QDate(2024, 3, 15), QTime(8, 0), Qt::UTC);
        TDocument sig = d;
        sig.FILEGUID = Get_Guid();
        sig.FILETYPE = 81;
        sig.PARENTFILEGUID = guid;
        sig.PARENTFILETYPE = type;
        sig.FILENAME = d.FILENAME + QStringLiteral(".sig");
        sig.FilePath = write(QStringLiteral("in/") + sig.FILENAME, "SIG");
        sig.FILESIZE = 3;
        QString error;
        EXPECT_TRUE(dm->Store.DB_ImportFile(d, sig, error)) << error.toStdString();
        return d;
    }

    QString write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = home.path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // One value of a DOCS row.
    QVariant column(const QString& name, const QString& guid)
    {
        QList<QVariantMap> rows;
        QString error;
        EXPECT_TRUE(dm->Store.QueryRows(QStringLiteral("SELECT ") + name
                + QStringLiteral(" AS V FROM DOCS WHERE FILEGUID = '") + guid + QStringLiteral("'"),
            rows, error))
            << error.toStdString();
        return rows.isEmpty() ? QVariant(QStringLiteral("<no row>")) : rows[0].value(QStringLiteral("V"));
    }

    // Waits for the list load that runs (if any) to be delivered.
    bool loaded()
    {
        return WaitFor([this] { return !dm->DocumentListRunning(); }, 30000);
    }

    bool show(int node)
    {
        window->UpdateDocs(node);
        return loaded();
    }

    QStringList listedGuids() const
    {
        QStringList guids;
        const int column = dm->qEDO_Docs.ColumnIndex(QStringLiteral("FILEGUID"));
        for (int r = 0; r < dm->qEDO_Docs.RecordCount(); ++r)
            guids << dm->qEDO_Docs.Table().Value(r, column).toString();
        return guids;
    }

    // Makes the row with this GUID the grid's current one.
    bool select(const QString& guid) { return dm->qEDO_Docs.LocateGuid(guid); }

    QStringList noteTexts(TRecordingNotifier::Kind kind) const
    {
        QStringList texts;
        for (const auto& e : notes->Entries) {
            if (e.kind == kind)
                texts << (e.caption.isEmpty() ? e.text : e.caption + QStringLiteral(" | ") + e.text);
        }
        return texts;
    }

    TempHome home;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFrm_Exchange> window;
    TRecordingNotifier* notes = nullptr;
    TDialogScript dialogs;
};
