#include "OutgoingFile.h"
#include "ServicesStub.h"
#include "TempHome.h"
#include "Unit_FS.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kSchema = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                        "<xs:element name=\"a\"><xs:complexType>"
                        "<xs:attribute name=\"n\" type=\"xs:integer\" use=\"required\"/>"
                        "</xs:complexType></xs:element></xs:schema>\n"_s;
const QString kValid = u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<a n=\"1\"/>"_s;
const QString kRefused = u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<a n=\"один\"/>"_s;

// A program folder with a schema of one element, services that record everything told, and a hand-over
// that keeps what it was given.
class OutgoingFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(Save_Bytes(kSchema.toUtf8(), home.path(u"a.xsd"_s), error)) << qPrintable(error);
        hooks.Bind(services);
        hooks.log = [this](const QString& line) { told << u"log|"_s + line; };
        hooks.notify = [this](const QString& caption, const QString& text, int seconds) {
            told << u"notify|"_s + caption + u'|' + text + u'|' + QString::number(seconds);
        };
        hooks.messageWindow = [this](const QString& text) { told << u"message|"_s + text; };
        hooks.handOver = [this](const TCF1Document& d, QString& error, QString&) {
            handed << d;
            handedFound << QFileInfo::exists(d.FileAddress);
            error = handOverError;
            return handOverError.isEmpty();
        };
    }

    TOutgoing Outgoing(const QString& text, const QString& writeError = {})
    {
        TOutgoing o;
        o.file = home.path(u"out.xml"_s);
        o.xsd = home.path(u"a.xsd"_s);
        o.check = TSchemaCheck::Named;
        o.composed = text;
        o.write = [text, writeError](const QString& file, QString& error, QStringList* steps) {
            if (steps)
                *steps << u"шаг 1"_s << u"шаг 2"_s;
            if (!writeError.isEmpty()) {
                error = writeError;
                return false;
            }
            return TextWriter(text, true)(file, error, steps);
        };
        return o;
    }

    TOutgoingFile Road()
    {
        TOutgoingTexts t;
        t.writeFailed = {{TToldTo::Log, u"запись: {error}"_s}, {TToldTo::LogSteps, {}},
            {TToldTo::Notify, u"{steps}"_s, u"Запись"_s, 5}};
        t.checkFailed = {{TToldTo::Log, u"проверка [{file}]"_s}, {TToldTo::Message, u"схема: {error}"_s}};
        t.checked = {{TToldTo::Log, u"проверен по {xsd}: {content}"_s}};
        t.handOverFailed = {{TToldTo::Warning, u"отправка: {error}"_s}};
        t.handedOver = {{TToldTo::Notify, {}, u"Отправлен"_s, 5}};
        return TOutgoingFile(services, t, [this](const QString& text) { told << u"warning|"_s + text; });
    }

    TempHome home;
    TServicesStub hooks;
    TDocumentServices services;
    QStringList told;
    QList<TCF1Document> handed;
    QList<bool> handedFound; // whether the file handed over was there at the hand-over
    QString handOverError;
};

// Each stage that stops the road tells its own texts and nothing of the stages after it; only a file that
// passed reaches the hand-over.
TEST_F(OutgoingFileTest, EachStageTellsItsOwnTexts)
{
    const struct
    {
        const char* name;
        QString text;
        QString writeError;
        QString handOverError;
        bool written, passed, sent;
        QStringList told; // a line ending in "…" is compared by its beginning
    } cases[] = {
        {"write", kValid, u"диск полон"_s, {}, false, false, false,
            {u"log|запись: диск полон"_s, u"log|шаг 1"_s, u"log|шаг 2"_s, u"notify|Запись|шаг 1\r\nшаг 2|5"_s}},
        {"check", kRefused, {}, {}, true, false, false, {u"log|проверка [{out}]"_s, u"message|схема: …"_s}},
        {"hand-over", kValid, {}, u"папка недоступна"_s, true, true, false,
            {u"log|проверен по {xsd}: "_s + kValid, u"warning|отправка: папка недоступна"_s}},
        {"none", kValid, {}, {}, true, true, true, {u"log|проверен по {xsd}: "_s + kValid, u"notify|Отправлен||5"_s}},
    };
    for (const auto& c : cases) {
        told.clear();
        handed.clear();
        QFile::remove(home.path(u"out.xml"_s));
        handOverError = c.handOverError;
        TOutgoingFile road = Road();
        TCF1Document doc;
        doc.FileName = u"out.xml"_s;
        EXPECT_EQ(road.Send(Outgoing(c.text, c.writeError), doc), c.sent) << c.name;
        EXPECT_EQ(road.Written(), c.written) << c.name;
        EXPECT_EQ(road.Passed(), c.passed) << c.name;
        EXPECT_EQ(handed.size(), c.passed ? 1 : 0) << c.name;
        if (!handed.isEmpty()) {
            EXPECT_EQ(handed.first().FileAddress, home.path(u"out.xml"_s)) << c.name;
        }
        ASSERT_EQ(told.size(), c.told.size()) << c.name << ": " << qPrintable(told.join(u'\n'));
        for (qsizetype i = 0; i < told.size(); ++i) {
            QString expected = c.told[i];
            expected.replace(u"{out}"_s, home.path(u"out.xml"_s)).replace(u"{xsd}"_s, home.path(u"a.xsd"_s));
            if (expected.endsWith(u'…'))
                EXPECT_TRUE(told[i].startsWith(expected.chopped(1))) << c.name << ": " << qPrintable(told[i]);
            else
                EXPECT_EQ(told[i], expected) << c.name;
        }
    }
}

