#include "DocumentActions.h"
#include "AppPaths.h"
#include "HandOverRecords.h"

#include "ArchiveContents.h"
#include "AwpStandin.h"
#include "ClientDataSet.h"
#include "Cp1251.h"
#include "DataModuleFixture.h"
#include "DraftSendingTest.h"
#include "OutgoingFile.h"
#include "PrintTestUtil.h"
#include "TDocumentStore.h"
#include "TLinkedDocs.h"
#include "Unit_Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <map>

using namespace Qt::StringLiterals;
using namespace DocumentActions;
using PrintTest::DocumentsData;

namespace {

const QString kSeller = u"ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml"_s;
const QString kBuyer = u"ON_SCHFDOPPOK_2VQ1001_2VQ2002_20240318_6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D.xml"_s;
const QString kSellerGuid = u"1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0"_s;
const QString kBuyerGuid = u"6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D"_s;

} // namespace

// ---- sending a document made here -----------------------------------------------------------------

// A draft leaves only past its schema.
class SendingADraft : public DraftSendingTest<DataModuleTest>
{
protected:
    TDocument draft() { return draftOf(DocumentsData(kSeller)); }
};

TEST_F(SendingADraft, TheRecordComesFromTheFile)
{
    const TCF1Document record = HandOverRecords::MadeHere(draft());
    EXPECT_EQ(record.FileAddress, home.path(u"draft/"_s + kSeller));
    EXPECT_EQ(record.FileName, kSeller);
    EXPECT_EQ(record.FileGUID, kSellerGuid);
    // The recipient comes first in the name.
    EXPECT_EQ(record.IdAuthor, u"2VQ1001"_s);
    EXPECT_EQ(record.IdRecipient, u"2VQ2002"_s);
    EXPECT_EQ(record.PrimeDocType, DocKind::FromStored(21));
    EXPECT_EQ(record.RequestSig, 1);
    EXPECT_EQ(record.ParentGUID, QString());

    // A correction previewed before it is sent: its card has no type of its own, but names its parent.
    TDocument correction = draft();
    correction.FILETYPE = DocKinds::None;
    correction.PARENTFILEGUID = kBuyerGuid;
    correction.PARENTFILETYPE = DocKind::FromStored(21);
    const TCF1Document linked = HandOverRecords::MadeHere(correction);
    EXPECT_EQ(linked.PrimeDocType, DocKind::FromStored(21));
    EXPECT_EQ(linked.ParentGUID, kBuyerGuid);
    EXPECT_EQ(linked.ParentType, DocKind::FromStored(21));
}

// A file its schema refuses never reaches the workstation, whichever window offered to send it.
TEST_F(SendingADraft, ARefusedFileIsNotHanded)
{
    TDocument d = draft();
    ASSERT_NO_FATAL_FAILURE(spoil(d));
    QString message;
    EXPECT_EQ(SendDocument(program->Store, program->Documents, d, message), SendResult::Failed);
    EXPECT_TRUE(message.startsWith(u"Документ не прошел проверку по схеме и не будет отправлен:\r\nОшибка в XML: "_s))
        << message.toStdString();
    EXPECT_TRUE(packets().isEmpty());
    QString error;
    EXPECT_FALSE(PassesCheck(program->Documents, d, error));

    // An informal file is not an FNS form: nothing to check it against.
    TDocument informal = d;
    informal.FilePath = write(u"draft/letter.xml"_s, "<letter/>");
    EXPECT_TRUE(PassesCheck(program->Documents, informal, error));
}

TEST_F(SendingADraft, OnceOnly)
{
    struct Case
    {
        const char* what;
        bool sentBefore;
        SendResult result;
        QString message;
        int packets;
    };
    const Case cases[] = {
        {"not sent yet", false, SendResult::Handed, {}, 1},
        {"sent before", true, SendResult::SentBefore,
            u"Документ: УПД (Продавец) № УТ-0157 от 15.03.2024 невозможно отправить, \r\nт.к. этот документ уже был "
            u"отправлен ранее: "
            u"15.03.2024 10:43:00\r\nпроверьте в исходящих документах, если по каким-то причинам Вы не можете его "
            u"найти, обратитесь в тех.поддержку."_s,
            1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.sentBefore)
            store(DocumentsData(kSeller), kSellerGuid, 21, "SIG");
        TDocument sent;
        EXPECT_EQ(SentBefore(program->Store, kSellerGuid, sent), c.sentBefore);
        QString message;
        EXPECT_EQ(SendDocument(program->Store, program->Documents, draft(), message), c.result);
        EXPECT_EQ(message, c.message) << message.toStdString();
        EXPECT_EQ(packets().size(), c.packets);
    }
    TDocument none;
    EXPECT_FALSE(SentBefore(program->Store, u"not a guid"_s, none));
}

