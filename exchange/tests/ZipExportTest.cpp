/*
 * Drives the ZIP export from StartExportToZip to its finish signal and checks what it leaves
 * behind: the archive's entries and their bytes, the notifications, the warnings and the per-run
 * temporary folder. The fixture stores one document with its answer, and exportRows turns the
 * asynchronous task into a plain call that returns the outcome. The last test skips that helper,
 * because it tears the program down while the task is still running.
 */
#include "ZipExport.h"
#include "ArchiveContents.h"
#include "Cp1251.h"
#include "DataModuleFixture.h"
#include "TestPrinters.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kSeller = u"1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0"_s;
const QString kAnswer = u"6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D"_s;
// The GUID at the end ties each name to its stored document. The same string serves as file name
// and as ИдФайл, so the expected archive names can be built from it.
const QString kSellerName = u"ON_NSCHFDOPPR_2VQ2002_2VQ1001_20240315_"_s + kSeller;
const QString kAnswerName = u"ON_NSCHFDOPPOK_2VQ1001_2VQ2002_20240318_"_s + kAnswer;

// Before each test, stores a seller document and an answer whose parent it is, and keeps three
// rows for them: the seller's, the answer's and that of a signature stored under the seller. The
// tests may change these rows freely, since they are copies held in the fixture.
class ZipExportTask : public DataModuleTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: the store and data module used below are its members.
        DataModuleTest::SetUp();
        // Writes a minimal XML whose bytes really are windows-1251, as its declaration says, under
        // a file name equal to its ИдФайл.
        const auto xml = [this](const QString& id) {
            return write(u"src/"_s + id + u".xml"_s,
                Cp1251::encode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\""_s + id
                    + u"\" ВерсФорм=\"5.01\">\r\n</Файл>\r\n"_s));
        };
        // The signatures differ in length and filler, 600 times 's' against 700 times 'a', so a
        // mix-up between seller and answer shows in the extracted bytes.
        seller = store(xml(kSellerName), kSeller, 21, QByteArray(600, 's'));
        answer = store(xml(kAnswerName), kAnswer, 22, QByteArray(700, 'a'), kSeller, 21);
        QString error;
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-filled row.
        ASSERT_TRUE(program->Store.DB_GetDocumentInfo(kSeller, seller, error)) << error.toStdString();
        ASSERT_TRUE(program->Store.DB_GetDocumentInfo(kAnswer, answer, error)) << error.toStdString();
        // A name found nowhere else, so the first test can prove that the answer row makes no
        // folder of its own.
        answer.DOCNAME = u"Ответ покупателя"_s;
        QList<QVariantMap> rows;
        // The answer has the same parent, but the file type in the condition leaves it out, so
        // exactly one row is expected.
        ASSERT_TRUE(program->Store.QueryRows(
            u"select FILEGUID from DOCS where FILETYPE = 81 and PARENTFILEGUID = '"_s + kSeller + u"'"_s, rows, error));
        ASSERT_EQ(rows.size(), 1);
        ASSERT_TRUE(program->Store.DB_GetDocumentInfo(rows[0].value(u"FILEGUID"_s).toString(), signature, error));
    }
    // Runs the task to its end; the outcome it told.
    bool exportRows(const QList<TDocument>& rows, const QString& archive)
    {
        // Both flags start false: a task that never reports within the minute counts as not
        // packed.
        bool finished = false, packed = false;
        // Connected before the start, so that even a very quick finish is not missed.
        auto c = QObject::connect(dm.get(), &TDM::zipExportFinished, [&](bool ok, const QString&) {
            finished = true;
            packed = ok;
        });
        // EXPECT and not ASSERT: the fatal form returns without a value and cannot be used in a
        // function that returns bool.
        EXPECT_TRUE(dm->StartExportToZip(rows, archive));
        EXPECT_TRUE(WaitFor([&] { return finished; }, 60000));
        // The handler writes to this call's local flags, so it must be gone before they are.
        QObject::disconnect(c);
        return packed;
    }

    TDocument seller, answer, signature;
};

