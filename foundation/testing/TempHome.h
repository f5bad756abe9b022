#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

    // Everything the folder's "LOG/" holds, for looking for a line or for a secret.
    QString logText() const;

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

// Whether the shared test data (published FNS schemas and samples in ../shared beside the checkout) is there.
// The schemas are the tax service's own files and stay out of the repository, so a lone clone has none.
bool SharedTestDataPresent();
// CI sets QV_REQUIRE_SHARED_DATA=1: there a missing ../shared fails the tests that need it, so a run can
// never pass by skipping them.
bool SharedTestDataRequired();
// Why a test that needs the shared data does not run.
std::string SharedTestDataMissingText();

// At the top of a test that reads the shared test data: skips it with the reason when the data is absent,
// or fails it when the data is required.
#define QV_NEEDS_SHARED_DATA()                                                                                         \
    do {                                                                                                               \
        if (!SharedTestDataPresent()) {                                                                                \
            if (SharedTestDataRequired())                                                                              \
                GTEST_FAIL() << SharedTestDataMissingText() << " (QV_REQUIRE_SHARED_DATA is set)";                     \
            GTEST_SKIP() << SharedTestDataMissingText();                                                               \
        }                                                                                                              \
    } while (false)
