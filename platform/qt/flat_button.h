// The toolbar's flat button: flat until the mouse is over it, a picture and a caption, an optional down state.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

namespace plat {

// Raised while hovered, sunk while pressed or down. Buttons of one parent with the same non-zero
// group index work like speed buttons: clicking one puts it down and raises the others of the
// group; clicking a down button raises it only when the group allows all buttons up.
class FlatButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FlatButton(QWidget* parent = nullptr);
    FlatButton(const QString& caption, QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return picture_; }

    // The caption's colour, and the colour it takes while the mouse is over the button (by default the same).
    void setTextColor(const QColor& color);
    void setHoverTextColor(const QColor& color);
    // A filled rectangle behind the caption; invalid (the default) leaves the toolbar showing through.
    void setFaceColor(const QColor& color);

    void setGroupIndex(int group);
    int groupIndex() const { return group_; }
    void setAllowAllUp(bool allow);
    bool allowAllUp() const { return allowAllUp_; }
    void setDownState(bool down); // the button's own down state; raises the others of its group
    bool downState() const { return down_; }
    bool hovered() const { return hovered_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void nextCheckState() override {} // the down state is ours, not QAbstractButton's check state
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
    QColor text_ = Qt::black;
    QColor hoverText_;
    QColor face_;
    int group_ = 0;
    bool allowAllUp_ = false;
    bool down_ = false;
    bool hovered_ = false;
};

} // namespace plat
