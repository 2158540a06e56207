// The gradient caption strip at the top of the main and splash windows: company text, application name, caption.
#include "gradient_caption.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace plat {

// Paints a one-line title strip and keeps the enclosing window's title equal to the texts it
// holds. The text setters store their value and go through updateTitle, which passes fullTitle to
// the window and schedules a repaint; the font and colour setters only repaint, the font one also
// asking for a new layout because sizeHint depends on it. Whether the window is active is not
// stored: paintEvent asks windowActive each time, so the event handlers need only call update when
// it changes.
GradientCaption::GradientCaption(QWidget* parent) : QWidget(parent)
{
    companyFont_ = font();
    companyFont_.setBold(true);
    companyFont_.setItalic(true);
    companyActive_ = palette().color(QPalette::ToolTipBase); // the desktop's info background
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GradientCaption::setCompanyText(const QString& text)
{
    company_ = text;
    updateTitle();
}

void GradientCaption::setCompanyFont(const QFont& font)
{
    companyFont_ = font;
    updateGeometry();
    update();
}

void GradientCaption::setCompanyColors(const QColor& active, const QColor& inactive)
{
    companyActive_ = active;
    companyInactive_ = inactive;
    update();
}

void GradientCaption::setApplicationName(const QString& name)
{
    appName_ = name;
    updateTitle();
}

void GradientCaption::setCaption(const QString& caption)
{
    caption_ = caption;
    updateTitle();
}

void GradientCaption::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QString GradientCaption::fullTitle() const
{
    // A blank text drops out, so it leaves no doubled blank: "A", "" and " B " give "A B".
    QStringList parts;
    for (const QString& s : {company_, appName_, caption_})
        if (!s.trimmed().isEmpty())
            parts << s.trimmed();
    return parts.join(QLatin1Char(' '));
}

bool GradientCaption::windowActive() const { return window() && window()->isActiveWindow(); }

void GradientCaption::updateTitle()
{
    // A strip without a parent is its own window and is given no title.
    if (window() && window() != this)
        window()->setWindowTitle(fullTitle());
    update();
}

QSize GradientCaption::sizeHint() const
{
    const int h = std::max(QFontMetrics(companyFont_).height(), QFontMetrics(font()).height()) + 6;
    return {200, h};
}

void GradientCaption::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::ParentChange) {
        // After a move to a new parent, window() may be another window that does not have the
        // title yet.
        if (event->type() == QEvent::ParentChange)
            updateTitle();
        update();
    }
    QWidget::changeEvent(event);
}

bool GradientCaption::event(QEvent* event)
{
    // Only the window itself gets ActivationChange; a strip nested inside it hears of the change
    // through these two, which the window passes down to its children.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return QWidget::event(event);
}

void GradientCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool active = windowActive();
    // Like a desktop title bar: the caption colour fading lighter while active, greys while not.
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, active ? color_ : QColor(128, 128, 128));
    // lighter(250) multiplies the HSV value by 2.5; what exceeds the maximum is taken off the
    // saturation, so maroon ends as a paler red.
    g.setColorAt(1, active ? color_.lighter(250) : QColor(192, 192, 192));
    p.fillRect(rect(), g);

    int x = 6;
    // Centres the widget font's line and gives one baseline for all three texts. Height 24, ascent
    // 14 and descent 4 give 17, so the line runs from 3 to 21.
    const int base = (height() + QFontMetrics(font()).ascent() - QFontMetrics(font()).descent()) / 2;
    if (!company_.isEmpty()) {
        p.setFont(companyFont_);
        p.setPen(active ? companyActive_ : companyInactive_);
        p.drawText(x, base, company_);
        x += QFontMetrics(companyFont_).horizontalAdvance(company_ + QLatin1Char(' '));
    }
    const QColor text = active ? QColor(Qt::white) : QColor(224, 224, 224);
    p.setPen(text);
    if (!appName_.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(x, base, appName_);
        x += QFontMetrics(bold).horizontalAdvance(appName_ + QLatin1Char(' '));
    }
    if (!caption_.isEmpty()) {
        p.setFont(font());
        p.drawText(x, base, caption_);
    }
}

} // namespace plat
