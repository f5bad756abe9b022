#pragma once

#include "TDocument.h"
#include "TFrm_Exchange.h"

#include <QDialog>

#include <functional>

class ClientDataSet;
class ClientDataSetModel;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

struct TProgramServices;
class TFullTextHitOpenJob;

// The hits of the main window's full-text search (`hits`, the data module's CdsFTSearch), sorted and filtered in
// memory. A double click opens a hit: answers and notices through the document they answer. The export
// runs in the full-text search unit (TFullTextHitOpenJob), so the window never waits on the database.
class TFrm_FullTextSearchResults : public QDialog, public IFullTextSearchResults
{
    Q_OBJECT
public:
    TFrm_FullTextSearchResults(TProgramServices& program, ClientDataSet& hits, QWidget* parent = nullptr);
    ~TFrm_FullTextSearchResults() override;

    // ---- IFullTextSearchResults ----------------------------------------------------------------------
    void BeginSearch(const QString& caption, int rows) override;
    void Progress(int position) override;
    void HitAdded() override;
    void EndSearch() override;

    // ---- what the main window plugs in ---------------------------------------------------------------
    std::function<void()> CancelSearch;
    std::function<bool(const QString& file, TDocument& document, QString& info)> DocumentView;
    std::function<void(const TDocument& document)> ShowUnknownTypeCard;

    // Answer titles and notices open the document they answer.
    static bool OpensParent(DocKind type);

    // ---- handlers ------------------------------------------------------------------------------------
    void EDOGridDblClick();
    void btn_CancelSearchClick();
    bool Opening() const;

    QTableView* EDOGrid = nullptr;
    QWidget* PanelWait = nullptr;
    QPushButton* btn_CancelSearch = nullptr;
    QProgressBar* PB = nullptr;
    QLabel* Footer = nullptr;

signals:
    // An opening of a hit has ended (shown, or its failure told).
    void hitOpened();

private:
    void UpdateFooter();
    void Opened(const TDocument& document, const QString& error, bool exportFailed);

    TProgramServices& m_program;
    ClientDataSet& m_hits;
    ClientDataSetModel* m_model = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
    TFullTextHitOpenJob* m_opening = nullptr;
};
