#include "DataModuleFixture.h"

#include "DocKinds.h"
#include "TDatabase.h"
#include "TDocumentStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

void InsertDocsRows(TDatabase& database, const QList<DocsRow>& rows)
{
    QString error;
    ASSERT_TRUE(InsertDocsRows(database.dbMain(), rows, error)) << error.toStdString();
}

void DataModuleTest::SetUp()
{
    dm = std::make_unique<TDM>();
    dm->TM_OnStart.stop();
    auto recorder = std::make_unique<TRecordingNotifier>();
    notes = recorder.get();
    dm->SetNotifier(std::move(recorder));
    program = std::make_unique<TProgramServices>(*dm);
    QString error;
    ASSERT_TRUE(dm->Database.Connect(error)) << error.toStdString();
}

void DataModuleTest::TearDown()
{
    program.reset();
    dm.reset();
}

QString DataModuleTest::write(const QString& relative, const QByteArray& bytes)
{
    const QString path = home.path(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QByteArray DataModuleTest::read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TDocument DataModuleTest::store(const QString& sourceFile, const QString& guid, int type, const QByteArray& signature,
    const QString& parentGuid, int parentType)
{
    TDocument d;
    DocumentClear(d);
    d.FILENAME = QFileInfo(sourceFile).fileName();
    d.FilePath = write(u"in/"_s + d.FILENAME, read(sourceFile));
    d.FILEGUID = guid;
    d.FILETYPE = type;
    d.FILESIZE = FSizeX64(d.FilePath);
    d.FILESHA1 = File_SHA1_s(d.FilePath);
    d.ID_AUTHOR = u"2VQ1001"_s;
    d.ID_RECIPIENT = u"2VQ2002"_s;
    d.ID_STATUS = 5;
    d.DOCNAME = u"УПД № УТ-0157"_s;
    d.DOCNUMBER = u"УТ-0157"_s;
    d.PARENTFILEGUID = parentGuid;
    d.PARENTFILETYPE = parentType;
    d.DT_SEND = QDateTime(QDate(2024, 3, 15), QTime(10, 43), Qt::UTC);
    TDocument sig = d;
    sig.FILEGUID = Get_Guid();
    sig.FILETYPE = DocKinds::DetachedSignature;
    sig.PARENTFILEGUID = guid;
    sig.PARENTFILETYPE = type;
    sig.FILENAME = d.FILENAME + u".sig"_s;
    sig.FilePath = write(u"in/"_s + sig.FILENAME, signature);
    sig.FILESIZE = signature.size();
    QString error;
    EXPECT_TRUE(dm->Store.DB_ImportFile(d, sig, error)) << error.toStdString();
    return d;
}

TDocument DataModuleTest::card(const TDocument& stored)
{
    TDocument d = stored;
    d.FilePath = dm->TempDir + d.FILENAME;
    d.AnswerFilePath.clear();
    QString error;
    EXPECT_TRUE(dm->Store.DB_ExportFile(d, error, ExportFlag::All)) << error.toStdString();
    return d;
}

QStringList DataModuleTest::noteTexts(TRecordingNotifier::Kind kind) const
{
    QStringList texts;
    for (const auto& e : notes->Entries) {
        if (e.kind == kind)
            texts << (e.caption.isEmpty() ? e.text : e.caption + u" | "_s + e.text);
    }
    return texts;
}
