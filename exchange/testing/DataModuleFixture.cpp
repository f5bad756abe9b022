#include "DataModuleFixture.h"

#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDatabase.h"
#include "TDocumentStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

void InsertDocsRows(TDatabase& database, const QList<DocsRow>& rows)
{
    QString error;
    FbTransaction tr(database.dbMain());
    ASSERT_TRUE(tr.start(error)) << error.toStdString();
    FbStatement st(database.dbMain());
    ASSERT_TRUE(st.prepare(tr,
        u"INSERT INTO DOCS (FILEGUID, DT_SEND, DT_STATUS, ID_STATUS, ID_AUTHOR, ID_RECIPIENT, AUTHORORGANIZATION, "
        u"RECIPIENTORGANIZATION, DOCNAME, DOCNUMBER, FILENAME, FILETYPE, PARENTFILEGUID, ID_FOLDER, SUMMA, "
        u"USERVIEWDOC, STATUS) VALUES (:G, :S, :T, :ST, :A, :R, :AO, :RO, :N, :NUM, :F, :TY, :P, :FO, :SU, :V, :STT)"_s,
        error))
        << error.toStdString();
    for (const DocsRow& r : rows) {
        st.bind(u"G"_s, r.guid);
        st.bind(u"S"_s, r.unsent ? QVariant() : QVariant(r.sent));
        st.bind(u"T"_s, r.sent);
        st.bind(u"ST"_s, r.status);
        st.bind(u"A"_s, r.author);
        st.bind(u"R"_s, r.recipient);
        st.bind(u"AO"_s, u"ООО Отправитель"_s);
        st.bind(u"RO"_s, u"ООО Получатель"_s);
        st.bind(u"N"_s, r.name);
        st.bind(u"NUM"_s, u"17"_s);
        st.bind(u"F"_s, u"ON_TEST_"_s + r.guid + u".xml"_s);
        st.bind(u"TY"_s, r.type);
        st.bind(u"P"_s, r.parent);
        st.bind(u"FO"_s, r.folder);
        st.bind(u"SU"_s, r.summa.isEmpty() ? QVariant() : QVariant(r.summa));
        st.bind(u"V"_s, r.viewed);
        st.bind(u"STT"_s, r.statusText);
        ASSERT_TRUE(st.execute(tr, error)) << error.toStdString();
    }
    ASSERT_TRUE(tr.commit(error)) << error.toStdString();
}

void DataModuleTest::SetUp()
{
    dm = std::make_unique<TDM>();
    dm->TM_OnStart.stop();
    auto recorder = std::make_unique<TRecordingNotifier>();
    notes = recorder.get();
    dm->SetNotifier(std::move(recorder));
    QString error;
    ASSERT_TRUE(dm->Database.Connect(error)) << error.toStdString();
}

void DataModuleTest::TearDown()
{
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
    sig.FILETYPE = 81;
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
