#pragma once

#include "AwpConfig.h"
#include "AwpStandin.h"
#include "ClientDataSet.h"
#include "DataModuleFixture.h"
#include "DocumentWindows.h"
#include "ProgramViews.h"
#include "TDocument.h"
#include "TFrm_DocViewer.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "Unit_Shell.h"
#include "ViewerRoadsDouble.h"
#include "WindowShot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

// The workstation's participants list holding one own participant, so that the viewer's profile step finds
// the signing person.
inline void AddOwnProfile(AwpConfig& awp, const QString& number, const QString& family)
{
    ClientDataSet& users = awp.CDS_Users();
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

// The stand-in signs and answers the one packet handed over: accepted, of the document type and parent given.
inline void ExpectOneAnswer(AwpStandin& standin, int type, const QString& parentGuid)
{
    ASSERT_EQ(standin.ProcessHandOvers(), 1);
    const QStringList answers = QDir(standin.CF1Dir()).entryList({QStringLiteral("*.CF1.ok")});
    ASSERT_EQ(answers.size(), 1);
    ClientDataSet answer;
    answer.LoadFromFile(standin.CF1Dir() + answers.first());
    EXPECT_EQ(answer.FieldByName(QStringLiteral("resultcode")).AsInteger(), 0)
        << qPrintable(answer.FieldByName(QStringLiteral("resultmsg")).AsString());
    EXPECT_EQ(answer.FieldByName(QStringLiteral("primedoctype")).AsInteger(), type);
    EXPECT_EQ(answer.FieldByName(QStringLiteral("parent_guid")).AsString().toUpper(), parentGuid);
}

// The viewer window showing now (the last one, when there are several); null without one.
inline TFrm_DocViewer* ShownViewer()
{
    TFrm_DocViewer* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* v = qobject_cast<TFrm_DocViewer*>(w); v && v->isVisible())
            shown = v;
    }
    return shown;
}

// The same list with all eight fields of the workstation's profile, the own participant's row holding `values`
// (a field without one stays null).
inline void SetOwnParticipant(AwpConfig& awp, std::initializer_list<std::pair<QString, QString>> values)
{
    ClientDataSet& users = awp.CDS_Users();
    users.Close();
    users.ClearFieldDefs();
    for (const char* field :
        {"ID_User", "UserFamily", "UserFName", "UserSName", "UserStatus", "Organization", "INN", "KPP"})
        users.AddFieldDef(QString::fromLatin1(field), FieldType::String, 100);
    users.CreateDataSet();
    users.Append();
    for (const auto& [field, value] : values)
        users.FieldByName(field).SetAsString(value);
    users.Post();
}

// A program folder of its own with an open database, a data module whose messages are recorded, dialogs
// answered by the test and a desktop that records what it was asked to open.
class ViewerTest : public DataModuleTest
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
        DataModuleTest::SetUp();
        program->Own.IDUsers = QStringLiteral("'2vq2002'");
        SetShellRunner([this](const ShellRequest& request) {
            opened.append(request.file.isEmpty() ? request.program : request.file);
            return true;
        });
    }

    void TearDown() override
    {
        ResetShellRunner();
        m_windows.reset();
        DataModuleTest::TearDown();
    }

    // The seller's УПД and the buyer's title answering it, stored, with the statements that find the documents
    // linked to one: where the linked-documents tests start.
    void StoreLinkedPair()
    {
        for (const char* name : {"LinkedDocsGetGUIDs.cpl", "LinkedDocsExt.cpl"}) {
            const QString statement = QStringLiteral("Templates/") + QString::fromLatin1(name);
            write(statement, read(QStringLiteral(QV_SOURCE_DIR) + QLatin1Char('/') + statement));
        }
        seller = store(Data(SellerName()), SellerGuid(), 21, "SELLER-SIG");
        buyer = store(Data(BuyerName()), BuyerGuid(), 22, "BUYER-SIG", SellerGuid(), 21);
    }

    // The program's document windows on the services, without a main window, made at first use: the
    // roads the program lays for its viewers.
    TDocumentWindows& ProgramRoads()
    {
        if (!m_windows)
            m_windows = std::make_unique<TDocumentWindows>(*program, nullptr);
        return *m_windows;
    }
    // Their one viewing dispatch.
    const TProgramViews& Views() { return ProgramRoads().Views(); }
    // The print forms the program comes with, put into the home and loaded as the program loads them.
    void LoadProgramTemplates()
    {
        const QString forms = QStringLiteral(QV_SOURCE_DIR "/Templates/");
        for (const QString& name : QDir(forms).entryList(QDir::Files))
            write(QStringLiteral("Templates/") + name, read(forms + name));
        program->Templates.LoadCPL(program->Settings.UseSimpleCPL());
    }
    // The dispatch's environment, its viewer a window on the program's roads kept in `viewer`: up and active
    // before it is given the document, so that a key reaches it at the first news of a reading.
    TViewEnvironment ActiveViewerEnvironment(QPointer<TFrm_DocViewer>& viewer)
    {
        TViewEnvironment environment = Views().Environment();
        environment.createViewer = [this, &viewer] {
            viewer = new TFrm_DocViewer(*program, ProgramRoads());
            viewer->show();
            viewer->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(viewer));
            return std::shared_ptr<IDocViewer>(viewer.data(), [](IDocViewer*) {});
        };
        return environment;
    }
    // Gives `file` to the dispatch with such a viewer, kept in `viewer`; the dispatch stays while the test runs,
    // as the program's does while a reading goes on.
    void OpenInActiveViewer(const QString& file, QPointer<TFrm_DocViewer>& viewer)
    {
        m_activeViews = std::make_unique<TDocumentViews>(ActiveViewerEnvironment(viewer));
        TDocument d;
        QString info;
        EXPECT_TRUE(m_activeViews->DocumentView(file, d, info)) << qPrintable(info);
    }

    static void Shot(QWidget& window, const QString& name) { ShotOf(window, name); }

    // The text of a PDF page through poppler's pdftotext.
    static QString PdfText(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(30000))
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    TDialogScript dialogs;
    QStringList opened;
    // The pair StoreLinkedPair() stored.
    TDocument seller;
    TDocument buyer;
    // The roads of a test's own: none offered; what a window asks is recorded.
    TViewerRoadsDouble roads;
    // What `roads` were asked to show.
    QStringList& viewed = roads.viewed;
    QStringList& viewedGuids = roads.viewedGuids;

private:
    std::unique_ptr<TDocumentWindows> m_windows;
    std::unique_ptr<TDocumentViews> m_activeViews;
};
