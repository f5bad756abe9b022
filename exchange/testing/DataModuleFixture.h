#pragma once

#include "DocsRows.h"
#include "ProgramServices.h"
#include "TDocument.h"
#include "TNotifier.h"
#include "TempHome.h"
#include "TestPrinters.h"
#include "Unit_DataModule.h"
#include "Unit_FS.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

class TDatabase;

// Inserts the rows in one transaction on the main connection; a failure fails the test.
void InsertDocsRows(TDatabase& database, const QList<DocsRow>& rows);

// What the workstation program writes into its folder `awp` once it is set up: its configuration naming the
// three exchange folders (all made) and its one participant "100".
void WriteAwpConfig(const QString& cf1, const QString& cf2, const QString& requests, const QString& awp);

// A program folder of its own with the program's services on an open database, their messages recorded, and
// a data module on them whose start timer is stopped, so nothing runs that the test did not start.
class DataModuleTest : public ::testing::Test
{
protected:
    using Row = DocsRow;

    void SetUp() override;
    void TearDown() override;

    void insert(const QList<Row>& rows) { InsertDocsRows(program->Database, rows); }

    // A file of the test's own below the program folder.
    QString write(const QString& relative, const QByteArray& bytes);
    static QByteArray read(const QString& path);

    // Stores a copy of the document file with a detached signature, as the incoming road would: a seller
    // title from 2VQ1001 to 2VQ2002 (status 5, sent 15.03.2024 10:43 UTC) unless the parent makes it an
    // answer.
    TDocument store(const QString& sourceFile, const QString& guid, int type, const QByteArray& signature,
        const QString& parentGuid = {}, int parentType = 0);
    // The card as the open command hands it to the viewer: the file exported into the per-run folder with
    // its signature and answer.
    TDocument card(const TDocument& stored);
    // A card whose file cannot be given out: with `inStore` a stored seller title whose signature is gone
    // from the store and from the per-run folder, otherwise a document the store never had.
    TDocument cardWithoutItsFiles(bool inStore, const QString& sourceFile, const QString& guid);

    // The texts the data module gave of one kind, "caption | text" where there is a caption.
    QStringList noteTexts(TRecordingNotifier::Kind kind) const;

    TempHome home;
    // The services as the program builds them, windows under test are built from them; and the data module
    // on them, which goes first.
    std::unique_ptr<TProgramServices> program;
    std::unique_ptr<TDM> dm;
    TRecordingNotifier* notes = nullptr;
};
