#include "SignatureReport.h"
#include "Clock.h"
#include "Cp1251.h"
#include "StandinSigner.h"
#include "TempHome.h"
#include "UpdFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Hour and minute default to zero, so a bare date means midnight UTC, which the cells print as
// 00:00:00.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// The baseline the cases copy and then spoil in one or two fields. The signing time lies inside
// the certificate's 2024 to 2026 term, and status 1 goes with a plain success.
TSignatureReportRow validRow()
{
    TSignatureReportRow row;
    row.signingTime = utc(2025, 3, 14, 9, 26);
    row.signer = u"ООО \"Ромашка\""_s;
    row.ownerName = u"Иванов Иван Иванович"_s;
    row.serialNumber = u"01AB"_s;
    row.notBefore = utc(2024, 1, 1);
    row.notAfter = utc(2026, 1, 1);
    row.issuer = u"Тестовый УЦ"_s;
    row.status = 1;
    row.resultCheck = u"Подпись верна"_s;
    return row;
}

} // namespace

TEST(SignatureCell, FromRows)
{
    // The cell prints times without a zone, so the process is pinned to UTC for the comparison.
    // With a zone of UTC+3, a conversion to local time would turn the expected 09:26 into 12:26.
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "UTC");
    const QDateTime now = utc(2025, 3, 15, 10);
    TSignatureReportRow script = validRow();
    script.signer = u"<script>alert(1)</script>"_s;
    // Status 3 is a valid signature with a remark. The cell drops the leading "Подпись верна, но"
    // and shows the rest after "Замечание: ", and the "valid" case checks that the raw verdict
    // text is not printed either.
    TSignatureReportRow remark = validRow();
    remark.status = 3;
    remark.resultCheck = u"Подпись верна, но сертификат уже истёк: 01.01.2026 00:00:00"_s;
    TSignatureReportRow forged = validRow();
    forged.status = 2;
    forged.resultCheck = u"Подпись не верна (1) - <bad>"_s;
    TSignatureReportRow forgedToo = forged;
    forgedToo.resultCheck = u"Подпись не верна (2) - second"_s;
    // Only the serial number is known here, as when the signer's certificate is not found. The
    // cell must still give this signer an entry with that number, and the missing times must not
    // stop it.
    TSignatureReportRow missing;
    missing.serialNumber = u"77"_s;
    // The same status 3 as the remark above, but the case pairs it with result -2, so the reason
    // has to come from the row, since the error text is empty.
    TSignatureReportRow timesOff = validRow();
    timesOff.status = 3;
    timesOff.resultCheck
        = u"Подпись верна, но выявлено нарушение -  на момент подписания сертификат истёк: 01.01.2026"_s;
    // The arguments of one SignatureCell call with the texts its cell must and must not hold. The
    // texts are fragments and not whole cells, so a layout change breaks only the cases that quote
    // the changed part.
    struct Case
    {
        const char* name;
        int result;
        QString error;
        QList<TSignatureReportRow> rows;
        bool notice;
        QStringList present;
        // Mostly guards against a wrong success line or an unescaped value.
        QStringList absent;
        // Texts that occur exactly once.
        QStringList once = {};
    } cases[] = {
        {"valid", 0, {}, {validRow()}, false,
            {u"<font color=\"#605fa3\">&nbsp;<b>Документ подписан электронной подписью</b><br>"_s,
                u"&nbsp;Информация о подписи: <b> подпись соответствует документу </b><br>"_s,
                u"&nbsp;Сертификат не проверен на доверие (цепочка до УЦ, отзыв), владелец указан по его данным<br>"_s,
                u"&nbsp;Дата и время подписи:   14.03.2025 09:26:00</b><br>"_s,
                u"&nbsp;Дата и время проверки:   15.03.2025 10:00:00</b><br>"_s,
                u"&nbsp;Владелец сертификата: ООО &quot;Ромашка&quot;<br>&nbsp;ФИО владельца: Иванов Иван Иванович<br>"_s,
                u"&nbsp;Серийный номер: 01AB<br>"_s,
                u"&nbsp;Действует с 01.01.2024 00:00:00 до 01.01.2026 00:00:00<br>"_s,
                u"&nbsp;Кем выдан: Тестовый УЦ</font>"_s},
            {u"подпись верна"_s}},
        {"a name holding a script is escaped", 0, {}, {script}, false, {u"&lt;script&gt;alert(1)&lt;/script&gt;"_s},
            {u"<script>"_s}},
        {"a clarification notice", 0, {}, {validRow()}, true,
            {u"<b><font color=red>Уведомление об уточнении</font></b>"_s}, {u"Документ подписан"_s}},
        {"a remark shows its reason", 0, {}, {remark}, false,
            {u"Замечание: сертификат уже истёк: 01.01.2026 00:00:00"_s}, {}},
        {"no signer is no success", 0, {}, {}, false, {u"Ошибка: <font color=red>"_s}, {u"подпись соответствует"_s}},
        {"every signer with its verdict", -2, u"Подпись не верна (1) - <bad>"_s, {validRow(), forged, missing}, false,
            {u"Ошибка: <font color=red>Подпись не верна (1) - &lt;bad&gt;</font><hr>"_s,
                u"Информация о подписи: <b> подпись соответствует документу </b><br>"
                u"Сертификат не проверен на доверие (цепочка до УЦ, отзыв), владелец указан по его данным<br>"
                u"Дата и время подписи:   14.03.2025 09:26:00</b></font><br>"_s,
                u"<font color=red>Сертификат подписи не найден</font><br>Дата и время подписи"_s,
                u"Серийный номер: 77<br>"_s, u"Действует до: 01.01.2026 00:00:00<br>"_s,
                u"Выдан УЦ: Тестовый УЦ<br>"_s},
            {u"<bad>"_s}, {u"Подпись не верна"_s}},
        {"two forged signers, each told", -2, u"Подпись не верна (2) - second"_s, {forged, forgedToo}, false,
            {u"<font color=red>Подпись не верна (1) - &lt;bad&gt;</font><br>"_s}, {}, {u"Подпись не верна (2)"_s}},
        {"a check that could not be made", -1, u"Не найден файл: /x/<y>"_s, {}, false,
            {u"Ошибка: <font color=red>Не найден файл: /x/&lt;y&gt;</font><hr>"_s}, {}},
        {"a signer refused for its times carries its reason alone", -2, {}, {timesOff}, false,
            {u"на момент подписания сертификат истёк"_s}, {u"Ошибка:"_s},
            {u"Сертификат не проверен на доверие (цепочка до УЦ, отзыв), владелец указан по его данным<br>"_s}},
    };
    // The forged signer's own reason equals the overall error in "every signer with its verdict",
    // and it must be printed once: the heading tells it and the row does not repeat it. With two
    // forged signers the heading tells the second reason, so only the first appears among the
    // rows.
    for (const Case& c : cases) {
        const QString cell = SignatureCell(c.result, c.error, c.rows, c.notice, now);
        for (const QString& text : c.present)
            EXPECT_TRUE(cell.contains(text)) << c.name << ": " << text.toStdString() << "\n in " << cell.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(cell.contains(text)) << c.name << ": " << text.toStdString();
        for (const QString& text : c.once)
            EXPECT_EQ(cell.count(text), 1) << c.name << ": " << text.toStdString() << "\n in " << cell.toStdString();
    }
    // A null array means TZ was not set at all, which differs from set but empty, so the variable
    // is removed in that case. The checks above are EXPECT and do not return, so a failed one
    // still gets here and later tests keep their zone.
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
}

