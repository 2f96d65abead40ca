#include "fields.h"

#include "accessibility.h"
#include "fonts.h"
#include "spin_button.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace horavel::ui {

QLineEdit* CreateSettingField(QWidget* parent, const QRect& geometry, const QString& text,
                              int pixelHeight) {
    auto* field = new QLineEdit(text, parent);
    field->setGeometry(geometry);
    field->setFixedSize(geometry.size());
    field->setFrame(false);
    field->setTextMargins(0, 0, 0, 0);
    field->setContentsMargins(0, 0, 0, 0);
    field->setFont(PlainFont(pixelHeight));
    QPalette colours = field->palette();
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Base, Qt::white);
    field->setPalette(colours);
    return field;
}

SpinButton* CreateSpinFor(QLineEdit* field, const QRect& geometry, int maximum, int position) {
    auto* spin = new SpinButton(field->parentWidget());
    spin->setGeometry(geometry);
    spin->setRange(0, maximum);
    spin->setPosition(position);
    spin->setAssociate(field);
    return spin;
}

namespace {

constexpr char SlotNameProperty[] = "horavelSlotName";

// A digit is read as its slot and the digit it shows ("小时十位 0"), so that
// reviewing the window reads the time. Changing the name tells a screen
// reader that this one digit has changed.
void NameDigit(QLabel* label) {
    const QString slot = label->property(SlotNameProperty).toString();
    if (!slot.isEmpty())
        label->setAccessibleName(slot + QLatin1Char(' ') + label->text());
}

} // namespace

void ShowDigit(QLabel* label, char digit) {
    const QString text(QChar::fromLatin1(digit));
    if (label->text() != text) {
        label->setText(text);
        NameDigit(label);
    }
}

void NameDigits(const std::array<QLabel*, 6>& leftToRight) {
    static const char* const names[] = {"小时十位", "小时个位", "分钟十位",
                                        "分钟个位", "秒十位",   "秒个位"};
    for (std::size_t i = 0; i < leftToRight.size(); ++i) {
        leftToRight[i]->setProperty(SlotNameProperty, QString::fromUtf8(names[i]));
        NameDigit(leftToRight[i]);
    }
    // The labels may be made and drawn in any order; they are read as they stand.
    std::array<QWidget*, 6> reading{};
    std::copy(leftToRight.begin(), leftToRight.end(), reading.begin());
    ReadInOrder(reading);
}

void NameTimeFields(const std::array<QLineEdit*, 3>& hoursMinutesSeconds,
                    const std::array<SpinButton*, 3>& spins) {
    static const char* const units[] = {"小时", "分钟", "秒"};
    for (std::size_t i = 0; i < 3; ++i) {
        hoursMinutesSeconds[i]->setAccessibleName(QString::fromUtf8(units[i]));
        spins[i]->setAccessibleName(QStringLiteral("调整") + QString::fromUtf8(units[i]));
    }
}

} // namespace horavel::ui
