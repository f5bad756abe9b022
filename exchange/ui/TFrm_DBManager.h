#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>

class QComboBox;
class QProgressBar;
class QPushButton;
class QWidget;
class IWorkerJobs;
struct TProgramServices;
class TThreadWork;

// "Работа с базой данных": backup into a ".hvdb2" archive, restore from one, the check of the database in
// four modes and the report on its content. The long jobs run as the data module's worker jobs (`jobs`); the
// buttons wait meanwhile.
class TFrm_DBManager : public QDialog
{
    Q_OBJECT
public:
    TFrm_DBManager(TProgramServices& program, IWorkerJobs& jobs, QWidget* parent = nullptr);

    // Starts a prepared job (tests look at it first).
    std::function<void(TThreadWork* job)> StartJob;

    // How long the notice of a job on a file of that size stays: a second per 10 MB, plus 5.
    static int NoticeSeconds(const QString& file);
    // The validation job of a mode entry (-1 for none chosen).
    static int ValidationTask(int modeIndex);

    void btnBackupClick();
    void btnRestoreClick();
    void btnReportClick();
    void btnValidateClick();
    void DBManagerThreadFinish(TThreadWork* job);
    // The confirmation of a restore whose archive the job has read: the archive's date and documents against
    // the working database's, and the documents the restore brings back from the processed packets.
    QString RestoreQuestion(const TThreadWork& job);

    bool JobRunning() const;

    QProgressBar* PB_Wait = nullptr;
    QWidget* DBPanel = nullptr;
    QPushButton* btnBackup = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnReport = nullptr;
    QPushButton* btnValidate = nullptr;
    QComboBox* cmbx_validatemode = nullptr;

signals:
    // A job ended and the window is idle again.
    void jobFinished();

private:
    // A job prepared and its window state set; DBManagerThreadFinish gets its end.
    TThreadWork* runJob(int task, const QString& target, const QString& notice, const QString& sizeOf);

    TProgramServices& m_program;
    IWorkerJobs& m_jobs;
};