// A file chosen under a name of the user's goes to the workstation under its own, "<ИдФайл>.xml"; the copy made
// for that does not stay behind, and the chosen file is left as it was.
TEST_F(SendingADraft, HandedOverUnderItsOwnName)
{
    TDocument d = draft();
    const QByteArray bytes = read(d.FilePath);
    d.FilePath = write(u"draft/мой УПД.xml"_s, bytes);
    QString message;
    ASSERT_EQ(SendDocument(program->Store, program->Documents, d, message), SendResult::Handed)
        << message.toStdString();
    ASSERT_EQ(packets().size(), 1);
    ClientDataSet packet;
    packet.LoadFromFile(standin.CF1Dir() + packets().first());
    const QString copy = packet.FieldByName(u"file_address"_s).AsString();
    EXPECT_EQ(QFileInfo(copy).fileName(), kSeller);
    EXPECT_EQ(packet.FieldByName(u"file_name"_s).AsString(), kSeller);
    EXPECT_EQ(read(copy), bytes);
    EXPECT_EQ(read(d.FilePath), bytes);
    EXPECT_FALSE(QFileInfo::exists(OwnNamedTempFile({}, kSeller.chopped(4))));
}

TEST_F(SendingADraft, WithoutTheExchangeFolderNothingIsHanded)
{
    QDir(standin.CF1Dir()).removeRecursively();
    QFile blocker(standin.CF1Dir().chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString message;
    EXPECT_EQ(SendDocument(program->Store, program->Documents, draft(), message), SendResult::Failed);
    EXPECT_TRUE(message.startsWith(u"Задание для АРМ не создано:\r\n"_s)) << message.toStdString();
}

// ---- saving the document with its signatures and answer -------------------------------------------

class SavingTheFiles : public DataModuleTest
{
};

TEST_F(SavingTheFiles, DocumentSignaturesAndAnswer)
{
    const TDocument seller = store(DocumentsData(kSeller), kSellerGuid, 21, "SELLER-SIG");
    store(DocumentsData(kBuyer), kBuyerGuid, 22, "BUYER-SIG", kSellerGuid, 21);
    TDocument d = card(seller);
    // ".xml" twice in the chosen name: both go in the name of the ".sgn" copy.
    const QString chosen = home.path(u"out/doc.xml.copy.xml"_s);
    QString warning;
    QString select;
    ASSERT_TRUE(DocumentActions::SaveDocumentFiles(program->Store, d, chosen, warning, select))
        << warning.toStdString();
    EXPECT_EQ(read(chosen), read(DocumentsData(kSeller)));
    EXPECT_EQ(read(home.path(u"out/docSGN.copySGN.sgn"_s)), "SELLER-SIG");
    EXPECT_EQ(read(chosen + u".sig"_s), "SELLER-SIG");
    const QString answer = home.path(u"out/"_s + kBuyer.chopped(4));
    EXPECT_EQ(read(answer + u".xml"_s), read(DocumentsData(kBuyer)));
    EXPECT_EQ(read(answer + u"SGN.sgn"_s), "BUYER-SIG");
    EXPECT_EQ(read(answer + u".xml.sig"_s), "BUYER-SIG");
    EXPECT_EQ(SgnName(u"a.xml.b.xml"_s, u".p7s"_s), u"aSGN.bSGN.p7s"_s);
}

TEST_F(SavingTheFiles, StopAtTheFirstFailure)
{
    struct Case
    {
        const char* what;
        bool inStore;
        QString warning;
        bool selects;
    };
    const Case cases[] = {
        {"document not in the store", false, u"Выявлена ошибка при сохранении данных:\r\n"_s, false},
        {"document without a signature", true,
            u"Не удалось скопировать файл электронной подписи,\r\nпроизошла ошибка [-2] "_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDocument d = cardWithoutItsFiles(c.inStore, DocumentsData(kSeller), kSellerGuid);
        const QString chosen = home.path(u"fail/doc.xml"_s);
        QString warning;
        QString select;
        EXPECT_FALSE(DocumentActions::SaveDocumentFiles(program->Store, d, chosen, warning, select));
        EXPECT_TRUE(warning.startsWith(c.warning)) << warning.toStdString();
        // The signature that could not be copied is the file to show in its folder.
        EXPECT_EQ(select, c.selects ? d.FilePath + u".sig"_s : QString());
        EXPECT_FALSE(QFileInfo::exists(chosen + u".sig"_s));
    }
}

// ---- the linked documents -------------------------------------------------------------------------

class LinkedArchive : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        for (const QString& name : {u"LinkedDocsGetGUIDs.cpl"_s, u"LinkedDocsExt.cpl"_s})
            write(u"Templates/"_s + name, read(QStringLiteral(QV_SOURCE_DIR) + u"/Templates/"_s + name));
        seller = store(DocumentsData(kSeller), kSellerGuid, 21, "SELLER-SIG");
        buyer = store(DocumentsData(kBuyer), kBuyerGuid, 22, "BUYER-SIG", kSellerGuid, 21);
    }

    // The rows as the viewer's worker loads them.
    QList<TLinkedDocsArchive::Row> rows()
    {
        ClientDataSet linked;
        QString error;
        EXPECT_TRUE(LinkedDocs::OwnConnectionLoader(program->Database)(kSellerGuid, linked, error))
            << error.toStdString();
        return TLinkedDocsArchive::RowsOf(linked);
    }

    TDocument seller;
    TDocument buyer;
};

