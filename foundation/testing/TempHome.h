#pragma once

#include <QString>
#include <QTemporaryDir>

// A private program folder for one test: QUILLVANE_HOME points at a fresh temporary folder for the
// lifetime of the object and is restored afterwards.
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
};

// Absolute path of a file below shared/testdata (read-only: copy before writing near it).
QString SharedTestData(const QString& relative);
