#pragma once

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

class FbConnection;
class FbStatement;
class FbTransaction;
class TDatabase;
struct TDocument;

// The statement helpers the parts of the document store share; not for use outside the store.
namespace StoreSql {

extern const QString kCrLf;
extern const QString kQueryError;
extern const QString kUpdateError;

using Params = std::initializer_list<std::pair<QString, QVariant>>;

[[nodiscard]] bool prepareBound(FbStatement& st, FbTransaction& tr, const QString& sql, Params params, QString& error);
[[nodiscard]] bool run(
    FbConnection& db, FbTransaction& tr, const QString& sql, Params params, QString& error, qint64* rows = nullptr);
// Runs one change in its own transaction on the main connection, under the store lock.
[[nodiscard]] bool runOnMain(TDatabase& db, const QString& sql, Params params, QString& error, qint64* rows = nullptr);
// Reads one DOCS row into a cleared record; no row leaves it cleared and is no error.
[[nodiscard]] bool readDocument(
    FbConnection& db, FbTransaction& tr, const QString& guid, TDocument& doc, QString& error);

} // namespace StoreSql
