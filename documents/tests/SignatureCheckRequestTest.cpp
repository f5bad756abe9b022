/*
 * Checks the text side of a signature check protocol: Str2X, which spaces out a hex digest, and
 * CMSProtocolHtml, which fills a page template from a dataset of signatures. The second test
 * builds the dataset in memory, renders it and compares the whole page with one expected string.
 * The clock and the program name are passed in as arguments, so the output is the same on every
 * run.
 */
#include "SignatureCheckRequest.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SignatureCheckProtocol, Str2X)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {u""_s, u""_s},
        {u"A"_s, u"A"_s},
        {u"0A"_s, u"0A"_s},
        {u"0A1B2C"_s, u"0A 1B 2C"_s},
        {u"0A1B2"_s, u"0A 1B 2"_s},
    };
    // A digit without a pair keeps its own group: "0A1B2" gives "0A 1B 2", with no trailing space.
    for (const auto& c : cases)
        EXPECT_EQ(Str2X(c.in), c.out) << c.in.toStdString();
}

// One row per signature in the row block, the last row's file in the header, and nothing the
// workstation program wrote becomes markup or a key of the page.
TEST(SignatureCheckProtocol, RowsHeaderAndEscaping)
{
    ClientDataSet report;
    for (const char* name : {"FN", "FN_SIGNATURE", "SignerFullName", "MessageDigest"})
        report.AddFieldDef(QString::fromLatin1(name), FieldType::String, 200);
    report.AddFieldDef(u"DT_Signature"_s, FieldType::DateTime);
    report.CreateDataSet();
    const struct
    {
        QString fn, signer;
    } rows[] = {
        {u"C:\\in\\first.xml"_s, u"<script>alert(1)</script>"_s},
        {u"/in/second.xml"_s, u"#CurrentDate# #AppVersion#"_s},
        {u"/in/last.xml"_s, u"Петров & сын"_s},
    };
    for (const auto& r : rows) {
        report.Append();
        report.FieldByName(u"FN"_s).SetAsString(r.fn);
        report.FieldByName(u"FN_SIGNATURE"_s).SetAsString(r.fn + u".sig"_s);
        report.FieldByName(u"SignerFullName"_s).SetAsString(r.signer);
        report.FieldByName(u"MessageDigest"_s).SetAsString(u"ABCDEF"_s);
        report.FieldByName(u"DT_Signature"_s).SetAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7)));
        report.Post();
    }
    // The dataset has no INN field, so #INN# must come out empty. The second row's signer spells
    // real keys; its "#" becomes "&#35;", so filling the page's own #AppVersion# leaves that cell
    // alone.
    const QString page = CMSProtocolHtml(report,
        u"<h1>#filename#</h1><TEMPLATE>"
        u"<template_tr><tr><td>#FileName#|#FileNameCMS#|#SignerFullName#|#MessageDigest#|#DT_Signature#|#INN#</td></tr>"
        u"</template_tr><p>#CurrentDateTime# #AppVersion#</p>"_s,
        QDateTime(QDate(2024, 3, 16), QTime(8, 0, 1)), u"Quillvane.ЭДО 1.0"_s);
    EXPECT_EQ(page,
        u"<h1>last.xml</h1><TEMPLATE>"
        u"<tr><td>first.xml|first.xml.sig|&lt;script&gt;alert(1)&lt;/script&gt;|AB CD EF|15.03.2024 09:05:07|</td></tr>"
        u"<tr><td>second.xml|second.xml.sig|&#35;CurrentDate&#35; &#35;AppVersion&#35;|AB CD EF|15.03.2024 "
        u"09:05:07|</td></tr>"
        u"<tr><td>last.xml|last.xml.sig|Петров &amp; сын|AB CD EF|15.03.2024 09:05:07|</td></tr>"
        u"<p>16.03.2024 08:00:01 Quillvane.ЭДО 1.0</p>"_s);
}
