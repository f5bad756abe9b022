#pragma once

// Helpers of the print form and answer tests: the fixture folders and titles, the templates as the program
// ships them, the keys a page still holds.

#include "FnsAct.h"
#include "FnsTorg12.h"
#include "FnsUkd501.h"
#include "FnsUpd2020.h"
#include "PrintTemplate.h"
#include "TempHome.h"
#include "Unit_FS.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace PrintTest {

// A fixture of the format tests.
inline QString FormatsData(const QString& name)
{
    return QStringLiteral(QV_SOURCE_DIR "/formats/tests/data/") + name;
}

// A fixture beside these tests.
inline QString DocumentsData(const QString& name)
{
    return QStringLiteral(QV_SOURCE_DIR "/documents/tests/data/") + name;
}

// A template of the program's "Templates/".
inline QString ShippedTemplate(const QString& name)
{
    return Get_Text(QStringLiteral(QV_SOURCE_DIR "/Templates/") + name);
}

// The "#KEY#" markers left in a page, in their order.
inline QStringList Keys(const QString& page)
{
    static const QRegularExpression key(QStringLiteral("#[\\p{L}\\p{N}_.]+#"));
    QStringList keys;
    auto it = key.globalMatch(page);
    while (it.hasNext())
        keys.append(it.next().captured());
    return keys;
}

// A fixture as its reader gives it; a file that does not read fails the test. A reader's further parameters
// (the list its messages may go to) are left empty.
template <typename Rec, typename... Further>
Rec ReadFixture(bool (*read)(const QString&, Rec&, QString&, Further...), const QString& file)
{
    Rec rec;
    QString error;
    EXPECT_TRUE(read(file, rec, error, Further {}...)) << error.toStdString();
    return rec;
}

// A title written under the temporary folder as the file its ИдФайл names; a failed write fails the test.
template <typename Rec>
QString SaveTitle(
    const TempHome& home, const Rec& rec, bool (*save)(const QString&, const Rec&, QString&, QStringList*))
{
    const QString path = home.path(rec.ИдФайл + QStringLiteral(".xml"));
    QString error;
    EXPECT_TRUE(save(path, rec, error, nullptr)) << error.toStdString();
    return path;
}

// A seller title among the fixtures and its buyer's (the act's customer's) title, each with its reader.
template <typename Seller, typename Buyer> struct TitlePair
{
    QString sellerFile;
    QString buyerFile;
    bool (*readSeller)(const QString&, Seller&, QString&, QStringList*);
    bool (*readBuyer)(const QString&, Buyer&, QString&, QStringList*);

    Seller seller() const { return ReadFixture(readSeller, sellerFile); }
    Buyer buyer() const { return ReadFixture(readBuyer, buyerFile); }
};

inline const TitlePair<TKORSCHFDOPPR, TKORSCHFDOPPOK> kUkd {
    DocumentsData(QStringLiteral("ON_KORSCHFDOPPR_2VQ2002_2VQ1001_20240325_2D3E4F50-6172-4384-95A6-B7C8D9E0F1A2.xml")),
    DocumentsData(QStringLiteral("ON_KORSCHFDOPPOK_2VQ1001_2VQ2002_20240326_4F506172-8394-45A6-B7C8-D9E0F1A2B3C4.xml")),
    KORSCHFDOPPR_Read, KORSCHFDOPPOK_Read};
inline const TitlePair<TNSCHFDOPPR, TNSCHFDOPPOK> kUpd2020 {
    DocumentsData(QStringLiteral("ON_NSCHFDOPPR_2VQ2002_2VQ1001_20240315_7C1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E4F.xml")),
    DocumentsData(QStringLiteral("ON_NSCHFDOPPOK_2VQ1001_2VQ2002_20240318_7C1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E4F.xml")),
    ON_NSCHFDOPPR_Read, ON_NSCHFDOPPOK_Read};
inline const TitlePair<TTOVTORGPR, TTOVTORGPOK> kTorg {FormatsData(QStringLiteral("DP_TOVTORGPR_seller.xml")),
    FormatsData(QStringLiteral("DP_TOVTORGPOK_buyer.xml")), TOVTORG_Read, TOVTORGPOK_Read};
inline const TitlePair<TREZRUISP, TREZRUZAK> kAct {FormatsData(QStringLiteral("DP_REZRUISP_executor.xml")),
    FormatsData(QStringLiteral("DP_REZRUZAK_customer.xml")), REZRUISP_Read, REZRUZAK_Read};

// A probe page naming every key of the fills once (names differing only in case are one key), filled and
// read back as key -> value.
QMap<QString, QString> ProbeAll(const PrintTemplate::FillList& fills);

enum class Match { Equals, Contains, Lacks };

// One key of a probe page filled from the fixture titles, the case changing one thing: `seller` changes the
// seller title (may be empty), `buyer` the buyer's title (empty: there is no buyer's title).
template <typename Seller, typename Buyer> struct KeyCase
{
    const char* what;
    std::function<void(Seller&)> seller;
    std::function<void(Buyer&)> buyer;
    QString key;
    QString expected;
    Match match = Match::Equals;

    // The case's records made from the fixture's, given to `fills` with the goods rows as "{number:name}", on a
    // probe page read back; `noBuyer` is what the page gets when there is no buyer's title.
    QMap<QString, QString> render(Seller title, Buyer noBuyer, const std::function<Buyer()>& fixtureBuyer,
        PrintTemplate::FillList (*fills)(const Seller&, const Buyer&, const QString&)) const
    {
        if (seller)
            seller(title);
        if (buyer) {
            noBuyer = fixtureBuyer();
            buyer(noBuyer);
        }
        return ProbeAll(fills(title, noBuyer, QStringLiteral("{#НомСтр#:#НаимТов#}")));
    }

    friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }
};

template <typename Case> class KeyTest : public ::testing::TestWithParam<Case>
{
};

// The key's value on the page read back, compared as the case says; a key the page lacks fails.
void ExpectKey(const QMap<QString, QString>& values, const QString& key, const QString& expected, Match match);

// Values a test document carries to try the page: a script in a name, an image in another, a closing tag
// and an iframe, and a template key as a number. None of them may become markup or a key.
void ExpectInjectedValuesShownAsText(const QString& page);

} // namespace PrintTest
