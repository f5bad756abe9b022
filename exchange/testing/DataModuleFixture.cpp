/*
 * Gives the data module's tests a running program with a connected database, and helpers that put
 * documents through the real store. SetUp builds the services, then the data module on top of
 * them, and connects; TearDown undoes this in reverse. A typical test calls `store` to import a
 * signed document, `card` to export it again, and reads the notices recorded on the way.
 */
#include "DataModuleFixture.h"

#include "ClientDataSet.h"
#include "DocKinds.h"
#include "TDatabase.h"
#include "TDocumentStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// A failed assertion leaves this function only, so the calling test goes on unless it checks for
// fatal failures itself.
void InsertDocsRows(TDatabase& database, const QList<DocsRow>& rows)
{
    QString error;
    ASSERT_TRUE(InsertDocsRows(database.dbMain(), rows, error)) << error.toStdString();
}

void DataModuleTest::SetUp()
{
    program = std::make_unique<TProgramServices>();
    auto recorder = std::make_unique<TRecordingNotifier>();
    // The raw pointer is taken before the services receive ownership of the recorder, and is valid
    // only while they keep it.
    notes = recorder.get();
    program->Notices.SetNotifier(std::move(recorder));
    dm = std::make_unique<TDM>(*program);
    // Stopped so that the start timer does not fire in the middle of a test.
    dm->TM_OnStart.stop();
    QString error;
    ASSERT_TRUE(program->Database.Connect(error)) << error.toStdString();
}

void DataModuleTest::TearDown()
{
    // The data module was built on a reference to the services, so it has to go first.
    dm.reset();
    program.reset();
}

QString DataModuleTest::write(const QString& relative, const QByteArray& bytes)
{
    const QString path = home.path(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QByteArray DataModuleTest::read(const QString& path)
{
    QFile f(path);
    // The marker keeps an unreadable file distinct from an empty one when a test compares
    // contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Imports a copy of the source file under "in/", with size and hash taken from that copy so that
// they agree with the stored body. The signature row is derived from `d`, so the document's fields
// have to be filled before it.
TDocument DataModuleTest::store(const QString& sourceFile, const QString& guid, int type, const QByteArray& signature,
    const QString& parentGuid, int parentType)
{
    TDocument d;
    DocumentClear(d);
    d.FILENAME = QFileInfo(sourceFile).fileName();
    d.FilePath = write(u"in/"_s + d.FILENAME, read(sourceFile));
    d.FILEGUID = guid;
    d.FILETYPE = DocKind::FromStored(type);
    d.FILESIZE = FSizeX64(d.FilePath);
    d.FILESHA1 = File_SHA1_s(d.FilePath);
    d.ID_AUTHOR = u"2VQ1001"_s;
    d.ID_RECIPIENT = u"2VQ2002"_s;
    d.ID_STATUS = 5;
    d.DOCNAME = u"УПД № УТ-0157"_s;
    d.DOCNUMBER = u"УТ-0157"_s;
    d.PARENTFILEGUID = parentGuid;
    d.PARENTFILETYPE = DocKind::FromStored(parentType);
    d.DT_SEND = QDateTime(QDate(2024, 3, 15), QTime(10, 43), Qt::UTC);
    TDocument sig = DetachedSignatureRow(d);
    sig.FilePath = write(u"in/"_s + sig.FILENAME, signature);
    sig.FILESIZE = signature.size();
    QString error;
    EXPECT_TRUE(program->Store.DB_ImportFile(d, sig, error)) << error.toStdString();
    return d;
}

// Exports into the temporary folder through a copy of the row, leaving `stored` as it was; the
// result carries the paths of this export.
TDocument DataModuleTest::card(const TDocument& stored)
{
    TDocument d = stored;
    d.FilePath = program->TempDir() + d.FILENAME;
    d.AnswerFilePath.clear();
    QString error;
    EXPECT_TRUE(program->Store.DB_ExportFile(d, error, ExportFlag::All)) << error.toStdString();
    return d;
}

// `awp` must end with a slash, since the file names are appended to it directly. The one user gets
// an ID but no OGRN value.
void WriteAwpConfig(const QString& cf1, const QString& cf2, const QString& requests, const QString& awp)
{
    for (const QString& dir : {cf1, cf2, requests, awp})
        QDir().mkpath(dir);
    ClientDataSet config;
    for (const char16_t* field : {u"Dir_CF", u"Dir_CF2", u"Dir_Requests"})
        config.AddFieldDef(QString::fromUtf16(field), FieldType::String, 260);
    config.CreateDataSet();
    config.Append();
    config.FieldByName(u"Dir_CF"_s).SetAsString(cf1);
    config.FieldByName(u"Dir_CF2"_s).SetAsString(cf2);
    config.FieldByName(u"Dir_Requests"_s).SetAsString(requests);
    config.Post();
    config.SaveToFile(awp + u"Quillvane.AWP.Config.xml"_s, ClientDataSet::Format::Xml);
    ClientDataSet users;
    users.AddFieldDef(u"ID_User"_s, FieldType::String, 20);
    users.AddFieldDef(u"OGRN"_s, FieldType::String, 20);
    users.CreateDataSet();
    users.Append();
    users.FieldByName(u"ID_User"_s).SetAsString(u"100"_s);
    users.Post();
    users.SaveToFile(awp + u"Quillvane.AWP.Users.xml"_s, ClientDataSet::Format::Xml);
}

TDocument DataModuleTest::cardWithoutItsFiles(bool inStore, const QString& sourceFile, const QString& guid)
{
    TDocument d;
    if (inStore) {
        d = store(sourceFile, guid, 21, "SIG");
        // The cached signature goes before the export, and the exported one after it, so that
        // neither place still holds a ".sig" file.
        QFile::remove(TDocumentStore::CacheFilePath(guid) + u".sig"_s);
        d = card(d);
        QFile::remove(d.FilePath + u".sig"_s);
    } else {
        // This document exists in neither place: its GUID is new, and no file is written at its
        // path.
        d.FILEGUID = Get_Guid();
        d.FILETYPE = DocKind::FromStored(21);
        d.FILENAME = u"absent.xml"_s;
        d.FilePath = program->TempDir() + d.FILENAME;
    }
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
