#include "AppPaths.h"
#include "AwpStandin.h"
#include "ClientDataSet.h"
#include "ProgramServices.h"
#include "StoreFixture.h"
#include "TCheckNewDocs.h"
#include "Unit_DataModule.h"
#include "Unit_Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using HandOverRoad = StoreTest;

// The outgoing road end to end: the data module hands a file over into the CF1 folder the stand-in's
// configuration names, the stand-in signs it and answers, and the incoming check stores the sent document
// with its signature.
TEST_F(HandOverRoad, HandedOverDocumentComesBackAsSentWithItsSignature)
{
    AwpStandin standin(home.path(u"awp"_s));
    ASSERT_TRUE(standin.Setup(error)) << error.toStdString();
    // The folder is written to the ini file before the services and the data module are built; the
    // assertion after them confirms that the setting has reached Awp.
    ASSERT_TRUE(INI_Write(u"Server"_s, u"Dir"_s, standin.CF1Dir(), AppPaths::IniFile(), false));

    TProgramServices program;

    TDM dm(program);
    ASSERT_EQ(program.Awp.Get_CF1Dir(), standin.CF1Dir());
    QList<int> checks;
    program.HandOver.SetCheckRequest([&](int ms) { checks.append(ms); });

    const QString guid = u"3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"_s;
    const QString name = u"ON_NSCHFDOPPR_2VQ10_2VQ5_20240105_"_s + guid + u".xml"_s;
    const QString source = home.path(u"tmp/"_s + name);
    QDir().mkpath(home.path(u"tmp"_s));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"windows-1251\"?><Файл/>");
    // QFile buffers what is written, so the file has to be closed before the hand-over reads it
    // from disk.
    f.close();

    TCF1Document d;
    d.FileAddress = source;
    d.FileGUID = guid;
    d.FileName = name;
    d.PrimeDocType = DocKind::FromStored(21);
    d.RequestSig = 1;
    d.IdAuthor = u"2VQ5"_s;
    d.IdRecipient = u"2VQ10"_s;
    // The number sign, ampersand and quotes test encoding and escaping: the answer must give this
    // text back unchanged.
    d.DocNumber = u"УПД № 7 & \"А\""_s;
    d.DocDate = QDate(2024, 1, 5);
    // The decimal comma comes back as a point while the blank between the thousands stays: "1
    // 200,50" is expected as "1 200.50".
    d.DocSum = u"1 200,50"_s;
    QString packet;
    ASSERT_TRUE(program.HandOver.CreateCF1(d, error, packet)) << error.toStdString();
    EXPECT_EQ(checks, QList<int> {TCF1HandOver::kCheckDelayMs});
    // absolutePath() has no slash at its end and CF1Dir() does, so one is added before comparing.
    EXPECT_EQ(QFileInfo(packet).absolutePath() + u'/', standin.CF1Dir());

    ASSERT_EQ(standin.ProcessHandOvers(), 1);
    // Processing replaces the packet: it must be gone, and its answer lies under the same path
    // with ".ok" added.
    EXPECT_FALSE(QFileInfo::exists(packet));
    ClientDataSet answer;
    answer.LoadFromFile(packet + u".ok"_s);
    ASSERT_EQ(answer.RecordCount(), 1);
    EXPECT_EQ(answer.FieldByName(u"resultcode"_s).AsInteger(), 0)
        << answer.FieldByName(u"resultmsg"_s).AsString().toStdString();
    EXPECT_EQ(answer.FieldByName(u"file_guid"_s).AsString(), guid);
    EXPECT_EQ(answer.FieldByName(u"file_name"_s).AsString(), name);
    EXPECT_EQ(answer.FieldByName(u"doc_number"_s).AsString(), d.DocNumber);
    EXPECT_EQ(answer.FieldByName(u"doc_sum"_s).AsString(), u"1 200.50"_s);
    EXPECT_EQ(answer.FieldByName(u"primedoctype"_s).AsInteger(), 21);
    // The answer points to a copy in the "out" folder rather than to the source file, and the
    // signature lies beside that copy under the same name plus ".sig".
    const QString copy = answer.FieldByName(u"file_address"_s).AsString();
    EXPECT_TRUE(copy.startsWith(standin.CF1Dir() + u"out/"_s)) << copy.toStdString();
    const QString signature = answer.FieldByName(u"file_address_sig"_s).AsString();
    EXPECT_EQ(signature, copy + u".sig"_s);
    EXPECT_GT(QFileInfo(signature).size(), 0);

    TCheckNewDocs check;
    check.SetStore(&store);
    // The check needs its store and its folders before the task is started.
    check.SetExchangeFolders({standin.CF1Dir(), standin.CF2Dir()});
    QString userText;
    ASSERT_TRUE(check.Task_ReadDirCF(standin.CF1Dir(), u".CF1.ok"_s, error, userText)) << error.toStdString();
    EXPECT_TRUE(userText.isEmpty()) << userText.toStdString();
    TDocument sent;
    ASSERT_TRUE(store.DB_GetDocumentInfo(guid, sent, error)) << error.toStdString();
    EXPECT_EQ(sent.FILENAME, name);
    EXPECT_EQ(sent.FILETYPE, DocKind::FromStored(21));
    EXPECT_EQ(sent.ID_STATUS, 5); // a seller title waits for its answer
    EXPECT_EQ(sent.ID_AUTHOR, u"2VQ5"_s); // one of the own participants: the list shows it under "Исходящие"
    EXPECT_TRUE(program.Own.Get_IDUsers().contains(sent.ID_AUTHOR));
    // The signature is a DOCS row of its own, tied to the document by PARENTFILEGUID; exactly one
    // is expected.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS WHERE PARENTFILEGUID = :GUID AND FILETYPE = 81"_s, guid), 1);
    // Once stored, the answer file is removed, so a later pass over the folder does not find it
    // again.
    EXPECT_FALSE(QFileInfo::exists(packet + u".ok"_s));
}
