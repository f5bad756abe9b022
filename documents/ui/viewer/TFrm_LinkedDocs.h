#pragma once

#include "ClientDataSet.h"
#include "LinkedDocsGrid.h"

#include <QWidget>

class IViewerRoads;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
struct TProgramServices;
class TLinkedDocsZipJob;

// "Документооборот": the documents linked to one document, as the opener's Q_LinkedDocs held them when it
// called ShowLinked; the window keeps its copy and never reloads it. A row opens in its viewer; "save all"
// packs every row with its signatures into one zip off the main thread.
class TFrm_LinkedDocs : public QWidget
{
    Q_OBJECT
public:
    // A row opens through the viewing dispatch of `roads`.
    TFrm_LinkedDocs(TProgramServices& program, IViewerRoads& roads, QWidget* parent = nullptr);
    ~TFrm_LinkedDocs() override;

    // Caption, a copy of the rows, shown and raised.
    void ShowLinked(const ClientDataSet& rows, const QString& caption);

    void DBGridEhDblClick();
    // BitBtn1: the listed documents into a zip archive the user names.
    void SaveToZipClick();

    QTableWidget* Grid() const { return DBGridEh; }
    QString FileNameText() const;
    bool SaveRunning() const;
    bool ProgressShown() const;

signals:
    // The save-all has ended, with or without an archive.
    void saveFinished();

private:
    TProgramServices& m_program;
    IViewerRoads& m_roads;
    // The rows shown.
    ClientDataSet m_linked;
    QTableWidget* DBGridEh = nullptr;
    QLineEdit* m_fileName = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QProgressBar* PB = nullptr;
    TLinkedDocsZipJob* m_zip = nullptr;
};
