// Escape closes the document windows that live on their own, as it closes a dialog.

#include "ViewerFixture.h"

#include "TFrm_CreateNotification.h"
#include "TFrm_DocViewer.h"
#include "TFrm_DocViewerUnknownType.h"
#include "TFrm_InvoiceKORSFAKT.h"
#include "TFrm_LinkedDocs.h"
#include "TFrm_PRANNUL.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

#include <functional>

namespace {

class EscapeClosesWindows : public ViewerTest
{
};

TEST_F(EscapeClosesWindows, EachWindowClosesOnEscape)
{
    struct Case
    {
        const char* window;
        std::function<QWidget*()> make;
    } const cases[] = {
        {"Информация о документе", [this] { return new TFrm_DocViewerUnknownType(*dm, {}); }},
        {"Связанные документы", [this] { return new TFrm_LinkedDocs(*dm, {}); }},
        {"Извещение о получении", [this] { return new TFrm_CreateNotification(*dm); }},
        {"Предложение об аннулировании", [this] { return new TFrm_PRANNUL(*dm); }},
        {"viewer", [this] { return new TFrm_DocViewer(*dm); }},
        {"УКД", [this] { return new TFrm_InvoiceKORSFAKT(*dm); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QPointer<QWidget> window = c.make();
        window->show();
        // The window's own Escape, active wherever its focus is inside it.
        QShortcut* escape = nullptr;
        for (QShortcut* s : window->findChildren<QShortcut*>()) {
            if (s->key() == QKeySequence(Qt::Key_Escape))
                escape = s;
        }
        ASSERT_NE(escape, nullptr);
        EXPECT_EQ(escape->context(), Qt::WindowShortcut);
        EXPECT_EQ(escape->parent(), window.data());
        emit escape->activated();
        EXPECT_TRUE(!window || !window->isVisible());
        delete window.data();
    }
}

} // namespace
