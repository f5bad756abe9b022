#pragma once

#include <QString>
#include <QTemporaryDir>

// A private program folder for one test: QUILLVANE_HOME points at a fresh temporary folder for the
// lifetime of the object and is restored afterwards. HOME moves to its "home/" subfolder too, so that
// defaults under the user's home (the exchange folders "~/Monitoring/...") never reach the real one.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // The folder with a trailing '/'.
    QString dir() const;
    QString path(const QString& relative) const;

    // Copies a file from the shared test data (relative to shared/testdata) into the folder.
    QString copyShared(const QString& relativeSource, const QString& relativeTarget) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
    QByteArray m_previousHome;
    bool m_hadHome = false;
};

// Absolute path of a file below shared/testdata (read-only: copy before writing near it).
QString SharedTestData(const QString& relative);
