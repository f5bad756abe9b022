#pragma once

#include "ClientDataSet.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The reference lists that ship with the program and are open from start: countries (ОКСМ), units of
// measure (ОКЕИ), currencies and the kinds of goods rows. The classifiers are compiled in as data; the
// tables are read-only for everyone but may be bound to lookup columns and choice lists. A classifier's
// code is text as the classifier writes it ("055", "031"): the documents' schemas want its leading zeros.
class TReferenceTables
{
public:
    TReferenceTables();
    TReferenceTables(const TReferenceTables&) = delete;
    TReferenceTables& operator=(const TReferenceTables&) = delete;

    // `id` text (3), `name` text (100): the countries sorted by name.
    ClientDataSet CDS_Countries;
    // `ID` text (4), `fullname` text (250), `simplename` text (100), `name` text (100): code, full name,
    // national and international designation.
    ClientDataSet CDS_Units_OKEI;
    // `id` integer, `name` text.
    ClientDataSet CDS_Currency;
    ClientDataSet CDS_InvCurrency;
    // `id` integer, `name` text (50): the kind of a goods row (ПрТовРаб).
    ClientDataSet dsCDS_UTD_TypeRecord;

    // The unit's national designation, `defaultName` when the table is closed or lacks the code.
    void Get_OKEIByID(const QString& code, const QString& defaultName, QString& name) const;
    // The country's name; 980 and 981 name the unions that the classifier has no row for.
    void Get_CountryByID(const QString& code, const QString& defaultName, QString& name) const;
    // The same for a code read as a number from a received file (55 is the classifier's "055").
    void Get_OKEIByID(int code, const QString& defaultName, QString& name) const;
    void Get_CountryByID(int code, const QString& defaultName, QString& name) const;

    // A classifier's code as it writes it: three digits at least, with its leading zeros ("55" and 55
    // give "055"); a code of four digits stays as it is, no code ("", 0) gives "".
    static QString CodeText(const QVariant& code);

    // The rows of an RFC 4180 CSV text (header row included), for the compiled-in classifiers.
    static QList<QStringList> ParseCsv(const QString& text);

private:
    QHash<QString, QString> m_okei;
    QHash<QString, QString> m_countries;
};
