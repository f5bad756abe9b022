#pragma once

#include "TDocument.h"

#include <QDateTime>
#include <QString>

#include <functional>

class ClientDataSet;
class QTableWidget;
class QVariant;
class QWidget;
class IUserNotices;
class IViewerRoads;
class TLinkedDocsZipJob;
struct TProgramServices;

// The list of linked documents as the viewer's bottom panel and the linked-documents window show it,
// and what both do with one of its rows.
namespace LinkedDocsGrid {

// The grid: type icon, "Документ", "Отправлен", "Отправитель", "Получатель", "Исходный документ";
// read-only, one row selected at a time.
QTableWidget* Create(QWidget* parent);
// The rows of the table, the first current. The name cell keeps the row's FILEGUID (Qt::UserRole) and
// FILENAME (Qt::UserRole + 1).
void Fill(QTableWidget* grid, ClientDataSet& linked);
QString GuidAt(const QTableWidget* grid, int row);
QString FileNameAt(const QTableWidget* grid, int row);

// A folder of its own in the per-run folder, named by the moment `now` (the run's clock's) in `format`.
QString WorkFolder(const QString& tempDir, const QDateTime& now, const QString& format);

// The worker's side of a linked-documents task: the rows on a connection of its own, handed back in
// `param` with the outcome.
void RunLoad(const std::function<bool(const QString&, ClientDataSet&, QString&)>& load, QVariant& param);
// The main thread's side once the task ended: the rows into `target` (true), or the failure logged and
// shown in a box titled "Ошибка при запросе списка документов" (false; nothing is told for a text that
// was no GUID).
bool TakeLoaded(TProgramServices& program, QWidget* window, const QVariant& result, ClientDataSet& target);

// Exports the grid's current row (with its signatures) into a work folder of its own and shows it through
// the viewing dispatch of `roads`; a failed export is logged and shown, a refusal of the dispatch tells its
// reason. No row, nothing.
void OpenCurrentRow(TProgramServices& program, QWidget* window, const QTableWidget* grid, IViewerRoads& roads);

// What both windows tell of their archive: a row that could not be exported (logged and shown), the
// archive written (a notification) or not (logged and shown, the work folder opened for the user).
void TellZipOutcome(IUserNotices& notices, QWidget* window, TLinkedDocsZipJob* zip);

} // namespace LinkedDocsGrid