// Holds one signer, one signed-to-be document and one page. GoogleTest builds a new fixture for
// each test, so files and page changes do not carry over.
class SignatureTableTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests may use signer
    // without checking it. The document is encoded to the windows-1251 that its XML header
    // declares.
    void SetUp() override
    {
        QString error;
        signer = StandinSigner::CreatePerson(u"Иванов Иван Иванович"_s, u"Иванов"_s, u"Иван Иванович"_s, error);
        ASSERT_TRUE(signer) << error.toStdString();
        document = write(u"doc.xml"_s,
            Cp1251::encode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                           u"<Файл ИдФайл=\"ON_NSCHFDOPPR_X\"/>\n"_s));
    }

    // Writing to a name already used replaces the old content, which the unreadable-signature test
    // relies on. The QFile destructor closes the file on return, so the bytes are on disk before
    // the path is used.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Signs the bytes as they lie on disk, since the check reads the same file; any re-encoding
    // between the two would make the signature wrong. An empty result from Sign counts as a
    // failure.
    QString signFile(const QString& file, const QString& signature)
    {
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QString error;
        const QByteArray bytes = signer->Sign(in.readAll(), {}, error);
        EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
        return write(signature, bytes);
    }

    TempHome home;
    std::unique_ptr<StandinSigner> signer;
    QString document;
    // Passed by reference to GetCMSInfo, which puts its table before the closing body tag.
    QString page = u"<html><body><p>Документ</p></body></html>"_s;
    QString error;
    // The run's clock, which the check is dated by, and not the machine's.
    TClock clock {QDateTime(QDate(2021, 3, 15), QTime(10, 30, 15))};
};

