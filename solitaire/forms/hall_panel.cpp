// The hall-of-fame side panel's picture SaveHof: the panel art with "HALL OF" / "FAME" and the ten names and times.
#include "hall_panel.h"

#include <QPainter>

#include "canvas.h"

namespace tilmorra {

namespace {

// Point sizes of the panel's fonts at the classic 96 dots per inch: size 10 is 13 pixels.
QFont panelFont(const QString& family, bool bold, bool italic)
{
    QFont font(family);
    font.setPixelSize(13);
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Text with its cell's top-left corner at (x, y), nothing behind it.
void textOut(QPainter& painter, int x, int y, const QString& text)
{
    painter.drawText(QRect(x, y, kHallPanelWidth * 2, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

} // namespace

QImage HallPanelBackground(const QImage* themePicture, const QImage& hofPic)
{
    QImage panel(kHallPanelWidth, kHallPanelHeight, QImage::Format_RGB32);
    panel.fill(Qt::black);
    if (themePicture) {
        plat::copyRect(panel, plat::ltrb(0, 0, kHallPanelWidth, kHallPanelHeight), *themePicture,
                       plat::ltrb(612, 100, 704, 568));
    } else if (!hofPic.isNull()) {
        plat::drawImage(panel, 0, 0, hofPic);
    }
    return panel;
}

QImage ShowPanelHOF(const QImage& background, bool showNames, const std::vector<HallPanelItem>& items)
{
    QImage panel(kHallPanelWidth, kHallPanelHeight, QImage::Format_RGB32);
    panel.fill(Qt::black);
    plat::drawImage(panel, 0, 0, background);
    if (!showNames)
        return panel;

    QPainter painter(&panel);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setFont(panelFont(QStringLiteral("Arial"), true, false));
    painter.setPen(QColor(255, 255, 0));
    textOut(painter, 21, 50, QStringLiteral("HALL OF"));
    textOut(painter, 31, 70, QStringLiteral("FAME"));
    for (int r = 1; r <= static_cast<int>(items.size()) && r <= kHallRanks; ++r) {
        const HallPanelItem& item = items[r - 1];
        painter.setFont(panelFont(QStringLiteral("Courier New"), !item.Italic, item.Italic));
        painter.setPen(Qt::white);
        textOut(painter, 15, 80 + 30 * r, QString::fromStdString(item.Name));
        painter.setPen(QColor(0, 255, 255));
        textOut(painter, 39, 92 + 30 * r, QString::fromStdString(item.Time));
    }
    return panel;
}

} // namespace tilmorra
