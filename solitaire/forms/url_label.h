// TUrlLabel: a text label that looks and acts like a web link, with a "Copy" context menu.
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QUrl>

#include <functional>

class QAction;
class QMenu;

namespace tilmorra {

// The target a click opens: URL unless it is blanks only, else the caption; empty when both
// are blank (then a click does nothing).
QString UrlLabelTarget(const QString& url, const QString& caption);
// Only web and mail links are handed to the desktop; anything else (files, programs, other
// schemes) is refused, so a label's text can never start a program.
bool IsOpenableLink(const QUrl& url);

class TUrlLabel : public QLabel {
    Q_OBJECT
public:
    explicit TUrlLabel(QWidget* parent = nullptr);
    TUrlLabel(const QString& caption, const QString& url, QWidget* parent = nullptr);
    ~TUrlLabel() override;

    QString URL;                                   // the link target; the caption when blank
    QColor ActiveColor = QColor(0x80, 0x00, 0x80); // the font colour while the left button is down

    QColor FontColor() const;
    void SetFontColor(const QColor& color);
    QMenu* ContextMenu() const { return menu_; }
    QAction* CopyItem() const { return copy_; }

    // Opens the target (see UrlLabelTarget); true when the desktop was asked to open it.
    bool Click();
    // The "Copy" item: the caption on the clipboard as text.
    void CopyClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Setup();
    QColor savedColor_;
    bool pressed_ = false;
    QMenu* menu_ = nullptr;
    QAction* copy_ = nullptr;
};

// Tests see every link the label would open and answer in place of the desktop. An empty hook
// restores the desktop.
using UrlOpenHook = std::function<bool(const QUrl& url)>;
void setUrlOpenHook(UrlOpenHook hook);

} // namespace tilmorra
