// What the parts of the main window share: the toolbar's height, the music files and small conversions.
#pragma once

#include <QFileInfo>
#include <QFont>
#include <QString>

#include <string>

namespace tilmorra {

inline constexpr int kToolbarHeight = 35;
inline constexpr const char* kMusicFiles[4] = {"ferral.mid", "gokuraku.mid", "vantro.mid", "gisors.mid"};
inline constexpr const char* kMusicNames[4] = {"FERRAL", "GOKURAKU", "VANTRO", "GISORS"};

inline QString q(const std::string& s) { return QString::fromStdString(s); }
inline std::string s(const QString& q) { return q.toStdString(); }

inline QFont pixelFont(const QString& family, int pixels, bool bold = false, bool italic = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

inline QString withoutDirectory(const QString& path) { return QFileInfo(path).fileName(); }

} // namespace tilmorra