TEST_F(ZipExportTask, AnswerAndSignatureRowsExportTheirParentIntoItsFolder)
{
    const QString archive = home.path(u"out/docs.zip"_s);
    QDir().mkpath(home.path(u"out"_s));
    ASSERT_TRUE(exportRows({seller, answer, signature}, archive));
    const auto entries = ReadArchive(archive);
    const QString folder = seller.DOCNAME + u'/';
    EXPECT_EQ(folder, u"УПД (Продавец) № УТ-0157/"_s);
    // The seller's set three times, the second and third under unique names; no folder for the answer row.
    const QStringList expected {
        folder + kSellerName + u".xml"_s,
        folder + kSellerName + u"SGN.sgn"_s,
        folder + kSellerName + u".xml.sig"_s,
        folder + kAnswerName + u".xml"_s,
        folder + kAnswerName + u".xml.sig"_s,
        folder + kAnswerName + u"SGN.sgn"_s,
    };
    const QStringList got = ArchiveNames(entries);
    for (const QString& name : expected)
        EXPECT_TRUE(got.contains(name)) << name.toStdString();
    // Three rows, each exporting the same six files: 3 × 6 = 18.
    EXPECT_EQ(got.size(), 18) << got.join(u'\n').toStdString();
    EXPECT_TRUE(got.contains(kSellerName + u".2.xml"_s)) << got.join(u'\n').toStdString();
    EXPECT_TRUE(got.contains(kSellerName + u".3.xml"_s));
    EXPECT_FALSE(got.join(u'\n').contains(u"Ответ покупателя"_s));
    EXPECT_EQ(entries.at(folder + kSellerName + u"SGN.sgn"_s), QByteArray(600, 's'));
    EXPECT_EQ(entries.at(folder + kAnswerName + u"SGN.sgn"_s), QByteArray(700, 'a'));
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Notification),
        QStringList({u"Документы успешно записаны в архив | "_s + archive, u"Сохранение документов | Завершено"_s}));
    // The staging folder went with the packing.
    EXPECT_TRUE(QDir(program->TempDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ZipExportTask, DocumentsOfOneFileNameAndTheirAnswersEachKeepTheirOwnContent)
{
    // Two documents stored under the same FILENAME, each with an answer of its own.
    struct Pair
    {
        QString guid, answerGuid, answerId, docName;
        QByteArray body, answerBody;
    };
    QList<Pair> pairs {
        {Get_Guid(), Get_Guid(), u"ON_NSCHFDOPPOK_A"_s, u"Первый"_s, {}, {}},
        {Get_Guid(), Get_Guid(), u"ON_NSCHFDOPPOK_B"_s, u"Второй"_s, {}, {}},
    };
    QList<TDocument> rows;
    for (Pair& p : pairs) {
        // Both documents carry the ИдФайл "doc"; only the name inside Тело differs, so equal bytes
        // prove the right source was packed.
        p.body = Cp1251::encode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\"doc\" "_s
            + u"ВерсФорм=\"5.01\"><Тело>"_s + p.docName + u"</Тело></Файл>\r\n"_s);
        p.answerBody = Cp1251::encode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\""_s
            + p.answerId + u"\" ВерсФорм=\"5.01\"><Тело>ответ "_s + p.docName + u"</Тело></Файл>\r\n"_s);
        // Each pair has its own source folder; otherwise the second doc.xml would overwrite the
        // first.
        TDocument doc = store(write(u"src/"_s + p.docName + u"/doc.xml"_s, p.body), p.guid, 21, QByteArray(600, 's'));
        store(write(u"src/"_s + p.docName + u"/answer.xml"_s, p.answerBody), p.answerGuid, 22, QByteArray(700, 'a'),
            p.guid, 21);
        // DOCNAME becomes the folder in the archive, which keeps the two doc.xml entries apart.
        doc.DOCNAME = p.docName;
        rows << doc;
    }
    const QString archive = home.path(u"same-names.zip"_s);
    ASSERT_TRUE(exportRows(rows, archive));
    const auto entries = ReadArchive(archive);
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.docName.toStdString());
        EXPECT_EQ(entries.at(p.docName + u"/doc.xml"_s), p.body);
        // The answer was stored from answer.xml but is expected under its ИдФайл, for example
        // Первый/ON_NSCHFDOPPOK_A.xml.
        EXPECT_EQ(entries.at(p.docName + u"/"_s + p.answerId + u".xml"_s), p.answerBody);
    }
    // Nothing of the export is left in the per-run folder: the answers were staged with their documents.
    EXPECT_TRUE(QDir(program->TempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << QDir(program->TempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
}

TEST_F(ZipExportTask, AFailedDocumentIsListedAndTheRestPacked)
{
    // A copy with fresh GUIDs matches nothing in the store, while its FILENAME stays the seller's;
    // the error list is therefore expected to name that file.
    TDocument lost = seller;
    lost.FILEGUID = Get_Guid();
    lost.PARENTFILEGUID = Get_Guid();
    lost.DOCNAME = u"Пропавший"_s;
    const QString archive = home.path(u"docs.zip"_s);
    // One failed row does not make the outcome false: the six files of the good row are still
    // packed.
    ASSERT_TRUE(exportRows({lost, seller}, archive));
    EXPECT_EQ(ArchiveNames(ReadArchive(archive)).size(), 6);
    const QStringList errorFiles = QDir(program->TempDir()).entryList({u"*.txt"_s}, QDir::Files);
    ASSERT_EQ(errorFiles.size(), 1);
    // The path is joined without a separator, so TempDir() has to end with one.
    const QString text = Get_Text(program->TempDir() + errorFiles[0]);
    EXPECT_TRUE(text.startsWith(u"Список ошибок при обработке данных (сообщите в тех.поддержку "_s));
    EXPECT_TRUE(text.contains(u"Документ: Пропавший\r\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Документ: Пропавший\r\nФайл: "_s + seller.FILENAME + u"\r\nОшибка: "_s));
}

TEST_F(ZipExportTask, APackingFailureIsWarnedAboutAndTheStagingFolderKept)
{
    QStringList warnings;
    dm->ZipExportWarn = [&](const QString& text) { warnings << text; };
    // An archive name that is a folder cannot be written.
    QDir().mkpath(home.path(u"taken.zip"_s));
    EXPECT_FALSE(exportRows({seller}, home.path(u"taken.zip"_s)));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Не удалось создать архив из документов.\r\n"_s));
    // The closing note comes after a failure too; the one about a written archive does not.
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Notification), QStringList {u"Сохранение документов | Завершено"_s});
}

TEST_F(ZipExportTask, ShutdownMidTaskEndsItBeforeTheTemporaryFolderGoes)
{
    QList<TDocument> many;
    // Four hundred copies keep the task busy long enough to be caught running.
    for (int i = 0; i < 400; ++i)
        many << seller;
    // Copied now, because program no longer exists when the folder is checked.
    const QString tempDir = program->TempDir();
    ASSERT_TRUE(dm->StartExportToZip(many, home.path(u"big.zip"_s)));
    // Without this wait the teardown could come before the task has begun, and the test would
    // prove nothing about a running one.
    ASSERT_TRUE(WaitFor([&] { return dm->wcthrd1.GetRunningTask() != nullptr; }, 30000));
    // The data module goes as the program's end has it, then the services with the per-run folder.
    dm.reset();
    program.reset();
    EXPECT_FALSE(QFileInfo::exists(tempDir));
}

} // namespace
