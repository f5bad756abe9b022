#pragma once

#include <QString>
#include <QVariantMap>

class ClientDataSet;
class FbConnection;
class FbStatement;
class FbTransaction;

// Runs a SELECT in a read-only transaction of `connection` and replaces the table's structure and rows
// with its result: one field per result column, named by the column's alias and typed by its values
// (text when every value is null). Values in `params` are bound by name; a name the statement does not
// use is skipped. A statement that fails leaves the table as it was.
[[nodiscard]] bool QueryToDataSet(
    FbConnection& connection, const QString& sql, const QVariantMap& params, ClientDataSet& dataset, QString& error);

// Starts `tr`, prepares the SELECT on `st` and opens it with the values of `params` bound by name (a name
// the statement does not use is skipped).
[[nodiscard]] bool OpenQuery(
    FbTransaction& tr, FbStatement& st, const QString& sql, const QVariantMap& params, QString& error);
