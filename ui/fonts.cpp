// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace horavel::ui {
namespace {

// For a face that is not installed, Qt asks fontconfig for its stand-ins (a
// millisecond or more at start-up) before it goes on to the next face of the
// list. The faces are listed in order of preference, so the missing ones are
// left out; with none installed the list stays whole and Qt finds the nearest.
QStringList InstalledFaces(const QStringList& preferred) {
    QStringList installed;
    for (const QString& face : preferred)
        if (QFontDatabase::hasFamily(face))
            installed << face;
    return installed.isEmpty() ? preferred : installed;
}

} // namespace

QFont HeiFont(int pixelHeight, bool bold) {
    // SimHei is left out of some Windows installations; Microsoft YaHei comes
    // with every Windows from 7 on, listed under its Chinese and English names.
    static const QStringList faces = InstalledFaces(
        {QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("微软雅黑"),
         QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Zen Hei"),
         QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    QFont font;
    font.setFamilies(faces);
    // With none of the faces there, Qt's nearest face is a sans one rather
    // than the first of the system's list, which may be a serif face.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
#ifdef Q_OS_WIN
    // Once the display is scaled (above 96 DPI), Qt draws text through
    // DirectWrite unless full hinting is asked for. Under Wine, DirectWrite
    // draws large glyphs, which Qt takes as outlines, in another installed
    // face: the screen's digits came out serif. GDI draws them in the face
    // chosen here at every scale, as it does at 96 DPI.
    font.setHintingPreference(QFont::PreferFullHinting);
#endif
    return font;
}

QFont PlainFont(int pixelHeight) {
    static const QStringList faces = InstalledFaces(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
         QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
         QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")});
    QFont font;
    font.setFamilies(faces);
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace horavel::ui