TEST_F(SignatureTableTest, OneTableAfterEveryCheckBeforeEveryClosingBody)
{
    const QString sig = signFile(document, u"doc.xml.sig"_s);
    ASSERT_TRUE(GetCMSInfo(document, sig, {}, {}, page, error, clock));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The second check of the same page must replace the first table and not add another, hence
    // the count of one below.
    ASSERT_TRUE(GetCMSInfo(document, sig, {}, {}, page, error, clock));
    EXPECT_EQ(page.count(u"<table id=cmsInfo"_s), 1);
    EXPECT_TRUE(page.contains(u"ФИО владельца: Иванов Иван Иванович"_s));
    EXPECT_TRUE(page.contains(u"Дата и время проверки:   15.03.2021 10:30:15"_s)) << page.toStdString();
    // No answer document was given, so the right half stays an empty cell.
    EXPECT_TRUE(page.contains(u"</td><td width=\"50%\"></td></tr></table></body>"_s));

    // The closing tag is found whatever its case, and is kept as it was written.
    QString upper = u"<HTML><BODY>a</BODY></HTML>"_s;
    ASSERT_TRUE(GetCMSInfo(document, sig, {}, {}, upper, error, clock));
    EXPECT_TRUE(upper.contains(u"</table></BODY>"_s)) << upper.toStdString();
}

TEST_F(SignatureTableTest, ASignatureThatDoesNotReadHasItsRow)
{
    QByteArray garbage(600, 'x');
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty", {}}, {"too short", "0\x82"}, {"not a signature", garbage}};
    // The same signature file is overwritten on every pass, and each pass works on its own copy of
    // the page, so a table from an earlier pass cannot satisfy the checks. The second sample is
    // the start of a DER sequence whose length bytes are missing.
    for (const auto& c : cases) {
        const QString sig = write(u"doc.xml.sig"_s, c.bytes);
        QString shown = page;
        // True even for an unreadable signature: the trouble is reported as a verdict in the table
        // and not as a failed call.
        ASSERT_TRUE(GetCMSInfo(document, sig, {}, {}, shown, error, clock));
        EXPECT_TRUE(shown.contains(u"<table id=cmsInfo"_s)) << c.name;
        EXPECT_TRUE(shown.contains(u"<b><font color=red>подпись не читается</font></b>"_s)) << c.name;
        EXPECT_FALSE(shown.contains(u"подпись соответствует"_s)) << c.name;
    }
}

// Signed with RSA, the signature matches the document but is not the one the documents call for.
TEST_F(SignatureTableTest, AForeignAlgorithmGetsARemark)
{
    QString why;
    StandinSigner::CertificateOptions options;
    // This signer takes the place of the fixture's for this test only; the document stays the
    // same.
    options.rsa = true;
    auto rsa = StandinSigner::Create(options, why);
    ASSERT_TRUE(rsa) << why.toStdString();
    QFile in(document);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString sig = write(u"doc.xml.sig"_s, rsa->Sign(in.readAll(), {}, why));
    ASSERT_TRUE(GetCMSInfo(document, sig, {}, {}, page, error, clock));
    EXPECT_TRUE(page.contains(u"подпись соответствует документу"_s)) << page.toStdString();
    EXPECT_TRUE(page.contains(u"Замечание: подпись выполнена не по ГОСТ Р 34.10-2012"_s)) << page.toStdString();
}

