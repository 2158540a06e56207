// The toolbar's flat button: flat until the mouse is over it, a picture and a caption, an optional down state.
#include "flat_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace plat {

// Draws a toolbar button from its own hover and down flags, while QAbstractButton keeps handling
// presses and clicks. Enter and leave events set the hover flag, and a left release changes the
// down state of a grouped button; both ask for a repaint, in which paintEvent works out bevel,
// shift and colours. No list of a group exists: its members are found among the parent's direct
// children by their index, so buttons under different parents do not affect each other.
FlatButton::FlatButton(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus); // a toolbar button never takes the keys from the board
}

FlatButton::FlatButton(const QString& caption, QWidget* parent) : FlatButton(parent) { setText(caption); }

void FlatButton::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    // The size hint depends on the picture, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void FlatButton::setTextColor(const QColor& color)
{
    text_ = color;
    update();
}

void FlatButton::setHoverTextColor(const QColor& color)
{
    hoverText_ = color;
    update();
}

void FlatButton::setFaceColor(const QColor& color)
{
    face_ = color;
    update();
}

void FlatButton::setGroupIndex(int group)
{
    group_ = group;
    // A button that is already down raises the others of the group it joins, so two are not left
    // down together.
    if (down_)
        setDownState(true);
}

void FlatButton::setAllowAllUp(bool allow)
{
    // Set here first, because the loop below is skipped for group 0 or a button without a parent.
    allowAllUp_ = allow;
    // The flag belongs to the whole group.
    if (group_ != 0 && parentWidget())
        for (FlatButton* other : parentWidget()->findChildren<FlatButton*>(Qt::FindDirectChildrenOnly))
            if (other->group_ == group_)
                other->allowAllUp_ = allow;
}

void FlatButton::setDownState(bool down)
{
    // Only going down touches the others. Their flags are written directly, since calling this
    // method on them would search the group again. allowAllUp_ is not consulted, so code can raise
    // the last down button even where a click cannot.
    if (down && group_ != 0 && parentWidget())
        for (FlatButton* other : parentWidget()->findChildren<FlatButton*>(Qt::FindDirectChildrenOnly))
            if (other != this && other->group_ == group_ && other->down_) {
                other->down_ = false;
                other->update();
            }
    if (down_ != down) {
        down_ = down;
        update();
    }
}

void FlatButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The down state changes before the click handler runs, which then sees the new state.
    if (event->button() == Qt::LeftButton && group_ != 0 && hitButton(event->position().toPoint()) && isEnabled()) {
        // A down button in a group that does not allow all up stays down, yet the release still
        // goes on to the base class below.
        if (!down_)
            setDownState(true);
        else if (allowAllUp_)
            setDownState(false);
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void FlatButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FlatButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

QSize FlatButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // Four pixels of margin on each side. A 16 by 16 picture with a caption 30 wide and 14 high
    // gives 8 + 16 + 30 + 4 = 58 by max(24, 22) = 24.
    int w = 8, h = 8;
    if (!picture_.isNull()) {
        w += picture_.width();
        h += picture_.height();
    }
    if (!text().isEmpty()) {
        w += fm.horizontalAdvance(text()) + (picture_.isNull() ? 0 : 4);
        h = std::max(h, fm.height() + 8);
    }
    return {w, h};
}

void FlatButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    if (face_.isValid())
        p.fillRect(r.adjusted(2, 2, -2, -2), face_);

    // isDown() is the base class's pressed state, apart from down_. A button that is down looks
    // sunk even when disabled or without the mouse over it.
    const bool sunk = down_ || (QAbstractButton::isDown() && hovered_);
    if (sunk || (hovered_ && isEnabled())) {
        // A one-pixel bevel: light on the top and left when raised, on the bottom and right when sunk.
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        p.setPen(sunk ? dark : light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(sunk ? light : dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }

    const int shift = sunk ? 1 : 0;
    const QFontMetrics fm(font());
    const int textWidth = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    const int gap = (!picture_.isNull() && textWidth) ? 4 : 0;
    // Picture, gap and caption are centred as one block: at width 100 with 16 + 4 + 30 the picture
    // starts at 25 and the caption at 45. A null picture has width 0 and drops out. The sunk shift
    // moves everything one pixel right and down.
    int x = (r.width() - picture_.width() - gap - textWidth) / 2 + shift;
    if (!picture_.isNull()) {
        p.drawPixmap(x, (r.height() - picture_.height()) / 2 + shift,
                     isEnabled() ? picture_
                                 : QPixmap::fromImage(picture_.toImage().convertToFormat(QImage::Format_Grayscale8)));
        x += picture_.width() + gap;
    }
    if (textWidth) {
        // Without a valid hover colour the normal one stays; the disabled colour overrides both.
        QColor color = hovered_ && hoverText_.isValid() ? hoverText_ : text_;
        if (!isEnabled())
            color = palette().color(QPalette::Disabled, QPalette::WindowText);
        p.setPen(color);
        p.setFont(font());
        p.drawText(QRect(x, shift, textWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

} // namespace plat
