#include "fonts.h"

#include <QLabel>
#include <QStringList>

namespace horavel::ui {

QFont HeiFont(int pixelHeight, bool bold) {
    // The Hei faces have no bold style of their own, and Qt thickens their
    // strokes only below 64 pixels unless told to at every size.
    if (bold && !qEnvironmentVariableIsSet("QT_NO_SYNTHESIZED_BOLD_LIMIT"))
        qputenv("QT_NO_SYNTHESIZED_BOLD_LIMIT", "1");
    QFont font;
    font.setFamilies({QStringLiteral("黑体"), QStringLiteral("SimHei"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QFont PlainFont(int pixelHeight) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelHeight);
    return font;
}

QLabel* CreateDigitLabel(QWidget* parent, const QRect& geometry, int pixelHeight) {
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setGeometry(geometry);
    label->setFont(HeiFont(pixelHeight, true));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(colours);
    label->setAutoFillBackground(false);
    return label;
}

} // namespace horavel::ui
