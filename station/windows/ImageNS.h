// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

class QLabel;
class QObject;

// The skin: which GIF file of the program's image folder shows a panel control in a look, and a
// cache so every picture is read from disk at most once per process. GUI thread only.
//
// A control is known by its key: its object name, or for an element of a control array its name,
// "_" and its index ("HlBtns_3"), which is the object name the main window gives it. A look is
// one of the suffixes below. Picture file: base name + suffix + ".gif" (btn_play_click.gif).
namespace ImageNS
{

inline const QString kNormalLook;
inline const QString kClickLook = QStringLiteral("_click");
inline const QString kOnLook = QStringLiteral("_on");

// Control key -> picture base name, built on first use.
const QHash<QString, QString> &getImageNames();
// File name (without folder) -> the picture loaded from it. Failed loads are not cached.
const QHash<QString, QPixmap> &getPictureCache();

// The file of a control in a look, e.g. ("PlaybackBtn", "_click", ".gif") -> "btn_play_click.gif";
// "" when the control has no picture.
QString getImageFileName(const QString &controlKey, const QString &suffix,
                         const QString &extension);
// The cached picture of the file, or the picture read now from folder/fileName (folder empty:
// the program's image folder). A missing or unreadable file gives a null picture, and is tried
// again next time.
QPixmap loadSkinPicture(const QString &fileName, const QString &folder = QString());
// Gives the control (by its object name) the picture of the look and returns it; a control
// without a picture, or a missing file, leaves the control without one. Nothing is reported.
QPixmap showImage(QLabel *control, const QString &suffix);

// Pictures read from disk since the start or the last clearPictureCache (tests, measurements).
int diskLoadCount();
// Forgets every cached picture (tests; a skin changed on disk).
void clearPictureCache();

} // namespace ImageNS
