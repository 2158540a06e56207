// TUrlLabel: a text label that looks and acts like a web link, with a "Copy" context menu.
#include "url_label.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>

#include "tilmorra_pictures.h"

namespace tilmorra {

namespace {

UrlOpenHook& openHook()
{
    static UrlOpenHook hook;
    return hook;
}

QCursor handCursor()
{
    const QPixmap picture(QString::fromLatin1(tilmorra_pictures::kHandCursor));
    if (picture.isNull())
        return QCursor(Qt::PointingHandCursor);
    return QCursor(picture, tilmorra_pictures::kHandCursorHotX, tilmorra_pictures::kHandCursorHotY);
}

} // namespace

void setUrlOpenHook(UrlOpenHook hook) { openHook() = std::move(hook); }

QString UrlLabelTarget(const QString& url, const QString& caption)
{
    const QString target = url.trimmed().isEmpty() ? caption : url;
    return target.trimmed().isEmpty() ? QString() : target;
}

bool IsOpenableLink(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return false;
}

TUrlLabel::TUrlLabel(QWidget* parent) : QLabel(parent) { Setup(); }

TUrlLabel::TUrlLabel(const QString& caption, const QString& url, QWidget* parent) : QLabel(parent), URL(url)
{
    Setup();
    setText(caption);
}

TUrlLabel::~TUrlLabel() = default; // the menu is a child and goes with the label

void TUrlLabel::Setup()
{
    // The caption is shown as it is: no rich text, no links of Qt's own.
    setTextFormat(Qt::PlainText);
    setCursor(handCursor());
    SetFontColor(QColor(0x00, 0x00, 0xFF));
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    menu_ = new QMenu(this);
    copy_ = menu_->addAction(QStringLiteral("Copy"));
    connect(copy_, &QAction::triggered, this, &TUrlLabel::CopyClick);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

QColor TUrlLabel::FontColor() const { return palette().color(QPalette::WindowText); }

void TUrlLabel::SetFontColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

bool TUrlLabel::Click()
{
    const QString target = UrlLabelTarget(URL, text());
    if (target.isEmpty())
        return false;
    // The desktop would ignore blanks around the target; the parser must not see them.
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    if (!IsOpenableLink(url))
        return false; // refused silently, as a failed open was
    if (openHook())
        return openHook()(url);
    QDesktopServices::openUrl(url);
    return true;
}

void TUrlLabel::CopyClick() { QApplication::clipboard()->setText(text()); }

void TUrlLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        savedColor_ = FontColor();
        pressed_ = true;
        SetFontColor(ActiveColor);
    }
    QLabel::mousePressEvent(event);
}

void TUrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        // A click is a press and a release over the label; the colour comes back either way.
        if (rect().contains(event->position().toPoint()))
            Click();
        SetFontColor(savedColor_);
    }
    QLabel::mouseReleaseEvent(event);
}

void TUrlLabel::contextMenuEvent(QContextMenuEvent* event)
{
    menu_->popup(event->globalPos());
    event->accept();
}

} // namespace tilmorra
