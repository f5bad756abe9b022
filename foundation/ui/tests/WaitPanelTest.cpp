#include "WaitPanel.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every part shown has at least the size it asks for and lies inside the panel's frame.
void ExpectWhole(const TWaitPanel& panel)
{
    const QRect inside = panel.contentsRect();
    for (const QWidget* part : panel.findChildren<QWidget*>()) {
        if (part->isHidden())
            continue;
        SCOPED_TRACE(part->metaObject()->className());
        EXPECT_GE(part->width(), part->sizeHint().width());
        EXPECT_GE(part->height(), part->sizeHint().height());
        EXPECT_TRUE(inside.contains(part->geometry()));
    }
}

void ExpectCentred(const TWaitPanel& panel, const QWidget& area)
{
    EXPECT_LE(qAbs(panel.geometry().center().x() - area.rect().center().x()), 1);
    EXPECT_LE(qAbs(panel.geometry().center().y() - area.rect().center().y()), 1);
}

} // namespace

TEST(WaitPanel, TakesTheSizeOfWhatItShowsAndStaysCentred)
{
    QWidget area;
    area.resize(900, 600);
    TWaitPanel panel(&area);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    EXPECT_TRUE(panel.isHidden());

    // The caption alone, then the bar and the button shown after the panel, as the works do it.
    panel.Start(u"Пожалуйста, подождите ..."_s);
    QApplication::processEvents();
    ExpectWhole(panel);
    const int captionOnly = panel.height();
    panel.Bar()->setRange(0, 20);
    panel.Bar()->setValue(5);
    panel.Bar()->show();
    panel.CancelButton()->show();
    QApplication::processEvents();
    ExpectWhole(panel);
    EXPECT_GT(panel.height(), captionOnly + panel.Bar()->sizeHint().height());
    EXPECT_EQ(panel.Bar()->text(), u"25 %"_s);
    ExpectCentred(panel, area);

    // A caption longer than the panel's width widens it; the panel follows a resize of the area.
    panel.SetCaption(u"Создание PDF: страницы документа складываются в файл ..."_s);
    area.resize(1200, 800);
    QApplication::processEvents();
    ExpectWhole(panel);
    ExpectCentred(panel, area);

    // The button is pressed as a person presses it.
    QSignalSpy cancelled(&panel, &TWaitPanel::cancelClicked);
    QTest::mouseClick(panel.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 1);

    // Stopped, it hides the bar and the button with it: the next work shows only what it has.
    panel.Stop();
    EXPECT_TRUE(panel.isHidden());
    panel.Start(u"Подождите ..."_s);
    QApplication::processEvents();
    EXPECT_TRUE(panel.Bar()->isHidden());
    EXPECT_TRUE(panel.CancelButton()->isHidden());
    EXPECT_EQ(panel.height(), captionOnly);
    ExpectWhole(panel);
}