// A refused file stays refused: no later call hands it over, nor a file never written.
TEST_F(OutgoingFileTest, ARefusedFileIsNeverHandedOver)
{
    TOutgoingFile fresh = Road();
    EXPECT_FALSE(fresh.HandOver({}));

    TOutgoingFile road = Road();
    EXPECT_FALSE(road.WriteAndCheck(Outgoing(kRefused), false));
    EXPECT_TRUE(told.isEmpty()) << "the refusal waits for TellCheckFailure";
    EXPECT_FALSE(road.HandOver({}));
    road.TellCheckFailure();
    EXPECT_EQ(told.size(), 2);
    EXPECT_FALSE(road.HandOver({}));
    EXPECT_TRUE(handed.isEmpty());
}

// A file that travels under another name is handed over as a copy under that name, which goes after the
// hand-over; the file itself stays. A copy that cannot be made stops the hand-over in its own words.
TEST_F(OutgoingFileTest, AFileHandedOverUnderAnotherNameGoesAsACopy)
{
    const struct
    {
        const char* name;
        QString copy;
        bool sent;
    } cases[] = {
        {"copied", home.path(u"ИдФайл.xml"_s), true},
        {"a file where the copy's folder would be", home.path(u"файл/ИдФайл.xml"_s), false},
    };
    QString error;
    ASSERT_TRUE(Save_Bytes("", home.path(u"файл"_s), error)) << qPrintable(error);
    for (const auto& c : cases) {
        told.clear();
        handed.clear();
        handedFound.clear();
        TOutgoing o = Outgoing(kValid);
        o.handedOverAs = c.copy;
        TOutgoingFile road = Road();
        EXPECT_EQ(road.Send(o, {}), c.sent) << c.name;
        EXPECT_TRUE(QFileInfo::exists(o.file)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(c.copy)) << c.name;
        if (c.sent) {
            ASSERT_EQ(handed.size(), 1) << c.name;
            EXPECT_EQ(handed.first().FileAddress, c.copy);
            EXPECT_TRUE(handedFound.first());
            continue;
        }
        EXPECT_TRUE(handed.isEmpty()) << c.name;
        const QString copyError = u"Не удалось скопировать файл "_s + o.file + u" в "_s + c.copy + u": "_s;
        EXPECT_TRUE(road.Error().startsWith(copyError)) << qPrintable(road.Error());
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last(), u"warning|отправка: "_s + road.Error());
    }
}

// The tokens are filled in one pass: an error that holds a token is told as it stands.
TEST_F(OutgoingFileTest, AnErrorHoldingATokenIsToldAsItStands)
{
    TOutgoingFile road = Road();
    EXPECT_FALSE(road.Send(Outgoing(kValid, u"нет {file} и {error}"_s), {}));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.first(), u"log|запись: нет {file} и {error}"_s);
    EXPECT_EQ(road.Error(), u"нет {file} и {error}"_s);
}

// A schema that must be installed as it is named, and is not, refuses the file in the words of the check.
TEST_F(OutgoingFileTest, AMissingNamedSchemaRefusesTheFile)
{
    TOutgoing o = Outgoing(kValid);
    o.xsd = home.path(u"нет.xsd"_s);
    o.check = TSchemaCheck::NamedInstalled;
    TOutgoingFile road = Road();
    EXPECT_FALSE(road.Send(o, {}));
    EXPECT_EQ(road.Error(), u"Не найден XSD-файл: "_s + o.xsd);
    EXPECT_TRUE(handed.isEmpty());
}

// A file already on disk goes on the same road: one with an FNS form is checked (here no schema is installed,
// so it is refused) unless the caller sends it as it is; any other file is not checked. Each road tells
// what it was given, the information box included.
TEST_F(OutgoingFileTest, AFileAlreadyWrittenIsCheckedWhenItHasAnFnsForm)
{
    const QString fns = u"ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml"_s;
    const struct
    {
        const char* name;
        QString file;
        TSchemaCheck check;
        bool sent;
    } cases[] = {
        {"fns, checked", fns, TSchemaCheck::WhenFns, false},
        {"fns, as it is", fns, TSchemaCheck::None, true},
        {"informal", u"договор.pdf"_s, TSchemaCheck::WhenFns, true},
    };
    for (const auto& c : cases) {
        told.clear();
        handed.clear();
        QFile::remove(home.path(c.file));
        if (c.file == fns) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(QV_SOURCE_DIR "/documents/tests/data/") + fns, home.path(c.file)))
                << c.name;
        } else {
            QFile plain(home.path(c.file));
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly)) << c.name;
            plain.write("%PDF-1.4\n");
        }
        TOutgoingTexts t;
        t.checkFailed = {{TToldTo::Message, u"не отправлен: {file}"_s}};
        t.handedOver = {{TToldTo::Information, u"отправлен: {file}"_s}};
        TOutgoingFile road(services, t, {}, {}, [this](const QString& text) { told << u"information|"_s + text; });
        TCF1Document doc;
        doc.FileAddress = home.path(c.file);
        doc.FileName = c.file;
        EXPECT_EQ(road.SendWritten(doc, c.check), c.sent) << c.name;
        EXPECT_TRUE(road.Written()) << c.name;
        EXPECT_EQ(QFileInfo::exists(home.path(c.file)), true) << c.name << ": the file is the caller's";
        ASSERT_EQ(handed.size(), c.sent ? 1 : 0) << c.name;
        EXPECT_EQ(told,
            QStringList {(c.sent ? u"information|отправлен: "_s : u"message|не отправлен: "_s) + home.path(c.file)})
            << c.name;
        if (c.sent) {
            EXPECT_EQ(handed.first().FileAddress, home.path(c.file)) << c.name;
            EXPECT_EQ(handed.first().FileName, c.file) << c.name;
        }
    }
}

} // namespace
