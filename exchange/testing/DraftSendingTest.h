#pragma once

#include "AppPaths.h"
#include "AwpStandin.h"
#include "Cp1251.h"
#include "TDocument.h"
#include "TempHome.h"
#include "Unit_Files.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Sending a seller's title made here, on the data module's fixture or one built on it: the title's schema is
// in the program folder and the stand-in workstation program is named in the ini file before the data module
// starts, so the file is checked and handed over as the program does it. The actions and the viewer send
// through one road and are tested from one start.
template <class Base> class DraftSendingTest : public Base
{
protected:
    void SetUp() override
    {
        using namespace Qt::StringLiterals;
        QV_NEEDS_SHARED_DATA();
        this->home.copyShared(
            u"fns/xsd/ON_SCHFDOPPR_1_995_01_05_01_05.xsd"_s, u"xsd/ON_SCHFDOPPR_1_995_01_05_01_05.xsd"_s);
        QString error;
        ASSERT_TRUE(standin.Setup(error)) << error.toStdString();
        ASSERT_TRUE(INI_Write(u"Server"_s, u"Dir"_s, standin.CF1Dir(), AppPaths::IniFile(), false));
        Base::SetUp();
        this->program->HandOver.SetCheckRequest([](int) {});
    }

    // The seller's title (the file `source`) as a local draft below the program folder.
    TDocument draftOf(const QString& source)
    {
        using namespace Qt::StringLiterals;
        const QString name = QFileInfo(source).fileName();
        TDocument d;
        d.FILENAME = name;
        d.FilePath = this->write(u"draft/"_s + name, this->read(source));
        d.FILETYPE = DocKind::FromStored(21);
        d.LocalDraft = u"1"_s;
        return d;
    }

    // Gives the draft's root an attribute its schema does not know.
    void spoil(const TDocument& d)
    {
        using namespace Qt::StringLiterals;
        QByteArray bytes = this->read(d.FilePath);
        const QByteArray root = Cp1251::encode(u"<Файл "_s);
        ASSERT_TRUE(bytes.contains(root));
        bytes.replace(root, root + Cp1251::encode(u"Лишний=\"1\" "_s));
        this->write(u"draft/"_s + d.FILENAME, bytes);
    }

    QStringList packets() const
    {
        using namespace Qt::StringLiterals;
        return QDir(standin.CF1Dir()).entryList({u"*.CF1"_s}, QDir::Files);
    }

    AwpStandin standin {this->home.path(QStringLiteral("awp"))};
};
