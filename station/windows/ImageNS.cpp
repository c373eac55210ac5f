// SPDX-License-Identifier: MIT
#include "ImageNS.h"

#include "AppPaths.h"

#include <QLabel>

namespace
{

// Builds the table once for getImageNames. The 16 elements of the HlBtns array are added by the
// loop below rather than listed.
QHash<QString, QString> buildNames()
{
    QHash<QString, QString> names = {
        {QStringLiteral("BgT1Img"), QStringLiteral("bg_t1")},
        {QStringLiteral("BgT2Img"), QStringLiteral("bg_t2")},
        {QStringLiteral("BgTELImg"), QStringLiteral("bg_tel")},
        {QStringLiteral("BgB1Img"), QStringLiteral("bg_b1")},
        {QStringLiteral("BgB2Img"), QStringLiteral("bg_b2")},
        {QStringLiteral("BgBELImg"), QStringLiteral("bg_bel")},
        {QStringLiteral("BgR1Img"), QStringLiteral("bg_r1")},
        {QStringLiteral("BgRELImg"), QStringLiteral("bg_rel")},
        {QStringLiteral("RecToggle"), QStringLiteral("btn_record")},
        {QStringLiteral("SnapshotBtn"), QStringLiteral("btn_snapshot")},
        {QStringLiteral("PlaybackBtn"), QStringLiteral("btn_play")},
        {QStringLiteral("FullScrBtn"), QStringLiteral("btn_full")},
        {QStringLiteral("Rotate180Btn"), QStringLiteral("btn_rotate")},
        {QStringLiteral("LockBtn"), QStringLiteral("btn_lock")},
        {QStringLiteral("AppCfgBtn"), QStringLiteral("btn_Psetting")},
        {QStringLiteral("CamCfgBtn"), QStringLiteral("btn_Csetting")},
        {QStringLiteral("ExitBtn"), QStringLiteral("btn_power")},
        {QStringLiteral("AudioToggle"), QStringLiteral("btn_sound")},
        {QStringLiteral("VL1Btn"), QStringLiteral("btn_view1")},
        {QStringLiteral("VL4Btn"), QStringLiteral("btn_view2")},
        {QStringLiteral("VL6Btn"), QStringLiteral("btn_view3")},
        {QStringLiteral("VL9Btn"), QStringLiteral("btn_view4")},
        {QStringLiteral("VL13Btn"), QStringLiteral("btn_view5")},
        {QStringLiteral("VL16Btn"), QStringLiteral("btn_view6")},
        {QStringLiteral("MinBtn"), QStringLiteral("btn_small")},
        {QStringLiteral("AllAudioOffToggle"), QStringLiteral("btn_all_audio_off")},
    };
    // Files are numbered from one while indices start at zero: HlBtns_0 -> btn_1, HlBtns_15 ->
    // btn_16.
    for (int i = 0; i < 16; ++i)
        names.insert(QStringLiteral("HlBtns_%1").arg(i), QStringLiteral("btn_%1").arg(i + 1));
    return names;
}

// The process-wide skin state holds pictures by file name and the count of disk reads.
// clearPictureCache resets both together.
struct Skin {
    QHash<QString, QPixmap> cache;
    int diskLoads = 0;
};

// A function-local static, built on the first call.
Skin &skin()
{
    static Skin s;
    return s;
}

} // namespace

namespace ImageNS
{

const QHash<QString, QString> &getImageNames()
{
    static const QHash<QString, QString> names = buildNames();
    return names;
}

const QHash<QString, QPixmap> &getPictureCache()
{
    return skin().cache;
}

// An unknown key gives an empty name. loadSkinPicture turns that into a null picture without
// touching the disk.
QString getImageFileName(const QString &controlKey, const QString &suffix, const QString &extension)
{
    const auto found = getImageNames().constFind(controlKey);
    if (found == getImageNames().constEnd())
        return QString();
    return *found + suffix + extension;
}

QPixmap loadSkinPicture(const QString &fileName, const QString &folder)
{
    if (fileName.isEmpty())
        return QPixmap();
    Skin &s = skin();
    const auto cached = s.cache.constFind(fileName);
    if (cached != s.cache.constEnd())
        return *cached;
    const QString dir = folder.isEmpty() ? AppPaths::imageFolder() : folder;
    // The count goes up before the read, so a failed read is counted too, and again each time it
    // is retried.
    ++s.diskLoads;
    QPixmap picture;
    // On failure nothing is inserted, so the next call for this file reads the disk again.
    if (!picture.load(dir + QLatin1Char('/') + fileName))
        return QPixmap();
    s.cache.insert(fileName, picture);
    return picture;
}

// The label's object name is its key, so only a label named as in the table gets a picture. The
// extension is always .gif.
QPixmap showImage(QLabel *control, const QString &suffix)
{
    if (control == nullptr)
        return QPixmap();
    const QPixmap picture =
        loadSkinPicture(getImageFileName(control->objectName(), suffix, QStringLiteral(".gif")));
    // The picture is set even when it is null, which clears the picture the label showed before.
    control->setPixmap(picture);
    return picture;
}

int diskLoadCount()
{
    return skin().diskLoads;
}

// Assigning a fresh Skin empties the cache and sets diskLoads to zero in one step.
void clearPictureCache()
{
    skin() = {};
}

} // namespace ImageNS
