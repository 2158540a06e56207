// Tests of the small widgets: the flat buttons' down state in a group, and the caption's title.
#include "flat_button.h"
#include "gradient_caption.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

using plat::FlatButton;

namespace {

// Sends the widgets real Qt events and checks what they report or paint. The button tests press
// and release through click, which calls the handlers directly and needs neither a shown window
// nor a running event loop. The caption tests render the widget into an image and compare pixels,
// and the activation test also waits on events through waitFor.
void click(FlatButton& b)
{
    const QPointF at(b.width() / 2.0, b.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, b.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&b, &press);
    // At the release the left button is already up, so it is named as the cause but not among the
    // buttons still held.
    QMouseEvent release(QEvent::MouseButtonRelease, at, b.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&b, &release);
}

} // namespace

TEST(FlatButton, LevelButtonsAreOneGroupThatMayBeAllUp)
{
    QWidget panel;
    std::vector<FlatButton*> levels;
    for (int i = 0; i < 5; ++i) {
        auto* b = new FlatButton(QString::number(i + 1), &panel);
        b->setGeometry(10 + 30 * i, 5, 25, 25);
        b->setGroupIndex(1);
        levels.push_back(b);
    }
    // Set on the first button only, yet the second one is clicked up below: the permission has to
    // hold for the whole group.
    levels[0]->setAllowAllUp(true);
    // The fifth level starts down, so that the click on the second has a button to push up.
    levels[4]->setDownState(true);
    int clicks = 0;
    bool downWhenClicked = false;
    // Notes the state from inside the handler, since a state that changed only after the signal
    // would look the same once click returns.
    QObject::connect(levels[1], &QAbstractButton::clicked, [&] {
        ++clicks;
        downWhenClicked = levels[1]->downState();
    });

    click(*levels[1]);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(downWhenClicked) << "the handler sees the new state";
    EXPECT_FALSE(levels[4]->downState());
    // A click on the button that is already down lets it up, and no other takes its place.
    click(*levels[1]);
    EXPECT_FALSE(levels[1]->downState()) << "all up is allowed";
    for (FlatButton* b : levels)
        EXPECT_FALSE(b->downState());

    // Declared after the panel, so it is destroyed first and leaves the panel's children before
    // the panel deletes them.
    FlatButton plain(QStringLiteral("Undo"), &panel);
    plain.setGeometry(200, 5, 48, 25);
    click(plain);
    EXPECT_FALSE(plain.downState()) << "a button outside any group never stays down";
}

TEST(GradientCaption, SetsItsWindowsTitle)
{
    QWidget window;
    auto* caption = new plat::GradientCaption(&window);
    caption->setCompanyText(QStringLiteral("Tilmorra Master"));
    caption->setCaption(QStringLiteral("Tilmorra Master "));
    // The caption is given with a space at its end, yet the title has one space between the two
    // texts and none after them.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tilmorra Master Tilmorra Master"));
    caption->resize(400, caption->sizeHint().height());
    QImage shot(caption->size(), QImage::Format_RGB32);
    caption->render(&shot);
    // Both pixels lie in the same row, two in from either end of the 400 wide strip, so only a
    // change along the width can tell them apart.
    EXPECT_NE(shot.pixel(2, 2), shot.pixel(398, 2)) << "a gradient from one end to the other";
}

TEST(GradientCaption, RepaintsWhenItsWindowIsActivatedOrLeft)
{
    // Nested as in the main window (a strip inside the menu area), so only the window itself hears
    // of its activation directly.
    QWidget window;
    QWidget strip(&window);
    auto* column = new QVBoxLayout(&strip);
    // Made without a parent; adding it to the strip's layout below gives it one, and with that an
    // owner.
    auto* caption = new plat::GradientCaption;
    caption->setColor(QColor(128, 0, 0));
    column->addWidget(caption);
    strip.resize(400, 40);
    QWidget other;
    other.setGeometry(500, 0, 100, 100);
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            // The event is only counted and goes on to the caption, which still paints itself.
            return false;
        }
    } count;
    caption->installEventFilter(&count);
    window.show();
    other.show();

    // Draws the caption into an image and takes a pixel at its left end, where the set colour
    // shows while the window is active.
    const auto leftColour = [&] {
        QImage shot(caption->size(), QImage::Format_RGB32);
        caption->render(&shot);
        return QColor(shot.pixel(1, 1));
    };
    // Activates the window, leaves it and comes back, so both directions of the change are
    // covered.
    for (QWidget* next : {&window, &other, &window}) {
        // Taken anew in each round, so paints from earlier rounds cannot satisfy the wait.
        const int before = count.paints;
        next->activateWindow();
        // Without the activation the checks after it would mean nothing, so the test stops here if
        // it does not come.
        ASSERT_TRUE(plat_test::waitFor([&] { return QApplication::activeWindow() == next; }, 5000));
        EXPECT_TRUE(plat_test::waitFor([&] { return count.paints > before; }, 5000))
            << "the strip is drawn again in its new colours";
        // The left end has the set colour exactly when the caption's own window is the active one.
        EXPECT_EQ(leftColour() == QColor(128, 0, 0), next == &window);
    }
}
