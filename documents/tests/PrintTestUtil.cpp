/*
 * Turns a fill list into a map of key to value by filling a page made of its own keys, then checks
 * single values of that map. A separate check looks at a whole page for values that must show as
 * text.
 */
#include "PrintTestUtil.h"
#include "UpdFixture.h"

using namespace Qt::StringLiterals;

namespace PrintTest {

QMap<QString, QString> ProbeAll(const PrintTemplate::FillList& fills)
{
    QStringList names;
    QSet<QString> seen;
    for (const QString& name : fills.names()) {
        // The first spelling of a name is the one kept.
        if (!seen.contains(name.toCaseFolded())) {
            seen.insert(name.toCaseFolded());
            names.append(name);
        }
    }
    QString page = UpdFixture::Probe(names);
    fills.applyTo(page);
    return UpdFixture::ReadProbe(page);
}

void ExpectKey(const QMap<QString, QString>& values, const QString& key, const QString& expected, Match match)
{
    // The assertion leaves the function, otherwise a missing key would read as empty and pass a
    // Lacks check.
    ASSERT_TRUE(values.contains(key)) << "the renderer does not fill " << qPrintable(key);
    const QString value = values.value(key);
    switch (match) {
    case Match::Equals:
        EXPECT_EQ(value, expected);
        break;
    case Match::Contains:
        EXPECT_TRUE(value.contains(expected)) << qPrintable(value);
        break;
    case Match::Lacks:
        EXPECT_FALSE(value.contains(expected)) << qPrintable(value);
        break;
    }
}

void ExpectInjectedValuesShownAsText(const QString& page)
{
    EXPECT_FALSE(page.contains(u"<script"_s, Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains(u"<img"_s, Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains(u"<iframe"_s, Qt::CaseInsensitive));
    // The absence checks alone would also pass on a page that dropped the values.
    EXPECT_TRUE(page.contains(u"&lt;script&gt;alert(1)&lt;/script&gt;"_s));
    EXPECT_TRUE(page.contains(u"&#35;ИдФайл&#35;"_s));
}

} // namespace PrintTest
