#pragma once

#include "TDocument.h"
#include "TNotifier.h"
#include "TempHome.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "Unit_Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The workstation's participants list holding one own participant, so that the viewer's profile step finds
// the signing person.
inline void AddOwnProfile(TDM& dm, const QString& number, const QString& family)
{
    ClientDataSet& users = dm.Awp.CDS_Users();
    users.Close();
    users.ClearFieldDefs();
    for (const char* field : {"ID_User", "UserFamily", "UserFName", "UserStatus"})
        users.AddFieldDef(QString::fromLatin1(field), FieldType::String, 60);
    users.CreateDataSet();
    users.Append();
    users.FieldByName(QStringLiteral("ID_User")).SetAsString(number);
    users.FieldByName(QStringLiteral("UserFamily")).SetAsString(family);
    users.Post();
}

// A program folder of its own with an open database, a data module whose messages are recorded, dialogs
// answered by the test and a desktop that records what it was asked to open.
class ViewerTest : public ::testing::Test
{
protected:
    static QString Data(const QString& name)
    {
        return QStringLiteral(QV_SOURCE_DIR) + QStringLiteral("/documents/tests/data/") + name;
    }
    static QString SellerName()
    {
        return QStringLiteral("ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml");
    }
    static QString BuyerName()
    {
        return QStringLiteral("ON_SCHFDOPPOK_2VQ1001_2VQ2002_20240318_6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D.xml");
    }
    static QString SellerGuid() { return QStringLiteral("1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0"); }
    static QString BuyerGuid() { return QStringLiteral("6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D"); }

    void SetUp() override
    {
        dm = std::make_unique<TDM>();
        dm->TM_OnStart.stop();
        dm->IDUsers = QStringLiteral("'2vq2002'");
        auto recorder = std::make_unique<TRecordingNotifier>();
        notes = recorder.get();
        dm->SetNotifier(std::move(recorder));
        QString error;
        ASSERT_TRUE(dm->Database.Connect(error)) << error.toStdString();
        SetShellRunner([this](const ShellRequest& request) {
            opened.append(request.file.isEmpty() ? request.program : request.file);
            return true;
        });
    }

    void TearDown() override
    {
        ResetShellRunner();
        dm.reset();
    }

    // A file of the test's own below the program folder.
    QString write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = home.path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Stores a document file with its detached signature as the incoming road would.
    TDocument store(const QString& sourceFile, const QString& guid, int type, const QByteArray& signature,
        const QString& parentGuid = {}, int parentType = 0)
    {
        TDocument d;
        DocumentClear(d);
        d.FILENAME = QFileInfo(sourceFile).fileName();
        d.FilePath = write(QStringLiteral("in/") + d.FILENAME, read(sourceFile));
        d.FILEGUID = guid;
        d.FILETYPE = type;
        d.FILESIZE = FSizeX64(d.FilePath);
        d.FILESHA1 = File_SHA1_s(d.FilePath);
        d.ID_AUTHOR = QStringLiteral("2VQ1001");
        d.ID_RECIPIENT = QStringLiteral("2VQ2002");
        d.ID_STATUS = 5;
        d.DOCNAME = QStringLiteral("УПД № УТ-0157");
        d.DOCNUMBER = QStringLiteral("УТ-0157");
        d.PARENTFILEGUID = parentGuid;
        d.PARENTFILETYPE = parentType;
        d.DT_SEND = QDateTime(QDate(2024, 3, 15), QTime(10, 43), Qt::UTC);
        TDocument sig = d;
        sig.FILEGUID = Get_Guid();
        sig.FILETYPE = 81;
        sig.PARENTFILEGUID = guid;
        sig.PARENTFILETYPE = type;
        sig.FILENAME = d.FILENAME + QStringLiteral(".sig");
        sig.FilePath = write(QStringLiteral("in/") + sig.FILENAME, signature);
        sig.FILESIZE = signature.size();
        QString error;
        EXPECT_TRUE(dm->Store.DB_ImportFile(d, sig, error)) << error.toStdString();
        return d;
    }

    // The card as the open command hands it to the viewer: the file exported into the per-run folder.
    TDocument card(const TDocument& stored)
    {
        TDocument d = stored;
        d.FilePath = dm->TempDir + d.FILENAME;
        d.AnswerFilePath.clear();
        QString error;
        EXPECT_TRUE(dm->Store.DB_ExportFile(d, error, ExportFlag::All)) << error.toStdString();
        return d;
    }

    QStringList noteTexts(TRecordingNotifier::Kind kind) const
    {
        QStringList texts;
        for (const auto& e : notes->Entries) {
            if (e.kind == kind)
                texts << (e.caption.isEmpty() ? e.text : e.caption + QStringLiteral(" | ") + e.text);
        }
        return texts;
    }

    // The text of a PDF page through poppler's pdftotext.
    static QString PdfText(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(30000))
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    TempHome home;
    std::unique_ptr<TDM> dm;
    TRecordingNotifier* notes = nullptr;
    TDialogScript dialogs;
    QStringList opened;
};
