#pragma once

#include <QDate>
#include <QDialog>
#include <QUrl>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QWidget;
class IWorkerJobs;
struct TProgramServices;
class TFrm_DBManager;
class TFrm_Dev;

// "Настройки": the workstation program's configuration folder with what it lists, the own participants, and
// the program's few options. Every change the user makes is written to the ini file at once; filling the
// controls when the window is shown writes nothing.
class TFrm_Settings : public QDialog
{
    Q_OBJECT
public:
    TFrm_Settings(TProgramServices& program, IWorkerJobs& jobs, QWidget* parent = nullptr);
    ~TFrm_Settings() override;

    // Puts a skin in force (tests watch it).
    std::function<void(const QString& name, bool active)> Skin;

    // ---- handlers (tests call them as the controls do) ---------------------------------------------------
    void FormShow();
    void btnSelectAwpDirClick();
    void btnDeleteUserClick();
    void btnAdminClick();
    void btnDBManagerClick();
    void btnDownloadClick();
    // Saves the typed administrator password (never shown: the field starts empty).
    void btnAdminPasswordClick();

    // ---- controls ---------------------------------------------------------------------------------------
    QTabWidget* Pages = nullptr;
    QLineEdit* Dir_AWP = nullptr;
    QPushButton* btnSelectAwpDir = nullptr;
    QGroupBox* Panel_AWP_Settings = nullptr;
    QLineEdit* Dir_CF = nullptr;
    QLineEdit* Dir_CF2 = nullptr;
    QLineEdit* Dir_EDI = nullptr;
    QLineEdit* Dir_Invoices = nullptr;
    QLineEdit* Dir_Notifications = nullptr;
    QLineEdit* Dir_Requests = nullptr;
    QTableView* GridUsers = nullptr;
    QPushButton* btnDeleteUser = nullptr;
    QSpinBox* SelectTOPx_V = nullptr;
    QPushButton* btnAdmin = nullptr;
    QCheckBox* chk_SkinUse = nullptr;
    QGroupBox* rgbx_SkinName = nullptr;
    QButtonGroup* m_skins = nullptr;
    QLineEdit* AdminPasswordEdit = nullptr;
    QPushButton* btnAdminPassword = nullptr;
    QPushButton* btnDBManager = nullptr;
    QPushButton* btnDownload = nullptr;
    QCheckBox* chk_UseThreadExportDoc = nullptr;
    QCheckBox* chk_UseSimpleCPL = nullptr;
    QCheckBox* chkIncludeXSInoNamespaceSchemaLocation = nullptr;

    // The windows opened from here, once created (tests look at them).
    TFrm_DBManager* DBManager() const { return m_dbManager; }
    TFrm_Dev* Dev() const { return m_dev; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildFoldersPage();
    QWidget* buildUsersPage();
    QWidget* buildOptionsPage();
    void showAwpSettings();
    void skinUseChanged(bool checked);
    void skinChosen(int index);
    void limitChanged(int value);
    // Tells the main window when the own participants are other than `before`.
    void announceOwnParticipants(const QString& before);
    void writeFlag(const QString& section, const QString& key, bool on);

    TProgramServices& m_program;
    // The maintenance window's jobs.
    IWorkerJobs& m_jobs;
    // Set while the window fills its controls: nothing the controls report then is a user's change.
    bool m_filling = false;
    TFrm_DBManager* m_dbManager = nullptr;
    TFrm_Dev* m_dev = nullptr;
};

// Skins by their names in the settings, drawn by the Qt style and a palette of each; off gives the
// platform's own look.
void ApplySkin(const QString& name, bool active);
