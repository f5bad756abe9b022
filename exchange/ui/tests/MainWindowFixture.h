#pragma once

#include "Cp1251.h"
#include "DataModuleFixture.h"
#include "DocsRows.h"
#include "DocumentWindowsStub.h"
#include "RunLock.h"
#include "TDocGridModel.h"
#include "TFrm_Exchange.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

// The main window on a program folder of its own: an open database with rows put straight into DOCS (or
// stored with their files where a test opens or exports them), messages recorded, dialogs answered by
// the test. The own participant is 2VQ100.
class MainWindowTest : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        program->Own.IDUsers = QStringLiteral("'2vq100'");
        makeWindow(false);
    }

    // The window made (anew) as the program makes it, with the test's document windows (`documents`)
    // plugged in or with none.
    void makeWindow(bool withDocuments)
    {
        window.reset();
        TMainWindowParts parts;
        if (withDocuments) {
            // The stub is the test's: the window only borrows it.
            parts.documentWindows = [this](TProgramServices&, QWidget&) {
                return std::shared_ptr<IDocumentWindows>(std::shared_ptr<void>(), &documents);
            };
        }
        window = std::make_unique<TFrm_Exchange>(*dm, *program, TRunLock(), parts);
    }

    void TearDown() override
    {
        // A job or a load still running ends before the data module goes.
        WaitFor([this] { return !window->OpenRunning() && !dm->DocumentListRunning() && !window->SearchRunning(); });
        window.reset();
        DataModuleTest::TearDown();
    }

    // Stores a document with its file (and a detached signature) as the incoming road does.
    TDocument store(const QString& text, int type = 21, const QString& guid = Get_Guid(), const QString& parent = {})
    {
        TDocument d;
        DocumentClear(d);
        d.FILEGUID = guid;
        d.FILETYPE = DocKind::FromStored(type);
        d.FILENAME = QStringLiteral("ON_TEST_") + guid + QStringLiteral(".xml");
        d.FilePath = write(QStringLiteral("in/") + d.FILENAME, Cp1251::encode(text));
        d.FILESIZE = FSizeX64(d.FilePath);
        d.ID_AUTHOR = QStringLiteral("2VQ200");
        d.ID_RECIPIENT = QStringLiteral("2VQ100");
        d.ID_STATUS = 2;
        d.DT_SEND = QDateTime(QDate(2024, 3, 15), QTime(8, 0), Qt::UTC);
        d.PARENTFILEGUID = parent;
        TDocument sig = DetachedSignatureRow(d);
        sig.FilePath = write(QStringLiteral("in/") + sig.FILENAME, "SIG");
        sig.FILESIZE = 3;
        QString error;
        EXPECT_TRUE(program->Store.DB_ImportFile(d, sig, error)) << error.toStdString();
        return d;
    }

    // One value of a DOCS row.
    QVariant column(const QString& name, const QString& guid)
    {
        QList<QVariantMap> rows;
        QString error;
        EXPECT_TRUE(program->Store.QueryRows(QStringLiteral("SELECT ") + name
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

    // Handed to the window by the tests that open document windows.
    TDocumentWindowsStub documents;
    std::unique_ptr<TFrm_Exchange> window;
    TDialogScript dialogs;
};
