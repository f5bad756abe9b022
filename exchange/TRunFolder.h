#pragma once

#include <QDateTime>
#include <QString>

// The per-run temporary folder: the program folder's "tmp/" followed by the start moment as "yyMMddhhmmss"
// and '/'. Made when the run's services are built, with what earlier runs that ended without their clean-up
// left under "tmp/"; removed with everything in it when the services go, the last of them, once the data
// module has waited for its check task.
class TRunFolder
{
public:
    explicit TRunFolder(const QDateTime& startMoment);
    ~TRunFolder();
    TRunFolder(const TRunFolder&) = delete;
    TRunFolder& operator=(const TRunFolder&) = delete;

    // With a trailing '/'.
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};