TEST_F(LinkedArchive, LoaderTakesOnlyAGuid)
{
    ClientDataSet linked;
    QString error = u"stale"_s;
    EXPECT_FALSE(LinkedDocs::OwnConnectionLoader(program->Database)(kSellerGuid.chopped(1), linked, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(linked.Active());
    // The seller's title, the buyer's title and their detached signatures.
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(LinkedArchive, EveryDocumentWithItsSignaturesAndTheOneShown)
{
    const QString target = home.path(u"out/all.zip"_s);
    const QString work = program->TempDir() + u"work/"_s;
    TLinkedDocsArchive archive(program->Store, rows(), target, work);
    ASSERT_EQ(archive.Count(), 4);
    QString error;
    while (!archive.AtEnd())
        ASSERT_TRUE(archive.ExportNext(error)) << error.toStdString();
    EXPECT_EQ(archive.Done(), 4);
    EXPECT_FALSE(archive.ExportNext(error));
    const QString page = write(u"page.pdf"_s, "%PDF-1.4");
    archive.Add(page, kSeller + u".pdf"_s);
    TDocument shown = card(seller);
    ASSERT_TRUE(archive.AddDocument(shown, error)) << error.toStdString();
    QString message;
    ASSERT_TRUE(archive.Write(message)) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work)) << "the work folder goes once the archive is written";

    const auto entries = ReadArchive(target);
    QStringList names;
    for (const auto& [name, data] : entries)
        names << name;
    const QString sellerBase = kSeller.chopped(4);
    const QString buyerBase = kBuyer.chopped(4);
    // Each signature is there twice: as a linked row of its own and beside its document.
    EXPECT_EQ(names,
        (QStringList {buyerBase + u".xml"_s, buyerBase + u".xml.sig"_s, buyerBase + u"SGN.sgn"_s,
            sellerBase + u".xml"_s, sellerBase + u".xml.pdf"_s, sellerBase + u".xml.sig"_s,
            sellerBase + u"SGN.sgn"_s}));
    EXPECT_EQ(entries.at(buyerBase + u"SGN.sgn"_s), "BUYER-SIG");
    EXPECT_EQ(entries.at(sellerBase + u"SGN.sgn"_s), "SELLER-SIG");
    EXPECT_EQ(entries.at(sellerBase + u".xml"_s), read(DocumentsData(kSeller)));
}

// A row whose body or signature cannot be written stops the archive; the document shown that cannot be is
// told and left out. A signature that did not come out counts: the store still writes the body then.
TEST_F(LinkedArchive, ADocumentOrSignatureThatCannotBeExportedIsAFailure)
{
    const QList<TLinkedDocsArchive::Row> linked = rows();
    const QString work = program->TempDir() + u"work/"_s;
    // The seller's signature would land where a folder stands.
    QDir().mkpath(work + kSeller + u".sig"_s);
    QString error;
    TLinkedDocsArchive sellerOnly(
        program->Store, {{kSellerGuid, DocKind::FromStored(21), kSeller}}, home.path(u"out/none.zip"_s), work);
    EXPECT_FALSE(sellerOnly.ExportNext(error));
    EXPECT_TRUE(error.contains(work + kSeller + u".sig"_s)) << error.toStdString();
    EXPECT_EQ(sellerOnly.Done(), 0);
    TDocument shown = card(seller);
    shown.FilePath = work + kSeller;
    EXPECT_FALSE(sellerOnly.AddDocument(shown, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(sellerOnly.Files().isEmpty());
    sellerOnly.Discard();
    EXPECT_FALSE(QFileInfo::exists(work));

    // The buyer's title is gone from the store and from the cache after the list was loaded.
    TDocument gone = buyer;
    ASSERT_TRUE(program->Store.DB_DeleteFile(gone, error)) << error.toStdString();
    QFile::remove(TDocumentStore::CacheFilePath(kBuyerGuid));
    TLinkedDocsArchive archive(program->Store, linked, home.path(u"out/none.zip"_s), work);
    bool stopped = false;
    while (!archive.AtEnd() && !stopped)
        stopped = !archive.ExportNext(error);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_LT(archive.Done(), archive.Count());
}

// The linked-documents window names a signature by the document's full name; a row's name is a base
// name only, and a second row of one name keeps its own entry.
TEST_F(LinkedArchive, FullNamesBaseNamesAndDuplicates)
{
    // A counter-signature came back for the seller's title.
    write(u"files/"_s + kSellerGuid + u".file.p7s"_s, "SELLER-P7S");
    const QString sellerBase = kSeller.chopped(4);
    struct Case
    {
        const char* what;
        QList<TLinkedDocsArchive::Row> rows;
        std::map<QString, QByteArray> expected;
    };
    QString sellerSignatureGuid;
    for (const TLinkedDocsArchive::Row& row : rows()) {
        if (row.fileName == kSeller + u".sig"_s)
            sellerSignatureGuid = row.guid;
    }
    ASSERT_FALSE(sellerSignatureGuid.isEmpty());
    const QByteArray sellerBody = read(DocumentsData(kSeller));
    const QByteArray buyerBody = read(DocumentsData(kBuyer));
    const QList<Case> cases {
        {"signatures beside the document", {{kSellerGuid, DocKind::FromStored(21), kSeller}},
            {{kSeller, sellerBody}, {kSeller + u".sig"_s, "SELLER-SIG"}, {kSeller + u".p7s"_s, "SELLER-P7S"}}},
        {"a name that climbs out of the folder", {{kBuyerGuid, DocKind::FromStored(22), u"../../out/evil.xml"_s}},
            {{u"evil.xml"_s, buyerBody}, {u"evil.xml.sig"_s, "BUYER-SIG"}}},
        {"two rows of one name",
            {{kSellerGuid, DocKind::FromStored(21), kSeller}, {kBuyerGuid, DocKind::FromStored(22), kSeller}},
            {{kSeller, sellerBody}, {kSeller + u".sig"_s, "SELLER-SIG"}, {kSeller + u".p7s"_s, "SELLER-P7S"},
                {sellerBase + u" [2].xml"_s, buyerBody}, {sellerBase + u" [2].xml.sig"_s, "BUYER-SIG"}}},
        {"the signature row beside its document is one entry",
            {{kSellerGuid, DocKind::FromStored(21), kSeller},
                {sellerSignatureGuid, DocKind::FromStored(81), kSeller + u".sig"_s}},
            {{kSeller, sellerBody}, {kSeller + u".sig"_s, "SELLER-SIG"}, {kSeller + u".p7s"_s, "SELLER-P7S"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = home.path(u"out/"_s + QString::number(++n) + u".zip"_s);
        const QString work = program->TempDir() + u"work"_s + QString::number(n) + u"/"_s;
        TLinkedDocsArchive archive(program->Store, c.rows, target, work, TLinkedDocsArchive::SignatureNames::FullName);
        QString error;
        while (!archive.AtEnd())
            ASSERT_TRUE(archive.ExportNext(error)) << error.toStdString();
        QString message;
        ASSERT_TRUE(archive.Write(message)) << message.toStdString();
        EXPECT_EQ(ReadArchive(target), c.expected);
        EXPECT_FALSE(QFileInfo::exists(home.path(u"out/evil.xml"_s)));
    }
}
