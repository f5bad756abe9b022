#pragma once

#include "DocKind.h"
#include "TDocList.h"

#include <QDate>
#include <QList>
#include <QString>

// The choices of the document search dialog, as they stand when "Поиск" is pressed; the defaults are the
// dialog's start state.
struct TDocSearchSettings
{
    bool Invoice = false; // invoices and correction invoices before 01.07.2017
    bool Act = true;
    bool Torg12 = true;
    bool OtherDocs = true; // informal files
    bool Type70 = true; // clarification notices
    bool Type71 = true; // cancellation proposals
    bool Utd = false; // УПД before 2020
    bool Ucd = true; // УКД to 30.09.2021
    bool Ucd2020 = true; // the 2020 УКД, by its three boxes
    bool Ucd2020Ucd = false;
    bool Ucd2020Trace = false;
    bool Ucd2020Mark = false;
    bool Utd2020 = true; // the 2020 УПД, by its three boxes
    bool Utd2020Utd = true;
    bool Utd2020Trace = true;
    bool Utd2020Mark = true;
    bool DateOn = true;
    QDate DT1;
    QDate DT2;
    QString DocName;
    QString Organization;
};

namespace DocSearch {

// "Укажите хотя бы один из типов документа для поиска"
QString NoKindText();

// The type codes the switches select, in the dialog's order.
QList<DocKind> Types(const TDocSearchSettings& s);

// The list condition ("where ..." with its bound values) of the filter search. False, with the message
// for the user, when no kind is switched on or the choices leave nothing to search by; no condition is
// made then. Dates are the local days as typed, the end bound below the next midnight. In the name and
// organisation patterns "*" is any text, and "%" and "_" typed by the user match themselves.
[[nodiscard]] bool FilterCondition(const TDocSearchSettings& s, TListCondition& condition, QString& message);

// The GUID search: the document and its answers (their parent GUID), without detached signatures. False
// with "Вы указали некорректный идентификатор - [text]" unless the text is 36 characters long.
[[nodiscard]] bool GuidCondition(const QString& text, TListCondition& condition, QString& message);

// The LIKE pattern of a typed text: upper case, the `wild` characters made "%", the pattern's own
// special characters escaped with "\", enclosed in "%".
QString LikePattern(const QString& text, const QString& wild);

} // namespace DocSearch