TEST_F(SignatureTableTest, SignatureFilesAndTheAnswersCell)
{
    // Neither ".sig" nor ".p7s": the page stays as it is.
    const QString unchanged = page;
    // Old text is put in on purpose, to show that a call with nothing to check clears the error
    // and does not leave it for the caller to read.
    error = u"старая"_s;
    ASSERT_TRUE(GetCMSInfo(document, SignatureFileOf(document), {}, {}, page, error, clock));
    EXPECT_EQ(page, unchanged);
    EXPECT_TRUE(error.isEmpty());

    // With no ".sig" beside the document, SignatureFileOf must fall back to ".p7s".
    signFile(document, u"doc.xml.p7s"_s);
    EXPECT_EQ(SignatureFileOf(document), document + u".p7s"_s);
    ASSERT_TRUE(GetCMSInfo(document, SignatureFileOf(document), {}, {}, page, error, clock));
    EXPECT_TRUE(page.contains(u"подпись соответствует документу"_s));

    // A clarification notice as the answer, signed; then the same answer without a signature.
    const QString notice = write(u"notice.xml"_s,
        Cp1251::encode(
            u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
            u"<Файл ИдФайл=\"DP_UVUTOCH_2VQ1001_2VQ2002_20240320_6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D\"/>\n"_s));
    signFile(notice, u"notice.xml.sig"_s);
    // The answer's signature path is empty, and notice.xml.sig is found beside the answer. The red
    // heading in the right cell depends on the DP_UVUTOCH identifier inside the file.
    ASSERT_TRUE(GetCMSInfo(document, SignatureFileOf(document), notice, {}, page, error, clock));
    EXPECT_TRUE(page.contains(
        u"<td width=\"50%\"><font color=\"#605fa3\">&nbsp;<b><font color=red>Уведомление об уточнении"_s));
    // Now the ".sig" path is given outright but the file is gone. The call still returns true; the
    // error names the ".p7s" path, the last one tried, and the right cell carries the same
    // message.
    QFile::remove(notice + u".sig"_s);
    ASSERT_TRUE(GetCMSInfo(document, SignatureFileOf(document), notice, notice + u".sig"_s, page, error, clock));
    EXPECT_EQ(error, u"Не найден файл: "_s + notice + u".p7s"_s);
    EXPECT_TRUE(page.contains(u"<td width=\"50%\">Ошибка: <font color=red>Не найден файл: "_s));
}

// The text of a valid signature's cell must read on the page's white: WCAG's 4.5:1 for normal text.
TEST(SignatureCell, TextColoursReadOnWhite)
{
    // The WCAG relative luminance of a "#rrggbb" colour. Each pair of digits is scaled to 0..1 and
    // made linear before weighting: for "#605fa3" the pairs 60, 5f and a3 give about 0.133.
    auto luminance = [](const QString& hex) {
        double channels[3];
        for (int i = 0; i < 3; ++i) {
            const double c = hex.mid(1 + 2 * i, 2).toInt(nullptr, 16) / 255.0;
            channels[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return 0.2126 * channels[0] + 0.7152 * channels[1] + 0.0722 * channels[2];
    };
    // Matches quoted six-digit colours only, so an unquoted name such as color=red is not
    // measured.
    const QRegularExpression colour(u"color=\"(#[0-9a-fA-F]{6})\""_s);
    for (const bool notice : {false, true}) {
        const QString cell = SignatureCell(0, {}, {validRow()}, notice, utc(2025, 3, 15, 10));
        int seen = 0;
        for (auto it = colour.globalMatch(cell); it.hasNext(); ++seen) {
            const QString hex = it.next().captured(1);
            // White has luminance 1, hence 1.05 on top. For "#605fa3" it is 1.05 / 0.183, about
            // 5.7, which passes.
            EXPECT_GE(1.05 / (luminance(hex) + 0.05), 4.5) << hex.toStdString();
        }
        // Without this a cell that stopped naming a colour in the matched form would pass with
        // nothing measured.
        EXPECT_GT(seen, 0) << "the cell names its colour";
    }
}
