#include "ProcessedPackets.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

void append(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.write(bytes);
}

} // namespace

// A processed packet is dated by the moment its move was noted, whatever its file's times say since; one never
// noted, by its file. A name that would break the journal's line is not noted, and a last line cut short by a
// crash dates nothing.
TEST(ProcessedPackets, PacketsAreDatedByTheJournalOfTheirDayFolder)
{
    TempHome home;
    const QString cf2 = home.path(u"CF2/"_s);
    const QDateTime now = QDateTime::currentDateTime();
    const QString day = cf2 + u"Обработанные/"_s + now.toString(u"yyyyMMdd"_s) + u'/';
    ASSERT_TRUE(QDir().mkpath(day));
    for (const QString& name : {u"A.CF2"_s, u"B.CF2"_s, u"C.CF2"_s, u"D.CF2"_s})
        append(day + name, "packet");
    QString error;
    ASSERT_TRUE(ProcessedPackets::NoteProcessed(day + u"A.CF2"_s, now.addSecs(-3600), error)) << error.toStdString();
    ASSERT_TRUE(ProcessedPackets::NoteProcessed(day + u"B.CF2"_s, now.addSecs(3600), error)) << error.toStdString();
    ASSERT_TRUE(ProcessedPackets::NoteProcessed(day + u"D.CF2"_s, now.addSecs(-3600), error)) << error.toStdString();
    // A packet's name from outside that would date another packet by a line of its own.
    const QString forged = u"E.CF2\n"_s + now.addDays(-1).toUTC().toString(Qt::ISODateWithMs) + u"\tC.CF2"_s;
    EXPECT_FALSE(ProcessedPackets::NoteProcessed(day + forged, now, error));
    EXPECT_FALSE(error.isEmpty());
    const QStringList journals = QDir(day).entryList({u"*.txt"_s}, QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    append(day + journals[0], now.addSecs(7200).toUTC().toString(Qt::ISODateWithMs).toUtf8() + "\tD.CF2");

    QStringList names;
    for (const QString& packet : ProcessedPackets::Since({cf2}, now.addSecs(-60)))
        names << QFileInfo(packet).fileName();
    names.sort();
    EXPECT_EQ(names.join(u' ').toStdString(), "B.CF2 C.CF2")
        << "A and D noted before, B after, C by its file, which was made now";
}
