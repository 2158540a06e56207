// The solitaire's small forms: splash, player name, help with its three pages, and about.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QLineEdit;
class QTabWidget;
class QTextDocument;
class QTextEdit;

namespace tilmorra {

inline constexpr const char* kSplashCaption = "Welcome to Tilmorra Master...";

// Shown from program entry until the main form is first shown: one picture filling the window.
class TSplash : public QDialog {
    Q_OBJECT
public:
    explicit TSplash(QWidget* parent = nullptr);
};

// "Enter your name": every change of the edit reaches onChange at once, so the new name holds
// however the dialog is closed.
class TConfigu : public QDialog {
    Q_OBJECT
public:
    TConfigu(const QString& name, std::function<void(const QString&)> onChange, QWidget* parent = nullptr);
    QLineEdit* PlayerName = nullptr;

private:
    void PlayerNameChange(const QString& text);
    std::function<void(const QString&)> onChange_;
};

// A group's label on the "View Tileset" page and where it is drawn (Arial 13 pixels, white).
struct TilesetPageLabel {
    QString Text;
    QRect Rect;
};
std::vector<TilesetPageLabel> TilesetPageLabels();

// The "View Tileset" page's picture: the faces of the composed tiles (Pai, slots at facePos) in
// seven labelled groups on teal, 410 x 409.
QImage DrawTilesetPage(const QImage& pai, const std::array<QPoint, 43>& facePos);

// "Tilmorra Master Help": pages "Francais", "View Tileset" and "Notes"; opens on the third.
// notes is the help text already read; the dialog shows a copy.
class TAide : public QDialog {
    Q_OBJECT
public:
    TAide(const QImage& tilesetPage, const QTextDocument& notes, QWidget* parent = nullptr);
    QTabWidget* AideEnLigne = nullptr;
    QTextEdit* Notes = nullptr;
};

// "About Tilmorra Master".
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

} // namespace tilmorra
